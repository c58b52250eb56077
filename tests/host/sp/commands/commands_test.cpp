// The host's commands without a level: the watchdog's frame counts, the loading screen's
// drawing, the names "save", "load" and "wipe" act on, and the refusal of names that are not plain.
#include "tests/host/sp/level/level_fixture.h"

#include <fstream>

using namespace levelfix;

namespace {

// The tests drive the host by hand, one command, redraw or watchdog field at a time, and read back
// printed text, connection state, drawing calls or files on disk. State left by one step carries
// into the next within a test, so the order of the calls is part of what is checked.
class HostCommands : public LevelTest {};

// Fields until the watchdog returned to the menu, or -1 within the limit.
int FieldsUntilMenu(int limit) {
    // The output is cleared before each call, so a match belongs to this very field and the result
    // counts from 1. The last field's text is left in place for the caller to check.
    for (int field = 1; field <= limit; field++) {
        ClearOutput();
        SP_Watchdog();
        if (Printed("RUZI: returned to SP main menu"))
            return field;
    }
    return -1;
}

TEST_F(HostCommands, WatchdogGivesUpOnAStalledLoadingScreen) {
    SP_BeginLoadingScreen("lvla");   // a start that never completes
    // The limit of 600 is passed at field 601, so a slow start has 600 whole fields to finish.
    EXPECT_EQ(FieldsUntilMenu(1000), 601);
    EXPECT_TRUE(Printed("SP-watchdog: loading screen stuck >601 frames -> recovering to main menu\n"));
    EXPECT_FALSE(SP_IsLoading());
    EXPECT_EQ(Key_GetInputFocus(), KEYCATCH_UI) << "the menu has the keys";

    // The count restarts and only runs while the flag is set.
    SP_BeginLoadingScreen("lvla");
    EXPECT_EQ(FieldsUntilMenu(300), -1);
    SP_EndLoadingScreen();
    // One field with the flag down lies between the two starts. Were the first 300 fields kept,
    // the second run would give up at its field 301, well within the 600 tried next.
    SP_Watchdog();
    SP_BeginLoadingScreen("lvla");
    EXPECT_EQ(FieldsUntilMenu(600), -1) << "a cleared flag restarted the count";
}

TEST_F(HostCommands, WatchdogIgnoresNestedRedraws) {
    // The client game redraws the loading screen from inside a field many times over.
    SP_EngineClient().updateScreen = [] {
        // 700 calls are more than the 601 that end a stalled start, so the loading flag would be
        // down afterwards if nested calls were counted.
        for (int i = 0; i < 700; i++)
            SP_Watchdog();
    };
    SP_BeginLoadingScreen("lvla");
    SP_RedrawLoadingScreen(0);
    EXPECT_TRUE(SP_IsLoading()) << Output();
    EXPECT_FALSE(SP_IsRedrawingLoading());
}

namespace {
// The drawing lambda captures nothing, so its count needs static storage. The value outlasts a
// step, which is why it is set back to 0 before a new count.
int &LoadingRedraws() {
    static int count;
    return count;
}
}   // namespace

TEST_F(HostCommands, LoadingStepsCloseTogetherAreDrawnOnceAWindow) {
    const auto previous = SP_EngineClient().updateScreen;
    // Each drawing takes 20 ms of the clock.
    SP_EngineClient().updateScreen = [] {
        LoadingRedraws()++;
        // Moving the clock during the drawing tells a window measured from its end apart from one
        // measured from its start: the first drawing ends at 20, so 69 is 49 ms later and passed
        // over, while 70 is 50 ms later and drawn.
        fakeNow += 20;
    };
    // Each row is one call, this many milliseconds after the start's first step: a step, or the
    // client game saying its steps are done.
    struct Case { int at, stepsDone; bool drawn; const char *why; } cases[] = {
        { 0,   0, true,  "the first step of a start is always drawn" },
        { 30,  0, false, "a step soon after it is passed over" },
        { 69,  0, false, "so is one just inside the window, which runs from the end of the drawing" },
        { 70,  0, true,  "the window has passed" },
        { 100, 0, false, "the window starts again from that drawing" },
        { 105, 1, true,  "once the steps are done, the last one passed over is drawn" },
        { 106, 1, false, "and not again" },
        { 140, 0, false, "that drawing opens a window of its own" },
        { 600, 0, true,  "a step after a long pause is drawn" },
        { 601, 1, false, "steps done right after a drawn step draw nothing more" },
    };
    SP_BeginLoadingScreen("lvla");
    const int start = fakeNow;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The clock is set from the start, not advanced, so a row may fall before the end of the
        // last drawing: the one at 105 ends at 125, and the row at 106 goes back 19 ms. It draws
        // nothing because no step is waiting.
        fakeNow = start + c.at;
        LoadingRedraws() = 0;
        SP_RedrawLoadingScreen(c.stepsDone);
        EXPECT_EQ(LoadingRedraws(), c.drawn ? 1 : 0);
    }

