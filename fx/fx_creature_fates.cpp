// The last of the creature and event effects: a swarm creature's orbiting glows with their
// occasional bolts at its enemy, the Velquor species' electric close attack and exploding mine,
// the spray of a medical injector, and two deaths: a column of sparks, and a blast that sends
// shock rings along floor and ceiling inside a cloud of sparks.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cmath>
#include <cstdlib>

namespace {
// Draws short-lived sprites, trails, lines and cylinders for creature and event effects, nearly
// all of their sizes, tints and directions drawn at random. The orbiting glows keep state between
// calls: their angles live in the game entity and move on with each call. The other effects are
// fired once from a point, some with a direction. The two deaths work in stages: they draw
// something at once and leave spawners behind, which are given the small spark functions as
// callbacks.
int Shader(const char *name) { return cgi_LoadShader(name); }

// Each glow's place on its orbit: pitch and yaw offsets, and radius as a percentage.
struct glowRow_t {
    float pitch, yaw, percent;
};
const glowRow_t glowRows[] = {
    { -138, -208, 100 }, { -292, -284, 30 }, { 197, 67, 70 },   { 257, -115, 40 }, { 177, 286, 80 },
    { 19, 239, 20 },     { -337, -347, 60 }, { -9, -195, 10 },  { -186, -52, 50 }, { -86, -51, 90 },
};
const int glowRowCount = int(sizeof glowRows / sizeof glowRows[0]);

// Gives a unit vector in a random direction. The negated test catches a zero length as well as one
// that is not a number, and falls back to straight up, so callers can scale the result without
// checking it.
void RandomRay(vec3_t r) {
    VectorSet(r, FX_Crandom(), FX_Crandom(), FX_Crandom());
    if (!(VectorNormalize(r) > 0))
        VectorSet(r, 0, 0, 1);
}

// A ring standing from a floor or hanging from a ceiling to the blast, sinking back over its life.
void ShockRing(const vec3_t base, const vec3_t normal, float height) {
    // The height rate is the negated height, so over the life of 1000 ms the ring sinks exactly to
    // nothing: 60 high loses 60 per second. Meanwhile the base widens from 40 to 140 and the far
    // rim from 20 to 70.
    FXCylinder *c = FX_CreateCylinder(base, normal, Shader("gfx/misc/detpack3"), height, -height, 40, 100, 20, 50, 1, 0,
                                      1000, 1.5f);
    // Creation gives null when no further effect may be made, and the fields below must not be
    // touched then.
    if (!c)
        return;
    // Wrapping spreads the three repeats once around the whole ring; without the flag each side
    // would carry all three.
    c->flags = FXF_WRAP_TEXTURE;
    c->textureRepeat = 3;
}
}   // namespace

