// Local steering: whether an NPC's box can move toward a point, what to do about a body in the
// way, and which point of the graph to walk to next on the way to the goal.
#include "npc/npc_goal.h"
#include "npc/npc_nav.h"
#include "npc/npc_services.h"
#include "game/g_player.h"
#include "shared/q_math.h"
#include "shared/surfaceflags.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Turns an NPC's goal into one step it can take. NAV_NextPathPoint finds graph nodes for the NPC
// and the goal and writes direction, distance and path direction into the caller's navInfo_t, with
// traces that leave bodies out. NAV_MoveCheck has to come after it, since it tests that same step
// against bodies alone and may replace the direction to get round one. Both rest on NAV_CheckMove,
// which decides when a stopped trace still counts as a move. If the NPC has to wait, NPC_Blocked
// reacts to the blocker, spaced out by nextSpeechTime.
enum { BSET_BLOCKED = 13, VOICE_EXCUSE_ME = 136 };

float DistanceSquared(const vec3_t a, const vec3_t b) {
    vec3_t d;
    VectorSubtract(a, b, d);
    return DotProduct(d, d);
}

float HorizontalRadius(const gentity *ent) { return sqrtf(ent->maxs[0] * ent->maxs[0] + ent->maxs[1] * ent->maxs[1]); }

bool IsClass(const gentity *ent, const char *classname) {
    return ent->classname && strcmp(ent->classname, classname) == 0;
}

// A box's bottom raised by the step height, never above its top.
void StepRaisedMins(const gentity *ent, vec3_t mins) {
    VectorCopy(ent->mins, mins);
    mins[2] = std::min(mins[2] + NAV_STEP_HEIGHT, ent->maxs[2]);
}

gentity *EntityOf(int number) {
    return number >= 0 && number < ENTITYNUM_MAX_NORMAL ? &gameEntities[number] : nullptr;
}

} // namespace

void NPC_SetGoalPoint(gentity *npc, const vec3_t point, int radius, int isNavGoal) {
    if (!npc || !npc->NPC || !npc->NPC->tempGoal)
        return;
    gentity *marker = npc->NPC->tempGoal;
    G_PlaceAt(marker, point);
    marker->owner = npc;   // whose box must reach it
    VectorCopy(npc->mins, marker->mins);
    VectorCopy(npc->maxs, marker->maxs);
    marker->clipmask = npc->clipmask;
    // NAV_NextPathPoint looks up a node for a goal that is no client only while this is -1; an old
    // number would lead to where the marker stood before.
    marker->navNode = -1;
    if (isNavGoal)
        marker->svFlags |= SVF_NAVGOAL_OWNER_BOX;
    else
        marker->svFlags &= ~SVF_NAVGOAL_OWNER_BOX;
    npc->NPC->goalEntity = marker;
    npc->NPC->goalRadius = radius;
}

// Without the sphere bit the box, grown by radius on each side, must touch the goal, height
// included. With maxs of 15 and a radius of 16, a goal 31 units off is reached and one at 32 is
// not.
int NAV_PointReached(const vec3_t origin, const vec3_t mins, const vec3_t maxs, const vec3_t goal, int radius) {
    if (radius & NAVGOAL_SPHERE) {
        // The bit must come off first: 0x4000 | 32 means 32 units, measured from the origin
        // instead of the box.
        const float r = float(radius & ~NAVGOAL_SPHERE);
        return DistanceSquared(origin, goal) <= r * r;
    }
    for (int i = 0; i < 3; i++)
        if (origin[i] + maxs[i] < goal[i] - radius || origin[i] + mins[i] > goal[i] + radius)
            return 0;
    return 1;
}

