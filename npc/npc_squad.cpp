// Squads and formations: who joins whose chain, and one think of a member in BS_FORMATION —
// out of the player's way, fighting while it follows, standing guard, walking to its goal on
// the path, and looking around once it stands.
#include "npc/npc_squad.h"
#include "npc/npc_local.h"
#include "npc/npc_aim.h"
#include "game/g_local.h"
#include "shared/q_math.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

int joinRetryTime[MAX_GENTITIES];
int nextSettleTime;
int nextPlaceReport[MAX_GENTITIES];   // developer runs: when a member next reports its place

int Rand15() { return rand() & 32767; }
int RandomIn(int low, int high) { return low + int((Rand15() * (high - low + 1)) >> 15); }
int Random100() { return (Rand15() * 101) >> 15; }

bool Named(const char *text) { return text && text[0]; }

bool IsLiveNPC(const gentity *e) { return e->isUsed && e->client && e->NPC && e->health > 0; }

float Dist(const vec3_t a, const vec3_t b) { return sqrtf(NPC_DistanceSquared(a, b)); }

// The state a member takes when it is linked into a chain.
void EnterFormation(gentity *member, int path) {
    npcFormation_t &f = NPC_FormationOf(member);
    npcInfo_t *info = member->NPC;
    f.squadPath = f.squadRoutePath = path;
    info->behaviorState = BS_FORMATION;
    info->tempBehavior = 0;
    f.ownSegA = f.ownSegB = -1;
    f.goalSegA = f.goalSegB = 0;
    VectorCopy(squadPaths[path].points[0].origin, f.formationGoal);
    info->aiFlags |= AIF_SEEKING_PATH;
    info->aiFlags &= ~AIF_KEEP_SAVED_GOAL;
    info->formationSlot = -1;
    info->scriptFlags |= SCF_CAREFUL;
    VectorClear(f.savedGoal);
}

void SetDesiredPitch(float pitch) { NPC_SetScriptField(g_npc, NPCF_DESIRED_PITCH, pitch); }

bool ShowsSquadPath(const gentity *ent) {
    if (!npcSquadPathName[0])
        return false;
    return !Q_stricmp(npcSquadPathName, "all") || (ent->targetname && !Q_stricmp(npcSquadPathName, ent->targetname));
}

void DrawRoute(gentity *ent, const npcFormation_t &f) {
    const squadPath_t &path = squadPaths[f.squadPath];
    const int n = f.routeNext, g = f.routeGoalPoint;
    if (n < 0 || g < 0 || n == g || n >= path.numPoints || g >= path.numPoints) {
        CG_DebugNavLink(ent->currentOrigin, f.formationGoal, 1);
    } else {
        CG_DebugNavLink(ent->currentOrigin, path.points[n].origin, 1);
        const squadRoutes_t &r = squadRoutes[f.squadRoutePath];
        int at = n;
        for (int steps = 0; at != g && steps < MAX_SQUAD_POINTS; steps++) {
            const int hop = r.nextHop[at][g];
            if (hop < 0 || hop >= path.numPoints)
                break;
            CG_DebugNavLink(path.points[at].origin, path.points[hop].origin, 1);
            CG_DebugNavPoint(path.points[hop].origin, 3);
            at = hop;
        }
        CG_DebugNavLink(path.points[at].origin, f.formationGoal, 1);
    }
    CG_DebugNavPoint(f.formationGoal, 2);
}

bool WeaponUnarmed(int weapon) { return weapon == 0 || weapon == 1 || weapon == 11; }

// Plays an animation on torso and legs; true when the torso took it.
bool PlayBoth(int anim) {
    G_SetBodyAnim(g_npc, SETANIM_BOTH, anim, 0);
    return (g_npcClient->ps.torsoAnim & ~ANIM_TOGGLEBIT) == anim;
}

int AnimLength(int anim) { return BG_AnimDuration(BG_AnimSetIndex(g_npc), anim); }

