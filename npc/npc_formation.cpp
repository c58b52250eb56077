// Formation movement along squad paths: the member's place on its path, its goal behind or ahead
// of the entity it follows, the route between the two, and the check of the space ahead.
#include "npc/npc_formation.h"
#include "npc/npc_local.h"
#include "game/g_local.h"
#include "shared/q_math.h"
#include "shared/q_string.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Keeps one record per NPC in formations and works out from it where a squad member should stand
// and how it gets there. NPC_UpdateFormationGoal picks the goal segment and goal point,
// NPC_LocateOnPath the segment the member is on, and NPC_PlanRouteToGoal joins the two through the
// route tables, so it needs the results of both. NPC_LocateOnPath in turn reads the next point and
// goal point of the previous plan. NPC_AvoidAhead stands apart: it bends or refuses a single move
// when something is in front.
const float defaultPlayerRadius = sqrtf(12.0f * 12.0f + 12.0f * 12.0f);

namespace {

npcFormation_t formations[MAX_GENTITIES];

float Dist(const vec3_t a, const vec3_t b) {
    vec3_t d;
    VectorSubtract(a, b, d);
    return VectorLength(d);
}

// Half the sum of both axis offsets, which never exceeds the true distance: 30 and 10 give 20,
// where the distance is 31.6.
float HorizontalOffset(const vec3_t a, const vec3_t b) { return (fabsf(a[0] - b[0]) + fabsf(a[1] - b[1])) / 2; }

float HorizontalLength(const vec3_t v) { return sqrtf(v[0] * v[0] + v[1] * v[1]); }

// The member's path, or null when its path number names no path of this level.
squadPath_t *PathOf(const npcFormation_t &f) {
    return f.squadPath >= 0 && f.squadPath < squadPathCount ? &squadPaths[f.squadPath] : nullptr;
}

bool PointOk(const squadPath_t *path, int p) { return path && p >= 0 && p < path->numPoints; }

// The route length between two points of the route path, 0 from a point to itself.
float RouteCost(const npcFormation_t &f, int from, int to) {
    if (from == to)
        return 0;
    if (f.squadRoutePath < 0 || f.squadRoutePath >= squadPathCount)
        return SQUAD_NO_ROUTE;
    const squadPath_t &path = squadPaths[f.squadRoutePath];
    if (from < 0 || to < 0 || from >= path.numPoints || to >= path.numPoints)
        return SQUAD_NO_ROUTE;
    const squadRoutes_t &r = squadRoutes[f.squadRoutePath];
    return r.nextHop[from][to] == -1 ? SQUAD_NO_ROUTE : r.routeDist[from][to];
}

bool ClearPath(gentity *walker, const gentity *box, const vec3_t end, int mask) {
    return NAV_ClearPath(walker, box->mins, box->maxs, end, mask) != 0;
}

} // namespace

npcFormation_t &NPC_FormationOf(gentity *ent) {
    npcFormation_t &f = formations[ent->state.number & (MAX_GENTITIES - 1)];
    // A slot whose NPC record changed belongs to a new NPC, so nothing of the former one may
    // survive. The path numbers become -1 because 0 names a real path.
    if (f.owner != ent->NPC) {
        memset(&f, 0, sizeof f);
        f.owner = ent->NPC;
        f.squadPath = f.squadRoutePath = -1;
    }
    return f;
}

// Clearing the owner matters most: the next NPC_FormationOf finds it different from the NPC and
// sets the record up again.
void NPC_ResetFormations() { memset(formations, 0, sizeof formations); }

// The number outlives this move: PushPast compares it with the body now in the way to tell a new
// obstacle from the old one.
void NPC_SetBlocked(gentity *ent, int entNum) {
    ent->NPC->aiFlags |= AIF_BLOCKED;
    ent->NPC->blockingEnt = entNum;
}

