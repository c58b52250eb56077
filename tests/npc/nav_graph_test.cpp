// The graph the waypoints make, the route tables and the questions they answer.
#include "tests/npc/nav_fixture.h"

namespace {

TEST_F(NavTest, WaypointTargetsBecomeLinksBothWaysAndTheWaypointsGo) {
    // Nodes are numbered in the order of the waypoints in the string, so a, b and c are 0, 1 and
    // 2. The target2 of c names nothing and must add no link, which is why node 2 ends with the
    // single edge back to b.
    StartLevel(Waypoint("a", -300, 0, "\"target\" \"b\"") + Waypoint("b", 0, 0, "\"target\" \"c\"") +
               Waypoint("c", 300, 0, "\"target2\" \"nowhere\""));
    ASSERT_EQ(navGraph.size(), 3u);
    EXPECT_EQ(CountClass("waypoint"), 0) << "every waypoint entity is freed once the graph is built";
    EXPECT_EQ(NAV_GetNodeEdgeCount(0), 1);
    EXPECT_EQ(NAV_GetNodeEdgeCount(1), 2);
    EXPECT_EQ(NAV_GetNodeEdgeCount(2), 1);
    // EdgeTo gives -1 when there is no such edge, so these checks must hold before its result is
    // used as an index below.
    ASSERT_GE(EdgeTo(0, 1), 0);
    ASSERT_GE(EdgeTo(1, 0), 0);
    ASSERT_GE(EdgeTo(1, 2), 0);
    ASSERT_GE(EdgeTo(2, 1), 0);
    // The cost is the distance between the nodes, from x -300 to x 0.
    EXPECT_EQ(navGraph[0].edges[EdgeTo(0, 1)].cost, 300);
    EXPECT_EQ(navGraph[0].edges[EdgeTo(0, 1)].flags, 0);
    EXPECT_EQ(Prints("Navigation: 3 nodes, 4 links"), 1);
    EXPECT_EQ(NAV_NextHop(0, 2, -1), 1);
    EXPECT_EQ(NAV_NextHop(2, 0, -1), 1);
}

TEST_F(NavTest, AOneWayWaypointLinksOnlyForward) {
    StartLevel(Waypoint("a", -100, 0, "\"target\" \"b\" \"spawnflags\" \"1\"") + Waypoint("b", 100, 0));
    ASSERT_EQ(navGraph.size(), 2u);
    EXPECT_GE(EdgeTo(0, 1), 0);
    EXPECT_EQ(NAV_GetNodeEdgeCount(1), 0);
    EXPECT_EQ(NAV_NextHop(0, 1, -1), 1);
    // Routes follow the direction of the edges: node 1 has none going out, so it reaches nothing
    // although node 0 links to it.
    EXPECT_EQ(NAV_NextHop(1, 0, -1), -1) << "no way back";
}

TEST_F(NavTest, ATargetThatIsNoWaypointMakesNoLink) {
    // The light's health is no node number; linking to it would name a node that does not exist.
    StartLevel(Waypoint("a", -100, 0, "\"target\" \"lamp\"") +
               "{ \"classname\" \"info_null\" \"targetname\" \"lamp\" \"health\" \"40\" \"origin\" \"0 0 40\" }\n");
    ASSERT_EQ(navGraph.size(), 1u);
    EXPECT_EQ(NAV_GetNodeEdgeCount(0), 0);
}

TEST_F(NavTest, ObstructedLinksStayInTheGraphMarked) {
    // A kerb lower than the link's box passes under it; a wall cuts it.
    Wall({ -8, -100, 0 }, { 8, 100, 36 });
    Wall({ 392, -100, 0 }, { 408, 100, 300 });
    StartLevel(Waypoint("a", -200, 0, "\"target\" \"b\"") + Waypoint("b", 200, 0, "\"target\" \"c\"") +
               Waypoint("c", 600, 0));
    ASSERT_EQ(navGraph.size(), 3u);
    EXPECT_EQ(navGraph[0].edges[EdgeTo(0, 1)].flags, 0) << "over the kerb";
    EXPECT_EQ(navGraph[1].edges[EdgeTo(1, 2)].flags, NAV_EDGE_OBSTRUCTED) << "through the wall";
    EXPECT_EQ(navGraph[2].edges[EdgeTo(2, 1)].flags, NAV_EDGE_OBSTRUCTED);
    // The mark does not take the link out of the route tables, so a route through it is still
    // given, and whoever walks it has to look at the edge's flags.
    EXPECT_EQ(NAV_NextHop(0, 2, -1), 1) << "an obstructed link still routes";
}

// s - a - t is shorter in links toward a, but s - b - t is cheaper: 100 + 424 against 200 + 300.
class RouteTest : public NavTest {
protected:
    // The values are node indexes and must keep the order in which SetUp adds the nodes. X is
    // never connected, so it stands for a node without a route.
    enum { S, A, B, T, X };
    void SetUp() override {
        StartLevel("");
        const vec3_t s = { 0, 0, 24 }, a = { 0, 100, 24 }, b = { 0, -200, 24 }, t = { 300, -200, 24 },
                     x = { -500, 0, 24 };
        for (const float *p : { s, a, b, t, x })
            NAV_AddNode(p, 0, 20);
        NAV_ConnectNodes(S, A, 0);
        NAV_ConnectNodes(S, B, 0);
        NAV_ConnectNodes(A, T, 0);
        NAV_ConnectNodes(B, T, 0);
        // The tables are computed from the edges, so this comes after the last connection; next
        // hops are answered from them.
        NAV_BuildRouteTables();
    }
};

TEST_F(RouteTest, TablesRankNodesInCheapestFirstOrder) {
    // A table is indexed by node and holds that node's place in order of cost, with -1 for no
    // route. From T the costs are 0 for T, 300 for B, 424 for A and 500 for S by way of B, against
    // 524 by way of A. That ranks S, A, B, T as 3, 2, 1, 0.
    EXPECT_EQ(navGraph[T].routes, (std::vector<int>{ 3, 2, 1, 0, -1 }));
    EXPECT_EQ(navGraph[S].routes, (std::vector<int>{ 0, 1, 2, 3, -1 }));
    EXPECT_EQ(navGraph[X].routes, (std::vector<int>{ -1, -1, -1, -1, 0 }));
}

// The answers follow from the ranks in T's table, where B has 1 and A has 2. From S the lower rank
// wins, so the hop is B. Rejecting B allows only ranks above 1, which leaves A; rejecting A allows
// only ranks above 2, and B's 1 is not among them. A reject of -1 rejects nothing.
TEST_F(RouteTest, NextHopAnswers) {
    struct Case {
        int from, to, reject, hop;
        const char *why;
    } cases[] = {
        { S, T, -1, B, "the neighbour ranked nearest the goal" },
        { B, T, -1, T, "a neighbour that is the goal at once, though its rank is 0" },
        { S, S, A, S, "a node is its own next hop" },
        { S, T, B, A, "rejecting b leaves the neighbours ranked beyond it" },
        { S, T, A, -1, "rejecting a leaves none ranked beyond it" },
        { S, T, X, B, "a rejected node that is no neighbour changes nothing" },
        { S, X, -1, -1, "no route to an unconnected node" },
        { X, S, -1, -1, "nor from one" },
        { -1, S, -1, -1, "a bad from" },
        { S, 5, -1, -1, "a bad to" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(NAV_NextHop(c.from, c.to, c.reject), c.hop) << c.why;
}

TEST_F(RouteTest, NodeQueriesRefuseBadIndexes) {
    // Filled with values that are no node's position, so a write by a refused query would show.
    vec3_t out = { 1, 2, 3 };
    EXPECT_EQ(NAV_GetNodePosition(5, out), 0);
    EXPECT_EQ(NAV_GetNodePosition(-1, out), 0);
    EXPECT_EQ(out[0], 1) << "out is left alone";
    EXPECT_EQ(NAV_GetNodePosition(T, out), 1);
    EXPECT_EQ(out[0], 300);
    // A bad index gives -1 and not 0, which is the count of a node without edges.
    EXPECT_EQ(NAV_GetNodeEdgeCount(5), -1);
    EXPECT_EQ(NAV_GetNodeEdgeCount(S), 2);
}

TEST_F(NavTest, NearestNodeNeedsAClearPathUnlessInsideTheNodesRadius) {
    // Node 0 is nearer but behind a wall; node 1 is in the open.
    Wall({ 40, -200, 0 }, { 56, 200, 300 });
    StartLevel("");
    const vec3_t behind = { 100, 0, 24 }, open = { -160, 0, 24 };
    NAV_AddNode(behind, 0, 10);
    NAV_AddNode(open, 0, 10);
    NAV_BuildRouteTables();
    gentity *body = Body(0, 0, false);
    EXPECT_EQ(NAV_GetNearestNode(body, -1, 0), 0) << "without checks the nearest";
    EXPECT_EQ(NAV_GetNearestNode(body, -1, NAV_NEAREST_CLEAR_PATH), 1) << "the wall hides node 0";
    EXPECT_EQ(NAV_NearestNodeForEntity(body), 1);
    // From here the wall no longer matters, as both nodes lie on the same line beyond open floor
    // or farther off; node 0 at x 100 is 600 units away, so distance alone rules it out.
    Place(body, 700, 0);
    EXPECT_EQ(NAV_GetNearestNode(body, -1, NAV_NEAREST_CLEAR_PATH), -1) << "nothing within 512 units";
}

TEST_F(NavTest, NearestNodeLooksAtTheHintAndItsNeighboursFirst) {
    StartLevel("");
    // The body stands at x 0, so c is nearest at 10 units, b next at 40 and a farthest at 300.
    // With a as the hint only a and its neighbour b are compared, and b wins over the nearer c.
    const vec3_t a = { -300, 0, 24 }, b = { -40, 0, 24 }, c = { 10, 0, 24 };
    NAV_AddNode(a, 0, 10);
    NAV_AddNode(b, 0, 10);
    NAV_AddNode(c, 0, 10);
    NAV_ConnectNodes(0, 1, 0);
    NAV_BuildRouteTables();
    gentity *body = Body(0, 0, false);
    EXPECT_EQ(NAV_GetNearestNode(body, 0, NAV_NEAREST_CLEAR_PATH), 1)
        << "the hint's neighbour is nearer than the hint; node 2, no neighbour, is not looked at";
    EXPECT_EQ(NAV_GetNearestNode(body, -1, NAV_NEAREST_CLEAR_PATH), 2);
    // Node 99 does not exist, so the whole graph is searched, as with -1.
    EXPECT_EQ(NAV_GetNearestNode(body, 99, NAV_NEAREST_CLEAR_PATH), 2) << "a bad hint gives no result of its own";
}

TEST_F(NavTest, NearestNodeKeepsTheSixteenNearest) {
    // 20 nodes behind a wall, so none has a clear path; a node still counts when the body stands
    // within its radius, but only the 16 nearest are candidates.
    Wall({ 18, -200, 0 }, { 22, 200, 300 });
    StartLevel("");
    for (int i = 0; i < 20; i++) {
        const vec3_t p = { float(30 + i * 20), 0, 24 };
        // Node i stands at x 30 + 20 * i, so node 15 is 330 units off and node 16 is 350. Both are
        // given a radius of 400, which holds the body at x 0; the others cannot hold it.
        NAV_AddNode(p, 0, i == 16 || i == 15 ? 400 : 1);
    }
    NAV_BuildRouteTables();
    gentity *body = Body(0, 0, false);
    EXPECT_EQ(NAV_GetNearestNode(body, -1, NAV_NEAREST_CLEAR_PATH), 15) << "the 16th nearest holds the body";
    navGraph[15].radius = 1;
    // Node 16 still holds the body and is within 512 units, so only its place behind sixteen
    // nearer nodes keeps it out.
    EXPECT_EQ(NAV_GetNearestNode(body, -1, NAV_NEAREST_CLEAR_PATH), -1) << "the 17th nearest is no candidate";
}

} // namespace
