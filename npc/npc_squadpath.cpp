// Squad paths: built once per level from the "waypoint_squadpath" entities (numbered, linked,
// measured, with a route table per path) or read back from the squad file the last build wrote.
// The file comes from outside: every count, link and next hop is checked against the arrays it
// indexes before any of it is taken.
#include "npc/npc_squadpath.h"
#include "npc/npc_squad.h"
#include "npc/npc_local.h"
#include "game/g_local.h"
#include "shared/q_math.h"
#include "shared/q_string.h"

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the squad file is stored as it lies in memory");
static_assert(SQUAD_FILE_PATHS_SIZE == 94752 && SQUAD_FILE_ROUTES_SIZE == 0x100000, "squad file header sizes");

squadPath_t squadPaths[MAX_SQUAD_PATHS];
squadRoutes_t squadRoutes[MAX_SQUAD_PATHS];
int squadPathCount;

namespace {

// ---- build working data
int squadLinked[MAX_SQUAD_POINTS][MAX_SQUAD_POINTS];
struct pendingBranch_t {
    int from, target, point;   // entity numbers and the branching point; all -1 free
};
pendingBranch_t pending[SQUAD_PENDING_BRANCHES];
int pendingCount;
int pathMark[MAX_GENTITIES];   // 0, or the point index + 1 of the waypoint
int markPath[MAX_GENTITIES];   // the path that gave the mark
int highestPoint;              // of the path being built

// ---- route search working data
float bestLength[MAX_SQUAD_POINTS];
float runningLength;
float searchCap;

void FileName(const char *mapName, char out[MAX_QPATH]) { Com_sprintf(out, MAX_QPATH, "maps/%s.sqd", mapName); }

char *gentity::*const branchKeys[3] = { &gentity::target2, &gentity::target3, &gentity::target4 };

bool Empty(const char *text) { return !text || !text[0]; }

gentity *FindNamed(const char *name) {
    return Empty(name) ? nullptr : G_FindByField(nullptr, &gentity::targetname, name);
}

// A waypoint an earlier path already took names a point of that path, not of this one.
int MarkOf(const gentity *waypoint) {
    const int n = waypoint->state.number;
    return markPath[n] == squadPathCount ? pathMark[n] : 0;
}

void SetMark(const gentity *waypoint, int mark) {
    pathMark[waypoint->state.number] = mark;
    markPath[waypoint->state.number] = squadPathCount;
}

// The first branch key of C naming an existing entity (other than skip) is taken: its key is
// cleared, a pending entry is queued and point c becomes a junction.
void BranchCheck(gentity *current, int c, const gentity *skip, bool firstFree) {
    squadPath_t &path = squadPaths[squadPathCount];
    for (char *gentity::*key : branchKeys) {
        gentity *target = FindNamed(current->*key);
        if (!target || target == skip)
            continue;
        current->*key = nullptr;
        // The main walk appends (nothing is freed yet); a branch found while entries are
        // processed takes the first free position.
        int slot = firstFree ? -1 : (pendingCount < SQUAD_PENDING_BRANCHES ? pendingCount : -1);
        for (int i = 0; firstFree && i < SQUAD_PENDING_BRANCHES && slot < 0; i++)
            if (pending[i].from == -1)
                slot = i;
        // A full list drops the branch rather than writing past it.
        if (slot >= 0) {
            pending[slot] = { current->state.number, target->state.number, c };
            pendingCount++;
        }
        path.points[c].flags |= SQP_JUNCTION;
        return;
    }
}

[[noreturn]] void TooManyPoints(const squadPath_t &path) {
    G_DropError("ERROR: Squad Path %s has exceeded max number of waypoints (%d)\n", path.ownerName, MAX_SQUAD_POINTS);
}

int AddPoint(gentity *waypoint, int index) {
    squadPath_t &path = squadPaths[squadPathCount];
    NAV_SetSquadPoint(&path.points[index], waypoint);
    SetMark(waypoint, index + 1);
    if (index > highestPoint)
        highestPoint = index;
    return index;
}

// Follows target keys from C (point c) with N next; returns the last point the walk added, or
// -1 when it only linked to an existing point.
int Walk(gentity *current, int c, gentity *next, bool mainChain) {
    squadPath_t &path = squadPaths[squadPathCount];
    int added = -1;
    for (;;) {
        BranchCheck(current, c, mainChain ? nullptr : next, !mainChain);
        if (MarkOf(next) > 0) {
            NAV_LinkSquadPoints(c, MarkOf(next) - 1);
            return mainChain ? c : added;
        }
        if (pathMark[next->state.number] > 0) {
            // taken by an earlier path: the chain ends here without a link into that path
            return mainChain ? c : added;
        }
        const int f = mainChain ? c + 1 : highestPoint + 1;
        if (f >= MAX_SQUAD_POINTS)
            TooManyPoints(path);
        AddPoint(next, f);
        NAV_LinkSquadPoints(c, f);
        added = f;
        gentity *after = FindNamed(next->target);
        next->target = nullptr;
        if (!after)
            return f;
        current = next;
        c = f;
        next = after;
    }
}

void BuildPath(gentity *first) {
    if (squadPathCount >= MAX_SQUAD_PATHS)
        G_DropError("Error: Too many squad paths!\n");
    squadPath_t &path = squadPaths[squadPathCount];
    for (pendingBranch_t &p : pending)
        p = { -1, -1, -1 };
    pendingCount = 0;
    memset(squadLinked, 0, sizeof squadLinked);
    highestPoint = 0;

    Q_strncpyz(path.ownerName, first->ownername, sizeof path.ownerName);
    NAV_SetSquadPoint(&path.points[0], first);
    SetMark(first, 1);

    gentity *next = FindNamed(first->target);
    first->target = nullptr;
    if (!next) {
        path.points[0].flags |= SQP_CHAIN_END;
    } else {
        const int end = Walk(first, 0, next, true);
        path.points[end].flags |= SQP_CHAIN_END;
    }
    // Every entry clears the branch key it came from, so the sweeps end.
    while (pendingCount > 0) {
        for (int i = 0; i < SQUAD_PENDING_BRANCHES; i++) {
            pendingBranch_t entry = pending[i];
            if (entry.from == -1)
                continue;
            const int last = Walk(&gameEntities[entry.from], entry.point, &gameEntities[entry.target], false);
            pending[i] = { -1, -1, -1 };
            pendingCount--;
            if (last >= 0)
                path.points[last].flags |= SQP_CHAIN_END;
        }
    }
    path.numPoints = highestPoint + 1;
    path.points[highestPoint].flags |= SQP_LAST_INDEX;
    squadPathCount++;
}

void MeasureLinks(squadPath_t &path) {
    for (int i = 0; i < path.numPoints; i++) {
        squadPathPoint_t &p = path.points[i];
        for (int s = 0; s < MAX_SQUAD_LINKS; s++)
            if (p.links[s] >= 0)
                {
                    vec3_t d;
                    VectorSubtract(p.origin, path.points[p.links[s]].origin, d);
                    p.linkDist[s] = VectorLength(d);
                }
    }
}

void FreeWaypoints() {
    for (gentity *w = nullptr; (w = G_FindByField(w, &gentity::classname, "waypoint_squadpath"));) {
        w->thinkFunc = 20;
        w->thinkTime = level.time + 100;
    }
}

int Refuse(char *reason, size_t size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int Refuse(char *reason, size_t size, const char *fmt, ...) {
    if (reason && size) {
        va_list args;
        va_start(args, fmt);
        vsnprintf(reason, size, fmt, args);
        va_end(args);
    }
    return 0;
}

int IntAt(const byte *p) {
    int v;
    memcpy(&v, p, 4);
    return v;
}

bool IndexOk(int v, int n) { return v >= -1 && v < n; }

// The checks a path record of the file passes before it is taken: its count, every link and
// every order entry name points of the path, and its lengths are numbers.
const char *PathFault(const squadPath_t &p) {
    if (p.numPoints < 1 || p.numPoints > MAX_SQUAD_POINTS)
        return "has a point count out of range";
    for (int i = 0; i < p.numPoints; i++) {
        const squadPathPoint_t &pt = p.points[i];
        if (!std::isfinite(pt.origin[0]) || !std::isfinite(pt.origin[1]) || !std::isfinite(pt.origin[2]))
            return "has a point off the map";
        for (int s = 0; s < MAX_SQUAD_LINKS; s++) {
            if (!IndexOk(pt.links[s], p.numPoints))
                return "links to a point it does not have";
            if (pt.links[s] >= 0 && !(pt.linkDist[s] >= 0 && std::isfinite(pt.linkDist[s])))
                return "has a link of no length";
        }
        if (p.order[i] < 0 || p.order[i] >= p.numPoints)
            return "orders a point it does not have";
    }
    return nullptr;
}

const char *RouteFault(const squadRoutes_t &r, int n) {
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            if (!IndexOk(r.nextHop[i][j], n))
                return "routes through a point it does not have";
            if (!(r.routeDist[i][j] >= 0 && r.routeDist[i][j] <= SQUAD_NO_ROUTE))
                return "has a route of no length";
        }
    return nullptr;
}

} // namespace

