// The dreadnought: its continuous electric beam with the impact at its end, the alternate fire's
// ball of lightning that throws arcs at nearby walls, the ball's hit and miss; and the dreadnought
// turret's small yellow tracer with its impact.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cstdlib>

namespace {
// Draws the beam, the flying ball and the turret's tracer, along with what each does where it
// strikes. Beam, ball and tracer are functions called again and again while the thing exists,
// laying down pieces that last a moment. Only the ball keeps state, a table of next draw times by
// entity number that limits it to one burst per interval. The ends of a shot are drawn by separate
// functions that need just a point and, for most, a direction.
int Shader(const char *name) { return cgi_LoadShader(name); }

// When each ball may draw again, by entity number: the client entity keeps no effect time.
int ballNextTime[MAX_GENTITIES];

float Draw15() { return float(rand() & 0x7fff) / 32768; }   // 0 .. 1, never 1
}   // namespace

// A number outside the table also gives 0, so callers can't tell it from a ball that has not been
// drawn.
int FX_DreadnoughtNextEffectTime(int entityNum) {
    return entityNum >= 0 && entityNum < MAX_GENTITIES ? ballNextTime[entityNum] : 0;
}

void FX_Weapon9Beam(const vec3_t start, const vec3_t end, const vec3_t normal, int newMark) {
    if (!start || !end)
        return;
    // One random factor widens all the pieces together, so the beam pulses as a whole: the two
    // straight lines range from 6 to 12 and from 4.5 to 9.
    const float x = FX_Uniform(1, 2);
    const int bolt = Shader("gfx/misc/dnBolt");
    // A new mark adds a third, more ragged bolt here, and the light and sparks in the impact
    // below.
    if (newMark)
        FX_CreateElectricityEx(start, end, bolt, FXF_WRAP_TEXTURE, 1, 0.5f * x, 0, 0.8f, 0.8f, 1, 0.25f);
    FX_CreateElectricityEx(start, end, bolt, FXF_WRAP_TEXTURE, 1, 0.75f * x, 0, 0.8f, 0.8f, 1, 0.18f);
    FX_CreateLine(start, end, bolt, FXF_TEXTURE_PER_UNIT, 128, 6 * x, 0, 0.2f, 0.2f, 1);
    FX_CreateLine(start, end, bolt, FXF_TEXTURE_PER_UNIT, 256, 4.5f * x, 0, 0.8f, 0.8f, 1);
    FX_DistanceShake(start, 1, 15);
    FX_Weapon9Impact(end, normal, newMark);
}

// Draws two flickering glows flat on the surface and a burn mark on each call; the light and the
// flying sparks come only with a new mark.
void FX_Weapon9Impact(const vec3_t origin, const vec3_t direction, int newMark) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    fxCalls.FX_CreateQuad(origin, dir, nullptr, nullptr, FX_Uniform(48, 112), 0, 0.5f, 0.5f, 0, 0, 0, 1,
                          Shader("gfx/misc/purpleparticle"));
    fxCalls.FX_CreateQuad(origin, dir, nullptr, nullptr, FX_Uniform(32, 80), 0, 0.6f, 0.6f, 0, 0, 0, 1,
                          Shader("gfx/misc/ltblueparticle"));
    FX_WeaponMark("gfx/damage/burnmark4", origin, dir, FX_Uniform(8, 12), 0.2f);
    if (!newMark)
        return;
    // The brightness lies between 75 and 106.
    cgi_AddDynamicLight(origin, float(75 + (rand() & 0x1f)), 1, 0.8f, 1);
    // One to four sparks.
    const int n = (rand() & 3) + 1;
    const int spark = Shader("gfx/misc/spark2");
    for (int i = 0; i < n; i++) {
        FXTrail *t = FX_CreateTrail(origin, nullptr, nullptr, spark, 0, FX_Uniform(8, 16), -32, FX_Uniform(1, 1.5f), 0,
                                    0.8f, 0, 0.25f, FX_Uniform(600, 850));
        if (!t)
            return;
        FX_RandomizeMotion(dir, t, 200, 75, 0.7f, 512);
    }
}

