// The client frame's recovery from a lost GPU device, the video restart, the screen's bands and
// the console's layout, on a recording renderer.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd.h"
#include "host/client/cl_console.h"
#include "host/client/cl_demo.h"
#include "host/client/cl_main.h"
#include "host/client/cl_scrn.h"
#include "host/client/sp_flex.h"
#include "host/sp/sp_game.h"
#include "host/client/sp_render.h"
#include "host/client/sp_uihost_hooks.h"
#include "tests/support/fake_renderer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The device the fake renderer "loses", and what its report says.
int deviceLost;
// These three stand in for the renderer's side of the link. A test raises deviceLost, the client
// frame sees it through the query and lowers it again through the clear call, so a flag back at 0
// shows that the recovery cleared it.
int FakeQueryLost() { return deviceLost; }
void FakeClearLost() { deviceLost = 0; }
int FakeReport(char *buffer, int size) {
    return snprintf(buffer, size_t(size), "GPU            : fake\n");
}

int autoLoads;
// Takes the place of the load command and counts only "load auto", the line a device loss queues
// during play.
void CountLoad_f() {
    if (std::string(Cmd_Arg(1)) == "auto")
        ++autoLoads;
}

std::string home;

// Brings the engine up once per process; tests that need it call this first, and later calls
// return at once. The engine's state, cvars included, therefore carries over, so what one test
// sets is still set in the next unless it is put back.
void StartEngineOnce() {
    static bool started;
    if (started)
        return;
    started = true;
    home = (std::filesystem::temp_directory_path() / ("kv-client-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(home + "/baseKV");
    Cbuf_Init();
    Cmd_Init();
    Cvar_Init();
    Key_Init();
    // Both paths must point at the temporary folder before the file system starts, since it reads
    // them then, and files such as the crash log and the demos are written below the home path.
    Cvar_Assign("fs_basepath", home.c_str());
    Cvar_Assign("fs_homepath", home.c_str());
    FS_InitFilesystem();
    CL_RendererLink() = clRendererLink_t{ nullptr, FakeQueryLost, FakeClearLost, FakeReport };
    clMenuLink() = clMenuLink_t{};
    CL_Startup();   // the console takes the printed text from here on
    // Done after CL_Startup, so that this handler is the one left registered for load.
    Cmd_DeleteCommand("load");
    Cmd_AddCommand("load", CountLoad_f);
    // Runs at exit; home was constructed before this registration and is therefore destroyed after
    // the handler, so the path is still valid there. The error code keeps a failed removal from
    // throwing.
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    });
}

// The console lines printed since the mark.
std::string PrintedSince(int mark) {
    std::string text;
    for (int i = mark; i < Con_LineCount(); i++)
        text += std::string(Con_Line(i)) + "\n";
    return text;
}

int Count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ClientFrame : public ::testing::Test {
protected:
    // Some tests call this again for each case of a table to return to a known state. The recorded
    // renderer calls are not cleared here, so a test that counts them over several cases clears
    // them on its own.
    void SetUp() override {
        StartEngineOnce();
        re = fake.exports;
        deviceLost = 0;
        deviceLossAttempts = deviceLossGoodFrames = deviceLossRecovering = 0;
        g_spActive = 0;
        autoLoads = 0;
        cls.state = CA_DISCONNECTED;
        Cvar_Assign("sp_dropVX", "0");
    }
    void TearDown() override {
        g_spActive = 0;
        re = render_export_t{};
        // The stock sound and video restarts start the real mixer and SDL's audio device; a later
        // test (or a child forked from this process) must not find them running without their thread.
        S_Shutdown();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        cls.soundStarted = 0;
    }
    // One client frame; a drop error ends it as the engine frame would.
    std::string Frame() {
        // An empty string means the frame ran to its end; otherwise the result is the drop error's
        // text, which a test can compare.
        try {
            CL_RunFrame(16);
        } catch (const comError_t &error) {
            return error.what();
        }
        return "";
    }
    void RunGoodFrames(int n) {
        for (int i = 0; i < n; i++)
            Frame();
    }
    int CallCount(const std::string &call) {
        int n = 0;
        for (const std::string &c : fake.calls)
            n += c == call;
        return n;
    }
    FakeRenderer fake;
};