// The stance of a standing member: an idle look-around, or shifting its weight.
void StandingLook(const vec3_t look, bool atSomething) {
    const int r = Random100();
    const int a = g_npcClient->ps.torsoAnim & ~ANIM_TOGGLEBIT;
    const int weapon = g_npcClient->ps.weapon;
    const bool transition = a == BOTH_STAND2TO4 || a == BOTH_STAND4TO2;
    const bool unarmed =
        ((transition || r < 20) && (WeaponUnarmed(weapon) || a == BOTH_GUARD_LOOKAROUND1 || a == BOTH_GUARD_IDLE1)) ||
        (r >= 20 && !transition && (a != BOTH_STAND4 || WeaponUnarmed(weapon))) ||
        (a >= BOTH_STAND2_RANDOM1 && a <= BOTH_STAND2_RANDOM4);
    if (unarmed) {
        PlayBoth(BOTH_STAND2);
        if (r > 40) {
            if (r > 90)
                g_npcInfo->desiredYaw = look[YAW] + RandomIn(10, 30);
            else if (r > 80)
                g_npcInfo->desiredYaw = look[YAW] - RandomIn(10, 30);
            else
                g_npcInfo->desiredYaw = look[YAW];
            NPC_FormationOf(g_npc).nextLookTime = level.time + RandomIn(500, 2000);
        }
        if (atSomething) {
            const int r2 = Random100();
            if (r2 > 40) {
                if (r2 > 90)
                    SetDesiredPitch(look[PITCH] + RandomIn(1, 20));
                else if (r2 > 80)
                    SetDesiredPitch(look[PITCH] - RandomIn(1, 20));
                else
                    SetDesiredPitch(look[PITCH]);
                NPC_FormationOf(g_npc).nextLookTime = level.time + RandomIn(500, 2000);
            }
        }
        return;
    }
    g_npcInfo->desiredYaw = look[YAW];
    SetDesiredPitch(look[PITCH]);
    auto hold = [](int anim, int less) {
        if (BG_AnimExists(g_npc, anim) && PlayBoth(anim))
            NPC_FormationOf(g_npc).nextLookTime = level.time + AnimLength(anim) - less;
    };
    if (a == BOTH_STAND2TO4)
        hold(BOTH_STAND4, 100);
    else if (a == BOTH_STAND4TO2)
        hold(BOTH_STAND2, 100);
    else if (a == BOTH_STAND4)
        hold(BOTH_STAND4TO2, 100);
    else if (r <= 3)
        hold(BOTH_GUARD_LOOKAROUND1, 0);
    else if (r <= 9)
        hold(BOTH_GUARD_IDLE1, 0);
    else if (r <= 17) {
        const int pick = BG_PickExistingAnim(g_npc, BOTH_STAND2_RANDOM1, BOTH_STAND2_RANDOM4);
        if (pick >= 0)
            hold(pick, 0);
    } else
        hold(BOTH_STAND2TO4, 100);
}

} // namespace

void NPC_ResetSquads() {
    memset(joinRetryTime, 0, sizeof joinRetryTime);
    memset(nextPlaceReport, 0, sizeof nextPlaceReport);
    nextSettleTime = 0;
}

void NPC_CreateFormation(gentity *leader) {
    if (!leader || !leader->client || !Named(leader->client->squadname))
        return;
    const char *squad = leader->client->squadname;
    for (int i = 1; i < ENTITYNUM_MAX_NORMAL; i++) {
        gentity *e = &gameEntities[i];
        if (IsLiveNPC(e) && !Named(e->client->squadname) && Named(e->script_targetname) &&
            NAV_SquadPathForOwner(e->script_targetname) >= 0)
            e->client->squadname = G_PoolString(squad);
    }
    gentity *prev = leader;
    for (int i = 1; i < ENTITYNUM_MAX_NORMAL; i++) {
        gentity *e = &gameEntities[i];
        if (e == leader || !IsLiveNPC(e) || !Named(e->client->squadname) || Q_stricmp(e->client->squadname, squad) ||
            !Named(e->script_targetname))
            continue;
        npcFormation_t &f = NPC_FormationOf(e);
        const int path = NAV_SquadPathForOwner(e->script_targetname);
        if (path >= 0)
            f.squadPath = f.squadRoutePath = path;
        if (f.squadPath != -1 && f.squadPath < squadPathCount) {
            prev->client->follower = e;
            e->client->leader = prev;
            e->client->team_leader = leader;
            EnterFormation(e, f.squadPath);
        }
        prev = e;
    }
    leader->client->team_leader = leader;
}

