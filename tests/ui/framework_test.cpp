// The menu framework, driven by tables of keys.
#include "tests/ui/ui_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

// Every event an item received, as "item:event".
std::vector<std::string> events;
// The item callback shared by these tests. As they show, event 1 is focus gained, 2 focus lost and
// 3 activated, so "0:2" means item 0 lost the focus.
void Record(menuItem_t *item, int event) { events.push_back(std::to_string(item->id) + ":" + std::to_string(event)); }

// Menus and items live at file level because a menu keeps pointers to its items and the stack
// keeps pointers to its menus. They outlast each test, so they are reset before being used again.
menu_t menu, submenu;
menuButton_t buttons[4];
menuSlider_t slider;
menuSwitch_t switchItem;
menuScrollList_t scroll;
// One label more than a menu can hold.
menuLabel_t labels[65];
const char *scrollNames[] = { "alpha", "beta", "bravo", "gamma", nullptr };

class FrameworkTest : public UITest {
protected:
    // The base fixture and Start come first, since pushing a menu needs a running library.
    // Emptying both menus then drops the items and the cursor left by the previous test.
    void SetUp() override {
        UITest::SetUp();
        Start();
        events.clear();
        menu = menu_t{};
        submenu = menu_t{};
    }
    // Puts a 100x20 button at x 100 into the shared menu. Its id is its index, so recorded events
    // name it, and its text id is one higher, so button 0 is drawn as "B1". Using an index twice
    // in one test would overwrite a button the menu already holds.
    menuButton_t *AddButton(int i, int y, unsigned flags = 0) {
        menuButton_t &b = buttons[i];
        b = menuButton_t{};
        b.generic.type = MIT_BUTTON;
        b.generic.id = i;
        b.generic.x = 100;
        b.generic.y = y;
        b.generic.flags = flags;
        b.generic.callback = Record;
        b.width = 100;
        b.height = 20;
        b.textId = i + 1;
        b.colors[1] = b.textColors[1] = CT_WHITE;
        // The fields are filled in before this call, as adding an item also works out values from
        // them, such as a switch's bounds.
        Menu_AddItem(&menu, &b);
        return &b;
    }
    struct Step { int key; int sound; int cursor; const char *why; };
    // Plays the steps in order on one menu, each starting from the cursor the last one left. It
    // calls the key handler directly, so the sound is checked as a return value, with 0 for none,
    // and is not played.
    void Run(menu_t *m, const std::vector<Step> &steps) {
        for (const Step &s : steps) {
            EXPECT_EQ(Menu_HandleKeyDefault(m, s.key), s.sound) << s.why;
            EXPECT_EQ(m->cursor, s.cursor) << s.why;
        }
    }
};

} // namespace

TEST_F(FrameworkTest, AMenuOfGrayedItemsKeepsCursorZeroAndIgnoresArrows) {
    AddButton(0, 100, MIF_GRAYED);
    AddButton(1, 130, MIF_GRAYED);
    UI_PushMenu(&menu);
    // No item can take the focus, so the cursor keeps its zero without any focus event.
    EXPECT_EQ(menu.cursor, 0);
    EXPECT_TRUE(events.empty());
    Run(&menu, { { K_DOWNARROW, 0, 0, "nothing to move to" }, { K_UPARROW, 0, 0, "nor back" },
                 { K_ENTER, 0, 0, "a grayed item is never activated" } });
}

TEST_F(FrameworkTest, CursorWalksOverSelectableItems) {
    AddButton(0, 100);
    AddButton(1, 130, MIF_MOUSEONLY);
    AddButton(2, 160);
    UI_PushMenu(&menu);
    EXPECT_EQ(events, std::vector<std::string>{ "0:1" }) << "the first item takes the focus";
    events.clear();
    // The pointer has not been moved in this test, so it is over no button and the last step does
    // nothing.
    Run(&menu, {
                   { K_DOWNARROW, Move(), 2, "mouse-only items are skipped" },
                   { K_KP_DOWNARROW, 0, 2, "without wrap the last item stays" },
                   { K_TAB, 0, 2, "Tab moves as the down arrow" },
                   { K_UPARROW, Move(), 0, "back over the skipped item" },
                   { K_ENTER, Move(), 0, "Enter activates" },
                   { K_MOUSE1, 0, 0, "the mouse button needs the pointer over the item" },
               });
    // Going down, 0 loses and 2 gains the focus; going up is the reverse; Enter activates 0. The
    // steps that leave the cursor in place add no events.
    EXPECT_EQ(events, (std::vector<std::string>{ "0:2", "2:1", "2:2", "0:1", "0:3" }));
}

