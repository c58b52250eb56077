// The projectile weapons: each fire routine spawns missiles that the missile runner
// (g_missile.cpp) moves and lands. The grenades burst on timers, the quantum seeker steers toward
// a target it finds ahead, the dreadnought crawler hops along surfaces and from enemy to enemy,
// and the robot rocket homes on its shooter's enemy while that enemy faces it.
#include "game/g_projectiles.h"
#include "game/g_callbacks.h"
#include "game/g_missile.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

// Turns a fire call into a missile entity and steers the kinds that think in flight. A row of
// constants goes through one launcher, which fills in the fields all missiles share, and the
// caller then adds what is special to its weapon. The fire routines read the shared muzzle point
// and directions, so these must be set for the shooter first. Seeker and rocket steer by
// restarting their trajectory from the current position, while the crawler has no velocity and
// jumps from point to point in its think.
enum {
    THINK_RELEASE = 20, THINK_GRENADE = 78, THINK_SHRAPNEL = 79, THINK_SEEKER = 98, THINK_CRAWLER = 99,
    THINK_BOT_ROCKET = 105, DIE_BOT_ROCKET = 9,
};
enum { SVF_MISSILE_DRAWN = 0x80, TEAM_KRALVAN = 4, TEAM_CREW = 1 };
enum { MOD_GRENADE = 9, MOD_CRAWLER = 13 };
// Used at launch and at each turn, so the seeker keeps its speed when it changes heading.
constexpr float SEEKER_SPEED = 500;

// Reads 0 when the setting does not exist. The value is not clamped, so a caller that indexes a
// table with it must limit it first.
int Skill() { return g_spskill ? g_spskill->integer : 0; }
// Both ends are included: the masked value runs from 0 to 32767, so the result can be exactly 1.
float Rand01() { return float(rand() & 0x7fff) / 32767.0f; }
bool IsPlayer(const gentity *e) { return e == &gameEntities[0]; }
// A non-null result does not mean something that can be hurt; callers still test takedamage.
gentity *TraceEntity(const traceResult_t &tr) {
    return tr.entityNum >= 0 && tr.entityNum < ENTITYNUM_NONE ? &gameEntities[tr.entityNum] : nullptr;
}
// A velocity as it travels: each component cut to a whole number toward zero.
void WholeVelocity(const vec3_t v, vec3_t out) {
    for (int i = 0; i < 3; i++)
        out[i] = std::trunc(v[i]);
}

// Rows are filled in by position, so a field inserted in the middle shifts the values of every row
// after it.
struct projectile_t {
    const char *classname;
    int trType;
    float box;             // half size on each axis; 0 a point
    int lifetime;          // ms to the think
    int think;
    int dmg, splashDamage, splashRadius, mod, splashMod;
    int svFlags;
};

// Stamps the shooter's current weapon on the missile, which callers override where the shot
// belongs to another weapon. It does not link the missile into the world; a caller that needs that
// does it after setting box and contents.
gentity *Launch(gentity *shooter, const projectile_t &p, const vec3_t start, const vec3_t velocity) {
    gentity *m = G_Spawn();
    m->classname = const_cast<char *>(p.classname);
    m->state.eType = ET_MISSILE;
    m->state.weapon = shooter->state.weapon;
    m->owner = shooter;
    m->svFlags |= p.svFlags;
    m->clipmask = MASK_SHOT;
    VectorSet(m->mins, -p.box, -p.box, -p.box);
    VectorSet(m->maxs, p.box, p.box, p.box);
    m->dmg = p.dmg;
    m->damageFlags = 0;
    m->splashDamage = p.splashDamage;
    m->splashRadius = p.splashRadius;
    m->meansOfDeath = p.mod;
    m->splashMeansOfDeath = p.splashMod;
    m->thinkFunc = p.think;
    m->thinkTime = level.time + p.lifetime;
    m->state.pos.trType = p.trType;
    m->state.pos.trTime = level.time;
    VectorCopy(start, m->state.pos.trBase);
    WholeVelocity(velocity, m->state.pos.trDelta);
    VectorCopy(start, m->currentOrigin);
    return m;
}

void Alerts(gentity *owner, const vec3_t at) {
    // Alerts are raised for the player's shots alone; a missile whose owner has been cleared also
    // ends here.
    if (!IsPlayer(owner))
        return;
    NPC_PostSoundAlert(owner, at, 256, 2);
    NPC_PostSightAlert(owner, at, 512, 2);
}

