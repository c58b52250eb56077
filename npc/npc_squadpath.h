// npc/npc_squadpath.h — the squad paths formation members walk: points laid by the map's
// "waypoint_squadpath" entities, linked into up to eight paths with a route table each, and the
// squad file "maps/<map>.sqd" that caches them next to the map. The records are stored in the
// file byte for byte, so their layout here is the file's layout.
#pragma once
#include "shared/g_records.h"

#include <cstddef>
#include <vector>

enum {
    MAX_SQUAD_PATHS = 8,
    MAX_SQUAD_POINTS = 128,
    MAX_SQUAD_LINKS = 8,
    SQUAD_PENDING_BRANCHES = 1024,
};
// squadPathPoint_t.flags
enum { SQP_JUNCTION = 0x1, SQP_CHAIN_END = 0x2, SQP_LAST_INDEX = 0x4 };
// routeDist of no route; nextHop of no route is -1
constexpr float SQUAD_NO_ROUTE = 16777216.0f;

struct squadPathPoint_t {
    vec3_t origin;
    int flags;
    int leadDist;                    // units, from the waypoint's "leadDist"
    int links[MAX_SQUAD_LINKS];      // point indexes of the same path, -1 empty
    float linkDist[MAX_SQUAD_LINKS];
};
static_assert(sizeof(squadPathPoint_t) == 84, "squad file point");

struct squadPath_t {
    char ownerName[64];              // script_targetname of the member it belongs to
    squadPathPoint_t points[MAX_SQUAD_POINTS];
    int numPoints;
    int spare[MAX_SQUAD_POINTS];     // kept and stored unchanged
    int order[MAX_SQUAD_POINTS];     // point indexes by distance from the last query point
};
static_assert(sizeof(squadPath_t) == 11844 && offsetof(squadPath_t, numPoints) == 10816 &&
              offsetof(squadPath_t, order) == 11332, "squad file path record");

struct squadRoutes_t {
    int nextHop[MAX_SQUAD_POINTS][MAX_SQUAD_POINTS];      // [from][to], -1 no route
    float routeDist[MAX_SQUAD_POINTS][MAX_SQUAD_POINTS];  // SQUAD_NO_ROUTE no route
};
static_assert(sizeof(squadRoutes_t) == 131072, "squad file route tables");

extern squadPath_t squadPaths[MAX_SQUAD_PATHS];
extern squadRoutes_t squadRoutes[MAX_SQUAD_PATHS];
extern int squadPathCount;

// The squad file.
enum {
    SQUAD_FILE_VERSION = 2,
    SQUAD_FILE_HEADER = 20,
    SQUAD_FILE_PATHS_SIZE = MAX_SQUAD_PATHS * int(sizeof(squadPath_t)),     // 94752
    SQUAD_FILE_ROUTES_SIZE = MAX_SQUAD_PATHS * int(sizeof(squadRoutes_t)),  // 0x100000
};

void NAV_ClearSquadPaths();
void NAV_LoadSquadPaths(const char *mapName, int checksum);
// The file image of the current paths, and the paths read from an image. The reader never
// trusts the image: 0 when it is refused (the table is then left as it was), with a reason when
// the file is damaged rather than merely of another map version.
std::vector<byte> NAV_SquadFileImage(int checksum);
int NAV_ParseSquadFile(const byte *data, size_t length, int checksum, char *reason, size_t reasonSize);

// Building one path (the path being built is number squadPathCount).
void NAV_SetSquadPoint(squadPathPoint_t *point, const gentity *waypoint);
void NAV_LinkSquadPoints(int a, int b);
void NAV_BuildSquadRoutes(int path);
int NAV_SquadRouteSearch(int path, int from, int to);
bool NAV_SquadRouteDepth(int path, int point, int to);

// The path whose owner name is the given script name (case ignored), -1 none.
int NAV_SquadPathForOwner(const char *name);
// Two points of a path are linked when either lists the other.
bool NAV_SquadPointsLinked(int path, int a, int b);

// The "npc squadpath" display: every path ("all"), or the path of the NPC so named.
void NAV_DrawSquadPaths();
