// game/g_physics.h — loose objects that fly along a trajectory without being movers or missiles,
// moved ten times a second with collision, and the teleporter sweep for such objects and missiles.
#pragma once
#include "game/g_local.h"

// A still object at origin, thinking every 100 ms; null when no entity slot is free.
gentity *G_SpawnObject(gentity *owner, const vec3_t origin, const vec3_t angles, int model, int frame, int trType);
void G_StartObjectMove(gentity *ent, vec3_t dir, int trType, float speed);   // dir comes back normalised
void G_StopObject(gentity *ent);
void G_RunObjectPhysics(gentity *ent);   // think 23
// Touches the teleport triggers over the stretch of the last move (from prev) ahead of the entity.
void G_TouchTeleportersAlongPath(gentity *ent, const vec3_t prev);
