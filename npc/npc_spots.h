// npc/npc_spots.h — where on an entity to look or aim from, how the current NPC turns toward its
// desired angles inside its command, the client look target, and the behaviour-set scripts map
// designers attach to entities.
#pragma once
#include "npc/npc_services.h"

enum entitySpot_t { SPOT_ORIGIN = 0, SPOT_HEAD = 1, SPOT_HEAD_LEAN = 2, SPOT_WEAPON = 3, SPOT_CHEST = 4 };
void G_GetEntitySpot(gentity *ent, int spot, vec3_t point);

// ---- turning the current NPC; true when it already faces where it wants to
bool NPC_UpdateAngles(bool doPitch, bool doYaw);
bool NPC_UpdateAimAngles(bool doPitch, bool doYaw);
void NPC_AimJitter(vec3_t point);
void NPC_TurnAimAngles(const vec3_t angles, bool doPitch, bool doYaw);
bool NPC_FaceSpot(const vec3_t point, bool doPitch);
bool NPC_FaceEntity(gentity *ent, bool doPitch);
bool NPC_FaceEnemy(bool doPitch);
bool NPC_CanShootEnemy();

// ---- seeing and refreshing an enemy
bool NPC_CanSee(gentity *ent);
int NPC_FindNearestVisibleEnemy(gentity *self);   // entity number, -1 none
gentity *NPC_FindEnemyOrAlertOwner(gentity *self);
bool NPC_SeekEnemy();
bool NPC_IsDisguised(const gentity *ent);
bool NPC_IsTeamEnemy(gentity *ent);

// ---- the head-turn target the client game shows
void NPC_SetLookTarget(gentity *ent, int target, int endTime);   // endTime 0: no end
void NPC_ClearLookTarget(gentity *ent);
bool NPC_CheckLookTarget(gentity *ent);

// ---- behaviour sets: gentity.behaviorSet by behaviorSetId_t (BSET_SPAWN 0 and BSET_USE 3 are
// named where the server game sees them)
enum {
    BSET_INVALID = -1, BSET_IDLE = 1, BSET_TOUCH = 2, BSET_AWAKE = 4, BSET_ANGER = 5, BSET_ATTACK = 6,
    BSET_VICTORY = 7, BSET_LOSTENEMY = 8, BSET_PAIN = 9, BSET_FLEE = 10, BSET_DEATH = 11, BSET_DELAYED = 12,
    BSET_BLOCKED = 13, BSET_BUMPED = 14, BSET_STUCK = 15, BSET_FFIRE = 16, BSET_FFDEATH = 17
};
struct behaviorSetName_t {
    const char *name;
    int id;
};
extern const behaviorSetName_t behaviorSetNames[36];
void G_RunBehaviorSetScript(gentity *ent, int bset);
