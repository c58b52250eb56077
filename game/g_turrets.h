// game/g_turrets.h — automatic turrets, and the part placement the laser arm shares: a part sits
// at offsets (forward, right, up) along its parent's axes.
#pragma once
#include "game/g_local.h"

void G_AttachPartYaw(gentity *parent, gentity *part, float forward, float right, float up);     // takes the yaw only
void G_AttachPartAngles(gentity *parent, gentity *part, float forward, float right, float up);  // takes all angles
void G_TurretAttachParts(gentity *base);   // keeps arm and head on a base a script moves
void G_TurretAim(gentity *base);
void G_TurretSleep(gentity *base);
void G_GunTurretShot(gentity *head, const vec3_t start, const vec3_t dir);
void G_ForgeTurretShot(gentity *head, const vec3_t start, const vec3_t dir);
