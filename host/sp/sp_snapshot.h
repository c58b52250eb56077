// host/sp/sp_snapshot.h — what the host keeps for the client game: configstrings, the server-command
// ring, the game state, the snapshots and the video description.
#pragma once
#include "shared/q_shared.h"

struct glConfig;
struct gameState;
struct snapshot;

void SP_QueueServerCommand(int clientNum, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void SP_StoreConfigString(int index, const char *text);
void SP_FetchConfigString(int index, char *buffer, int size);

void SP_BuildSnapshot();       // after every tick and once at every level start
void SP_RebuildGameState();
void SP_FillGlConfig();

// What the client game's system calls read.
void SP_CopyGlConfig(glConfig *out);                     // display configuration
void SP_CopyGameState(gameState *out);
void SP_LatestSnapshotNumber(int *number, int *serverTime);
int SP_CopySnapshot(int number, snapshot *out);          // 1 copied, 0 not available
int SP_FetchServerCommand(int number);                   // 1 when it became the current command

// Level start: an empty snapshot ring (count 1, so no snapshot yet) and server-command sequence 0.
void SP_ResetSnapshots();
void SP_ClearConfigStrings();
const char *SP_ConfigString(int index);      // "" outside 0..1023
const snapshot *SP_NewestSnapshot();         // null before the level's first
int SP_ServerCommandSequence();
