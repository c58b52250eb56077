// The alien species' and devices' effect entities: energy beams and bolts, teleporter glows,
// spores, a beam glow, magic smoke, a garden fountain, and the orange arc, turret shot and
// materialising shimmer the server game calls directly.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_game.h"
#include "cgame/cg_syscalls.h"

#include <cmath>
#include <cstdlib>

namespace {
// Builds beams, bolts, glows and sprays from short-lived primitives, working out a direction and
// length first and then scaling widths, offsets and counts from them. What must last from one call
// to the next is kept on the game entity: the energy beam's phase and last tip, and the time
// before which no new psychic bolt may start. Effects that go on after the call are handed to a
// spawner, which carries its settings in one vector, or to a particle with its own update
// function. Where a primitive cannot be made, several effects stop early.
const vec3_t worldUp = { 0, 0, 1 };

// The limits may be fractions: Range(8, 16) with a draw of 0.25 gives 10.
float Range(float low, float high) { return low + FX_Random() * (high - low); }

// Writes the unit vector from a to b and returns the distance: (0, 0, 0) to (0, 3, 4) gives (0,
// 0.6, 0.8) and 5. Points that coincide give straight up and 0, so out can be used without a test,
// but a caller that divides by the length must still check it.
float UnitToward(const vec3_t a, const vec3_t b, vec3_t out) {
    VectorSubtract(b, a, out);
    const float length = VectorNormalize(out);
    // Written as a negated test so that a NaN length also takes the fallback.
    if (!(length > 0)) {
        VectorCopy(worldUp, out);
        return 0;
    }
    return length;
}

// A unit vector at right angles to d, turned about d by a random roll.
void RandomSide(const vec3_t d, vec3_t out) {
    vec3_t side;
    FX_Perpendicular(d, side);
    FX_RotateAbout(d, side, Range(0, 360), out);
}

// Unpacks what FX_ShimmerSpawner stored: size in the first slot and the flag in the second, turned
// back from a float. Going by the table means a replaced FX_ShimmerThing is used on these ticks as
// well.
void ShimmerTick(const vec3_t origin, const vec3_t target, const vec3_t, const vec3_t parameters) {
    fxCalls.FX_ShimmerThing(origin, target, int(parameters[1]), parameters[0]);
}

// The slots hold the electricity flags, the deviation and the width, in that order, as
// FX_Team12Bolt packs them. About half the time a second arc runs back from end to origin with the
// width doubled, but not when the first could not be made.
void ForgeBoltTick(const vec3_t origin, const vec3_t end, const vec3_t, const vec3_t parameters) {
    const int shader = cgi_LoadShader("gfx/effects/electric_or");
    const int flags = int(parameters[0]);
    if (!FX_CreateElectricityEx(origin, end, shader, flags, 1, parameters[2], 5, 1, 0, 200, parameters[1]))
        return;
    if (rand() & 1)
        FX_CreateElectricityEx(end, origin, shader, flags, 1, 2 * parameters[2], 5, 1, 0, 200, parameters[1]);
}

// Moves first and then traces from the old position to the new one, so a fast bolt cannot skip
// over a thin wall between two calls. The two cones are made with a lifetime of 1, so the bolt is
// seen only as long as this function keeps drawing new ones.
bool PsychicBoltParticle(FXParticle *p, void *) {
    vec3_t from;
    VectorCopy(p->origin, from);
    p->Move();
    traceResult_t tr;
    CG_TraceMove(&tr, from, nullptr, nullptr, p->origin, -1, 1);
    // A trace that began inside something solid does not count as a hit, which lets a bolt start
    // within its emitter and leave it.
    if (tr.fraction < 1 && !tr.startsolid)
        return false;
    // The cones point against the motion; a bolt that stands still has no such direction and uses
    // straight up.
    vec3_t back;
    VectorScale(p->velocity, -1, back);
    if (VectorNormalize(back) == 0)
        VectorCopy(worldUp, back);
    const int shader = cgi_LoadShader("gfx/misc/psychic");
    const vec3_t warm = { 1, 0.5f, 0.4f }, yellow = { 1, 1, 0.3f };
    FXCylinder *c = FX_CreateCylinderEx(p->origin, back, warm, warm, shader, 16, 0, Range(8, 16), 0, Range(32, 56),
                                        0, 0.2f, 0.2f, 1, 0.6f);
    // Failing to draw does not end the bolt: it flies on and tries again at the next call.
    if (!c)
        return true;
    c->flags = FXF_WRAP_TEXTURE;
    c->textureRepeat = Range(1, 3);
    c = FX_CreateCylinderEx(p->origin, back, yellow, yellow, shader, 8, 0, Range(4, 12), 0, Range(24, 48), 0, 0.2f,
                            0.2f, 1, 0.6f);
    if (c) {
        c->flags = FXF_WRAP_TEXTURE;
        c->textureRepeat = float((rand() & 1) + 1);
    }
    return true;
}

bool SporeParticle(FXParticle *p, void *) {
    p->Move();
    p->FadeAlpha();
    p->BlendColour();
    p->GrowScale();
    // The push is scaled by the frame's seconds: at 50 ms each axis changes by FX_Crandom() * 15.
    // It comes after Move, so it first shows in the next step.
    const float dt = float(cg.frametime) * 0.001f;
    for (int k = 0; k < 3; k++)
        p->velocity[k] += FX_Crandom() * 300 * dt;
    return true;
}

void SparkTrailsBack(const vec3_t point, const vec3_t direction, int shader) {
    for (int i = 0; i < 6; i++) {
        FXTrail *t = FX_CreateTrail(point, nullptr, nullptr, shader, 0, Range(2, 5), -5, 0.5f, -2, 0.3f, 0, 0.25f, 500);
        if (!t)
            return;
        FX_RandomizeMotion(direction, t, 25, 25, 0.6f, float((rand() & 0x64) + 300));
    }
}
}   // namespace