TEST_F(ClientFrame, ALossRecreatesTheDeviceOnceWithOneDiagnostic) {
    struct Case { int spActive, autoLoads; const char *why; } cases[] = {
        { 0, 0, "in the main menu there is no level to bring back" },
        { 1, 1, "during play the level-entry autosave is queued exactly once" },
    };
    for (const Case &c : cases) {
        SetUp();
        g_spActive = c.spActive;
        const int mark = Con_LineCount();
        deviceLost = 1;
        EXPECT_EQ(Frame(), "") << c.why;
        EXPECT_EQ(deviceLost, 0) << "the flag is cleared after the restart";
        EXPECT_EQ(CallCount("RE_Shutdown(1)"), 1) << c.why;
        EXPECT_EQ(CallCount("RE_StartRegistration()"), 1) << c.why;
        EXPECT_EQ(CallCount("RE_BeginFrame(0)"), 0) << "a recovery frame runs no other step";
        EXPECT_EQ(Count(PrintedSince(mark), "GPU device lost -- recreating Vulkan device (attempt 1/3)..."), 1);
        EXPECT_EQ(Count(PrintedSince(mark), "GPU device lost"), 1) << "one diagnostic per loss";
        // The reload is only queued by the frame, so autoLoads stays 0 until the command buffer is
        // executed here.
        Cbuf_Execute();
        EXPECT_EQ(autoLoads, c.autoLoads) << c.why;
        EXPECT_EQ(deviceLossAttempts, 1);
        EXPECT_EQ(deviceLossRecovering, 0);
        // The fake's list lasts through both cases; without this the second would count the first
        // one's restart too.
        fake.calls.clear();
    }
}

TEST_F(ClientFrame, NinetyGoodFramesForgetAnEarlierLoss) {
    // The two cases stand on both sides of the limit: 89 good frames leave the next loss as the
    // second of three, and the 90th resets the count, so the next loss is the first again.
    struct Case { int goodFrames; const char *secondMessage; const char *why; } cases[] = {
        { 89, "(attempt 2/3)", "89 good frames still count the losses as consecutive" },
        { 90, "(attempt 1/3)", "after 90 good frames the earlier loss is forgotten" },
    };
    for (const Case &c : cases) {
        SetUp();
        deviceLost = 1;
        Frame();
        RunGoodFrames(c.goodFrames);
        const int mark = Con_LineCount();
        deviceLost = 1;
        Frame();
        EXPECT_EQ(Count(PrintedSince(mark), c.secondMessage), 1) << c.why;
    }
}

