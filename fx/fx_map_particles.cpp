// The map effects whose pieces steer themselves every frame: falling drips and their splashes,
// the teleporter swirl, the rising stream, the beam stream and the explosion trail.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_game.h"
#include "cgame/cg_syscalls.h"
#include "game/g_cgame.h"
#include "game/g_player.h"

#include <cmath>
#include <cstdlib>

namespace {
// Draws map effects whose motion is worked out here rather than by a plain velocity. Each FX_
// function creates its sprites or particles once; where a callback is passed, it then repositions
// the particle and may draw or trace. The swirl and stream reuse the particle's velocity and
// acceleration slots for angles, radius and rates, so their creators fill those slots and the
// callbacks must read them the same way. A drip is timed up front: one trace gives the fall time,
// which sets both the streak's life and the splash's delay. The beam stream needs no callback.
const vec3_t worldUp = { 0, 0, 1 };

float Range(float low, float high) { return low + FX_Random() * (high - low); }
// Frame time is in milliseconds, so a 20 ms frame gives 0.02; rates per second are multiplied by
// this.
float Seconds() { return float(cg.frametime) * 0.001f; }

// Writes the unit direction from a to b and returns the distance between them. Coinciding points
// have no direction, so out becomes straight up and the result is 0, which callers can test.
float UnitToward(const vec3_t a, const vec3_t b, vec3_t out) {
    VectorSubtract(b, a, out);
    const float length = VectorNormalize(out);
    // The negated test also catches a NaN length, which a plain length <= 0 would let through.
    if (!(length > 0)) {
        VectorCopy(worldUp, out);
        return 0;
    }
    return length;
}

// The server game's trace when it is there; the client's otherwise (a client with no server).
void WorldTrace(traceResult_t *tr, const vec3_t start, const vec3_t end, int mask) {
    if (gameImports.TraceMove)
        gameImports.TraceMove(tr, start, nullptr, nullptr, end, ENTITYNUM_NONE, mask);
    else
        CG_TraceMove(tr, start, nullptr, nullptr, end, -1, mask);
}

// ---- drips
bool DripStreak(FXParticle *p, void *) {
    // The particle is moved, faded and recoloured first, because the line below is built from its
    // current origin, colour, alpha and scale.
    p->Move();
    p->FadeAlpha();
    p->BlendColour();
    vec3_t top;
    VectorCopy(p->origin, top);
    top[2] += 1.4f;
    fxCalls.FX_CreateLineEx(p->origin, top, p->colour, p->colour, p->shader, 0, 1, 0.75f * p->scale, -4 * p->scale,
                            p->alpha, 0, 25);
    return true;
}

// The splash's parameters: size, alpha and shader; its colour rides in the direction-free velocity slot.
void DripSplash(const vec3_t point, const vec3_t normal, const vec3_t colour, const vec3_t parameters) {
    if (FX_DistanceFade(point, 16, 400) == 0)
        return;
    const float s = parameters[0], alpha = parameters[1];
    // The shader handle travels as a float in the vector FX_DripFall packs, and is turned back
    // into an integer here.
    const int shader = int(parameters[2]);
    for (int i = 0; i < 5; i++) {
        FXTrail *t = FX_CreateTrailEx(point, nullptr, nullptr, colour, colour, shader, 1.5f, -2, s, -s, alpha, 0,
                                      0.25f, 350, (rand() & 1) ? FXF_COLLIDE : 0);
        // A refused trail ends the loop, but the drip sound below still plays.
        if (!t)
            break;
        FX_RandomizeMotion(normal, t, 60, 50, 0.4f, 512);
    }
    // Picks 0 and 3 both fall through to the third sound, so it is heard about half the time and
    // the other two a quarter each.
    const int pick = rand() & 3;
    const char *sound = pick == 1 ? "sound/ambience/waterdrop1.wav"
                        : pick == 2 ? "sound/ambience/waterdrop2.wav"
                                    : "sound/ambience/waterdrop3.wav";
    cgi_StartSound(point, ENTITYNUM_WORLD, 7, cgi_RegisterSound(sound));
}

// ---- the swirl and the stream ride on their entity
bool SwirlParticle(FXParticle *p, void *userData) {
    p->FadeAlpha();
    p->GrowScale();
    p->BlendColour();
    const centity_t *cent = static_cast<const centity_t *>(userData);
    if (!cent)
        return false;
    VectorMA(p->velocity, Seconds(), p->acceleration, p->velocity);   // orbit angles by their rates
    vec3_t f;
    // The velocity slot holds pitch and yaw in degrees, so the position is set outright around the
    // entity and follows it when it moves.
    AngleVectors(p->velocity, f, nullptr, nullptr);
    const float t = float(cg.time);
    // The horizontal reach swings between 16 and 24 units and the vertical one between 26 and 34,
    // each axis at its own rate.
    p->origin[0] = cent->lerpOrigin[0] + f[0] * (20 + 4 * std::cos(0.004f * t));
    p->origin[1] = cent->lerpOrigin[1] + f[1] * (20 + 4 * std::sin(0.005f * t));
    p->origin[2] = cent->lerpOrigin[2] + f[2] * (30 + 4 * std::sin(0.006f * t));
    return true;
}

// The stream keeps its start angle, circle radius and rising speed in its velocity slot.
void StreamPoint(const centity_t *cent, const FXParticle *p, float *out) {
    // Time adds 0.01 radians per millisecond, a full turn in about 628 ms. Only x and y are
    // written; the height belongs to the caller, which accumulates it from frame to frame.
    const float a = 0.01f * float(cg.time) + p->velocity[0] * float(M_PI) / 180;
    out[0] = cent->lerpOrigin[0] + std::cos(a) * p->velocity[1];
    out[1] = cent->lerpOrigin[1] + std::sin(a) * p->velocity[1];
}

bool StreamParticle(FXParticle *p, void *userData) {
    p->scale = Range(2, 14);
    p->alpha = Range(0.6f, 1);
    const centity_t *cent = static_cast<const centity_t *>(userData);
    if (!cent)
        return false;
    vec3_t old;
    // The old position must be saved before StreamPoint overwrites it, since the line drawn below
    // joins the two.
    VectorCopy(p->origin, old);
    StreamPoint(cent, p, p->origin);
    p->origin[2] += p->velocity[2] * Seconds();
    FX_CreateLine(p->origin, old, cgi_LoadShader("gfx/misc/ZELK2"), 0, 1, 2, -4, 0.6f, 0, 500);
    return true;
}

// ---- the explosion trail
bool TrailPuffParticle(FXParticle *p, void *userData) {
    vec3_t from;
    VectorCopy(p->origin, from);
    // This callback does its own movement, so the trace can cover exactly the stretch travelled
    // this frame and not skip a thin wall.
    VectorMA(p->origin, Seconds(), p->velocity, p->origin);
    traceResult_t tr;
    CG_TraceMove(&tr, from, nullptr, nullptr, p->origin, -1, 1);
    if (!(tr.fraction < 1))
        return true;
    vec3_t step;
    // With no movement in the frame there is no direction from the two points, so the flight
    // velocity supplies it.
    if (UnitToward(from, p->origin, step) == 0)
        VectorCopy(p->velocity, step), VectorNormalize(step);
    const int model = cgi_LoadModel("models/weaphits/explosion.md3"), shader = cgi_LoadShader("surfaceExplosion");
    localEntity *last = nullptr;
    for (int i = 0; i < 3; i++) {
        vec3_t dir, at;
        for (int k = 0; k < 3; k++)
            dir[k] = step[k] + FX_Crandom();
        VectorNormalize(dir);
        VectorMA(tr.endpos, FX_Random() * 50, dir, at);
        last = CG_MakeExplosion(at, dir, model, 6, shader, 400, Range(0.8f, 1.8f), 0);
    }
    last->light = 150;
    VectorSet(last->lightColor, 64, 192, 255);
    FX_DistanceShake(tr.endpos, 3, 600);
    const centity_t *cent = static_cast<const centity_t *>(userData);
    // The damage is dealt from this callback, so the effect is more than visual: without the
    // particle there is no blast. A null entity only removes the gent argument and the damage call
    // is still made.
    G_DamageInRadius(tr.endpos, cent ? cent->gent : nullptr, nullptr, 150, 80, 0);
    return false;
}
}   // namespace