// The muzzle point, moved back to the eye's side of any wall the given box would cross.
void ClippedMuzzle(gentity *shooter, float lo, float hi, float z, vec3_t out) {
    const vec3_t mins = { lo, lo, -z }, maxs = { hi, hi, z };
    VectorCopy(fireMuzzle, out);
    G_TraceMuzzleFromEye(shooter, out, mins, maxs);
}

} // namespace

// ---- spawners with explicit arguments

gentity *G_LaunchWeapon4Projectile(gentity *shooter, const vec3_t start, const vec3_t dir, int guard) {
    const bool npc = shooter->state.number != 0;
    static const int npcDamage[] = { 3, 7, 9 };
    const int skill = Skill();
    // Built anew for each shot because the damage depends on the shooter: 10 for the player, and
    // 3, 7 or 9 for others, with skill held within 0 to 2. Others also fire at half the player's
    // speed.
    const projectile_t p = { "kral_proj", TRJ_STRAIGHT, 0, 10000, THINK_RELEASE,
                             npc ? npcDamage[skill < 0 ? 0 : skill > 2 ? 2 : skill] : 10, 0, 0, 6, 0, 0 };
    vec3_t velocity;
    VectorScale(dir, npc ? 750.0f : 1500.0f, velocity);
    gentity *m = Launch(shooter, p, start, velocity);
    m->state.weapon = guard ? WP_SKULVANE_GUARD_GUN : WP_KRALVAN_RIFLE;
    m->count = npc ? 1 : 0;
    return m;
}

gentity *G_LaunchKralvanGrenade(gentity *shooter, const vec3_t start, const vec3_t dir) {
    static const projectile_t p = { "kral_grenade", TRJ_FALL, 1, 9000, THINK_RELEASE, 60, 60, 80, 9, 10, 0 };
    vec3_t velocity;
    for (int i = 0; i < 3; i++)
        velocity[i] = dir[i] * (900 + 100 * Rand01());
    velocity[2] += 140;
    gentity *m = Launch(shooter, p, start, velocity);
    m->state.weapon = WP_KRALVAN_RIFLE;
    m->altFire = 1;
    VectorCopy(start, m->pos1);
    return m;
}

gentity *G_LaunchVelquorProjectile(gentity *shooter, const vec3_t start, const vec3_t dir, int size) {
    // One number scales the whole shot. Size 4 gives a half size of 8, 48 damage and speed 1200;
    // size 2 gives 4, 24 and 1100.
    const projectile_t p = { "velquor_projectile", TRJ_STRAIGHT, 2.0f * size, 10000, THINK_RELEASE, 12 * size, 0, 0,
                             7, 0, SVF_MISSILE_DRAWN };
    vec3_t velocity;
    VectorScale(dir, 1000.0f + 50.0f * size, velocity);
    gentity *m = Launch(shooter, p, start, velocity);
    m->count = size;
    VectorCopy(start, m->pos1);
    VectorCopy(start, m->pos2);
    return m;
}

gentity *G_LaunchQuantumProjectile(gentity *shooter, const vec3_t start, const vec3_t dir) {
    static const projectile_t p = { "quantum_projectile", TRJ_STRAIGHT, 3, 6000, THINK_RELEASE, 100, 64, 128, 11, 12,
                                    SVF_MISSILE_DRAWN };
    vec3_t velocity;
    VectorScale(dir, 900, velocity);
    gentity *m = Launch(shooter, p, start, velocity);
    VectorCopy(start, m->pos1);
    return m;
}

gentity *G_LaunchQuantumSeeker(gentity *shooter, const vec3_t start, const vec3_t dir) {
    // The 100 ms is the delay to the first steering think, not a lifetime.
    static const projectile_t p = { "quantum_alt_projectile", TRJ_STRAIGHT, 3, 100, THINK_SEEKER, 125, 100, 128, 11,
                                    12, SVF_MISSILE_DRAWN };
    vec3_t velocity;
    VectorScale(dir, SEEKER_SPEED, velocity);
    gentity *m = Launch(shooter, p, start, velocity);
    // Health serves as a count of thinks. The first comes at 100 ms and the rest 200 ms apart, so
    // without a lost enemy the fiftieth releases the seeker after 9.9 seconds.
    m->health = 50;
    VectorCopy(dir, m->movedir);
    m->altFire = 1;
    return m;
}