// Three losses with no good frame between them. The first two recover and queue an autosave load;
// the third also recreates the device, then gives up with a drop error and sets the counters back
// to zero, so a later loss would start at attempt 1.
TEST_F(ClientFrame, TheThirdLossWritesTheCrashLogAndDropsToTheMenu) {
    g_spActive = 1;
    const std::string logPath = home + "/baseKV/halvern-gpucrash.txt";
    std::filesystem::remove(logPath);
    deviceLost = 1;
    Frame();
    deviceLost = 1;
    Frame();
    const int mark = Con_LineCount();
    deviceLost = 1;
    const std::string dropped = Frame();

    EXPECT_NE(PrintedSince(mark).find("(attempt 3/3)"), std::string::npos) << "the message comes first";
    EXPECT_EQ(dropped, "The GPU was lost repeatedly on this level, so the game returned to the main menu instead "
                       "of freezing.\n\nA crash log was saved to:\n" + home + "/baseKV/halvern-gpucrash.txt");
    EXPECT_EQ(deviceLossAttempts, 0);
    EXPECT_EQ(deviceLossGoodFrames, 0);
    EXPECT_EQ(deviceLossRecovering, 0);
    EXPECT_EQ(CallCount("RE_Shutdown(1)"), 3) << "the device is recreated once more";
    Cbuf_Execute();
    EXPECT_EQ(autoLoads, 2) << "the third loss reloads nothing";

    // Opened in binary so the text is compared byte for byte, without newline translation; a stray
    // NUL at the end would make it differ.
    std::ifstream log(logPath, std::ios::binary);
    ASSERT_TRUE(log) << "the crash log is in the home path's game folder";
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str(),
              "HalvernSP -- GPU device-loss crash log\n======================================\n"
              "map            : (none)\ngave up after  : 3 consecutive device losses (no recovery)\n\n"
              "GPU            : fake\n"
              "\nPlease send this file to the developer so the GPU can be supported.\n")
        << "the host leaves the map record empty; no terminating NUL is written";
}

TEST_F(ClientFrame, CrashLogPiecesAreBoundedByTheBuffer) {
    // The heading takes 39 characters with its newline, and the rule below it runs past 64, so the
    // text has to be cut within its second line. The returned length must count what was kept, not
    // what was wanted, and stay below the buffer's size.
    char small[64];
    const int length = CL_FormatGpuCrashLog(small, sizeof small);
    EXPECT_LT(length, int(sizeof small)) << "each piece is cut to the room left";
}

TEST_F(ClientFrame, AStoppedClientRunsNothing) {
    // With cl_running at 0 the raised flag is neither acted on nor counted. The cvar is put back
    // at the end because later tests need a running client.
    Cvar_SetChecked("cl_running", "0", qtrue);
    deviceLost = 1;
    Frame();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(deviceLossAttempts, 0);
    Cvar_SetChecked("cl_running", "1", qtrue);
}

TEST_F(ClientFrame, VideoRestartIsDeferredOnlyDuringPlayWithDropVX) {
    struct Case { const char *command; int spActive; const char *dropVX; bool deferred; const char *why; } cases[] = {
        { "vid_restart", 1, "1", true, "during play with sp_dropVX set the restart waits for the next map" },
        { "vid_restart", 1, "0", false, "with sp_dropVX 0 the stock restart runs" },
        { "vid_restart", 0, "1", false, "in the main menu it restarts" },
        { "snd_restart", 1, "1", true, "the sound restart is deferred the same way and leaves the sound on" },
        { "snd_restart", 0, "0", false, "outside play the sound restart restarts the video too" },
    };
    for (const Case &c : cases) {
        SetUp();
        g_spActive = c.spActive;
        Cvar_Assign("sp_dropVX", c.dropVX);
        cls.soundStarted = 1;
        fake.calls.clear();
        const int mark = Con_LineCount();
        try {
            Cmd_ExecuteString(c.command);
        } catch (const comError_t &) {
            // the stock path starts the menus again, and this program has none
        }
        // The same words are printed for both commands, so a deferred snd_restart is also found by
        // "vid_restart deferred".
        EXPECT_EQ(Count(PrintedSince(mark), "vid_restart deferred"), c.deferred ? 1 : 0) << c.why;
        EXPECT_EQ(CallCount("RE_Shutdown(1)"), c.deferred ? 0 : 1) << c.why;
        if (c.deferred) {
            EXPECT_EQ(cls.soundStarted, 1) << c.why;
        }
    }
}

std::vector<std::string> userinfoSent;
void RecordUserinfo(const char *command) { userinfoSent.push_back(command); }

