// The calls the host serves from the engine: arguments, cvars, commands, output, collision and
// files; the voice rule of sound call 26; and the routing of the client game's console commands.
#include "engine/cm/cm.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd.h"
#include "host/sp/sp_game.h"
#include "syscall_fixture.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

using namespace syscalltest;

using EngineCalls = SyscallTest;

// Checks the calls that the engine serves itself, going through the client game's cgi_ wrappers,
// so wrapper and dispatcher are tested together. Each test prepares engine state, makes the calls
// and reads the effect back from the engine or from the caller's buffers. The voice test sends its
// call as raw words and then moves the level clock by hand. The last test follows console commands
// through a small game library that prints which side received them.
TEST_F(EngineCalls, ArgumentCopyIsBoundedByTheCallersSize) {
    Cmd_SplitLine("kvcmd abcdef two");
    struct Case { int index, size; const char *text; const char *why; } cases[] = {
        { 1, 0, "", "size 0 writes nothing" },
        { 1, -4, "", "a negative size writes nothing" },
        { 1, 1, "", "size 1 writes only the terminator" },
        { 1, 4, "abc", "cut to size - 1" },
        { 1, 64, "abcdef", "the whole argument, zero-filled" },
        { 9, 16, "", "past the last argument: empty" },
    };
    for (const Case &c : cases) {
        char buffer[80];
        // The '#' marks bytes that were not written. The buffer is larger than the biggest size in
        // the table, 64, so the byte just past the size can be examined in each case.
        memset(buffer, '#', sizeof buffer);
        cgi_ArgValue(c.index, buffer, c.size);
        if (c.size <= 0) {
            EXPECT_EQ(buffer[0], '#') << c.why;
            continue;
        }
        EXPECT_STREQ(buffer, c.text) << c.why;
        // The rest of the buffer up to the size must be zero, not just one terminator: "abcdef"
        // with size 64 has zeros from 6 to 63.
        for (int i = int(strlen(c.text)); i < c.size; i++)
            EXPECT_EQ(buffer[i], 0) << c.why << " at " << i;
        EXPECT_EQ(buffer[c.size], '#') << c.why << ": nothing past the size";
    }
    EXPECT_EQ(cgi_ArgCount(), 3);
    // The arguments from 1 on are "abcdef two", ten characters. Eight bytes hold seven of them and
    // the terminator, so the cut falls right after the space.
    char line[8];
    cgi_ArgLine(line, sizeof line);
    EXPECT_STREQ(line, "abcdef ") << "the arguments from 1 on, cut to the size";
}

TEST_F(EngineCalls, CvarsCommandsAndOutput) {
    cvarShadow_t shadow{};
    Cvar_Get("kv_sysFov", "80", 0);
    Cvar_Assign("kv_sysFov", "80");   // the engine keeps cvars from test to test
    // The cvar already exists with the value 80, and registering fills the shadow at once. Later
    // changes in the engine reach it only through cgi_RefreshCvar.
    cgi_RegisterCvar(&shadow, "kv_sysFov", "80", CVAR_ARCHIVE);
    EXPECT_EQ(shadow.integer, 80);
    EXPECT_STREQ(shadow.string, "80");
    cgi_AssignCvar("kv_sysFov", "92.5");
    EXPECT_EQ(shadow.integer, 80) << "the copy changes only when refreshed";
    cgi_RefreshCvar(&shadow);
    EXPECT_EQ(shadow.value, 92.5f);
    EXPECT_STREQ(shadow.string, "92.5");

    cgi_RegisterCommand("kv_sysCommand");
    EXPECT_TRUE(Cmd_Exists("kv_sysCommand"));
    cgi_QueueCommandText("kv_sysCommand\n");
    EXPECT_TRUE(Cbuf_Pending());

    // Two direct readings enclose the one made through the call, so the test holds however slowly
    // it runs.
    const int before = Sys_ElapsedMsec();
    const int now = cgi_ClockMsec();
    EXPECT_GE(now, before);
    EXPECT_LE(now, Sys_ElapsedMsec());

    testing::internal::CaptureStderr();
    cgi_PrintText("50% done\n");
    // The text keeps its own newline and the log line adds another, hence two at the end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[kvsp I/RUZI] 50% done\n\n") << "the text is not a format";

    try {
        cgi_FatalError("CG_Init: no %s here");
        FAIL() << "a fatal error returns";
    } catch (const comError_t &e) {
        EXPECT_EQ(e.level(), ERR_FATAL);
        EXPECT_NE(strstr(e.what(), "CG_Init: no %s here"), nullptr) << e.what();
    }
}