// Writes a place on the segment near p to out and returns true only if p lies beside the segment,
// between its ends. A false result still fills out: with an end, or with p itself when it is
// exactly on the segment. If both ends coincide, out is a.
bool G_ProjectOntoSegment(const vec3_t a, const vec3_t b, const vec3_t p, vec3_t out) {
    vec3_t ap, ab, bp, ba;
    VectorSubtract(p, a, ap);
    VectorSubtract(b, a, ab);
    const float apSq = DotProduct(ap, ap), abSq = DotProduct(ab, ab);
    VectorNormalize(ap);
    VectorNormalize(ab);
    const float cA = DotProduct(ap, ab);
    if (cA <= 0) {
        VectorCopy(a, out);
        return false;
    }
    if (cA == 1) {
        if (apSq < abSq)
            VectorCopy(p, out);
        else
            VectorCopy(b, out);
        return false;
    }
    VectorSubtract(p, b, bp);
    VectorSubtract(a, b, ba);
    const float bpLen = VectorLength(bp), bpSq = DotProduct(bp, bp);
    VectorNormalize(bp);
    VectorNormalize(ba);
    const float cB = DotProduct(bp, ba);
    if (cB <= 0) {
        VectorCopy(b, out);
        return false;
    }
    if (cB == 1) {
        if (bpSq < abSq)
            VectorCopy(p, out);
        else
            VectorCopy(b, out);
        return false;
    }
    // A linear stand-in for the angle at B: the result lies near, not on, the perpendicular's foot.
    const float angle = (1 - cB) * 90.0f * float(M_PI) / 180.0f;
    // With a at 0, b at 100 and p 50 along and 50 aside, bpLen is 70.7 and cB 0.707. That makes
    // the angle 26.4 degrees and puts out 63.4 back from b, at 36.6 where the foot would be 50.
    VectorMA(b, bpLen * cosf(angle), ba, out);
    return true;
}

// Sorts the points nearest first into path.order, which members of the path share, and returns the
// place of key in it. The result is -1 when key is not on the path, but also when nothing was
// sorted: for a bad path number, or for the same point as in the member's last sort.
int NPC_OrderPathPoints(gentity *ent, int pathIndex, const vec3_t point, int key) {
    npcFormation_t &f = NPC_FormationOf(ent);
    if (pathIndex < 0 || pathIndex >= squadPathCount)
        return -1;
    if (point[0] == f.orderQueryPos[0] && point[1] == f.orderQueryPos[1] && point[2] == f.orderQueryPos[2])
        return -1;
    VectorCopy(point, f.orderQueryPos);
    squadPath_t &path = squadPaths[pathIndex];
    uint64_t d[MAX_SQUAD_POINTS];
    bool placed[MAX_SQUAD_POINTS] = {};
    for (int i = 0; i < path.numPoints; i++) {
        // Height counts ten times: a point 10 higher weighs as much as one 100 away on the level,
        // so points on another floor sort late.
        const double dx = path.points[i].origin[0] - point[0], dy = path.points[i].origin[1] - point[1],
                     dz = 10.0 * (path.points[i].origin[2] - point[2]);
        const double sq = dx * dx + dy * dy + dz * dz;
        // Far points saturate instead of overflowing the conversion.
        d[i] = sq < 1.8e19 ? uint64_t(sq) : UINT64_MAX;
    }
    int keyAt = -1;
    for (int k = 0; k < path.numPoints; k++) {
        int best = -1;
        for (int i = 0; i < path.numPoints; i++)
            if (!placed[i] && (best < 0 || d[i] <= d[best]))
                best = i;
        placed[best] = true;
        path.order[k] = best;
        if (best == key)
            keyAt = k;
    }
    return keyAt;
}

