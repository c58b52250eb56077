// Weapon fire: the dispatcher with its aim and muzzle point, the instant-hit weapons, the shield
// adaptation of the adaptive aliens, and the vector helpers the player modules share.
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "bg/bg_trajectory.h"
#include "game/g_callbacks.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The aim axes and muzzle of the shot being handled, shared by the weapon functions here.
// G_FireHeldWeapon sets them anew for each shot. Some shots move fireMuzzle as they go, so its
// value must not be relied on once a shot has been handled.
vec3_t fireForward, fireRight, fireUp, fireMuzzle;

namespace {

// Set while the dispatcher runs: only then do the fire vectors belong to the shot being handled.
bool firing;

// Falls back to 0 when the skill variable has not been registered.
int Skill() { return g_spskill ? g_spskill->integer : 0; }
// Masking to 15 bits keeps the range the same whatever the library's RAND_MAX; both 0 and 1 can
// come out.
float Rand01() { return float(rand() & 0x7fff) / 32767.0f; }
bool IsPlayer(const gentity *e) { return e == &gameEntities[0]; }

// The entity a trace ended on, or null for none.
gentity *TraceEntity(const traceResult_t &tr) {
    // The upper bound lets numbers from ENTITYNUM_MAX_NORMAL up to just below ENTITYNUM_NONE
    // through, so a result may be something other than an ordinary entity. Callers test
    // TakesDamage, which also accepts null, before harming it.
    return tr.entityNum >= 0 && tr.entityNum < ENTITYNUM_NONE ? &gameEntities[tr.entityNum] : nullptr;
}
bool TakesDamage(const gentity *e) { return e && e->takedamage; }

// A box of 0 traces a thin line by passing null bounds; otherwise the box reaches that far to each
// side, so 6 sweeps a cube 12 units wide. The shooter is left out of the trace.
void Trace(traceResult_t &tr, gentity *shooter, const vec3_t start, const vec3_t end, float box = 0) {
    const vec3_t mins = { -box, -box, -box }, maxs = { box, box, box };
    gameImports.TraceMove(&tr, start, box ? mins : nullptr, box ? maxs : nullptr, end, shooter->state.number,
                          MASK_SHOT);
}

// An impact or shot event at the trace end with the fields every weapon event carries.
gentity *ShotEvent(gentity *shooter, const traceResult_t &tr, int event, const vec3_t beamStart) {
    gentity *te = G_SpawnEventEntity(tr.endpos, event);
    VectorCopy(beamStart, te->state.origin2);
    // The surface normal is packed into a single index so that it fits the event's one parameter.
    te->state.eventParm = Vec3_ToNormalIndex(tr.plane.normal);
    te->state.weapon = shooter->state.weapon;
    return te;
}

void Alerts(gentity *shooter, const vec3_t at, int soundLevel, float soundRadius, int sightLevel, float sightRadius) {
    // A sound level of 0 posts no sound alert, while the sight alert is posted in either case.
    if (soundLevel)
        NPC_PostSoundAlert(shooter, at, soundRadius, soundLevel);
    NPC_PostSightAlert(shooter, at, sightRadius, sightLevel);
}

// A direction with its upward part raised to a floor, made unit length.
void LiftedDirection(const vec3_t dir, float minZ, vec3_t out) {
    VectorCopy(dir, out);
    // With a floor of 0.2, a level (1, 0, 0) becomes (1, 0, 0.2) and, at unit length, about (0.98,
    // 0, 0.196). A direction already steeper than the floor is only normalized.
    if (out[2] < minZ)
        out[2] = minZ;
    VectorNormalize(out);
}

// ---- the instant-shot family (weapons 2, 3, 10 and 30)

struct instantShot_t {
    bool playerEye;        // the player aims from the eye unless in third person
    float range;
    int shotEvent, hitEvent, missEvent;
    // Selects the hit counter in G_CheckShieldAdaptation; with -1 the shot is never stopped by an
    // adapted shield.
    int shieldIndex;       // -1 none
    int alerts;            // 0 none, 1 the player's on a miss, 2 the player's on every shot, 3 alternate miss
    bool countHit;
    int damage, dflags, mod;
    // Halves the damage when the shooter's clientNum isn't 0, rounding down: 25 becomes 12 and 150
    // becomes 75.
    bool halfForNpcs;
    float minZ;            // lift of the damage direction; 0 none
    // Scales the damage by a random factor from 0.8 to just under 1.2, so 24 becomes 19 to 28 and
    // 60 becomes 48 to 71.
    bool zelkRandom;
};

// Runs one straight shot described by a table of settings: trace, shot event, hit or miss event,
// shield check, alerts, then damage. Weapons of this family differ only in the settings they pass,
// so a change here affects all of them. The shooter must be a client.
void FireInstantShot(gentity *shooter, const instantShot_t &w) {
    vec3_t start, end;
    const bool fromEye = w.playerEye && IsPlayer(shooter) && !cgThirdPerson;
    VectorCopy(fromEye ? shooter->client->eyePoint : fireMuzzle, start);
    // The trace starts 8 units behind the aim point, so a target pressed against the shooter is
    // still met. Range counts from there: 8192 reaches 8184 units ahead of the eye or muzzle.
    VectorMA(start, -8, fireForward, start);
    VectorMA(start, w.range, fireForward, end);
    traceResult_t tr;
    Trace(tr, shooter, start, end);
    gentity *target = TraceEntity(tr);

    gentity *shot = G_SpawnEventEntity(tr.endpos, w.shotEvent);
    // The visible beam starts at the muzzle even when the trace was made from the eye.
    VectorCopy(fireMuzzle, shot->state.origin2);
    int allowed = 1;
    // Surfaces flagged for no impact, such as sky, get the shot event but neither a hit nor a miss
    // event.
    if (!(tr.surfaceFlags & SURF_NOIMPACT)) {
        shot->state.eventParm = Vec3_ToNormalIndex(tr.plane.normal);
        shot->state.weapon = shooter->state.weapon;
        // Only clients give a hit event. A breakable object without a client shows the miss event,
        // yet still takes damage further down.
        if (TakesDamage(target) && target->client) {
            ShotEvent(shooter, tr, w.hitEvent, fireMuzzle);
            shot->state.otherEntityNum = tr.entityNum;
            if (w.shieldIndex >= 0)
                allowed = G_CheckShieldAdaptation(shooter, w.shieldIndex, target, tr.endpos);
            // Counted whether or not the shield then stops the shot. G_CountsAsHit is true only if
            // the shooter has a client, which makes the access below it valid.
            if (w.countHit && G_CountsAsHit(target, shooter))
                shooter->client->ps.persistant[PERS_SHOTS_HIT]++;
        } else {
            ShotEvent(shooter, tr, w.missEvent, fireMuzzle);
            if (w.alerts == 1 && IsPlayer(shooter))
                Alerts(shooter, tr.endpos, 2, 256, 2, 512);
            else if (w.alerts == 3)
                Alerts(shooter, tr.endpos, 0, 0, 1, 256);
        }
    }
    if (w.alerts == 2 && IsPlayer(shooter))
        Alerts(shooter, tr.endpos, 2, 256, 2, 512);
    if (!TakesDamage(target) || !allowed)
        return;
    int damage = w.damage;
    if (w.zelkRandom)
        damage = int(float(damage) * (float(rand() & 0x7fff) * 0.4f / 32768 + 0.8f));
    // Tested after the random scaling, on the already rounded number.
    if (w.halfForNpcs && shooter->client->ps.clientNum != 0)
        damage /= 2;
    vec3_t dir;
    if (w.minZ)
        LiftedDirection(fireForward, w.minZ, dir);
    else
        VectorCopy(fireForward, dir);
    G_ApplyDamage(target, shooter, shooter, dir, tr.endpos, damage, w.dflags, w.mod);
}

void FireCompressionRifle(gentity *shooter, int alt) {
    instantShot_t w = { true, 8192, EV_COMPRESSION_RIFLE, EV_COMPRESSION_RIFLE_HIT, EV_COMPRESSION_RIFLE_MISS, 2, 1,
                        true, 25, 0, 3, true, 0, false };
    // The alternate shot changes only these settings; the hit event, range and shield counter stay
    // shared, so both shots wear toward the same adaptation.
    if (alt) {
        w.shotEvent = EV_COMPRESSION_RIFLE_ALT;
        w.missEvent = EV_COMPRESSION_RIFLE_ALT_MISS;
        w.alerts = 3;
        w.damage = 150;
        w.dflags = DAMAGE_NO_KNOCKBACK;
        w.mod = 4;
    }
    FireInstantShot(shooter, w);
}

void FireArdanoGun(gentity *shooter) {
    // Uses the same damage and mod as the primary compression rifle shot, but its own events and
    // shield counter 10.
    const instantShot_t w = { true, 8192, EV_ARDANO_GUN, EV_ARDANO_GUN_HIT, EV_ARDANO_GUN_MISS, 10, 1, true, 25, 0,
                              3, true, 0, false };
    FireInstantShot(shooter, w);
}

void FireZelk(gentity *shooter, int alt) {
    // Shield index -1 means this weapon is never adapted to. The alternate shot raises the base
    // damage from 24 to 60, and alert mode 2 warns of every player shot, hit or miss.
    const instantShot_t w = { true, float(weaponData[WP_ZELK].range),
                              alt ? EV_ZELK_ALTFIRE : EV_ZELK, alt ? EV_ZELK_ALTFIRE_HIT : EV_ZELK_HIT,
                              alt ? EV_ZELK_ALTFIRE_MISS : EV_ZELK_MISS, -1, 2, true, alt ? 60 : 24, 208, 5, false,
                              0.3f, true };
    FireInstantShot(shooter, w);
}

void FireDesperado(gentity *shooter) {
    // Damage grows with skill: 3 at skill 0, 6 at 1 and 9 at 2. Hits are not counted, and the
    // trace always starts from the muzzle.
    const instantShot_t w = { false, 8192, EV_RIFLE, EV_RIFLE_HIT, EV_RIFLE_MISS, -1, 0, false, Skill() * 3 + 3, 0,
                              3, false, 0, false };
    FireInstantShot(shooter, w);
}

// ---- the other instant weapons

void FireZeltor(gentity *shooter, int alt) {
    vec3_t start, end;
    // The player aims from the eye even in third person, unlike the instant-shot family.
    VectorCopy(IsPlayer(shooter) ? shooter->client->eyePoint : fireMuzzle, start);
    VectorMA(start, -8, fireForward, start);
    VectorMA(start, float(weaponData[WP_ZELTOR].range), fireForward, end);
    traceResult_t tr;
    Trace(tr, shooter, start, end);
    Alerts(shooter, tr.endpos, 2, 256, 2, 512);
    gentity *target = TraceEntity(tr);
    // The shield check runs even when the weapon is out of charge, so such shots also count toward
    // adaptation.
    const int allowed = target ? G_CheckShieldAdaptation(shooter, WP_ZELTOR, target, tr.endpos) : 1;
    const bool outOfCharge = shooter->client && shooter->client->ps.ammo[AMMO_ZELTOR] <= 0;
    if (!TakesDamage(target))
        return;
    // The statistic is raised before the shield result is looked at, so a blocked shot still
    // counts as a hit.
    if (G_CountsAsHit(target, shooter))
        shooter->client->ps.persistant[PERS_SHOTS_HIT]++;
    if (!allowed)
        return;
    if (outOfCharge) {
        // Without charge, about half the shots do a single point of damage and the rest do
        // nothing.
        if (rand() & 1)
            G_ApplyDamage(target, shooter, shooter, fireForward, tr.endpos, 1, DAMAGE_NO_KNOCKBACK, 1);
    } else {
        G_ApplyDamage(target, shooter, shooter, fireForward, tr.endpos, alt ? 10 : 4, DAMAGE_NO_KNOCKBACK, alt ? 2 : 1);
    }
}

// One of the side rays of FireVelquorBeam. It spawns no event and counts no hit; it only checks
// the shield and deals 20 damage along a direction lifted to at least 0.2.
void FireVelquorSubBeam(gentity *shooter, const vec3_t dir) {
    vec3_t end;
    VectorMA(fireMuzzle, 8192, dir, end);
    traceResult_t tr;
    Trace(tr, shooter, fireMuzzle, end);
    gentity *target = TraceEntity(tr);
    if (!TakesDamage(target) || !G_CheckShieldAdaptation(shooter, WP_VELQUOR, target, tr.endpos))
        return;
    vec3_t damageDir;
    LiftedDirection(dir, 0.2f, damageDir);
    G_ApplyDamage(target, shooter, shooter, damageDir, tr.endpos, 20, 16, 7);
}

void FireVelquorBeam(gentity *shooter) {
    vec3_t end;
    VectorMA(fireMuzzle, 8192, fireForward, end);
    traceResult_t tr;
    Trace(tr, shooter, fireMuzzle, end);

    const vec3_t zAxis = { 0, 0, 1 };
    vec3_t side, lift;
    // For a forward of (1, 0, 0) this gives side (0, -1, 0) and lift (0, 0, 1). Neither is
    // normalized, so the fan narrows as the aim tilts, and straight up or down both are zero and
    // all four side rays follow the main one.
    CrossProduct(fireForward, zAxis, side);
    CrossProduct(side, fireForward, lift);
    static const float spread[4][2] = { { 0.1f, 0.02f }, { -0.1f, 0.02f }, { 0.2f, -0.01f }, { -0.2f, -0.01f } };
    // The side rays are fired after the main trace but before its damage, so a target may already
    // have been hurt by them. Each ray that meets an adapting target adds to the same counter, and
    // one shot can raise it by up to five.
    for (const auto &s : spread) {
        vec3_t dir;
        VectorMA(fireForward, s[0], side, dir);
        VectorMA(dir, s[1], lift, dir);
        FireVelquorSubBeam(shooter, dir);
    }

    gentity *target = TraceEntity(tr);
    gentity *shot = G_SpawnEventEntity(tr.endpos, EV_VELQUOR);
    VectorCopy(fireMuzzle, shot->state.origin2);
    int allowed = 1;
    if (!(tr.surfaceFlags & SURF_NOIMPACT)) {
        shot->state.eventParm = Vec3_ToNormalIndex(tr.plane.normal);
        shot->state.weapon = shooter->state.weapon;
        if (TakesDamage(target) && target->client) {
            ShotEvent(shooter, tr, EV_VELQUOR_HIT, fireMuzzle);
            shot->state.otherEntityNum = tr.entityNum;
            allowed = G_CheckShieldAdaptation(shooter, WP_VELQUOR, target, tr.endpos);
        } else {
            ShotEvent(shooter, tr, EV_VELQUOR_MISS, fireMuzzle);
            if (IsPlayer(shooter))
                Alerts(shooter, tr.endpos, 2, 256, 2, 512);
        }
    }
    if (!TakesDamage(target) || !allowed)
        return;
    vec3_t dir;
    LiftedDirection(fireForward, 0.3f, dir);
    G_ApplyDamage(target, shooter, shooter, dir, tr.endpos, 40, 16, 7);
}

void FireQuaxilPellets(gentity *shooter) {
    vec3_t start;
    VectorCopy(fireMuzzle, start);
    const vec3_t none = { 0, 0, 0 };
    // The start point may poke through a nearby wall; this pulls it back so that pellets don't
    // begin on the far side.
    G_TraceMuzzleFromEye(shooter, start, none, none);
    bool impacts = true;
    int shield = 1;
    gentity *hit = nullptr;
    for (int pellet = 0; pellet < 3; pellet++) {
        // Each pellet is shifted by up to 275 units sideways and up or down at 8192 units'
        // distance, which is under 2 degrees on each axis.
        const float r = (Rand01() - 0.5f) * 2 * 275;
        const float u = (Rand01() - 0.5f) * 2 * 275;
        vec3_t end;
        VectorMA(start, 8192, fireForward, end);
        VectorMA(end, r, fireRight, end);
        VectorMA(end, u, fireUp, end);
        traceResult_t tr;
        Trace(tr, shooter, start, end);
        gentity *target = TraceEntity(tr);
        // About one pellet in ten gets no EV_QUAXIL event; its damage doesn't depend on this.
        if (Rand01() > 0.1f) {
            gentity *te = ShotEvent(shooter, tr, EV_QUAXIL, start);
            te->state.otherEntityNum = tr.entityNum;
            VectorScale(fireForward, -1, te->pos1);
        }
        if (tr.surfaceFlags & SURF_NOIMPACT)
            impacts = false;
        if (impacts) {
            if (TakesDamage(target) && target->client) {
                ShotEvent(shooter, tr, EV_QUAXIL_HIT, start);
                shield = G_CheckShieldAdaptation(shooter, WP_QUAXIL_DISRUPTOR, target, tr.endpos);
                // Only the first counted target is remembered, so a shot whose three pellets all
                // strike raises the hit statistic once.
                if (!hit && G_CountsAsHit(target, shooter))
                    hit = target;
            } else {
                ShotEvent(shooter, tr, EV_QUAXIL_MISS, start);
                if (IsPlayer(shooter))
                    Alerts(shooter, tr.endpos, 2, 256, 2, 512);
            }
        }
        if (TakesDamage(target) && shield)
            G_ApplyDamage(target, shooter, shooter, fireForward, tr.endpos, 4, DAMAGE_NO_KNOCKBACK, 8);
    }
    if (hit)
        shooter->client->ps.persistant[PERS_SHOTS_HIT]++;
}

void FireDreadnoughtBeam(gentity *shooter) {
    vec3_t end;
    // For the player, the end point is found from the eye but the trace leaves the muzzle, so the
    // beam closes in on the spot aimed at. The trace uses a box of 2, making it slightly thicker
    // than a line.
    VectorMA(IsPlayer(shooter) ? shooter->client->eyePoint : fireMuzzle, float(weaponData[WP_DREADNOUGHT].range),
             fireForward, end);
    traceResult_t tr;
    Trace(tr, shooter, fireMuzzle, end, 2);
    gentity *target = TraceEntity(tr);
    if (!TakesDamage(target) && IsPlayer(shooter))
        Alerts(shooter, tr.endpos, 2, 256, 2, 512);
    const int allowed = target ? G_CheckShieldAdaptation(shooter, WP_DREADNOUGHT, target, tr.endpos) : 1;
    if (!TakesDamage(target))
        return;
    // A hit the shield absorbs is still counted; only the 13 points of damage depend on the
    // shield.
    if (G_CountsAsHit(target, shooter))
        shooter->client->ps.persistant[PERS_SHOTS_HIT]++;
    if (allowed)
        G_ApplyDamage(target, shooter, shooter, fireForward, tr.endpos, 13, 0, 13);
}

void FireOmbrixTaser(gentity *shooter) {
    vec3_t end;
    VectorMA(fireMuzzle, float(weaponData[WP_OMBRIX_TASER].range), fireForward, end);
    traceResult_t tr;
    Trace(tr, shooter, fireMuzzle, end);
    if (tr.surfaceFlags & SURF_NOIMPACT)
        return;
    gentity *target = TraceEntity(tr);
    gentity *te = ShotEvent(shooter, tr, TakesDamage(target) && target->client ? EV_OTASER_HIT : EV_OTASER_MISS,
                            fireMuzzle);
    // The shooter's NPC_type may be null, so it is tested before the comparison. The mark is set
    // on the event entity, not on the shooter.
    if (shooter->NPC_type && !Q_stricmp(shooter->NPC_type, "vorblax"))
        te->count = 1;
    if (!TakesDamage(target))
        return;
    vec3_t dir;
    LiftedDirection(fireForward, 0.3f, dir);
    G_ApplyDamage(target, shooter, shooter, dir, tr.endpos, 5, 0, 16);
}

void FireOmbrixDrill(gentity *shooter) {
    // The weapon may be dispatched more often than it bites: calls before the debounce time end
    // here without a trace.
    if (level.time < shooter->attackDebounceTime)
        return;
    // This lowers the shared muzzle itself, not a copy; the next dispatch computes it afresh.
    fireMuzzle[2] -= 8;
    vec3_t end;
    VectorMA(fireMuzzle, 64, fireForward, end);
    traceResult_t tr;
    Trace(tr, shooter, fireMuzzle, end);
    if (tr.surfaceFlags & SURF_NOIMPACT)
        return;
    gentity *target = TraceEntity(tr);
    if (TakesDamage(target) && target->client && target->health > 0)
        G_ApplyDamage(target, shooter, shooter, fireForward, tr.endpos, Skill() == 2 ? 5 : 1, DAMAGE_NO_KNOCKBACK, 15);
    // The pause shortens with skill: 300 ms at 0, 200 at 1 and 100 at 2. The remainder makes skill
    // 3 wrap back to 300. It is set even when nothing was struck.
    shooter->attackDebounceTime = level.time + (3 - Skill() % 3) * 100;
}

void FireBlade(gentity *shooter) {
    vec3_t end;
    VectorMA(fireMuzzle, 64, fireForward, end);
    traceResult_t tr;
    // A wide sweep over a short reach: a box 12 units across moved 64 units, so a swing need not
    // be aimed exactly.
    Trace(tr, shooter, fireMuzzle, end, 6);
    if (tr.entityNum > ENTITYNUM_MAX_NORMAL - 1 || tr.entityNum < 0)
        return;
    gentity *target = &gameEntities[tr.entityNum];
    if (!target->takedamage)
        return;
    char sound[MAX_QPATH];
    // The 15-bit random value divided by 10923 gives 0 to 2, so one of the sounds stab1 to stab3
    // is chosen.
    Com_sprintf(sound, sizeof sound, "sound/enemies/harvester/stab%d", (rand() & 0x7fff) / 10923 + 1);
    G_EntitySoundEvent(target, G_SoundConfigIndex(sound));
    G_ApplyDamage(target, shooter, shooter, fireForward, tr.endpos, Skill() * 2 + 1, DAMAGE_NO_KNOCKBACK, 23);
}

void FireBotLaser(gentity *shooter) {
    vec3_t end;
    // Aims along pos2 from the client's muzzlePoint, not along the fire vectors, so pos2 must hold
    // the wanted direction before the shot is dispatched.
    VectorMA(shooter->client->muzzlePoint, 1024, shooter->pos2, end);
    traceResult_t tr;
    Trace(tr, shooter, shooter->client->muzzlePoint, end);
    if (gentity *target = TraceEntity(tr))
        G_ApplyDamage(target, shooter, shooter, shooter->pos2, tr.endpos, 3, 0, 31);
}

// ---- hypos

// The hypo's target: the entity its box trace ends on, null for none (then it puffs).
gentity *HypoTarget(gentity *shooter, float reach, traceResult_t &tr) {
    vec3_t end;
    VectorMA(fireMuzzle, reach, fireForward, end);
    Trace(tr, shooter, fireMuzzle, end, 6);
    // The bound is tighter than in TraceEntity: hitting the world gives null here, so a hypo used
    // against a wall puffs just as in open air.
    return tr.entityNum >= 0 && tr.entityNum < ENTITYNUM_MAX_NORMAL ? &gameEntities[tr.entityNum] : nullptr;
}

void HypoPuff(int parm) {
    // Moves the shared muzzle 20 units forward and 4 to the right to place the puff. Callers must
    // not use fireMuzzle as the shot's origin after this.
    VectorMA(fireMuzzle, 20, fireForward, fireMuzzle);
    VectorMA(fireMuzzle, 4, fireRight, fireMuzzle);
    gentity *te = G_SpawnEventEntity(fireMuzzle, EV_HYPO_PUFF);
    te->state.eventParm = parm;
    VectorCopy(fireForward, te->pos1);
}

// Takes both the blue and the red hypo away, whichever was used, and resets the script variable
// whichhypo. The next weapon is the Kralvan rifle if owned, otherwise the Zeltor. The shooter must
// have a client.
void UseUpHypo(gentity *shooter) {
    int &weapons = shooter->client->ps.stats[STAT_WEAPONS];
    CG_ChangeWeaponTo((weapons & (1 << WP_KRALVAN_RIFLE)) ? WP_KRALVAN_RIFLE : WP_ZELTOR);
    weapons &= ~((1 << WP_BLUE_HYPO) | (1 << WP_RED_HYPO));
    Q3_SetVariableOrField(-1, 0, "whichhypo", "NULL");
}

void FireHalvernHypo(gentity *shooter) {
    traceResult_t tr;
    gentity *target = HypoTarget(shooter, 32, tr);
    if (!target) {
        HypoPuff(0);
        return;
    }
    // Healing stops at max_health, so 90 of 100 becomes 100 and not 110. A target without health
    // left is neither healed nor puffed at.
    if (target->health > 0) {
        target->health += 20;
        if (target->health > target->max_health)
            target->health = target->max_health;
    }
}

void FireBlueHypo(gentity *shooter) {
    // The hypo is spent before the trace, so a miss uses it up as well.
    UseUpHypo(shooter);
    traceResult_t tr;
    gentity *target = HypoTarget(shooter, 24, tr);
    if (!target)
        HypoPuff(0);
    else if (target->client)
        G_ApplyDamage(target, shooter, shooter, fireForward, tr.endpos, 0, DAMAGE_NO_DAMAGE, 0);
}

void FireRedHypo(gentity *shooter) {
    // Spent first here too. On a miss the puff carries parameter 1, where the other hypos send 0.
    UseUpHypo(shooter);
    traceResult_t tr;
    gentity *target = HypoTarget(shooter, 24, tr);
    if (!target) {
        HypoPuff(1);
        return;
    }
    if (!target->client)
        return;
    // This NPC type survives the hypo. Its target2 fires once, being cleared afterwards, and it
    // loses 25 health but keeps at least 1: 60 becomes 35, and 20 becomes 1.
    if (target->NPC_type && !Q_stricmp(target->NPC_type, "ghedrinalpha")) {
        G_FireTargetsNamed(target, target, target->target2);
        target->target2 = nullptr;
        if (target->NPC)
            target->NPC->hitCount = 4;
        target->health = target->health - 25 < 1 ? 1 : target->health - 25;
        return;
    }
    target->behaviorSet[11] = target->behaviorSet[17] = nullptr;   // death and friendly-fire death scripts
    // Cleared before the death call so that the dying entity has no target name left to fire.
    target->target = nullptr;
    target->health = 0;
    // Killing a member of this team also sets the player's death time five seconds ahead and
    // selects a death overlay text.
    if (target->client->playerTeam == TEAM_HELMORAN) {
        playerDeathTime = level.time + 5000;
        deathOverlayText = 32;
    }
    // The death handler is called directly with zero damage, so the shield and damage steps of the
    // other weapons play no part.
    G_PlayerDie(target, shooter, shooter, 0, 14);
}

} // namespace

