// The dispatcher over its whole table: every call number, given its words with the high halves
// full of junk (as a 64-bit caller may leave them), reaches its service with the values the client
// game meant; numbers outside the table do nothing and give 0.
#include "engine/cm/cm.h"
#include "engine/fs/fs.h"
#include "host/sp/sp_commands.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_snapshot.h"
#include "shared/snapshot.h"
#include "syscall_fixture.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <unistd.h>

using namespace syscalltest;

namespace {

const intptr_t junk = intptr_t(0x5a5a5a5a00000000ll);
// The step through uint32_t stops sign extension: -3 becomes 0x5a5a5a5afffffffd, not a word with
// its high half all ones. The dispatcher gets -3 back only if it narrows the word to 32 bits.
// Pointers go through P instead, since they need their full width.
intptr_t J(int value) { return junk | intptr_t(uint32_t(value)); }   // an int with a dirty high half
// For example 1.0f has the pattern 0x3f800000 and is sent as 0x5a5a5a5a3f800000. The service must
// read the low half as a float pattern, not convert the word's numeric value.
intptr_t F(float value) { return junk | Bits(value); }               // a float pattern, likewise

using Words = std::vector<intptr_t>;

// Calls the dispatcher with exactly the given words.
int Dispatch(int call, const Words &w) {
    // The argument count is fixed at compile time, so each length needs its own call. No row has
    // eight words, hence no case 8; a new row of that length ends in the failure below until a
    // case is added.
    switch (w.size()) {
    case 0: return SP_CgameSyscall(call);
    case 1: return SP_CgameSyscall(call, w[0]);
    case 2: return SP_CgameSyscall(call, w[0], w[1]);
    case 3: return SP_CgameSyscall(call, w[0], w[1], w[2]);
    case 4: return SP_CgameSyscall(call, w[0], w[1], w[2], w[3]);
    case 5: return SP_CgameSyscall(call, w[0], w[1], w[2], w[3], w[4]);
    case 6: return SP_CgameSyscall(call, w[0], w[1], w[2], w[3], w[4], w[5]);
    case 7: return SP_CgameSyscall(call, w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    case 9: return SP_CgameSyscall(call, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8]);
    case 10: return SP_CgameSyscall(call, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]);
    }
    ADD_FAILURE() << "no forwarder for " << w.size() << " words";
    return -1;
}

// The print sink is a plain function without a context pointer, so the collected text lives in a
// static that both the sink and the tests can reach. It outlasts a test and has to be cleared by
// its users.
std::string &Printed() {
    static std::string text;
    return text;
}
void Capture(const char *text) { Printed() += text; }
// Writes into the same record as the engine client's other calls, so a redraw shows up in
// Reached() and can be compared like a renderer or sound call.
void UpdateScreen() { ClientCalls().push_back("CL_UpdateScreen()"); }

// Gives the file's content as a string. A missing file and an empty one both give "", so a caller
// that must tell them apart needs another check.
std::string ReadBack(const char *name) {
    void *data = nullptr;
    const int length = FS_ReadWholeFile(name, &data);
    std::string text = length > 0 ? std::string(static_cast<const char *>(data), size_t(length)) : "";
    // The text has been copied by now, so the buffer can go back to the file system. The test is
    // on the pointer and not on the length, so a buffer handed out for an empty file is released
    // too.
    if (data)
        FS_FreeFile(data);
    return text;
}

// One call with its expected outcome. An empty reached string is a claim of its own: none of the
// recorded services may be touched. A result of nullopt skips the comparison of the answer, and a
// null check means there is nothing further to look at.
struct Row {
    int call;
    Words words;                    // what the client game sends after the number
    const char *reached;            // what the renderer, the sound system and the engine client were asked
    std::optional<int> result;      // the answer, where it is known in advance
    std::function<void(int)> check; // what else the service did
    const char *why;
};

class DispatchTable : public SyscallTest {
protected:
    std::filesystem::path root;
    printSink_t previousSink = nullptr;

