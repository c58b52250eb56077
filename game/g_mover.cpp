// The mover machinery: a mover team moves once per tick and pushes what rides on it or stands in
// its way; when something cannot be pushed, everything pushed this tick goes back and the team
// loses the tick. On top of it sits the binary mover (rest at pos1, travel, rest at pos2, travel
// back) that doors, plats and buttons share.
#include "game/g_mover.h"
#include "bg/bg_trajectory.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "shared/q_string.h"

#include <algorithm>
#include <cmath>

namespace {

// A moving team is advanced by comparing where its trajectories put it now with where it was last
// linked, and the difference is pushed into nearby players and items. G_MoverFrame starts this,
// G_RunMoverTeam walks the team chain, and G_MoverPushAll and G_MoverTryPush shift entities while
// logging them in the shared pushed table for a possible rollback. Arrival goes through the
// reached callback and an obstruction through the blocked one. Both lead back to the binary mover,
// which changes state by rewriting trajectories, so the next tick's push follows the new trip.
enum { MOD_CRUSH = 27, YAW = 1 };
const char securitySound[] = "sound/voice/computer/misc/secaccreq.wav";

// What a push changed on one entity, so a blocked move can put it back.
struct pushRecord_t {
    gentity *ent;
    vec3_t origin;     // pos.trBase before the push
    vec3_t angles;     // apos.trBase before the push
    float deltayaw;    // the client's delta_angles yaw before the push
};

// One log serves a whole team for one tick. G_RunMoverTeam rewinds pushed_p to the start, and
// parts later in the chain append after earlier ones, so a block at the last part also undoes what
// the first part pushed.
pushRecord_t pushed[MAX_GENTITIES];
pushRecord_t *pushed_p = pushed;

// Where the entity really stands: a client moves by its player state, anything else by its trajectory.
float *StandingPoint(gentity *e) { return e->client ? e->client->ps.origin : e->state.pos.trBase; }

// Takes the larger absolute extent on each axis, which gives the farthest corner from the origin.
// Mins (-3,0,0) with maxs (1,4,0) give the corner (3,4,0) and a radius of 5.
float RadiusFromBounds(const vec3_t mins, const vec3_t maxs) {
    vec3_t corner;
    for (int i = 0; i < 3; i++)
        corner[i] = std::max(std::fabs(mins[i]), std::fabs(maxs[i]));
    return VectorLength(corner);
}

// An entity with no team counts as its own master, so lone movers take the master's branches too.
bool IsTeamMaster(const gentity *ent) { return !ent->teammaster || ent->teammaster == ent; }

// The turn of one push, as the yaw of a player's view delta counts it.
int YawShortOf(float degrees) { return int(degrees * 65536 / 360) & 65535; }

// Reverses a travelling team where it is, keeping the share of the trip already made.
void ReverseTravel(gentity *ent, int newState) {
    // The new trip is backdated so that it begins at the present spot. With a 1000 ms trip 300 ms
    // under way, the start is set 700 ms in the past: the return counts as 70% done, which is the
    // same point, and 300 ms remain.
    const int total = ent->state.pos.trDuration;
    // The cap keeps a trip that has run past its end from counting as more than complete; the
    // reverse trip then starts now, from the far end.
    const int partial = std::min(level.time - ent->state.pos.trTime, total);
    G_SetTeamMoverState(ent, newState, level.time - (total - partial));
    G_PlayMoverSetSound(ent, MOVER_SOUND_START);
}

} // namespace

// ---- the per-tick team move

void G_MoverFrame(gentity *ent) {
    // Followers also skip the think call below, so a team's timed actions run from its master
    // here.
    if (ent->flags & FL_TEAM_FOLLOWER)
        return;   // its master moves it
    // A team whose master is at rest on both trajectories skips the push work altogether.
    if (ent->state.pos.trType != TRJ_STILL || ent->state.apos.trType != TRJ_STILL)
        G_RunMoverTeam(ent);
    if (ent->classname && Q_stricmp(ent->classname, "misc_turret") == 0)
        G_TurretAttachParts(ent);
    // Thinking comes after the move, so a state change made by a think is first pushed through the
    // world on the next tick.
    G_RunEntityThink(ent);
}

