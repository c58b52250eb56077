// The analysis screen: when it shows, the statistics it reads, the build-up after a death with
// its clicks and the reason at the end, the panel shown at once, and what a restart resets.
#include "screens_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Drives the analysis screen through CG_DrawInterface and checks what the fake screen and host
// recorded. A test sets the inputs that decide whether the panel shows (pause, mode, death and
// overlay time), draws one or more frames at chosen times, and then looks up texts and numbers by
// their exact position. What a showing has read or built up persists between frames, so the order
// of draws, of CG_AnalysisUp_f and of resets matters. Apart from two slots set as formats, texts
// are expected to read as T and their slot number. The later tests cover drawing rows directly and
// filling numbers into texts.
class AnalysisTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        screen.texts[29] = "%d done, %d failed";
        screen.texts[30] = "%d:%02d:%02d";
    }
    void Die() {
        // The overlay time is put 1 ms into the past because the panel doesn't show yet at the
        // time itself.
        cg.predictedPlayerState.pm_type = PM_DEAD;
        cgOverlayTime = level.time - 1;
    }
    void Stats(int kills, int allies, int shots, int hits) {
        int *p = screenClients[0].ps.persistant;
        p[PERS_KILLS] = kills, p[PERS_CREW_DEATHS] = allies, p[PERS_SHOTS_FIRED] = shots, p[PERS_SHOTS_HIT] = hits;
    }
    int Draw(int time) {
        cg.time = time;
        // Earlier draws are dropped first, so the lookups below see the latest frame alone.
        screen.Forget();
        return CG_DrawInterface();
    }
    // The value of the number drawn at a place; -1 none.
    int NumberAt(float x, float y) const {
        for (const screenDraw_t &d : screen.Of("digits"))
            if (d.x == x && d.y == y)
                return d.value;
        return -1;
    }
    const screenDraw_t *TextAt(float x, float y) const {
        for (const screenDraw_t &d : screen.draws)
            if (d.what == "text" && d.x == x && d.y == y)
                return &d;
        return nullptr;
    }
    int Sounds(const char *name) const {
        int n = 0;
        // Adds 1 for each matching call. The calls of all frames drawn so far count, so a test can
        // check the total over a whole build-up.
        for (const fakeCgameCall &c : host.calls)
            n += c.call == CG_S_PLAY_SOUND && c.words[3] == host.HandleOf(name) && c.words[2] == 10;
        return n;
    }
};

TEST_F(AnalysisTest, WhenItShows) {
    // overlayOffset is added to level.time: -1 means the display time has just passed, 0 means it
    // is now. drawn is both the expected return value and whether anything at all was drawn.
    struct Case { int paused, mode, pmType, overlayOffset, drawn; const char *why; } cases[] = {
        { 0, 0, PM_NORMAL, -1, 0, "alive and not asked for" },
        { 0, 2, PM_NORMAL, 0, 1, "held \"+analysis\"" },
        { 0, 0, PM_DEAD, -1, 1, "dead once the display time has passed" },
        { 0, 0, PM_DEAD, 0, 0, "not at the display time itself" },
        { 1, 2, PM_DEAD, -1, 0, "never while paused" },
    };
    for (const Case &c : cases) {
        cl_paused.integer = c.paused;
        cgAnalysisMode = c.mode;
        cg.predictedPlayerState.pm_type = c.pmType;
        cgOverlayTime = level.time + c.overlayOffset;
        EXPECT_EQ(Draw(6000), c.drawn) << c.why;
        EXPECT_EQ(screen.draws.empty(), !c.drawn) << c.why;
    }
}

