// The settings pages: the side bar and the page switch, the defaults and font pages, the controls
// pages' key-binding protocol and the values the mouse, controller and movement pages write.
#include "tests/uimenus/menus_fixture.h"
#include "ui/ui_controls.h"
#include "ui/ui_settings.h"

namespace {

enum { K_BACKSPACE = 127, K_CONSOLE = 96 };

// Each test starts with the main menu open, on a UI whose imports for cvar defaults, key names and
// models are replaced here. The helpers look straight into the active menu's item list, so their
// answers hold for the page that is open at the time of the call.
class SettingsTest : public MenusTest {
protected:
    // Static because the import table holds plain function pointers: the lambdas below capture
    // nothing and cannot reach a test object. SetUp refills it, so one test's changes do not reach
    // the next.
    static inline std::map<std::string, std::string> defaults;
    void SetUp() override {
        MenusTest::SetUp();
        defaults = { { "sensitivity", "5" }, { "m_pitch", "0.022" }, { "cl_anglespeedkey", "1.5" } };
        // Writes the default into the fake cvar store, where the tests read it back. A name
        // missing from the map becomes "0" instead of failing, so a test has to list just the
        // defaults it cares about.
        fake.table.RestoreCvarDefault = [](const char *name) {
            auto it = defaults.find(name);
            FakeUIImports::current->cvars[name] = it == defaults.end() ? "0" : it->second;
        };
        // The name is built from the key number, so a test can work out what a row shows: 'a' is
        // 97 and gives "k97". The buffer size is respected by snprintf.
        fake.table.KeyNumberToName = [](int key, char *buffer, int size) { snprintf(buffer, size_t(size), "k%d", key); };
        fake.table.LoadModel = [](const char *) { return 1; };
        // The imports above are replaced before Start, so the UI runs with them from its first
        // call.
        Start();
        OpenMainMenu();
    }
    // The menus close before the base fixture is torn down, while the fakes they may call are
    // still set up.
    void TearDown() override {
        UI_CloseAllMenus();
        MenusTest::TearDown();
    }
    // Answers the first visible item with the id, or -1. Ids can repeat on a page; since the tabs
    // come before the rows, id 27 on the attack and view page finds the weapons tab, not the
    // "+attack" row. FocusRow is the way to the row.
    int IndexOf(int id) {
        for (int i = 0; i < uis.activemenu->nitems; i++)
            if (uis.activemenu->items[i]->id == id && !(uis.activemenu->items[i]->flags & MIF_HIDDEN))
                return i;
        return -1;
    }
    // The first item with the id after the side bar and the tabs: the binding row, not the tab.
    void FocusRow(int rowId) {
        // The callback is compared as well as the id, because the id alone does not tell a binding
        // row from a tab.
        for (int i = uis.activemenu->nitems - 1; i >= 0; i--)
            if (uis.activemenu->items[i]->id == rowId && uis.activemenu->items[i]->callback == Controls_BindRowEvent) {
                Menu_MoveCursorTo(uis.activemenu, i);
                return;
            }
        // FAIL returns from this helper alone; the calling test goes on with the focus where it
        // was.
        FAIL() << "no row " << rowId;
    }
    void Focus(int id) {
        const int index = IndexOf(id);
        // Keeps the -1 of a missing item from reaching Menu_MoveCursorTo as an index. As in
        // FocusRow, the failure ends the helper and not the test.
        ASSERT_GE(index, 0) << "no item " << id;
        Menu_MoveCursorTo(uis.activemenu, index);
    }
    // The table is indexed by the row id itself, not by the row's place on its page. The caller
    // must pass an id that lies inside the table.
    const bindEntry_t &Row(int id) { return Controls_BindingTable()[id]; }
    // Copies the three key slots of a row so they can be compared in one go. An empty slot holds
    // -1, and the filled ones come first.
    std::vector<int> Keys(int id) { return { Row(id).keys[0], Row(id).keys[1], Row(id).keys[2] }; }
    menuItem_t *Prompt() { return ItemById(400); }
};

} // namespace