void G_RunMoverTeam(gentity *ent) {
    gentity *obstacle = nullptr;
    pushed_p = pushed;

    // Declared outside the loop because its value afterwards is the verdict: null means the chain
    // was completed, anything else is the part that was blocked.
    gentity *part;
    for (part = ent; part; part = part->teamchain) {
        part->state.eFlags &= ~ES_MOVER_STUCK;
        vec3_t origin, angles, move, amove;
        EvaluateTrajectory(&part->state.pos, level.time, origin);
        EvaluateTrajectory(&part->state.apos, level.time, angles);
        // The push is the distance from the last linked position, not a speed times a tick, so
        // currentOrigin and currentAngles must stay in step with the trajectories.
        VectorSubtract(origin, part->currentOrigin, move);
        VectorSubtract(angles, part->currentAngles, amove);
        if (!G_MoverPushAll(part, move, amove, &obstacle))
            break;
    }

    if (part) {
        // Blocked: the whole team stays where it was by starting its trips one tick later.
        for (gentity *p = ent; p; p = p->teamchain) {
            // Adding the tick length leaves the elapsed trip time as it was last tick. A trip
            // started at 1000, blocked in the tick from 2000 to 2050, now starts at 1050 and still
            // has 1000 ms behind it. Evaluating it again therefore also takes back parts that had
            // already advanced.
            p->state.pos.trTime += level.time - level.prevTime;
            p->state.apos.trTime += level.time - level.prevTime;
            EvaluateTrajectory(&p->state.pos, level.time, p->currentOrigin);
            EvaluateTrajectory(&p->state.apos, level.time, p->currentAngles);
            gameImports.LinkIntoWorld(p);
            p->state.eFlags |= ES_MOVER_STUCK;
        }
        if (ent->blockedFunc && obstacle)
            GEntity_BlockedFunc(ent, obstacle);
        return;
    }

    // Arrivals are handled after the whole chain has moved, so a callback that changes state
    // cannot disturb a part still waiting for its push. Parts are tested separately, as their
    // durations may differ.
    for (gentity *p = ent; p; p = p->teamchain)
        if (p->state.pos.trType == TRJ_STRAIGHT_STOP && level.time >= p->state.pos.trTime + p->state.pos.trDuration)
            GEntity_ReachedFunc(p);
}

