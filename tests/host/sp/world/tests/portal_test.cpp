// Visibility, area portals, the level-start reset and the re-link after a load.
#include "tests/host/sp/world/tests/world_fixture.h"

#include <set>

namespace {

// Moves a door entity's portal state through the host and checks what visibility, the per-entity
// tables and the link list make of it. An entity reaches a portal through the two areas that
// linking stored for it, so each test places its door with Brush, which links it, before opening
// it. The open state is remembered per entity, and the portal itself belongs to the loaded map.
// That is why clearing the world tables and shutting the portal are separate calls here.
const vec3 cluster0 = {-400, 0, 40}, cluster1 = {-100, 0, 40}, cluster2 = {200, 0, 40};
const vec3 inWall = {8, 200, 40};

// A set hides which side was stored first. An entity in a single area gives that area and -1, so
// comparing with {0, 1} also proves that neither slot is empty.
std::set<int> AreasOf(int num) { return {entityAreas[num].area1, entityAreas[num].area2}; }

TEST_F(HostWorld, Visibility) {
    gentity *door = Brush(10, rooms::DOOR_MODEL, rooms::doorOrigin);
    // The rows run in order on one door, so each one starts from the portal state the previous row
    // left. Only the fourth row gives two different answers: its clusters may see each other, but
    // the shut portal separates their areas.
    struct Case { vec3 from, to; bool portalOpen; int seen, seenNoPortals; const char *why; } cases[] = {
        { cluster1, {-50, 50, 60}, false, 1, 1, "one cluster" },
        { cluster0, cluster1, false, 1, 1, "two clusters of one area" },
        { cluster0, cluster2, false, 0, 0, "clusters that cannot see each other" },
        { cluster1, cluster2, false, 0, 1, "seen, but the portal between the areas is shut" },
        { cluster1, cluster2, true, 1, 1, "and through it once it opens" },
        { cluster0, cluster2, true, 0, 0, "an open portal does not make hidden clusters seen" },
        { inWall, cluster1, false, 0, 0, "from inside a wall nothing is seen" },
        { cluster1, inWall, false, 0, 0, "nor is the inside of a wall" },
    };
    for (const Case &c : cases) {
        SP_SetAreaPortalState(door, c.portalOpen);
        EXPECT_EQ(SP_InVisibleSet(c.from.data(), c.to.data()), c.seen) << c.why;
        EXPECT_EQ(SP_InVisibleSetNoPortals(c.from.data(), c.to.data()), c.seenNoPortals) << c.why;
    }
}

TEST_F(HostWorld, PortalStateIsForwardedOncePerChange) {
    gentity *door = Brush(10, rooms::DOOR_MODEL, rooms::doorOrigin);
    gentity *twin = Brush(11, rooms::DOOR_MODEL, rooms::doorOrigin);
    gentity *block = Brush(12, rooms::BLOCK_MODEL, {-100, 0, 40});
    ASSERT_EQ(AreasOf(10), (std::set<int>{0, 1})) << "a door in the doorway touches both areas";
    EXPECT_EQ(entityAreas[12].area2, -1);
    // The order of the rows matters. Had the repeated opening been forwarded, the portal would
    // hold two openings and the following close would leave it open. The last four rows go from
    // one holder to two, back to one, then to none.
    struct Step { gentity *ent; qboolean open; bool linked; const char *why; } steps[] = {
        { block, qtrue, false, "an entity in one area never forwards" },
        { door, qtrue, true, "the door opens the portal" },
        { door, qtrue, true, "the same state again is not forwarded..." },
        { door, qfalse, false, "...so one close shuts it again" },
        { door, qfalse, false, "a close too many is not forwarded" },
        { door, qtrue, true, "two doors on one portal" },
        { twin, qtrue, true, "count once each" },
        { door, qfalse, true, "one closing leaves it open" },
        { twin, qfalse, false, "the last one shuts it" },
    };
    for (const Step &s : steps) {
        SP_SetAreaPortalState(s.ent, s.open);
        EXPECT_EQ(SP_AreasLinked(0, 1) != 0, s.linked) << s.why;
    }
    // An area is linked with itself whatever the portal does, while area 5 does not exist in this
    // map and gives false.
    EXPECT_EQ(SP_AreasLinked(1, 1), qtrue);
    EXPECT_EQ(SP_AreasLinked(0, 5), qfalse);
}

TEST_F(HostWorld, LevelStartClearsTheTables) {
    gentity *door = Brush(10, rooms::DOOR_MODEL, rooms::doorOrigin);
    SP_SetAreaPortalState(door, qtrue);
    // The portal is still open at this point: this call forgets which entity opened it but does
    // not shut it.
    SP_ClearWorld();
    EXPECT_EQ(g_numLinked, 0);
    EXPECT_EQ(portalStateCache[10], 0);
    EXPECT_EQ(entityClipHandles[10], 0);
    EXPECT_EQ(entityAreas[10].area1, -1);
    EXPECT_EQ(entityAreas[10].area2, -1);
    CM_AdjustAreaPortalState(0, 1, qfalse);   // the map too starts again with its portal shut
    SP_SetAreaPortalState(door, qtrue);
    EXPECT_FALSE(SP_AreasLinked(0, 1)) << "an entity not linked since the start has no areas";
}

TEST_F(HostWorld, RelinkAfterLoad) {
    // The level as the game built it before saving.
    Brush(0, rooms::BLOCK_MODEL, {-300, 100, 40});                   // entity 0 is never re-linked here
    gentity *door = Brush(2, rooms::DOOR_MODEL, rooms::doorOrigin);
    // The trigger contents make this box one of those re-linked below. The body in entity 4
    // differs in its contents and is left out.
    gentity *trigger = Box(3, {-100, 0, 40}, {-32, -32, -32}, {32, 32, 32}, CONTENTS_TRIGGER);
    gentity *body = Box(4, {-200, 0, 40}, {-16, -16, -16}, {16, 16, 16});
    gentity *freed = Brush(5, rooms::BLOCK_MODEL, {-300, -100, 40});
    freed->isUsed = 0;
    gentity *block = Brush(6, rooms::BLOCK_MODEL, {-100, 200, 40});
    door->contents = CONTENTS_SOLID;
    // The scan covers numbers below this count, so 7 is the smallest value that still includes the
    // block at number 6.
    exports->num_entities = 7;
    const vec3 savedMin = {door->absmin[0], door->absmin[1], door->absmin[2]};

    // The load: a fresh level start, the records read back, the game linking what it links itself.
    SP_ClearWorld();
    CM_AdjustAreaPortalState(0, 1, qfalse);
    // A box computed from this origin would shift by 492 units along x and lie in area 1 alone, so
    // both the box and the area checks below would notice.
    VectorSet(door->currentOrigin, 500, 0, 0);   // a record read back keeps its saved box
    SP_LinkIntoWorld(block);

    // The result counts the block too, although it was already listed; the list itself grows by
    // two, in entity number order.
    EXPECT_EQ(SP_RelinkAfterLoad(), 3);
    ASSERT_EQ(g_numLinked, 3);
    EXPECT_EQ(hostWorldList[0], block) << "already in the list: no second entry";
    EXPECT_EQ(hostWorldList[1], door);
    EXPECT_EQ(hostWorldList[2], trigger);
    EXPECT_EQ(door->linked, 1);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(door->absmin[i], savedMin[i]) << "box not recomputed, axis " << i;
    EXPECT_EQ(body->linked, 1) << "the flag as saved; the body waits for the game's own link";

    // A door read back from a save still reaches the map's portal.
    ASSERT_EQ(AreasOf(2), (std::set<int>{0, 1}));
    SP_SetAreaPortalState(door, qtrue);
    EXPECT_TRUE(SP_AreasLinked(0, 1));
    SP_SetAreaPortalState(door, qfalse);
    EXPECT_FALSE(SP_AreasLinked(0, 1));
}

} // namespace
