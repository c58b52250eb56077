// The in-game menu's buttons.
#include "tests/uimenus/menus_fixture.h"

namespace {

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
    struct Case { int id; const char *tour; int lumidrome; const char *command, *opened; const char *why; } cases[] = {
        { 125, "0", 0, "", "Save()", "save opens the save menu" },
        { 125, "1", 0, "save virtual\n", "", "in the ship tour it saves the virtual save directly" },
        { 125, "1", 1, "", "Save()", "but not in the lumidrome variant" },
        { 111, "0", 0, "", "Load()", "load opens the load menu" },
        { 111, "1", 1, "load virtual\n", "", "the tour loads the virtual save, lumidrome or not" },
        { 113, "0", 0, "", "Leave()", "the leave dialog" },
        { 323, "0", 0, "", "Suit(323)", "a suit topic" },
    };
    for (const Case &c : cases) {
        openedMenus.clear();
        fake.commands.clear();
        fake.cvars["cg_virtualHalvern"] = c.tour;
        uis.lumidromeVariant = c.lumidrome;
        Press(c.id);
        EXPECT_EQ(fake.commands.empty() ? "" : fake.commands[0], std::string(c.command)) << c.why;
        EXPECT_EQ(openedMenus.empty() ? "" : openedMenus[0], std::string(c.opened)) << c.why;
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
    Key('n');
    EXPECT_EQ(uis.activemenu, &inGame);
    Press(124);
    EXPECT_EQ(uis.activemenu, nullptr) << "back to the game";
}