// Moves the pusher first, then tries the players and items near its path. On failure it restores
// the logged entities and returns false with the obstacle set, but leaves the pusher advanced;
// G_RunMoverTeam puts that back from the trajectory.
bool G_MoverPushAll(gentity *pusher, const vec3_t move, const vec3_t amove, gentity **obstacle) {
    *obstacle = nullptr;

    vec3_t pusherMins = { 0, 0, 0 }, pusherMaxs = { 0, 0, 0 };
    // A pusher without a brush model is treated as a plain box. Its bounds are taken before the
    // move, so the overlap test below asks who was inside it already.
    const bool boxPusher = !pusher->bmodel;
    if (boxPusher) {
        VectorAdd(pusher->currentOrigin, pusher->mins, pusherMins);
        VectorAdd(pusher->currentOrigin, pusher->maxs, pusherMaxs);
    }

    vec3_t mins, maxs, totalMins, totalMaxs;
    const bool turning = pusher->currentAngles[0] || pusher->currentAngles[1] || pusher->currentAngles[2] ||
                         amove[0] || amove[1] || amove[2];
    // Without rotation the end box is the linked box shifted, and the total box covers start and
    // end. Bounds 0 to 8 moving by 4 give an end box of 4 to 12 and a total of 0 to 12.
    if (!turning) {
        for (int i = 0; i < 3; i++) {
            mins[i] = pusher->absmin[i] + move[i];
            maxs[i] = pusher->absmax[i] + move[i];
            totalMins[i] = pusher->absmin[i];
            totalMaxs[i] = pusher->absmax[i];
            if (move[i] > 0)
                totalMaxs[i] += move[i];
            else
                totalMins[i] += move[i];
        }
    } else {
        // A turned brush can reach outside its unrotated bounds, so a cube of this radius around
        // the origin is used, which holds it at any angle.
        const float radius = RadiusFromBounds(pusher->mins, pusher->maxs);
        for (int i = 0; i < 3; i++) {
            mins[i] = pusher->currentOrigin[i] + move[i] - radius;
            maxs[i] = pusher->currentOrigin[i] + move[i] + radius;
            totalMins[i] = mins[i] - move[i];
            totalMaxs[i] = maxs[i] - move[i];
        }
    }

    gentity *touched[MAX_GENTITIES];
    // Unlinked during the query so that the pusher does not find itself. It is linked again at its
    // new place before the loop, because G_BlockerAt must trace against it there.
    gameImports.UnlinkFromWorld(pusher);
    const int found =
        std::clamp(gameImports.EntitiesTouchingBox(totalMins, totalMaxs, touched, MAX_GENTITIES), 0, int(MAX_GENTITIES));
    VectorAdd(pusher->currentOrigin, move, pusher->currentOrigin);
    VectorAdd(pusher->currentAngles, amove, pusher->currentAngles);
    gameImports.LinkIntoWorld(pusher);

    for (int n = 0; n < found; n++) {
        gentity *check = touched[n];
        if (!check || (check->state.eType != ET_ITEM && check->state.eType != ET_PLAYER))
            continue;
        if (check->state.eType == ET_PLAYER && boxPusher) {
            vec3_t checkMins, checkMaxs;
            VectorAdd(check->currentOrigin, check->mins, checkMins);
            VectorAdd(check->currentOrigin, check->maxs, checkMaxs);
            bool overlap = true;
            for (int i = 0; i < 3; i++)
                if (checkMins[i] > pusherMaxs[i] || checkMaxs[i] < pusherMins[i])
                    overlap = false;
            if (overlap)
                continue;   // already inside a box pusher: it cannot be pushed out of it
        }
        // Entities with no extent on any axis are not pushed.
        if (check->maxs[0] - check->mins[0] <= 0 && check->maxs[1] - check->mins[1] <= 0 &&
            check->maxs[2] - check->mins[2] <= 0)
            continue;

        // A rider goes along without further tests. Anything else must overlap the end box, where
        // merely touching faces count as apart, and must also be stuck in this very pusher
        // according to the trace.
        if (check->state.groundEntityNum != pusher->state.number) {
            bool apart = false;
            for (int i = 0; i < 3; i++)
                if (check->absmin[i] >= maxs[i] || mins[i] >= check->absmax[i])
                    apart = true;
            if (apart || G_BlockerAt(check) != pusher)
                continue;
        }

        if (G_MoverTryPush(check, pusher, move, amove))
            continue;

        *obstacle = check;
        // Runs newest to oldest, so an entity pushed by two parts of the team ends at its earliest
        // record, the place it had before the tick.
        for (pushRecord_t *p = pushed_p - 1; p >= pushed; p--) {
            gentity *e = p->ent;
            VectorCopy(p->origin, e->state.pos.trBase);
            VectorCopy(p->angles, e->state.apos.trBase);
            if (e->client) {
                e->client->ps.delta_angles[YAW] = int(p->deltayaw);
                VectorCopy(p->origin, e->client->ps.origin);
            }
            // Linked where it stood before the push, so the world never holds it at a place it left.
            VectorCopy(p->origin, e->currentOrigin);
            gameImports.LinkIntoWorld(e);
        }
        return false;
    }
    return true;
}

