// npc/npc_nav.h — the navigation graph: nodes placed by the map's waypoints, edges between them,
// a precomputed route table per node, the nav file that caches them next to the map, the
// waypoint and navgoal entities, the "nav" debug command and its drawing.
#pragma once
#include "shared/g_records.h"

#include <vector>

enum { NAV_EDGE_OBSTRUCTED = 0x1 };   // navEdge_t.flags: the box trace was cut when the edge was made

struct navEdge_t {
    int node;     // target node index
    int cost;     // distance in units, truncated
    byte flags;
};

struct navNode_t {
    vec3_t origin;
    int flags;    // the waypoint's spawnflags
    int radius;   // free space around the node in units
    int id;       // its index in the graph
    std::vector<navEdge_t> edges;
    int edgeCount;
    std::vector<int> routes;   // by node: the order it is reached from this node, -1 never
};

// The level's graph, ids 0..n-1 in creation order.
extern std::vector<navNode_t> navGraph;

// NAV_GetNearestNode flags
enum { NAV_NEAREST_VISIBLE = 0x1, NAV_NEAREST_CLEAR_PATH = 0x2 };
enum { NAV_NEAREST_RANGE = 512, NAV_NEAREST_CANDIDATES = 16 };

// The nav file "maps/<map>.nav".
enum { NAV_FILE_MAGIC = 0x4a4e5632, NAV_NODE_TAG = 0x4e4f4445 };
enum { NAV_FILE_HEADER = 12, NAV_NODE_HEAD = 32, NAV_EDGE_SIZE = 12 };

int NAV_ReadFile(const char *mapName, int checksum);    // 1 loaded, 0 not (the graph is then empty)
int NAV_WriteFile(const char *mapName, int checksum);   // 1 written, 0 when it could not be
// The file image of the current graph, and the graph read from an image: what the two above
// move through the file slots. The reader never trusts the image: 0 and a reason for a damaged
// one, which leaves the graph empty.
std::vector<byte> NAV_FileImage(int checksum);
int NAV_ParseFile(const byte *data, size_t length, int checksum, char *reason, size_t reasonSize);

int NAV_AddNode(const vec3_t origin, int flags, int radius);   // the new id
void NAV_ConnectNodes(int from, int to, int oneWay);
void NAV_BuildGraph();
void NAV_BuildRouteTables();
void NAV_FreeGraph();
int NAV_EdgeTotal();   // every edge of every node

int NAV_NextHop(int from, int to, int reject);   // node index or -1
int NAV_GetNearestNode(gentity *ent, int hint, int flags);
int NAV_NearestNodeForEntity(gentity *ent);
int NAV_GetNodePosition(int node, vec3_t out);   // 1, or 0 for a bad index
int NAV_GetNodeEdgeCount(int node);              // -1 for a bad index
void NAV_TrackPlayerNode();

// ---- debug drawing and the "nav" command
struct navDebug_t {
    byte nodes, edges, testpath, enemypath, combatpoints, navgoals, collision;
    int testGoal;   // node, -1 none
};
extern navDebug_t navDebug;
void NAV_DrawDebug();
void NAV_DrawPath(int from, int to, bool withPoints);
void NAV_ConsoleCommand();

// ---- waypoint entities
int NAV_FreeDistance(const vec3_t point, float yaw);   // 0..1024
int NAV_WaypointRadius(gentity *ent);                  // the smallest of 16 free distances
enum { NAV_FREE_DISTANCE = 1024 };

// What the debug display and the totals read of the combat points (their table belongs to the
// combat code).
int NPC_NumCombatPoints();
int NPC_CombatPointOrigin(int index, vec3_t out);   // 1, or 0 for a bad index