// ---- fire routines

void G_FireWeapon4(gentity *shooter, int alt, int guard) {
    // A guard has no grenade, so its alternate fire falls through to the ordinary shot.
    if (alt && !guard) {
        G_LaunchKralvanGrenade(shooter, fireMuzzle, fireForward);
        return;
    }
    vec3_t start;
    VectorCopy(fireMuzzle, start);
    if (IsPlayer(shooter)) {
        VectorMA(start, -20, fireForward, start);
        VectorMA(start, 1, fireRight, start);
        VectorMA(start, -4, fireUp, start);
    }
    vec3_t angles, dir;
    VectorToAngles(fireForward, angles);
    float spread = 0.5f;
    if (shooter->client && shooter->NPC && shooter->client->playerTeam == TEAM_KRALVAN)
        spread = float(shooter->NPC->aim) * 0.5f + 0.5f;
    angles[0] += (Rand01() - 0.5f) * 2 * spread;
    angles[1] += (Rand01() - 0.5f) * 2 * spread;
    AngleVectors(angles, dir, nullptr, nullptr);
    // Yields 1 or 3: the shift and mask leave 0 or 2. The same amount goes right and up, so shots
    // alternate at random between two points on a diagonal.
    const float w = float(((rand() >> 13) & 2) + 1);
    VectorMA(start, w, fireRight, start);
    VectorMA(start, w, fireUp, start);
    G_LaunchWeapon4Projectile(shooter, start, dir, guard);
}

void G_FireVelquorSpread(gentity *shooter) {
    vec3_t angles, dir;
    VectorToAngles(fireForward, angles);
    G_LaunchVelquorProjectile(shooter, fireMuzzle, fireForward, 4);
    for (float turn : { 5.0f, -5.0f }) {
        // The side shots turn 5 degrees in yaw and keep the pitch of the larger middle one.
        const vec3_t side = { angles[0], angles[1] + turn, angles[2] };
        AngleVectors(side, dir, nullptr, nullptr);
        G_LaunchVelquorProjectile(shooter, fireMuzzle, dir, 2);
    }
}

void G_FireGrenade(gentity *shooter, int alt) {
    vec3_t start, velocity;
    if (alt) {
        // The alternate grenade flies as a point, sticks where it lands and bursts into shrapnel 3
        // seconds after launch. The ordinary one below has a small box, bounces and has a 6 second
        // timer.
        static const projectile_t p = { "grenade_alt_projectile", TRJ_FALL, 0, 3000, THINK_SHRAPNEL, 100, 90, 128, 9,
                                        0, SVF_MISSILE_DRAWN };
        ClippedMuzzle(shooter, 0, 0, 0, start);
        VectorScale(fireForward, 1600, velocity);
        gentity *m = Launch(shooter, p, start, velocity);
        m->state.eFlags |= MISSILE_STICK;
        m->altFire = 1;
        m->activeFlag = 1;
        VectorCopy(start, m->pos2);
        return;
    }
    static const projectile_t p = { "grenade_projectile", TRJ_FALL, 2, 6000, THINK_GRENADE, 100, 90, 128, 9, 0,
                                    SVF_MISSILE_DRAWN };
    ClippedMuzzle(shooter, -2, 2, 2, start);
    VectorScale(fireForward, 900, velocity);
    // Lift is added along the world's up axis after scaling, so the arc is the same size whatever
    // the aim.
    velocity[2] += 120;
    gentity *m = Launch(shooter, p, start, velocity);
    m->state.eFlags |= MISSILE_HALF_BOUNCE;
    VectorCopy(start, m->pos2);
}

void G_LaunchQuaxilProjectile(gentity *shooter) {
    static const projectile_t p = { "quaxil_projectile", TRJ_STRAIGHT, 2, 4000, THINK_RELEASE, 40, 0, 0, 8, 0,
                                    SVF_MISSILE_DRAWN };
    vec3_t start, dir, velocity;
    ClippedMuzzle(shooter, -2, 2, 2, start);
    VectorCopy(fireForward, dir);
    VectorNormalize(dir);
    VectorScale(dir, 1500, velocity);
    gentity *m = Launch(shooter, p, start, velocity);
    m->state.eFlags |= MISSILE_BOUNCE;
    // Gives 3 to 5 bounces: the largest random value, 32767, divided by 10923 is still 2 in whole
    // numbers.
    m->bounceCount = 3 + (rand() & 0x7fff) / 10923;
    m->altFire = 1;
}

