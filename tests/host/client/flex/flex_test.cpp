// The flexible display: scales and placements on window shapes from portrait to 21:9, the exact
// inverse, the menus' placement, the view-mode commands and the menu cursor.
#include "host/client/sp_flex.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The print sink is a plain function, so the text it collects has to live outside the fixture.
std::string printed;
void Capture(const char *text) { printed += text; }

// The scales, the placement, the alternate scale and the menu cursor are globals shared by all
// these tests. SetUp resets the cursor and the alternate scale; a test computes the scales for its
// own window.
class Flex : public ::testing::Test {
protected:
    void SetUp() override {
        Cmd_Init();
        Cvar_Init();
        Cvar_Get("cl_flexibleDisplay", "1", CVAR_ARCHIVE | CVAR_LATCH);
        // Cvars stay from one test to the next, so their values are assigned here and not left to
        // the default given to Cvar_Get.
        Cvar_Assign("cl_flexibleDisplay", "1");
        Cvar_Assign("cg_viewsize", "100");
        Cvar_Assign("cg_forceAspect", "0");
        SP_UseNullClient();
        SCR_SetAltScale(1.0f);
        menuCursor = menuCursor_t{};
        previous = Com_SetPrintSink(Capture);
        printed.clear();
    }
    void TearDown() override { Com_SetPrintSink(previous); }
    printSink_t previous = nullptr;
};

struct rect_t {
    float x, y, w, h;
};

// Sets the shared placement and leaves it set, which the inverse test relies on when it calls
// SCR_UnplaceRect straight afterwards.
rect_t Placed(int flags, rect_t r) {
    SCR_SetPlacement(flags);
    SCR_PlaceRect(&r.x, &r.y, &r.w, &r.h);
    return r;
}

// The uniform scale is the smaller of the two stretch scales, and the bias is half of what it
// leaves over. For 1920x1080 the scales are 3 and 2.25, so the 4:3 area is 640 * 2.25 = 1440 wide
// and each band is 240. For 1080x1920 the height used is 480 * 1.6875 = 810, which leaves 555
// above and below.
TEST_F(Flex, ScalesFollowTheWindowShape) {
    struct Case { int w, h; float stretchX, stretchY, uniform, biasX, biasY; const char *why; } cases[] = {
        { 640, 480, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, "the virtual screen itself: no bands" },
        { 1920, 1080, 3.0f, 2.25f, 2.25f, 240.0f, 0.0f, "16:9: bands left and right, exactly 240 in single precision" },
        { 2560, 1080, 4.0f, 2.25f, 2.25f, 560.0f, 0.0f, "21:9: wider bands" },
        { 1280, 1024, 2.0f, 1024.0f / 480.0f, 2.0f, 0.0f, 32.0f, "5:4, taller than 4:3: bands above and below" },
        { 1080, 1920, 1.6875f, 4.0f, 1.6875f, 0.0f, 555.0f, "portrait: the 4:3 area sits in the middle" },
        { 1600, 1200, 2.5f, 2.5f, 2.5f, 0.0f, 0.0f, "another exact 4:3 size" },
    };
    for (const Case &c : cases) {
        CL_ComputeScreenScales(c.w, c.h);
        EXPECT_EQ(screenScales.width, c.w) << c.why;
        EXPECT_EQ(screenScales.height, c.h) << c.why;
        EXPECT_FLOAT_EQ(screenScales.stretchX, c.stretchX) << c.why;
        EXPECT_FLOAT_EQ(screenScales.stretchY, c.stretchY) << c.why;
        EXPECT_FLOAT_EQ(screenScales.uniformScale, c.uniform) << c.why;
        // The biases are whole numbers that a float holds exactly, so they are compared without a
        // tolerance, unlike scales such as 1024 / 480.
        EXPECT_EQ(screenScales.biasX, c.biasX) << c.why;
        EXPECT_EQ(screenScales.biasY, c.biasY) << c.why;
    }
}

