// script/script_interface.h — the one record through which the script interpreter reaches the
// game, and the number space of the compiled-script format. The game-side glue fills the 40 slots
// once at game start; the interpreter calls them by slot and knows nothing else of the world.
//
// What the glue calls in return: VESPIR_Instance::Create / Release (script_instance.h) at game
// start and shutdown; CreateSequencer / DeleteSequencer when it attaches and releases an entity;
// Sequencer_RunStream (sequencer.h) to run a compiled script, with the file's name for messages;
// TaskManager_Update (task_manager.h) once per frame per entity; TaskManager_TaskDone when the
// world finishes a task; Sequencer_IsBusy; WriteState / ReadState with the level's save chunks,
// then Q3_WriteVariables / Q3_ReadVariables (script_variables.h, bound to this record with
// Q3_BindScriptVariables); BlockStream (block_stream.h) for its precache walk.
#pragma once
#include "shared/q_shared.h"

#include <cstddef>

class Sequencer;
class TaskManager;

struct scriptInterface_t {
    int (*LoadScriptFile)(const char *name, char **buffer);                               // 0: length, 0 when missing
    void (*ShowCenterText)(const char *format, ...) __attribute__((format(printf, 1, 2)));                                      // 1
    void (*DebugPrint)(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));                               // 2
    Sequencer *(*SequencerByScriptName)(const char *name);                                // 3
    int (*LevelTime)();                                                                   // 4
    int (*TimeScale)();                                                                   // 5
    int (*ScriptSound)(int taskId, int entity, const char *sound, const char *channel);   // 6: non-zero = done now
    void (*Lerp2Pos)(int taskId, int entity, vec3_t origin, vec3_t angles, float duration);   // 7: angles may be null
    void (*Lerp2Origin)(int taskId, int entity, vec3_t origin, float duration);           // 8
    void (*Lerp2Angles)(int taskId, int entity, vec3_t angles, float duration);           // 9
    int (*GetTagValue)(int entity, const char *tag, int kind, vec3_t value);              // 10
    void (*Lerp2Start)(int taskId, int entity, float duration);                           // 11
    void (*Lerp2End)(int taskId, int entity, float duration);                             // 12
    void (*SetKey)(int taskId, int entity, const char *key, const char *value);           // 13
    void (*Use)(int entity, const char *name);                                            // 14
    void (*Kill)(int entity, const char *name);                                           // 15
    void (*Remove)(int entity, const char *name);                                         // 16
    float (*RandomFloat)(float min, float max);                                           // 17
    int (*Play)(int taskId, int entity, const char *type, const char *name);              // 18
    void (*CameraPan)(vec3_t angles, vec3_t direction, float duration);                   // 19
    void (*CameraMove)(vec3_t origin, float duration);                                    // 20
    void (*CameraZoom)(float fov, float duration);                                        // 21
    void (*CameraRoll)(float angle, float duration);                                      // 22
    void (*CameraFollow)(const char *name, float speed, float lerp);                      // 23
    void (*CameraTrack)(const char *name, float speed, float lerp);                       // 24
    void (*CameraDistance)(float distance, float lerp);                                   // 25
    void (*CameraFade)(float sr, float sg, float sb, float sa, float er, float eg, float eb, float ea,
                       float duration);                                                   // 26
    void (*CameraPath)(const char *name);                                                 // 27
    void (*CameraEnable)();                                                               // 28
    void (*CameraDisable)();                                                              // 29
    void (*CameraShake)(float intensity, int duration);                                   // 30
    int (*GetFloat)(int entity, int type, const char *name, float *value);                // 31
    int (*GetVector)(int entity, int type, const char *name, vec3_t value);               // 32
    int (*GetString)(int entity, int type, const char *name, const char **value);         // 33
    int (*Evaluate)(int type1, const char *text1, int type2, const char *text2, int op);  // 34
    void (*DeclareVariable)(int type, const char *name);                                  // 35
    void (*FreeVariable)(const char *name);                                               // 36
    int (*WriteSaveChunk)(unsigned chunkId, const void *data, int length);                // 37: game_import_t's
    int (*ReadSaveChunk)(unsigned chunkId, void *buffer, int length, void **allocated);   // 38: game_import_t's
    int (*BindEntityScript)(int entity, Sequencer *sequencer, TaskManager *taskManager);  // 39
};