// Moves the orbit on by one frame and draws the glows at their new places. The entity's pos1 holds
// the accumulated angles and pos2 their speed in degrees per second, so a second call in the same
// frame would turn the orbit twice as far.
void CG_OrbitingGlowThink(centity_t *cent) {
    if (!cent || !cent->gent)
        return;
    gentity *g = cent->gent;
    // The frame time is in milliseconds: a speed of 90 over a 50 ms frame adds 4.5 degrees. This
    // comes before the count check, so the orbit goes on turning while no glow is drawn.
    for (int k = 0; k < 3; k++)
        g->pos1[k] += g->pos2[k] * float(cg.frametime) * 0.001f;
    // Only ten glows have a place on the orbit; a larger count draws those ten.
    const int n = g->count < glowRowCount ? g->count : glowRowCount;
    if (n <= 0)
        return;
    // b says how far the table's percentages count: at random 0 each glow orbits at the full
    // radius, at 100 its row's percentage applies in full.
    const float b = g->random * 0.01f, t = float(cg.time);
    const float *at = cent->lerpOrigin;
    const int blue = Shader("gfx/misc/ltblueparticle"), purple = Shader("gfx/misc/purpleparticle");
    for (int i = 0; i < n; i++) {
        const glowRow_t &row = glowRows[i];
        // With radius 100, random 50 and a row of 30 percent this is 100 * (0.3 * 0.5 + 0.5) = 65.
        const float R = g->radius * (row.percent * 0.01f * b + (1 - b));
        const vec3_t angles = { row.pitch + g->pos1[0], row.yaw + g->pos1[1], g->pos1[2] };
        vec3_t f;
        AngleVectors(angles, f, nullptr, nullptr);
        const float fi = float(i);
        // Each axis swings the radius by up to 8 units at its own rate, and the glow's index
        // shifts the phase, so the glows wobble out of step with one another.
        const vec3_t q = { at[0] + f[0] * (R + 8 * std::cos(0.004f * t + fi)),
                           at[1] + f[1] * (R + 8 * std::sin(0.005f * t + fi)),
                           at[2] + f[2] * (R + 8 * std::sin(0.006f * t + fi)) };
        fxCalls.FX_CreateSprite(q, nullptr, nullptr, blue, 0, FX_Uniform(2.5f, 4.5f), 2, 1, 0, 0, 0, 100);
        fxCalls.FX_CreateSprite(q, nullptr, nullptr, purple, 0, FX_Uniform(6, 12), 2, 0.3f, 0, 0, 0, 100);
        // The shifted product runs from 0 to 5, so while the flag is set and there is an enemy,
        // each glow has about one chance in six per call to throw a bolt.
        if ((g->state.eFlags & 0x8) && g->enemy && (((rand() & 0x7fff) * 3) >> 14) == 0)
            fxCalls.FX_CreateElectricity(q, g->enemy->currentOrigin, Shader("gfx/effects/electric_velquor"), FXF_TAPER,
                                         1, FX_Uniform(0.75f, 1.5f), 0, FX_Uniform(0.7f, 1), 0, 50);
    }
}

// Draws two overlapping glows and one or two arcs that spring sideways from the point. The factor
// a scales the strength at which they start, the purple glow at a fifth of it.
void FX_Team9ElectricBurst(const vec3_t origin, const vec3_t direction, float a) {
    if (!origin)
        return;
    fxCalls.FX_CreateSprite(origin, nullptr, nullptr, Shader("gfx/misc/purpleparticle"), 0, FX_Uniform(32, 86), 0,
                            0.2f * a, 0.2f, 0, 0, 175);
    fxCalls.FX_CreateSprite(origin, nullptr, nullptr, Shader("gfx/misc/blueparticle"), 0, FX_Uniform(12, 28), 0, a,
                            0.2f, 0, 0, 175);
    vec3_t angles;
    VectorToAngles(FX_SafeDir(direction), angles);
    const int arcs = (rand() & 1) ? 2 : 1;
    const int electric = Shader("gfx/effects/electric");
    for (int i = 0; i < arcs; i++) {
        // Rolling about the direction turns the right vector anywhere in the plane across it, so
        // each arc leaves at a random angle but stays square to the direction.
        angles[2] = FX_Uniform(0, 360);
        vec3_t s, to;
        AngleVectors(angles, nullptr, s, nullptr);
        float h = FX_Crandom() * 12;
        // Pushes the length away from zero, so that no arc is shorter than 8 units: a draw of 3
        // becomes 11, and -6 becomes -14, which points the other way.
        h += h > 0 ? 8 : -8;
        VectorMA(origin, h, s, to);
        FX_CreateElectricityEx(origin, to, electric, FXF_TAPER, 1, 1.5f, 0, a, 0.2f, 150, 1.6f);
    }
}

