// The closing credits: their pages on the UI clock, the fade of each page's texts, the music,
// and how they end, from the game or from the menus.
#include "tests/uimenus/menus_fixture.h"

namespace {

enum { K_F11 = 155 };

// Each test begins with one frame already drawn at 1000, so the credits start on a clock that is
// running. From there the tests move time by drawing frames, not by waiting.
class CreditsTest : public MenusTest {
protected:
    int now = 1000;
    void SetUp() override {
        MenusTest::SetUp();
        Start();
        Frame(now);
    }
    // A null argument leaves the command with its name alone. A failed assertion here returns from
    // Run, not from the test that called it.
    void Run(const char *argument) {
        fake.args = { "ui_closingcredits" };
        if (argument)
            fake.args.push_back(argument);
        ASSERT_EQ(UI_RunCommand(), 1);
    }
    // Draws frames up to and including one at exactly until, cutting the last step short. From
    // 7000 to 7001 with a step of 1000 that is a single frame, at 7001. If until is not ahead of
    // now, no frame is drawn.
    void RunTo(int until, int step = 1) {
        while (now < until) {
            now = std::min(until, now + step);
            Frame(now);
        }
    }
    // Compares whole commands, newline included, so a longer command that contains the text does
    // not count.
    int Count(const std::string &command) {
        int n = 0;
        for (const std::string &c : fake.commands)
            n += c == command;
        return n;
    }
};

} // namespace

TEST_F(CreditsTest, PagesFollowOneAnotherByTheirDurations) {
    menu_t below{};
    UI_PushMenu(&below);
    Run(nullptr);
    EXPECT_TRUE(fake.commands.empty()) << "from the menus the sounds go on";
    EXPECT_EQ(uis.versionHidden, 1);
    EXPECT_EQ(uis.cursorVisible, 0);
    int fullscreen = 0;
    UI_FullscreenState(nullptr, &fullscreen);
    EXPECT_EQ(fullscreen, 1) << "they cover the screen, so the host leaves them in place";
    const int start = now;
    // A page stays through its full duration and turns on the first frame past it, and the next
    // page counts from that frame. Each six-second page therefore adds 6001: 6001, 12002, 18003.
    // The row at 0 draws no frame and reads what Run itself set up.
    struct Step { int at; int page; const char *picture; std::vector<int> texts; const char *why; } steps[] = {
        { 0, 0, "menu/endcredits/kv_logo.tga", { 836, 837, 838 }, "the logo page" },
        { 6000, 0, "menu/endcredits/kv_logo.tga", { 836, 837, 838 }, "six seconds" },
        { 6001, 1, nullptr, { 839 }, "then the page without a picture" },
        { 12002, 2, "menu/bios/ventrel.tga", { 631, 829, 632 }, "the first portrait" },
        { 18003, 3, "menu/bios/oskaru.tga", { 633, 829, 634 }, "" },
    };
    for (const Step &s : steps) {
        RunTo(start + s.at, 1000);
        const creditsView_t v = UI_ClosingCreditsView();
        EXPECT_EQ(v.page, s.page) << s.why;
        EXPECT_STREQ(v.picture, s.picture) << s.why;
        EXPECT_EQ(std::vector<int>(v.texts, v.texts + v.textCount), s.texts) << s.why;
    }
    EXPECT_EQ(Count("music music/endcredits.mp3  music/briefing2.mp3\n"), 1) << "the music starts once, with page 1";

    // The rest, to the end: the text pages last ten seconds, the others six. Each page is held to
    // the millisecond of its end.
    int longPages = 0;
    // Page 3 began at 18003, the last row above. Page 66 is the last one, and after it the view
    // reports -1.
    for (int page = 3, pageStart = start + 18003; page < 67; page++) {
        ASSERT_EQ(UI_ClosingCreditsView().page, page);
        RunTo(pageStart + 6000, 1000);
        ASSERT_EQ(UI_ClosingCreditsView().page, page);
        RunTo(pageStart + 6001);
        // A page still showing at 6001 ms is a long one. Each is checked against the expected
        // ranges here, and the total after the loop proves that no page in those ranges was short.
        if (UI_ClosingCreditsView().page == page) {
            RunTo(pageStart + 10000, 1000);
            ASSERT_EQ(UI_ClosingCreditsView().page, page);
            RunTo(pageStart + 10001);
            longPages++;
            EXPECT_TRUE((page >= 18 && page <= 20) || page >= 38) << "page " << page << " lasts ten seconds";
        }
        pageStart = now;
    }
    EXPECT_EQ(UI_ClosingCreditsView().page, -1);
    EXPECT_EQ(longPages, 3 + 29) << "pages 18..20 and 38..66";
    EXPECT_EQ(uis.activemenu, &below) << "from the menus they pop back to the menu they covered";
    EXPECT_EQ(Count("disconnect\n"), 0);
    // Twenty seconds is longer than any page, so a timer left running would have fired by the end.
    RunTo(now + 20000, 100);
    EXPECT_EQ(uis.activemenu, &below) << "nothing more happens";
}