// Returns true when the entity does not stop the pusher, whether it was carried along or could
// stay behind, and false when it fits in neither place. The state before the push is logged first
// because both the fallback here and the caller's rollback read it.
bool G_MoverTryPush(gentity *check, gentity *pusher, const vec3_t move, const vec3_t amove) {
    // Tested before the slot is taken: several parts can log the same entity, so a team may need
    // more records than there are entities.
    if (pushed_p >= pushed + MAX_GENTITIES)
        G_DropError("pushed_p > &pushed[MAX_GENTITIES]");
    pushRecord_t *record = pushed_p++;
    record->ent = check;
    VectorCopy(check->state.pos.trBase, record->origin);
    VectorCopy(check->state.apos.trBase, record->angles);
    record->deltayaw = check->client ? float(check->client->ps.delta_angles[YAW]) : 0;

    // Axes built from the opposite turn, used as rows, rotate an offset by the real turn. For a
    // yaw of 90, the offset (10,0,0) becomes (0,10,0), so move2 is (-10,10,0).
    const vec3_t turnBack = { -amove[0], -amove[1], -amove[2] };
    vec3_t forward, right, up;
    AngleVectors(turnBack, forward, right, up);

    VectorAdd(check->state.pos.trBase, move, check->state.pos.trBase);
    if (check->client)
        check->client->ps.delta_angles[YAW] += YawShortOf(amove[YAW]);

    // The turn of the pusher carries the entity round the pusher's origin.
    vec3_t org, org2, move2;
    // Both points already include this tick's move, so the offset is the one from before it and
    // the turn can be worked out separately.
    VectorSubtract(check->state.pos.trBase, pusher->currentOrigin, org);
    org2[0] = DotProduct(org, forward);
    org2[1] = -DotProduct(org, right);
    org2[2] = DotProduct(org, up);
    VectorSubtract(org2, org, move2);
    VectorAdd(check->state.pos.trBase, move2, check->state.pos.trBase);
    // A client is tested at its player state origin, so that must receive the same shift as the
    // trajectory base.
    if (check->client) {
        VectorAdd(check->client->ps.origin, move, check->client->ps.origin);
        VectorAdd(check->client->ps.origin, move2, check->client->ps.origin);
    }

    // An entity shoved from the side was not standing on the pusher, and after the shift its old
    // ground no longer holds.
    if (check->state.groundEntityNum != pusher->state.number)
        check->state.groundEntityNum = -1;

    if (!G_BlockerAt(check)) {
        VectorCopy(StandingPoint(check), check->currentOrigin);
        gameImports.LinkIntoWorld(check);
        return true;
    }

    // Blocked where it was pushed to; if it fits where it was, it simply stays behind.
    VectorCopy(record->origin, check->state.pos.trBase);
    if (check->client)
        VectorCopy(record->origin, check->client->ps.origin);
    VectorCopy(record->angles, check->state.apos.trBase);
    if (!G_BlockerAt(check)) {
        // The pusher has gone on without it, so a former rider must not still count as standing on
        // it.
        check->state.groundEntityNum = -1;
        pushed_p--;
        return true;
    }

    // Reached when neither place is free, so a pusher with dmg hurts the obstacle on each tick it
    // stays wedged.
    if (pusher->dmg)
        G_ApplyDamage(check, pusher, pusher->activator, move, check->currentOrigin, pusher->dmg, 0, 0);
    return false;
}

// A trace from the standing point to itself tests for overlap without movement. It passes the
// entity's own number so that it is not reported as its own blocker, and a zero clipmask falls
// back to 1.
gentity *G_BlockerAt(gentity *ent) {
    const int mask = ent->clipmask ? ent->clipmask : 1;
    const float *point = StandingPoint(ent);
    traceResult_t tr;
    gameImports.TraceMove(&tr, point, ent->mins, ent->maxs, point, ent->state.number, mask);
    if (!tr.startsolid)
        return nullptr;
    // A number from the world outside the entity array counts as the world itself.
    if (tr.entityNum < 0 || tr.entityNum >= MAX_GENTITIES)
        return &gameEntities[ENTITYNUM_WORLD];
    return &gameEntities[tr.entityNum];
}