void NAV_ClearSquadPaths() {
    // The paths go, and with them every member's place on them.
    NPC_ResetFormations();
    NPC_ResetSquads();
    squadPathCount = 0;
    memset(squadPaths, 0, sizeof squadPaths);
    memset(squadRoutes, 0, sizeof squadRoutes);
    for (squadPath_t &path : squadPaths)
        for (squadPathPoint_t &p : path.points)
            for (int &l : p.links)
                l = -1;
}

void SP_waypoint_squadpath(gentity *ent) {
    VectorSet(ent->mins, -12, -12, -24);
    VectorSet(ent->maxs, 12, 12, 32);
    ent->contents = 0x40000000;
    ent->clipmask = 0x10001;
    gameImports.LinkIntoWorld(ent);
    if (Empty(ent->target)) {
        const char *name = ent->targetname ? ent->targetname : "";
        if (!Empty(ent->target2))
            G_DropError("ERROR: waypoint_squadpath %s has a target2 but not target!!!\n", name);
        if (!Empty(ent->target3))
            G_DropError("ERROR: waypoint_squadpath %s has a target3 but not target or target2!!!\n", name);
        if (!Empty(ent->target4))
            G_DropError("ERROR: waypoint_squadpath %s has a target4 but not target, target2 or target3!!!\n", name);
    }
    if (G_StuckInSolid(ent, true)) {
        ent->maxs[2] = 16;
        if (G_StuckInSolid(ent, true)) {
            const char *name = ent->targetname ? ent->targetname : "";
            char at[64];
            Q_strncpyz(at, G_VecText(ent->currentOrigin), sizeof at);
            G_PrintToConsole("^1ERROR: waypoint_squadpath %s at %s in solid!\n", name, at);
            G_DropError("Waypoint_squadpath %s at %s in solid!\n", name, at);
        }
    }
}

