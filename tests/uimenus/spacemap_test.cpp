// The space map's walk through the places of a region, frame by frame on the UI clock, and its
// buttons and keys.
#include "tests/uimenus/menus_fixture.h"

namespace {

// The tests drive the walk by time alone: they run frames until the view reaches a state and
// compare the times at which the states were first seen.
class SpaceMapTest : public MenusTest {
protected:
    // The test's clock in milliseconds. RunTo and RunUntil move it forwards, and a test that draws
    // a frame itself must advance it too, or the walk would see the same time twice.
    int now = 1000;

    void SetUp() override {
        MenusTest::SetUp();
        Start();
        // A frame before the menu opens gives the UI its clock, so the walk's timers count from
        // 1000.
        Frame(now);
        UI_SpaceMapMenu();
    }
    // One frame per millisecond, so every timer fires on its own millisecond.
    void RunTo(int until) {
        while (now < until) {
            Frame(++now);
            // Thousands of frames may run in one test; without this their draw records would pile
            // up. A test that wants to look at draws must run one more frame afterwards.
            fake.ClearRecords();
        }
    }
    // Runs until the condition holds, at most `limit` ms; answers the time it first held.
    template <typename Condition> int RunUntil(Condition holds, int limit = 20000) {
        // The condition is tested after a frame, never before the first one, so a state that
        // already holds is reported one millisecond late.
        const int end = now + limit;
        while (now < end) {
            Frame(++now);
            fake.ClearRecords();
            if (holds(UI_SpaceMapView()))
                return now;
        }
        // FAIL cannot be used in a function that returns a value. The test goes on with -1, so
        // time differences taken from it mean nothing.
        ADD_FAILURE() << "the condition never held";
        return -1;
    }
    // A line slot with a negative id is hidden, so this counts the lines on the page.
    static int Shown(const spaceMapView_t &v) {
        int n = 0;
        for (int id : v.lines)
            n += id >= 0;
        return n;
    }
};

} // namespace

TEST_F(SpaceMapTest, OpeningStartsAtTheFirstPlaceOfTheFirstRegion) {
    const spaceMapView_t v = UI_SpaceMapView();
    EXPECT_EQ(v.region, 101);
    EXPECT_EQ(v.location, 0);
    EXPECT_TRUE(v.crosshairOn);
    EXPECT_EQ(v.crosshairX, 99);
    EXPECT_EQ(v.crosshairY, 402);
    EXPECT_EQ(v.pictureWidth, 0);
    EXPECT_FALSE(v.titleShown);
    EXPECT_EQ(Shown(v), 0);
    // The back button and the five region buttons, 100 to 105.
    EXPECT_EQ(ActiveItemCount(), 6);
    EXPECT_EQ(uis.activemenu->titleId, 5);
}

