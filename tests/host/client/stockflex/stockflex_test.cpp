// tests/host/client/stockflex/stockflex_test.cpp — a test module drawing for 640x480 through the
// stock dispatchers on a 1920x1080 window: the video description it is told, its scenes with
// their widened angles, its pictures cut at the edges, and the HUD kept in the corners in mode 3.
#include "host/client/cl_stockflex.h"
#include "host/client/cl_stockui.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "host/client/cl_scrn.h"
#include "host/client/sp_flex.h"
#include "host/client/sp_render.h"
#include "host/sp/sp_engineclient.h"
#include "tests/support/fake_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Passes a float as a module call does, by its bits and not its value: 1.0f becomes 0x3f800000,
// where a plain cast would give 1 and lose fractions. Going through an unsigned type keeps the
// upper half zero on 64-bit machines, for negative floats as well.
intptr_t Word(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return intptr_t(bits);
}

// The test module: it knows only the stock call numbers and its 640x480 screen.
struct TestModule {
    intptr_t (*dispatch)(const intptr_t *);
    int sceneCall, picCall, videoCall;

    void Scene(const sceneView_t &view) const {
        const intptr_t args[] = { sceneCall, intptr_t(&view) };
        dispatch(args);
    }
    // The call number comes first, then the eight floats as words. The final 7 passes through
    // unchanged and is the last number of each expected picture call.
    void Pic(float x, float y, float w, float h, float s1 = 0, float t1 = 0, float s2 = 1, float t2 = 1) const {
        const intptr_t args[] = { picCall, Word(x), Word(y), Word(w), Word(h), Word(s1), Word(t1), Word(s2), Word(t2), 7 };
        dispatch(args);
    }
    // The dispatcher fills the structure through its address. It starts zeroed, so a field left
    // unwritten reads as 0 and not as chance data.
    glConfig Video() const {
        auto config = std::make_unique<glConfig>();
        const intptr_t args[] = { videoCall, intptr_t(config.get()) };
        dispatch(args);
        return *config;
    }
};
// The two dispatchers number the same three services differently; the order is scene, picture,
// video.
const TestModule cgame{ CL_StockCgameSyscall, 44, 46, 49 };
const TestModule ui{ CL_StockUISyscall, 25, 27, 43 };

sceneView_t View(int x, int y, int w, int h, float fovX, float fovY, int flags = 0) {
    sceneView_t v{};
    v.x = x;
    v.y = y;
    v.width = w;
    v.height = h;
    v.fovX = fovX;
    v.fovY = fovY;
    v.renderFlags = flags;
    return v;
}

class StockFlex : public ::testing::Test {
protected:
    void SetUp() override {
        Cmd_Init();
        Cvar_Init();
        // The cvar is latched, yet the tests draw straight after Mode() and count on the new value
        // being in force.
        Cvar_Get("cl_flexibleDisplay", "1", CVAR_ARCHIVE | CVAR_LATCH);
        SP_UseNullClient();
        re = fake.exports;
        SP_SetClientConnectionState(CA_ACTIVE);
        // All expected positions follow from this window. The scale is 1920/640 = 3 across and
        // 1080/480 = 2.25 down; a 4:3 area at 2.25 is 1440 wide, which leaves 480 spare, or 240 on
        // each side when centred.
        cls_glconfig.vidWidth = 1920;
        cls_glconfig.vidHeight = 1080;
        CL_ComputeScreenScales(1920, 1080);
        CL_ResetHudLayout();
    }
    // Returns to the null client while the fake renderer, a member of the fixture, still exists.
    void TearDown() override { SP_UseNullClient(); }
    void Mode(int mode) { Cvar_Assign("cl_flexibleDisplay", std::to_string(mode).c_str()); }
    // Gives "" when nothing was recorded, which is how a picture that is not drawn is expected.
    std::string LastCall() const { return fake.calls.empty() ? "" : fake.calls.back(); }
    FakeRenderer fake;
};

TEST_F(StockFlex, ModulesAreToldTheVirtualScreen) {
    for (const TestModule *m : { &cgame, &ui }) {
        Mode(3);
        glConfig seen = m->Video();
        EXPECT_EQ(seen.vidWidth, 640);
        EXPECT_EQ(seen.vidHeight, 480);
        Mode(0);
        seen = m->Video();
        EXPECT_EQ(seen.vidWidth, 1920) << "with the feature off the module sees the window";
        EXPECT_EQ(seen.vidHeight, 1080);
    }
}

