// Where a missile ends: its weapon's hit or miss effect, the sound of a bounce, and the motion
// routine the weapon effects share.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_game.h"
#include "cgame/cg_syscalls.h"

#include <cmath>
#include <cstdlib>

namespace {
// Picks the effect for a missile that ends or bounces and holds the small helpers that the weapon
// effects build on. The hit and miss entry points both run through one switch on the weapon, which
// reads alternate fire and charge from the missile's game entity where that matters. Directions
// are made usable once, before the switch, so its branches can pass them on unchecked. The helpers
// keep no state: they return values, fill the caller's vectors or change the object they are
// given.
const int WORLD_ENTITY = 1022;

// Looks the sound up by its path at each call, so callers need no handle of their own.
void PlaySound(const vec3_t origin, const char *path) { cgi_StartSound(origin, WORLD_ENTITY, 0, cgi_RegisterSound(path)); }

// A missile whose server entity is gone ends as a plain shot: no alternate fire, no charge.
bool AltFire(const centity_t *cent) { return cent && cent->gent && cent->gent->altFire; }
int Charge(const centity_t *cent) { return cent && cent->gent ? cent->gent->count : 0; }

// A direction the effects can build on: a missing or zero one counts as straight up.
const float *SafeDir(const vec3_t dir) {
    // Static because its address is returned and has to outlive the call.
    static const vec3_t up = { 0, 0, 1 };
    // A usable direction comes back as the caller's own pointer, not normalised, and is valid only
    // as long as the caller's vector.
    return dir && (dir[0] != 0 || dir[1] != 0 || dir[2] != 0) ? dir : up;
}

// Hit and miss share the table but for the weapons that tell them apart.
void MissileEnd(centity_t *cent, int weapon, const vec3_t origin, const vec3_t direction, bool hit) {
    if (!origin)
        return;
    const float *dir = SafeDir(direction);
    switch (weapon) {
    case WP_KRALVAN_RIFLE:
    case WP_SKULVANE_GUARD_GUN: {
        // Both weapons share the same effects, and the variant tells them apart.
        const int variant = weapon == WP_SKULVANE_GUARD_GUN ? 1 : 0;
        if (AltFire(cent))
            FX_Weapon4AltExplode(origin, dir);
        else if (hit)
            FX_Weapon4Hit(origin, dir, Charge(cent), variant);
        else
            FX_Weapon4Miss(origin, dir, Charge(cent), variant);
        break;
    }
    // Without a game entity the charge is 0, which leaves only the arcs, a glow of size 0 and a
    // mark of radius 1.
    case WP_VELQUOR: FX_Weapon5MissileImpact(origin, dir, Charge(cent)); break;
    case WP_GRENADE_LAUNCHER: FX_Weapon6MissileImpact(origin, dir); break;
    case WP_QUAXIL_DISRUPTOR:
        // A hit with this weapon draws nothing here.
        if (!hit)
            FX_Weapon7MissileMiss(origin, dir);
        break;
    case WP_QUANTUM_BURST:
        if (AltFire(cent))
            FX_Weapon8AltExplode(origin, dir);
        else
            FX_Weapon8Explode(origin, dir);
        break;
    case WP_DREADNOUGHT:
        if (hit)
            FX_Weapon9Hit(origin, dir);
        else
            FX_Weapon9Impact(origin, dir, 1);
        break;
    case WP_OMBRIX_WEAPON: hit ? FX_Weapon15Hit(origin, dir) : FX_Weapon15Miss(origin, dir); break;
    case WP_BOT_ROCKET: fxCalls.FX_Weapon21Explode(origin, dir); break;
    case WP_FORGE_PROJ: hit ? FX_Weapon22Hit(origin, dir) : FX_Weapon22Miss(origin, dir); break;
    case WP_FORGE_PSYCH: hit ? FX_Weapon23Hit(origin, dir) : FX_Weapon23Miss(origin, dir); break;
    case WP_PARASITE: hit ? FX_Weapon24Hit(origin, dir) : FX_Weapon24Miss(origin, dir); break;
    case WP_VELQUOR_ATTACK: hit ? FX_Weapon26Hit(origin, dir) : FX_Weapon26Miss(origin, dir); break;
    case WP_DN_TURRET: FX_Weapon27Impact(origin, dir); break;
    case WP_DESPERADO: hit ? fxCalls.FX_Weapon30Hit(origin) : fxCalls.FX_Weapon30Miss(origin, dir); break;
    case WP_PALADIN: hit ? FX_Weapon31Hit(origin, dir) : FX_Weapon31Miss(origin, dir); break;
    // Other weapons end without an effect from this table.
    default: break;
    }
}
}   // namespace

void CG_MissileHitEffect(centity_t *cent, int weapon, const vec3_t origin, const vec3_t dir) {
    MissileEnd(cent, weapon, origin, dir, true);
}

void CG_MissileMissEffect(centity_t *cent, int weapon, const vec3_t origin, const vec3_t dir) {
    MissileEnd(cent, weapon, origin, dir, false);
}