// ---- states and set-up

void G_ChangeMoverState(gentity *ent, int state, int time) {
    trajectory &pos = ent->state.pos;
    ent->moverState = state;
    pos.trTime = time;
    // Keeps the division below valid for a mover whose travel was never computed.
    if (pos.trDuration <= 0)
        pos.trDuration = 1;

    const double perSecond = 1000.0 / pos.trDuration;
    switch (state) {
    case MOVER_AT_POS1:
        VectorCopy(ent->pos1, pos.trBase);
        pos.trType = TRJ_STILL;
        break;
    case MOVER_AT_POS2:
        VectorCopy(ent->pos2, pos.trBase);
        pos.trType = TRJ_STILL;
        break;
    case MOVER_TO_POS2:
    case MOVER_TO_POS1: {
        const float *from = state == MOVER_TO_POS2 ? ent->pos1 : ent->pos2;
        const float *to = state == MOVER_TO_POS2 ? ent->pos2 : ent->pos1;
        VectorCopy(from, pos.trBase);
        // Velocity is in units per second while the duration is in milliseconds: 128 units in 1280
        // ms give 100.
        for (int i = 0; i < 3; i++)
            pos.trDelta[i] = float((to[i] - from[i]) * perSecond);
        pos.trType = TRJ_STRAIGHT_STOP;
        ent->state.eFlags &= ~ES_MOVER_STUCK;
        break;
    }
    default:
        break;
    }
    EvaluateTrajectory(&pos, level.time, ent->currentOrigin);
    gameImports.LinkIntoWorld(ent);
}

// Gives the chain from ent onwards one state and one start time, so pass the master to reach the
// whole team.
void G_SetTeamMoverState(gentity *ent, int state, int time) {
    for (gentity *part = ent; part; part = part->teamchain)
        G_ChangeMoverState(part, state, time);
}

// Needs pos1 and pos2 set beforehand. A distance of 128 at speed 100 gives 1280 ms.
void G_ComputeMoverTravel(gentity *ent) {
    trajectory &pos = ent->state.pos;
    pos.trType = TRJ_STILL;
    VectorCopy(ent->pos1, pos.trBase);
    vec3_t move;
    VectorSubtract(ent->pos2, ent->pos1, move);
    // Besides being the default, this keeps the duration from being divided by zero.
    if (ent->speed == 0)
        ent->speed = 100;
    VectorScale(move, ent->speed, pos.trDelta);
    pos.trDuration = int(VectorLength(move) * 1000 / ent->speed);
    if (pos.trDuration <= 0)
        pos.trDuration = 1;
}

// The caller must have filled in pos1 and pos2, since the entity is linked at pos1 and its travel
// time is measured between them.
void G_SetupMover(gentity *ent) {
    if (ent->model2)
        ent->state.modelindex2 = G_ModelConfigIndex(ent->model2);

    float light;
    vec3_t colour;
    // Both keys are read before the test, so when just one is given the other still holds its
    // default. Joining the calls with || could skip the second and leave colour unset.
    const bool lightGiven = G_SpawnKeyFloat("light", "100", &light);
    const bool colourGiven = G_SpawnKeyVector("color", "1 1 1", colour);
    if (lightGiven || colourGiven) {
        // Each byte stays within 0..255, so a negative value cannot spill into its neighbours.
        auto byteOf = [](float v) { return std::clamp(int(v), 0, 255); };
        // Red sits in the lowest byte and a quarter of the light value in the highest: white at
        // light 100 packs to 0x19FFFFFF.
        ent->state.constantLight = byteOf(colour[0] * 255) | byteOf(colour[1] * 255) << 8 |
                                   byteOf(colour[2] * 255) << 16 | byteOf(light * 0.25f) << 24;
    }

    ent->useFunc = USE_BINARY_MOVER;
    ent->reachedFunc = REACHED_BINARY_MOVER;
    ent->state.eType = ET_MOVER;
    VectorCopy(ent->pos1, ent->currentOrigin);
    ent->moverState = MOVER_AT_POS1;
    ent->svFlags = (ent->spawnflags & MOVER_PLAYER_USABLE) ? SVF_MOVER | SVF_PLAYER_USABLE : SVF_MOVER;
    gameImports.LinkIntoWorld(ent);
    G_ComputeMoverTravel(ent);
}