    LoadingRedraws() = 0;
    // This makes it 602 ms after the first start, while the drawing of row 600 ended at 620, so
    // the old start's window has not run out when the new start begins.
    fakeNow += 1;
    SP_BeginLoadingScreen("lvlb");
    SP_RedrawLoadingScreen(0);
    EXPECT_EQ(LoadingRedraws(), 1) << "the next start's first step is drawn at once";
    // The clock now stands far before the end of the last drawing. A plain difference would stay
    // negative for about a second, and the screen would stand still that long.
    fakeNow -= 1000;
    SP_RedrawLoadingScreen(0);
    EXPECT_EQ(LoadingRedraws(), 2) << "a clock set back does not hold the screen";
    fakeNow += 2000;
    SP_RedrawLoadingScreen(0);   // drawn
    SP_RedrawLoadingScreen(0);   // passed over
    SP_BeginLoadingScreen("lvlc");
    // Saying the steps are done draws a step that was passed over, as at 105 above. The count
    // stays at 3 because the waiting step belonged to lvlb.
    SP_RedrawLoadingScreen(1);
    EXPECT_EQ(LoadingRedraws(), 3) << "a new start forgets the step the last one passed over";

    LoadingRedraws() = 0;
    SP_EndLoadingScreen();
    SP_RedrawLoadingScreen(1);
    EXPECT_EQ(LoadingRedraws(), 0) << "without a start there is no loading screen to draw";
    SP_EngineClient().updateScreen = previous;
}

TEST_F(HostCommands, WatchdogRetriesAPendingReloadOnceThenGivesUp) {
    SP_SetClientConnectionState(CA_ACTIVE);   // active, but no game is up
    // A level name here is what makes the reload pending, and so gives the watchdog something to
    // retry.
    strcpy(g_transMap, "lvlb");
    int retries = 0, field = 1;
    for (; field <= 200; field++) {
        ClearOutput();
        SP_Watchdog();
        if (field == 1) {
            EXPECT_TRUE(Printed("SP-watchdog: CA_ACTIVE but SP cgame not up (g_spActive=0, loadPending=1) \xE2\x80\x94 watching\n"));
        }
        if (Cbuf_Pending()) {
            ++retries;
            EXPECT_EQ(field, 30) << "retried at the 30th field";
            // The queued retry is dropped, not run. Left in the buffer, it would be counted again
            // at field 31 and after.
            Cbuf_Clear();
        }
        if (Printed("RUZI: returned to SP main menu"))
            break;
    }
    EXPECT_EQ(retries, 1);
    // The break skips the increment, so this is the field of the return itself. Without a return
    // the loop would end with 201.
    EXPECT_EQ(field, 91);
    EXPECT_TRUE(Printed("SP-watchdog: SP load still not up after 91 frames -> recovering to main menu\n"));
    EXPECT_STREQ(g_transMap, "") << "the pending reload is dropped";
    EXPECT_EQ(SP_ClientConnectionState(), CA_DISCONNECTED);

    // Assigned directly, since a console line would be refused as read only. 200 fields are more
    // than twice the 91 that end a watched load.
    Cvar_Assign("sp_dropVX", "0");   // the stock route is not watched
    SP_SetClientConnectionState(CA_ACTIVE);
    EXPECT_EQ(FieldsUntilMenu(200), -1);
}

