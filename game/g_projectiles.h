// game/g_projectiles.h — the spawners of the projectile weapons. The fire routines the weapon
// dispatcher calls are declared in g_player.h; these launch one projectile from a given start.
#pragma once
#include "game/g_local.h"

gentity *G_LaunchWeapon4Projectile(gentity *shooter, const vec3_t start, const vec3_t dir, int guard);
gentity *G_LaunchKralvanGrenade(gentity *shooter, const vec3_t start, const vec3_t dir);
gentity *G_LaunchVelquorProjectile(gentity *shooter, const vec3_t start, const vec3_t dir, int size);
gentity *G_LaunchQuantumProjectile(gentity *shooter, const vec3_t start, const vec3_t dir);
gentity *G_LaunchQuantumSeeker(gentity *shooter, const vec3_t start, const vec3_t dir);
