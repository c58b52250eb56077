// kv_headless_run <sample data root> [frames] — runs the sample map without a window: copies the
// data root to a temp folder (the engine writes its configuration there), starts the engine with
// "+map kvsample", runs the frames on a clock that moves 17 ms a frame, saves and loads the level
// from the console, quits, and fails when the
// level did not come up, did not tick, or anything in the console log reads as an error.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_level.h"
#include "host/sp/sp_engineclient.h"
#include "host/launcher/sp_startup.h"

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <string>

namespace {

std::string consoleLog;
int simulatedNow = 1;

int SimulatedClock() { return simulatedNow; }

bool Contains(const std::string &text, const char *what) { return text.find(what) != std::string::npos; }

int Fail(const char *why) {
    fprintf(stderr, "kv_headless_run: %s\n--- console ---\n%s\n", why, consoleLog.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: kv_headless_run <sample data root> [frames]\n");
        return 2;
    }
    const int frames = argc > 2 ? atoi(argv[2]) : 300;
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/kvheadless-XXXXXX";
    if (!mkdtemp(pattern))
        return Fail("no temp folder");
    const std::string root = pattern;
    std::error_code ec;
    fs::copy(argv[1], root, fs::copy_options::recursive, ec);
    if (ec)
        return Fail(("cannot copy the data root: " + ec.message()).c_str());

    Com_SetPrintSink([](const char *text) { consoleLog += text; });
    Sys_ElapsedMsec();
    Sys_SetDefaultInstallDir(root.c_str());
    Sys_SetHomeDirOverride(root.c_str());
    SP_UseNullClient();   // no window, nothing drawn
    SP_InstallFrameHooks();
    SP_SetFrameClock(SimulatedClock);

    Com_Startup("+set com_maxfps 0 +map kvsample");
    int firstLiveFrame = -1;
    for (int i = 0; i < frames && !Com_QuitRequested(); i++) {
        simulatedNow += 17;
        Com_RunFrame();
        if (g_spActive && firstLiveFrame < 0)
            firstLiveFrame = i;
    }
    const int levelTime = g_levelTime;
    const bool live = g_spActive != 0;

    // A save from the console writes a real file in the home path, and loading it brings the
    // level back at the time it was saved.
    // Wall-clock time of the frame that writes the save and of the frames that load it: the
    // printed figures are the sample level's save and load cost.
    using wallClock = std::chrono::steady_clock;
    Cbuf_AddText("save kvheadless\n");
    const auto saveStart = wallClock::now();
    simulatedNow += 17;
    Com_RunFrame();
    const double saveMsec = std::chrono::duration<double, std::milli>(wallClock::now() - saveStart).count();
    for (int i = 0; i < 4; i++) {
        simulatedNow += 17;
        Com_RunFrame();
    }
    const bool saved = fs::exists(root + "/baseKV/saves/kvheadless.sav", ec);
    const int savedTime = levelTime;
    Cbuf_AddText("load kvheadless\n");
    const auto loadStart = wallClock::now();
    bool reloaded = false;
    for (int i = 0; i < 200 && !reloaded; i++) {
        simulatedNow += 17;
        Com_RunFrame();
        reloaded = g_spActive && g_levelTime >= savedTime;
    }
    const int loadedTime = g_levelTime;
    const double loadMsec = std::chrono::duration<double, std::milli>(wallClock::now() - loadStart).count();
    Cbuf_AddText("quit\n");
    Com_RunFrame();
    Com_Shutdown(0);
    fs::remove_all(root, ec);

    if (!live || firstLiveFrame < 0)
        return Fail("the sample map never came up");
    if (!Contains(consoleLog, "spmap: SP map 'kvsample' loaded"))
        return Fail("no load line");
    // 17 ms a frame: the level's clock runs as far as the frames since it came up allow.
    const int expected = 1000 + (frames - firstLiveFrame - 1) * 17 / 50 * 50;
    if (levelTime < expected - 100 || levelTime > expected + 100)
        return Fail(("the level clock stands at " + std::to_string(levelTime) + ", expected about " +
                     std::to_string(expected)).c_str());
    if (!saved)
        return Fail("\"save kvheadless\" wrote no saves/kvheadless.sav");
    if (!reloaded)
        return Fail(("the saved level did not come back: level time " + std::to_string(loadedTime) +
                     " after loading a save made at " + std::to_string(savedTime)).c_str());
    for (const char *bad : { "ERROR", "Error", "^1", "failed", "WARNING", "couldn't load", "returned to SP main menu" })
        if (Contains(consoleLog, bad))
            return Fail((std::string("the log holds \"") + bad + "\"").c_str());
    printf("kv_headless_run: kvsample ran %d frames, level time %d; saved and loaded back at %d\n", frames,
           levelTime, loadedTime);
    printf("kv_headless_run: full save %.2f ms, full load %.2f ms (until the level is live again)\n", saveMsec,
           loadMsec);
    return 0;
}
