// The Velquor weapon and the Velquor creature's attack: the charged ball with its orbiters, the
// four-way split beam, the ring impacts and the crackling arcs an impact leaves.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Draws the Velquor shots in flight, the beams and what they leave where they end. The two flight
// functions create sprites with a life of 1, so they have to be called again for each frame; the
// ball also keeps the last trail points of two orbiters in its game entity's pos1 and pos2. A beam
// shot draws its main line and then traces four side beams through FX_Weapon5SplitBeam. A missile
// impact probes the surface around it and starts a spawner for each point found, whose callback
// draws the crackling arcs. The lesser creature attack reuses that impact at a fixed charge.
const vec3_t worldUp = { 0, 0, 1 };
// Hands back the caller's pointer without normalising it, so offsets along it are true distances
// only when the caller passes a unit vector.
const float *Dir(const vec3_t d) { return d && VectorLength(d) > 0 ? d : worldUp; }
int Shader(const char *name) { return cgi_LoadShader(name); }

// The unit flight direction of a missile; straight up when it does not move.
void Flight(const centity_t *cent, vec3_t u) {
    // The game entity's trajectory is preferred, with the entity state as the fallback. The entity
    // itself must not be null.
    VectorCopy(cent->gent ? cent->gent->state.pos.trDelta : cent->currentState.pos.trDelta, u);
    if (VectorNormalize(u) == 0)
        VectorCopy(worldUp, u);
}

// The weapon indexes the table directly, so it has to be a valid weapon number; a sound handle of
// 0 means silence.
void HitSound(int weapon, const vec3_t origin) {
    const int sfx = cgWeapons[weapon].missileHitSound;
    if (sfx)
        cgi_StartSound(origin, ENTITYNUM_WORLD, 0, sfx);
}

// Called by the spawner to redraw one arc as two bolts that meet at a random bend, so the arc
// jumps about between its fixed ends.
void ArcCallback(const vec3_t origin, const vec3_t point, const vec3_t dir, const vec3_t) {
    vec3_t m;
    // Every axis takes its own fraction, so the bend lies inside the box between the two points
    // and usually off the straight line.
    for (int k = 0; k < 3; k++)
        m[k] = origin[k] + (point[k] - origin[k]) * FX_Uniform(0.1f, 0.9f);
    // Pushes the bend off the surface along its direction, so that the arc bows outwards.
    for (int k = 0; k < 3; k++)
        m[k] += dir[k] * FX_Uniform(3, 13);
    const int shader = Shader("gfx/effects/electrica");
    fxCalls.FX_CreateElectricity(m, origin, shader, FXF_COLLIDE | FXF_ALPHA_BLEND, 0.5f, FX_Uniform(0.75f, 1.5f), 0, 1,
                                 0.5f, 75);
    fxCalls.FX_CreateElectricity(m, point, shader, FXF_TAPER, 0.5f, FX_Uniform(0.75f, 1.5f), 1, 1, 0.5f, 75);
}

void ArcSpawner(const vec3_t origin, const vec3_t point, const vec3_t dir) {
    // The surface direction travels in the spawner's third vector and comes back as ArcCallback's
    // dir. The random times keep the arcs of one impact out of step.
    FX_CreateSpawner(origin, point, dir, nullptr, 50, ArcCallback, FX_Uniform(0, 75), FX_Uniform(300, 600), nullptr,
                     680);
}

// Steps around the impact, and at each step probes towards the surface from a point beside it.
// Only probes that hit something get an arc.
void Arcs(const vec3_t origin, const vec3_t dir, int count, float offset, float length) {
    vec3_t angles;
    VectorToAngles(dir, angles);
    // A random starting roll keeps repeated impacts from looking alike.
    angles[2] += FX_Uniform(0, 360);
    if (count <= 0)
        return;
    // The check above protects this division. A count of 2 gives steps of 180 degrees, to which
    // the loop adds 0 to 31 more.
    const int step = 360 / count;
    int d = int(length);
    for (int i = 0; i < count; i++) {
        vec3_t b, right, down;
        VectorMA(origin, offset, dir, b);
        angles[2] += float((rand() & 0x1f) + step);
        AngleVectors(angles, nullptr, right, nullptr);
        // The change adds up from arc to arc: from a length of 24 the first arc lies 16 to 32
        // units out, and the next one up to 8 units either side of that.
        d += int(FX_Crandom() * 8);
        VectorMA(b, float(d), right, b);
        // The probe starts one offset above the surface and ends two below it: with 8, from 8
        // above to 16 below. That still finds a surface that falls away a little.
        VectorMA(b, -3 * offset, dir, down);
        traceResult_t tr;
        cgi_BoxTrace(&tr, b, down, nullptr, nullptr, 0, 0x6040001);
        // A fraction of 1 means that the probe met nothing, as past a ledge, and an arc there
        // would end in the air.
        if (tr.fraction != 1)
            ArcSpawner(origin, tr.endpos, dir);
    }
}