TEST_F(FrameworkTest, WrapGoesRoundOnceWithBothFocusEvents) {
    AddButton(0, 100);
    AddButton(1, 130);
    // The hidden button is last, so wrapping in either direction has to pass over it.
    AddButton(2, 160, MIF_HIDDEN);
    menu.wrapAround = 1;
    UI_PushMenu(&menu);
    Run(&menu, { { K_DOWNARROW, Move(), 1, "to the last selectable item" } });
    // The first step is dropped from the record, leaving the two wraps, from 1 to 0 and from 0
    // back to 1. In each the old item loses the focus before the new one gains it.
    events.clear();
    Run(&menu, { { K_DOWNARROW, Move(), 0, "past the end to the first" }, { K_UPARROW, Move(), 1, "and back" } });
    EXPECT_EQ(events, (std::vector<std::string>{ "1:2", "0:1", "0:2", "1:1" }));
}

TEST_F(FrameworkTest, SliderAtItsLimitsBuzzesAndStillReports) {
    slider = menuSlider_t{};
    slider.generic.type = MIT_SLIDER;
    slider.generic.id = 7;
    slider.generic.x = 100;
    slider.generic.y = 100;
    slider.generic.callback = Record;
    slider.minvalue = 0;
    slider.maxvalue = 2;
    // Starting at 1 in the range 0 to 2, the value goes to 2, stays at 2 with the buzz, and
    // returns to 1. The callback runs for all three keys, so it must cope with a value that has
    // not changed.
    slider.curvalue = 1;
    slider.width = 100;
    slider.height = 18;
    Menu_AddItem(&menu, &slider);
    UI_PushMenu(&menu);
    events.clear();
    Run(&menu, { { K_RIGHTARROW, Move(), 0, "raised by one" }, { K_RIGHTARROW, Buzz(), 0, "at the maximum" },
                 { K_KP_LEFTARROW, Move(), 0, "lowered" } });
    EXPECT_EQ(slider.curvalue, 1);
    EXPECT_EQ(events, (std::vector<std::string>{ "7:3", "7:3", "7:3" }));
}

TEST_F(FrameworkTest, SwitchTogglesOnTheMouseOnlyUnderThePointer) {
    switchItem = menuSwitch_t{};
    switchItem.generic.type = MIT_SWITCH;
    switchItem.generic.name = "ab";
    switchItem.generic.x = 200;
    switchItem.generic.y = 100;
    Menu_AddItem(&menu, &switchItem);
    // The bounds include the name to the left of x: two letters and one more cell of 16 units give
    // 200 - 48 = 152.
    EXPECT_EQ(switchItem.generic.left, 200 - 16 * 3);
    EXPECT_EQ(switchItem.generic.right, 296);
    UI_PushMenu(&menu);
    // The switch is the focused item, but the pointer is still at 0, 0, so a click leaves it
    // alone.
    EXPECT_EQ(Menu_HandleKeyDefault(&menu, K_MOUSE1), 0);
    EXPECT_EQ(switchItem.curvalue, 0);
    UI_MouseMove(220, 105);
    EXPECT_TRUE(switchItem.generic.flags & MIF_HASMOUSEFOCUS);
    EXPECT_EQ(Menu_HandleKeyDefault(&menu, K_MOUSE1), Move());
    EXPECT_EQ(switchItem.curvalue, 1);
    // The pointer ends at 20, 105, left of the bound at 152.
    UI_MouseMove(-200, 0);
    EXPECT_FALSE(switchItem.generic.flags & MIF_HASMOUSEFOCUS) << "the pointer left it";
}

