// An NPC's goal and the movement toward it: the goal entity becomes the forward, right and up
// moves of the NPC's command, straight when the way is clear, else along the waypoint graph,
// with the local steering deciding about bodies in the way.
#include "npc/npc_goal.h"
#include "npc/npc_nav.h"
#include "game/g_player.h"
#include "script/q3_interface.h"
#include "bg/bg_animation.h"
#include "shared/q_math.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace {


// The record of the last NPC_GetMoveDirection, cleared and refilled by each call.
navInfo_t moveInfo;

float DistanceSquared(const vec3_t a, const vec3_t b) {
    vec3_t d;
    VectorSubtract(a, b, d);
    return DotProduct(d, d);
}

} // namespace

// Leaves lastGoalEntity alone, so a caller that wants to come back to the old goal has to save it
// there first.
void NPC_SetGoal(gentity *goal) {
    if (!g_npcInfo)
        return;
    g_npcInfo->goalEntity = goal;
    g_npcInfo->goalTime = level.time;
}

// Goes back one step only: the saved goal is used up even when it is no longer usable, and then
// the NPC is left without a goal.
void NPC_RestoreGoal() {
    if (!g_npcInfo)
        return;
    gentity *last = g_npcInfo->lastGoalEntity;
    if (last && last->isUsed && last->state.eFlags >= 0)
        NPC_SetGoal(last);
    else
        g_npcInfo->goalEntity = nullptr;
    g_npcInfo->lastGoalEntity = nullptr;
}

// A recorded touch counts as arrival wherever the NPC stands, and asking consumes it, so a second
// call falls back to the distance test.
bool NPC_ReachedGoal(gentity *goal) {
    if (g_npcInfo->aiFlags & AIF_GOAL_TOUCHED) {
        g_npcInfo->aiFlags &= ~AIF_GOAL_TOUCHED;
        return true;
    }
    return NAV_PointReached(g_npc->currentOrigin, g_npc->mins, g_npc->maxs, goal->currentOrigin,
                            g_npcInfo->goalRadius) != 0;
}

gentity *NPC_CheckGoal() {
    if (!g_npcInfo)
        return nullptr;
    gentity *goal = g_npcInfo->goalEntity;
    if (!goal)
        return nullptr;
    // A goal entity that has been freed is dropped without finishing the move task, since it was
    // never reached.
    if (!goal->isUsed) {
        NPC_RestoreGoal();
        return nullptr;
    }
    if (!NPC_ReachedGoal(goal))
        return goal;
    // Returns null even if an earlier goal was just restored; that one is first tested on the next
    // call. The time is set here as well because NPC_RestoreGoal leaves it unchanged when nothing
    // could be restored.
    NPC_RestoreGoal();
    g_npcInfo->aiFlags &= ~AIF_SCRIPTED_GOAL;
    g_npcInfo->goalTime = level.time;
    g_npcCmd.forwardmove = 0;
    Q3_FinishTask(g_npc, TASK_SLOT_MOVE);
    return nullptr;
}

bool NPC_ClearPathToGoal(gentity *goal) {
    if (!gameImports.InVisibleSet(g_npc->currentOrigin, goal->currentOrigin))
        return false;
    traceResult_t trace;
    // Bodies are masked out, so someone standing in the way doesn't force a detour over the graph;
    // the steering handles them later.
    if (NAV_CheckMove(g_npc, goal->currentOrigin, &trace, g_npc->clipmask & ~CONTENTS_BODY))
        return true;
    // The tests below accept a move that stopped short, which would be wrong for a goal on another
    // floor.
    if (fabsf(g_npc->currentOrigin[2] - goal->currentOrigin[2]) > NAV_MAX_STEP_DROP)
        return false;
    const float distance = sqrtf(DistanceSquared(g_npc->currentOrigin, goal->currentOrigin));
    const float radius = std::max(g_npc->maxs[0], g_npc->maxs[1]);
    // Stopping within one body radius is close enough: at distance 100 and radius 15 a fraction of
    // 0.85 passes. The check for distance > 0 avoids a division by zero.
    if (distance > 0 && trace.fraction >= 1.0f - radius / distance)
        return true;
    return (goal->svFlags & SVF_NAVGOAL_OWNER_BOX) &&
           NAV_PointReached(trace.endpos, g_npc->mins, g_npc->maxs, goal->currentOrigin, g_npcInfo->goalRadius);
}

