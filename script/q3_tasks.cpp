// The task slots through which the world reports back to waiting scripts, the script movers with
// the callbacks that end their moves, the placeholders that wait for room, the path-animation
// play and the immediate actions use, kill and remove.
#include "script/q3_local.h"
#include "cgame/cg_game.h"
#include "game/g_mover.h"
#include "game/g_pathanim.h"
#include "game/g_reftags.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstring>

namespace {

// Carries out script commands that take time and reports their end to the interpreter. A command
// stores its task id in one of the entity's slots through Q3_TaskWait and installs a callback
// number or a think; when the move, turn or wait for room is over, that callback calls
// Q3_FinishTask, which notifies the task manager and empties the slot. Movers use the reached,
// blocked and think callbacks, while placeholders are separate entities that retry on behalf of
// their owner. Use, kill and remove act at once and hold no slot.
enum {
    THINK_FREE = 20,
    THINK_MOVER_REACHED = 46,
    THINK_ROTATE_DONE = 47,
    THINK_REMOVE_SELF = 48,
    THINK_PLACE_OWNER = 100,
    THINK_WAIT_UNBLOCKED = 101,
    THINK_RESIZE_WHEN_CLEAR = 110,
    REACHED_SCRIPT_MOVER = 3,
    REACHED_SCRIPT_MOVER_END = 4,
    BLOCKED_SCRIPT_MOVER = 2,
    CONTENTS_BODY = 0x2000000,
    SVF_IS_NPC = 0x4,
    ET_REMOVED = 10,
    MOD_CRUSH = 27,
    SPAWN_NPC_NOT_SOLID = 0x40,
    RESIZE_MASK_IGNORED = 0x20001,
};

// Brings an angle difference into -180 to 180 so that a turn takes the short way: 340 becomes -20,
// -190 becomes 170, and exactly 180 stays as it is.
float Wrap180(float angle) {
    angle = fmodf(angle, 360.0f);
    if (angle > 180.0f)
        angle -= 360.0f;
    else if (angle < -180.0f)
        angle += 360.0f;
    return angle;
}

// The five lerps refuse anything that is not a plain mover.
gentity *MoverOrRefuse(int entity, const char *who) {
    gentity *ent = Q3_EntityOrWarn(entity, who);
    if (!ent)
        return nullptr;
    if (ent->client || ent->NPC || (ent->classname && Q_stricmp(ent->classname, "target_scriptrunner") == 0)) {
        Q3_LogMessage(Q3_LOG_ERROR, "%s: ent %d is NOT a mover!\n", who, entity);
        return nullptr;
    }
    return ent;
}

void StartMoveSounds(gentity *ent) {
    G_SetMoverLoopSound(ent);
    G_PlayMoverSetSound(ent, MOVER_SOUND_START);
}

// Only a mover with damage gets the blocked callback. Q3_MoverReached takes it away again at the
// end of the move.
void SetMoverCallbacks(gentity *ent, int reached) {
    ent->reachedFunc = reached;
    if (ent->dmg)
        ent->blockedFunc = BLOCKED_SCRIPT_MOVER;
}

// Start and end lerps: back to pos1 or on to pos2 over the time given in centiseconds.
void LerpToRest(int taskId, int entity, float duration, bool toEnd, const char *who) {
    gentity *ent = MoverOrRefuse(entity, who);
    if (!ent)
        return;
    ent->state.eType = ET_MOVER;
    // The area portal is opened as the mover leaves pos1; Q3_MoverReached closes it when the mover
    // is back there.
    if (toEnd && ent->moverState == MOVER_AT_POS1)
        gameImports.SetAreaPortalState(ent, qtrue);
    // The factor 10 gives milliseconds, so 50 becomes 500. The lerps to a point or to angles take
    // their duration unscaled.
    ent->state.pos.trDuration = int(duration * 10);
    G_SetTeamMoverState(ent, toEnd ? MOVER_TO_POS2 : MOVER_TO_POS1, level.time);
    SetMoverCallbacks(ent, REACHED_SCRIPT_MOVER);
    Q3_TaskWait(ent, TASK_SLOT_MOVE, taskId);
    StartMoveSounds(ent);
    gameImports.LinkIntoWorld(ent);
}

// Sets up the straight move toward the point from wherever the mover rests or runs.
void BeginLerpToPoint(gentity *ent, const vec3_t origin, int duration) {
    ent->state.eType = ET_MOVER;
    int newState;
    // The place the mover is at now becomes the end it departs from, and the target overwrites the
    // other end. A mover at or heading for pos1 thus runs to pos2, and any other runs to pos1, so
    // a move can also start in mid-travel.
    if (ent->moverState == MOVER_AT_POS1 || ent->moverState == MOVER_TO_POS1) {
        if (ent->moverState == MOVER_AT_POS1)
            gameImports.SetAreaPortalState(ent, qtrue);
        VectorCopy(ent->currentOrigin, ent->pos1);
        VectorCopy(origin, ent->pos2);
        newState = MOVER_TO_POS2;
    } else {
        VectorCopy(ent->currentOrigin, ent->pos2);
        VectorCopy(origin, ent->pos1);
        newState = MOVER_TO_POS1;
    }
    G_ComputeMoverTravel(ent);
    // Set after G_ComputeMoverTravel and before the state change, so the script's duration is the
    // one in place when G_SetTeamMoverState runs.
    ent->state.pos.trDuration = duration;
    G_SetTeamMoverState(ent, newState, level.time);
}

// Stores the turn as degrees per second from the current angles. Going from 350 to 10 over 2000 ms
// gives a difference of -340, wrapped to 20, and a speed of 10. The duration must not be zero, as
// it is the divisor.
void BeginRotation(gentity *ent, const vec3_t angles, int duration) {
    trajectory &apos = ent->state.apos;
    for (int i = 0; i < 3; i++)
        apos.trDelta[i] = Wrap180(angles[i] - ent->currentAngles[i]) / (float(duration) / 1000.0f);
    VectorCopy(ent->currentAngles, apos.trBase);
    apos.trDuration = duration;
    apos.trType = TRJ_STRAIGHT_STOP;
    apos.trTime = level.time;
}

// A placeholder's think first arranges its own end; it thinks again only by asking.
gentity *PlaceholderOwner(gentity *self) {
    // Freeing is the default outcome: a think that returns early, for instance because its owner
    // is gone, leaves the placeholder to be freed 100 ms later. ThinkAgain has to be called after
    // this to override it.
    self->thinkFunc = THINK_FREE;
    self->thinkTime = level.time + 100;
    gentity *owner = self->owner;
    return owner && owner->isUsed ? owner : nullptr;
}

void ThinkAgain(gentity *self, int think) {
    self->thinkFunc = think;
    self->thinkTime = level.time + 100;
}

} // namespace

