// The navigation graph: nodes and edges, the route tables that answer every next-hop question
// with one lookup per edge, and the nearest-node search that puts entities on the graph.
#include "npc/npc_nav.h"
#include "npc/npc_goal.h"
#include "game/g_player.h"
#include "shared/q_math.h"
#include "shared/surfaceflags.h"

#include <algorithm>
#include <cstring>
#include <queue>

std::vector<navNode_t> navGraph;

namespace {

bool ValidNode(int node) { return node >= 0 && node < int(navGraph.size()); }

float DistanceSquared(const vec3_t a, const vec3_t b) {
    vec3_t d;
    VectorSubtract(a, b, d);
    return DotProduct(d, d);
}

// The box of an edge's trace spans 16 to 32 units above the line between the two origins, so
// low obstacles such as steps and kerbs do not mark it obstructed.
const vec3_t edgeMins = { -12, -12, 16 };
const vec3_t edgeMaxs = { 12, 12, 32 };

void AddEdge(int from, int to, int cost, byte flags) {
    navNode_t &node = navGraph[from];
    node.edges.push_back({ to, cost, flags });
    node.edgeCount = int(node.edges.size());
}

} // namespace

int NAV_AddNode(const vec3_t origin, int flags, int radius) {
    navNode_t node;
    VectorCopy(origin, node.origin);
    node.flags = flags;
    node.radius = radius;
    node.id = int(navGraph.size());
    node.edgeCount = 0;
    navGraph.push_back(std::move(node));
    return navGraph.back().id;
}

void NAV_ConnectNodes(int from, int to, int oneWay) {
    // A waypoint's target may name anything; only real nodes are joined.
    if (!ValidNode(from) || !ValidNode(to))
        return;
    const navNode_t &a = navGraph[from];
    const navNode_t &b = navGraph[to];
    traceResult_t trace;
    gameImports.TraceMove(&trace, a.origin, edgeMins, edgeMaxs, b.origin, ENTITYNUM_NONE, CONTENTS_SOLID);
    const int cost = int(sqrtf(DistanceSquared(a.origin, b.origin)));
    const byte flags = trace.fraction != 1.0f ? NAV_EDGE_OBSTRUCTED : 0;
    AddEdge(from, to, cost, flags);
    if (!oneWay)
        AddEdge(to, from, cost, flags);
}

int NAV_EdgeTotal() {
    int total = 0;
    for (const navNode_t &node : navGraph)
        total += node.edgeCount;
    return total;
}

void NAV_BuildGraph() {
    char *gentity::*const targets[] = { &gentity::target, &gentity::target2, &gentity::target3, &gentity::target4 };
    for (int i = 0; i < gameExports.num_entities; i++) {
        gentity *ent = &gameEntities[i];
        if (!ent->isUsed || !ent->classname || strcmp(ent->classname, "waypoint") != 0)
            continue;
        for (char *gentity::*key : targets) {
            gentity *other = G_FindByField(nullptr, &gentity::targetname, ent->*key);
            // Only another waypoint carries a node number in its health.
            if (!other || !other->classname || strcmp(other->classname, "waypoint") != 0)
                continue;
            NAV_ConnectNodes(ent->health, other->health, ent->spawnflags & 1);
        }
    }
    for (int i = 0; i < gameExports.num_entities; i++) {
        gentity *ent = &gameEntities[i];
        if (ent->isUsed && ent->classname && strcmp(ent->classname, "waypoint") == 0)
            G_ReleaseEntity(ent);
    }
}

// Each node's table ranks every node by the order a cheapest-first expansion from it discovers
// them. A node's cost is fixed when it is first discovered; among pending records the cheapest
// is taken, the earliest discovered on ties, which a heap keyed by cost and discovery order gives
// without rescanning the list.
void NAV_BuildRouteTables() {
    const int n = int(navGraph.size());
    struct pending_t {
        long long cost;
        int order;
        int node;
        bool operator>(const pending_t &o) const { return cost != o.cost ? cost > o.cost : order > o.order; }
    };
    std::vector<char> visited(n);
    for (navNode_t &node : navGraph)
        node.routes.assign(n, -1);
    for (int t = 0; t < n; t++) {
        std::vector<int> &table = navGraph[t].routes;
        std::fill(visited.begin(), visited.end(), 0);
        std::priority_queue<pending_t, std::vector<pending_t>, std::greater<pending_t>> queue;
        int order = 0;
        visited[t] = 1;
        table[t] = 0;
        for (const navEdge_t &e : navGraph[t].edges) {
            if (visited[e.node])
                continue;
            visited[e.node] = 1;
            queue.push({ e.cost, order++, e.node });
        }
        int rank = 1;
        while (!queue.empty()) {
            const pending_t p = queue.top();
            queue.pop();
            table[p.node] = rank++;
            for (const navEdge_t &e : navGraph[p.node].edges) {
                if (visited[e.node])
                    continue;
                visited[e.node] = 1;
                queue.push({ p.cost + e.cost, order++, e.node });
            }
        }
    }
    G_PrintToConsole("Navigation: %d nodes, %d links\n", n, NAV_EdgeTotal());
}

