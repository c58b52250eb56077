// The Ardano gun, the ray gun of the lumidrome programs: a laser wrapped in a textured tube for
// the primary shot, two rippling tubes for the alternate, a ripple burst for the primary miss,
// and the compression rifle's hit flash and steam for the hit and the alternate miss.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cmath>
#include <initializer_list>

namespace {
int Shader(const char *name) { return cgi_LoadShader(name); }

// From the end back to the muzzle: the tube's axis and length.
float Axis(const vec3_t end, const vec3_t muzzle, vec3_t u) {
    VectorSubtract(muzzle, end, u);
    return VectorNormalize(u);
}

void Tube(FXCylinder *c, int flags, float repeat) {
    if (!c)
        return;
    c->flags = flags;
    c->textureRepeat = std::isfinite(repeat) ? repeat : 1;
}
}   // namespace

void FX_Weapon10Shot(const vec3_t end, const vec3_t muzzle) {
    if (!end || !muzzle)
        return;
    vec3_t u;
    const float L = Axis(end, muzzle, u);
    const int laser = Shader("gfx/effects/whitelaser");
    FX_CreateLine(muzzle, end, laser, 0, 1, 2, -3, 1, 0, 350);
    FX_CreateLine(muzzle, end, laser, 0, 1, 4, 0, 0.4f, 0, 250);
    // The tube is set up at once: a full table may recycle it while the drops are placed.
    Tube(FX_CreateCylinder(end, u, Shader("textures/rig/ardanobeam"), L, 0, 1, 3, 1, 2, 0.4f, 0, 300, 0.5f),
         FXF_REPEAT_ON_HEIGHT | FXF_WRAP_TEXTURE | FXF_HOLD, L / 12);
    const int drop = Shader("gfx/misc/drop");
    for (float scale : { 5.0f, 3.0f, 2.0f, 1.0f })
        fxCalls.FX_CreateSprite(muzzle, nullptr, nullptr, drop, 0, scale, 0, 1, 0, 0, 0, 400);
}

void FX_Weapon10AltShot(const vec3_t end, const vec3_t muzzle) {
    if (!end || !muzzle)
        return;
    const int laser = Shader("gfx/effects/whitelaser");
    fxCalls.FX_CreateLineEx(end, muzzle, fxWhite, fxWhite, laser, 0, 1, 4, -8, 1, 1, 325);
    fxCalls.FX_CreateLineEx(end, muzzle, fxWhite, fxWhite, laser, 0, 1, 2, -1, 1, 0.2f, 300);
    vec3_t u;
    const float L = Axis(end, muzzle, u);
    const int ripples = Shader("textures/rig/bw_energy_ripples");
    Tube(FX_CreateCylinder(end, u, ripples, L, 0, 1, 3, 1, 3, 0.6f, 0.1f, 500, 0.2f),
         FXF_REPEAT_ON_HEIGHT | FXF_WRAP_TEXTURE, L / 56);
    Tube(FX_CreateCylinder(end, u, ripples, L, 0, 2, 5, 2, 5, 0.3f, 0, 600, 0.5f),
         FXF_REPEAT_ON_HEIGHT | FXF_WRAP_TEXTURE, L / 128);
}

void FX_Weapon10Hit(const vec3_t origin) { fxCalls.FX_Weapon2Hit(origin); }

void FX_Weapon10Miss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    vec3_t q;
    VectorMA(origin, 0.5f, dir, q);
    const int ripple = Shader("garden/ripple");
    fxCalls.FX_CreateQuad(q, dir, nullptr, nullptr, 13, 16, 1, 0.1f, FX_Uniform(0, 360), 360, 0, 400, ripple);
    fxCalls.FX_CreateQuad(q, dir, nullptr, nullptr, 9, 20, 0.8f, 0.1f, FX_Uniform(0, 360), -360, 0, 300, ripple);
    fxCalls.FX_CreateQuad(q, dir, nullptr, nullptr, 20, 8, 1, 0.1f, FX_Uniform(0, 360), 0, 0, 300, ripple);
    fxCalls.FX_CreateQuad(q, dir, nullptr, nullptr, 30, -20, 1, 0.8f, FX_Uniform(0, 360), 0, 0, 300,
                          Shader("gfx/misc/drop"));
}

void FX_Weapon10AltMiss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    FX_Weapon2SteamBurst(origin, dir);
    FX_WeaponMark("textures/decals/bulletmark4", origin, dir, 6);
    FX_DistanceShake(origin, 1, 150);
}