TEST_F(FrameworkTest, ScrollListKeys) {
    scroll = menuScrollList_t{};
    scroll.generic.type = MIT_SCROLLLIST;
    scroll.generic.callback = Record;
    scroll.generic.x = 50;
    scroll.generic.y = 50;
    scroll.itemnames = scrollNames;
    scroll.width = 10;
    // Two rows show at a time, so with four values the top row can go no further than 2.
    scroll.height = 2;
    Menu_AddItem(&menu, &scroll);
    scroll.numitems = 4;
    UI_PushMenu(&menu);
    // The cases run on from each other, and the list scrolls just far enough to show the value.
    // From 1 to 2 the top becomes 1; End selects 3 with top 2. A letter search starts after the
    // current value, so "b" goes from beta to bravo, and "a" wraps round to alpha.
    struct Case { int key; int sound; int value, top; const char *why; } cases[] = {
        { K_RIGHTARROW, -1, 0, 0, "one column: the null sound" },
        { K_DOWNARROW, Move(), 1, 0, "one forward" },
        { K_DOWNARROW, Move(), 2, 1, "scrolling by one" },
        { 'a', Move(), 0, 0, "the next value starting with the letter, wrapping" },
        { 'B', Move(), 1, 0, "letters ignore case" },
        { 'b', Move(), 2, 1, "the next one with that letter" },
        { 'z', Buzz(), 2, 1, "none found" },
        { K_END, Move(), 3, 2, "the last value" },
        { K_END, Buzz(), 3, 2, "already there" },
        { K_HOME, Move(), 0, 0, "the first value" },
        { K_UPARROW, Buzz(), 0, 0, "nothing before the first" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Menu_HandleKeyDefault(&menu, c.key), c.sound) << c.why;
        EXPECT_EQ(scroll.curvalue, c.value) << c.why;
        EXPECT_EQ(scroll.top, c.top) << c.why;
    }
    fake.ClearRecords();
    // UI_KeyPress plays what the key handler returns, so the -1 has to be caught there.
    UI_KeyPress(K_RIGHTARROW, 1);
    EXPECT_TRUE(fake.sounds.empty()) << "the null sound is never played";
}

TEST_F(FrameworkTest, EscapeAndTheRightButtonPopASubmenu) {
    AddButton(0, 100);
    UI_PushMenu(&menu);
    UI_PushMenu(&submenu);
    fake.ClearRecords();
    UI_KeyPress(K_MOUSE2, 1);
    EXPECT_EQ(uis.activemenu, &menu);
    // The pop plays the out sound, and the key's answer plays it again on the same channel.
    EXPECT_EQ(fake.sounds, (std::vector<std::pair<int, int>>{ { Snd("sound/interface/button2.wav"), 8 },
                                                              { Snd("sound/interface/button2.wav"), 8 } }));
    // At depth 0 there is no menu to go back to, so Escape gives no sound. The depth is set by
    // hand because this test's menu is not pushed as the main one.
    uis.menusp = 0;   // the main menu sits at depth 0
    EXPECT_EQ(Menu_HandleKeyDefault(&menu, K_ESCAPE), 0);
}

TEST_F(FrameworkTest, TheSixtyFifthItemIsFatal) {
    // All 64 must be accepted, as an error raised here would throw and fail the test.
    for (int i = 0; i < 64; i++) {
        labels[i] = menuLabel_t{};
        labels[i].generic.type = MIT_LABEL;
        Menu_AddItem(&menu, &labels[i]);
    }
    labels[64] = menuLabel_t{};
    EXPECT_THROW(Menu_AddItem(&menu, &labels[64]), FakeUIError);
}

TEST_F(FrameworkTest, PointerHoverMovesTheFocus) {
    AddButton(0, 100);
    AddButton(1, 130);
    UI_PushMenu(&menu);
    events.clear();
    fake.ClearRecords();
    // The point 120, 135 is inside button 1, which covers y 130 to 150, and below button 0, which
    // ends at 120.
    UI_MouseMove(120, 135);
    EXPECT_EQ(menu.cursor, 1);
    // Hovering moves the focus as an arrow key would, with the old item told first and one sound
    // for the move.
    EXPECT_EQ(events, (std::vector<std::string>{ "0:2", "1:1" }));
    EXPECT_EQ(fake.sounds.size(), 1u);
    // Unlike the click with no item under the pointer, this one works because the move marked the
    // button as hovered.
    EXPECT_EQ(Menu_HandleKeyDefault(&menu, K_MOUSE1), Move()) << "a click on the hovered item activates it";
}

