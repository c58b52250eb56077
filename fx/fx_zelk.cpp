// The ZELK: an instant shot drawn as a capped beam with curling wisps, purple for the primary
// fire and wider and blue with two wisps for the alternate, and the two impacts: an explosion
// with purple streaks, or an electrical blast with sparks.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cstdlib>

namespace {
// Builds the short-lived effect primitives for both fire modes and impacts of the ZELK. A shot
// first makes the beam and its muzzle glow, and only when the beam exists does it add the curling
// wisps along the same line. An impact makes a viewer-facing explosion with a light, then trails,
// and goes on to the burn mark and camera shake only if every trail was made. No state is kept
// here between calls; variety comes from random numbers drawn per call.
int Shader(const char *name) { return cgi_LoadShader(name); }

// A curve from the muzzle to the end whose two control points drift apart sideways.
void Wisp(const vec3_t start, const vec3_t end, const char *shader, float speedLow, float speedHigh, float width,
          float widthRate) {
    if (!start || !end)
        return;
    vec3_t u;
    VectorSubtract(end, start, u);
    const float L = VectorNormalize(u);
    vec3_t control1, control2;
    // The control points start on the straight line itself, at half and a quarter of its length:
    // on a 400 unit shot they lie 200 and 100 units from the start. The wisp therefore begins
    // straight and bends as they drift.
    VectorMA(start, 0.5f * L, u, control1);
    VectorMA(start, 0.25f * L, u, control2);
    vec3_t side[2];
    for (vec3_t &s : side) {
        vec3_t angles;
        VectorToAngles(u, angles);
        // A random roll turns the up vector around the shot's axis, so each control point gets its
        // own sideways direction, at right angles to the beam.
        angles[2] += FX_Crandom() * 360;
        AngleVectors(angles, nullptr, nullptr, s);
    }
    vec3_t v1, v2;
    for (int k = 0; k < 3; k++)
        v1[k] = side[0][k] * FX_Uniform(speedLow, speedHigh);
    for (int k = 0; k < 3; k++)
        v2[k] = side[1][k] * -FX_Uniform(speedLow, speedHigh);
    fxCalls.FX_CreateBezier(start, end, control1, control2, v1, v2, width, widthRate, 0.5f, 0, 1000, nullptr, nullptr,
                            Shader(shader), 0);
}

// The beam, its muzzle glow; false when no primitive can be made this frame.
bool Beam(const vec3_t end, const vec3_t muzzle, const char *line, const char *cap, float width, float widthRate,
          float life, const char *glow, float scale) {
    if (!end || !muzzle)
        return false;
    FXLine *beam = FX_CreateLine(muzzle, end, Shader(line), FXF_END_CAPS, 1, width, widthRate, 1, 1, life);
    if (!beam)
        return false;
    // The cap is set on the returned line before the glow sprite is created, while the pointer is
    // known to be fresh.
    beam->capShader = Shader(cap);
    fxCalls.FX_CreateSprite(muzzle, nullptr, nullptr, Shader(glow), 0, scale, -48, 1, 1, 0, 0, life);
    return true;
}

// Streaks thrown off an impact; the first refusal ends them.
bool Streaks(const vec3_t origin, const vec3_t dir, int count, const char *shader, float widthLow, float widthHigh) {
    const int s = Shader(shader);
    for (int i = 0; i < count; i++) {
        FXTrail *t = FX_CreateTrail(origin, nullptr, nullptr, s, 0, FX_Uniform(32, 96), -256,
                                    FX_Uniform(widthLow, widthHigh), 0, 1, 0, 0.25f, 750);
        if (!t)
            return false;
        // The trail is created without velocity or acceleration; its motion is filled in here,
        // spread around the impact direction.
        FX_RandomizeMotion(dir, t, 500, 250, 0.75f, 256);
    }
    return true;
}
}   // namespace

void FX_Weapon3Wisp(const vec3_t start, const vec3_t end) { Wisp(start, end, "gfx/misc/ZELK2alt", 12, 152, 0.5f, 1); }

void FX_Weapon3AltWisp(const vec3_t start, const vec3_t end) { Wisp(start, end, "gfx/misc/ZELK2", 10, 110, 1, 2); }

void FX_Weapon3Shot(const vec3_t end, const vec3_t muzzle, const vec3_t) {
    if (!Beam(end, muzzle, "gfx/misc/ZELKalt", "gfx/misc/ZELKalt_endcap", 8, -24, 350, "gfx/misc/purpleparticle", 20))
        return;
    // The shot takes the end first and the muzzle second, but the wisp wants start before end,
    // hence the swapped arguments.
    FX_Weapon3Wisp(muzzle, end);
}

void FX_Weapon3AltShot(const vec3_t end, const vec3_t muzzle, const vec3_t) {
    if (!Beam(end, muzzle, "gfx/misc/ZELK", "gfx/misc/ZELKendcap", 16, -32, 500, "gfx/misc/blueparticle", 24))
        return;
    FX_Weapon3AltWisp(muzzle, end);
    // The same call twice gives two different curves, because each draws its own rolls and speeds.
    FX_Weapon3AltWisp(muzzle, end);
}

void FX_Weapon3Impact(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    vec3_t face;
    // The explosion model is turned to the viewer, while streaks and burn mark follow the surface
    // direction.
    FX_TowardViewer(origin, face);
    localEntity *le = FX_ModelExplosion(origin, face, "zelkExplosion", 400, FX_Uniform(0.6f, 0.8f));
    FX_ExplosionLight(le, 75, 1, 0.8f, 0.5f, false);
    // The count is 3 to 10: the low three bits give 0 to 7, plus 3.
    if (!Streaks(origin, dir, (rand() & 7) + 3, "gfx/misc/purpleparticle", 1, 1.5f))
        return;
    FX_WeaponMark("gfx/damage/burnmark2", origin, dir, 6);
    FX_DistanceShake(origin, 1, 150);
}

void FX_Weapon3AltImpact(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    vec3_t face;
    FX_TowardViewer(origin, face);
    localEntity *le = FX_ModelExplosion(origin, face, "electricalExplosionSlow", 475, FX_Uniform(0.7f, 0.95f));
    FX_ExplosionLight(le, 150, 1, 0.8f, 0.5f, false);
    for (int i = 0; i < 2; i++) {
        vec3_t at;
        // Each smaller blast is shifted by up to 16 units on every axis, so the two don't sit
        // exactly on the main one.
        for (int k = 0; k < 3; k++)
            at[k] = origin[k] + FX_Uniform(0, 16);
        FX_ModelExplosion(at, face, "electricalExplosionFast", 250, FX_Uniform(0.5f, 0.7f));
    }
    // Setting bit 8 over the low three bits gives 8 to 15 sparks.
    if (!Streaks(origin, dir, (rand() & 7) | 8, "gfx/misc/spark2", 1.5f, 2))
        return;
    FX_WeaponMark("gfx/damage/burnmark2", origin, dir, 8);
    FX_DistanceShake(origin, 2, 200);
}