TEST_F(SpaceMapTest, APlaceIsVisitedStepByStep) {
    // Region 101, place 0 at (150, 184): the crosshair heads for (138, 184), 5 units per 25 ms,
    // rightwards and upwards; 44 steps up from 402.
    const int opened = now;
    const int arrived = RunUntil([](const spaceMapView_t &v) { return !v.crosshairOn; });
    // Upwards there are 402 - 184 = 218 units to go, which at 5 a step takes 44 steps: the first
    // after 1 ms, 43 more at 25 ms each, and 1 ms for the arrival, 1077 ms in all. The way right
    // is just 39 units and is done after 8 steps.
    EXPECT_EQ(arrived - opened, 1 + 43 * 25 + 1) << "the last step, then the arrival on the next frame";
    // Neither distance is a multiple of 5, so the last step has to stop at the target and not run
    // past it.
    EXPECT_EQ(UI_SpaceMapView().crosshairX, 138);
    EXPECT_EQ(UI_SpaceMapView().crosshairY, 184);

    const int zoomStart = RunUntil([](const spaceMapView_t &v) { return v.pictureWidth > 0; });
    EXPECT_EQ(zoomStart - arrived, 5) << "the marker shows for 5 ms, then the picture starts at a quarter";
    EXPECT_EQ(UI_SpaceMapView().pictureWidth, 32);
    int width = 32;
    // The condition also does the checking: it sees the view after each frame, so a picture that
    // shrank for a single frame would be noticed.
    const int titled = RunUntil([&](const spaceMapView_t &v) {
        EXPECT_GE(v.pictureWidth, width) << "the picture only grows";
        width = v.pictureWidth;
        return v.titleShown;
    });
    EXPECT_EQ(UI_SpaceMapView().pictureWidth, 128) << "the heading shows once the picture is full size";
    // The growth time is given as a range, 725 to 775 ms, where the other stages are checked to
    // the millisecond.
    EXPECT_GE(titled - zoomStart, 25 + 14 * 50);
    EXPECT_LE(titled - zoomStart, 25 + 15 * 50);

    const int written = RunUntil([](const spaceMapView_t &v) { return Shown(v) > 0; });
    EXPECT_EQ(written - titled, 25);
    spaceMapView_t v = UI_SpaceMapView();
    EXPECT_EQ(v.lines[0], 379);
    EXPECT_EQ(v.lines[1], 380);
    EXPECT_EQ(v.lineY[0], 213);
    EXPECT_EQ(v.lineY[1], 231);
    EXPECT_EQ(v.lines[2], -1) << "the group's missing third line stays hidden";

    const int lit = RunUntil([](const spaceMapView_t &v) { return v.lineLit[0]; });
    EXPECT_EQ(lit - written, 1000);
    const int next = RunUntil([](const spaceMapView_t &v) { return v.location == 1; });
    EXPECT_EQ(next - lit, 1500) << "then the lines clear and, the list being done, the next place follows";
    v = UI_SpaceMapView();
    EXPECT_TRUE(v.crosshairOn);
    EXPECT_EQ(v.crosshairX, 99 + 5) << "the crosshair starts again from its corner, its first step in the same frame";
    EXPECT_EQ(Shown(v), 0);
    EXPECT_FALSE(v.titleShown);
}

TEST_F(SpaceMapTest, NineLinesShowThreeGroupsOnOnePage) {
    // Needs more than the usual limit: by the times in the test above, place 0 alone takes about
    // 4.35 seconds, so five such places already pass 20 seconds.
    RunUntil([](const spaceMapView_t &v) { return v.location == 5; }, 60000);
    const int first = RunUntil([](const spaceMapView_t &v) { return Shown(v) > 0; });
    // Lines come in groups of three, so passing 3 and then 6 marks the arrival of the second and
    // third group.
    const int second = RunUntil([](const spaceMapView_t &v) { return Shown(v) > 3; });
    const int third = RunUntil([](const spaceMapView_t &v) { return Shown(v) > 6; });
    EXPECT_EQ(second - first, 100);
    EXPECT_EQ(third - second, 100);
    const spaceMapView_t v = UI_SpaceMapView();
    const int ids[9] = { 474, 475, 476, 477, 478, 479, 849, 850, 851 };
    // Within a group the lines are 18 and 14 units apart, and each group starts 48 below the one
    // before: 213, 261, 309.
    const int ys[9] = { 213, 231, 245, 261, 279, 293, 309, 327, 341 };
    for (int k = 0; k < 9; k++) {
        EXPECT_EQ(v.lines[k], ids[k]) << "line " << k;
        EXPECT_EQ(v.lineY[k], ys[k]) << "line " << k;
    }
    EXPECT_EQ(Shown(v), 9);

    // The headings light up one a second, then the page clears and the next place follows.
    const int lit0 = RunUntil([](const spaceMapView_t &v) { return v.lineLit[0]; });
    const int lit3 = RunUntil([](const spaceMapView_t &v) { return v.lineLit[3]; });
    const int lit6 = RunUntil([](const spaceMapView_t &v) { return v.lineLit[6]; });
    EXPECT_EQ(lit0 - third, 1000);
    EXPECT_EQ(lit3 - lit0, 1000);
    EXPECT_EQ(lit6 - lit3, 1000);
    EXPECT_FALSE(UI_SpaceMapView().lineLit[1]) << "only headings light up";
    const int next = RunUntil([](const spaceMapView_t &v) { return v.location == 6; });
    EXPECT_EQ(next - lit6, 1500);
}

TEST_F(SpaceMapTest, TheLastPlaceIsFollowedByTheFirst) {
    Activate(105);
    std::vector<int> visited{ UI_SpaceMapView().location };
    while (visited.size() < 4) {
        const int previous = visited.back();
        // Waits for any change, not for an expected number, so a wrong order shows up in the list.
        // The loop ends after three rounds even if a wait fails, because a place is added each
        // time.
        RunUntil([&](const spaceMapView_t &v) { return v.location != previous; });
        visited.push_back(UI_SpaceMapView().location);
    }
    EXPECT_EQ(visited, (std::vector<int>{ 0, 1, 2, 0 })) << "region 105 has three places";
}

