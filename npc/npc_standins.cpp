// Stand-in bodies of the NPC services the script system calls, until the NPC code itself
// arrives. Each is weak, so the NPC module's own definition takes its place; each does the
// least: no name is a state or a team, no field holds a value, no goal or look target is taken.
#include "npc/npc_services.h"

#define KV_STANDIN __attribute__((weak))

KV_STANDIN int NPC_BStateForName(const char *) { return -1; }
KV_STANDIN int NPC_TeamForName(const char *) { return -1; }
KV_STANDIN double NPC_GetScriptField(const gentity *, npcScriptField_t) { return 0.0; }
KV_STANDIN void NPC_SetScriptField(gentity *, npcScriptField_t, double) {}
KV_STANDIN void NPC_SetGoalPoint(gentity *, const vec3_t, int, int) {}
KV_STANDIN void NPC_SetLookTarget(gentity *, int, int) {}
KV_STANDIN void NPC_ClearLookTarget(gentity *) {}
KV_STANDIN void NPC_CreateFormation(gentity *) {}
KV_STANDIN int NAV_NearestNodeForEntity(gentity *) { return -1; }
KV_STANDIN void NPC_BeginSearch(gentity *, int) {}
KV_STANDIN void NPC_SetFaceTimers(gentity *, float, float, float) {}
