// The robot enemies: the rocket with its smoke trail and explosion, the small glowing projectile,
// the hovering drone's thruster flames and laser, and a destroyed robot breaking up into
// tumbling, smoking parts.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {
// Turns missile flight, drone thrust, laser shots and robot deaths into short-lived sprites,
// cylinders, lines, trails and model pieces. The two missile functions share a mark, gent->pos1:
// Moved measures from it, sprites are laid over that stretch, and the mark is then brought up to
// lerpOrigin. FX_RobotDeathDebris hands FX_RobotDeathBlasts and FX_RobotDebrisSmoke to spawners,
// so those two run later, from the effect pass, and not during the death call itself.
int Shader(const char *name) { return cgi_LoadShader(name); }

// The negated forward axis of the view points back toward the viewer. It depends on the view
// alone, not on where the effect stands.
void FacingViewer(vec3_t f) { VectorScale(cg.refdef.viewAxis[0], -1, f); }

// How far the missile went since last frame; false when there is nothing to lay.
bool Moved(centity_t *cent, vec3_t d, float *L) {
    // d and L stay unwritten here, so callers must test the result before reading them. The gent
    // test also covers the callers' later writes to gent->pos1.
    if (!cent || !cent->gent)
        return false;
    if (!FX_MovedSince(cent->lerpOrigin, cent->gent->pos1, d, L)) {
        VectorCopy(cent->lerpOrigin, cent->gent->pos1);
        return false;
    }
    // A move of 2 units or less leaves pos1 alone here, so slow steps add up: 1.5 and then 1.5
    // more in a line gives 3 on the second call, and a trail is laid.
    return *L > 2;
}

// The debris loop picks from this table with i / 2 for i from 0 to 8, giving two of each model but
// the last, which comes once. The loop count and the table size must change together.
const char *const partModels[5] = { "models/chunks/warriorbot/head.md3", "models/chunks/warriorbot/turret.md3",
                                    "models/chunks/warriorbot/foot.md3", "models/chunks/warriorbot/arm.md3",
                                    "models/chunks/warriorbot/leg.md3" };
}   // namespace

void botrocketfunc(centity_t *cent) {
    vec3_t d;
    float L;
    if (!Moved(cent, d, &L))
        return;
    const float *g = cent->lerpOrigin;
    const int steam = Shader("gfx/misc/steam");
    int steps = 0;
    // With L = 10 this runs five times, at offsets 6, 8, 10, 12 and 14 against d. The step cap
    // bounds the sprites of a long jump; what lies beyond it is not laid later, because pos1 still
    // moves up to g.
    for (float i = 0; i < L && steps < FX_MAX_TRAIL_STEPS; i += 2, steps++) {
        vec3_t q;
        VectorMA(g, -(i + 6), d, q);
        fxCalls.FX_CreateSprite(q, nullptr, nullptr,
                                Shader((rand() & 1) ? "gfx/misc/yellowparticle" : "gfx/misc/dkorangeparticle"), 0,
                                FX_Uniform(6, 12), -48, 0.5f, 0, FX_Uniform(0, 360), 0, 100);
        const vec3_t v = { FX_Crandom() * 12, FX_Crandom() * 12, 0 };
        // v serves as both velocity and acceleration, so a puff gathers speed in the direction it
        // drifts. Its z is 0, which adds no rise or fall.
        FXSprite *puff = fxCalls.FX_CreateSprite(q, v, v, steam, 0, FX_Uniform(1, 4), FX_Uniform(12, 30),
                                                 FX_Uniform(0.3f, 0.5f), 0, FX_Uniform(0, 360), 0, 400);
        // Leaving here skips the pos1 update, so the next call measures from the old mark again.
        if (!puff)
            return;
        // The creator takes a roll rate but no starting roll, so the angle is set afterwards. The
        // effect table owns the sprite and may delete it later, so the pointer must not be kept.
        puff->roll = FX_Uniform(0, 360);
    }
    VectorCopy(g, cent->gent->pos1);
}

