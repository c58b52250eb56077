// The draw path's view culling and order: what lies behind the viewer is left out, world and
// entities alike, and the picture is the one the legacy path (r_legacyDrawPath 1) draws.
#include "front_fixture.h"

#include "engine/cm/bsp_format.h"
#include "renderer/tr_local.h"
#include "tools/mapbuild/mapbuild.h"

#include <cmath>

namespace front {
namespace {

// The six walls of a closed room 1024 wide around the origin.
std::vector<mapbuild::Brush> RoomWalls(const char *white) {
    using namespace mapbuild;
    return {
        BoxBrush({ -528, -528, -528 }, { 528, 528, -512 }, white), BoxBrush({ -528, -528, 512 }, { 528, 528, 528 }, white),
        BoxBrush({ -528, -528, -512 }, { -512, 528, 512 }, white), BoxBrush({ 512, -528, -512 }, { 528, 528, 512 }, white),
        BoxBrush({ -512, -528, -512 }, { 512, -512, 512 }, white), BoxBrush({ -512, 512, -512 }, { 512, 528, 512 }, white),
    };
}

// A closed room 1024 wide around the origin, a red box ahead of a viewer at the origin looking
// along +x and a blue one behind it, each in a leaf of its own.
std::vector<uint8_t> RoomWithBoxes() {
    using namespace mapbuild;
    Description d;
    d.shaders = { { "textures/test/white" }, { "textures/test/red" }, { "textures/test/blue" } };
    Entity world;
    world.keys = { { "classname", "worldspawn" } };
    const char *white = "textures/test/white";
    world.brushes = RoomWalls(white);
    world.brushes.push_back(BoxBrush({ 300, -40, -40 }, { 380, 40, 40 }, "textures/test/red"));
    world.brushes.push_back(BoxBrush({ -380, -40, -40 }, { -300, 40, 40 }, "textures/test/blue"));
    d.entities.push_back(world);
    return BuildMap(d);
}

class FrontDrawPath : public FrontWindowTest {
protected:
    void Load() {
        HomeFile("maps/boxes.bsp", RoomWithBoxes());
        HomeFile("textures/test/white.tga", SolidTga(8, 8, 200, 200, 200));
        HomeFile("textures/test/red.tga", SolidTga(8, 8, 255, 0, 0));
        HomeFile("textures/test/blue.tga", SolidTga(8, 8, 0, 0, 255));
        HomeFile("gfx/dot.tga", SolidTga(4, 4, 0, 255, 0));
        Start();
        re->RE_LoadWorldMap("maps/boxes.bsp");
        dot_ = re->RE_RegisterShaderMipped("gfx/dot");
        re->RE_FinishRegistration();
    }

    // A green sprite at x, on the axis the view looks along.
    void AddSprite(float x) {
        renderRefEntity sprite{};
        sprite.reType = RSHAPE_SPRITE;
        VectorSet(sprite.origin, x, 0, 60);
        sprite.customShader = dot_;
        memset(sprite.shaderRGBA, 255, 4);
        sprite.shapeParams[1] = 16;   // radius
        re->RE_AddRefEntityToScene(&sprite, qfalse);
    }

    // The scene's triangles in the frame's list so far.
    static uint32_t ListedIndexes() {
        uint32_t n = 0;
        for (const renderCommand_t &c : tr.cmds->commands)
            n += c.numIndices;
        return n;
    }

