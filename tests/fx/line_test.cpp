// Lines, tapered lines and Bezier ribbons: ribbons turned about their length to face the viewer.
#include "tests/fx/fx_fixture.h"

namespace {
// Every vertex of the polygon lies within half the width of the segment p0-p1 and the ribbon
// faces the viewer: its side is at right angles to the segment and to the view ray.
void ExpectFacingRibbon(const fakeCgamePolygon &poly, const float *p0, const float *p1, float halfWidth,
                        const char *why) {
    // The unit direction lets the checks below measure sideways distance. p0 and p1 must differ,
    // since a segment of no length has no direction; LineRows tests for that before it calls.
    vec3_t along;
    VectorSubtract(p1, p0, along);
    VectorNormalize(along);
    for (const polyVert &v : poly.verts) {
        vec3_t d;
        VectorSubtract(v.xyz, p0, d);
        // Taking out the part of d that runs along the segment leaves the sideways offset. On a
        // beam from (100, -50, 0) to (100, 50, 0), a corner at (100, 50, 2) has d = (0, 100, 2),
        // which becomes (0, 0, 2) with length 2.
        VectorMA(d, -DotProduct(d, along), along, d);   // off the line
        EXPECT_NEAR(VectorLength(d), halfWidth, 1e-3f) << why;
        vec3_t toViewer;
        // The ray to p1 serves for both ends: an offset at right angles to the segment and to this
        // ray is at right angles to the whole plane through the eye and the segment. The ray's
        // sign does not matter, as the product is compared with 0.
        VectorSubtract(p1, cg.refdef.viewOrigin, toViewer);
        VectorNormalize(toViewer);
        EXPECT_NEAR(DotProduct(d, toViewer), 0, 1e-3f) << "faces the viewer: " << why;
    }
}
} // namespace

TEST_F(EffectsTest, LineRows) {
    struct Row {
        const char *why;
        vec3_t start, end;
        int flags;
        float textureLength, width, widthRate;
        int frames, ms;
        // expected
        size_t polygons;
        // Compared with line->end after the frames, because retracting moves the primitive's own
        // end point: at 10 x 50 = 500 ms of a 1000 ms life, an end at y = 100 has come back to y =
        // 50.
        vec3_t drawnEnd;
        // textureEnd is the coordinate at the far end, such as 256 units / 32 = 8 repeats.
        // halfWidth is taken after growth: the widening row reaches 4 + 8 x 0.5 s = 8, so 4 to
        // each side.
        float textureEnd, halfWidth;
    } rows[] = {
        { "a plain beam", { 100, -50, 0 }, { 100, 50, 0 }, 0, 2, 4, 0, 1, 50, 1, { 100, 50, 0 }, 2, 2 },
        { "texture length per unit: 256 units at 32 a repeat", { 100, -128, 0 }, { 100, 128, 0 },
          FXF_TEXTURE_PER_UNIT, 32, 4, 0, 1, 50, 1, { 100, 128, 0 }, 8, 2 },
        { "a repeat of no length runs the texture once", { 100, -128, 0 }, { 100, 128, 0 }, FXF_TEXTURE_PER_UNIT, 0,
          4, 0, 1, 50, 1, { 100, 128, 0 }, 1, 2 },
        { "retracting: half its length at half its life", { 100, 0, 0 }, { 100, 100, 0 }, FXF_RETRACT, 1, 4, 0, 10,
          50, 1, { 100, 50, 0 }, 1, 2 },
        { "retracting: at its start at its end", { 100, 0, 0 }, { 100, 100, 0 }, FXF_RETRACT, 1, 4, 0, 20, 50, 1,
          { 100, 0, 0 }, 1, 2 },
        { "widening", { 100, -50, 0 }, { 100, 50, 0 }, 0, 1, 4, 8, 5, 100, 1, { 100, 50, 0 }, 1, 4 },
        { "end caps", { 100, -50, 0 }, { 100, 50, 0 }, FXF_END_CAPS, 1, 4, 0, 1, 50, 3, { 100, 50, 0 }, 1, 2 },
        { "crossing the view behind the viewer: not drawn", { -1, -5000, 0 }, { -1, 5000, 0 }, 0, 1, 4, 0, 1, 50, 0,
          {}, 0, 0 },
    };
    for (const Row &r : rows) {
        // The counts below need one primitive in the table; the previous row's line would
        // otherwise still be alive and add its polygons.
        FX_ResetEffects();
        const vec3_t white = { 1, 1, 1 };
        FXLine *line = FX_CreateLineEx(r.start, r.end, white, white, 21, r.flags, r.textureLength, r.width,
                                       r.widthRate, 1, 1, 1000);
        ASSERT_NE(line, nullptr);
        line->capShader = 22;
        Frames(r.frames, r.ms);
        ASSERT_EQ(host.polygons.size(), r.polygons) << r.why;
        if (!r.polygons)
            continue;
        EXPECT_VEC_NEAR(line->end, r.drawnEnd[0], r.drawnEnd[1], r.drawnEnd[2], 1e-3f) << r.why;
        const fakeCgamePolygon &beam = host.polygons[0];
        EXPECT_EQ(beam.shader, 21);
        ASSERT_EQ(beam.verts.size(), 4u);
        // The first two corners sit at the start of the texture and the last two at its far end,
        // so the first coordinate runs across the beam and the second along it.
        const float st[4][2] = { { 0, 0 }, { 1, 0 }, { 1, r.textureEnd }, { 0, r.textureEnd } };
        for (int k = 0; k < 4; k++) {
            EXPECT_NEAR(beam.verts[k].st[0], st[k][0], 1e-4f) << r.why;
            EXPECT_NEAR(beam.verts[k].st[1], st[k][1], 1e-4f) << r.why;
        }
        // The fully retracted row ends with both points equal, which leaves no direction for the
        // facing test.
        if (Distance(line->origin, line->end) > 0)
            ExpectFacingRibbon(beam, line->origin, line->end, r.halfWidth, r.why);
        for (size_t k = 1; k < host.polygons.size(); k++)
            EXPECT_EQ(host.polygons[k].shader, 22) << "caps use the cap shader";
    }
}