// Moves p, a place on the goal segment, along the path by the lead its two ends prescribe, and
// leaves goalSegA and goalSegB on the segment where it stops, since the route is planned to that
// one. A positive lead sets out toward the end with the higher number, a negative one toward the
// lower.
void NPC_AdvanceAlongPath(gentity *ent, vec3_t p) {
    npcFormation_t &f = NPC_FormationOf(ent);
    squadPath_t *path = PathOf(f);
    if (!PointOk(path, f.goalSegA) || !PointOk(path, f.goalSegB))
        return;
    const squadPathPoint_t *pt = path->points;
    const int a = f.goalSegA, b = f.goalSegB;
    const float segLen = Dist(pt[a].origin, pt[b].origin);
    // A segment of no length (both ends one point) weighs its ends as one.
    const float frac = segLen > 0 ? (segLen - Dist(pt[a].origin, p)) / segLen : 0;
    // frac is 1 at a and 0 at b. On a 200-unit segment with p 50 from a, leads of -100 at a and
    // -60 at b give -90.
    float lead = pt[b].leadDist * (1 - frac) + pt[a].leadDist * frac;
    // Under this bound of about 33.9 a short lead is stretched to between 94 and 128 units; a lead
    // of 0 becomes a negative one.
    if (f.goalSegDistSq < 2 * defaultPlayerRadius) {
        if (lead == 0 || (lead < 0 && lead > -64))
            lead = f.goalSegDistSq - 128;
        else if (lead > 0 && lead < 64)
            lead = 128 - f.goalSegDistSq;
    }
    if (lead == 0)
        return;
    int next = lead > 0 ? std::max(a, b) : std::min(a, b);
    int left = next == a ? b : a;
    vec3_t dir;
    VectorSubtract(pt[next].origin, pt[left].origin, dir);
    VectorNormalize(dir);
    float remaining = fabsf(lead);
    // Bounded: links of length 0 in a cycle would otherwise walk round in place.
    for (int steps = 0; steps < MAX_SQUAD_POINTS * MAX_SQUAD_LINKS; steps++) {
        const float d = Dist(pt[next].origin, p);
        if (d == remaining) {
            VectorCopy(pt[next].origin, p);
            break;
        }
        if (remaining < d) {
            VectorMA(p, remaining, dir, p);
            break;
        }
        // The lead reaches past this point: with 150 left and the point 60 away, p goes to the
        // point and 90 is left for the next link.
        VectorCopy(pt[next].origin, p);
        // No branch is chosen at a junction: the rest of the lead is dropped, as it is at a dead
        // end.
        if (pt[next].flags & SQP_JUNCTION)
            break;
        int link = -1;
        for (int s = 0; s < MAX_SQUAD_LINKS && link < 0; s++)
            if (pt[next].links[s] != -1 && pt[next].links[s] != left && PointOk(path, pt[next].links[s]))
                link = pt[next].links[s];
        if (link < 0)
            break;
        VectorSubtract(pt[link].origin, pt[next].origin, dir);
        VectorNormalize(dir);
        remaining -= d;
        left = next;
        next = link;
        if (remaining <= 0)
            break;
    }
    f.goalSegA = left;
    f.goalSegB = next;
}

int NPC_NearestReachablePathPoint(gentity *ent) {
    npcFormation_t &f = NPC_FormationOf(ent);
    squadPath_t *path = PathOf(f);
    if (!path)
        return -1;
    NPC_OrderPathPoints(ent, f.squadPath, ent->currentOrigin, -1);
    // Only the eight nearest points are traced; if just a farther one is reachable, the result is
    // still -1.
    const int n = std::min(path->numPoints, 8);
    for (int k = 0; k < n; k++) {
        const int p = path->order[k];
        if (PointOk(path, p) && ClearPath(ent, ent, path->points[p].origin, ent->clipmask))
            return p;
    }
    return -1;
}

// distSq also sets a bar: NPC_FindGoalSegment keeps this segment next time if the followed entity
// is no farther from it than that.
void NPC_SetGoalSegment(gentity *ent, int a, int b, float distSq) {
    npcFormation_t &f = NPC_FormationOf(ent);
    f.goalSegDistSq = distSq;
    f.goalSegA = a;
    f.goalSegB = b;
}

