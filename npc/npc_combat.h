// npc/npc_combat.h — an NPC's enemy: taking, keeping and dropping it, picking a new one of its
// enemy team past the player's hiding zones, finding an ally, and the level's combat points.
#pragma once
#include "npc/npc_services.h"

// gentity.svFlags bits of the enemy choice
enum { SVF_LOCK_ENEMY = 0x40000, SVF_IGNORE_ENEMIES = 0x80000 };
// npcInfo_t.aiFlags bits of the enemy choice and the shot
enum { AI_DONT_FIRE = 0x800 };
// behaviour states the enemy choice tells apart (bState)
// every team: the enemy team of a crew member that turned on the player
enum { TEAM_EVERY = 14, TEAM_KRALVANS = 4, TEAM_IMPERIAL = 8 };

void NPC_AssignEnemy(gentity *self, gentity *enemy);
void NPC_DropEnemy(gentity *self);
void NPC_CheckEnemy(bool findNew, bool tooFarOk);
gentity *NPC_PickEnemy(gentity *self, int team, bool checkVisibility, bool playerFirst, bool closest);
gentity *NPC_FindAlly(bool checkFacing, bool excludeLeader, bool checkMotion, float radius);
bool NPC_ValidEnemy(gentity *ent);
bool NPC_HiddenFrom(gentity *target, gentity *self);   // the stealth test of a hiding client

// ---- combat points: level.combatPoints, filled by "point_combat"
bool CP_Reserve(int index);
bool CP_Release(int index);
bool NPC_ClaimCombatPoint(int index);
int NPC_HeldCombatPoint(const gentity *npc);   // -1 none
int NPC_FindCombatPoint(int flags);            // -1 none
int NPC_NearestCombatPoint(bool needEnemyVisibility, bool towardEnemy);
void SP_point_combat(gentity *ent);

// NPC_FindCombatPoint flags
enum {
    CP_HIDDEN = 0x1,           // the enemy cannot be seen from it
    CP_CLEAR = 0x2,            // the enemy can be seen from it
    CP_NO_KIND2 = 0x4,
    CP_NO_KIND1 = 0x8,
    CP_FLANK = 0x20,           // not toward the enemy, not near it
    CP_NO_KIND4 = 0x40,
    CP_KIND8_TOO = 0x80,
    CP_NOT_NEAR_ENEMY = 0x100,
};

// ---- of the aiming, behaviour and goal code
bool NPC_EnemyTooFar(gentity *enemy, bool check, float distSquared);
void NPC_LoseEnemy();
