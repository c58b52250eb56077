// npc/npc_team_needs.h — what the team behaviours call of the aiming and the team crowd queries
// that no header offers yet: the firing of the current weapon and its attack motion, and the box
// queries over the NPC's own team.
#pragma once
#include "shared/g_records.h"

// ---- aiming and firing
void NPC_FireWeapon();        // fires the current NPC's weapon now, subject to its timing
void NPC_SetAttackMotion();   // the attack motion time of the current NPC's weapon before a shot

// ---- team crowd queries
struct teamScan_t {
    int members;       // living team mates in the box
    int inView;        // of those, the ones in view and not farther than the enemy
    int byTactic[7];   // team mates per tactical state 0..6
};
int NPC_CountTeamNear(const vec3_t point, float radius, int team, gentity *exclude);
void NPC_ScanTeamAround(teamScan_t *out, const vec3_t origin, const vec3_t facing, float fov, float radius, int team,
                        gentity *self, gentity *enemy);
void NPC_ScanTeamTowardEnemy(teamScan_t *out, gentity *ent, float radius);
bool NPC_TakeBlockingFoe(gentity *ent, bool assign);
gentity *NPC_PickUncrowdedTarget(gentity *ent, gentity *enemy, int team, int limit);
