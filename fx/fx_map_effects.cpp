// The looks of the level's effect entities: steam jets and cooking steam, electric bolts with
// their sparks, plasma jets, electrical fire, the electrical blast and the laser beam.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_game.h"
#include "cgame/cg_syscalls.h"

#include <cmath>
#include <cstdlib>

namespace {
// Translates entity settings such as spawn flags, strength and colours into sprites, trails,
// lines, cylinders and spawners. The public functions first reject missing pointers, and some also
// give up when the distance fade is 0. Effects that last are handed to a spawner, which calls a
// small tick function repeatedly. Spawner callbacks share one signature, so its direction and
// velocity slots often carry a target point or angles instead, and its three parameters carry
// numbers packed by the public function. Caller and tick must agree on that packing.
const vec3_t worldUp = { 0, 0, 1 };

// With int() around it, a top just under a whole number keeps the last value as likely as the
// others: 6 to 9.999 gives 6, 7, 8 or 9.
float Range(float low, float high) { return low + FX_Random() * (high - low); }

// The unit vector from a to b and the distance; coinciding points give straight up and 0.
float UnitToward(const vec3_t a, const vec3_t b, vec3_t out) {
    VectorSubtract(b, a, out);
    const float length = VectorNormalize(out);
    // Written as a negation so that a NaN length also takes the fallback.
    if (!(length > 0)) {
        VectorCopy(worldUp, out);
        return 0;
    }
    return length;
}

// Emits one puff. It has the spawner callback's shape, with the target in the direction slot and
// the angles in the velocity slot, so it can also be called directly.
void SteamJetPuff(const vec3_t origin, const vec3_t target, const vec3_t angles, const vec3_t parameters) {
    if (FX_DistanceFade(origin, 16, 1024) == 0)
        return;
    const float strength = parameters[0];
    vec3_t colour = { 1, 1, 1 };
    // A nonzero second parameter tints the steam: blue is lowered most, which gives a yellowish
    // colour.
    if (parameters[1] != 0)
        VectorSet(colour, Range(0.9f, 1), Range(0.8f, 1), Range(0.4f, 0.7f));
    vec3_t turned, f;
    // Each angle ends up 0 to 4 degrees above the given one.
    for (int k = 0; k < 3; k++)
        turned[k] = angles[k] + 2 + FX_Crandom() * 2;
    AngleVectors(turned, f, nullptr, nullptr);
    vec3_t velocity, acceleration;
    VectorScale(f, 200, velocity);
    // The puff slows at the rate that would stop it after one second.
    VectorScale(f, -200, acceleration);
    vec3_t d;
    VectorSubtract(target, origin, d);
    // Strength 10 gives a starting size of 8 to 12, strength 5 one of 8 to 10. Growth scales with
    // strength again in the call below.
    const float r = 8 + FX_Random() * 4 * strength / 10;
    // The life is the travel time to the target at launch speed, ignoring the slowing: 100 units
    // give 500 ms.
    fxCalls.FX_CreateSpriteEx(origin, velocity, acceleration, colour, colour, cgi_LoadShader("gfx/misc/steam"), r,
                              r * 8 * strength / 10, 1, 0, Range(0, 360), 0.25f, VectorLength(d) / 200 * 1000, 0);
}

// The three looks of an electric bolt entity, and the Forge bolt's, by tick.
struct boltLook_t {
    const char *first, *second, *sparks;
    // Life in milliseconds of bolts fired by a spawner; a single bolt is given its life by the
    // caller.
    float tickLife;
};
const boltLook_t plainBolt = { "gfx/effects/electrica", "gfx/effects/electrica", "gfx/misc/spark2", 200 };
const boltLook_t blueBolt = { "gfx/misc/blightning3", "gfx/misc/blightning4", "gfx/misc/ombrixflare", 100 };
const boltLook_t laserBolt = { "gfx/effects/whitelaser", "gfx/effects/whitelaser", "gfx/misc/drop", 100 };

// One bolt from start to end and, at even odds, the reverse bolt twice as wide.
void BoltPair(const boltLook_t &look, const vec3_t start, const vec3_t end, int flags, float deviation, float width,
              float life) {
    // If the first bolt is refused, the reverse one is not tried.
    if (!FX_CreateElectricityEx(start, end, cgi_LoadShader(look.first), flags, 1, width, 5, 1, 0, life, deviation))
        return;
    if (rand() & 1)
        FX_CreateElectricityEx(end, start, cgi_LoadShader(look.second), flags, 1, width * 2, 5, 1, 0, life,
                               deviation);
}

// Unpacks what FX_ElectricBolt stored: flags, deviation and width, in that order. The flag values
// are small enough to survive the trip through a float exactly.
void BoltTick(const boltLook_t &look, const vec3_t origin, const vec3_t end, const vec3_t parameters) {
    BoltPair(look, origin, end, int(parameters[0]), parameters[1], parameters[2], look.tickLife);
}
// The callback signature has no room for a look, so each look gets its own wrapper.
void PlainBoltTick(const vec3_t o, const vec3_t e, const vec3_t, const vec3_t p) { BoltTick(plainBolt, o, e, p); }
void BlueBoltTick(const vec3_t o, const vec3_t e, const vec3_t, const vec3_t p) { BoltTick(blueBolt, o, e, p); }
void LaserBoltTick(const vec3_t o, const vec3_t e, const vec3_t, const vec3_t p) { BoltTick(laserBolt, o, e, p); }

void SparkTrails(const vec3_t point, const vec3_t direction, int shader) {
    for (int i = 0; i < 6; i++) {
        FXTrail *t = FX_CreateTrail(point, nullptr, nullptr, shader, 0, Range(2, 5), -5, 0.5f, -2, 0.3f, 0, 0.25f, 500);
        if (!t)
            return;
        // The mask 0x64 keeps the bits 64, 32 and 4, so the last argument is one of eight values
        // from 300 to 400, not an even spread.
        FX_RandomizeMotion(direction, t, 25, 25, 0.6f, float((rand() & 0x64) + 300));
    }
}

// Uses only the point; the puff drifts sideways by up to 7 per second on each axis and rises at 8
// to 14.
void SteamPuffTick(const vec3_t point, const vec3_t, const vec3_t, const vec3_t) {
    const vec3_t velocity = { FX_Crandom() * 7, FX_Crandom() * 7, Range(8, 14) };
    fxCalls.FX_CreateSprite(point, velocity, nullptr, cgi_LoadShader("gfx/misc/steam"), 0, 6, 10, 0.3f, 0, 0, 0, 2200);
}

// Adapts the spark burst to the spawner signature: the angles arrive in the direction slot.
void SparkBurstTick(const vec3_t origin, const vec3_t angles, const vec3_t, const vec3_t) {
    fxCalls.FX_SparkBurst(origin, angles);
}

// Scatters short spark lines around the surface direction and lets one puff of steam rise from the
// same spot.
void LaserImpactSparks(const vec3_t point, const vec3_t angles) {
    vec3_t d;
    AngleVectors(angles, d, nullptr, nullptr);
    // This small tilt is shared by all the sparks and the steam; the larger scatter in the loop is
    // drawn anew for each spark.
    for (int k = 0; k < 3; k++)
        d[k] += FX_Crandom() * 0.1f;
    if (VectorNormalize(d) == 0)
        VectorCopy(worldUp, d);
    const int spark = cgi_LoadShader("gfx/misc/spark");
    const int n = int(Range(6, 9.999f));
    for (int i = 0; i < n; i++) {
        vec3_t dir, start, end;
        for (int k = 0; k < 3; k++)
            dir[k] = d[k] + FX_Crandom() * 0.7f;
        VectorNormalize(dir);
        VectorMA(point, Range(0, 0.5f), dir, start);
        VectorMA(start, Range(1, 2.5f), dir, end);
        // With a life of 4 ms these lines are a brief flash, not moving sparks.
        FX_CreateLine(start, end, spark, 0, 1, Range(0.1f, 0.3f), 0, 1, 0.7f, 4);
    }
    vec3_t at, velocity;
    VectorAdd(point, d, at);
    VectorScale(d, 5, velocity);
    // The extra upward speed makes the steam rise even when the surface faces sideways or down.
    velocity[2] += Range(8, 12);
    const float s = Range(2, 5);
    fxCalls.FX_CreateSprite(at, velocity, nullptr, cgi_LoadShader("gfx/misc/steam"), 0, s, s, Range(0.6f, 1), 0,
                            Range(0, 45), 0, 1000);
}
}   // namespace

