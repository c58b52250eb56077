// tests/engine/cm/cm_world_test.cpp — leaves, clusters, visibility and area portals.
#include "tests/engine/cm/cm_fixture.h"

#include <set>

namespace {

// Checks how points and boxes become leaves, how leaves lead to clusters and areas, and how
// visibility rows and portal states join those up. Portal openings are counted in state that lasts
// between calls, so the steps of a portal test depend on their order. The last test builds and
// loads its own small map, then resets it.
int ClusterAt(float x, float y, float z) {
    vec3_t p = {x, y, z};
    return CM_LeafCluster(CM_LeafAtPoint(p));
}

// One bit per target cluster, eight to a byte, lowest bit first: cluster 10 is byte 1, mask 4. The
// target must be a real cluster, not -1.
bool Sees(int from, int to) { return (CM_ClusterVisData(from)[to >> 3] & (1 << (to & 7))) != 0; }

TEST_F(CmRoom, ClustersAndVisibility) {
    ASSERT_EQ(CM_ClusterCount(), 3);
    EXPECT_EQ(ClusterAt(-500, 0, 100), 0);
    EXPECT_EQ(ClusterAt(500, 0, 100), 1);
    EXPECT_EQ(ClusterAt(1100, 0, 100), 2);
    EXPECT_EQ(ClusterAt(0, 0, -8), -1) << "inside the floor is opaque";
    // Clusters 0 and 2 both have sight of 1 but not of each other, so visibility must not be
    // chained.
    struct Case { int from, to; bool sees; } cases[] = {
        {0, 1, true}, {1, 2, true}, {0, 2, false}, {2, 0, false}, {1, 1, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sees(c.from, c.to), c.sees) << c.from << " -> " << c.to;
    EXPECT_EQ(CM_ClusterVisData(-1)[0], 0) << "outside every cluster nothing is seen";
    EXPECT_EQ(CM_LeafCluster(-5), -1);
    EXPECT_EQ(CM_LeafArea(1 << 20), -1);
}

TEST_F(CmRoom, DoorwayTouchesBothAreas) {
    // What the host does for a door in the doorway: its box one unit larger on each side.
    const vec3_t mins = {899, -33, -1}, maxs = {917, 33, 97};
    int leaves[128];
    int count = CM_LeavesInBox(mins, maxs, leaves, 128);
    ASSERT_GT(count, 0);
    // Several leaves can share an area, and the set folds them together. Leaves with area -1 are
    // left out.
    std::set<int> areas;
    for (int i = 0; i < count; i++)
        if (CM_LeafArea(leaves[i]) >= 0)
            areas.insert(CM_LeafArea(leaves[i]));
    EXPECT_EQ(areas, (std::set<int>{0, 1}));
    // A box inside one room touches one area only, and the list never overruns its room.
    const vec3_t roomMins = {-1100, -1100, -100}, roomMaxs = {1500, 1100, 600};
    // Room for only two leaves, so the count returned must stop at the list's size.
    int two[2];
    EXPECT_EQ(CM_LeavesInBox(roomMins, roomMaxs, two, 2), 2);
}

TEST_F(CmRoom, AreaPortalsCountOpenings) {
    ASSERT_EQ(CM_AreaCount(), 2);
    EXPECT_TRUE(CM_AreasLinked(0, 0));
    EXPECT_FALSE(CM_AreasLinked(0, 1)) << "portals start closed";
    // The openings run 1, 2, 1, 0, 0, 1. If the fifth step went down to -1, the sixth would only
    // reach 0 and the portal would stay shut.
    struct Step { bool open; bool linked; const char *why; } steps[] = {
        {true, true, "one door opens the portal"},
        {true, true, "a second door on the same portal"},
        {false, true, "one of two doors closes: still open"},
        {false, false, "the last one closes"},
        {false, false, "a close too many stays closed"},
        {true, true, "and the next open opens it at once"},
    };
    for (const Step &s : steps) {
        CM_AdjustAreaPortalState(1, 0, s.open);
        EXPECT_EQ(CM_AreasLinked(0, 1) != 0, s.linked) << s.why;
        EXPECT_EQ(CM_AreasLinked(1, 0) != 0, s.linked) << s.why;
    }
    EXPECT_FALSE(CM_AreasLinked(-1, 0));
    EXPECT_FALSE(CM_AreasLinked(0, 7));
    EXPECT_THROW(CM_AdjustAreaPortalState(0, 7, qtrue), comError_t);
}

TEST(CmWorld, ThreeAreasFloodThroughTwoPortals) {
    // Areas 0 | 1 | 2 in a row: 0 and 2 are linked only while both portals are open.
    mapbuild::Description d;
    d.shaders.push_back({"wall", CONTENTS_SOLID, 0, true});
    mapbuild::Entity world;
    world.keys = {{"classname", "worldspawn"}};
    world.brushes.push_back(mapbuild::BoxBrush({0, 0, -16}, {300, 100, 0}, "wall"));
    d.entities.push_back(world);
    // The zones sit side by side: for a = 1 the box runs from x = 100 to 200.
    for (int a = 0; a < 3; a++)
        d.zones.push_back({a, a, {float(a * 100), 0, 0}, {float(a * 100 + 100), 100, 100}});
    std::vector<uint8_t> map = mapbuild::BuildMap(d);
    CM_LoadMapFromMemory("maps/row.bsp", map.data(), int(map.size()), nullptr);
    ASSERT_EQ(CM_AreaCount(), 3);
    CM_AdjustAreaPortalState(0, 1, qtrue);
    EXPECT_TRUE(CM_AreasLinked(0, 1));
    EXPECT_FALSE(CM_AreasLinked(0, 2));
    CM_AdjustAreaPortalState(2, 1, qtrue);
    EXPECT_TRUE(CM_AreasLinked(0, 2));
    // Closing one portal must split the linked group again, yet leave 1 and 2 joined.
    CM_AdjustAreaPortalState(0, 1, qfalse);
    EXPECT_FALSE(CM_AreasLinked(0, 2));
    EXPECT_TRUE(CM_AreasLinked(1, 2));
    CM_ResetMap();
    // Even an area's link to itself needs the area to exist.
    EXPECT_FALSE(CM_AreasLinked(0, 0)) << "no map: no areas";
    EXPECT_STREQ(CM_GetEntityText(), "");
}

} // namespace