void G_FireQuantum(gentity *shooter, int alt) {
    if (alt)
        G_LaunchQuantumSeeker(shooter, fireMuzzle, fireForward);
    else
        G_LaunchQuantumProjectile(shooter, fireMuzzle, fireForward);
}

void G_LaunchDreadnoughtCrawler(gentity *shooter) {
    static const projectile_t p = { "dn_projectile", TRJ_STRAIGHT, 0, 200, THINK_CRAWLER, 60, 0, 0, MOD_CRAWLER, 0,
                                    SVF_MISSILE_DRAWN };
    vec3_t start;
    // The box matches the one the crawler traces with, so it starts where that box fits.
    ClippedMuzzle(shooter, -12, 12, 1, start);
    const vec3_t still = { 0, 0, 0 };
    gentity *m = Launch(shooter, p, start, still);
    // Each think takes one off, and the think that reaches zero ends the crawler, which leaves at
    // most four moves or hops between enemies.
    m->count = 5;
    VectorCopy(fireForward, m->movedir);
    m->stateTime = level.time;
    VectorCopy(start, m->state.origin);
    VectorCopy(start, m->pos1);
    VectorCopy(start, m->pos2);
    m->altFire = 1;
    // The first step happens in the same frame as the shot. The think reads its start from
    // state.origin, so that and movedir must be set before; it may also release the missile, so m
    // is not used afterwards.
    G_DreadnoughtCrawlerThink(m);
}

namespace {
// The straight shots whose only difference is their row.
void FireStraight(gentity *shooter, const projectile_t &p, const vec3_t start, float speed, bool normalise,
                  float lift = 0) {
    vec3_t dir, velocity;
    VectorCopy(fireForward, dir);
    // Without normalising, the length of fireForward scales the speed.
    if (normalise)
        VectorNormalize(dir);
    VectorScale(dir, speed, velocity);
    velocity[2] += lift;
    Launch(shooter, p, start, velocity);
}
} // namespace

void G_FireOmbrixWeapon(gentity *shooter) {
    static const projectile_t p = { "ombrix_projectile", TRJ_STRAIGHT, 2, 10000, THINK_RELEASE, 10, 0, 0, 19, 0,
                                    SVF_MISSILE_DRAWN };
    FireStraight(shooter, p, fireMuzzle, 500, true);
}

void G_FireBotWelder(gentity *shooter) {
    static const int damage[] = { 4, 8, 10 };
    static const float speed[] = { 500, 650, 800 };
    const int skill = Skill();
    // Skill 0 and 1 have rows of their own and every other value takes the hardest, unlike the
    // weapon 4 shot, where a negative skill takes the easiest.
    const int row = skill == 0 ? 0 : skill == 1 ? 1 : 2;
    const projectile_t p = { "bot_projectile", TRJ_STRAIGHT, 0, 10000, THINK_RELEASE, damage[row], 0, 0, 19, 0,
                             SVF_MISSILE_DRAWN };
    vec3_t dir, velocity;
    VectorCopy(fireForward, dir);
    VectorNormalize(dir);
    VectorScale(dir, speed[row], velocity);
    gentity *m = Launch(shooter, p, fireMuzzle, velocity);
    VectorCopy(fireMuzzle, m->pos1);
}

void G_LaunchBotRocket(gentity *shooter) {
    static const projectile_t p = { "bot_rocket", TRJ_STRAIGHT, 4, 200, THINK_BOT_ROCKET, 10, 8, 64, 17, 18,
                                    SVF_MISSILE_DRAWN };
    vec3_t start, velocity;
    // Starts from the robot's origin, not from the muzzle point.
    VectorMA(shooter->currentOrigin, 6, fireForward, start);
    VectorMA(start, 2, fireUp, start);
    VectorScale(fireForward, 250, velocity);
    gentity *m = Launch(shooter, p, start, velocity);
    // The rocket can be shot down, which takes health, damageable state, solid contents and a die
    // function together. Linking it below puts it where traces can find it.
    m->health = 10;
    m->takedamage = 1;
    m->contents = CONTENTS_SOLID;
    m->dieFunc = DIE_BOT_ROCKET;
    VectorCopy(fireForward, m->movedir);
    VectorCopy(start, m->pos1);
    gameImports.LinkIntoWorld(m);
}