TEST_F(EngineCalls, CollisionAgainstTheTemporaryBox) {
    CM_ResetMap();
    const vec3_t mins = {-8, -8, -8}, maxs = {8, 8, 8}, zero = {0, 0, 0};
    const vec3_t inside = {0, 0, 0}, outside = {20, 0, 0}, moved = {0, 100, 0}, insideMoved = {0, 100, 0};
    // Lopsided on purpose, so that swapping start and end moves the stop.
    const vec3_t start = {-64, 0, 0}, end = {32, 0, 0}, movedStart = {-64, 100, 0}, movedEnd = {32, 100, 0};
    // These extents are uneven as well. Moving along +x, the face at 2 leads and touches -8 when
    // the centre is at -10, after 54 units. Using the other extent of 4 would give 52 / 96
    // instead.
    const vec3_t boxMins = {-4, -4, -4}, boxMaxs = {2, 2, 2};

    const int box = cgi_BoxModelHandle(mins, maxs);
    EXPECT_EQ(box, cgi_InlineModelCount()) << "the box comes after the inline models";
    EXPECT_EQ(cgi_ContentsAt(inside, box), CONTENTS_BODY);
    EXPECT_EQ(cgi_ContentsAt(outside, box), 0);
    // The point is taken relative to the moved box: (0 100 0) becomes its centre and is inside,
    // while the world's origin lies 100 units away from it.
    EXPECT_EQ(cgi_ContentsAtTransformed(insideMoved, box, moved, zero), CONTENTS_BODY);
    EXPECT_EQ(cgi_ContentsAtTransformed(inside, box, moved, zero), 0);

    traceResult_t point{}, sized{}, transformed{};
    // Null extents give a trace without size, which is why this one stops at 56 / 96 and the sized
    // one earlier.
    cgi_BoxTrace(&point, start, end, nullptr, nullptr, box, CONTENTS_BODY);
    cgi_BoxTrace(&sized, start, end, boxMins, boxMaxs, box, CONTENTS_BODY);
    cgi_BoxTraceTransformed(&transformed, movedStart, movedEnd, nullptr, nullptr, box, CONTENTS_BODY, moved, zero);
    EXPECT_NEAR(point.fraction, 56.0 / 96, 0.01);
    EXPECT_NEAR(sized.fraction, 54.0 / 96, 0.01) << "the box size follows start and end";
    EXPECT_NEAR(transformed.fraction, 56.0 / 96, 0.01);
    // The box has CONTENTS_BODY, so a trace that looks just for CONTENTS_SOLID passes through and
    // keeps the full fraction of 1.
    traceResult_t masked{};
    cgi_BoxTrace(&masked, start, end, nullptr, nullptr, box, CONTENTS_SOLID);
    EXPECT_EQ(masked.fraction, 1) << "the content mask is passed on";
}

TEST_F(EngineCalls, FilesOpenWriteReadClose) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("kv_syscalls_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "baseKV");
    // The paths are set before the file system starts, which keeps the test's files in its own
    // directory.
    Cvar_SetChecked("fs_basepath", root.c_str(), qtrue);
    Cvar_SetChecked("fs_homepath", root.c_str(), qtrue);
    FS_InitFilesystem();

    fileHandle_t handle = 0;
    cgi_OpenFile("kvsys.txt", &handle, FS_WRITE);
    ASSERT_NE(handle, 0);
    // Four of the six characters are written, so the length reported when the file is opened again
    // must be 4.
    cgi_WriteToFile("abcdef", 4, handle);
    cgi_CloseFile(handle);

    EXPECT_EQ(cgi_OpenFile("kvsys.txt", &handle, FS_READ), 4);
    char buffer[8] = {};
    cgi_ReadFromFile(buffer, 3, handle);
    cgi_CloseFile(handle);
    EXPECT_STREQ(buffer, "abc");

    // The marker shows that a failed open clears the caller's handle and does not leave an old one
    // that might look valid.
    handle = 99;
    EXPECT_EQ(cgi_OpenFile("missing.txt", &handle, FS_READ), -1);
    EXPECT_EQ(handle, 0);

    FS_Shutdown();
    std::filesystem::remove_all(root);
}

