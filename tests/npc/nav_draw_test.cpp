// What the "nav" switches draw: the graph's nodes, each link once in the colour of its state, and
// a path from node to node.
#include "tests/npc/nav_fixture.h"

#include <string>
#include <vector>

namespace {

// A point fills only from and leaves to at zero, so to means something only when link is set.
struct drawn_t {
    bool link;
    int kind;
    float from[3], to[3];
};
std::vector<drawn_t> drawn;

} // namespace

extern "C" void __real__Z16CG_DebugNavPointPKfi(const vec3_t point, int kind);
// The names follow the linker's --wrap option: calls to the mangled function land here, and the
// __real_ name reaches the wrapped one. The mangled text encodes the parameter types, so a changed
// signature needs new names here.
extern "C" void __wrap__Z16CG_DebugNavPointPKfi(const vec3_t point, int kind) {
    drawn.push_back({ false, kind, { point[0], point[1], point[2] }, {} });
    __real__Z16CG_DebugNavPointPKfi(point, kind);
}
extern "C" void __real__Z15CG_DebugNavLinkPKfS0_i(const vec3_t from, const vec3_t to, int kind);
extern "C" void __wrap__Z15CG_DebugNavLinkPKfS0_i(const vec3_t from, const vec3_t to, int kind) {
    drawn.push_back({ true, kind, { from[0], from[1], from[2] }, { to[0], to[1], to[2] } });
    __real__Z15CG_DebugNavLinkPKfS0_i(from, to, kind);
}

namespace {

class NavDrawTest : public NavTest {
protected:
    void SetUp() override {
        drawn.clear();
        navDebug = { 0, 0, 0, 0, 0, 0, 0, -1 };
        // b - c runs through a wall.
        Wall({ 392, -100, 0 }, { 408, 100, 300 });
        // The wall must be in the map before this call, which builds the world from it. The nodes
        // get the indexes 0, 1 and 2 in the order of the waypoints.
        StartLevel(Waypoint("a", -200, 0, "\"target\" \"b\"") + Waypoint("b", 200, 0, "\"target\" \"c\"") +
                   Waypoint("c", 600, 0) + "{ \"classname\" \"info_player_start\" \"origin\" \"0 0 24\" }\n");
        ge->ClientConnect(0, qtrue, eNEW);
        usercmd cmd{};
        ge->ClientEnter(0, &cmd, eNEW);
        // Drops whatever the level start and the client's entry drew, so a test counts only its
        // own calls.
        drawn.clear();
    }
    void TearDown() override {
        navDebug = { 0, 0, 0, 0, 0, 0, 0, -1 };
        NavTest::TearDown();
    }
    int Count(bool link, int kind) const {
        int n = 0;
        for (const drawn_t &d : drawn)
            n += d.link == link && d.kind == kind;
        return n;
    }
};

TEST_F(NavDrawTest, NothingIsDrawnUntilASwitchIsOn) {
    NAV_DrawDebug();
    EXPECT_TRUE(drawn.empty());
}

TEST_F(NavDrawTest, NodesAndEachLinkOnceInTheColourOfItsState) {
    navDebug.nodes = navDebug.edges = 1;
    NAV_DrawDebug();
    EXPECT_EQ(Count(false, 0), 3) << "every node in view";
    EXPECT_EQ(Count(true, 0), 1) << "a - b, clear, once though it is two edges";
    EXPECT_EQ(Count(true, 2), 1) << "b - c, obstructed";
    // Three points and two links; the total catches a draw of a kind no Count above asks for.
    EXPECT_EQ(drawn.size(), 5u);
}

TEST_F(NavDrawTest, APathIsDrawnHopByHop) {
    NAV_DrawPath(0, 2, true);
    // Two hops, 0 to 1 and 1 to 2, give four records. The test stops here if they are missing,
    // before drawn[3] is indexed.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_TRUE(drawn[0].link);
    EXPECT_EQ(drawn[0].kind, 1);
    EXPECT_NEAR(drawn[0].to[0], 200, 0.5f);
    EXPECT_FALSE(drawn[1].link);
    EXPECT_EQ(drawn[1].kind, 3);
    EXPECT_NEAR(drawn[3].from[0], 600, 0.5f);
    drawn.clear();
    NAV_DrawPath(0, 7, true);
    EXPECT_TRUE(drawn.empty()) << "a bad index draws nothing";
}

TEST_F(NavDrawTest, APathWithoutConnectionSaysSo) {
    const vec3_t far = { 0, 800, 24 };
    NAV_AddNode(far, 0, 10);
    // The new node has index 3 and no links; the tables are built again so that they cover it.
    NAV_BuildRouteTables();
    NAV_DrawPath(0, 3, false);
    EXPECT_EQ(Prints("No connection possible between node 0 and 3"), 1);
}

TEST_F(NavDrawTest, TheTestPathRunsFromThePlayersNodeToTheTestGoal) {
    navDebug.testpath = 1;
    navDebug.testGoal = 2;
    NAV_DrawDebug();
    EXPECT_EQ(Count(false, 1), 1) << "the node to head for";
    EXPECT_EQ(Count(false, 2), 1) << "the test goal";
    EXPECT_GE(Count(true, 1), 1) << "the path's links";
}

} // namespace