void FX_Team2EnergyBeam(centity_t *cent) {
    if (!cent || !cent->gent)
        return;
    gentity *g = cent->gent;
    // A reference, so the step at the end of the function is stored on the entity and the next
    // call goes on from there.
    float &s = g->sweepAngle;
    const float *c = g->startRGBA;
    const float a = c[3], w = g->radius;
    vec3_t u, angles, right, up, e;
    UnitToward(cent->lerpOrigin, cent->currentState.origin2, u);
    VectorToAngles(u, angles);
    // Here s is the roll in degrees, which turns the right vector, and the tip circles origin2 at
    // distance w. Without the flag, s is a phase for two sines instead.
    if (g->spawnflags & 0x2)
        angles[2] = s;
    AngleVectors(angles, nullptr, right, up);
    if (g->spawnflags & 0x2) {
        VectorMA(cent->currentState.origin2, w, right, e);
    } else {
        // The sideways swing repeats when s has grown by about 209, the vertical one after about
        // 2094, so the tip sweeps quickly across while it drifts slowly up and down.
        VectorMA(cent->currentState.origin2, w * std::sin(0.03f * s), right, e);
        VectorMA(e, w * std::cos(0.003f * s), up, e);
    }
    const int laser = cgi_LoadShader("gfx/effects/whitelaser");
    fxCalls.FX_CreateLineEx(cent->lerpOrigin, e, c, c, laser, 0, 64, 0.8f, 5, a, 0, 120);
    // pos1 still holds the tip of the previous call, so this line joins the old tip to the new
    // one, and the triangle below fills the area the beam swept between them.
    fxCalls.FX_CreateLineEx(g->pos1, e, c, c, laser, 0, 1, 1, 2, 0.2f * a, 0, 1000);
    FX_CreateTriEx(cent->lerpOrigin, g->pos1, e, c, c, cgi_LoadShader("white2"), 0.2f * a, 0, 800, 0);
    fxCalls.FX_CreateSpriteEx(e, nullptr, nullptr, c, c, cgi_LoadShader("gfx/misc/drop"), Range(0, 2), 0, a, 0, 0, 0,
                              100, 0);
    // Must follow the line and the triangle, which need the old tip.
    VectorCopy(e, g->pos1);
    // The step is per call, not per second: a speed of 100 adds 8, so a full circle takes 45
    // calls.
    s += 0.08f * g->speed;
    // Adding to a NaN or an infinity would never bring it back, so the phase starts again at 0.
    if (!std::isfinite(s))
        s = 0;
}

