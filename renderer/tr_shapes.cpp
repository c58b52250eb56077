// The scene shapes the effects draw with: the rail core, rail rings and lightning bolt, and the
// generated line, oriented line, tapered line, Bezier ribbon, cylinder and electric bolt. Each is
// built on the CPU into one scene item in world space, coloured by the entity's shaderRGBA.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The stock kinds' fixed sizes.
constexpr float RAIL_CORE_WIDTH = 6, RAIL_RING_WIDTH = 16, RAIL_SEGMENT_LENGTH = 32, LIGHTNING_WIDTH = 8;
// R_ShapeSize multiplies both of these, so they count quads: the builders loop this many times and
// add one four-cornered Segment per pass. The two places have to change together.
constexpr int BEZIER_SEGMENTS = 33, BOLT_POINTS = 16;
constexpr int CYLINDER_MIN_SIDES = 8, CYLINDER_MAX_SIDES = 64;

// The pair of corners on which the last quad ended. The next quad starts from them instead of its
// own start corners, so a bending strip has no cracks at its bends.
struct joint_t {
    vec3_t a{}, b{};
};

// Appends vertices and triangles to the item it refers to, which must outlive it. twoSided means
// that one set of triangles is enough; without it Segment and R_TaperedLine add each triangle
// again with reversed winding.
struct shapeBuilder_t {
    sceneItem_t &item;
    bool twoSided;
    byte rgba[4];

