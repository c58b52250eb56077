// shared/g_public.h — the game library's boundary: the import table the host hands it and the
// export record it returns.
#pragma once
#include "shared/g_records.h"
#include "shared/q_trace.h"
#include "shared/entry_points.h"

// Defines how the game library and its host hand each other their functions. The host calls
// GetGameAPI with a table of engine services and gets back a record holding the game's own entry
// points and the place of its entity array. From then on the two sides call one another through
// those pointers, so both must be built with the same field order. The version number in the
// record and the slot checks on the table serve that agreement.
enum { GAME_API_VERSION = 6, GAME_IMPORT_SLOTS = 42 };

// Kinds of level start handed to Init, connect and begin.
enum savedGameKind_t { eNEW = 0, eFULL = 1, eAUTO = 2 };

// The engine services of the host, slot by slot; the game copies the table by value.
struct game_import_t {
    // The format attributes make the compiler check the arguments against the format string, as
    // for printf. Text that may contain a percent sign has to be passed as an argument to "%s",
    // not as the format.
    void (*PrintMessage)(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
    void (*AppendCameraText)(const char *text);
    void (*RaiseError)(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));   // never returns
    int (*ClockMsec)();
    cvar_t *(*GetCvar)(const char *name, const char *value, int flags);
    void (*AssignCvar)(const char *name, const char *value);
    int (*CvarIntValue)(const char *name);
    void (*CvarStringToBuffer)(const char *name, char *buffer, int size);
    int (*ArgCount)();
    const char *(*ArgValue)(int index);
    int (*OpenFile)(const char *name, fileHandle_t *handle, fsMode_t mode);
    int (*ReadFromFile)(void *buffer, int length, fileHandle_t handle);
    int (*WriteToFile)(const void *buffer, int length, fileHandle_t handle);
    void (*CloseFile)(fileHandle_t handle);
    int (*LoadWholeFile)(const char *name, void **buffer);
    void (*FreeWholeFile)(void *buffer);
    int (*ListFiles)(const char *folder, const char *extension, char *buffer, int size);
    int (*WriteSaveChunk)(unsigned chunkId, const void *data, int length);
    int (*ReadSaveChunk)(unsigned chunkId, void *buffer, int length, void **allocated);
    int (*ReadSaveChunkOptional)(unsigned chunkId, void *buffer, int length, void **allocated);
    void (*QueueCommandText)(const char *text);
    void (*DisconnectClient)(int clientNum);
    void (*QueueServerCommand)(int clientNum, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    void (*StoreConfigString)(int index, const char *text);
    void (*FetchConfigString)(int index, char *buffer, int size);
    void (*FetchUserInfo)(int clientNum, char *buffer, int size);
    void (*StoreUserInfo)(int clientNum, const char *text);
    void (*FetchServerInfo)(char *buffer, int size);
    void (*AssignBrushModel)(gentity *ent, const char *name);
    void (*TraceMove)(traceResult_t *result, const vec3_t start, const vec3_t mins, const vec3_t maxs,
                      const vec3_t end, int passEntityNum, int contentMask);
    int (*ContentsAt)(const vec3_t point, int passEntityNum);
    qboolean (*InVisibleSet)(const vec3_t p1, const vec3_t p2);
    qboolean (*InVisibleSetNoPortals)(const vec3_t p1, const vec3_t p2);
    void (*SetAreaPortalState)(gentity *ent, qboolean open);
    qboolean (*AreasLinked)(int area1, int area2);
    void (*LinkIntoWorld)(gentity *ent);
    void (*UnlinkFromWorld)(gentity *ent);
    int (*EntitiesTouchingBox)(const vec3_t mins, const vec3_t maxs, gentity **list, int maxCount);
    qboolean (*EntityTouchesBox)(const vec3_t mins, const vec3_t maxs, const gentity *ent);
    int *voiceLevels;                                      // 1024 mouth levels, 0 or 1..8
    void *(*AllocMemory)(int size);
    void (*FreeMemory)(void *ptr);
};
// Counts the slots by size: 41 function pointers and one data pointer, each one machine word.
// Adding or removing a slot means changing GAME_IMPORT_SLOTS and the host's table with it.
static_assert(sizeof(game_import_t) == GAME_IMPORT_SLOTS * sizeof(void *), "42 import slots");
// Slots count from 0, so 39 functions come before this pointer and two after it. A slot inserted
// earlier while a later one is dropped would keep the size but fail here.
static_assert(offsetof(game_import_t, voiceLevels) == 39 * sizeof(void *), "voice levels in slot 39");

struct game_exports_t {
    // Sits at offset 0, where it can be read before relying on the layout of the rest.
    int apiversion;   // GAME_API_VERSION
    void (*Init)(const char *mapName, const char *spawnTarget, int checksum, const char *entityString,
                 int levelTime, int randomSeed, int globalTime, int savedGameKind, int hubTransition);
    void (*ShutdownGame)();
    void (*WriteLevel)(qboolean isAutosave);
    void (*ReadLevel)(qboolean isAutosave, qboolean hubTransition);
    qboolean (*SaveAllowed)(int ignored);
    char *(*ClientConnect)(int clientNum, qboolean firstTime, int savedGameKind);
    void (*ClientEnter)(int clientNum, usercmd *cmd, int savedGameKind);
    void (*ClientInfoChanged)(int clientNum);
    void (*ClientLeave)(int clientNum);
    void (*ClientConsoleCommand)(int clientNum);
    void (*ClientMove)(int clientNum, usercmd *cmd);
    void (*RunLevelFrame)(int levelTime);
    qboolean (*ServerConsoleCommand)();
    // Entity n lies at gentityBase plus n times gentitySize bytes: with the 1320-byte record,
    // entity 2 starts 2640 bytes in. gentitySize must therefore be the size of the whole gentity
    // record.
    gentity *gentityBase;
    int gentitySize;
    int num_entities;
};

game_exports_t *GetGameAPI(game_import_t *imports) __asm__(KV_SYMBOL_GET_GAME_API);