    int dot_ = 0;
};

TEST_F(FrontDrawPath, WhatLiesBehindTheViewerIsLeftOutOfTheList) {
    Load();
    const sceneView_t view = ViewAlongX(0, 0);
    uint32_t drawn[2];
    for (int legacy : { 1, 0 }) {
        Cvar_Assign("r_legacyDrawPath", legacy ? "1" : "0");
        re->RE_BeginFrame(0);
        AddSprite(200);
        AddSprite(-200);
        re->R_RenderScene(&view);
        drawn[legacy] = ListedIndexes();
        const viewCounts_t counts = r_viewCounts;
        re->RE_FinishFrame(nullptr, nullptr);
        if (legacy) {
            EXPECT_EQ(counts.culledSurfaces + counts.culledLeaves, 0) << "the legacy path culls nothing";
            EXPECT_EQ(counts.culledItems, 0);
            continue;
        }
        // The blue box's faces, the wall behind the viewer, and the sprite behind it.
        EXPECT_GE(counts.culledSurfaces + counts.culledLeaves, 1);
        EXPECT_EQ(counts.culledItems, 1) << "the sprite behind the viewer";
        EXPECT_GT(counts.surfaces, 0);
    }
    EXPECT_LT(drawn[0], drawn[1]) << "the culled surfaces and sprite drew no triangles";
    EXPECT_GT(drawn[0], 0u);
}

// The display's over-bright share: the new path scales each draw as it shades, so a view of
// opaque walls blends nothing; the legacy path brings the whole view up in a blended pass.
TEST_F(FrontDrawPath, TheNewPathScalesAsItShadesWithNoPassOverTheView) {
    Load();
    const sceneView_t view = ViewAlongX(-480, 150);
    for (int legacy : { 0, 1 }) {
        SCOPED_TRACE(legacy ? "legacy path" : "new path");
        Cvar_Assign("r_legacyDrawPath", legacy ? "1" : "0");
        re->RE_BeginFrame(0);
        re->R_RenderScene(&view);
        tr.backend->CountPixelsNextFrame();
        re->RE_FinishFrame(nullptr, nullptr);
        const vkFrameCounts_t counts = tr.backend->LastFrameCounts();
        ASSERT_TRUE(counts.pixelsCounted);
        const double frame = double(counts.frameWidth) * counts.frameHeight;
        EXPECT_GE(counts.opaquePixels / frame, 0.99) << "the room's walls fill the view";
        EXPECT_NEAR(counts.blendedPixels / frame, legacy ? 1.0 : 0.0, 0.01);
    }
    Cvar_Assign("r_legacyDrawPath", "0");
}

TEST_F(FrontDrawPath, BothPathsDrawTheSamePicture) {
    Load();
    // From the back of the room, above the boxes: both boxes, the walls and both sprites in view,
    // the far ones partly hidden by the near ones.
    sceneView_t view = ViewAlongX(-480, 150);
    std::vector<uint8_t> shots[2];
    for (int legacy : { 0, 1 }) {
        Cvar_Assign("r_legacyDrawPath", legacy ? "1" : "0");
        re->RE_BeginFrame(0);
        AddSprite(200);
        AddSprite(-200);
        re->R_RenderScene(&view);
        shots[legacy] = Screenshot(legacy ? "path_legacy" : "path_new");
        ASSERT_EQ(shots[legacy].size(), size_t(kWidth) * kHeight * 4);
    }
    // The legacy path keeps the view at half its light in 8 bits before doubling it, so it
    // loses the lowest bit the new path keeps: no channel may differ by more than that.
    size_t differing = 0;
    for (size_t i = 0; i < shots[0].size(); i++)
        differing += std::abs(int(shots[0][i]) - int(shots[1][i])) > 1;
    EXPECT_EQ(differing, 0u);
    // The picture holds what the scene has: the sprites, the red box and the blue one.
    int green = 0, red = 0, blue = 0;
    for (size_t i = 0; i < shots[0].size(); i += 4) {
        const uint8_t *px = &shots[0][i];
        green += px[1] > 100 && px[0] < 40 && px[2] < 40;
        red += px[0] > 100 && px[1] < 40 && px[2] < 40;
        blue += px[2] > 100 && px[0] < 40 && px[1] < 40;
    }
    EXPECT_GT(green, 0);
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
}

// The same closed room with a window of sky in its +x wall, 200 square around the view's axis
// (seen from the origin it lies 500 ahead, a fifth of the view's half-width to each side), and
// one facing it in the -x wall. The two are one item of the view, whose bounds span the room.
// With a pillar, a white slab 300 ahead stands before the window's left half.
class FrontSkyWindow : public FrontWindowTest {
protected:
    void Load(bool pillar = false) {
        using namespace mapbuild;
        Description d;
        d.shaders = { { "textures/test/white" }, { "textures/test/sky", 1, SHADER_SURF_SKY } };
        Entity world;
        world.keys = { { "classname", "worldspawn" } };
        const char *white = "textures/test/white";
        world.brushes = RoomWalls(white);
        world.brushes.push_back(BoxBrush({ 500, -100, -100 }, { 512, 100, 100 }, "textures/test/sky"));
        world.brushes.push_back(BoxBrush({ -512, -100, -100 }, { -500, 100, 100 }, "textures/test/sky"));
        if (pillar)
            world.brushes.push_back(BoxBrush({ 300, 0, -120 }, { 310, 120, 120 }, white));
        d.entities.push_back(world);
        HomeFile("maps/window.bsp", BuildMap(d));
        Cvar_Assign("r_legacyDrawPath", "0");   // an earlier test may have left the legacy path on
        HomeText("scripts/sky.shader",
                 "textures/test/sky\n{\n  surfaceparm sky\n  skyParms env/test 256 -\n"
                 "  {\n    map env/cloud.tga\n    blendFunc GL_ONE GL_ONE\n    rgbGen identity\n  }\n}\n");
        for (const char *side : { "rt", "bk", "lf", "ft", "up", "dn" })
            HomeFile(std::string("env/test_") + side + ".tga", SolidTga(8, 8, 0, 0, 160));
        HomeFile("env/cloud.tga", SolidTga(8, 8, 60, 0, 0));
        HomeFile("textures/test/white.tga", SolidTga(8, 8, 200, 200, 200));
        Start();
        re->RE_LoadWorldMap("maps/window.bsp");
        re->RE_FinishRegistration();
    }