TEST_F(ClientFrame, ThePlayersInfoIsSentOncePerChangeWhileConnected) {
    userinfoSent.clear();
    // The sink is swapped for a recorder and put back at the end, since it is shared by the whole
    // process.
    const clUserinfoSink_t saved = CL_UserinfoSink();
    CL_UserinfoSink() = RecordUserinfo;
    Cvar_SetChecked("name", "Before", qtrue);
    // This frame takes note of the change while disconnected, and the info is not sent later for
    // it: the first connected frame below sends nothing.
    Frame();
    Cvar_SetChecked("name", "WhileAway", qtrue);
    Frame();
    EXPECT_TRUE(userinfoSent.empty()) << "the connection carries what changed before it";

    cls.state = CA_ACTIVE;
    Frame();
    EXPECT_TRUE(userinfoSent.empty());
    Cvar_SetChecked("sensitivity", "7", qtrue);
    Frame();
    EXPECT_TRUE(userinfoSent.empty()) << "a cvar outside the player's info is not sent";
    Cvar_SetChecked("name", "Renamed", qtrue);
    Frame();
    Frame();
    ASSERT_EQ(userinfoSent.size(), 1u);
    // rfind limited to position 0 tests for a prefix, so the command must begin with userinfo and
    // an opening quote.
    EXPECT_EQ(userinfoSent[0].rfind("userinfo \"", 0), 0u) << userinfoSent[0];
    EXPECT_NE(userinfoSent[0].find("\\name\\Renamed"), std::string::npos) << userinfoSent[0];
    EXPECT_EQ(userinfoSent[0].back(), '"');
    CL_UserinfoSink() = saved;
    cls.state = CA_DISCONNECTED;
}

TEST_F(ClientFrame, TheRenderersCvarDescriptionsReachTheConsole) {
    render_import_t imports{};
    CL_FillRenderImports(&imports);
    ASSERT_NE(imports.CvarDescribe, nullptr);
    cvar_t *var = imports.Cvar_Get("test_renderer_described", "0", 0);
    imports.CvarDescribe(var, "Draws the test.");
    EXPECT_STREQ(Cvar_Description(var), "Draws the test.");
}

TEST(AutoRecordDemo, TheNameJoinsTimeServerAndMap) {
    // A map path loses its folder and its .bsp ending, and the colon before a port becomes a dot,
    // so that the three parts join into one plain file name.
    struct Case { const char *server, *map, *expected; } cases[] = {
        { "localhost", "maps/kv_dock.bsp", "20261219191500-localhost-kv_dock" },
        { "192.168.0.4:27960", "maps/kv_dock.bsp", "20261219191500-192.168.0.4.27960-kv_dock" },
        { "localhost", "kv_yard", "20261219191500-localhost-kv_yard" },
    };
    for (const Case &c : cases) {
        char name[MAX_QPATH];
        CL_AutoRecordDemoName("20261219191500", c.server, c.map, name, sizeof name);
        EXPECT_STREQ(name, c.expected);
    }
}

TEST_F(ClientFrame, AutomaticDemosRecordWhileActiveAndStopOnLeaving) {
    Q_strncpyz(cls.mapName, "maps/kv_dock.bsp", sizeof cls.mapName);
    cls.state = CA_ACTIVE;
    // The state is kept in two places, cls and the single-player side. Both are set here and again
    // on leaving, so that they agree when a frame runs.
    SP_SetClientConnectionState(CA_ACTIVE);
    Frame();
    EXPECT_FALSE(CL_DemoRecording()) << "off by default";

    Cvar_SetChecked("cl_autoRecordDemo", "1", qtrue);
    const int mark = Con_LineCount();
    Frame();
    EXPECT_TRUE(CL_DemoRecording());
    Frame();
    const std::string printed = PrintedSince(mark);
    EXPECT_EQ(Count(printed, "recording to demos/"), 1) << printed;
    EXPECT_EQ(Count(printed, "-localhost-kv_dock."), 1) << printed;

    cls.state = CA_DISCONNECTED;
    SP_SetClientConnectionState(CA_DISCONNECTED);
    Frame();
    EXPECT_FALSE(CL_DemoRecording());
    bool written = false;
    // The name begins with the time of recording, so the folder is searched for the part that is
    // known.
    for (const auto &entry : std::filesystem::directory_iterator(home + "/baseKV/demos"))
        written |= entry.path().filename().string().find("-localhost-kv_dock.") != std::string::npos;
    EXPECT_TRUE(written);
    Cvar_SetChecked("cl_autoRecordDemo", "0", qtrue);
    cls.mapName[0] = 0;
}

