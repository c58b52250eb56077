// Loading the menu library and the import table it is handed.
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_uihost.h"
#include "tests/support/fake_ui_imports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
// Loads small fake menu libraries, and then the real one, through the host's loader. Results are
// checked in three places: return values, log lines on stderr, and text the library prints through
// its import table into one string. The fixture unloads after every case, so no library carries
// over to the next. The import slots are also called directly from a filled table, with no library
// loaded.
std::string printed;
void Capture(const char *text) { printed += text; }

std::string Library(const char *name) { return std::string(FAKE_LIBRARY_DIR) + "/libfakeui_" + name + ".so"; }

// Runs the call and returns what it wrote to stderr, where the loader's own log goes. GoogleTest
// allows one stderr capture at a time, so the call passed in must not use LogOf itself.
template <typename F> std::string LogOf(F &&call) {
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

class UIHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        printed.clear();
        Com_SetPrintSink(Capture);
        SP_UseNullClient();
    }
    void TearDown() override {
        // Unloading comes before the sink is removed because the library reports its close through
        // it. It must also be harmless with nothing loaded, as several cases end that way.
        SPUI_Unload();
        Com_SetPrintSink(nullptr);
        SP_UseNullClient();
    }
};
} // namespace

TEST_F(UIHostTest, TableOfLibraries) {
    struct Case { const char *name; int result; const char *log; const char *why; } cases[] = {
        { "good", 1, "[kvsp I/ui] SP UI loaded (UI_API_VERSION=2)\n", "the mangled name, as the real library exports it" },
        { "plainname", 1, "SP UI loaded", "the plain name is looked up first" },
        { "nosymbol", 0, "[kvsp I/ui] GetUIAPI symbol not found: ", "neither name" },
        { "nullapi", 0, "[kvsp I/ui] GetUIAPI returned null/!UI_Init\n", "no table" },
        { "noinit", 0, "[kvsp I/ui] GetUIAPI returned null/!UI_Init\n", "a table without its init slot" },
    };
    for (const Case &c : cases) {
        printed.clear();
        // Starts at a value that no row expects, so a result that was never assigned cannot pass.
        int result = -1;
        const std::string log = LogOf([&] { result = SPUI_LoadFrom(Library(c.name).c_str()); });
        EXPECT_EQ(result, c.result) << c.why;
        EXPECT_EQ(SPUI_IsActive(), c.result) << c.why;
        EXPECT_NE(log.find(c.log), std::string::npos) << c.why << ": " << log;
        // The whole text is compared, not searched: a good library prints its init line once with
        // version 2, and a refused one prints nothing at all.
        EXPECT_EQ(printed, c.result ? "fake ui: init 2\n" : "") << c.why;
        LogOf([] { SPUI_Unload(); });
        // The failing rows unload as well, and the missing "close" shows that no close function
        // was called for a refused library.
        EXPECT_EQ(printed.find("close") != std::string::npos, c.result == 1) << "close only a loaded library";
    }
    const std::string log = LogOf([] { EXPECT_EQ(SPUI_LoadFrom("/nonexistent/libkvui.so"), 0); });
    EXPECT_NE(log.find("[kvsp I/ui] dlopen libkvui.so failed: "), std::string::npos) << log;
}

TEST_F(UIHostTest, WrappersPassOnlyWhatTheMenusTake) {
    // Without a library the wrappers answer 0 and do nothing, so callers need not check for one
    // first.
    EXPECT_EQ(SPUI_FullscreenState(), 0) << "nothing loaded";
    SPUI_KeyPress(13, 1);
    EXPECT_EQ(printed, "");

    LogOf([] { SPUI_LoadFrom(Library("good").c_str()); });
    // The "nosymbol" library would give 0 if it were opened, so the 1 shows that the loader
    // returned early and kept "good".
    EXPECT_EQ(SPUI_LoadFrom(Library("nosymbol").c_str()), 1) << "a second load keeps the loaded library";
    printed.clear();
    SPUI_KeyPress(13, 0);
    SPUI_KeyPress(13, 1);
    // The fake writes 7 into the flag, so the wrapper turns any nonzero state into 1. It also
    // passes a null name pointer, which the fake logs as "null" in the text checked below.
    EXPECT_EQ(SPUI_FullscreenState(), 1);
    std::string log = LogOf([] { SPUI_SetActiveMenu(nullptr); });
    EXPECT_EQ(log, "[kvsp I/ui] SetActiveMenu(NULL)\n");
    log = LogOf([] { SPUI_SetActiveMenu("main"); });
    EXPECT_EQ(log, "[kvsp I/ui] SetActiveMenu(main)\n");
    // The empty brackets show that the menu id is passed as an empty string; a null id would be
    // printed as [null].
    EXPECT_EQ(printed, "fake ui: key 13 1\n"       // the release never arrives
                       "fake ui: fullscreen null\n"
                       "fake ui: menu NULL []\n"
                       "fake ui: menu main []\n");
    // The fake never sets this slot, and its static table starts zeroed, so the wrapper must test
    // the pointer before calling.
    EXPECT_EQ(SPUI_RunCommand(), 0) << "an empty slot answers 0";
}

