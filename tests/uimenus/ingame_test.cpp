// The in-game menu's buttons.
#include "tests/uimenus/menus_fixture.h"

namespace {

// Feeds UI_InGameMenuEvent a bare item that carries only an id, as if that button had been
// activated, then checks the menu stack, the opened menus and the commands sent to the fake
// engine. SetUp pushes an empty menu, so the stack is one deep before each press, and then clears
// what the setting up recorded.
class InGameTest : public MenusTest {
protected:
    menu_t inGame{};
    void SetUp() override {
        MenusTest::SetUp();
        Start();
        UI_PushMenu(&inGame);
        fake.ClearRecords();
    }
    void Press(int id) {
        menuItem_t button{};
        button.id = id;
        UI_InGameMenuEvent(&button, MEV_ACTIVATED);
    }
};

} // namespace

TEST_F(InGameTest, ButtonsByMode) {
    // title 6: the save menu, 8: the load menu; 0: nothing opened.
    struct Case { int id; const char *tour; int lumidrome; const char *command; int title; const char *opened; const char *why; } cases[] = {
        { 125, "0", 0, "", 6, "", "save opens the save menu" },
        { 125, "1", 0, "save virtual\n", 0, "", "in the ship tour it saves the virtual save directly" },
        { 125, "1", 1, "", 6, "", "but not in the lumidrome variant" },
        { 111, "0", 0, "", 8, "", "load opens the load menu" },
        { 111, "1", 1, "load virtual\n", 0, "", "the tour loads the virtual save, lumidrome or not" },
        { 113, "0", 0, "", 9, "", "the leave dialog" },
    };
    for (const Case &c : cases) {
        openedMenus.clear();
        fake.commands.clear();
        // Puts the stack back to just the in-game menu, whatever the previous case opened, so a
        // depth of 2 below means exactly one menu was added.
        UI_CloseAllMenus();
        UI_PushMenu(&inGame);
        fake.cvars["cg_virtualHalvern"] = c.tour;
        uis.lumidromeVariant = c.lumidrome;
        Press(c.id);
        EXPECT_EQ(fake.commands.empty() ? "" : fake.commands[0], std::string(c.command)) << c.why;
        EXPECT_EQ(openedMenus.empty() ? "" : openedMenus[0], std::string(c.opened)) << c.why;
        if (c.title) {
            // An assertion, because the next line reads through the pointer; a failure ends the
            // whole test, not just this case.
            ASSERT_NE(uis.activemenu, nullptr) << c.why;
            EXPECT_EQ(uis.activemenu->titleId, c.title) << c.why;
            EXPECT_EQ(uis.menusp, 2) << c.why << ": above the in-game menu";
        } else {
            EXPECT_EQ(uis.activemenu, &inGame) << c.why;
        }
    }
}

TEST_F(InGameTest, TheScreenshotIsTakenWithoutTheMenu) {
    Press(126);
    EXPECT_EQ(uis.activemenu, nullptr) << "the menus close first";
    EXPECT_EQ(fake.inputFocus & KEYCATCH_UI, 0);
    EXPECT_EQ(fake.commands, std::vector<std::string>{ "wait; wait; wait; wait; screenshot\n" });
}

TEST_F(InGameTest, ResumeAndQuit) {
    Press(108);
    EXPECT_EQ(uis.menusp, 2);
    EXPECT_EQ(uis.activemenu->titleId, 4) << "the quit menu";
    // Answering no pops only the quit menu, so the same in-game menu is on top again for the next
    // press.
    Key('n');
    EXPECT_EQ(uis.activemenu, &inGame);
    Press(124);
    EXPECT_EQ(uis.activemenu, nullptr) << "back to the game";
}
