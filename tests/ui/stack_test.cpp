// The menu stack, SetActiveMenu and the UI's console commands.
#include "tests/ui/ui_fixture.h"

namespace {

// The stack holds eight menus, and the ninth exists to overflow it. The tests use the addresses as
// identities and, apart from one cursor, never look inside.
menu_t menus[9];

class StackTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The menus outlive a single test, so a cursor or flag left by an earlier one has to be
        // wiped.
        for (menu_t &m : menus)
            m = menu_t{};
        Start();
    }
    // The fake records each cvar change as "name=value", so this counts how often one exact
    // assignment was made, not just its final result.
    int CountSets(const std::string &what) {
        int n = 0;
        for (const std::string &s : fake.cvarSets)
            n += s == what;
        return n;
    }
};

} // namespace

TEST_F(StackTest, PushingAMenuAlreadyOnTheStackDropsEverythingAboveIt) {
    // The stack is 0, 1, 2, 3 before menu 1 is pushed again. It shrinks to 0, 1 and does not gain
    // a fifth entry, so reopening a menu cannot fill the stack.
    for (int i = 0; i < 4; i++)
        UI_PushMenu(&menus[i]);
    UI_PushMenu(&menus[1]);
    EXPECT_EQ(uis.menusp, 2);
    EXPECT_EQ(uis.activemenu, &menus[1]);
    EXPECT_EQ(uis.stack[1], &menus[1]);
    EXPECT_EQ(fake.inputFocus, KEYCATCH_UI);
}

TEST_F(StackTest, ANinthDistinctMenuOverflowsButARepeatOnAFullStackDoesNot) {
    for (int i = 0; i < 8; i++)
        UI_PushMenu(&menus[i]);
    // The menu is found on the stack before the limit matters, so the depth stays at 8.
    EXPECT_NO_THROW(UI_PushMenu(&menus[7]));
    EXPECT_EQ(uis.menusp, 8);
    try {
        UI_PushMenu(&menus[8]);
        FAIL() << "a ninth menu fit";
    } catch (const FakeUIError &e) {
        EXPECT_EQ(e.level, ERR_FATAL);
        EXPECT_STREQ(e.what(), "UI_PushMenu: menu stack overflow");
    }
}

TEST_F(StackTest, PoppingTheLastMenuClosesTheUI) {
    UI_PushMenu(&menus[0]);
    // A second input catcher is added, as if the console were open too; closing the UI must leave
    // that bit set. The records are cleared so that the release and sound counts belong to the pop
    // alone.
    fake.inputFocus |= KEYCATCH_CONSOLE;
    fake.ClearRecords();
    UI_PopMenu();
    EXPECT_EQ(uis.menusp, 0);
    EXPECT_EQ(uis.activemenu, nullptr);
    EXPECT_EQ(fake.inputFocus, KEYCATCH_CONSOLE) << "only the UI bit is cleared";
    EXPECT_EQ(fake.releaseAllCount, 1);
    EXPECT_EQ(fake.Cvar("cl_paused"), "0");
    EXPECT_EQ(fake.sounds.size(), 1u);
}

TEST_F(StackTest, PoppingAnEmptyStackUnderflows) {
    EXPECT_THROW(UI_PopMenu(), FakeUIError);
}

TEST_F(StackTest, PoppingASubmenuReturnsToTheMenuBelowWithItsCursor) {
    UI_PushMenu(&menus[0]);
    // The cursor moves while the menu is open and must survive another menu being pushed on top
    // and popped again.
    menus[0].cursor = 3;
    UI_PushMenu(&menus[1]);
    UI_PopMenu();
    EXPECT_EQ(uis.activemenu, &menus[0]);
    EXPECT_EQ(menus[0].cursor, 3);
    EXPECT_EQ(uis.firstDrawPending, 1);
}

