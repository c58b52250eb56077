// The Ombrix: the bolt of their weapon with its impacts, the taser's arcs, the beam-in column and
// the recycling sparkle, the adaptive shield's hit sparks and flash, and the short spark spurt of
// a damaged character.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Builds short-lived effects from sprites, lines, trails, cylinders and model explosions. The
// entry points return early on a null position or entity, then pass their pieces to the shared
// creators. The beam-in and recycling effects only set up spawners, which call the matching sparks
// function to emit each batch, so those callbacks do no null check of their own. Both taser
// variants share one routine that differs only in its shader set.
int Shader(const char *name) { return cgi_LoadShader(name); }

void Zap(const vec3_t end, const vec3_t muzzle, bool blackAndWhite) {
    if (!end || !muzzle)
        return;
    int m[5];
    // Indexes match the shader numbers, so m[0] stays unused. For i = 1 the name is
    // gfx/misc/blightning1, or gfx/misc/bwlightning1 for the black and white set.
    for (int i = 1; i <= 4; i++) {
        char name[MAX_QPATH];
        snprintf(name, sizeof name, "gfx/misc/%slightning%i", blackAndWhite ? "bw" : "b", i);
        m[i] = Shader(name);
    }
    fxCalls.FX_CreateSprite(end, nullptr, nullptr, m[1], 0, 4, 0, 1, 0, 0, 0, 250);
    FX_CreateLine(muzzle, end, m[2], 0, 2, 2, 0, 1, 0, 250);
    // Two arcs with equal settings but different shaders lie over the straight line, and all the
    // pieces last 250 ms.
    FX_CreateElectricityEx(muzzle, end, m[3], FXF_TAPER, 1, 1, 0, 1, 0, 250, 0.25f);
    FX_CreateElectricityEx(muzzle, end, m[4], FXF_TAPER, 1, 1, 0, 1, 0, 250, 0.25f);
}

// Sparks off the shield; false when the pool refused one.
bool ShieldSparks(const vec3_t origin, const vec3_t dir, int count, float length, float life, float speed,
                  float spread, float jitter) {
    const int spark = Shader("gfx/misc/spark");
    for (int i = 0; i < count; i++) {
        const float w = FX_Uniform(0.5f, 1);
        FXTrail *t = FX_CreateTrail(origin, nullptr, nullptr, spark, FXF_COLLIDE, length, -16, w, -w, 1, 1, 0.25f,
                                    life);
        // Sparks already made stay alive; the false result lets the caller give up the rest of its
        // effect.
        if (!t)
            return false;
        FX_RandomizeMotion(dir, t, speed, spread, jitter, 512);
    }
    return true;
}
}   // namespace

void ombrixfunc(centity_t *cent) {
    if (!cent)
        return;
    // The flare lives for a single millisecond, so it has to be created again for every frame the
    // missile is drawn, each time with a new random size.
    fxCalls.FX_CreateSprite(cent->lerpOrigin, nullptr, nullptr, Shader("gfx/misc/ombrixflare"), 0, FX_Uniform(8, 32), 0,
                            1, 1, 0, 0, 1);
}

void FX_Weapon15Miss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    vec3_t at;
    // The ring is moved off the surface along the direction, while the sound stays at the impact
    // point.
    VectorAdd(origin, dir, at);
    FX_CreateCylinder(at, dir, Shader("gfx/misc/ombrixring"), 1, 0, 1, 256, 32, -128, 1, 0, 250, 1);
    FX_WeaponHitSound(WP_OMBRIX_WEAPON, origin);
}

void FX_Weapon15Hit(const vec3_t origin, const vec3_t) {
    if (!origin)
        return;
    fxCalls.FX_CreateSprite(origin, nullptr, nullptr, Shader("gfx/misc/ombrixflare"), 0, FX_Uniform(64, 96), 16, 1,
                            0.5f, 0, 0, 50);
    FX_WeaponHitSound(WP_OMBRIX_WEAPON, origin);
}

void FX_Weapon16Zap(const vec3_t end, const vec3_t muzzle) { Zap(end, muzzle, false); }

void FX_Weapon16ZapAlt(const vec3_t end, const vec3_t muzzle) { Zap(end, muzzle, true); }

