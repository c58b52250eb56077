// Loading and unloading the game library, and the import table it is handed.
#include "host/sp/sp_game.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_level.h"
#include "host/sp/sp_savefile.h"
#include "host/sp/sp_snapshot.h"
#include "host/sp/sp_syscalls.h"
#include "host/sp/sp_world.h"
#include "shared/cg_public.h"
#include "shared/q_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

// Binds one game library at a time, hands it a table of host functions and lets the rest of the
// host reach it only when its version matches. A load unbinds the previous library, fills the
// import table, asks the new one for its exports and then looks up the client game's entries.
// Library, exports and entry pointer are shared state that a load sets and an unload clears
// together. The live flag is raised by the level code after the client game's init and dropped
// here; the shutdown calls are made only while it is set.
int g_spActive;

namespace {

void *gameLibrary;
// Non-null does not mean usable: a library of another version leaves it set, so callers go through
// SP_GameRunnable.
game_exports_t *ge;
vmMainFunc_t vmMainEntry;
// The library receives this table's address, so it has static storage and outlives the load call.
game_import_t gameImportTable;


void SP_AssignCvar(const char *name, const char *value) { Cvar_Assign(name, value); }
int SP_ArgCount() { return Cmd_ArgCount(); }
const char *SP_ArgValue(int index) { return Cmd_Arg(index); }
int SP_OpenFile(const char *name, fileHandle_t *handle, fsMode_t mode) { return FS_FOpenFileByMode(name, handle, mode); }
int SP_ReadFromFile(void *buffer, int length, fileHandle_t handle) { return FS_Read(buffer, length, handle); }
int SP_WriteToFile(const void *buffer, int length, fileHandle_t handle) { return FS_Write(buffer, length, handle); }
void SP_CloseFile(fileHandle_t handle) { FS_CloseHandle(handle); }
int SP_LoadWholeFile(const char *name, void **buffer) { return FS_ReadWholeFile(name, buffer); }
void SP_FreeWholeFile(void *buffer) { FS_FreeFile(buffer); }
int SP_ListFiles(const char *folder, const char *extension, char *buffer, int size) {
    return FS_ListFilesToBuffer(folder, extension, buffer, size);
}
// Does nothing; the slot is filled so that a call through it does not land on null.
void SP_DisconnectClient(int clientNum) {}
void SP_StoreUserInfo(int clientNum, const char *text) {}
void SP_FetchServerInfo(char *buffer, int size) {
    if (size > 0)
        buffer[0] = 0;
}
// The contents are uninitialised, and the block goes back through SP_FreeMemory.
void *SP_AllocMemory(int size) { return malloc(size_t(size)); }
void SP_FreeMemory(void *ptr) { free(ptr); }

void SP_FillGameImports() {
    game_import_t &gi = gameImportTable;
    // Emptied first, so a slot not assigned below reads as null.
    gi = game_import_t{};
    gi.PrintMessage = SP_GetPrintFunction();
    gi.AppendCameraText = SP_AppendCameraText;
    gi.RaiseError = SP_RaiseError;
    gi.ClockMsec = Sys_ElapsedMsec;
    gi.GetCvar = Cvar_Get;
    gi.AssignCvar = SP_AssignCvar;
    gi.CvarIntValue = Cvar_IntValue;
    gi.CvarStringToBuffer = Cvar_StringValueToBuffer;
    gi.ArgCount = SP_ArgCount;
    gi.ArgValue = SP_ArgValue;
    gi.OpenFile = SP_OpenFile;
    gi.ReadFromFile = SP_ReadFromFile;
    gi.WriteToFile = SP_WriteToFile;
    gi.CloseFile = SP_CloseFile;
    gi.LoadWholeFile = SP_LoadWholeFile;
    gi.FreeWholeFile = SP_FreeWholeFile;
    gi.ListFiles = SP_ListFiles;
    gi.WriteSaveChunk = SP_WriteSaveChunk;
    gi.ReadSaveChunk = SP_ReadSaveChunk;
    gi.ReadSaveChunkOptional = SP_ReadSaveChunkOptional;
    gi.QueueCommandText = Cbuf_AddText;
    gi.DisconnectClient = SP_DisconnectClient;
    gi.QueueServerCommand = SP_QueueServerCommand;
    gi.StoreConfigString = SP_StoreConfigString;
    gi.FetchConfigString = SP_FetchConfigString;
    gi.FetchUserInfo = SP_FetchUserInfo;
    gi.StoreUserInfo = SP_StoreUserInfo;
    gi.FetchServerInfo = SP_FetchServerInfo;
    gi.AssignBrushModel = SP_AssignBrushModel;
    gi.TraceMove = SP_TraceMove;
    gi.ContentsAt = SP_ContentsAt;
    gi.InVisibleSet = SP_InVisibleSet;
    gi.InVisibleSetNoPortals = SP_InVisibleSetNoPortals;
    gi.SetAreaPortalState = SP_SetAreaPortalState;
    gi.AreasLinked = SP_AreasLinked;
    gi.LinkIntoWorld = SP_LinkIntoWorld;
    gi.UnlinkFromWorld = SP_UnlinkFromWorld;
    gi.EntitiesTouchingBox = SP_EntitiesTouchingBox;
    gi.EntityTouchesBox = SP_EntityTouchesBox;
    // Data, not a function: the library reads the same array that SP_UpdateVoiceLevels rewrites on
    // each tick.
    gi.voiceLevels = sp_voiceLevels;
    gi.AllocMemory = SP_AllocMemory;
    gi.FreeMemory = SP_FreeMemory;
}

bool SP_GameRunnable() { return ge && ge->apiversion == GAME_API_VERSION; }


} // namespace