// Without a goal neither output is written, so they may be read only after a true result. With a
// goal they first get the straight line, and are replaced once path and steering agree on a move.
bool NPC_GetMoveDirection(vec3_t dir, float *dist) {
    memset(&moveInfo, 0, sizeof moveInfo);
    gentity *goal = g_npcInfo ? g_npcInfo->goalEntity : nullptr;
    if (!goal)
        return false;

    VectorSubtract(goal->currentOrigin, g_npc->currentOrigin, moveInfo.direction);
    moveInfo.distance = VectorNormalize(moveInfo.direction);
    VectorCopy(moveInfo.direction, moveInfo.pathDirection);
    const float dz = goal->currentOrigin[2] - g_npc->currentOrigin[2];
    VectorCopy(moveInfo.direction, dir);
    *dist = moveInfo.distance;

    if (g_npc->flags & FL_VERTICAL_MOVER) {
        // Up and down only, as on a ladder: straight at it.
        if (dz > 0) {
            g_npcCmd.upmove = 127;
            g_npcCmd.forwardmove = g_npcCmd.rightmove = 0;
        } else if (dz < 0 && g_npcClient && g_npcClient->ps.groundEntityNum == ENTITYNUM_NONE) {
            g_npcCmd.upmove = -127;
            g_npcCmd.forwardmove = g_npcCmd.rightmove = 0;
        }
        return true;
    }

    if (!NPC_ClearPathToGoal(goal)) {
        // With no way over the graph the NPC still turns toward the goal, but the false result
        // keeps it from walking.
        if (NAV_NextPathPoint(g_npc, &moveInfo) == -1) {
            g_npcInfo->desiredYaw = YawOfVector(dir);
            return false;
        }
        moveInfo.flags |= NIF_ON_GRAPH;
    }
    if (NPC_ShowPathFor(g_npc)) {
        vec3_t end;
        VectorMA(g_npc->currentOrigin, moveInfo.distance, moveInfo.direction, end);
        CG_DebugNavLink(g_npc->currentOrigin, end, 1);
    }
    if (!NAV_MoveCheck(g_npc, goal, &moveInfo))
        return false;
    // Copied again because the path search and the steering both receive moveInfo and can change
    // it.
    VectorCopy(moveInfo.direction, dir);
    *dist = moveInfo.distance;
    return true;
}

// Hands out a copy, since the one record is shared by all NPCs and the next call overwrites it.
void NPC_GetMoveInfo(navInfo_t *out) { *out = moveInfo; }

bool NPC_MoveToGoal() {
    if (!g_npc || !g_npcInfo || !g_npcClient)
        return false;
    // The toggle bit flips when an animation restarts, so it is masked off before comparing.
    // During a pain animation the call reports success but issues no move.
    const int legs = g_npcClient->ps.legsAnim & ~ANIM_TOGGLEBIT;
    if (legs >= BOTH_PAIN1 && legs <= BOTH_PAIN3)
        return true;

    vec3_t dir;
    float dist;
    if (!NPC_GetMoveDirection(dir, &dist))
        return false;
    g_npcInfo->moveDist = dist;
    g_npcInfo->desiredYaw = YawOfVector(dir);
    if (g_npcInfo->moveType == NPC_MOVETYPE_FLY) {
        if (dir[2] > 0)
            g_npcCmd.upmove = 64;
        else if (dir[2] < 0)
            g_npcCmd.upmove = -64;
    }
    // Full forward speed relies on the body turning to desiredYaw. When it faces elsewhere, the
    // direction is projected on its axes: 60 degrees to the right of the facing gives forward 63
    // and right 109. A unit direction keeps both within the signed char range.
    if (g_npcInfo->goalEntity != g_npc->enemy && !g_npcInfo->keepFacing) {
        g_npcCmd.forwardmove = 127;
    } else {
        vec3_t forward, right;
        AngleVectors(g_npc->currentAngles, forward, right, nullptr);
        g_npcCmd.forwardmove = static_cast<signed char>(127.0f * DotProduct(dir, forward));
        g_npcCmd.rightmove = static_cast<signed char>(127.0f * DotProduct(dir, right));
    }
    return true;
}

void NPC_MoveToGoalKeepFacing() {
    if (!g_npcInfo || !g_npcClient)
        return;
    // Saved first because NPC_MoveToGoal turns desiredYaw toward the path, even on some failures.
    // keepFacing stays set afterwards.
    const float yaw = g_npcClient->ps.viewangles[1];
    g_npcInfo->keepFacing = 1;
    NPC_MoveToGoal();
    g_npcInfo->desiredYaw = yaw;
}

void NPC_SyncPathAnimState() {
    if (!g_npc || !g_npcClient)
        return;
    BG_CopyPlayerStateToEntity(&g_npcClient->ps, &g_npc->state);
    VectorCopy(g_npc->currentOrigin, g_npc->state.origin2);
    gameImports.LinkIntoWorld(g_npc);
}

// ---- interest points

interestPoint_t interestPoints[MAX_INTEREST_POINTS];
int numInterestPoints;

void SP_target_interest(gentity *ent) {
    if (numInterestPoints >= MAX_INTEREST_POINTS) {
        G_PrintToConsole("ERROR:  Too many interest points, limit is %d\n", int(MAX_INTEREST_POINTS));
    } else {
        interestPoint_t &point = interestPoints[numInterestPoints++];
        VectorCopy(ent->currentOrigin, point.origin);
        int interest = 0;
        G_SpawnKeyInt("interest", "0", &interest);
        interest += 1;
        // The key is raised by one and clamped: a missing key gives 1, 5 gives 6, 6 stays 6, and
        // -3 gives 1.
        point.level = interest > MAX_INTEREST_LEVEL ? MAX_INTEREST_LEVEL : interest <= 0 ? 1 : interest;
        // The name goes through the string pool because the entity is released below, whether or
        // not a slot was free.
        point.target = ent->target && ent->target[0] ? G_PoolString(ent->target) : nullptr;
    }
    G_ReleaseEntity(ent);
}

// ---- debug print

void NPC_Printf(cvar_t *cvar, int level, const char *fmt, ...) {
    if (!cvar || level > cvar->integer)
        return;
    char text[1024];
    va_list args;
    va_start(args, fmt);
    Q_vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    const char *colour = level == 2 ? "^3" : level == 3 ? "^2" : level == 4 ? "^7" : "^1";
    // The parameter hides the global of the same name, hence the :: for the game time. Text beyond
    // the buffer has already been cut off.
    G_PrintToConsole("%s%5i:%s", colour, ::level.time, text);
}
