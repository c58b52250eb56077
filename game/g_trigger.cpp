// Triggers: brush volumes and point entities that turn where the player and the NPCs are, what
// they do and what they see into events of the level. The generic triggers share one
// fire-and-wait cycle; push, teleport and hurt volumes act on what enters them.
#include "game/g_local.h"
#include "bg/bg_pmove.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "script/q3_interface.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The callback numbers triggers hand out; they are saved with the entity.
enum {
    THINK_TRIGGER_REARM = 36,
    THINK_TRIGGER_FIRE = 37,
    THINK_TRIGGER_ALWAYS = 38,
    THINK_AIM_PUSH = 39,
    THINK_TIMER = 40,
    THINK_TELEPORT_FIND_PORTAL = 77,
    THINK_HURT_RAMP_RESET = 80,
    THINK_VISIBLE = 86,
    THINK_TRIGGER_SECOND_TARGET = 88,
    TOUCH_TRIGGER = 8,
    TOUCH_PUSH = 9,
    TOUCH_TELEPORT = 10,
    TOUCH_HURT = 11,
    USE_TRIGGER = 26,
    USE_TARGET_PUSH = 27,
    USE_HURT_TOGGLE = 28,
    USE_TIMER = 29,
    USE_ENTDIST = 30,
};

enum { FIRING_FLAGS = EF_FIRING | EF_ALT_FIRING, MOD_TRIGGER_HURT = 32 };

// Generic trigger spawnflags.
enum { TRIGGER_PLAYER_ONLY = 1, TRIGGER_FACING = 2, TRIGGER_USE_BUTTON = 4, TRIGGER_FIRING = 8, TRIGGER_NPC_ONLY = 16,
       TRIGGER_START_INACTIVE = 0x80 };

// Gives a value from -1 to 1: the smallest draw, 0, yields 2 * (0 - 0.5) = -1 and the largest,
// 32767, yields 1.
float CRandom() { return 2.0f * (float(rand() & 0x7fff) / 32767.0f - 0.5f); }

void RunUseScript(gentity *self) {
    if (self->behaviorSet[BSET_USE])
        G_RunBehaviorSetScript(self, BSET_USE);
}

// A random spread as large as the wait could bring the re-arm time to zero or below; half the
// wait keeps every interval positive.
float SpreadBelowWait(float wait) { return wait > 0 ? wait * 0.5f : 0; }

// The "team" key names the only team of clients the trigger admits; it is no mover team.
void ReadTriggerTeam(gentity *ent) {
    if (ent->team && ent->team[0]) {
        ent->noClientTeam = G_TeamNumberByName(ent->team);
        ent->team = nullptr;
    }
}

bool IsNPC(const gentity *e) { return e->NPC != nullptr; }

} // namespace

// ---- the shared set-up of brush triggers

void G_SetupBrushTrigger(gentity *ent) {
    // Angles of zero count as not given and leave movedir as it was. The direction serves the
    // facing test and the hiding direction in G_TriggerTouch.
    if (ent->state.angles[0] || ent->state.angles[1] || ent->state.angles[2])
        G_MoveDirFromAngles(ent->state.angles, ent->movedir);
    gameImports.AssignBrushModel(ent, ent->model);
    ent->contents = CONTENTS_TRIGGER;
    // This replaces all of svFlags, so a spawn function that wants other flags has to change them
    // after this call, as the push and teleport volumes do.
    ent->svFlags = (ent->spawnflags & TRIGGER_START_INACTIVE) ? SVF_NOT_SENT | SVF_INACTIVE : SVF_NOT_SENT;
}

// ---- generic triggers

void G_TriggerActivate(gentity *self, gentity *activator) {
    // A pending thinkTime doubles as the busy mark: while a delayed firing, a second target or a
    // re-arm is due, further activations are dropped, not queued.
    if (self->thinkTime || (self->svFlags & SVF_INACTIVE))
        return;
    // Kept in the entity because a delayed firing runs from a think, which no longer knows who set
    // it off.
    self->activator = activator;
    if (self->delay) {
        self->thinkFunc = THINK_TRIGGER_FIRE;
        self->thinkTime = level.time + self->delay;
    } else {
        G_TriggerFire(self);
    }
}

