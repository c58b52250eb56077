// The new-game menu: difficulty and character cvars, marking, and the start commands.
#include "tests/uimenus/menus_fixture.h"

namespace {

// Checks the new-game menu through the cvars it writes, the items it makes blink, the commands it
// queues and the sounds it plays. Items 99 to 102 are the difficulty levels from easiest to hard,
// 104 and 105 the male and female characters, 106 and 107 the two start buttons. The menu takes
// its choices from cvars when it opens, so tests with several cases set the cvars first and close
// the menus before the next case.
class NewGameTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        Start();
    }
    void Open() {
        UI_SetActiveMenu("newgame", nullptr);
        ASSERT_EQ(uis.activemenu->titleId, 7);
    }
    // The item must exist, as it is used without a test; MarkedIds checks for it first.
    bool Marked(int id) { return (ItemById(id)->flags & MIF_BLINK) != 0; }
    std::vector<int> MarkedIds() {
        std::vector<int> ids;
        // Ids without an item are skipped. The result is in ascending order, so the expected lists
        // must be too.
        for (int id = 99; id <= 107; id++)
            if (ItemById(id) && Marked(id))
                ids.push_back(id);
        return ids;
    }
};

} // namespace

TEST_F(NewGameTest, OpeningMarksTheCurrentChoicesAndRewritesTheModel) {
    // The level marked is 100 plus the skill: "1.9" becomes 1 and marks 101, while "7" ends at 102
    // like "2".
    struct Case { const char *skill, *handicap, *sex; std::vector<int> marked; const char *head; const char *why; } cases[] = {
        { "0", "100", "male", { 100, 104 }, "vessik/default", "skill 0 marks the easy level" },
        { "0", "200", "male", { 100, 104 }, "vessik/default", "the easiest level is never marked on opening" },
        { "1.9", "100", "FEMALE", { 101, 105 }, "teovanna/default", "the skill is truncated; the sex ignores case" },
        { "2", "100", "", { 102, 104 }, "vessik/default", "no sex means the male models" },
        { "7", "100", "robot", { 102, 104 }, "vessik/default", "any other skill is the hardest" },
    };
    for (const Case &c : cases) {
        fake.cvars["g_spskill"] = c.skill;
        fake.cvars["handicap"] = c.handicap;
        fake.cvars["sex"] = c.sex;
        Open();
        EXPECT_EQ(MarkedIds(), c.marked) << c.why;
        EXPECT_EQ(fake.Cvar("headmodel"), c.head) << c.why;
        // Opening writes the sex back in its plain form: "" and "robot" become "male", "FEMALE"
        // becomes "female".
        EXPECT_EQ(fake.Cvar("sex"), std::string(c.head) == "vessik/default" ? "male" : "female") << c.why;
        UI_CloseAllMenus();
    }
}

TEST_F(NewGameTest, KeySequencesWriteTheChoices) {
    // The cursor starts on the first item, so six steps down reach the seventh. The easiest level
    // shares skill 0 with the easy one and differs by its handicap of 200.
    struct Case { std::vector<int> keys; const char *skill, *handicap, *legs; std::vector<int> marked; const char *why; } cases[] = {
        { { K_DOWNARROW, K_ENTER }, "0", "200", "dravex/default", { 99, 104 }, "the second item is the easiest level" },
        { { K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_ENTER }, "1", "100", "dravex/default", { 101, 104 }, "the fourth is medium" },
        { { K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_ENTER }, "2", "100", "dravex/default", { 102, 104 }, "the fifth is hard" },
        { { K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_ENTER }, "1", "100",
          "dravexfemale/default", { 101, 105 }, "the seventh is the female character" },
    };
    for (const Case &c : cases) {
        // The case before has changed these cvars, so each starts again from medium, handicap 100
        // and male.
        fake.cvars["g_spskill"] = "1";
        fake.cvars["handicap"] = "100";
        fake.cvars["sex"] = "male";
        Open();
        for (int key : c.keys)
            Key(key);
        EXPECT_EQ(fake.Cvar("g_spskill"), c.skill) << c.why;
        EXPECT_EQ(fake.Cvar("handicap"), c.handicap) << c.why;
        EXPECT_EQ(fake.Cvar("legsmodel"), c.legs) << c.why;
        EXPECT_EQ(fake.Cvar("torsomodel"), c.legs) << c.why;
        EXPECT_EQ(MarkedIds(), c.marked) << c.why;
        UI_CloseAllMenus();
    }
}

TEST_F(NewGameTest, StartingAGameClosesTheMenusLeavesTheTourAndQueuesTheMap) {
    struct Case { int id; const char *command; } cases[] = {
        { 106, "map ombrix1\n" },
        { 107, "map tutorial\n" },
    };
    for (const Case &c : cases) {
        fake.commands.clear();
        // Set to "1" so that the "0" found afterwards must have been written by starting the game.
        fake.cvars["cg_virtualHalvern"] = "1";
        Open();
        Activate(c.id);
        EXPECT_EQ(uis.menusp, 0);
        EXPECT_EQ(uis.activemenu, nullptr);
        EXPECT_EQ(fake.Cvar("cg_virtualHalvern"), "0");
        EXPECT_EQ(fake.commands, std::vector<std::string>{ c.command });
    }
}

TEST_F(NewGameTest, BackReturnsAndTheChoicesStay) {
    OpenMainMenu();
    Key(K_ENTER);   // new game
    // 1 means that the new-game menu lies above the main menu; after Escape the main menu is left
    // at 0.
    ASSERT_EQ(uis.menusp, 1);
    Activate(102);
    Key(K_ESCAPE);
    EXPECT_EQ(uis.menusp, 0);
    EXPECT_EQ(fake.Cvar("g_spskill"), "2");
}

TEST_F(NewGameTest, TheWarpCorePulsesFasterAndHigherWithTheDifficulty) {
    // The pulse has 150 units to cover and each frame adds the step: 150 / 4 = 37.5 needs 38
    // frames, 150 / 8 = 18.75 needs 19.
    struct Case { int id; const char *sound; int frames; const char *why; } cases[] = {
        { 99, "sound/interface/warpthrob.wav", 150, "step 1: 150 units in 150 ticks" },
        { 101, "sound/interface/warpthrobmed.wav", 38, "step 4" },
        { 102, "sound/interface/warpthrobhi.wav", 19, "step 8" },
    };
    // Carried on through all cases, so the time given to the menus never runs backwards.
    int now = 1000;
    for (const Case &c : cases) {
        Frame(now);
        Open();
        Activate(c.id);
        fake.ClearRecords();
        const int sound = fake.table.RegisterSfx(c.sound);
        // Stops one frame short, where the sound must not have played yet. The next frame
        // completes the 150 units and must play it exactly once.
        for (int i = 1; i <= c.frames - 1; i++)
            Frame(now += 20);
        EXPECT_EQ(std::count(fake.sounds.begin(), fake.sounds.end(), std::make_pair(sound, int(UI_CHANNEL_KEYS))), 0) << c.why;
        Frame(now += 20);
        EXPECT_EQ(std::count(fake.sounds.begin(), fake.sounds.end(), std::make_pair(sound, int(UI_CHANNEL_KEYS))), 1) << c.why;
        UI_CloseAllMenus();
    }
}