void G_FireForgeProjectile(gentity *shooter) {
    static const projectile_t p = { "forge_projectile", TRJ_STRAIGHT, 2, 10000, THINK_RELEASE, 10, 8, 64, 19, 20,
                                    SVF_MISSILE_DRAWN };
    FireStraight(shooter, p, fireMuzzle, 750, false);
}

void G_FirePsychicProjectile(gentity *shooter) {
    static const projectile_t p = { "psychic_projectile", TRJ_STRAIGHT, 2, 10000, THINK_RELEASE, 12, 5, 32, 19, 20,
                                    SVF_MISSILE_DRAWN };
    FireStraight(shooter, p, fireMuzzle, 800, false);
}

void G_FireParasiteAcid(gentity *shooter) {
    static const projectile_t p = { "acid_projectile", TRJ_FALL, 0, 10000, THINK_RELEASE, 6, 4, 72, 21, 22,
                                    SVF_MISSILE_DRAWN };
    FireStraight(shooter, p, fireMuzzle, 500, false, 200);
}

void G_FireVelquorAttack(gentity *shooter) {
    static const projectile_t p = { "velquor_alien_proj", TRJ_STRAIGHT, 4, 10000, THINK_RELEASE, 5, 0, 0, 7, 0,
                                    SVF_MISSILE_DRAWN };
    vec3_t start;
    VectorCopy(fireMuzzle, start);
    start[2] += 24;
    FireStraight(shooter, p, start, 450, true);
}

void G_FirePaladin(gentity *shooter) {
    // Not static, since the damage follows the current skill: 4, 8, 12 and so on. A static row
    // would keep the skill of the first shot.
    const projectile_t p = { "paladin_proj", TRJ_STRAIGHT, 0, 10000, THINK_RELEASE, Skill() * 4 + 4, 0, 0, 6, 0, 0 };
    FireStraight(shooter, p, fireMuzzle, 700, false);
}

// ---- the grenades' bursts

void G_GrenadeExplode(gentity *self) {
    // No entity is named to be ignored, so the shooter is not exempted from the blast. The damage
    // uses the true position; the raised one is for the effect.
    G_DamageInRadius(self->currentOrigin, self->owner, nullptr, 90, 128, MOD_GRENADE);
    vec3_t at;
    VectorCopy(self->currentOrigin, at);
    at[2] += 8;
    gentity *te = G_SpawnEventEntity(at, EV_GRENADE_EXPLODE);
    VectorSet(te->state.origin2, 0, 0, 1);
    G_ReleaseEntity(self);
}

// Unlike the plain grenade's burst, self is still valid on return. pos1 must already hold the
// direction the fragments spread around.
void G_ShrapnelExplode(gentity *self) {
    // Gives 6 to 8 fragments, or 9 in the single case where the random number is exactly 1.
    const int fragments = int(Rand01() * 3 + 6);
    gentity *burst = G_SpawnEventEntity(self->currentOrigin, EV_GRENADE_SHRAPNEL_EXPLODE);
    VectorCopy(self->pos1, burst->pos1);
    Alerts(self->owner, self->currentOrigin);
    G_DamageInRadius(self->currentOrigin, self->owner, nullptr, 90, 128, MOD_GRENADE);
    for (int i = 0; i < fragments; i++) {
        vec3_t dir, end;
        for (int k = 0; k < 3; k++)
            dir[k] = self->pos1[k] + (Rand01() - 0.5f) * 2 * 0.75f;
        VectorNormalize(dir);
        VectorMA(self->state.pos.trBase, 4096, dir, end);
        traceResult_t tr;
        // These traces do no damage; they find the end point and surface normal each fragment's
        // event carries. The harm was done by the radius damage above.
        gameImports.TraceMove(&tr, self->state.pos.trBase, nullptr, nullptr, end, 0, MASK_SHOT);
        gentity *te = G_SpawnEventEntity(self->state.pos.trBase, EV_GRENADE_SHRAPNEL);
        VectorCopy(tr.endpos, te->state.origin2);
        VectorCopy(tr.plane.normal, te->pos1);
    }
    // Swapping the think for the release keeps the burst from running again.
    self->thinkFunc = THINK_RELEASE;
    self->thinkTime = level.time + 100;
}

// ---- the quantum seeker

