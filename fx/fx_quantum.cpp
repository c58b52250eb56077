// The quantum burst: the spinning cross of light round the torpedo in flight, in its primary and
// alternate forms; the primary explosion with its flares and streaks, and the alternate explosion
// whose hidden particle draws three spinning rings for almost a second.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cmath>
#include <cstdlib>

namespace {
int Shader(const char *name) { return cgi_LoadShader(name); }

// The torpedo's frame: its flight direction first, the other two turned about it.
void Frame(const centity_t *cent, float degrees, vec3_t axis[3]) {
    VectorSet(axis[1], 0, 1, 0);
    VectorSet(axis[2], 0, 0, 1);
    FX_MissileFlight(cent, axis[0]);
    FX_SpinAboutForward(axis, degrees);
}

// Draws a line centred on g and twice half long, so a half of 24 gives 48 units. Width and alpha
// are drawn anew on each call and the line lives 1 millisecond, which makes the bar flicker from
// frame to frame.
void Bar(const vec3_t g, const vec3_t along, float half, float widthLow, float widthHigh, float alphaLow,
         float alphaHigh) {
    vec3_t a, b;
    VectorMA(g, -half, along, a);
    VectorMA(g, half, along, b);
    FX_CreateLine(a, b, Shader("gfx/misc/yellowparticle"), 0, 1, FX_Uniform(widthLow, widthHigh), 0,
                  FX_Uniform(alphaLow, alphaHigh), 0, 1);
}

// What both forms draw at the torpedo itself.
void Glow(const vec3_t g) {
    // The first and last sprites change size at random on every call, while the faint ring between
    // them varies only from 60 to 70. All three last 1 millisecond and have to be redrawn each
    // frame.
    fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader("gfx/misc/orangeparticle"), 0, FX_Uniform(30, 90), 4, 0.5f, 0,
                            0, 0, 1);
    const vec3_t orange = { 1, 0.45f, 0.15f };
    fxCalls.FX_CreateSpriteEx(g, nullptr, nullptr, orange, orange, Shader("gfx/misc/whitering"), FX_Uniform(60, 70), 0,
                              0.1f, 0.1f, 0, 0, 1, 0);
    fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader("gfx/misc/yellowparticle"), 0, FX_Uniform(8, 24), 4, 0.5f, 0, 0,
                            0, 1);
}

float Time() { return float(cg.time); }

void Core(const vec3_t at, const vec3_t dir, float scale) {
    localEntity *le = CG_MakeExplosion(at, dir, 0, 0, Shader("quantumExplosion"), 700, scale, 1);
    FX_ExplosionLight(le, 250, 1, 1, 0.6f);
}

FXCylinder *Ring(const vec3_t origin, const vec3_t axis, const vec3_t colour, float r, float rate, float top,
                 float topRate, float alpha) {
    FXCylinder *c = FX_CreateCylinderEx(origin, axis, colour, colour, Shader("gfx/misc/psychic"), 4, 0, r, rate, top,
                                        topRate, alpha, 0, 20, 1);
    // The creator can return null, so the fields are set only on a real cylinder. The null is
    // passed on, and FX_Weapon8AltRings uses it to stop.
    if (c) {
        c->flags = FXF_WRAP_TEXTURE | FXF_FULL_DETAIL;
        c->textureRepeat = 1;
    }
    return c;
}
}   // namespace

// At 0.3 degrees per millisecond a full turn takes 1200 milliseconds. The angle comes from the
// clock and not from a stored value, so nothing has to be kept per torpedo.
void quantumfunc(centity_t *cent) {
    if (!cent)
        return;
    const float *g = cent->lerpOrigin;
    vec3_t axis[3];
    Frame(cent, Time() * 0.3f, axis);
    Bar(g, axis[1], 24, 2, 8, 0.2f, 0.4f);
    // The frame is built again with the opposite angle, so the long bar of 96 units turns against
    // the short one of 48.
    Frame(cent, -Time() * 0.3f, axis);
    Bar(g, axis[2], 48, 2, 7, 0.1f, 0.3f);
    Glow(g);
}