TEST(ScreenBands, ACoveringMenuOnAWideWindowGetsSideBands) {
    FakeRenderer fake;
    re = fake.exports;
    // At 1920x1080 the 4:3 area is 1080 * 4 / 3 = 1440 wide. That leaves 480, a band of 240 on
    // each side, and the right one starts at 240 + 1440 = 1680.
    CL_ComputeScreenScales(1920, 1080);
    SCR_DrawBands();
    EXPECT_NE(fake.Calls().find("(0,0,240,1080"), std::string::npos) << fake.Calls();
    EXPECT_NE(fake.Calls().find("(1680,0,240,1080"), std::string::npos) << fake.Calls();
    fake.calls.clear();
    CL_ComputeScreenScales(640, 480);
    SCR_DrawBands();
    EXPECT_TRUE(fake.calls.empty()) << "a 4:3 window has no bands";
    re = render_export_t{};
}

TEST_F(ClientFrame, BandsGoUnderWhatDoesNotCoverTheScreenButNotUnderTheGame) {
    // The centred 4:3 display on a 16:9 window: a band of 160 each side.
    struct Case { int state; bool bands; const char *why; } cases[] = {
        { CA_CONNECTED, true, "the connection screen is drawn in the centred 4:3 area" },
        { CA_LOADING, true, "so is the loading one" },
        { CA_ACTIVE, false, "the game's frame covers the screen" },
    };
    // 720 * 4 / 3 = 960, so 320 pixels remain and the right band starts at 160 + 960 = 1120.
    CL_ComputeScreenScales(1280, 720);
    Cvar_Assign("cl_flexibleDisplay", "1");
    ASSERT_EQ(Cvar_IntValue("cl_flexibleDisplay"), 1);
    for (const Case &c : cases) {
        cls.state = c.state;
        fake.calls.clear();
        SCR_DrawScreenField(0);
        EXPECT_EQ(fake.Calls().find("(0,0,160,720") != std::string::npos, c.bands) << c.why << "\n" << fake.Calls();
        EXPECT_EQ(fake.Calls().find("(1120,0,160,720") != std::string::npos, c.bands) << c.why;
    }
    cls.state = CA_DISCONNECTED;
}

TEST(ConsoleLayout, SizeFollowsViewModeAndNativeScale) {
    StartEngineOnce();
    // The uniform scale at 1080 lines is 1080 / 480 = 2.25, so 1920 / 2.25 gives 853 after the
    // fraction is dropped. In mode 2 with native pixels, the 4:3 area of 1440x1080 is divided by
    // 2, giving 720x540.
    struct Case { int w, h; const char *mode, *native, *scale; int width, height, background; const char *why; } cases[] = {
        { 1920, 1080, "0", "1", "2", 960, 540, 0x44, "native pixels divided by con_scale" },
        { 1920, 1080, "0", "0", "1", 853, 480, 0x44, "window over the uniform scale" },
        { 1920, 1080, "1", "0", "1", 640, 480, 0x11, "modes 1 and 2 keep the centred 4:3 console" },
        { 1920, 1080, "2", "1", "2", 720, 540, 0x11, "native in mode 2: the 4:3 area over con_scale" },
        { 1920, 1080, "5", "0", "1", 640, 480, 0x44, "mode 5 stretches the virtual screen" },
    };
    for (const Case &c : cases) {
        CL_ComputeScreenScales(c.w, c.h);
        Cvar_Assign("cl_flexibleDisplay", c.mode);
        Cvar_Assign("con_native", c.native);
        Cvar_Assign("con_scale", c.scale);
        const consoleLayout_t layout = Con_Layout();
        EXPECT_EQ(layout.width, c.width) << c.why;
        EXPECT_EQ(layout.height, c.height) << c.why;
        EXPECT_EQ(layout.backgroundPlacement, c.background) << c.why;
    }
    Cvar_Assign("cl_flexibleDisplay", "1");
    Cvar_Assign("con_native", "0");
    Cvar_Assign("con_scale", "1");
}

