// The client game's system calls: one dispatcher that reads each argument as one machine word
// and forwards to the engine, the renderer and sound wrappers, or the host's own state.
#include "host/sp/sp_syscalls.h"
#include "host/sp/sp_savefile.h"
#include "engine/cm/cm.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd.h"
#include "host/sp/sp_ambient.h"
#include "host/sp/sp_commands.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_level.h"
#include "host/client/sp_render.h"
#include "host/sp/sp_snapshot.h"
#include "shared/cg_public.h"
#include "shared/q_string.h"
#include "shared/snapshot.h"
#include "shared/tr_types.h"

#include <cstdarg>
#include <cstring>

// Turns each numbered call from the client game into one engine or host function call and hands
// back its int result. SP_CgameSyscall checks the number, gathers as many words as callWords lists
// for it into a callArgs_t, and passes that to SP_DispatchCgameCall, whose switch picks the
// reading of each word. Console commands go the other way: SP_RouteCgameCommand offers them to the
// client game and then to the server game. Much of this works on the one current split command
// line, so splitting another line changes what later argument calls return.
static_assert(sizeof(cvarShadow_t) == sizeof(cvarModuleCopy_t) &&
              offsetof(cvarShadow_t, value) == offsetof(cvarModuleCopy_t, value) &&
              offsetof(cvarShadow_t, string) == offsetof(cvarModuleCopy_t, string),
              "the client game's cvar copy is the engine's module copy");

namespace {

// MAX_CALL_WORDS must be at least the largest row of callWords, now 10, because the gathering loop
// fills callArgs_t::word without a check of its own. SAVE_SHOT_SIDE has to match the picture
// SP_LoadedSaveShot returns.
enum { MAX_CALL_WORDS = 10, SAVE_SHOT_SIDE = 256, MEMORY_LEFT = 64 * 1024 * 1024 };

// Words after the call number, by call. The calls without a host action read none.
const int8_t callWords[] = {
    1, 1, 0, 4, 1, 2, 0, 3, 2, 3,   //  0 print .. 9 open file
    3, 3, 1, 1, 1, 1, 1, 0, 0, 1,   // 10 read .. 19 inline model handle
    2, 2, 4, 7, 9, 7, 4, 2, 0, 4,   // 20 box model .. 29 add loop sound
    2, 4, 1, 2, 0, 0, 0, 0, 1, 1,   // 30 entity origin .. 39 load model
    1, 1, 1, 0, 1, 4, 3, 5, 1, 1,   // 40 load skin .. 49 draw colour
    9, 4, 3, 6, 10, 0, 1, 1, 2, 2,  // 50 draw pic .. 59 snapshot
    1, 0, 2, 2, 0, 2, 5, 0, 0, 2,   // 60 server command .. 69 brush-model sound
    1,                              // 70 sound length
};
// Rows are one byte each, so the size equals the row count. This catches a missing or extra row
// but not a misplaced one: a row inserted at the wrong number shifts the word count of the calls
// after it.
static_assert(sizeof callWords == CG_NUM_TRAPS, "one row per call");

// One call's argument words, read back as what the client game meant.
struct callArgs_t {
    intptr_t word[MAX_CALL_WORDS];