TEST_F(StockFlex, ScenesFillTheWindowWithAdaptedAngles) {
    // The vertical angle that goes with 90 degrees across at 4:3, 2*atan(3/4). On 16:9 mode 2
    // turns tan(45) = 1 into 4/3, giving 106.26 across; mode 6 multiplies 3/4 by 3/4 instead,
    // giving 58.716 down.
    const float fovY43 = 73.7398f;
    struct Case { int mode, dmflags, flags; int x, y, w, h; float fovX, fovY; bool drawn; const char *why; } cases[] = {
        { 2, 0, 0, 0, 0, 1920, 1080, 106.260f, fovY43, true, "mode 2 widens the horizontal angle" },
        { 6, 0, 0, 0, 0, 1920, 1080, 90.0f, 58.716f, true, "mode 6 keeps it and narrows the vertical one" },
        { 5, 0, 0, 0, 0, 1920, 1080, 90.0f, fovY43, true, "mode 5 stretches with the angles unchanged" },
        { 2, 16, 0, 0, 0, 1920, 1080, 90.0f, fovY43, true, "a fixed field of view keeps the angles" },
        { 1, 0, 0, 240, 0, 1440, 1080, 90.0f, fovY43, true, "mode 1 keeps the scene in the centred 4:3 area" },
        { 2, 0, SCENE_VIEW_NO_WORLD, 0, 0, 1920, 1080, 90.0f, fovY43, false, "a model in the HUD keeps its angles" },
        { 0, 0, 0, 0, 0, 640, 480, 90.0f, fovY43, false, "the feature off passes the scene unchanged" },
    };
    for (const Case &c : cases) {
        Mode(c.mode);
        Cvar_Assign("dmflags", std::to_string(c.dmflags).c_str());
        // sceneDrawn stays set once a world scene is drawn, so the cases that expect false need a
        // fresh layout.
        CL_ResetHudLayout();
        fake.views.clear();
        cgame.Scene(View(0, 0, 640, 480, 90.0f, fovY43, c.flags));
        ASSERT_EQ(fake.views.size(), 1u) << c.why;
        const sceneView_t &v = fake.views[0];
        EXPECT_EQ(v.x, c.x) << c.why;
        EXPECT_EQ(v.y, c.y) << c.why;
        EXPECT_EQ(v.width, c.w) << c.why;
        EXPECT_EQ(v.height, c.h) << c.why;
        EXPECT_NEAR(v.fovX, c.fovX, 0.01f) << c.why;
        EXPECT_NEAR(v.fovY, c.fovY, 0.01f) << c.why;
        EXPECT_EQ(hudLayoutState.sceneDrawn != 0, c.drawn) << c.why;
    }
}

TEST_F(StockFlex, HudKeepsItsCornersInModeThree) {
    Mode(3);
    // Sizes and heights use 2.25 throughout; only the share of the spare 480 changes. The corner
    // icon is at 592*2.25 + 480 = 1812, the left icon at 8*2.25 + 0 = 18, and the crosshair at
    // 304*2.25 + 240 = 924.
    struct Case { float x, y, w, h; const char *placed, *why; } cases[] = {
        { 592, 432, 48, 48, "RE_QueueStretchPic(1812,972,108,108,0,0,1,1,7)", "the corner icon: bottom right" },
        { 8, 380, 32, 32, "RE_QueueStretchPic(18,855,72,72,0,0,1,1,7)", "a left icon above the bottom: bottom left" },
        { 8, 440, 32, 32, "RE_QueueStretchPic(258,990,72,72,0,0,1,1,7)", "low on the left: bottom centre" },
        { 600, 4, 32, 16, "RE_QueueStretchPic(1830,9,72,36,0,0,1,1,7)", "a small item at the top right" },
        { 304, 224, 32, 32, "RE_QueueStretchPic(924,504,72,72,0,0,1,1,7)", "across the centre: the crosshair stays centred" },
    };
    for (const Case &c : cases) {
        CL_ResetHudLayout();   // each picture the first of its frame, after the world scene
        cgame.Scene(View(0, 0, 640, 480, 90.0f, 73.74f));
        cgame.Pic(c.x, c.y, c.w, c.h);
        EXPECT_EQ(LastCall(), c.placed) << c.why;
    }

    // Before the scene a full-screen picture is stretched, its texture keeping the 4:3 scale.
    CL_ResetHudLayout();
    // The picture's own 4:3 area is the middle 1440 pixels. The 240 on each side are 1/6 of that,
    // so the texture runs from -1/6 to 7/6.
    cgame.Pic(0, 0, 640, 480);
    EXPECT_EQ(LastCall(), "RE_QueueStretchPic(0,0,1920,1080,-0.166667,0,1.16667,1,7)");
    // A rectangle that is not active play (the loading screen) is only centred.
    SP_SetClientConnectionState(CA_DISCONNECTED);
    CL_ResetHudLayout();
    // The same icon as in the first case: 592*2.25 + 240 = 1572 when centred, against 1812 in
    // active play.
    cgame.Pic(592, 432, 48, 48);
    EXPECT_EQ(LastCall(), "RE_QueueStretchPic(1572,972,108,108,0,0,1,1,7)");
}