void FX_SteamJet(const vec3_t origin, const vec3_t target, const vec3_t angles, int flags, float strength) {
    if (!origin || !target || !angles)
        return;
    // The tint entry becomes 4 or 0; the puff only tests it against 0.
    const vec3_t parameters = { strength, float(flags & 0x4), 0 };
    // Flag 0x2 asks for a short burst instead of a single puff: one every 50 ms for 200 to 700 ms,
    // so roughly 4 to 14 puffs.
    if (flags & 0x2)
        FX_CreateSpawner(origin, target, angles, parameters, 50, SteamJetPuff, 0, Range(200, 700), nullptr, 500);
    else
        SteamJetPuff(origin, target, angles, parameters);
}

void FX_CookingSteam(const vec3_t origin, float size) {
    if (!origin)
        return;
    // A size of 4 rises at 6 to 35 units per second, while the sideways drift stays within 14 on
    // each axis.
    const vec3_t velocity = { FX_Crandom() * 2 * Range(2, 7), FX_Crandom() * 2 * Range(2, 7),
                              (size + FX_Crandom()) * Range(2, 7) };
    fxCalls.FX_CreateSprite(origin, velocity, nullptr, cgi_LoadShader("gfx/misc/steam"), 0, size, 2 * size, 0.4f, 0, 0,
                            0, 1000);
}