bool NPC_JoinPlayerFormation(gentity *ent) {
    gentity *player = &gameEntities[0];
    if (!ent || !ent->client || !ent->NPC || !player->client)
        return false;
    npcFormation_t &f = NPC_FormationOf(ent);
    if (f.squadPath != -1 || !Named(ent->client->squadname) || !Named(ent->script_targetname) ||
        !Named(player->client->squadname) || Q_stricmp(player->client->squadname, ent->client->squadname))
        return false;
    const int path = NAV_SquadPathForOwner(ent->script_targetname);
    if (path < 0)
        return false;
    gentity *last = player;
    // The chain is ours to walk, but a loop in it must not hold the think.
    for (int guard = 0; last->client && last->client->follower && last->client->follower != ent &&
                        guard < MAX_GENTITIES; guard++)
        last = last->client->follower;
    if (last->client->follower != ent)
        last->client->follower = ent;
    ent->client->leader = last;
    ent->client->team_leader = player;
    player->client->team_leader = player;
    EnterFormation(ent, path);
    return true;
}

void NPC_SideStep(const vec3_t dir) {
    const float yaw0 = YawOfVector(dir) - 90;
    for (int k = 0; k < 5; k++) {
        float yaw = fmodf(yaw0 + 45.0f * k, 360.0f);
        if (yaw < 0)
            yaw += 360;
        const vec3_t angles = { 0, yaw, 0 };
        vec3_t forward, point;
        AngleVectors(angles, forward, nullptr, nullptr);
        VectorMA(g_npc->currentOrigin, 64, forward, point);
        if (!NAV_ClearPath(g_npc, g_npc->mins, g_npc->maxs, point, g_npc->clipmask))
            continue;
        NPC_SetGoalPoint(g_npc, point, 4, 1);
        g_npcCmd.buttons |= BUTTON_WALKING;
        NPC_MoveToGoalKeepFacing();
        NPC_UpdateAngles(true, true);
        return;
    }
}

void NPC_HandleBlocked() {
    npcFormation_t &f = NPC_FormationOf(g_npc);
    npcInfo_t *info = g_npcInfo;
    f.pushAllowed = 0;
    if (info->aiFlags & AIF_BLOCKED) {
        f.blockedResetTime = level.time + 1000;
        f.blockedCount++;
        const int b = info->blockingEnt;
        if (b == ENTITYNUM_WORLD) {
            G_RunBehaviorSetScript(g_npc, BSET_STUCK);
        } else if (b >= 0 && b < ENTITYNUM_MAX_NORMAL) {
            // a fail with no blocker (-1: the member started inside something) looks up nobody
            gentity *blocker = &gameEntities[b];
            if (f.blockedCount > 10 && f.pushCount <= 3)
                f.pushAllowed = 1;
            if (blocker->client && g_npcClient && blocker->client->playerTeam == g_npcClient->playerTeam) {
                G_RunBehaviorSetScript(g_npc, BSET_BLOCKED);
                if (info->nextSpeechTime < level.time)
                    info->nextSpeechTime = level.time + 3000;
            } else if (!blocker->client && !blocker->takedamage) {
            } else if (blocker->health >= 1 && blocker->health <= 199) {
                NPC_AssignEnemy(g_npc, blocker);
                if (f.blockedCount > 30)
                    G_RunBehaviorSetScript(g_npc, BSET_BLOCKED);
            }
        }
    } else if (level.time > f.blockedResetTime) {
        f.blockedCount = 0;
        f.pushCount = 0;
    }
    if (level.time > f.pushTime)
        f.pushDist = 0;
    NPC_ClearBlocked(g_npc);
}

void NPC_SquadSettleChatter() {
    const int since = level.time - teamLastFightTime[1];
    if (since >= 3001 && since <= 3499) {
        if (Rand15() & 0x6000) {
            nextSettleTime = level.time + 2000;
        } else if (level.time >= nextSettleTime) {
            NPC_VoiceEvent(g_npc, 133 + RandomIn(0, 2), 3000);
            nextSettleTime = level.time + 2000;
        }
    }
    if (g_npc->health < g_npc->max_health && (g_npc->flags & FL_UNDYING))
        g_npc->health++;
}

