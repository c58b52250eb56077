// host/sp/sp_game.h — loading the game library, its import table, and the host's two output
// services (the error service of the libraries and the host log line).
#pragma once
#include "shared/g_public.h"

typedef int (*vmMainFunc_t)(int, int, int, int, int, int, int, int, int);

extern int g_spActive;   // the level is live: set once the client game is initialised

int SP_LoadGame(const char *path);   // 1 when the library reports API version 6
void SP_UnloadGame();
void SP_AbortGame();
int SP_IsActive();
int SP_GameSaveAllowed(int ignored);
int SP_RunGameCommand();

// The bound library's exports and client-game entry, or null. A library whose version is not
// GAME_API_VERSION stays bound until the next load but is never reached through these.
game_exports_t *SP_GameExports();
vmMainFunc_t SP_GameVmMain();

typedef void (*spPrintFunc_t)(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
spPrintFunc_t SP_GetPrintFunction();
[[noreturn]] void SP_RaiseError(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void SP_LogInfo(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void SP_LogLine(const char *level, const char *tag, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

void SP_FetchUserInfo(int clientNum, char *buffer, int size);   // import slot 25
void SP_AppendCameraText(const char *text);                     // import slot 1
