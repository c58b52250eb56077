// The map's waypoint entities (graph nodes), navgoals (named goal spots), the free-space
// measurement that gives a node its radius, the "nav" debug command and the graph's drawing.
#include "npc/npc_nav.h"
#include "npc/npc_steer.h"
#include "game/g_player.h"
#include "game/g_reftags.h"
#include "shared/q_math.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cstring>
#include <set>
#include <utility>

// Waypoint entities become graph nodes here and navgoals become reference tags, after which the
// "nav" command and the debug drawing work on the finished graph. SpawnNodeWaypoint runs while the
// map spawns and leaves each node's index in the entity's health, where NAV_BuildGraph finds it
// when it joins the nodes and releases the entities. The command flips switches in navDebug or
// picks its test goal, and NAV_DrawDebug reads them on each call. A testGoal of -1 means that none
// is chosen.
navDebug_t navDebug = { 0, 0, 0, 0, 0, 0, 0, -1 };

// ---- free space

// The measuring box stands on the waypoint's own box bottom raised by the step height, as the
// move checks stand, so a waypoint resting on the floor does not start its traces inside it.
static const float freeBoxBottom = -24 + NAV_STEP_HEIGHT;

// Sweeps a box 24 units wide from the point along the yaw and turns the trace fraction into whole
// units, rounded down. A sweep stopped halfway returns half of NAV_FREE_DISTANCE, and an
// unhindered one returns all of it.
int NAV_FreeDistance(const vec3_t point, float yaw) {
    const vec3_t mins = { -12, -12, freeBoxBottom };
    const vec3_t maxs = { 12, 12, 32 };
    const vec3_t angles = { 0, yaw, 0 };
    vec3_t forward, end;
    AngleVectors(angles, forward, nullptr, nullptr);
    VectorMA(point, float(NAV_FREE_DISTANCE), forward, end);
    traceResult_t trace;
    gameImports.TraceMove(&trace, point, mins, maxs, end, ENTITYNUM_WORLD, CONTENTS_SOLID | CONTENTS_MONSTERCLIP);
    return int(float(NAV_FREE_DISTANCE) * trace.fraction);
}

// Measures 16 headings, 22.5 degrees apart, which make one full turn, and keeps the shortest. A
// wall on one side therefore limits the radius however open the other sides are, and the result
// never exceeds NAV_FREE_DISTANCE.
int NAV_WaypointRadius(gentity *ent) {
    int radius = NAV_FREE_DISTANCE;
    for (int i = 0; i < 16; i++) {
        const int d = NAV_FreeDistance(ent->currentOrigin, float(i) * 22.5f);
        if (d < radius)
            radius = d;
    }
    return radius;
}

// ---- node waypoints

namespace {

void SpawnNodeWaypoint(gentity *ent, float halfWidth, bool small, const char *label) {
    if (!navNeedsBuild) {
        // The graph came from the nav file.
        G_ReleaseEntity(ent);
        return;
    }
    VectorSet(ent->mins, -halfWidth, -halfWidth, -24);
    VectorSet(ent->maxs, halfWidth, halfWidth, 32);
    ent->contents = CONTENTS_TRIGGER;
    ent->clipmask = CONTENTS_SOLID | CONTENTS_PLAYERCLIP;
    gameImports.LinkIntoWorld(ent);
    ent->count = -1;
    // Both waypoint kinds take this one name because NAV_BuildGraph compares it exactly, both to
    // find the links and to release the entities afterwards.
    ent->classname = const_cast<char *>("waypoint");

    // Under a low ceiling the box gets a second try with its top lowered from 32 to 16, so it is
    // 40 units tall instead of 56. It is linked again after the change, and only a second failure
    // is an error.
    if (G_StuckInSolid(ent, true)) {
        ent->maxs[2] = 16;
        gameImports.LinkIntoWorld(ent);
        if (G_StuckInSolid(ent, true)) {
            const char *name = ent->targetname ? ent->targetname : "";
            G_PrintToConsole("^1ERROR: %s %s at %s in solid!\n", label, name, G_VecText(ent->currentOrigin));
            G_DropError("%s %s at %s in solid!\n", label, name, G_VecText(ent->currentOrigin));
        }
    }
    // NAV_GetNearestNode accepts a node without its path check when the entity is within this
    // radius and less than 18 units away in height. The fixed 2 of a small waypoint keeps that
    // shortcut to entities almost on the spot, and saves the 16 traces.
    const int radius = small ? 2 : NAV_WaypointRadius(ent);
    // The index must stay in health until NAV_BuildGraph has run, since it passes that value to
    // NAV_ConnectNodes. It also reads bit 1 of the spawnflags to make the links one-way.
    ent->health = NAV_AddNode(ent->currentOrigin, ent->spawnflags, radius);
}

// A navgoal never joins the graph: its place, angles and radius are registered as a reference tag
// under its targetname. It is therefore set up even when the graph came from the nav file, and a
// box stuck in solid gets no second try.
void SpawnNavGoal(gentity *ent, float halfWidth, int radius, const char *label) {
    VectorSet(ent->mins, -halfWidth, -halfWidth, -24);
    VectorSet(ent->maxs, halfWidth, halfWidth, 32);
    if (G_StuckInSolid(ent, false)) {
        const char *name = ent->targetname ? ent->targetname : "";
        G_PrintToConsole("^1ERROR: %s %s at %s in solid!\n", label, name, G_VecText(ent->currentOrigin));
        G_DropError("%s %s at %s in solid!\n", label, name, G_VecText(ent->currentOrigin));
    }
    RefTag_Add(ent->targetname, nullptr, ent->currentOrigin, ent->currentAngles, radius, REFTAG_FLAG_DRAWN);
    ent->classname = const_cast<char *>("navgoal");
}

} // namespace

