// Two period guns: the desperado rifle, whose instant shot is a spark streak with the
// compression rifle's muzzle ring and whose misses ricochet, and the paladin crossbow, whose bolt
// flies as a glowing missile with a short trail and a cone of light behind it.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cstdio>
#include <cstdlib>

namespace {
int Shader(const char *name) { return cgi_LoadShader(name); }

void Sparks(const vec3_t origin, const float *dir) {
    vec3_t angles;
    VectorToAngles(dir, angles);
    fxCalls.FX_SparkBurst(origin, angles);
}
}   // namespace

void FX_Weapon30Shot(const vec3_t end, const vec3_t muzzle) {
    if (!end || !muzzle)
        return;
    FX_CreateLine(end, muzzle, Shader("gfx/misc/spark"), 0, 1, 1, -3, 0.6f, 0, 100);
    FX_Weapon2MuzzleRing(end, muzzle);
}

void FX_Weapon30Hit(const vec3_t origin) {
    if (origin)
        FX_WeaponSound(origin, "sound/weapons/rifle/hit.wav");
}

void FX_Weapon30Miss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    // One of six ricochets, asked for by name: a handle counted on from the first would be
    // another sound whenever the six were not registered one straight after another.
    char path[MAX_QPATH];
    snprintf(path, sizeof path, "sound/weapons/rifle/ric%d.wav", (((rand() & 0x7fff) * 6) >> 15) + 1);
    FX_WeaponSound(origin, path);
    Sparks(origin, FX_SafeDir(direction));
}

void paladinfunc(centity_t *cent) {
    if (!cent)
        return;
    const float *g = cent->lerpOrigin;
    vec3_t u, back, tail;
    VectorCopy(cent->currentState.pos.trDelta, u);
    if (!(VectorNormalize(u) > 0))
        VectorSet(u, 0, 0, 1);
    VectorMA(g, -6, u, back);
    fxCalls.FX_CreateSprite(back, nullptr, nullptr, Shader("gfx/misc/dkorangeparticle"), 0, FX_Uniform(32, 40), 0, 0.4f,
                            0, FX_Uniform(0, 360), 0, 1);
    FX_CreateTrail(g, u, nullptr, Shader("gfx/misc/orangetrail"), 0, 16, 0, 1, 4, 0.6f, 0, 0, 50);
    VectorScale(u, -1, tail);
    const vec3_t orange = { 1, 0.5f, 0.1f };
    FX_CreateCylinderEx(g, tail, orange, orange, Shader("gfx/effects/whitelaser"), 16, 0, 0.1f, 0, 4, 0, 0.6f, 0.6f,
                        1, 0.1f);
}

void FX_Weapon31Hit(const vec3_t origin, const vec3_t) {
    if (origin)
        FX_WeaponHitSound(WP_PALADIN, origin);
}

void FX_Weapon31Miss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    cgi_StartSound(origin, 0, 0, cgi_RegisterSound("sound/weapons/crossbow/miss.wav"));
    Sparks(origin, FX_SafeDir(direction));
}