TEST_F(AnalysisTest, ShownAtOnceWithTheStatistics) {
    level.time = 3725000;
    Stats(7, 1, 200, 50);
    // Status 1 counts as done and 2 as failed. The gaps between 0, 3 and 9 show that the whole
    // list is scanned, not just its start.
    screenClients[0].objectives[0].status = 1;
    screenClients[0].objectives[3].status = 1;
    screenClients[0].objectives[9].status = 2;
    cgAnalysisMode = 2;
    ASSERT_EQ(Draw(6000), 1);
    EXPECT_EQ(NumberAt(320, 120), 7) << "kills";
    EXPECT_EQ(NumberAt(320, 140), 1) << "allies lost";
    EXPECT_EQ(NumberAt(320, 170), 200) << "shots fired";
    EXPECT_EQ(NumberAt(320, 190), 50) << "hits";
    EXPECT_EQ(NumberAt(320, 210), 25) << "accuracy";
    ASSERT_NE(TextAt(155, 240), nullptr);
    EXPECT_EQ(TextAt(155, 240)->text, "2 done, 1 failed");
    ASSERT_NE(TextAt(155, 270), nullptr);
    EXPECT_EQ(TextAt(155, 270)->text, "1:02:05") << "3 725 000 ms: 1 h 2 min 5 s";
    EXPECT_EQ(TextAt(155, 300), nullptr) << "the last label is hidden";
    EXPECT_EQ(TextAt(156, 320), nullptr) << "no reason while shown at once";
    EXPECT_EQ(TextAt(155, 120)->palette, 34);
    const screenDraw_t *title = TextAt(610, 72);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "T10");
    EXPECT_EQ(title->style, TS_BIG | TS_RIGHT);

    // Holding on shows the same panel; a new showing reads the numbers again, and with no shot
    // fired the accuracy keeps what it showed.
    Stats(9, 1, 0, 0);
    Draw(6016);
    EXPECT_EQ(NumberAt(320, 120), 7) << "the numbers are read on a showing's first frame only";
    // Releasing the key ends the showing; setting the mode again begins a new one, which reads the
    // statistics afresh. Without the release the panel would go on showing the old 7.
    CG_AnalysisUp_f();
    cgAnalysisMode = 2;
    Draw(7000);
    EXPECT_EQ(NumberAt(320, 120), 9);
    EXPECT_EQ(NumberAt(320, 210), 25) << "no shots: the accuracy keeps its value";
}

TEST_F(AnalysisTest, BuildUpAfterDeathEndsWithTheReason) {
    Die();
    // The reason is the number of a text slot, so slot 40 is expected on the screen as T40.
    missionFailReason = 40;
    const int start = 10000;
    int reasonAt = -1;
    std::vector<int> labelsShownAt;
    // Frames are 1 ms apart so that each step is seen on the very frame it happens. The loop stops
    // on the frame that shows the reason, and after 5 seconds at the latest.
    for (int t = start; t < start + 5000 && reasonAt < 0; t++) {
        ASSERT_EQ(Draw(t), 1);
        const screenDraw_t *reason = TextAt(156, 320);
        if (reason) {
            EXPECT_EQ(reason->text, "T40") << "the failure reason's own slot";
            reasonAt = t;
        }
        int labels = 0;
        for (int y : { 120, 140, 170, 190, 210, 240, 270, 300 })
            labels += TextAt(155, float(y)) != nullptr;
        // Entry n is the time at which label n + 1 first appeared. At most one entry is added per
        // frame.
        if (labelsShownAt.size() < size_t(labels))
            labelsShownAt.push_back(t);
    }
    // The bounds are 13900 and 13916. A step happens on the first frame after its interval has
    // fully passed, so with 1 ms frames 50 becomes 51 and 500 becomes 501.
    EXPECT_GE(reasonAt, start + 8 * 50 + 7 * 500) << "8 counting steps, then 7 lighting steps";
    EXPECT_LT(reasonAt, start + 8 * 51 + 7 * 501 + 1);
    EXPECT_EQ(Sounds("sound/interface/button4.wav"), 8);
    EXPECT_EQ(Sounds("sound/interface/button1.wav"), 7);
    ASSERT_EQ(labelsShownAt.size(), 8u);
    EXPECT_EQ(labelsShownAt[0], start) << "the first label at once";
    EXPECT_EQ(labelsShownAt[1], start + 51) << "then one every 50 ms";
    // The loop ended on the reason's frame, so the header and the closing line are checked to
    // arrive together with it.
    ASSERT_NE(TextAt(287, 301), nullptr);
    EXPECT_EQ(TextAt(287, 301)->text, "T20") << "the end header";
    ASSERT_NE(TextAt(170, 358), nullptr);
    EXPECT_EQ(TextAt(170, 358)->text, "T34") << "and the closing line";
}

TEST_F(AnalysisTest, WithoutAReasonOneRowIsPickedAtRandom) {
    Die();
    // The sixteen texts a pick may come from: slots 21 to 24 and 47 to 58.
    const std::vector<std::string> reasons = { "T21", "T22", "T23", "T24", "T47", "T48", "T49", "T50",
                                               "T51", "T52", "T53", "T54", "T55", "T56", "T57", "T58" };
    // The seed makes a run repeatable, but which row it picks depends on the C library's rand, so
    // the test accepts any of the sixteen.
    srand(7);
    // Five seconds is more than the build-up of about 3.9 seconds needs, so the last frame has the
    // finished panel.
    for (int t = 10000; t < 15000; t++)
        Draw(t);
    std::vector<std::string> shown;
    for (const screenDraw_t &d : screen.Of("text"))
        if (d.x == 156 && d.y == 320)
            shown.push_back(d.text);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(std::find(reasons.begin(), reasons.end(), shown[0]), reasons.end());
}

