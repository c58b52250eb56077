// The Zeltor's continuous beam, rebuilt every frame from primitives that live a millisecond:
// the primary bolt with its end flares, marks and sparks, and the wide alternate beam.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cstdlib>

namespace {
// Draws the beam anew on each call from lines, quads and sprites with a life of 1, so it lasts
// only while the caller keeps calling. Both entry points first replace an unusable surface normal
// with world up, then measure the beam to place or size its parts. Only the impact flares and the
// sparks are given longer lives, and burn marks are left through FX_WeaponMark. Those are added
// when the caller's flags or a random draw ask for them, so they don't pile up with every redraw.
const vec3_t worldUp = { 0, 0, 1 };
const float *Dir(const vec3_t d) { return d && VectorLength(d) > 0 ? d : worldUp; }

float Beam(const vec3_t start, const vec3_t end, vec3_t u) {
    VectorSubtract(end, start, u);
    const float length = VectorNormalize(u);
    // Written as a negated test so that a length that is not a number is caught too. The caller
    // then gets world up and length 0, which puts every point computed along the beam at its
    // start.
    if (!(length > 0)) {
        VectorCopy(worldUp, u);
        return 0;
    }
    return length;
}
}   // namespace

void FX_Weapon1BeamImpact(const vec3_t start, const vec3_t end, const vec3_t normal, int newMark, int impact,
                          int weak) {
    if (!start || !end)
        return;
    const float *n = Dir(normal);
    // A weak beam draws its bolt at 0.4 alpha; the further down this function goes, the more it
    // leaves out for a weak beam.
    const float a = weak ? 0.4f : 1;
    FX_CreateLine(start, end, cgi_LoadShader("gfx/misc/zeltorbolt"), FXF_TEXTURE_PER_UNIT, 20,
                  2.4f + FX_Crandom() * 0.6f, 0, a, a, 1);
    fxCalls.FX_CreateQuad(end, n, nullptr, nullptr, FX_Uniform(1.75f, 3.25f), 0, 0.5f, 0.5f, 0, 0, 0, 1,
                          cgi_LoadShader("gfx/misc/spark"));
    const int yellow = cgi_LoadShader("gfx/misc/yellowparticle");
    fxCalls.FX_CreateQuad(end, n, nullptr, nullptr, FX_Uniform(1.7f, 3.2f), 0, 1, 1, FX_Uniform(0, 360), 0, 0, 1,
                          yellow);
    if (impact) {
        if (!weak) {
            const vec3_t hot = { 1, 0.9f, 0.6f }, cool = { 1, 0.3f, 0 };
            FX_CreateQuadEx(end, n, nullptr, nullptr, hot, cool, FX_Uniform(1.5f, 2.75f), 2, 1, 0,
                            FX_Uniform(0, 360), 2, 0, FX_Uniform(500, 700), cgi_LoadShader("gfx/misc/sunny_flare"));
        }
        // The burn mark is made for weak beams too, unlike the hot flare above it.
        FX_WeaponMark("gfx/damage/burnmark4", end, n, FX_Uniform(1, 2), 0.2f);
    }
    if (weak)
        return;
    // Testing one bit of the random number lets about half of the new marks throw sparks.
    if (newMark && (rand() & 4)) {
        const int spark = cgi_LoadShader("gfx/misc/spark");
        for (int i = 0; i < 2; i++) {
            const float w = FX_Uniform(0.2f, 0.6f);
            FXTrail *t = FX_CreateTrail(end, nullptr, nullptr, spark, rand() & 1, 5, -15, w, -w, 1, 0.5f, 0.4f, 500);
            if (!t)
                return;
            FX_RandomizeMotion(n, t, 200, 75, 0.8f, 1024);
        }
    }
    vec3_t u;
    const float L = Beam(start, end, u);
    for (int i = 0; i < 6; i++) {
        vec3_t at;
        // Each glow lands at a random distance between 0 and the full length, and since they are
        // redrawn every call they seem to flicker along the bolt.
        VectorMA(start, FX_Uniform(0, L), u, at);
        fxCalls.FX_CreateSprite(at, nullptr, nullptr, yellow, 0, FX_Uniform(5.3f, 6.3f), 0, 0.25f, 0.25f, 0, 0, 1);
    }
}

