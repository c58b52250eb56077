// The shapes the effects draw (rail kinds, lightning, lines, ribbons, cylinders, bolts) as
// geometry tables, the dynamic lights' spot and their share of a model's light worked out on
// the CPU; then drawn through the interface on the software driver and checked by pixel.
#include "front_fixture.h"

#include "renderer/tr_local.h"
#include "tools/mapbuild/mapbuild.h"

#include <cmath>
#include <limits>

namespace front {
namespace {

// Builds an entity running from origin to oldOrigin, with the world's axes. The shape parameters
// stay zero, so a test sets just those its kind reads. The four colour bytes all differ, so a
// swapped channel or a replaced alpha shows up in a vertex.
renderRefEntity Shape(int type, vec3_t from, vec3_t to) {
    renderRefEntity e{};
    e.reType = type;
    VectorCopy(from, e.origin);
    VectorCopy(to, e.oldOrigin);
    VectorSet(e.axis[0], 1, 0, 0);
    VectorSet(e.axis[1], 0, 1, 0);
    VectorSet(e.axis[2], 0, 0, 1);
    e.shaderRGBA[0] = 10, e.shaderRGBA[1] = 20, e.shaderRGBA[2] = 30, e.shaderRGBA[3] = 40;
    return e;
}

// Nothing but the eye's position is set: the cases differ by where the viewer stands, not by where
// it looks.
drawContext_t Viewer(float x, float y, float z) {
    drawContext_t ctx;
    VectorSet(ctx.viewOrigin, x, y, z);
    return ctx;
}

// Compares position within 0.001 units and texture coordinates within 0.0001. Colour is left out,
// so tests that care about it check it themselves.
void ExpectVert(const drawVert_t &v, float x, float y, float z, float s, float t, const char *why) {
    EXPECT_NEAR(v.xyz[0], x, 1e-3f) << why;
    EXPECT_NEAR(v.xyz[1], y, 1e-3f) << why;
    EXPECT_NEAR(v.xyz[2], z, 1e-3f) << why;
    EXPECT_NEAR(v.st[0], s, 1e-4f) << why;
    EXPECT_NEAR(v.st[1], t, 1e-4f) << why;
}

// Tells whether an item could be drawn: finite positions and texture coordinates, and indexes that
// stay inside the vertex array. An empty item passes, so this can also be called after a shape was
// refused.
bool AllFinite(const sceneItem_t &item) {
    for (const drawVert_t &v : item.verts)
        for (float f : { v.xyz[0], v.xyz[1], v.xyz[2], v.st[0], v.st[1] })
            if (!std::isfinite(f))
                return false;
    for (uint32_t i : item.indexes)
        if (i >= item.verts.size())
            return false;
    return true;
}

// Most cases share this line of 100 units along +x; expected values such as the end corners at x =
// 100 and the number of ring segments rest on that length.
vec3_t kStart = { 0, 0, 0 }, kEnd = { 100, 0, 0 };

// Checks the counts R_ShapeSize announces and the geometry R_ShapeItem builds against one table,
// so the two can't drift apart unnoticed. A quad is 4 vertices and 6 indexes: the rings give 100 /
// 32 = 3 segments, less one = 2 quads, hence 8 and 12. Drawing both windings doubles the indexes
// and leaves the vertices as they are.
TEST(SceneShapes, EachKindBuildsTheVerticesAndIndexesItsSizeSays) {
    struct Case {
        int type;
        bool twoSided;
        int verts, indexes;
        const char *why;
    } cases[] = {
        { RSHAPE_RAIL_CORE, false, 4, 6, "the rail core: one quad, one winding" },
        { RSHAPE_RAIL_RINGS, false, 8, 12, "100 units of rings: three segments of 32, less one" },
        { RSHAPE_LIGHTNING, false, 16, 24, "lightning: four quads turned 45 degrees apart" },
        { RSHAPE_LINE, true, 4, 6, "a line with a two-sided shader: one winding" },
        { RSHAPE_LINE, false, 4, 12, "and with a one-sided shader both windings" },
        { RSHAPE_ORIENTED_LINE, false, 4, 12, "the oriented line" },
        { RSHAPE_TAPERED_LINE, true, 6, 12, "the tapered line: six vertices" },
        { RSHAPE_TAPERED_LINE, false, 6, 24, "and its back faces" },
        { RSHAPE_BEZIER, true, 132, 198, "the ribbon: 33 segments, not 32" },
        { RSHAPE_CYLINDER, false, 32, 48, "a far cylinder: the fewest sides, one winding always" },
        { RSHAPE_ELECTRICITY, true, 64, 96, "the bolt: sixteen segments" },
    };
    for (const Case &c : cases) {
        renderRefEntity e = Shape(c.type, kStart, kEnd);
        // One set of numbers serves every kind, though each reads the slots its own way: slot 1 is
        // the end width of a tapered line, but the x of a ribbon's first control point.
        e.shapeParams[0] = 4, e.shapeParams[1] = 2, e.shapeParams[2] = 1, e.shapeParams[3] = 10;
        // High above the line, so there is a clear sideways direction to spread along, and far
        // enough that the cylinder falls to its minimum of 8 sides: 4 * 256 / 1000 is about 1.
        const drawContext_t ctx = Viewer(50, 0, 1000);
        int v = 0, i = 0;
        ASSERT_TRUE(R_ShapeSize(e, ctx, c.twoSided, &v, &i)) << c.why;
        sceneItem_t item;
        ASSERT_TRUE(R_ShapeItem(e, ctx, c.twoSided, item)) << c.why;
        EXPECT_EQ(int(item.verts.size()), c.verts) << c.why;
        EXPECT_EQ(int(item.indexes.size()), c.indexes) << c.why;
        EXPECT_EQ(v, c.verts) << c.why;
        EXPECT_EQ(i, c.indexes) << c.why;
        EXPECT_TRUE(AllFinite(item)) << c.why;
    }
}

TEST(SceneShapes, LinesLieAcrossTheViewWithTheirTextureAlongThem) {
    // Seen from above, the line along +x spreads along +y.
    const drawContext_t above = Viewer(0, 0, 100);
    renderRefEntity line = Shape(RSHAPE_LINE, kStart, kEnd);
    // Slot 0 is the full width, so the corners lie 5 units to each side; slot 2 is the texture
    // repeat, reached at the far end.
    line.shapeParams[0] = 10, line.shapeParams[2] = 3;
    sceneItem_t item;
    ASSERT_TRUE(R_ShapeItem(line, above, true, item));
    ExpectVert(item.verts[0], 0, 5, 0, 0, 0, "A: the start plus half the width");
    ExpectVert(item.verts[1], 0, -5, 0, 1, 0, "B: the start less it");
    ExpectVert(item.verts[2], 100, -5, 0, 1, 3, "C: the end, t the repeat");
    ExpectVert(item.verts[3], 100, 5, 0, 0, 3, "D");
    EXPECT_EQ(item.verts[0].color[3], 40) << "the entity's colour with its alpha";
    // The exact order matters, not just the set of corners: both triangles run counter-clockwise
    // as the viewer above sees them and share the edge B D.
    const std::vector<uint32_t> front = { 0, 1, 3, 3, 1, 2 };
    EXPECT_EQ(item.indexes, front) << "A B D and D B C";

    renderRefEntity oriented = Shape(RSHAPE_ORIENTED_LINE, kStart, kEnd);
    oriented.shapeParams[0] = 8;
    // The length of 3 is deliberate: used as it stands, it would put the corners at 12 units
    // instead of half the width, 4.
    VectorSet(oriented.axis[1], 0, 0, 3);   // normalised before use
    item = {};
    ASSERT_TRUE(R_ShapeItem(oriented, above, true, item));
    ExpectVert(item.verts[0], 0, 0, 4, 0, 0, "the oriented line spreads along its second axis");
    // The repeat in slot 2 is still zero here, yet t reaches 1: this kind doesn't take its repeat
    // from that slot.
    ExpectVert(item.verts[2], 100, 0, -4, 1, 1, "its texture runs 0 to 1");

    renderRefEntity tapered = Shape(RSHAPE_TAPERED_LINE, kStart, kEnd);
    tapered.shapeParams[0] = 10, tapered.shapeParams[1] = 4;
    item = {};
    ASSERT_TRUE(R_ShapeItem(tapered, above, true, item));
    // The six vertices go round the outline: across the start from +5 to -5, then back across the
    // end from -2 to +2. That is why s runs 0, 0.5, 1 and then 1, 0.5, 0, with a middle vertex on
    // the centre line at each end.
    const float expected[6][5] = { { 0, 5, 0, 0, 0 },      { 0, 0, 0, 0.5f, 0 },   { 0, -5, 0, 1, 0 },
                                   { 100, -2, 0, 1, 1 },   { 100, 0, 0, 0.5f, 1 }, { 100, 2, 0, 0, 1 } };
    for (int i = 0; i < 6; i++)
        ExpectVert(item.verts[size_t(i)], expected[i][0], expected[i][1], expected[i][2], expected[i][3],
                   expected[i][4], "the tapered line narrows from the start width to the end width");
}

TEST(SceneShapes, RibbonAndBoltChainTheirSegmentsFromEndToEnd) {
    const drawContext_t above = Viewer(50, 0, 500);
    renderRefEntity bezier = Shape(RSHAPE_BEZIER, kStart, kEnd);
    bezier.shapeParams[0] = 6;
    // The two control points pull the curve 40 units towards +y, while its ends stay on the x
    // axis.
    VectorSet(&bezier.shapeParams[1], 30, 40, 0);
    VectorSet(&bezier.shapeParams[4], 70, 40, 0);
    sceneItem_t item;
    ASSERT_TRUE(R_ShapeItem(bezier, above, true, item));
    ExpectVert(item.verts[0], 0, 0, 0, 0, 0, "the ribbon begins in a point");
    ExpectVert(item.verts[1], 0, 0, 0, 1, 0, "both of its first corners");
    // Each segment has four vertices of its own, so neighbours join only if their corners agree:
    // corner 0 of one must match corner 3 of the one before. Segment k starts at curve parameter k
    // / 32, which makes its t equal to k / 64.
    for (size_t k = 1; k < 33; k++) {
        EXPECT_FLOAT_EQ(item.verts[k * 4].xyz[0], item.verts[(k - 1) * 4 + 3].xyz[0]) << "segment " << k << " starts on the last one's end";
        EXPECT_FLOAT_EQ(item.verts[k * 4].st[1], float(k) / 64) << "t is half the curve parameter";
    }
    // Segment 31 ends at the curve's end; segment 32 runs on past it, to t = 33/32.
    const drawVert_t &c31 = item.verts[31 * 4 + 2], &d31 = item.verts[31 * 4 + 3];
    // The mean of the two end corners cancels the ribbon's width and leaves the point on the curve
    // itself.
    EXPECT_NEAR((c31.xyz[0] + d31.xyz[0]) / 2, 100, 1e-3f);
    EXPECT_NEAR((c31.xyz[1] + d31.xyz[1]) / 2, 0, 1e-3f);
    // At parameter 33/32 the curve has reached x of about 102.8, so 100.5 tells the extra segment
    // from one that stops at the end.
    EXPECT_GT((item.verts[32 * 4 + 2].xyz[0] + item.verts[32 * 4 + 3].xyz[0]) / 2, 100.5f);

    renderRefEntity bolt = Shape(RSHAPE_ELECTRICITY, kStart, kEnd);
    bolt.shapeParams[0] = 4, bolt.shapeParams[1] = 0.5f, bolt.shapeParams[2] = 2;
    // Fixes the sequence rand() returns, so a bolt that draws its joints from it has the same
    // shape on each run and the limits below don't pass or fail by chance.
    srand(7);
    item = {};
    ASSERT_TRUE(R_ShapeItem(bolt, above, true, item));
    EXPECT_NEAR((item.verts[0].xyz[0] + item.verts[1].xyz[0]) / 2, 0, 1e-3f) << "the bolt leaves the start";
    const drawVert_t &c = item.verts[15 * 4 + 2], &d = item.verts[15 * 4 + 3];
    EXPECT_NEAR((c.xyz[0] + d.xyz[0]) / 2, 100, 1e-3f) << "and reaches the end";
    EXPECT_NEAR((c.xyz[1] + d.xyz[1]) / 2, 0, 1e-3f);
    // The bolt's corners are numbered differently from the ribbon's at a joint: here corner 1
    // meets corner 2 of the segment before.
    for (size_t k = 1; k < 16; k++)
        EXPECT_FLOAT_EQ(item.verts[k * 4 + 1].xyz[1], item.verts[(k - 1) * 4 + 2].xyz[1]) << "joint " << k;
    // Vertices 5 and 6 belong to the second segment. Unlike the ribbon's, its t starts over
    // instead of carrying on from the first.
    EXPECT_FLOAT_EQ(item.verts[5].st[1], 0) << "each segment's texture starts at 0";
    EXPECT_FLOAT_EQ(item.verts[6].st[1], 2) << "and runs to the repeat";
    float wander = 0;
    for (const drawVert_t &v : item.verts)
        wander = std::max(wander, std::fabs(v.xyz[1]));
    // Half the width accounts for 2 units at most, so anything above 3 must come from the centre
    // line moving.
    EXPECT_GT(wander, 3) << "the bolt strays from the straight line";
    // The bound is half the width plus deviation times length: 2 + 0.5 * 100 = 52.
    EXPECT_LT(wander, 2 + 0.5f * 100 * 16 / 16) << "by no more than the deviation allows";
}

// The side count is the base width times 256 over the viewer's distance, cut to a whole number and
// held between 8 and 64. From 100 units away 20 * 256 / 100 = 51.2 gives 51. Beside the cylinder
// the distance is taken to its axis, below it to its base.
TEST(SceneShapes, CylinderSidesFollowItsSizeOnScreen) {
    vec3_t base = { 0, 0, 0 };
    // Both ends are the same point on purpose: the height comes from slot 3 along the first axis,
    // not from oldOrigin.
    renderRefEntity cyl = Shape(RSHAPE_CYLINDER, base, base);
    VectorSet(cyl.axis[0], 0, 0, 1);
    cyl.shapeParams[0] = 20, cyl.shapeParams[1] = 10, cyl.shapeParams[2] = 2, cyl.shapeParams[3] = 50;
    struct Case {
        float x, y, z;
        int sides;
        const char *why;
    } cases[] = {
        { 1000, 0, 25, 8, "far away: 20 * 256 / 1000 is 5, raised to 8" },
        { 100, 0, 25, 51, "100 from the axis beside it: 20 * 256 / 100" },
        { 0, 0, 25, 8, "on the axis: no finite quotient, 8" },
        { 0, 0, -20, 64, "20 below the base: 256 sides, lowered to 64" },
    };
    for (const Case &c : cases) {
        sceneItem_t item;
        ASSERT_TRUE(R_ShapeItem(cyl, Viewer(c.x, c.y, c.z), false, item)) << c.why;
        EXPECT_EQ(int(item.verts.size()), 4 * c.sides) << c.why;
        EXPECT_TRUE(AllFinite(item)) << c.why;
    }
    sceneItem_t item;
    ASSERT_TRUE(R_ShapeItem(cyl, Viewer(1000, 0, 25), false, item));
    // In each side, vertex 0 is on the base, vertex 1 above it on the top, and vertex 2 the next
    // corner along the base.
    const drawVert_t &b0 = item.verts[0], &t0 = item.verts[1];
    EXPECT_NEAR(std::hypot(b0.xyz[0], b0.xyz[1]), 10, 1e-3f) << "the base: half the base width from the axis";
    EXPECT_NEAR(b0.xyz[2], 0, 1e-3f);
    EXPECT_NEAR(std::hypot(t0.xyz[0], t0.xyz[1]), 5, 1e-3f) << "the top: half the top width";
    EXPECT_NEAR(t0.xyz[2], 50, 1e-3f) << "at the height along the axis";
    EXPECT_FLOAT_EQ(b0.st[0], 0);
    EXPECT_FLOAT_EQ(item.verts[2].st[0], 2) << "unwrapped: every side runs s from 0 to the repeat";
    EXPECT_FLOAT_EQ(t0.st[1], 1);
    EXPECT_EQ(b0.color[3], 255) << "the cylinder's alpha is forced opaque";
    EXPECT_FLOAT_EQ(item.verts[4 * 7 + 2].xyz[0], b0.xyz[0]) << "the last side closes on the first point";

    int wrap = 1;
    // The wrap flag is an integer kept in a float slot, so its bits are copied; assigning 1 would
    // store the different bit pattern of 1.0f.
    memcpy(&cyl.shapeParams[5], &wrap, sizeof(wrap));
    item = {};
    ASSERT_TRUE(R_ShapeItem(cyl, Viewer(1000, 0, 25), false, item));
    // Wrapped, the repeat of 2 is shared out over the 8 sides, 0.25 each, so s climbs once round
    // the cylinder.
    EXPECT_FLOAT_EQ(item.verts[4].st[0], 2.0f / 8) << "wrapped: side 1 starts at repeat / n";
    EXPECT_FLOAT_EQ(item.verts[4 * 7 + 2].st[0], 2) << "and the last ends at the repeat";
}

// A shape that can't be built must be refused whole, while one that merely collapses to zero width
// is still built. Each case spoils one input and leaves the rest usable, so the outcome can be
// laid to that input.
TEST(SceneShapes, DegenerateInputsGiveNoUnusableVertex) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        int type;
        float endX;
        int param;
        float value;
        bool drawn;
        const char *why;
    } cases[] = {
        { RSHAPE_LINE, 0, 0, 4, false, "a line from a point to itself" },
        { RSHAPE_ELECTRICITY, 0, 0, 4, false, "a bolt of no length" },
        { RSHAPE_TAPERED_LINE, 0, 0, 4, false, "a tapered line of no length" },
        { RSHAPE_RAIL_CORE, 0, 0, 4, false, "a rail of no length" },
        { RSHAPE_LIGHTNING, 0, 0, 4, false, "lightning of no length" },
        { RSHAPE_LINE, 100, 0, 0, true, "zero width: a collapsed quad, still finite" },
        { RSHAPE_LINE, 100, 0, nan, false, "a NaN width" },
        { RSHAPE_ELECTRICITY, 100, 1, inf, false, "an infinite deviation" },
        { RSHAPE_BEZIER, 100, 4, nan, false, "a NaN control point" },
        { RSHAPE_BEZIER, 100, 1, 1e30f, false, "a huge control point" },
        { RSHAPE_LINE, 1e30f, 0, 4, false, "a huge end point" },
        { RSHAPE_LINE, nan, 0, 4, false, "a NaN end point" },
        { RSHAPE_CYLINDER, 100, 3, 1e30f, false, "a huge cylinder height" },
        { RSHAPE_RAIL_RINGS, 100000, 0, 4, true, "100000 units of rings: built, and finite" },
        { RSHAPE_RAIL_RINGS, 1000000, 0, 4, false, "a million units: more rings than a scene's budget" },
    };
    for (const Case &c : cases) {
        vec3_t end = { c.endX, 0, 0 };
        renderRefEntity e = Shape(c.type, kStart, end);
        e.shapeParams[0] = 4, e.shapeParams[1] = 2, e.shapeParams[3] = 10;
        // Must come after the defaults, since the spoiled slot may be one of those just set.
        e.shapeParams[c.param] = c.value;
        const drawContext_t ctx = Viewer(50, 30, 40);
        sceneItem_t item;
        int v = 0, i = 0;
        const bool sized = R_ShapeSize(e, ctx, false, &v, &i);
        // Either function may refuse. If the size is refused, the item is not attempted and stays
        // empty; if the build itself refuses, it must have removed whatever it had begun.
        const bool built = sized && R_ShapeItem(e, ctx, false, item);
        EXPECT_EQ(built, c.drawn) << c.why;
        EXPECT_TRUE(AllFinite(item)) << c.why;
        if (!built) {
            EXPECT_TRUE(item.verts.empty() && item.indexes.empty()) << c.why << ": nothing is left behind";
        }
    }
    // The viewer on the line's extension: no perpendicular, the quad collapses but stays finite.
    renderRefEntity line = Shape(RSHAPE_LINE, kStart, kEnd);
    line.shapeParams[0] = 4;
    sceneItem_t item;
    // The direction to the viewer is parallel to the line, so their cross product is zero and
    // gives no sideways direction. The shape still counts as built, with its corners lying on the
    // line.
    ASSERT_TRUE(R_ShapeItem(line, Viewer(200, 0, 0), true, item));
    EXPECT_TRUE(AllFinite(item));
    EXPECT_FLOAT_EQ(item.verts[0].xyz[1], 0);
    // A cylinder with no axis has no direction to stand along.
    renderRefEntity cyl = Shape(RSHAPE_CYLINDER, kStart, kStart);
    VectorSet(cyl.axis[0], 0, 0, 0);
    // Width and height are usable, which leaves the zero axis as the reason for the refusal.
    cyl.shapeParams[0] = 4, cyl.shapeParams[3] = 10;
    item = {};
    EXPECT_FALSE(R_ShapeItem(cyl, Viewer(50, 0, 0), false, item));
    EXPECT_TRUE(item.verts.empty());
}

