// Traces: the world first, then every linked entity that may be hit; the nearest hit wins.
#include "tests/host/sp/world/tests/world_fixture.h"

namespace {

// Sends moves through the map and checks which obstacle is reported and where the move ends. The
// world is traced first, and a start inside it settles the result. Otherwise the linked entities
// are tried in list order, and one replaces the result so far only when its hit is nearer.
// Entities related to the pass entity or outside the mask are skipped. Since list order decides
// ties, the tests clear the world and link again for each arrangement.
const vec3 cube16[2] = {{-16, -16, -16}, {16, 16, 16}};

TEST_F(HostWorld, WorldDecidesFirst) {
    // Its box spans z -24 to 8 while the floor's top is at 0. A start at z -8 is therefore inside
    // both, and a fall from above meets the entity 8 units before the floor.
    Box(2, {-100, 0, -8}, cube16[0], cube16[1]);   // reaches into the floor and above it
    traceResult_t inFloor = Trace({-100, 0, -8}, {-60, 0, -8});
    EXPECT_EQ(inFloor.fraction, 0.0f);
    EXPECT_EQ(inFloor.entityNum, ENTITYNUM_WORLD) << "stuck in the world: no entity is looked at";

    traceResult_t free = Trace({-400, 100, 40}, {-300, 150, 60});
    EXPECT_EQ(free.fraction, 1.0f);
    EXPECT_EQ(free.entityNum, ENTITYNUM_NONE);
    // A move that hits nothing ends exactly at its requested end.
    EXPECT_EQ(free.endpos[1], 150.0f);

    // The path at x -300 passes well clear of entity 2, leaving the floor as the only obstacle.
    traceResult_t ontoFloor = Trace({-300, 0, 40}, {-300, 0, -40});
    EXPECT_LT(ontoFloor.fraction, 1.0f);
    EXPECT_EQ(ontoFloor.entityNum, ENTITYNUM_WORLD);

    traceResult_t beforeFloor = Trace({-100, 0, 100}, {-100, 0, -40});
    EXPECT_EQ(beforeFloor.entityNum, 2) << "the entity's top is nearer than the floor";
    EXPECT_NEAR(beforeFloor.endpos[2], 8, 0.2f);
    EXPECT_EQ(beforeFloor.plane.normal[2], 1.0f);
}

TEST_F(HostWorld, SkipRules) {
    struct Case {
        const char *why;
        // The change is made after both boxes are linked, so these rows rely on the trace reading
        // owner, contents and bmodel from the record at the time of the move.
        void (*arrange)(std::vector<gentity> &ents);   // shooter is entity 1, target entity 2
        int pass;
        int expected;
    } cases[] = {
        { "nothing relates them: the target is hit", [](std::vector<gentity> &) {}, 1, 2 },
        { "the pass entity itself", [](std::vector<gentity> &) {}, 2, ENTITYNUM_NONE },
        { "owned by the pass entity", [](std::vector<gentity> &e) { e[2].owner = &e[1]; }, 1, ENTITYNUM_NONE },
        { "the pass entity's owner", [](std::vector<gentity> &e) { e[1].owner = &e[2]; }, 1, ENTITYNUM_NONE },
        { "the same owner", [](std::vector<gentity> &e) { e[1].owner = e[2].owner = &e[9]; }, 1, ENTITYNUM_NONE },
        { "a pass number outside the entities names no pass entity",
          [](std::vector<gentity> &e) { e[2].owner = &e[1]; }, 5000, 2 },
        { "contents outside the mask", [](std::vector<gentity> &e) { e[2].contents = CONTENTS_TRIGGER; }, 1,
          ENTITYNUM_NONE },
        { "a brush without a model", [](std::vector<gentity> &e) { e[2].bmodel = 1; }, 1, ENTITYNUM_NONE },
        { "a brush without a model index takes its clip handle",
          [](std::vector<gentity> &e) { e[2].bmodel = 1; entityClipHandles[2] = CM_InlineModel(rooms::BLOCK_MODEL); },
          1, 2 },
    };
    for (const Case &c : cases) {
        // The list is emptied before the records are wiped, so it holds no entries for blank
        // records. Clearing also resets the clip handle that a row may have set, and the wipe
        // drops owners and contents from the row before.
        SP_ClearWorld();
        ents.assign(MAX_GENTITIES, gentity{});
        exports->gentityBase = ents.data();
        // The shooter's box ends at x -384, behind the start at -300, so it cannot be the one hit,
        // even in the row where it is not the pass entity.
        Box(1, {-400, 0, 40}, cube16[0], cube16[1]);
        Box(2, {-100, 0, 40}, cube16[0], cube16[1]);
        c.arrange(ents);
        EXPECT_EQ(Trace({-300, 0, 40}, {-20, 0, 40}, c.pass).entityNum, c.expected) << c.why;
    }

    SP_ClearWorld();
    // It stands where the target stood and its contents match the mask; only its place outside the
    // entity array keeps it from being hit.
    gentity outside{};   // a record of no entity number is never hit
    outside.contents = CONTENTS_BODY;
    VectorCopy(cube16[0], outside.mins);
    VectorCopy(cube16[1], outside.maxs);
    VectorSet(outside.currentOrigin, -100, 0, 40);
    SP_LinkIntoWorld(&outside);
    EXPECT_EQ(Trace({-300, 0, 40}, {-20, 0, 40}).entityNum, ENTITYNUM_NONE);
}

TEST_F(HostWorld, BoxTraceUsesItsSize) {
    Box(2, {-100, 0, 40}, cube16[0], cube16[1]);
    const vec3_t mins = {-8, -8, -8}, maxs = {8, 8, 8};
    // The entity's side is at y 16. The line at y 20 misses it by 4 units, but a box reaching 8 to
    // each side comes down to y 12 and overlaps it.
    EXPECT_EQ(Trace({-300, 20, 40}, {-20, 20, 40}).entityNum, ENTITYNUM_NONE) << "a point passes beside it";
    EXPECT_EQ(Trace({-300, 20, 40}, {-20, 20, 40}, ENTITYNUM_NONE, CONTENTS_SOLID | CONTENTS_BODY, mins, maxs).entityNum,
              2)
        << "a box of that width does not";
}

TEST_F(HostWorld, TieOrder) {
    // In the last row the list 3, 4, 5 becomes 5, 4 once entry 3 is removed, so the tie goes to 5.
    struct Case { std::vector<int> link; int unlink; int winner; const char *why; } cases[] = {
        { {3, 4}, -1, 3, "equal hits: the earlier list entry stays" },
        { {4, 3}, -1, 4, "link order, not entity number" },
        { {3, 4, 5}, 3, 5, "an unlink moves the last entry forward, and with it the winner" },
    };
    for (const Case &c : cases) {
        SP_ClearWorld();
        for (int num : c.link)
            Box(num, {-100, 0, 40}, cube16[0], cube16[1]);
        if (c.unlink >= 0)
            SP_UnlinkFromWorld(&ents[c.unlink]);
        EXPECT_EQ(Trace({-300, 0, 40}, {-20, 0, 40}).entityNum, c.winner) << c.why;
    }
    // An entity whose top is flush with the floor ties with the world, and the world keeps it.
    SP_ClearWorld();
    // The maximum z is 0 at origin z 0, which puts its top level with the floor.
    Box(6, {-100, 0, 0}, {-16, -16, -16}, {16, 16, 0});
    traceResult_t world = Trace({-100, 0, 100}, {-100, 0, -100});
    EXPECT_EQ(world.entityNum, ENTITYNUM_WORLD);
}

// Entity 3 covers x -316 to -284, and entity 2 is met at x -116. The final trace from -305 to -295
// never leaves entity 3, so it is solid all the way and makes no progress.
TEST_F(HostWorld, StartSolidGathersOverEveryEntity) {
    // The move starts inside entity 3 and leaves it, then hits entity 2; either list order.
    for (bool startFirst : {false, true}) {
        SP_ClearWorld();
        if (startFirst)
            Box(3, {-300, 0, 40}, cube16[0], cube16[1]);
        Box(2, {-100, 0, 40}, cube16[0], cube16[1]);
        if (!startFirst)
            Box(3, {-300, 0, 40}, cube16[0], cube16[1]);
        traceResult_t leaving = Trace({-300, 0, 40}, {-20, 0, 40});
        EXPECT_EQ(leaving.entityNum, 2) << startFirst;
        EXPECT_TRUE(leaving.startsolid) << "the start in entity 3 is kept though entity 2 was hit; " << startFirst;
        EXPECT_FALSE(leaving.allsolid) << startFirst;
    }
    traceResult_t inside = Trace({-305, 0, 40}, {-295, 0, 40});
    EXPECT_EQ(inside.entityNum, 3);
    EXPECT_TRUE(inside.allsolid);
    EXPECT_EQ(inside.fraction, 0.0f);
}

TEST_F(HostWorld, TurnedBrushIsTracedTurned) {
    // The block turned 45 degrees reaches 16 * sqrt(2) along x instead of 16.
    Brush(4, rooms::BLOCK_MODEL, {-100, 0, 40}, {0, 45, 0});
    // The mask of -1 has every bit set, so the contents the brush carries cannot exclude it. An
    // unturned block would stop the move at x -116, far outside the tolerance.
    traceResult_t tr = Trace({-200, 0, 40}, {-100, 0, 40}, ENTITYNUM_NONE, -1);
    EXPECT_EQ(tr.entityNum, 4);
    EXPECT_NEAR(tr.endpos[0], -100 - 22.63f, 0.2f);
}

} // namespace