void FX_Weapon1Beam(const vec3_t start, const vec3_t end, const vec3_t normal, int impact) {
    if (!start || !end)
        return;
    const float *n = Dir(normal);
    vec3_t u;
    const float L = Beam(start, end, u);
    // One random width drives the whole beam, so ribbons, core and flares swell and shrink
    // together.
    const float c = 1.5f + FX_Crandom() * 0.5f;
    const int laser = cgi_LoadShader("gfx/effects/whitelaser"), zeltor = cgi_LoadShader("gfx/misc/zeltor");
    const vec3_t red = { 1, 0.3f, 0 };
    // The first ribbon turns red at once: a later creation may already recycle its slot when the
    // effect table is full, so it is not touched after them.
    const auto redden = [&red](FXLine2 *ribbon) {
        if (!ribbon)
            return;
        VectorCopy(red, ribbon->colour);
        VectorCopy(red, ribbon->startColour);
        VectorCopy(red, ribbon->endColour);
    };
    float d;
    if (L < 160) {
        // The beam widens from c at the start to 4.5 times c at 160 units. With c at 2 and a
        // length of 80 the end width is 2 + 3.5 = 5.5; at 160 it would be 9, the same as the other
        // branch, so there is no jump between them.
        d = c + 3.5f * c * L / 160;
        redden(FX_CreateLine2(start, end, laser, 0, 1, c, 0, 1.25f * d, 0, 1, 0.9f, 1));
        FX_CreateLine2(start, end, zeltor, 0, 1, 0.6f * c, 0, d, 0, 0.8f, 0.8f, 1);
    } else {
        vec3_t m;
        // A long beam is split at 160 units: a widening part up to m, then a part of constant
        // width d to the end. Both use the same d at m, so the seam doesn't show a step.
        VectorMA(start, 160, u, m);
        d = 4.5f * c;
        redden(FX_CreateLine2(start, m, laser, 0, 1, c, 0, 1.25f * d, 0, 1, 0.9f, 1));
        FX_CreateLine2(start, m, zeltor, 0, 1, 0.6f * c, 0, d, 0, 0.8f, 0.8f, 1);
        // This call takes its colours as arguments, so the far part needs no recolouring
        // afterwards.
        fxCalls.FX_CreateLineEx(m, end, red, red, laser, 0, 1, 1.25f * d, 0, 1, 0.9f, 1);
        FX_CreateLine(m, end, zeltor, 0, 1, d, 0, 0.8f, 0.8f, 1);
    }
    FX_CreateLine(start, end, laser, 0, 1, 0.4f * c, 0, 0.6f, 0.6f, 1);
    const int flare = cgi_LoadShader("gfx/misc/sunny_flare");
    // The end flares are sized from d, so they match the beam's width where it lands, even on a
    // short beam that has not reached full width.
    fxCalls.FX_CreateQuad(end, n, nullptr, nullptr, FX_Uniform(0, 3) + 2.5f * d, 0, 1, 1, FX_Uniform(0, 360), 2, 0, 1,
                          flare);
    fxCalls.FX_CreateQuad(end, n, nullptr, nullptr, FX_Uniform(0, 4) + 3 * d, 0, 1, 1, FX_Uniform(0, 360), 0, 0, 1,
                          cgi_LoadShader("gfx/misc/yellowparticle"));
    if (impact) {
        const vec3_t hot = { 1, 0.9f, 0.6f };
        FX_CreateQuadEx(end, n, nullptr, nullptr, hot, red, FX_Uniform(0, 3) + 2 * d, 2, 1, 0, FX_Uniform(0, 360), 2,
                        0, FX_Uniform(800, 1000), flare);
        FX_WeaponMark("gfx/damage/burnmark4", end, n, FX_Uniform(0, 1) + d, 0.2f);
    }
    // Masking with 6 gives 0, 2, 4 or 6 sparks.
    const int sparks = rand() & 6;
    const int orange = cgi_LoadShader("gfx/misc/orangeparticle");
    for (int i = 0; i < sparks; i++) {
        const float w = FX_Uniform(0.2f, 0.6f);
        FXTrail *t = FX_CreateTrail(end, nullptr, nullptr, orange, 0, 5, -15, w, -w, 0.6f, 0, 0, 500);
        if (!t)
            break;
        FX_RandomizeMotion(n, t, 200, 75, 0.8f, 128);
    }
}