// The three cases differ from the first in one setting each, so a changed count or label can be
// put down to developer mode or to the in-game flag.
TEST_F(SettingsTest, SideBarButtonsFollowDeveloperModeAndTheInGameFlag) {
    struct Case { const char *developer; int inGame; int buttons, caps, leaveLabel; const char *why; } cases[] = {
        { "0", 0, 6, 5, 61, "no font page outside developer mode; from the main menu the leave button says so" },
        { "1", 0, 7, 6, 61, "developer mode adds the font page button and its cap" },
        { "0", 1, 6, 5, 20, "from the game the leave button takes its in-game label" },
    };
    for (const Case &c : cases) {
        fake.cvars["developer"] = c.developer;
        uis.inGame = c.inGame;
        UI_ControlsMenu();
        Activate(205);   // the defaults page: nothing else on it draws the arrow picture
        int buttons = 0;
        // These are all the side bar ids. Outside developer mode 106, the font page, has no item
        // at all, so ItemById gives null and the sum is 6 instead of 7.
        for (int id : { 100, 101, 102, 103, 104, 205, 106 })
            buttons += ItemById(id) != nullptr;
        EXPECT_EQ(buttons, c.buttons) << c.why;
        // The cast relies on this item being a bitmap; the label is a field of that type and not
        // of menuItem_t.
        auto *leave = reinterpret_cast<menuBitmap_t *>(ItemById(100));
        ASSERT_NE(leave, nullptr);
        EXPECT_EQ(leave->textId, c.leaveLabel) << c.why;
        EXPECT_TRUE(ItemById(205)->flags & MIF_GRAYED) << "the current page's button cannot be pressed";
        // Opening the page may have recorded draws already; clearing them leaves those of the one
        // frame that follows.
        fake.ClearRecords();
        Frame(1000);
        int caps = 0;
        for (const FakeDrawCall &d : fake.DrawsOf(uis.spinArrowShader))
            caps += d.w == 18 && d.h == 18 && (d.y == 62 || d.y == 86 || d.y == 109);
        EXPECT_EQ(caps, c.caps) << c.why;
        // Takes the settings off the stack and resets the flag, so the next case again opens them
        // from the main menu.
        UI_PopMenu();
        uis.inGame = 0;
    }
}

// Page changes must replace the settings menu, not push another one. If they pushed, leaving would
// take as many presses as pages visited, and the depth would grow inside this loop.
TEST_F(SettingsTest, SwitchingPagesKeepsTheSettingsOnOneLevelOfTheStack) {
    fake.cvars["developer"] = "1";
    const int floor = uis.menusp;
    UI_ControlsMenu();
    ASSERT_EQ(uis.menusp, floor + 1);
    // Tabs, control pages, defaults and font page are pressed in one run, so the depth is checked
    // across changes between different kinds of page. Button 106 exists because developer mode is
    // on. 101 comes last, which is why the page number is checked right after the loop.
    for (int id : { 200, 201, 202, 203, 204, 27, 205, 106, 101 }) {
        Activate(id);
        EXPECT_EQ(uis.menusp, floor + 1) << "after button " << id;
    }
    EXPECT_EQ(Controls_Page(), 0) << "the controls button opens the weapons page";
    Activate(100);
    EXPECT_EQ(uis.menusp, floor) << "the leave button pops the settings";
}

TEST_F(SettingsTest, DefaultsPageQueuesTheResetInOrderAndTheNoButtonLeaves) {
    UI_ControlsMenu();
    Activate(205);
    const int depth = uis.menusp;
    // Both logs are emptied after the page is open, so what they hold later comes from the yes
    // button.
    fake.commands.clear();
    timedCommands.clear();
    Activate(300);
    const std::vector<std::pair<int, std::string>> expected = {
        { 2, "exec default.cfg\n" }, { 2, "cvar_restart\n" }, { 2, "vid_restart\n" } };
    // Comparing whole vectors checks the order and the number of commands too: the default
    // configuration is run first, then the cvars restart, and the video restart comes last.
    EXPECT_EQ(timedCommands, expected) << "queued after the frame, not run at once";
    // Yes leaves the page open, which is why the no button can be pressed next on the same page.
    EXPECT_EQ(uis.menusp, depth);
    Activate(301);
    EXPECT_EQ(uis.menusp, depth - 1);
}

