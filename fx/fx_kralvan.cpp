// The Kralvan rifle, and the Skulvane guard gun that shares its effects in black and white: the
// red bolt in flight with its streak, the alternate fireball that leaves a chain of flames, the
// small ring impacts and the alternate explosion.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cstdlib>

namespace {
// Turns a missile or an impact point into short-lived sprites, trails, quads and cylinders. The
// two flight functions read the entity's interpolated position and build sprites with a life of 1
// ms, so a bolt stays visible only while they are called again. The impact functions take a point
// and a direction and add sound and, where wanted, a wall mark. Colour sets come from one two-row
// table, chosen by weapon or variant, but the alternate shot and its explosion name their shaders
// directly. The alternate flight also keeps state between calls, in the server entity's pos1.
int Shader(const char *name) { return cgi_LoadShader(name); }

// Shaders are kept as names and loaded at the point of use; hitSoundWeapon is the weapon number
// handed to FX_WeaponHitSound.
struct kralvanMedia_t {
    const char *glow, *flare, *streak, *ring;
    int hitSoundWeapon;
};
// The row order is fixed by Media, which treats index 1 as the guard gun.
const kralvanMedia_t media[2] = {
    { "gfx/misc/qxl1", "gfx/misc/red_flare", "gfx/misc/trail2", "gfx/misc/red_ring", WP_KRALVAN_RIFLE },
    { "gfx/misc/qxl1BW", "gfx/misc/red_flareBW", "gfx/misc/trail2BW", "gfx/misc/red_ringBW", WP_SKULVANE_GUARD_GUN },
};
// A variant other than 1 falls back to row 0, so a stray value cannot index past the table.
const kralvanMedia_t &Media(int variant) { return media[variant == 1 ? 1 : 0]; }

// Degrees from the client clock, 0.3 per millisecond: a full turn takes 1200 ms, and the result is
// not wrapped at 360.
float Spin() { return float(cg.time) * 0.3f; }
}   // namespace

void kralvanfunc(centity_t *cent) {
    if (!cent)
        return;
    const kralvanMedia_t &m = Media(cent->currentState.weapon == WP_SKULVANE_GUARD_GUN ? 1 : 0);
    const float *g = cent->lerpOrigin;
    // The entity's count serves as the charge; without a server entity the shot is drawn as
    // uncharged.
    const int charge = cent->gent ? cent->gent->count : 0;
    vec3_t u;
    // Fills u, the flight direction that both branches below use, so it has to run first.
    FX_MissileFlight(cent, u);
    if (charge == 0) {
        fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader(m.glow), 0, FX_Uniform(16, 32), 0, 0.5f, 0,
                                FX_Uniform(0, 360), 0, 1);
        FXSprite *flare =
            fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader(m.flare), 0, FX_Uniform(4, 14), 0, 0.6f, 0, 0, 0, 1);
        if (!flare)
            return;
        // The creator call passed a roll of 0, so the clock-driven angle is set on the returned
        // sprite.
        flare->roll = Spin();
        FX_CreateTrail(g, u, nullptr, Shader(m.streak), 0, 64, 0, 1.4f, 0, 0.6f, 0, 0, 50);
        return;
    }
    vec3_t back, tail;
    VectorMA(g, -6, u, back);
    fxCalls.FX_CreateSprite(back, nullptr, nullptr, Shader(m.glow), 0, FX_Uniform(8, 16), 0, 0.5f, 0,
                            FX_Uniform(0, 360), 0, 1);
    FX_CreateTrail(g, u, nullptr, Shader(m.streak), 0, 24, 0, 0.5f, 0, 0.6f, 0, 0, 50);
    // Reversing the direction lays the 16-unit cylinder out behind the bolt, 0.1 wide at its
    // bottom and 3 at its top.
    VectorScale(u, -1, tail);
    FXCylinder *c = FX_CreateCylinder(g, tail, Shader(m.glow), 16, 0, 0.1f, 0, 3, 0, 0.6f, 0.6f, 1, 0.1f);
    if (c)
        c->flags = FXF_WRAP_TEXTURE;
}

