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
#include "npc/npc_goal.h"
#include "npc/npc_nav.h"

// ---- entry points named by callback numbers and spawn-table rows
void NPC_RemoveWhenUnseen(gentity *self) {}
void NPC_HaltThink(gentity *self) {}
void NPC_ThinkFrame(gentity *self) {}
void NPC_SpawnFromSpawner(gentity *self) {}
void NPC_StartThink(gentity *self) {}
void NPC_SpawnWhenUnseen(gentity *self) {}
void NPC_ExplodeThink(gentity *self) {}
void target_create_formation_use(gentity *self, gentity *other, gentity *activator) {}
void NPC_SpawnerUse(gentity *self, gentity *other, gentity *activator) {}
void NPC_PainDuck(gentity *self, gentity *attacker, int damage) {}
void SP_target_create_formation(gentity *ent) {}
void SP_NPC_spawner(gentity *ent) {}
void SP_NPC_helmoran(gentity *ent) {}
void SP_NPC_helmoran_random(gentity *ent) {}
void SP_NPC_Pellum(gentity *ent) {}
void SP_NPC_Bex(gentity *ent) {}
void SP_NPC_Doctor(gentity *ent) {}
void SP_NPC_Dallow(gentity *ent) {}
void SP_NPC_Quindra(gentity *ent) {}
void SP_NPC_Ventrel(gentity *ent) {}
void SP_NPC_Ulvana(gentity *ent) {}
void SP_NPC_Oskaru(gentity *ent) {}
void SP_NPC_Gorrum(gentity *ent) {}
void SP_NPC_Tellun(gentity *ent) {}
void SP_NPC_Harlund(gentity *ent) {}
void SP_NPC_Vessik(gentity *ent) {}
void SP_NPC_VessikKral(gentity *ent) {}
void SP_NPC_Quenna(gentity *ent) {}
void SP_NPC_Dunstrel(gentity *ent) {}
void SP_NPC_Tsorin(gentity *ent) {}
void SP_NPC_Quibb(gentity *ent) {}
void SP_NPC_Kassor(gentity *ent) {}
void SP_NPC_Parasite(gentity *ent) {}
void SP_NPC_ombrix(gentity *ent) {}
void SP_NPC_Velquor(gentity *ent) {}
void SP_NPC_tarkesh(gentity *ent) {}
void SP_NPC_Brinor(gentity *ent) {}
void SP_NPC_Ghedrin(gentity *ent) {}
void SP_NPC_Ghedrin_Alpha(gentity *ent) {}
void SP_NPC_Imperial(gentity *ent) {}
void SP_NPC_Headbot(gentity *ent) {}
void SP_NPC_scoutbot(gentity *ent) {}
void SP_NPC_HKbot(gentity *ent) {}
void SP_NPC_HunterSeeker(gentity *ent) {}
void SP_NPC_warriorbot(gentity *ent) {}
void SP_NPC_Harvester(gentity *ent) {}
void SP_NPC_Reaver(gentity *ent) {}
void SP_NPC_ReaverGuard(gentity *ent) {}
void SP_NPC_Avatar(gentity *ent) {}
void SP_NPC_Species7394(gentity *ent) {}
void SP_NPC_Gulvarin(gentity *ent) {}
void SP_NPC_Desperado(gentity *ent) {}
void SP_NPC_Paladin(gentity *ent) {}
void SP_NPC_BioHulk(gentity *ent) {}
void SP_NPC_SkulvaneGuard(gentity *ent) {}
void SP_NPC_Skulvane(gentity *ent) {}
void SP_NPC_VorblaxsRobot(gentity *ent) {}
void SP_NPC_CaptainArdano(gentity *ent) {}
void SP_NPC_Brisko(gentity *ent) {}
void SP_NPC_Sabrette(gentity *ent) {}
void SP_waypoint_squadpath(gentity *ent) {}

// ---- services of the server game
void NPC_LevelInit() {}
void Timer_ClearAll() {}
void NAV_ClearSquadPaths() {}
void NAV_LoadSquadPaths(const char *mapName, int checksum) {}
void NPC_DrawDebug() {}
void NPC_ClearCurrentNPC() {}
void G_SetBodyAnim(gentity *ent, int parts, int anim, int flags) {}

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

// ---- what the senses, navigation and movement toward goals use of the think, aiming and the
// behaviours: no NPC is being processed, no path is shown, nobody heals and every NPC has the
// lowest rank.
KV_STANDIN gentity *g_npc;
KV_STANDIN npcInfo_t *g_npcInfo;
KV_STANDIN gameClient_t *g_npcClient;
KV_STANDIN usercmd g_npcCmd;
KV_STANDIN int g_enemyVisibility;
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
KV_STANDIN int NPC_ShowPathFor(gentity *ent) { return 0; }
KV_STANDIN void NPC_StartHealing(gentity *medic, gentity *patient) {}
KV_STANDIN bool NPC_IsMedicState(gentity *npc) { return false; }
KV_STANDIN int NPC_Rank(const gentity *npc) { return 0; }