// The record is the slot order and nothing else.
constexpr size_t SCRIPT_INTERFACE_SLOTS = 40;
constexpr size_t SCRIPT_SLOT_BYTES = sizeof(void (*)());
static_assert(sizeof(scriptInterface_t) == SCRIPT_INTERFACE_SLOTS * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, LoadScriptFile) == 0 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, DebugPrint) == 2 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, SequencerByScriptName) == 3 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, LevelTime) == 4 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, ScriptSound) == 6 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, Lerp2Pos) == 7 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, GetTagValue) == 10 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, SetKey) == 13 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, Remove) == 16 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, RandomFloat) == 17 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, Play) == 18 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, CameraPan) == 19 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, CameraDistance) == 25 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, CameraFade) == 26 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, CameraShake) == 30 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, GetFloat) == 31 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, Evaluate) == 34 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, DeclareVariable) == 35 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, FreeVariable) == 36 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, WriteSaveChunk) == 37 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, ReadSaveChunk) == 38 * SCRIPT_SLOT_BYTES);
static_assert(offsetof(scriptInterface_t, BindEntityScript) == 39 * SCRIPT_SLOT_BYTES);

// Message levels of DebugPrint.
enum scriptMessageLevel_t {
    SCRIPT_LOG_ERROR = 1,
    SCRIPT_LOG_WARNING = 2,
    SCRIPT_LOG_INFO = 3,
    SCRIPT_LOG_DEBUG = 4,   // a trace line of one entity: begins with its number in "%4d"
};

// One number space for member kinds, block ids, inline markers and sub-commands.
enum scriptBlockId_t {
    SB_TEXT = 3,
    SB_STRING = 4,
    SB_INT = 5,
    SB_FLOAT = 6,
    SB_NAME = 7,
    SB_VECTOR_ALT = 10,
    SB_VECTOR = 14,
    SB_GREATER = 15,
    SB_LESS = 16,
    SB_EQUAL = 17,
    SB_NOT_EQUAL = 18,

    SB_AFFECT = 19,
    SB_SOUND = 20,
    SB_MOVE = 21,
    SB_ROTATE = 22,
    SB_WAIT = 23,
    SB_BLOCK_END = 25,
    SB_SET = 26,
    SB_LOOP = 27,
    SB_PRINT = 29,
    SB_USE = 30,
    SB_FLUSH = 31,
    SB_RUN = 32,
    SB_KILL = 33,
    SB_REMOVE = 34,
    SB_CAMERA = 35,
    SB_GET = 36,
    SB_RANDOM = 37,
    SB_IF = 38,
    SB_ELSE = 39,
    SB_TASK = 41,
    SB_DO = 42,
    SB_DECLARE = 43,
    SB_FREE = 44,
    SB_SIGNAL = 46,
    SB_WAITSIGNAL = 47,
    SB_PLAY = 48,
    SB_TAG = 49,

    SB_AFFECT_RESUME = 55,
    SB_AFFECT_REPLACE = 56,

    SB_CAM_PAN = 57,
    SB_CAM_ZOOM = 58,
    SB_CAM_MOVE = 59,
    SB_CAM_FADE = 60,
    SB_CAM_PATH = 61,
    SB_CAM_ENABLE = 62,
    SB_CAM_DISABLE = 63,
    SB_CAM_SHAKE = 64,
    SB_CAM_ROLL = 65,
    SB_CAM_TRACK = 66,
    SB_CAM_DISTANCE = 67,
    SB_CAM_FOLLOW = 68,
};

// The script-file and save-state helpers every part of the interpreter shares.

// A float from script data as an integer: the truncation the format asks for, with values no
// integer can hold (NaN, huge) taken as 0 or clamped instead of left undefined.
int Script_Truncate(float value);