// ---- the slot protocol

void Q3_ResetTaskSlot(int *slot) { *slot = -1; }

// The task manager is what completes a task; attaching and binding give an entity both at once.
bool Q3_IsTaskPending(gentity *ent, int slot) {
    // Ids from 0 up are tasks and -1 marks an empty slot. The unsigned cast makes a negative slot
    // number fail the range test as well.
    return ent->taskManager && unsigned(slot) < NUM_TASK_IDS && ent->taskIDs[slot] >= 0;
}

// Reports the held task as done, then clears every slot with the same id. A move with rotation
// holds id 6 in both the move and angles slots; finishing either empties both, so 6 is reported
// once.
void Q3_FinishTask(gentity *ent, int slot) {
    if (unsigned(slot) >= NUM_TASK_IDS || !ent->taskManager || ent->taskIDs[slot] < 0)
        return;
    const int id = ent->taskIDs[slot];
    Q3_InterpTaskDone(static_cast<TaskManager *>(ent->taskManager), id);
    for (int &held : ent->taskIDs)
        if (held == id)
            held = -1;
}

// The task already in the slot is finished first. Overwriting its id would leave the script that
// waits on it without an answer.
void Q3_TaskWait(gentity *ent, int slot, int taskId) {
    Q3_FinishTask(ent, slot);
    ent->taskIDs[slot] = taskId;
}

// Completes a task by its id alone, without reading or clearing the slots.
void Q3_TaskDoneNow(int entity, int taskId) {
    gentity *ent = Q3_Entity(entity);
    if (ent && ent->taskManager)
        Q3_InterpTaskDone(static_cast<TaskManager *>(ent->taskManager), taskId);
}

gentity *Q3_SpawnPlaceholder(gentity *owner, const vec3_t origin, int think) {
    gentity *e = G_Spawn();
    e->classname = const_cast<char *>("placeholder");
    e->owner = owner;
    G_PlaceAt(e, origin);
    e->thinkFunc = think;
    e->thinkTime = level.time + 100;
    return e;
}