    // Returns the new vertex's index within the whole item, ready for Tri. A null color takes the
    // builder's own rgba.
    uint32_t Vert(const vec3_t xyz, float s, float t, const byte *color = nullptr) {
        drawVert_t v{};
        VectorCopy(xyz, v.xyz);
        v.st[0] = s;
        v.st[1] = t;
        memcpy(v.color, color ? color : rgba, 4);
        item.verts.push_back(v);
        return uint32_t(item.verts.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { item.indexes.insert(item.indexes.end(), { a, b, c }); }

    // One quad between two points: A, B at the start (or the joint's points), C, D at the end.
    void Segment(const vec3_t start, const vec3_t end, const vec3_t p, joint_t *joint, float t0, float t1) {
        vec3_t a, b, c, d;
        if (joint) {
            VectorCopy(joint->a, a);
            VectorCopy(joint->b, b);
        } else {
            VectorAdd(start, p, a);
            VectorSubtract(start, p, b);
        }
        // The corners run round the quad: with start (0,0,0), end (10,0,0) and p (0,2,0) they are
        // a (0,2,0), b (0,-2,0), c (10,-2,0), d (10,2,0). Both triangles rely on this order.
        VectorSubtract(end, p, c);
        VectorAdd(end, p, d);
        const uint32_t ia = Vert(a, 0, t0), ib = Vert(b, 1, t0), ic = Vert(c, 1, t1), id = Vert(d, 0, t1);
        Tri(ia, ib, id);
        Tri(id, ib, ic);
        // The reverse faces reuse the same four vertices, so only the index count doubles, as
        // R_ShapeSize reckons.
        if (!twoSided) {
            Tri(ia, id, ib);
            Tri(id, ic, ib);
        }
        // d lies on the +p side like a, and c on the -p side like b. Handing them over the other
        // way round would twist the next quad.
        if (joint) {
            VectorCopy(d, joint->a);
            VectorCopy(c, joint->b);
        }
    }
};

// At right angles to the view and the segment; zero when the viewer lies on the segment's line.
void R_ViewPerpendicular(const drawContext_t &ctx, const vec3_t start, const vec3_t end, vec3_t out) {
    vec3_t toViewer, along;
    VectorSubtract(ctx.viewOrigin, start, toViewer);
    VectorSubtract(end, start, along);
    R_Cross(toViewer, along, out);
    R_Normalize(out);
}

// v turned about the unit axis by the angle.
void R_RotateAbout(const vec3_t axis, const vec3_t v, float degrees, vec3_t out) {
    // Rodrigues' formula: the part of v along the axis stays and the rest turns. The axis must
    // have length 1, or the result is scaled as well. For example, x turned 90 degrees about z
    // gives y.
    const float r = degrees * float(M_PI) / 180.0f, c = std::cos(r), s = std::sin(r);
    vec3_t cross;
    R_Cross(axis, v, cross);
    const float along = DotProduct(axis, v) * (1 - c);
    for (int k = 0; k < 3; k++)
        out[k] = v[k] * c + cross[k] * s + axis[k] * along;
}

// Crosses v with the coordinate axis on which v is smallest, which cannot be parallel to a nonzero
// v. For (0,0,1) the tie goes to x and the result is (0,1,0).
void R_Perpendicular(const vec3_t v, vec3_t out) {
    int least = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(v[i]) < std::fabs(v[least]))
            least = i;
    vec3_t axis = { 0, 0, 0 };
    axis[least] = 1;
    R_Cross(v, axis, out);
    R_Normalize(out);
}

bool R_Usable(float v) { return std::isfinite(v) && std::fabs(v) <= SHAPE_MAX_VALUE; }
bool R_Usable(const vec3_t v) { return R_Usable(v[0]) && R_Usable(v[1]) && R_Usable(v[2]); }

// The rail's quad, as the lightning bolt also draws it: fading in from a quarter at the start.
void R_RailCoreQuad(shapeBuilder_t &b, const vec3_t start, const vec3_t end, const vec3_t up, float len,
                    float spanWidth) {
    // The picture repeats once every 256 units along the rail, so a length of 512 gives t = 2. It
    // is used as the first texture coordinate; the second one runs across the width.
    const float t = len / 256.0f;
    // A quarter of every channel, alpha included, rounded down: 255 becomes 63. Only v0 takes it,
    // and the other three corners keep the full colour.
    byte dim[4];
    for (int k = 0; k < 4; k++)
        dim[k] = byte(b.rgba[k] / 4);
    vec3_t v0, v1, v2, v3;
    // spanWidth is laid off to both sides, so the quad is twice as wide: RAIL_CORE_WIDTH of 6
    // makes 12 units.
    VectorMA(start, spanWidth, up, v0);
    VectorMA(start, -spanWidth, up, v1);
    VectorMA(end, spanWidth, up, v2);
    VectorMA(end, -spanWidth, up, v3);
    const uint32_t i0 = b.Vert(v0, 0, 0, dim), i1 = b.Vert(v1, 0, 1), i2 = b.Vert(v2, t, 0), i3 = b.Vert(v3, t, 1);
    // One winding only, whatever twoSided says; R_ShapeSize counts six indexes per quad to match.
    b.Tri(i0, i1, i2);
    b.Tri(i2, i1, i3);
}

// The rail's two ends as the viewer sees them, for the core and the lightning.
float R_RailAxis(const renderRefEntity &e, const drawContext_t &ctx, vec3_t forward, vec3_t right) {
    VectorSubtract(e.oldOrigin, e.origin, forward);
    const float len = R_Normalize(forward);
    vec3_t v1, v2;
    VectorSubtract(e.origin, ctx.viewOrigin, v1);
    VectorSubtract(e.oldOrigin, ctx.viewOrigin, v2);
    R_Normalize(v1);
    R_Normalize(v2);
    // The normal of the plane through the viewer and both ends, so a quad widened along it faces
    // the viewer. When the viewer is in line with the rail the two directions are parallel and the
    // quad has no width.
    R_Cross(v1, v2, right);
    R_Normalize(right);
    return len;
}

// One ring per full 32 units, less one when there are several, and at least one: length 100 gives
// 3, then 2; length 20 gives 1. R_ShapeSize and R_ShapeItem both call this, so size and contents
// agree.
int R_RailRingCount(const renderRefEntity &e) {
    vec3_t d;
    VectorSubtract(e.oldOrigin, e.origin, d);
    const double segs = std::floor(double(R_Length(d)) / RAIL_SEGMENT_LENGTH);
    // Capped before the conversion, because a double beyond the range of int has no defined
    // result. R_ShapeSize then compares the count with its vertex limit.
    int n = segs <= 0 ? 1 : segs > 1e6 ? 1000000 : int(segs);
    if (n > 1)
        n--;
    return n;
}

// More sides the larger the tube looks: the greater width times 256 over the nearest distance.
// Width 10 seen from 100 units gives 25.6, so 25 sides. At four widths or closer it reaches the
// upper limit, at 32 widths or farther the lower one.
int R_CylinderSides(const renderRefEntity &e, const drawContext_t &ctx) {
    const float *a = e.axis[0];
    const float height = e.shapeParams[3];
    vec3_t top, toViewer;
    VectorMA(e.origin, height, a, top);
    VectorSubtract(ctx.viewOrigin, e.origin, toViewer);
    vec3_t toTop;
    VectorSubtract(ctx.viewOrigin, top, toTop);
    float nearest = std::min(R_Length(toViewer), R_Length(toTop));
    const float along = DotProduct(a, toViewer);
    // Beside the tube, between its two ends, the axis itself is nearer than either end point, so
    // the distance straight out from the axis counts too.
    if (along >= 0 && along <= height) {
        vec3_t unit, off;
        VectorCopy(a, unit);
        R_Normalize(unit);
        VectorMA(toViewer, -DotProduct(unit, toViewer), unit, off);
        nearest = std::min(nearest, R_Length(off));
    }
    // The viewer on the axis (nearest 0) gives no finite quotient: the fewest sides.
    const double q = double(std::max(e.shapeParams[0], e.shapeParams[1])) * 4.0 / double(nearest) * 64.0;
    // Zero width at zero distance gives NaN and other widths give infinity. The range test also
    // keeps the conversion to int defined, so a quotient too large for int ends with the fewest
    // sides as well.
    if (!std::isfinite(q) || q >= 2147483648.0 || q <= -2147483649.0)
        return CYLINDER_MIN_SIDES;
    return std::clamp(int(q), CYLINDER_MIN_SIDES, CYLINDER_MAX_SIDES);
}

void R_Cylinder(shapeBuilder_t &b, const renderRefEntity &e, const drawContext_t &ctx) {
    vec3_t axis;
    VectorCopy(e.axis[0], axis);
    if (R_Normalize(axis) == 0)
        return;   // no direction to stand along
    // Cylinders are given full alpha whatever the entity asks. This changes the builder's copy,
    // not the entity.
    b.rgba[3] = 255;
    const int n = R_CylinderSides(e, ctx);
    const float baseWidth = e.shapeParams[0], topWidth = e.shapeParams[1], repeat = e.shapeParams[2];
    const float height = e.shapeParams[3];
    int wrap;
    // This parameter carries the bits of an integer, so they are copied rather than converted from
    // float. Any nonzero value turns wrapping on.
    memcpy(&wrap, &e.shapeParams[5], sizeof(wrap));
    vec3_t top, perp, rb, rt;
    VectorMA(e.origin, height, e.axis[0], top);
    R_Perpendicular(e.axis[0], perp);
    // The widths are diameters, hence the halves. Both ends start from the same perpendicular,
    // which keeps the sides straight from base to top.
    VectorScale(perp, baseWidth / 2, rb);
    VectorScale(perp, topWidth / 2, rt);
    for (int i = 0; i < n; i++) {
        vec3_t b0, t0, b1, t1, r;
        R_RotateAbout(axis, rb, float(i) * 360.0f / float(n), r);
        VectorAdd(e.origin, r, b0);
        R_RotateAbout(axis, rt, float(i) * 360.0f / float(n), r);
        VectorAdd(top, r, t0);
        // Turning by 360 degrees would miss the start by a rounding error and leave a hairline
        // gap. Side 0 is turned by 0 degrees, which gives exactly rb and rt.
        if (i + 1 == n) {   // the last side closes on the unrotated points
            VectorAdd(e.origin, rb, b1);
            VectorAdd(top, rt, t1);
        } else {
            R_RotateAbout(axis, rb, float(i + 1) * 360.0f / float(n), r);
            VectorAdd(e.origin, r, b1);
            R_RotateAbout(axis, rt, float(i + 1) * 360.0f / float(n), r);
            VectorAdd(top, r, t1);
        }
        // With wrap the picture goes round the whole tube repeat times, otherwise every side shows
        // it repeat times. For 8 sides and repeat 2, side 3 spans 0.75 to 1 with wrap and 0 to 2
        // without.
        const float s0 = wrap ? float(i) * repeat / float(n) : 0, s1 = wrap ? float(i + 1) * repeat / float(n) : repeat;
        // Sides don't share vertices: without wrap, the edge between two of them needs s = repeat
        // for one and 0 for the other.
        const uint32_t v0 = b.Vert(b0, s0, 0), v1 = b.Vert(t0, s0, 1), v2 = b.Vert(b1, s1, 0), v3 = b.Vert(t1, s1, 1);
        b.Tri(v0, v2, v3);
        b.Tri(v0, v3, v1);
    }
}

void R_Bezier(shapeBuilder_t &b, const renderRefEntity &e, const drawContext_t &ctx) {
    // shapeParams[0] is the width, [1] to [3] the first control point and [4] to [6] the second.
    // The curve starts at origin and heads for oldOrigin.
    const float *p0 = e.origin, *c1 = &e.shapeParams[1], *c2 = &e.shapeParams[4], *p3 = e.oldOrigin;
    // The cubic Bernstein form: t = 0 gives p0, t = 1 gives p3, and t = 0.5 weighs the four points
    // 1/8, 3/8, 3/8, 1/8.
    auto at = [&](float t, vec3_t out) {
        const float u = 1 - t;
        for (int k = 0; k < 3; k++)
            out[k] = u * u * u * p0[k] + 3 * t * u * u * c1[k] + 3 * t * t * u * c2[k] + t * t * t * p3[k];
    };
    joint_t joint;
    VectorCopy(e.origin, joint.a);   // the ribbon begins in a point
    VectorCopy(e.origin, joint.b);
    const float half = e.shapeParams[0] / 2;
    for (int k = 0; k < BEZIER_SEGMENTS; k++) {
        vec3_t from, to, p;
        at(float(k) / 32.0f, from);
        at(float(k + 1) / 32.0f, to);
        // Each piece is turned towards the viewer on its own, and the joint makes it begin on the
        // corners where the last one ended.
        R_ViewPerpendicular(ctx, from, to, p);
        VectorScale(p, half, p);
        b.Segment(from, to, p, &joint, float(k) / 64.0f, float(k + 1) / 64.0f);
    }
}

// From -0.5 to 0.5, both included. The mask keeps 15 bits, so the range is the same where rand()
// returns larger numbers.
float R_BoltRandom() { return float(rand() & 0x7fff) / 32767.0f - 0.5f; }

// Walks from origin to oldOrigin in 16 pieces, each a sixteenth of the way plus a random offset
// that grows with the length. With length 160 and dev 0.5 a step of 10 units strays by up to 5 on
// x and y and 2.5 on z. The path is drawn anew on every call.
void R_Bolt(shapeBuilder_t &b, const renderRefEntity &e, const drawContext_t &ctx) {
    vec3_t d;
    VectorSubtract(e.oldOrigin, e.origin, d);
    const float len = R_Length(d), half = e.shapeParams[0] / 2, dev = e.shapeParams[1], repeat = e.shapeParams[2];
    joint_t joint;
    vec3_t current;
    VectorCopy(e.origin, current);
    for (int i = 0; i < BOLT_POINTS; i++) {
        vec3_t next;
        // The last point is set exactly, so the bolt meets its target however far it strayed. The
        // point before it starts from halfway to the target, which softens that final jump.
        if (i == BOLT_POINTS - 1) {
            VectorCopy(e.oldOrigin, next);
        } else {
            vec3_t base;
            if (i == BOLT_POINTS - 2)
                for (int k = 0; k < 3; k++)
                    base[k] = (current[k] + e.oldOrigin[k]) * 0.5f;
            else
                VectorCopy(current, base);
            float r[3];
            for (float &v : r)
                v = R_BoltRandom();
            r[2] *= 0.5f;
            for (int k = 0; k < 3; k++)
                next[k] = base[k] + (d[k] + r[k] * 2 * dev * len) / 16.0f;
        }
        vec3_t p;
        R_ViewPerpendicular(ctx, current, next, p);
        VectorScale(p, half, p);
        // The first piece has nothing to join, so the joint is given the corners Segment would
        // have worked out itself. From then on Segment keeps it up to date.
        if (i == 0) {
            VectorAdd(current, p, joint.a);
            VectorSubtract(current, p, joint.b);
        }
        b.Segment(current, next, p, &joint, 0, repeat);
        VectorCopy(next, current);
    }
}

void R_TaperedLine(shapeBuilder_t &b, const renderRefEntity &e, const drawContext_t &ctx) {
    vec3_t p;
    R_ViewPerpendicular(ctx, e.origin, e.oldOrigin, p);
    const float hs = e.shapeParams[0] / 2, he = e.shapeParams[1] / 2;
    // Two edge points and a centre point at each end. The centre row holds the middle of the
    // picture on the line's axis even when the two widths differ.
    vec3_t v[6];
    VectorMA(e.origin, hs, p, v[0]);
    VectorCopy(e.origin, v[1]);
    VectorMA(e.origin, -hs, p, v[2]);
    VectorMA(e.oldOrigin, -he, p, v[3]);
    VectorCopy(e.oldOrigin, v[4]);
    VectorMA(e.oldOrigin, he, p, v[5]);
    static const float st[6][2] = { { 0, 0 }, { 0.5f, 0 }, { 1, 0 }, { 1, 1 }, { 0.5f, 1 }, { 0, 1 } };
    // Taken before the vertices go in, since the index tables count from this line's first vertex.
    const uint32_t base = uint32_t(b.item.verts.size());
    for (int i = 0; i < 6; i++)
        b.Vert(v[i], st[i][0], st[i][1]);
    static const uint32_t front[] = { 0, 1, 5, 5, 4, 1, 1, 4, 3, 3, 2, 1 };
    // The same four triangles as in front, each with its winding reversed.
    static const uint32_t back[] = { 0, 5, 1, 5, 1, 4, 1, 3, 4, 3, 1, 2 };
    for (uint32_t i : front)
        b.item.indexes.push_back(base + i);
    if (!b.twoSided)
        for (uint32_t i : back)
            b.item.indexes.push_back(base + i);
}

void R_RailRings(shapeBuilder_t &b, const renderRefEntity &e, int numSegs) {
    vec3_t dir, right, up;
    VectorSubtract(e.oldOrigin, e.origin, dir);
    R_Normalize(dir);
    R_Perpendicular(dir, right);
    R_Cross(dir, right, up);
    // From here dir is a whole step of 32 units, used both for the first ring's offset and for
    // moving from ring to ring.
    VectorScale(dir, RAIL_SEGMENT_LENGTH, dir);
    vec3_t pos[4];
    for (int i = 0; i < 4; i++) {
        // Corners at 45, 135, 225 and 315 degrees, a quarter of the ring width (4 units) from the
        // rail's centre. With several rings the first sits one step in, so a rail of 100 units has
        // them at 32 and 64.
        const float angle = (45.0f + float(i) * 90.0f) * float(M_PI) / 180.0f;
        const float c = std::cos(angle) * 0.25f * RAIL_RING_WIDTH, s = std::sin(angle) * 0.25f * RAIL_RING_WIDTH;
        for (int k = 0; k < 3; k++)
            pos[i][k] = e.origin[k] + right[k] * c + up[k] * s + (numSegs > 1 ? dir[k] : 0);
    }
    for (int i = 0; i < numSegs; i++) {
        const uint32_t base = uint32_t(b.item.verts.size());
        for (int j = 0; j < 4; j++) {
            b.Vert(pos[j], j < 2 ? 1.0f : 0.0f, (j && j != 3) ? 1.0f : 0.0f);
            VectorAdd(pos[j], dir, pos[j]);
        }
        b.Tri(base, base + 1, base + 3);
        b.Tri(base + 3, base + 1, base + 2);
    }
}

}   // namespace