bool NPC_FindThreatDirection(gentity *ent, vec3_t out) {
    if (!ent->client)
        return false;
    vec3_t eye;
    G_GetEntitySpot(ent, SPOT_HEAD_LEAN, eye);
    float best = SQUAD_NO_ROUTE;
    bool found = false;
    vec3_t bestPoint;
    for (int i = 0; i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        if (!e->isUsed || !e->client || (e->flags & FL_DONT_SHOOT) || e->client->playerTeam != ent->client->enemyTeam)
            continue;
        if (!gameImports.InVisibleSet(g_npc->currentOrigin, e->currentOrigin))
            continue;
        const float d = NPC_DistanceSquared(e->currentOrigin, g_npc->currentOrigin);
        if (d >= best || !NPC_WithinVisualRange(e))
            continue;
        vec3_t point;
        if (e->health > 0)
            G_GetEntitySpot(e, SPOT_HEAD, point);
        else
            VectorCopy(e->currentOrigin, point);
        if (!G_LineClearPastBreakable(eye, point, ent->state.number, 0x19))
            continue;
        best = d;
        VectorCopy(point, bestPoint);
        found = true;
    }
    if (found)
        VectorSubtract(bestPoint, eye, out);
    return found;
}

int NPC_FindInterestDirection(gentity *ent, vec3_t out) {
    vec3_t eye;
    G_GetEntitySpot(ent, SPOT_HEAD_LEAN, eye);
    float best = SQUAD_NO_ROUTE;
    int found = -1;
    for (int i = 0; i < numInterestPoints && i < MAX_INTEREST_POINTS; i++) {
        const interestPoint_t &p = interestPoints[i];
        if (!gameImports.InVisibleSet(eye, p.origin))
            continue;
        const float h = (fabsf(p.origin[0] - eye[0]) + fabsf(p.origin[1] - eye[1])) / 2;
        if (h < 48 && h < fabsf(p.origin[2] - eye[2]))
            continue;
        const float score = NPC_DistanceSquared(p.origin, eye) - 25.0f * p.level * p.level;
        if (score >= 65536 || score >= best || !G_LineClearPastBreakable(eye, p.origin, ent->state.number, 0x19))
            continue;
        best = score;
        found = i;
    }
    if (found < 0)
        return 0;
    VectorSubtract(interestPoints[found].origin, eye, out);
    return interestPoints[found].level;
}

