// The states that move an NPC outside the ordinary goal following: a scripted ballistic jump to
// the goal, a search of the waypoints around where an enemy was lost, wandering from waypoint to
// waypoint, flying and noclip straight at the goal, and removal once the player cannot see it.
#include "npc/npc_aim.h"
#include "npc/npc_local.h"
#include "game/g_local.h"
#include "script/q3_interface.h"
#include "shared/q_math.h"

#include <cmath>

namespace {

enum { FL_NO_KNOCKBACK = 0x800, THINK_FREE = 20 };

int Random15() { return rand() & 0x7fff; }
// Both ends are included, and a negative low works because only the span is scaled. For 0 to 1 the
// span is 2: draws below 16384 give 0, the rest give 1.
int RandomRange(int low, int high) { return low + ((Random15() * (high - low + 1)) >> 15); }

void Turn() { NPC_UpdateAngles(true, true); }

int LegsTimer() { return g_npcClient->ps.legsAnimTimer; }

// The far end of a node's n-th edge, -1 for a bad node or index (never past its edge list).
int NeighbourOf(int node, int pick) {
    const int count = NAV_GetNodeEdgeCount(node);
    if (count <= 0 || pick < 0 || pick >= count || size_t(pick) >= navGraph[node].edges.size())
        return -1;
    return navGraph[node].edges[pick].node;
}

// The largest draw, 32767, still scales to count - 1, so the pick stays inside the edge list. A
// bad node or one without edges gives -1.
int RandomNeighbour(int node) {
    const int count = NAV_GetNodeEdgeCount(node);
    return count > 0 ? NeighbourOf(node, (Random15() * count) >> 15) : -1;
}

// Position and navNode change together or not at all: a node without a position leaves the marker
// where it was.
void PlaceMarker(gentity *marker, int node) {
    vec3_t at;
    if (!NAV_GetNodePosition(node, at))
        return;
    G_PlaceAt(marker, at);
    marker->navNode = node;
}

void RefreshWaypoint() { g_npc->navNode = NAV_NearestNodeForEntity(g_npc); }

// Gives 3000 to 10000 ms, both ends included.
int PauseLength() { return 3000 + ((Random15() * 7001) >> 15); }

void GuardAnimation(int flags) {
    G_SetBodyAnim(g_npc, SETANIM_BOTH, RandomRange(0, 1) ? BOTH_GUARD_LOOKAROUND1 : BOTH_GUARD_IDLE1, flags);
}

// While pausing at a point the NPC now and then glances toward one of the point's neighbours.
void Glance(gentity *marker) {
    // The chance is 1058 in 32768, about 3 percent for each call, so how often it glances depends
    // on how often the state runs.
    if (marker->navNode < 0 || Random15() >= 1058)
        return;
    const int next = RandomNeighbour(marker->navNode);
    vec3_t at, d;
    if (next < 0 || !NAV_GetNodePosition(next, at))
        return;
    VectorSubtract(at, g_npc->currentOrigin, d);
    g_npcInfo->desiredYaw = YawOfVector(d) + float(RandomRange(-45, 45));
}

// Launches toward an apex 100 units above the higher of the two points. On level ground the root
// term is 0 and the apex lies halfway. With a height difference of 300 it is 10, which moves the
// apex 5 units toward the higher point. If it returns early, the phase stays crouched and the next
// call tries again.
void LaunchJump(gentity *goal) {
    npcFireFields_t &fields = NPC_FireFields(g_npcInfo);
    const bool npcHigher = g_npc->currentOrigin[2] >= goal->currentOrigin[2];
    const float *high = npcHigher ? g_npc->currentOrigin : goal->currentOrigin;
    const float *low = npcHigher ? goal->currentOrigin : g_npc->currentOrigin;
    vec3_t v = { low[0] - high[0], low[1] - high[1], 0 };
    const float len = VectorNormalize(v);
    const float f = 0.5f * (len - (std::sqrt(high[2] - low[2] + 100) - 10));
    vec3_t apex;
    VectorMA(high, f, v, apex);
    apex[2] = high[2] + 100;
    const float gravity = float(g_npcClient->ps.gravity);
    const float rise = apex[2] - g_npc->currentOrigin[2];
    // without gravity or height to climb there is no flight time to launch with
    if (gravity <= 0 || rise <= 0)
        return;
    // This is the time gravity needs to use up the upward speed over the rise. With gravity 800
    // and a rise of 100 it is 0.5 seconds, so the upward speed is 400, and an apex 100 units away
    // needs a horizontal speed of 200.
    const float t = std::sqrt(rise / (0.5f * gravity));
    if (t == 0)
        return;
    VectorCopy(apex, fields.jumpApex);
    float *velocity = g_npcClient->ps.velocity;
    velocity[0] = (apex[0] - g_npc->currentOrigin[0]) / t;
    velocity[1] = (apex[1] - g_npc->currentOrigin[1]) / t;
    velocity[2] = gravity * t;
    g_npc->flags |= FL_NO_KNOCKBACK;
    fields.jumpState = JUMP_IN_AIR;
}

} // namespace

