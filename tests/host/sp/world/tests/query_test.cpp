// Box queries, the box test and contents.
#include "tests/host/sp/world/tests/world_fixture.h"

namespace {

// Asks the host three questions about linked entities: whose absolute box meets a query box,
// whether one entity's real shape meets it, and what contents a point lies in. The first works on
// the absolute box, which is one unit larger than the entity on each side. The second also tests
// the clip model, turned with the entity. Each test links its entities first and then runs a table
// of queries that leave them unchanged.
const vec3 cube16[2] = {{-16, -16, -16}, {16, 16, 16}};

TEST_F(HostWorld, EntitiesTouchingBox) {
    gentity *a = Box(1, {-100, 0, 40}, cube16[0], cube16[1]);   // absolute box x -117 .. -83
    gentity *b = Box(2, {-200, 0, 40}, cube16[0], cube16[1]);
    gentity *c = Box(3, {-150, 0, 40}, cube16[0], cube16[1]);
    // With the margin the boxes span x -117 to -83, -217 to -183 and -167 to -133. They are found
    // in the order they were linked, not by their position.
    struct Case { float minX, maxX; int maxCount; std::vector<gentity *> found; const char *why; } cases[] = {
        { -83, -60, 8, {a}, "touching faces count as overlap" },
        { -82.9f, -60, 8, {}, "just beyond the face does not" },
        { -300, 0, 8, {a, b, c}, "list order" },
        { -300, 0, 2, {a, b}, "the scan stops at the maximum" },
        { -300, 0, 0, {}, "a maximum of 0" },
        { -300, 0, -1, {}, "a negative maximum" },
    };
    for (const Case &k : cases) {
        const vec3_t mins = {k.minX, -10, 30}, maxs = {k.maxX, 10, 50};
        gentity *list[8] = {};
        int count = SP_EntitiesTouchingBox(mins, maxs, list, k.maxCount);
        EXPECT_EQ(std::vector<gentity *>(list, list + count), k.found) << k.why;
    }
}

TEST_F(HostWorld, EntityTouchesBox) {
    gentity *box = Box(1, {-100, 0, 40}, cube16[0], cube16[1]);
    gentity *turned = Brush(2, rooms::BLOCK_MODEL, {-300, 0, 40}, {0, 45, 0});
    gentity *modelless = Box(3, {-200, 200, 40}, cube16[0], cube16[1]);
    // Marked as a brush after linking, but given no model index, it has no shape to test even
    // though the query box surrounds its centre.
    modelless->bmodel = 1;
    // The turned block covers the points where |dx| + |dy| is at most 22.63. The nearest point of
    // the fourth query gives 20 + 0, inside; that of the fifth gives 15 + 13 = 28, outside. An
    // unturned block would answer both the other way round.
    struct Case { const gentity *ent; vec3 mins, maxs; int touches; const char *why; } cases[] = {
        { box, {-90, -5, 35}, {-70, 5, 45}, 1, "overlaps the entity" },
        { box, {-83.5f, -5, 35}, {-70, 5, 45}, 0, "in the one-unit margin of the absolute box only" },
        { box, {-60, -5, 35}, {-50, 5, 45}, 0, "outside the absolute box" },
        { turned, {-280, -2, 35}, {-278, 2, 45}, 1, "a turned brush reaches further along its diagonal" },
        { turned, {-285, 13, 35}, {-283, 15, 45}, 0, "and less far near its turned corner" },
        { modelless, {-210, 190, 30}, {-190, 210, 50}, 0, "no usable clip model" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SP_EntityTouchesBox(c.mins.data(), c.maxs.data(), c.ent), c.touches) << c.why;
}

TEST_F(HostWorld, ContentsAt) {
    gentity *water = Brush(2, rooms::WATER_MODEL, {-100, 100, 40});
    Brush(3, rooms::WATER_MODEL, {-100, -100, 40}, {0, 45, 0});
    Box(4, {-300, 0, 40}, cube16[0], cube16[1], CONTENTS_WATER);
    struct Case { vec3 point; int pass; int contents; const char *why; } cases[] = {
        { {-100, 100, 40}, ENTITYNUM_NONE, CONTENTS_WATER, "inside a brush entity" },
        { {-100, 100, 40}, 2, 0, "the pass entity does not count" },
        { {-100, 100, -8}, ENTITYNUM_NONE, CONTENTS_SOLID, "the world" },
        { {-80, -100, 40}, ENTITYNUM_NONE, CONTENTS_WATER, "a turned brush reaches 22 units along x" },
        { {-300, 0, 40}, ENTITYNUM_NONE, 0, "an entity that is no brush never counts" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SP_ContentsAt(c.point.data(), c.pass), c.contents) << c.why;
    // The entity stays linked where it was, so the changed answer comes from the model index
    // alone.
    water->state.modelindex = 0;
    const vec3_t inside = {-100, 100, 40};
    EXPECT_EQ(SP_ContentsAt(inside, ENTITYNUM_NONE), 0) << "a brush entity of model index 0 is ignored";
}

} // namespace
