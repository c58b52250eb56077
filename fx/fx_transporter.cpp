// Beaming and teleporting: the transporter sparkle and sound of a player or character beaming in
// or out, a replicated item materialising, the teleports of the Velquor and 7394 species and the
// fade-out of the forge creatures. The beam and materialise effects also mark the beaming entity
// so that its drawing adds the timed shell for four seconds.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cmath>
#include <initializer_list>
#include <cstdlib>

namespace {
// Builds short-lived sparkles, lines and flares around a point where something appears or
// vanishes, and plays the matching sound. Lasting effects go through a spawner: the entry function
// hands it a callback, and the callback creates the sprites each time it is called. The beam and
// materialise functions then stamp the owner of the effect's entity, which is how the drawing code
// learns of the shell. Nothing is kept in the file itself; what has to last lives in the spawner's
// vectors or on the marked entity.
int Shader(const char *name) { return cgi_LoadShader(name); }

// What the mark sets on an entity without a client: exactly one of these replaces its flags.
// The drawing shows the body only in the last two seconds of an arrival and the first two of a
// departure.
enum { SHELL_ARRIVING = 0x400000, SHELL_LEAVING = 0x800000 };
// The legs animation value can carry this bit beside the animation number, so it is masked off
// before a comparison.
enum { ANIM_TOGGLE_BIT = ANIM_TOGGLEBIT };
// Compilation stops if a change to the animation list moves this entry, which FX_PlayerBeamOut
// compares with the legs animation.
static_assert(BOTH_INJURED6 == 276, "the beaming pose");

// The beaming entity is the owner of the effect's own entity. A gap anywhere in the chain gives
// null, which MarkBeaming accepts.
gentity *BeamingEntity(centity_t *cent) { return cent && cent->gent ? cent->gent->owner : nullptr; }

// Stores the start time and an end time four seconds later, so a mark set at 10000 ends at 14000.
// Clients keep it in their powerups, everything else in eFlags and delay. A null entity is left
// alone.
void MarkBeaming(gentity *who, bool leaving) {
    if (!who)
        return;
    who->stateTime = cg.time;   // when the shell started
    if (who->client) {
        // The bit is added so that other powerups survive. Bit and slot below must agree: 0x2 is
        // bit 1 with slot 1, 0x10 is bit 4 with slot 4.
        who->state.powerups |= leaving ? 0x2 : 0x10;
        who->client->ps.powerups[leaving ? 1 : 4] = cg.time + 4000;
    } else {
        who->state.eFlags = leaving ? SHELL_LEAVING : SHELL_ARRIVING;
        who->delay = cg.time + 4000;
    }
}

// The spawner's velocity never changes by itself: it counts the calls.
void Sparkle(const vec3_t origin, const vec3_t counter, float rise, float speed, float brake, float life) {
    // The write has to reach the spawner's own vector, since a local copy would lose the count
    // between calls. The vector passed in must therefore be writable.
    float *calls = const_cast<float *>(counter);
    // Only a count still at zero selects the first look, so the counter has to start at zero and
    // be raised after this test.
    const bool first = calls[0] == 0;
    calls[0] += 1;
    const int shader = Shader(first ? "gfx/misc/trans1" : "gfx/misc/trans2");
    const float scale = first ? 3 : 5, rate = first ? 6 : 26;
    const vec3_t at = { origin[0], origin[1], origin[2] + rise };
    // Each brake points against its own speed. With speed 26 and brake 11 a sprite stops after
    // about 2.36 seconds, some 31 units away, just before its life of 2400 ms ends.
    const vec3_t up = { 0, 0, speed }, down = { 0, 0, -speed }, slowUp = { 0, 0, -brake }, slowDown = { 0, 0, brake };
    fxCalls.FX_CreateSprite(at, up, slowUp, shader, 0, scale, rate, 1, 0.1f, 0, 0, life);
    fxCalls.FX_CreateSprite(at, down, slowDown, shader, 0, scale, rate, 1, 0.1f, 0, 0, life);
}

// A random unit ray.
void RandomRay(vec3_t r) {
    VectorSet(r, FX_Crandom(), FX_Crandom(), FX_Crandom());
    // Written as a negated test so that a length that is not a number also falls back to straight
    // up; callers scale the ray and count on unit length.
    if (!(VectorNormalize(r) > 0))
        VectorSet(r, 0, 0, 1);
}
}   // namespace