void FX_Team9MineExplode(const vec3_t origin) {
    if (!origin)
        return;
    const int spoo = Shader("gfx/misc/spoo");
    for (int i = 0; i < 8; i++) {
        const vec3_t c = { FX_Uniform(0.3f, 0.5f), FX_Uniform(0.1f, 0.7f), FX_Uniform(0.6f, 1) };
        // The third component comes from FX_Random, not FX_Crandom, so the trails lean upward
        // instead of scattering evenly.
        vec3_t q = { FX_Crandom(), FX_Crandom(), FX_Random() };
        VectorNormalize(q);
        FXTrail *t = FX_CreateTrailEx(origin, nullptr, nullptr, c, c, spoo, 8, -1, 4, -1, 1, 0.5f, 0.4f,
                                      FX_Uniform(1400, 1900), rand() & 1);
        if (t)
            FX_RandomizeMotion(q, t, 80, 160, 0.1f, 256);
    }
    // Declared outside the loop because the last droplet's place and velocity are used again below
    // for the chunks and the explosion.
    vec3_t b, v;
    static const vec3_t fall = { 0, 0, -400 };
    for (int i = 0; i < 12; i++) {
        for (int k = 0; k < 3; k++)
            b[k] = origin[k] + FX_Crandom() * 4;
        VectorSet(v, FX_Crandom() * 55, FX_Crandom() * 55, FX_Crandom() * 55 + 120);
        const vec3_t c = { FX_Uniform(0.5f, 0.8f), FX_Uniform(0.3f, 0.5f), FX_Uniform(0.6f, 0.9f) };
        // The first sprite that can't be made ends the whole effect, chunks and explosion
        // included.
        if (!fxCalls.FX_CreateSpriteEx(b, v, fall, c, c, spoo, FX_Uniform(4, 10), -4, 1, 0.5f, 0, 0,
                                       FX_Uniform(250, 650), 0))
            return;
    }
    // The random part is 0, 1 or 2, so four to six chunks are thrown.
    fxCalls.CG_Chunks(0, b, v, 4 + (((rand() & 0x7fff) * 3) >> 15), 5, 0, FX_Uniform(2, 4), 0.3f);
    vec3_t face;
    // The negated view axis turns the explosion model's face toward the viewer.
    VectorScale(cg.refdef.viewAxis[0], -1, face);
    FX_ModelExplosion(b, face, "electricalExplosionSlow", 500, FX_Uniform(0.7f, 0.9f));
}

void FX_InjectorPuff(const vec3_t origin, const vec3_t direction, int variant) {
    if (!origin)
        return;
    vec3_t angles;
    VectorToAngles(FX_SafeDir(direction), angles);
    const int steam = Shader("gfx/misc/steam");
    for (int i = 0; i < 20; i++) {
        // A nonzero variant tints the puffs red with a little green and blue; zero gives full blue
        // with more green than red.
        const vec3_t c = { variant ? 1 : FX_Uniform(0, 0.5f), variant ? FX_Uniform(0, 0.4f) : FX_Uniform(0.5f, 1),
                           variant ? FX_Uniform(0, 0.4f) : 1 };
        const vec3_t spread = { angles[0] + FX_Crandom() * 12, angles[1] + FX_Crandom() * 12, angles[2] };
        vec3_t f, v, a;
        AngleVectors(spread, f, nullptr, nullptr);
        VectorScale(f, FX_Uniform(128, 384), v);
        // Slows each axis by its own share of up to 0.3 of its speed per second: 200 may get as
        // much as -60. As the shares differ, the puffs bend a little as well as slow down.
        for (int k = 0; k < 3; k++)
            a[k] = v[k] * -FX_Uniform(0, 0.3f);
        fxCalls.FX_CreateSpriteEx(origin, v, a, c, c, steam, FX_Uniform(2, 6), FX_Uniform(24, 88), FX_Uniform(0.8f, 1),
                                  0, FX_Crandom() * 120, 0, 1000, 0);
    }
}

void FX_DeathSparkColumn(const vec3_t origin, int duration) {
    if (!origin)
        return;
    const vec3_t top = { origin[0], origin[1], origin[2] + 48 }, bottom = { origin[0], origin[1], origin[2] - 48 };
    const float t = float(duration);
    FX_CreateLine(top, bottom, Shader("gfx/misc/dkorangeparticle"), 0, 1, 0.1f, 48, 1, 0, t);
    for (int i = 0; i < 12; i++)
        FX_DeathSpark(origin);
    FX_CreateSpawnerEx(origin, nullptr, nullptr, nullptr, 20, 0, 10, 0.75f * t, FX_DeathSpark, nullptr, 500);
}