// Lays flames along the path covered since pos1, then draws the fireball itself at the current
// position.
void altkralvanfunc(centity_t *cent) {
    if (!cent || !cent->gent)
        return;
    gentity *server = cent->gent;
    const float *g = cent->lerpOrigin;
    vec3_t d;
    float L;
    if (!FX_MovedSince(g, server->pos1, d, &L)) {
        VectorCopy(g, server->pos1);
    } else if (L > 12) {
        // Moves of 12 units or less leave pos1 alone, so they add up: two straight frames of 7
        // give 7, then 14, and the second lays flames at 0 and 12 units back.
        const int fire = Shader("gfx/misc/kralaltfire");
        bool placed = true;
        int steps = 0;
        // Walks back from the current position. L = 30 places flames at 0, 12 and 24; the step
        // limit bounds the work after a very long jump.
        for (float k = 0; k < L && steps < FX_MAX_TRAIL_STEPS; k += 12, steps++) {
            vec3_t at;
            VectorMA(g, -k, d, at);
            FXSprite *s =
                fxCalls.FX_CreateSprite(at, nullptr, nullptr, fire, 0, FX_Uniform(18, 23), -35, 0.4f, 0, 0, 0, 250);
            if (!s) {
                placed = false;
                break;
            }
            s->roll = FX_Uniform(0, 360);
        }
        // Leaving pos1 unchanged makes the next call cover the same stretch again.
        if (!placed)
            return;
        VectorCopy(g, server->pos1);
    }
    fxCalls.FX_CreateSprite(g, nullptr, nullptr, Shader("gfx/misc/qxl1"), 0, FX_Uniform(24, 40), 0, 1, 0, 0, 0, 1);
}

void FX_Weapon4Miss(const vec3_t origin, const vec3_t direction, int charge, int variant) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    const kralvanMedia_t &m = Media(variant);
    const bool k = charge != 0;
    fxCalls.FX_CreateQuad(origin, dir, nullptr, nullptr, 0.5f, k ? 24 : 32, 0.5f, 0, FX_Uniform(0, 360), 0, 0, 200,
                          Shader(m.ring));
    // The glow starts at 8 to 14 when charged and 12 to 20 otherwise.
    fxCalls.FX_CreateQuad(origin, dir, nullptr, nullptr, k ? FX_Uniform(0, 6) + 8 : FX_Uniform(0, 8) + 12, k ? 28 : 32,
                          k ? 0.6f : 0.8f, 0, Spin(), 0, 0, k ? 250 : 300, Shader(m.glow));
    FX_WeaponHitSound(m.hitSoundWeapon, origin);
    FX_WeaponMark("gfx/damage/burnmark4", origin, dir, FX_Uniform(5.5f, 6.5f), 0.2f);
}

void FX_Weapon4Hit(const vec3_t origin, const vec3_t direction, int charge, int variant) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    const kralvanMedia_t &m = Media(variant);
    // The uncharged ring starts at 1 and grows 24 per second, so it is about 4 after its 125 ms.
    // Unlike a miss, a hit leaves no mark.
    fxCalls.FX_CreateQuad(origin, dir, nullptr, nullptr, charge ? 0.5f : 1, charge ? 16 : 24, 0.4f, 0,
                          FX_Uniform(0, 360), 0, 0, 125, Shader(m.ring));
    FX_WeaponHitSound(m.hitSoundWeapon, origin);
}

void FX_Weapon4AltExplode(const vec3_t origin, const vec3_t direction) {
    if (!origin)
        return;
    const float *dir = FX_SafeDir(direction);
    vec3_t u, q, q2;
    FX_TowardViewer(origin, u);
    VectorMA(origin, 12, u, q);
    localEntity *le = FX_ModelExplosion(q, u, "kralExplosionSlow", 675, FX_Uniform(1, 1.5f));
    FX_ExplosionLight(le, 150, 1, 0.6f, 0.6f);
    // The second, faster explosion is shifted by up to 8 units on each axis so that the two models
    // do not coincide.
    for (int k = 0; k < 3; k++)
        q2[k] = q[k] + FX_Crandom() * 8;
    FX_ModelExplosion(q2, u, "kralExplosionFast", 375, FX_Uniform(0.7f, 1.2f));
    FX_WeaponSound(origin, "sound/weapons/kralvan/alt_explode.wav");
    FX_WeaponMark("gfx/damage/burnmark1", origin, dir, FX_Uniform(64, 72));
    FX_WeaponMark("gfx/damage/burnmark1", origin, dir, FX_Uniform(8, 16));
    static const vec3_t up = { 0, 0, 1 };
    FXCylinder *ring = FX_CreateCylinder(origin, up, Shader("gfx/misc/red_ring2"), 4, 0, 20, 350, 14, 200, 1, 0, 600,
                                         1.5f);
    // Without the ring, the trails and the camera shake are skipped too.
    if (!ring)
        return;
    ring->flags = FXF_WRAP_TEXTURE;
    ring->textureRepeat = 6;
    const int streak = Shader("gfx/misc/trail2");
    for (int i = 0; i < 6; i++) {
        // The random low bit is FXF_COLLIDE, so about half of the trails bounce off surfaces.
        FXTrail *t = FX_CreateTrail(origin, nullptr, nullptr, streak, rand() & 1, 12, -15, 2, -2, 1, 1, 0.2f, 1000);
        if (!t)
            return;
        // The trail was created without velocity or acceleration; its motion is set here.
        FX_RandomizeMotion(dir, t, 300, 175, 0.8f, 512);
    }
    FX_DistanceShake(origin, 3, 300);
}