TEST_F(CreditsTest, EachPageAfterTheFirstFadesIn) {
    Run("0");
    const int start = now;
    // An alpha of 0 means no fade, which is full colour, while 0.01 is the faintest step of a
    // fade. At 350 ms the value is (350 - 300) / 200 = 0.25, and at 499 ms it is 199 / 200 =
    // 0.995.
    struct Step { int at; float alpha; const char *why; } steps[] = {
        { 10, 0, "page 0 at full colour at once" },
        { 6001, 0.01f, "a new page starts almost invisible" },
        { 6001 + 299, 0.01f, "for 300 ms" },
        { 6001 + 350, 0.25f, "then brightens" },
        { 6001 + 400, 0.5f, "linearly" },
        { 6001 + 499, 0.995f, "over 200 ms" },
        { 6001 + 500, 0, "and from 500 ms is at full colour" },
    };
    for (const Step &s : steps) {
        RunTo(start + s.at);
        EXPECT_NEAR(UI_ClosingCreditsView().alpha, s.alpha, 1e-4) << s.why;
        // This alpha is a global, so a value left set after the frame would reach drawing outside
        // the credits.
        EXPECT_EQ(uiGraphicsListAlpha, 0) << "the fade never outlives the credits' own drawing: " << s.why;
    }
    // Page 2 is now 100 ms old, still inside the 300 ms in which its texts are almost invisible.
    RunTo(start + 12002 + 100);
    EXPECT_STREQ(UI_ClosingCreditsView().picture, "menu/bios/ventrel.tga") << "the picture shows at once";
}

TEST_F(CreditsTest, FromTheGameTheyStopTheSoundsAndEndTheGame) {
    // Set before Run, because both tracks are requested by the command itself, before any frame of
    // the credits.
    fake.cvars["com_buildscript"] = "1";
    Run("1");
    EXPECT_EQ(fake.commands, (std::vector<std::string>{ "stopsound\n", "music music/endcredits.mp3\n",
                                                        "music music/briefing2.mp3\n" }))
        << "the sounds stop first; an automated build loads both tracks";
    // The 67 pages take about 530 seconds, 32 of them at ten seconds and 35 at six, and frames 50
    // ms apart add a little to each. The limit on now ends the loop if the credits never do.
    while (UI_ClosingCreditsView().page >= 0 && now < 1000000)
        RunTo(now + 50, 50);
    EXPECT_EQ(Count("disconnect\n"), 1);
    EXPECT_EQ(fake.commands.back(), "disconnect\n");
    RunTo(now + 30000, 100);
    EXPECT_EQ(Count("disconnect\n"), 1) << "the end is sent once";
}

TEST_F(CreditsTest, KeysEndThemEarlyOrTakeAScreenshot) {
    struct Case { const char *argument; int key; bool ends; const char *command; bool sound; const char *why; } cases[] = {
        { "0", K_SPACE, true, nullptr, true, "Space pops them from the menus, no disconnect" },
        { "0", K_ENTER, true, nullptr, true, "Enter" },
        { "0", K_ESCAPE, true, nullptr, true, "Escape" },
        { "0", K_MOUSE1, true, nullptr, true, "the mouse button" },
        { "1", K_SPACE, true, "disconnect\n", true, "from the game they end it" },
        { "0", K_F11, false, "screenshot\n", false, "F11 takes a screenshot, silently, and they go on" },
        { "0", 'a', false, nullptr, true, "another key only sounds" },
        { nullptr, K_SPACE, true, nullptr, true, "a missing argument counts as 0" },
    };
    for (const Case &c : cases) {
        // The F11 and 'a' cases leave the credits running, so each case first empties the menus.
        UI_CloseAllMenus();
        menu_t below{};
        UI_PushMenu(&below);
        Run(c.argument);
        Frame(++now);   // the menu's entry sound
        // Dropped after the entry frame, so that the counts below hold only what the key caused.
        fake.ClearRecords();
        Key(c.key);
        int outSounds = 0;
        for (auto [sfx, channel] : fake.sounds)
            outSounds += sfx == uis.outSound && channel == 8;
        EXPECT_EQ(outSounds > 0, c.sound) << c.why;
        Frame(++now);
        // From the game the end shows as a disconnect; from the menus it shows as the covered menu
        // being active again.
        const bool ended = c.argument && c.argument[0] == '1' ? Count("disconnect\n") == 1 : uis.activemenu == &below;
        EXPECT_EQ(ended, c.ends) << c.why;
        if (c.command) {
            EXPECT_EQ(Count(c.command), 1) << c.why;
        }
        if (!(c.argument && c.argument[0] == '1')) {
            EXPECT_EQ(Count("disconnect\n"), 0) << c.why;
        }
    }
    // Ending twice ends once.
    UI_CloseAllMenus();
    fake.ClearRecords();
    Run("1");
    // No frame runs between the two keys, so the second arrives while the first one's ending is
    // still fresh.
    Key(K_SPACE);
    Key(K_ENTER);
    EXPECT_EQ(Count("disconnect\n"), 1);
}

TEST_F(CreditsTest, StartedFromPlayTheFirstPageKeepsItsSixSeconds) {
    // The menus drew their last frame, then the game ran for a minute without them: their clock
    // stood still while the engine's ran on.
    fake.engineMsec = 50000;
    Frame(now);
    const int played = 60000;
    fake.engineMsec += played;
    Run("1");
    const int start = now + played;   // the host's clock at the credits' first frame
    struct Step { int at, page; const char *why; } steps[] = {
        { 16, 0, "the first frame shows the logo page" },
        { 6000, 0, "for six seconds" },
        { 6001, 1, "then the next page" },
    };
    // Both clocks advance together from here. Had the credits counted from the menus' last frame
    // at 1000, the frame at 61016 would find page 0 already 60016 ms old and turn it at once.
    for (const Step &s : steps) {
        fake.engineMsec = 50000 + played + s.at;
        Frame(start + s.at);
        EXPECT_EQ(UI_ClosingCreditsView().page, s.page) << s.why;
    }
}
