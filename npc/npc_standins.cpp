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

// ---- entry points named by callback numbers and spawn-table rows
void NPC_ExplodeThink(gentity *self) {}
void NPC_PainDuck(gentity *self, gentity *attacker, int damage) {}
void SP_NPC_HunterSeeker(gentity *ent) {}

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

// ---- what the NPC think, spawning and the classes call of the NPC code still to come: turning
// and look targets, goals, combat, squads, the pain and touch reactions, and every behaviour.
// Until each comes, an NPC faces where it faces, has no goal and no ally, and stands in its state.
KV_STANDIN void NPC_GhedrinAlphaPrecache() {}
// Until a team's own behaviour comes, its NPCs run the general states.
KV_STANDIN void NPC_BehaviorOmbrix(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorParasite(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorGhedrinAlpha(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorTrooper(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorVelquor(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_Behavior7394(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorWarriorBot(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorScoutBot(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorHunterSeeker(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorHeadBot(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorHarvester(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorReaver(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorAvatar(int state) { NPC_RunBehaviorState(state); }
KV_STANDIN void NPC_BehaviorGulvarin(int state) { NPC_RunBehaviorState(state); }


// ---- what the crowd queries read of the trooper behaviour: until it keeps a tactical state,
// every team mate counts as doing nothing in particular.
KV_STANDIN int NPC_TacticalStateOf(gentity *) { return 0; }