void FX_ShimmerThing(const vec3_t origin, const vec3_t target, int flag, float size) {
    if (!origin || !target)
        return;
    vec3_t d;
    const float L = UnitToward(origin, target, d);
    for (int round = 0; round < 2; round++) {
        vec3_t r, start, end;
        RandomSide(d, r);
        // Both ends are moved along the same side vector, so the line keeps to one side of the
        // axis. With the flag set it starts at a quarter of the distance and spreads towards the
        // target.
        VectorMA(origin, flag ? 0.25f * size : size, r, start);
        VectorMA(target, size, r, end);
        const bool blue = rand() & 1;
        FX_CreateLine(start, end, cgi_LoadShader(blue ? "gfx/misc/ltblueparticle" : "gfx/misc/spark2"), 0, 1,
                      0.008f * L, 0.19f * L, blue ? 0.3f : 0.2f, 0, Range(600, 800));
    }
}

void FX_ShimmerSpawner(const vec3_t origin, const vec3_t target, int flag, int life, float size) {
    if (!origin || !target)
        return;
    // The order is shared with ShimmerTick: a change here needs the same change there.
    const vec3_t parameters = { size, float(flag), 0 };
    FX_CreateSpawner(origin, target, nullptr, parameters, 100, ShimmerTick, 0, float(life), nullptr, 512);
}

void FX_Team2Bolt(centity_t *cent) {
    if (!cent || !cent->gent || !cent->gent->enemy)
        return;
    const gentity *g = cent->gent;
    const float *t = g->enemy->currentOrigin;
    // The bolt starts at the chained entity only when target2 is set as well; otherwise it starts
    // at the entity itself.
    const float *p = g->target2 && g->chain ? g->chain->currentOrigin : cent->lerpOrigin;
    vec3_t d, m;
    const float L = UnitToward(p, t, d);
    VectorAdd(p, t, m);
    VectorScale(m, 0.5f, m);
    // The lower bound protects the division by L below. At L = 4 the flash size is 12 plus up to
    // 32 and there are 8 sparks; at L = 11.5 the flash remains but int(0.5) leaves no sparks.
    if (L > 0 && L < 12) {
        const int yellow = cgi_LoadShader("gfx/misc/yellowparticle");
        fxCalls.FX_CreateSprite(m, nullptr, nullptr, yellow, 0, 12 + FX_Random() * 128 / L, 16, 0.6f, 0, 0, 0, 300);
        const int sparks = int(12 - L);
        for (int i = 0; i < sparks; i++) {
            const vec3_t yaw = { 0, Range(0, 360), 0 };
            vec3_t dir;
            AngleVectors(yaw, dir, nullptr, nullptr);
            FXTrail *tr = FX_CreateTrail(m, nullptr, nullptr, yellow, 0, Range(8, 14), -16, 1, -1, 1, 0, 0.25f, 700);
            // Leaves only the spark loop, so the sound and the bolt are still tried.
            if (!tr)
                break;
            FX_RandomizeMotion(dir, tr, 100, 150, 0.5f, float(300 + (rand() & 0x12c)));
        }
        if (L <= 5)
            cgi_StartSound(m, 0, 0, cgi_RegisterSound("sound/enemies/ombrix/ombrixtaser.wav"));
    }
    const int bolt = cgi_LoadShader("gfx/effects/yellow_electric");
    // The width grows with the gap, 64 units giving 2. The return arc is tried only if this one
    // was made.
    if (!fxCalls.FX_CreateElectricity(p, t, bolt, 0, 1, L / 32, 5, 1, 0, 200))
        return;
    if (rand() & 1)
        fxCalls.FX_CreateElectricity(t, p, bolt, 0, 1, L / 32, 5, 1, 0, 200);
}