// Runs the script, sets the ambient sound, fires the targets and then chooses what comes next: a
// second target wins over a wait, and without either the trigger has fired for the last time. The
// script is skipped while one is still running on the entity.
void G_TriggerFire(gentity *self) {
    if (!Q3_IsScriptBusy(self))
        RunUseScript(self);
    if (self->soundSet && self->soundSet[0])
        gameImports.StoreConfigString(CS_AMBIENT_SET, self->soundSet);
    G_FireTargets(self, self->activator);
    if (!self->isUsed)
        return;   // a target released the trigger

    if (self->target2 && self->target2[0]) {
        self->thinkFunc = THINK_TRIGGER_SECOND_TARGET;
        self->thinkTime = int(float(level.time) + self->speed);
    } else if (self->wait > 0) {
        self->thinkFunc = THINK_TRIGGER_REARM;
        // With a wait of 2 and a random of 0.5 the trigger is ready again after 1500 to 2500 ms.
        // The random part has to stay below the wait, which SP_trigger_multiple sees to.
        self->thinkTime = int(float(level.time) + (self->wait + CRandom() * self->random) * 1000.0f);
    } else {
        // The entity stays in the level, but neither a touch nor a use reaches it any more.
        self->touchFunc = 0;
        self->useFunc = 0;
    }
}

// Clearing the time is the whole re-arm, as G_TriggerActivate tests nothing else for being busy.
void G_TriggerRearmThink(gentity *self) { self->thinkTime = 0; }

void G_TriggerSecondTargetThink(gentity *self) {
    G_FireTargetsNamed(self, self->activator, self->target2);
    // G_TriggerTouch takes this think number as the sign of a second target still to come, so it
    // must go once that target has fired.
    if (self->isUsed)
        self->thinkFunc = 0;
}

// A use skips the filters of G_TriggerTouch, such as team, facing and button; being inactive or
// busy still stops it.
void G_TriggerUse(gentity *self, gentity *other, gentity *activator) { G_TriggerActivate(self, activator); }

// Passes the toucher through one filter after another and activates the trigger if none turns it
// away. A refused touch does not use up a one-shot trigger.
void G_TriggerTouch(gentity *self, gentity *other, const traceResult_t *trace) {
    gameClient_t *client = other->client;
    if (!client || (self->svFlags & SVF_INACTIVE))
        return;
    // A team number of 0 admits clients of all teams.
    if (self->noClientTeam && self->noClientTeam != client->playerTeam)
        return;
    // This comes before the filters below, so a client that could not fire the trigger can still
    // hold back its second target.
    if (self->thinkFunc == THINK_TRIGGER_SECOND_TARGET) {
        // Standing in it keeps putting the second target off.
        self->thinkTime = int(float(level.time) + self->speed);
        return;
    }
    // Only SP_trigger_formation sets locked here; such a trigger answers to NPCs walking in
    // formation and to nobody else.
    if (self->locked && !(IsNPC(other) && other->NPC->behaviorState == BS_FORMATION))
        return;
    if (self->spawnflags & TRIGGER_PLAYER_ONLY) {
        if (other != &gameEntities[0])
            return;
    } else {
        if ((self->spawnflags & TRIGGER_NPC_ONLY) && !IsNPC(other))
            return;
        // The name is compared with the toucher's script name, ignoring case, and a toucher
        // without one is refused. The test is not reached when the trigger is for the player only.
        if (self->NPC_targetname && self->NPC_targetname[0] &&
            (!other->script_targetname || !other->script_targetname[0] ||
             Q_stricmp(self->NPC_targetname, other->script_targetname) != 0))
            return;
    }
    if (self->spawnflags & TRIGGER_FACING) {
        vec3_t forward;
        AngleVectors(client->ps.viewangles, forward, nullptr, nullptr);
        // Both vectors have length 1, so 0.5 is the cosine of 60 degrees: the toucher has to look
        // within 60 degrees of the trigger's direction.
        if (DotProduct(forward, self->movedir) < 0.5f)
            return;
    }
    if ((self->spawnflags & TRIGGER_USE_BUTTON) && !(client->usercmd.buttons & BUTTON_USE))
        return;
    if (self->spawnflags & TRIGGER_FIRING) {
        if (!(client->ps.eFlags & FIRING_FLAGS))
            return;
        // The weapon range is asked of the player alone; for an NPC the firing flags are enough.
        if (other == &gameEntities[0] && (client->ps.weapon < 1 || client->ps.weapon > 12))
            return;
    }
    // A trigger with a radius also marks a hiding place: a client whose eye is inside and who is
    // not firing gets its range and direction. This happens before the busy test, so it is renewed
    // on each admitted touch, even between firings.
    if (self->radius) {
        vec3_t eye;
        VectorCopy(other->currentOrigin, eye);
        eye[2] += float(client->ps.viewheight);
        if (G_PointInBox(eye, self->absmin, self->absmax) && !(client->ps.eFlags & FIRING_FLAGS)) {
            client->hideRange = self->radius;
            VectorCopy(self->movedir, client->hideDir);
        }
    }
    G_TriggerActivate(self, other);
}