void FX_DripFall(const vec3_t origin, const float colour[4], int fallTime, const char *shaderName, float size) {
    if (!origin || !colour)
        return;
    const int shader = cgi_LoadShader(shaderName ? shaderName : "gfx/misc/drop");
    // A fall time already reached grows the drop at once instead of dividing by nothing.
    const float left = float(fallTime - cg.time) * 0.001f;
    // With size 2 and 500 ms left the growth rate is 2 / 0.5 = 4 per second. The lifetime is one
    // frame longer than the time left.
    fxCalls.FX_CreateSpriteEx(origin, nullptr, nullptr, colour, colour, shader, 0, left > 0 ? size / left : 0,
                              colour[3], colour[3], 0, 0, float(fallTime + cg.frametime - cg.time), 0);

    vec3_t bottom;
    VectorCopy(origin, bottom);
    bottom[2] -= 1480;
    traceResult_t tr;
    WorldTrace(&tr, origin, bottom, 0x6040001);
    const vec3_t slowly = { 0, 0, -0.00001f }, gravity = { 0, 0, -370 };
    // Nothing within 1480 units below: the drop falls as a plain sprite for two seconds and makes
    // no splash.
    if (!(tr.fraction < 1)) {
        fxCalls.FX_CreateSpriteEx(origin, slowly, gravity, colour, colour, shader, size, 0, colour[3], colour[3], 0, 0,
                                  2000, 0);
        return;
    }
    const float distance = tr.fraction * 1480;
    // Time to fall from rest is sqrt(2 * distance / 370), and the constant is 2 / 370, so it must
    // change together with gravity above. A distance of 185 gives 1 second, hence 1000 ms.
    const float t = std::sqrt(distance * 0.0054054055f) * 1000;
    FX_CreateParticleEx(nullptr, origin, slowly, gravity, colour, colour, size, 0, colour[3], colour[3], 0, 0, t,
                        shader, 0, DripStreak);
    // The order size, alpha, shader is what DripSplash unpacks. The spawner is delayed by the fall
    // time so that the splash meets the streak's end, and its life of t + 100 outlasts that delay.
    const vec3_t parameters = { size, colour[3], float(shader) };
    FX_CreateSpawnerEx(tr.endpos, tr.plane.normal, colour, parameters, int(t), FXF_ONCE | FXF_DELAYED, 0, t + 100,
                       DripSplash, nullptr, 500);
}