void NAV_SetSquadPoint(squadPathPoint_t *point, const gentity *waypoint) {
    VectorCopy(waypoint->currentOrigin, point->origin);
    point->leadDist = int(waypoint->speed);   // "leadDist" is parsed into speed
}

void NAV_LinkSquadPoints(int a, int b) {
    squadPath_t &path = squadPaths[squadPathCount];
    // A waypoint that targets itself makes no way anywhere; its link would send the goal walk
    // round in place.
    if (a == b)
        return;
    const int ends[2][2] = { { a, b }, { b, a } };
    for (const auto &e : ends) {
        if (squadLinked[e[0]][e[1]])
            continue;
        int *links = path.points[e[0]].links;
        for (int s = 0; s < MAX_SQUAD_LINKS; s++)
            if (links[s] == -1) {
                links[s] = e[1];
                if (s >= 2)
                    path.points[e[0]].flags |= SQP_JUNCTION;
                break;
            }
        squadLinked[e[0]][e[1]] = 1;
    }
}

bool NAV_SquadRouteDepth(int pathIndex, int point, int to) {
    const squadPathPoint_t &p = squadPaths[pathIndex].points[point];
    const float entry = runningLength;
    bestLength[point] = entry;
    for (int s = 0; s < MAX_SQUAD_LINKS; s++) {
        const int q = p.links[s];
        if (q < 0)
            continue;
        runningLength = entry + p.linkDist[s];
        // A point is entered again only at a strictly shorter length, so a cycle of links of
        // length 0 cannot send the search round for ever.
        if (runningLength > searchCap || runningLength >= bestLength[q])
            continue;
        if (q == to)
            return true;
        if (NAV_SquadRouteDepth(pathIndex, q, to))
            return true;
    }
    runningLength = entry;
    return false;
}