TEST_F(FrameworkTest, DefaultDrawingShowsLabelsDescriptionAndStatus) {
    AddButton(0, 100, MIF_HIGHLIGHT_IF_FOCUS);
    AddButton(1, 130);
    // Button 0 is the first selectable item, so it has the focus when the menu is drawn, and its
    // description and status are the ones shown.
    buttons[0].generic.statusText = "status";
    menu.descX = 96;
    menu.descY = 440;
    UI_PushMenu(&menu);
    Menu_DrawDefault(&menu);
    auto medium = fake.FontTexts("gfx/2d/chars_medium");
    ASSERT_EQ(medium.size(), 2u);
    EXPECT_EQ(medium[0].text, "B1");
    EXPECT_EQ(medium[0].y, 100);
    EXPECT_EQ(medium[1].text, "B2");
    auto tiny = fake.FontTexts("gfx/2d/chars_tiny");
    ASSERT_EQ(tiny.size(), 1u);
    EXPECT_EQ(tiny[0].text, "D1") << "the focused item's description";
    EXPECT_EQ(tiny[0].x, 96);
    auto big = fake.FontTexts("gfx/2d/chars_big");
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0].text, "status");
    EXPECT_EQ(big[0].y, 463);
    EXPECT_EQ(big[0].color[1], 1);
}

TEST_F(FrameworkTest, SpinLabelsLieOnTheirBarsAtEveryWindowSize) {
    // The list of text ids ends with a 0, so this spin has a single choice.
    static const int textList[] = { 1, 0 };
    struct Size { int width, height; } sizes[] = { { 1280, 720 }, { 856, 480 }, { 1024, 768 } };
    struct Label { const char *text, *why; } labels[] = {
        { "TEXT", "a short label starts on the bar, not over the arrow's cap" },
        { "KEYBOARD LAYOUT", "a label wider than the bar is narrowed to end before the bar does" },
    };
    for (const Size &size : sizes) {
        for (const Label &l : labels) {
            // The library is started anew for each of the six passes, so that scale and bias match
            // the window size.
            Start(size.width, size.height);
            UI_UpdateScreenScale();
            menu = menu_t{};
            static menuSpin_t spin;
            spin = menuSpin_t{};
            spin.generic.type = MIT_SPIN;
            spin.generic.x = 179;
            spin.generic.y = 260;
            spin.width = 80;
            spin.listIds = textList;
            spin.textId = 195;
            spin.textX = 5;
            spin.textY = 2;
            // This writes to the global label table, so the text is in place before the spin is
            // added and drawn.
            menuButtonText[195].label = l.text;
            Menu_AddItem(&menu, &spin);
            UI_PushMenu(&menu);
            fake.ClearRecords();
            Menu_DrawDefault(&menu);
            // The label's glyphs: the medium font's quads on the bar's rows.
            std::vector<FakeDrawCall> quads;
            // The spin also draws its choice in the same font, further right. Limiting the rows
            // and the x range keeps the label's own glyphs.
            for (const FakeDrawCall &d : fake.DrawsOf(fake.Shader("gfx/2d/chars_medium")))
                if (d.y < 270 * uis.yscale && d.x < (179 + 95) * uis.xscale + uis.bias)
                    quads.push_back(d);
            // Spaces draw no quad, so "KEYBOARD LAYOUT" has 15 characters and 14 glyphs. A
            // mismatch would mean that the filter lost or added some, and an empty list would
            // break front() and back() below.
            ASSERT_EQ(quads.size(), strlen(l.text) - std::count(l.text, l.text + strlen(l.text), ' ')) << l.why;
            // The arrow's cap takes 10 units before the 80-unit bar. With an x scale of 2 and no
            // bias, the bar runs from 378 to 538 pixels.
            const float barStart = (179 + 10) * uis.xscale + uis.bias, barEnd = barStart + 80 * uis.xscale;
            EXPECT_GT(quads.front().x, barStart) << l.why << " at " << size.width << "x" << size.height;
            EXPECT_LT(quads.back().x + quads.back().w, barEnd) << l.why << " at " << size.width << "x" << size.height;
            // Takes the spin's menu off again before the next pass resets both of them.
            UI_PopMenu();
        }
    }
}