// The low hex digit places the horizontal axis and the high one the vertical: 1 centres, 2 is left
// or top, 3 is right or bottom, 4 stretches, and adding 8 selects the alternate scale. Centring
// adds the bias once and the far edge adds it twice. For the icon, x is 592 * 2.25 + 480 = 1812,
// and its width of 108 ends at 1920.
TEST_F(Flex, PlacementsMapVirtualRectsToPixels) {
    struct Case { int w, h, flags; rect_t in, out; const char *why; } cases[] = {
        { 1920, 1080, 0x11, { 0, 0, 0, 0 }, { 240, 0, 0, 0 }, "the virtual origin lands at the band's edge" },
        { 1920, 1080, 0x11, { 640, 480, 0, 0 }, { 1680, 1080, 0, 0 }, "the far corner at the other band" },
        { 1920, 1080, 0x33, { 592, 432, 48, 48 }, { 1812, 972, 108, 108 }, "a bottom-right icon ends at the window corner" },
        { 1920, 1080, 0x22, { 10, 20, 100, 50 }, { 22.5f, 45, 225, 112.5f }, "top left: no offset" },
        { 1920, 1080, 0x23, { 0, 0, 10, 10 }, { 480, 0, 22.5f, 22.5f }, "top right: twice the band" },
        { 1920, 1080, 0x44, { 320, 240, 320, 240 }, { 960, 540, 960, 540 }, "stretched: each axis its own scale" },
        { 1920, 1080, 0x00, { 10, 20, 100, 50 }, { 22.5f, 45, 225, 112.5f }, "unset bits behave as top left" },
        { 1920, 1080, 0x99, { 10, 10, 8, 16 }, { 260, 20, 16, 32 }, "the console's scale on both axes, centred" },
        { 1920, 1080, 0x9C, { 10, 10, 8, 16 }, { 30, 20, 24, 32 }, "stretch ignores the alternate-scale bit" },
        { 2560, 1080, 0x31, { 320, 480, 0, 0 }, { 1280, 1080, 0, 0 }, "21:9 bottom centre" },
        { 2560, 1080, 0x23, { 640, 0, 0, 0 }, { 2560, 0, 0, 0 }, "21:9 top right reaches the window edge" },
        { 1080, 1920, 0x11, { 0, 0, 640, 480 }, { 0, 555, 1080, 810 }, "portrait: centred vertically" },
        { 1080, 1920, 0x32, { 0, 480, 0, 0 }, { 0, 1920, 0, 0 }, "portrait bottom left reaches the window bottom" },
        { 1080, 1920, 0x21, { 0, 480, 0, 0 }, { 0, 810, 0, 0 }, "portrait top: no vertical offset" },
        { 1280, 1024, 0x44, { 640, 480, 0, 0 }, { 1280, 1024, 0, 0 }, "stretched covers a 5:4 window" },
    };
    for (const Case &c : cases) {
        CL_ComputeScreenScales(c.w, c.h);
        // Set for every row, though it shows only where the 8 is present without stretching: with
        // 0x99, x becomes 10 * 2 + 240 = 260.
        SCR_SetAltScale(2.0f);
        rect_t r = Placed(c.flags, c.in);
        EXPECT_NEAR(r.x, c.out.x, 1e-3) << c.why;
        EXPECT_NEAR(r.y, c.out.y, 1e-3) << c.why;
        EXPECT_NEAR(r.w, c.out.w, 1e-3) << c.why;
        EXPECT_NEAR(r.h, c.out.h, 1e-3) << c.why;
    }
}