TEST_F(HostCommands, LoadingScreenDrawsTheLevelShotOrBlack) {
    static std::vector<std::string> drawn;
    drawn.clear();
    re.RE_RegisterShaderUnmipped = [](const char *name) {
        drawn.push_back(std::string("register ") + name);
        // Handle 0 stands for a missing image, which is what lvlb gets. The distinct numbers let
        // the expected lines tell which image was drawn.
        return std::string(name) == "levelshots/lvla.tga" ? 7 : std::string(name) == "levelShotDetail" ? 8 : 0;
    };
    re.RE_RegisterShaderMipped = [](const char *name) { return std::string(name) == "white" ? 3 : 0; };
    re.RE_QueueColor = [](const float *rgba) {
        // A null colour is logged as white. Otherwise red and alpha are kept, cut to whole
        // numbers, so "color 01" is no red at full alpha.
        drawn.push_back(rgba ? "color " + std::to_string(int(rgba[0])) + std::to_string(int(rgba[3])) : "color white");
    };
    re.RE_QueueStretchPic = [](float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader) {
        char text[160];
        snprintf(text, sizeof text, "pic %g %g %g %g %g %g %g %g %d", x, y, w, h, s1, t1, s2, t2, shader);
        drawn.push_back(text);
    };
    SP_EngineClient().videoSize = [](int *w, int *h) {
        *w = 800;
        *h = 600;
    };

    SP_BeginLoadingScreen("lvla");
    SP_DrawLoadingScreen();
    EXPECT_EQ(drawn, (std::vector<std::string>{ "register levelshots/lvla.tga", "color white",
                                                "pic 0 0 800 600 0 0 1 1 7", "register levelShotDetail",
                                                "pic 0 0 800 600 0 0 2.5 2 8" }));
    drawn.clear();
    SP_BeginLoadingScreen("lvlb");   // no level shot
    SP_DrawLoadingScreen();
    // Without a shot the detail image is not asked for. The white image is drawn in black over the
    // whole screen, and the colour is then put back so later pictures are not black too.
    EXPECT_EQ(drawn, (std::vector<std::string>{ "register levelshots/lvlb.tga", "color white", "color white",
                                                "color 01", "pic 0 0 800 600 0 0 0 0 3", "color white" }));
    SP_EndLoadingScreen();
}

TEST_F(HostCommands, SaveAndLoadNames) {
    struct Case { const char *argument, *save, *load; } cases[] = {
        { nullptr, "quik", "quik" },
        { "slot1*", "slot1", "slot1*" },
        { "*respawn", "*respawn", "auto" },
        { "*RESPAWN", "*RESPAWN", "auto" },
        { "*slot2", "*slot2", "slot2" },
        { "**x", "**x", "*x" },
    };
    // Saving drops a star at the end but keeps one in front. Loading does the reverse and takes
    // off one leading star, so "**x" becomes "*x"; "*respawn" in either case loads "auto".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument ? c.argument : "(none)");
        char name[64];
        SP_SaveCommandName(c.argument, name, sizeof name);
        EXPECT_STREQ(name, c.save);
        SP_LoadCommandName(c.argument, name, sizeof name);
        EXPECT_STREQ(name, c.load);
    }
    char name[64];
    SP_SaveCommandName(std::string(100, 'a').c_str(), name, sizeof name);
    // The 100 letters are cut to 63, which leaves room for the closing zero in the 64 bytes.
    EXPECT_EQ(strlen(name), 63u);
}

TEST_F(HostCommands, PlainNames) {
    struct Case { const char *name; bool plain; } cases[] = {
        { "ombrix1", true }, { "deck_2-b", true }, { "sub/dir/map", true },
        { "", false }, { "..", false }, { "a/../b", false }, { "a;quit", false }, { "a\"b", false },
        { "a\nmap b", false }, { "/abs", false }, { "a/", false }, { "a//b", false }, { "a b", false },
        { "c:\\x", false },
    };
    // A slash may join parts of a name but not begin it, end it or stand doubled. Quotes,
    // semicolons and newlines are refused because they could end the argument and start another
    // command.
    for (const Case &c : cases)
        EXPECT_EQ(SP_IsPlainName(c.name), c.plain) << c.name;
}