// A marker flagged SVF_NAVGOAL_OWNER_BOX does not walk itself, so its owner's box is traced from
// end to the marker. Otherwise the passed box is traced from ent to end.
int NAV_ClearPath(gentity *ent, const vec3_t mins, const vec3_t maxs, const vec3_t end, int mask) {
    if (!gameImports.InVisibleSet(ent->currentOrigin, end))
        return 0;
    traceResult_t trace;
    if (ent->svFlags & SVF_NAVGOAL_OWNER_BOX) {
        gentity *owner = ent->owner;
        if (!owner)
            return 0;
        vec3_t ownerMins;
        StepRaisedMins(owner, ownerMins);
        const int ownerMask = (mask & ~(CONTENTS_BODY | CONTENTS_MONSTERCLIP)) | CONTENTS_MONSTERCLIP;
        gameImports.TraceMove(&trace, end, ownerMins, owner->maxs, ent->currentOrigin, owner->state.number,
                              ownerMask);
        if (trace.startsolid || trace.allsolid)
            return 0;
        if (trace.fraction == 1.0f)
            return 1;
        const int radius = g_npcInfo ? g_npcInfo->goalRadius : 0;
        // A trace that stopped short still counts if the box there touches the marker within the
        // current NPC's goal radius, 0 without a current NPC.
        return NAV_PointReached(trace.endpos, ownerMins, owner->maxs, ent->currentOrigin, radius);
    }
    vec3_t boxMins;
    VectorCopy(mins, boxMins);
    if (ent->client)
        boxMins[2] = std::min(boxMins[2] + NAV_STEP_HEIGHT, maxs[2]);
    gameImports.TraceMove(&trace, ent->currentOrigin, boxMins, maxs, end, ent->state.number, mask | CONTENTS_MONSTERCLIP);
    return !trace.startsolid && !trace.allsolid && trace.fraction == 1.0f;
}

// Returns 1 when the way is clear or the obstacle may be ignored. The trace is filled either way,
// and NAV_MoveCheck reads the entity and stopping point from it.
int NAV_CheckMove(gentity *npc, const vec3_t point, traceResult_t *trace, int mask) {
    vec3_t mins;
    StepRaisedMins(npc, mins);
    gameImports.TraceMove(trace, npc->currentOrigin, mins, npc->maxs, point, npc->state.number, mask);
    if (!trace->startsolid && !trace->allsolid && trace->fraction == 1.0f)
        return 1;
    // A clear trace has already returned, so the height limit applies only to a stopped one.
    if (fabsf(npc->currentOrigin[2] - point[2]) > NAV_MAX_STEP_DROP)
        return 0;
    // The obstacle lies within the NPC's own radius of the point: as good as there.
    const float radius = std::max(npc->maxs[0], npc->maxs[1]);
    const float distance = sqrtf(DistanceSquared(npc->currentOrigin, point));
    // With a radius of 15 and a point 60 units off, a stop at 0.75 of the way or later passes. A
    // point nearer than the radius passes with any stop; distance 0 is kept out of the division.
    if (distance > 0 && trace->fraction >= 1.0f - radius / distance)
        return 1;
    // A door blocks only once the NPC stands at it; farther off it will have opened.
    gentity *hit = EntityOf(trace->entityNum);
    if (hit && IsClass(hit, "func_door"))
        return DistanceSquared(trace->endpos, npc->currentOrigin) < 256 ? 0 : 1;
    return 0;
}

void NPC_ClearBlocked(gentity *npc) {
    if (!npc || !npc->NPC)
        return;
    npc->NPC->aiFlags &= ~AIF_BLOCKED;
    npc->NPC->blockingEnt = ENTITYNUM_WORLD;
}