void quantumaltfunc(centity_t *cent) {
    if (!cent)
        return;
    const float *g = cent->lerpOrigin;
    vec3_t axis[3];
    // Both bars are taken from this one frame, so here the cross turns as a single piece.
    Frame(cent, Time() * 0.3f, axis);
    Bar(g, axis[1], 48, 2, 8, 0.2f, 0.4f);
    Bar(g, axis[2], 48, 2, 7, 0.2f, 0.4f);
    Glow(g);
    // The factor is a full circle per 500 milliseconds, so h swings between 0.5 and 1.5 twice a
    // second. The flare below then starts between 6 and 14 units in size, and the rings grow and
    // shrink in step with it.
    const float h = (std::cos(Time() * 0.012566371f) + 2) * 0.5f;
    fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader("gfx/misc/sunny_flare"), 0, 8 * h + 2, -5 * h, 0.8f, 0, 0, 0,
                            300);
    // The velocity comes from the linked game entity if there is one, otherwise from the entity's
    // current state.
    const float *delta = cent->gent ? cent->gent->state.pos.trDelta : cent->currentState.pos.trDelta;
    // The ring keeps a quarter of the missile's velocity, so it falls behind: 1000 units per
    // second on an axis becomes 250, give or take 12.
    vec3_t v;
    for (int k = 0; k < 3; k++)
        v[k] = 0.25f * delta[k] + FX_Uniform(-12, 12);
    if (rand() & 1) {
        fxCalls.FX_CreateSprite(g, v, nullptr, Shader("gfx/misc/orangering"), 0, FX_Uniform(0, 12) + 14 * h, -10,
                                FX_Uniform(0.2f, 0.4f), 0, FX_Uniform(0, 360), 0, FX_Uniform(800, 1000));
    } else {
        const vec3_t orange = { 1, 0.45f, 0.15f };
        fxCalls.FX_CreateSpriteEx(g, v, nullptr, orange, orange, Shader("gfx/misc/whitering"),
                                  FX_Uniform(0, 12) + 14 * h, -10, 0.5f, 0, FX_Uniform(0, 360), 0,
                                  FX_Uniform(800, 1000), 0);
    }
}

void FX_Weapon8Explode(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    const int orangeTrail = Shader("gfx/misc/orangetrail");
    // Each of the twelve pieces is a sprite and a trail that share origin, velocity, size and
    // shrink rate, so the two stay together in flight. The upward part of the scatter is half as
    // wide as the others, and 100 is added to the upward speed afterwards.
    for (int i = 0; i < 12; i++) {
        vec3_t v = { dir[0] + FX_Crandom() * 2, dir[1] + FX_Crandom() * 2, dir[2] + FX_Crandom() };
        VectorNormalize(v);
        const float s = FX_Uniform(250, 550);
        const vec3_t w = { v[0] * s, v[1] * s, v[2] * s + 100 };
        float o, rate, lengthRate, life;
        if (rand() & 1) {
            o = FX_Uniform(2, 14);
            // Tying the rate to the size makes large and small pieces shrink in the same
            // proportion.
            rate = -3 * o;
            fxCalls.FX_CreateSprite(origin, w, nullptr, Shader("gfx/misc/yellowparticle"), 0, o, rate, 0.9f, 0.5f, 0, 0,
                                    FX_Uniform(200, 300));
            // The trail's life is the upper end of the sprite's range, 300 here and 500 in the
            // other branch, so the trail does not end before its sprite.
            lengthRate = -90, life = 300;
        } else {
            o = FX_Uniform(6, 20);
            rate = -2 * o;
            fxCalls.FX_CreateSprite(origin, w, nullptr, Shader("gfx/misc/sunny_flare"), 0, o, rate, 0.9f, 0.5f, 0, 0,
                                    FX_Uniform(350, 500));
            lengthRate = -80, life = 500;
        }
        FX_CreateTrail(origin, w, nullptr, orangeTrail, 0, 96, lengthRate, o, rate, 0.8f, 0.4f, 0, life);
    }
    vec3_t q;
    VectorMA(origin, 10, dir, q);
    Core(q, dir, 2 + FX_Crandom() * 0.3f);
    vec3_t face;
    FX_TowardViewer(origin, face);
    FX_ModelExplosion(origin, face, "yellowflash", 150, 5 + FX_Crandom() * 0.3f);
    fxCalls.FX_CreateSprite(q, nullptr, nullptr, Shader("gfx/misc/sunny_flare"), 0, 200, -450, 0.7f, 1, 0, 0, 400);
    FX_WeaponMark("gfx/damage/burnmark1", origin, dir, FX_Uniform(48, 64));
    FX_DistanceShake(origin, 6, 350);
    FX_WeaponHitSound(WP_QUANTUM_BURST, origin);
}