// Looks for linked points the followed entity stands between, trying near ones first, and puts its
// place there in out; limitSq is a squared distance. Without needProjection a new search takes the
// first linked pair and does not write out. A search that fails leaves both goal ends at -1.
bool NPC_FindGoalSegment(gentity *ent, gentity *followed, vec3_t out, bool needProjection, bool needReach,
                         float limitSq) {
    npcFormation_t &f = NPC_FormationOf(ent);
    squadPath_t *path = PathOf(f);
    if (!path || !followed)
        return false;
    const squadPathPoint_t *pt = path->points;
    const float *from = followed->currentOrigin;
    if (PointOk(path, f.goalSegA) && PointOk(path, f.goalSegB)) {
        G_ProjectOntoSegment(pt[f.goalSegA].origin, pt[f.goalSegB].origin, from, out);
        vec3_t d;
        VectorSubtract(out, from, d);
        const float q = DotProduct(d, d);
        // The bar moves to the distance just measured, so an entity that draws near and then steps
        // away by more than its own width allows causes a new search.
        if (q <= f.goalSegDistSq || HorizontalOffset(out, from) <= (followed->maxs[0] + followed->maxs[1]) / 2) {
            f.goalSegDistSq = q;
            return true;
        }
    }
    NPC_OrderPathPoints(ent, f.squadPath, from, -1);
    f.goalSegA = f.goalSegB = -1;
    int fallbackF = -1, fallbackG = -1, checks = 0;
    const int n = path->numPoints;
    for (int i = 0; i < n && checks < 8; i++)
        for (int j = 0; j < n && checks < 8; j++) {
            if (i == j)
                continue;
            const int F = path->order[i], G = path->order[j];
            if (!NAV_SquadPointsLinked(f.squadPath, F, G))
                continue;
            if (!needProjection) {
                NPC_SetGoalSegment(ent, F, G, 128);
                return true;
            }
            if (fallbackF < 0) {
                fallbackF = F;
                fallbackG = G;
            }
            vec3_t proj, d;
            const bool inside = G_ProjectOntoSegment(pt[F].origin, pt[G].origin, from, proj);
            VectorSubtract(proj, from, d);
            const float q = DotProduct(d, d);
            if (!inside || q > limitSq)
                continue;
            if (!needReach) {
                VectorCopy(proj, out);
                NPC_SetGoalSegment(ent, F, G, q);
                return true;
            }
            // The visibility test spares traces: only pairs that pass it use up one of the eight
            // checks.
            if (gameImports.InVisibleSet(proj, pt[F].origin) && gameImports.InVisibleSet(proj, pt[G].origin)) {
                checks++;
                if (ClearPath(followed, ent, proj, 0x10001)) {
                    VectorCopy(proj, out);
                    NPC_SetGoalSegment(ent, F, G, q);
                    return true;
                }
            }
        }
    // No pair met the conditions, so the first linked one is tried with its projection, clamped to
    // the ends if need be and whatever its distance. It must still be reachable from the followed
    // entity.
    if (fallbackF >= 0) {
        G_ProjectOntoSegment(pt[fallbackF].origin, pt[fallbackG].origin, from, out);
        if (ClearPath(followed, ent, out, 0x10001)) {
            NPC_SetGoalSegment(ent, fallbackF, fallbackG, 128);
            return true;
        }
    }
    return false;
}

// Sets formationGoal from the first source that holds: the saved goal, the nearest reachable point
// while seeking the path, a place on a segment found from the followed entity, or, when not
// seeking, the member's own position, which keeps it where it is.
void NPC_UpdateFormationGoal(gentity *ent) {
    npcFormation_t &f = NPC_FormationOf(ent);
    npcInfo_t *info = ent->NPC;
    squadPath_t *path = PathOf(f);
    if (!path)
        return;
    if (info->aiFlags & AIF_KEEP_SAVED_GOAL) {
        if (!ent->client || ent->client->team_leader != info->touchedByPlayer) {
            VectorCopy(f.savedGoal, f.formationGoal);
            return;
        }
        info->aiFlags &= ~AIF_KEEP_SAVED_GOAL;
        VectorClear(f.savedGoal);
    }
    gentity *followed;
    float limit;
    if (info->aiFlags & AIF_SEEKING_PATH) {
        const int p = NPC_NearestReachablePathPoint(ent);
        if (p >= 0) {
            // Both ends on one point make a segment of no length, which NPC_PlanRouteToGoal can
            // still route to.
            f.goalSegA = f.goalSegB = p;
            VectorCopy(path->points[p].origin, f.formationGoal);
            return;
        }
        // With no point in reach the member is matched to a segment from its own position, with a
        // limit of 500 units instead of the 128 used for a leader.
        followed = ent;
        limit = 250000;
    } else {
        followed = ent->client ? ent->client->team_leader : nullptr;
        limit = 16384;
    }
    vec3_t goal;
    if (followed && NPC_FindGoalSegment(ent, followed, goal, true, true, limit)) {
        if (info->aiFlags & AIF_SEEKING_PATH)
            info->aiFlags |= AIF_STRAIGHT_TO_GOAL;
        else
            NPC_AdvanceAlongPath(ent, goal);
        vec3_t start, end;
        VectorCopy(goal, start);
        traceResult_t tr;
        // The goal is dropped to the floor with the member's own box. If that starts in solid it
        // is tried again 18 and then 36 higher; if still stuck, the old formationGoal stays.
        for (int tries = 0;; tries++) {
            VectorCopy(start, end);
            end[2] -= 1024;
            gameImports.TraceMove(&tr, start, ent->mins, ent->maxs, end, ent->state.number, 0x20001);
            if (!tr.startsolid)
                break;
            if (tries == 2)
                return;
            start[2] += 18;
        }
        if (tr.fraction < 1)
            VectorCopy(tr.endpos, f.formationGoal);
        else
            VectorCopy(goal, f.formationGoal);
        return;
    }
    if (info->aiFlags & AIF_SEEKING_PATH) {
        if (info->nextSpeechTime < level.time)
            info->nextSpeechTime = level.time + 3000;
    } else {
        VectorCopy(ent->currentOrigin, f.formationGoal);
    }
}