// Tells how many vertices and indexes R_ShapeItem will add for the same entity, view and twoSided,
// so every count here must follow its builder. A Bezier ribbon takes 132 vertices and 198 indexes,
// or 396 when single-sided. The outputs are left alone when it returns false.
bool R_ShapeSize(const renderRefEntity &e, const drawContext_t &ctx, bool twoSided, int *numVerts, int *numIndexes) {
    const int sides = twoSided ? 1 : 2;
    int v = 0, i = 0;
    switch (e.reType) {
    case RSHAPE_RAIL_CORE: v = 4, i = 6; break;
    case RSHAPE_LIGHTNING: v = 16, i = 24; break;
    case RSHAPE_RAIL_RINGS: {
        const int n = R_RailRingCount(e);
        // Compared before multiplying, so 4 * n cannot pass the limit.
        if (n > SHAPE_MAX_VERTS / 4)
            return false;
        v = 4 * n, i = 6 * n;
        break;
    }
    case RSHAPE_LINE:
    case RSHAPE_ORIENTED_LINE: v = 4, i = 6 * sides; break;
    case RSHAPE_TAPERED_LINE: v = 6, i = 12 * sides; break;
    case RSHAPE_BEZIER: v = 4 * BEZIER_SEGMENTS, i = 6 * sides * BEZIER_SEGMENTS; break;
    case RSHAPE_CYLINDER: {
        const int n = R_CylinderSides(e, ctx);
        v = 4 * n, i = 6 * n;
        break;
    }
    case RSHAPE_ELECTRICITY: v = 4 * BOLT_POINTS, i = 6 * sides * BOLT_POINTS; break;
    default: return false;
    }
    *numVerts = v;
    *numIndexes = i;
    return true;
}