void botprojfunc(centity_t *cent) {
    vec3_t d;
    float L;
    if (!Moved(cent, d, &L))
        return;
    const float *g = cent->lerpOrigin;
    const int glow = Shader("gfx/misc/dkorangeparticle");
    int steps = 0;
    // Each step lays a small solid core and a wider, faint glow over it. No result is tested, so
    // once Moved has succeeded the mark is brought up to date in any case.
    for (float c = 0; c < L && steps < FX_MAX_TRAIL_STEPS; c += 2, steps++) {
        vec3_t q;
        VectorMA(g, c, d, q);
        fxCalls.FX_CreateSprite(q, nullptr, nullptr,
                                Shader((rand() & 1) ? "gfx/misc/yellowparticle" : "gfx/misc/orangeparticle"), 0, 3, -6,
                                1, 0, FX_Uniform(0, 360), 0, 60);
        fxCalls.FX_CreateSprite(q, nullptr, nullptr, glow, 0, 8, -12, 0.2f, 0.2f, FX_Uniform(0, 360), 0, 60);
    }
    VectorCopy(g, cent->gent->pos1);
}

// The second vector is ignored: the explosion model and the chunks are both given the direction
// toward the viewer.
void FX_Weapon21Explode(const vec3_t origin, const vec3_t) {
    if (!origin)
        return;
    vec3_t f;
    FacingViewer(f);
    localEntity *le = FX_ModelExplosion(origin, f, "surfaceExplosion", 600, FX_Uniform(0.6f, 0.9f));
    FX_ExplosionLight(le, 150, 1, 1, 0.6f);
    fxCalls.CG_Chunks(0, origin, f, 8, 0, 0, 256, 0.15f);
    FX_WeaponHitSound(WP_BOT_ROCKET, origin);
}

void FX_DroneThrusterFlame(const vec3_t origin, const vec3_t direction, int withSmoke) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    const float s = FX_Uniform(14, 26), a = FX_Uniform(0.1f, 0.3f);
    // d must start at zero because the smoke below scales it even when the flame is skipped; the
    // puff then has no velocity.
    vec3_t d = { 0, 0, 0 };
    // Without smoke the flame is always drawn. With smoke it is skipped for 15124 of 32768 draws,
    // about 46 percent of the time.
    const bool flame = !(withSmoke && (rand() & 0x7fff) < 15124);
    if (flame) {
        const vec3_t c1 = { 0.3f, FX_Uniform(0.7f, 0.8f), FX_Uniform(0.9f, 1) };
        const vec3_t c2 = { 0.1f, FX_Uniform(0.3f, 0.4f), FX_Uniform(0.7f, 0.8f) };
        for (int k = 0; k < 3; k++)
            d[k] = dir[k] + FX_Crandom() * 0.02f;
        vec3_t q;
        VectorAdd(origin, dir, q);
        const int plasma = Shader("gfx/misc/plasma");
        // The three cylinders share one s and one a, so they vary together and keep their
        // proportions. With s = 20 the factors 0.07, 0.16 and 0.4 here give 1.4, 3.2 and 8.
        FX_CreateCylinderEx(q, d, c1, c1, plasma, 0.07f * s, 0, 0.16f * s, 0, 0.4f * s, 0, 3.5f * a, 3.5f * a, 1, 0.3f);
        FX_CreateCylinderEx(q, d, c1, c1, plasma, 0.27f * s, 0, 0.16f * s, 0, 0.28f * s, 0, 1.75f * a, 1.75f * a, 1,
                            0.2f);
        FX_CreateCylinderEx(q, d, c2, c2, plasma, 0.9f * s, 0, 0.12f * s, 0, 0.02f * s, 0, a, a, 1, 0.1f);
    }
    if (!withSmoke)
        return;
    vec3_t v;
    VectorScale(d, FX_Uniform(8, 32), v);
    fxCalls.FX_CreateSprite(origin, v, nullptr, Shader("gfx/misc/steam"), 0, 1, FX_Uniform(4, 12), 0.5f, 0,
                            FX_Crandom() * 90, 0, FX_Uniform(1000, 1500));
    // 2520 of the 32768 values pass, so about one smoking call in 13 also throws a spark.
    if ((rand() & 0x7fff) >= 30248) {
        const vec3_t r = { FX_Crandom(), FX_Crandom(), FX_Crandom() };
        const float w = FX_Uniform(50, 210);
        const vec3_t velocity = { r[0] * w, r[1] * w, r[2] * w + 96 }, fall = { 0, 0, -640 };
        FX_CreateTrail(origin, velocity, fall, Shader("gfx/misc/spark"), 0, FX_Uniform(2, 8), -12, FX_Uniform(0.3f, 0.7f),
                       0, 1, 0.5f, 0.2f, 400);
    }
}

