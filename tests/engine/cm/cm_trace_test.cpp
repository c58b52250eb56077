// tests/engine/cm/cm_trace_test.cpp — traces and contents in the test room.
#include "tests/engine/cm/cm_fixture.h"

#include <cmath>

namespace {

const vec3_t playerMins = {-15, -15, -24}, playerMaxs = {15, 15, 32};
const vec3_t smallMins = {-8, -8, -8}, smallMaxs = {8, 8, 8};

TEST_F(CmRoom, PointTraces) {
    {   // nothing in the way: exactly the whole move, exactly the end
        vec3_t a = {-100, 0, 100}, b = {-50, 37.3f, 200};
        traceResult_t tr = Trace(a, b);
        EXPECT_EQ(tr.fraction, 1.0f);
        EXPECT_EQ(tr.endpos[0], b[0]);
        EXPECT_EQ(tr.endpos[1], b[1]);
        EXPECT_EQ(tr.endpos[2], b[2]);
        EXPECT_FALSE(tr.startsolid);
        EXPECT_FALSE(tr.allsolid);
    }
    {   // onto the floor: stops just above it, floor plane and contents
        vec3_t a = {-100, 0, 100}, b = {-100, 0, -100};
        traceResult_t tr = Trace(a, b);
        EXPECT_LT(tr.fraction, 0.5f);
        EXPECT_NEAR(tr.endpos[2], 0.125f, 0.01f);
        EXPECT_EQ(tr.plane.normal[2], 1.0f);
        EXPECT_EQ(tr.plane.dist, 0.0f);
        EXPECT_EQ(tr.plane.type, 2);
        EXPECT_EQ(tr.contents, CONTENTS_SOLID);
        EXPECT_FALSE(tr.startsolid);
    }
    {   // inside the floor all the way
        vec3_t a = {-100, 0, -8}, b = {-50, 0, -8};
        traceResult_t tr = Trace(a, b);
        EXPECT_TRUE(tr.startsolid);
        EXPECT_TRUE(tr.allsolid);
        EXPECT_EQ(tr.fraction, 0.0f);
        EXPECT_EQ(tr.endpos[0], a[0]);
        EXPECT_EQ(tr.contents, CONTENTS_SOLID);
    }
    {   // starting in the floor and leaving it
        vec3_t a = {-100, 0, -8}, b = {-100, 0, 100};
        traceResult_t tr = Trace(a, b);
        EXPECT_TRUE(tr.startsolid);
        EXPECT_FALSE(tr.allsolid);
    }
    {   // the mask leaves out what it does not name: water is passed by a solid-only trace
        vec3_t a = {500, -500, 200}, b = {500, -500, 40};
        EXPECT_EQ(Trace(a, b).fraction, 1.0f);
        traceResult_t tr = Trace(a, b, nullptr, nullptr, CONTENTS_WATER);
        EXPECT_NEAR(tr.endpos[2], room::waterTop + 0.125f, 0.01f);
        EXPECT_EQ(tr.contents, CONTENTS_WATER);
    }
}

TEST_F(CmRoom, BoxGrazesAnEdgeExactly) {
    // A box sliding along x past the 16-unit step (y from -200 to -150) with its side a little
    // away from, then a little into, the step's side.
    struct Case { float gap; bool hit; const char *why; } cases[] = {
        {0.5f, false, "half a unit clear of the corner: nothing"},
        {0.05f, false, "closer than the clip margin but still outside: nothing"},
        {-0.5f, true, "half a unit into the step: blocked at its face"},
    };
    for (const Case &c : cases) {
        float y = -200 - 8 - c.gap;   // box half width 8
        vec3_t a = {0, y, 9}, b = {300, y, 9};   // one unit above the floor
        traceResult_t tr = Trace(a, b, smallMins, smallMaxs);
        EXPECT_EQ(tr.fraction < 1.0f, c.hit) << c.why;
        if (c.hit) {
            EXPECT_EQ(tr.plane.normal[0], -1.0f) << c.why;
            EXPECT_NEAR(tr.endpos[0], room::stepX0 - 8 - 0.125f, 0.01f) << c.why;
        } else {
            EXPECT_EQ(tr.fraction, 1.0f) << c.why;
        }
    }
}

TEST_F(CmRoom, PlayerBoxAndSteps) {
    // The player stands on the floor, rises by the step size 18, then walks forward: steps of
    // 16 and 18 are cleared, the step of 19 blocks.
    struct Case { int lane; bool clears; } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const Case &c : cases) {
        float y = room::stepLaneY[c.lane] + 25;
        vec3_t standing = {50, y, 24.125f}, raised = {50, y, 24.125f + 18};
        traceResult_t up = Trace(standing, raised, playerMins, playerMaxs);
        ASSERT_EQ(up.fraction, 1.0f);
        vec3_t ahead = {150, y, raised[2]};
        traceResult_t fwd = Trace(raised, ahead, playerMins, playerMaxs);
        EXPECT_EQ(fwd.fraction == 1.0f, c.clears) << "step " << room::stepHeight[c.lane];
        if (c.clears) {
            // and dropping back down lands on the step's top
            vec3_t down = {150, y, 0};
            traceResult_t land = Trace(ahead, down, playerMins, playerMaxs);
            EXPECT_NEAR(land.endpos[2] - 24, room::stepHeight[c.lane], 0.2f);
            EXPECT_EQ(land.plane.normal[2], 1.0f);
        } else {
            EXPECT_NEAR(fwd.endpos[0], room::stepX0 - 15, 0.2f);
        }
    }
}