void Spray(const vec3_t origin, const vec3_t dir, float s) {
    vec3_t right, up;
    // Two directions at right angles to dir span the surface, so the sparks spread along it and
    // not away from it.
    FX_Perpendicular(dir, right);
    CrossProduct(dir, right, up);
    const int blue = Shader("gfx/misc/blueparticle");
    for (int i = 0; i < 6; i++) {
        vec3_t v, back;
        for (int k = 0; k < 3; k++)
            v[k] = FX_Crandom() * right[k] + FX_Crandom() * up[k];
        VectorNormalize(v);
        // The factor is drawn for each axis, so it varies direction as well as speed. For s = 2 it
        // lies between 32 and 128.
        for (int k = 0; k < 3; k++)
            v[k] *= FX_Uniform(32, 32 + 48 * s);
        // A brake of twice the speed would stop a spark after half a second; it dies at 300 ms
        // with 40 percent of its speed left.
        VectorScale(v, -2, back);
        fxCalls.FX_CreateSprite(origin, v, back, blue, 0, FX_Uniform(0, 0.5f * s * s), -FX_Uniform(0, 2 * s), 1, 0, 0,
                                0, 300);
    }
}
}   // namespace

// Draws the ball for one frame, sized by the entity's count as its charge. From a count of 3 it
// also gets four orbiters, two of them with trails.
void velquorfunc(centity_t *cent) {
    if (!cent || !cent->gent)
        return;
    gentity *g = cent->gent;
    const float *at = cent->lerpOrigin;
    const float c = float(g->count);
    const int blue = Shader("gfx/misc/blueparticle"), purple = Shader("gfx/misc/purpleparticle");
    // The sizes grow without a jump between the two forms: 18 to 22 for a count of 1, 36 to 44 for
    // 2, and 40.5 to 52.5 for 3 by the squared formula below.
    if (g->count < 3) {
        fxCalls.FX_CreateSprite(at, nullptr, nullptr, blue, 0, 18 * c + FX_Uniform(0, 4 * c), 0, 1, 0, 0, 0, 1);
        return;
    }
    vec3_t u, right, up;
    Flight(cent, u);
    // The orbiters circle in the plane across the line of flight, which these two vectors span.
    FX_Perpendicular(u, right);
    CrossProduct(u, right, up);
    fxCalls.FX_CreateSprite(at, nullptr, nullptr, blue, 0, 4.5f * c * c + FX_Uniform(0, 4 * c), 0, 1, 1, 0, 0, 1);
    // Milliseconds become an angle of 2 radians per second, so one turn takes a little over three
    // seconds.
    const float t = float(cg.time) * 0.002f;
    // Each pair holds an angle and a radius. The angles start a quarter turn apart, and the radii
    // swing between -30 and 30 at different rates, so the orbiters pass through the centre at
    // different moments.
    const float orbit[4][2] = { { t, 30 * std::sin(5 * t) },
                                { t + 3.141f, 30 * std::sin(3 * t) },
                                { t + 1.5705f, 30 * std::sin(3.5f * t) },
                                { t + 4.7115f, 30 * std::sin(4.5f * t) } };
    for (int k = 0; k < 4; k++) {
        vec3_t q;
        VectorMA(at, orbit[k][1] * std::cos(orbit[k][0]), right, q);
        VectorMA(q, orbit[k][1] * std::sin(orbit[k][0]), up, q);
        fxCalls.FX_CreateSprite(q, nullptr, nullptr, purple, 0, FX_Uniform(4, 12), 0, 1, 1, 0, 0, 1);
        fxCalls.FX_CreateSprite(q, nullptr, nullptr, purple, 0, FX_Uniform(24, 32), 0, 0.3f, 0.3f, 0, 0, 1);
        if (k < 2) {
            // The stored point is where this orbiter was when last drawn. The line has to be made
            // before the point is overwritten, or it would have no length.
            float *trail = k == 0 ? g->pos1 : g->pos2;
            FX_CreateLine(q, trail, Shader("gfx/misc/ZELK2alt"), 0, 1, 2, -1, 0.5f, 0, 300);
            VectorCopy(q, trail);
        }
    }
}