void FX_Weapon9Hit(const vec3_t origin, const vec3_t) {
    if (!origin)
        return;
    FX_WeaponSound(origin, "sound/weapons/dreadnought/hit.wav");
    FX_DistanceShake(origin, 1, 100);
}

void FX_Weapon9Miss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    vec3_t q;
    // Lifts the flat pieces half a unit off the surface, so they don't lie in the same plane as
    // the wall and flicker against it.
    VectorMA(origin, 0.5f, dir, q);
    const int ring = Shader("gfx/misc/velquor_ring");
    // Two rings of the same texture grow at different rates from random rotations, so they spread
    // apart.
    fxCalls.FX_CreateQuad(q, dir, nullptr, nullptr, 1, 54, 0.8f, 0.2f, FX_Uniform(0, 360), 0, 0, 400, ring);
    fxCalls.FX_CreateQuad(q, dir, nullptr, nullptr, 1, 120, 0.8f, 0.2f, FX_Uniform(0, 360), 0, 0, 300, ring);
    fxCalls.FX_CreateQuad(q, dir, nullptr, nullptr, 7, 70, 1, 0, FX_Uniform(0, 360), 0, 0, 500,
                          Shader("gfx/misc/blueparticle"));
    fxCalls.FX_CreateQuad(q, dir, nullptr, nullptr, 5, 55, 1, 0, FX_Uniform(0, 360), 0, 0, 420,
                          Shader("gfx/misc/purpleparticle"));
    FX_WeaponMark("gfx/damage/burnmark4", q, dir, FX_Uniform(8, 10), 0.6f);
    fxCalls.FX_CreateSprite(origin, nullptr, nullptr, Shader("gfx/misc/blueparticle"), 0, 40 + 20 * Draw15(), -100, 1,
                            0, FX_Uniform(0, 360), 0, 500);
}