int NAV_SquadRouteSearch(int pathIndex, int from, int to) {
    for (float &b : bestLength)
        b = SQUAD_NO_ROUTE;
    bestLength[from] = 0;
    const squadPathPoint_t &p = squadPaths[pathIndex].points[from];
    for (int s = 0; s < MAX_SQUAD_LINKS; s++) {
        const int n = p.links[s];
        if (n < 0)
            continue;
        const float L = p.linkDist[s];
        if (L > searchCap || L > bestLength[n])
            continue;
        if (n == to) {
            runningLength = L;
            return to;
        }
        runningLength = L;
        if (NAV_SquadRouteDepth(pathIndex, n, to))
            return n;
    }
    runningLength = SQUAD_NO_ROUTE;
    return -1;
}

void NAV_BuildSquadRoutes(int pathIndex) {
    const squadPath_t &path = squadPaths[pathIndex];
    squadRoutes_t &r = squadRoutes[pathIndex];
    memset(&r, 0, sizeof r);
    for (int i = 0; i < path.numPoints; i++)
        for (int j = 0; j < path.numPoints; j++) {
            r.nextHop[i][j] = -1;
            r.routeDist[i][j] = SQUAD_NO_ROUTE;
            if (i == j)
                continue;
            for (int cap = 32; cap <= 4096; cap += 32) {
                searchCap = float(cap);
                const int hop = NAV_SquadRouteSearch(pathIndex, i, j);
                if (hop != -1) {
                    r.nextHop[i][j] = hop;
                    r.routeDist[i][j] = runningLength;
                    break;
                }
            }
        }
}

std::vector<byte> NAV_SquadFileImage(int checksum) {
    // Sized once and filled in place: the image never grows while it is written, and never reads
    // past the path tables.
    const size_t count = size_t(squadPathCount < 0 ? 0 : squadPathCount > MAX_SQUAD_PATHS ? MAX_SQUAD_PATHS : squadPathCount);
    const int header[5] = { SQUAD_FILE_VERSION, checksum, SQUAD_FILE_PATHS_SIZE, SQUAD_FILE_ROUTES_SIZE, int(count) };
    const size_t pathsSize = sizeof(squadPath_t) * count, routesSize = sizeof(squadRoutes_t) * count;
    std::vector<byte> out(sizeof header + pathsSize + routesSize);
    memcpy(out.data(), header, sizeof header);
    memcpy(out.data() + sizeof header, squadPaths, pathsSize);
    memcpy(out.data() + sizeof header + pathsSize, squadRoutes, routesSize);
    return out;
}

int NAV_ParseSquadFile(const byte *data, size_t length, int checksum, char *reason, size_t reasonSize) {
    if (reason && reasonSize)
        reason[0] = 0;
    // Header, version, map version and count failures are an old or foreign file: no word.
    if (!data || length < SQUAD_FILE_HEADER)
        return 0;
    const int n = IntAt(data + 16);
    if (IntAt(data) != SQUAD_FILE_VERSION || IntAt(data + 4) != checksum || IntAt(data + 8) != SQUAD_FILE_PATHS_SIZE ||
        IntAt(data + 12) != SQUAD_FILE_ROUTES_SIZE || n < 0 || n > MAX_SQUAD_PATHS)
        return 0;
    const size_t pathBytes = sizeof(squadPath_t) * size_t(n), routeBytes = sizeof(squadRoutes_t) * size_t(n);
    if (length < SQUAD_FILE_HEADER + pathBytes + routeBytes)
        return 0;
    // Check every record before any is taken, so a refused file leaves the table as it was.
    static squadPath_t path;
    static squadRoutes_t routes;
    for (int i = 0; i < n; i++) {
        memcpy(&path, data + SQUAD_FILE_HEADER + sizeof(squadPath_t) * i, sizeof path);
        if (const char *fault = PathFault(path))
            return Refuse(reason, reasonSize, "path %d %s", i, fault);
        memcpy(&routes, data + SQUAD_FILE_HEADER + pathBytes + sizeof(squadRoutes_t) * i, sizeof routes);
        if (const char *fault = RouteFault(routes, path.numPoints))
            return Refuse(reason, reasonSize, "path %d %s", i, fault);
    }
    NAV_ClearSquadPaths();
    squadPathCount = n;
    memcpy(squadPaths, data + SQUAD_FILE_HEADER, pathBytes);
    memcpy(squadRoutes, data + SQUAD_FILE_HEADER + pathBytes, routeBytes);
    for (int i = 0; i < n; i++)
        squadPaths[i].ownerName[sizeof squadPaths[i].ownerName - 1] = 0;   // the name is ours to end
    return 1;
}