// Draws one streak from the centre to a random point on a rough shell. The unnamed parameters are
// there to fit the spawner's callback; their defaults let the column call this with the origin
// alone.
void FX_DeathSpark(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t) {
    vec3_t r;
    RandomRay(r);
    // The shell is taller than wide, about 48 units sideways and 64 up and down, and each axis
    // draws its own variation.
    const vec3_t q = { origin[0] + r[0] * (48 + FX_Crandom() * 16), origin[1] + r[1] * (48 + FX_Crandom() * 16),
                       origin[2] + r[2] * (64 + FX_Crandom() * 24) };
    FX_CreateLine(origin, q, Shader((rand() & 1) ? "gfx/misc/orangeparticle" : "gfx/misc/yellowparticle"), 0, 1,
                  FX_Uniform(0.5f, 1), 12, FX_Uniform(0.1f, 0.2f), 0, FX_Uniform(200, 550));
}

void FX_DeathBlastRing(const vec3_t origin) {
    if (!origin)
        return;
    FX_WeaponSound(origin, "sound/weapons/explosions/explode5.wav");
    // The box is as the blast has always traced it: flat in x and y, four units off the point.
    static const vec3_t mins = { -4, -4, -1 }, maxs = { -4, -4, 1 };
    // The search goes 256 units each way. When nothing is in reach the trace ends at that
    // distance, and the ring stands there in mid-air.
    const vec3_t down = { origin[0], origin[1], origin[2] - 256 }, up = { origin[0], origin[1], origin[2] + 256 };
    traceResult_t tr;
    cgi_BoxTrace(&tr, origin, down, mins, maxs, 0, 0x19);
    vec3_t floor, ceiling;
    // The result must be copied before the next trace, which writes into the same struct.
    VectorCopy(tr.endpos, floor);
    cgi_BoxTrace(&tr, origin, up, mins, maxs, 0, 0x19);
    VectorCopy(tr.endpos, ceiling);
    static const vec3_t below = { 0, 0, -1 }, above = { 0, 0, 1 };
    // Each normal points from the surface back to the blast, and each height is the gap between
    // them, taken so that it comes out positive: a ceiling at 100 over a blast at 40 gives 60.
    ShockRing(ceiling, below, ceiling[2] - origin[2]);
    ShockRing(floor, above, origin[2] - floor[2]);
    FX_DeathSparkCloud(origin);
}

// Spreads 32 spawners over a shell that is taller than wide. The origin must be given; it is read
// unchecked here, after the blast has tested it.
void FX_DeathSparkCloud(const vec3_t origin) {
    for (int i = 0; i < 32; i++) {
        vec3_t r;
        RandomRay(r);
        const vec3_t at = { origin[0] + 48 * r[0], origin[1] + 48 * r[1], origin[2] + 64 * r[2] };
        // The timings are drawn afresh for each spawner, so the bursts don't all go off together.
        FX_CreateSpawnerEx(at, nullptr, nullptr, nullptr, 125, 0, FX_Uniform(10, 40), FX_Uniform(200, 600),
                           FX_DeathSparkBurst, nullptr, 1024);
    }
}

void FX_DeathSparkBurst(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t) {
    const int yellow = Shader("gfx/misc/yellowparticle");
    for (int i = 0; i < 4; i++) {
        const vec3_t at = { origin[0] + FX_Crandom() * 12, origin[1] + FX_Crandom() * 12, origin[2] + FX_Crandom() * 12 };
        const vec3_t v = { FX_Crandom() * 18, FX_Crandom() * 18, FX_Crandom() * 18 };
        fxCalls.FX_CreateSprite(at, v, nullptr, yellow, 0, FX_Uniform(1, 2), -4, 0.5f, 1, 0, 0, FX_Uniform(125, 225));
    }
}