// Picks the closest point under 32 units (1024 squared). Being at one ends the search for the
// path, hence the cleared seeking flag.
void NPC_MarkNearPathPoint(gentity *ent) {
    npcFormation_t &f = NPC_FormationOf(ent);
    npcInfo_t *info = ent->NPC;
    info->aiFlags &= ~AIF_AT_PATH_POINT;
    f.nearPathPoint = -1;
    squadPath_t *path = PathOf(f);
    if (!path)
        return;
    float best = 1024;
    for (int k = 0; k < path->numPoints; k++) {
        const int p = path->order[k];
        if (!PointOk(path, p))
            continue;
        const float d = NPC_DistanceSquared(path->points[p].origin, ent->currentOrigin);
        if (d < best) {
            best = d;
            f.nearPathPoint = p;
        }
    }
    if (f.nearPathPoint >= 0) {
        info->formationSlot = f.nearPathPoint;
        info->aiFlags |= AIF_AT_PATH_POINT;
        info->aiFlags &= ~AIF_SEEKING_PATH;
    }
}

// Keeps the member's own segment while it has not moved away from it, and otherwise scores linked
// pairs anew. If none qualifies, both ends stay -1.
void NPC_LocateOnPath(gentity *ent) {
    npcFormation_t &f = NPC_FormationOf(ent);
    squadPath_t *path = PathOf(f);
    if (!path)
        return;
    const squadPathPoint_t *pt = path->points;
    const float *origin = ent->currentOrigin;
    const float footprint = ent->maxs[0] * ent->maxs[1] * 0.5f;
    int g = -1;
    if (PointOk(path, f.ownSegA) && PointOk(path, f.ownSegB)) {
        g = f.routeNext;
        bool search = false;
        // Reaching the next route point forces a search even though the old segment is still
        // close, since the member has to change to a segment that leads on from there.
        if (g == f.ownSegA || g == f.ownSegB) {
            if (f.ownSegDistSq >= NPC_DistanceSquared(pt[g].origin, origin) ||
                footprint >= HorizontalOffset(pt[g].origin, origin))
                search = true;
        } else {
            g = -1;
        }
        if (!search) {
            vec3_t proj;
            G_ProjectOntoSegment(pt[f.ownSegA].origin, pt[f.ownSegB].origin, origin, proj);
            const float q = NPC_DistanceSquared(proj, origin);
            if (f.ownSegDistSq >= q || footprint >= HorizontalOffset(proj, origin)) {
                f.ownSegDistSq = int(q);
                return;
            }
        }
    }
    // If g is an end of the own segment and the sort ran, v is its place, and the loop looks only
    // at segments starting there. With -1 it begins at the front of the order and goes on through
    // the rest.
    const int v = NPC_OrderPathPoints(ent, f.squadPath, origin, g);
    NPC_MarkNearPathPoint(ent);
    f.ownSegA = f.ownSegB = -1;
    float bestTotal = SQUAD_NO_ROUTE, bestScore = SQUAD_NO_ROUTE;
    int evaluated = 0;
    bool found = false;
    const int n = path->numPoints;
    vec3_t mins;
    VectorCopy(ent->mins, mins);
    // The bottom of the box is lifted so that steps of up to 18 units do not count as obstacles.
    mins[2] += 18;
    for (int i = v < 0 ? 0 : v; i < n; i++) {
        const int F = path->order[i];
        for (int j = 0; j < n; j++) {
            if (j == i)
                continue;
            const int G = path->order[j];
            if (!NAV_SquadPointsLinked(f.squadPath, F, G))
                continue;
            evaluated++;
            // A member without a route yet (as after joining) scores by distance alone: only a
            // route is planned from an own segment, so waiting for one would never give either.
            {
                const float cost = f.routeGoalPoint == -1 || G == f.routeGoalPoint ? 0 : RouteCost(f, G, f.routeGoalPoint);
                if (cost < SQUAD_NO_ROUTE) {
                    vec3_t proj;
                    G_ProjectOntoSegment(pt[F].origin, pt[G].origin, origin, proj);
                    const float q = NPC_DistanceSquared(proj, origin);
                    if (cost + q < bestTotal && gameImports.InVisibleSet(origin, proj)) {
                        traceResult_t tr;
                        gameImports.TraceMove(&tr, origin, mins, ent->maxs, proj, ent->state.number, 0x20001);
                        // A clear way scales the sum by 0.1, one blocked at once by 1.1. If the
                        // pair held has a sum of 1000 and a clear way, it scores 100 and keeps its
                        // place against a sum of 200 stopped at a fifth, which scores 180. A pair
                        // whose sum is not below the held one's is not even traced.
                        const float score = (1.1f - tr.fraction) * (cost + q);
                        if (score < bestScore) {
                            bestScore = score;
                            f.ownSegA = F;
                            f.ownSegB = G;
                            f.ownSegDistSq = int(q);
                            bestTotal = cost + q;
                            found = true;
                        }
                    }
                }
            }
            if (evaluated > 16 && found)
                return;
        }
        if (v >= 0)
            break;
    }
}

