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
void target_create_formation_use(gentity *self, gentity *other, gentity *activator) {}
void SP_target_create_formation(gentity *ent) {}
void SP_waypoint_squadpath(gentity *ent) {}

// ---- services of the server game
void NAV_ClearSquadPaths() {}
void NAV_LoadSquadPaths(const char *mapName, int checksum) {}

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
KV_STANDIN void NPC_CreateFormation(gentity *leader) {}
KV_STANDIN void NPC_BeginSearch(gentity *npc, int node) {}
KV_STANDIN void NPC_SetFaceTimers(gentity *ent, float blink, float frown, float aux) {}

// ---- what the NPC think, spawning and the classes call of the NPC code still to come: turning
// and look targets, goals, combat, squads, the pain and touch reactions, and every behaviour.
// Until each comes, an NPC faces where it faces, has no goal and no ally, and stands in its state.
KV_STANDIN void NPC_SquadReply(gentity *, gentity *, int) {}
KV_STANDIN float NPC_ShootRangeSquared(gentity *) { return 1048576.0f; }
KV_STANDIN void NPC_StateDefault() {}
KV_STANDIN void NPC_StateRun() {}
KV_STANDIN void NPC_StateStandAndShoot() {}
KV_STANDIN void NPC_StateStandGuard() {}
KV_STANDIN void NPC_StatePatrol() {}
KV_STANDIN void NPC_StateHuntAndKill() {}
KV_STANDIN void NPC_StateRunAndShoot() {}
KV_STANDIN void NPC_StateMedic() {}
KV_STANDIN void NPC_StateTakeCover() {}
KV_STANDIN void NPC_StateAdvanceFight() {}
KV_STANDIN void NPC_StateFace() {}
KV_STANDIN void NPC_StateWait() {}
KV_STANDIN void NPC_StateFormation() {}
KV_STANDIN void NPC_StateCrouch() {}
KV_STANDIN void NPC_StateMove() {}
KV_STANDIN void NPC_StateWaitHeal() {}
KV_STANDIN void NPC_StateShoot() {}
KV_STANDIN void NPC_StateSniper() {}
KV_STANDIN void NPC_StateMedicCombat() {}
KV_STANDIN void NPC_StateMedicHide() {}
KV_STANDIN void NPC_StatePointAndShoot(int) {}
KV_STANDIN void NPC_StateSleep() {}
KV_STANDIN void NPC_StateSay() {}
KV_STANDIN void NPC_StatePointCombat() {}
KV_STANDIN void NPC_StateFollowLeader() {}
KV_STANDIN void NPC_StateJump() {}
KV_STANDIN void NPC_StateRemove() {}
KV_STANDIN void NPC_StateSearch() {}
KV_STANDIN void NPC_StateFly() {}
KV_STANDIN void NPC_StateNoclip() {}
KV_STANDIN void NPC_StateWander() {}
KV_STANDIN void NPC_StateFaceLeader() {}


// ---- what the senses, navigation and movement toward goals use of aiming, the medics and the
// behaviours: nobody heals.
// every enemy is within the shooting range
KV_STANDIN bool NPC_EnemyTooFar(gentity *enemy, bool check, float distSquared) { return false; }
KV_STANDIN void NPC_LoseEnemy() { NPC_DropEnemy(g_npc); }
// a shot is clear when a trace from the viewer's weapon reaches the target's origin spot
KV_STANDIN bool NPC_ClearShotTo(gentity *target, gentity *viewer) {
    if (!target || !viewer)
        return false;
    vec3_t muzzle, at;
    G_GetEntitySpot(viewer, SPOT_WEAPON, muzzle);
    G_GetEntitySpot(target, SPOT_ORIGIN, at);
    traceResult_t tr;
    gameImports.TraceMove(&tr, muzzle, nullptr, nullptr, at, viewer->state.number, MASK_SHOT);
    return tr.entityNum == target->state.number;
}
KV_STANDIN void NPC_StartHealing(gentity *medic, gentity *patient) {}
KV_STANDIN bool NPC_IsMedicState(gentity *npc) { return false; }

// ---- what the team behaviours call of the aiming and of the team crowd queries, until they
// come (npc/npc_team_needs.h): a shot presses the attack button at once with no attack motion,
// and nobody of the NPC's team is ever near, in view or in the way, so nobody crowds a target.
#include "npc/npc_team_needs.h"
#include "bg/bg_pmove.h"
KV_STANDIN void NPC_FireWeapon() { g_npcCmd.buttons |= BUTTON_ATTACK; }
KV_STANDIN void NPC_SetAttackMotion() {}
KV_STANDIN int NPC_CountTeamNear(const vec3_t, float, int, gentity *) { return 0; }
KV_STANDIN void NPC_ScanTeamAround(teamScan_t *out, const vec3_t, const vec3_t, float, float, int, gentity *, gentity *) {
    if (out)
        *out = teamScan_t{};
}
KV_STANDIN void NPC_ScanTeamTowardEnemy(teamScan_t *out, gentity *, float) {
    if (out)
        *out = teamScan_t{};
}
KV_STANDIN bool NPC_TakeBlockingFoe(gentity *, bool) { return false; }
KV_STANDIN gentity *NPC_PickUncrowdedTarget(gentity *, gentity *enemy, int, int) { return enemy; }