TEST_F(CmRoom, LedgeDropAndCorner) {
    // Walking off the ledge's edge falls the full height: more than 64 units.
    vec3_t top = {-384, -500, room::ledgeTop + 24.125f}, below = {-384, -500, -100};
    traceResult_t fall = Trace(top, below, playerMins, playerMaxs);
    EXPECT_NEAR(top[2] - fall.endpos[2], room::ledgeTop, 0.2f);
    EXPECT_GT(top[2] - fall.endpos[2], 64.0f);
    // A box driven diagonally into the corner stops outside both walls.
    vec3_t a = {400, 400, 40}, b = {250, 250, 40};
    traceResult_t tr = Trace(a, b, smallMins, smallMaxs);
    EXPECT_LT(tr.fraction, 1.0f);
    EXPECT_GE(tr.endpos[0], 316 + 8.0f);
    EXPECT_GE(tr.endpos[1], 316 + 8.0f);
    EXPECT_FALSE(tr.startsolid);
}

TEST_F(CmRoom, SurfaceFlagsOfWhatIsHit) {
    struct Case { vec3_t from, to; int flags; const char *why; } cases[] = {
        {{-250, 250, 100}, {-250, 250, -50}, SURF_SLICK, "the ice block's top is slippery"},
        {{-250, -250, 100}, {-250, -250, -50}, SURF_NODAMAGE, "the pad's top takes no falling damage"},
        {{-250, 0, 100}, {-250, 0, 1000}, SURF_NOIMPACT, "the ceiling is sky"},
        {{-250, 0, 100}, {-250, 0, -50}, 0, "the plain floor has no flags"},
        {{-150, 250, 4}, {-250, 250, 4}, 0, "the ice block's side is plain wall"},
    };
    for (const Case &c : cases) {
        traceResult_t tr = Trace(c.from, c.to);
        ASSERT_LT(tr.fraction, 1.0f) << c.why;
        EXPECT_EQ(tr.surfaceFlags, c.flags) << c.why;
    }
}

TEST_F(CmRoom, CapsuleRestsLowerOnASlopeThanABox) {
    // Both fall onto the 45-degree ramp at x = -800, where its surface is at z = 100.
    vec3_t a = {-800, -100, 300}, b = {-800, -100, 0};
    traceResult_t boxTr = Trace(a, b, smallMins, smallMaxs, CONTENTS_SOLID, 0, 0);
    traceResult_t capTr = Trace(a, b, smallMins, smallMaxs, CONTENTS_SOLID, 0, 1);
    // The box rests on its lower corner, the capsule (a sphere here) on its round bottom.
    float r2 = std::sqrt(2.0f);
    EXPECT_NEAR(boxTr.endpos[2], 100 + 16, 0.3f);
    EXPECT_NEAR(capTr.endpos[2], 100 + 8 * r2, 0.3f);
    EXPECT_NEAR(capTr.plane.normal[0], -1 / r2, 1e-4f);
    EXPECT_NEAR(capTr.plane.normal[2], 1 / r2, 1e-4f);
    // On flat floor a capsule reaches exactly as low as its box.
    vec3_t c = {-100, 0, 100}, d = {-100, 0, -100};
    EXPECT_NEAR(Trace(c, d, playerMins, playerMaxs, CONTENTS_SOLID, 0, 1).endpos[2], 24.125f, 0.01f);
}