// Traces and draws one side beam, with particles along its near half and an ending that depends on
// what was struck. The shooter may be null, in which case -1 is passed as the entity to skip.
void FX_Weapon5SplitBeam(centity_t *shooter, const vec3_t start, const vec3_t dir) {
    vec3_t far;
    VectorMA(start, 8192, dir, far);
    traceResult_t tr;
    CG_TraceMove(&tr, start, nullptr, nullptr, far, shooter ? shooter->currentState.number : -1, 0x6040001);
    // Only a value that is not a number differs from itself. It counts as a full-length beam,
    // since it would pass through the clamp and spoil the particle count.
    const float f = tr.fraction == tr.fraction ? std::clamp(tr.fraction, 0.0f, 1.0f) : 1.0f;
    const int beam = Shader("gfx/misc/velquor_altfire");
    FX_CreateLine(start, tr.endpos, beam, 0, 1, 3, 4, 0.8f, 0, 400);
    // One particle per 50 units of beam, held between 12 and 24: a fraction of 0.1 gives 16,
    // spread over the first 409.6 units.
    const int n = std::clamp(int(163.84f * f), 12, 24);
    const vec3_t sink = { 0, 0, -4 };
    for (int i = 0; i < n; i++) {
        vec3_t at;
        VectorMA(start, FX_Uniform(0, 4096 * f), dir, at);
        for (int k = 0; k < 3; k++)
            at[k] += FX_Crandom();
        fxCalls.FX_CreateSprite(at, sink, nullptr,
                                Shader((rand() & 1) ? "gfx/misc/blueparticle" : "gfx/misc/purpleparticle"), 0,
                                FX_Uniform(1.5f, 2.5f), -3, 1, 1, 0, 0, 500);
    }
    // The entity number is range-checked before it indexes the entity array, so the order of these
    // tests matters.
    const bool body = tr.fraction < 1 && tr.entityNum >= 0 && tr.entityNum < MAX_GENTITIES &&
                      cg_entities[tr.entityNum].currentState.eType == ET_PLAYER;
    if (body) {
        fxCalls.FX_CreateSprite(tr.endpos, nullptr, nullptr, Shader("gfx/misc/velquor_ring"), 0, 1, 60, 0.8f, 0.2f,
                                FX_Uniform(0, 360), 0, 400);
        fxCalls.FX_CreateSprite(tr.endpos, nullptr, nullptr, Shader("gfx/misc/ltblueparticle"), 0, 5, 18, 1, 0,
                                FX_Uniform(0, 360), 0, 420);
    } else if (!(tr.surfaceFlags & 0x10)) {
        // Surfaces with flag 0x10 get neither rings nor mark. The quads sit 1.5 units off the wall
        // so that they do not share its plane and flicker.
        const float *n3 = Dir(tr.plane.normal);
        vec3_t q;
        VectorMA(tr.endpos, 1.5f, n3, q);
        const int ring = Shader("gfx/misc/velquor_ring");
        fxCalls.FX_CreateQuad(q, n3, nullptr, nullptr, 1, 18, 0.8f, 0.2f, FX_Uniform(0, 360), 0, 0, 400, ring);
        fxCalls.FX_CreateQuad(q, n3, nullptr, nullptr, 1, 45, 0.8f, 0.2f, FX_Uniform(0, 360), 0, 0, 300, ring);
        fxCalls.FX_CreateQuad(q, n3, nullptr, nullptr, 5, 25, 1, 0, FX_Uniform(0, 360), 0, 0, 500,
                              Shader("gfx/misc/blueparticle"));
        fxCalls.FX_CreateQuad(q, n3, nullptr, nullptr, 4, 18, 1, 0, FX_Uniform(0, 360), 0, 0, 420,
                              Shader("gfx/misc/ltblueparticle"));
        FX_WeaponMark("gfx/damage/burnmark4", q, n3, FX_Uniform(6, 8), 0.6f);
    }
    // Drawn whatever the beam met, as the common end flare.
    fxCalls.FX_CreateSprite(tr.endpos, nullptr, nullptr, Shader("gfx/misc/blueparticle"), 0,
                            40 + 20 * float(rand() & 0x7fff) / 32768, -50, 1, 0, FX_Uniform(0, 360), 0, 500);
}