void SP_trigger_multiple(gentity *ent) {
    G_SpawnKeyFloat("wait", "0.5", &ent->wait);
    G_SpawnKeyFloat("random", "0", &ent->random);
    if (ent->wait > 0 && ent->random >= ent->wait) {
        G_PrintToConsole("^3trigger_multiple has random >= wait\n");
        // A wait of 1 with a random of 3 gets a random of 0.5, which gives pauses of 500 to 1500
        // ms.
        ent->random = SpreadBelowWait(ent->wait);
    }
    ent->delay *= 1000;
    // For this trigger speed is the pause before the second target, given in seconds and kept in
    // milliseconds; it is one second when a second target is named without it.
    if (ent->speed == 0 && ent->target2 && ent->target2[0])
        ent->speed = 1000;
    else
        ent->speed *= 1000;
    ent->touchFunc = TOUCH_TRIGGER;
    ent->useFunc = USE_TRIGGER;
    ReadTriggerTeam(ent);
    G_SetupBrushTrigger(ent);
    gameImports.LinkIntoWorld(ent);
}

void SP_trigger_once(gentity *ent) {
    ent->touchFunc = TOUCH_TRIGGER;
    ent->useFunc = USE_TRIGGER;
    // The negative wait makes G_TriggerFire take the callbacks away after the first firing.
    ent->wait = -1;
    ReadTriggerTeam(ent);
    ent->delay *= 1000;
    G_SetupBrushTrigger(ent);
    gameImports.LinkIntoWorld(ent);
}

void SP_trigger_formation(gentity *ent) {
    // The flag has to go: the trigger admits NPCs in formation, and the player-only test would
    // then turn those away too.
    ent->spawnflags &= ~TRIGGER_PLAYER_ONLY;
    if (ent->wait == 0)
        ent->wait = -1;
    ent->locked = 1;
    ent->touchFunc = TOUCH_TRIGGER;
    ent->useFunc = USE_TRIGGER;
    G_SetupBrushTrigger(ent);
    gameImports.LinkIntoWorld(ent);
}

// The entity is removed as it spawns, so placing one has no effect on the level.
void SP_trigger_bidirectional(gentity *ent) { G_ReleaseEntity(ent); }

// ---- locations