// Runs the blocked script if one is set, else takes a blocker of the enemy team as enemy, else
// asks it to move. Before nextSpeechTime nothing happens, so blockingEnt is not recorded then
// either.
void NPC_Blocked(gentity *npc, gentity *blocker) {
    npcInfo_t *info = npc ? npc->NPC : nullptr;
    if (!info || !blocker || level.time < info->nextSpeechTime)
        return;
    if (npc->behaviorSet[BSET_BLOCKED] && npc->behaviorSet[BSET_BLOCKED][0]) {
        G_RunBehaviorSetScript(npc, BSET_BLOCKED);
    } else if (blocker->client && npc->client && npc->client->enemyTeam != 0 &&
               blocker->client->playerTeam == npc->client->enemyTeam) {
        // An NPC that looks for no team (0) takes no teamless body in its way for an enemy.
        NPC_AssignEnemy(npc, blocker);
    } else {
        NPC_Printf(gameImports.GetCvar("d_npcai", "0", 0), 2, "%s: Excuse me, %s %s!\n",
                   npc->targetname ? npc->targetname : "", blocker->classname ? blocker->classname : "",
                   blocker->targetname ? blocker->targetname : "");
        const bool friendly = blocker == &gameEntities[0] ||
                              (blocker->client && npc->client &&
                               (blocker->client->playerTeam == npc->client->playerTeam ||
                                blocker->client->playerTeam == TEAM_DISGUISE));
        const bool inFormation = info->behaviorState == BS_FORMATION && !npc->enemy;
        // Adds 0, 1 or 2 to the event: a draw of 20000 gives 60000 >> 15 = 1, so event 137.
        if (friendly && !inFormation)
            NPC_VoiceEvent(npc, VOICE_EXCUSE_ME + ((rand() & 32767) * 3 >> 15), 0);
    }
    // The next reaction comes 4 to 8 seconds later; a draw of 16384 gives about 6.
    info->nextSpeechTime = level.time + 4000 + int(float(rand() & 32767) / 32767.0f * 4000.0f);
    info->blockingEnt = blocker->state.number;
}

namespace {

// The mask leaves out bodies, the blocker among them, so this asks only whether anything else
// stands in that direction.
bool TestDirection(gentity *npc, float yaw, float distance) {
    const vec3_t angles = { 0, yaw, 0 };
    vec3_t forward, point;
    AngleVectors(angles, forward, nullptr, nullptr);
    VectorMA(npc->currentOrigin, distance, forward, point);
    if (navDebug.collision)
        CG_DebugNavLink(npc->currentOrigin, point, 2);
    traceResult_t trace;
    return NAV_CheckMove(npc, point, &trace, npc->clipmask & ~CONTENTS_BODY) != 0;
}

float Normalise360(float angle) {
    angle = fmodf(angle, 360.0f);
    return angle < 0 ? angle + 360.0f : angle;
}

// Turns away from the blocker: sharper the closer it stands, toward the side it does not take.
bool SteerAround(gentity *npc, gentity *blocker, const vec3_t toBlocker, float blockerDistance, navInfo_t *info) {
    if (navDebug.collision)
        CG_DebugNavLink(npc->currentOrigin, blocker->currentOrigin, 0);
    const float yaw = YawOfVector(toBlocker);
    const float s = HorizontalRadius(npc) + HorizontalRadius(blocker);
    // Radii adding up to 42 and a blocker 84 units off give 45 degrees. Touching circles give 135,
    // which also keeps a distance of 0 out of the division.
    float angle = s >= blockerDistance ? 135.0f : s / blockerDistance * 90.0f;
    vec3_t right;
    AngleVectors(npc->currentAngles, nullptr, right, nullptr);
    // A larger yaw turns left, so the angle stays positive for a blocker on the right.
    if (DotProduct(toBlocker, right) < 0)
        angle = -angle;
    // The side away from the blocker comes first: a yaw of 90 and an angle of 45 give 135, 112.5,
    // 45, 67.5.
    const float tries[] = { yaw + angle, yaw + angle / 2, yaw - angle, yaw - angle / 2 };
    for (float t : tries) {
        const float candidate = Normalise360(t);
        if (TestDirection(npc, candidate, blockerDistance)) {
            const vec3_t angles = { 0, candidate, 0 };
            AngleVectors(angles, info->direction, nullptr, nullptr);
            return true;
        }
    }
    return false;
}

// Whether a body of the NPC's size could stand at the point.
bool SpotFree(gentity *npc, const vec3_t spot) {
    traceResult_t trace;
    // The trace has no length, so only the two solid flags tell whether the box fits.
    gameImports.TraceMove(&trace, spot, npc->mins, npc->maxs, spot, npc->state.number, npc->clipmask);
    return !trace.startsolid && !trace.allsolid;
}

// True lets the NPC go on along info->direction, which SteerAround may have changed; false makes
// it wait, facing the blocker.
bool ResolveBlock(gentity *npc, gentity *blocker, navInfo_t *info) {
    // NAV_CheckMove also passes a door this far off, but its height limit returns earlier, so such
    // a door can still arrive here.
    if (IsClass(blocker, "func_door") && DistanceSquared(info->trace.endpos, npc->currentOrigin) >= 256)
        return true;
    vec3_t d;
    VectorSubtract(blocker->currentOrigin, npc->currentOrigin, d);
    const float blockerDistance = VectorNormalize(d);

    if (blocker == &gameEntities[0]) {
        // Can the player step aside? Spots beside it, across the NPC's path.
        const vec3_t up = { 0, 0, 1 };
        vec3_t side;
        CrossProduct(info->pathDirection, up, side);
        VectorNormalize(side);
        const float reach = HorizontalRadius(npc) + HorizontalRadius(blocker);
        vec3_t left, rightSpot;
        VectorMA(blocker->currentOrigin, reach, side, left);
        VectorMA(blocker->currentOrigin, -reach, side, rightSpot);
        if (!SpotFree(npc, left) && !SpotFree(npc, rightSpot)) {
            NPC_Blocked(npc, blocker);
            NPC_FaceEntity(blocker, true);
            return false;
        }
    }
    if (SteerAround(npc, blocker, d, blockerDistance, info))
        return true;
    // Two NPCs blocking each other: this one goes on, the other waits.
    if (blocker->NPC && blocker->NPC->blockingEnt == npc->state.number)
        return true;
    NPC_Blocked(npc, blocker);
    NPC_FaceEntity(blocker, true);
    return false;
}

} // namespace