// ---- aim and muzzle

void G_ApplyLeanOffset(gentity *ent, vec3_t point) {
    // A lean of zero leaves the point unchanged. Otherwise it moves along the view's right axis,
    // and a negative lean moves it left.
    if (!ent->client || !ent->client->ps.leanofs)
        return;
    vec3_t right;
    AngleVectors(ent->client->ps.viewangles, nullptr, right, nullptr);
    VectorMA(point, float(ent->client->ps.leanofs), right, point);
}

void G_UpdateViewHeight(gentity *ent) {
    // Only living NPCs are adjusted; the player's own view height is left alone.
    if (!ent->client || !ent->NPC || ent->health <= 0)
        return;
    // Bit 0x400 is masked off so that an animation compares the same with or without it. Numbers
    // 187 to 189 select the crouching height, and the eye sits 4 units below the chosen height.
    const int legs = ent->client->ps.legsAnim & ~0x400;
    const int height = (legs >= 187 && legs <= 189 ? ent->client->crouchHeight : ent->client->standHeight) - 4;
    if (ent->client->ps.viewheight != height)
        ent->client->ps.viewheight = height;
}

// Finds where a shot leaves the weapon. With no lead, a client muzzlePoint at most 200 ms old is
// used as it is, except for the assimilator. Otherwise the point is built from the entity's origin
// with offsets per weapon number, and the lean is applied last. Weapons without a case keep the
// origin.
void G_WeaponMuzzlePoint(gentity *ent, const vec3_t forward, const vec3_t right, const vec3_t up, vec3_t out,
                         float lead) {
    (void)up;
    gameClient_t *client = ent->client;
    if (lead == 0 && client && client->ps.weapon != WP_OMBRIX_ASSIMILATOR && client->muzzlePointTime >= level.time - 200) {
        VectorCopy(client->muzzlePoint, out);
        return;
    }
    VectorCopy(ent->currentOrigin, out);
    // With update set, an NPC's view height is first brought in line with its stance. An entity
    // without a client counts as height 0.
    auto viewHeight = [&](bool update) {
        if (update)
            G_UpdateViewHeight(ent);
        return client ? float(client->ps.viewheight) : 0.0f;
    };
    // The first amount is straight up in the world, while the other two follow the aim. For weapon
    // 2 at view height 40 that means 24 up, 28 along the aim and 6 to the right.
    auto offset = [&](float upBy, float forwardBy, float rightBy) {
        out[2] += upBy;
        VectorMA(out, forwardBy, forward, out);
        VectorMA(out, rightBy, right, out);
    };
    switch (ent->state.weapon) {
    case 1: case 15: case 16:
        offset(16, 8, 16);
        break;
    case 2: case 7: case 10: case 12: case 13: case 14:
        offset(viewHeight(true) - 16, 28, 6);
        break;
    case 3:
        offset(viewHeight(false) - 13, 26, 6);
        break;
    case 4: case 20:
        offset(viewHeight(true) - 1, IsPlayer(ent) ? 12 : 2, 1);
        break;
    case 5: case 6: case 8:
        offset(viewHeight(true) - 2, 0, 0);
        break;
    case 17:
        // Called only to refresh the NPC's view height; the muzzle itself is measured from the top
        // of the body box.
        viewHeight(true);
        offset(ent->maxs[2], 8, -4);
        break;
    case 19:
        out[2] -= 8;
        break;
    case 24:
        out[2] -= 23;
        break;
    default:
        break;
    }
    G_ApplyLeanOffset(ent, out);
}

