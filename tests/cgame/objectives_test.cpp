// The objectives screen: objective lines with their state, breaking of long lines, the tactical
// notes and the box that grows with them, the ship tour's columns and notes.
#include "screens_fixture.h"
#include "script/q3_interface.h"

#include <string>
#include <vector>

namespace {

// The text tables are global arrays of pointers that the drawing reads, so tests overwrite them in
// place. The three vectors copy the pointers when the fixture object is built, before the test
// body runs, and TearDown copies them back.
class ObjectivesTest : public ScreensTest {
protected:
    std::vector<const char *> savedObjectives{ objectiveTexts, objectiveTexts + NUM_OBJECTIVE_TEXTS };
    std::vector<const char *> savedTactical{ tacticalTexts, tacticalTexts + NUM_TACTICAL_TEXTS };
    std::vector<const char *> savedTour{ extraObjectiveTexts, extraObjectiveTexts + NUM_EXTRA_OBJECTIVE_TEXTS };

    // The tables must get their own pointers back: some tests store the c_str() of a local string,
    // which dangles once that string is gone. The tour switch returns to 0 because it changes what
    // the screen draws.
    void TearDown() override {
        std::copy(savedObjectives.begin(), savedObjectives.end(), objectiveTexts);
        std::copy(savedTactical.begin(), savedTactical.end(), tacticalTexts);
        std::copy(savedTour.begin(), savedTour.end(), extraObjectiveTexts);
        cg_virtualhalvernShadow.value = 0;
        ScreensTest::TearDown();
    }
    // Puts the pointer itself into the table, so the text has to live until the drawing is done.
    // The leading 1 makes the slot shown; with no slot shown at all, the area falls back to text
    // 5.
    void Objective(int i, const char *text, int state) {
        objectiveTexts[i] = text;
        screenClients[0].objectives[i] = { 1, state };
    }
    void Note(int i, const char *text) {
        tacticalTexts[i] = text;
        tacticalFlags[i] = 1;
    }
    // The last fill: the bottom bar of the frame, whose y tells the tactical box's height.
    float BoxBottom() const { return screen.Of("fill").back().y; }
};

constexpr int Y = 50;

TEST_F(ObjectivesTest, ObjectiveLinesByState) {
    struct Case {
        int state;
        std::vector<std::pair<std::string, int>> icons;   // picture, palette row
        int textRow;
        std::string text;
        const char *why;
    } cases[] = {
        { 0, { { "menu/objectives/circle_out.tga", 30 } }, 30, "Reach the bridge", "pending: no suffix" },
        { 1, { { "menu/objectives/circle.tga", 18 }, { "menu/objectives/circle_out.tga", 19 } }, 18,
          "Reach the bridgeT8", "succeeded: the state-1 suffix" },
        { 2, { { "menu/objectives/circle.tga", 46 }, { "menu/objectives/circle_out.tga", 47 } }, 46,
          "Reach the bridgeT7", "failed: its own colours and suffix" },
        { 5, { { "menu/objectives/circle_out.tga", 30 } }, 30, "Reach the bridgeT8",
          "an unknown state is drawn as pending with the state-1 suffix" },
    };
    for (const Case &c : cases) {
        // Slots keep their state between cases, so all are cleared before slot 4 is filled. Being
        // the only one shown, it lands on the first row, Y + 29, despite its index.
        memset(screenClients[0].objectives, 0, sizeof screenClients[0].objectives);
        Objective(4, "Reach the bridge", c.state);
        screen.Forget();
        CG_DrawObjectives();
        std::vector<std::pair<std::string, int>> icons;
        // The position picks out the icon beside the first row. Comparing vectors also fixes the
        // drawing order: a filled circle has to come before its outline, or the outline would end
        // up underneath.
        for (const screenDraw_t &d : screen.Of("pic"))
            if (d.x == 88 && d.y == Y + 29 && d.w == 16) {
                for (const char *name : { "menu/objectives/circle.tga", "menu/objectives/circle_out.tga" })
                    if (d.shader == Shader(name))
                        icons.emplace_back(name, d.palette);
            }
        EXPECT_EQ(icons, c.icons) << c.why;
        const screenDraw_t *text = screen.Text(c.text);
        ASSERT_NE(text, nullptr) << c.why;
        EXPECT_EQ(text->x, 108) << c.why;
        EXPECT_EQ(text->y, Y + 29) << c.why;
        EXPECT_EQ(text->palette, c.textRow) << c.why;
        EXPECT_EQ(text->style, TS_MEDIUM) << c.why;
    }
}

// An entry of n characters leaves room for n - 1 characters of suffix. "Go" keeps one of the
// eleven in " (complete)", its leading space; "Find the core" has 13, so up to 12 would fit and
// all eleven stay.
TEST_F(ObjectivesTest, SuffixIsCutToOneLessThanTheEntry) {
    screen.texts[8] = " (complete)";
    Objective(0, "Go", 1);
    Objective(1, "Find the core", 1);
    CG_DrawObjectives();
    ASSERT_NE(screen.Text("Go "), nullptr) << "a two-letter entry keeps one character of the suffix";
    ASSERT_NE(screen.Text("Find the core (complete)"), nullptr) << "a long entry keeps all of it";
    EXPECT_EQ(screen.Text("Go ")->y, Y + 29);
    EXPECT_EQ(screen.Text("Find the core (complete)")->y, Y + 29 + 18) << "shown entries stack 18 apart";
}

TEST_F(ObjectivesTest, LongLinesBreakAtTheLastSpaceWithin500) {
    // Ten units a character and a gap of 2: 41 characters fit in 500, the 42nd overflows.
    const std::string words = std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(10, 'c');
    const std::string unbroken(90, 'x');
    Objective(0, words.c_str(), 0);
    Objective(1, unbroken.c_str(), 0);
    Objective(2, "after", 0);
    CG_DrawObjectives();
    std::vector<std::pair<std::string, float>> lines;
    for (const screenDraw_t &d : screen.Of("text"))
        if (d.x == 108)
            lines.emplace_back(d.text, d.y);
    // The first entry overflows inside the b's, so the line goes back to the space after the a's;
    // the rest is 30 + 1 + 10 = 41 characters and just fits. The 90 x's split into 41, 41 and 8.
    // Five rows are used by then, which puts the next entry at Y + 29 + 5 * 18 = Y + 119.
    const std::vector<std::pair<std::string, float>> expected = {
        { std::string(30, 'a'), Y + 29 },
        { std::string(30, 'b') + " " + std::string(10, 'c'), Y + 47 },
        { std::string(41, 'x'), Y + 65 },   // no space: broken where it overflows
        { std::string(41, 'x'), Y + 83 },
        { std::string(8, 'x'), Y + 101 },
        { "after", Y + 119 },
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(ObjectivesTest, NothingShownAndTheTacticalBox) {
    CG_DrawObjectives();
    const screenDraw_t *none = screen.Text("T5");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->x, 108);
    EXPECT_EQ(none->y, Y + 29);
    EXPECT_EQ(none->palette, 18);
    // Both areas show the same text, so looking it up by name would not tell them apart; the last
    // text drawn is the tactical one. Its box is 44 high, what one line needs: 14 + 30.
    ASSERT_EQ(screen.Of("text").back().text, "T5") << "no note either: slot 5 in the tactical area too";
    EXPECT_EQ(screen.Of("text").back().style, TS_TINY);
    EXPECT_EQ(BoxBottom(), Y + 174 + 44);

    screen.Forget();
    // Indices 3 and 9 leave a gap, yet the rows come out 14 apart: hidden notes take no space.
    Note(3, "Watch the vents");
    Note(9, "Ombrix adapt");
    CG_DrawObjectives();
    EXPECT_NE(screen.Text("T5"), nullptr) << "with no objective the objective area shows slot 5";
    const screenDraw_t *first = screen.Text("Watch the vents"), *second = screen.Text("Ombrix adapt");
    ASSERT_TRUE(first && second) << "and the tactical area lists the shown notes";
    EXPECT_EQ(first->x, 102);
    EXPECT_EQ(first->y, Y + 198);
    EXPECT_EQ(second->y, Y + 212);
    EXPECT_EQ(first->palette, 22);
    EXPECT_EQ(BoxBottom(), Y + 174 + 2 * 14 + 30);
    EXPECT_EQ(tacticalFlags[3], 1);
}

TEST_F(ObjectivesTest, TacticalLinesSetTheBoxHeightAndTheTourCutsThem) {
    // One note of 55 characters (550 units) counts two lines; five more count one each.
    static const std::string wide = std::string(27, 'w') + " " + std::string(27, 'w');
    Note(0, wide.c_str());
    for (int i = 1; i <= 5; i++)
        Note(i, "short");
    CG_DrawObjectives();
    EXPECT_EQ(BoxBottom(), Y + 174 + 7 * 14 + 30) << "seven lines: 128";

    cg_virtualhalvernShadow.value = 1;
    screen.Forget();
    CG_DrawObjectives();
    EXPECT_EQ(BoxBottom(), Y + 174 + 6 * 14 + 30) << "the tour counts at most six: 114";
    EXPECT_NE(screen.Text("T109"), nullptr) << "the tour's own title";
    EXPECT_EQ(screen.Text("T4"), nullptr) << "and no objectives header";
}

TEST_F(ObjectivesTest, TourNotesFillThreeColumns) {
    cg_virtualhalvernShadow.value = 1;
    static std::vector<std::string> notes;
    notes.clear();
    for (int i = 0; i < 20; i++)
        notes.push_back("n" + std::to_string(i));
    // The pointers are taken in a second loop, after the vector has stopped growing. A push_back
    // that reallocates would move the strings and leave the pointers already stored in the table
    // dangling.
    for (int i = 0; i < 20; i++)
        Note(100 + i, notes[i].c_str());
    CG_DrawObjectives();
    struct Case { int line; float x, y; } cases[] = {
        { 0, 102, Y + 198 }, { 5, 102, Y + 198 + 70 }, { 6, 272, Y + 198 }, { 11, 272, Y + 198 + 70 },
        { 12, 442, Y + 198 }, { 17, 442, Y + 198 + 70 },
    };
    for (const Case &c : cases) {
        const screenDraw_t *d = screen.Text(notes[c.line]);
        ASSERT_NE(d, nullptr) << c.line;
        EXPECT_EQ(d->x, c.x) << c.line;
        EXPECT_EQ(d->y, c.y) << c.line;
    }
    EXPECT_EQ(screen.Text("n18"), nullptr) << "the columns hold eighteen lines";
}

TEST_F(ObjectivesTest, TourNotesFollowTheItemsFound) {
    cg_virtualhalvernShadow.value = 1;
    tacticalTexts[36] = "All found";
    tacticalTexts[47] = "Found %d of %d";
    struct Case {
        int found;   // of items 11 .. 18
        int item19, item20, item38Shown;
        int note36, note47;
        const char *shown;
        const char *why;
    } cases[] = {
        { 0, 0, 0, 0, 0, 0, nullptr, "nothing found: neither note" },
        { 3, 0, 0, 0, 0, 1, "Found 3 of 9", "some found: the count" },
        { 3, 0, 1, 0, 0, 0, nullptr, "item 20 done: no count" },
        { 5, 1, 0, 0, 0, 1, "Found 6 of 9", "item 19 counts one more" },
        { 8, 1, 0, 0, 1, 0, "All found", "all nine: the done note" },
        { 8, 1, 0, 1, 0, 0, nullptr, "unless item 38 is shown" },
        { 8, 1, 1, 0, 0, 0, nullptr, "item 20 done with 19: both off" },
    };
    // The flags are not reset between cases, so a row expecting 0 after one that set 1 shows that
    // drawing also switches a note off. The count fills the %d's of text 47: five of items 11 to
    // 18 plus item 19 gives 6 of 9.
    for (const Case &c : cases) {
        objectiveSlot_t *items = screenClients[0].extraObjectives;
        memset(screenClients[0].extraObjectives, 0, sizeof screenClients[0].extraObjectives);
        for (int i = 0; i < c.found; i++)
            items[11 + i].status = 1;
        items[19].status = c.item19;
        items[20].status = c.item20;
        items[38].display = c.item38Shown;
        screen.Forget();
        CG_DrawObjectives();
        EXPECT_EQ(tacticalFlags[36], c.note36) << c.why;
        EXPECT_EQ(tacticalFlags[47], c.note47) << c.why;
        if (c.shown) {
            EXPECT_NE(screen.Text(c.shown), nullptr) << c.why;
        }
    }
}

// The check for the dead comes before the notice is cleared: a screen that was not drawn must
// leave the notice up, since the player has not seen the change yet.
TEST_F(ObjectivesTest, NotDrawnForTheDeadAndClearsTheNotice) {
    objectivesChangedFlag = 1;
    cg.predictedPlayerState.pm_type = PM_DEAD;
    CG_DrawObjectives();
    EXPECT_TRUE(screen.draws.empty());
    EXPECT_EQ(objectivesChangedFlag, 1);
    cg.predictedPlayerState.pm_type = PM_NORMAL;
    CG_DrawObjectives();
    EXPECT_FALSE(screen.draws.empty());
    EXPECT_EQ(objectivesChangedFlag, 0) << "opening the screen clears the notice";
}

} // namespace