void FX_TeleporterSwirl(centity_t *cent) {
    if (!cent)
        return;
    const bool blue = rand() & 1;
    FXParticle *p = FX_CreateParticle(cent, cent->lerpOrigin, nullptr, nullptr,
                                      cgi_LoadShader(blue ? "gfx/misc/ltblueparticle" : "gfx/misc/purpleparticle"), 0,
                                      1, 0.6f, blue ? 1 : 0.7f, 0.3f, 0, 0, 6000, SwirlParticle);
    if (!p)
        return;
    // Velocity becomes pitch and yaw, and acceleration their rates of change in degrees per
    // second, as SwirlParticle expects.
    VectorSet(p->velocity, Range(0, 360), Range(0, 360), 0);
    VectorSet(p->acceleration, FX_Crandom() * 45, FX_Crandom() * 180, 0);
    vec3_t f;
    AngleVectors(p->velocity, f, nullptr, nullptr);
    const float t = float(cg.time);
    // Same formula as in SwirlParticle, so the particle starts on its orbit instead of at the
    // entity's centre; change both together.
    p->origin[0] += f[0] * (20 + 4 * std::cos(0.004f * t));
    p->origin[1] += f[1] * (20 + 4 * std::sin(0.005f * t));
    p->origin[2] += f[2] * (30 + 4 * std::sin(0.006f * t));
}