// Expects a valid origin; the two player functions below test it before they call.
void FX_Transporter(const vec3_t origin) {
    FX_CreateSpawner(origin, nullptr, nullptr, nullptr, 500, FX_TransporterSparkle, 0, 650, nullptr, 500);
    FX_WeaponSound(origin, "sound/world/transporter.wav");
}

// The third vector is the spawner's velocity, which Sparkle uses as its call counter.
void FX_TransporterSparkle(const vec3_t origin, const vec3_t, const vec3_t counter, const vec3_t) {
    Sparkle(origin, counter, 8, 26, 11, 2400);
}

// Speed 4 against brake 4 brings the sprites to rest after one second, 2 units from their start,
// exactly when their life ends.
void FX_ReplicatorSparkle(const vec3_t origin, const vec3_t, const vec3_t counter, const vec3_t) {
    Sparkle(origin, counter, 4, 4, 4, 1000);
}

// The effect plays even when no owner is found; only the mark is then left out.
void FX_PlayerBeamIn(centity_t *cent, const vec3_t origin) {
    if (!origin)
        return;
    FX_Transporter(origin);
    MarkBeaming(BeamingEntity(cent), false);
}

void FX_PlayerBeamOut(centity_t *cent, const vec3_t origin) {
    if (!origin)
        return;
    // The owner is looked up before the effect starts because its pose decides how high the effect
    // sits.
    gentity *who = BeamingEntity(cent);
    vec3_t at;
    VectorCopy(origin, at);
    if (who && (who->state.legsAnim & ~ANIM_TOGGLE_BIT) == BOTH_INJURED6)
        at[2] -= 13;   // lying down
    FX_Transporter(at);
    MarkBeaming(who, true);
}

// The item gets the same arriving mark as a player, so its shell runs on the same four-second
// clock.
void FX_ItemMaterialize(centity_t *cent, const vec3_t origin) {
    if (!origin)
        return;
    FX_CreateSpawner(origin, nullptr, nullptr, nullptr, 500, FX_ReplicatorSparkle, 0, 650, nullptr, 500);
    FX_WeaponSound(origin, "sound/movers/switches/replicator.wav");
    MarkBeaming(BeamingEntity(cent), false);
}

void FX_Team9TeleportIn(const vec3_t origin) {
    if (!origin)
        return;
    const vec3_t q = { origin[0], origin[1], origin[2] + 16 };
    FX_CreateSpawner(q, nullptr, nullptr, nullptr, 10, FX_Team9TeleportSparks, 5, 120, nullptr, 500);
    // The lines run from 76 above the given origin to 34 below it, because q is already raised by
    // 16.
    const vec3_t top = { q[0], q[1], q[2] + 60 }, bottom = { q[0], q[1], q[2] - 50 };
    const int blue = Shader("gfx/misc/blueparticle");
    FX_CreateLine(top, bottom, blue, 0, 1, 1, 200, 1, 0, 600);
    FX_CreateLine(top, bottom, blue, 0, 1, 1, 100, 1, 0, 600);
}

void FX_Team9TeleportSparks(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t) {
    for (int i = 0; i < 4; i++) {
        vec3_t r, v, a;
        RandomRay(r);
        // Distance and braking are drawn first, and speed and life follow from them. For d 50 and
        // e 256 the speed is sqrt(25600) = 160 and the life 1000 * sqrt(100 / 256) = 625 ms, so a
        // spark dies as it comes to rest.
        const float d = FX_Uniform(48, 64), e = FX_Uniform(256, 320);
        VectorScale(r, std::sqrt(2 * d * e), v);   // stops d units out
        VectorScale(r, -e, a);
        fxCalls.FX_CreateSprite(
            origin, v, a, Shader((rand() & 1) ? "gfx/misc/purpleparticle" : "gfx/misc/ltblueparticle"), 0,
            FX_Uniform(1, 2), FX_Uniform(4, 8), 1, 0, 0, 0, float(int(1000 * std::sqrt(2 * d / e))));
    }
}

