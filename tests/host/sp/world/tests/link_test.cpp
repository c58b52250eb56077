// Linking: absolute boxes, packed sizes, the list and its limit, brush models.
#include "tests/host/sp/world/tests/world_fixture.h"
#include "engine/common/common.h"

#include <cmath>

namespace {

TEST_F(HostWorld, AbsoluteBoxWithAndWithoutRotation) {
    // The model reaches 16 units from its centre on each axis, so this is sqrt(768), about 27.71.
    // The turned brush at x = 100 then runs from 99 - 27.71 = 71.29 to 128.71, the extra unit on
    // each side included.
    const float corner = std::sqrt(16.0f * 16 * 3);   // furthest corner of the 32-unit cube *2
    struct Case { bool brush; vec3 angles; vec3 absmin, absmax; const char *why; } cases[] = {
        { false, {0, 0, 0}, {89, -11, 19}, {111, 11, 61}, "a box grows one unit on every side" },
        { false, {0, 45, 0}, {89, -11, 19}, {111, 11, 61}, "only brushes turn: a turned box stays as it is" },
        { true, {0, 0, 0}, {83, -17, 23}, {117, 17, 57}, "an unturned brush keeps its model's bounds" },
        { true, {0, 0, 30}, {99 - corner, -1 - corner, 39 - corner}, {101 + corner, 1 + corner, 41 + corner},
          "a turned brush gets a cube around its furthest corner" },
    };
    for (const Case &c : cases) {
        gentity *e;
        if (c.brush) {
            e = Brush(5, rooms::BLOCK_MODEL, {100, 0, 40}, c.angles);
        } else {
            // The record is cleared first and the angles set before Box, because the clearing
            // would wipe them and the absolute box is worked out when the entity is linked.
            ents[5] = gentity{};
            VectorCopy(c.angles, ents[5].currentAngles);
            e = Box(5, {100, 0, 40}, {-10, -10, -20}, {10, 10, 20});
        }
        for (int i = 0; i < 3; i++) {
            EXPECT_FLOAT_EQ(e->absmin[i], c.absmin[i]) << c.why << " axis " << i;
            EXPECT_FLOAT_EQ(e->absmax[i], c.absmax[i]) << c.why << " axis " << i;
        }
        // Unlinking must come before the reset: a cleared record no longer says it is linked, so
        // unlinking it would do nothing and its list entry would stay.
        SP_UnlinkFromWorld(e);
        ents[5] = gentity{};
    }
}

TEST_F(HostWorld, PackedSize) {
    // The first row packs up as 40 + 32 = 72, down as 24 and x as 15, giving 4724751. In the
    // third, x = 0.5 truncates to 0 and is raised to 1, a bottom above the origin gives -8 and
    // also becomes 1, and 300 + 32 = 332 is cut to 255. The x value comes from maxs, not mins.
    struct Case { vec3 mins, maxs; int contents; int solid; const char *why; } cases[] = {
        { {-15, -15, -24}, {15, 15, 40}, CONTENTS_BODY, 72 << 16 | 24 << 8 | 15, "a body: x, down and up + 32" },
        { {-15.9f, -15, -24.7f}, {15.9f, 15, 40.5f}, CONTENTS_SOLID, 72 << 16 | 24 << 8 | 15, "solid; truncated" },
        { {-15, -15, 8}, {0.5f, 15, 300}, CONTENTS_BODY, 255 << 16 | 1 << 8 | 1, "held to 1 .. 255" },
        { {-1e30f, -1, -1e30f}, {1e30f, 1, 1e30f}, CONTENTS_BODY, 255 << 16 | 255 << 8 | 255,
          "a huge box packs as the largest" },
        { {-15, -15, -24}, {15, 15, 40}, CONTENTS_TRIGGER, 0, "neither solid nor a body: no size" },
    };
    for (const Case &c : cases) {
        gentity *e = Box(3, {0, 0, 0}, c.mins, c.maxs, c.contents);
        EXPECT_EQ(e->state.solid, c.solid) << c.why;
    }
    // A brush model carries a fixed marker in place of a packed size.
    EXPECT_EQ(Brush(4, rooms::BLOCK_MODEL, {-100, 0, 40})->state.solid, SOLID_BMODEL);
}

TEST_F(HostWorld, ListKeepsOneEntryAndMovesTheLastIntoAFreedPlace) {
    gentity *a = Box(1, {-100, 0, 40}, {-8, -8, -8}, {8, 8, 8});
    gentity *b = Box(2, {-100, 0, 40}, {-8, -8, -8}, {8, 8, 8});
    gentity *c = Box(3, {-100, 0, 40}, {-8, -8, -8}, {8, 8, 8});
    SP_LinkIntoWorld(a);
    EXPECT_EQ(g_numLinked, 3) << "linking again adds no second entry";

    // The query box holds all three entities, so the order of the results shows the order of the
    // list: a, b, c becomes c, b after the first unlink and c, b, a after the re-link.
    const vec3_t mins = {-200, -50, 0}, maxs = {0, 50, 100};
    gentity *found[8];
    SP_UnlinkFromWorld(a);
    EXPECT_EQ(a->linked, 0);
    ASSERT_EQ(SP_EntitiesTouchingBox(mins, maxs, found, 8), 2);
    EXPECT_EQ(found[0], c) << "the last entry takes the freed place";
    EXPECT_EQ(found[1], b);

    SP_UnlinkFromWorld(a);
    EXPECT_EQ(g_numLinked, 2) << "an unlinked record is left alone";
    SP_LinkIntoWorld(a);
    ASSERT_EQ(SP_EntitiesTouchingBox(mins, maxs, found, 8), 3);
    EXPECT_EQ(found[2], a) << "a re-link goes to the end";
}

TEST_F(HostWorld, FullListLeavesTheEntityLinkedButUnseen) {
    std::vector<gentity> others(MAX_WORLD_LINKS);   // records of no entity number, filling the list
    for (gentity &o : others) {
        // Placed at x = -300, outside the query box below, so the fillers cannot be mistaken for a
        // hit.
        VectorSet(o.currentOrigin, -300, 0, 40);
        SP_LinkIntoWorld(&o);
    }
    ASSERT_EQ(g_numLinked, MAX_WORLD_LINKS);
    gentity *late = Box(5, {-100, 0, 40}, {-16, -16, -16}, {16, 16, 16});
    EXPECT_EQ(late->linked, 1);
    EXPECT_EQ(g_numLinked, MAX_WORLD_LINKS);
    const vec3_t mins = {-120, -20, 20}, maxs = {-80, 20, 60};
    gentity *found[4];
    EXPECT_EQ(SP_EntitiesTouchingBox(mins, maxs, found, 4), 0);
    EXPECT_EQ(Trace({-200, 0, 40}, {-20, 0, 40}).entityNum, ENTITYNUM_NONE);

    // The record is marked linked but has no entry, so unlinking has to clear the flag without
    // removing anybody else's place or lowering the count.
    SP_UnlinkFromWorld(late);
    EXPECT_EQ(late->linked, 0);
    EXPECT_EQ(g_numLinked, MAX_WORLD_LINKS) << "no list entry of another record is lost";
    // The list still refers to the records in the local vector, so it must be emptied before they
    // are destroyed at the end of the test.
    SP_ClearWorld();
}

TEST_F(HostWorld, BrushModelAssignment) {
    gentity *e = Brush(7, rooms::BLOCK_MODEL, {100, 100, 40});
    EXPECT_EQ(e->state.modelindex, rooms::BLOCK_MODEL);
    EXPECT_EQ(e->bmodel, 1);
    EXPECT_EQ(e->contents, -1);
    EXPECT_EQ(e->mins[0], -16);
    EXPECT_EQ(e->maxs[2], 16);
    EXPECT_EQ(e->linked, 1);
    EXPECT_EQ(entityClipHandles[7], CM_InlineModel(rooms::BLOCK_MODEL));
    EXPECT_EQ(g_numLinked, 1);

    // The cast gives both elements the type const char *, without which the list's type could not
    // be deduced.
    for (const char *name : {"models/box.md3", static_cast<const char *>(nullptr)}) {
        // Set again on each pass, since the previous one cleared it and the check would otherwise
        // pass without any work being done.
        e->bmodel = 1;
        SP_AssignBrushModel(e, name);
        EXPECT_EQ(e->bmodel, 0) << "any other name only clears the brush flag";
        EXPECT_EQ(e->linked, 1);
        EXPECT_EQ(e->state.modelindex, rooms::BLOCK_MODEL);
    }
    // The star form names one of the map's own models by number, and a number out of range throws
    // and does not return with the entity unchanged.
    EXPECT_THROW(SP_AssignBrushModel(&ents[8], "*9"), comError_t) << "a model the map lacks stops the level";
}

} // namespace