void SP_waypoint(gentity *ent) { SpawnNodeWaypoint(ent, 12, false, "Waypoint"); }
void SP_waypoint_small(gentity *ent) { SpawnNodeWaypoint(ent, 2, true, "Waypoint_small"); }

void SP_waypoint_navgoal(gentity *ent) {
    float radius = 0;
    const bool given = G_SpawnKeyFloat("radius", "0", &radius);
    // A radius set in the map loses its fraction and gains the NAVGOAL_SPHERE bit, so "40.7" is
    // stored as 40 with that bit. An explicit 12 thus differs from the default 12, which is stored
    // without it.
    SpawnNavGoal(ent, 12, given ? int(radius) | NAVGOAL_SPHERE : 12, "Waypoint_navgoal");
}
void SP_waypoint_navgoal_8(gentity *ent) { SpawnNavGoal(ent, 8, 8, "Waypoint_navgoal_8"); }
void SP_waypoint_navgoal_4(gentity *ent) { SpawnNavGoal(ent, 4, 4, "Waypoint_navgoal_4"); }
void SP_waypoint_navgoal_2(gentity *ent) { SpawnNavGoal(ent, 2, 2, "Waypoint_navgoal_2"); }
void SP_waypoint_navgoal_1(gentity *ent) { SpawnNavGoal(ent, 1, 1, "Waypoint_navgoal_1"); }

// ---- the "nav" command

namespace {

// Pairs a word of "nav show" with the navDebug member it flips, so a new switch needs only a new
// row in the table below.
struct navSwitch_t {
    const char *name;
    byte navDebug_t::*flag;
};
const navSwitch_t navSwitches[] = {
    { "nodes", &navDebug_t::nodes },
    { "edges", &navDebug_t::edges },
    { "testpath", &navDebug_t::testpath },
    { "enemypath", &navDebug_t::enemypath },
    { "combatpoints", &navDebug_t::combatpoints },
    { "navgoals", &navDebug_t::navgoals },
    { "collision", &navDebug_t::collision },
};

void ShowSwitch(const char *what) {
    if (Q_stricmp(what, "all") == 0) {
        // Everything but the test path follows the opposite of the nodes switch.
        const byte on = !navDebug.nodes;
        // Mixed switches end up equal: with nodes on and edges off, "all" turns both off along
        // with the other four.
        navDebug.nodes = navDebug.edges = navDebug.enemypath = navDebug.combatpoints = navDebug.navgoals =
            navDebug.collision = on;
        return;
    }
    for (const navSwitch_t &s : navSwitches)
        if (Q_stricmp(what, s.name) == 0) {
            navDebug.*s.flag = !(navDebug.*s.flag);
            return;
        }
}

} // namespace