void FX_Team9TeleportOut(const vec3_t origin) {
    if (!origin)
        return;
    const vec3_t q = { origin[0], origin[1], origin[2] + 16 };
    FX_Team9TeleportBurst(q);
    const vec3_t top = { q[0], q[1], q[2] + 80 }, bottom = { q[0], q[1], q[2] - 50 };
    FX_CreateLine(top, bottom, Shader("gfx/misc/blue_hit"), 0, 1, 40, 128, 1, 0, 400);
    const vec3_t ringTop = { q[0], q[1], q[2] + 20 }, ringBottom = { q[0], q[1], q[2] - 15 };
    FX_CreateLine(ringTop, ringBottom, Shader("gfx/misc/ghost_ring"), 0, 1, 40, 500, 1, 0, 400);
}

void FX_Team9TeleportBurst(const vec3_t origin) {
    for (int i = 0; i < 40; i++) {
        vec3_t r, v, a;
        RandomRay(r);
        VectorScale(r, 220, v);
        // The brake would need 2.5 seconds to stop a spark, but its life is 800 ms, so it vanishes
        // still moving outwards, about 148 units from the centre.
        VectorScale(r, -88, a);
        // The second random draw happens only when the first fails, giving half purple, a quarter
        // light blue and a quarter blue.
        const char *shader = (rand() & 1)   ? "gfx/misc/purpleparticle"
                             : (rand() & 1) ? "gfx/misc/ltblueparticle"
                                            : "gfx/misc/blueparticle";
        fxCalls.FX_CreateSprite(origin, v, a, Shader(shader), 0, FX_Uniform(6, 12), -FX_Uniform(4, 10), 1, 0, 0, 0,
                                800);
    }
}

void FX_Team10Teleport(const vec3_t origin, int out) {
    if (!origin)
        return;
    const int flare = Shader("gfx/effects/portal_flare");
    if (out) {
        for (int i = 0; i < 32; i++) {
            vec3_t r;
            RandomRay(r);
            // The absolute value keeps the flares in a dome from 18 to 8 units below the origin,
            // whichever way the ray points.
            const vec3_t at = { origin[0] + 26 * r[0], origin[1] + 26 * r[1], origin[2] - 18 + std::fabs(10 * r[2]) };
            const vec3_t v = { 8 * r[0], 8 * r[1], 6 * r[2] };
            fxCalls.FX_CreateSprite(at, v, nullptr, flare, FXF_HOLD, FX_Uniform(24, 32), -18, 1, 0, FX_Crandom() * 180,
                                    0, 1000);
        }
        FX_WeaponSound(origin, "sound/enemies/species7394/7394out.wav");
    } else {
        const vec3_t top = { origin[0], origin[1], origin[2] + 65 }, bottom = { origin[0], origin[1], origin[2] - 40 };
        FX_CreateLine(top, bottom, Shader("gfx/effects/species_portal"), FXF_HOLD, 1, 0.5f, 48, 0.4f, 0.1f, 1500);
        // Nine flares start at three heights, 6 below and 10 and 26 above the origin. The three at
        // one height share a start point and part only through their sideways speeds.
        for (float h : { -16.0f, 0.0f, 16.0f })
            for (float k : { -16.0f, 0.0f, 16.0f }) {
                const vec3_t at = { origin[0], origin[1], origin[2] + 10 + h };
                vec3_t v;
                // The view's side axis makes the flares spread across the screen from wherever the
                // viewer stands at that moment.
                VectorScale(cg.refdef.viewAxis[1], k, v);
                fxCalls.FX_CreateSprite(at, v, nullptr, flare, FXF_HOLD, 56, -10, 0.3f, 0, -90, 0, 1800);
            }
        FX_WeaponSound(origin, "sound/enemies/species7394/7394in.wav");
    }
    static const vec3_t light = { 1, 1, 0.7f };
    CG_AddTempLight(origin, light, 1000, 200);
}