// Keeps a muzzle from starting behind a wall. A point whose box lies wholly inside the shooter's
// own bounds is left alone; otherwise a trace from the eye moves it back to the first obstacle.
// Shooters without a client have no eye point and are skipped.
void G_TraceMuzzleFromEye(gentity *shooter, vec3_t point, const vec3_t mins, const vec3_t maxs) {
    bool inside = true;
    for (int i = 0; i < 3; i++)
        inside = inside && point[i] + mins[i] >= shooter->currentOrigin[i] + shooter->mins[i] &&
                 point[i] + maxs[i] <= shooter->currentOrigin[i] + shooter->maxs[i];
    if (inside || !shooter->client)
        return;
    traceResult_t tr;
    gameImports.TraceMove(&tr, shooter->client->eyePoint, mins, maxs, point, shooter->state.number, CONTENTS_SOLID | CONTENTS_SHOTCLIP);
    // If the eye itself starts in solid, the end position means nothing and the point stays as
    // given.
    if (!tr.allsolid && !tr.startsolid && tr.fraction < 1)
        VectorCopy(tr.endpos, point);
}

// Decides what the hit statistic counts: a living, damageable client other than the shooter and
// not on its team. A true result guarantees that the shooter has a client, which callers rely on.
int G_CountsAsHit(gentity *target, gentity *shooter) {
    return target->takedamage && target != shooter && target->client && shooter->client &&
           target->client->ps.stats[STAT_HEALTH] > 0 && !G_OnSameTeam(target, shooter);
}