void FX_Team2Teleport(const vec3_t origin) {
    if (!origin)
        return;
    const vec3_t bottom = { origin[0], origin[1], origin[2] - 32 }, top = { origin[0], origin[1], origin[2] + 32 };
    static const vec3_t up = { 0, 0, 1 }, down = { 0, 0, -1 };
    // The two spawners sit 64 units apart, 32 below and above the origin, and fire towards each
    // other.
    FX_CreateSpawner(bottom, up, nullptr, nullptr, 50, FX_Team2TeleportSparks, 25, 1000, nullptr, 500);
    FX_CreateSpawner(top, down, nullptr, nullptr, 50, FX_Team2TeleportSparks, 25, 1000, nullptr, 500);
    FX_CreateCylinder(bottom, up, Shader("gfx/misc/ombrixflare"), 96, 0, 1, 32, 1, 32, 1, 0, 1500, 0.5f);
    FX_WeaponSound(origin, "sound/enemies/ombrix/ombrixbeam.wav");
}

void FX_Team2TeleportSparks(const vec3_t origin, const vec3_t dir, const vec3_t, const vec3_t) {
    const int flare = Shader("gfx/misc/ombrixflare");
    for (int i = 0; i < 8; i++) {
        const vec3_t at = { origin[0] + FX_Crandom() * 16, origin[1] + FX_Crandom() * 16, origin[2] + FX_Crandom() * 4 };
        vec3_t v, a;
        for (int k = 0; k < 3; k++)
            v[k] = dir[k] * FX_Uniform(128, 384);
        // Braking at twice the speed stops a spark after half a second, just as its 500 ms life
        // ends. A spark starting at 256 units per second travels 64 units.
        VectorScale(v, -2, a);
        fxCalls.FX_CreateSprite(at, v, a, flare, 0, 1 + FX_Crandom() * 2, 0, 1, 0, FX_Uniform(0, 360), 0, 500);
    }
}

void FX_Team2Recycle(const vec3_t origin) {
    if (!origin)
        return;
    FX_CreateSpawner(origin, nullptr, nullptr, nullptr, 10, FX_Team2RecycleSparks, 5, 500 + FX_Crandom() * 100,
                     nullptr, 500);
}

void FX_Team2RecycleSparks(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t) {
    const int flare = Shader("gfx/misc/ombrixflare");
    for (int i = 0; i < 64; i++) {
        const vec3_t at = { origin[0] + FX_Crandom() * 24, origin[1] + FX_Crandom() * 24, origin[2] + FX_Crandom() * 8 };
        vec3_t v = { FX_Crandom(), FX_Crandom(), FX_Crandom() }, a;
        for (float &x : v)
            x *= FX_Uniform(16, 48);
        // Braking at four times the speed brings the spark to rest after 250 ms, its whole life. A
        // component of 48 units per second carries it 6 units.
        VectorScale(v, -4, a);
        fxCalls.FX_CreateSprite(at, v, a, flare, 0, 2, 16, 1, 0, FX_Uniform(0, 360), 0, 250);
    }
}

void FX_ShieldHitSparks(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    // The cast drops the fraction, so a draw of 9.7 makes 9 sparks. A refusal in either burst also
    // skips the explosion and its light.
    if (!ShieldSparks(origin, dir, int(FX_Uniform(8, 10)), 16, 250, 400, 150, 0.25f))
        return;
    if (!ShieldSparks(origin, dir, int(FX_Uniform(4, 6)), 8, 500, 300, 50, 0.5f))
        return;
    vec3_t face;
    FX_TowardViewer(origin, face);
    localEntity *le = FX_ModelExplosion(origin, face, "surfaceExplosion", 500, FX_Uniform(0.2f, 0.45f));
    FX_ExplosionLight(le, 150, 0.9f, 0.8f, 0.5f, false);
}

void FX_ShieldFlash(const vec3_t origin, const vec3_t) {
    if (!origin)
        return;
    vec3_t face;
    FX_TowardViewer(origin, face);
    // The model is turned by the vector from FX_TowardViewer, and the hit direction is ignored.
    localEntity *le = FX_ModelExplosion(origin, face, "ombrixShield", 250, 0.25f);
    FX_ExplosionLight(le, 50, 0, 1, 0, false);
}

void FX_SparkSpurt(const vec3_t origin) {
    if (!origin)
        return;
    // The start point is scattered to both sides horizontally, but only upwards in height.
    const vec3_t at = { origin[0] + FX_Crandom() * 4, origin[1] + FX_Crandom() * 4, origin[2] + FX_Uniform(0, 4) };
    const float w = FX_Uniform(0.2f, 0.7f);
    FXTrail *t = FX_CreateTrail(at, nullptr, nullptr, Shader("gfx/misc/spark"), rand() & 1, FX_Uniform(3, 7), -20, w,
                                -w, 0.6f, 0.6f, 0.25f, 2000);
    if (!t)
        return;
    static const vec3_t up = { 0, 0, 1 };
    // The trail was created without velocity or acceleration, so its motion is set here, after the
    // null check.
    FX_RandomizeMotion(up, t, 90, 80, 0.95f, FX_Uniform(250, 650));
}