void FX_Team12Bolt(centity_t *cent) {
    if (!cent || !cent->gent)
        return;
    gentity *g = cent->gent;
    const int f = g->spawnflags;
    const float deviation = g->random, w = g->radius;
    // Bits 4 and 5 of the spawn flags are read as a number from 0 to 3 and multiplied up: 0x20
    // gives 2 * FXF_TAPER.
    const int boltFlags = ((f >> 4) & 3) * FXF_TAPER;
    const float *start = cent->lerpOrigin, *end = cent->currentState.origin2;
    // With this bit a spawner repeats the bolt by itself; without it one bolt is drawn now, and
    // only then can bit 0x8 launch a psychic bolt.
    if (f & 0x2) {
        const vec3_t parameters = { float(boltFlags), deviation, w };
        FX_CreateSpawner(start, end, nullptr, parameters, 70, ForgeBoltTick, Range(0, 25), 450, nullptr, 500);
    } else {
        const vec3_t parameters = { float(boltFlags), deviation, w };
        ForgeBoltTick(start, end, nullptr, parameters);
        if ((f & 0x8) && g->delay < cg.time) {
            vec3_t u, velocity;
            UnitToward(start, end, u);
            VectorScale(u, Range(200, 300), velocity);
            // The delay moves on only when the particle was made, so a failed launch is tried
            // again at the next call, while a successful one blocks the next for 500 ms.
            if (FX_CreateParticle(cent, start, velocity, nullptr, cgi_LoadShader("gfx/misc/ltblueparticle"),
                                  FXF_HIDDEN, 16, 0, 1, 1, 0, 0, 6000, PsychicBoltParticle))
                g->delay = cg.time + 500;
        }
    }
    // Stands outside the choice above, so the sparks come with either kind of bolt. They fly from
    // the end back towards the start.
    if (f & 0x4) {
        vec3_t back;
        UnitToward(end, start, back);
        SparkTrailsBack(end, back, cgi_LoadShader("gfx/misc/dkorangeparticle"));
    }
}

void FX_Team9Teleporter(const vec3_t origin, int flag, float v) {
    if (!origin)
        return;
    vec3_t c1, c2;
    if (flag) {
        VectorSet(c1, 0, 0.8f, 1);
        VectorSet(c2, 0, 0, 1);
    } else {
        VectorSet(c1, 0.5f, 0.2f, 1);
        VectorSet(c2, 1, 0, 0.4f);
    }
    // One pulse lasts about 1257 ms and moves the column's starting alpha between 0.1 and 0.5.
    const float k = std::sin(0.005f * float(cg.time));
    vec3_t base;
    VectorCopy(origin, base);
    base[2] -= 16;
    FXCylinder *c = FX_CreateCylinderEx(base, worldUp, c1, c2, cgi_LoadShader("gfx/misc/psychic"), 42, 256, 36, 16,
                                        52, 32, 0.2f * k + 0.3f, 0, 100, 0.25f);
    if (!c)
        return;
    c->textureRepeat = 1;
    c->flags = FXF_WRAP_TEXTURE;
    // The inner glow belongs to the unflagged form and needs v below 256; the negated test also
    // turns away a NaN.
    if (flag || !(v < 256))
        return;
    // A smaller v gives a stronger glow: v = 0 gives 128 to 256, v = 192 gives 32 to 64. The
    // line's growth and the sprites' speed and size all follow from f.
    const float f = Range(0.5f, 1) * (256 - v);
    vec3_t top, middle;
    VectorCopy(origin, top);
    top[2] += 80;
    FX_CreateLine(base, top, cgi_LoadShader("gfx/misc/blueparticle"), 0, 1, 1, 4 * f, 1, 0, 120);
    // base is 16 below the origin and top 80 above it, so the sprites start 32 above the origin.
    VectorAdd(base, top, middle);
    VectorScale(middle, 0.5f, middle);
    for (int i = 0; i < 2; i++) {
        vec3_t velocity, acceleration;
        for (int a = 0; a < 3; a++)
            velocity[a] = FX_Crandom() * (0.25f * f + Range(0, 24)) * (a == 2 ? 2 : 1);
        VectorScale(velocity, -0.2f, acceleration);
        fxCalls.FX_CreateSprite(middle, velocity, acceleration,
                                cgi_LoadShader((rand() & 1) ? "gfx/misc/ltblueparticle" : "gfx/misc/purpleparticle"), 0,
                                0.1f * f, -0.2f * f, 0.3f, 0, 0, 0, 500);
    }
}

void FX_Team9Mushroom(const vec3_t origin, int count) {
    if (!origin)
        return;
    // Caps the request at the effect limit; a zero or negative count simply never enters the loop.
    if (count > FX_MAX_EFFECTS)
        count = FX_MAX_EFFECTS;
    for (int i = 0; i < count; i++) {
        const vec3_t at = { origin[0] + FX_Crandom() * 4, origin[1] + FX_Crandom() * 4, origin[2] - 4 };
        const vec3_t velocity = { FX_Crandom() * 12, FX_Crandom() * 12, Range(8, 20) };
        const char *shader = (rand() & 1) ? "gfx/misc/ltblueparticle" : "gfx/misc/blueparticle";
        if (!FX_CreateParticle(nullptr, at, velocity, nullptr, cgi_LoadShader(shader), 0, Range(1, 2), -1,
                               Range(0.3f, 0.7f), 0.1f, 0, 0, Range(600, 1200), SporeParticle))
            return;
    }
}