// ---- sounds

void G_SetMoverLoopSound(gentity *ent) {
    if (!ent->soundSet || !ent->soundSet[0])
        return;
    const int handle = CG_MoverSetSound(ent->soundSet, MOVER_SOUND_LOOP);
    // The handle for a missing sound, -1, is stored as 0, the same value that Reached_BinaryMover
    // uses to end the loop.
    ent->state.loopSound = handle == -1 ? 0 : handle;
}

void G_PlayMoverSetSound(gentity *ent, int stage) {
    if (!ent->soundSet || !ent->soundSet[0])
        return;
    const int handle = CG_MoverSetSound(ent->soundSet, stage);
    if (handle != -1)
        G_AddEvent(ent, EV_BMODEL_SOUND, handle);
}

// ---- the binary mover's callbacks

void G_UseBinaryMover(gentity *self, gentity *other, gentity *activator) {
    if (self->spawnflags & MOVER_SECURITY_LOCK) {
        if (self->nextMessageTime > level.time)
            return;
        const gameClient_t *player = gameEntities[0].client;
        const int code = player ? player->extraObjectives[0].status : 0;
        // Masking out bit 4 lets status 1 and 5 through; 0, 2, 3 and 4 are refused, and so is a
        // missing player, which counts as 0.
        if ((code & ~4) != 1) {
            // A use fired by a target may come without an activator; the voice then sounds at the door.
            G_EntitySoundEvent(activator ? activator : self, G_SoundConfigIndex(securitySound));
            // Spaces the voice out: uses in the next 5000 ms return without a sound.
            self->nextMessageTime = level.time + 5000;
            return;
        }
    }
    if (self->behaviorSet[BSET_USE])
        G_RunBehaviorSetScript(self, BSET_USE);
    if (self->flags & FL_TEAM_FOLLOWER) {
        if (self->teammaster && self->teammaster != self)
            G_UseBinaryMover(self->teammaster, other, activator);
        return;
    }
    NPC_AssignEnemy(self, other);
    self->activator = activator;
    if (self->delay) {
        // The delayed start takes over the single think slot and so replaces a pending return; the
        // pos2 case of G_MoverStartThink arms the return again.
        self->thinkFunc = THINK_MOVER_START;
        self->thinkTime = level.time + self->delay;
    } else {
        G_MoverStartThink(self);
    }
}

// Chooses the action from the state at the moment it runs, not at the moment of use, so a delayed
// use acts on wherever the mover has got to by then.
void G_MoverStartThink(gentity *self) {
    switch (self->moverState) {
    case MOVER_AT_POS1:
        G_SetTeamMoverState(self, MOVER_TO_POS2, level.time + 50);
        G_SetMoverLoopSound(self);
        G_PlayMoverSetSound(self, MOVER_SOUND_START);
        self->state.time = level.time;
        // The portal opens on leaving pos1 and closes on arriving back there. The reversing cases
        // need not touch it, since a travelling team already has it open.
        if (IsTeamMaster(self))
            gameImports.SetAreaPortalState(self, qtrue);
        G_FireTargets(self, self->activator);
        break;
    // A stay-open mover rests here with its think time at -1, so this use is what sends it back,
    // 100 ms later. Otherwise the wait starts over: a use at 8000 with a wait of 2000 moves the
    // return to 10000.
    case MOVER_AT_POS2:
        // Already open: only the return is put off.
        self->thinkTime = (self->spawnflags & MOVER_STAY_OPEN) ? level.time + 100 : int(float(level.time) + self->wait);
        // Reached here through a delayed use, the pending think is this one: put the return back,
        // or the door would only ever re-time itself and never close.
        if (self->thinkFunc == THINK_MOVER_START)
            self->thinkFunc = self->wait < 0 && !(self->spawnflags & MOVER_STAY_OPEN) ? 0 : int(THINK_MOVER_RETURN);
        G_FireTargetsNamed(self, self->activator, self->target2);
        break;
    case MOVER_TO_POS1:
        ReverseTravel(self, MOVER_TO_POS2);
        break;
    case MOVER_TO_POS2:
        ReverseTravel(self, MOVER_TO_POS1);
        break;
    default:
        break;
    }
}