namespace {
// Looks along a thin line from the seeker to probe and takes the first thing hit if it is a living
// client. On success the seeker is already turned straight toward it.
bool SeekerAcquire(gentity *self, const vec3_t probe) {
    traceResult_t tr;
    gameImports.TraceMove(&tr, self->currentOrigin, nullptr, nullptr, probe, self->state.number, MASK_SHOT);
    gentity *target = TraceEntity(tr);
    if (!target || !target->takedamage || !target->client || target->health <= 0)
        return false;
    NPC_AssignEnemy(self, target);
    // The assignment can be refused, for instance for a target flagged as not to be targeted, so
    // the result is checked before the seeker turns.
    if (self->enemy != target)
        return false;
    VectorSubtract(target->currentOrigin, self->currentOrigin, self->movedir);
    VectorNormalize(self->movedir);
    vec3_t velocity;
    VectorScale(self->movedir, SEEKER_SPEED, velocity);
    WholeVelocity(velocity, self->state.pos.trDelta);
    // Base and time restart with the new velocity. Otherwise the new velocity would be applied to
    // the whole flight since launch and the missile would jump.
    VectorCopy(self->currentOrigin, self->state.pos.trBase);
    self->state.pos.trTime = level.time;
    self->thinkTime = level.time + 200;
    return true;
}
} // namespace

void G_QuantumSeekerThink(gentity *self) {
    if (--self->health <= 0) {
        G_ReleaseEntity(self);
        return;
    }
    const vec3_t upward = { 0, 0, 1 };
    vec3_t side;
    if (gentity *enemy = self->enemy) {
        if (!enemy->isUsed || enemy->health <= 0) {
            self->enemy = nullptr;
            // Losing an enemy costs five thinks of life and a second of straight flight before the
            // search resumes. A count that falls to zero here is acted on at the next think.
            self->health -= 5;
            self->thinkTime = level.time + 1000;
            return;
        }
        vec3_t d, next;
        VectorSubtract(enemy->currentOrigin, self->currentOrigin, d);
        VectorNormalize(d);
        const float c = DotProduct(d, self->movedir);
        // The enemy is behind, so the seeker swings about 45 degrees to the side it is on. Heading
        // (1,0,0) gives side (0,-1,0); an enemy toward (-0.6,0.8,0) lies on the other side, so s
        // is -1 and the new heading is (0.71,0.71,0).
        if (c < 0) {
            CrossProduct(self->movedir, upward, side);
            const float s = DotProduct(d, side) > 0 ? 1.0f : -1.0f;
            next[0] = self->movedir[0] + s * side[0];
            next[1] = self->movedir[1] + s * side[1];
            next[2] = (d[2] + self->movedir[2]) * 0.5f;
            VectorNormalize(next);
        } else if (c < 0.7f) {
            VectorAdd(d, self->movedir, next);
            VectorNormalize(next);
        } else {
            VectorCopy(d, next);
        }
        VectorCopy(next, self->movedir);
        vec3_t velocity;
        VectorScale(next, SEEKER_SPEED, velocity);
        WholeVelocity(velocity, self->state.pos.trDelta);
        VectorCopy(self->currentOrigin, self->state.pos.trBase);
        self->state.pos.trTime = level.time;
    } else {
        CrossProduct(self->movedir, upward, side);
        vec3_t probe;
        VectorMA(self->currentOrigin, 1024, self->movedir, probe);
        if (!SeekerAcquire(self, probe)) {
            VectorMA(probe, 102.4f, side, probe);
            if (!SeekerAcquire(self, probe)) {
                // Steps back across the centre line: the probes lie at 0, then 102.4 to one side,
                // then 102.4 to the other. At 1024 units ahead that is under 6 degrees each way.
                VectorMA(probe, -204.8f, side, probe);
                SeekerAcquire(self, probe);
            }
        }
    }
    self->thinkTime = level.time + 200;
}

// ---- the dreadnought crawler

namespace {

bool crawlerRerun;   // the reflection re-runs the think once, never deeper

const vec3_t crawlerMins = { -12, -12, -1 }, crawlerMaxs = { 12, 12, 1 };

void Jitter(vec3_t v) {
    v[0] += (Rand01() - 0.5f) * 2 * 24;
    v[1] += (Rand01() - 0.5f) * 2 * 24;
    v[2] += (Rand01() - 0.5f) * 2 * 12;
}

// Spared means the crawler does not latch on. A spared client directly ahead still takes half
// damage; one met by a side probe takes none.
bool SparedByCrawler(const gentity *target) {
    return target->client && (target->client->playerTeam == TEAM_CREW || target->client->noclip);
}

// Working state of one think. Each path through it ends in a move, a zap or the end test, and
// these set the next think or release the crawler. saved keeps the end of the forward trace,
// because the side probes overwrite tr.
struct crawlerStep_t {
    gentity *self;
    vec3_t start, saved;
    traceResult_t tr;