TEST_F(Flex, UnplaceIsTheExactInverseAndAbsentValuesAreSkipped) {
    const int windows[][2] = { { 1920, 1080 }, { 2560, 1080 }, { 1080, 1920 }, { 1280, 1024 }, { 800, 600 } };
    // Besides the plain anchors the list has the alternate scale on both axes, and 0x14 and 0x41,
    // which stretch one axis and centre the other.
    const int flags[] = { 0x00, 0x11, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0x44, 0x99, 0xAA, 0x14, 0x41 };
    for (auto &win : windows) {
        CL_ComputeScreenScales(win[0], win[1]);
        SCR_SetAltScale(1.5f);
        for (int f : flags) {
            rect_t r = Placed(f, { 37.5f, 101.25f, 64, 32 });
            // Uses the placement that Placed has just set. At 1920x1080 with 0x11, 37.5 becomes
            // 37.5 * 2.25 + 240 = 324.375, and (324.375 - 240) / 2.25 gives 37.5 again.
            SCR_UnplaceRect(&r.x, &r.y, &r.w, &r.h);
            EXPECT_NEAR(r.x, 37.5f, 1e-3) << win[0] << "x" << win[1] << " flags " << f;
            EXPECT_NEAR(r.y, 101.25f, 1e-3) << win[0] << "x" << win[1] << " flags " << f;
            EXPECT_NEAR(r.w, 64.0f, 1e-3);
            EXPECT_NEAR(r.h, 32.0f, 1e-3);
        }
    }
    // Only the given values change: a position alone, a size alone.
    CL_ComputeScreenScales(1920, 1080);
    SCR_SetPlacement(0x11);
    float x = 0, h = 10;
    // A null pointer leaves that value out. The position takes scale and bias, the size only the
    // scale, so 0 becomes 240 and 10 becomes 22.5.
    SCR_PlaceRect(&x, nullptr, nullptr, &h);
    EXPECT_FLOAT_EQ(x, 240.0f);
    EXPECT_FLOAT_EQ(h, 22.5f);
}

// At 1024x768 both scales are 1.6 and both biases are 0, so adding the bias once, twice or not at
// all gives the same pixel: x is 160 for every anchor.
TEST_F(Flex, AnExactFourByThreeWindowPlacesEveryAnchorAlike) {
    CL_ComputeScreenScales(1024, 768);
    const rect_t r = { 100, 200, 30, 40 };
    const rect_t centred = Placed(0x11, r);
    for (int f : { 0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0x12, 0x13 }) {
        rect_t p = Placed(f, r);
        EXPECT_FLOAT_EQ(p.x, centred.x) << f;
        EXPECT_FLOAT_EQ(p.y, centred.y) << f;
    }
}

TEST_F(Flex, UnplacingWithAZeroScaleGivesZeroInsteadOfDividing) {
    // A window of no size makes the scales zero, and a plain division by them would put infinities
    // into the rectangle.
    CL_ComputeScreenScales(0, 0);   // before the first window
    float x = 100, y = 50, w = 10, h = 10;
    SCR_SetPlacement(0x11);
    SCR_UnplaceRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(w, 0.0f);
}

// Only mode 3 looks at the connection and at ui_new. Its 0x21 differs from 0x11 just in windows
// taller than 4:3, where the menus move up to the top edge.
TEST_F(Flex, MenusArePlacedByTheViewMode) {
    struct Case { int mode, forceAspect, state; bool uiNew; int flags; const char *why; } cases[] = {
        // Without the new menus' cvar first: cvars are never removed.
        { 3, 0, CA_ACTIVE, false, 0x11, "mode 3 without ui_new" },
        { 4, 0, CA_ACTIVE, false, 0x44, "mode 4 stretches" },
        { 6, 0, CA_DISCONNECTED, false, 0x44, "mode 6 stretches" },
        { 0, 0, CA_ACTIVE, true, 0x11, "feature off: centred" },
        { 1, 0, CA_ACTIVE, true, 0x11, "mode 1" },
        { 2, 0, CA_ACTIVE, true, 0x11, "mode 2 keeps 4:3 menus" },
        { 3, 0, CA_ACTIVE, true, 0x21, "mode 3 in play with the new menus: top centre" },
        { 3, 0, CA_DISCONNECTED, true, 0x11, "mode 3 in the main menu" },
        { 5, 1, CA_ACTIVE, true, 0x11, "a forced aspect wins over every mode" },
    };
    // New rows without ui_new must stay ahead of the first row that has it, because nothing in
    // this loop can take the cvar away again.
    for (const Case &c : cases) {
        Cvar_Assign("cl_flexibleDisplay", va("%i", c.mode));
        Cvar_Assign("cg_forceAspect", va("%i", c.forceAspect));
        SP_SetClientConnectionState(c.state);
        if (c.uiNew)
            Cvar_Get("ui_new", "1", 0);
        EXPECT_EQ(CL_UIPlacement(), c.flags) << c.why;
    }
}