void NPC_PlanRouteToGoal(gentity *ent) {
    npcFormation_t &f = NPC_FormationOf(ent);
    squadPath_t *path = PathOf(f);
    f.routeFrom = f.routeNext = f.routeGoalPoint = -1;
    if (!path)
        return;
    const int c = f.ownSegA, e1 = f.ownSegB, d = f.goalSegA, e = f.goalSegB;
    // Own and goal segment are the same, in either direction, so no other path point has to be
    // passed on the way.
    if ((c == d && e1 == e) || (c == e && e1 == d)) {
        ent->NPC->aiFlags |= AIF_STRAIGHT_TO_GOAL;
        f.routeNext = f.routeGoalPoint = d;
        f.routeFrom = e;
        f.routeDist = Dist(f.formationGoal, ent->currentOrigin);
        return;
    }
    // Without an own segment or a goal segment there is nothing to route between.
    if (!PointOk(path, c) || !PointOk(path, e1) || !PointOk(path, d) || !PointOk(path, e))
        return;
    // Equal costs keep the first pair in this order: the nearer own end toward the goal's start.
    const int pairs[4][3] = { { c, d, e1 }, { c, e, e1 }, { e1, d, c }, { e1, e, c } };
    // Only the cost between the ends decides, not the way to them. Costs of 300, 220, 400 and 320
    // pick the second row: leave by ownSegA, arrive at goalSegB, with ownSegB as the point behind.
    // The distances to X and from Y are added afterwards.
    float best = SQUAD_NO_ROUTE;
    int pick = -1;
    for (int k = 0; k < 4; k++) {
        const float cost = RouteCost(f, pairs[k][0], pairs[k][1]);
        if (cost < best) {
            best = cost;
            pick = k;
        }
    }
    if (pick < 0)
        return;
    const int X = pairs[pick][0], Y = pairs[pick][1];
    f.routeNext = X;
    f.routeFrom = pairs[pick][2];
    f.routeGoalPoint = Y;
    f.routeDist = Dist(path->points[X].origin, ent->currentOrigin) + best + Dist(path->points[Y].origin, f.formationGoal);
}

