// game/g_creatures.h — the ambient creatures' shared machinery: steering along a course toward a
// point, path points, enemies, the flier's discharge and its children.
#pragma once
#include "game/g_local.h"

// Blends the course toward the point by f and restarts the move; mode 1 slows on a course change.
// The distance to the point, 0 for a falling creature.
float G_CreatureSteer(gentity *self, const vec3_t point, float f, int mode);
void G_CreaturePathStart(gentity *self);
bool G_CreatureReachedPathPoint(gentity *self);
bool G_CreatureEnemyValid(gentity *self);
bool G_CreatureFindEnemy(gentity *self, bool force);   // whether it holds an enemy afterwards
void G_CreatureDischarge(gentity *self);
void G_FlierWakeChildren(gentity *flier);
void G_ChildOrbitOffset(vec3_t point, int n);
void G_SpawnFlierChild(gentity *child, int n);