    int Int(int k) const { return int(word[k]); }   // the low 32 bits, sign and all
    // Reinterprets the low 32 bits instead of converting the number: 1.0f arrives as 0x3f800000,
    // which a plain cast would turn into 1065353216.0.
    float Float(int k) const {
        const uint32_t bits = uint32_t(word[k]);
        float value;
        memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Uses the whole word; going through Int would cut off the upper half of a 64-bit address.
    template <typename T> T *Ptr(int k) const { return reinterpret_cast<T *>(word[k]); }
    const char *Text(int k) const { return Ptr<const char>(k); }
    const float *Vec(int k) const { return Ptr<const float>(k); }
};

// Both callers test this before they call through SP_GameExports(), so it covers the exports, a
// running level and the function pointer itself.
bool SP_GameTakesClientCommands() {
    game_exports_t *g = SP_GameExports();
    return g && g_spActive && g->ClientConsoleCommand;
}

// Cuts text that is too long and still terminates it: "hello" with size 4 becomes "hel". With size
// 1 just the terminator is written. The padding touches the full size, so size must not exceed the
// caller's buffer.
void SP_CopyArgument(int index, char *buffer, int size) {
    if (size <= 0)
        return;
    strncpy(buffer, Cmd_Arg(index), size_t(size - 1));   // zero-fills the rest up to size - 1
    buffer[size - 1] = 0;
}

// Speech moves the speaker's mouth until the sound ends.
void SP_NoteVoice(int entityNum, int channel, int sfx) {
    if (channel == CHAN_VOICE || channel == CHAN_VOICE_ATTEN)
        SP_StartTalking(entityNum, SP_S_SoundLengthMsec(sfx));   // entities outside 0..1023 do not talk
}

// "maps/.bsp" is what the path format gives for an empty map name, so it counts as no path, like
// null or "". The buffer is declared outside the if because path may point into it until the end
// of the function.
void SP_LoadWorldForClientGame(const char *path) {
    char current[128];
    if (!path || !path[0] || !strcmp(path, "maps/.bsp")) {
        Com_sprintf(current, sizeof current, "maps/%s.bsp", SP_CurrentMapName());
        path = current;
    }
    SP_R_LoadWorld(path);
    SP_LogInfo("CG_R_LOADWORLDMAP %s\n", path);
}

// Position and size arrive as floats and are truncated toward zero, so 12.9 draws at 12. Before
// any save has been loaded there is no picture and nothing is drawn.
void SP_DrawSaveShot(const callArgs_t &a) {
    const byte *pixels = SP_LoadedSaveShot();
    if (!pixels)
        return;
    SP_R_DrawRaw(int(a.Float(0)), int(a.Float(1)), int(a.Float(2)), int(a.Float(3)), SAVE_SHOT_SIDE,
                 SAVE_SHOT_SIDE, pixels);
}

// Calls that answer through a pointer or have no result return 0, so for them 0 does not signal
// failure.
int SP_DispatchCgameCall(int call, const callArgs_t &a) {
    switch (call) {
    case CG_PRINT_TEXT: SP_LogInfo("%s", a.Text(0)); return 0;
    // No return follows: the case relies on SP_RaiseError not coming back, as control would
    // otherwise run on into the clock call.
    case CG_FATAL_ERROR: SP_RaiseError(ERR_FATAL, "%s", a.Text(0));
    case CG_CLOCK_MSEC: return Sys_ElapsedMsec();
    // The engine works directly on the client game's own cvar record here and in the refresh call,
    // which is why the layouts are asserted equal at the top.
    case CG_REGISTER_CVAR:
        Cvar_RegisterForModule(a.Ptr<cvarModuleCopy_t>(0), a.Text(1), a.Text(2), a.Int(3));
        return 0;
    case CG_REFRESH_CVAR: Cvar_Update(a.Ptr<cvarModuleCopy_t>(0)); return 0;
    case CG_ASSIGN_CVAR: Cvar_Assign(a.Text(0), a.Text(1)); return 0;
    case CG_ARG_COUNT: return Cmd_ArgCount();
    case CG_ARG_VALUE: SP_CopyArgument(a.Int(0), a.Ptr<char>(1), a.Int(2)); return 0;
    case CG_ARG_LINE: Cmd_JoinArgsToBuffer(a.Ptr<char>(0), a.Int(1)); return 0;
    case CG_FS_OPEN_FILE: return FS_FOpenFileByMode(a.Text(0), a.Ptr<fileHandle_t>(1), fsMode_t(a.Int(2)));
    case CG_FS_READ_FROM_FILE: return FS_Read(a.Ptr<void>(0), a.Int(1), a.Int(2));
    case CG_FS_WRITE_TO_FILE: return FS_Write(a.Ptr<const void>(0), a.Int(1), a.Int(2));
    case CG_FS_CLOSE_FILE: FS_CloseHandle(a.Int(0)); return 0;
    case CG_QUEUE_COMMAND_TEXT: Cbuf_AddText(a.Text(0)); return 0;
    // Every command gets the same handler, so the handler can tell them apart only by the current
    // split command line.
    case CG_REGISTER_COMMAND: Cmd_AddCommand(a.Text(0), SP_RouteCgameCommand); return 0;
    case CG_GAME_CLIENT_COMMAND: SP_GameClientCommand(a.Text(0)); return 0;
    case CG_REDRAW_SCREEN: SP_RedrawLoadingScreen(a.Int(0)); return 0;
    case CG_CM_INLINE_MODEL_COUNT: return CM_InlineModelCount();
    case CG_CM_INLINE_MODEL_HANDLE: return CM_InlineModel(a.Int(0));
    case CG_CM_BOX_MODEL_HANDLE: return CM_MakeBoxModel(a.Vec(0), a.Vec(1));
    case CG_CM_CONTENTS_AT: return CM_ContentsAtPoint(a.Vec(0), a.Int(1));
    case CG_CM_CONTENTS_AT_TRANSFORMED: return CM_ContentsAtTransformedPoint(a.Vec(0), a.Int(1), a.Vec(2), a.Vec(3));
    case CG_CM_TRACE_BOX:
        CM_TraceBox(a.Ptr<traceResult_t>(0), a.Vec(1), a.Vec(2), a.Vec(3), a.Vec(4), a.Int(5), a.Int(6), 0);
        return 0;
    case CG_CM_TRACE_BOX_TRANSFORMED:
        CM_TraceTransformedBox(a.Ptr<traceResult_t>(0), a.Vec(1), a.Vec(2), a.Vec(3), a.Vec(4), a.Int(5), a.Int(6),
                               a.Vec(7), a.Vec(8), 0);
        return 0;
    case CG_R_DECAL_FRAGMENTS:
        return SP_R_DecalFragments(a.Int(0), a.Ptr<const vec3_t>(1), a.Vec(2), a.Int(3), a.Ptr<vec3_t>(4), a.Int(5),
                                   a.Ptr<markFragment_t>(6));
    // Only this positional call can start mouth movement; the local sound call below names no
    // entity.
    case CG_S_PLAY_SOUND:
        SP_S_PlaySound(a.Vec(0), a.Int(1), a.Int(2), a.Int(3));
        SP_NoteVoice(a.Int(1), a.Int(2), a.Int(3));
        return 0;
    case CG_S_PLAY_LOCAL_SOUND: SP_S_PlayLocalSound(a.Int(0), a.Int(1)); return 0;
    case CG_S_CLEAR_LOOP_SOUNDS: SP_S_ClearLoops(); return 0;
    case CG_S_ADD_LOOP_SOUND: SP_S_AddLoop(a.Int(0), a.Vec(1), a.Vec(2), a.Int(3)); return 0;
    case CG_S_SET_ENTITY_ORIGIN: SP_S_SetEntityOrigin(a.Int(0), a.Vec(1)); return 0;
    case CG_S_SET_LISTENER: SP_S_SetListener(a.Int(0), a.Vec(1), a.Ptr<const vec3_t>(2), a.Int(3)); return 0;
    case CG_S_REGISTER_SFX: return SP_S_RegisterSfx(a.Text(0));
    case CG_S_START_MUSIC: SP_S_StartMusic(a.Text(0), a.Text(1)); return 0;
    case CG_R_LOADWORLDMAP: SP_LoadWorldForClientGame(a.Text(0)); return 0;
    case CG_R_LOAD_MODEL: return SP_R_LoadModel(a.Text(0));
    case CG_R_LOAD_SKIN: return SP_R_LoadSkin(a.Text(0));
    case CG_R_LOAD_SHADER: return SP_R_LoadShader(a.Text(0));
    case CG_R_LOAD_SHADER_NOMIP: return SP_R_LoadShaderNoMip(a.Text(0));
    case CG_R_EMPTY_SCENE: SP_R_EmptyScene(); return 0;
    case CG_R_ADD_SCENE_ENTITY: SP_R_AddEntity(a.Ptr<const void>(0), REFENTITY_MODULE_SIZE); return 0;
    case CG_R_LIGHT_AT_POINT: SP_R_LightAtPoint(a.Vec(0), a.Ptr<float>(1), a.Ptr<float>(2), a.Ptr<float>(3)); return 0;
    case CG_R_ADD_POLYGON: SP_R_AddPolygon(a.Int(0), a.Int(1), a.Ptr<const polyVert>(2)); return 0;
    case CG_R_ADD_DYNAMIC_LIGHT:
        SP_R_AddDynamicLight(a.Vec(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4));
        return 0;
    case CG_R_DRAW_SCENE: SP_R_DrawScene(a.Ptr<const void>(0), int(sizeof(sceneView_t))); return 0;
    case CG_R_SET_DRAW_COLOR: SP_R_SetDrawColor(a.Vec(0)); return 0;
    // Words 0 to 7 mean the same in both calls. The rotated one puts its angle in word 8, which
    // moves the last argument to word 9, the final slot of callArgs_t.
    case CG_R_DRAW_PIC:
    case CG_R_DRAW_ROTATED_PIC:   // the angle (word 8) is not drawn
        SP_R_DrawPic(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7),
                     a.Int(call == CG_R_DRAW_PIC ? 8 : 9));
        return 0;
    case CG_R_DRAW_SAVE_SHOT: SP_DrawSaveShot(a); return 0;
    case CG_R_MODEL_EXTENTS: SP_R_ModelExtents(a.Int(0), a.Ptr<float>(1), a.Ptr<float>(2)); return 0;
    case CG_R_TAG_ORIENTATION:
        return SP_R_TagOrientation(a.Ptr<tagOrientation_t>(0), a.Int(1), a.Int(2), a.Int(3), a.Float(4), a.Text(5));
    case CG_GET_DISPLAY_CONFIG: SP_CopyGlConfig(a.Ptr<glConfig>(0)); return 0;
    case CG_COPY_GAME_STATE: SP_CopyGameState(a.Ptr<gameState>(0)); return 0;
    case CG_LATEST_SNAPSHOT_NUMBER: SP_LatestSnapshotNumber(a.Ptr<int>(0), a.Ptr<int>(1)); return 0;
    case CG_GET_SNAPSHOT: return SP_CopySnapshot(a.Int(0), a.Ptr<snapshot>(1));
    // On 1 the command has become the current split line, which the client game then reads with
    // the argument calls. It must do so before anything else splits a line, such as
    // CG_GAME_CLIENT_COMMAND.
    case CG_FETCH_SERVER_COMMAND: return SP_FetchServerCommand(a.Int(0));
    case CG_LATEST_COMMAND_NUMBER: return SP_LatestCommandNumber();
    case CG_FETCH_USER_COMMAND: return SP_CopyUserCommand(a.Int(0), a.Ptr<usercmd>(1));
    case CG_SET_USER_COMMAND_VALUES: SP_SetUserCommandValues(a.Int(0), a.Float(1)); return 0;
    // A fixed answer of 67108864 bytes, whatever is really in use.
    case CG_MEMORY_LEFT: return MEMORY_LEFT;
    case CG_AS_REFRESH_SET: AS_RefreshGeneralSet(a.Text(0), a.Vec(1)); return 0;
    // Word 1 is gathered with the others but not passed on.
    case CG_AS_PLAY_LOCAL_SET: return AS_PlayLocalSet(a.Text(0), a.Vec(2), a.Int(3), a.Int(4));
    case CG_AS_LOAD_SETS: AS_ParseSets(); return 0;
    case CG_AS_BRUSH_MODEL_SOUND: return AS_BrushModelSound(a.Text(0), a.Int(1));
    case CG_S_SOUND_LENGTH_MSEC: return SP_S_SoundLengthMsec(a.Int(0));
    default: return 0;   // 17, 34..37, 55 and 68: nothing for the host to do
    }
}

} // namespace