TEST_F(CmRoom, InlineModelsAndTheRotatedDoor) {
    ASSERT_EQ(CM_InlineModelCount(), 4);
    vec3_t mins, maxs;
    CM_BoundsOfModel(CM_InlineModel(1), mins, maxs);
    EXPECT_EQ(mins[0], 0);
    EXPECT_EQ(maxs[0], 64);
    EXPECT_EQ(maxs[2], 96);
    EXPECT_THROW(CM_InlineModel(4), comError_t);

    // The door turned by 90 degrees of yaw stands along +y from its origin.
    const vec3_t turned = {0, 90, 0}, straight = {0, 0, 0};
    vec3_t a = {400, 632, 48}, b = {600, 632, 48};
    traceResult_t tr;
    CM_TraceTransformedBox(&tr, a, b, nullptr, nullptr, 1, CONTENTS_SOLID, room::doorOrigin, turned, 0);
    ASSERT_LT(tr.fraction, 1.0f);
    EXPECT_NEAR(tr.endpos[0], 496 - 0.125f, 0.01f);
    EXPECT_NEAR(tr.plane.normal[0], -1, 1e-5f);
    EXPECT_NEAR(tr.plane.dist, -496, 1e-3f);
    CM_TraceTransformedBox(&tr, a, b, nullptr, nullptr, 1, CONTENTS_SOLID, room::doorOrigin, straight, 0);
    EXPECT_EQ(tr.fraction, 1.0f) << "unturned, the door stands along +x and leaves the line free";
    // The world's own brushes are not part of an inline model's trace.
    vec3_t c = {-100, 0, 100}, d = {-100, 0, -100};
    EXPECT_EQ(Trace(c, d, nullptr, nullptr, CONTENTS_SOLID, 2).fraction, 1.0f);
}

TEST_F(CmRoom, OffCentreBoxAgainstTheTurnedDoorMatchesItsCentredTwin) {
    // A box whose middle is off its origin must hit the turned door where a centred box swept
    // from that middle does, or entities with such boxes pass through rotated brushes.
    const vec3_t turned = {0, 90, 0};
    const vec3_t offMins = {0, -8, -16}, offMaxs = {16, 8, 16};
    const vec3_t cenMins = {-8, -8, -16}, cenMaxs = {8, 8, 16};
    vec3_t a = {400, 632, 48}, b = {600, 632, 48};
    vec3_t ac = {408, 632, 48}, bc = {608, 632, 48};
    traceResult_t off, centred;
    CM_TraceTransformedBox(&off, a, b, offMins, offMaxs, 1, CONTENTS_SOLID, room::doorOrigin, turned, 0);
    CM_TraceTransformedBox(&centred, ac, bc, cenMins, cenMaxs, 1, CONTENTS_SOLID, room::doorOrigin, turned, 0);
    ASSERT_LT(centred.fraction, 1.0f);
    EXPECT_NEAR(off.fraction, centred.fraction, 1e-5f);
    EXPECT_NEAR(off.endpos[0] + 8, centred.endpos[0], 0.01f) << "the off-centre box keeps its own origin";
    EXPECT_NEAR(off.endpos[0], 496 - 16 - 0.125f, 0.01f);
}

TEST_F(CmRoom, TemporaryBoxModel) {
    const vec3_t mins = {-16, -16, -24}, maxs = {16, 16, 40};
    clipHandle_t box = CM_MakeBoxModel(mins, maxs);
    EXPECT_GT(box, 0);
    const vec3_t origin = {100, 100, 0};
    vec3_t a = {0, 100, 0}, b = {200, 100, 0};
    traceResult_t tr;
    CM_TraceTransformedBox(&tr, a, b, smallMins, smallMaxs, box, CONTENTS_BODY, origin, nullptr, 0);
    EXPECT_NEAR(tr.endpos[0], 100 - 16 - 8 - 0.125f, 0.01f);
    EXPECT_EQ(tr.contents, CONTENTS_BODY);
    // Touching in place, as the host's box test does.
    vec3_t zero = {0, 0, 0}, inside = {90, 90, 0};
    CM_TraceTransformedBox(&tr, inside, inside, zero, zero, box, -1, origin, nullptr, 0);
    EXPECT_TRUE(tr.startsolid);
    EXPECT_TRUE(tr.allsolid);
    EXPECT_EQ(CM_ContentsAtTransformedPoint(inside, box, origin, nullptr), CONTENTS_BODY);
}

