// The small effects the map's effect entities and the blasts share: a burst of sparks along a
// direction and a rising puff of smoke.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cstdlib>

namespace {
// Builds two effects out of primitives that then live on in the effect table. FX_SparkBurst
// settles one jittered direction first and derives the main streak, the scattered sparks, the
// falling trails and the steam from it. FX_SmokePuff makes a single sprite that slows sideways
// while it is pushed upward.
float Range(float low, float high) { return low + FX_Random() * (high - low); }
}   // namespace

void FX_SparkBurst(const vec3_t origin, const vec3_t angles) {
    if (!origin)
        return;
    // The cast drops the fraction: a draw of 0.5 gives 10 sparks, and 0.9 gives 11.
    const int n = int(FX_Random() * 4 + 8);
    static const vec3_t level = { 0, 0, 0 };
    vec3_t d;
    AngleVectors(angles ? angles : level, d, nullptr, nullptr);
    for (int k = 0; k < 3; k++)
        d[k] += FX_Crandom() * 0.15f;
    // Should the jitter cancel the direction out, the burst goes straight up.
    if (VectorNormalize(d) == 0)
        VectorSet(d, 0, 0, 1);

    const int spark = cgi_LoadShader("gfx/misc/spark");
    vec3_t end;
    for (int k = 0; k < 3; k++)
        end[k] = origin[k] + d[k] * (24 + FX_Crandom() * 4);
    FX_CreateLine(origin, end, spark, 0, 1, Range(0.2f, 0.6f), 0, 1, 0.25f, 125);

    vec3_t start;
    VectorCopy(origin, start);
    for (int i = 0; i < n; i++) {
        vec3_t dir;
        for (int k = 0; k < 3; k++)
            dir[k] = d[k] + FX_Crandom() * 0.25f;
        VectorNormalize(dir);
        for (int k = 0; k < 3; k++) {
            start[k] = origin[k] + dir[k] * Range(0, 2);
            end[k] = start[k] + dir[k] * Range(2, 18);
        }
        FX_CreateLine(start, end, spark, 0, 1, Range(0.2f, 0.6f), 0, 1, 0.25f, 125);
    }

    const int trails = (rand() & 1) + 1;
    vec3_t velocity;
    VectorScale(d, 250, velocity);
    const vec3_t gravity = { 0, 0, -512 };
    for (int i = 0; i < trails; i++) {
        // start still holds the point where the last spark began, so the trails leave from there
        // and not exactly from origin.
        const float width = Range(0.5f, 1);
        if (!FX_CreateTrail(start, velocity, gravity, spark, FXF_COLLIDE, 8, -32, width, -width, 1, 0.5f, 0.25f, 700))
            break;
    }

    vec3_t at;
    VectorAdd(origin, d, at);
    const vec3_t rise = { 0, 0, 8 };
    const float size = Range(6, 14);
    fxCalls.FX_CreateSprite(at, rise, nullptr, cgi_LoadShader("gfx/misc/steam"), 0, size, size, Range(0.1f, 0.5f), 0,
                            Range(0, 45), 0, 1000);
}

// The flags travel in a float for the sake of the callers' old declaration; they are small bits.
void FX_SmokePuff(const vec3_t origin, const vec3_t dir, const char *shader, float flags, float size, float speed) {
    if (!origin)
        return;
    vec3_t velocity, acceleration;
    // Without dir the jitter alone moves the puff, still scaled by speed.
    for (int k = 0; k < 3; k++)
        velocity[k] = ((dir ? dir[k] : 0) + FX_Crandom() * 0.2f) * speed;
    VectorScale(velocity, -0.25f, acceleration);
    // Replaces the braking just computed for z with a steady lift. Sideways, a velocity of 100
    // keeps its acceleration of -25.
    acceleration[2] = Range(6, 18);
    fxCalls.FX_CreateSprite(origin, velocity, acceleration, cgi_LoadShader(shader ? shader : "gfx/misc/smoke"),
                            int(flags), size + FX_Crandom() * size * 0.5f, size + FX_Crandom() * size,
                            0.9f + FX_Crandom(), 0, Range(16, 61), 0.5f, 2000);
}
