// Shader features drawn for real on built maps: alpha-tested surfaces show what lies behind
// their holes, autosprite quads turn to the viewer, and the map's light gets all of its
// over-bright bits. Without an X display every case here skips.
#include "front_fixture.h"

#include "engine/cm/bsp_format.h"
#include "tools/mapbuild/mapbuild.h"

#include <cmath>

namespace front {
namespace {

// One open room 512 x 256 x 128 inside, seen from x = -200: a grey floor, a blue ceiling, green
// sides and a white far wall at x = 256, with what the test stands in it.
std::vector<uint8_t> OpenRoom(const std::vector<mapbuild::Brush> &inside, const std::vector<const char *> &shaders) {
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
    d.entities.push_back(world);
    return BuildMap(d);
}

sceneView_t ViewAlongX() {
    sceneView_t view{};
    view.width = kWidth;
    view.height = kHeight;
    view.fovX = 90;
    view.fovY = float(2 * atan(tan(M_PI / 4) * kHeight / kWidth) * 180 / M_PI);
    VectorSet(view.viewOrigin, -200, 0, 64);
    VectorSet(view.viewAxis[0], 1, 0, 0);
    VectorSet(view.viewAxis[1], 0, 1, 0);
    VectorSet(view.viewAxis[2], 0, 0, 1);
    view.time = 1000;
    return view;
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
        const sceneView_t view = ViewAlongX();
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

} // namespace
} // namespace front