TEST_F(CmRoom, ContentsAtPoints) {
    struct Case { vec3_t point; int contents; const char *why; } cases[] = {
        {{500, -500, 70}, CONTENTS_WATER, "deep in the tank: water over a swimmer's head"},
        {{500, -500, 85}, 0, "above the water, below the lip"},
        {{392, -500, 85}, CONTENTS_SOLID, "the lip"},
        {{750, 50, 10}, CONTENTS_LAVA, "lava"},
        {{750, 250, 10}, CONTENTS_SLIME, "slime"},
        {{-680, 750, 100}, CONTENTS_LADDER, "the ladder volume"},
        {{0, 0, 100}, 0, "open air"},
        {{0, 0, -8}, CONTENTS_SOLID, "inside the floor"},
        {{908, 0, 48}, CONTENTS_AREAPORTAL, "the doorway's area portal"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CM_ContentsAtPoint(c.point, 0), c.contents) << c.why;
    // A trigger model placed and turned.
    const vec3_t origin = {200, 0, 0}, angles = {0, 45, 0};
    vec3_t in = {230, 0, 10}, out = {200, 40, 10};
    EXPECT_EQ(CM_ContentsAtTransformedPoint(in, 3, origin, angles), CONTENTS_TRIGGER);
    EXPECT_EQ(CM_ContentsAtTransformedPoint(out, 3, origin, angles), CONTENTS_TRIGGER)
        << "turned by 45 degrees, the corner reaches 45 units out along the axes";
    vec3_t far = {200, 60, 10};
    EXPECT_EQ(CM_ContentsAtTransformedPoint(far, 3, origin, angles), 0);
}

TEST_F(CmRoom, CurvedSurfacesCollide) {
    // The flat patch floor stops a point and a box from above, and from below as well.
    vec3_t above = {1100, 300, 200}, under = {1100, 300, 10};
    traceResult_t tr = Trace(above, under);
    EXPECT_NEAR(tr.endpos[2], room::flatPatchZ + 0.125f, 0.01f);
    EXPECT_NEAR(tr.plane.normal[2], 1.0f, 1e-5f);
    EXPECT_EQ(tr.contents, CONTENTS_SOLID);
    tr = Trace(above, under, playerMins, playerMaxs);
    EXPECT_NEAR(tr.endpos[2], room::flatPatchZ + 24.125f, 0.01f);
    tr = Trace(under, above);
    EXPECT_NEAR(tr.endpos[2], room::flatPatchZ - 0.125f, 0.01f);
    EXPECT_NEAR(tr.plane.normal[2], -1.0f, 1e-5f);
    // A box falling between two facets of the floor does not slip through the seam.
    vec3_t seamTop = {1100, 300, 200}, seamLow = {1100, 300, -100};
    EXPECT_LT(Trace(seamTop, seamLow, smallMins, smallMaxs).fraction, 1.0f);

    // The hump rises to its peak in the middle; its flanks slope.
    vec3_t peakTop = {1100, -300, 200}, peakLow = {1100, -300, -10};
    tr = Trace(peakTop, peakLow);
    EXPECT_NEAR(tr.endpos[2], room::humpPeak, 2.2f);
    EXPECT_GT(tr.plane.normal[2], 0.99f);
    vec3_t flankTop = {1030, -300, 200}, flankLow = {1030, -300, -10};
    tr = Trace(flankTop, flankLow);
    ASSERT_LT(tr.fraction, 1.0f);
    EXPECT_LT(tr.plane.normal[0], -0.2f) << "the rising flank faces back toward -x";
    // A box pushed sideways into the hump is stopped by it.
    vec3_t side = {950, -300, 12}, through = {1250, -300, 12};
    tr = Trace(side, through, smallMins, smallMaxs);
    EXPECT_LT(tr.fraction, 1.0f);
    EXPECT_LT(tr.endpos[0], 1100.0f);
}

} // namespace
