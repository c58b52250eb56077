// The electric bolt: a path scattered once around the straight line, drawn as fifteen joined
// segments.
#include "tests/fx/fx_fixture.h"

namespace {
// The bolt is 160 units long and crosses the view at x 100, so a sixteenth of it is 10 units.
// Point k of a straight bolt lies at y -80 + 10 * k up to point 14 at 60. Point 15 is the end
// itself at 80, which makes the last segment 20 long.
const vec3_t start = { 100, -80, 0 }, end = { 100, 80, 0 };
} // namespace

TEST_F(EffectsTest, BoltRows) {
    struct Row {
        const char *why;
        float deviation;
        int flags;
        randomMode_t mode;
        float lastWidth;   // of the last segment, for a width of 16
        float t0Of7, t1Of7;   // texture range of segment 7 with texture length 2
    } rows[] = {
        { "straight with no deviation", 0, 0, RANDOM_LOW, 16, 0, 2 },
        { "scattered from the lowest draw", 0.5f, 0, RANDOM_LOW, 16, 0, 2 },
        { "scattered from the highest draw", 0.5f, 0, RANDOM_HIGH, 16, 0, 2 },
        { "tapering to a sixteenth", 0, FXF_TAPER, RANDOM_HIGH, 1, 0, 2 },
        { "texture once along the whole bolt", 0, FXF_WRAP_TEXTURE, RANDOM_HIGH, 16, 7 * 2.0f / 16, 8 * 2.0f / 16 },
    };
    for (const Row &r : rows) {
        // Emptying the table first means the fifteen polygons counted below belong to this row's
        // bolt alone. Seeding must come right before the creation, or another draw would use up
        // the chosen one.
        FX_ResetEffects();
        SeedFor(r.mode);
        FXElectricity *e = FX_CreateElectricityEx(start, end, 41, r.flags, 2, 16, 0, 1, 1, 1000, r.deviation);
        ASSERT_NE(e, nullptr);
        EXPECT_VEC_NEAR(e->points[0], 100, -80, 0, 0) << r.why;
        EXPECT_VEC_NEAR(e->points[15], 100, 80, 0, 0) << "always ends on its end: " << r.why;
        // The scatter adds up from point to point, so the bound grows with k: at deviation 0.5 a
        // step strays up to 5 units, and point 3 may be 15 off in x but only 7.5 in z.
        const float stray = r.deviation * 10;   // one sixteenth of the length, times the deviation
        for (int k = 1; k < 15; k++) {
            EXPECT_NEAR(e->points[k][0], 100, k * stray + 1e-3f) << r.why;
            EXPECT_NEAR(e->points[k][2], 0, k * stray * 0.5f + 1e-3f) << "half the scatter upward: " << r.why;
            if (r.deviation == 0) {
                EXPECT_NEAR(e->points[k][1], -80 + 10 * k, 1e-3f) << r.why;
            }
        }
        Frame(50);
        ASSERT_EQ(host.polygons.size(), 15u) << r.why;
        for (const fakeCgamePolygon &p : host.polygons)
            EXPECT_EQ(p.shader, 41);
        // Vertices 2 and 3 form the far edge of a segment, so their distance is the width where
        // the bolt ends.
        const auto &last = host.polygons[14].verts;
        EXPECT_NEAR(Distance(last[2].xyz, last[3].xyz), r.lastWidth, 1e-3f) << r.why;
        // Wrapped, segment 7 runs from 7 * 2 / 16 = 0.875 to 1; otherwise each segment restarts at
        // 0 and runs to 2.
        EXPECT_NEAR(host.polygons[7].verts[0].st[1], r.t0Of7, 1e-5f) << r.why;
        EXPECT_NEAR(host.polygons[7].verts[2].st[1], r.t1Of7, 1e-5f) << r.why;
        for (size_t k = 1; k < 15; k++)
            EXPECT_VEC_NEAR(host.polygons[k].verts[0].xyz, host.polygons[k - 1].verts[3].xyz[0],
                            host.polygons[k - 1].verts[3].xyz[1], host.polygons[k - 1].verts[3].xyz[2], 0)
                << "joined: " << r.why;
    }
}

TEST_F(EffectsTest, BoltPathFollowsTheDrawsInOrder) {
    srand(77);
    float r[15][3];
    // Draw 0 becomes -1 and draw 0x7fff becomes 1, three draws to a point in the order x, y, z.
    for (auto &k : r)
        for (float &axis : k)
            axis = (float(rand() & 0x7fff) / 32767 - 0.5f) * 2;
    srand(77);
    FXElectricity *e = FX_CreateElectricityEx(start, end, 41, 0, 1, 4, 0, 1, 1, 1000, 0.5f);
    ASSERT_NE(e, nullptr);
    vec3_t expected;
    VectorCopy(start, expected);
    for (int k = 1; k < 15; k++) {
        // The straight direction is (0, 1, 0), so a draw of 1 adds 5 units in x and 2.5 in z to
        // the running point.
        expected[0] += 10 * (0 + r[k - 1][0] * 0.5f);
        expected[1] += 10 * (1 + r[k - 1][1] * 0.5f);
        expected[2] += 10 * (0 + r[k - 1][2] * 0.25f);
        EXPECT_VEC_NEAR(e->points[k], expected[0], expected[1], expected[2], 1e-3f) << k;
    }
    const vec3_t before = { e->points[7][0], e->points[7][1], e->points[7][2] };
    Frames(5, 50);
    EXPECT_VEC_NEAR(e->points[7], before[0], before[1], before[2], 0) << "a bolt keeps its shape";
}

TEST_F(EffectsTest, BoltBehindTheViewerIsNotDrawn) {
    const vec3_t a = { -10, -80, 0 }, b = { -10, 80, 0 };
    FX_CreateElectricity(a, b, 41, 0, 1, 4, 0, 1, 1, 1000);
    Frame(50);
    EXPECT_TRUE(host.polygons.empty());
}
