// The crew biographies: tabs, crew pages typed in record by record on the UI clock, the player
// character's page and the word wrap of the descriptions.
#include "tests/uimenus/menus_fixture.h"

namespace {

class BiographiesTest : public MenusTest {
protected:
    // The test's own clock in milliseconds. It only moves forward, also across menus opened and
    // closed within one test.
    int now = 1000;
    void SetUp() override {
        MenusTest::SetUp();
        Start();
        // One frame is run before any menu opens, so the UI clock already stands at the test's
        // time when a page takes its start time.
        Frame(now);
    }
    void Open() {
        UI_CrewBiosMenu();
        // The sounds and prints of the opening are dropped, so later counts cover only what the
        // test does itself.
        fake.ClearRecords();
    }
    // One frame is run for each millisecond, so a record that is due at 15 ms can be checked at 14
    // and at 15.
    void RunTo(int until) {
        while (now < until)
            Frame(++now);
    }
    std::vector<int> Texts() {
        const crewBiosView_t v = UI_CrewBiosView();
        return std::vector<int>(v.texts, v.texts + v.textCount);
    }
    int VoiceSounds() {
        int n = 0;
        // Voice clips are told apart by channel 11 alone, whatever the clip, while Clicks needs
        // both the typing sound and channel 10.
        for (auto [sfx, channel] : fake.sounds)
            n += channel == 11;
        return n;
    }
    int Clicks() {
        int n = 0;
        for (auto [sfx, channel] : fake.sounds)
            n += sfx == fake.Sound("sound/interface/button7.wav") && channel == 10;
        return n;
    }
    std::vector<int> Range(int first, int last) {
        std::vector<int> ids;
        for (int i = first; i <= last; i++)
            ids.push_back(i);
        return ids;
    }
    // Measures a line one character at a time, with one unit of spacing after each, the last
    // included. The result can be compared with the 360 units a description line may take.
    static int LineWidth(const char *line) {
        int w = 0;
        for (const char *p = line; *p; p++) {
            const char one[2] = { *p, 0 };
            w += UI_TextWidth(one, TS_TINYFONT) + 1;
        }
        return w;
    }
};

} // namespace