// The two commands share one ladder: the view size up to 100 at the bottom, then modes 1 to 6.
// With the feature off, mode 0, the size alone moves, by 10 a step and also past 100.
TEST_F(Flex, FlexUpGrowsTheViewThenStepsModesAndFlexDownReturns) {
    struct Step { void (*command)(); int modeBefore, sizeBefore, modeAfter, sizeAfter; const char *message; const char *why; } steps[] = {
        { CL_FlexUp_f, 1, 90, 1, 100, "", "a small view grows first" },
        { CL_FlexUp_f, 1, 100, 2, 100, "View-mode set to expanded view and 4:3 HUD\n", "then the modes step up" },
        { CL_FlexUp_f, 5, 100, 6, 100, "View-mode set to original widescreen view/HUD\n", "up to mode 6" },
        { CL_FlexUp_f, 6, 100, 6, 100, "", "mode 6 with a full view changes nothing" },
        { CL_FlexUp_f, 0, 100, 0, 110, "", "feature off: only the view size" },
        { CL_FlexDown_f, 3, 100, 2, 100, "View-mode set to expanded view and 4:3 HUD\n", "down steps the mode" },
        { CL_FlexDown_f, 2, 100, 1, 100, "View-mode set to original 4:3 view/HUD\n", "to mode 1" },
        { CL_FlexDown_f, 1, 100, 1, 90, "", "at mode 1 the view shrinks" },
        { CL_FlexDown_f, 0, 100, 0, 90, "", "feature off: the view shrinks" },
    };
    for (const Step &s : steps) {
        Cvar_Assign("cl_flexibleDisplay", va("%i", s.modeBefore));
        Cvar_Assign("cg_viewsize", va("%i", s.sizeBefore));
        // Cleared after the two assignments, so the comparison sees just what the command printed.
        // An empty message in a row means that it must print nothing.
        printed.clear();
        s.command();
        EXPECT_EQ(Cvar_IntValue("cl_flexibleDisplay"), s.modeAfter) << s.why;
        EXPECT_EQ(Cvar_IntValue("cg_viewsize"), s.sizeAfter) << s.why;
        EXPECT_EQ(printed, s.message) << s.why;
    }
}

// A window position is mapped back through the centred 4:3 area and then held to 0..639 and
// 0..479. Window x 1900 gives (1900 - 240) / 2.25, about 737.8, so it is held at 639 and flagged
// as outside. Window y 1080 gives 480, one too many, and is flagged as well.
TEST_F(Flex, MenuCursorClampsAndFlagsPositionsOutsideTheMenu) {
    CL_ComputeScreenScales(1920, 1080);
    Cvar_Assign("cl_flexibleDisplay", "1");
    struct Case { int wx, wy; float x, y; int outside; const char *why; } cases[] = {
        { 100, 500, 0.0f, 222.22f, 1, "in the left band: clamped to the menu's edge" },
        { 960, 540, 320.0f, 240.0f, 0, "the window centre is the menu centre" },
        { 1900, 10, 639.0f, 4.44f, 1, "in the right band: clamped to 639" },
        { 240, 0, 0.0f, 0.0f, 0, "the menu's top left corner is inside" },
        { 960, 1080, 320.0f, 479.0f, 1, "the bottom row is one past the menu" },
    };
    for (const Case &c : cases) {
        // The returned movement is relative to the tracked position, so starting from zero makes
        // it equal to the new position.
        menuCursor.x = menuCursor.y = 0.0f;
        int dx = 0, dy = 0;
        IN_MapMenuCursor(c.wx, c.wy, &dx, &dy);
        EXPECT_EQ(menuCursor.windowX, c.wx);
        EXPECT_EQ(menuCursor.outside, c.outside) << c.why;
        // Only whole units are handed out: 222.22 gives a movement of 222, and the tracked
        // position then stands at 222.
        EXPECT_EQ(dx, int(std::floor(c.x))) << c.why;
        EXPECT_EQ(dy, int(std::floor(c.y))) << c.why;
        EXPECT_EQ(menuCursor.x, float(dx)) << "the tracked position moves by whole units";
    }
}