// The first argument selects the action, ignoring case. A missing or unknown one falls through to
// the help text, while an unknown word after "show" or "set" changes nothing and prints nothing.
void NAV_ConsoleCommand() {
    const char *cmd = gameImports.ArgValue(1);
    if (Q_stricmp(cmd, "show") == 0) {
        ShowSwitch(gameImports.ArgValue(2));
        return;
    }
    if (Q_stricmp(cmd, "set") == 0) {
        if (Q_stricmp(gameImports.ArgValue(2), "testgoal") == 0) {
            gentity *player = &gameEntities[0];
            // The search starts from the player's last known node and its neighbours. If no node
            // is found the goal becomes -1, which turns the test path off.
            navDebug.testGoal = NAV_GetNearestNode(player, player->navNode, NAV_NEAREST_CLEAR_PATH);
        }
        return;
    }
    if (Q_stricmp(cmd, "totals") == 0) {
        G_PrintToConsole("Navigation Totals:\n");
        G_PrintToConsole("------------------\n");
        G_PrintToConsole("Total Nodes:         %d\n", int(navGraph.size()));
        G_PrintToConsole("Total Combat Points: %d\n", level.numCombatPoints);
        return;
    }
    G_PrintToConsole("nav - valid commands\n---\n");
    G_PrintToConsole("show\n - nodes\n - edges\n - testpath\n - enemypath\n - combatpoints\n - navgoals\n---\n");
    G_PrintToConsole("set\n - testgoal\n---\n");
}

// ---- drawing

void NAV_DrawPath(int from, int to, bool withPoints) {
    vec3_t here, next;
    // These positions only prove that both indices are valid; the loop fetches its own for each
    // link.
    if (!NAV_GetNodePosition(from, here) || !NAV_GetNodePosition(to, next))
        return;
    int node = from;
    // The step limit ends a walk whose route tables lead in a circle. A path of up to 65 hops ends
    // quietly, while a longer one draws 66 links and then prints the warning.
    for (int step = 0; step < 66; step++) {
        if (node == to)
            return;
        const int hop = NAV_NextHop(node, to, -1);
        if (hop == -1) {
            G_PrintToConsole("No connection possible between node %d and %d\n", from, to);
            return;
        }
        NAV_GetNodePosition(node, here);
        NAV_GetNodePosition(hop, next);
        CG_DebugNavLink(here, next, 1);
        if (withPoints)
            CG_DebugNavPoint(next, 3);
        node = hop;
    }
    G_PrintToConsole("Potential Run-away path!\n");
}

void NAV_DrawDebug() {
    gentity *player = &gameEntities[0];
    if (!player->isUsed)
        return;
    const float *eye = player->currentOrigin;
    const int n = int(navGraph.size());

    if (navDebug.nodes)
        for (const navNode_t &node : navGraph)
            if (gameImports.InVisibleSet(eye, node.origin))
                CG_DebugNavPoint(node.origin, 0);

    if (navDebug.edges) {
        std::set<std::pair<int, int>> drawn;
        for (const navNode_t &node : navGraph)
            for (const navEdge_t &e : node.edges) {
                // A two-way link is stored at both of its nodes, so the pair is ordered to draw it
                // once: 3 to 7 and 7 to 3 both give the key (3, 7). The direction met first
                // decides the colour.
                const std::pair<int, int> key(std::min(node.id, e.node), std::max(node.id, e.node));
                if (!drawn.insert(key).second)
                    continue;
                const navNode_t &other = navGraph[e.node];
                // One end in the visible set is enough, so links that lead out of view are still
                // drawn.
                if (gameImports.InVisibleSet(eye, node.origin) || gameImports.InVisibleSet(eye, other.origin))
                    CG_DebugNavLink(node.origin, other.origin, (e.flags & NAV_EDGE_OBSTRUCTED) ? 2 : 0);
            }
    }

    // The goal is an index into the current graph, so it is checked against the node count before
    // use.
    if (navDebug.testpath && navDebug.testGoal >= 0 && navDebug.testGoal < n) {
        const int a = NAV_GetNearestNode(player, player->navNode, 0);
        // NAV_NextHop returns -1 for an invalid start, so a failed nearest-node search needs no
        // test of its own before this call.
        const int b = NAV_NextHop(a, navDebug.testGoal, -1);
        if (a != -1 && b != -1) {
            const int start = NAV_PickStartNode(player->currentOrigin, b, navDebug.testGoal);
            vec3_t point;
            NAV_GetNodePosition(start, point);
            CG_DebugNavPoint(point, 1);
            NAV_GetNodePosition(navDebug.testGoal, point);
            CG_DebugNavPoint(point, 2);
            NAV_DrawPath(start, navDebug.testGoal, false);
        }
    }

    if (navDebug.combatpoints)
        for (int i = 0; i < level.numCombatPoints && i < MAX_COMBAT_POINTS; i++)
            CG_DebugCombatPoint(level.combatPoints[i].origin);

    if (navDebug.navgoals)
        RefTag_DrawVisible();
}
