// What the effects ask of the renderer on a built map: decals clipped against the world's faces
// (one wall, an outer corner, the caller's buffers at their limits), and, on the software
// driver, the scene shapes, a decal on a wall and dynamic lights on a floor, checked by pixel.
// Every case needs an X display and skips without one.
#include "front_fixture.h"

#include "renderer/tr_local.h"
#include "tools/mapbuild/mapbuild.h"

#include <algorithm>
#include <cmath>

namespace front {
namespace {

// A floor, a wall at x = 256 and a pillar standing clear of it, all white.
std::vector<uint8_t> WallMap() {
    using namespace mapbuild;
    // Everything in the map uses this one shader, so a surface that refuses decals cannot enter
    // into the results; the test for such surfaces builds a map of its own.
    Description d;
    d.shaders = { { "textures/test/white" } };
    Entity world;
    world.keys = { { "classname", "worldspawn" } };
    // The boxes share planes but do not overlap: the floor's top is z = 0, where the wall and the
    // pillar begin. The tests below count on these planes: the wall's face at x = 256 and the
    // pillar's outer corner at x = 100, y = 60. Moving a box means redoing their numbers.
    world.brushes = {
        BoxBrush({ -272, -272, -16 }, { 272, 272, 0 }, "textures/test/white"),
        BoxBrush({ 256, -272, 0 }, { 272, 272, 128 }, "textures/test/white"),
        BoxBrush({ 100, 60, 0 }, { 140, 100, 128 }, "textures/test/white"),
    };
    d.entities.push_back(world);
    return BuildMap(d);
}

// The square of a mark of the radius at the point, facing along dir, as the client game builds it.
void MarkSquare(const vec3_t origin, const vec3_t dir, float radius, vec3_t corners[4], vec3_t projection) {
    // The square is spanned by side and the fixed z axis, so dir has to be horizontal: a vertical
    // one would give a zero cross product and no side. For dir (-1, 0, 0) side lies along the y
    // axis, and a radius of 16 at (256, 0, 64) gives corners at y = -16 and 16, z = 48 and 80.
    vec3_t up = { 0, 0, 1 }, side;
    R_Cross(dir, up, side);
    R_Normalize(side);
    // The signs go round the square, so neighbouring corners share an edge and the four form a
    // proper polygon instead of a crossed one.
    static const float signs[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
            corners[i][k] = origin[k] + signs[i][0] * radius * side[k] + signs[i][1] * radius * up[k];
    // The mark is pushed against dir, into the face: (-1, 0, 0) becomes (20, 0, 0). The length
    // matters as well as the direction, since a face further than 20 units along it is out of the
    // mark's reach.
    VectorScale(dir, -20, projection);
}

// Both helpers write their files first, then start the renderer, then load the map. They differ in
// where they stop: LoadWalls leaves registration open, while LitFloor goes all the way to a
// picture.
class FrontEffects : public FrontWindowTest {
protected:
    void LoadWalls() {
        HomeFile("maps/walls.bsp", WallMap());
        HomeFile("textures/test/white.tga", SolidTga(8, 8, 255, 255, 255));
        Start();
        // RE_FinishRegistration is left to the caller, so a test can register shaders of its own
        // after the map is loaded.
        re->RE_LoadWorldMap("maps/walls.bsp");
    }
    // The grey floor seen from above (screen up is +x, screen left +y, 1.25 units to the pixel)
    // with a red additive light at y = 100 and a red plain one at y = -100, photographed.
    std::vector<uint8_t> LitFloor(const char *shot) {
        HomeFile("maps/walls.bsp", WallMap());
        // Grey instead of white leaves room above 100 for the red light to show, while green and
        // blue stay as a measure of the unlit floor.
        HomeFile("textures/test/white.tga", SolidTga(8, 8, 100, 100, 100));
        Start();
        re->RE_LoadWorldMap("maps/walls.bsp");
        re->RE_FinishRegistration();
        re->RE_BeginFrame(0);
        const vec3_t plusY = { 0, 1, 0 }, down = { 0, 0, -1 };
        const vec3_t additive = { 0, 100, 16 }, plain = { 0, -100, 16 };
        re->RE_AddAdditiveDynamicLight(additive, 60, 1, 0, 0);
        re->RE_AddDynamicLight(plain, 60, 1, 0, 0);
        // From 200 up, a view 90 degrees wide covers 400 units of floor in 320 columns, hence 1.25
        // units to the pixel. The light at y = 100 falls 80 pixels left of the middle, on column
        // 80, and the one at y = -100 on column 240.
        const sceneView_t view = ViewFrom(0, 0, 200, down, plusY);
        re->R_RenderScene(&view);
        return Screenshot(shot);
    }
};

// No frame is begun here: the clipper is asked directly and works on the loaded world. The stages
// share corners and projection, so each one depends on the last MarkSquare call before it.
TEST_F(FrontEffects, MarksAreClippedToTheFacesTheyFallOn) {
    LoadWalls();
    re->RE_FinishRegistration();
    vec3_t points[64], corners[4], projection;
    markFragment_t fragments[16];

    const vec3_t onWall = { 256, 0, 64 }, wallNormal = { -1, 0, 0 };
    MarkSquare(onWall, wallNormal, 16, corners, projection);
    // The call returns the number of fragments. Each fragment names a run in points, numPoints
    // long from firstPoint on, and that is how the checks below read the result.
    ASSERT_EQ(re->RE_ClipMarkFragments(4, corners, projection, 64, points, 16, fragments), 1) << "one wall, one fragment";
    ASSERT_EQ(fragments[0].firstPoint, 0);
    ASSERT_EQ(fragments[0].numPoints, 4) << "the square lies wholly on the wall";
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(points[i][0], 256, 0.01f) << "on the wall's face";
        // Absolute distances are compared, so the test does not depend on which corner the clipper
        // lists first or which way round it goes.
        EXPECT_NEAR(std::fabs(points[i][1]), 16, 0.01f);
        EXPECT_NEAR(std::fabs(points[i][2] - 64), 16, 0.01f);
    }

    // Near the floor the square is cut at the floor's edge.
    const vec3_t low = { 256, 0, 8 };
    // Centred at z = 8 with a radius of 16, the square runs from z = -8 to 24. The wall begins at
    // z = 0, so the lowest 8 units have nothing to fall on.
    MarkSquare(low, wallNormal, 16, corners, projection);
    ASSERT_EQ(re->RE_ClipMarkFragments(4, corners, projection, 64, points, 16, fragments), 1)
        << "the floor lies along the projection and takes none of it";
    float lowest = 1e9f;
    for (int i = 0; i < fragments[0].numPoints; i++)
        lowest = std::min(lowest, points[fragments[0].firstPoint + i][2]);
    EXPECT_NEAR(lowest, 0, 0.01f) << "the wall's part ends where the wall does";

    // At the pillar's outer corner, seen along the diagonal: one fragment on each face.
    const vec3_t corner = { 100, 60, 64 };
    vec3_t diagonal = { -1, -1, 0 };
    R_Normalize(diagonal);
    // The square's side edges stand 16 from the corner across the diagonal, at (111.3, 48.7) and
    // its mirror image. Pushed along the diagonal, the first meets the face y = 60 at x = 122.6,
    // which is 100 + 16 * sqrt(2), after 16 units and so within the projection's 20. That is the
    // upper bound used below.
    MarkSquare(corner, diagonal, 16, corners, projection);
    ASSERT_EQ(re->RE_ClipMarkFragments(4, corners, projection, 64, points, 16, fragments), 2);
    // The two fragments may come in either order, so each is tried against both faces and the
    // flags gather which faces were found.
    bool onX = false, onY = false;
    for (int f = 0; f < 2; f++) {
        EXPECT_EQ(fragments[f].numPoints, 4);
        // A fragment counts for a face only if all its points lie in that face's plane and between
        // the corner and the mark's far edge; one stray point clears the flag.
        bool allX = true, allY = true;
        for (int i = 0; i < fragments[f].numPoints; i++) {
            const float *p = points[fragments[f].firstPoint + i];
            allX = allX && std::fabs(p[0] - 100) < 0.01f && p[1] >= 60 - 0.01f && p[1] <= 60 + 16 * std::sqrt(2.0f) + 0.01f;
            allY = allY && std::fabs(p[1] - 60) < 0.01f && p[0] >= 100 - 0.01f && p[0] <= 100 + 16 * std::sqrt(2.0f) + 0.01f;
        }
        onX = onX || allX;
        onY = onY || allY;
    }
    EXPECT_TRUE(onX && onY) << "one on the face at x = 100, one on the face at y = 60";

    // The caller's buffers at their limits: what does not fit is left out, and nothing past
    // the limits is written.
    struct Limit {
        // The corner mark still in corners gives two fragments of four points, eight in all. A
        // fragment is kept whole or not at all: with room for 6 points the first takes 4, and the
        // 2 left cannot hold the second.
        int maxPoints, maxFragments, expect;
        const char *why;
    } limits[] = {
        { 64, 1, 1, "room for one fragment" },
        { 6, 16, 1, "room for the points of one" },
        { 8, 16, 2, "room for exactly both" },
        { 3, 16, 0, "room for less than one" },
    };
    for (const Limit &l : limits) {
        // Both buffers are refilled before each call, so a write past the limit shows up and
        // nothing left by an earlier case is mistaken for one. A float holds 12345 exactly, so the
        // comparison below can be exact too.
        for (auto &p : points)
            VectorSet(p, 12345, 12345, 12345);
        for (markFragment_t &f : fragments)
            f = markFragment_t{ -7, -7 };
        EXPECT_EQ(re->RE_ClipMarkFragments(4, corners, projection, l.maxPoints, points, l.maxFragments, fragments), l.expect)
            << l.why;
        // Only the part from the limit on has to be untouched; what lies below it may be written
        // even when the fragment is not kept.
        for (int i = l.maxPoints; i < 64; i++)
            EXPECT_EQ(points[i][0], 12345) << l.why << ": point " << i << " written";
        for (int f = l.maxFragments; f < 16; f++)
            EXPECT_EQ(fragments[f].firstPoint, -7) << l.why << ": fragment " << f << " written";
        for (int f = 0; f < l.expect; f++)
            EXPECT_LE(fragments[f].firstPoint + fragments[f].numPoints, l.maxPoints) << l.why;
    }

    // Requests that cannot be clipped give nothing.
    MarkSquare(onWall, wallNormal, 16, corners, projection);
    // The vertical projection runs parallel to the wall. The square's lower edge at z = 48 gets no
    // further down than 28, so the floor is not reached either.
    const vec3_t none = { 0, 0, 0 }, along = { 0, 0, -20 };
    vec3_t bad[4];
    // The NaN goes into a copy, because the requests after it need the good corners.
    memcpy(bad, corners, sizeof(bad));
    bad[2][1] = NAN;
    EXPECT_EQ(re->RE_ClipMarkFragments(2, corners, projection, 64, points, 16, fragments), 0) << "two points";
    // corners holds only four points, so this request counts on the number being refused before
    // the corners are read.
    EXPECT_EQ(re->RE_ClipMarkFragments(65, corners, projection, 64, points, 16, fragments), 0) << "too many";
    EXPECT_EQ(re->RE_ClipMarkFragments(4, bad, projection, 64, points, 16, fragments), 0) << "a NaN corner";
    EXPECT_EQ(re->RE_ClipMarkFragments(4, corners, none, 64, points, 16, fragments), 0) << "no projection";
    EXPECT_EQ(re->RE_ClipMarkFragments(4, corners, along, 64, points, 16, fragments), 0)
        << "projected along the wall, short of the floor";
    EXPECT_EQ(re->RE_ClipMarkFragments(4, corners, projection, 64, nullptr, 16, fragments), 0) << "no point buffer";
    EXPECT_EQ(re->RE_ClipMarkFragments(4, corners, projection, 64, points, 0, fragments), 0) << "no fragment room";
}

// LoadWalls is not used here, since it would write the plain map over the same maps/walls.bsp.
TEST_F(FrontEffects, FacesMarkedAgainstDecalsTakeNone) {
    // Three stretches of one wall at x = 256, each of its own shader.
    using namespace mapbuild;
    Description d;
    d.shaders = { { "textures/test/white" }, { "textures/test/nomarks" }, { "textures/test/noimpact" } };
    Entity world;
    world.keys = { { "classname", "worldspawn" } };
    world.brushes = {
        BoxBrush({ -272, -272, -16 }, { 272, 272, 0 }, "textures/test/white"),
        BoxBrush({ 256, -272, 0 }, { 272, -100, 128 }, "textures/test/white"),
        BoxBrush({ 256, -100, 0 }, { 272, 100, 128 }, "textures/test/nomarks"),
        BoxBrush({ 256, 100, 0 }, { 272, 272, 128 }, "textures/test/noimpact"),
    };
    d.entities.push_back(world);
    HomeFile("maps/walls.bsp", BuildMap(d));
    HomeFile("textures/test/white.tga", SolidTga(8, 8, 255, 255, 255));
    // Both shaders draw the same white texture as the plain wall and differ from each other only
    // in the surfaceparm. The map's shader entries give names alone, so the refusal has to come
    // from these scripts.
    HomeText("scripts/walls.shader",
             "textures/test/nomarks\n{\n  surfaceparm nomarks\n  {\n    map textures/test/white.tga\n  }\n}\n"
             "textures/test/noimpact\n{\n  surfaceparm noimpact\n  {\n    map textures/test/white.tga\n  }\n}\n");
    Start();
    re->RE_LoadWorldMap("maps/walls.bsp");
    re->RE_FinishRegistration();

    // Each mark is 32 wide and lies well inside one stretch: the one at y = -180 covers -196 to
    // -164, and its stretch ends at -100. The plain wall comes first as the control, showing that
    // the same request does give a fragment where marks are allowed.
    struct Case { float y; int fragments; const char *why; } cases[] = {
        { -180, 1, "a plain wall takes the mark" },
        { 0, 0, "a wall marked nomarks takes none" },
        { 180, 0, "nor one that shots pass into" },
    };
    for (const Case &c : cases) {
        vec3_t points[64], corners[4], projection;
        markFragment_t fragments[16];
        const vec3_t onWall = { 256, c.y, 64 }, wallNormal = { -1, 0, 0 };
        MarkSquare(onWall, wallNormal, 16, corners, projection);
        EXPECT_EQ(re->RE_ClipMarkFragments(4, corners, projection, 64, points, 16, fragments), c.fragments) << c.why;
    }
}

// A frame's scene holds as many effect polygons as r_maxpolys says at the renderer's start (8192
// by default: a busy fight's marks and sparks pass the engine's old 600), never fewer than 600.
TEST_F(FrontEffects, ASceneHoldsTheEffectPolygonsRMaxpolysAllows) {
    // The default case has to come first: nullptr leaves the setting alone, and the later rounds
    // change it. With 2000 polygons offered, the default keeps them all, 700 cuts them to 700, and
    // 10 is raised to the floor of 600.
    const struct {
        const char *setting;
        size_t kept;
    } cases[] = { { nullptr, 2000 }, { "700", 700 }, { "10", 600 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "default");
        if (started_) {   // the setting is read at the renderer's start
            re->RE_Shutdown(3);
            started_ = false;
        }
        // This has to come before LoadWalls, which starts the renderer.
        if (c.setting)
            Cvar_SetChecked("r_maxpolys", c.setting, qfalse);
        LoadWalls();
        const int shader = re->RE_RegisterShaderMipped("textures/test/white");
        re->RE_FinishRegistration();
        polyVert verts[4]{};
        const float at[4][2] = { { -8, -8 }, { 8, -8 }, { 8, 8 }, { -8, 8 } };
        for (int i = 0; i < 4; i++)
            VectorSet(verts[i].xyz, 100, at[i][0], 64 + at[i][1]);
        re->RE_BeginFrame(0);
        // The same square is added every time. Identical polygons are not merged, so each one
        // counts towards the limit.
        for (int i = 0; i < 2000; i++)
            re->RE_AddPolyToScene(shader, 4, verts, 1);
        // The list is read while the scene is still being gathered. The scene is then drawn as
        // well, so the polygons that were kept go through a whole frame.
        EXPECT_EQ(tr.polys.size(), c.kept);
        const vec3_t plusX = { 1, 0, 0 }, plusY = { 0, 1, 0 };
        const sceneView_t view = ViewFrom(-200, 0, 64, plusX, plusY);
        re->R_RenderScene(&view);
        re->RE_FinishFrame(nullptr, nullptr);
    }
    // The last round leaves the setting at 10, which would carry over into later tests.
    Cvar_SetChecked("r_maxpolys", "8192", qfalse);
}

TEST_F(FrontEffects, ADecalShowsOnTheWallWhereItWasClipped) {
    HomeFile("textures/test/red.tga", SolidTga(8, 8, 255, 0, 0));
    // The decal lies in exactly the wall's plane; polygonOffset shifts its depth towards the
    // viewer so that it wins over the wall behind it. The script is written before LoadWalls
    // because that call starts the renderer.
    HomeText("scripts/decal.shader", "textures/test/decal\n{\n  polygonOffset\n  {\n    map textures/test/red.tga\n  }\n}\n");
    LoadWalls();
    const int decal = re->RE_RegisterShaderMipped("textures/test/decal");
    re->RE_FinishRegistration();
    vec3_t corners[4], projection, points[64];
    markFragment_t fragments[16];
    const vec3_t onWall = { 256, 0, 64 }, wallNormal = { -1, 0, 0 };
    MarkSquare(onWall, wallNormal, 32, corners, projection);
    const int count = re->RE_ClipMarkFragments(4, corners, projection, 64, points, 16, fragments);
    ASSERT_EQ(count, 1);
    // Eight vertices are more than enough: the square covers z = 32 to 96, wholly on the wall, and
    // comes back with its four corners. Texture coordinates stay zero, which does no harm as the
    // texture is a single colour.
    polyVert verts[8]{};
    for (int i = 0; i < fragments[0].numPoints; i++) {
        VectorCopy(points[fragments[0].firstPoint + i], verts[i].xyz);
        memset(verts[i].modulate, 255, 4);
    }
    re->RE_BeginFrame(0);
    re->RE_AddPolyToScene(decal, fragments[0].numPoints, verts, 1);
    const vec3_t plusX = { 1, 0, 0 }, plusY = { 0, 1, 0 };
    // The wall is 456 ahead, where 64 units cover about 22 pixels, so the decal spans roughly
    // columns 149 to 171. The probe at column 200 is well clear of it and still on the wall.
    const sceneView_t view = ViewFrom(-200, 0, 64, plusX, plusY);
    re->R_RenderScene(&view);
    const probe_t probes[] = {
        { 160, 120, 255, 0, 0, "the decal in the middle of the wall" },
        { 200, 120, 255, 255, 255, "the wall beside it" },
    };
    ExpectPixels(Screenshot("decal_wall"), probes, std::size(probes));
}

TEST_F(FrontEffects, DynamicLightsBrightenTheFloorWithinTheirReach) {
    const std::vector<uint8_t> shot = LitFloor("dlight_floor");
    ASSERT_EQ(shot.size(), size_t(kWidth) * kHeight * 4);
    // Rows run from the top and a pixel takes four bytes. The pointer leads into shot and is good
    // only as long as shot is.
    auto at = [&](int x, int y) { return &shot[(size_t(y) * kWidth + size_t(x)) * 4]; };
    // Red has a range because it depends on the light's falloff; green and blue share one value,
    // as both lights are pure red and must leave them at the floor's 100. The far probes are 90
    // and 80 rows from their lights, 112.5 and 100 units, against a reach of 60.
    struct Probe {
        int x, y;
        int redLo, redHi, green;
        const char *why;
    } probes[] = {
        { 160, 120, 96, 104, 100, "between the lights: the floor as it is" },
        { 80, 120, 250, 255, 100, "under the additive light: its red added, saturated" },
        { 240, 120, 160, 185, 100, "under the plain light: the floor's red brought up by the light" },
        { 80, 30, 96, 104, 100, "beyond the additive light's reach" },
        { 240, 200, 96, 104, 100, "beyond the plain light's reach" },
    };
    for (const Probe &p : probes) {
        const uint8_t *px = at(p.x, p.y);
        EXPECT_GE(px[0], p.redLo) << p.why;
        EXPECT_LE(px[0], p.redHi) << p.why;
        EXPECT_NEAR(px[1], p.green, 4) << p.why;
        EXPECT_NEAR(px[2], p.green, 4) << p.why;
    }
    // Half way to the edge of its reach the plain light adds less than at its middle.
    EXPECT_LT(at(240 + 24, 120)[0], at(240, 120)[0]);
    // 24 pixels are 30 units, half the light's 60. 104 is the most the unlit floor may show above,
    // so a higher red means the light still adds something here.
    EXPECT_GT(at(240 + 24, 120)[0], 104);
}

TEST_F(FrontEffects, DynamicLightsOffLeaveTheFloorAsItIs) {
    const ScopedCvar dynamicLights("r_dynamiclight");
    // Set before LitFloor, so the setting holds from the renderer's start to the picture. LitFloor
    // still adds both lights, which makes the setting the only difference from the test above.
    dynamicLights.Set("0");
    const std::vector<uint8_t> shot = LitFloor("dlight_off");
    const probe_t probes[] = {
        { 80, 120, 100, 100, 100, "where the additive light would be" },
        { 240, 120, 100, 100, 100, "where the plain light would be" },
    };
    ExpectPixels(shot, probes, std::size(probes));
}

TEST_F(FrontEffects, EveryShapeKindDrawsWhereItWasPut) {
    HomeFile("textures/test/white.tga", SolidTga(8, 8, 255, 255, 255));
    // rgbGen vertex over a white texture lets each entity's own colour through unchanged, so one
    // shader serves all the shapes. With cull none a shape shows whichever way its triangles turn.
    HomeText("scripts/shape.shader",
             "effects/test/shape\n{\n  cull none\n  {\n    map textures/test/white.tga\n    rgbGen vertex\n  }\n}\n");
    Start();
    const int shader = re->RE_RegisterShaderMipped("effects/test/shape");
    ASSERT_GT(shader, 0);
    re->RE_FinishRegistration();
    // Eye at the origin looking along +x: 200 ahead, y = +120, 0, -120 fall on columns 64, 160
    // and 256, z = +90, 0, -90 on rows 48, 120 and 192.
    struct Put {
        // from and to become the entity's origin and oldOrigin, and x and y are the pixel where
        // the shape must show. The pixel follows from the position: at 200 ahead, y = 120 is 120 *
        // 160 / 200 = 96 columns left of 160, which is column 64.
        int type;
        vec3_t from, to;
        byte rgb[3];
        float params[4];
        int x, y;
        // When false, the pixel need not match the entity's colour and is only required to be
        // clearly lit.
        bool exact;
        const char *why;
    } puts[] = {
        { RSHAPE_LINE, { 200, 150, 90 }, { 200, 90, 90 }, { 255, 0, 0 }, { 10, 0, 1, 0 }, 64, 48, true, "line" },
        { RSHAPE_LIGHTNING, { 200, 30, 90 }, { 200, -30, 90 }, { 255, 255, 255 }, {}, 160, 48, false, "lightning" },
        { RSHAPE_ORIENTED_LINE, { 200, -90, 90 }, { 200, -150, 90 }, { 0, 0, 255 }, { 10 }, 256, 48, true, "oriented line" },
        { RSHAPE_TAPERED_LINE, { 200, 150, 0 }, { 200, 90, 0 }, { 255, 255, 0 }, { 20, 4 }, 64, 120, true, "tapered line" },
        { RSHAPE_RAIL_RINGS, { 150, 0, 0 }, { 300, 0, 0 }, { 0, 255, 0 }, {}, 160, 120, true, "rail rings, seen along the rail" },
        { RSHAPE_BEZIER, { 200, -90, 0 }, { 200, -150, 0 }, { 0, 255, 255 }, { 10, 200, -110, 0 }, 256, 120, true, "Bezier ribbon" },
        { RSHAPE_CYLINDER, { 200, 120, -120 }, { 200, 120, -120 }, { 255, 0, 255 }, { 30, 30, 1, 60 }, 64, 192, true, "cylinder" },
        { RSHAPE_ELECTRICITY, { 200, 30, -90 }, { 200, -30, -90 }, { 255, 128, 0 }, { 8, 0, 1 }, 160, 192, true, "bolt" },
        { RSHAPE_RAIL_CORE, { 200, -90, -90 }, { 200, -150, -90 }, { 255, 255, 255 }, {}, 256, 192, false, "rail core" },
    };
    re->RE_BeginFrame(0);
    for (const Put &p : puts) {
        renderRefEntity e{};
        e.reType = p.type;
        VectorCopy(p.from, e.origin);
        VectorCopy(p.to, e.oldOrigin);
        VectorSet(e.axis[0], 0, 0, 1);   // the cylinder stands upright
        VectorSet(e.axis[1], 0, 0, 1);   // the oriented line spreads up and down
        VectorSet(e.axis[2], 1, 0, 0);
        e.customShader = shader;
        memcpy(e.shaderRGBA, p.rgb, 3);
        e.shaderRGBA[3] = 255;
        // Only the first four parameters come from the table; the others stay zero from the
        // initialiser.
        memcpy(e.shapeParams, p.params, sizeof(p.params));
        // The ribbon's two control points fill parameters 1 to 6, more than the table's four can
        // hold, so they are set after the copy. Parameter 0 keeps the 10 from the table.
        if (p.type == RSHAPE_BEZIER) {   // a straight ribbon: both control points on the line
            VectorSet(&e.shapeParams[1], 200, -110, 0);
            VectorSet(&e.shapeParams[4], 200, -130, 0);
        }
        re->RE_AddRefEntityToScene(&e, qfalse);
    }
    const vec3_t plusX = { 1, 0, 0 }, plusY = { 0, 1, 0 };
    sceneView_t view = ViewFrom(0, 0, 0, plusX, plusY);
    // This test loads no map, so the view has to be drawn without a world.
    view.renderFlags = SCENE_VIEW_NO_WORLD;
    re->R_RenderScene(&view);
    const std::vector<uint8_t> shot = Screenshot("shapes");
    ASSERT_EQ(shot.size(), size_t(kWidth) * kHeight * 4);
    for (const Put &p : puts) {
        const uint8_t *px = &shot[(size_t(p.y) * kWidth + size_t(p.x)) * 4];
        if (p.exact) {
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(px[k], p.rgb[k], 4) << p.why << " channel " << k;
        } else {
            EXPECT_GT(px[0] + px[1] + px[2], 3 * 60) << p.why << " is drawn";
        }
    }
    // Column 112 is half way between 64 and 160, and row 84 half way between 48 and 120, so this
    // pixel lies in the gap between four shapes. It shows that the matches above do not come from
    // one shape flooding the view.
    const uint8_t *empty = &shot[(size_t(84) * kWidth + 112) * 4];
    EXPECT_LT(empty[0] + empty[1] + empty[2], 12) << "between the shapes nothing is drawn";
}

TEST_F(FrontEffects, ShapesBeyondTheScenesBudgetAreDroppedWithOneWarning) {
    HomeFile("textures/test/white.tga", SolidTga(8, 8, 255, 255, 255));
    HomeText("scripts/shape.shader", "effects/test/shape\n{\n  cull none\n  {\n    map textures/test/white.tga\n  }\n}\n");
    Start();
    const int shader = re->RE_RegisterShaderMipped("effects/test/shape");
    re->RE_FinishRegistration();
    const vec3_t plusX = { 1, 0, 0 }, plusY = { 0, 1, 0 };
    sceneView_t view = ViewFrom(0, 0, 0, plusX, plusY);
    view.renderFlags = SCENE_VIEW_NO_WORLD;
    // Both frames go over the budget, so a warning given once per frame would be counted twice
    // below.
    for (int frame = 0; frame < 2; frame++) {
        re->RE_BeginFrame(0);
        // 600 bolts of 64 vertices each: more than a scene takes.
        for (int i = 0; i < 600; i++) {
            renderRefEntity e{};
            e.reType = RSHAPE_ELECTRICITY;
            // The bolts form a grid of 60 columns and 10 rows, y from -120 to 116 and z from -50
            // to 40, each bolt 2 units long. i / 60 is an integer division on purpose: it gives
            // the row, 0 to 9.
            VectorSet(e.origin, 200, float(i % 60) * 4 - 120, float(i / 60) * 10 - 50);
            VectorSet(e.oldOrigin, 200, float(i % 60) * 4 - 118, float(i / 60) * 10 - 50);
            e.customShader = shader;
            e.shapeParams[0] = 2;
            re->RE_AddRefEntityToScene(&e, qfalse);
        }
        re->R_RenderScene(&view);
        re->RE_FinishFrame(nullptr, nullptr);
    }
    // The count covers everything printed over both frames, and on a failure the whole output is
    // shown.
    EXPECT_EQ(PrintedWith("scene shapes beyond"), 1) << AllPrinted();
}

}   // namespace
}   // namespace front