// ---- movers

void Q3_Lerp2Start(int taskId, int entity, float duration) { LerpToRest(taskId, entity, duration, false, "Q3_Lerp2Start"); }
void Q3_Lerp2End(int taskId, int entity, float duration) { LerpToRest(taskId, entity, duration, true, "Q3_Lerp2End"); }

void Q3_Lerp2Origin(int taskId, int entity, vec3_t origin, float duration) {
    gentity *ent = MoverOrRefuse(entity, "Q3_Lerp2Origin");
    if (!ent)
        return;
    BeginLerpToPoint(ent, origin, int(duration));
    SetMoverCallbacks(ent, REACHED_SCRIPT_MOVER);
    Q3_TaskWait(ent, TASK_SLOT_MOVE, taskId);
    StartMoveSounds(ent);
    gameImports.LinkIntoWorld(ent);
}

void Q3_Lerp2Pos(int taskId, int entity, vec3_t origin, vec3_t angles, float duration) {
    gentity *ent = MoverOrRefuse(entity, "Q3_Lerp2Pos");
    if (!ent)
        return;
    // A duration of 0 becomes 1 ms because BeginRotation divides by it.
    const int time = duration == 0 ? 1 : int(duration);
    BeginLerpToPoint(ent, origin, time);
    if (angles) {
        BeginRotation(ent, angles, time);
        // With angles one callback ends both the turn and the move, so both slots get the same
        // task id.
        SetMoverCallbacks(ent, REACHED_SCRIPT_MOVER_END);
        Q3_TaskWait(ent, TASK_SLOT_ANGLES, taskId);
    } else {
        SetMoverCallbacks(ent, REACHED_SCRIPT_MOVER);
    }
    Q3_TaskWait(ent, TASK_SLOT_MOVE, taskId);
    StartMoveSounds(ent);
    gameImports.LinkIntoWorld(ent);
}

void Q3_Lerp2Angles(int taskId, int entity, vec3_t angles, float duration) {
    gentity *ent = MoverOrRefuse(entity, "Q3_Lerp2Angles");
    if (!ent)
        return;
    const int time = duration > 0 ? int(duration) : 1;
    // The second test catches fractions: 0.5 is above zero but truncates to 0, which BeginRotation
    // cannot divide by.
    BeginRotation(ent, angles, time > 0 ? time : 1);
    Q3_TaskWait(ent, TASK_SLOT_ANGLES, taskId);
    // A pure turn ends by think time and not by arrival, so a reached callback left from an
    // earlier move is cleared.
    ent->reachedFunc = 0;
    ent->thinkFunc = THINK_ROTATE_DONE;
    ent->thinkTime = level.time + time;
    gameImports.LinkIntoWorld(ent);
}

// Arrival frees the waiting script, silences the loop sound and turns the "moving to" state into
// the matching "at" state. In any other state the mover state is left alone.
void Q3_MoverReached(gentity *self) {
    Q3_FinishTask(self, TASK_SLOT_MOVE);
    self->state.loopSound = 0;
    G_PlayMoverSetSound(self, MOVER_SOUND_END);
    if (self->moverState == MOVER_TO_POS2) {
        G_SetTeamMoverState(self, MOVER_AT_POS2, level.time);
    } else if (self->moverState == MOVER_TO_POS1) {
        G_SetTeamMoverState(self, MOVER_AT_POS1, level.time);
        gameImports.SetAreaPortalState(self, qfalse);
    }
    // Only the callback the script movers install is removed; a different blocked function stays.
    if (self->blockedFunc == BLOCKED_SCRIPT_MOVER)
        self->blockedFunc = 0;
}

void Q3_MoverRotateDone(gentity *self) {
    Q3_FinishTask(self, TASK_SLOT_ANGLES);
    trajectory &apos = self->state.apos;
    vec3_t final;
    // The final angles are computed from base, speed and duration, not read from the last frame:
    // base 350 with speed 10 over 2000 ms ends at 370. Making them the new base and clearing the
    // speed holds the entity there.
    VectorMA(apos.trBase, float(apos.trDuration) / 1000.0f, apos.trDelta, final);
    VectorCopy(final, self->currentAngles);
    VectorCopy(final, apos.trBase);
    apos.trType = TRJ_STILL;
    VectorClear(apos.trDelta);
    apos.trDuration = 1;
    apos.trTime = level.time;
    self->reachedFunc = 0;
    // This also runs through Q3_MoverReachedEnd, where the entity may have some other think
    // pending, so only the rotation's own think is cleared.
    if (self->thinkFunc == THINK_ROTATE_DONE)
        self->thinkFunc = 0;
    gameImports.LinkIntoWorld(self);
}