// ---- dynamic lights on the CPU

// A floor square 256 wide at z = 0 facing up, as two triangles.
void Floor(std::vector<drawVert_t> &verts, std::vector<uint32_t> &indexes) {
    const float corners[4][2] = { { 0, 0 }, { 256, 0 }, { 256, 256 }, { 0, 256 } };
    verts.clear();
    for (const auto &c : corners) {
        drawVert_t v{};
        VectorSet(v.xyz, c[0], c[1], 0);
        VectorSet(v.normal, 0, 0, 1);
        verts.push_back(v);
    }
    // Both triangles wind counter-clockwise seen from above, the side the normals point to.
    indexes = { 0, 1, 2, 0, 2, 3 };
}

// Sums half the cross product's length over the triangles. The result doesn't depend on how a
// clipped face is split, but a triangle emitted twice counts twice; an empty list gives 0.
float Area(const std::vector<drawVert_t> &verts, const std::vector<uint32_t> &indexes) {
    float area = 0;
    for (size_t i = 0; i + 2 < indexes.size(); i += 3) {
        vec3_t e1, e2, n;
        VectorSubtract(verts[indexes[i + 1]].xyz, verts[indexes[i]].xyz, e1);
        VectorSubtract(verts[indexes[i + 2]].xyz, verts[indexes[i]].xyz, e2);
        R_Cross(e1, e2, n);
        area += R_Length(n) / 2;
    }
    return area;
}

