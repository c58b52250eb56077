// engine/cm/cm_trace.cpp — sweeping a point, box or capsule through the brushes and curved
// surfaces of a model, and the contents at a point.
//
// The moving shape is made symmetric around its centre; each plane is pushed out by the
// shape's reach along the plane's normal, so the sweep becomes a point moving through the
// grown brush. Traces stop SURFACE_CLIP_EPSILON short of the surface they hit, so a shape that
// rests where a trace left it never starts the next one inside the surface.
#include "engine/cm/cm_local.h"
#include "engine/common/common.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const float SURFACE_CLIP_EPSILON = 0.125f;

struct traceWork_t {
    vec3_t start, end;     // of the shape's centre
    vec3_t extents;        // half sizes of the box
    bool capsule;
    float radius, halfHeight;   // of the capsule: a vertical segment of 2 halfHeight grown by radius
    int mask;
    vec3_t sweepMins, sweepMaxs;   // everything the sweep can touch
    // For passing over what lies clear of the part of the sweep still in play. Only for sweeps
    // within the reach of any map, where a unit of margin dwarfs every rounding.
    bool narrows;
    vec3_t invDelta;     // 1 / (end - start), 0 where the sweep barely moves along the axis
    vec3_t brushMargin;  // how far out of its box a brush can touch the shape, with room to spare
    vec3_t treeMargin;   // the same for whatever a branch holds
    traceResult_t trace;
};

// How far the shape reaches along a unit direction.
float reach(const traceWork_t &tw, const vec3_t n) {
    if (tw.capsule)
        return tw.radius + tw.halfHeight * std::fabs(n[2]);
    return std::fabs(n[0]) * tw.extents[0] + std::fabs(n[1]) * tw.extents[1] + std::fabs(n[2]) * tw.extents[2];
}

// The sweep clipped against one convex solid, a bounding plane at a time: how far in it enters
// and where it leaves, and whether its start and its end lie outside any plane at all.
struct convexClip_t {
    float enterFrac = -1, leaveFrac = 1;
    bool startOut = false, getOut = false;

    // Takes a plane the sweep lies d1 outside of at its start and d2 at its end. False when it
    // stays outside all along (or moves away), so the solid is never entered. entered tells that
    // the sweep now comes into the solid through this plane last. leaveMargin keeps the sweep
    // that far back from the plane it leaves through.
    bool take(float d1, float d2, float leaveMargin, bool &entered) {
        entered = false;
        if (d2 > 0)
            getOut = true;
        if (d1 > 0)
            startOut = true;
        if (d1 > 0 && (d2 >= SURFACE_CLIP_EPSILON || d2 >= d1))
            return false;
        if (d1 <= 0 && d2 <= 0)
            return true;
        if (d1 > d2) {   // entering
            float f = (d1 - SURFACE_CLIP_EPSILON) / (d1 - d2);
            if (f < 0)
                f = 0;
            if (f > enterFrac) {
                enterFrac = f;
                entered = true;
            }
        } else {         // leaving
            float f = (d1 + leaveMargin) / (d1 - d2);
            if (f > 1)
                f = 1;
            if (f < leaveFrac)
                leaveFrac = f;
        }
        return true;
    }

    // After the last plane: a start inside the solid marks the trace, a whole sweep inside ends
    // it. True when the solid gives the trace its best hit so far, whose fraction and contents
    // are then set; the caller gives the plane hit (setHitPlane).
    bool settle(traceWork_t &tw, int contents, bool entersSomewhere) const {
        if (!startOut) {
            tw.trace.startsolid = qtrue;
            if (!getOut) {
                tw.trace.allsolid = qtrue;
                tw.trace.fraction = 0;
                tw.trace.contents = contents;
            }
            return false;
        }
        if (enterFrac < leaveFrac && enterFrac > -1 && enterFrac < tw.trace.fraction && entersSomewhere) {
            tw.trace.fraction = std::max(enterFrac, 0.0f);
            tw.trace.contents = contents;
            return true;
        }
        return false;
    }
};

void setHitPlane(traceWork_t &tw, const vec3_t normal, float dist, int surfaceFlags) {
    memset(&tw.trace.plane, 0, sizeof(tw.trace.plane));
    VectorCopy(normal, tw.trace.plane.normal);
    tw.trace.plane.dist = dist;
    CM_SetPlaneSignbits(&tw.trace.plane);
    tw.trace.surfaceFlags = surfaceFlags;
}