void FX_Weapon5Shot(centity_t *cent, const vec3_t end, const vec3_t muzzle) {
    if (!end || !muzzle)
        return;
    vec3_t u;
    VectorSubtract(end, muzzle, u);
    const float L = VectorNormalize(u);
    // Muzzle and end at the same point leave no direction, so straight up stands in for it.
    if (!(L > 0))
        VectorCopy(worldUp, u);
    FX_CreateLine(end, muzzle, Shader("gfx/misc/velquor_altfire"), 0, 1, 4, 6, 0.8f, 0, 500);
    // A zero, huge or not-a-number length becomes 0, which keeps the conversion to int below
    // within range; the particles then gather at the muzzle.
    const float length = L > 0 && L < 1e6f ? L : 0;
    // A shot of 800 units gets 24 particles; short ones still get 16 and long ones stop at 32.
    const int n = std::clamp(int(0.03f * length), 16, 32);
    const vec3_t sink = { 0, 0, -4 };
    for (int i = 0; i < n; i++) {
        vec3_t at;
        VectorMA(muzzle, FX_Uniform(0, 0.5f * length), u, at);
        for (int k = 0; k < 3; k++)
            at[k] += FX_Crandom();
        fxCalls.FX_CreateSprite(at, sink, nullptr,
                                Shader((rand() & 1) ? "gfx/misc/blueparticle" : "gfx/misc/purpleparticle"), 0,
                                FX_Uniform(2, 3), -4, 1, 1, 0, 0, 600);
    }
    vec3_t right, up;
    CrossProduct(u, worldUp, right);
    CrossProduct(right, u, up);
    // Sideways and upward shares of the four side beams. On a level shot, 1000 units out, the
    // inner pair is 100 to each side and 20 up, the outer pair 200 to each side and 10 down.
    const float split[4][2] = { { 0.1f, 0.02f }, { -0.1f, 0.02f }, { 0.2f, -0.01f }, { -0.2f, -0.01f } };
    for (const auto &s : split) {
        vec3_t d;
        VectorMA(u, s[0], right, d);
        VectorMA(d, s[1], up, d);
        FX_Weapon5SplitBeam(cent, muzzle, d);
    }
    fxCalls.FX_CreateSprite(muzzle, nullptr, nullptr, Shader("gfx/misc/blueparticle"), 0, FX_Uniform(15, 18), -20, 1,
                            0.5f, 0, 0, 600);
}

// A hit on a body leaves no burn mark and shows a single large ring; the miss below shows two
// rings and marks the surface.
void FX_Weapon5Hit(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *d = Dir(direction);
    vec3_t q;
    VectorMA(origin, 0.5f, d, q);
    fxCalls.FX_CreateQuad(q, d, nullptr, nullptr, 1, 80, 0.8f, 0.2f, FX_Uniform(0, 360), 360, 0, 400,
                          Shader("gfx/misc/velquor_ring"));
    fxCalls.FX_CreateQuad(q, d, nullptr, nullptr, 7, 35, 1, 0, FX_Uniform(0, 360), 0, 0, 500,
                          Shader("gfx/misc/blueparticle"));
    fxCalls.FX_CreateQuad(q, d, nullptr, nullptr, 5, 25, 1, 0, FX_Uniform(0, 360), 0, 0, 420,
                          Shader("gfx/misc/ltblueparticle"));
}