    void Trace(const vec3_t end) {
        // After a zap the crawler sits at its enemy's origin, so the trace must pass through that
        // enemy to get away from it. Before the first zap it passes through the shooter instead.
        const gentity *pass = self->enemy ? self->enemy : self->owner ? self->owner : self;
        gameImports.TraceMove(&tr, start, crawlerMins, crawlerMaxs, end, pass->state.number, MASK_SHOT);
    }
    void Damage(gentity *target, int amount) {
        G_ApplyDamage(target, self, self->owner, fireForward, tr.endpos, amount, 0, MOD_CRAWLER);
    }
    void Move() {
        self->enemy = nullptr;
        // origin2 takes the old position before origin is overwritten, so the pair holds both ends
        // of the step. The move goes to the end of the forward trace, even when a side probe ended
        // the step.
        VectorCopy(self->state.origin, self->state.origin2);
        VectorCopy(saved, self->state.origin);
        gameImports.LinkIntoWorld(self);
        self->thinkTime = level.time + 100;
    }
    void Zap(gentity *target) {
        // The enemy set here is the one the next think's trace passes through.
        NPC_AssignEnemy(self, target);
        VectorCopy(self->state.origin, self->state.origin2);
        VectorCopy(target->currentOrigin, self->state.origin);
        gameImports.LinkIntoWorld(self);
        VectorNormalize(self->movedir);
        self->thinkTime = level.time + 100;
        Damage(target, self->dmg);
    }
    // Works on the caller's end point in place. From a forward end of (128,0,0) with heading
    // (1,0,0), the first probe aims at (128,-128,0) and the second, 256 back the other way, at
    // (128,128,0), before jitter. Both start from the crawler's own position.
    void Probes(vec3_t end) {
        const float *m = self->movedir;
        vec3_t turn = { m[1], -m[0], m[2] };
        VectorMA(end, 128, turn, end);
        Jitter(end);
        Trace(end);
        gentity *target = TraceEntity(tr);
        if (target && target->takedamage && target->health > 0) {
            if (target->client) {
                if (SparedByCrawler(target))
                    Move();
                else
                    Zap(target);
                return;
            }
            // A damageable thing without a client does not end the search; the second side is
            // still probed.
            Damage(target, self->dmg);
        }
        VectorSet(turn, -m[1], m[0], -m[2]);
        VectorMA(end, 256, turn, end);
        Jitter(end);
        Trace(end);
        target = TraceEntity(tr);
        if (target && target->takedamage && target->health > 0) {
            if (!target->client) {
                Damage(target, self->dmg);
                Move();
            } else if (SparedByCrawler(target)) {
                Move();
            } else {
                Zap(target);
            }
            return;
        }
        Move();
    }
    void EndTest() {
        const float c = DotProduct(self->movedir, tr.plane.normal);
        const bool noImpact = tr.surfaceFlags & SURF_NOIMPACT;
        // Ends the crawler on a steep hit, when its count is spent, or when the dot product is
        // exactly 0, as it is for a trace that met no plane. A surface marked for no impact ends
        // it without the miss event.
        if (c < -0.6f || c == 0 || noImpact || self->count < 1) {
            if (!noImpact) {
                gentity *te = G_SpawnEventEntity(tr.endpos, EV_DREADNOUGHT_MISS);
                VectorCopy(start, te->state.origin2);
                te->state.eventParm = Vec3_ToNormalIndex(tr.plane.normal);
            }
            G_ReleaseEntity(self);
            return;
        }
        // The factor 1.25 lies between sliding along the surface, 1, and a full mirror bounce, 2.
        // Heading (0.87,0,-0.5) onto a floor has c of -0.5 and becomes (0.87,0,0.125) before
        // normalising, leaving at a shallow angle.
        VectorMA(self->movedir, c * -1.25f, tr.plane.normal, self->movedir);
        VectorNormalize(self->movedir);
        self->thinkTime = level.time + 100;
        // The rerun starts from the same origin with the new heading and spends another count. It
        // may release self, so nothing touches self after it.
        if (!crawlerRerun) {
            crawlerRerun = true;
            G_DreadnoughtCrawlerThink(self);
            crawlerRerun = false;
        }
    }
};

} // namespace