// The floor is cut to a square reaching one radius to each side of the light, whatever its height,
// while brightness falls with height as 1 - height / radius. At 16 above with radius 64 that is
// 0.75 * 255 = 191, and the green of 0.5 comes out at half of it.
TEST(DynamicLights, TheSpotCoversTheLightsReachOnTheFacesItLights) {
    std::vector<drawVert_t> floor, out;
    std::vector<uint32_t> floorIndexes, outIndexes;
    Floor(floor, floorIndexes);
    struct Case {
        float x, y, z, radius;
        float area;
        int red;
        const char *why;
    } cases[] = {
        { 128, 128, 32, 64, 128 * 128, 128, "above the middle: the square of the reach, half bright at half the reach" },
        { 0, 0, 16, 64, 64 * 64, 191, "over a corner: the quarter of it on the floor" },
        { 128, 128, 8, 64, 128 * 128, 223, "nearer the floor: brighter" },
        { 128, 128, -8, 64, 0, 0, "below the floor: it lights the back, which is not drawn" },
        { 128, 128, 70, 64, 0, 0, "higher than its reach" },
        { 600, 128, 10, 64, 0, 0, "beside the floor, beyond its reach" },
        { 128, 128, 10, 0, 0, 0, "a light of no radius" },
    };
    for (const Case &c : cases) {
        dlight_t light{};
        VectorSet(light.origin, c.x, c.y, c.z);
        light.radius = c.radius;
        VectorSet(light.color, 1, 0.5f, 0);
        // Each case starts from empty lists, so the area measured belongs to this light alone.
        out.clear();
        outIndexes.clear();
        R_DlightTriangles(light, floor.data(), int(floor.size()), floorIndexes.data(), int(floorIndexes.size()), out,
                          outIndexes);
        EXPECT_NEAR(Area(out, outIndexes), c.area, 1) << c.why;
        for (const drawVert_t &v : out) {
            EXPECT_NEAR(v.color[0], c.red, 1) << c.why;
            EXPECT_NEAR(v.color[1], c.red / 2, 1) << c.why;
            // The texture's centre lies under the light and its edges at the reach.
            const float ds = std::fabs(v.xyz[0] - c.x), dt = std::fabs(v.xyz[1] - c.y);
            EXPECT_GE(v.st[0], -1e-4f) << c.why;
            EXPECT_LE(v.st[0], 1 + 1e-4f) << c.why;
            EXPECT_GE(v.st[1], -1e-4f) << c.why;
            EXPECT_LE(v.st[1], 1 + 1e-4f) << c.why;
            // Adding both offsets leaves open which texture axis follows which world axis, and in
            // which direction. At a corner of the spot both distances are 64: (64 + 64) / 128 = 1,
            // which is 0.5 from the centre on each axis.
            EXPECT_NEAR(std::fabs(v.st[0] - 0.5f) + std::fabs(v.st[1] - 0.5f), (ds + dt) / (2 * c.radius), 1e-3f) << c.why;
        }
    }
}