void FX_DroneLaserBeam(const vec3_t start, const vec3_t end) {
    if (!start || !end)
        return;
    const int laser = Shader("gfx/effects/whitelaser");
    const vec3_t gold = { 1, 0.9f, 0.2f };
    FX_CreateLine(start, end, laser, 0, 1, 1, -5, 1, 1, 50);
    fxCalls.FX_CreateLineEx(start, end, gold, gold, laser, 0, 1, 2, -10, 1, 1, 50);
    vec3_t u;
    VectorSubtract(end, start, u);
    // VectorNormalize returns the length and leaves u as the unit direction; both are needed for
    // the points along the beam below.
    const float L = VectorNormalize(u);
    vec3_t at;
    VectorMA(end, -5, u, at);
    fxCalls.FX_CreateSprite(at, nullptr, nullptr, Shader("gfx/misc/bigboom"), 0, 38, -500, 1, 1, 0, 0, 25);
    fxCalls.FX_CreateSprite(start, nullptr, nullptr, Shader("gfx/misc/sunny_flare"), 0, 10, -50, 1, 1, 0, 0, 200);
    vec3_t angles, n;
    VectorToAngles(u, angles);
    // Half a turn of roll flips the up vector n. v1 takes a negative multiple of it and v2 a
    // positive one, so the two control points drift to opposite sides and the curve bends as it
    // ages.
    angles[2] = 180;
    AngleVectors(angles, nullptr, nullptr, n);
    vec3_t c1, c2, v1, v2;
    VectorMA(start, 0.66f * L, u, c1);
    VectorMA(start, 0.33f * L, u, c2);
    for (int k = 0; k < 3; k++)
        v1[k] = n[k] * -FX_Uniform(30, 130);
    for (int k = 0; k < 3; k++)
        v2[k] = n[k] * FX_Uniform(20, 70);
    FX_CreateBezierEx(start, end, c1, c2, v1, v2, 1, 2, 0.15f, 0, 300, nullptr, nullptr, gold, gold, laser, 0);
}