    void SetUp() override {
        SyscallTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // directory. Whatever an earlier process with the same id left there is removed before
        // use.
        root = std::filesystem::temp_directory_path() / ("kv_dispatch_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "baseKV");
        // Both paths must be set before the file system starts, so that reads and writes stay
        // inside the temporary directory.
        Cvar_SetChecked("fs_basepath", root.c_str(), qtrue);
        Cvar_SetChecked("fs_homepath", root.c_str(), qtrue);
        FS_InitFilesystem();
        CM_ResetMap();
        SP_ResetSnapshots();
        SP_EngineClient().updateScreen = UpdateScreen;
        // The former sink is kept so that TearDown can put it back; without that, later tests
        // would go on printing into this file's string.
        previousSink = Com_SetPrintSink(Capture);
        Printed().clear();
    }
    void TearDown() override {
        Com_SetPrintSink(previousSink);
        // The level is marked as not live before its game library is unloaded, so nothing takes
        // the game for running while it goes away.
        g_spActive = 0;
        SP_UnloadGame();
        SP_EndLoadingScreen();
        SP_ClearConfigStrings();
        SP_ResetSnapshots();
        // The command counter and the user command are globals of the host. They are put back to
        // zero because the next test in this process would otherwise see 41 and the values set
        // below.
        hostCommandNumber = 0;
        *SP_HostUserCommand() = usercmd{};
        SP_EngineClient().updateScreen = nullptr;
        // The file system lets go of its files before the directory under it is deleted.
        FS_Shutdown();
        std::filesystem::remove_all(root);
        SyscallTest::TearDown();
    }
};

} // namespace