// Draws one burst for the ball: glows that run from origin2 to origin, two bolts between these
// points, and arcs to walls on either side of the flight.
void dreadnoughtfunc(centity_t *cent) {
    if (!cent)
        return;
    // All sizes below are multiples of this one value from 10 to 15, so the pieces of a burst keep
    // their proportions.
    const float m = 10 + 5 * Draw15();
    const int number = cent->currentState.number;
    if (number < 0 || number >= MAX_GENTITIES)
        return;
    // A reference into the table, so setting it below also changes what
    // FX_DreadnoughtNextEffectTime reports.
    int &next = ballNextTime[number];
    // A time from an earlier level, further ahead than one interval, is stale.
    if (next >= cg.time && next <= cg.time + 100)
        return;
    // After a draw at 5000 this is 5100: frames up to and including 5100 are skipped, and 5101
    // draws again. If the clock has restarted near 0, 5100 lies too far ahead to count, and the
    // ball draws at once.
    next = cg.time + 100;

    // The game entity's own state is preferred; the client's copy serves when there is none.
    const entityState &s = cent->gent ? cent->gent->state : cent->currentState;
    vec3_t o, q, d;
    VectorCopy(s.origin, o);
    VectorCopy(s.origin2, q);
    VectorSubtract(o, q, d);
    const int blue = Shader("gfx/misc/blueparticle");
    vec3_t v;
    // Ten times the gap per second covers it in the glows' 100 ms: 16 units need a speed of 160.
    // This must come before d is normalized, which loses the distance.
    VectorScale(d, 10, v);
    fxCalls.FX_CreateSprite(q, v, nullptr, blue, 0, 8 * m, -20 * m, 1, 1, 0, 0, 100);
    fxCalls.FX_CreateSprite(q, v, nullptr, Shader("gfx/misc/purpleparticle"), 0, 8 * m, -10 * m, 1, 1, 0, 0, 100);
    // When both points coincide there is no direction for bolts or arcs, so only the two glows
    // above are drawn, and the interval is used up all the same.
    if (!(VectorNormalize(d) > 0))
        return;

    const int bolt = Shader("gfx/misc/dnBolt");
    FX_CreateElectricityEx(q, o, bolt, FXF_TAPER | FXF_WRAP_TEXTURE, 1, 3 * m, -15 * m, 1, 0.5f, 200, 0.6f);
    FX_CreateElectricityEx(q, o, bolt, FXF_TAPER | FXF_WRAP_TEXTURE, 1, m, -5 * m, 1, 0.5f, 200, 0.6f);
    fxCalls.FX_CreateSprite(o, nullptr, nullptr, blue, 0, 2 * m, 40 * m, 1, 1, 0, 0, 100);
    fxCalls.FX_CreateSprite(q, nullptr, nullptr, blue, 0, 5 * m, -25 * m, 1, 1, 0, 0, 200);

    // Swapping x and y and negating one gives the two horizontal directions square to the flight:
    // for a flight along x, about -y and +y. The jitter and the random height vary them. In a
    // vertical flight the z terms take over, one arc tending down and the other up.
    const vec3_t sides[2] = {
        { d[1] + FX_Crandom() * 0.25f, -d[0] + FX_Crandom() * 0.25f, FX_Crandom() - d[2] },
        { -d[1] + FX_Crandom() * 0.25f, d[0] + FX_Crandom() * 0.25f, FX_Crandom() + d[2] },
    };
    static const vec3_t mins = { -2, -2, -2 }, maxs = { 2, 2, 2 };
    bool hit[2] = { false, false };
    vec3_t ends[2];
    for (int i = 0; i < 2; i++) {
        vec3_t far;
        // The directions are not normalized, so the reach is only roughly 256 units.
        VectorMA(o, 256, sides[i], far);
        traceResult_t tr;
        CG_TraceMove(&tr, o, mins, maxs, far, number, 1);
        // Nothing within reach means no arc on this side, and its entry in ends stays unset, so it
        // may be read only when hit is true.
        if (!(tr.fraction < 1))
            continue;
        hit[i] = true;
        VectorCopy(tr.endpos, ends[i]);
        FX_CreateElectricityEx(o, tr.endpos, bolt, FXF_TAPER | FXF_WRAP_TEXTURE, i == 0 ? 1 : 0.2f, 2 * m, -10 * m, 1,
                               0.5f, 200, 0.8f);
        fxCalls.FX_CreateQuad(tr.endpos, tr.plane.normal, nullptr, nullptr, m, -2 * m, 1, 0.5f, 0, 0, 0, 200, blue);
    }
    // At most one sound is played per burst. The tested bit is set half the time: a hit on the
    // first side alone is heard in about half the bursts, while one on the second is heard
    // whenever the first stays silent.
    if (hit[0] && (rand() & 0x4000))
        FX_WeaponHitSound(WP_DREADNOUGHT, ends[0], true);
    else if (hit[1])
        FX_WeaponHitSound(WP_DREADNOUGHT, ends[1], true);
}

// Draws the tracer for a single frame, so it has to be called each frame of the flight. A missile
// without motion gets an upward trail.
void dnturretfunc(centity_t *cent) {
    if (!cent)
        return;
    const float *g = cent->lerpOrigin;
    vec3_t u;
    FX_MissileFlight(cent, u);
    FX_CreateTrail(g, u, nullptr, Shader("gfx/misc/yellowtrail"), 0, 64, 0, 1.5f, 0, 0.4f, 0.4f, 0, 1);
    // Drawn anew on each call, which makes the orange glow flicker in size and strength around the
    // steady yellow core.
    const float s = FX_Uniform(24, 40), a = FX_Uniform(0.2f, 0.4f);
    fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader("gfx/misc/orangeparticle"), 0, s, s, a, a, 0, 0, 1);
    fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader("gfx/misc/yellowparticle"), 0, 6, 6, 1, 1, 0, 0, 1);
}

void FX_Weapon27Impact(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    const int yellow = Shader("gfx/misc/yellowparticle");
    // The quad spreads flat on the surface, and the sprite below faces the viewer, so the flash
    // still shows when the surface is seen edge-on.
    fxCalls.FX_CreateQuad(origin, dir, nullptr, nullptr, 0.5f, 32, 0.8f, 0, FX_Uniform(0, 360), 0, 0, 200, yellow);
    fxCalls.FX_CreateSprite(origin, nullptr, nullptr, yellow, 0, 1, 32, 0.8f, 0, 0, 0, 200);
    FX_WeaponMark("gfx/damage/burnmark4", origin, dir, FX_Uniform(5.5f, 6.5f), 0.2f);
}