// Item ids have a meaning only within a page: 301 is a font choice here and the no button on the
// defaults page.
TEST_F(SettingsTest, FontPageDrawsTheChosenFont) {
    fake.cvars["developer"] = "1";
    UI_ControlsMenu();
    Activate(106);
    struct Case { int id; const char *picture; const char *why; } cases[] = {
        { 301, "gfx/2d/chars_tiny", "the tiny font" },
        { 303, "gfx/2d/chars_big", "the big font" },
    };
    for (const Case &c : cases) {
        // Both cases run on the same open page, so the second also shows that a new choice
        // replaces the earlier one.
        Activate(c.id);
        fake.ClearRecords();
        Frame(2000);
        size_t glyphs = 0;
        // Adds up the characters of the texts drawn with this font picture in one frame. The test
        // asks for a minimum of 200, so the exact sample text may change without breaking it.
        for (const FakeDrawnText &t : fake.FontTexts(c.picture))
            glyphs += t.text.size();
        EXPECT_GE(glyphs, 200u) << c.why;
    }
}

TEST_F(SettingsTest, BindProtocol) {
    // A focusRow of -1 leaves the focus alone, which is needed after ENTER: the next key must go
    // to the row that is waiting.
    struct Step { int focusRow; int key; };
    // A case starts from a set of bindings, presses its steps and then compares three views of the
    // result: the engine's bindings, the row's key slots and the waiting state. In the fifth case
    // row 18 starts with a, b, c; row 17 takes a, so row 18 must end as b, c, -1. The "WEAPON 1"
    // in the fourth case shows that commands are matched without regard to capitals.
    struct Case {
        std::map<int, std::string> bindings;
        std::vector<Step> steps;
        std::map<int, std::string> after;   // keys whose binding is checked
        // The row looked at need not be the row pressed: the case of the taken key presses row 17
        // and checks row 18.
        int row; std::vector<int> keys;
        const char *grab; bool promptHidden;
        const char *why;
    } cases[] = {
        { {}, { { 17, K_ENTER }, { -1, 'x' } }, { { 'x', "weapon 1" } }, 17, { 'x', -1, -1 }, "0", true,
          "grab, then the next key is bound" },
        { { { 'a', "weapon 1" } }, { { 17, K_ENTER } }, { { 'a', "weapon 1" } }, 17, { 'a', -1, -1 }, "1", false,
          "while waiting the prompt shows and ui_bindGrab is 1" },
        { { { 'a', "weapon 1" } }, { { 17, K_ENTER }, { -1, K_ESCAPE } }, { { 'a', "weapon 1" } }, 17, { 'a', -1, -1 },
          "0", true, "ESCAPE cancels and changes nothing" },
        { { { 'a', "weapon 1" }, { 'b', "WEAPON 1" }, { 'c', "weapon 1" }, { 'd', "weapon 1" } },
          { { 17, K_BACKSPACE } }, { { 'a', "" }, { 'b', "" }, { 'c', "" }, { 'd', "" } }, 17, { -1, -1, -1 }, "0",
          true, "BACKSPACE unbinds every key of the command, not only the three shown" },
        { { { 'a', "weapon 2" }, { 'b', "weapon 2" }, { 'c', "weapon 2" } }, { { 17, K_ENTER }, { -1, 'a' } },
          { { 'a', "weapon 1" } }, 18, { 'b', 'c', -1 }, "0", true,
          "a key taken from another row moves that row's other keys up" },
        { { { 'a', "weapon 1" }, { 'b', "weapon 1" } }, { { 17, K_ENTER }, { -1, 'z' } }, { { 'z', "weapon 1" } },
          17, { 'z', 'a', 'b' }, "0", true, "a third key goes first and the others shift down" },
        { {}, { { 17, K_ENTER }, { -1, 'q' | K_CHAR_FLAG }, { -1, K_CONSOLE }, { -1, 2000 } }, {}, 17,
          { -1, -1, -1 }, "1", false, "characters, the console key and keys out of range keep the UI waiting" },
    };
    for (const Case &c : cases) {
        // Set before the menu opens, so its rows start from these bindings.
        fake.bindings = c.bindings;
        UI_ControlsMenu();
        for (const Step &s : c.steps) {
            if (s.focusRow >= 0)
                FocusRow(s.focusRow);
            Key(s.key);
        }
        for (const auto &[key, command] : c.after)
            EXPECT_EQ(fake.bindings[key], command) << c.why << " (key " << key << ")";
        EXPECT_EQ(Keys(c.row), c.keys) << c.why;
        EXPECT_EQ(fake.Cvar("ui_bindGrab"), c.grab) << c.why;
        // The whole flag word is compared, so the prompt counts as hidden just when MIF_HIDDEN is
        // its one flag.
        EXPECT_EQ(Prompt()->flags == MIF_HIDDEN, c.promptHidden) << c.why;
        // Some cases end while the page is still waiting for a key. Closing and reopening the
        // menus has to end that wait, or the next case's first key would be taken as a binding.
        UI_CloseAllMenus();
    }
}