TEST_F(EffectsTest, TaperedLineNarrowsToAPoint) {
    const vec3_t start = { 100, -50, 0 }, end = { 100, 50, 0 };
    FXLine2 *spike = FX_CreateLine2(start, end, 23, 0, 1, 8, 0, 0, 0, 1, 1, 1000);
    ASSERT_NE(spike, nullptr);
    Frame(50);
    // The spike is three triangles sharing the start point. With an end width of 0 the first one
    // has both far corners on the end point, and the other two reach out to the start's corners, 8
    // / 2 = 4 units away.
    ASSERT_EQ(host.polygons.size(), 3u);
    for (const fakeCgamePolygon &tri : host.polygons) {
        ASSERT_EQ(tri.verts.size(), 3u);
        EXPECT_VEC_NEAR(tri.verts[0].xyz, 100, -50, 0, 0) << "every triangle starts at the start point";
        EXPECT_FLOAT_EQ(tri.verts[0].st[0], 0.5f);
    }
    EXPECT_VEC_NEAR(host.polygons[0].verts[1].xyz, 100, 50, 0, 1e-4f) << "the end is a point";
    EXPECT_VEC_NEAR(host.polygons[0].verts[2].xyz, 100, 50, 0, 1e-4f);
    EXPECT_NEAR(Distance(host.polygons[1].verts[2].xyz, start), 4, 1e-4f) << "the start keeps its full width";
    EXPECT_NEAR(Distance(host.polygons[2].verts[2].xyz, start), 4, 1e-4f);
}

TEST_F(EffectsTest, BezierRibbon) {
    const vec3_t start = { 100, -50, 0 }, end = { 100, 50, 0 }, c1 = { 100, -20, 40 }, c2 = { 100, 20, 40 };
    const vec3_t drift = { 0, 0, 100 };
    FXBezier *b = FX_CreateBezier(start, end, c1, c2, drift, nullptr, 4, 0, 1, 1, 1000, nullptr, nullptr, 31, 0);
    ASSERT_NE(b, nullptr);
    Frame(50);
    ASSERT_EQ(host.polygons.size(), 17u) << "seventeen steps along the curve";
    const auto &first = host.polygons[0].verts;
    for (const polyVert &v : first)
        EXPECT_VEC_NEAR(v.xyz, 100, -50, 0, 1e-4f) << "the first segment has no length: the ribbon starts in a point";
    for (size_t k = 1; k < host.polygons.size(); k++) {
        const auto &prev = host.polygons[k - 1].verts, &cur = host.polygons[k].verts;
        // Corners 3 and 2 of one segment are reused as corners 0 and 1 of the next, hence the
        // tolerance of 0.
        EXPECT_VEC_NEAR(cur[0].xyz, prev[3].xyz[0], prev[3].xyz[1], prev[3].xyz[2], 0) << "joined without gaps";
        EXPECT_VEC_NEAR(cur[1].xyz, prev[2].xyz[0], prev[2].xyz[1], prev[2].xyz[2], 0);
        EXPECT_FLOAT_EQ(cur[0].st[1], 0);
        EXPECT_FLOAT_EQ(cur[2].st[1], 1) << "without wrapping every segment runs the texture once";
    }
    // The last two corners lie on either side of the curve, so their midpoint is the point on the
    // curve itself.
    vec3_t lastEnd;
    VectorAdd(host.polygons[16].verts[2].xyz, host.polygons[16].verts[3].xyz, lastEnd);
    VectorScale(lastEnd, 0.5f, lastEnd);
    EXPECT_VEC_NEAR(lastEnd, 100, 50, 0, 1e-3f) << "it ends on the end point";

    const float bend = b->control1[2];
    Frames(5, 50);
    EXPECT_GT(b->control1[2], bend) << "a drifting control point bends the curve further";
    EXPECT_VEC_NEAR(b->origin, 100, -50, 0, 0) << "its ends stay";
    EXPECT_VEC_NEAR(b->end, 100, 50, 0, 0);

    FX_ResetEffects();
    b = FX_CreateBezier(start, end, c1, c2, nullptr, nullptr, 4, 0, 1, 1, 1000, nullptr, nullptr, 31,
                        FXF_WRAP_TEXTURE);
    b->textureLength = 2;
    Frame(50);
    ASSERT_EQ(host.polygons.size(), 17u);
    // Sixteen steps share a texture length of 2: 8 / 16 x 2 = 1 here, and 9 / 16 x 2 = 1.125 at
    // the far corners.
    EXPECT_FLOAT_EQ(host.polygons[8].verts[0].st[1], 1) << "wrapped: halfway along, halfway through the texture";
    EXPECT_FLOAT_EQ(host.polygons[8].verts[2].st[1], 1.125f);

    FX_ResetEffects();
    // Three of the points are at x = -10 and the second control point is at x = 500, so this case
    // shows that the second control point has no say in the cull.
    const vec3_t behind1 = { -10, -50, 0 }, behind2 = { -10, 50, 0 }, behindC = { -10, 0, 40 }, frontC = { 500, 0, 40 };
    FX_CreateBezier(behind1, behind2, behindC, frontC, nullptr, nullptr, 4, 0, 1, 1, 1000, nullptr, nullptr, 31, 0);
    Frame(50);
    EXPECT_TRUE(host.polygons.empty()) << "start, end and the first control point behind: not drawn";
}
