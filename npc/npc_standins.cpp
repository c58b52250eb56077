// What the NPC module does not own yet, in one place: the entry points that entity callback
// numbers and spawn-table rows name, and the services the server game calls of the NPC code and
// navigation. Behaviour and navigation come with the module itself; until then each entry leaves
// its entity as it is, there is no graph to read or write and no NPC to think.
#include "npc/npc_services.h"
#include "game/g_callbacks.h"
#include "game/g_cgame.h"

// ---- entry points named by callback numbers and spawn-table rows
void NPC_RemoveWhenUnseen(gentity *self) {}
void NPC_HaltThink(gentity *self) {}
void NPC_ThinkFrame(gentity *self) {}
void NPC_SpawnFromSpawner(gentity *self) {}
void NPC_StartThink(gentity *self) {}
void NPC_ReplyThink(gentity *self) {}
void NPC_SpawnWhenUnseen(gentity *self) {}
void NPC_ExplodeThink(gentity *self) {}
void NPC_Touch(gentity *self, gentity *other, const traceResult_t *trace) {}
void target_create_formation_use(gentity *self, gentity *other, gentity *activator) {}
void NPC_Use(gentity *self, gentity *other, gentity *activator) {}
void NPC_SpawnerUse(gentity *self, gentity *other, gentity *activator) {}
void NPC_Pain(gentity *self, gentity *attacker, int damage) {}
void NPC_PainDuck(gentity *self, gentity *attacker, int damage) {}
void SP_target_create_formation(gentity *ent) {}
void SP_target_interest(gentity *ent) {}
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
void SP_waypoint(gentity *ent) {}
void SP_waypoint_small(gentity *ent) {}
void SP_waypoint_squadpath(gentity *ent) {}
void SP_waypoint_navgoal(gentity *ent) {}
void SP_waypoint_navgoal_8(gentity *ent) {}
void SP_waypoint_navgoal_4(gentity *ent) {}
void SP_waypoint_navgoal_2(gentity *ent) {}
void SP_waypoint_navgoal_1(gentity *ent) {}
void SP_point_combat(gentity *ent) {}

// ---- services of the server game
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
void G_SetBodyAnim(gentity *ent, int parts, int anim, int flags) {}

// ---- what the script system sets and reads of NPCs: no name is a state or a team, no field
// holds a value, no goal or look target is taken. These are weak: the glue's tests record them.
#define KV_STANDIN __attribute__((weak))
KV_STANDIN int NPC_BStateForName(const char *name) { return -1; }
KV_STANDIN int NPC_TeamForName(const char *name) { return -1; }
KV_STANDIN double NPC_GetScriptField(const gentity *ent, npcScriptField_t field) { return 0.0; }
KV_STANDIN void NPC_SetScriptField(gentity *ent, npcScriptField_t field, double value) {}
KV_STANDIN void NPC_SetGoalPoint(gentity *npc, const vec3_t point, int radius, int isNavGoal) {}
KV_STANDIN void NPC_SetLookTarget(gentity *ent, int target, int endTime) {}
KV_STANDIN void NPC_ClearLookTarget(gentity *ent) {}
KV_STANDIN void NPC_CreateFormation(gentity *leader) {}
KV_STANDIN int NAV_NearestNodeForEntity(gentity *ent) { return -1; }
KV_STANDIN void NPC_BeginSearch(gentity *npc, int node) {}
KV_STANDIN void NPC_SetFaceTimers(gentity *ent, float blink, float frown, float aux) {}
// A body's origin spot is where it stands; its eye spot is raised by a client's view height.
KV_STANDIN void G_GetEntitySpot(gentity *ent, int kind, vec3_t out) {
    VectorCopy(ent->currentOrigin, out);
    if (kind == 1 && ent->client)
        out[2] += float(ent->client->ps.viewheight);
}
