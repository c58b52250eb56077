// npc/npc_motion.h — the attack motion of an NPC's client: the time left of a slow or melee
// weapon's swing, counted down by the level clock from when it was set.
#pragma once
#include "shared/g_records.h"

int NPC_AttackMotionTime(gentity *ent);          // ms left, 0 none
void NPC_SetAttackMotionTime(gentity *ent, int ms);   // 0 ends it