// Spawn flags choose the look (0x8, 0x40), repetition (0x2) and sparks (0x4); the entity's radius
// is the bolt width.
void FX_ElectricBolt(centity_t *cent) {
    if (!cent || !cent->gent)
        return;
    const int f = cent->gent->spawnflags;
    const float deviation = FX_Random(), width = cent->gent->radius;
    // Moves two spawn flag bits onto two primitive flags: 0x10 becomes FXF_TAPER and 0x20 becomes
    // FXF_WRAP_TEXTURE. This relies on the two values being adjacent bits.
    const int boltFlags = ((f >> 4) & 3) * FXF_TAPER;
    const float *start = cent->lerpOrigin, *end = cent->currentState.origin2;
    // 0x40 wins over 0x8. The choice of tick below must use the same order, or the sparks would
    // not match the bolts.
    const boltLook_t &look = (f & 0x40) ? laserBolt : (f & 0x8) ? blueBolt : plainBolt;
    if (f & 0x2) {
        const vec3_t parameters = { float(boltFlags), deviation, width };
        const fxSpawnerFunc_t tick = (f & 0x40) ? LaserBoltTick : (f & 0x8) ? BlueBoltTick : PlainBoltTick;
        // Deviation and width are fixed when the spawner is made, so its bolts share them and
        // differ only in their random paths.
        FX_CreateSpawner(start, end, nullptr, parameters, 70, tick, Range(0, 25), 450, nullptr, 768);
    } else {
        BoltPair(look, start, end, boltFlags, deviation, width, 200);
    }
    // The sparks are made once per call, at the far end and aimed back toward the start, even when
    // the bolt itself repeats.
    if (f & 0x4) {
        vec3_t back;
        UnitToward(end, start, back);
        SparkTrails(end, back, cgi_LoadShader(look.sparks));
    }
}

// Sizes are fractions of the distance to the target, so the jet keeps its proportions at any
// length. The fourth colour component is the alpha.
void FX_PlasmaJet(const vec3_t origin, const vec3_t target, const float startColour[4], const float endColour[4]) {
    if (!origin || !target || !startColour || !endColour || FX_DistanceFade(origin, 16, 1200) == 0)
        return;
    vec3_t u, middle;
    const float L = UnitToward(origin, target, u);
    VectorMA(origin, 0.5f * L, u, middle);
    FX_CreateQuadEx(middle, u, nullptr, nullptr, startColour, startColour, 0.36f * L, 0, startColour[3],
                    startColour[3], 0, 45, 0, 200, cgi_LoadShader("gfx/effects/prifle_hit"));
    // The direction is disturbed after the quad has been placed, so only the cylinders waver.
    for (int k = 0; k < 3; k++)
        u[k] += FX_Crandom() * 0.04f;
    VectorNormalize(u);
    const int plasma = cgi_LoadShader("gfx/misc/plasma");
    // Columns are height, bottom width and top width, each followed by its growth per second, then
    // the detail. At L = 100 the first cylinder starts 5 high and grows by 200 per second,
    // reaching about 45 after 200 ms.
    const float shapes[3][7] = { { 0.05f, 2, 0.16f, 0.32f, 0.4f, 0.64f, 0.3f },
                                 { 0.05f, 4, 0.16f, 0.32f, 0.28f, 0.64f, 0.2f },
                                 { 0.25f, 8, 0.2f, 0.32f, 0.02f, 0.32f, 0.1f } };
    for (const auto &c : shapes)
        FX_CreateCylinderEx(origin, u, startColour, endColour, plasma, c[0] * L, c[1] * L, c[2] * L, c[3] * L,
                            c[4] * L, c[5] * L, startColour[3], endColour[3], 200, c[6]);
}

