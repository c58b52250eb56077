// The least of the configstrings and server commands: enough for a game library to spawn a level.
#include "host/sp_snapshot.h"
#include "shared/q_string.h"

namespace {
// Keeps 1024 configstrings in memory, stored and fetched by index, each cut to 1023 characters and
// a terminator. The snapshot, game-state and server-command calls do nothing or answer zero.
char configStrings[1024][1024];
}

void SP_QueueServerCommand(int clientNum, const char *fmt, ...) {}

void SP_StoreConfigString(int index, const char *text) {
    if (index >= 0 && index < 1024)
        Q_strncpyz(configStrings[index], text ? text : "", sizeof configStrings[index]);
}

void SP_FetchConfigString(int index, char *buffer, int size) {
    if (size <= 0)
        return;
    // An index outside 0 to 1023 gives an empty string, so the buffer is terminated whenever size
    // is above zero.
    Q_strncpyz(buffer, index >= 0 && index < 1024 ? configStrings[index] : "", size);
}


void SP_BuildSnapshot() {}
void SP_RebuildGameState() {}
void SP_FillGlConfig() {}
void SP_CopyGlConfig(glConfig *out) {}
void SP_CopyGameState(gameState *out) {}
void SP_LatestSnapshotNumber(int *number, int *serverTime) { *number = 0; *serverTime = 0; }
int SP_CopySnapshot(int number, snapshot *out) { return 0; }
int SP_FetchServerCommand(int number) { return 0; }