TEST_F(AnalysisTest, RestartsResetTheirPanel) {
    Stats(3, 0, 0, 0);
    cgAnalysisMode = 2;
    Draw(6000);
    EXPECT_EQ(NumberAt(320, 120), 3);
    Stats(4, 0, 0, 0);
    CG_AnalysisUp_f();
    cgAnalysisMode = 2;
    Draw(6100);
    EXPECT_EQ(NumberAt(320, 120), 4) << "\"-analysis\" restarts the standard panel";

    // With this set, the other panel is drawn, whose kills are at y 122 instead of 120. It has not
    // shown before, so it reads the current 4.
    cg_virtualhalvernShadow.value = 1;
    Draw(6200);
    EXPECT_EQ(NumberAt(320, 122), 4) << "the tour's panel, its first showing";
    Stats(5, 0, 0, 0);
    CG_AnalysisUp_f();
    cgAnalysisMode = 2;
    Draw(6300);
    EXPECT_EQ(NumberAt(320, 122), 4) << "\"-analysis\" leaves the tour's panel as it was";
    // The mode is still 2, so the next draw shows the panel again without a new key press, this
    // time with fresh numbers.
    CG_ResetScreenOverlays();
    Draw(6400);
    EXPECT_EQ(NumberAt(320, 122), 5) << "until the screen overlays are reset";
}

TEST_F(AnalysisTest, RowsDrawnInOrderUntilATextWithout) {
    screenRow_t rows[4] = {};
    rows[0].type = SCREEN_ROW_TEXT, rows[0].text = "first", rows[0].paletteRow = 8;
    // In a number row linkC is the value and linkB the count of digits.
    rows[1].type = SCREEN_ROW_NUMBER, rows[1].linkB = 3, rows[1].linkC = 42, rows[1].style = 2;
    // Drawing stops at this row. Row 3 has a valid slot but must not appear, which is why two
    // draws are expected from four rows.
    rows[2].type = SCREEN_ROW_TEXT;   // neither a text nor a slot
    rows[3].type = SCREEN_ROW_TEXT, rows[3].textSlot = 5;
    CG_DrawScreenRows(rows, 4);
    ASSERT_EQ(screen.draws.size(), 2u);
    EXPECT_EQ(screen.draws[0].text, "first");
    EXPECT_EQ(screen.draws[0].palette, 8);
    EXPECT_EQ(screen.draws[1].value, 42);
    EXPECT_EQ(screen.draws[1].digits, 3);
}

} // namespace

namespace {

// The texts of the data files are filled with numbers, never used as printf formats.
TEST(FormatIntegers, OnlyIntegerConversionsTakeValues) {
    struct Case { const char *format; const char *out; const char *why; } cases[] = {
        { "%d:%02d:%02d", "1:02:05", "the time line" },
        { "%i of %i", "1 of 2", "%i as well" },
        { "%-3d|%+d|% d", "1  |+2| 5", "flags and widths" },
        { "%s %n %x %d", "%s %n %x 1", "any other conversion stays as text and takes no value" },
        { "%d %d %d %d", "1 2 5 %d", "no more values than were given" },
        { "100%% %d%", "100% 1%", "a literal percent and one at the end" },
    };
    // Every case gets the same three values, used from the left. A conversion that is not filled
    // in uses none up: in the fourth case the 1 goes to the %d after %n and %x.
    const int values[3] = { 1, 2, 5 };
    for (const Case &c : cases) {
        char out[64];
        CG_FormatIntegers(out, sizeof out, c.format, values, 3);
        EXPECT_STREQ(out, c.out) << c.why;
    }
    // Room for three characters and the terminator: 125 just fits, 12345 loses its last two.
    char tiny[4];
    CG_FormatIntegers(tiny, sizeof tiny, "%d%d%d", values, 3);
    EXPECT_STREQ(tiny, "125");
    CG_FormatIntegers(tiny, sizeof tiny, "12345", values, 3);
    EXPECT_STREQ(tiny, "123") << "cut to the buffer";
}

} // namespace