void FX_Team11BeamGlow(const vec3_t point, const vec3_t normal, float size) {
    if (!point || !normal)
        return;
    fxCalls.FX_CreateQuad(point, normal, nullptr, nullptr, size + Range(0, 10), FX_Crandom() * 20, 1, 0.1f,
                          Range(0, 360), FX_Crandom() * 20, 0, 300, cgi_LoadShader("gfx/misc/bigboom"));
}

void FX_MagicSmoke(const vec3_t origin) {
    if (!origin)
        return;
    const int steam = cgi_LoadShader("gfx/misc/steam");
    for (int i = 0; i < 48; i++) {
        const vec3_t at = { origin[0] + FX_Crandom() * 16, origin[1] + FX_Crandom() * 16,
                            origin[2] + FX_Crandom() * 40 };
        const vec3_t d = { FX_Crandom(), FX_Crandom(), FX_Crandom() };
        const float r = Range(32, 64);
        vec3_t velocity, acceleration;
        VectorScale(d, r, velocity);
        // The pull is three times the speed and opposite to it, so a puff stops after a third of a
        // second and is then drawn back towards where it began. The shortest life, 400 ms, is just
        // long enough to show the turn.
        VectorScale(d, -3 * r, acceleration);
        if (!fxCalls.FX_CreateSprite(at, velocity, acceleration, steam, 0, Range(32, 64), -Range(8, 40), 1, 0,
                                     FX_Crandom() * 360, 0, Range(400, 1000)))
            return;
    }
}