TEST_F(BiographiesTest, EachOpeningStartsOnTheFirstTabWithItsEmblem) {
    Open();
    crewBiosView_t v = UI_CrewBiosView();
    EXPECT_EQ(v.page, 924);
    EXPECT_STREQ(v.picture, "menu/suit/orbisal.tga");
    EXPECT_EQ(Texts(), std::vector<int>{ 12 });
    // The 27 items are 23 crew entries, ids 900 to 922, three tabs and the back button. Entries of
    // the other groups are hidden but still belong to the menu.
    EXPECT_EQ(ActiveItemCount(), 27);
    EXPECT_EQ(uis.activemenu->titleId, 11);
    EXPECT_NE(ItemById(500)->flags & MIF_GRAYED, 0u) << "the current tab is grey";
    for (int id = 900; id <= 922; id++)
        EXPECT_EQ((ItemById(id)->flags & MIF_HIDDEN) != 0, id > 908) << "only the first group's crew, " << id;
    RunTo(now + 100);
    v = UI_CrewBiosView();
    EXPECT_FALSE(v.typing) << "a group page ends after its heading";
    EXPECT_EQ(v.linesShown, 0) << "its description is not shown";
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(BiographiesTest, ACrewPageIsTypedInRecordByRecord) {
    Open();
    Activate(900);
    EXPECT_EQ(VoiceSounds(), 1);
    EXPECT_EQ(fake.sounds.back().first, fake.Sound("sound/voice/computer/misc/ventrel.mp3"));
    // The portrait and the name at once, then a record every 15 ms: six details, then the
    // twelve description lines.
    struct Step { int after; int details; int lines; bool typing; } steps[] = {
        { 0, 0, 0, true }, { 14, 0, 0, true }, { 15, 1, 0, true }, { 30, 2, 0, true },
        { 90, 6, 0, true }, { 105, 6, 1, true }, { 270, 6, 12, true }, { 285, 6, 12, false },
    };
    const int start = now;
    for (const Step &s : steps) {
        RunTo(start + s.after);
        const crewBiosView_t v = UI_CrewBiosView();
        EXPECT_STREQ(v.picture, "menu/bios/ventrel.tga");
        // Text 16 is the name, which is there from the start; the details are the six ids after
        // it.
        std::vector<int> expected{ 16 };
        for (int d = 0; d < s.details; d++)
            expected.push_back(17 + d);
        EXPECT_EQ(Texts(), expected) << s.after << " ms in";
        EXPECT_EQ(v.linesShown, s.lines) << s.after << " ms in";
        EXPECT_EQ(v.typing, s.typing) << s.after << " ms in";
    }
    // Six details and twelve lines make 18. The name appears at once and does not click.
    EXPECT_EQ(Clicks(), 18) << "a click for each typed record";
}

TEST_F(BiographiesTest, ChoosingTheShownMemberReplaysTheVoiceOnly) {
    Open();
    Activate(903);
    // After 45 ms three details are typed, so a restarted page would be noticed by its shorter
    // list.
    RunTo(now + 45);
    const std::vector<int> typed = Texts();
    Activate(903);
    EXPECT_EQ(VoiceSounds(), 2) << "the voice clip plays again";
    EXPECT_EQ(Texts(), typed) << "but the page is not restarted";
    Activate(901);
    // A member uses eight ids: the name, six details and the description. Member 900 has 16 to 23,
    // so member 901 begins at 24.
    EXPECT_EQ(Texts(), std::vector<int>{ 24 }) << "another member's page starts over";
    EXPECT_STREQ(UI_CrewBiosView().picture, "menu/bios/oskaru.tga");
}

TEST_F(BiographiesTest, ThePlayerPageFollowsTheCharacter) {
    // An empty cvar counts as male, and "FEMALE" matches in any letter case. The description
    // follows the name and the six details, so it is first + 7.
    struct Case { const char *sex; const char *portrait; int first, description; } cases[] = {
        { "male", "menu/bios/vessik.tga", 89, 96 },
        { "FEMALE", "menu/bios/vessik_female.tga", 811, 818 },
        { "", "menu/bios/vessik.tga", 89, 96 },
    };
    SetNormalTexts({ { 96, "HIS STORY" }, { 818, "HER STORY" } });
    // The texts are read at start, so changed ones need a new UI_Init, followed by a frame to set
    // the clock again.
    UI_Init(UI_API_VERSION, &fake.table);
    Frame(now);
    for (const Case &c : cases) {
        fake.cvars["sex"] = c.sex;
        UI_CloseAllMenus();
        Open();
        // The player's entry, 910, is in the second group, so its tab has to be chosen before the
        // entry is shown.
        Activate(501);
        Activate(910);
        // A page takes 285 ms to type, so after 400 ms all seven texts are present.
        RunTo(now + 400);
        const crewBiosView_t v = UI_CrewBiosView();
        EXPECT_STREQ(v.picture, c.portrait) << "sex '" << c.sex << "'";
        EXPECT_EQ(Texts(), Range(c.first, c.first + 6)) << "sex '" << c.sex << "'";
        EXPECT_STREQ(v.lines[0], c.description == 96 ? "HIS STORY" : "HER STORY");
    }
}

TEST_F(BiographiesTest, TabsShowTheirGroupAndCanBeChosenAgain) {
    Open();
    // Tab 502 is visited twice, and 500 is chosen after leaving it. A tab that stayed grey once it
    // had been used would fail here.
    struct Step { int tab; int page; int firstShown, lastShown; const char *emblem; } steps[] = {
        { 502, 926, 916, 922, "menu/common/dravlogo.tga" },
        { 500, 924, 900, 908, "menu/suit/orbisal.tga" },
        { 502, 926, 916, 922, "menu/common/dravlogo.tga" },
        { 501, 925, 909, 915, "menu/common/dravlogo.tga" },
    };
    for (const Step &s : steps) {
        menuItem_t *tab = ItemById(s.tab);
        ASSERT_EQ(tab->flags & MIF_GRAYED, 0u) << "tab " << s.tab << " can be chosen";
        Activate(s.tab);
        const crewBiosView_t v = UI_CrewBiosView();
        EXPECT_EQ(v.page, s.page);
        EXPECT_STREQ(v.picture, s.emblem);
        EXPECT_EQ(v.textCount, 1) << "the group heading alone";
        for (int t = 500; t <= 502; t++) {
            EXPECT_EQ((ItemById(t)->flags & MIF_GRAYED) != 0, t == s.tab) << "tab " << t;
            // The text colour is part of the bitmap item, not of the common item that ItemById
            // returns, hence the cast. It must change together with the grey flag.
            EXPECT_EQ(reinterpret_cast<menuBitmap_t *>(ItemById(t))->textColor, t == s.tab ? CT_WHITE : CT_BLACK);
        }
        for (int id = 900; id <= 922; id++)
            EXPECT_EQ((ItemById(id)->flags & MIF_HIDDEN) == 0, id >= s.firstShown && id <= s.lastShown) << id;
    }
    Activate(100);
    EXPECT_EQ(uis.menusp, 0) << "back leaves";
}

TEST_F(BiographiesTest, DescriptionsWrapWithinTheirLinesAndBuffers) {
    const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho ";
    std::string many;
    for (int i = 0; i < 20; i++)
        many += words;
    // wholeWords is false for the rows whose text has to be broken inside a run of characters,
    // because the blank check below cannot hold there.
    struct Case { std::string text; bool wholeWords; const char *why; } cases[] = {
        { words + words, true, "ordinary words break at blanks" },
        { many, true, "more than twelve lines: the rest is left out" },
        { std::string(700, 'w') + " tail", false, "a word wider than a line is broken at the edge" },
        { std::string(3000, '~'), false, "characters without a glyph take no room, yet a line keeps within its buffer" },
        { "  " + words, true, "leading blanks" },
    };
    for (const Case &c : cases) {
        SetNormalTexts({ { 23, c.text } });
        // The generated fonts leave out the glyph of "~", so the width of such a run does not
        // limit its line and the buffer size has to.
        fake.files["ext_data/fonts.dat"] = FakeFontsFile("~");
        UI_Init(UI_API_VERSION, &fake.table);
        Frame(now);
        Open();
        Activate(900);
        // No time has passed since the choice: the description is wrapped in full when the page
        // opens, and typing only decides how many of the lines are shown.
        const crewBiosView_t v = UI_CrewBiosView();
        size_t total = 0;
        for (int k = 0; k < 12; k++) {
            const size_t length = strlen(v.lines[k]);
            total += length;
            EXPECT_LT(length, 512u) << c.why << ", line " << k;
            EXPECT_LE(LineWidth(v.lines[k]), 360) << c.why << ", line " << k;
            // The twelfth line is left out of the check because the rest of a long text is cut off
            // there, possibly within a word.
            if (k < 11 && length && c.wholeWords) {
                // Whole words: the line begins the text or follows a blank, and ends at one.
                const std::string line = v.lines[k];
                const size_t at = c.text.find(line);
                const size_t end = at + line.size();
                EXPECT_TRUE(at != std::string::npos && (at == 0 || c.text[at - 1] == ' ') &&
                            (end == c.text.size() || c.text[end] == ' ' || line.back() == ' '))
                    << c.why << ": line " << k << " [" << line << "]";
            }
        }
        EXPECT_GT(total, 0u) << c.why;
        UI_CloseAllMenus();
    }
    // The ordinary text loses nothing but the blanks it broke at.
    const std::string text = (words + words).substr(0, words.size() * 2 - 1);
    SetNormalTexts({ { 23, text } });
    UI_Init(UI_API_VERSION, &fake.table);
    Frame(now);
    Open();
    Activate(900);
    const crewBiosView_t v = UI_CrewBiosView();
    std::string joined;
    for (const char *line : v.lines)
        if (*line)
            joined += std::string(line) + " ";
    EXPECT_EQ(joined, text + " ");
}
