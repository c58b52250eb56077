// Shader features drawn for real on built maps: alpha-tested surfaces show what lies behind
// their holes, autosprite quads turn to the viewer, generated coordinates and colours, deforms
// that move a surface, and the map's light gets all of its over-bright bits. Without an X
// display every case here skips.
#include "front_fixture.h"

#include "engine/cm/bsp_format.h"
#include "tools/mapbuild/mapbuild.h"

#include <cmath>

namespace front {
namespace {

// One open room 512 x 256 x 128 inside, seen from x = -200: a grey floor, a blue ceiling, green
// sides and a white far wall at x = 256, with what the test stands in it.
std::vector<uint8_t> OpenRoomWith(const std::vector<mapbuild::Brush> &inside, const std::vector<const char *> &shaders,
                                  const std::vector<mapbuild::Soup> &soups) {
    using namespace mapbuild;
    Description d;
    for (const char *name : { "textures/test/floor", "textures/test/ceiling", "textures/test/side", "textures/test/far" })
        d.shaders.push_back({ name });
    for (const char *name : shaders)
        d.shaders.push_back({ name });
    Entity world;
    world.keys = { { "classname", "worldspawn" } };
    world.brushes = {
        BoxBrush({ -272, -144, -16 }, { 272, 144, 0 }, "textures/test/floor"),
        BoxBrush({ -272, -144, 128 }, { 272, 144, 144 }, "textures/test/ceiling"),
        BoxBrush({ -272, -144, 0 }, { -256, 144, 128 }, "textures/test/side"),
        BoxBrush({ 256, -144, 0 }, { 272, 144, 128 }, "textures/test/far"),
        BoxBrush({ -272, -144, 0 }, { 272, -128, 128 }, "textures/test/side"),
        BoxBrush({ -272, 128, 0 }, { 272, 144, 128 }, "textures/test/side"),
    };
    world.brushes.insert(world.brushes.end(), inside.begin(), inside.end());
    world.soups = soups;
    d.entities.push_back(world);
    return BuildMap(d);
}

std::vector<uint8_t> OpenRoom(const std::vector<mapbuild::Brush> &inside, const std::vector<const char *> &shaders) {
    return OpenRoomWith(inside, shaders, {});
}

// An 8 x 8 picture whose left four columns are see-through black and right four opaque red.
std::vector<uint8_t> GrilleTga() {
    std::vector<byte> rgba(8 * 8 * 4, 0);
    for (int y = 0; y < 8; y++)
        for (int x = 4; x < 8; x++) {
            byte *p = &rgba[size_t(y * 8 + x) * 4];
            p[0] = 255, p[3] = 255;
        }
    return R_EncodeTGA(rgba.data(), 8, 8, 4, 0);
}

// The surfaces of one shader in a built map get the given vertex colour.
std::vector<uint8_t> WithVertexColour(std::vector<uint8_t> map, const char *shader, uint8_t r, uint8_t g, uint8_t b) {
    bspHeader_t header;
    memcpy(&header, map.data(), sizeof(header));
    const bspLump_s shaderLump = header.lumps[LUMP_SHADERS];
    std::vector<bspShader_t> shaders(size_t(shaderLump.filelen) / sizeof(bspShader_t));
    memcpy(shaders.data(), map.data() + shaderLump.fileofs, size_t(shaderLump.filelen));
    const bspLump_s surfaces = header.lumps[LUMP_SURFACES], verts = header.lumps[LUMP_DRAWVERTS];
    for (int32_t ofs = surfaces.fileofs; ofs < surfaces.fileofs + surfaces.filelen; ofs += sizeof(bspSurface_t)) {
        bspSurface_t s;
        memcpy(&s, map.data() + ofs, sizeof(s));
        if (strcmp(shaders[size_t(s.shaderNum)].shader, shader) != 0)
            continue;
        for (int v = 0; v < s.numVerts; v++) {
            const size_t at = size_t(verts.fileofs) + size_t(s.firstVert + v) * sizeof(bspDrawVert_t);
            bspDrawVert_t dv;
            memcpy(&dv, map.data() + at, sizeof(dv));
            dv.color[0] = r, dv.color[1] = g, dv.color[2] = b;
            memcpy(map.data() + at, &dv, sizeof(dv));
        }
    }
    return map;
}

class FrontShading : public FrontWindowTest {
protected:
    void WriteRoomPictures() {
        HomeFile("textures/test/floor.tga", SolidTga(8, 8, 255, 255, 255));
        HomeFile("textures/test/ceiling.tga", SolidTga(8, 8, 0, 0, 255));
        HomeFile("textures/test/side.tga", SolidTga(8, 8, 0, 255, 0));
        HomeFile("textures/test/far.tga", SolidTga(8, 8, 255, 255, 255));
    }

