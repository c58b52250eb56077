// npc/npc_formation.h — how a formation member walks its squad path: the member's formation
// state, the segment it stands on, the goal it takes from the entity it follows moved along the
// path by the lead distance, the route between the two over the path's route table, and the check
// of the space ahead that bends a move around walls and bodies or pushes a team mate aside.
#pragma once
#include "npc/npc_squadpath.h"

// npcInfo_t.aiFlags of formations
enum {
    AIF_NO_AVOID = 0x20,
    AIF_SEEKING_PATH = 0x100,
    AIF_AT_PATH_POINT = 0x200,
    AIF_STRAIGHT_TO_GOAL = 0x400,
    AIF_KEEP_SAVED_GOAL = 0x10000,
};

// A member's formation state. The NPC record has no slots for it, so it lives here by entity
// number and starts afresh (out of any formation) whenever the entity gets a new NPC record.
struct npcFormation_t {
    const npcInfo_t *owner;
    int squadPath, squadRoutePath;   // -1 not in a formation
    vec3_t leaderRestPos;
    int nearPathPoint;
    vec3_t orderQueryPos;
    float goalSegDistSq;
    vec3_t formationGoal;
    int goalSegA, goalSegB;
    int ownSegA, ownSegB;
    int ownSegDistSq;
    int routeFrom, routeNext, routeGoalPoint;
    float routeDist;
    vec3_t lookAngles;
    vec3_t savedGoal;
    int lookCounter;
    int savedGoalRetryTime;
    int blockedCount, blockedResetTime;
    int pushAllowed, pushCount;
    float pushDist;
    int pushTime;
    int replyCode;                   // 0..15, the last squad reply
    int nextLookTime;                // level ms the current look or idle animation holds until
};
npcFormation_t &NPC_FormationOf(gentity *ent);   // ent must have an NPC record
void NPC_ResetFormations();

// The horizontal length of the default player maxs (12, 12).
extern const float defaultPlayerRadius;

void NPC_SetBlocked(gentity *ent, int entNum);
bool G_ProjectOntoSegment(const vec3_t a, const vec3_t b, const vec3_t p, vec3_t out);
int NPC_OrderPathPoints(gentity *ent, int path, const vec3_t point, int key);
void NPC_AdvanceAlongPath(gentity *ent, vec3_t p);
int NPC_NearestReachablePathPoint(gentity *ent);
void NPC_SetGoalSegment(gentity *ent, int a, int b, float distSq);
bool NPC_FindGoalSegment(gentity *ent, gentity *followed, vec3_t out, bool needProjection, bool needReach,
                         float limitSq);
void NPC_UpdateFormationGoal(gentity *ent);
void NPC_MarkNearPathPoint(gentity *ent);
void NPC_LocateOnPath(gentity *ent);
void NPC_PlanRouteToGoal(gentity *ent);
bool NPC_AvoidAhead(gentity *ent, const vec3_t target, vec3_t move, bool setBlocked, int ignoreEnt, float lookAhead);
