// The NPC code's entry points for the server game. NPC behaviour and navigation come with their
// own module; until then there is no graph to read or write and no NPC to think.
#include "npc/npc_services.h"
#include "game/g_cgame.h"

void NPC_LevelInit() {}
void Timer_ClearAll() {}
void NAV_ClearSquadPaths() {}
int NAV_ReadFile(const char *mapName, int checksum) { return 0; }
int NAV_WriteFile(const char *mapName, int checksum) { return 1; }
void NAV_BuildGraph() {}
void NAV_BuildRouteTables() {}
void NAV_LoadSquadPaths(const char *mapName, int checksum) {}
void NAV_FreeGraph() {}
void NAV_TrackPlayerNode() {}
void NAV_DrawDebug() {}
void NPC_DrawDebug() {}
void NPC_ClearAlerts() { level.numAlertEvents = 0; }
void NPC_ClearCurrentNPC() {}
void NPC_RespondToUser(gentity *npc, gentity *user) {}
void G_RunBehaviorSetScript(gentity *ent, int bset) {}
void G_SetBodyAnim(gentity *ent, int parts, int anim, int flags) {}