void Q3_MoverReachedEnd(gentity *self) {
    Q3_MoverRotateDone(self);
    Q3_MoverReached(self);
}

void Q3_MoverBlocked(gentity *self, gentity *other) {
    // Anything that is not a client is released outright when it blocks the mover; a client takes
    // the mover's damage instead.
    if (!other->client) {
        G_ReleaseEntity(other);
        return;
    }
    if (self->dmg)
        G_ApplyDamage(other, self, self, nullptr, other->currentOrigin, self->dmg, 0, MOD_CRUSH);
}

// ---- path animation

int Q3_PlayMotion(int taskId, int entity, const char *type, const char *name) {
    if (!type || Q_stricmp(type, "PLAY_TRUV") != 0)
        return 1;
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_PlayMotion");
    if (!ent || !name || !G_OpenPathAnimFile(name))
        return 0;
    ent->truv = G_PoolString(name);
    ent->truvFrame = 0;
    Q3_TaskWait(ent, TASK_SLOT_MOVE, taskId);
    // Playback starts at frame 0 from the current time. Here pos1 and pos2 keep the starting
    // origin and angles, not the two ends of a mover's travel.
    ent->truvNextTime = level.time;
    VectorCopy(ent->currentOrigin, ent->pos1);
    VectorCopy(ent->currentAngles, ent->pos2);
    gameImports.LinkIntoWorld(ent);
    return 1;
}

// ---- placeholders and other thinks

void Q3_PlaceOwnerThink(gentity *self) {
    gentity *owner = PlaceholderOwner(self);
    if (!owner)
        return;
    // The placeholder stands at the destination and tests the owner's box there, again every 100
    // ms, until the place is free. The owner's task completes only after it has been moved.
    if (G_BoxOccupiedAt(owner, self->currentOrigin)) {
        ThinkAgain(self, THINK_PLACE_OWNER);
        return;
    }
    if (owner->NPC)
        owner->navNode = owner->lastNavNode = -1;
    G_PlaceAt(owner, self->currentOrigin);
    Q3_FinishTask(owner, TASK_SLOT_MOVE);
}

void Q3_WaitUntilUnblockedThink(gentity *self) {
    gentity *owner = PlaceholderOwner(self);
    if (!owner)
        return;
    const int oldContents = owner->contents;
    // The box test runs with the owner's contents set to body. If the place is occupied the old
    // contents come back before the next try; on success the body contents stay.
    owner->contents = CONTENTS_BODY;
    if (G_BoxOccupiedAt(owner, owner->currentOrigin)) {
        owner->contents = oldContents;
        ThinkAgain(self, THINK_WAIT_UNBLOCKED);
        return;
    }
    if (owner->NPC && !(owner->spawnflags & SPAWN_NPC_NOT_SOLID))
        owner->clipmask |= CONTENTS_BODY;
    Q3_FinishTask(owner, TASK_SLOT_RESIZE);
}

void Q3_ResizeWhenClearThink(gentity *self) {
    gentity *owner = PlaceholderOwner(self);
    if (!owner)
        return;
    traceResult_t trace;
    // A trace of no length tests whether the new size fits at the placeholder's position. The
    // placeholder's own mins and maxs carry that size, and the owner's number is passed so that it
    // does not block itself.
    gameImports.TraceMove(&trace, self->currentOrigin, self->mins, self->maxs, self->currentOrigin, owner->state.number,
                          owner->clipmask & ~RESIZE_MASK_IGNORED);
    if (trace.startsolid || trace.allsolid) {
        ThinkAgain(self, THINK_RESIZE_WHEN_CLEAR);
        return;
    }
    // The new size is applied only while the owner still has a resize task; if that ended in the
    // meantime, the placeholder just expires.
    if (Q3_IsTaskPending(owner, TASK_SLOT_RESIZE)) {
        Q3_FinishTask(owner, TASK_SLOT_RESIZE);
        VectorCopy(self->mins, owner->mins);
        VectorCopy(self->maxs, owner->maxs);
        gameImports.LinkIntoWorld(owner);
    }
}

void Q3_RemoveSelfThink(gentity *self) {
    if (self->owner && self->owner->isUsed)
        Q3_Remove(self->owner->state.number, "self");
    G_ReleaseEntity(self);
}

