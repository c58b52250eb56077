// Missiles in flight: one box trace a tick along the trajectory, then a bounce, a stick or an
// impact that turns the missile into a one-event carrier. The detpack's charges are thrown and
// fired here too; they are physics objects, not missiles, that stick on their first touch.
#include "game/g_missile.h"
#include "game/g_callbacks.h"
#include "game/g_cmds.h"
#include "game/g_physics.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cstdlib>

namespace {

enum { THINK_EXPLODE_IN_PLACE = 18, THINK_OBJECT_PHYSICS = 23, THINK_SHRAPNEL = 79, TOUCH_DETPACK_STICK = 3 };
enum { MOD_DETPACK = 9, MOD_DETPACK_SPLASH = 10 };

// Both ends can occur: 0 gives 0 and 32767 gives exactly 1.
float Rand01() { return float(rand() & 0x7fff) / 32767.0f; }
bool OwnedByPlayer(const gentity *ent) { return ent->owner == &gameEntities[0]; }

// Null means the trace names no entity; G_MissileHitSurface then takes the world instead.
gentity *TraceEntity(const traceResult_t &tr) {
    return tr.entityNum >= 0 && tr.entityNum < ENTITYNUM_NONE ? &gameEntities[tr.entityNum] : nullptr;
}

// Entity 0 is the player, and missiles of other owners raise no alert. The check also ensures that
// ent->owner is not null in the calls below.
void ImpactAlerts(gentity *ent, int soundRadius, int sightRadius) {
    if (!OwnedByPlayer(ent))
        return;
    NPC_PostSoundAlert(ent->owner, ent->currentOrigin, float(soundRadius), 2);
    NPC_PostSightAlert(ent->owner, ent->currentOrigin, float(sightRadius), 2);
}

} // namespace

void G_MoveMissile(gentity *ent) {
    vec3_t oldOrigin, next;
    VectorCopy(ent->currentOrigin, oldOrigin);
    EvaluateTrajectory(&ent->state.pos, level.time, next);
    trajectory &apos = ent->state.apos;
    VectorMA(apos.trBase, float(level.time - apos.trTime) / 1000.0f, apos.trDelta, apos.trBase);

    traceResult_t tr;
    // The owner is the entity the trace passes through, so a missile does not hit its shooter on
    // the way out.
    const int pass = ent->owner ? ent->owner->state.number : ENTITYNUM_NONE;
    gameImports.TraceMove(&tr, ent->currentOrigin, ent->mins, ent->maxs, next, pass, ent->clipmask);
    // A missile that starts inside something counts as hitting at once. With fraction 0 it cannot
    // slip through the test for an unobstructed move further down.
    if (tr.startsolid)
        tr.fraction = 0;
    VectorCopy(tr.endpos, ent->currentOrigin);
    gameImports.LinkIntoWorld(ent);
    // The think runs after the move and before the impact, so a fuse that ends this tick goes off
    // at the new position and the trace result is dropped.
    G_RunEntityThink(ent);
    // The think may have released it or made it something else.
    if (!ent->isUsed || ent->state.eType != ET_MISSILE)
        return;
    // The flag marks a missile teleported on an earlier tick. It is cleared and the teleporter
    // check skipped once, so arriving does not send it straight off again. If the check below sets
    // it, the trace belongs to the path before the jump and must not cause an impact.
    if (ent->state.eFlags & ES_TELEPORTED) {
        ent->state.eFlags &= ~ES_TELEPORTED;
    } else {
        G_TouchTeleportersAlongPath(ent, oldOrigin);
        if (ent->state.eFlags & ES_TELEPORTED)
            return;
    }
    if (tr.fraction == 1)
        return;
    // On such a surface the missile vanishes with no event, alert or splash.
    if (tr.surfaceFlags & SURF_NOIMPACT) {
        G_ReleaseEntity(ent);
        return;
    }
    G_MissileHitSurface(ent, &tr);
}

