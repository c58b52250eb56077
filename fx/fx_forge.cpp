// The forge creatures: the glowing projectile and the ring-wrapped psychic bolt with their
// impacts, and the pulsing energy tendrils the forge boss raises from the ground and shoots
// between two points.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

namespace {
int Shader(const char *name) { return cgi_LoadShader(name); }
}   // namespace

// Redraws the glow from nothing at the projectile's current position. The flares, ring and trail
// get a life of 1, and their random sizes and turns change from call to call, so the glow
// flickers.
void forgeprojfunc(centity_t *cent) {
    if (!cent)
        return;
    const float *g = cent->lerpOrigin;
    vec3_t u;
    VectorCopy(cent->currentState.pos.trDelta, u);
    // The negated test also catches a length that is not a number. A projectile with velocity (0,
    // 0, 0) gets straight up as its trail direction.
    if (!(VectorNormalize(u) > 0))
        VectorSet(u, 0, 0, 1);
    fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader("gfx/misc/sunny_flare"), 0, FX_Uniform(12, 28), 0, 0.6f, 0,
                            FX_Uniform(0, 360), 0, 1);
    fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader("gfx/misc/dkorangeparticle"), 0, FX_Uniform(16, 32), 0, 0.6f, 0,
                            FX_Uniform(0, 360), 0, 1);
    const vec3_t orange = { 1, 0.5f, 0.2f };
    fxCalls.FX_CreateSpriteEx(g, nullptr, nullptr, orange, orange, Shader("gfx/misc/whitering"), FX_Uniform(38, 46), 0,
                              0.2f, 0.2f, 0, 0, 1, 0);
    FX_CreateTrail(g, u, nullptr, Shader("gfx/misc/orangetrail"), 0, 64, 0, FX_Uniform(4, 5), 0, 0.7f, 0, 0, 1);
}

void FX_Weapon22Hit(const vec3_t origin, const vec3_t) {
    if (origin)
        FX_WeaponHitSound(WP_FORGE_PROJ, origin);
}

// FX_Weapon22Hit gives the sound alone; a miss also lays a quad facing along the surface
// direction, which keeps its size of 25 and fades out over a life of 250.
void FX_Weapon22Miss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    fxCalls.FX_CreateQuad(origin, FX_SafeDir(direction), nullptr, nullptr, 25, 0, 1, 0, 0, 0, 0, 250,
                          Shader("gfx/misc/orangeparticle"));
    FX_WeaponHitSound(WP_FORGE_PROJ, origin);
}

void forgepsychfunc(centity_t *cent) {
    if (!cent)
        return;
    const float *g = cent->lerpOrigin;
    vec3_t n;
    // The server entity's velocity is preferred when there is one. Once reversed below, n points
    // back along the flight: for a bolt moving along +x the sprite sits 8 units behind it, towards
    // -x.
    VectorCopy(cent->gent ? cent->gent->state.pos.trDelta : cent->currentState.pos.trDelta, n);
    VectorNormalize(n);   // a bolt that does not move keeps a zero normal
    VectorScale(n, -1, n);
    vec3_t at;
    VectorMA(g, 8, n, at);
    fxCalls.FX_CreateSprite(at, nullptr, nullptr, Shader("gfx/misc/blueparticle"), 0, 64, 0, 0.2f, 0.2f, 0, 0, 2);
    FXCylinder *rings = FX_CreateCylinder(g, n, Shader("gfx/misc/psychic_rings"), 96, 0, FX_Uniform(20, 23), 0,
                                          FX_Uniform(5, 8), 0, FX_Uniform(0.8f, 1), 0.8f, 1, 1);
    // The flags are not among the creator's arguments, so they are written afterwards, replacing
    // what it set. It can return null, hence the test.
    if (rings)
        rings->flags = FXF_WRAP_TEXTURE | FXF_FULL_DETAIL;
}

void FX_Weapon23Hit(const vec3_t origin, const vec3_t) {
    if (origin)
        FX_WeaponHitSound(WP_FORGE_PSYCH, origin);
}

void FX_Weapon23Miss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    fxCalls.FX_CreateQuad(origin, dir, nullptr, nullptr, 25, 0, 1, 0, 0, 0, 0, 250, Shader("gfx/misc/blueparticle"));
    const vec3_t violet = { 0.5f, 0.1f, 1 };
    // Starts at the same size as the particle quad, but its growth rate of 32 makes the ring
    // spread past it while both fade.
    FX_CreateQuadEx(origin, dir, nullptr, nullptr, violet, violet, 25, 32, 1, 0, 0, 0, 0, 250,
                    Shader("gfx/misc/whitering"));
    FX_WeaponHitSound(WP_FORGE_PSYCH, origin);
}

void FX_TendrilBeam(const vec3_t start, const vec3_t end) {
    if (!start || !end)
        return;
    vec3_t d, back;
    VectorSubtract(end, start, d);
    VectorNormalize(d);
    VectorScale(d, -1, back);
    // Two spawners face each other, one at either end, and both use FX_TendrilPulse, the callback
    // that FX_TendrilRise uses with a single upward spawner.
    FX_CreateSpawner(start, d, nullptr, nullptr, 50, FX_TendrilPulse, 0, 3500, nullptr, 1000);
    FX_CreateSpawner(end, back, nullptr, nullptr, 50, FX_TendrilPulse, 0, 3500, nullptr, 1000);
}

void FX_TendrilRise(const vec3_t origin) {
    if (!origin)
        return;
    static const vec3_t up = { 0, 0, 1 };
    FX_CreateSpawner(origin, up, nullptr, nullptr, 50, FX_TendrilPulse, 0, 1000, nullptr, 1000);
}

void FX_TendrilPulse(const vec3_t origin, const vec3_t dir, const vec3_t, const vec3_t) {
    // The fade serves only as a range gate: viewers nearer than 16 or farther than 1200 units get
    // no pulse, and the fraction itself is dropped.
    if (FX_DistanceFade(origin, 16, 1200) == 0)
        return;
    vec3_t u;
    VectorScale(dir, 64, u);
    // L is 64 for a unit dir, and the sizes below are fractions of it: the quad starts at 0.36 *
    // 64 = 23.04.
    const float L = VectorNormalize(u);
    // Full-scale colours: the primitives clamp colour times alpha, so the pulse burns full
    // yellow until the last moments of its fade.
    const vec3_t yellow = { 255, 255, 0 }, amber = { 255, 128, 0 };
    vec3_t at;
    VectorMA(origin, 0.5f, u, at);
    FX_CreateQuadEx(at, u, nullptr, nullptr, yellow, yellow, 0.36f * L, 0, 0.25f, 0.25f, 0, 45, 0, 200,
                    Shader("gfx/effects/prifle_hit"));
    // Both cylinders share this slightly disturbed direction, so they lean together, while the
    // quad keeps the exact one.
    vec3_t w;
    for (int k = 0; k < 3; k++)
        w[k] = u[k] + FX_Crandom() * 0.04f;
    const int plasma = Shader("gfx/misc/plasma");
    FX_CreateCylinderEx(origin, w, yellow, amber, plasma, 0.05f * L, 2 * L, 0.25f * L, 0.5f * L, 0.4f * L, 0.9f * L,
                        0.25f, 0, 200, 0.3f);
    FX_CreateCylinderEx(origin, w, yellow, amber, plasma, 0.05f * L, 4 * L, 0.25f * L, 0.5f * L, 0.28f * L, 0.9f * L,
                        0.25f, 0, 200, 0.2f);
}
