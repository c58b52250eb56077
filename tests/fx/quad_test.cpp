// Quads lying in the plane of their normal, and triangles with three given corners.
#include "tests/fx/fx_fixture.h"

TEST_F(EffectsTest, QuadRows) {
    struct Row {
        const char *why;
        vec3_t origin, normal;
        float scale, scaleRate, roll, rollRate;
        int frames, ms;
        bool drawn;
        // The edge is the full side of the quad and equals the scale: 10 + 4 x 5 x 1 s = 30 in the
        // growing row. The roll is in degrees, with its rate per second: 90 x 1 s = 90 in the
        // turning row. That row's quad lies edge-on to the viewer and is still expected to be
        // drawn.
        float edge, roll_after;
    } rows[] = {
        { "facing the viewer, growing by four times its rate", { 100, 0, 0 }, { -1, 0, 0 }, 10, 5, 0, 0, 10, 100,
          true, 30, 0 },
        { "a fixed turn stays", { 100, 0, 0 }, { -1, 0, 0 }, 10, 0, 45, 0, 4, 50, true, 10, 45 },
        { "turning", { 100, 0, 0 }, { 0, 0, 1 }, 10, 0, 0, 90, 10, 100, true, 10, 90 },
        { "at the eye: not drawn", { 10, 0, 0 }, { -1, 0, 0 }, 10, 0, 0, 0, 1, 50, false, 10, 0 },
        { "behind: not drawn", { -100, 0, 0 }, { 1, 0, 0 }, 10, 0, 0, 0, 1, 50, false, 10, 0 },
    };
    for (const Row &r : rows) {
        FX_ResetEffects();
        FXQuad *q = FX_CreateQuad(r.origin, r.normal, nullptr, nullptr, r.scale, r.scaleRate, 1, 1, r.roll, r.rollRate,
                                  0, 5000, 11);
        Frames(r.frames, r.ms);
        EXPECT_NEAR(q->roll, r.roll_after, 1e-3f) << r.why;
        EXPECT_VEC_NEAR(q->origin, r.origin[0], r.origin[1], r.origin[2], 0) << "a quad does not move: " << r.why;
        ASSERT_EQ(host.polygons.size(), r.drawn ? 1u : 0u) << r.why;
        // The two culled rows have no polygon to look at, so the corner checks have to be skipped.
        if (!r.drawn)
            continue;
        const auto &v = host.polygons[0].verts;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(host.polygons[0].shader, 11);
        const float st[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
        for (int k = 0; k < 4; k++) {
            vec3_t d;
            VectorSubtract(v[k].xyz, r.origin, d);
            // An offset with no part along the normal lies in the quad's plane, whatever its roll,
            // so this holds for the turned rows too.
            EXPECT_NEAR(DotProduct(d, r.normal), 0, 1e-3f) << "in the plane: " << r.why;
            // The remainder brings corner 3 back to corner 0, so the four sides are measured.
            EXPECT_NEAR(Distance(v[k].xyz, v[(k + 1) % 4].xyz), r.edge, 1e-3f) << r.why;
            EXPECT_FLOAT_EQ(v[k].st[0], st[k][0]);
            EXPECT_FLOAT_EQ(v[k].st[1], st[k][1]);
        }
    }
}

TEST_F(EffectsTest, QuadRollTurnsItsCorners) {
    const vec3_t at = { 100, 0, 0 }, facing = { -1, 0, 0 };
    FX_CreateQuad(at, facing, nullptr, nullptr, 10, 0, 1, 1, 0, 0, 0, 5000, 11);
    Frame(50);
    // Copied by value, because the reset and the second frame replace the recorded polygons. at()
    // throws when nothing was drawn, where plain indexing would read past the end.
    const polyVert unturned = host.polygons.at(0).verts.at(0);
    FX_ResetEffects();
    FX_CreateQuad(at, facing, nullptr, nullptr, 10, 0, 1, 1, 90, 0, 0, 5000, 11);
    Frame(50);
    const polyVert turned = host.polygons.at(0).verts.at(0);
    vec3_t a, b;
    // The offsets from the centre are what the roll turns; the corners themselves are some 100
    // units from the origin and would hide the angle. A product of 0 accepts a quarter turn in
    // either direction.
    VectorSubtract(unturned.xyz, at, a);
    VectorSubtract(turned.xyz, at, b);
    EXPECT_NEAR(DotProduct(a, b), 0, 1e-3f) << "a quarter turn puts the first corner at right angles";
}

TEST_F(EffectsTest, TriangleRows) {
    struct Row {
        const char *why;
        vec3_t a, b, c;
        float startAlpha, endAlpha;
        int flags, elapsed;
        // The average of the three corners decides. Corners at x = -10, -10 and 100 average about
        // 27, in front of the viewer; -100, -100 and 50 average -50, behind.
        bool drawn;
        int red, alphaByte;
    } rows[] = {
        { "in front, halfway", { 100, 0, 0 }, { 100, 10, 0 }, { 100, 10, 10 }, 1, 0, 0, 500, true, 127, 255 },
        { "two corners behind, centroid in front", { -10, 0, 0 }, { -10, 10, 0 }, { 100, 0, 10 }, 1, 1, 0, 50, true,
          255, 255 },
        { "centroid behind", { -100, 0, 0 }, { -100, 10, 0 }, { 50, 0, 10 }, 1, 1, 0, 50, false, 0, 0 },
        { "at the eye is still drawn: no near test", { 1, 0, 0 }, { 1, 1, 0 }, { 1, 1, 1 }, 1, 1, 0, 50, true, 255,
          255 },
        { "alpha blended", { 100, 0, 0 }, { 100, 10, 0 }, { 100, 10, 10 }, 1, 0, FXF_ALPHA_BLEND, 500, true, 255,
          127 },
    };
    for (const Row &r : rows) {
        FX_ResetEffects();
        FXTri *t = FX_CreateTri(r.a, r.b, r.c, 13, r.flags, r.startAlpha, r.endAlpha, 1000);
        ASSERT_NE(t, nullptr);
        // A single frame of the whole elapsed time: 500 of 1000 ms leaves an alpha of 0.5, seen as
        // 127 in the colour, or in the alpha byte when blending.
        Frame(r.elapsed);
        ASSERT_EQ(host.polygons.size(), r.drawn ? 1u : 0u) << r.why;
        if (!r.drawn)
            continue;
        const auto &v = host.polygons[0].verts;
        ASSERT_EQ(v.size(), 3u);
        const float *corners[3] = { r.a, r.b, r.c };
        const float st[3][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 } };
        for (int k = 0; k < 3; k++) {
            // The corners are handed on exactly as given, with no turning towards the viewer,
            // hence the tolerance of 0.
            EXPECT_VEC_NEAR(v[k].xyz, corners[k][0], corners[k][1], corners[k][2], 0) << r.why;
            EXPECT_FLOAT_EQ(v[k].st[0], st[k][0]);
            EXPECT_FLOAT_EQ(v[k].st[1], st[k][1]);
            EXPECT_EQ(v[k].modulate[0], r.red) << r.why;
            EXPECT_EQ(v[k].modulate[3], r.alphaByte) << r.why;
        }
    }
}