    // The view's screenshots on the new path (shots[0]) and the legacy one (shots[1]), and the
    // colour channels that differ between them by more than one.
    size_t ShotsOfBothPaths(const sceneView_t &view, const char *name, std::vector<uint8_t> shots[2]) {
        for (int legacy : { 0, 1 }) {
            Cvar_Assign("r_legacyDrawPath", legacy ? "1" : "0");
            re->RE_BeginFrame(0);
            re->R_RenderScene(&view);
            shots[legacy] = Screenshot((std::string(name) + (legacy ? "_legacy" : "_new")).c_str());
            EXPECT_EQ(shots[legacy].size(), size_t(kWidth) * kHeight * 4);
        }
        Cvar_Assign("r_legacyDrawPath", "0");
        if (shots[0].size() != shots[1].size())
            return shots[0].size() + shots[1].size();
        size_t differing = 0;
        for (size_t i = 0; i < shots[0].size(); i += 4)
            for (size_t k = 0; k < 3; k++)
                differing += std::abs(int(shots[0][i + k]) - int(shots[1][i + k])) > 1;
        return differing;
    }

    // The view's sky draws in the frame's list: the only 3-D draws without a depth test.
    static std::vector<renderCommand_t> SkyDraws() {
        std::vector<renderCommand_t> sky;
        for (const renderCommand_t &c : tr.cmds->commands)
            if (!c.state.depthTest)
                sky.push_back(c);
        return sky;
    }
};

// A square of the plane at x facing the origin, y and z from lo to hi.
sceneItem_t WindowAt(shader_t *shader, float x, float yLo, float yHi, float zLo, float zHi) {
    sceneItem_t item;
    item.shader = shader;
    const float corners[4][3] = { { x, yLo, zLo }, { x, yHi, zLo }, { x, yHi, zHi }, { x, yLo, zHi } };
    for (const float *c : corners) {
        drawVert_t v{};
        VectorCopy(c, v.xyz);
        item.verts.push_back(v);
    }
    item.indexes = { 0, 1, 2, 0, 2, 3 };
    return item;
}

TEST(SkyScissor, HoldsEverySkySurfaceOnTheScreenAndNothingElse) {
    shader_t sky, wall;
    sky.sky = true;
    struct Case {
        std::vector<sceneItem_t> items;
        vec3_t forward, left;
        int x0, y0, x1, y1;   // all 0: no rectangle
        const char *why;
    } cases[] = {
        { { WindowAt(&sky, 500, -100, 100, -100, 100) }, { 1, 0, 0 }, { 0, 1, 0 }, 128, 88, 192, 152,
          "a window ahead: its projection, whole pixels outwards" },
        { { WindowAt(&sky, 500, -100, 100, -100, 100), WindowAt(&sky, 500, 200, 300, -100, 100) }, { 1, 0, 0 },
          { 0, 1, 0 }, 64, 88, 192, 152, "two windows: the rectangle holding both" },
        { { WindowAt(&sky, 500, -100, 100, -100, 100), WindowAt(&sky, -500, -100, 100, -100, 100) }, { 1, 0, 0 },
          { 0, 1, 0 }, 128, 88, 192, 152, "one behind the viewer adds nothing, not its projection through the eye" },
        { { WindowAt(&sky, 500, -1000, 1000, -1000, 1000) }, { 1, 0, 0 }, { 0, 1, 0 }, 0, 0, kWidth, kHeight,
          "a window larger than the view: all of the view" },
        { { WindowAt(&wall, 500, -100, 100, -100, 100) }, { 1, 0, 0 }, { 0, 1, 0 }, 0, 0, 0, 0,
          "a surface that is not sky: none" },
        { { WindowAt(&sky, 500, -100, 100, -100, 100) }, { 0, 1, 0 }, { -1, 0, 0 }, 0, 0, 0, 0,
          "the window beside the view: none" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const sceneView_t view = ViewFrom(0, 0, 0, c.forward, c.left);
        drawContext_t ctx;
        R_ViewProjection(view, ctx.viewProj);
        ctx.viewport = { 0, 0, uint32_t(kWidth), uint32_t(kHeight) };
        const vkViewport_t r = R_SkyScissor(c.items, ctx);
        EXPECT_NEAR(r.x, c.x0, 1);
        EXPECT_NEAR(r.y, c.y0, 1);
        EXPECT_NEAR(r.x + int(r.width), c.x1, 1);
        EXPECT_NEAR(r.y + int(r.height), c.y1, 1);
    }
}

TEST_F(FrontSkyWindow, TheSkyIsDrawnOnlyWhereItsSurfacesLieOnTheScreen) {
    Load();
    struct Case {
        vec3_t forward, left;
        bool drawn;
        int x0, y0, x1, y1;   // the window's pixels: its projection, whole pixels outwards
        const char *why;
    } cases[] = {
        { { 1, 0, 0 }, { 0, 1, 0 }, true, 128, 88, 192, 152,
          "one window ahead, one behind the viewer: the sky inside the one's rectangle alone" },
        { { 0, 1, 0 }, { -1, 0, 0 }, false, 0, 0, 0, 0,
          "the windows to each side, out of the view though their bounds reach into it: no sky at all" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const sceneView_t view = ViewFrom(0, 0, 0, c.forward, c.left);
        re->RE_BeginFrame(0);
        re->R_RenderScene(&view);
        const std::vector<renderCommand_t> sky = SkyDraws();
        EXPECT_EQ(!sky.empty(), c.drawn);
        for (const renderCommand_t &d : sky) {
            EXPECT_NEAR(d.scissor.x, c.x0, 1);
            EXPECT_NEAR(d.scissor.y, c.y0, 1);
            EXPECT_NEAR(d.scissor.x + int(d.scissor.width), c.x1, 1);
            EXPECT_NEAR(d.scissor.y + int(d.scissor.height), c.y1, 1);
        }
        re->RE_FinishFrame(nullptr, nullptr);
    }
}

// The window's sky brush seen from the origin: its face at x = 500 turns towards the viewer;
// the one at x = 512 behind it and the four sides turn away. Only the near face takes depth.
TEST_F(FrontSkyWindow, TheSkySurfacesLayDepthOnlyWhereTheyFaceTheViewer) {
    Load();
    const sceneView_t view = ViewAlongX(0, 0);
    re->RE_BeginFrame(0);
    re->R_RenderScene(&view);
    double area = 0;
    int draws = 0;
    const commandList_t &list = *tr.cmds;
    for (const renderCommand_t &c : list.commands) {
        if (!c.state.blend || c.state.srcBlend != VK_BLEND_FACTOR_ZERO || c.state.dstBlend != VK_BLEND_FACTOR_ONE ||
            !c.state.depthWrite)
            continue;   // not a depth-only draw
        draws++;
        area += vk_rasterised_area(c.viewProj, 0, 0, float(kWidth), float(kHeight), c.state.cull,
                                   &list.vertices[c.firstVertex], c.numVertices, &list.indices[c.firstIndex],
                                   c.numIndices);
    }
    re->RE_FinishFrame(nullptr, nullptr);
    EXPECT_GE(draws, 1);
    // The near face: 200 square at 500 ahead, a view 90 degrees wide and 320 pixels across.
    EXPECT_NEAR(area, 64.0 * 64.0, 64.0 * 2) << "the far face and the sides are culled";
}

TEST_F(FrontSkyWindow, BothPathsShowTheSameSkyThroughTheWindow) {
    Load();
    std::vector<uint8_t> shots[2];
    EXPECT_EQ(ShotsOfBothPaths(ViewAlongX(-300, 40), "sky", shots), 0u);
    size_t sky = 0;
    for (size_t i = 0; i < shots[0].size(); i += 4)
        sky += shots[0][i + 2] > 100 && shots[0][i + 1] < 40;   // the blue box under the red clouds
    EXPECT_GT(sky, 0u) << "the window shows the sky";
}

// Seen from the origin the window spans pixels 128 to 192 across and the pillar hides its left
// half, 128 to 160. The sky shows in the right half alone, the pillar stays white over the left,
// and both paths draw the same picture, however each orders the sky and the world.
TEST_F(FrontSkyWindow, ThePillarHidesTheSkyBehindItAndTheRestOfTheWindowShowsIt) {
    Load(true);
    std::vector<uint8_t> shots[2];
    EXPECT_EQ(ShotsOfBothPaths(ViewAlongX(0, 0), "pillar", shots), 0u);
    for (const std::vector<uint8_t> &shot : shots)
        ASSERT_EQ(shot.size(), size_t(kWidth) * kHeight * 4);
    struct Region {
        int x0, x1;
        bool sky;
        const char *why;
    } regions[] = {
        { 134, 156, false, "the pillar before the window's left half" },
        { 164, 186, true, "the window's right half, nothing before it" },
    };
    for (int path : { 0, 1 })
        for (const Region &r : regions) {
            SCOPED_TRACE(std::string(path ? "legacy path: " : "new path: ") + r.why);
            size_t sky = 0, pixels = 0;
            for (int y = 96; y < 144; y++)
                for (int x = r.x0; x < r.x1; x++, pixels++) {
                    const uint8_t *px = &shots[path][(size_t(y) * kWidth + x) * 4];
                    sky += px[2] > 100 && px[1] < 40;   // the blue box under the red clouds
                }
            EXPECT_EQ(sky, r.sky ? pixels : 0u);
        }
}

}   // namespace
}   // namespace front