TEST_F(UIHostTest, ImportSlots) {
    ui_imports_t t;
    SPUI_FillImports(&t);
    // Reads the table as an array of pointers, which relies on it holding nothing but
    // UI_IMPORT_SLOTS pointer-sized entries.
    void *const *slots = reinterpret_cast<void *const *>(&t);
    for (int i = 0; i < UI_IMPORT_SLOTS; i++)
        EXPECT_NE(slots[i], nullptr) << "import slot " << i;

    // Static, so the lambda below can read it without a capture.
    static int state;
    SP_EngineClient().connectionState = [] { return state; };
    // The menus' numbering lacks one of the engine's states: 0 and 1 are unchanged, 2 also reads
    // as 1, and 8 reads as 7.
    struct StateCase { int engine, menus; } states[] = { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 8, 7 } };
    for (const StateCase &c : states) {
        state = c.engine;
        EXPECT_EQ(t.ConnectionState(), c.menus) << "engine state " << c.engine;
    }

    glConfig config;
    // Filling with a nonzero byte makes a field that the call leaves untouched show up, which
    // zeroed memory would hide.
    memset(&config, 0x55, sizeof config);
    t.GetDisplayConfig(&config);
    EXPECT_EQ(config.vidWidth, 640) << "a 0 x 0 video size reads as 640 x 480";
    EXPECT_EQ(config.vidHeight, 480);
    EXPECT_FLOAT_EQ(config.windowAspect, 4.0f / 3.0f);
    EXPECT_EQ(config.rendererString[0], 0) << "everything else is cleared";
    EXPECT_EQ(config.colorBits, 0);

    char buffer[8] = "xxxxxxx";
    t.KeyNumberToName('a', buffer, 1);
    EXPECT_STREQ(buffer, "") << "size 1 writes only the terminator";
    // Size 0 must write nothing, not even a terminator. The later 'y' gives the last clear
    // something to remove.
    t.KeyNumberToName('a', buffer, 0);
    t.ClearStringBuffer(0, buffer, 0);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'y';
    t.ClearStringBuffer(0, buffer, 8);
    EXPECT_STREQ(buffer, "");

    // Starts at 1 to prove that the lookup writes 0. The call after it shows that a null pointer
    // is accepted too.
    int available = 1;
    EXPECT_EQ(t.LevelShotLookup(&available), nullptr);
    EXPECT_EQ(available, 0);
    EXPECT_EQ(t.LevelShotLookup(nullptr), nullptr);

    // Whole numbers are stored without decimals and others with six: 3 becomes "3" and 0.5 becomes
    // "0.500000".
    t.SetCvarNumber("ui_test_whole", 3);
    t.SetCvarNumber("ui_test_fraction", 0.5f);
    char value[32];
    t.CvarStringToBuffer("ui_test_whole", value, sizeof value);
    EXPECT_STREQ(value, "3");
    t.CvarStringToBuffer("ui_test_fraction", value, sizeof value);
    EXPECT_STREQ(value, "0.500000");
    EXPECT_EQ(t.GameAllowsAction(1, "x"), 1) << "no game loaded";
}

TEST_F(UIHostTest, TheRealLibraryStartsOnItsDataFiles) {
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // creates.
    char pattern[] = "/tmp/kvuihost-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    auto write = [&](const std::string &name, const std::string &text) {
        const std::filesystem::path path = root + "/home/baseKV/" + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    };
    std::filesystem::create_directories(root + "/base/baseKV");
    write("ext_data/fonts.dat", FakeFontsFile());
    write("ext_data/sp_buttontext.dat", FakeButtonTextFile(250));
    write("ext_data/sp_normaltext.dat", FakeNormalTextFile(1074));
    // The paths are set before FS_InitFilesystem so that the file system starts on the temporary
    // folders and the library finds the data files written above.
    Cvar_Assign("fs_basepath", (root + "/base").c_str());
    Cvar_Assign("fs_homepath", (root + "/home").c_str());
    Cvar_Assign("fs_game", "baseKV");
    FS_InitFilesystem();

    const std::string path = std::string(KV_BINARY_DIR) + "/bin/libkvui.so";
    const std::string log = LogOf([&] { EXPECT_EQ(SPUI_LoadFrom(path.c_str()), 1); });
    EXPECT_NE(log.find("SP UI loaded (UI_API_VERSION=2)"), std::string::npos) << log;
    EXPECT_EQ(Cvar_FloatValue("cg_drawCrosshair"), 1) << "the library registered its cvars through the host";
    EXPECT_EQ(printed.find("FONTS.DAT"), std::string::npos) << printed;
    // The library is closed while the file system it was started on is still running; FS_Shutdown
    // follows.
    LogOf([] { SPUI_Unload(); });
    EXPECT_EQ(SPUI_IsActive(), 0);

    FS_Shutdown();
    // The error_code form of remove_all does not throw, so a failed clean-up cannot fail the case.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