void SP_trigger_location(gentity *ent) {
    if (!ent->message || !ent->message[0]) {
        G_PrintToConsole("WARNING: trigger_location with no message!\n");
        G_ReleaseEntity(ent);
        return;
    }
    gameImports.AssignBrushModel(ent, ent->model);
    // The volume is not meant to be touched; it is linked so that G_FindLocationTrigger can test
    // boxes against it.
    ent->contents = 0;
    ent->svFlags = SVF_NOT_SENT;
    gameImports.LinkIntoWorld(ent);
}

// Goes through the entities in slot order, so where locations overlap the one in the lowest slot
// is reported.
gentity *G_FindLocationTrigger(gentity *ent) {
    vec3_t mins, maxs;
    VectorAdd(ent->mins, ent->currentOrigin, mins);
    VectorAdd(ent->maxs, ent->currentOrigin, maxs);
    for (int i = 0; i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        if (e->isUsed && e->classname && strcmp(e->classname, "trigger_location") == 0 &&
            gameImports.EntityTouchesBox(mins, maxs, e))
            return e;
    }
    return nullptr;
}

// The text returned belongs to the trigger and is not a copy; outside all locations the result is
// null.
const char *G_LocationOf(gentity *ent) {
    const gentity *location = G_FindLocationTrigger(ent);
    return location ? location->message : nullptr;
}

// ---- trigger_always

void SP_trigger_always(gentity *ent) {
    ent->thinkFunc = THINK_TRIGGER_ALWAYS;
    // The short pause lets the rest of the level spawn, so that the targets exist when they are
    // fired.
    ent->thinkTime = level.time + 300;
}

void G_TriggerAlwaysThink(gentity *self) {
    G_FireTargets(self, self);
    // One of the fired targets may have released this entity already, and it must not be released
    // twice.
    if (self->isUsed)
        G_ReleaseEntity(self);
}

// ---- pushers

void G_PushTouch(gentity *self, gentity *other, const traceResult_t *trace) {
    // A push volume with a wait uses painDebounceTime as the time from which it pushes again.
    if ((self->svFlags & SVF_INACTIVE) || self->painDebounceTime > level.time)
        return;
    if (!other->client || other->client->ps.pm_type != 0)
        return;
    if (self->spawnflags & TRIGGER_PLAYER_ONLY) {
        if (other != &gameEntities[0])
            return;
    } else if ((self->spawnflags & TRIGGER_NPC_ONLY) && !IsNPC(other)) {
        return;
    }
    // The stored launch velocity replaces the client's own instead of adding to it, so the arc is
    // the same however the client came in.
    VectorCopy(self->state.origin2, other->client->ps.velocity);
    // A wait of -1 allows a single push, 0 pushes at each touch, and a positive value is a pause
    // in milliseconds.
    if (self->wait == -1)
        self->touchFunc = 0;
    else if (self->wait > 0)
        self->painDebounceTime = int(float(level.time) + self->wait);
}

// Works out the velocity that carries a client from the middle of the volume to the target at the
// top of its arc. For a target 100 units up and 300 away at gravity 800, the rise takes sqrt(100 /
// 400) = 0.5 s, so the client leaves at 0.5 * 800 = 400 upwards and 300 / 0.5 = 600 sideways.
void G_AimPushThink(gentity *self) {
    vec3_t mid;
    for (int i = 0; i < 3; i++)
        mid[i] = (self->absmin[i] + self->absmax[i]) * 0.5f;
    gentity *target = G_PickTarget(self->target);
    if (!target) {
        G_ReleaseEntity(self);
        return;
    }
    float height = target->state.origin[2] - mid[2];
    if (height < 0)
        height = 0;
    const float gravity = g_gravity ? g_gravity->value : 800;
    // Without gravity there is no arc to aim: the flight time would divide by zero and give the
    // player a velocity that is not a number.
    if (!(gravity > 0)) {
        G_PrintToConsole("^3%s at %s: no push arc without gravity\n", self->classname, G_VecText(mid));
        G_ReleaseEntity(self);
        return;
    }
    const float time = float(sqrt(double(height) / (0.5 * double(gravity))));
    // A target level with the middle or below it gives no rise and a time of 0, which the division
    // below cannot take; the pusher is removed.
    if (!time) {
        G_ReleaseEntity(self);
        return;
    }
    vec3_t dir = { target->state.origin[0] - mid[0], target->state.origin[1] - mid[1], 0 };
    const float dist = VectorNormalize(dir);
    const float forward = dist / time;
    VectorSet(self->state.origin2, dir[0] * forward, dir[1] * forward, time * gravity);
}