void FX_FountainSpurt(const vec3_t origin) {
    if (!origin)
        return;
    // The spout sits 56 units below the entity; the caller's vector is left as it was.
    const vec3_t lowered = { origin[0], origin[1], origin[2] - 56 };
    // Only the local pointer is changed, so the positions below are measured from the lowered
    // copy.
    origin = lowered;
    static const float directions[4][2] = { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
    const int fountain = cgi_LoadShader("garden/fountain"), steam = cgi_LoadShader("gfx/misc/steam");
    const int ripple = cgi_LoadShader("garden/ripple"), drop = cgi_LoadShader("gfx/misc/drop");
    const vec3_t water = { 0.4f, 0.7f, 0.8f };
    for (const auto &dd : directions) {
        const float dx = dd[0], dy = dd[1];
        const vec3_t s = { origin[0] + 35 * dx, origin[1] + 35 * dy, origin[2] };
        // For the side (1, 0) the jet leaves 35 out, is guided through 85 at the same height, and
        // lands at 95 out and 78 down. The level control point makes the water leave flat before
        // it falls.
        const vec3_t control1 = { s[0] + 50 * dx, s[1] + 50 * dy, s[2] };
        const vec3_t end = { s[0] + 60 * dx, s[1] + 60 * dy, s[2] - 78 };
        FXBezier *b = fxCalls.FX_CreateBezier(s, end, control1, end, nullptr, nullptr, 4, 15, 0.5f, 0.3f, 90, nullptr,
                                              nullptr, fountain, FXF_WRAP_TEXTURE);
        if (b)
            b->textureLength = 0.7f;
        b = fxCalls.FX_CreateBezier(s, end, control1, end, nullptr, nullptr, 10, 15, 0.1f, 0, 200, nullptr, nullptr,
                                    fountain, FXF_WRAP_TEXTURE);
        if (b)
            b->textureLength = 0.7f;
        const vec3_t puff = { Range(2, 5) * FX_Crandom(), Range(2, 5) * FX_Crandom(), Range(2, 5) * (4 + FX_Crandom()) };
        fxCalls.FX_CreateSprite(end, puff, nullptr, steam, 0, 20, -8, 0.3f, 0, 0, 0, 600);
        fxCalls.FX_CreateQuad(end, worldUp, nullptr, nullptr, 14, Range(6, 22), 0.2f, 0, FX_Crandom() * 50, 0, 0, 800,
                              ripple);
        for (int i = 0; i < 2; i++) {
            const vec3_t velocity = { 45 * dx + FX_Crandom() * 12, 45 * dy + FX_Crandom() * 12, FX_Crandom() * 16 };
            const vec3_t acceleration = { -5 * dx, -5 * dy, -95 };
            fxCalls.FX_CreateSpriteEx(s, velocity, acceleration, water, water, drop, 0.9f, 0, 0.7f, 0.1f, 0, 0, 400, 0);
        }
        for (int i = 0; i < 3; i++) {
            // The splash is thrown up at 50 to 100 against a pull of 250, so a drop peaks 5 to 20
            // units high after 0.2 to 0.4 s, within its 400 ms life.
            const vec3_t velocity = { 14 * dx + FX_Crandom() * 16, 14 * dy + FX_Crandom() * 16, Range(50, 100) };
            const vec3_t acceleration = { 0, 0, -250 };
            fxCalls.FX_CreateSpriteEx(end, velocity, acceleration, water, water, drop, 1.1f, -0.4f, 0.7f, 0.1f, 0, 0,
                                      400, 0);
        }
    }
}

void FX_OrangeArc(const vec3_t start, const vec3_t end, int scatter) {
    // A frozen effect clock or a start too far away to be seen ends the call before shaders are
    // looked up or random numbers drawn.
    if (!start || !end || fx_freeze.integer || FX_DistanceFade(start, 16, 1024) == 0)
        return;
    vec3_t d;
    const float L = UnitToward(start, end, d);
    const int arc = cgi_LoadShader("gfx/effects/electric_or");
    if (scatter) {
        vec3_t r, from, to;
        RandomSide(d, r);
        // The stray arc leaves from beside the start and stops short of the end: over 100 units it
        // begins 6 to the side and ends 8 early, before the small shake of each axis. It returns
        // without the straight line or the spark burst.
        VectorMA(start, 0.06f * L, r, from);
        VectorMA(end, -0.08f * L, d, to);
        for (int k = 0; k < 3; k++)
            to[k] += FX_Crandom() * 2;
        fxCalls.FX_CreateElectricity(from, to, arc, 0, 1, 2, 2, 1, 0, 150);
        return;
    }
    fxCalls.FX_CreateElectricity(start, end, arc, 0, 1, 2, 2, 1, 0, 150);
    vec3_t from, to, back, angles;
    // The line runs from 4 units past the end to 4 units behind the start, so it covers the arc's
    // whole length.
    VectorMA(end, 4, d, from);
    VectorMA(start, -4, d, to);
    FX_CreateLine(from, to, cgi_LoadShader("gfx/misc/spark_or"), 0, 1, 2, Range(24, 56), 0.5f, 0, 100);
    VectorScale(d, -1, back);
    VectorToAngles(back, angles);
    fxCalls.FX_SparkBurst(end, angles);
}

void FX_TurretShot(const vec3_t muzzle, const vec3_t end, const vec3_t normal) {
    if (!muzzle || !end)
        return;
    // A missing or zero normal becomes straight up, so the flare on the surface is drawn even when
    // the caller has no normal. One that is given is passed on without being normalised.
    const float *n = normal && VectorLength(normal) > 0 ? normal : worldUp;
    const vec3_t red = { 1, 0, 0 };
    const int laser = cgi_LoadShader("gfx/effects/whitelaser"), flare = cgi_LoadShader("gfx/misc/ombrixeyeflare");
    // A wide red beam lies around the thin line made next; both draw their alpha anew for each
    // shot, so repeated fire flickers.
    fxCalls.FX_CreateLineEx(muzzle, end, red, red, laser, 0, 1, 5.5f, 5, Range(0.2f, 0.4f), 0.1f, 150);
    FX_CreateLine(muzzle, end, laser, 0, 1, 0.3f, 5, Range(0.4f, 0.8f), 0.1f, 125);
    fxCalls.FX_CreateSprite(muzzle, nullptr, nullptr, flare, 0, Range(1.5f, 5.5f), 0, 0.1f, 0, 0, 0, 100);
    fxCalls.FX_CreateSprite(end, nullptr, nullptr, flare, 0, Range(2.5f, 6.5f), 0, 0.1f, 0, 0, 0, 100);
    fxCalls.FX_CreateQuad(end, n, nullptr, nullptr, Range(1.5f, 3.5f), 0, 1, 0, 0, 0, 0, 120, flare);
}