TEST_F(DispatchTable, EveryCallReachesItsServiceWithItsArgumentsNarrowed) {
    // What the services find, set up before the table runs.
    ASSERT_EQ(FS_WriteFile("kvtable.txt", "abcdef", 6), 6);
    // The 99 in opened is a marker. The open row demands a handle that is neither 0 nor 99, which
    // shows that the call stored a new one.
    fileHandle_t readHandle = 0, writeHandle = 0, opened = 99;
    ASSERT_EQ(FS_FOpenFileByMode("kvtable.txt", &readHandle, FS_READ), 6);
    FS_FOpenFileByMode("kvout.txt", &writeHandle, FS_WRITE);
    ASSERT_NE(writeHandle, 0);
    // A fresh write handle stands at position 0. This gives meaning to the later check that
    // FS_Tell answers -1 once the close row has run.
    ASSERT_EQ(FS_Tell(writeHandle), 0);
    // This line feeds the three argument rows: three arguments, "abcdef" cut to "abc", and "abcdef
    // two" cut to seven characters. Those rows must come before the one that fetches a server
    // command, because that fetch replaces the current command line.
    Cmd_SplitLine("kvcmd abcdef two");
    Cvar_Get("kv_tableCvar", "1", 0);
    // Cvar_Get leaves an existing cvar's value alone, so the assignment makes sure of the 1 even
    // if the cvar is already there.
    Cvar_Assign("kv_tableCvar", "1");
    cvarShadow_t shadow{}, fresh{};
    ASSERT_EQ(SP_LoadGame(ROUTE_GAME_LIBRARY), 1);
    g_spActive = 1;
    Cvar_Get("route_cgameHandles", "0", 0);
    Cvar_Assign("route_cgameHandles", "0");
    SP_BeginLoadingScreen("kvtest");
    // The level is already live here, so this store also queues a "cs" command. The reset below
    // drops it, while the rebuilt game state keeps the text.
    SP_StoreConfigString(3, "kv config three");
    SP_RebuildGameState();
    SP_ResetSnapshots();   // the configstring's own "cs" command is gone: the next command is number 1
    SP_QueueServerCommand(0, "cp \"hello\"");
    // A value unlike 0 or 1, so that the counter row cannot pass on a default answer.
    hostCommandNumber = 41;
    *SP_HostUserCommand() = usercmd{};
    SP_HostUserCommand()->serverTime = 4321;
    SP_HostUserCommand()->forwardmove = 99;
    sound.durationMsec[3] = 1234;

    // The percent signs are deliberate. Text used as a format would come out changed at "50% p" or
    // "%s", and the print and fatal error rows look for these exact characters.
    static const char text[] = "kv 50% printed\n", fatal[] = "kv fatal %s", cvarName[] = "kv_tableFresh",
                      cvarDefault[] = "7", one[] = "kv_tableCvar", two[] = "2.5", queued[] = "kv_tableQueued\n",
                      command[] = "kv_tableCommand", clientCommand[] = "give all", map[] = "maps/kvtest.bsp",
                      beep[] = "sound/kv/beep.wav", intro[] = "music/kv_intro.mp3", loop[] = "music/kv_loop.mp3",
                      model[] = "models/kv/crate.md3", skin[] = "models/kv/crate.skin", white[] = "white",
                      hud[] = "gfx/hud/frame", tagName[] = "tag_weapon", noSet[] = "kv_noSuchSet",
                      fileName[] = "kvtable.txt";
    const vec3_t origin = {1, 2, 3}, zero = {0, 0, 0}, projection = {0, 0, -1};
    const vec3_t points[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The trace runs 96 units along x, from -64 to 32, and meets the box at -8 after 56 of them,
    // which gives 56 / 96, about 0.583. Swapped ends would stop after 24 units, at 0.25, so the
    // fraction also proves the order of the arguments.
    const vec3_t boxMins = {-8, -8, -8}, boxMaxs = {8, 8, 8}, start = {-64, 0, 0}, end = {32, 0, 0};
    // The same box and line shifted by 100 along y. The transformed trace must give the same
    // fraction, while the point (1 2 3) lies outside once the box has moved.
    const vec3_t moved = {0, 100, 0}, movedStart = {-64, 100, 0}, movedEnd = {32, 100, 0};
    const float rgba[4] = {1, 0.5f, 0.25f, 0.75f};
    const polyVert verts[3] = {{{1, 2, 3}, {0, 0}, {255, 255, 255, 255}}, {}, {}};
    // The lengths 128 and 64 here and in the next line are the ones the decal row passes as
    // limits, so table and arrays must be changed together.
    vec3_t ambient, directed, direction, mins, maxs, pointBuffer[128];
    markFragment_t fragments[64];
    tagOrientation_t tag;
    traceResult_t trace{}, transformedTrace{};
    char argument[80], line[8], readBuffer[8] = {};
    refEntity entity{};
    entity.reType = 0;
    entity.model = 5;
    sceneView_t view{};
    view.x = 3;
    view.width = 320;
    view.height = 240;
    glConfig display{};
    static gameState state;
    static snapshot snap;
    // Both start at -1 because 0 is the expected snapshot number; the row could not otherwise tell
    // a written 0 from an untouched variable.
    int latest = -1, latestTime = -1;
    usercmd cmd{};
    int prepared = 0;
    // The handle is needed while the table is being built, since the contents and trace rows store
    // it as a word. The box row later makes the same box again and must get the same handle.
    const int box = CM_MakeBoxModel(boxMins, boxMaxs);
    // Taken before the rows run, as the lower bound for the clock row; its upper bound is read
    // right after the call.
    const int beforeClock = Sys_ElapsedMsec();
    // The checks capture this by reference, so they see the text of their own row although the
    // table is built while it is still empty.
    std::string errorOutput;   // what the host logged during the row's call

    // Handles and expected results are copied into the rows here, so they must be final by now.
    // Variables used in the checks are captured by reference and are read when a row runs. Two
    // orders must be kept: the write goes before the close that verifies it, and the cvar refresh
    // expects 3 and so goes before the assignment of 2.5.
    const std::vector<Row> rows = {
        { CG_PRINT_TEXT, {P(text)}, "", 0, [&](int) {
              EXPECT_NE(errorOutput.find("kv 50% printed"), std::string::npos) << errorOutput; },
          "the text is printed as it is, not as a format" },
        { CG_FATAL_ERROR, {P(fatal)}, "", std::nullopt, nullptr, "a fatal error (checked below)" },
        { CG_CLOCK_MSEC, {}, "", std::nullopt, [&](int now) {
              EXPECT_GE(now, beforeClock);
              EXPECT_LE(now, Sys_ElapsedMsec()); },
          "the engine clock" },
        { CG_REGISTER_CVAR, {P(&fresh), P(cvarName), P(cvarDefault), J(CVAR_ARCHIVE)}, "", 0, [&](int) {
              EXPECT_EQ(fresh.integer, 7);
              // Masking with both flags requires the archive flag to be set and the cheat flag to
              // be clear, and ignores other flags the engine may keep on the cvar.
              EXPECT_EQ(Cvar_GetFlags(cvarName) & (CVAR_ARCHIVE | CVAR_CHEAT), CVAR_ARCHIVE); },
          "a registration with its default and flags" },
        { CG_REFRESH_CVAR, {P(&shadow)}, "", 0, [&](int) { EXPECT_EQ(shadow.value, 3.0f); },
          "the refresh copies the engine's value into the shadow" },
        { CG_ASSIGN_CVAR, {P(one), P(two)}, "", 0, [&](int) { EXPECT_EQ(Cvar_FloatValue(one), 2.5f); },
          "an assignment" },
        { CG_ARG_COUNT, {}, "", 3, nullptr, "the argument count" },
        { CG_ARG_VALUE, {J(1), P(argument), J(4)}, "", 0, [&](int) { EXPECT_STREQ(argument, "abc"); },
          "argument 1, cut to the size of 4" },
        { CG_ARG_LINE, {P(line), J(int(sizeof line))}, "", 0, [&](int) { EXPECT_STREQ(line, "abcdef "); },
          "the arguments from 1 on, cut to the size" },
        { CG_FS_OPEN_FILE, {P(fileName), P(&opened), J(FS_READ)}, "", 6, [&](int) {
              EXPECT_NE(opened, 0);
              EXPECT_NE(opened, 99); },
          "a file opened for reading gives its length and a handle" },
        { CG_FS_READ_FROM_FILE, {P(readBuffer), J(3), J(readHandle)}, "", 3, [&](int) {
              // The buffer was zeroed at its declaration, so three bytes read from the file form a
              // terminated string.
              EXPECT_STREQ(readBuffer, "abc"); },
          "a read of 3 bytes from the handle" },
        { CG_FS_WRITE_TO_FILE, {P("xyz!"), J(3), J(writeHandle)}, "", 3, nullptr, "a write of 3 bytes" },
        { CG_FS_CLOSE_FILE, {J(writeHandle)}, "", 0, [&](int) {
              EXPECT_EQ(FS_Tell(writeHandle), -1) << "the handle is gone";
              // The row before was given four characters and a count of 3, so the "!" must not be
              // in the file.
              EXPECT_EQ(ReadBack("kvout.txt"), "xyz"); },
          "closing the handle leaves the written bytes in the file" },
        { CG_QUEUE_COMMAND_TEXT, {P(queued)}, "", 0, [&](int) { EXPECT_TRUE(Cbuf_Pending()); },
          "command text is queued" },
        { CG_REGISTER_COMMAND, {P(command)}, "", 0, [&](int) { EXPECT_TRUE(Cmd_Exists(command)); },
          "a console command of the client game" },
        { CG_GAME_CLIENT_COMMAND, {P(clientCommand)}, "", 0, [&](int) {
              EXPECT_NE(Printed().find("route: game 0 give all"), std::string::npos) << Printed(); },
          "the text runs as the player's client command in the live game" },
        { CG_REDRAW_SCREEN, {J(0)}, "CL_UpdateScreen()", 0, nullptr, "the loading screen is drawn again" },
        { CG_CM_LOAD_COLLISION_MAP, {}, "", 0, nullptr, "the host loads the collision map itself" },
        { CG_CM_INLINE_MODEL_COUNT, {}, "", CM_InlineModelCount(), nullptr, "the inline model count" },
        { CG_CM_INLINE_MODEL_HANDLE, {J(0)}, "", CM_InlineModel(0), nullptr, "the world's clip handle" },
        { CG_CM_BOX_MODEL_HANDLE, {P(boxMins), P(boxMaxs)}, "", box, nullptr, "the temporary box's handle" },
        { CG_CM_CONTENTS_AT, {P(origin), J(box)}, "", CONTENTS_BODY, nullptr, "a point inside the box" },
        { CG_CM_CONTENTS_AT_TRANSFORMED, {P(origin), J(box), P(moved), P(zero)}, "", 0, nullptr,
          "the same point against the box moved away" },
        { CG_CM_TRACE_BOX, {P(&trace), P(start), P(end), P(zero), P(zero), J(box), J(CONTENTS_BODY)}, "", 0,
          [&](int) { EXPECT_NEAR(trace.fraction, 56.0 / 96, 0.01); }, "a trace stops at the box" },
        { CG_CM_TRACE_BOX_TRANSFORMED,
          {P(&transformedTrace), P(movedStart), P(movedEnd), P(zero), P(zero), J(box), J(CONTENTS_BODY), P(moved),
           P(zero)},
          "", 0, [&](int) { EXPECT_NEAR(transformedTrace.fraction, 56.0 / 96, 0.01); },
          "and at the moved box along the moved line" },
        { CG_R_DECAL_FRAGMENTS, {J(3), P(points), P(projection), J(128), P(pointBuffer), J(64), P(fragments)},
          "RE_ClipMarkFragments(3,(1 2 3),(0 0 -1),128,64)", 2, nullptr, "decal fragments" },
        { CG_S_PLAY_SOUND, {P(origin), J(7), J(5), J(3)}, "S_PlaySound((1 2 3),7,5,3)", 0, nullptr, "a sound" },
        { CG_S_PLAY_LOCAL_SOUND, {J(-3), J(6)}, "S_PlayLocalSound(-3,6)", 0, nullptr, "a negative int keeps its sign" },
        { CG_S_CLEAR_LOOP_SOUNDS, {}, "S_ResetLoopingSounds(1)", 0, nullptr, "the loops stop" },
        { CG_S_ADD_LOOP_SOUND, {J(5), P(origin), P(zero), J(13)}, "S_QueueLoopingSound(5,(1 2 3),(0 0 0),13)", 0,
          nullptr, "a loop on an entity" },
        { CG_S_SET_ENTITY_ORIGIN, {J(1023), P(origin)}, "S_MoveEntitySound(1023,(1 2 3))", 0, nullptr,
          "an entity's sound origin" },
        { CG_S_SET_LISTENER, {J(0), P(origin), P(axis), J(1)},
          "S_PlaceListener(0,(1 2 3),(1 0 0),(0 1 0),(0 0 1),1)", 0, nullptr, "the listener" },
        { CG_S_REGISTER_SFX, {P(beep)}, "S_RegisterSoundFile(sound/kv/beep.wav,0)", 1, nullptr, "a sound's handle" },
        { CG_S_START_MUSIC, {P(intro), P(loop)}, "S_PlayMusic(music/kv_intro.mp3,music/kv_loop.mp3)", 0, nullptr,
          "music" },
        { CG_FEEDBACK_START, {}, "", 0, nullptr, "feedback: nothing for the host" },
        { CG_FEEDBACK_CHECK, {}, "", 0, nullptr, "nor here" },
        { CG_RESERVED_36, {}, "", 0, nullptr, "reserved" },
        { CG_MOVEMENT_FEEDBACK, {}, "", 0, nullptr, "movement feedback: nothing" },
        { CG_R_LOADWORLDMAP, {P(map)}, "RE_LoadWorldMap(maps/kvtest.bsp)", 0, nullptr, "a world path as given" },
        { CG_R_LOAD_MODEL, {P(model)}, "RE_RegisterModel(models/kv/crate.md3)", 11, nullptr, "a model's handle" },
        { CG_R_LOAD_SKIN, {P(skin)}, "RE_RegisterSkin(models/kv/crate.skin)", 12, nullptr, "a skin's handle" },
        { CG_R_LOAD_SHADER, {P(white)}, "RE_RegisterShaderMipped(white)", 13, nullptr, "a mipmapped shader" },
        { CG_R_LOAD_SHADER_NOMIP, {P(hud)}, "RE_RegisterShaderUnmipped(gfx/hud/frame)", 14, nullptr,
          "a shader without mipmaps" },
        { CG_R_EMPTY_SCENE, {}, "RE_ResetScene()", 0, nullptr, "an empty scene" },
        { CG_R_ADD_SCENE_ENTITY, {P(&entity)}, "RE_AddRefEntityToScene(0)", 0, [&](int) {
              // The count is asserted first, because reading element 0 of an empty list would be
              // undefined.
              ASSERT_EQ(renderer.entities.size(), 1u);
              EXPECT_EQ(renderer.entities[0].model, 5); },
          "a scene entity, converted" },
        { CG_R_LIGHT_AT_POINT, {P(origin), P(ambient), P(directed), P(direction)}, "RE_SampleLightAtPoint((1 2 3))",
          0, [&](int) { EXPECT_EQ(ambient[1], 20); }, "light sampling writes the caller's vectors" },
        { CG_R_ADD_POLYGON, {J(7), J(3), P(verts)}, "RE_AddPolyToScene(7,3,(1 2 3),1)", 0, nullptr, "a polygon" },
        { CG_R_ADD_DYNAMIC_LIGHT, {P(origin), F(300), F(1), F(0.5f), F(0.25f)},
          "RE_AddDynamicLight((1 2 3),300,1,0.5,0.25)", 0, nullptr, "floats from the low half" },
        { CG_R_DRAW_SCENE, {P(&view)}, "R_RenderScene(3,0,320,240)", 0, nullptr, "the scene is drawn" },
        { CG_R_SET_DRAW_COLOR, {P(rgba)}, "RE_QueueColor((1 0.5 0.25 0.75))", 0, nullptr, "a draw colour" },
        { CG_R_DRAW_PIC, {F(1.5f), F(-2.25f), F(100), F(50), F(0), F(0.25f), F(1), F(0.75f), J(9)},
          "RE_QueueStretchPic(1.5,-2.25,100,50,0,0.25,1,0.75,9)", 0, nullptr, "eight floats, then the shader" },
        { CG_R_DRAW_SAVE_SHOT, {F(0), F(0), F(256), F(256)}, "", 0, nullptr, "no save loaded: nothing drawn" },
        { CG_R_MODEL_EXTENTS, {J(5), P(mins), P(maxs)}, "RE_GetModelBounds(5)", 0, [&](int) {
              EXPECT_EQ(mins[2], -3);
              EXPECT_EQ(maxs[2], 6); },
          "a model's bounds" },
        { CG_R_TAG_ORIENTATION, {P(&tag), J(4), J(1), J(2), F(0.75f), P(tagName)},
          "RE_InterpolateTag(4,1,2,0.75,tag_weapon)", 1, [&](int) { EXPECT_EQ(tag.origin[0], 42); },
          "a tag between two frames" },
        { CG_R_DRAW_ROTATED_PIC, {F(1.5f), F(-2.25f), F(100), F(50), F(0), F(0.25f), F(1), F(0.75f), F(45), J(10)},
          "RE_QueueStretchPic(1.5,-2.25,100,50,0,0.25,1,0.75,10)", 0, nullptr,
          "drawn upright: the angle dropped, the shader from word 9" },
        { CG_R_DRAW_ROTATED_PIC_ALT, {}, "", 0, nullptr, "the other rotated picture does nothing" },
        { CG_GET_DISPLAY_CONFIG, {P(&display)}, "", 0, [&](int) {
              glConfig host;
              SP_CopyGlConfig(&host);
              EXPECT_EQ(memcmp(&display, &host, sizeof host), 0); },
          "the host's display description" },
        { CG_COPY_GAME_STATE, {P(&state)}, "", 0, [&](int) {
              // Offset 0 would mean that the string was not taken into the game state. The check
              // stops there instead of comparing against the empty text.
              ASSERT_GT(state.offsets[3], 0);
              EXPECT_STREQ(state.data + state.offsets[3], "kv config three"); },
          "the game state with the configstrings" },
        { CG_LATEST_SNAPSHOT_NUMBER, {P(&latest), P(&latestTime)}, "", 0, [&](int) {
              EXPECT_EQ(latest, 0);
              // With no snapshot built yet, the level's current time is reported in place of a
              // snapshot's time.
              EXPECT_EQ(latestTime, g_levelTime); },
          "no snapshot yet at the level's start" },
        { CG_GET_SNAPSHOT, {J(1), P(&snap)}, "", 0, nullptr, "so snapshot 1 is not there" },
        { CG_FETCH_SERVER_COMMAND, {J(1)}, "", 1, [&](int) {
              EXPECT_STREQ(Cmd_Arg(0), "cp");
              EXPECT_STREQ(Cmd_Arg(1), "hello"); },
          "server command 1 becomes the current command line" },
        { CG_LATEST_COMMAND_NUMBER, {}, "", 41, nullptr, "the host's command counter" },
        { CG_FETCH_USER_COMMAND, {J(9), P(&cmd)}, "", 1, [&](int) {
              EXPECT_EQ(cmd.serverTime, 4321);
              EXPECT_EQ(cmd.forwardmove, 99); },
          "the host's one user command, whatever the number" },
        { CG_SET_USER_COMMAND_VALUES, {J(7), F(0.5f)}, "CL_SetCgameCmdValues(7,0.5)", 0, nullptr,
          "the weapon and the sensitivity scale" },
        { CG_MEMORY_LEFT, {}, "", 64 * 1024 * 1024, nullptr, "a constant" },
        { CG_AS_REFRESH_SET, {P(noSet), P(origin)}, "", 0, nullptr, "an unknown general set plays nothing" },
        { CG_AS_PLAY_LOCAL_SET, {P(noSet), J(0), P(origin), J(5), J(1000)}, "", std::nullopt, nullptr,
          "an unknown local set plays nothing" },
        { CG_AS_LOAD_SETS, {}, "", 0, nullptr, "the sets are parsed (none in this data)" },
        { CG_AS_PREPARE_SETS, {}, "", 0, [&](int) { EXPECT_EQ(prepared, 0); }, "preparing reads nothing" },
        { CG_AS_BRUSH_MODEL_SOUND, {P(noSet), J(0)}, "", -1, nullptr, "an unknown brush-model set has no sound" },
        { CG_S_SOUND_LENGTH_MSEC, {J(3)}, "S_SoundDurationMsec(3)", 1234, nullptr, "a sound's length" },
    };

    // The first loop refuses two rows for one call, and the second demands a row for each number
    // below CG_NUM_TRAPS. A call added to the enumeration therefore fails here until it gets a
    // row.
    std::set<int> covered;
    for (const Row &row : rows) {
        ASSERT_TRUE(covered.insert(row.call).second) << "call " << row.call << " has two rows";
        // The dispatcher's own word count is compared with the row's. A count too high would make
        // it read arguments that were not passed, one too low would lose some.
        EXPECT_EQ(size_t(SP_CgameCallWords(row.call)), row.words.size())
            << "call " << row.call << ": the dispatcher reads as many words as the call carries (" << row.why << ")";
    }
    for (int call = 0; call < CG_NUM_TRAPS; call++)
        EXPECT_TRUE(covered.count(call)) << "call " << call << " has no row";

    // The shadow is tied to the cvar while the engine still holds 1, and the engine's value then
    // moves to 3. The refresh row can find 3 in the shadow only by copying it over.
    Cvar_RegisterForModule(reinterpret_cast<cvarModuleCopy_t *>(&shadow), one, "1", 0);
    ASSERT_EQ(shadow.value, 1.0f);
    Cvar_Assign(one, "3");   // changed in the engine; the shadow waits for its refresh
    for (const Row &row : rows) {
        // The recorded calls and the printed text are cleared for each row, so that a row is
        // judged on its own effects and not on those of the row before.
        Forget();
        Printed().clear();
        // The fatal error leaves by an exception, so it is handled before the capture of stderr
        // begins. A throw in between would skip the matching GetCapturedStderr and leave the
        // capture open for the next row.
        if (row.call == CG_FATAL_ERROR) {
            try {
                Dispatch(row.call, row.words);
                ADD_FAILURE() << "a fatal error returned";
            } catch (const comError_t &e) {
                EXPECT_EQ(e.level(), ERR_FATAL);
                EXPECT_NE(strstr(e.what(), "kv fatal %s"), nullptr) << e.what() << ": the text is not a format";
            }
            continue;
        }
        // The host's log goes to stderr and not to the print sink, so the print row needs this
        // second way of collecting text.
        testing::internal::CaptureStderr();
        const int result = Dispatch(row.call, row.words);
        errorOutput = testing::internal::GetCapturedStderr();
        // Compared for rows with an empty expectation too, which catches a call that wrongly
        // reaches the renderer, the sound system or the engine client.
        EXPECT_EQ(Reached(), row.reached) << "call " << row.call << ": " << row.why;
        // Three rows leave the answer open: the fatal error does not return, the clock's value is
        // checked as a range, and the local set's answer is left unchecked.
        if (row.result) {
            EXPECT_EQ(result, *row.result) << "call " << row.call << ": " << row.why;
        }
        if (row.check) {
            SCOPED_TRACE(std::string("call ") + std::to_string(row.call) + ": " + row.why);
            row.check(result);
        }
    }
    // The write handle was closed by its own row; these two are still open and are given back
    // here.
    FS_CloseHandle(readHandle);
    FS_CloseHandle(opened);
    // The queued command text was checked but not run. It is dropped so that it cannot execute in
    // a later test of this process.
    Cbuf_Clear();
}

TEST_F(DispatchTable, NumbersOutsideTheTableDoNothing) {
    // The list takes the nearest number on each side of the table, -1 and CG_NUM_TRAPS, and then
    // the extremes of int, where a range check that does arithmetic first could overflow. Three
    // dirty words go along, and none of them may have an effect.
    for (int call : {-1, INT_MIN, int(CG_NUM_TRAPS), int(CG_NUM_TRAPS) + 1, 100000, INT_MAX}) {
        Forget();
        Printed().clear();
        EXPECT_EQ(SP_CgameSyscall(call, J(1), J(2), J(3)), 0) << call;
        EXPECT_EQ(SP_CgameCallWords(call), 0) << call;
        EXPECT_EQ(Reached(), "") << call;
        EXPECT_EQ(Printed(), "") << call;
    }
}