void FX_Weapon8AltExplode(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    FX_WeaponMark("gfx/damage/burnmark1", origin, dir, FX_Uniform(48, 64));
    vec3_t q, w = { FX_Crandom(), FX_Crandom(), FX_Crandom() }, a, b;
    VectorMA(origin, 24, dir, q);
    // A random vector of length zero has no direction, so a fixed upright one takes its place
    // before the perpendicular is built from it.
    if (!(VectorNormalize(w) > 0))
        VectorSet(w, 0, 0, 1);
    // Here a is only a step on the way: b is perpendicular to both w and a, and w and b are what
    // the particle carries.
    FX_Perpendicular(w, a);
    CrossProduct(w, a, b);
    FX_WeaponHitSound(WP_QUANTUM_BURST, origin, true);
    // The particle carries the two ring axes in its motion and its start time in its scale.
    FX_CreateParticle(nullptr, q, w, b, Shader("gfx/misc/purpleparticle"), FXF_HIDDEN, Time(), 0, 0.4f, 0, 0, 0, 900,
                      FX_Weapon8AltRings);
    vec3_t face;
    FX_TowardViewer(origin, face);
    FX_ModelExplosion(origin, face, "yellowflash", 150, 4.6f + FX_Crandom() * 0.3f);
    fxCalls.FX_CreateSprite(q, nullptr, nullptr, Shader("gfx/misc/sunny_flare"), 0, 200, -450, 1, 1, 0, 0, 400);
    vec3_t core;
    VectorMA(origin, 10, dir, core);
    Core(core, dir, 1.6f + FX_Crandom() * 0.3f);
    FX_DistanceShake(origin, 5, 500);
}

// Runs for the hidden particle and draws three rings from its fields. Velocity and acceleration
// are read as directions and the scale as the start time, so the scale rate of 0 given at creation
// must stay 0, or the start time would drift.
bool FX_Weapon8AltRings(FXParticle *p, void *) {
    if (!p)
        return false;
    // The alpha has to be brought up to date before it is read below. It falls from 0.4 to 0 over
    // the 900 milliseconds, so it is about 0.2 halfway.
    p->FadeAlpha();
    const float t = Time(), t0 = p->scale, a = p->alpha;
    const float *v = p->velocity, *c = p->acceleration;
    vec3_t axis;
    static const vec3_t yellow = { 1, 1, 0 }, amber = { 1, 0.8f, 0 }, orange = { 1, 0.6f, 0 };
    FX_RotateAbout(v, c, 0.2f * t, axis);
    // The radius starts at 140 and swings between 20 and 260. One wave takes about 898
    // milliseconds, close to the particle's life, so this ring swells and shrinks once. The other
    // two swing between 20 and 180 at their own pace.
    float r = 120 * std::sin(0.007f * (t - t0)) + 140;
    // If the first ring cannot be made, the other two are not tried; their own results are
    // ignored.
    if (!Ring(p->origin, axis, yellow, r, 10, 40 + r, 20, a))
        return false;
    FX_RotateAbout(c, v, -0.4f * t, axis);
    r = 80 * std::sin(0.005f * (t - t0)) + 100;
    Ring(p->origin, axis, amber, r, 0, 20 + r, 0, a);
    vec3_t cv;
    CrossProduct(c, v, cv);
    FX_RotateAbout(cv, v, -0.6f * t, axis);
    r = 80 * std::sin(0.009f * (t - t0)) + 100;
    Ring(p->origin, axis, orange, r, 0, 60 + r, 0, a);
    return true;
}