namespace {

// Joining the player's squad, once a second until a path takes the member; a level's author
// follows from the log how the squad keeps up with its leader: twice a second.
void FormationJoinAndReport(gentity *npc, gameClient_t *client, npcFormation_t &f, const gentity *player) {
    const int num = npc->state.number;
    if (f.squadPath == -1 && num < MAX_GENTITIES && level.time >= joinRetryTime[num]) {
        joinRetryTime[num] = level.time + 1000;
        NPC_JoinPlayerFormation(npc);
    }
    if (g_developer && g_developer->integer && f.squadPath != -1 && num < MAX_GENTITIES &&
        level.time >= nextPlaceReport[num]) {
        nextPlaceReport[num] = level.time + 500;
        const gentity *leader = client->team_leader ? client->team_leader : player;
        G_PrintToConsole("NPC %s in formation at %s, leader at %s\n", Named(npc->targetname) ? npc->targetname : "?",
                         G_VecText(npc->currentOrigin), G_VecText(leader->currentOrigin));
    }
}

// Out of the moving player's way: true when the member side-stepped and does nothing else this
// frame.
bool FormationGiveWay(gentity *npc, const gentity *player) {
    if (!player->client)
        return false;
    vec3_t dir;
    VectorCopy(player->client->ps.velocity, dir);
    if (VectorNormalize(dir) <= 0)
        return false;
    vec3_t away;
    VectorSubtract(npc->currentOrigin, player->currentOrigin, away);
    const float d = VectorNormalize(away);
    if (d < 32) {
        NPC_SideStep(away);
        return true;
    }
    vec3_t moved;
    VectorMA(player->currentOrigin, d, dir, moved);
    if (d <= 128 && DotProduct(away, dir) >= 0.85f &&
        G_BoxesOverlap(npc->currentOrigin, npc->mins, npc->maxs, moved, player->mins, player->maxs)) {
        NPC_SideStep(dir);
        return true;
    }
    return false;
}

// Enemies and aiming while following: true when the member turned to its enemy this frame.
bool FormationEngage(gentity *npc, npcInfo_t *info, gameClient_t *client, npcFormation_t &f) {
    if (npc->enemy) {
        NPC_CheckEnemy(false, false);
    } else if (gentity *found = NPC_PickEnemy(npc, client->enemyTeam, true, false, true)) {
        NPC_AssignEnemy(npc, found);
    } else {
        NPC_SquadSettleChatter();
    }
    if (!npc->enemy) {
        if (NPC_HeldCombatPoint(npc) >= 0) {
            CP_Release(NPC_HeldCombatPoint(npc));
            info->heldCombatPoint = 0;
        }
        return false;
    }
    vec3_t muzzle, head, dir, angles;
    G_GetEntitySpot(npc, SPOT_WEAPON, muzzle);
    G_GetEntitySpot(npc->enemy, SPOT_HEAD, head);
    NPC_AimJitter(head);
    VectorSubtract(head, muzzle, dir);
    VectorToAngles(dir, angles);
    info->desiredYaw = angles[YAW];
    SetDesiredPitch(angles[PITCH]);
    NPC_UpdateAngles(true, true);
    // a member fights while it follows: it fires when the roll passes and the enemy is in its sights
    if (NPC_RollFire(1)) {
        g_enemyVisibility = NPC_SenseEntity(npc->enemy, SENSE_FOV | SENSE_SHOT | SENSE_RANGE);
        if (g_enemyVisibility == SEEN_IN_SIGHTS)
            NPC_FireWeapon();
    }
    f.nextLookTime = 0;
    return true;
}

// The member's segment, its goal and the route between; true when the goal is the nearest
// reachable path point because no route reaches the real one.
bool FormationPlanRoute(gentity *npc, npcInfo_t *info, npcFormation_t &f, const squadPath_t *path) {
    NPC_LocateOnPath(npc);
    NPC_UpdateFormationGoal(npc);
    bool nearest = false;
    if (!(info->aiFlags & AIF_STRAIGHT_TO_GOAL)) {
        NPC_PlanRouteToGoal(npc);
        if (f.routeNext == -1) {
            const int p = NPC_NearestReachablePathPoint(npc);
            if (p >= 0) {
                VectorCopy(path->points[p].origin, f.formationGoal);
                f.routeDist = Dist(f.formationGoal, npc->currentOrigin);
                nearest = true;
            }
        }
    } else {
        f.routeDist = Dist(f.formationGoal, npc->currentOrigin);
    }
    if (ShowsSquadPath(npc))
        DrawRoute(npc, f);
    return nearest;
}

enum formationChoice_t { TARGET, ARRIVED, ROUTE, NO_ROUTE };

// Where the member heads this frame: its goal, the next point of its route, or nowhere (arrived,
// or no route at all).
formationChoice_t FormationTarget(gentity *npc, npcInfo_t *info, npcFormation_t &f, const squadPath_t *path,
                                  bool nearest, vec3_t target) {
    const int n = f.routeNext, g = f.routeGoalPoint;
    const bool straight = info->aiFlags & AIF_STRAIGHT_TO_GOAL;
    const float rd2 = f.routeDist * f.routeDist;
    formationChoice_t choice;
    if (info->aiFlags & AIF_KEEP_SAVED_GOAL)
        choice = rd2 <= 0 ? ARRIVED : straight ? TARGET : ROUTE;
    else if (straight)
        choice = rd2 > 64 ? TARGET : ARRIVED;
    else
        choice = rd2 <= 1024 ? ARRIVED : ROUTE;
    VectorCopy(f.formationGoal, target);
    if (choice != ROUTE)
        return choice;
    if (n < 0 || n >= path->numPoints)
        return nearest ? TARGET : NO_ROUTE;
    if (n == f.nearPathPoint && n == g)
        return TARGET;
    VectorCopy(path->points[n].origin, target);
    if ((n == g || (g == -1 && !nearest)) && gameImports.InVisibleSet(npc->currentOrigin, f.formationGoal) &&
        NAV_ClearPath(npc, npc->mins, npc->maxs, f.formationGoal, 0x10001))
        VectorCopy(f.formationGoal, target);
    return TARGET;
}

// A saved goal goes the ordinary way to a goal; one the member cannot reach is given up once its
// leader is near, or tried again in ten seconds.
void FormationSavedGoal(gentity *npc, npcInfo_t *info, npcFormation_t &f, const gentity *leader, const vec3_t target) {
    NPC_SetGoalPoint(npc, target, 16, 1);
    if (!NPC_MoveToGoal() && level.time >= f.savedGoalRetryTime) {
        if (leader && Dist(leader->currentOrigin, npc->currentOrigin) >= 128) {
            f.savedGoalRetryTime = level.time + 10000;
        } else {
            info->aiFlags &= ~AIF_KEEP_SAVED_GOAL;
            VectorClear(f.savedGoal);
        }
    }
}

// A step toward the target, steered round what stands ahead, at a speed by the distance left; a
// member stopped by a blocker seeks another way. The angles of the move go to moveAngles.
void FormationStep(gentity *npc, npcInfo_t *info, gameClient_t *client, npcFormation_t &f, const gentity *player,
                   const vec3_t target, vec3_t moveAngles) {
    vec3_t forward, right;
    const vec3_t view = { 0, client->ps.viewangles[YAW], 0 };
    AngleVectors(view, forward, right, nullptr);
    vec3_t move;
    VectorSubtract(target, npc->currentOrigin, move);
    if (fabsf(move[0]) <= npc->maxs[0] && fabsf(move[1]) <= npc->maxs[1] &&
        ((move[2] < 0 && move[2] > npc->mins[2]) || (move[2] > 0 && move[2] < 64)))
        move[2] = 0;
    info->moveDist = VectorNormalize(move);
    if (info->moveDist == 0 || NPC_AvoidAhead(npc, target, move, true, ENTITYNUM_NONE, 0)) {
        move[2] = 0;
        if (info->moveDist == 0)
            info->moveDist = VectorLength(move);
        VectorToAngles(move, f.lookAngles);
        VectorCopy(f.lookAngles, moveAngles);
        const float df = DotProduct(forward, move), dr = DotProduct(right, move);
        g_npcCmd.forwardmove = fabsf(df) < 0.01f ? 0 : static_cast<signed char>(int(127 * df));
        g_npcCmd.rightmove = fabsf(dr) < 0.01f ? 0 : static_cast<signed char>(int(127 * dr));
        if (f.routeDist > 200 && info->moveDist > 64)
            info->desiredSpeed = info->runSpeed + 10;
        else if (f.routeDist > 64)
            info->desiredSpeed = info->walkSpeed - 10;
        else if (f.routeDist > 32)
            info->desiredSpeed = 64;
        else if (info->currentSpeed < 1)
            info->desiredSpeed = 32;
        return;
    }
    const bool playerMarker = player->svFlags & SVF_NAVGOAL_OWNER_BOX;
    if (f.blockedCount > 99 && info->blockingEnt < ENTITYNUM_NONE && !(info->blockingEnt == ENTITYNUM_WORLD && playerMarker))
        info->aiFlags |= AIF_SEEKING_PATH;
    VectorClear(f.lookAngles);
    info->aiFlags &= ~AIF_STRAIGHT_TO_GOAL;
    info->desiredSpeed = info->currentSpeed = 0;
    g_npcCmd.forwardmove = g_npcCmd.rightmove = 0;
}

enum followResult_t { FOLLOW_NONE, FOLLOW_LOOK, FOLLOW_STOP };

// Following the squad path: standing guard while the player rests near the leader's rest place,
// else toward the member's goal. FOLLOW_STOP when the member has no route and the frame ends.
followResult_t FormationFollow(gentity *npc, npcInfo_t *info, gameClient_t *client, npcFormation_t &f,
                               const gentity *player, bool turned, vec3_t moveAngles) {
    const squadPath_t *path = f.squadPath >= 0 && f.squadPath < squadPathCount ? &squadPaths[f.squadPath] : nullptr;
    if (!path)
        return FOLLOW_NONE;
    info->moveDist = 0;
    gentity *leader = client->team_leader;
    const bool playerStill = !player->client || DotProduct(player->client->ps.velocity, player->client->ps.velocity) < 1;
    if (playerStill && !(info->aiFlags & (AIF_SEEKING_PATH | AIF_KEEP_SAVED_GOAL)) && leader &&
        Dist(leader->currentOrigin, npc->currentOrigin) > 100 && Dist(leader->currentOrigin, f.leaderRestPos) <= 100) {
        info->desiredSpeed = info->currentSpeed = 0;
        return FOLLOW_LOOK;
    }
    const bool nearest = FormationPlanRoute(npc, info, f, path);
    vec3_t target;
    const formationChoice_t choice = FormationTarget(npc, info, f, path, nearest, target);
    if (choice == NO_ROUTE) {
        info->aiFlags |= AIF_SEEKING_PATH;
        info->moveDist = 0;
        g_npcCmd.forwardmove = g_npcCmd.rightmove = 0;
        if (!turned)
            NPC_UpdateAngles(true, true);
        return FOLLOW_STOP;
    }
    if (choice == ARRIVED) {
        info->aiFlags &= ~(AIF_SEEKING_PATH | AIF_STRAIGHT_TO_GOAL);
        if (leader)
            VectorCopy(leader->currentOrigin, f.leaderRestPos);
        g_npcCmd.forwardmove = g_npcCmd.rightmove = 0;
        info->moveDist = 0;
        info->desiredSpeed = info->currentSpeed = 0;
    } else if (info->aiFlags & AIF_KEEP_SAVED_GOAL) {
        FormationSavedGoal(npc, info, f, leader, target);
    } else {
        FormationStep(npc, info, client, f, player, target, moveAngles);
    }
    return FOLLOW_LOOK;
}

// Looking about: a member standing still looks toward a threat, now and then at a point of
// interest; one on the move looks where it goes, and now and then about it.
void FormationLook(gentity *npc, npcInfo_t *info, gameClient_t *client, npcFormation_t &f, const vec3_t moveAngles) {
    if (g_npcCmd.forwardmove == 0 && g_npcCmd.rightmove == 0) {
        if (npc->enemy) {
            VectorCopy(moveAngles, f.lookAngles);
            f.lookCounter = 0;
            info->turnScale = 4;
        } else if (level.time >= f.nextLookTime) {
            vec3_t dir, look;
            bool atSomething = false;
            VectorCopy(f.lookAngles, look);
            if (NPC_FindThreatDirection(npc, dir)) {
                VectorToAngles(dir, look);
                info->turnScale = 2;
                atSomething = true;
            } else if (++f.lookCounter > 5 + RandomIn(0, 1)) {
                f.lookCounter = 11;
                if (const int interest = NPC_FindInterestDirection(npc, dir)) {
                    VectorToAngles(dir, look);
                    info->turnScale = float(interest);
                    atSomething = true;
                }
            }
            StandingLook(look, atSomething);
        }
        return;
    }
    VectorCopy(moveAngles, f.lookAngles);
    info->turnScale = 0;
    f.lookCounter = 0;
    if (npc->enemy)
        return;
    if (level.time < f.nextLookTime) {
        SetDesiredPitch(0);
        info->desiredYaw = moveAngles[YAW];
    } else if (Random100() < 10 && (client->ps.torsoAnim & ~ANIM_TOGGLEBIT) != BOTH_GUARD_IDLE1) {
        info->desiredYaw = f.lookAngles[YAW];
        SetDesiredPitch(f.lookAngles[PITCH]);
        G_SetBodyAnim(npc, SETANIM_TORSO, BOTH_GUARD_IDLE1, 0);
        if ((client->ps.torsoAnim & ~ANIM_TOGGLEBIT) == BOTH_GUARD_IDLE1)
            f.nextLookTime = level.time + AnimLength(BOTH_GUARD_IDLE1);
    } else {
        SetDesiredPitch(0);
        info->desiredYaw = moveAngles[YAW];
    }
}

} // namespace

void NPC_StateFormation() {
    gentity *npc = g_npc;
    npcInfo_t *info = g_npcInfo;
    gameClient_t *client = g_npcClient;
    npcFormation_t &f = NPC_FormationOf(npc);
    gentity *player = &gameEntities[0];

    FormationJoinAndReport(npc, client, f, player);
    if (FormationGiveWay(npc, player))
        return;
    NPC_HandleBlocked();
    info->aiFlags &= ~AIF_STRAIGHT_TO_GOAL;
    g_npcCmd.buttons |= BUTTON_6;
    const bool turned = FormationEngage(npc, info, client, f);
    vec3_t moveAngles = { 0, 0, 0 };
    const followResult_t follow = FormationFollow(npc, info, client, f, player, turned, moveAngles);
    if (follow == FOLLOW_STOP)
        return;
    if (follow == FOLLOW_LOOK)
        FormationLook(npc, info, client, f, moveAngles);
    if (!turned)
        NPC_UpdateAngles(true, true);
}