void NAV_LoadSquadPaths(const char *mapName, int checksum) {
    char name[MAX_QPATH];
    FileName(mapName, name);
    const bool haveWaypoints = G_FindByField(nullptr, &gentity::classname, "waypoint_squadpath") != nullptr;
    if (haveWaypoints) {
        void *buffer = nullptr;
        const int length = gameImports.LoadWholeFile(name, &buffer);
        if (buffer) {
            char reason[128];
            const int taken = length >= 0 &&
                              NAV_ParseSquadFile(static_cast<const byte *>(buffer), size_t(length), checksum, reason,
                                                 sizeof reason);
            gameImports.FreeWholeFile(buffer);
            if (taken) {
                G_PrintToConsole("%d squadPaths loaded\n", squadPathCount);
                FreeWaypoints();
                return;
            }
            if (reason[0])
                G_PrintToConsole("^3NAV_LoadSquadPaths: %s %s; the paths are built again\n", name, reason);
        }
    }

    squadPathCount = 0;
    memset(pathMark, 0, sizeof pathMark);
    for (int &m : markPath)
        m = -1;
    for (gentity *w = nullptr; (w = G_FindByField(w, &gentity::classname, "waypoint_squadpath"));) {
        if (Empty(w->ownername))
            continue;
        for (int i = 0; i < squadPathCount; i++)
            if (!Q_stricmp(squadPaths[i].ownerName, w->ownername))
                G_PrintToConsole("Warning, more than one squad path has ownername of %s\n", w->ownername);
        BuildPath(w);
    }
    for (int i = 0; i < squadPathCount; i++) {
        MeasureLinks(squadPaths[i]);
        NAV_BuildSquadRoutes(i);
    }
    if (squadPathCount > 0) {
        fileHandle_t f = 0;
        gameImports.OpenFile(name, &f, FS_WRITE);
        if (f) {
            const std::vector<byte> image = NAV_SquadFileImage(checksum);
            gameImports.WriteToFile(image.data(), int(image.size()), f);
            gameImports.CloseFile(f);
        }
    }
    G_PrintToConsole("%d squadPaths generated\n", squadPathCount);
    FreeWaypoints();
}

int NAV_SquadPathForOwner(const char *name) {
    if (Empty(name))
        return -1;
    for (int i = 0; i < squadPathCount; i++)
        if (!Q_stricmp(squadPaths[i].ownerName, name))
            return i;
    return -1;
}

bool NAV_SquadPointsLinked(int pathIndex, int a, int b) {
    if (pathIndex < 0 || pathIndex >= squadPathCount)
        return false;
    const squadPath_t &path = squadPaths[pathIndex];
    if (a < 0 || b < 0 || a >= path.numPoints || b >= path.numPoints)
        return false;
    for (int s = 0; s < MAX_SQUAD_LINKS; s++)
        if (path.points[a].links[s] == b || path.points[b].links[s] == a)
            return true;
    return false;
}

namespace {

void DrawSquadPath(const squadPath_t &path, const vec3_t eye) {
    static const vec3_t colour = { 0.3f, 0.7f, 1.0f };
    for (int i = 0; i < path.numPoints && i < MAX_SQUAD_POINTS; i++) {
        const squadPathPoint_t &p = path.points[i];
        if (!gameImports.InVisibleSet(eye, p.origin))
            continue;
        vec3_t low, high;
        VectorCopy(p.origin, low);
        VectorCopy(p.origin, high);
        low[2] -= 24;
        high[2] += 32;
        FX_DrawDebugBox(low, high, colour, 0.25f);
        for (int l : p.links)   // each link once, from its lower end
            if (l >= i && l < path.numPoints)
                FX_DrawDebugLine(p.origin, path.points[l].origin, colour, 0.25f);
    }
}

} // namespace

void NAV_DrawSquadPaths() {
    if (!npcSquadPathName[0] || !gameEntities)
        return;
    const float *eye = gameEntities[0].currentOrigin;
    if (!Q_stricmp(npcSquadPathName, "all")) {
        for (int i = 0; i < squadPathCount; i++)
            DrawSquadPath(squadPaths[i], eye);
        return;
    }
    gentity *ent = G_FindByField(nullptr, &gentity::targetname, npcSquadPathName);
    if (!ent || !ent->NPC)
        return;
    const int path = NPC_FormationOf(ent).squadPath;
    if (path >= 0 && path < squadPathCount)
        DrawSquadPath(squadPaths[path], eye);
}
