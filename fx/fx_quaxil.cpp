// The Quaxil disruptor: the flickering streak of the instant shot, the flare impact it shares with
// the dreadnought's hit, the glowing missile of the alternate fire with its streak, that
// missile's miss, and the flash of a missile bouncing off a wall.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cstdlib>

namespace {
int Shader(const char *name) { return cgi_LoadShader(name); }

// Each axis gets its own random speed, so the puffs scatter round dir. The acceleration is a
// quarter of the velocity, reversed: after 500 milliseconds a puff has lost an eighth of its
// speed.
void SteamPuffs(const vec3_t origin, const vec3_t dir, int count, float scaleLow, float scaleHigh, float scaleRate,
                float lifeHigh) {
    const int steam = Shader("gfx/misc/steam");
    for (int i = 0; i < count; i++) {
        vec3_t v, a;
        for (int k = 0; k < 3; k++)
            v[k] = (dir[k] + FX_Crandom()) * FX_Uniform(12, 24);
        VectorScale(v, -0.25f, a);
        fxCalls.FX_CreateSprite(origin, v, a, steam, 0, FX_Uniform(scaleLow, scaleHigh), scaleRate, FX_Uniform(0.6f, 1),
                                0, FX_Uniform(0, 180), 0, FX_Uniform(300, lifeHigh));
    }
}
}   // namespace

void FX_Weapon7Shot(const vec3_t start, const vec3_t end, const vec3_t point) {
    if (!start || !end)
        return;
    vec3_t v;
    VectorSubtract(end, start, v);
    const float L = VectorNormalize(v);
    // The limit is drawn anew for each shot: under 128 units there is never a streak, from 256 on
    // there always is. Written as a negated comparison, it also rejects a length that is not a
    // number.
    if (!(L >= FX_Uniform(128, 256)))
        return;
    vec3_t m, a, b;
    // The far end of the streak lies at a random 70 to 100 percent of the shot, which varies its
    // length from shot to shot.
    VectorMA(start, L * FX_Uniform(0.7f, 1.0f), v, m);
    static const vec3_t none = { 0, 0, 0 };
    VectorMA(end, L, point ? point : none, a);
    vec3_t w;
    VectorSubtract(start, a, w);
    // The near end lies 6 percent of the way from the start to the shifted end, so on a straight
    // shot of 1000 units the streak begins 60 units out. Within 3.5 units of the start the shifted
    // end itself is used.
    const float aw = VectorLength(w);
    if (aw > 3.5f)
        VectorMA(start, -0.06f, w, b);   // a unit step along w scaled by 0.06 of its length
    else
        VectorCopy(a, b);
    FX_CreateLine(m, b, Shader("gfx/misc/ombrixflare"), 0, 1, FX_Uniform(1.5f, 2.5f), 0, FX_Uniform(0.3f, 0.6f), 0,
                  1);
}

void FX_FlareImpact(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    // One random size drives the mark and the quads, so they stay in proportion: 2 gives quads of
    // 4 and 8 units.
    const float f = FX_Uniform(1.5f, 4);
    FX_WeaponMark("textures/decals/bulletmark4", origin, dir, f, 0.2f);
    vec3_t q;
    // Half a unit off the wall, so the quads do not lie in the same plane as the surface.
    VectorMA(origin, 0.5f, dir, q);
    if (rand() & 1)
        fxCalls.FX_CreateQuad(q, dir, nullptr, nullptr, 2 * f, -4, 0.5f, 0.5f, 0, 0, 0, 175,
                              Shader("gfx/misc/sunny_flare"));
    fxCalls.FX_CreateQuad(q, dir, nullptr, nullptr, 4 * f, -8, 1, 1, 0, 0, 0, 175, Shader("gfx/misc/ombrixflare"));
    SteamPuffs(origin, dir, 2, 2, 6, 12, 500);
}

void quaxilfunc(centity_t *cent) {
    if (!cent)
        return;
    const float *g = cent->lerpOrigin;
    vec3_t u;
    FX_MissileFlight(cent, u);
    fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader("gfx/misc/greenburst"), 0, FX_Uniform(4, 20), 0, 0.4f, 0,
                            FX_Uniform(0, 360), 0, 1);
    fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader("gfx/misc/ombrixflare"), 0, FX_Uniform(16, 32), 0, 0.6f, 0,
                            FX_Uniform(0, 360), 0, 1);
    const vec3_t green = { 0.4f, 1, 0.2f };
    fxCalls.FX_CreateSpriteEx(g, nullptr, nullptr, green, green, Shader("gfx/misc/whitering"), FX_Uniform(32, 40), 0,
                              0.1f, 0.1f, 0, 0, 1, 0);
    // The trail gets the bare flight direction where FX_Weapon8Explode passes a full velocity.
    // With a life of 1 millisecond the streak has no time to travel and is simply redrawn at the
    // missile.
    FX_CreateTrail(g, u, nullptr, Shader("gfx/misc/greentrail"), 0, 96, 0, FX_Uniform(4, 5), 0, 0.4f, 0, 0, 1);
}

void FX_Weapon7MissileMiss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    FX_WeaponMark("textures/decals/bulletmark4", origin, dir, FX_Uniform(8, 11), 0.2f);
    // With the fourfold rate of FX_CreateQuadEx, 64 units shrink at 384 per second and reach zero
    // after about 167 of the 200 milliseconds. The second quad doubles both numbers, so the two
    // vanish together.
    fxCalls.FX_CreateQuad(origin, dir, nullptr, nullptr, 64, -96, 1, 0, 0, 0, 0, 200, Shader("gfx/misc/greenburst"));
    fxCalls.FX_CreateQuad(origin, dir, nullptr, nullptr, 128, -192, 1, 0, 0, 0, 0, 200, Shader("gfx/misc/ombrixflare"));
    SteamPuffs(origin, dir, 3, 4, 10, 24, 600);
    FX_WeaponHitSound(WP_QUAXIL_DISRUPTOR, origin, true);
}

void FX_Weapon7BounceFlash(const vec3_t origin, const vec3_t normal) {
    if (!origin)
        return;
    const float *n = FX_SafeDir(normal);
    vec3_t q;
    VectorMA(origin, 0.5f, n, q);
    // Size and rate are equal in both quads, so each is gone after 250 of its 300 milliseconds. No
    // mark or sound is made here, unlike in FX_Weapon7MissileMiss.
    fxCalls.FX_CreateQuad(q, n, nullptr, nullptr, 24, -24, 1, 0, 0, 0, 0, 300, Shader("gfx/misc/greenburst"));
    fxCalls.FX_CreateQuad(q, n, nullptr, nullptr, 48, -48, 0.5f, 0, 0, 0, 0, 300, Shader("gfx/misc/ombrixflare"));
}