void SP_trigger_push(gentity *ent) {
    G_SetupBrushTrigger(ent);
    // Negative waits are not scaled, because G_PushTouch compares with exactly -1.
    if (ent->wait > 0)
        ent->wait *= 1000;
    ent->state.eType = ET_PUSH_TRIGGER;
    // Unlike the generic triggers, this volume is sent to the clients.
    ent->svFlags &= ~SVF_NOT_SENT;
    ent->touchFunc = TOUCH_PUSH;
    ent->thinkFunc = THINK_AIM_PUSH;
    ent->thinkTime = level.time + 100;
    gameImports.LinkIntoWorld(ent);
}

void SP_target_push(gentity *ent) {
    if (ent->speed == 0)
        ent->speed = 1000;
    // Without a target the push follows the entity's angles at the given speed. With one,
    // G_AimPushThink later overwrites this velocity.
    G_MoveDirFromAngles(ent->state.angles, ent->state.origin2);
    VectorScale(ent->state.origin2, ent->speed, ent->state.origin2);
    if (ent->spawnflags & 1)
        ent->pushSound = G_SoundConfigIndex("sound/ambience/forge/antigrav.wav");
    if (ent->target && ent->target[0]) {
        // A point entity has no brush, so its bounds are set to its origin; G_AimPushThink takes
        // its starting point from the middle of them.
        VectorCopy(ent->state.origin, ent->absmin);
        VectorCopy(ent->state.origin, ent->absmax);
        ent->thinkFunc = THINK_AIM_PUSH;
        ent->thinkTime = level.time + 100;
    }
    ent->useFunc = USE_TARGET_PUSH;
}

void G_TargetPushUse(gentity *self, gentity *other, gentity *activator) {
    if (!activator || !activator->client || activator->client->ps.pm_type != 0)
        return;
    RunUseScript(self);
    VectorCopy(self->state.origin2, activator->client->ps.velocity);
    // The sound is held to one in 1500 ms for each activator, while the push itself happens at
    // every use.
    if (self->pushSound && activator->nextMessageTime < level.time) {
        activator->nextMessageTime = level.time + 1500;
        G_EntitySoundEvent(activator, self->pushSound);
    }
}

// ---- teleporters

void SP_trigger_teleport(gentity *ent) {
    G_SetupBrushTrigger(ent);
    ent->state.eType = ET_TELEPORT_TRIGGER;
    ent->svFlags &= ~SVF_NOT_SENT;
    ent->touchFunc = TOUCH_TELEPORT;
    ent->thinkFunc = THINK_TELEPORT_FIND_PORTAL;
    ent->thinkTime = level.time + 100;
    // The count travels through G_TeleportTouch to G_TeleportClient as the kind of teleport, and 3
    // selects the velquor effects there.
    if (ent->spawnflags & 8) {
        ent->count = 3;
        G_SoundConfigIndex("sound/movers/velquortransporter.wav");
    } else {
        ent->count = 1;
    }
    gameImports.LinkIntoWorld(ent);
}