void G_MissileHitSurface(gentity *ent, traceResult_t *trace) {
    gentity *other = TraceEntity(*trace);
    if (!other)
        other = &gameEntities[ENTITYNUM_WORLD];
    gentity *owner = ent->owner;
    int event = EV_MISSILE_MISS;
    // Bouncing and sticking are for things that take no damage, and bouncing is tried first.
    // Whatever does not return here goes on to the impact below.
    if (!other->takedamage) {
        if (ent->state.eFlags & (MISSILE_BOUNCE | MISSILE_HALF_BOUNCE)) {
            // A count of 0 sets no limit on bounces. With 2, the first contact leaves 1, the
            // second leaves 0 and clears the flags but still rebounds, and the third is an impact.
            if (ent->bounceCount) {
                // The last bounce spent: the next contact is an impact.
                if (ent->bounceCount-- == 1)
                    ent->state.eFlags = 0;
            }
            ImpactAlerts(ent, 128, 256);
            G_MissileRebound(ent, trace);
            G_AddEvent(ent, EV_GRENADE_BOUNCE, 0);
            return;
        }
        if (ent->state.eFlags & MISSILE_STICK) {
            ImpactAlerts(ent, 128, 256);
            G_StickMissile(ent, trace);
            G_AddEvent(ent, EV_MISSILE_STICK, 0);
            return;
        }
    } else if (ent->dmg) {
        vec3_t velocity;
        EvaluateTrajectoryDelta(&ent->state.pos, level.time, velocity);
        // The velocity serves as the direction of the damage, so a missile at rest gets straight
        // up in place of a zero vector.
        if (velocity[0] == 0 && velocity[1] == 0 && velocity[2] == 0)
            velocity[2] = 1;
        // Counted before the shield check, so a shot that a shield absorbs still adds to the
        // owner's hits.
        if (owner && G_CountsAsHit(other, owner))
            owner->client->ps.persistant[PERS_SHOTS_HIT]++;
        // Zero means the shield stopped it: no direct damage is done and the event stays
        // EV_MISSILE_MISS.
        const int allowed = G_CheckShieldAdaptation(ent, ent->state.weapon, other, ent->currentOrigin);
        if (allowed)
            G_ApplyDamage(other, ent, owner, velocity, ent->state.origin, ent->dmg, ent->damageFlags,
                          ent->meansOfDeath);
        if (allowed && other->takedamage && other->client)
            event = EV_MISSILE_HIT;
    } else if (other->client) {
        event = EV_MISSILE_HIT;
    }
    G_AddEvent(ent, event, Vec3_ToNormalIndex(trace->plane.normal));
    ent->state.otherEntityNum = other->state.number;
    ImpactAlerts(ent, 256, 512);

    // No longer ET_MISSILE, the entity stays just to deliver its event and is then freed.
    ent->state.eType = ET_GENERAL;
    ent->freeAfterEvent = 1;
    VectorCopy(trace->endpos, ent->state.pos.trBase);
    G_PlaceAt(ent, trace->endpos);
    // The splash does not depend on allowed, so it goes off even when a shield stopped the direct
    // hit.
    if (ent->splashDamage)
        G_DamageInRadius(trace->endpos, owner, other, float(ent->splashDamage), float(ent->splashRadius),
                         ent->splashMeansOfDeath);
    gameImports.LinkIntoWorld(ent);
}

void G_MissileRebound(gentity *ent, traceResult_t *trace) {
    // The speed is taken at the moment of contact, since gravity changes it within the tick. From
    // 1000 to 1050 with a fraction of 0.4, the hit is at 1020.
    const int hitTime = level.prevTime + int(float(level.time - level.prevTime) * trace->fraction);
    vec3_t velocity;
    EvaluateTrajectoryDelta(&ent->state.pos, hitTime, velocity);
    const float *normal = trace->plane.normal;
    const float dot = DotProduct(velocity, normal);
    // Mirrors the velocity in the surface. For (100, 0, -200) on a floor with normal (0, 0, 1),
    // dot is -200 and the result is (100, 0, 200); a half bounce then makes it (50, 0, 100).
    VectorMA(velocity, -2 * dot, normal, ent->state.pos.trDelta);
    if (ent->state.eFlags & MISSILE_HALF_BOUNCE) {
        VectorScale(ent->state.pos.trDelta, 0.5f, ent->state.pos.trDelta);
        // Just surfaces that face upwards can stop it. Landing at 70 units a second leaves 35 and
        // it stops; landing at 80 leaves 40 and it bounces on.
        if (normal[2] > 0 && ent->state.pos.trDelta[2] < 40) {
            // Rolling to a stop: the grenade's own think sets it off half a second on.
            G_PlaceAt(ent, trace->endpos);
            ent->thinkTime = level.time + 500;
            return;
        }
    }
    // One unit off the surface, so the next trace does not start in it. Base and start time are
    // then renewed together; with the old time the new path would begin well along its course.
    VectorAdd(ent->currentOrigin, normal, ent->currentOrigin);
    VectorCopy(ent->currentOrigin, ent->state.pos.trBase);
    VectorCopy(normal, ent->pos1);
    ent->state.pos.trTime = level.time;
}

void G_StickMissile(gentity *ent, traceResult_t *trace) {
    const float *normal = trace->plane.normal;
    vec3_t at;
    VectorMA(trace->endpos, 1.5f, normal, at);
    G_PlaceAt(ent, at);
    VectorCopy(normal, ent->pos1);
    VectorClear(ent->state.apos.trDelta);
    // Kept for the client's orientation of the stuck missile; the placement made it stationary.
    VectorScale(normal, -1, ent->state.pos.trDelta);
    ent->state.pos.trTime = level.time;
    ent->thinkFunc = THINK_SHRAPNEL;
    // The fuse runs 1700 to 2000 ms, so missiles that stick in the same tick need not go off
    // together.
    ent->thinkTime = level.time + 1700 + int(Rand01() * 300);
}