TEST(ConsoleLayout, TextPlacementByMode) {
    StartEngineOnce();
    // With con_native 1, modes 0 and 5 give the same placement although they differ without it;
    // modes 3 and 6 match mode 0 when it is off.
    struct Case { const char *mode, *native; int placement; } cases[] = {
        { "0", "0", 0x22 }, { "0", "1", 0xAA }, { "1", "0", 0x11 }, { "2", "1", 0x99 },
        { "3", "0", 0x22 }, { "5", "0", 0x44 }, { "5", "1", 0xAA }, { "6", "0", 0x22 },
    };
    for (const Case &c : cases) {
        Cvar_Assign("cl_flexibleDisplay", c.mode);
        Cvar_Assign("con_native", c.native);
        Con_SetTextPlacement();
        EXPECT_EQ(placementFlags, c.placement) << "mode " << c.mode << " native " << c.native;
    }
    Cvar_Assign("cl_flexibleDisplay", "1");
    Cvar_Assign("con_native", "0");
}

TEST(ConsoleLayout, NativeGlyphsAndTheVersionLabel) {
    StartEngineOnce();
    FakeRenderer fake;
    re = fake.exports;
    cls.state = CA_ACTIVE;
    Cvar_Assign("cl_flexibleDisplay", "0");
    Cvar_Assign("con_native", "1");
    Cvar_Assign("con_scale", "2");
    CL_ComputeScreenScales(1920, 1080);
    Con_DrawPanel(1.0f);
    // The label's last glyph ends 8 units (16 pixels) before the right edge, at the bottom.
    const std::string last = "RE_QueueStretchPic(1888,1048,16,32";
    // A glyph is 8x16 units, doubled by con_scale 2 to 16x32 pixels. It ends 16 pixels before the
    // edge, so it starts at 1920 - 16 - 16 = 1888, and its top is at 1080 - 32 = 1048.
    EXPECT_NE(fake.Calls().find(last), std::string::npos) << fake.Calls();
    Cvar_Assign("cl_flexibleDisplay", "1");
    Cvar_Assign("con_native", "0");
    Cvar_Assign("con_scale", "1");
    re = render_export_t{};
    cls.state = CA_DISCONNECTED;
}

TEST(ConsoleLayout, ScaleWithoutNativePrintsTheRequirementOnce) {
    StartEngineOnce();
    Cvar_Assign("con_native", "0");
    Cvar_Assign("con_scale", "2");
    Key_SetInputFocus(KEYCATCH_UI);   // keep the full-screen console out of it
    const int mark = Con_LineCount();
    SCR_DrawConsoleLayer();
    SCR_DrawConsoleLayer();
    EXPECT_EQ(Count(PrintedSince(mark), "con_scale requires con_native cvar to be set to 1"), 1);
    Key_SetInputFocus(0);
    Cvar_Assign("con_scale", "1");
    SCR_DrawConsoleLayer();
}

} // namespace

