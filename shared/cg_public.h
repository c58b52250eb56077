// shared/cg_public.h — the client game's entry points inside the game library and the system-call
// numbers it issues through the host's dispatcher.
#pragma once
#include "shared/q_shared.h"
#include "shared/entry_points.h"

// Defines the boundary between the client game and the host. The host passes its dispatcher to
// dllEntry, and later calls the client game through vmMain with a cgEntryCommand_t number. Calls
// the other way go through the dispatcher, with a cgameTrap_t number as the first argument. Both
// directions pass plain integers, so the enum values themselves are the contract.
typedef int (*cgSyscall_t)(int call, ...);

// The host's vmMain commands.
enum cgEntryCommand_t {
    CG_INIT = 0,
    CG_SHUTDOWN_MODULE = 1,
    CG_RUN_CONSOLE_COMMAND = 2,
    CG_DRAW_FRAME = 3,
    CG_CROSSHAIR_ENTITY = 4,
    CG_CAMERA_ORIGIN = 5,
};

// System calls; every argument after the number travels as one machine word.
enum cgameTrap_t {
    CG_PRINT_TEXT, CG_FATAL_ERROR, CG_CLOCK_MSEC, CG_REGISTER_CVAR, CG_REFRESH_CVAR, CG_ASSIGN_CVAR,
    CG_ARG_COUNT, CG_ARG_VALUE, CG_ARG_LINE, CG_FS_OPEN_FILE, CG_FS_READ_FROM_FILE, CG_FS_WRITE_TO_FILE,
    CG_FS_CLOSE_FILE, CG_QUEUE_COMMAND_TEXT, CG_REGISTER_COMMAND, CG_GAME_CLIENT_COMMAND, CG_REDRAW_SCREEN,
    CG_CM_LOAD_COLLISION_MAP, CG_CM_INLINE_MODEL_COUNT, CG_CM_INLINE_MODEL_HANDLE, CG_CM_BOX_MODEL_HANDLE,
    CG_CM_CONTENTS_AT, CG_CM_CONTENTS_AT_TRANSFORMED, CG_CM_TRACE_BOX, CG_CM_TRACE_BOX_TRANSFORMED,
    CG_R_DECAL_FRAGMENTS, CG_S_PLAY_SOUND, CG_S_PLAY_LOCAL_SOUND, CG_S_CLEAR_LOOP_SOUNDS, CG_S_ADD_LOOP_SOUND,
    CG_S_SET_ENTITY_ORIGIN, CG_S_SET_LISTENER, CG_S_REGISTER_SFX, CG_S_START_MUSIC, CG_FEEDBACK_START,
    // The reserved entry holds number 36, so that CG_MOVEMENT_FEEDBACK stays 37 and
    // CG_R_LOADWORLDMAP stays 38.
    CG_FEEDBACK_CHECK, CG_RESERVED_36, CG_MOVEMENT_FEEDBACK, CG_R_LOADWORLDMAP, CG_R_LOAD_MODEL, CG_R_LOAD_SKIN,
    CG_R_LOAD_SHADER, CG_R_LOAD_SHADER_NOMIP, CG_R_EMPTY_SCENE, CG_R_ADD_SCENE_ENTITY, CG_R_LIGHT_AT_POINT,
    CG_R_ADD_POLYGON, CG_R_ADD_DYNAMIC_LIGHT, CG_R_DRAW_SCENE, CG_R_SET_DRAW_COLOR, CG_R_DRAW_PIC,
    CG_R_DRAW_SAVE_SHOT, CG_R_MODEL_EXTENTS, CG_R_TAG_ORIENTATION, CG_R_DRAW_ROTATED_PIC,
    CG_R_DRAW_ROTATED_PIC_ALT, CG_GET_DISPLAY_CONFIG, CG_COPY_GAME_STATE, CG_LATEST_SNAPSHOT_NUMBER,
    CG_GET_SNAPSHOT, CG_FETCH_SERVER_COMMAND, CG_LATEST_COMMAND_NUMBER, CG_FETCH_USER_COMMAND,
    CG_SET_USER_COMMAND_VALUES, CG_MEMORY_LEFT, CG_AS_REFRESH_SET, CG_AS_PLAY_LOCAL_SET, CG_AS_LOAD_SETS,
    CG_AS_PREPARE_SETS, CG_AS_BRUSH_MODEL_SOUND, CG_S_SOUND_LENGTH_MSEC,
    CG_NUM_TRAPS
};
static_assert(CG_NUM_TRAPS == 71, "client-game system calls 0..70");
// Spot checks along the list: a name added or dropped before one of these shifts it and stops the
// build. Two names swapped between checked points would still compile, so the order matters there
// too.
static_assert(CG_CM_LOAD_COLLISION_MAP == 17 && CG_S_PLAY_SOUND == 26 && CG_R_LOADWORLDMAP == 38 &&
              CG_R_ADD_SCENE_ENTITY == 44 && CG_R_DRAW_PIC == 50 && CG_GET_DISPLAY_CONFIG == 56 &&
              CG_SET_USER_COMMAND_VALUES == 63 && CG_AS_REFRESH_SET == 65 && CG_S_SOUND_LENGTH_MSEC == 70,
              "system-call numbers the host and the client game agree on");

// The client game's copy of one cvar, filled by the host (system calls 3 and 4).
struct cvarShadow_t {
    // The host fills this record by its layout, four 4-byte fields and then 256 bytes of text, 272
    // in all, so fields must not be moved or resized.
    int handle;
    int modificationCount;
    float value;
    int integer;
    char string[256];
};
static_assert(sizeof(cvarShadow_t) == 272, "cvar copy");

void dllEntry(int (*syscall)(int, ...)) __asm__(KV_SYMBOL_DLL_ENTRY);
int vmMain(int command, int arg0, int arg1, int arg2, int arg3, int arg4, int arg5, int arg6, int arg7)
    __asm__(KV_SYMBOL_VM_MAIN);
