// fx/fx_effects.h — the effects built from the primitives: the general explosion and debris
// blocks every family combines, the shared motion routine, and the per-weapon hit and miss
// effects the missile dispatchers reach.
#pragma once
#include "fx/fx_local.h"
#include "cgame/cg_local.h"

// ---- general effects (fx_general.cpp)
localEntity *CG_MakeExplosion(const vec3_t origin, const vec3_t dir, int model, int frames, int shader, int msec,
                              float scale, int sprite, int flags = 0);   // dir or null
void CG_AddTempLight(const vec3_t origin, const vec3_t colour, int msec, float intensity);
void FX_DistanceShake(const vec3_t origin, int intensity, int radius);
float FX_DistanceFade(const vec3_t point, float nearDistance, float farDistance);
void FX_DrawDebugBox(const vec3_t mins, const vec3_t maxs, const vec3_t colour, float alpha);
void FX_DrawDebugLine(const vec3_t start, const vec3_t end, const vec3_t colour, float alpha);

// ---- the motion many effects give their pieces (fx_weapon_dispatch.cpp): direction jittered by
// up to jitter per axis, speed spread by up to spread per axis, gravity pulling down.
void FX_RandomizeMotion(const vec3_t direction, FXPrimitive *primitive, float speed, float spread, float jitter,
                        float gravity);

// ---- the per-weapon ends of a shot or a missile
void FX_Weapon4Miss(const vec3_t origin, const vec3_t dir, int charge, int variant);
void FX_Weapon4Hit(const vec3_t origin, const vec3_t dir, int charge, int variant);
void FX_Weapon4AltExplode(const vec3_t origin, const vec3_t dir);
void FX_Weapon5MissileImpact(const vec3_t origin, const vec3_t dir, int charge);
void FX_Weapon6MissileImpact(const vec3_t origin, const vec3_t dir);
void FX_Weapon7MissileMiss(const vec3_t origin, const vec3_t dir);
void FX_Weapon7BounceFlash(const vec3_t origin, const vec3_t normal);
void FX_Weapon8Explode(const vec3_t origin, const vec3_t dir);
void FX_Weapon8AltExplode(const vec3_t origin, const vec3_t dir);
void FX_Weapon9Impact(const vec3_t origin, const vec3_t dir, int newMark);
void FX_Weapon9Hit(const vec3_t origin, const vec3_t dir);
void FX_Weapon15Miss(const vec3_t origin, const vec3_t dir);
void FX_Weapon15Hit(const vec3_t origin, const vec3_t dir);
void FX_Weapon22Miss(const vec3_t origin, const vec3_t dir);
void FX_Weapon22Hit(const vec3_t origin, const vec3_t dir);
void FX_Weapon23Miss(const vec3_t origin, const vec3_t dir);
void FX_Weapon23Hit(const vec3_t origin, const vec3_t dir);
void FX_Weapon24Miss(const vec3_t origin, const vec3_t dir);
void FX_Weapon24Hit(const vec3_t origin, const vec3_t dir);
void FX_Weapon26Miss(const vec3_t origin, const vec3_t dir);
void FX_Weapon26Hit(const vec3_t origin, const vec3_t dir);
void FX_Weapon27Impact(const vec3_t origin, const vec3_t dir);
void FX_Weapon31Miss(const vec3_t origin, const vec3_t dir);
void FX_Weapon31Hit(const vec3_t origin, const vec3_t dir);

// ---- shared by the weapon effects (fx_weapon_dispatch.cpp)
float FX_Uniform(float low, float high);   // low + rnd x (high - low)
void FX_WeaponMark(const char *shader, const vec3_t origin, const vec3_t dir, float radius, float alpha = 1);
void FX_WeaponSound(const vec3_t origin, const char *path);   // at the point, on the world entity
void FX_Weapon2MuzzleRing(const vec3_t end, const vec3_t muzzle);
void FX_Weapon2SteamBurst(const vec3_t origin, const vec3_t dir);   // the alternate miss's eight puffs
void FX_Weapon6ShrapnelFragment(const vec3_t origin, const vec3_t point, const vec3_t velocity,
                                const vec3_t parameters);
void FX_Weapon5SplitBeam(centity_t *shooter, const vec3_t start, const vec3_t dir);
const float *FX_SafeDir(const vec3_t dir);                    // a missing or zero direction is straight up
void FX_MissileFlight(const centity_t *cent, vec3_t u);        // unit flight direction; up when still
void FX_TowardViewer(const vec3_t origin, vec3_t u);           // unit, from the point to the view
void FX_WeaponHitSound(int weapon, const vec3_t origin, bool alt = false);   // nothing when unregistered
localEntity *FX_ModelExplosion(const vec3_t origin, const vec3_t dir, const char *shader, int msec, float scale);
void FX_ExplosionLight(localEntity *le, float intensity, float r, float g, float b, bool flag = true);
// How far a missile moved since its remembered point, and the unit way it went; false when the
// distance is not a usable number (the first frame of a missile that was never placed, say).
bool FX_MovedSince(const vec3_t now, const vec3_t then, vec3_t dir, float *length);
enum { FX_MAX_TRAIL_STEPS = 512 };   // no trail of one frame lays more pieces than this

// ---- the shared steps of the family effects, reached by their spawners and neighbours
void FX_Weapon3Wisp(const vec3_t start, const vec3_t end);
void FX_Weapon3AltWisp(const vec3_t start, const vec3_t end);
bool FX_Weapon8AltRings(FXParticle *particle, void *userData);
void FX_Team2TeleportSparks(const vec3_t origin, const vec3_t dir, const vec3_t, const vec3_t);
void FX_Team2RecycleSparks(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t);
void FX_RobotDeathBlasts(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t);
void FX_RobotDebrisSmoke(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t parameters);
void FX_TendrilPulse(const vec3_t origin, const vec3_t dir, const vec3_t, const vec3_t);
void FX_Transporter(const vec3_t origin);
void FX_TransporterSparkle(const vec3_t origin, const vec3_t, const vec3_t counter, const vec3_t);
void FX_ReplicatorSparkle(const vec3_t origin, const vec3_t, const vec3_t counter, const vec3_t);
void FX_Team9TeleportSparks(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t);
void FX_Team9TeleportBurst(const vec3_t origin);
void FX_Team12FadeBolt(const vec3_t origin, const vec3_t end, const vec3_t, const vec3_t);
void FX_DeathSpark(const vec3_t origin, const vec3_t = nullptr, const vec3_t = nullptr, const vec3_t = nullptr);
void FX_DeathSparkCloud(const vec3_t origin);
void FX_DeathSparkBurst(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t);
int FX_DreadnoughtNextEffectTime(int entityNum);   // when the ball may draw again; 0 never drawn