void G_TeleportFindPortalThink(gentity *self) {
    vec3_t centre;
    for (int i = 0; i < 3; i++)
        centre[i] = (self->mins[i] + self->maxs[i]) * 0.5f;
    // Distances are compared squared, so 4096 means that a portal surface must lie within 64 units
    // of the centre. The nearest one wins.
    float best = 4096;
    gentity *found = nullptr;
    for (gentity *e = nullptr; (e = G_FindByField(e, &gentity::classname, "misc_portal_surface")) != nullptr;) {
        vec3_t d;
        VectorSubtract(e->currentOrigin, centre, d);
        const float squared = DotProduct(d, d);
        if (squared < best) {
            best = squared;
            found = e;
        }
    }
    if (found) {
        // The lastEnemy field is borrowed for the portal surface; G_TeleportTouch uses it to tell
        // how an object's flight must turn.
        self->lastEnemy = found;
        G_PrintToConsole("trigger_teleporter found misc_portal_surface\n");
    }
    self->thinkFunc = 0;
}

void G_TeleportTouch(gentity *self, gentity *other, const traceResult_t *trace) {
    if (self->svFlags & SVF_INACTIVE)
        return;
    gentity *dest = G_PickTarget(self->target);
    if (!dest) {
        G_PrintToConsole("Couldn't find teleporter destination\n");
        return;
    }
    if (other->client) {
        if (other->client->ps.pm_type == PM_DEAD)
            return;
        if (other->NPC) {
            // Flag 4 keeps NPCs out, just as flag 2 further down keeps out everything that is not
            // a client.
            if (self->spawnflags & 4)
                return;
            // The leader's passage fills this point in and the follower's own arrival clears it,
            // so all zeros mean that the leader has not gone through yet.
            const vec3_t &point = other->NPC->followTeleportPoint;
            if (other->NPC->behaviorState == BS_FORMATION && other->client->team_leader != other &&
                point[0] == 0 && point[1] == 0 && point[2] == 0)
                return;   // a formation follower goes through only after its leader
        }
        // A client with a team waits while somebody stands at the destination; one without a team
        // goes anyway, and G_TeleportClient deals with whoever is in the box.
        if (other->client->playerTeam && G_BoxOccupiedAt(other, dest->currentOrigin))
            return;
        G_TeleportClient(other, dest->state.origin, dest->state.angles, self->count);
        return;
    }
    if (self->spawnflags & 2)
        return;
    // An object at rest has no flight to turn and is left where it is.
    const float *delta = other->state.pos.trDelta;
    if (delta[0] == 0 && delta[1] == 0 && delta[2] == 0)
        return;
    vec3_t angles;
    if (self->lastEnemy) {
        // The flight turns by the angle between the portal surface and the destination. With the
        // surface at yaw 90 and the destination at 180, an object flying at yaw 45 leaves at 135.
        VectorSubtract(dest->state.angles, self->lastEnemy->state.angles, angles);
        G_TeleportObject(other, dest->state.origin, angles, 0);
    } else {
        VectorSubtract(dest->state.angles, other->currentAngles, angles);
        G_TeleportObject(other, dest->state.origin, angles, 1);
    }
}

// ---- hurting volumes

void SP_trigger_hurt(gentity *ent) {
    G_SetupBrushTrigger(ent);
    ent->pushSound = G_SoundConfigIndex("sound/world/electro.wav");
    ent->touchFunc = TOUCH_HURT;
    if (!ent->dmg)
        ent->dmg = 5;
    ent->delay *= 1000;
    ent->contents = CONTENTS_TRIGGER;
    ent->wait *= 1000;
    // Without this flag a use does nothing, and the volume stays as it spawned.
    if (ent->spawnflags & 2)
        ent->useFunc = USE_HURT_TOGGLE;
    // Assigning the brush model links the entity already, so one that starts off is taken out again.
    if (ent->spawnflags & 1)
        gameImports.UnlinkFromWorld(ent);
    else
        gameImports.LinkIntoWorld(ent);
}

// Being linked is the on/off state itself: an unlinked volume is not found by anything that moves
// into it.
void G_HurtToggle(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    if (self->linked)
        gameImports.UnlinkFromWorld(self);
    else
        gameImports.LinkIntoWorld(self);
}

