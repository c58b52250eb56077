// The entry points of clients and placement that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_local.h"
#include "game/g_callbacks.h"

void SP_info_player_start(gentity *ent) {}
void SP_info_player_deathmatch(gentity *ent) {}

// The host's client entries; placement and carry-over arrive with the clients module.
char *G_ClientConnectEntry(int clientNum, qboolean firstTime, int savedGameKind) { return nullptr; }
void G_ClientEnterEntry(int clientNum, usercmd *cmd, int savedGameKind) {}
void G_ClientInfoChangedEntry(int clientNum) {}
void G_ClientLeaveEntry(int clientNum) {}
void G_StoreCarryOver() {}
