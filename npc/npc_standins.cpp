// What the NPC module does not own yet, in one place: the entry points that entity callback
// numbers and spawn-table rows name, and the services the server game calls of the NPC code and
// navigation. Behaviour and navigation come with the module itself; until then each entry leaves
// its entity as it is, there is no graph to read or write and no NPC to think.
#include "npc/npc_services.h"
#include "npc/npc_combat.h"
#include "npc/npc_senses.h"
#include "npc/npc_spots.h"
#include "game/g_callbacks.h"
#include "game/g_cgame.h"
#include "npc/npc_local.h"
#include "npc/npc_goal.h"
#include "npc/npc_nav.h"

// ---- what the script system sets and reads of NPCs: no name is a state or a team, no goal is
// taken; the fields hold what was set last, by entity number, for the senses and turning to read.
// These are weak: the glue's tests record them.
#define KV_STANDIN __attribute__((weak))
namespace {
double standinFields[MAX_GENTITIES][NPCF_NUM_FIELDS];
}
KV_STANDIN int NPC_BStateForName(const char *name) { return -1; }
KV_STANDIN int NPC_TeamForName(const char *name) { return -1; }
KV_STANDIN double NPC_GetScriptField(const gentity *ent, npcScriptField_t field) {
    return ent && unsigned(field) < NPCF_NUM_FIELDS ? standinFields[ent->state.number & (MAX_GENTITIES - 1)][field] : 0.0;
}
KV_STANDIN void NPC_SetScriptField(gentity *ent, npcScriptField_t field, double value) {
    if (ent && unsigned(field) < NPCF_NUM_FIELDS)
        standinFields[ent->state.number & (MAX_GENTITIES - 1)][field] = value;
}
KV_STANDIN void NPC_SetFaceTimers(gentity *ent, float blink, float frown, float aux) {}

