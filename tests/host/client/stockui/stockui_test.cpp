// tests/host/client/stockui/stockui_test.cpp — the client's stock menu module path with the
// tests' own module (tests/host/client/stockui_module) put in game folders on disk: where it is
// loaded from, which versions it is driven at, and the calls it makes and takes on a 1920x1080
// window through the flexible display.
#include "host/client/cl_stockui.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "host/client/cl_main.h"
#include "host/client/sp_flex.h"
#include "host/client/sp_render.h"
#include "host/sp/sp_engineclient.h"
#include "shared/stock_ui.h"
#include "tests/support/fake_renderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Drives the client's stock menu path with a real module library copied into temporary home and
// base game folders. Cases start the menus with sp_ui at 0, then compare the printed text, the
// stocktest cvars written by the module, the fake renderer's call list and the thrown errors. The
// fixture replaces process-wide state (print sink, menu link, renderer exports), so its set-up and
// tear-down order matters. The last case calls the module's call handler directly and needs no
// library on disk.
const char *const builtModule = KV_BINARY_DIR "/testmodules/stockui/" STOCK_UI_MODULE_FILE;

// Text gathered by the print sink since the last clear. Tests search it for substrings, so a loop
// that repeats the same output must clear it first or it will match an earlier row.
std::string printed;
void Collect(const char *text) { printed += text; }

int libraryLoads;
// The comma expression counts the call and still returns 1, so the count is the only trace that
// the menu library was asked for.
int LoadLibrary() { return ++libraryLoads, 1; }