namespace {

// One list takes the calls of the different fakes, so a test can check their order as well as
// their number.
std::vector<std::string> menuCalls;
int FakeUIActive() { return 1; }
// A null name is recorded as a word, since a std::string cannot be made from a null pointer.
void FakeSetActiveMenu(const char *name) { menuCalls.push_back(name ? name : "(none)"); }
void FakeMouseMove(int dx, int dy) { menuCalls.push_back("move"); }
void FakeDrawFrame(int) { menuCalls.push_back("draw"); }
void NoSounds() {}

// The menu library as loaded, recording what the client asks of it.
class WithMenus : public ::testing::Test {
protected:
    void SetUp() override {
        StartEngineOnce();
        // Both tables are shared by the process, so they are saved before the fakes go in and
        // restored in TearDown.
        saved = clShellNeighbours();
        savedLink = clMenuLink();
        clShellNeighbours().uiActive = FakeUIActive;
        clShellNeighbours().uiSetActiveMenu = FakeSetActiveMenu;
        clShellNeighbours().uiMouseMove = FakeMouseMove;
        clShellNeighbours().stopAllSounds = NoSounds;
        clMenuLink().drawFrame = FakeDrawFrame;
        menuCalls.clear();
        re = fake.exports;
        CL_ComputeScreenScales(640, 480);
        SCR_Init();
        cls.state = CA_DISCONNECTED;
    }
    void TearDown() override {
        clShellNeighbours() = saved;
        clMenuLink() = savedLink;
        Key_SetInputFocus(0);
        re = render_export_t{};
    }
    FakeRenderer fake;
    clShellNeighbours_t saved;
    clMenuLink_t savedLink;
};

TEST_F(WithMenus, ADisconnectedClientWithoutMenuFocusOpensTheMainMenu) {
    Key_SetInputFocus(0);
    CL_RunFrame(16);
    ASSERT_FALSE(menuCalls.empty());
    EXPECT_EQ(menuCalls.front(), "main");
    EXPECT_EQ(cursorResyncPending, 1) << "the next menu frame puts the cursor on the mouse first";
}

TEST_F(WithMenus, TheFirstMenuFrameResynchronisesTheCursorOnce) {
    Key_SetInputFocus(KEYCATCH_UI);
    // The flag is raised by hand, as opening the main menu would leave it. The first update uses
    // it up, so the second draws without moving the cursor.
    cursorResyncPending = 1;
    Cvar_Assign("cl_flexibleDisplay", "1");
    clMenuLink().fullscreenState = [] { return 1; };   // the menu covers the screen: no state drawing
    SCR_UpdateScreen();
    EXPECT_EQ(cursorResyncPending, 0);
    EXPECT_EQ(menuCalls, (std::vector<std::string>{ "move", "draw" })) << "cursor first, then the menu frame";
    menuCalls.clear();
    SCR_UpdateScreen();
    EXPECT_EQ(menuCalls, (std::vector<std::string>{ "draw" }));
    EXPECT_NE(fake.Calls().find("RE_BeginFrame(0)"), std::string::npos);
    EXPECT_NE(fake.Calls().find("RE_FinishFrame"), std::string::npos);
}

// A console line no command, cvar or game knows is offered to the menus, which take their own
// commands; what they decline stays unknown.
TEST_F(WithMenus, UnknownLinesAreOfferedToTheMenus) {
    // Returning 1 means the menus took the line; 0 hands it back, and the console then reports the
    // command as unknown.
    clMenuLink().runCommand = [] {
        menuCalls.push_back(std::string("command ") + Cmd_Arg(0));
        return std::string(Cmd_Arg(0)) == "ui_library" ? 1 : 0;
    };
    // Printed text goes into the same list, which shows that the menus are asked before the
    // message appears. The former sink is put back before the check, so later output goes to the
    // console again.
    const printSink_t console = Com_SetPrintSink([](const char *text) { menuCalls.push_back(text); });
    Cmd_ExecuteString("ui_library");
    Cmd_ExecuteString("no_such_thing");
    Com_SetPrintSink(console);
    EXPECT_EQ(menuCalls, (std::vector<std::string>{ "command ui_library", "command no_such_thing",
                                                    "Unknown command \"no_such_thing\"\n" }));
}

} // namespace