// The light adds 16 * radius^2 / distance^2 to what the grid gave, with the distance held at 16 or
// more. The cap is what keeps a model standing on the light at 2500 instead of infinity.
TEST(DynamicLights, ModelsTakeTheLightsShareByDistance) {
    // The list belongs to the renderer's global state, so it is emptied first and a light left by
    // another test can't add to the sums.
    tr.dlights.clear();
    dlight_t light{};
    VectorSet(light.origin, 100, 0, 0);
    light.radius = 200;
    VectorSet(light.color, 1, 0, 0);
    tr.dlights.push_back(light);
    struct Case {
        float x;
        float red;
        const char *why;
    } cases[] = {
        { 0, 64, "100 away: 16 * 200^2 / 100^2" },
        { 95, 2500, "5 away counts as the minimum of 16: 16 * 200^2 / 16^2" },
        { 100, 2500, "at the light itself: no division by zero" },
    };
    for (const Case &c : cases) {
        const vec3_t origin = { c.x, 0, 0 };
        // Stands in for the light grid's result: 10 in each channel, coming from straight above.
        // Both are changed in place by the call.
        vec3_t directed = { 10, 10, 10 }, dir = { 0, 0, 1 };
        R_DlightEntityLight(origin, directed, dir);
        EXPECT_NEAR(directed[0], 10 + c.red, 0.5f) << c.why;
        // The light is pure red, so the other channels must keep the grid's value.
        EXPECT_FLOAT_EQ(directed[1], 10) << c.why;
        EXPECT_NEAR(R_Length(dir), 1, 1e-4f) << c.why;
        EXPECT_TRUE(std::isfinite(dir[0])) << c.why;
        // Checked for this case alone: the light is 100 units along +x and strong against the
        // grid, whereas a model at the light's own position has no direction towards it.
        if (c.x == 0) {
            EXPECT_GT(dir[0], 0.9f) << "the light's direction outweighs the grid's";
        }
    }
    // Sets up the case without lights and also leaves the shared list empty for whichever test
    // runs next.
    tr.dlights.clear();
    const vec3_t origin = { 0, 0, 0 };
    vec3_t directed = { 10, 10, 10 }, dir = { 0, 0, 1 };
    R_DlightEntityLight(origin, directed, dir);
    EXPECT_FLOAT_EQ(directed[0], 10) << "no lights: the grid's light stands";
    EXPECT_FLOAT_EQ(dir[2], 1);
}

}   // namespace
}   // namespace front