// Each call measures from the whole-unit position reached so far, so the fraction not yet handed
// out remains in the next difference. Pixel 961 maps to 320.44 and leaves the cursor at 320; 963
// maps to 321.33, 965 to 322.22 and 967 to 323.11, and each of those three moves it by one.
// Rounding down each pixel's own 0.444 would never move it.
TEST_F(Flex, SlowMotionStillMovesTheMenuCursorBecauseFractionsCarry) {
    CL_ComputeScreenScales(1920, 1080);   // one pixel is 0.444 virtual units
    menuCursor.x = menuCursor.y = 0.0f;
    int total = 0, moves = 0;
    for (int px = 961; px <= 968; px++) {   // from the centre, seven pixels to the right
        int dx = 0, dy = 0;
        IN_MapMenuCursor(px, 540, &dx, &dy);
        if (px == 961) {
            total = 0;   // the first call jumps from (0, 0) to the centre
            continue;
        }
        EXPECT_LE(dx, 1) << "never more than a unit per pixel";
        total += dx;
        moves += dx != 0;
    }
    EXPECT_EQ(total, 3) << "seven pixels of 0.444 units add up to three whole units";
    EXPECT_EQ(moves, 3);
}

// A renderer that fills a 1920x1080 video description and records its registrations.
std::vector<std::string> registered;
// Stands in for the renderer's start and reports the window size from which the scales are then
// computed.
void FakeStart(glConfig *config) {
    config->vidWidth = 1920;
    config->vidHeight = 1080;
}
// The handle is the number of registrations so far, so the handles 1, 2 and 3 also prove the order
// in which the shaders were asked for.
int FakeMipped(const char *name) {
    registered.push_back(std::string("mipped ") + name);
    return int(registered.size());
}
int FakeUnmipped(const char *name) {
    registered.push_back(std::string("unmipped ") + name);
    return int(registered.size());
}

TEST_F(Flex, StartingTheRendererRegistersTheClientShadersAndComputesTheScales) {
    render_export_t saved = re;
    // The entries not filled in below stay empty, so the start can use no renderer function but
    // these three.
    re = render_export_t{};
    re.RE_StartRegistration = FakeStart;
    re.RE_RegisterShaderMipped = FakeMipped;
    re.RE_RegisterShaderUnmipped = FakeUnmipped;
    registered.clear();
    CL_StartRenderer();
    // The real table goes back before the checks, so a failed one cannot leave the fakes in place
    // for later tests.
    re = saved;
    EXPECT_EQ(registered, (std::vector<std::string>{ "unmipped gfx/2d/charsgrid_med", "mipped white", "mipped console" }));
    EXPECT_EQ(cls_shaders.charSet, 1);
    EXPECT_EQ(cls_shaders.white, 2);
    EXPECT_EQ(cls_shaders.console, 3);
    EXPECT_EQ(con_inputWidth, 238);
    // The 16:9 band again, this time worked out from the size that FakeStart wrote into the
    // configuration.
    EXPECT_EQ(screenScales.biasX, 240.0f);
}

}  // namespace
