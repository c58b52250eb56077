// host/sp_snapshot.h — what the host keeps for the client game: configstrings, the server-command
// ring, the game state and the snapshots.
#pragma once
#include "shared/q_shared.h"

void SP_QueueServerCommand(int clientNum, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void SP_StoreConfigString(int index, const char *text);
void SP_FetchConfigString(int index, char *buffer, int size);