namespace {

void BoxTrace(gentity *ent, const vec3_t end, traceResult_t *tr) {
    vec3_t mins;
    VectorCopy(ent->mins, mins);
    mins[2] += 18;
    gameImports.TraceMove(tr, ent->currentOrigin, mins, ent->maxs, end, ent->state.number, ent->clipmask);
}

bool Fail(gentity *ent, bool setBlocked, int blocker) {
    if (setBlocked)
        NPC_SetBlocked(ent, blocker);
    return false;
}

bool IsDoor(const gentity *e) { return e->classname && !strcmp(e->classname, "func_door"); }

// The world is ahead: the move turns to whichever side of where the trace stopped is clearer, if
// either is clearer than straight on.
bool SidestepWorld(gentity *ent, const traceResult_t &tr, const vec3_t right, float step, vec3_t move, bool setBlocked) {
    const float *origin = ent->currentOrigin;
    const float r = HorizontalLength(ent->maxs);
    // The earlier the trace stopped, the wider the offset, from one to two times the body's
    // radius: a radius of 22.6 stopped at a quarter gives 39.6.
    const float side = (1 - tr.fraction) * r + r;
    float fractions[2];
    vec3_t points[2];
    for (int s = 0; s < 2; s++) {
        vec3_t p, d;
        VectorMA(tr.endpos, s == 0 ? side : -side, right, p);
        VectorSubtract(p, origin, d);
        VectorNormalize(d);
        VectorMA(origin, step, d, points[s]);
        traceResult_t st;
        BoxTrace(ent, points[s], &st);
        if (st.startsolid || st.allsolid)
            return Fail(ent, setBlocked, ENTITYNUM_WORLD);
        // A clear right side is taken without trying the left. The new move is as long as step,
        // whatever the length of the one passed in.
        if (st.fraction == 1) {
            VectorSubtract(points[s], origin, move);
            return true;
        }
        fractions[s] = st.fraction;
    }
    const int s = fractions[1] > fractions[0] ? 1 : 0;
    if (fractions[s] > tr.fraction) {
        VectorSubtract(points[s], origin, move);
        return true;
    }
    return Fail(ent, setBlocked, ENTITYNUM_WORLD);
}

// A body that cannot be steered past: a teammate NPC is pushed aside, else the mover itself (the
// ombrix never give way); a push lasts a second, and its side holds while it does.
bool PushPast(gentity *ent, npcFormation_t &f, gentity *hit, int hitNum, const vec3_t toE, float dE, const vec3_t right,
              float step, bool setBlocked) {
    if (!f.pushAllowed)
        return Fail(ent, setBlocked, hitNum);
    gentity *pushed;
    float amount;
    if (hit->client && hit->NPC && ent->client && hit->client->playerTeam == ent->client->playerTeam) {
        pushed = hit;
        amount = step - dE;
    } else {
        if (ent->client && ent->client->race == RACE_OMBRIX)
            return Fail(ent, setBlocked, hitNum);
        pushed = ent;
        amount = dE - step;
    }
    // NPC_AvoidAhead keeps step to 128 at most, so a teammate's push ends up between 100 and 128:
    // with a step of 128, distance 10 gives 118, and distance 40 gives 88, raised to 100.
    amount = std::clamp(amount, 100.0f, 300.0f);
    const int blocking = ent->NPC->blockingEnt;
    // A body other than the one last recorded as blocking starts a fresh push at once, so that its
    // side is measured anew.
    if (blocking != hitNum && blocking >= 0 && blocking < ENTITYNUM_MAX_NORMAL)
        f.pushTime = 0;
    if (level.time > f.pushTime) {
        f.pushTime = level.time + 1000;
        f.pushDist = DotProduct(toE, right);
        f.pushCount++;
    }
    const float sign = f.pushDist < 0 ? -1.0f : 1.0f;
    VectorMA(pushed->state.pushVec, amount * sign, right, pushed->state.pushVec);
    return Fail(ent, setBlocked, hitNum);
}

// A body is ahead: the move turns past it, by more the closer it is, on the side it already lies.
bool SteerPastBody(gentity *ent, npcFormation_t &f, gentity *hit, int hitNum, const vec3_t right, float step, vec3_t move,
                   bool setBlocked) {
    const float *origin = ent->currentOrigin;
    vec3_t toE;
    VectorSubtract(hit->currentOrigin, origin, toE);
    const float dE = VectorNormalize(toE);
    const float radii = HorizontalLength(hit->maxs) + HorizontalLength(ent->maxs);
    // Two bodies of radius 22.6 with centres 90.5 apart give 0.5 * 60 + 4 = 34 degrees. Closer up
    // this rises toward 64, and once the radii meet it jumps to 135, which leads backward.
    const float angle = dE <= radii ? 135 : radii / dE * 60 + 4;
    if (angle > 180)
        return Fail(ent, setBlocked, hitNum);
    // A greater yaw turns left, so a body on the right is passed on its left, and one on the left
    // on its right.
    float yaw = YawOfVector(toE) + (DotProduct(toE, right) >= 0 ? angle : -angle);
    yaw = fmodf(yaw, 360.0f);
    if (yaw < 0)
        yaw += 360;
    const vec3_t angles = { 0, yaw, 0 };
    vec3_t forward, end;
    AngleVectors(angles, forward, nullptr, nullptr);
    VectorMA(origin, step, forward, end);
    traceResult_t st;
    BoxTrace(ent, end, &st);
    if (st.fraction == 1 && !st.startsolid) {
        const float length = VectorLength(move);
        vec3_t d;
        VectorSubtract(end, origin, d);
        VectorNormalize(d);
        // The move keeps its length but comes out level, since only a yaw went into the new
        // direction.
        VectorScale(d, length, move);
        return true;
    }
    return PushPast(ent, f, hit, hitNum, toE, dE, right, step, setBlocked);
}

} // namespace