void FX_Team12FadeSparks(const vec3_t origin) {
    if (!origin)
        return;
    const vec3_t s = { origin[0], origin[1], origin[2] - 4 }, low = { origin[0], origin[1], origin[2] - 96 };
    traceResult_t tr;
    // Looks for the ground up to 96 units below the origin, so that the outer ends of the bolts
    // lie around the point the trace reached.
    CG_TraceMove(&tr, s, nullptr, nullptr, low, ENTITYNUM_WORLD, 1);
    vec3_t ground;
    VectorCopy(tr.endpos, ground);
    // Eighteen directions with two spawners each make 36 spawners per call.
    for (int a = 0; a < 360; a += 20) {
        // With the pitch straight down, the right vector lies flat and the roll sweeps it round
        // the circle.
        const vec3_t angles = { 90, 0, float(a) };
        vec3_t r;
        AngleVectors(angles, nullptr, r, nullptr);
        vec3_t e, m;
        // Each axis draws its own distance, so the end points scatter around the ray instead of
        // lying exactly on it.
        for (int k = 0; k < 3; k++)
            e[k] = ground[k] + r[k] * FX_Uniform(25, 49);
        for (int k = 0; k < 3; k++)
            m[k] = (s[k] + e[k]) / 2;
        m[2] += FX_Uniform(0, 8);
        // Both halves use the same m, so the bolt bends there but stays joined.
        FX_CreateSpawnerEx(s, m, nullptr, nullptr, 120, 0, 60, 400, FX_Team12FadeBolt, nullptr, 1024);
        FX_CreateSpawnerEx(m, e, nullptr, nullptr, 120, 0, 60, 400, FX_Team12FadeBolt, nullptr, 1024);
    }
}

void FX_Team12FadeBolt(const vec3_t origin, const vec3_t end, const vec3_t, const vec3_t) {
    const int electric = Shader("gfx/effects/electric_or");
    FX_CreateElectricityEx(origin, end, electric, FXF_WRAP_TEXTURE, 1, 3.5f, 0, 1, 0, FX_Uniform(100, 200), 0.7f);
    const int orange = Shader("gfx/misc/orangeparticle");
    fxCalls.FX_CreateSprite(origin, nullptr, nullptr, orange, 0, 5, 0, 0.5f, 0.2f, 0, 0, 100);
    fxCalls.FX_CreateSprite(end, nullptr, nullptr, orange, 0, 5, 0, 0.5f, 0.2f, 0, 0, 100);
    // One call in four ends here; the others add a side branch from the far end, reaching up to 24
    // units along each axis.
    if ((rand() & 3) == 0)
        return;
    const vec3_t q = { end[0] + FX_Crandom() * 24, end[1] + FX_Crandom() * 24, end[2] + FX_Crandom() * 24 };
    FX_CreateElectricityEx(end, q, electric, FXF_TAPER | FXF_WRAP_TEXTURE, 1, 2, 0, 1, 0, FX_Uniform(100, 300), 0.7f);
}

void FX_Team12FadeRing(const vec3_t origin) {
    if (!origin)
        return;
    // The cylinder stands on the lower point, while the sound comes from the upper one.
    const vec3_t base = { origin[0], origin[1], origin[2] - 34 }, t = { origin[0], origin[1], origin[2] + 16 };
    static const vec3_t up = { 0, 0, 1 };
    FX_CreateCylinder(base, up, Shader("gfx/misc/dkorangeparticle"), 100, 0, 0.01f, 100, 0.01f, 132, 1, 0, 1000, 1);
    FX_WeaponSound(t, "sound/movers/armytransin.mp3");
}