void FX_RobotDeathDebris(centity_t *cent) {
    if (!cent)
        return;
    const float *g = cent->lerpOrigin;
    // Placed before the owner test, so the blasts come even when no robot is found. They fire 25
    // to 125 ms apart, to the nearest later frame, for 600 ms.
    FX_CreateSpawnerEx(g, nullptr, nullptr, nullptr, 75, 0, 50, 600, FX_RobotDeathBlasts, nullptr, 1024);
    const gentity *robot = cent->gent ? cent->gent->owner : nullptr;
    if (!robot)
        return;
    float k;
    // A missing NPC_type must be caught before strcasecmp; it takes the other branch, with the
    // smaller pieces.
    if (robot->NPC_type && (!strcasecmp(robot->NPC_type, "warriorbot") || !strcasecmp(robot->NPC_type, "warriorbot_boss"))) {
        FX_WeaponSound(g, (rand() & 0x4000) ? "sound/enemies/warbot/explode2.wav" : "sound/enemies/warbot/explode1.wav");
        k = 0.8f;
    } else {
        char path[MAX_QPATH];
        // The divisor keeps the number within 1 to 3: 0 gives 1, 10923 gives 2, and the largest
        // draw, 32767, still gives 3.
        snprintf(path, sizeof path, "sound/enemies/scoutbot/explode%i.mp3", (rand() & 0x7fff) / 10923 + 1);
        FX_WeaponSound(g, path);
        k = 0.3f;
    }
    for (int i = 0; i < 9; i++) {
        localEntity *le = CG_NewLocalEntity();
        le->leType = LE_PIECE;
        le->startTime = cg.time;
        le->endTime = cg.time + 5000;
        le->leFlags |= LEF_TUMBLE;
        le->ref.model = cgi_LoadModel(partModels[i / 2]);
        const vec3_t at = { g[0] + FX_Crandom() * 16, g[1] + FX_Crandom() * 16, g[2] };
        VectorCopy(at, le->ref.origin);
        VectorCopy(at, le->ref.oldOrigin);
        VectorCopy(at, le->pos.trBase);
        le->pos.trType = TRJ_FALL;
        le->pos.trTime = cg.time;
        const float speed = FX_Uniform(115, 345);
        le->pos.trDelta[0] = FX_Crandom() * 0.6f * speed;
        le->pos.trDelta[1] = FX_Crandom() * 0.6f * speed;
        // The factor stays between 0.4 and 1.6, so pieces start upward: a speed of 200 gives 80 to
        // 320 up and at most 120 along each level axis.
        le->pos.trDelta[2] = (1 + FX_Crandom() * 0.6f) * speed;
        le->angles.trType = TRJ_STRAIGHT;
        le->angles.trTime = cg.time;
        for (int a = 0; a < 3; a++) {
            le->angles.trBase[a] = FX_Uniform(0, 360);
            // Sign and size are drawn apart so that no axis gets a spin slower than 64 either way.
            le->angles.trDelta[a] = ((rand() & 1) ? 1 : -1) * FX_Uniform(64, 360);
        }
        const float scale = FX_Uniform(0.7f, 1.3f) * k;
        for (int a = 0; a < 3; a++) {
            VectorClear(le->ref.axis[a]);
            le->ref.axis[a][a] = scale;
        }
        // The axes carry the scale as their length, so the renderer must be told they are not unit
        // vectors.
        le->ref.nonNormalizedAxes = 1;
        le->bounceFactor = FX_Uniform(0.2f, 0.5f);
        le->traceSkip = -1;
        // The cap holds large pieces to 20: scale 1 would give 30, while 0.3 gives 9. The spawner
        // copies this vector, so it may go out of scope.
        const vec3_t smoke = { std::min(30 * scale, 20.0f), 0, 0 };
        // The spawner keeps the pointer le and reads its origin as it advances. Its 3000 ms must
        // stay below the piece's own 5000 ms.
        FX_CreateSpawnerEx(le->ref.origin, nullptr, nullptr, smoke, 20, 0, 5, 3000, FX_RobotDebrisSmoke, le, 1024);
    }
}

void FX_RobotDeathBlasts(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t) {
    vec3_t f, at;
    FacingViewer(f);
    for (int k = 0; k < 3; k++)
        at[k] = origin[k] + FX_Crandom() * 28;
    localEntity *le = FX_ModelExplosion(at, f, "surfaceExplosion", 600, FX_Uniform(0.6f, 1.1f));
    // Three blasts in four get a light.
    if (rand() & 3)
        FX_ExplosionLight(le, 150, 1, 1, 0.6f);
}

void FX_RobotDebrisSmoke(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t parameters) {
    // Writing through the cast relies on the spawner passing its own writable array, so this must
    // not be called with a constant vector.
    float *p = const_cast<float *>(parameters);   // the spawner's own: the puffs thin as it goes
    const float s = p[0];
    const vec3_t v1 = { FX_Crandom() * 12, FX_Crandom() * 12, FX_Uniform(8, 24) };
    fxCalls.FX_CreateSprite(origin, v1, nullptr, Shader("gfx/misc/smoke"), FXF_ALPHA_BLEND, s, 4 * s, 1, 0,
                            FX_Crandom() * 90, 0, 1000);
    const vec3_t v2 = { FX_Crandom() * 8, FX_Crandom() * 8, FX_Uniform(8, 24) };
    FXSprite *fire = fxCalls.FX_CreateSprite(origin, v2, nullptr, Shader("gfx/misc/splosion"), 0, FX_Uniform(s, 2 * s),
                                             FX_Uniform(0, 2) + 3 * s, 0.3f, 0, FX_Crandom() * 90, 0, 350);
    if (fire)
        fire->roll = FX_Uniform(0, 360);
    // The next firing reads this value, so a start of 9 goes to 8.82 and then about 8.64.
    p[0] = 0.98f * s;
}