// Runs at once instead of waiting in the command buffer. ClientConsoleCommand receives only the
// client number, so the text travels as the split arguments, which stay replaced afterwards.
void SP_GameClientCommand(const char *line) {
    if (SP_GameTakesClientCommands()) {
        Cmd_SplitLine(line);
        SP_GameExports()->ClientConsoleCommand(0);
    }
}

// 0 means either a number out of range or a valid call without arguments.
int SP_CgameCallWords(int call) { return call >= 0 && call < CG_NUM_TRAPS ? callWords[call] : 0; }

// The range check comes before the table is indexed. Exactly the listed number of words is
// fetched, since reading more variadic arguments than were passed is undefined; the remaining
// slots stay zero.
int SP_CgameSyscall(int call, ...) {
    if (call < 0 || call >= CG_NUM_TRAPS)
        return 0;
    callArgs_t args = {};
    va_list list;
    va_start(list, call);
    for (int k = 0; k < callWords[call]; k++)
        args.word[k] = va_arg(list, intptr_t);
    va_end(list);
    return SP_DispatchCgameCall(call, args);
}

// Splits nothing itself: both games see the arguments of the command being run.
void SP_RouteCgameCommand() {
    vmMainFunc_t vmMain = SP_GameVmMain();
    // A nonzero answer means the client game handled the command, and returning here keeps the
    // server game from running it as well.
    if (vmMain && vmMain(CG_RUN_CONSOLE_COMMAND, 0, 0, 0, 0, 0, 0, 0, 0))
        return;
    if (SP_GameTakesClientCommands())
        SP_GameExports()->ClientConsoleCommand(0);
}