TEST_F(StackTest, SetActiveMenuOpensByNameAndId) {
    // An empty opened string means that no menu may open, and pauses counts how often cl_paused
    // was set to 1. Whole names and ids match in any letter case, but the "tavl" and "log"
    // prefixes do not, so "tavl3" opens a reader and "TAVL3" opens nothing.
    struct Case { const char *name, *id; const char *opened; int pauses; const char *why; } cases[] = {
        { "main", "x", "Main()", 0, "the main menu does not pause" },
        { "INGAME", "holo", "InGame(1)", 1, "HOLO in any case selects the lumidrome variant" },
        { "ingame", "", "InGame(0)", 1, "the plain in-game menu" },
        { "genericholomenu", "lumidrome", "Lumidrome(1)", 1, "the holo menu of the lumidrome" },
        { "genericholomenu", "vertrail", "", 0, "any other holo id does nothing" },
        { "endholomenu", "any", "Lumidrome(2)", 1, "the end of a holo program" },
        { "GenericMenu", "VERTRAIL", "Vertrail()", 1, "names and ids ignore case" },
        { "genericmenu", "tavl3", "Tavl(tavl3)", 1, "a tavl prefix opens the reader for that id" },
        { "genericmenu", "TAVL3", "", 0, "the prefix rows compare exactly" },
        { "genericmenu", "log7", "Log(log7,0)", 1, "a log prefix" },
        { "genericmenu", "cargo", "Log(tavl11,1)", 1, "a fixed page set" },
        { "genericmenu", "astrometrics", "Library(1)", 1, "the library in astrometrics mode" },
        { "genericmenu", "nothing", "", 0, "unknown ids do nothing" },
        { "nomenu", "vertrail", "", 0, "unknown names do nothing" },
    };
    for (const Case &c : cases) {
        openedMenus.clear();
        // Both records are emptied for each row; otherwise the pauses of earlier rows would be
        // counted again.
        fake.ClearRecords();
        UI_SetActiveMenu(c.name, c.id);
        EXPECT_EQ(openedMenus, c.opened[0] ? std::vector<std::string>{ c.opened } : std::vector<std::string>{})
            << c.why;
        EXPECT_EQ(CountSets("cl_paused=1"), c.pauses) << c.why;
    }
}

TEST_F(StackTest, SetActiveMenuAsksTheGameFirst) {
    // The game's refusal comes before the name is looked at, so even the main menu stays closed.
    fake.gameAllowsAction = 0;
    UI_SetActiveMenu("main", "");
    EXPECT_TRUE(openedMenus.empty());

    fake.gameAllowsAction = 1;
    UI_PushMenu(&menus[0]);
    // A menu is on the stack at this point, so the null name has something to close, and the game
    // is unpaused with it.
    UI_SetActiveMenu(nullptr, nullptr);
    EXPECT_EQ(uis.activemenu, nullptr) << "a null name closes the UI";
    EXPECT_EQ(fake.Cvar("cl_paused"), "0");
}

TEST_F(StackTest, ConsoleCommands) {
    // Argument 0 is the command and the rest are its parameters. A result of 0 tells the engine
    // that the command belongs to someone else, while "ui_cache" is handled although it opens
    // nothing.
    struct Case { std::vector<std::string> args; int handled; const char *opened; const char *why; } cases[] = {
        { { "ui_tavl", "tavl4" }, 1, "Tavl(tavl4)", "argument 1 names the page set" },
        { { "UI_CLOSINGCREDITS", "1" }, 1, "Credits(1)", "commands ignore case" },
        { { "genericmenu", "library" }, 1, "Library(0)", "the generic menu goes through SetActiveMenu" },
        { { "ui_teamOrders" }, 1, "Save()", "the save menu from the console" },
        { { "ui_cache" }, 1, "", "caching opens nothing" },
        { { "bind", "x" }, 0, "", "not the UI's command" },
    };
    for (const Case &c : cases) {
        openedMenus.clear();
        fake.args = c.args;
        EXPECT_EQ(UI_RunCommand(), c.handled) << c.why;
        EXPECT_EQ(openedMenus, c.opened[0] ? std::vector<std::string>{ c.opened } : std::vector<std::string>{})
            << c.why;
    }
}

TEST_F(StackTest, TeamOrdersRefusedByTheGameTellsThePlayer) {
    fake.args = { "ui_teamOrders" };
    fake.gameAllowsAction = 0;
    // The game is asked twice for this command: once before any command is looked up, and again
    // before saving. Refusing everything stops at the first question.
    EXPECT_EQ(UI_RunCommand(), 0) << "a refusal at the door makes the command not the UI's";

    // Refused only for saving: the command is the UI's, and the player reads text 1072.
    ui.GameAllowsAction = [](int flag, const char *) { return flag; };
    EXPECT_EQ(UI_RunCommand(), 1);
    EXPECT_TRUE(openedMenus.empty());
    // The fake text table gives id n the text "N" plus the number, so this output proves which id
    // was looked up. "^1" is the colour code in front of it.
    EXPECT_EQ(fake.Printed(), "^1N1072\n");
}

TEST_F(StackTest, TheShipTourHasItsOwnSaveDialog) {
    // With this cvar set, the same console command leads to the tour's dialog and not to the
    // ordinary save menu, and the cursor is made visible for it.
    fake.cvars["cg_virtualHalvern"] = "1";
    fake.args = { "ui_teamorders" };
    UI_RunCommand();
    EXPECT_EQ(openedMenus, std::vector<std::string>{ "TourSave(2)" });
    EXPECT_EQ(uis.cursorVisible, 1);
}