void FX_ElecFireSparks(const vec3_t origin, const vec3_t angles) {
    if (!origin || !angles)
        return;
    vec3_t d;
    AngleVectors(angles, d, nullptr, nullptr);
    const int spark = cgi_LoadShader("gfx/misc/spark");
    const int n = int(Range(4, 12));
    for (int i = 0; i < n; i++) {
        vec3_t dir, start, end;
        for (int k = 0; k < 3; k++)
            dir[k] = d[k] + FX_Crandom() * 0.4f;
        VectorNormalize(dir);
        for (int k = 0; k < 3; k++) {
            // A separate random factor for each axis scatters the start within a unit of the
            // origin and lets the line stray from dir.
            start[k] = origin[k] + dir[k] * FX_Crandom();
            end[k] = start[k] + dir[k] * Range(2, 14);
        }
        FX_CreateLine(start, end, spark, 0, 1, Range(0.3f, 0.7f), 0, 1, 0, 75);
    }
    vec3_t velocity;
    VectorScale(d, 300, velocity);
    const vec3_t gravity = { 0, 0, -600 };
    const float w = Range(0.5f, 1);
    // Over its 200 ms the trail shrinks from 6 to about 1.2 in length and loses a fifth of its
    // width.
    FXTrail *t = FX_CreateTrail(origin, velocity, gravity, spark, FXF_COLLIDE, 6, -24, w, -w, 1, 0.5f, 0, 200);
    FX_RandomizeMotion(d, t, 200, 200, 0.2f, 300);
    vec3_t at;
    VectorAdd(origin, d, at);
    const int steam = cgi_LoadShader("gfx/misc/steam");
    for (int i = 0; i < 3; i++) {
        // The puffs share an upward speed of 8 and differ by 0, 9 and 18 along the direction,
        // which draws them apart.
        vec3_t rise = { 0, 0, 8 };
        VectorMA(rise, 9.0f * float(i), d, rise);
        const float s = Range(6, 14);
        fxCalls.FX_CreateSprite(at, rise, nullptr, steam, 0, s, s, Range(0.1f, 0.5f), 0, Range(0, 45), 0, 1000);
    }
}

// Combines two long-running spawners with an immediate burst of trails, steam and an explosion
// model. size affects only the model.
void FX_ElectricalBlast(const vec3_t origin, const vec3_t direction, float size) {
    if (!origin)
        return;
    // The steam rises from the point one unit out along the blast's normal, not from the normal
    // taken as a place in the world.
    vec3_t normal, steamAt, angles;
    // Normalizing a copy leaves the caller's vector alone; a null or zero direction becomes
    // straight up.
    VectorCopy(direction ? direction : worldUp, normal);
    if (VectorNormalize(normal) == 0)
        VectorCopy(worldUp, normal);
    VectorAdd(origin, normal, steamAt);
    FX_CreateSpawner(steamAt, nullptr, nullptr, nullptr, 150, SteamPuffTick, 40, 9000, nullptr, 500);
    VectorToAngles(normal, angles);
    // The delay flag keeps the first spark burst from coinciding with the blast itself; later
    // bursts follow over 4 seconds.
    FX_CreateSpawnerEx(origin, angles, nullptr, nullptr, 900, FXF_DELAYED, 800, 4000, SparkBurstTick, nullptr, 500);

    const int spark = cgi_LoadShader("gfx/misc/spark2");
    const int trails = int(Range(46, 53.999f));
    for (int i = 0; i < trails; i++) {
        const float w = Range(0.2f, 1.2f);
        FXTrail *t = FX_CreateTrail(origin, nullptr, nullptr, spark, 0, Range(8, 14), -16, w, -w, 1, 0, 0.25f, 700);
        // Leaves the loop rather than the function, so the steam and the explosion are still
        // attempted.
        if (!t)
            break;
        // The mask 0x12c keeps the bits 256, 32, 8 and 4, so the last argument lies between 500
        // and 800.
        FX_RandomizeMotion(normal, t, 200, 200, 0.3f, float(500 + (rand() & 0x12c)));
    }
    const int steam = cgi_LoadShader("gfx/misc/steam");
    for (int i = 0; i < 12; i++) {
        vec3_t dir, at, velocity;
        for (int k = 0; k < 3; k++)
            dir[k] = normal[k] + FX_Crandom() * 0.5f;
        VectorMA(origin, Range(8, 24), dir, at);
        for (int k = 0; k < 3; k++)
            velocity[k] = dir[k] * Range(5, 9);
        fxCalls.FX_CreateSprite(at, velocity, nullptr, steam, 0, 16, 3, 1, 0, 0, 0, Range(2700, 3300));
    }
    vec3_t toViewer;
    UnitToward(origin, cg.refdef.viewOrigin, toViewer);
    // size counts in hundredths here: 100 gives a value from 0.7 to 1.3.
    localEntity *le = CG_MakeExplosion(origin, toViewer, cgi_LoadModel("models/weaphits/explosion.md3"), 6,
                                       cgi_LoadShader("electricalExplosionSlow"), 500, FX_Crandom() * 0.3f + size * 0.01f, 0);
    le->light = 150;
    VectorSet(le->lightColor, 0.8f, 0.8f, 1.0f);
    le->ref.renderFlags |= 0x40;
}