bool boundsTouch(const traceWork_t &tw, const vec3_t mins, const vec3_t maxs) {
    for (int i = 0; i < 3; i++)
        if (mins[i] > tw.sweepMaxs[i] || maxs[i] < tw.sweepMins[i])
            return false;
    return true;
}

// How far beyond a facet's box, past the shape's own reach, the facet can still touch the shape.
float facetMargin(const traceWork_t &tw) { return 1 + 0.03f * (tw.extents[0] + tw.extents[1] + tw.extents[2]); }

// Whether the sweep's centre line passes through the facet box grown by the shape and a margin.
// What a facet can do to a trace (a hit, even one the clip margin pulls early, or a start
// inside) happens within its box grown by the shape's reach, so a line that misses the grown box
// leaves the trace as it is. The margin also covers a facet whose plane is within a degree of an
// axis, whose slab then stands in for that axis's own and may lean out of the box by a
// hundredth of the shape's size. Checked after the sweep's own bounds, so it only ever rejects
// more; for a long slanted trace it rejects far more. A hit counts only before the best one so
// far, so the line ends there where the sweep narrows (see inPlay).
bool lineTouches(const traceWork_t &tw, const vec3_t mins, const vec3_t maxs) {
    const float margin = facetMargin(tw);
    float enter = 0, leave = tw.narrows ? tw.trace.fraction : 1.0f;
    for (int i = 0; i < 3; i++) {
        float lo = mins[i] - tw.extents[i] - margin, hi = maxs[i] + tw.extents[i] + margin;
        float s = tw.start[i], d = tw.end[i] - s;
        if (std::fabs(d) < 1e-6f) {
            if (s < lo || s > hi)
                return false;
            continue;
        }
        float t0 = (lo - s) / d, t1 = (hi - s) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

// Whether the sweep's centre, from its start up to the best hit so far, passes within margin of
// the box. Whatever a solid or a facet does to a trace happens at the start (it starts inside)
// or at a hit before the best one, and there the shape lies within its reach and the clip margin
// of the solid's box; the margins given here are wider than that. The best hit only ever moves
// nearer the start, so what is clear of the sweep once stays clear for the rest of it.
bool inPlay(const traceWork_t &tw, const vec3_t mins, const vec3_t maxs, const vec3_t margin) {
    float enter = 0, leave = tw.trace.fraction;
    for (int i = 0; i < 3; i++) {
        float lo = mins[i] - margin[i], hi = maxs[i] + margin[i];
        float s = tw.start[i];
        if (tw.invDelta[i] == 0) {
            if (s < lo || s > hi)
                return false;
            continue;
        }
        // Without an early out per axis: the walk asks this at every node, and a guess wrong of
        // which axis parts the two costs more than the axis's arithmetic.
        float t0 = (lo - s) * tw.invDelta[i], t1 = (hi - s) * tw.invDelta[i];
        enter = std::max(enter, std::min(t0, t1));
        leave = std::min(leave, std::max(t0, t1));
    }
    return enter <= leave;
}

void clipBrush(traceWork_t &tw, const cmBrush_t &b) {
    if (!(b.contents & tw.mask) || b.numSides <= 0 || !boundsTouch(tw, b.mins, b.maxs) ||
        (tw.narrows && !inPlay(tw, b.mins, b.maxs, tw.brushMargin)))
        return;
    convexClip_t clip;
    const cmBrushSide_t *hit = nullptr;
    for (int i = 0; i < b.numSides; i++) {
        const cplane_t &plane = *b.sides[i].plane;
        float dist = plane.dist + reach(tw, plane.normal);
        float d1 = DotProduct(tw.start, plane.normal) - dist;
        float d2 = DotProduct(tw.end, plane.normal) - dist;
        bool entered;
        if (!clip.take(d1, d2, SURFACE_CLIP_EPSILON, entered))
            return;
        if (entered)
            hit = &b.sides[i];
    }
    if (clip.settle(tw, b.contents, hit != nullptr))
        setHitPlane(tw, hit->plane->normal, hit->plane->dist, hit->surfaceFlags);
}

// A facet's slabs clipped as a brush's planes are, in the order its planes always
// had: for each axis the far plane (the axis, at hi) and then the near one (the axis flipped, at
// -lo). Both planes of an axis share the dot products of the sweep's ends; the flipped plane's
// values are the exact negations of the axis's own, so the results are those of the planes one
// by one, for half the work.
void clipFacet(traceWork_t &tw, const cmFacet_t &f, int contents, int surfaceFlags) {
    convexClip_t clip;
    int hitAxis = -1;
    bool hitFlipped = false;
    for (int a = 0; a < f.numAxes; a++) {
        const float *n = f.axis[a];
        float r = reach(tw, n);
        float s = DotProduct(tw.start, n), e = DotProduct(tw.end, n);
        for (int side = 0; side < 2; side++) {
            float d1, d2;
            if (side == 0) {
                float dist = f.hi[a] + r;
                d1 = s - dist;
                d2 = e - dist;
            } else {
                float dist = -f.lo[a] + r;
                d1 = -s - dist;
                d2 = -e - dist;
            }
            // A facet is a slab as thin as the moving shape, which crosses it in one instant, so
            // no margin keeps the end clear of the side it leaves by.
            bool entered;
            if (!clip.take(d1, d2, 0.0f, entered))
                return;
            if (entered) {
                hitAxis = a;
                hitFlipped = side == 1;
            }
        }
    }
    if (!clip.settle(tw, contents, hitAxis >= 0))
        return;
    const float *n = f.axis[hitAxis];
    if (hitFlipped) {
        vec3_t flipped;
        VectorScale(n, -1.0f, flipped);
        setHitPlane(tw, flipped, -f.lo[hitAxis], surfaceFlags);
    } else {
        setHitPlane(tw, n, f.hi[hitAxis], surfaceFlags);
    }
}

void clipPatch(traceWork_t &tw, const cmPatch_t &patch) {
    if (!(patch.contents & tw.mask) || !boundsTouch(tw, patch.mins, patch.maxs) || !lineTouches(tw, patch.mins, patch.maxs))
        return;
    const cmFacetGroup_t *groups = cm.facetGroups.data() + patch.firstGroup;
    for (int g = 0; g < patch.numGroups && !tw.trace.allsolid; g++) {
        if (!boundsTouch(tw, groups[g].mins, groups[g].maxs) || !lineTouches(tw, groups[g].mins, groups[g].maxs))
            continue;   // none of its facets can touch either
        const cmFacet_t *facets = cm.facets.data() + groups[g].firstFacet;
        for (int k = 0; k < groups[g].numFacets && !tw.trace.allsolid; k++)
            if (boundsTouch(tw, facets[k].mins, facets[k].maxs) && lineTouches(tw, facets[k].mins, facets[k].maxs))
                clipFacet(tw, facets[k], patch.contents, patch.surfaceFlags);
    }
}

void traceLeaf(traceWork_t &tw, const cmLeaf_t &leaf) {
    for (int i = 0; i < leaf.numLeafBrushes && !tw.trace.allsolid; i++) {
        cmBrush_t &b = cm.brushes[cm.leafBrushes[leaf.firstLeafBrush + i]];
        if (b.checkStamp == cm.stamp)
            continue;   // already clipped through another leaf
        b.checkStamp = cm.stamp;
        clipBrush(tw, b);
    }
    for (int i = 0; i < leaf.numLeafPatches && !tw.trace.allsolid; i++) {
        cmPatch_t &p = cm.patches[cm.leafPatches[leaf.firstLeafPatch + i]];
        if (p.checkStamp == cm.stamp)
            continue;
        p.checkStamp = cm.stamp;
        clipPatch(tw, p);
    }
}

// Walks the tree near side first, passing each child only the part of the sweep that can
// touch it; a part that starts beyond a hit already found is not walked. A node the whole part
// lies on one side of is stepped through in place; only the far part of a straddled node waits
// on the stack.
struct span_t {
    int node;
    float f1, f2;
    vec3_t p1, p2;
};

void traceWorld(traceWork_t &tw) {
    // Kept between traces so a trace allocates nothing; a part waits for each straddled node on
    // the way down, so the tree's node count bounds the depth.
    static std::vector<span_t> stack;
    if (stack.size() < cm.nodes.size() + 1)
        stack.resize(cm.nodes.size() + 1);
    span_t *const base = stack.data();
    span_t *top = base;

    // How far the shape reaches along each axis, for the axial planes of the tree.
    float axial[3];
    for (int i = 0; i < 3; i++)
        axial[i] = tw.capsule ? (i == 2 ? tw.radius + tw.halfHeight : tw.radius) : tw.extents[i];

    span_t s{cm.nodes.empty() ? -1 : 0, 0, 1, {}, {}};
    VectorCopy(tw.start, s.p1);
    VectorCopy(tw.end, s.p2);
    const cmNode_t *nodes = cm.nodes.data();
    const cmNodeReach_t *reaches = cm.nodeReach.data();
    auto worthWalking = [&](int node) {
        const cmNodeReach_t &r = reaches[node];
        return (r.contents & tw.mask) && (!tw.narrows || inPlay(tw, r.mins, r.maxs, tw.treeMargin));
    };
    for (;;) {
        while (s.node >= 0 && worthWalking(s.node)) {
            const cmNode_t &node = nodes[s.node];
            const cplane_t &plane = *node.plane;
            float t1, t2, offset;
            if (plane.type < 3) {
                t1 = s.p1[plane.type] - plane.dist;
                t2 = s.p2[plane.type] - plane.dist;
                offset = axial[plane.type];
            } else {
                t1 = DotProduct(plane.normal, s.p1) - plane.dist;
                t2 = DotProduct(plane.normal, s.p2) - plane.dist;
                offset = reach(tw, plane.normal);
            }
            if (t1 >= offset + 1 && t2 >= offset + 1) {
                s.node = node.children[0];
                continue;
            }
            if (t1 < -offset - 1 && t2 < -offset - 1) {
                s.node = node.children[1];
                continue;
            }
            // Straddling: the near side gets the sweep up to where it is offset past the plane,
            // the far side from where it comes within offset of it, both with a margin.
            int near = t1 < t2 ? 1 : 0;
            float nearFrac = 1, farFrac = 0;
            if (t1 != t2) {
                float inv = 1.0f / (t1 - t2);
                if (near == 0) {   // front to back
                    nearFrac = (t1 + offset + SURFACE_CLIP_EPSILON * 2) * inv;
                    farFrac = (t1 - offset - SURFACE_CLIP_EPSILON * 2) * inv;
                } else {           // back to front
                    nearFrac = (t1 - offset - SURFACE_CLIP_EPSILON * 2) * inv;
                    farFrac = (t1 + offset + SURFACE_CLIP_EPSILON * 2) * inv;
                }
                nearFrac = std::clamp(nearFrac, 0.0f, 1.0f);
                farFrac = std::clamp(farFrac, 0.0f, 1.0f);
                if (!(nearFrac == nearFrac)) nearFrac = 1;   // a plane of NaNs: walk both sides whole
                if (!(farFrac == farFrac)) farFrac = 0;
            }
            span_t &far = *top++;   // walked after the near side
            far.node = node.children[near ^ 1];
            far.f1 = s.f1 + (s.f2 - s.f1) * farFrac;
            far.f2 = s.f2;
            for (int i = 0; i < 3; i++) {
                far.p1[i] = s.p1[i] + (s.p2[i] - s.p1[i]) * farFrac;
                far.p2[i] = s.p2[i];
            }
            s.node = node.children[near];
            s.f2 = s.f1 + (s.f2 - s.f1) * nearFrac;
            for (int i = 0; i < 3; i++)
                s.p2[i] = s.p1[i] + (s.p2[i] - s.p1[i]) * nearFrac;
        }
        if (s.node < 0)
            traceLeaf(tw, cm.leaves[-(s.node + 1)]);
        do {
            if (top == base || tw.trace.allsolid)
                return;
            s = *--top;
        } while (tw.trace.fraction <= s.f1);
    }
}

void traceModelBrushes(traceWork_t &tw, clipHandle_t model) {
    if (model == int(cm.models.size())) {
        clipBrush(tw, cm.boxBrush);
        return;
    }
    const cmModel_t &m = cm.models[model];
    for (int i = 0; i < m.numBrushes && !tw.trace.allsolid; i++)
        clipBrush(tw, cm.brushes[m.firstBrush + i]);
    for (size_t i = 0; i < m.patches.size() && !tw.trace.allsolid; i++)
        clipPatch(tw, cm.patches[m.patches[i]]);
}

void checkHandle(const char *caller, clipHandle_t model) {
    if (model < 0 || model > int(cm.models.size()))
        Com_RaiseError(ERR_DROP, "%s: bad clip handle %d", caller, model);
}

// Runs a sweep in the model's own frame; start and end are already there.
void sweep(traceResult_t *results, const vec3_t start, const vec3_t end, const vec3_t mins,
           const vec3_t maxs, clipHandle_t model, int mask, int capsule) {
    static const vec3_t zero = {0, 0, 0};
    if (!mins)
        mins = zero;
    if (!maxs)
        maxs = zero;
    cm.stamp++;
    traceWork_t tw{};
    tw.mask = mask;
    tw.trace.fraction = 1;
    tw.trace.entityNum = ENTITYNUM_NONE;
    vec3_t offset;
    for (int i = 0; i < 3; i++) {
        offset[i] = (mins[i] + maxs[i]) * 0.5f;
        tw.extents[i] = std::fabs(maxs[i] - mins[i]) * 0.5f;
        tw.start[i] = start[i] + offset[i];
        tw.end[i] = end[i] + offset[i];
        tw.sweepMins[i] = std::min(tw.start[i], tw.end[i]) - tw.extents[i] - 1;
        tw.sweepMaxs[i] = std::max(tw.start[i], tw.end[i]) + tw.extents[i] + 1;
    }
    // Maps stay far inside this; beyond it, or with a coordinate that is not a number, nothing is
    // passed over that the plain walk would not pass over.
    const float narrowLimit = 131072;
    tw.narrows = true;
    for (int i = 0; i < 3; i++) {
        float d = tw.end[i] - tw.start[i];
        tw.invDelta[i] = std::fabs(d) < 1e-6f ? 0.0f : 1.0f / d;
        tw.narrows = tw.narrows && std::fabs(tw.start[i]) < narrowLimit && std::fabs(tw.end[i]) < narrowLimit &&
                     tw.extents[i] < narrowLimit;
    }
    for (int i = 0; i < 3; i++) {
        tw.brushMargin[i] = tw.extents[i] + 1;
        tw.treeMargin[i] = tw.extents[i] + facetMargin(tw) + 1;
    }
    tw.capsule = capsule != 0;
    if (tw.capsule) {
        tw.radius = std::min(tw.extents[0], tw.extents[1]);
        tw.halfHeight = std::max(tw.extents[2] - tw.radius, 0.0f);
        tw.radius = std::min(tw.radius, tw.extents[2]);
    }
    if (model == 0)
        traceWorld(tw);
    else
        traceModelBrushes(tw, model);

    *results = tw.trace;
    if (results->fraction == 1.0f) {
        VectorCopy(end, results->endpos);
    } else {
        for (int i = 0; i < 3; i++)
            results->endpos[i] = start[i] + results->fraction * (end[i] - start[i]);
    }
}

// Rotation of a model: its forward, left and up axes in the world.
void modelAxes(const vec3_t angles, vec3_t axis[3]) {
    const float toRad = float(M_PI / 180.0);
    float sp = std::sin(angles[0] * toRad), cp = std::cos(angles[0] * toRad);
    float sy = std::sin(angles[1] * toRad), cy = std::cos(angles[1] * toRad);
    float sr = std::sin(angles[2] * toRad), cr = std::cos(angles[2] * toRad);
    VectorSet(axis[0], cp * cy, cp * sy, -sp);
    VectorSet(axis[1], sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, sr * cp);
    VectorSet(axis[2], cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp);
}

void toModel(const vec3_t point, const vec3_t origin, const vec3_t axis[3], vec3_t out) {
    vec3_t d;
    VectorSubtract(point, origin, d);
    out[0] = DotProduct(d, axis[0]);
    out[1] = DotProduct(d, axis[1]);
    out[2] = DotProduct(d, axis[2]);
}

bool rotated(const vec3_t angles) { return angles && (angles[0] != 0 || angles[1] != 0 || angles[2] != 0); }

int contentsOfModel(const vec3_t p, clipHandle_t model) {
    auto inside = [&](const cmBrush_t &b) {
        if (b.numSides <= 0)
            return false;
        for (int i = 0; i < 3; i++)
            if (p[i] < b.mins[i] || p[i] > b.maxs[i])
                return false;
        for (int s = 0; s < b.numSides; s++)
            if (DotProduct(p, b.sides[s].plane->normal) - b.sides[s].plane->dist > 0)
                return false;
        return true;
    };
    int contents = 0;
    if (model == int(cm.models.size()))
        return inside(cm.boxBrush) ? cm.boxBrush.contents : 0;
    if (model == 0) {
        const cmLeaf_t &leaf = cm.leaves[CM_LeafAtPoint(p)];
        for (int i = 0; i < leaf.numLeafBrushes; i++) {
            const cmBrush_t &b = cm.brushes[cm.leafBrushes[leaf.firstLeafBrush + i]];
            if (inside(b))
                contents |= b.contents;
        }
        return contents;
    }
    const cmModel_t &m = cm.models[model];
    for (int i = 0; i < m.numBrushes; i++)
        if (inside(cm.brushes[m.firstBrush + i]))
            contents |= cm.brushes[m.firstBrush + i].contents;
    return contents;
}

} // namespace

void CM_SetPlaneSignbits(cplane_t *plane) {
    plane->type = 3;
    for (int i = 0; i < 3; i++)
        if (plane->normal[i] == 1.0f)
            plane->type = byte(i);
    plane->signbits = 0;
    for (int i = 0; i < 3; i++)
        if (plane->normal[i] < 0)
            plane->signbits |= byte(1 << i);
}

void CM_TraceBox(traceResult_t *results, const vec3_t start, const vec3_t end, const vec3_t mins,
                 const vec3_t maxs, clipHandle_t model, int brushMask, int capsule) {
    checkHandle("CM_TraceBox", model);
    sweep(results, start, end, mins, maxs, model, brushMask, capsule);
}

void CM_TraceTransformedBox(traceResult_t *results, const vec3_t start, const vec3_t end,
                            const vec3_t mins, const vec3_t maxs, clipHandle_t model, int brushMask,
                            const vec3_t origin, const vec3_t angles, int capsule) {
    checkHandle("CM_TraceTransformedBox", model);
    static const vec3_t zero = {0, 0, 0};
    if (!origin)
        origin = zero;
    if (!rotated(angles)) {
        vec3_t s, e;
        VectorSubtract(start, origin, s);
        VectorSubtract(end, origin, e);
        sweep(results, s, e, mins, maxs, model, brushMask, capsule);
        if (results->fraction == 1.0f)
            VectorCopy(end, results->endpos);
        else
            VectorAdd(results->endpos, origin, results->endpos);
        results->plane.dist += DotProduct(results->plane.normal, origin);
        return;
    }
    // The shape keeps its own axes in the model's frame: exact for a capsule turning about the
    // vertical, close for a box. Its centre is what turns with the model, so an off-centre box is
    // swept as a centred one from its middle.
    vec3_t axis[3], s, e, offset = {0, 0, 0}, halfMins = {0, 0, 0}, halfMaxs = {0, 0, 0};
    if (mins && maxs) {
        for (int i = 0; i < 3; i++) {
            offset[i] = (mins[i] + maxs[i]) * 0.5f;
            halfMaxs[i] = maxs[i] - offset[i];
            halfMins[i] = -halfMaxs[i];
        }
    }
    vec3_t centreStart, centreEnd;
    VectorAdd(start, offset, centreStart);
    VectorAdd(end, offset, centreEnd);
    modelAxes(angles, axis);
    toModel(centreStart, origin, axis, s);
    toModel(centreEnd, origin, axis, e);
    sweep(results, s, e, mins && maxs ? halfMins : mins, mins && maxs ? halfMaxs : maxs, model, brushMask, capsule);
    if (results->fraction == 1.0f) {
        VectorCopy(end, results->endpos);
    } else {
        for (int i = 0; i < 3; i++)
            results->endpos[i] = start[i] + results->fraction * (end[i] - start[i]);
    }
    if (results->fraction < 1.0f && !results->allsolid) {
        vec3_t local, world;
        VectorCopy(results->plane.normal, local);
        for (int i = 0; i < 3; i++)
            world[i] = local[0] * axis[0][i] + local[1] * axis[1][i] + local[2] * axis[2][i];
        VectorCopy(world, results->plane.normal);
        results->plane.dist += DotProduct(world, origin);
        CM_SetPlaneSignbits(&results->plane);
    }
}

int CM_ContentsAtPoint(const vec3_t point, clipHandle_t model) {
    checkHandle("CM_ContentsAtPoint", model);
    return contentsOfModel(point, model);
}

int CM_ContentsAtTransformedPoint(const vec3_t point, clipHandle_t model, const vec3_t origin,
                                  const vec3_t angles) {
    checkHandle("CM_ContentsAtTransformedPoint", model);
    static const vec3_t zero = {0, 0, 0};
    vec3_t axis[3], local;
    if (!origin)
        origin = zero;
    if (rotated(angles)) {
        modelAxes(angles, axis);
        toModel(point, origin, axis, local);
    } else {
        VectorSubtract(point, origin, local);
    }
    return contentsOfModel(local, model);
}