// No code installs these two; their numbers stay taken.
void Q3_OwnerDelayThink(gentity *self) {
    if (self->owner && self->owner->client)
        self->owner->client->ps.powerups[1] = level.time + 500;
    self->thinkFunc = THINK_REMOVE_SELF;
    self->thinkTime = level.time + 400;
}

void Q3_OwnerDelayFreeThink(gentity *self) {
    if (self->owner && self->owner->client)
        self->owner->client->ps.powerups[2] = level.time + 1000;
    G_ReleaseEntity(self);
}

// ---- immediate actions

void Q3_Use(int entity, const char *name) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_Use");
    if (!ent)
        return;
    if (!name || !name[0]) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_Use: string is NULL!\n");
        return;
    }
    G_FireTargetsNamed(ent, ent, name);
}

// The victim may be the entity's enemy or a target name. "self" leaves the victim null and a name
// may lead back to the entity itself; both end in the same refusal.
void Q3_Kill(int entity, const char *name) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_Kill");
    if (!ent || !name)
        return;
    gentity *victim = nullptr;
    if (Q_stricmp(name, "self") != 0) {
        victim = Q_stricmp(name, "enemy") == 0 ? ent->enemy : Q3_FindByTargetName(name);
        if (!victim) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_Kill: can't find %s\n", name);
            return;
        }
    }
    if (!victim || victim == ent) {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_Kill: entity %s trying to kill self - not allowed!\n", Q3_TargetName(ent));
        return;
    }
    // Health is zeroed before the die function runs, so the former value is kept to be passed
    // along.
    const int oldHealth = victim->health;
    victim->health = 0;
    if (victim->client)
        victim->flags |= 0x800;   // no knockback
    NPC_AssignEnemy(victim, ent);
    if (victim->dieFunc)
        GEntity_DieFunc(victim, ent, ent, oldHealth, 0);
}

// Removal is delayed: the entity is freed by a later think, after 500 ms for a client and 100 ms
// otherwise. Until then a client is made non-solid, loses its NPC flag and can no longer be found
// by target name.
static void RemoveTarget(gentity *target) {
    if (target->client) {
        target->svFlags &= ~SVF_IS_NPC;
        target->state.eType = ET_REMOVED;
        target->contents = 0;
        target->health = 0;
        target->state.eFlags = (target->state.eFlags | 0x80) & ~0x2;
        target->targetname = nullptr;
        target->thinkTime = level.time + 500;
    } else {
        target->thinkTime = level.time + 100;
    }
    target->thinkFunc = THINK_FREE;
}

void Q3_Remove(int entity, const char *name) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_Remove");
    if (!ent || !name)
        return;
    // "self" and "enemy" are reserved words here and pick one entity, while any other name removes
    // every entity with that target name.
    if (Q_stricmp(name, "self") == 0 || Q_stricmp(name, "enemy") == 0) {
        gentity *target = Q_stricmp(name, "self") == 0 ? ent : ent->enemy;
        if (!target) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_Remove: can't find %s\n", name);
            return;
        }
        RemoveTarget(target);
        return;
    }
    bool found = false;
    for (gentity *t = nullptr; (t = G_FindByField(t, &gentity::targetname, name)) != nullptr;) {
        found = true;
        RemoveTarget(t);   // its targetname goes for a client, so the walk goes on from it
    }
    if (!found)
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_Remove: can't find %s\n", name);
}

// Kind 53 reads angles and 54 an origin, looked up under the entity's ownername. Other kinds
// return false and leave the value untouched.
int Q3_GetTagValue(int entity, const char *tag, int kind, vec3_t value) {
    gentity *ent = Q3_Entity(entity);
    if (!ent || !tag)
        return false;
    if (kind == 53)
        return RefTag_GetAngles(ent->ownername, tag, value);
    if (kind == 54)
        return RefTag_GetOrigin(ent->ownername, tag, value);
    return false;
}

// ---- the camera operations the interpreter reaches through here

void Q3_CameraPath(const char *name) { CG_CameraPlayPathAnim(G_PoolString(name ? name : "")); }

void Q3_CameraFade(float sr, float sg, float sb, float sa, float er, float eg, float eb, float ea, float duration) {
    const vec4_t start = { sr, sg, sb, sa }, end = { er, eg, eb, ea };
    CG_CameraFade(start, end, duration);
}