TEST_F(HostCommands, WipeRemovesOnlyPlainNamedSaves) {
    const std::string saves = DataRoot() + "/home/baseKV/saves";
    std::filesystem::create_directories(saves);
    std::ofstream(saves + "/slot1.sav") << "x";
    std::ofstream(saves + "/auto.sav") << "x";

    RunText("wipe\n");
    EXPECT_TRUE(Printed("USAGE: wipe <name>\n"));
    RunText("wipe AUTO\n");
    EXPECT_TRUE(Printed("^1Can't wipe 'auto' or 'exitlumidrome'\n"));
    // The file is checked as well as the message, since a refusal printed after the removal would
    // still pass the first check.
    RunText("wipe \"../baseKV/saves/slot1\"\n");
    EXPECT_TRUE(Printed("refused the name"));
    EXPECT_TRUE(std::filesystem::exists(saves + "/slot1.sav"));
    RunText("wipe slot1\n");
    EXPECT_TRUE(Printed("wiped saves/slot1.sav\n"));
    EXPECT_FALSE(std::filesystem::exists(saves + "/slot1.sav"));
    EXPECT_TRUE(std::filesystem::exists(saves + "/auto.sav"));

    ClearOutput();
    // The quotes keep the semicolon inside the argument, so the name check gets to see it.
    RunText("save \"a;quit\"\nload \"x\\\"y\"\nload \"../x\"\n");
    EXPECT_TRUE(Printed("^3save: refused the name"));
    EXPECT_TRUE(Printed("^3load: refused the name"));
}

TEST_F(HostCommands, KvsptransWithNothingPendingAndNoLevelGoesToTheMenu) {
    RunText("kvsptrans\n");
    EXPECT_TRUE(Printed("RUZI: SP_FinishTransition did not complete -> not activating; returning to menu\n"));
    EXPECT_TRUE(Printed("RUZI: returned to SP main menu"));
}

// A console line no command or cvar of the engine knows is the game's while a level runs: the
// game's developer commands ("entitylist", "npc", ...) are reached that way.
TEST_F(HostCommands, UnknownLinesGoToTheGameOnlyWhileALevelRuns) {
    struct Case {
        bool level;
        const char *line, *printed, *absent;
        const char *why;
    } cases[] = {
        { false, "rec_answer a b\n", "Unknown command \"rec_answer\"", "rec: ServerConsoleCommand", "no level: unknown" },
        { true, "rec_answer a b\n", "rec: ServerConsoleCommand a b\n", "Unknown command", "the game answers it" },
        { true, "REC_ANSWER c d\n", "Unknown command \"REC_ANSWER\"", "rec: ServerConsoleCommand",
          "the game compares its own words" },
        { true, "nothing_at_all\n", "Unknown command \"nothing_at_all\"", "rec: ServerConsoleCommand",
          "a line the game declines is still unknown" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.level)
            StartLevel("lvla");
        else
            SP_ReturnToMenu();
        // Cleared after the level starts or ends, so that only the answer to the line itself is
        // searched.
        ClearOutput();
        RunText(c.line);
        EXPECT_TRUE(Printed(c.printed)) << Output();
        EXPECT_FALSE(Printed(c.absent)) << Output();
    }
}

// sp_dropVX 0 would send every level through the stock server's "spmap", which does not exist
// here: the player cannot choose it, whichever way the setting is asked for.
TEST_F(HostCommands, TheStockLevelRouteCannotBeChosen) {
    for (const char *line : { "sp_dropVX 0\n", "set sp_dropVX 0\n", "seta sp_dropVX 0\n" }) {
        SCOPED_TRACE(line);
        ClearOutput();
        RunText(line);
        EXPECT_EQ(Cvar_IntValue("sp_dropVX"), 1);
        EXPECT_TRUE(Printed("sp_dropVX is read only.")) << Output();
    }
    ClearOutput();
    // The level must still start by the host's own route, with the setting left at 1 by the
    // refused lines.
    RunText("map lvla\n");
    EXPECT_FALSE(Printed("spmap lvla")) << "no command that does not exist is queued";
    EXPECT_FALSE(Printed("Unknown command"));
    EXPECT_TRUE(g_spActive);
}

} // namespace