// The last argument is used as a direction for the flash, not as a position, and only by the
// disruptor.
void FX_MissileBounce(centity_t *, int weapon, const vec3_t origin, const vec3_t point) {
    if (!origin)
        return;
    if (weapon == WP_QUAXIL_DISRUPTOR) {
        static const char *const ricochets[3] = { "sound/weapons/quaxil/ricochet1.wav",
                                                  "sound/weapons/quaxil/ricochet2.wav",
                                                  "sound/weapons/quaxil/ricochet3.wav" };
        // Splits 0 to 32767 into three nearly equal parts: 10922 gives 0, 10923 gives 1, and 32767
        // gives 2, so the index stays within the array.
        PlaySound(origin, ricochets[(rand() & 0x7fff) / 10923]);
        FX_Weapon7BounceFlash(origin, SafeDir(point));
        return;
    }
    PlaySound(origin, (rand() & 1) ? "sound/weapons/glauncher/bounce1.wav" : "sound/weapons/glauncher/bounce2.wav");
}

// Overwrites the primitive's velocity and acceleration. Jitter bends the direction before it is
// normalised, so it does not change the speed; a null direction leaves the jitter alone to decide.
void FX_RandomizeMotion(const vec3_t direction, FXPrimitive *primitive, float speed, float spread, float jitter,
                        float gravity) {
    if (!primitive)
        return;
    vec3_t d;
    for (int k = 0; k < 3; k++)
        d[k] = (direction ? direction[k] : 0) + FX_Crandom() * jitter;
    VectorNormalize(d);
    // The spread is drawn for each axis, so it alters the direction a little as well as the speed.
    for (int k = 0; k < 3; k++)
        primitive->velocity[k] = d[k] * (speed + FX_Crandom() * spread);
    VectorSet(primitive->acceleration, 0, 0, -gravity);
}

// Both ends can come up, because FX_Random reaches 0 and 1.
float FX_Uniform(float low, float high) { return low + FX_Random() * (high - low); }

void FX_WeaponMark(const char *shader, const vec3_t origin, const vec3_t dir, float radius, float alpha) {
    // The random turn keeps repeated marks from looking the same.
    CG_ImpactMark(cgi_LoadShader(shader), origin, SafeDir(dir), FX_Uniform(0, 360), 1, 1, 1, alpha, 0, radius, 0);
}

void FX_WeaponSound(const vec3_t origin, const char *path) { PlaySound(origin, path); }

const float *FX_SafeDir(const vec3_t dir) { return SafeDir(dir); }

// Gives a unit vector in every case: a null entity, a missile at rest or a speed that is not a
// number all yield straight up.
void FX_MissileFlight(const centity_t *cent, vec3_t u) {
    VectorClear(u);
    if (cent)
        VectorCopy(cent->gent ? cent->gent->state.pos.trDelta : cent->currentState.pos.trDelta, u);
    if (!(VectorNormalize(u) > 0))
        VectorSet(u, 0, 0, 1);
}

void FX_TowardViewer(const vec3_t origin, vec3_t u) {
    VectorSubtract(cg.refdef.viewOrigin, origin, u);
    // A point exactly at the viewer's eye has no direction towards it, so up is used.
    if (!(VectorNormalize(u) > 0))
        VectorSet(u, 0, 0, 1);
}

void FX_WeaponHitSound(int weapon, const vec3_t origin, bool alt) {
    // The weapon number comes from the caller and indexes the table, so anything outside it is
    // ignored.
    if (weapon < 0 || weapon >= WP_NUM_WEAPONS)
        return;
    const int sfx = alt ? cgWeapons[weapon].altMissileHitSound : cgWeapons[weapon].missileHitSound;
    if (sfx)
        cgi_StartSound(origin, WORLD_ENTITY, 0, sfx);
}

localEntity *FX_ModelExplosion(const vec3_t origin, const vec3_t dir, const char *shader, int msec, float scale) {
    return CG_MakeExplosion(origin, dir, cgi_LoadModel("models/weaphits/explosion.md3"), 6, cgi_LoadShader(shader),
                            msec, scale, 0);
}

// Accepts null, so the result of FX_ModelExplosion can be passed on without a test.
void FX_ExplosionLight(localEntity *le, float intensity, float r, float g, float b, bool flag) {
    if (!le)
        return;
    if (flag)
        le->ref.renderFlags |= 0x40;
    le->light = intensity;
    VectorSet(le->lightColor, r, g, b);
}

// True means only that the distance is finite, not that anything moved: equal points give true
// with length 0 and a zero dir. On false the length is 0 and dir holds the raw difference, not to
// be used.
bool FX_MovedSince(const vec3_t now, const vec3_t then, vec3_t dir, float *length) {
    VectorSubtract(now, then, dir);
    const float L = VectorLength(dir);
    *length = 0;
    if (!std::isfinite(L))
        return false;
    *length = L;
    if (L > 0)
        VectorScale(dir, 1 / L, dir);
    return true;
}