// Tells whether the move may go ahead, and rewrites it when a turn is needed; on false the
// caller's move is unchanged. It looks no farther than 128 units, nor beyond the target, so that
// something behind the target does not count.
bool NPC_AvoidAhead(gentity *ent, const vec3_t target, vec3_t move, bool setBlocked, int ignoreEnt, float lookAhead) {
    npcInfo_t *info = ent->NPC;
    if (info->aiFlags & AIF_NO_AVOID)
        return true;
    npcFormation_t &f = NPC_FormationOf(ent);
    const float *origin = ent->currentOrigin;
    vec3_t dir, right;
    const vec3_t up = { 0, 0, 1 };
    VectorCopy(move, dir);
    VectorNormalize(dir);
    CrossProduct(dir, up, right);
    VectorNormalize(right);
    const float ahead = (lookAhead == 0 || lookAhead > 128) ? 128 : lookAhead;
    const float step = std::min(ahead, Dist(target, origin));
    vec3_t end;
    VectorMA(origin, step, dir, end);
    traceResult_t tr;
    BoxTrace(ent, end, &tr);
    // The box is already stuck, so there is no way ahead to judge; -1 names no blocker.
    if (tr.startsolid || tr.allsolid)
        return Fail(ent, setBlocked, -1);
    if (tr.fraction == 1)
        return true;
    const int hitNum = tr.entityNum;
    gentity *hit = hitNum >= 0 && hitNum < ENTITYNUM_MAX_NORMAL ? &gameEntities[hitNum] : nullptr;
    if (ignoreEnt >= 0 && ignoreEnt < ENTITYNUM_MAX_NORMAL) {
        gentity *goal = info->goalEntity;
        if (goal && goal->state.number == ignoreEnt && (goal->flags & 0x2000) &&
            NAV_PointReached(origin, ent->mins, ent->maxs, goal->currentOrigin, int(goal->maxs[0])))
            return true;
        if (hitNum == ignoreEnt)
            return true;
    }
    // A door does not hinder the move while it is more than 24 units off: at a step of 128, a
    // trace stopped at 0.25 is 32 away and passes, one at 0.125 is 16 away and is treated like a
    // body.
    if (hit && tr.fraction * step > 24 && IsDoor(hit))
        return true;
    if (!hit)
        return SidestepWorld(ent, tr, right, step, move, setBlocked);
    return SteerPastBody(ent, f, hit, hitNum, right, step, move, setBlocked);
}