// ---- the detpack

void G_UseDetpack(int entityNum, int ignored) {
    (void)ignored;
    if (entityNum < 0 || entityNum > MAX_GENTITIES - 3)
        return;
    gentity *user = &gameEntities[entityNum];
    if (!user->client)
        return;
    playerState &ps = user->client->ps;
    // The flag decides what a use does: clear, it throws a charge; set, it fires those already
    // out.
    if (ps.eFlags & PS_DETPACK_PLACED) {
        G_PlayEntitySound(user, 0, "sound/weapons/detpacklatch.wav");
        for (int i = 0; i < gameExports.num_entities; i++) {
            gentity *charge = &gameEntities[i];
            if (!charge->isUsed || charge->owner != user || !charge->classname ||
                Q_stricmp(charge->classname, "charge") != 0)
                continue;
            // A charge still in the air has not been through G_DetpackStick, so its state.origin
            // is brought up to date here.
            VectorCopy(charge->currentOrigin, charge->state.origin);
            charge->thinkFunc = THINK_EXPLODE_IN_PLACE;
            charge->thinkTime = level.time + 500;
            G_PlayEntitySound(charge, 0, "sound/weapons/detpackfire.wav");
        }
        // Cleared even if no charge was found, so the next use can throw a new one.
        ps.eFlags &= ~PS_DETPACK_PLACED;
        return;
    }
    AngleVectors(ps.viewangles, fireForward, fireRight, fireUp);
    G_WeaponMuzzlePoint(user, fireForward, fireRight, fireUp, fireMuzzle, 0);
    // Made unit length first, so that the step back from the muzzle is exactly 4 units.
    VectorNormalize(fireForward);
    VectorMA(fireMuzzle, -4, fireForward, fireMuzzle);
    G_PlaceDetpack(user, fireMuzzle, fireForward);
    ps.eFlags |= PS_DETPACK_PLACED;
}

// dir is normalized in place, so the caller's vector changes too.
void G_PlaceDetpack(gentity *user, const vec3_t start, vec3_t dir) {
    VectorNormalize(dir);
    gentity *charge = G_Spawn();
    // G_UseDetpack finds its charges by this name and the owner. It is a string literal, so it
    // must not be written to or freed.
    charge->classname = const_cast<char *>("charge");
    charge->state.eType = ET_GENERAL;
    charge->state.modelindex = G_ModelConfigIndex("models/boltOns/detpack.md3");
    charge->owner = user;
    charge->dmg = 100;
    charge->splashDamage = 200;
    charge->splashRadius = 200;
    charge->meansOfDeath = MOD_DETPACK;
    charge->splashMeansOfDeath = MOD_DETPACK_SPLASH;
    charge->clipmask = MASK_SHOT;
    charge->touchFunc = TOUCH_DETPACK_STICK;
    charge->sounds = G_SoundConfigIndex("sound/weapons/explosions/explode5.wav");
    charge->thinkFunc = THINK_OBJECT_PHYSICS;
    charge->thinkTime = level.time + 100;
    // Placing makes the entity stationary, so the falling trajectory has to be set after it.
    G_PlaceAt(charge, start);
    charge->state.pos.trType = TRJ_FALL;
    VectorCopy(start, charge->state.pos.trBase);
    VectorScale(dir, 300, charge->state.pos.trDelta);
    charge->state.pos.trTime = level.time;
    vec3_t angles;
    VectorToAngles(dir, angles);
    VectorCopy(angles, charge->state.angles);
    VectorCopy(angles, charge->state.apos.trBase);
    VectorSet(charge->state.apos.trDelta, 300, 0, 0);
    charge->state.apos.trTime = level.time;
    gameImports.LinkIntoWorld(charge);
}

void G_DetpackStick(gentity *self, gentity *other, const traceResult_t *trace) {
    (void)other;
    // Stops the physics think and further touches, so the charge sticks once and rests until
    // G_UseDetpack gives it a new think.
    self->thinkTime = -1;
    self->thinkFunc = 0;
    self->touchFunc = 0;
    self->state.pos.trType = TRJ_STILL;
    VectorClear(self->state.pos.trDelta);
    VectorClear(self->state.apos.trDelta);
    VectorCopy(self->currentOrigin, self->state.origin);
    VectorCopy(self->currentOrigin, self->state.pos.trBase);
    // A touch that comes with no trace (a pusher's) leaves it facing as it flew.
    if (trace)
        VectorToAngles(trace->plane.normal, self->state.angles);
    VectorCopy(self->state.angles, self->currentAngles);
    VectorCopy(self->state.angles, self->state.apos.trBase);
    G_PlayEntitySound(self, 0, "sound/weapons/detpacklatch.wav");
    gentity *te = G_SpawnEventEntity(self->currentOrigin, EV_MISSILE_MISS);
    te->state.weapon = 0;
    te->owner = self;
}