// The pause between hits is kept in the volume, not in the victim, so a hit on one entity also
// delays the next hit on another. It lasts a second with flag 16, otherwise the wait, or 100 ms
// when there is none.
void G_HurtTouch(gentity *self, gentity *other, const traceResult_t *trace) {
    if ((self->svFlags & SVF_INACTIVE) || !other->takedamage || self->painDebounceTime > level.time)
        return;
    if (self->spawnflags & 16)
        self->painDebounceTime = level.time + 1000;
    else if (self->wait > 0)
        self->painDebounceTime = int(float(level.time) + self->wait);
    else
        self->painDebounceTime = level.time + 100;
    if (!(self->spawnflags & 4))
        G_EntitySoundEvent(other, self->pushSound);

    int amount = self->dmg;
    if (self->delay) {
        // The damage ramps up while the touching goes on; a pause of 200 ms starts it again.
        if (self->delay > self->attackDebounceTime)
            amount = self->dmg * self->attackDebounceTime / self->delay;
        self->attackDebounceTime += 100;
        self->thinkFunc = THINK_HURT_RAMP_RESET;
        // Each touch that hurts moves the reset ahead, so it runs only when the touches stop for
        // 200 ms.
        self->thinkTime = level.time + 200;
    }
    if (amount)
        G_ApplyDamage(other, self, self, nullptr, nullptr, amount, (self->spawnflags & 8) ? DAMAGE_NO_PROTECTION : 0,
                      (self->spawnflags & 0x20) ? int(MOD_FALLING) : int(MOD_TRIGGER_HURT));
    // A negative wait makes this the only hit; the toggle goes as well, so a later use cannot
    // switch the volume.
    if (self->wait < 0) {
        self->touchFunc = 0;
        self->useFunc = 0;
    }
}

void G_HurtRampResetThink(gentity *self) {
    self->attackDebounceTime = 0;
    self->thinkFunc = 0;
}

// ---- func_timer

void SP_func_timer(gentity *ent) {
    G_SpawnKeyFloat("random", "1", &ent->random);
    G_SpawnKeyFloat("wait", "1", &ent->wait);
    ent->useFunc = USE_TIMER;
    ent->thinkFunc = THINK_TIMER;
    // The defaults are equal, so a timer without either key ends up here too: its random becomes
    // 0.5 and it fires every 500 to 1500 ms.
    if (ent->random >= ent->wait) {
        G_PrintToConsole("func_timer at %s has random >= wait\n", G_VecText(ent->state.origin));
        ent->random = SpreadBelowWait(ent->wait);
    }
    if (ent->spawnflags & 1) {
        // A timer that starts by itself has nobody who used it, so it stands in as its own
        // activator.
        ent->activator = ent;
        ent->thinkTime = level.time + 100;
    }
    ent->svFlags = SVF_NOT_SENT;
}

void G_TimerThink(gentity *self) {
    G_FireTargets(self, self->activator);
    // The interval is drawn anew after each firing, unless a target has released the timer.
    if (self->isUsed)
        self->thinkTime = int(float(level.time) + (self->wait + CRandom() * self->random) * 1000.0f);
}

void G_TimerUse(gentity *self, gentity *other, gentity *activator) {
    self->activator = activator;
    RunUseScript(self);
    // A pending think means that the timer is running, and the use stops it. A use of a stopped
    // timer fires the targets at once and then starts the intervals.
    if (self->thinkTime) {
        self->thinkTime = 0;
        return;
    }
    G_TimerThink(self);
}

// ---- trigger_entdist

void SP_trigger_entdist(gentity *ent) {
    G_SpawnKeyInt("distance", "0", &ent->count);
    ent->useFunc = USE_ENTDIST;
}