void FX_Weapon5Miss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *d = Dir(direction);
    vec3_t q;
    VectorMA(origin, 0.5f, d, q);
    const int ring = Shader("gfx/misc/velquor_ring");
    fxCalls.FX_CreateQuad(q, d, nullptr, nullptr, 1, 24, 0.8f, 0.2f, FX_Uniform(0, 360), 360, 0, 400, ring);
    fxCalls.FX_CreateQuad(q, d, nullptr, nullptr, 1, 60, 0.8f, 0.2f, FX_Uniform(0, 360), -360, 0, 300, ring);
    fxCalls.FX_CreateQuad(q, d, nullptr, nullptr, 7, 35, 1, 0, FX_Uniform(0, 360), 0, 0, 500,
                          Shader("gfx/misc/blueparticle"));
    fxCalls.FX_CreateQuad(q, d, nullptr, nullptr, 5, 25, 1, 0, FX_Uniform(0, 360), 0, 0, 420,
                          Shader("gfx/misc/ltblueparticle"));
    FX_WeaponMark("gfx/damage/burnmark4", q, d, FX_Uniform(8, 10), 0.6f);
}

// Glow and mark grow with the square of the charge: 12 and 5 for charge 1, 48 and 17 for 2, 108
// and 37 for 3.
void FX_Weapon5MissileImpact(const vec3_t origin, const vec3_t direction, int charge) {
    if (!origin)
        return;
    const float *d = Dir(direction);
    const float c = float(charge);
    Arcs(origin, d, 2, 8, 24);
    fxCalls.FX_CreateQuad(origin, d, nullptr, nullptr, 12 * c * c, -60, 1, 1, 0, 0, 0, 300,
                          Shader("gfx/misc/blueparticle"));
    FX_WeaponMark("gfx/damage/burnmark4", origin, d, 4 * c * c + 1, 0.6f);
    // Small charges stop here, without sparks and without the Velquor hit sound. FX_Weapon26Miss
    // relies on this.
    if (charge <= 2)
        return;
    const int purple = Shader("gfx/misc/purpleparticle");
    for (int i = 0; i < 4; i++) {
        vec3_t v, back;
        for (int k = 0; k < 3; k++)
            v[k] = FX_Uniform(250, 350) * (d[k] + FX_Crandom() * 0.9f);
        // The brake would stop a spark after about 0.45 seconds, but its life is 200 ms, so it
        // disappears while still flying outwards.
        VectorScale(v, -2.2f, back);
        fxCalls.FX_CreateSprite(origin, v, back, purple, 0, FX_Uniform(8, 16), 0, 1, 0, 0, 0, 200);
    }
    HitSound(WP_VELQUOR, origin);
}

// Draws the creature's shot for one frame: two flickering glows and one or two short bolts that
// point a new way each time.
void velquorattackfunc(centity_t *cent) {
    if (!cent || !cent->gent)
        return;
    const float *at = cent->lerpOrigin;
    fxCalls.FX_CreateSprite(at, nullptr, nullptr, Shader("gfx/misc/purpleparticle"), 0, FX_Uniform(16, 43), 0, 0.2f,
                            0.2f, 0, 0, 1);
    fxCalls.FX_CreateSprite(at, nullptr, nullptr, Shader("gfx/misc/ltblueparticle"), 0, FX_Uniform(6, 14), 0, 1, 0, 0,
                            0, 1);
    vec3_t u, angles;
    Flight(cent, u);
    VectorToAngles(u, angles);
    const int arcs = (rand() & 1) ? 2 : 1;
    const int shader = Shader("gfx/effects/electric");
    for (int i = 0; i < arcs; i++) {
        // The roll turns the right vector to a random angle around the line of flight.
        angles[2] = FX_Uniform(0, 360);
        vec3_t right, to;
        AngleVectors(angles, nullptr, right, nullptr);
        float h = FX_Crandom() * 6;
        // Moves the offset away from zero, so a bolt reaches 4 to 10 units to either side and is
        // never too short to see.
        h += h > 0 ? 4 : -4;
        VectorMA(at, h, right, to);
        FX_CreateElectricityEx(at, to, shader, FXF_TAPER, 1, 1, 0, 1, 0, 1, 1.4f);
    }
}

void FX_Weapon26Hit(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    Spray(origin, Dir(direction), 2);
    HitSound(WP_VELQUOR_ATTACK, origin);
}

void FX_Weapon26Miss(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    // Charge 2 gives arcs, glow and mark but returns before the Velquor sound, so only the sound
    // started below is heard.
    FX_Weapon5MissileImpact(origin, direction, 2);
    HitSound(WP_VELQUOR_ATTACK, origin);
}