void G_ShieldSparkDirection(const gentity *attacker, const vec3_t point, vec3_t dir) {
    // A hit outside a weapon dispatch (a missile's impact) comes with no fire vectors of its own;
    // the sparks then face the attacker instead of an earlier shot's direction.
    if (firing) {
        // During a dispatch the sparks fly back along the shot, opposite to the aim.
        VectorScale(fireForward, -1, dir);
        return;
    }
    VectorSubtract(attacker->currentOrigin, point, dir);
    VectorNormalize(dir);
}

// Returns 1 if the shot may do damage and 0 if an adapted shield stops it. Only NPC clients of
// race 2 with the 0x4000 flag adapt. Every call for such a target counts as a hit, so calling it
// twice for one shot speeds up adaptation.
int G_CheckShieldAdaptation(gentity *attacker, int index, gentity *target, const vec3_t point) {
    gentity *player = &gameEntities[0];
    if (!target->client || target->client->race != 2 || !target->NPC || !(target->NPC->aiFlags & 0x4000) ||
        !player->client || index < 0 || index >= 32)
        return 1;
    // The counters live in the player's state, one for each weapon index. They are therefore
    // shared by all adapting targets and all attackers: nine hits spread over nine targets leave
    // the tenth hit blocked on any of them.
    const int n = ++player->client->ps.adaptHits[index];
    if (n <= 9) {
        vec3_t dir;
        G_ShieldSparkDirection(attacker, point, dir);
        FX_ShieldHitSparks(point, dir);
        return 1;
    }
    // The test for exactly 10 fires the "adapted" targets only as the count passes that value, not
    // on each later blocked hit.
    if (n == 10)
        G_FireTargetsNamed(attacker, attacker->owner ? attacker->owner : attacker, "adapted");
    vec3_t facing;
    VectorSubtract(attacker->currentOrigin, point, facing);
    VectorNormalize(facing);
    FX_ShieldFlash(point, facing);
    // Bit 0x80 is bit 7, matching powerups slot 7, which is set to end 50 ms from now; the shield
    // shows only briefly for each blocked hit.
    target->state.powerups |= 0x80;
    target->client->ps.powerups[7] = level.time + 50;
    G_EntitySoundEvent(target, G_SoundConfigIndex("sound/enemies/ombrix/ombrixshield.wav"));
    // The pain function is called with -1 in place of a damage amount, since the blocked hit did
    // none.
    GEntity_PainFunc(target, attacker, -1);
    return 0;
}