// Call 26 has no wrapper of this module (the server game shares it), so it goes out as words.
TEST_F(EngineCalls, VoiceRuleOfSoundCall26) {
    const vec3_t origin = {1, 2, 3};
    // Sound 5 gets a known length. Sound 6 is left without one, which leads to the 2500 ms in the
    // third case.
    sound.durationMsec[5] = 1200;
    // A talkMsec of 0 means that nobody may talk. The entities 1023, 1024 and -1 test both ends of
    // the valid range, 0 to 1023.
    struct Case { int entity, channel, sfx; int talkMsec; const char *why; } cases[] = {
        { 1023, CHAN_VOICE, 5, 1200, "speech on the last entity" },
        { 0, CHAN_VOICE_ATTEN, 5, 1200, "fading speech on the player" },
        { 7, CHAN_VOICE, 6, 2500, "a sound without a duration talks for 2.5 seconds" },
        { 7, 5, 5, 0, "another channel is no speech" },
        { 1024, CHAN_VOICE, 5, 0, "past the entity numbers: nobody talks" },
        { -1, CHAN_VOICE, 5, 0, "below them: nobody talks" },
    };
    for (const Case &c : cases) {
        Forget();
        // Ends the talking left from the case before, so that the count of open mouths starts at
        // zero.
        SP_ResetFrameState();
        g_levelTime = 5000;
        cg_syscall(CG_S_PLAY_SOUND, P(origin), intptr_t(c.entity), intptr_t(c.channel), intptr_t(c.sfx));
        EXPECT_EQ(sound.calls.at(0), "S_PlaySound((1 2 3)," + std::to_string(c.entity) + "," +
                                         std::to_string(c.channel) + "," + std::to_string(c.sfx) + ")")
            << c.why << ": the sound starts first";
        int talking = 0;
        // The whole array is counted, not just the entity's own entry, so a level written to a
        // wrong entity is noticed as well.
        for (int i = 0; i < 1024; i++)
            talking += sp_voiceLevels[i] != 0;
        EXPECT_EQ(talking, c.talkMsec ? 1 : 0) << c.why;
        if (!c.talkMsec)
            continue;
        EXPECT_EQ(sp_voiceLevels[c.entity], 1) << c.why << ": the mouth opens at once";
        // Speech begun at 5000 with 1200 ms is still heard at 6199 and over at 6200. The level
        // changes when SP_UpdateVoiceLevels runs, so it is called after each move of the clock.
        g_levelTime = 5000 + c.talkMsec - 1;
        SP_UpdateVoiceLevels();
        EXPECT_NE(sp_voiceLevels[c.entity], 0) << c.why << ": still talking 1 ms before the end";
        g_levelTime = 5000 + c.talkMsec;
        SP_UpdateVoiceLevels();
        EXPECT_EQ(sp_voiceLevels[c.entity], 0) << c.why << ": silent at the end";
    }
    SP_ResetFrameState();
}

namespace {
std::string &Printed() {
    static std::string text;
    return text;
}
void Capture(const char *text) { Printed() += text; }
} // namespace

TEST_F(EngineCalls, ConsoleCommandsGoToTheClientGameThenTheGame) {
    printSink_t previous = Com_SetPrintSink(Capture);
    cgi_RegisterCommand("kv_route");
    Cvar_Get("route_cgameHandles", "0", 0);

    // The order counts: the library is loaded at the first case that wants it and stays until the
    // end, so the case without a library must come first. In the printed text the client game's
    // line precedes the game's, since it is asked first. Text sent through call 15 goes straight
    // to the game and gives no client game line.
    struct Case { bool loaded, active, cgameHandles; const char *command; bool viaTrap; const char *printed; const char *why; } cases[] = {
        { false, false, false, "kv_route a", false, "", "no game library: the command does nothing" },
        { true, true, true, "kv_route a", false, "route: cgame kv_route\n", "the client game knew it" },
        { true, true, false, "kv_route a", false, "route: cgame kv_route\nroute: game 0 kv_route a\n",
          "unknown to the client game: the game's client command" },
        { true, false, false, "kv_route a", false, "route: cgame kv_route\n", "the game is not live: nothing more" },
        { true, true, false, "give all", true, "route: game 0 give all\n", "call 15 runs the text as a client command" },
        { true, false, false, "give all", true, "", "call 15 waits for a live game" },
    };
    for (const Case &c : cases) {
        if (c.loaded && !SP_GameExports()) {
            ASSERT_EQ(SP_LoadGame(ROUTE_GAME_LIBRARY), 1);
        }
        g_spActive = c.active;
        Cvar_Assign("route_cgameHandles", c.cgameHandles ? "1" : "0");
        // Cleared after loading, so that messages from the library's start are not counted as the
        // command's output.
        Printed().clear();
        if (c.viaTrap)
            cgi_GameClientCommand(c.command);
        else
            Cmd_ExecuteString(c.command);
        EXPECT_EQ(Printed(), c.printed) << c.why;
    }
    // The live flag goes down before the library is unloaded, and the old sink returns last, so
    // that text from the unloading still goes to the capture.
    g_spActive = 0;
    SP_UnloadGame();
    Com_SetPrintSink(previous);
}