void SP_LogLine(const char *level, const char *tag, const char *fmt, ...) {
    fprintf(stderr, "[kvsp %s/%s] ", level, tag);
    va_list args;
    va_start(args, fmt);
    vfprintf(stderr, fmt, args);
    va_end(args);
    fputc('\n', stderr);
    fflush(stderr);
}

void SP_LogInfo(const char *fmt, ...) {
    char text[MAX_STRING_CHARS * 2];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // Passed through "%s" because a percent sign in the finished text must not be read as a format
    // again.
    SP_LogLine("I", "RUZI", "%s", text);
}

spPrintFunc_t SP_GetPrintFunction() { return Com_PrintMessage; }

// Formats here because a va_list cannot be handed on to a function that takes "...". Text beyond
// 2047 characters is cut.
void SP_RaiseError(int level, const char *fmt, ...) {
    char text[2048];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Com_RaiseError(level, "%s", text);
}

void SP_AppendCameraText(const char *text) {
    if (!text || !text[0])
        return;
    fileHandle_t f = 0;
    FS_FOpenFileByMode("cameras.map", &f, FS_APPEND);
    // The handle stays 0 when the open fails; the text is then dropped without a message.
    if (!f)
        return;
    FS_Write(text, int(strlen(text)), f);
    FS_CloseHandle(f);
}

// Gives the same answer for each client number. A model cvar that is empty falls back to its
// default, and a size below 1 leaves the buffer untouched.
void SP_FetchUserInfo(int clientNum, char *buffer, int size) {
    char head[64], torso[64], legs[64];
    Cvar_StringValueToBuffer("headModel", head, sizeof head);
    Cvar_StringValueToBuffer("torsoModel", torso, sizeof torso);
    Cvar_StringValueToBuffer("legsModel", legs, sizeof legs);
    if (!head[0])
        Q_strncpyz(head, "vessik/default", sizeof head);
    if (!torso[0])
        Q_strncpyz(torso, "dravex/default", sizeof torso);
    if (!legs[0])
        Q_strncpyz(legs, "dravex/default", sizeof legs);
    if (size < 1)
        return;
    Com_sprintf(buffer, size, "\\name\\Vessik\\headModel\\%s\\torsoModel\\%s\\legsModel\\%s\\sex\\m\\hc\\200", head,
                torso, legs);
    buffer[size - 1] = 0;
}