TEST_F(SettingsTest, BackspaceOnTheWeaponsTabLeavesTheAttackRowAlone) {
    // The weapons tab shares the id of the "+attack" row; only a focused row may be cleared.
    fake.bindings = { { 178, "+attack" }, { 'f', "+attack" } };
    UI_ControlsMenu();
    // On this page two items carry id 27, the tab and the row, so a handler that went by the id
    // alone would clear the row.
    Activate(201);   // the attack and view page, where "+attack" is a row
    Focus(27);
    // Makes sure the focus is on the tab; with the row focused, BACKSPACE would rightly clear the
    // bindings.
    ASSERT_EQ(Menu_FocusedItem(uis.activemenu)->callback, Settings_SideBarEvent);
    Key(K_BACKSPACE);
    EXPECT_EQ(fake.bindings[178], "+attack");
    EXPECT_EQ(fake.bindings['f'], "+attack");
    // The row lists its keys by rising key number, 'f' (102) before 178, whatever the order in
    // which they were bound.
    EXPECT_EQ(Keys(27), (std::vector<int>{ 'f', 178, -1 }));
    EXPECT_EQ(fake.Cvar("ui_bindGrab"), "0");
}

TEST_F(SettingsTest, ABindingChangeWritesTheControlValuesInOrder) {
    // Replaces the whole store. Two values lie outside their range, joy_threshold and
    // cl_anglespeedkey; the others are valid and must come back unchanged.
    fake.cvars = { { "cl_run", "1" }, { "cg_autoswitch", "2" }, { "in_joystick", "1" }, { "joy_threshold", "0.9" },
                   { "gp_lookSens", "2.5" }, { "cl_anglespeedkey", "7" } };
    UI_ControlsMenu();
    EXPECT_EQ(fake.Cvar("joy_threshold"), "0.9") << "opening a page keeps the cvar as it was";
    FocusRow(17);
    Key(K_ENTER);
    // Cleared between the grab and the new key, so the log starts with the end of the wait,
    // ui_bindGrab=0, and not with its start.
    fake.cvarSets.clear();
    Key('x');
    // 0.9 is brought down to 0.75 and 7 to 5, while 2.5 passes as it is. One changed binding
    // writes all these values, not just those that were edited.
    const std::vector<std::string> expected = { "ui_bindGrab=0", "cl_run=1", "cg_autoswitch=2", "in_joystick=1",
                                                "joy_threshold=0.75", "gp_lookSens=2.5", "cl_anglespeedkey=5" };
    EXPECT_EQ(fake.cvarSets, expected) << "clamped values, written in this order after the bindings";
}

