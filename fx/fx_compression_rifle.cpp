// The compression rifle: its spark shot with the muzzle ring, the laser alternate shot with its
// blast rings, the hit flash and the two misses.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cstdlib>

namespace {
// Turns a shot's two points, or an impact point and its surface direction, into short-lived
// primitives, marks and a view shake. Directions are settled first, with straight up standing in
// where there is none, and the lines, quads and cylinders are then placed along them. Calls
// through fxCalls go by a table whose entries can be replaced, while the plain calls go straight
// to the function. Nothing is kept here between calls.
const vec3_t worldUp = { 0, 0, 1 };

// The shot's direction from muzzle to end; straight up for a shot of no length.
void ShotDirection(const vec3_t end, const vec3_t muzzle, vec3_t u) {
    VectorSubtract(end, muzzle, u);
    if (VectorNormalize(u) == 0)
        VectorCopy(worldUp, u);
}

// The result is either the caller's own array or worldUp, so it lasts no longer than the caller's
// vector. A usable direction is not normalised: an offset such as 8 * dir is a true distance only
// if dir arrives with unit length.
const float *Dir(const vec3_t d) { return d && VectorLength(d) > 0 ? d : worldUp; }
}   // namespace

void FX_Weapon2MuzzleRing(const vec3_t end, const vec3_t muzzle) {
    if (!end || !muzzle)
        return;
    vec3_t u, at;
    ShotDirection(end, muzzle, u);
    VectorMA(muzzle, 18, u, at);
    fxCalls.FX_CreateQuad(at, u, nullptr, nullptr, 0.1f, 64, 0.4f, 0, 0, 0, 0, 100,
                          cgi_LoadShader("gfx/misc/compression_ring"));
}

void FX_Weapon2Shot(const vec3_t end, const vec3_t muzzle) {
    if (!end || !muzzle)
        return;
    FX_CreateLine(end, muzzle, cgi_LoadShader("gfx/misc/spark"), 0, 1, 2, 0, 1, 0, 100);
    FX_Weapon2MuzzleRing(end, muzzle);
}

void FX_Weapon2AltShot(const vec3_t end, const vec3_t muzzle) {
    if (!end || !muzzle)
        return;
    const vec3_t orange = { 1, 0.7f, 0.3f };
    const int laser = cgi_LoadShader("gfx/effects/whitelaser");
    fxCalls.FX_CreateLineEx(end, muzzle, orange, orange, laser, 0, 1, 1.5f, 2, 1, 0.2f, 275);
    fxCalls.FX_CreateLineEx(end, muzzle, fxWhite, fxWhite, laser, 0, 1, 1, -1, 1, 0.2f, 200);
    FX_CreateLine(end, muzzle, cgi_LoadShader("gfx/misc/orangeparticle"), 0, 1, 4, 0, 1, 0.2f, 250);
    vec3_t u, further;
    ShotDirection(end, muzzle, u);
    const int blast = cgi_LoadShader("gfx/effects/prifle_altblast2");
    // The blast is two cylinders end to end: this one is created 20 long, and the second starts 20
    // units further along u. Either may come back null, so each is checked before its flags are
    // set.
    FXCylinder *c = FX_CreateCylinder(muzzle, u, blast, 20, 0, 5, 4, 10, 64, 0.4f, 0, 300, 1);
    if (c) {
        c->flags = FXF_WRAP_TEXTURE;
        c->textureRepeat = 1;
    }
    VectorMA(muzzle, 20, u, further);
    c = FX_CreateCylinder(further, u, blast, 10, 0, 10, 64, 5, 4, 0.4f, 0, 300, 1);
    if (c) {
        c->flags = FXF_WRAP_TEXTURE;
        c->textureRepeat = 1;
    }
}

void FX_Weapon2Hit(const vec3_t origin) {
    if (!origin)
        return;
    fxCalls.FX_CreateSprite(origin, nullptr, nullptr, cgi_LoadShader("gfx/effects/prifle_hit"), 0, 32, -128, 1, 1,
                            FX_Uniform(0, 360), 0, 250);
}

void FX_Weapon2Miss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = Dir(direction);
    const int spark = cgi_LoadShader("gfx/misc/spark");
    // The fraction is cut off: a draw of 0.6 gives 4 + int(2.4) = 6 trails.
    const int n = 4 + int(4 * FX_Random());
    for (int i = 0; i < n; i++) {
        const float w = 2 * FX_Random() + 0.25f;
        FXTrail *t = FX_CreateTrail(origin, nullptr, nullptr, spark, rand() & 1, 16, -32, w, -w, 1, 1, 0.25f, 2000);
        if (!t)
            return;   // no primitives this frame: the rest of the miss is skipped with them
        FX_RandomizeMotion(dir, t, 200, 50, 0.5f, 512);
    }
    vec3_t at;
    VectorMA(origin, 8, dir, at);
    const vec3_t rise = { 0, 0, 8 };
    fxCalls.FX_CreateSprite(at, rise, nullptr, cgi_LoadShader("gfx/misc/steam"), 0, 16, 16, 1, 0, FX_Uniform(0, 45), 0,
                            1000);
    vec3_t toViewer;
    VectorSubtract(cg.refdef.viewOrigin, origin, toViewer);
    // With the eye exactly on the impact point there is no direction to take, so the explosion
    // gets straight up instead of a zero vector.
    if (VectorNormalize(toViewer) == 0)
        VectorCopy(worldUp, toViewer);
    localEntity *le = CG_MakeExplosion(origin, toViewer, cgi_LoadModel("models/weaphits/explosion.md3"), 6,
                                       cgi_LoadShader("electricalExplosionSlow"), 475, FX_Uniform(0.4f, 0.6f), 0);
    le->ref.renderFlags |= 0x40;
    le->light = 150;
    VectorSet(le->lightColor, 0.8f, 1, 1);
    FX_WeaponMark("gfx/damage/burnmark1", origin, dir, 4);
    FX_DistanceShake(origin, 1, 150);
}

// Neither pointer is tested, so callers must pass a point and a direction they have already
// settled. Each axis has its own draw: for dir (0, 0, 1) a puff starts 0 to 8 units up and rises
// at 16 to 40, with no sideways motion.
void FX_Weapon2SteamBurst(const vec3_t origin, const vec3_t dir) {
    const int steam = cgi_LoadShader("gfx/misc/steam");
    for (int i = 0; i < 8; i++) {
        vec3_t at;
        for (int k = 0; k < 3; k++)
            at[k] = origin[k] + dir[k] * FX_Uniform(0, 8);
        const vec3_t velocity = { 24 * FX_Crandom() * dir[0], 24 * FX_Crandom() * dir[1],
                                  FX_Uniform(8, 32) * dir[2] + 8 };
        fxCalls.FX_CreateSprite(at, velocity, nullptr, steam, 0, FX_Uniform(4, 16), FX_Uniform(8, 20),
                                FX_Uniform(0.5f, 1), 0, FX_Uniform(0, 45), 0, FX_Uniform(800, 1100));
    }
}

void FX_Weapon2AltMiss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = Dir(direction);
    FX_Weapon2SteamBurst(origin, dir);
    FX_WeaponMark("textures/decals/bulletmark4", origin, dir, 6);
    // The flash goes by the table, so a replaced FX_Weapon2Hit shows here too.
    fxCalls.FX_Weapon2Hit(origin);
    FX_DistanceShake(origin, 1, 150);
}