class StockUI : public ::testing::Test {
protected:
    // The command and cvar systems start before the first Cvar_Assign, and the folder cvars are
    // set before a case starts the menus, because the module is looked for below those two paths.
    void SetUp() override {
        Cbuf_Init();
        Cmd_Init();
        Cvar_Init();
        Key_Init();
        Key_SetInputFocus(0);
        // The process id keeps test programs running side by side out of each other's folders. The
        // remove_all that follows clears what an earlier process with the same id may have left.
        root_ = fs::temp_directory_path() / ("kv-stockui-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "home/baseKV");
        fs::create_directories(root_ / "base/baseKV");
        Cvar_Assign("fs_homepath", (root_ / "home").c_str());
        Cvar_Assign("fs_basepath", (root_ / "base").c_str());
        Cvar_Get("cl_flexibleDisplay", "1", CVAR_ARCHIVE | CVAR_LATCH);
        SP_UseNullClient();
        re = fake_.exports;
        cls_glconfig.vidWidth = 1920;
        cls_glconfig.vidHeight = 1080;
        CL_ComputeScreenScales(1920, 1080);
        savedSink_ = Com_SetPrintSink(Collect);
        printed.clear();
        // The link is saved whole and then reset to its default value, so the counting loader is
        // the only thing set in it during a case.
        savedLink_ = clMenuLink();
        clMenuLink() = clMenuLink_t{};
        clMenuLink().load = LoadLibrary;
        libraryLoads = 0;
    }
    void TearDown() override {
        // The module goes first: it prints and makes calls while shutting down, so the sink and
        // the link must still be in place. The folders are deleted last, once the library is no
        // longer in use.
        CL_ShutdownStockUI();
        clMenuLink() = savedLink_;
        Com_SetPrintSink(savedSink_);
        SP_UseNullClient();
        re = render_export_t{};
        fs::remove_all(root_);
    }
    // The built module copied into a game folder ("home" or "base").
    fs::path Install(const char *where) {
        const fs::path to = root_ / where / "baseKV" / STOCK_UI_MODULE_FILE;
        fs::copy_file(builtModule, to, fs::copy_options::overwrite_existing);
        return to;
    }
    // Registers sp_ui with its default of 1 and then sets it to 0, which sends CL_StartUI to the
    // stock module instead of the menu library. It may be called again after a stop, as the loops
    // below do.
    void StartWithoutLibrary() {
        Cvar_Get("sp_ui", "1", CVAR_ARCHIVE);
        Cvar_Assign("sp_ui", "0");
        CL_StartUI();
    }

    fs::path root_;
    FakeRenderer fake_;
    printSink_t savedSink_ = nullptr;
    clMenuLink_t savedLink_{};
};

TEST_F(StockUI, LoadsFromTheFirstGameFolderThatHoldsAModuleThatLoads) {
    struct Case { bool home, brokenHome, base; const char *from; const char *why; } cases[] = {
        { false, false, true, "base", "the base path's game folder" },
        { true, false, true, "home", "the home path's game folder comes first" },
        { false, true, true, "base", "a file there that is no library is passed over" },
    };
    for (const Case &c : cases) {
        // Both folders are emptied for each row, since a module left by the row before would
        // change which one is found first. remove_all accepts a file that is not there.
        fs::remove_all(root_ / "home/baseKV" / STOCK_UI_MODULE_FILE);
        fs::remove_all(root_ / "base/baseKV" / STOCK_UI_MODULE_FILE);
        if (c.home)
            Install("home");
        if (c.brokenHome)
            std::ofstream(root_ / "home/baseKV" / STOCK_UI_MODULE_FILE) << "not a library";
        if (c.base)
            Install("base");
        printed.clear();
        StartWithoutLibrary();
        ASSERT_TRUE(CL_StockUIExists()) << c.why;
        const std::string expected =
            "Loading stock menu module " + (root_ / c.from / "baseKV" / STOCK_UI_MODULE_FILE).string() + "\n";
        // The two lines are searched as one string, so the module's start message must directly
        // follow the load message for the expected path. In the third row this shows that the base
        // copy, not the broken home file, is the one that started.
        EXPECT_NE(printed.find(expected + "stock menu module: started (in game 0)\n"), std::string::npos)
            << c.why << "\n" << printed;
        CL_StopUI();
        EXPECT_FALSE(CL_StockUIExists()) << c.why;
        EXPECT_NE(printed.find("stock menu module: shut down\n"), std::string::npos) << c.why;
    }
    EXPECT_EQ(libraryLoads, 0) << "with sp_ui 0 the menu library is never loaded";
}

TEST_F(StockUI, NoModuleIsFatalAndAWrongVersionDrops) {
    try {
        // This has to run before the Install below: both game folders exist but are still empty,
        // which is the condition for the fatal error.
        StartWithoutLibrary();
        FAIL() << "no module anywhere must be fatal";
    } catch (const comError_t &e) {
        EXPECT_EQ(e.level(), ERR_FATAL);
        EXPECT_STREQ(e.what(), "VM_Create on UI failed");
    }

    Install("base");
    struct Case { const char *version; const char *error; const char *why; } cases[] = {
        { "5", "User Interface is version 5, expected 6", "between the two it drives" },
        { "7", "User Interface is version 7, expected 6", "a newer one" },
        { "4", nullptr, "the older version is driven" },
        { "6", nullptr, "the current one" },
    };
    for (const Case &c : cases) {
        // The module reads this cvar when it is asked for its version, so it is set before the
        // start. For example, 5 makes it answer 5, and the client drops with that number in the
        // message.
        Cvar_Assign("stocktest_version", c.version);
        if (c.error) {
            try {
                StartWithoutLibrary();
                ADD_FAILURE() << c.why;
            } catch (const comError_t &e) {
                EXPECT_EQ(e.level(), ERR_DROP) << c.why;
                EXPECT_STREQ(e.what(), c.error) << c.why;
            }
            EXPECT_FALSE(CL_StockUIExists()) << c.why << ": the refused module is unloaded";
        } else {
            EXPECT_NO_THROW(StartWithoutLibrary()) << c.why;
            EXPECT_TRUE(CL_StockUIExists()) << c.why;
        }
        // Runs after refused rows too, when nothing is loaded any more, so the next row loads the
        // module afresh and asks for its version again.
        CL_ShutdownStockUI();
    }
}

TEST_F(StockUI, TheModuleTakesInputAndDrawsThroughTheFlexibleDisplay) {
    Install("base");
    StartWithoutLibrary();
    ASSERT_TRUE(CL_StockUIExists());

    CL_StockUISetActiveMenu(UIMENU_MAIN);
    EXPECT_EQ(Key_GetInputFocus() & KEYCATCH_UI, KEYCATCH_UI) << "the module takes the key focus by its call";
    CL_StockUIKeyEvent(13, 1);
    CL_StockUIKeyEvent(13, 0);
    CL_StockUIKeyEvent(97 + 1024, 1);
    // The release of 13 is missing because the module stores presses only. The third event is 97 +
    // 1024 = 1121 and arrives with the added 1024 intact.
    EXPECT_STREQ(Cvar_Find("stocktest_keys")->string, "13 1121") << "presses reach it with their key numbers";
    CL_StockUIMouseEvent(-10000, 25);
    EXPECT_STREQ(Cvar_Find("stocktest_mouse")->string, "-10000,25");
    EXPECT_TRUE(CL_StockUIIsFullscreen());

    // Its 640x480 picture lies in the window's centred 4:3 area in view mode 1.
    fake_.calls.clear();
    CL_StockUIRefresh(1234);
    // The module sets a colour, draws and resets the colour, so the picture is the middle call.
    // The scale is 1080 / 480 = 2.25, giving a width of 640 * 2.25 = 1440 and a left edge of (1920
    // - 1440) / 2 = 240.
    ASSERT_EQ(fake_.calls.size(), 3u) << fake_.Calls();
    EXPECT_EQ(fake_.calls[1], "RE_QueueStretchPic(240,0,1440,1080,0,0,1,1,14)");
    EXPECT_NE(printed.find("stock menu module: drew its first frame at 1234\n"), std::string::npos);

    // A console command the module knows is taken by it; another is not.
    Cmd_SplitLine("stocktest hello");
    EXPECT_EQ(CL_OfferUICommand(), 1);
    Cmd_SplitLine("somethingelse");
    EXPECT_EQ(CL_OfferUICommand(), 0);
    EXPECT_STREQ(Cvar_Find("stocktest_commands")->string, "hello");

    CL_StockUISetActiveMenu(UIMENU_NONE);
    EXPECT_EQ(Key_GetInputFocus() & KEYCATCH_UI, 0);
}

TEST_F(StockUI, UnservedCallsDropAndTheConsoleFocusStays) {
    // A call is an array with its number in slot 0 and its arguments after it, pointers being
    // passed as integers.
    const intptr_t unknown[] = { 999 };
    EXPECT_THROW(CL_StockUISyscall(unknown), comError_t);
    const intptr_t error[] = { STOCK_UI_ERROR, intptr_t("the module gave up") };
    try {
        CL_StockUISyscall(error);
        FAIL();
    } catch (const comError_t &e) {
        EXPECT_EQ(e.level(), ERR_DROP);
        EXPECT_STREQ(e.what(), "the module gave up");
    }
    Key_SetInputFocus(KEYCATCH_CONSOLE);
    const intptr_t setFocus[] = { STOCK_UI_KEY_SETCATCHER, 0 };
    CL_StockUISyscall(setFocus);
    EXPECT_EQ(Key_GetInputFocus(), KEYCATCH_CONSOLE) << "the module cannot take the console's focus away";
    // A cut copy into a small buffer stays ended.
    Cmd_SplitLine("a-rather-long-argument");
    // Six bytes hold five characters and the terminator, so the argument is cut to "a-rat". A copy
    // that filled all six would overwrite the only terminator and run past the array when read.
    char small[6] = "xxxxx";
    const intptr_t argv[] = { STOCK_UI_ARGV, 0, intptr_t(small), intptr_t(sizeof small) };
    CL_StockUISyscall(argv);
    EXPECT_STREQ(small, "a-rat");
}

} // namespace