TEST_F(SettingsTest, WhileWaitingOnlyTheGrabbedRowTakesInput) {
    UI_ControlsMenu();
    FocusRow(18);
    Key(K_ENTER);
    Frame(500);
    // Tabs, side bar buttons and spacers are in the same list; the callback picks out the binding
    // rows.
    for (int i = 0; i < uis.activemenu->nitems; i++) {
        menuItem_t *item = uis.activemenu->items[i];
        if (item->callback != Controls_BindRowEvent)
            continue;
        // Both sides are truth values, so this checks two things at once: row 18 stays active and
        // the other rows are inactive.
        EXPECT_EQ((item->flags & MIF_INACTIVE) != 0, item->id != 18) << "row " << item->id;
    }
    Key(K_ESCAPE);
    Frame(600);
    for (int i = 0; i < uis.activemenu->nitems; i++) {
        if (uis.activemenu->items[i]->callback == Controls_BindRowEvent) {
            EXPECT_FALSE(uis.activemenu->items[i]->flags & MIF_INACTIVE);
        }
    }
}

TEST_F(SettingsTest, RowsShowTheirKeys) {
    SetNormalTexts({ { 810, "or" }, { 334, "one" }, { 335, "two" }, { 336, "three" } });
    // Started a second time, after the texts are set, so the UI begins with them; the main menu
    // then has to be opened again.
    Start();
    OpenMainMenu();
    // Gives one row no key, one row one key and one row three. The keys are 97 to 100, so the
    // third row shows 98 and 99 by name and 100 just as the trailing dots.
    fake.bindings = { { 'a', "weapon 2" }, { 'b', "weapon 3" }, { 'c', "weapon 3" }, { 'd', "weapon 3" } };
    UI_ControlsMenu();
    fake.ClearRecords();
    Frame(100);
    std::vector<std::string> texts;
    for (const FakeDrawnText &t : fake.FontTexts("gfx/2d/chars_medium"))
        texts.push_back(t.text);
    auto shown = [&](const std::string &text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(shown("???")) << "a row with no key";
    EXPECT_TRUE(shown("K97")) << "one key, in capitals";
    EXPECT_TRUE(shown("K98orK99...")) << "two names and a mark for the third (blanks draw no glyph)";
}

// Each case walks down from the first control with the arrow keys and changes the control it
// reaches, so the order of the controls on the page is tested along with the cvars they write.
TEST_F(SettingsTest, MouseControllerAndMovementPagesWriteTheirCvars) {
    struct Case { int page; std::vector<int> keys; std::map<std::string, std::string> expected; int restarts; const char *why; } cases[] = {
        { 203, { K_DOWNARROW, K_DOWNARROW, K_RIGHTARROW, K_LEFTARROW }, { { "m_pitch", "0.022" } }, 0,
          "invert mouse on, then off again: the pitch is positive" },
        { 203, { K_DOWNARROW, K_DOWNARROW, K_RIGHTARROW }, { { "m_pitch", "-0.022" } }, 0, "invert mouse on" },
        { 203, { K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_RIGHTARROW },
          { { "in_joystick", "1" } }, 1, "the controller spin restarts the input system once" },
        { 204, { K_RIGHTARROW }, { { "cl_run", "1" } }, 0, "always run" },
        { 204, { K_DOWNARROW, K_DOWNARROW, K_RIGHTARROW }, { { "cg_autoswitch", "1" } }, 0, "weapon switch" },
    };
    for (const Case &c : cases) {
        // Set anew for each case; otherwise the inverted pitch of one case would be the starting
        // value of the next.
        fake.cvars = { { "m_pitch", "0.022" }, { "sensitivity", "5" } };
        UI_ControlsMenu();
        Activate(c.page);
        // The first control of the page.
        Focus(c.page == 203 ? 500 : 508);
        fake.commands.clear();
        for (int key : c.keys)
            Key(key);
        for (const auto &[name, value] : c.expected)
            EXPECT_EQ(fake.Cvar(name), value) << c.why;
        // Also checks the cases that expect 0: changing the mouse or movement controls must not
        // restart the input system.
        EXPECT_EQ(std::count(fake.commands.begin(), fake.commands.end(), "in_restart\n"), c.restarts) << c.why;
        UI_CloseAllMenus();
    }
}

// Clamping happens on the way into the controls: 0.9 shows as 0.75 and 50 as 30. The look slider
// has its own scale, where 2.5 stands at 10, and a negative pitch of any size sets the invert spin
// to 1.
TEST_F(SettingsTest, ControlPagesShowClampedValues) {
    fake.cvars = { { "joy_threshold", "0.9" }, { "gp_lookSens", "2.5" }, { "sensitivity", "50" }, { "m_pitch", "-1" } };
    UI_ControlsMenu();
    Activate(203);
    EXPECT_FLOAT_EQ(reinterpret_cast<menuSlider_t *>(ItemById(506))->curvalue, 0.75f);
    EXPECT_FLOAT_EQ(reinterpret_cast<menuSlider_t *>(ItemById(507))->curvalue, 10.0f);
    EXPECT_FLOAT_EQ(reinterpret_cast<menuSlider_t *>(ItemById(501))->curvalue, 30.0f);
    EXPECT_EQ(reinterpret_cast<menuSpin_t *>(ItemById(502))->curvalue, 1);
    // Showing the clamped value does not write it back; the cvar keeps its 0.9.
    EXPECT_EQ(fake.Cvar("joy_threshold"), "0.9");
}

// What is checked is the state after a page change: free look is switched on on the mouse page,
// and row 14 of the attack and view page must then not be grey.
TEST_F(SettingsTest, FreeLookGreysTheMouseLookRow) {
    UI_ControlsMenu();
    Activate(203);
    Focus(500);
    Key(K_RIGHTARROW);
    EXPECT_EQ(fake.Cvar("cl_freelook"), "1");
    Activate(201);
    bool greyed = false;
    for (int i = 0; i < uis.activemenu->nitems; i++)
        if (uis.activemenu->items[i]->callback == Controls_BindRowEvent && uis.activemenu->items[i]->id == 14)
            greyed = uis.activemenu->items[i]->flags & MIF_GRAYED;
    EXPECT_FALSE(greyed) << "opening a binding page clears the grey again";
}

TEST_F(SettingsTest, BindingPagesListTheirRowsInOrder) {
    // The row list uses -1 for a spacer, which takes up a line but has no id to compare.
    struct Case { int tab; std::vector<int> rows; int originY; const char *why; } cases[] = {
        { 27, { 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 29 }, 184, "weapons: weapprev sits below weapnext" },
        { 200, { 33, 39, 35, -1, 36, 37, 38 }, 225, "actions, with a spacer keeping the fourth row empty" },
        { 201, { 27, 28, 1, -1, 12, 13, 14, 15, 16 }, 188, "attack and view" },
        { 202, { 3, 4, 9, 10, 2, 5, 6, 11, 7, 8 }, 174, "movement" },
    };
    UI_ControlsMenu();
    for (const Case &c : cases) {
        Activate(c.tab);
        std::vector<int> rows;
        int first = -1;
        for (int i = 0; i < uis.activemenu->nitems; i++) {
            menuItem_t *item = uis.activemenu->items[i];
            // Rows are picked by their draw function and not by their callback, because a spacer
            // has no callback and would be missed.
            if (item->ownerdraw != Controls_DrawBindRow)
                continue;
            if (first < 0)
                first = i;
            // Rows are 20 units apart and must follow one another in the item list, as the height
            // is worked out from the distance to the first. On the actions page the spacer is the
            // fourth entry at 225 + 60 = 285, and row 36 follows at 305.
            EXPECT_EQ(item->y, c.originY + 20 * (i - first)) << c.why;
            rows.push_back(item->callback ? item->id : -1);
        }
        EXPECT_EQ(rows, c.rows) << c.why;
    }
}