// Expects direction and distance to be set, and pathDirection in case the player is in the way.
// Returns 1 to go on and 0 to wait. It adds flags but clears none.
int NAV_MoveCheck(gentity *npc, gentity *goal, navInfo_t *info) {
    NPC_ClearBlocked(g_npc ? g_npc : npc);
    if (info->distance > NAV_CHECK_DISTANCE)
        info->distance = NAV_CHECK_DISTANCE;

    vec3_t point;
    VectorMA(npc->currentOrigin, info->distance, info->direction, point);
    if (NAV_CheckMove(npc, point, &info->trace, CONTENTS_BODY)) {
        if (navDebug.collision)
            CG_DebugNavLink(npc->currentOrigin, point, 1);
        return 1;
    }
    gentity *blocker = EntityOf(info->trace.entityNum);
    if (!blocker)
        return 1;   // nothing but bodies was traced: no body, no block
    info->blocker = blocker;
    info->flags |= NIF_BLOCKED_BY_BODY;
    if (blocker == goal)
        return 1;

    if (goal && blocker->state.eType != ET_ITEM) {
        const vec3_t cubeMins = { -12, -12, -12 };
        const vec3_t cubeMaxs = { 12, 12, 12 };
        if (G_BoxesOverlap(blocker->currentOrigin, blocker->mins, blocker->maxs, goal->currentOrigin, cubeMins,
                           cubeMaxs)) {
            // Someone stands on the goal: close enough counts as there; farther off walk on.
            info->flags |= NIF_BLOCKER_AT_GOAL;
            // This is the distance to the next path point, capped above, not the distance to the
            // goal.
            if (info->distance <= 64) {
                NPC_Blocked(npc, blocker);
                NPC_FaceEntity(blocker, true);
                return 0;
            }
            return 1;
        }
    }
    return ResolveBlock(npc, blocker, info) ? 1 : 0;
}

// Skips next when point lies past it and the node after it can be walked to. That move is traced
// from the current NPC's origin, not from point.
int NAV_PickStartNode(const vec3_t point, int next, int goal) {
    const int after = NAV_NextHop(next, goal, -1);
    vec3_t nextOrigin, afterOrigin;
    if (after == -1 || !NAV_GetNodePosition(next, nextOrigin) || !NAV_GetNodePosition(after, afterOrigin))
        return next;
    vec3_t ahead, beyond;
    VectorSubtract(afterOrigin, nextOrigin, ahead);
    VectorSubtract(point, nextOrigin, beyond);
    // With next at x 100, after at x 200 and point at x 120 the product is 100 * 20, so walking to
    // next would mean turning back.
    if (DotProduct(ahead, beyond) <= 0 || !g_npc)
        return next;
    traceResult_t trace;
    if (NAV_CheckMove(g_npc, afterOrigin, &trace, g_npc->clipmask & ~CONTENTS_BODY))
        return after;
    return next;
}