TEST_F(SpaceMapTest, ChoosingARegionRestartsAtItsFirstPlace) {
    RunUntil([](const spaceMapView_t &v) { return v.location == 1; });
    // Lets the visit to place 1 get under way, so there is something on the map for the region
    // button to reset.
    RunTo(now + 3000);
    for (int region : { 101, 103 }) {
        Activate(region);
        // Read without a frame in between: the button itself must reset the view, not the next
        // frame.
        const spaceMapView_t v = UI_SpaceMapView();
        EXPECT_EQ(v.region, region);
        EXPECT_EQ(v.location, 0) << "also the region already shown";
        EXPECT_TRUE(v.crosshairOn);
        EXPECT_EQ(v.pictureWidth, 0);
        EXPECT_EQ(Shown(v), 0);
    }
}

TEST_F(SpaceMapTest, ArrowsWalkTheButtonsAsTab) {
    struct Case { std::vector<int> keys; int focused; const char *why; } cases[] = {
        { {}, 100, "focus starts on back" },
        { { K_RIGHTARROW }, 101, "right moves to the next button" },
        { { K_LEFTARROW }, 101, "so does left" },
        { { K_KP_RIGHTARROW, K_KP_LEFTARROW }, 102, "and the keypad arrows" },
        { { K_RIGHTARROW, K_RIGHTARROW, K_RIGHTARROW, K_RIGHTARROW, K_RIGHTARROW }, 105, "the last region button" },
        { { K_RIGHTARROW, K_RIGHTARROW, K_RIGHTARROW, K_RIGHTARROW, K_RIGHTARROW, K_RIGHTARROW }, 100, "wraps to the first item" },
        { { K_DOWNARROW, K_DOWNARROW }, 102, "up and down as usual" },
    };
    for (const Case &c : cases) {
        // The menu is opened afresh for each case, so the focus starts on back and the key counts
        // can be read from there.
        UI_CloseAllMenus();
        UI_SpaceMapMenu();
        for (int key : c.keys)
            Key(key);
        EXPECT_EQ(Menu_FocusedItem(uis.activemenu)->id, c.focused) << c.why;
    }
    UI_CloseAllMenus();
    UI_SpaceMapMenu();
    Key(K_RIGHTARROW);
    Key(K_RIGHTARROW);
    Key(K_ENTER);
    EXPECT_EQ(UI_SpaceMapView().region, 102) << "Enter chooses the focused region";
    Key(K_ESCAPE);
    // The map was opened on an empty stack, so leaving it brings the depth to 0.
    EXPECT_EQ(uis.menusp, 0) << "Escape leaves";
}

TEST_F(SpaceMapTest, TheMapLabelsAndHeadingAreDrawn) {
    SetNormalTexts({ { 378, "VANTH" }, { 379, "A HEADING" } });
    // The UI is initialised again after the texts are set, so it begins with them. The frame that
    // follows sets its clock again before the map is opened.
    UI_Init(UI_API_VERSION, &fake.table);
    Frame(now);
    UI_SpaceMapMenu();
    Frame(++now);
    EXPECT_EQ(fake.DrawsOf(fake.Shader("menu/space/spacemap1.tga")).size(), 1u) << "the region's star map";
    EXPECT_EQ(fake.DrawsOf(fake.Shader("menu/common/circle2.tga")).size(), 7u) << "a marker for each of its seven places";
    bool label = false;
    for (const FakeDrawnText &t : fake.FontTexts("gfx/2d/chars_tiny"))
        label |= t.text == "VANTH";
    EXPECT_TRUE(label) << "the labels are written beside the markers";
    RunUntil([](const spaceMapView_t &v) { return v.titleShown; });
    // RunUntil throws away the draws of the frame in which the heading appeared, so one more is
    // drawn to look at.
    Frame(++now);
    bool heading = false;
    for (const FakeDrawnText &t : fake.FontTexts("gfx/2d/chars_big"))
        heading |= t.text == "VANTH";
    EXPECT_TRUE(heading) << "the place's heading in the big font";
}