void G_DreadnoughtCrawlerThink(gentity *self) {
    crawlerStep_t step{};
    step.self = self;
    VectorCopy(self->state.origin, step.start);
    // Taken off first, so the tests below see what remains after this step.
    self->count--;
    vec3_t end;
    VectorMA(step.start, 128, self->movedir, end);
    Jitter(end);
    gameImports.UnlinkFromWorld(self);
    step.Trace(end);
    // Must be saved before the probes run, since they trace into the same result.
    VectorCopy(step.tr.endpos, step.saved);
    gentity *target = TraceEntity(step.tr);
    if (target && target->takedamage) {
        if (target->health <= 0) {
            // Less than 2 percent of the way, about 2.5 units of a 128 unit step, counts as being
            // blocked on the spot.
            if (step.tr.fraction < 0.02f)
                step.EndTest();
            else if (self->count > 0)
                step.Probes(end);
            else
                step.EndTest();
        } else if (self->count <= 0) {
            step.EndTest();
        } else if (!target->client) {
            step.Damage(target, self->dmg);
            step.Probes(end);
        } else if (SparedByCrawler(target)) {
            step.Damage(target, self->dmg / 2);
            step.Move();
        } else {
            step.Zap(target);
        }
        return;
    }
    if (step.tr.fraction < 0.02f || self->count <= 0) {
        // Comes before the end test, which may release self and with it the owner needed here.
        Alerts(self->owner, step.tr.endpos);
        step.EndTest();
        return;
    }
    step.Probes(end);
}

// ---- the robot rocket

void G_BotRocketThink(gentity *self) {
    gentity *owner = self->owner;
    gentity *enemy = owner ? owner->enemy : nullptr;
    // With no enemy, or once the owner has been cleared below, the rocket keeps its course and
    // just checks again.
    if (!enemy) {
        self->thinkTime = level.time + 100;
        return;
    }
    if (!enemy->isUsed || enemy->health <= 0) {
        // Its target gone, it flies on straight with nobody steering it.
        self->owner = nullptr;
        self->thinkTime = level.time + 1000;
        return;
    }
    vec3_t facing;
    AngleVectors(enemy->client ? enemy->client->ps.viewangles : enemy->currentAngles, facing, nullptr, nullptr);
    const bool eager = self->spawnflags & 2;
    // Steers while the enemy's view points within 60 degrees of straight back along the rocket's
    // heading. Spawn flag 2 lifts that condition. When it does not steer, the trajectory is left
    // untouched.
    if (DotProduct(facing, self->movedir) < -0.5f || eager) {
        const int skill = Skill();
        vec3_t d, next;
        VectorCopy(enemy->currentOrigin, d);
        d[2] += 22;
        VectorSubtract(d, self->currentOrigin, d);
        VectorNormalize(d);
        // Turns gently by adding a fraction of the direction to the target: 0.05 per skill step,
        // starting at skill 0. At skill 2 that is 0.15, about 8.5 degrees per think for a target
        // at right angles.
        VectorMA(self->movedir, eager ? 0.2f : float(skill + 1) * 0.05f, d, next);
        for (int i = 0; i < 3; i++)
            next[i] += (Rand01() - 0.5f) * 2 * 0.009f * float((skill + 1) * (skill + 1));
        VectorNormalize(next);
        vec3_t velocity;
        // Gives 250, 325 and 400 for skills 0 to 2; the flagged rocket flies at 400 on every
        // skill.
        VectorScale(next, eager ? 400.0f : 250.0f + 75.0f * float(skill), velocity);
        WholeVelocity(velocity, self->state.pos.trDelta);
        VectorCopy(next, self->movedir);
        VectorCopy(self->currentOrigin, self->state.pos.trBase);
        self->state.pos.trTime = level.time;
    }
    self->thinkTime = level.time + 100;
}

void G_BotRocketDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {
    gentity *te = G_SpawnEventEntity(self->currentOrigin, EV_BOT_ROCKET_EXPLODE);
    // One unit ahead along the heading, so the event carries a direction as well as a place.
    VectorAdd(self->currentOrigin, self->movedir, te->state.origin2);
    // Replacing the think also ends the homing; the rocket is released 100 ms later, not here.
    self->thinkFunc = THINK_RELEASE;
    self->thinkTime = level.time + 100;
}
