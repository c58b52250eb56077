// Waypoint and navgoal entities, the free space that gives a node its radius, and the "nav"
// command.
#include "tests/npc/nav_fixture.h"
#include "game/g_reftags.h"

namespace {

// Starts small levels from entity text and checks what the waypoint and navgoal spawns leave
// behind: nodes in navGraph, radius tags, or an error that stops the level. Walls have to stand
// before StartLevel, because the spawns measure free space against them. The command tests put
// their words in host.args, call NAV_ConsoleCommand and then read navDebug or the prints. navDebug
// is a global that outlives a level, so a test that changes its switches puts them back.
TEST_F(NavTest, ANodesRadiusIsItsShortestFreeDistance) {
    // Walls at x -1024 and 1024: a waypoint 20.5 units from the east wall has 8 units of free space
    // beside its 12-unit box; one in the middle of a room wider than 2 x 1036 has the full 1024.
    map = FakeGameWorld::FlatRoom(2048);
    // The wall's near face is at x 1024, so the box of "near" ends at 1003.5 + 12 = 1015.5 and has
    // 8.5 units left; the node is expected to report 8.
    Wall({ 1024, -2048, 0 }, { 1040, 2048, 400 });
    // Nodes are numbered in the order of the entity text, which is why the checks below can use 0,
    // 1 and 2.
    StartLevel(Waypoint("open", -600, 0) + Waypoint("near", 1003.5f, 0) + Waypoint("small", 0, 500, "", "waypoint_small"));
    ASSERT_EQ(navGraph.size(), 3u);
    EXPECT_EQ(navGraph[0].radius, 1024);
    EXPECT_EQ(navGraph[1].radius, 8);
    EXPECT_EQ(navGraph[2].radius, 2) << "a small waypoint is 2 whatever the room";
}

TEST_F(NavTest, AWaypointInSolidStopsTheLevelNamingItself) {
    Wall({ -64, -64, 0 }, { 64, 64, 128 });
    const std::string error = ErrorOf([&] { StartLevel(Waypoint("inside", 0, 0, "", "waypoint", 60)); });
    EXPECT_EQ(error, "Waypoint inside at (0 0 60) in solid!\n");
    EXPECT_EQ(Prints("^1ERROR: Waypoint inside at (0 0 60) in solid!"), 1);
    // The block still stands, so the second start fails as well; the message now opens with the
    // other classname, its first letter made upper case.
    const std::string small = ErrorOf([&] { StartLevel(Waypoint("tiny", 0, 0, "", "waypoint_small", 60)); });
    EXPECT_EQ(small, "Waypoint_small tiny at (0 0 60) in solid!\n");
}

TEST_F(NavTest, AWaypointUnderALowCeilingTakesTheLowerBox) {
    // The ceiling at 44 cuts the full box (top at 24 + 32) but not the lower one (24 + 16).
    Wall({ -64, -64, 44 }, { 64, 64, 60 });
    StartLevel(Waypoint("low", 0, 0));
    ASSERT_EQ(navGraph.size(), 1u);
    // The node is still made and keeps its height within a unit, so the low ceiling neither stops
    // the level nor moves the waypoint away.
    EXPECT_NEAR(navGraph[0].origin[2], 24, 1);
}

TEST_F(NavTest, NavgoalsBecomeTagsWithBoxOrSphereRadius) {
    StartLevel("{ \"classname\" \"waypoint_navgoal\" \"targetname\" \"box\" \"origin\" \"100 0 24\" }\n"
               "{ \"classname\" \"waypoint_navgoal\" \"targetname\" \"ball\" \"origin\" \"200 0 24\" \"radius\" \"40\" }\n"
               "{ \"classname\" \"waypoint_navgoal_4\" \"targetname\" \"four\" \"origin\" \"300 0 24\" }\n");
    EXPECT_EQ(RefTag_GetRadius(nullptr, "box"), 12);
    // Radius and sphere flag share one int, so whoever wants the bare distance has to mask the
    // flag off first.
    EXPECT_EQ(RefTag_GetRadius(nullptr, "ball"), 40 | NAVGOAL_SPHERE);
    EXPECT_EQ(RefTag_GetRadius(nullptr, "four"), 4);
    EXPECT_EQ(CountClass("navgoal"), 3);
    EXPECT_TRUE(navGraph.empty()) << "navgoals are no nodes";
}

TEST_F(NavTest, ShowAllTwiceRestoresEverySwitchButTheTestPath) {
    StartLevel("");
    // The switches start unequal on purpose: flipping each one and giving all of them one value
    // would then end differently.
    navDebug = { 0, 1, 1, 0, 0, 0, 0, -1 };
    const navDebug_t before = navDebug;
    host.args = { "nav", "show", "all" };
    NAV_ConsoleCommand();
    EXPECT_EQ(navDebug.nodes, 1);
    EXPECT_EQ(navDebug.edges, 1) << "set to the opposite of nodes, not toggled";
    EXPECT_EQ(navDebug.collision, 1);
    EXPECT_EQ(navDebug.testpath, 1) << "left alone";
    NAV_ConsoleCommand();
    EXPECT_EQ(navDebug.nodes, before.nodes);
    // Edges follows nodes here, so it ends at 0 whatever it held before the first call.
    EXPECT_EQ(navDebug.edges, 0);
    EXPECT_EQ(navDebug.enemypath, before.enemypath);
    EXPECT_EQ(navDebug.testpath, before.testpath);
    host.args = { "nav", "SHOW", "Edges" };
    NAV_ConsoleCommand();
    EXPECT_EQ(navDebug.edges, 1) << "sub-commands ignore case";
    host.args = { "nav", "show", "everything" };
    NAV_ConsoleCommand();
    EXPECT_EQ(navDebug.edges, 1);
    navDebug = { 0, 0, 0, 0, 0, 0, 0, -1 };
}

TEST_F(NavTest, TotalsAndTheCommandList) {
    StartLevel(Waypoint("a", 0, 0) + Waypoint("b", 100, 0));
    // The whole output is compared below, so the prints of the level start must go first.
    host.prints.clear();
    host.args = { "nav", "totals" };
    NAV_ConsoleCommand();
    EXPECT_EQ(host.AllPrints(), "Navigation Totals:\n------------------\nTotal Nodes:         2\nTotal Combat Points: 0\n");
    host.prints.clear();
    host.args = { "nav" };
    NAV_ConsoleCommand();
    EXPECT_EQ(Prints("nav - valid commands"), 1);
    EXPECT_EQ(Prints(" - testgoal"), 1);
}

TEST_F(NavTest, SetTestgoalTakesThePlayersNearestNode) {
    StartLevel(Waypoint("a", -300, 0) + Waypoint("b", 40, 0) +
               "{ \"classname\" \"info_player_start\" \"origin\" \"0 0 24\" }\n");
    ge->ClientConnect(0, qtrue, eNEW);
    usercmd cmd{};
    ge->ClientEnter(0, &cmd, eNEW);
    // At the origin the player is 40 units from "b" and 300 from "a", so the goal must be node 1,
    // the second in the text.
    Place(&gameEntities[0], 0, 0);
    host.args = { "nav", "set", "testgoal" };
    NAV_ConsoleCommand();
    EXPECT_EQ(navDebug.testGoal, 1);
    NAV_FreeGraph();
    EXPECT_EQ(navDebug.testGoal, -1) << "a test goal does not outlive its graph";
}

} // namespace
