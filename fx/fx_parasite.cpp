// The parasite's acid: the dripping blob in flight, the splash of drops on a hit, and the hissing
// puddle of a miss with its drops, steam and stain.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cstdlib>

namespace {
// Draws acid from many small sprites, each with its own random green-dominated tint. The flight
// routine, the hit and the miss take their tints from one colour helper, and the hit and miss
// throw their falling drops through a shared helper that returns null when no sprite was made. The
// miss adds steam, a puddle, a stain and thin trails.
int Shader(const char *name) { return cgi_LoadShader(name); }

// Every acid sprite has a colour of its own; a step may widen one component's range.
void AcidColour(vec3_t c, int component = -1, float low = 0, float high = 0) {
    VectorSet(c, FX_Uniform(0.2f, 0.5f), FX_Uniform(0.4f, 0.8f), FX_Uniform(0.05f, 0.25f));
    if (component >= 0)
        c[component] = FX_Uniform(low, high);
}

FXSprite *Drop(const vec3_t origin, const vec3_t velocity, const vec3_t colour) {
    static const vec3_t fall = { 0, 0, -400 };
    vec3_t at;
    // Each drop starts a little off the given point so that a burst does not grow out of one spot.
    for (int k = 0; k < 3; k++)
        at[k] = origin[k] + FX_Crandom() * 2.5f;
    return fxCalls.FX_CreateSpriteEx(at, velocity, fall, colour, colour, Shader("gfx/misc/spoo"), FX_Uniform(2, 3), -2,
                                     1, 1, 0, 0, FX_Uniform(400, 1100), 0);
}
}   // namespace

void parasiteacidfunc(centity_t *cent) {
    if (!cent)
        return;
    const float *g = cent->lerpOrigin;
    const int spoo = Shader("gfx/misc/spoo");
    for (int i = 0; i < 5; i++) {
        vec3_t c, at;
        AcidColour(c);
        for (int k = 0; k < 3; k++)
            at[k] = g[k] + FX_Crandom() * 2;
        // The blobs have no velocity, so they stay where they were made and the missile leaves
        // them behind as it moves on. A refused sprite ends the batch.
        if (!fxCalls.FX_CreateSpriteEx(at, nullptr, nullptr, c, c, spoo, FX_Uniform(3, 7), -30, 1, 1, 0, 0, 500, 0))
            return;
    }
}

void FX_Weapon24Hit(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    FX_WeaponHitSound(WP_PARASITE, origin);
    for (int i = 0; i < 15; i++) {
        vec3_t v, c;
        for (int k = 0; k < 3; k++)
            v[k] = dir[k] * FX_Uniform(40, 160) + FX_Crandom() * 75;
        // The upward push works against the fall of 400 used by Drop: alone, it lifts a drop about
        // 10 units, since 90 * 90 / 800 is 10.1.
        v[2] += 90;
        // Widens the blue range to 0.05 to 0.35 for these drops.
        AcidColour(c, 2, 0.05f, 0.35f);
        if (!Drop(origin, v, c))
            return;
    }
}

void FX_Weapon24Miss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    for (int i = 0; i < 4; i++)
        fxCalls.FX_SmokePuff(origin, dir, "gfx/misc/steam", 0, FX_Uniform(8, 12), FX_Uniform(2, 18));
    const vec3_t green = { 0.2f, 0.8f, 0 };
    FX_CreateQuadEx(origin, dir, nullptr, nullptr, green, green, 4, 6, 0.5f, 0, 0, 0, 0, 550, Shader("gfx/misc/drop"));
    FX_WeaponMark("textures/decals/bulletmark4", origin, dir, FX_Uniform(8, 11), 0.2f);
    FX_WeaponHitSound(WP_PARASITE, origin);
    // Only the flying drops depend on distance; the steam, puddle, stain and sound above have
    // already been issued.
    if (FX_DistanceFade(origin, 16, 400) == 0)
        return;
    const int drop = Shader("gfx/misc/drop");
    for (int i = 0; i < 10; i++) {
        FXTrail *t = FX_CreateTrailEx(origin, nullptr, nullptr, green, green, drop, 3, -1, 2, -1, 0.3f, 0.1f, 0.4f, 500,
                                      rand() & 1);
        // A refused trail is skipped and the loop goes on, whereas a refused drop below ends the
        // function.
        if (t)
            FX_RandomizeMotion(dir, t, 80, 100, 0.95f, 512);
    }
    for (int i = 0; i < 6; i++) {
        const vec3_t v = { FX_Crandom() * 55, FX_Crandom() * 55, FX_Crandom() * 55 + 120 };
        vec3_t c;
        AcidColour(c, 1, 0.5f, 0.9f);
        if (!Drop(origin, v, c))
            return;
    }
}