// Runs for a single part as it arrives, so it changes that part's state and not the team's.
void Reached_BinaryMover(gentity *self) {
    self->state.loopSound = 0;
    switch (self->moverState) {
    case MOVER_TO_POS2:
        G_ChangeMoverState(self, MOVER_AT_POS2, level.time);
        G_PlayMoverSetSound(self, MOVER_SOUND_END);
        // A negative wait means no automatic return, so the think is cleared. A stay-open mover
        // keeps the return think but without a due time, ready for the next use to set one.
        if (self->wait < 0) {
            self->thinkFunc = 0;
            self->thinkTime = -1;
        } else {
            self->thinkFunc = THINK_MOVER_RETURN;
            self->thinkTime = (self->spawnflags & MOVER_STAY_OPEN) ? -1 : int(float(level.time) + self->wait);
        }
        // Targets fired from here, and later on closing, then have an activator even if the mover
        // was not started by a use.
        if (!self->activator)
            self->activator = self;
        G_FireTargetsNamed(self, self->activator, self->opentarget);
        break;
    case MOVER_TO_POS1:
        G_ChangeMoverState(self, MOVER_AT_POS1, level.time);
        G_PlayMoverSetSound(self, MOVER_SOUND_END);
        // Left to the master, so a follower that arrives early does not close the portal for the
        // team.
        if (IsTeamMaster(self))
            gameImports.SetAreaPortalState(self, qfalse);
        G_FireTargetsNamed(self, self->activator, self->closetarget);
        break;
    default:
        G_DropError("Reached_BinaryMover: bad moverState");
    }
}

// Sends the chain back with a start time of now, unlike the opening trip with its 50 ms lead. The
// think is cleared first so that it does not fire again during the trip.
void G_MoverReturnThink(gentity *self) {
    self->thinkTime = 0;
    self->thinkFunc = 0;
    self->state.time = level.time;
    G_SetTeamMoverState(self, MOVER_TO_POS1, level.time);
    G_SetMoverLoopSound(self);
    G_PlayMoverSetSound(self, MOVER_SOUND_START);
}

// Puts the chain into this entity's state with a common start time, bringing parts that differ
// back into step.
void G_MoverTeamSyncThink(gentity *self) { G_SetTeamMoverState(self, self->moverState, level.time); }

// A client is hurt and the door turns back; anything else in the way is handed to G_ReleaseEntity
// and the door keeps its direction.
void G_DoorBlocked(gentity *self, gentity *other) {
    if (!other)
        return;
    if (!other->client) {
        G_ReleaseEntity(other);
        return;
    }
    if (self->dmg)
        G_ApplyDamage(other, self, self, nullptr, nullptr, self->dmg, 0, MOD_CRUSH);
    if (self->spawnflags & 4)
        return;   // a crusher keeps pushing
    // Turning back goes through the ordinary use path with the blocker as activator. Without a
    // delay, a travelling door reaches ReverseTravel in the same call.
    G_UseBinaryMover(self, self, other);
}
