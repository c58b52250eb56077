// npc/npc_steer.h — local steering between the graph and an NPC's movement command: the next
// point to walk to along the graph, whether the NPC's box can move there, and what to do about a
// body in the way (wait, steer around it, ask it to move, or count it as arrival).
#pragma once
#include "shared/g_records.h"

// navInfo_t.flags
enum { NIF_ON_GRAPH = 0x2, NIF_BLOCKED_BY_BODY = 0x4, NIF_BLOCKER_AT_GOAL = 0x8 };   // 0x2: the move followed the graph
// gentity.svFlags of a goal marker its owner must reach with its own box
enum { SVF_NAVGOAL_OWNER_BOX = 0x2000 };
// a goal radius with this bit is a sphere radius in its low bits, else a box half-size
enum { NAVGOAL_SPHERE = 0x4000 };
// npcInfo_t.aiFlags
enum { AIF_BLOCKED = 0x40 };
constexpr float NAV_STEP_HEIGHT = 18;      // a box bottom is raised by this for move checks
constexpr float NAV_MAX_STEP_DROP = 48;    // height difference no move check accepts
constexpr float NAV_CHECK_DISTANCE = 128;  // farthest point one move check looks at

// One movement check, filled by the navigation calls; owned by the caller.
struct navInfo_t {
    gentity *blocker;
    vec3_t direction;       // unit vector toward the point to walk to
    vec3_t pathDirection;   // unit vector of the path segment after that point
    float distance;
    traceResult_t trace;    // of the last check
    int flags;              // NIF_*
};

void NPC_SetGoalPoint(gentity *npc, const vec3_t point, int radius, int isNavGoal);
int NAV_PointReached(const vec3_t origin, const vec3_t mins, const vec3_t maxs, const vec3_t goal, int radius);
int NAV_ClearPath(gentity *ent, const vec3_t mins, const vec3_t maxs, const vec3_t end, int mask);
int NAV_CheckMove(gentity *npc, const vec3_t point, traceResult_t *trace, int mask);
int NAV_MoveCheck(gentity *npc, gentity *goal, navInfo_t *info);
int NAV_NextPathPoint(gentity *npc, navInfo_t *info);
int NAV_PickStartNode(const vec3_t point, int next, int goal);
void NPC_Blocked(gentity *npc, gentity *blocker);
void NPC_ClearBlocked(gentity *npc);