void FX_StreamParticles(centity_t *cent) {
    if (!cent)
        return;
    vec3_t u;
    const float L = UnitToward(cent->lerpOrigin, cent->currentState.origin2, u);
    // About one particle in ten circles at radius 20, the others at 6.
    const float angle = Range(0, 360), radius = (rand() % 10 == 0) ? 20.0f : 6.0f;
    const float rise = u[2] * Range(120, 170);
    const bool blue = rand() & 1;
    // A stream that does not rise would never reach its end: it lasts no time at all.
    const float life = rise > 0 ? L / rise * 1000 : 0;
    FXParticle *p = FX_CreateParticle(cent, cent->lerpOrigin, nullptr, nullptr,
                                      cgi_LoadShader(blue ? "gfx/misc/ltblueparticle" : "gfx/misc/purpleparticle"), 0,
                                      16, 0, 1, 1, 0, 0, life, StreamParticle);
    if (!p)
        return;
    // These slots must be filled before StreamPoint reads the angle and radius. Placing the
    // particle on its circle now keeps the first line from starting at the centre.
    VectorSet(p->velocity, angle, radius, rise);
    StreamPoint(cent, p, p->origin);
}

void FX_BeamStream(centity_t *cent) {
    if (!cent)
        return;
    vec3_t u, side;
    const float L = UnitToward(cent->lerpOrigin, cent->currentState.origin2, u);
    FX_Perpendicular(u, side);
    for (int round = 0; round < 3; round++) {
        vec3_t p, across;
        FX_RotateAbout(u, side, Range(0, 360), across);
        VectorMA(cent->lerpOrigin, Range(0, 4), across, p);
        const float a = Range(80, 130);
        // Time to cover 0.8 of the length from rest at acceleration a. With L = 100 and a = 80 it
        // is sqrt(160 / 80), about 1414 ms.
        const float life = std::sqrt(2 * 0.8f * L / a) * 1000;
        vec3_t acceleration, back, farStart, velocity;
        VectorScale(u, a, acceleration);
        VectorScale(u, -a, back);
        VectorMA(p, 0.2f * L, u, farStart);
        // The second sprite mirrors the first: it starts a fifth of the way along at the speed
        // that braking by a brings to zero after 0.8 * L, just at the far end. For L = 100 and a =
        // 80 that is about 113 units per second.
        VectorScale(u, std::sqrt(2 * 0.8f * L * a), velocity);
        const char *names[2] = { "gfx/misc/orangeparticle", "gfx/misc/dkorangeparticle" };
        if (!fxCalls.FX_CreateSprite(p, nullptr, acceleration, cgi_LoadShader(names[rand() & 1]), 0, Range(1.5f, 5.5f),
                                     0, 1, 0, 0, 0, life))
            return;
        fxCalls.FX_CreateSprite(farStart, velocity, back, cgi_LoadShader(names[rand() & 1]), 0, Range(1.5f, 5.5f), 0, 0,
                                1, 0, 0, life);
    }
}

void FX_ExplosionTrailPuff(centity_t *cent) {
    if (!cent)
        return;
    vec3_t u, velocity;
    UnitToward(cent->lerpOrigin, cent->currentState.origin2, u);
    VectorScale(u, 325, velocity);
    // The particle itself is hidden; TrailPuffParticle moves it and sets off the explosions on
    // impact. At 325 units per second, 6000 ms limits the flight to 1950 units.
    FX_CreateParticle(cent, cent->lerpOrigin, velocity, nullptr, cgi_LoadShader("gfx/misc/ltblueparticle"),
                      FXF_HIDDEN, 16, 0, 1, 1, 0, 0, 6000, TrailPuffParticle);
}