// Each call handles one phase, and the phase is kept in the fire fields between calls. The NPC is
// turned to the goal only up to the crouch; once launched, its course rests on the velocity set by
// LaunchJump.
void NPC_StateJump() {
    gentity *goal = g_npcInfo->goalEntity;
    if (!goal)
        return;
    npcFireFields_t &fields = NPC_FireFields(g_npcInfo);
    int &phase = fields.jumpState;
    if (phase >= JUMP_IDLE && phase <= JUMP_CROUCHED) {
        vec3_t d, angles;
        VectorSubtract(goal->currentOrigin, g_npc->currentOrigin, d);
        VectorToAngles(d, angles);
        g_npcInfo->desiredYaw = angles[YAW];
        NPC_SetScriptField(g_npc, NPCF_LOCKED_YAW, angles[YAW]);
        NPC_SetScriptField(g_npc, NPCF_DESIRED_PITCH, angles[PITCH]);
        NPC_SetScriptField(g_npc, NPCF_LOCKED_PITCH, angles[PITCH]);
        Turn();
    }
    switch (phase) {
    case JUMP_PREPARING: {
        // Command and delta angles are in 16-bit units, 65536 to the full circle, so 16384 is 90
        // degrees. The normalised difference below also takes care of the wrap at 360.
        const float yaw = float(g_npcCmd.angles[YAW] + g_npcClient->ps.delta_angles[YAW]) * (360.0f / 65536.0f);
        if (std::fabs(AngleNormalize180(yaw - g_npcInfo->desiredYaw)) < 0.01f) {
            G_SetBodyAnim(g_npc, SETANIM_LEGS, BOTH_CROUCH1, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
            phase = JUMP_CROUCHED;
        }
        break;
    }
    case JUMP_CROUCHED:
        if (LegsTimer() <= 0)
            LaunchJump(goal);
        break;
    case JUMP_IN_AIR:
        if (npcShowBounds) {
            static const vec3_t blue = { 0, 0, 1 };
            vec3_t mins, maxs;
            VectorAdd(fields.jumpApex, g_npc->mins, mins);
            VectorAdd(fields.jumpApex, g_npc->maxs, maxs);
            FX_DrawDebugBox(mins, maxs, blue, 0.5f);
        }
        if (g_npcClient->ps.groundEntityNum != ENTITYNUM_NONE) {
            VectorClear(g_npcClient->ps.velocity);
            G_SetBodyAnim(g_npc, SETANIM_BOTH, BOTH_LAND1, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
            phase = JUMP_LANDING;
        } else if (LegsTimer() <= 0) {
            G_SetBodyAnim(g_npc, SETANIM_BOTH, BOTH_INAIR1, SETANIM_FLAG_OVERRIDE);
        }
        break;
    case JUMP_LANDING:
        // The landing animation must run out before the goal is restored and the knockback flag
        // from LaunchJump is removed. The script task is finished last, when the phase is already
        // idle again.
        if (LegsTimer() > 0)
            break;
        phase = JUMP_IDLE;
        NPC_RestoreGoal();
        g_npcInfo->aiFlags &= ~AIF_SCRIPTED_GOAL;
        g_npcInfo->goalTime = level.time;
        g_npc->flags &= ~FL_NO_KNOCKBACK;
        g_npcCmd.forwardmove = 0;
        Q3_FinishTask(g_npc, TASK_SLOT_MOVE);
        break;
    default: phase = JUMP_PREPARING; break;
    }
}

// Alternates between walking to the marker and pausing there. alertPauseUntil tells which: 0 means
// walking, any other value is the time the pause ends.
void NPC_StateSearch() {
    NPC_CheckEnemy(true, false);
    if (g_npc->enemy) {
        // A temporary search is simply ended, which leaves behaviorState as it was. A search that
        // is the main state has to be replaced, and the new state runs at once.
        if (g_npcInfo->tempBehavior == BS_SEARCH) {
            g_npcInfo->tempBehavior = 0;
        } else {
            g_npcInfo->behaviorState = BS_RUN_AND_SHOOT;
            NPC_StateRunAndShoot();
        }
        return;
    }
    gentity *marker = g_npcInfo->tempGoal;
    npcFireFields_t &fields = NPC_FireFields(g_npcInfo);
    if (!marker) {
        Turn();
        return;
    }
    if (fields.alertPauseUntil == 0) {
        g_npcInfo->goalEntity = marker;
        const float dx = marker->currentOrigin[0] - g_npc->currentOrigin[0];
        const float dy = marker->currentOrigin[1] - g_npc->currentOrigin[1];
        float dz = marker->currentOrigin[2] - g_npc->currentOrigin[2];
        // Height differences under 24 are ignored and arrival means within 32 units. Offsets of
        // 20, 20 and 23 give 800, below 1024, so the NPC has arrived; a height of 24 gives 1376
        // and it walks on.
        if (std::fabs(dz) < 24)
            dz = 0;
        if (dx * dx + dy * dy + dz * dz >= 1024) {
            NPC_MoveToGoal();
            Turn();
            return;
        }
        RefreshWaypoint();
        if (g_npc->navNode < 0 || fields.searchHome < 0) {
            if (g_npcInfo->tempBehavior == BS_SEARCH)
                g_npcInfo->tempBehavior = 0;
            else
                g_npcInfo->behaviorState = BS_STAND_GUARD;
            NPC_StateRunAndShoot();
            return;
        }
        // Clearing the flag makes the lost-enemy script run once, on the first arrival back at the
        // home node, and not on each later visit.
        if (g_npc->navNode == fields.searchHome && (g_npcInfo->aiFlags & NPCAI_SEARCHING)) {
            g_npcInfo->aiFlags &= ~NPCAI_SEARCHING;
            G_RunBehaviorSetScript(g_npc, BSET_LOSTENEMY);
        }
        GuardAnimation(0);
        fields.alertPauseUntil = level.time + PauseLength();
        Turn();
        return;
    }
    if (fields.alertPauseUntil < level.time) {
        RefreshWaypoint();
        // From home the marker goes to a random neighbour, from anywhere else back home, so the
        // search stays within one edge of the home node.
        if (g_npc->navNode == fields.searchHome) {
            const int next = RandomNeighbour(fields.searchHome);
            if (next >= 0)
                PlaceMarker(marker, next);
        } else {
            PlaceMarker(marker, fields.searchHome);
        }
        fields.alertPauseUntil = 0;
        g_npcInfo->goalEntity = marker;
        NPC_MoveToGoal();
    } else {
        Glance(marker);
    }
    Turn();
}

// Uses the same walk and pause scheme as the search, but picks a neighbour of the node nearest to
// the NPC, with no home to return to. Arrival is tighter, within 8 units, and height counts in
// full.
void NPC_StateWander() {
    gentity *marker = g_npcInfo->tempGoal;
    npcFireFields_t &fields = NPC_FireFields(g_npcInfo);
    if (!marker) {
        Turn();
        return;
    }
    if (fields.alertPauseUntil == 0) {
        g_npcInfo->goalEntity = marker;
        if (NPC_DistanceSquared(marker->currentOrigin, g_npc->currentOrigin) < 64) {
            RefreshWaypoint();
            GuardAnimation(0);
            fields.alertPauseUntil = level.time + PauseLength();
        } else {
            NPC_MoveToGoal();
        }
    } else if (fields.alertPauseUntil < level.time) {
        RefreshWaypoint();
        // Without a node nearby the expired pause is left in place, so the lookup is repeated on
        // the next call.
        if (g_npc->navNode >= 0) {
            const int next = RandomNeighbour(g_npc->navNode);
            if (next >= 0)
                PlaceMarker(marker, next);
            fields.alertPauseUntil = 0;
            g_npcInfo->goalEntity = marker;
            NPC_MoveToGoal();
        }
    } else {
        Glance(marker);
    }
    Turn();
}

void NPC_StateFly() {
    if (NPC_CheckGoal())
        NPC_MoveToGoal();
    else
        VectorClear(g_npcClient->ps.velocity);
    Turn();
}

void NPC_StateNoclip() {
    if (gentity *goal = NPC_CheckGoal()) {
        vec3_t d, forward, right;
        VectorSubtract(goal->currentOrigin, g_npc->currentOrigin, d);
        VectorNormalize(d);
        g_npcInfo->desiredYaw = YawOfVector(d);
        AngleVectors(g_npc->currentAngles, forward, right, nullptr);
        // Both vectors have length 1, so the product scales to at most 127 and fits the signed
        // char. The axes come from the current angles, not the wanted yaw, so the course is right
        // even while the NPC is still turning. A goal 45 degrees off in the level plane gives 89.
        g_npcCmd.forwardmove = static_cast<signed char>(127.0f * DotProduct(forward, d));
        g_npcCmd.rightmove = static_cast<signed char>(127.0f * DotProduct(right, d));
        g_npcCmd.upmove = static_cast<signed char>(127.0f * d[2]);
    } else {
        VectorClear(g_npcClient->ps.velocity);
    }
    Turn();
}

void NPC_StateRemove() {
    Turn();
    const gentity *player = &gameEntities[0];
    if (player->isUsed && gameImports.InVisibleSet(player->currentOrigin, g_npc->currentOrigin))
        return;
    // The targets are fired while the NPC still has its name and type; the lines below take these
    // away. The entity itself stays until its think, due 100 ms later.
    G_FireTargetsNamed(g_npc, g_npc, g_npc->target3);
    g_npc->state.eType = ET_HIDDEN;
    g_npc->svFlags &= ~SVF_NPC;
    g_npc->state.eFlags |= EF_NODRAW_ENTITY;
    g_npc->state.eFlags &= ~EF_NPC_PLACED;
    g_npc->contents = 0;
    g_npc->health = 0;
    g_npc->targetname = nullptr;
    g_npc->thinkFunc = THINK_FREE;
    g_npc->thinkTime = level.time + 100;
}