// ---- the dispatcher

namespace {

// The shots of each weapon: one that tells its two shots apart itself takes the alt flag, the
// others name a function for each shot, the same one where both are alike. A weapon without a row
// (none, melee, the vizulor, the turret and numbers beyond the table) fires nothing.
struct weaponShots_t {
    int weapon;
    void (*withAlt)(gentity *shooter, int alt);
    void (*primary)(gentity *shooter);
    void (*alternate)(gentity *shooter);
};
// These two adapt G_FireWeapon4 to the table's signatures; they differ in its last argument, and
// the guard gun always passes 0 for alt.
void FireKralvanRifle(gentity *shooter, int alt) { G_FireWeapon4(shooter, alt, 0); }
void FireSkulvaneGuardGun(gentity *shooter) { G_FireWeapon4(shooter, 0, 1); }
// A row fills either withAlt or both of the other two pointers. The dispatcher calls them without
// a null test, so a row missing primary or alternate would crash on that shot.
const weaponShots_t weaponShots[] = {
    { WP_ZELTOR, FireZeltor, nullptr, nullptr },
    { WP_COMPRESSION_RIFLE, FireCompressionRifle, nullptr, nullptr },
    { WP_ZELK, FireZelk, nullptr, nullptr },
    { WP_KRALVAN_RIFLE, FireKralvanRifle, nullptr, nullptr },
    { WP_VELQUOR, nullptr, G_FireVelquorSpread, FireVelquorBeam },
    { WP_GRENADE_LAUNCHER, G_FireGrenade, nullptr, nullptr },
    { WP_QUAXIL_DISRUPTOR, nullptr, FireQuaxilPellets, G_LaunchQuaxilProjectile },
    { WP_QUANTUM_BURST, G_FireQuantum, nullptr, nullptr },
    { WP_DREADNOUGHT, nullptr, FireDreadnoughtBeam, G_LaunchDreadnoughtCrawler },
    { WP_ARDANO_GUN, nullptr, FireArdanoGun, FireArdanoGun },
    { WP_HALVERN_HYPO, nullptr, FireHalvernHypo, FireHalvernHypo },
    { WP_BLUE_HYPO, nullptr, FireBlueHypo, FireBlueHypo },
    { WP_RED_HYPO, nullptr, FireRedHypo, FireRedHypo },
    { WP_OMBRIX_WEAPON, nullptr, G_FireOmbrixWeapon, G_FireOmbrixWeapon },
    { WP_OMBRIX_TASER, nullptr, FireOmbrixTaser, FireOmbrixTaser },
    { WP_OMBRIX_ASSIMILATOR, nullptr, FireOmbrixDrill, FireOmbrixDrill },
    { WP_OMBRIX_DRILL, nullptr, FireOmbrixDrill, FireOmbrixDrill },
    { WP_BOT_WELDER, nullptr, G_FireBotWelder, G_FireBotWelder },
    { WP_SKULVANE_GUARD_GUN, nullptr, FireSkulvaneGuardGun, FireSkulvaneGuardGun },
    { WP_BOT_ROCKET, nullptr, G_LaunchBotRocket, FireBotLaser },
    { WP_FORGE_PROJ, nullptr, G_FireForgeProjectile, G_FireForgeProjectile },
    { WP_FORGE_PSYCH, nullptr, G_FirePsychicProjectile, G_FirePsychicProjectile },
    { WP_PARASITE, nullptr, G_FireParasiteAcid, G_FireParasiteAcid },
    { WP_VELQUOR_ATTACK, nullptr, G_FireVelquorAttack, G_FireVelquorAttack },
    { WP_TARKESH_BLADE, nullptr, FireBlade, FireBlade },
    { WP_IMPERIAL_BLADE, nullptr, FireBlade, FireBlade },
    { WP_DESPERADO, nullptr, FireDesperado, FireDesperado },
    { WP_PALADIN, nullptr, G_FirePaladin, G_FirePaladin },
};
const weaponShots_t *ShotsOf(int weapon) {
    for (const weaponShots_t &row : weaponShots)
        if (row.weapon == weapon)
            return &row;
    return nullptr;
}

} // namespace

// Fires the held weapon of a client; others are ignored. It sets the aim axes, then the muzzle
// that depends on them, then runs the function from the weapon table. The shot is counted first,
// so a weapon without a row still raises the statistic.
void G_FireHeldWeapon(gentity *shooter, int alt) {
    gameClient_t *client = shooter->client;
    if (!client)
        return;
    client->ps.persistant[PERS_SHOTS_FIRED]++;
    AngleVectors(client->ps.viewangles, fireForward, fireRight, fireUp);
    shooter->altFire = alt;
    // A lead of 0 lets the recently stored muzzle point of the client be used instead of a
    // computed one.
    G_WeaponMuzzlePoint(shooter, fireForward, fireRight, fireUp, fireMuzzle, 0);
    // Cleared however the shot ends, an error unwinding through it included.
    struct firingScope_t {
        firingScope_t() { firing = true; }
        ~firingScope_t() { firing = false; }
    } scope;
    if (const weaponShots_t *shots = ShotsOf(shooter->state.weapon)) {
        if (shots->withAlt)
            shots->withAlt(shooter, alt);
        else
            (alt ? shots->alternate : shots->primary)(shooter);
    }
}
