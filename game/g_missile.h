// game/g_missile.h — the missile runner and its impacts, and the detpack charges. The spawners of
// the projectile weapons (g_projectiles.cpp) make the missiles; this module moves them.
#pragma once
#include "game/g_local.h"

// Missile flags of entityState.eFlags.
enum { MISSILE_BOUNCE = 0x10, MISSILE_HALF_BOUNCE = 0x20, MISSILE_STICK = 0x40 };
// The user's playerState.eFlags bit that says charges are out.
enum { PS_DETPACK_PLACED = 0x10000 };

void G_MoveMissile(gentity *ent);   // once a tick for every ET_MISSILE
void G_MissileHitSurface(gentity *ent, traceResult_t *trace);
void G_MissileRebound(gentity *ent, traceResult_t *trace);
void G_StickMissile(gentity *ent, traceResult_t *trace);
void G_PlaceDetpack(gentity *user, const vec3_t start, vec3_t dir);   // dir comes back normalised