// The level's navigation data goes with its graph: the test goal names one of its nodes, and the
// interest points are the map's as well.
void NAV_FreeGraph() {
    navGraph.clear();
    navGraph.shrink_to_fit();
    navDebug.testGoal = -1;
    numInterestPoints = 0;
}

int NAV_NextHop(int from, int to, int reject) {
    if (!ValidNode(from) || !ValidNode(to))
        return -1;
    if (from == to)
        return to;
    const navNode_t &node = navGraph[from];
    const std::vector<int> &goalTable = navGraph[to].routes;
    // A graph whose tables were not built yet knows no route.
    if (int(goalTable.size()) != int(navGraph.size()))
        return -1;
    int threshold = 0;
    if (reject != -1 && ValidNode(reject))
        for (const navEdge_t &e : node.edges)
            if (e.node == reject) {
                threshold = goalTable[reject];
                break;
            }
    if (node.edges.empty())
        return -1;
    int best = -1;
    int bestRank = 99999999;
    for (const navEdge_t &e : node.edges) {
        if (e.node == to)
            return to;
        const int rank = goalTable[e.node];
        if (rank > threshold && rank < bestRank) {
            bestRank = rank;
            best = e.node;
        }
    }
    return best;
}

int NAV_GetNodePosition(int node, vec3_t out) {
    if (!ValidNode(node))
        return 0;
    VectorCopy(navGraph[node].origin, out);
    return 1;
}

int NAV_GetNodeEdgeCount(int node) { return ValidNode(node) ? navGraph[node].edgeCount : -1; }

namespace {

bool ClearPathTo(gentity *ent, const vec3_t point) {
    return NAV_ClearPath(ent, ent->mins, ent->maxs, point, ent->clipmask & ~CONTENTS_BODY) != 0;
}

bool PassesChecks(gentity *ent, const navNode_t &node, int flags) {
    if ((flags & NAV_NEAREST_VISIBLE) && !NPC_PointVisibleFromEyes(ent, node.origin))
        return false;
    if ((flags & NAV_NEAREST_CLEAR_PATH) && !ClearPathTo(ent, node.origin))
        return false;
    return true;
}

} // namespace

int NAV_GetNearestNode(gentity *ent, int hint, int flags) {
    if (navGraph.empty() || !ent)
        return -1;

    if (ValidNode(hint)) {
        int result = -1;
        float best = 9999999;
        if (ClearPathTo(ent, navGraph[hint].origin)) {
            best = DistanceSquared(navGraph[hint].origin, ent->currentOrigin);
            result = hint;
        }
        for (const navEdge_t &e : navGraph[hint].edges) {
            const float d = DistanceSquared(navGraph[e.node].origin, ent->currentOrigin);
            if (d < best && ClearPathTo(ent, navGraph[e.node].origin)) {
                best = d;
                result = e.node;
            }
        }
        if (result != -1)
            return result;
    }

    // The nearest nodes in range, nearest first; equal distances keep id order.
    struct candidate_t {
        int node;
        float distance;
    } candidates[NAV_NEAREST_CANDIDATES];
    int count = 0;
    const float range = float(NAV_NEAREST_RANGE) * float(NAV_NEAREST_RANGE);
    for (const navNode_t &node : navGraph) {
        const float d = DistanceSquared(node.origin, ent->currentOrigin);
        if (d >= range)
            continue;
        int at = 0;
        while (at < count && candidates[at].distance <= d)
            at++;
        if (at >= NAV_NEAREST_CANDIDATES)
            continue;
        const int last = std::min(count, NAV_NEAREST_CANDIDATES - 1);
        for (int i = last; i > at; i--)
            candidates[i] = candidates[i - 1];
        candidates[at] = { node.id, d };
        count = std::min(count + 1, int(NAV_NEAREST_CANDIDATES));
    }
    for (int i = 0; i < count; i++) {
        const navNode_t &node = navGraph[candidates[i].node];
        const float r = float(node.radius);
        const bool withinRadius =
            candidates[i].distance <= r * r && fabsf(node.origin[2] - ent->currentOrigin[2]) < 18;
        if (withinRadius || PassesChecks(ent, node, flags))
            return node.id;
    }
    return -1;
}

int NAV_NearestNodeForEntity(gentity *ent) {
    return ent ? NAV_GetNearestNode(ent, ent->navNode, NAV_NEAREST_CLEAR_PATH) : -1;
}

void NAV_TrackPlayerNode() {
    gentity *player = &gameEntities[0];
    player->navNode = NAV_GetNearestNode(player, player->lastNavNode, NAV_NEAREST_CLEAR_PATH);
}