// Returns 1 only for a matching version. A failure after dlopen leaves the library bound, and the
// next load or unload closes it.
int SP_LoadGame(const char *path) {
    if (gameLibrary)
        SP_UnloadGame();

    // RTLD_NOW resolves undefined functions here, so a missing one fails the load instead of a
    // call in the middle of a level.
    gameLibrary = dlopen(path, RTLD_NOW);
    if (!gameLibrary) {
        SP_LogInfo("SP_LoadGame: dlopen failed: %s\n", dlerror());
        return 0;
    }
    typedef game_exports_t *(*getGameApi_t)(game_import_t *);
    getGameApi_t getGameApi = reinterpret_cast<getGameApi_t>(dlsym(gameLibrary, KV_SYMBOL_GET_GAME_API));
    if (!getGameApi) {
        SP_LogInfo("SP_LoadGame: GetGameAPI not found\n");
        return 0;
    }
    // Must come before the call below, since the library may use its imports at once.
    SP_FillGameImports();
    ge = getGameApi(&gameImportTable);
    if (!ge) {
        SP_LogInfo("SP_LoadGame: GetGameAPI returned NULL\n");
        return 0;
    }
    typedef void (*dllEntry_t)(int (*)(int, ...));
    dllEntry_t entry = reinterpret_cast<dllEntry_t>(dlsym(gameLibrary, KV_SYMBOL_DLL_ENTRY));
    if (entry)
        entry(SP_CgameSyscall);
    // A missing entry does not fail the load; SP_GameVmMain then returns null, which the level
    // start checks for.
    vmMainEntry = reinterpret_cast<vmMainFunc_t>(dlsym(gameLibrary, KV_SYMBOL_VM_MAIN));
    SP_LogInfo("SP_LoadGame: ge=%p apiversion=%d gentitySize=%d\n", static_cast<void *>(ge), ge->apiversion,
               ge->gentitySize);
    return ge->apiversion == GAME_API_VERSION ? 1 : 0;
}

void SP_UnloadGame() {
    if (gameLibrary) {
        // A library of another version was never made live and is never run, not even to shut down.
        if (g_spActive && SP_GameRunnable()) {
            if (vmMainEntry)
                vmMainEntry(CG_SHUTDOWN_MODULE, 0, 0, 0, 0, 0, 0, 0, 0);
            // The flag is read again because the client game's shutdown ran library code, which
            // can call back into the host.
            if (g_spActive && ge->ShutdownGame)
                ge->ShutdownGame();
        }
        dlclose(gameLibrary);
    }
    // After dlclose these would point into unmapped code. With no library bound the resets still
    // run, so a repeated call does no harm.
    gameLibrary = nullptr;
    ge = nullptr;
    vmMainEntry = nullptr;
    g_spActive = 0;
    SP_ClearWorld();
}

// Also forgets the pending map, so a transition command still queued finds nothing to finish.
// SP_UnloadGame leaves that map alone because SP_FinishTransition reloads the library while it is
// pending.
void SP_AbortGame() {
    SP_ClearPendingTransition();
    SP_UnloadGame();
}

int SP_IsActive() { return g_spActive; }

// Does not ask for a live level: the start code needs the exports for Init before g_spActive is
// set.
game_exports_t *SP_GameExports() { return SP_GameRunnable() ? ge : nullptr; }

vmMainFunc_t SP_GameVmMain() { return SP_GameRunnable() ? vmMainEntry : nullptr; }

int SP_GameSaveAllowed(int ignored) {
    // Only a library of the expected version is asked; any other is never run.
    if (SP_GameRunnable() && ge->SaveAllowed)
        return ge->SaveAllowed(ignored);
    // With no usable library, or an empty slot, saving counts as allowed.
    return 1;
}

// Any nonzero answer becomes 1; without a live level the library is not asked and the result is 0.
int SP_RunGameCommand() {
    if (SP_GameRunnable() && g_spActive && ge->ServerConsoleCommand)
        return ge->ServerConsoleCommand() ? 1 : 0;
    return 0;
}