// Draws the beam and then one of two endings: a glow with smoke when impact is set, otherwise a
// spot with burning quads and sparks.
void FX_LaserBeam(const vec3_t start, const vec3_t end, const vec3_t normal, const float colour[4], int impact) {
    if (!start || !end || !colour || FX_DistanceFade(start, 16, 1200) == 0)
        return;
    // The normal is used at the length given, so the offsets below are true distances only for a
    // unit vector.
    const float *n = normal && VectorLength(normal) > 0 ? normal : worldUp;
    const int drop = cgi_LoadShader("gfx/misc/drop");
    fxCalls.FX_CreateSpriteEx(start, nullptr, nullptr, colour, colour, drop, 1.75f, 1, colour[3], 0, 0, 0, 200, 0);
    fxCalls.FX_CreateLineEx(start, end, colour, colour, cgi_LoadShader("gfx/effects/whitelaser"), 0, 1, 3, 5, colour[3],
                            0, 125);
    // A thin white core, a tenth as wide as the coloured beam drawn just before.
    FX_CreateLine(start, end, cgi_LoadShader("gfx/effects/whitelaser"), 0, 1, 0.3f, 5, Range(0.4f, 0.8f), 0.1f, 125);
    vec3_t m;
    // Half a unit off the surface keeps the flat quads from lying in the same plane as the wall.
    VectorMA(end, 0.5f, n, m);
    if (impact) {
        fxCalls.FX_CreateSpriteEx(m, nullptr, nullptr, colour, colour, drop, 2, 1, colour[3], 0, 0, 0, 200, 0);
        vec3_t at;
        VectorAdd(end, n, at);
        fxCalls.FX_SmokePuff(at, n, "gfx/misc/steam", 0, Range(1, 4), 12);
        return;
    }
    FX_CreateQuadEx(m, n, nullptr, nullptr, colour, colour, 3.5f, 0, colour[3], 0, 0, 0, 0, 200, drop);
    const vec3_t orange = { 1, 0.7f, 0.2f };
    // Declared outside the loop because the smoke quad afterwards is sized and timed from the last
    // pass.
    float scale = 0, life = 0;
    // Two overlapping orange quads of slightly different size, roll and life fade out over 1.8 to
    // 2.4 seconds.
    for (int i = 0; i < 2; i++) {
        scale = 1.75f + FX_Crandom() * 0.5f;
        life = 2100 + FX_Crandom() * 300;
        FX_CreateQuadEx(m, n, nullptr, nullptr, orange, orange, scale, -0.1f, 1, 0, FX_Random() * 360, 0, 0, life,
                        drop);
    }
    // Two and a half times as large as the last orange quad and lasting twice as long, so the
    // smoke mark remains after the glow has faded.
    fxCalls.FX_CreateQuad(m, n, nullptr, nullptr, 2.5f * scale, 0, 1, 0, 0, 0, 0, 2 * life,
                          cgi_LoadShader("gfx/misc/smoke"));
    vec3_t angles;
    VectorToAngles(n, angles);
    LaserImpactSparks(end, angles);
}
