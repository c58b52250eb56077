// Binding, refusing and unloading game libraries.
#include "engine/common/common.h"
#include "host/sp/sp_game.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Text the fake libraries print arrives here through the print sink, while the loader's own
// messages go to standard error. It grows until cleared, so a test empties it before the step it
// checks.
std::string printed;
void Capture(const char *text) { printed += text; }

std::string Library(const char *name) { return std::string(FAKE_LIBRARY_DIR) + "/libfakegame_" + name + ".so"; }

// Standard error of one call.
template <typename F> std::string LogOf(F &&call) {
    // Only one capture of standard error can be open at a time, so calls to LogOf must not be
    // nested.
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}
} // namespace

TEST(GameLoad, TableOfLibraries) {
    Com_SetPrintSink(Capture);
    // Result and binding are separate: version5 returns 0, yet its exports stay set and its
    // dllEntry has already run. The size 1320 is the fake's sizeof(gentity), so a change to that
    // struct changes the row.
    struct Case { const char *name; int result; const char *log; bool bound; bool entered; const char *why; } cases[] = {
        { "good", 1, "SP_LoadGame: ge=", true, true, "version 6 with every entry" },
        { "version5", 0, "apiversion=5", false, true, "another version is refused but stays bound" },
        { "noapi", 0, "[kvsp I/RUZI] SP_LoadGame: GetGameAPI not found\n", false, false, "no GetGameAPI" },
        { "nullapi", 0, "[kvsp I/RUZI] SP_LoadGame: GetGameAPI returned NULL\n", false, false, "GetGameAPI null" },
        { "noentry", 1, "apiversion=6 gentitySize=1320", true, false, "dllEntry is optional" },
        { "novmmain", 1, "apiversion=6", true, true, "vmMain may be missing" },
    };
    for (const Case &c : cases) {
        printed.clear();
        // -1 is neither result of the loader, so a call that never assigned would show.
        int result = -1;
        const std::string log = LogOf([&] { result = SP_LoadGame(Library(c.name).c_str()); });
        EXPECT_EQ(result, c.result) << c.why;
        EXPECT_NE(log.find(c.log), std::string::npos) << c.why << ": " << log;
        // Nothing is unloaded between rows, so noapi after version5 also checks that a failed load
        // lets go of the library bound before it.
        EXPECT_EQ(SP_GameExports() != nullptr, c.bound) << c.why;
        EXPECT_EQ(printed.find("dllEntry") != std::string::npos, c.entered) << c.why;
    }
    // The last row bound a library without vmMain, so callers must expect null here even after a
    // load that returned 1.
    EXPECT_EQ(SP_GameVmMain(), nullptr);
    SP_UnloadGame();
    Com_SetPrintSink(nullptr);
}

TEST(GameLoad, MissingLibraryIsReportedNotRaised) {
    const std::string log = LogOf([] { EXPECT_EQ(SP_LoadGame("/nonexistent/libkvgame.so"), 0); });
    EXPECT_NE(log.find("SP_LoadGame: dlopen failed: "), std::string::npos) << log;
}

TEST(GameLoad, ShutdownOnlyForALiveLibraryOfTheRightVersion) {
    Com_SetPrintSink(Capture);
    struct Case { const char *name; bool live; bool shutDown; const char *why; } cases[] = {
        { "good", false, false, "never made live: no shutdown calls" },
        { "good", true, true, "a live library is shut down" },
        { "version5", true, false, "a library of another version is never run" },
    };
    for (const Case &c : cases) {
        LogOf([&] { SP_LoadGame(Library(c.name).c_str()); });
        g_spActive = c.live ? 1 : 0;
        // Cleared after the load, so dllEntry's text is gone and what remains comes from the
        // unload.
        printed.clear();
        SP_UnloadGame();
        EXPECT_EQ(printed.find("ShutdownGame") != std::string::npos, c.shutDown) << c.why;
        EXPECT_EQ(printed.find("vmMain 1") != std::string::npos, c.shutDown) << c.why;
        EXPECT_EQ(SP_IsActive(), 0);
    }
    LogOf([] { SP_LoadGame(Library("version5").c_str()); });
    // The fake fills in just three exports, so asking it about saving would call through a null
    // pointer.
    EXPECT_EQ(SP_GameSaveAllowed(0), 1) << "a refused library is not asked";
    SP_AbortGame();
    EXPECT_EQ(SP_GameExports(), nullptr);
    Com_SetPrintSink(nullptr);
}

TEST(GameLoad, PlayerInfoDefaults) {
    char info[256];
    SP_FetchUserInfo(0, info, sizeof info);
    EXPECT_STREQ(info, "\\name\\Vessik\\headModel\\vessik/default\\torsoModel\\dravex/default\\legsModel\\dravex/"
                       "default\\sex\\m\\hc\\200");
    // With a size of 0 there is no room even for the closing zero, so nothing may be written.
    char untouched[4] = "abc";
    SP_FetchUserInfo(0, untouched, 0);
    EXPECT_STREQ(untouched, "abc");
}
