// tests/host/sp/level/level_fixture.h — the engine started once per test program over a temp data
// root whose pak holds maps made by the map builder, the host's commands registered, a clock the
// tests move by hand, and the console output captured. Levels are built by the recording game
// library (tests/host/sp/level/game), found as "libkvgame.so" through the test program's run path.
#pragma once
#include "engine/cm/cm.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "host/sp/sp_commands.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_level.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_render.h"
#include "host/sp/sp_snapshot.h"
#include "tools/mapbuild/mapbuild.h"
#include "tools/pak/pak_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace levelfix {

inline int fakeNow = 100000;
inline int FakeClock() { return fakeNow; }

inline std::string &Output() {
    static std::string text;
    return text;
}

// The host's log lines go to standard error; the tests read them from a file in its place.
inline FILE *&LogFile() {
    static FILE *file = nullptr;
    return file;
}
inline long &LogMark() {
    static long mark = 0;
    return mark;
}
inline std::string LogSinceMark() {
    fflush(stderr);
    std::string text;
    if (FILE *f = LogFile()) {
        fseek(f, LogMark(), SEEK_SET);
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
    }
    return text;
}
inline void ClearOutput() {
    Output().clear();
    fflush(stderr);
    if (LogFile()) {
        fseek(LogFile(), 0, SEEK_END);
        LogMark() = ftell(LogFile());
    }
}

// A closed room with the player's start at the given origin and a few entities; "target_hidden"
// is spawned with SVF_NOT_SENT by the recording library.
inline std::vector<uint8_t> RoomMap(const char *playerOrigin) {
    std::string text = "shader floor\n"
                       "entity {\n"
                       " \"classname\" \"worldspawn\"\n"
                       " box -256 -256 -16 256 256 0 floor\n"
                       " box -256 -256 256 256 256 272 floor\n"
                       " box -272 -256 0 -256 256 256 floor\n"
                       " box 256 -256 0 272 256 256 floor\n"
                       " box -256 -272 0 256 -256 256 floor\n"
                       " box -256 256 0 256 272 256 floor\n"
                       "}\n";
    text += std::string("entity { \"classname\" \"info_player_start\" \"origin\" \"") + playerOrigin + "\" }\n";
    text += "entity { \"classname\" \"target_hidden\" }\n"
            "entity { \"classname\" \"light\" \"origin\" \"0 0 128\" }\n";
    return mapbuild::BuildMap(mapbuild::ParseDescription(text));
}

inline const std::string &DataRoot() {
    static std::string root;
    return root;
}

// Starts the engine once: data root, file system, the host's commands.
inline void StartEngineOnce() {
    static bool started = false;
    if (started)
        return;
    started = true;
    char pattern[] = "/tmp/kvlevel-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    const_cast<std::string &>(DataRoot()) = pattern;
    const std::string base = DataRoot() + "/base", home = DataRoot() + "/home";
    std::filesystem::create_directories(base + "/baseKV");
    PakWriter pak;
    const auto a = RoomMap("-64 32 24"), b = RoomMap("100 -50 24"), holo = RoomMap("0 0 24");
    pak.AddFile("maps/lvla.bsp", a.data(), a.size());
    pak.AddFile("maps/lvlb.bsp", b.data(), b.size());
    pak.AddFile("maps/_holo1.bsp", holo.data(), holo.size());
    std::string error;
    if (!pak.WriteToFile(base + "/baseKV/pak0.pk3", &error))
        abort();

    Com_SetPrintSink([](const char *text) { Output() += text; });
    const std::string logPath = DataRoot() + "/host.log";
    if (freopen(logPath.c_str(), "w", stderr))
        LogFile() = fopen(logPath.c_str(), "r");
    Cbuf_Init();
    Cmd_Init();
    Cvar_Init();
    Key_Init();
    Cvar_Assign("fs_basepath", base.c_str());
    Cvar_Assign("fs_homepath", home.c_str());
    FS_InitFilesystem();
    SP_RegisterCommands();
    SP_SetFrameClock(FakeClock);
    SP_DrawFrame(0, 0);   // the clock's first reading; from now on frames count their real gaps
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(DataRoot(), ec);
    });
}

// Runs the text through the command buffer until nothing is left (waits included).
inline void RunText(const std::string &text) {
    Cbuf_AddText(text.c_str());
    for (int i = 0; i < 1000 && Cbuf_Pending(); i++)
        Cbuf_Execute();
}

// The recording library's lines, without their "rec: " prefix.
inline std::vector<std::string> Recorded() {
    std::vector<std::string> lines;
    std::istringstream in(Output());
    for (std::string line; std::getline(in, line);)
        if (line.rfind("rec: ", 0) == 0)
            lines.push_back(line.substr(5));
    return lines;
}

// On the console or in the host's log since the last ClearOutput.
inline bool Printed(const std::string &text) {
    return Output().find(text) != std::string::npos || LogSinceMark().find(text) != std::string::npos;
}

// One screen field after msec of real time.
inline void Frame(int msec) {
    fakeNow += msec;
    SP_DrawFrame(0, 0);
}

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartEngineOnce();
        SP_ReturnToMenu();
        SP_UseNullClient();
        Key_SetInputFocus(0);
        Cvar_Assign("rec_deny", "0");
        Cvar_Assign("rec_apiversion", "0");
        Cvar_Assign("sp_dropVX", "1");
        Cvar_Assign("cl_paused", "0");
        Cbuf_Clear();
        ClearOutput();
    }
    void TearDown() override {
        SP_ReturnToMenu();
        Cbuf_Clear();
    }

    // A live level, and one long frame so the tick accumulator stands at 0.
    void StartLevel(const char *map = "lvla") {
        RunText(std::string("map ") + map + "\n");
        ASSERT_TRUE(g_spActive) << Output();
        Frame(1000);
        ClearOutput();
    }
};

} // namespace levelfix