namespace {

// The point of the segment a-b nearest to p.
void NearestPointOnSegment(const vec3_t p, const vec3_t a, const vec3_t b, vec3_t out) {
    vec3_t ab, ap;
    VectorSubtract(b, a, ab);
    VectorSubtract(p, a, ap);
    const float len = DotProduct(ab, ab);
    float t = len > 0 ? DotProduct(ap, ab) / len : 0;
    t = std::max(0.0f, std::min(1.0f, t));
    VectorMA(a, t, ab, out);
}

} // namespace

// Returns the node to walk to, or -1 with info untouched when there is no goal, no node for either
// side or no route.
int NAV_NextPathPoint(gentity *npc, navInfo_t *info) {
    gentity *goal = npc->NPC ? npc->NPC->goalEntity : nullptr;
    if (!goal)
        return -1;
    // A client moves, so its node is looked up on each call; another goal keeps its node until
    // that is set to -1.
    if (goal->client)
        goal->navNode = NAV_GetNearestNode(goal, goal->navNode, NAV_NEAREST_CLEAR_PATH);
    if (goal->navNode == -1)
        goal->navNode = NAV_GetNearestNode(goal, goal->lastNavNode, NAV_NEAREST_CLEAR_PATH);
    const int goalNode = goal->navNode;
    if (goalNode == -1)
        return -1;
    npc->navNode = NAV_GetNearestNode(npc, npc->lastNavNode, NAV_NEAREST_CLEAR_PATH);
    const int own = npc->navNode;
    if (own == -1)
        return -1;

    vec3_t ownOrigin, goalOrigin;
    NAV_GetNodePosition(own, ownOrigin);
    NAV_GetNodePosition(goalNode, goalOrigin);
    int next = NAV_NextHop(own, goalNode, -1);
    if (next == -1) {
        if (navDebug.enemypath) {
            CG_DebugNavPoint(ownOrigin, 2);
            CG_DebugNavPoint(goalOrigin, 2);
            CG_DebugNavPoint(goal->currentOrigin, 1);
        }
        return -1;
    }
    next = NAV_PickStartNode(npc->currentOrigin, next, goalNode);

    vec3_t aim;
    NAV_GetNodePosition(next, aim);
    traceResult_t trace;
    const int mask = npc->clipmask & ~CONTENTS_BODY;
    if (!NAV_CheckMove(npc, aim, &trace, mask)) {
        vec3_t nextOrigin;
        VectorCopy(aim, nextOrigin);
        // An NPC at (50, 40), with its own node at (0, 0) and next at (100, 0), aims for (50, 0)
        // on the edge between them. The function still returns next.
        NearestPointOnSegment(npc->currentOrigin, nextOrigin, ownOrigin, aim);
        if (!NAV_CheckMove(npc, aim, &trace, mask)) {
            // The last resort is the NPC's own node, taken without another trace.
            next = own;
            VectorCopy(ownOrigin, aim);
        }
    }
    VectorSubtract(aim, npc->currentOrigin, info->direction);
    info->distance = VectorNormalize(info->direction);
    // Points from the aim back to the own node, and is zero when they coincide. ResolveBlock needs
    // only the line across it, so the sign does not matter.
    VectorSubtract(ownOrigin, aim, info->pathDirection);
    VectorNormalize(info->pathDirection);

    if (navDebug.enemypath) {
        vec3_t p;
        NAV_GetNodePosition(next, p);
        CG_DebugNavPoint(p, 1);
        CG_DebugNavPoint(goalOrigin, 2);
        NAV_DrawPath(own, goalNode, false);
    }
    if (NPC_ShowPathFor(npc)) {
        NAV_DrawPath(next, goalNode, true);
        if (DistanceSquared(goal->currentOrigin, goalOrigin) > 0.01f) {
            CG_DebugNavPoint(goalOrigin, 3);
            CG_DebugNavLink(goalOrigin, goal->currentOrigin, 1);
        }
    }
    return next;
}