// Checks the inputs, builds the one shape, then checks the result. Early refusals leave the item
// untouched, but the final check covers the whole item and a failure there empties it, so hand in
// one with nothing worth keeping.
bool R_ShapeItem(const renderRefEntity &e, const drawContext_t &ctx, bool twoSided, sceneItem_t &item) {
    // Every input a shape reads must be a sane number: a NaN or a huge value would reach the
    // vertices or overflow in the products on the way.
    if (!R_Usable(e.origin) || !R_Usable(e.oldOrigin) || !R_Usable(ctx.viewOrigin))
        return false;
    for (int k = 0; k < 3; k++)
        if (!R_Usable(e.axis[k]))
            return false;
    // All seven are tested for every kind, even those the kind does not read, so unused parameters
    // must hold ordinary numbers too.
    for (int k = 0; k < 7; k++) {
        // As a float its bits may mean anything: an integer -1, for one, reads as NaN and would
        // have the cylinder refused.
        if (e.reType == RSHAPE_CYLINDER && k == 5)
            continue;   // the wrap flag is an integer
        if (!R_Usable(e.shapeParams[k]))
            return false;
    }
    // A line, ribbon or bolt between one point and itself has nothing to show, and the rail
    // kinds have no direction to run in.
    const bool ends = e.reType != RSHAPE_CYLINDER && e.reType != RSHAPE_BEZIER;
    // A Bezier ribbon may end where it began, as its control points can still open a loop, and a
    // cylinder does not read oldOrigin, so both are let through.
    if (ends && e.origin[0] == e.oldOrigin[0] && e.origin[1] == e.oldOrigin[1] && e.origin[2] == e.oldOrigin[2])
        return false;
    shapeBuilder_t b{ item, twoSided, { e.shaderRGBA[0], e.shaderRGBA[1], e.shaderRGBA[2], e.shaderRGBA[3] } };
    switch (e.reType) {
    case RSHAPE_RAIL_CORE: {
        vec3_t forward, right;
        const float len = R_RailAxis(e, ctx, forward, right);
        R_RailCoreQuad(b, e.origin, e.oldOrigin, right, len, RAIL_CORE_WIDTH);
        break;
    }
    case RSHAPE_RAIL_RINGS: R_RailRings(b, e, R_RailRingCount(e)); break;
    case RSHAPE_LIGHTNING: {
        vec3_t forward, right;
        const float len = R_RailAxis(e, ctx, forward, right);
        // Four quads through the same line at 0, 45, 90 and 135 degrees give the bolt body from
        // any side; a fifth at 180 would fall on the first.
        for (int i = 0; i < 4; i++) {
            R_RailCoreQuad(b, e.origin, e.oldOrigin, right, len, LIGHTNING_WIDTH);
            vec3_t turned;
            R_RotateAbout(forward, right, 45, turned);
            VectorCopy(turned, right);
        }
        break;
    }
    case RSHAPE_LINE: {
        vec3_t p;
        R_ViewPerpendicular(ctx, e.origin, e.oldOrigin, p);
        VectorScale(p, e.shapeParams[0] / 2, p);
        b.Segment(e.origin, e.oldOrigin, p, nullptr, 0, e.shapeParams[2]);
        break;
    }
    // The width runs along the entity's second axis instead of being turned to the viewer, so the
    // line can be seen edge-on.
    case RSHAPE_ORIENTED_LINE: {
        vec3_t p;
        VectorCopy(e.axis[1], p);
        R_Normalize(p);
        VectorScale(p, e.shapeParams[0] / 2, p);
        b.Segment(e.origin, e.oldOrigin, p, nullptr, 0, 1);
        break;
    }
    case RSHAPE_TAPERED_LINE: R_TaperedLine(b, e, ctx); break;
    case RSHAPE_BEZIER: R_Bezier(b, e, ctx); break;
    case RSHAPE_CYLINDER: R_Cylinder(b, e, ctx); break;
    case RSHAPE_ELECTRICITY: R_Bolt(b, e, ctx); break;
    default: return false;
    }
    // Sound inputs can still overflow on the way, so the results are tested as well. Vertices and
    // indexes are cleared together, or the indexes would point at nothing.
    for (const drawVert_t &v : item.verts)
        if (!std::isfinite(v.xyz[0]) || !std::isfinite(v.xyz[1]) || !std::isfinite(v.xyz[2]) ||
            !std::isfinite(v.st[0]) || !std::isfinite(v.st[1])) {
            item.verts.clear();
            item.indexes.clear();
            return false;
        }
    // False for a cylinder whose axis has no length, as R_Cylinder then returns without adding
    // anything.
    return !item.verts.empty();
}
