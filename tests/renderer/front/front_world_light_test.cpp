// What a map made by others needs beyond its surfaces: the sky (a far box around the viewer and
// the cloud stages on the dome), models lit from the map's light grid, and fog volumes. The
// light-grid sampling is checked on its own; the drawing cases need an X display and skip
// without one.
#include "front_fixture.h"

#include "engine/cm/bsp_format.h"
#include "renderer/tr_local.h"
#include "tools/mapbuild/mapbuild.h"

#include <cmath>
#include <cstring>

namespace front {
namespace {

// ---- light-grid sampling

// A grid of bx x by x bz points 64 x 64 x 128 apart from the origin, every point dark.
lightGrid_t MakeGrid(int bx, int by, int bz) {
    lightGrid_t g;
    VectorSet(g.origin, 0, 0, 0);
    VectorSet(g.size, 64, 64, 128);
    g.bounds[0] = bx, g.bounds[1] = by, g.bounds[2] = bz;
    g.data.assign(size_t(bx) * by * bz * BSP_LIGHTGRID_BYTES, 0);
    return g;
}

void SetPoint(lightGrid_t &g, int x, int y, int z, byte ambient, byte directed, byte down, byte round) {
    byte *p = &g.data[((size_t(z) * g.bounds[1] + size_t(y)) * g.bounds[0] + size_t(x)) * BSP_LIGHTGRID_BYTES];
    p[0] = p[1] = p[2] = ambient;
    p[3] = p[4] = p[5] = directed;
    p[6] = down, p[7] = round;
}

TEST(LightGrid, SamplesBetweenPointsLeavingOutSolidAndClampingOutside) {
    // Two points lit along x (the second brighter), a third in solid, in a 3 x 1 x 1 row.
    lightGrid_t g = MakeGrid(3, 1, 1);
    SetPoint(g, 0, 0, 0, 40, 100, 0, 0);     // light from straight above
    SetPoint(g, 1, 0, 0, 120, 20, 64, 0);    // from +x: a quarter turn down from +z
    struct Case {
        float x, y, z;
        float ambient, directed;
        const char *why;
    } cases[] = {
        { 0, 0, 0, 40, 100, "on a point: its own light" },
        { 32, 0, 0, 80, 60, "half way: the mean of the two" },
        { 16, 0, 0, 60, 80, "a quarter of the way: weighted by nearness" },
        { 96, 0, 0, 120, 20, "between a lit point and one in solid: the lit one alone" },
        { -500, 0, 0, 40, 100, "before the grid: its first point" },
        { 32, 900, -900, 80, 60, "beyond the grid on the other axes: clamped to its edge" },
    };
    for (const Case &c : cases) {
        const vec3_t point = { c.x, c.y, c.z };
        vec3_t ambient, directed, dir;
        ASSERT_TRUE(R_SampleLightGrid(g, point, ambient, directed, dir)) << c.why;
        EXPECT_NEAR(ambient[0], c.ambient, 0.01f) << c.why;
        EXPECT_NEAR(ambient[2], c.ambient, 0.01f) << c.why;
        EXPECT_NEAR(directed[1], c.directed, 0.01f) << c.why;
        EXPECT_NEAR(R_Length(dir), 1.0f, 1e-4f) << c.why;
    }
    vec3_t ambient, directed, dir;
    const vec3_t above = { 0, 0, 0 }, side = { 64, 0, 0 }, half = { 32, 0, 0 };
    ASSERT_TRUE(R_SampleLightGrid(g, above, ambient, directed, dir));
    EXPECT_NEAR(dir[2], 1.0f, 1e-4f) << "byte 6 zero: the light is overhead";
    ASSERT_TRUE(R_SampleLightGrid(g, side, ambient, directed, dir));
    EXPECT_NEAR(dir[0], 1.0f, 1e-4f) << "a quarter turn down from +z at no turn round it: +x";
    ASSERT_TRUE(R_SampleLightGrid(g, half, ambient, directed, dir));
    EXPECT_NEAR(dir[0], dir[2], 1e-4f) << "half way the directions blend";
}

TEST(LightGrid, AnswersNothingWithoutLight) {
    lightGrid_t solid = MakeGrid(2, 2, 2);
    const vec3_t point = { 10, 10, 10 };
    vec3_t ambient = { 7, 7, 7 }, directed, dir;
    EXPECT_FALSE(R_SampleLightGrid(solid, point, ambient, directed, dir)) << "every point around lies in solid";
    EXPECT_FLOAT_EQ(ambient[0], 7) << "and the outputs are left alone";
    EXPECT_FALSE(R_SampleLightGrid(lightGrid_t{}, point, ambient, directed, dir)) << "an empty grid";
    lightGrid_t short_ = MakeGrid(2, 2, 2);
    short_.data.resize(8);
    EXPECT_FALSE(R_SampleLightGrid(short_, point, ambient, directed, dir)) << "data that does not fill the bounds";
}

TEST(LightGrid, PointsComeFromTheWorldBoundsAndTheGridSize) {
    struct Case {
        vec3_t mins, maxs;
        const char *key;
        float origin0, origin2;
        int bounds[3];
        const char *why;
    } cases[] = {
        { { -272, -144, -16 }, { 272, 144, 144 }, "", -256, 0, { 9, 5, 2 }, "the default 64 64 128" },
        { { -272, -144, -16 }, { 272, 144, 144 }, "32 32 64", -256, 0, { 17, 9, 3 }, "the worldspawn's gridsize" },
        { { -272, -144, -16 }, { 272, 144, 144 }, "32 0 64", -256, 0, { 9, 5, 2 }, "a zero size is refused" },
        { { -272, -144, -16 }, { 272, 144, 144 }, "junk", -256, 0, { 9, 5, 2 }, "so are words" },
        { { 10, 10, 10 }, { 20, 20, 20 }, "", 64, 128, { 0, 0, 0 }, "bounds that hold no point give no grid" },
    };
    for (const Case &c : cases) {
        lightGrid_t g;
        R_SetupLightGrid(g, c.mins, c.maxs, c.key);
        EXPECT_FLOAT_EQ(g.origin[0], c.origin0) << c.why;
        EXPECT_FLOAT_EQ(g.origin[2], c.origin2) << c.why;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(g.bounds[i], c.bounds[i]) << c.why << " axis " << i;
    }
}

// ---- drawn on built maps

const vec3_t kPlusX = { 1, 0, 0 }, kPlusY = { 0, 1, 0 };

// The six walls of a closed room with one shader, 1024 wide, around the origin.
std::vector<mapbuild::Brush> ClosedRoom(const char *shader) {
    using mapbuild::BoxBrush;
    return {
        BoxBrush({ -528, -528, -528 }, { 528, 528, -512 }, shader), BoxBrush({ -528, -528, 512 }, { 528, 528, 528 }, shader),
        BoxBrush({ -528, -528, -512 }, { -512, 528, 512 }, shader), BoxBrush({ 512, -528, -512 }, { 528, 528, 512 }, shader),
        BoxBrush({ -512, -528, -512 }, { 512, -512, 512 }, shader), BoxBrush({ -512, 512, -512 }, { 512, 528, 512 }, shader),
    };
}

// An 8 x 8 picture in four quarters: top-left, top-right, bottom-left, bottom-right.
std::vector<uint8_t> QuarteredTga(const uint8_t quarters[4][3]) {
    std::vector<byte> rgb(8 * 8 * 3);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            memcpy(&rgb[size_t(y * 8 + x) * 3], quarters[(y >= 4) * 2 + (x >= 4)], 3);
    return R_EncodeTGA(rgb.data(), 8, 8, 3, 0);
}

using FrontWorldLight = FrontWindowTest;

// The far box's six sides each in a colour of its own, in four quarters of falling brightness
// (top-left brightest, then top-right, bottom-left, bottom-right), so a side out of place, turned
// or mirrored shows. The box's names are the map format's: rt along +x, bk +y, lf -x, ft -y.
// Two cloud layers lie over it in the script's order: 40 added, then the whole multiplied by a
// half (a filter).
TEST_F(FrontWorldLight, SkyBoxSidesLieInTheirDirectionsWithTheCloudsOverThem) {
    using namespace mapbuild;
    Description d;
    d.shaders = { { "textures/test/sky", 1, SHADER_SURF_SKY }, { "textures/test/pillar" } };
    Entity world;
    world.keys = { { "classname", "worldspawn" } };
    world.brushes = ClosedRoom("textures/test/sky");
    world.brushes.push_back(BoxBrush({ 100, -20, 44 }, { 140, 20, 84 }, "textures/test/pillar"));
    // Beyond the +y sky wall: hidden by the sky surface in front of it.
    world.brushes.push_back(BoxBrush({ -60, 600, 14 }, { 60, 700, 114 }, "textures/test/pillar"));
    d.entities.push_back(world);
    HomeFile("maps/sky.bsp", BuildMap(d));
    // The clouds lie over every side but the bottom, which lies below the dome.
    HomeText("scripts/sky.shader",
             "textures/test/sky\n{\n  surfaceparm sky\n  skyParms env/test 256 env/near\n"
             "  {\n    map env/cloud.tga\n    blendFunc GL_ONE GL_ONE\n    rgbGen identity\n    tcMod scroll 0.1 0\n  }\n"
             "  {\n    map env/shade.tga\n    blendFunc GL_DST_COLOR GL_ZERO\n    tcMod scroll 0 0.1\n  }\n}\n");
    HomeFile("env/cloud.tga", SolidTga(8, 8, 40, 40, 40));
    HomeFile("env/shade.tga", SolidTga(8, 8, 128, 128, 128));
    struct Side { const char *suffix; int r, g, b; vec3_t forward, left; bool clouds; const char *why; } sides[] = {
        { "rt", 1, 0, 0, { 1, 0, 0 }, { 0, 1, 0 }, true, "+x: the right side" },
        { "bk", 0, 1, 0, { 0, 1, 0 }, { -1, 0, 0 }, true, "+y: the back, over the box beyond the sky wall" },
        { "lf", 0, 0, 1, { -1, 0, 0 }, { 0, -1, 0 }, true, "-x: the left side" },
        { "ft", 1, 1, 0, { 0, -1, 0 }, { 1, 0, 0 }, true, "-y: the front" },
        { "up", 0, 1, 1, { 0, 0, 1 }, { 0, 1, 0 }, true, "+z: the top, under the near box's corner" },
        { "dn", 1, 0, 1, { 0, 0, -1 }, { 0, 1, 0 }, false, "-z: the bottom, without clouds" },
    };
    const int brightness[4] = { 200, 150, 100, 50 };
    for (const Side &side : sides) {
        uint8_t quarters[4][3];
        for (int q = 0; q < 4; q++) {
            quarters[q][0] = uint8_t(side.r * brightness[q]);
            quarters[q][1] = uint8_t(side.g * brightness[q]);
            quarters[q][2] = uint8_t(side.b * brightness[q]);
        }
        HomeFile(std::string("env/test_") + side.suffix + ".tga", QuarteredTga(quarters));
    }
    // The near box over the clouds: see-through but for the top-left quarter of its top.
    std::vector<byte> clear(8 * 8 * 4, 0), corner(8 * 8 * 4, 0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            byte *p = &corner[size_t(y * 8 + x) * 4];
            p[0] = 10, p[1] = 100, p[2] = 50, p[3] = 255;
        }
    for (const char *side : { "rt", "bk", "lf", "ft", "dn" })
        HomeFile(std::string("env/near_") + side + ".tga", R_EncodeTGA(clear.data(), 8, 8, 4, 0));
    HomeFile("env/near_up.tga", R_EncodeTGA(corner.data(), 8, 8, 4, 0));
    HomeFile("textures/test/pillar.tga", SolidTga(8, 8, 255, 255, 255));
    Start();
    re->RE_LoadWorldMap("maps/sky.bsp");
    re->RE_FinishRegistration();

    // What a side's channel shows through the clouds: the box is drawn at the view's light (a
    // half, the map's over-bright share), 40 is added, the whole is halved (128 / 255), and the
    // frame is brought up twice at the end. The other order would give v / 2 + 80.
    auto seen = [](int value, bool clouds) { return clouds ? (value + 80) * 128 / 255 : value; };
    const int places[4][2] = { { 40, 60 }, { 280, 60 }, { 40, 180 }, { 280, 180 } };
    const char *const quarterNames[4] = { "top-left", "top-right", "bottom-left", "bottom-right" };
    for (const Side &side : sides) {
        SCOPED_TRACE(side.why);
        re->RE_BeginFrame(0);
        sceneView_t view = ViewFrom(0, 0, 64, side.forward, side.left);
        re->R_RenderScene(&view);
        const std::vector<uint8_t> shot = Screenshot((std::string("sky_") + side.suffix).c_str());
        std::vector<probe_t> probes;
        for (int q = 0; q < 4; q++) {
            const bool underNear = std::string(side.suffix) == "up" && q == 0;
            probes.push_back({ places[q][0], places[q][1], underNear ? 10 : seen(side.r * brightness[q], side.clouds),
                               underNear ? 100 : seen(side.g * brightness[q], side.clouds),
                               underNear ? 50 : seen(side.b * brightness[q], side.clouds),
                               underNear ? "the near box's corner, over the far box and the clouds" : quarterNames[q] });
        }
        if (std::string(side.suffix) == "rt")
            probes.push_back({ 160, 120, 255, 255, 255, "the world draws over the sky" });
        ExpectPixels(shot, probes.data(), probes.size());
    }

    // The box is at infinite distance: moving the eye moves nothing in it.
    re->RE_BeginFrame(0);
    sceneView_t view = ViewFrom(-400, 300, -300, kPlusX, kPlusY);
    re->R_RenderScene(&view);
    const probe_t moved[] = { { 40, 60, seen(200, true), seen(0, true), seen(0, true), "the same quarter after the eye moved" } };
    ExpectPixels(Screenshot("sky_moved"), moved, std::size(moved));
}

TEST_F(FrontWorldLight, ModelsTakeTheLightOfTheGridWhereTheyStand) {
    using namespace mapbuild;
    Description d;
    d.shaders = { { "textures/test/wall" } };
    Entity world;
    world.keys = { { "classname", "worldspawn" } };
    world.brushes = { BoxBrush({ -272, -144, -16 }, { 272, 144, 0 }, "textures/test/wall"),
                      BoxBrush({ -272, -144, 128 }, { 272, 144, 144 }, "textures/test/wall") };
    d.entities.push_back(world);
    // The corner at +y is dark; the rest is lit from the viewer's side (-x).
    d.lights = { { { -300, 32, -300 }, { 300, 300, 300 }, { 4, 4, 4 }, { 0, 0, 0 }, { 0, 0, 1 } },
                 { { -300, -300, -300 }, { 300, 300, 300 }, { 20, 20, 20 }, { 20, 10, 0 }, { -1, 0, 0 } } };
    HomeFile("maps/grid.bsp", BuildMap(d));
    HomeFile("textures/test/wall.tga", SolidTga(8, 8, 255, 255, 255));
    HomeFile("models/test/square.md3", SquareMd3("models/test/square"));
    HomeFile("models/test/square.tga", SolidTga(4, 4, 255, 255, 255));
    HomeText("scripts/models.shader",
             "models/test/square\n{\n  cull none\n  {\n    map models/test/square.tga\n    rgbGen lightingDiffuse\n  }\n}\n");
    Start();
    re->RE_LoadWorldMap("maps/grid.bsp");
    const int model = re->RE_RegisterModel("models/test/square.md3");
    ASSERT_GT(model, 0);
    re->RE_FinishRegistration();

    vec3_t ambient, directed, dir;
    const vec3_t lit = { 100, -64, 64 }, dark = { 100, 96, 64 };
    EXPECT_EQ(re->RE_SampleLightAtPoint(lit, ambient, directed, dir), 1);
    // Twice the map's colours: its two over-bright bits less the display's one, which the
    // view's scale adds when it is drawn.
    EXPECT_NEAR(ambient[0], 40, 0.01f);
    EXPECT_NEAR(directed[0], 40, 0.01f);
    EXPECT_NEAR(directed[1], 20, 0.01f);
    EXPECT_NEAR(dir[0], -1, 0.02f);
    EXPECT_EQ(re->RE_SampleLightAtPoint(dark, ambient, directed, dir), 1);
    EXPECT_NEAR(ambient[0], 8, 0.01f);

    renderRefEntity e{};
    e.reType = RSHAPE_MODEL;
    e.model = model;
    VectorSet(e.axis[0], 1, 0, 0);
    VectorSet(e.axis[1], 0, 1, 0);
    VectorSet(e.axis[2], 0, 0, 1);
    sceneView_t view = ViewFrom(-100, 0, 64, kPlusX, kPlusY);
    re->RE_BeginFrame(0);
    VectorCopy(lit, e.origin);
    re->RE_AddRefEntityToScene(&e, qfalse);
    VectorCopy(dark, e.origin);
    re->RE_AddRefEntityToScene(&e, qfalse);
    re->R_RenderScene(&view);
    const probe_t probes[] = {
        { 211, 120, 160, 120, 80, "in the light: ambient plus the directed light it faces" },
        { 83, 120, 16, 16, 16, "in the dark corner: its dim ambient alone" },
    };
    ExpectPixels(Screenshot("grid_models"), probes, std::size(probes));

    // A view without the world (a model in a menu) lights its models with the plain light.
    view.renderFlags = SCENE_VIEW_NO_WORLD;
    re->RE_BeginFrame(0);
    re->RE_AddRefEntityToScene(&e, qfalse);
    re->R_RenderScene(&view);
    const probe_t plain[] = { { 83, 120, 150, 150, 150, "the plain light's ambient, facing away from its direction" } };
    ExpectPixels(Screenshot("grid_models_noworld"), plain, std::size(plain));
}

// A white room 512 x 256 x 128 inside with orange fog filling its far half (x 0 to 256), and a
// light grid lit everywhere. fogFloor: the shader of the floor under the fog.
std::vector<uint8_t> FogRoom(const char *fogFloor = "textures/test/white") {
    using namespace mapbuild;
    Description d;
    d.shaders = { { "textures/test/white" }, { "textures/test/fog", 0x40, 0, false, true } };
    if (strcmp(fogFloor, "textures/test/white") != 0)
        d.shaders.push_back({ fogFloor });
    Entity world;
    world.keys = { { "classname", "worldspawn" } };
    // The floor in two, so the half outside the fog is not in it.
    world.brushes = {
        BoxBrush({ -272, -144, -16 }, { 0, 144, 0 }, "textures/test/white"),
        BoxBrush({ 0, -144, -16 }, { 272, 144, 0 }, fogFloor),
        BoxBrush({ -272, -144, 128 }, { 272, 144, 144 }, "textures/test/white"),
        BoxBrush({ -272, -144, 0 }, { -256, 144, 128 }, "textures/test/white"),
        BoxBrush({ 256, -144, 0 }, { 272, 144, 128 }, "textures/test/white"),
        BoxBrush({ -272, -144, 0 }, { 272, -128, 128 }, "textures/test/white"),
        BoxBrush({ -272, 128, 0 }, { 272, 144, 128 }, "textures/test/white"),
        BoxBrush({ 0, -128, 0 }, { 256, 128, 128 }, "textures/test/fog"),
    };
    d.entities.push_back(world);
    d.lights = { { { -300, -300, -300 }, { 300, 300, 300 }, { 20, 20, 20 }, { 0, 0, 0 }, { 0, 0, 1 } } };
    return mapbuild::BuildMap(d);
}

TEST_F(FrontWorldLight, FogThickensWithTheDistanceSeenThroughIt) {
    HomeFile("maps/fog.bsp", FogRoom());
    HomeFile("textures/test/white.tga", SolidTga(8, 8, 255, 255, 255));
    HomeText("scripts/fog.shader", "textures/test/fog\n{\n  surfaceparm fog\n  fogParms ( 1 0.5 0 ) 200\n}\n");
    Start();
    re->RE_LoadWorldMap("maps/fog.bsp");
    re->RE_FinishRegistration();
    re->RE_BeginFrame(0);
    const sceneView_t view = ViewFrom(-200, 0, 64, kPlusX, kPlusY);
    re->R_RenderScene(&view);
    const std::vector<uint8_t> shot = Screenshot("fog");
    const probe_t probes[] = {
        { 160, 230, 255, 255, 255, "the floor before the fog is clear" },
        { 160, 120, 255, 128, 0, "the far wall, 256 units into fog opaque after 200: the fog's colour" },
    };
    ExpectPixels(shot, probes, std::size(probes));
    ASSERT_EQ(shot.size(), size_t(kWidth) * kHeight * 4);
    // Up the floor from the fog's edge towards the far wall, blue (which the fog has none of)
    // falls with the distance seen through the fog.
    int previous = 256;
    for (int row : { 168, 160, 154, 150 }) {
        const int blue = shot[(size_t(row) * kWidth + 160) * 4 + 2];
        EXPECT_LT(blue, previous) << "row " << row;
        EXPECT_GT(blue, 0) << "row " << row << " is not yet opaque";
        previous = blue;
    }
}

// A surface its shader moves is fogged where it is drawn: the fog's pass over the floor under
// the fog, which its shader lifts by 20, lies at the lifted height, not on the floor's own.
TEST_F(FrontWorldLight, TheFogLiesOnADeformedSurfaceWhereItIsDrawn) {
    HomeFile("maps/fog.bsp", FogRoom("textures/test/raised"));
    HomeFile("textures/test/white.tga", SolidTga(8, 8, 255, 255, 255));
    HomeText("scripts/fog.shader", "textures/test/fog\n{\n  surfaceparm fog\n  fogParms ( 1 0.5 0 ) 200\n}\n"
                                   "textures/test/raised\n{\n  deformVertexes move 0 0 20 sin 1 0 0 0\n"
                                   "  {\n    map textures/test/white.tga\n  }\n}\n");
    Start();
    re->RE_LoadWorldMap("maps/fog.bsp");
    re->RE_FinishRegistration();
    re->RE_BeginFrame(0);
    const sceneView_t view = ViewFrom(-200, 0, 64, kPlusX, kPlusY);
    re->R_RenderScene(&view);
    // The fog's pass blends its colour by its alpha; the interior of the floor under the fog is
    // where no wall stands (walls and the fog's face lie on the room's and the fog's edges).
    int lifted = 0, onTheFloor = 0;
    for (const renderCommand_t &c : tr.cmds->commands) {
        if (!c.state.blend || c.state.srcBlend != VK_BLEND_FACTOR_SRC_ALPHA || !c.state.polygonOffset)
            continue;
        for (uint32_t i = 0; i < c.numVertices; i++) {
            const float *p = tr.cmds->vertices[c.firstVertex + i].xyz;
            if (p[0] <= 1 || p[0] >= 255 || std::fabs(p[1]) >= 127)
                continue;
            lifted += std::fabs(p[2] - 20) < 0.01f;
            onTheFloor += std::fabs(p[2]) < 0.01f;
        }
    }
    EXPECT_GT(lifted, 0) << "the fog over the lifted floor";
    EXPECT_EQ(onTheFloor, 0) << "no fog where the floor would lie unmoved";
    re->RE_FinishFrame(nullptr, nullptr);
}

// Over-bright: the map's light may go above full. The display's share of the bits scales each
// world view once drawn; the map's light keeps the rest, and what the scripts call full light
// ("identity lighting", the default of a stage that lays down its picture) stays full. Pictures
// on the screen are never scaled.
TEST_F(FrontWorldLight, OverBrightBitsLiftTheMapsLightAndLeaveFullLightAlone) {
    using namespace mapbuild;
    Description d;
    d.shaders = { { "textures/test/white" }, { "textures/test/lit" }, { "textures/test/plain" } };
    Entity world;
    world.keys = { { "classname", "worldspawn" } };
    world.brushes = {
        BoxBrush({ -272, -144, -16 }, { 272, 144, 0 }, "textures/test/white"),
        BoxBrush({ -272, -144, 128 }, { 272, 144, 144 }, "textures/test/white"),
        BoxBrush({ -272, -144, 0 }, { -256, 144, 128 }, "textures/test/white"),
        BoxBrush({ -272, -144, 0 }, { 272, -128, 128 }, "textures/test/white"),
        BoxBrush({ -272, 128, 0 }, { 272, 144, 128 }, "textures/test/white"),
        // The far wall: its left half (+y) in a stage of explicit identity, its right half plain.
        BoxBrush({ 256, 0, 0 }, { 272, 128, 128 }, "textures/test/lit"),
        BoxBrush({ 256, -128, 0 }, { 272, 0, 128 }, "textures/test/plain"),
    };
    d.entities.push_back(world);
    d.lights = { { { -300, -300, -300 }, { 300, 300, 300 }, { 20, 20, 20 }, { 0, 0, 0 }, { 0, 0, 1 } } };
    HomeFile("maps/bright.bsp", BuildMap(d));
    HomeFile("textures/test/white.tga", SolidTga(8, 8, 255, 255, 255));
    HomeFile("textures/test/grey.tga", SolidTga(8, 8, 100, 100, 100));
    HomeText("scripts/bright.shader",
             "textures/test/lit\n{\n  {\n    map textures/test/grey.tga\n    rgbGen identity\n  }\n}\n"
             "textures/test/plain\n{\n  {\n    map textures/test/grey.tga\n  }\n}\n");
    struct Case {
        const char *bits;
        int lit;
        float ambient;
        const char *why;
    } cases[] = {
        { "0", 100, 80, "no display share: the map's two bits all go into its light" },
        { "1", 200, 40, "one bit for the display: the view is doubled, explicit identity with it" },
        { "2", 255, 20, "two bits: the map's light keeps none, the view is scaled by four" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Cvar_Assign("r_overBrightBits", c.bits);
        Start();
        re->RE_LoadWorldMap("maps/bright.bsp");
        const int picture = re->RE_RegisterShaderMipped("textures/test/grey");
        ASSERT_GT(picture, 0);
        EXPECT_EQ(re->RE_RegisterShaderNoLightmap("/textures/test/lit"), re->RE_RegisterShaderNoLightmap("textures/test/lit"))
            << "a name from a map with a leading '/' finds the script's shader";
        re->RE_FinishRegistration();
        const vec3_t point = { 0, 0, 64 };
        vec3_t ambient;
        EXPECT_EQ(re->RE_SampleLightAtPoint(point, ambient, nullptr, nullptr), 1);
        EXPECT_FLOAT_EQ(ambient[0], c.ambient) << "the grid keeps the map's share";
        re->RE_BeginFrame(0);
        const sceneView_t view = ViewFrom(-200, 0, 64, kPlusX, kPlusY);
        re->R_RenderScene(&view);
        re->RE_QueueStretchPic(0, 0, 40, 40, 0, 0, 1, 1, picture);
        const probe_t probes[] = {
            { 138, 120, c.lit, c.lit, c.lit, "the stage of explicit identity" },
            { 182, 120, 100, 100, 100, "the stage without rgbGen stays at the picture's colour" },
            { 160, 230, 255, 255, 255, "the floor's full vertex light stays white" },
            { 20, 20, 100, 100, 100, "a picture on the screen is never scaled" },
        };
        ExpectPixels(Screenshot("overbright"), probes, std::size(probes));
        re->RE_Shutdown(1);
        started_ = false;
    }
    Cvar_Assign("r_overBrightBits", "1");
}

// From inside a fog volume, what lies beyond its face is seen through the fog between the eye
// and the face; from outside, the face adds nothing.
TEST_F(FrontWorldLight, AFogsFaceFogsWhatLiesBeyondItSeenFromInside) {
    using namespace mapbuild;
    Description d;
    d.shaders = { { "textures/test/white" }, { "textures/test/fog", 0x40, 0, true, true } };
    Entity world;
    world.keys = { { "classname", "worldspawn" } };
    // A tall room with fog in its lower 128 units; the ceiling at 512 lies outside the fog.
    world.brushes = {
        BoxBrush({ -272, -144, -16 }, { 272, 144, 0 }, "textures/test/white"),
        BoxBrush({ -272, -144, 512 }, { 272, 144, 528 }, "textures/test/white"),
        BoxBrush({ -272, -144, 0 }, { -256, 144, 512 }, "textures/test/white"),
        BoxBrush({ 256, -144, 0 }, { 272, 144, 512 }, "textures/test/white"),
        BoxBrush({ -272, -144, 0 }, { 272, -128, 512 }, "textures/test/white"),
        BoxBrush({ -272, 128, 0 }, { 272, 144, 512 }, "textures/test/white"),
        BoxBrush({ -256, -128, 0 }, { 256, 128, 128 }, "textures/test/fog"),
    };
    d.entities.push_back(world);
    HomeFile("maps/fogface.bsp", BuildMap(d));
    HomeFile("textures/test/white.tga", SolidTga(8, 8, 255, 255, 255));
    HomeText("scripts/fog.shader", "textures/test/fog\n{\n  surfaceparm fog\n  fogParms ( 1 0.5 0 ) 200\n}\n");
    Start();
    re->RE_LoadWorldMap("maps/fogface.bsp");
    re->RE_FinishRegistration();
    const vec3_t up = { 0, 0, 1 };
    struct Case {
        float z;
        int r, g, b, tolerance;
        const char *why;
    } cases[] = {
        // 64 units of fog opaque after 200: sqrt(64 / 200) = 0.57 of the fog's colour.
        { 64, 255, 182, 110, 12, "from inside: the ceiling through the 64 units of fog up to the face" },
        { 300, 255, 255, 255, 4, "from above the fog the ceiling is clear" },
    };
    for (const Case &c : cases) {
        re->RE_BeginFrame(0);
        const sceneView_t view = ViewFrom(0, 0, c.z, up, kPlusY);
        re->R_RenderScene(&view);
        const std::vector<uint8_t> shot = Screenshot("fog_face");
        ASSERT_EQ(shot.size(), size_t(kWidth) * kHeight * 4);
        const uint8_t *px = &shot[(size_t(kHeight / 2) * kWidth + kWidth / 2) * 4];
        EXPECT_NEAR(px[0], c.r, c.tolerance) << c.why;
        EXPECT_NEAR(px[1], c.g, c.tolerance) << c.why;
        EXPECT_NEAR(px[2], c.b, c.tolerance) << c.why;
    }
}

// A lump's records, read and written in place.
template <class T>
T *Records(std::vector<uint8_t> &map, int lump, size_t *count = nullptr) {
    bspHeader_t header;
    memcpy(&header, map.data(), sizeof(header));
    if (count)
        *count = size_t(header.lumps[lump].filelen) / sizeof(T);
    return reinterpret_cast<T *>(map.data() + header.lumps[lump].fileofs);
}

TEST_F(FrontWorldLight, DamagedFogsAreRefusedAndAMisfitLightGridIsLeftOut) {
    HomeText("scripts/fog.shader", "textures/test/fog\n{\n  fogParms ( 1 0.5 0 ) 200\n}\n");
    Start();
    const std::vector<uint8_t> good = FogRoom();
    struct Case {
        void (*damage)(std::vector<uint8_t> &);
        const char *message;
    } cases[] = {
        { [](std::vector<uint8_t> &m) { Records<bspFog_t>(m, LUMP_FOGS)->brushNum = 999; }, "damaged fog lump" },
        { [](std::vector<uint8_t> &m) { Records<bspFog_t>(m, LUMP_FOGS)->brushNum = -1; }, "damaged fog lump" },
        { [](std::vector<uint8_t> &m) { Records<bspFog_t>(m, LUMP_FOGS)->visibleSide = 99; }, "damaged fog lump" },
        { [](std::vector<uint8_t> &m) {
              bspFog_t *fog = Records<bspFog_t>(m, LUMP_FOGS);
              Records<bspBrush_t>(m, LUMP_BRUSHES)[fog->brushNum].numSides = 1 << 20;
          },
          "damaged brush lump" },
        { [](std::vector<uint8_t> &m) { Records<bspSurface_t>(m, LUMP_SURFACES)->fogNum = 1; }, "damaged surface lump" },
        { [](std::vector<uint8_t> &m) { Records<bspSurface_t>(m, LUMP_SURFACES)->fogNum = -7; }, "damaged surface lump" },
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        HomeFile("maps/bad.bsp", bad);
        try {
            re->RE_LoadWorldMap("maps/bad.bsp");
            ADD_FAILURE() << c.message << ": loaded";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(e.what()[0], '1') << "a drop error";
        }
    }

    // A patch that claims more control points than it has vertices is refused before any is read.
    {
        using namespace mapbuild;
        Description d;
        d.shaders = { { "textures/test/white" } };
        Entity world;
        world.keys = { { "classname", "worldspawn" } };
        world.brushes = { BoxBrush({ -64, -64, -16 }, { 64, 64, 0 }, "textures/test/white") };
        Patch patch;
        patch.shader = "textures/test/white";
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                patch.points.push_back({ float(-32 + 32 * c), float(-32 + 32 * r), c == 1 ? 16.0f : 0.0f });
        world.patches.push_back(patch);
        d.entities.push_back(world);
        std::vector<uint8_t> map = BuildMap(d);
        size_t count = 0;
        bspSurface_t *surfaces = Records<bspSurface_t>(map, LUMP_SURFACES, &count);
        for (size_t i = 0; i < count; i++)
            if (surfaces[i].surfaceType == MST_PATCH)
                surfaces[i].numVerts = 3;
        HomeFile("maps/patch.bsp", map);
        try {
            re->RE_LoadWorldMap("maps/patch.bsp");
            ADD_FAILURE() << "a patch short of its control points loaded";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("damaged surface lump"), std::string::npos) << e.what();
        }
    }

    const vec3_t point = { 0, 0, 64 };
    vec3_t ambient;
    HomeFile("maps/good.bsp", good);
    re->RE_LoadWorldMap("maps/good.bsp");
    EXPECT_EQ(re->RE_SampleLightAtPoint(point, ambient, nullptr, nullptr), 1) << "the grid as built fits";
    EXPECT_FLOAT_EQ(ambient[0], 40);

    // One point too few: the points can no longer be placed, so models get the plain light.
    std::vector<uint8_t> misfit = good;
    bspHeader_t header;
    memcpy(&header, misfit.data(), sizeof(header));
    header.lumps[LUMP_LIGHTGRID].filelen -= BSP_LIGHTGRID_BYTES;
    memcpy(misfit.data(), &header, sizeof(header));
    HomeFile("maps/misfit.bsp", misfit);
    re->RE_LoadWorldMap("maps/misfit.bsp");
    EXPECT_EQ(PrintedWith("light grid mismatch"), 1);
    EXPECT_EQ(re->RE_SampleLightAtPoint(point, ambient, nullptr, nullptr), 0);
    EXPECT_FLOAT_EQ(ambient[0], 75) << "the plain light, in the grid's terms: half of it before the view's scale";
}

}   // namespace
}   // namespace front