    std::vector<uint8_t> Draw(const char *name) {
        re->RE_LoadWorldMap("maps/room.bsp");
        re->RE_FinishRegistration();
        const sceneView_t view = ViewAlongX(-200, 64);
        re->RE_BeginFrame(0);
        re->R_RenderScene(&view);
        return Screenshot(name);
    }
};

// A wall across the room at x = -8..8 whose picture repeats every 128 units across y: where
// y / 128 has a fraction below one half the picture is see-through. Screen x = 160 - y * 160 / 192.
TEST_F(FrontShading, AlphaTestedSurfacesShowWhatLiesBehindTheirHoles) {
    struct Case { const char *shot, *stage; int holeR, holeG, holeB; const char *why; } cases[] = {
        {"grille_ge128", "alphaFunc GE128", 255, 255, 255, "GE128 keeps the opaque half only: the far wall shows through"},
        {"grille_gt0", "alphaFunc GT0", 255, 255, 255, "GT0 drops what is fully see-through"},
        {"grille_opaque", "", 0, 0, 0, "without alphaFunc the holes are drawn black, as the picture's colour is"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        HomeFile("maps/room.bsp", OpenRoom({ mapbuild::BoxBrush({ -8, -128, 0 }, { 8, 128, 128 }, "textures/test/grille") },
                                           { "textures/test/grille" }));
        WriteRoomPictures();
        HomeFile("textures/test/grille.tga", GrilleTga());
        HomeText("scripts/grille.shader", std::string("textures/test/grille\n{\n\t{\n\t\tmap textures/test/grille.tga\n\t\t") +
                                              c.stage + "\n\t}\n}\n");
        Start();
        const std::vector<uint8_t> shot = Draw(c.shot);
        const probe_t probes[] = {
            { 130, 120, c.holeR, c.holeG, c.holeB, "a hole (y = 36)" },
            { 190, 120, 255, 0, 0, "the opaque part of the picture (y = -36)" },
            { 20, 120, 0, 255, 0, "the side wall beyond the grille's end" },
        };
        ExpectPixels(shot, probes, std::size(probes));
        re->RE_Shutdown(1);
        started_ = false;
    }
}

// Flat quads seen edge-on: with autosprite each turns to the viewer whole, with autosprite2
// about its long (vertical) axis; without a deform only a sliver of its edge shows.
TEST_F(FrontShading, AutospriteQuadsFaceTheViewer) {
    struct Case { const char *shot, *deform; bool wide; const char *why; } cases[] = {
        {"flame_autosprite", "deformVertexes autosprite", true, "the quad becomes a square facing the viewer"},
        {"flame_autosprite2", "deformVertexes autosprite2", true, "the quad turns about its long axis"},
        {"flame_flat", "", false, "an undeformed quad stays edge-on"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // 32 units along x (towards the viewer), 1 across, 96 tall: its big faces lie in the xz plane.
        HomeFile("maps/room.bsp", OpenRoom({ mapbuild::BoxBrush({ 16, -0.5f, 16 }, { 48, 0.5f, 112 }, "textures/test/flame") },
                                           { "textures/test/flame" }));
        WriteRoomPictures();
        HomeFile("textures/test/flame.tga", SolidTga(8, 8, 255, 128, 0));
        HomeText("scripts/flame.shader", std::string("textures/test/flame\n{\n\t") + c.deform +
                                             "\n\t{\n\t\tmap textures/test/flame.tga\n\t}\n}\n");
        Start();
        const std::vector<uint8_t> shot = Draw(c.shot);
        const int r = 255, g = c.wide ? 128 : 255, b = c.wide ? 0 : 255;
        const probe_t probes[] = {
            { 154, 120, r, g, b, "left of the quad's middle" },
            { 166, 120, r, g, b, "right of the quad's middle" },
            { 128, 120, 255, 255, 255, "the far wall beside it" },
        };
        ExpectPixels(shot, probes, std::size(probes));
        re->RE_Shutdown(1);
        started_ = false;
    }
}

// The runs of flame-coloured pixels (red, little blue) along one row or one column of a shot:
// where each begins and how many pixels it spans.
std::vector<std::pair<int, int>> FlameRuns(const std::vector<uint8_t> &rgba, bool alongRow, int line) {
    std::vector<std::pair<int, int>> runs;
    const int length = alongRow ? kWidth : kHeight;
    bool inside = false;
    for (int i = 0; i < length; i++) {
        const uint8_t *px = &rgba[(size_t(alongRow ? line : i) * kWidth + size_t(alongRow ? i : line)) * 4];
        const bool flame = px[0] > 200 && px[2] < 60;
        if (flame && !inside)
            runs.push_back({ i, 0 });
        if (flame)
            runs.back().second++;
        inside = flame;
    }
    return runs;
}

// Three quads of one flame shader written as one triangle soup, their shared corners written
// once: four vertices in a row are then not one quad. Each quad still becomes a sprite of its
// own, as big as the quad, centred where the quad's centre is. The quads lie edge-on at
// x = -104..-96 (100 units from the viewer: 1.6 pixels a unit).
TEST_F(FrontShading, EveryQuadOfASoupBecomesASpriteOfItsOwnSize) {
    using Quad = std::array<mapbuild::vec3, 4>;
    struct Case {
        const char *shot;
        std::vector<Quad> quads;
        bool alongRow;
        std::vector<int> middles;   // of the sprites along the scanned line, in pixels
        int size;                   // each sprite's side in pixels
        const char *why;
    } cases[] = {
        {"sprites_row",
         { Quad{ { { -104, -72, 64 }, { -104, -24, 64 }, { -96, -24, 64 }, { -96, -72, 64 } } },
           Quad{ { { -104, -24, 64 }, { -104, 24, 64 }, { -96, 24, 64 }, { -96, -24, 64 } } },
           Quad{ { { -104, 24, 64 }, { -104, 72, 64 }, { -96, 72, 64 }, { -96, 24, 64 } } } },
         true, { 83, 160, 237 }, 55,
         "a row of flat flames at eye height, 48 x 8 each: three squares of side 34.4 units side by side"},
        {"sprites_column",
         { Quad{ { { -104, 0, 4 }, { -104, 0, 44 }, { -96, 0, 44 }, { -96, 0, 4 } } },
           Quad{ { { -104, 0, 44 }, { -104, 0, 84 }, { -96, 0, 84 }, { -96, 0, 44 } } },
           Quad{ { { -104, 0, 84 }, { -104, 0, 124 }, { -96, 0, 124 }, { -96, 0, 84 } } } },
         false, { 56, 120, 184 }, 46,
         "a column of smoke seen edge-on, 40 x 8 each: three squares of side 28.8 units stacked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        HomeFile("maps/room.bsp",
                 OpenRoomWith({}, { "textures/test/flicker" }, { mapbuild::Soup{ "textures/test/flicker", c.quads } }));
        WriteRoomPictures();
        HomeFile("textures/test/flicker1.tga", SolidTga(8, 8, 255, 128, 0));
        HomeFile("textures/test/flicker2.tga", SolidTga(8, 8, 255, 96, 0));
        HomeText("scripts/flicker.shader", "textures/test/flicker\n{\n\tdeformVertexes autosprite\n\t{\n"
                                           "\t\tanimMap 4 textures/test/flicker1.tga textures/test/flicker2.tga\n\t}\n}\n");
        Start();
        const std::vector<uint8_t> shot = Draw(c.shot);
        ASSERT_EQ(shot.size(), size_t(kWidth) * kHeight * 4);
        const std::vector<std::pair<int, int>> runs = FlameRuns(shot, c.alongRow, c.alongRow ? 120 : 160);
        ASSERT_EQ(runs.size(), c.middles.size()) << "one sprite per quad, each apart from the next";
        for (size_t i = 0; i < runs.size(); i++) {
            EXPECT_NEAR(runs[i].first + runs[i].second / 2, c.middles[i], 3) << "sprite " << i << " lies on its quad";
            EXPECT_NEAR(runs[i].second, c.size, 3) << "sprite " << i << " is as big as its quad";
            // Across the line, the sprite is as big again: a square.
            const std::vector<std::pair<int, int>> across = FlameRuns(shot, !c.alongRow, c.middles[i]);
            ASSERT_EQ(across.size(), 1u) << "sprite " << i;
            EXPECT_NEAR(across[0].second, c.size, 3) << "sprite " << i << " is square";
        }
        re->RE_Shutdown(1);
        started_ = false;
    }
}

// The map's light is stored at a quarter (two over-bright bits): one brings up the lightmap and
// vertex colours, the other the view's scale once drawn; without both the map shows dimmed.
TEST_F(FrontShading, TheMapsLightGetsAllItsOverBrightBits) {
    std::vector<uint8_t> map = OpenRoom({}, {});
    map = WithVertexColour(map, "textures/test/side", 60, 30, 15);
    HomeFile("maps/room.bsp", map);
    WriteRoomPictures();
    HomeFile("textures/test/side.tga", SolidTga(8, 8, 255, 255, 255));
    Start();
    const std::vector<uint8_t> shot = Draw("overbright");
    const probe_t probes[] = {
        { 300, 120, 240, 120, 60, "the side wall's vertex light, four times" },
        { 160, 120, 255, 255, 255, "the far wall's full vertex light stays white" },
    };
    ExpectPixels(shot, probes, std::size(probes));
}

// The inverted colour generators: a picture drawn in the current colour 0.25 comes out at 0.75.
TEST_F(FrontShading, OneMinusVertexColoursInvertTheColour) {
    HomeFile("gfx/white.tga", SolidTga(4, 4, 255, 255, 255));
    HomeText("scripts/invert.shader", "gfx/invert\n{\n\t{\n\t\tmap gfx/white.tga\n\t\trgbGen oneMinusVertex\n\t}\n}\n"
                                      "gfx/plain\n{\n\t{\n\t\tmap gfx/white.tga\n\t\trgbGen vertex\n\t}\n}\n");
    Start();
    const int invert = re->RE_RegisterShaderMipped("gfx/invert"), plain = re->RE_RegisterShaderMipped("gfx/plain");
    ASSERT_GT(invert, 0);
    ASSERT_GT(plain, 0);
    re->RE_FinishRegistration();
    re->RE_BeginFrame(0);
    const float quarter[4] = { 0.25f, 0.5f, 1, 1 };
    re->RE_QueueColor(quarter);
    re->RE_QueueStretchPic(10, 10, 100, 50, 0, 0, 1, 1, invert);
    re->RE_QueueStretchPic(10, 100, 100, 50, 0, 0, 1, 1, plain);
    re->RE_QueueColor(nullptr);   // the colour outlives the renderer's restart for the next test
    const std::vector<uint8_t> shot = Screenshot("invert");
    const probe_t probes[] = {
        { 50, 30, 191, 128, 0, "one minus the current colour" },
        { 50, 120, 64, 128, 255, "the current colour itself" },
    };
    ExpectPixels(shot, probes, std::size(probes));
}

// An 8 x 1 picture whose left half is red and right half blue.
std::vector<uint8_t> HalvesTga() {
    std::vector<byte> rgb(8 * 3, 0);
    for (int x = 0; x < 8; x++)
        rgb[size_t(x) * 3 + (x < 4 ? 0 : 2)] = 255;
    return R_EncodeTGA(rgb.data(), 8, 1, 3, 0);
}

// A wall across the room whose front face (x = 184, 384 units from the viewer) fills the middle
// of the view, drawn with one generated stage. Screen x = 160 - y * 160 / 384 on that face.
TEST_F(FrontShading, GeneratedCoordinatesAndColoursOnAWall) {
    struct Case { const char *shot, *stage; probe_t probes[2]; const char *why; } cases[] = {
        {"gen_portal", "map textures/test/white.tga\nblendFunc blend\nrgbGen const ( 1 0 0 )\nalphaGen portal 768",
         {{ 160, 120, 255, 119, 119, "the corners 410 units away: 0.53 red over the far wall" },
          { 20, 120, 0, 255, 0, "the side wall" }},
         "alphaGen portal fades the surface with its distance"},
        {"gen_vector", "map textures/test/halves.tga\ntcGen vector ( 0 0.001953125 0 ) ( 0 0 0 )",
         {{ 133, 120, 255, 0, 0, "y = 64: s = 1/8, the red half" },
          { 187, 120, 0, 0, 255, "y = -64: s = -1/8, the blue half" }},
         "tcGen vector maps the picture by the world's y"},
        {"gen_transform", "map textures/test/halves.tga\ntcGen vector ( 0 0.001953125 0 ) ( 0 0 0 )\ntcMod transform 0 0 0 0 0.75 0",
         {{ 133, 120, 0, 0, 255, "every point at s = 3/4" },
          { 187, 120, 0, 0, 255, "blue on both sides" }},
         "tcMod transform's matrix and translation"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        HomeFile("maps/room.bsp", OpenRoom({ mapbuild::BoxBrush({ 184, -128, 0 }, { 200, 128, 128 }, "textures/test/gen") },
                                           { "textures/test/gen" }));
        WriteRoomPictures();
        HomeFile("textures/test/white.tga", SolidTga(8, 8, 255, 255, 255));
        HomeFile("textures/test/halves.tga", HalvesTga());
        HomeText("scripts/gen.shader", std::string("textures/test/gen\n{\n\t{\n") + c.stage + "\n\t}\n}\n");
        Start();
        const std::vector<uint8_t> shot = Draw(c.shot);
        ExpectPixels(shot, c.probes, std::size(c.probes));
        EXPECT_EQ(PrintedWith("WARNING"), 0) << AllPrinted();
        re->RE_Shutdown(1);
        started_ = false;
    }
}

// A pillar 16 units square at x = 16..48 (216 units from the viewer), pushed by its deform.
// Behind it the far wall (white) fills screen x 115..205, the side wall (green) the rest.
TEST_F(FrontShading, DeformsMoveThePillar) {
    struct Case { const char *shot, *deform; bool atMiddle, atLeft, wide; const char *why; } cases[] = {
        {"deform_none", "", true, false, false, "undeformed the pillar stands in the middle, 12 pixels wide"},
        {"deform_move", "deformVertexes move 0 64 0 square 1 0 0 0", false, true, false, "move shifts it 64 units left"},
        {"deform_wave", "deformVertexes wave 100 sin 170 0 0 0", true, false, true,
         "a still wave pushes each face 170 units along its normal: the front one 46 units from the viewer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        HomeFile("maps/room.bsp", OpenRoom({ mapbuild::BoxBrush({ 16, -8, 16 }, { 48, 8, 112 }, "textures/test/pillar") },
                                           { "textures/test/pillar" }));
        WriteRoomPictures();
        HomeFile("textures/test/pillar.tga", SolidTga(8, 8, 255, 128, 0));
        HomeText("scripts/pillar.shader", std::string("textures/test/pillar\n{\n\t") + c.deform +
                                              "\n\tcull none\n\t{\n\t\tmap textures/test/pillar.tga\n\t}\n}\n");
        Start();
        const std::vector<uint8_t> shot = Draw(c.shot);
        auto colour = [](bool pillar, int x, bool sideWall, const char *why) {
            return pillar ? probe_t{ x, 120, 255, 128, 0, why }
                          : sideWall ? probe_t{ x, 120, 0, 255, 0, why } : probe_t{ x, 120, 255, 255, 255, why };
        };
        const probe_t probes[] = {
            colour(c.atMiddle, 160, false, "the middle of the view"),
            colour(c.atLeft, 113, true, "64 units left of it"),
            colour(c.wide, 180, false, "20 pixels right of the middle"),
        };
        ExpectPixels(shot, probes, std::size(probes));
        re->RE_Shutdown(1);
        started_ = false;
    }
}

// The far wall is a portal; a red pillar 128 wide stands behind the viewer at x = -250..-230.
// A mirror shows it small in the middle of the wall (942 units away through the mirror), the
// side walls around it; a camera in the middle of the room looking up shows the blue ceiling
// over the whole wall; without a portal entity near the wall no view is drawn through it.
TEST_F(FrontShading, PortalSurfacesShowAMirrorOrACamerasView) {
    struct Case { const char *shot; bool entity, mirror; const char *why; } cases[] = {
        {"portal_mirror", true, true, "a mirror"},
        {"portal_camera", true, false, "a camera's view"},
        {"portal_none", false, false, "no portal entity: nothing seen through the wall"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        HomeFile("maps/room.bsp", OpenRoom({ mapbuild::BoxBrush({ -250, -64, 0 }, { -230, 64, 128 }, "textures/test/red") },
                                           { "textures/test/red" }));
        WriteRoomPictures();
        HomeFile("textures/test/red.tga", SolidTga(8, 8, 255, 0, 0));
        HomeText("scripts/mirror.shader", "textures/test/far\n{\n\tportal\n\tsurfaceparm nolightmap\n}\n");
        Start();
        re->RE_LoadWorldMap("maps/room.bsp");
        re->RE_FinishRegistration();
        re->RE_BeginFrame(0);
        if (c.entity) {
            renderRefEntity portal{};
            portal.reType = RSHAPE_PORTAL;
            VectorSet(portal.origin, 256, 0, 64);
            if (c.mirror)
                VectorCopy(portal.origin, portal.oldOrigin);
            else
                VectorSet(portal.oldOrigin, 0, 0, 64);
            // The camera looks up, its other axes as the client game makes them.
            VectorSet(portal.axis[0], 0, 0, 1);
            VectorSet(portal.axis[1], -1, 0, 0);
            VectorSet(portal.axis[2], 0, -1, 0);
            re->RE_AddRefEntityToScene(&portal, qfalse);
        }
        const sceneView_t view = ViewAlongX(-200, 64);
        re->R_RenderScene(&view);
        const std::vector<uint8_t> shot = Screenshot(c.shot);
        ASSERT_EQ(shot.size(), size_t(kWidth) * kHeight * 4);
        auto at = [&](int x, int y) { return &shot[(size_t(y) * kWidth + size_t(x)) * 4]; };
        auto red = [](const uint8_t *p) { return p[0] > 200 && p[1] < 50 && p[2] < 50; };
        auto green = [](const uint8_t *p) { return p[0] < 50 && p[1] > 200 && p[2] < 50; };
        auto blue = [](const uint8_t *p) { return p[0] < 50 && p[1] < 50 && p[2] > 200; };
        EXPECT_EQ(red(at(160, 120)), c.mirror) << "the mirrored pillar in the middle of the wall";
        EXPECT_EQ(green(at(200, 120)), c.mirror) << "40 pixels right: a mirrored side wall";
        EXPECT_EQ(blue(at(160, 120)), c.entity && !c.mirror) << "the camera's ceiling";
        EXPECT_EQ(blue(at(200, 120)), c.entity && !c.mirror) << "over the whole wall";
        EXPECT_TRUE(green(at(5, 120))) << "the room's own side wall";
        re->RE_Shutdown(1);
        started_ = false;
    }
}

// What the fake cinematic slots saw: the movie a shader started, and the slot's frame upload.
struct movieHost_t {
    std::string started;
    int flags = 0;
    int advanced = 0;
    render_export_t *re = nullptr;
};
movieHost_t &MovieHost() {
    static movieHost_t host;
    return host;
}

// A videoMap stage plays its movie on a cinematic slot (looping, silent, on a surface) and draws
// the slot's latest frame; a stage marked detail is left out when detail pictures are off.
TEST_F(FrontShading, VideoMapStagesDrawTheirMoviesFrameAndDetailStagesFollowTheirSetting) {
    MovieHost() = movieHost_t{};
    HomeFile("gfx/white.tga", SolidTga(4, 4, 255, 255, 255));
    HomeFile("gfx/red.tga", SolidTga(4, 4, 255, 0, 0));
    HomeText("scripts/movie.shader", "gfx/screen\n{\n\t{\n\t\tvideoMap screen.roq\n\t}\n}\n"
                                     "gfx/detailed\n{\n\t{\n\t\tmap gfx/white.tga\n\t}\n"
                                     "\t{\n\t\tmap gfx/red.tga\n\t\tblendFunc filter\n\t\tdetail\n\t}\n}\n");
    for (int detail : { 1, 0 }) {
        SCOPED_TRACE(detail ? "detail on" : "detail off");
        Cvar_Assign("r_detailTextures", detail ? "1" : "0");
        render_import_t imports = Imports();
        imports.CinematicPlay = [](const char *name, int, int, int, int, int flags) {
            MovieHost().started = name;
            MovieHost().flags = flags;
            return 3;
        };
        imports.CinematicAdvance = [](int handle) {
            MovieHost().advanced += handle == 3;
            return 1;
        };
        imports.CinematicUploadFrame = [](int handle) {
            std::vector<byte> frame(8 * 8 * 4, 0);
            for (size_t p = 0; p < frame.size(); p += 4)
                frame[p + 1] = 255, frame[p + 3] = 255;   // green
            MovieHost().re->RE_UploadCinematic(8, 8, 8, 8, frame.data(), handle, qtrue);
        };
        re = R_GetRenderInterface(REF_API_VERSION, &imports);
        ASSERT_NE(re, nullptr);
        MovieHost().re = re;
        glConfig config{};
        re->RE_StartRegistration(&config);
        started_ = true;
        const int screen = re->RE_RegisterShaderMipped("gfx/screen"), detailed = re->RE_RegisterShaderMipped("gfx/detailed");
        ASSERT_GT(screen, 0);
        ASSERT_GT(detailed, 0);
        EXPECT_EQ(MovieHost().started, "screen.roq");
        EXPECT_EQ(MovieHost().flags, 2 | 8 | 16) << "looping, silent, a surface's";
        re->RE_FinishRegistration();
        re->RE_BeginFrame(0);
        re->RE_QueueStretchPic(10, 10, 100, 50, 0, 0, 1, 1, screen);
        re->RE_QueueStretchPic(10, 100, 100, 50, 0, 0, 1, 1, detailed);
        const std::vector<uint8_t> shot = Screenshot(detail ? "videomap" : "videomap_nodetail");
        EXPECT_GT(MovieHost().advanced, 0) << "the movie is moved on as it is drawn";
        const probe_t probes[] = {
            { 50, 30, 0, 255, 0, "the movie's frame" },
            { 50, 120, 255, detail ? 0 : 255, detail ? 0 : 255, "the red detail layer over white, when kept" },
        };
        ExpectPixels(shot, probes, std::size(probes));
        re->RE_Shutdown(1);
        started_ = false;
    }
    Cvar_Assign("r_detailTextures", "1");
}

} // namespace
} // namespace front