// Fires target if the player or a named entity is within the distance, and target2 if none is. The
// distance runs from the entity named in ownername when there is one, otherwise from the trigger
// itself.
void G_EntDistUse(gentity *self, gentity *other, gentity *activator) {
    if (self->svFlags & SVF_INACTIVE)
        return;
    RunUseScript(self);
    gentity *from = self;
    if (self->ownername && self->ownername[0]) {
        if (gentity *owner = G_FindByField(nullptr, &gentity::targetname, self->ownername))
            from = owner;
    }
    self->activator = activator;
    self->svFlags |= SVF_INACTIVE;   // measured once, fired or not

    const float range = float(self->count);
    auto nearer = [&](const gentity *e) {
        vec3_t d;
        VectorSubtract(from->currentOrigin, e->currentOrigin, d);
        return VectorLength(d) < range;
    };
    if (self->spawnflags & 1) {
        if (nearer(&gameEntities[0])) {
            G_FireTargetsNamed(self, activator, self->target);
            return;
        }
    }
    if ((self->spawnflags & 2) && self->NPC_target) {
        const char *cursor = self->NPC_target;
        gentity *previous = nullptr;
        // The names are read one by one until the list ends. The first entity in range fires the
        // target and ends the check, so the target cannot fire twice.
        for (;;) {
            const char *name = Com_ReadToken(&cursor, qfalse);
            if (!name[0])
                break;
            gentity *found = G_FindByField(previous, &gentity::targetname, name);
            previous = found;
            if (found && nearer(found)) {
                G_FireTargetsNamed(self, activator, self->target);
                return;
            }
            if (!cursor)
                break;
        }
    }
    // Reached when no test succeeded, which includes a trigger with neither flag set.
    if (self->target2 && self->target2[0])
        G_FireTargetsNamed(self, activator, self->target2);
}

// ---- trigger_visible

void SP_trigger_visible(gentity *ent) {
    if (ent->radius <= 0)
        ent->radius = 512;
    // Turns an angle into the smallest dot product that counts as looking at the trigger, on a
    // straight scale: 30 gives about 0.67, 45 gives 0.5 and 90 gives 0. Without an angle it is
    // 0.7.
    ent->random = ent->random <= 0 ? 0.7f : 1.0f - ent->random / 90.0f;
    if (ent->spawnflags & 0x80)
        ent->svFlags |= SVF_INACTIVE;
    G_PlaceAt(ent, ent->state.origin);
    gameImports.LinkIntoWorld(ent);
    ent->thinkFunc = THINK_VISIBLE;
    ent->thinkTime = level.time + 200;
}

void G_VisibleThink(gentity *self) {
    // Set before the tests, so that each early return leads to another try 200 ms later. The tests
    // run from cheap to costly: distance, view direction, visible set and last the trace.
    self->thinkTime = level.time + 200;
    gentity *player = &gameEntities[0];
    if ((self->svFlags & SVF_INACTIVE) || !player->client)
        return;
    const float *eye = player->client->eyePoint;
    vec3_t d;
    VectorSubtract(self->currentOrigin, eye, d);
    // The call returns the distance and leaves d as a unit vector, which the comparison with the
    // view direction needs.
    const float dist = VectorNormalize(d);
    if (!(self->radius > dist))
        return;
    vec3_t forward;
    // The client record keeps the eye point but no angles of its own; the view angles are the eye's.
    AngleVectors(player->client->ps.viewangles, forward, nullptr, nullptr);
    if (!(DotProduct(forward, d) > self->random))
        return;
    if (!gameImports.InVisibleSet(self->currentOrigin, eye))
        return;
    // Flag 1 leaves out the trace, so the trigger can fire through an obstacle as long as the
    // visible set admits it.
    if (!(self->spawnflags & 1)) {
        const vec3_t mins = { -1, -1, -1 }, maxs = { 1, 1, 1 };
        if (!G_TraceClear(eye, mins, maxs, self->currentOrigin, 0, 0x19))
            return;
    }
    G_FireTargets(self, player);
    // It fires once: after its targets it removes itself, unless one of them already has.
    if (self->isUsed)
        G_ReleaseEntity(self);
}