TEST_F(StockFlex, PicturesAreCutAtTheVirtualScreenInTheFirstModes) {
    // In the first case 600 + 80 passes 640 by 40, half the width, so the picture ends at s 0.5.
    // The second loses half of each side: x from -20 to 20 and y from 470 to 490. Mode 4 scales by
    // 3 across: 600 becomes 1800 and 80 becomes 240.
    struct Case { int mode; float x, y, w, h; const char *placed, *why; } cases[] = {
        { 1, 600, 0, 80, 40, "RE_QueueStretchPic(1590,0,90,90,0,0,0.5,1,7)", "cut at the right, texture halved" },
        { 1, -20, 470, 40, 20, "RE_QueueStretchPic(240,1057.5,45,22.5,0.5,0,1,0.5,7)", "cut at the left and bottom" },
        { 1, 700, 0, 40, 40, "", "wholly outside: nothing is drawn" },
        { 4, 600, 0, 80, 40, "RE_QueueStretchPic(1800,0,240,90,0,0,1,1,7)", "mode 4 does not cut" },
    };
    for (const Case &c : cases) {
        Mode(c.mode);
        CL_ResetHudLayout();
        fake.calls.clear();
        cgame.Scene(View(0, 0, 640, 480, 90.0f, 73.74f));
        // Cleared again after the scene, so that the picture lying wholly outside really yields ""
        // and not something the scene left in the log.
        fake.calls.clear();
        cgame.Pic(c.x, c.y, c.w, c.h);
        EXPECT_EQ(LastCall(), c.placed) << c.why;
    }
}

TEST_F(StockFlex, MenuModuleUsesTheMenuPlacement) {
    Mode(2);
    ui.Scene(View(0, 0, 640, 480, 90.0f, 73.74f));
    ASSERT_EQ(fake.views.size(), 1u);
    // For the client game mode 2 fills all 1920 pixels and widens the angle; the menus' scene
    // stays in the centred 4:3 area.
    EXPECT_EQ(fake.views[0].x, 240);
    EXPECT_EQ(fake.views[0].width, 1440);
    EXPECT_NEAR(fake.views[0].fovX, 90.0f, 1e-4f) << "the menus' scenes keep their angles";
    ui.Pic(600, 0, 80, 40);
    EXPECT_EQ(LastCall(), "RE_QueueStretchPic(1590,0,90,90,0,0,0.5,1,7)") << "mode 2 cuts";
    Mode(3);
    ui.Pic(600, 0, 80, 40);
    // Uncut, the picture ends at 1590 + 180 = 1770, past the 4:3 area's right edge at 1680.
    EXPECT_EQ(LastCall(), "RE_QueueStretchPic(1590,0,180,90,0,0,1,1,7)") << "mode 3 does not cut the menus";
    Mode(5);
    ui.Pic(0, 0, 640, 480);
    EXPECT_EQ(LastCall(), "RE_QueueStretchPic(0,0,1920,1080,0,0,1,1,7)") << "stretched";
}

TEST_F(StockFlex, EachClientGameDrawStartsANewLayout) {
    Mode(3);
    cgame.Scene(View(0, 0, 640, 480, 90.0f, 73.74f));
    cgame.Pic(8, 380, 32, 32);
    // Makes sure both flags were set, since the checks after the frame would prove nothing
    // otherwise.
    ASSERT_TRUE(hudLayoutState.sceneDrawn && hudLayoutState.bottomLeftPlaced);
    CL_DrawGameFrame(0);
    EXPECT_FALSE(hudLayoutState.sceneDrawn || hudLayoutState.bottomLeftPlaced);
    // The resting value lies far outside the 640x480 screen, so it cannot be mistaken for a
    // picture's position there.
    EXPECT_EQ(hudLayoutState.lastX, -9000.0f);
    EXPECT_EQ(hudLayoutState.groupY, -9000.0f);
}

TEST_F(StockFlex, UnknownCallsDrop) {
    // Neither dispatcher knows 999. Both must raise the engine's error instead of returning a
    // value that the module would take for a result.
    const intptr_t args[] = { 999, 0 };
    EXPECT_THROW(CL_StockCgameSyscall(args), comError_t);
    EXPECT_THROW(CL_StockUISyscall(args), comError_t);
}

} // namespace
