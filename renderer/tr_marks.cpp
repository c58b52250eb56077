// Decals on the world: a polygon projected along a direction is clipped against the world's
// surfaces it falls on, one fragment per face (or per triangle of a curved or free-form surface).
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float MARK_BEHIND = 32;      // how far behind the polygon a surface still takes the mark
constexpr float MARK_EPSILON = 0.1f;

// Facing limits: a face must look back along the projection within about 60 degrees; curved
// and free-form triangles are taken nearly edge-on, so a mark wraps around a pipe.
constexpr float FACE_FACING = -0.5f, TRIANGLE_FACING = -0.1f;

struct clipper_t {
    std::vector<markPlane_t> planes;
    vec3_t mins{}, maxs{};
    vec3_t dir{};
};

bool R_BoxesMeet(const vec3_t amin, const vec3_t amax, const vec3_t bmin, const vec3_t bmax) {
    for (int k = 0; k < 3; k++)
        if (amin[k] > bmax[k] || amax[k] < bmin[k])
            return false;
    return true;
}

// The surface is one flat convex face when its indexes fan out from its first vertex and every
// triangle lies in the plane of the first.
bool R_FlatFan(const msurface_t &surf, vec3_t normal) {
    const size_t n = surf.verts.size();
    if (n < 3 || surf.indexes.size() != (n - 2) * 3)
        return false;
    for (size_t t = 0; t + 2 < n; t++)
        if (surf.indexes[t * 3] != 0 || surf.indexes[t * 3 + 1] != t + 1 || surf.indexes[t * 3 + 2] != t + 2)
            return false;
    VectorCopy(surf.verts[0].normal, normal);
    if (R_Normalize(normal) == 0)
        return false;
    const float dist = DotProduct(normal, surf.verts[0].xyz);
    for (const drawVert_t &v : surf.verts)
        if (std::fabs(DotProduct(normal, v.xyz) - dist) > MARK_EPSILON)
            return false;
    return true;
}

// The triangle's facing: its vertices' normals when they have one, else its winding.
void R_TriangleNormal(const drawVert_t &a, const drawVert_t &b, const drawVert_t &c, vec3_t normal) {
    vec3_t e1, e2, n;
    VectorSubtract(b.xyz, a.xyz, e1);
    VectorSubtract(c.xyz, a.xyz, e2);
    R_Cross(e2, e1, n);
    R_Normalize(n);
    vec3_t stored;
    VectorAdd(a.normal, b.normal, stored);
    VectorAdd(stored, c.normal, stored);
    if (DotProduct(n, stored) < 0)
        VectorScale(n, -1, n);
    VectorCopy(n, normal);
}

// Returns false once the caller's buffers are full.
bool R_AddFragment(const clipper_t &clip, std::vector<markPoint_t> poly, int maxPoints, vec3_t *pointBuffer,
                   int maxFragments, markFragment_t *fragments, int &numPoints, int &numFragments) {
    if (!R_ClipPolygon(poly, clip.planes.data(), int(clip.planes.size())))
        return true;
    if (numPoints + int(poly.size()) > maxPoints)
        return false;   // the rest would not fit; what was made stays
    markFragment_t &f = fragments[numFragments++];
    f.firstPoint = numPoints;
    f.numPoints = int(poly.size());
    for (const markPoint_t &p : poly) {
        VectorCopy(p.xyz, pointBuffer[numPoints]);
        numPoints++;
    }
    return numFragments < maxFragments;
}

}   // namespace

bool R_ClipPolygon(std::vector<markPoint_t> &poly, const markPlane_t *planes, int numPlanes) {
    std::vector<markPoint_t> out;
    for (int p = 0; p < numPlanes && poly.size() >= 3; p++) {
        const markPlane_t &plane = planes[p];
        out.clear();
        for (size_t i = 0; i < poly.size(); i++) {
            const markPoint_t &a = poly[i], &b = poly[(i + 1) % poly.size()];
            const float da = DotProduct(plane.normal, a.xyz) - plane.dist;
            const float db = DotProduct(plane.normal, b.xyz) - plane.dist;
            if (da >= -MARK_EPSILON)
                out.push_back(a);
            if ((da > MARK_EPSILON && db < -MARK_EPSILON) || (da < -MARK_EPSILON && db > MARK_EPSILON)) {
                const float t = da / (da - db);   // da and db differ in sign: no division by zero
                markPoint_t m;
                for (int k = 0; k < 3; k++)
                    m.xyz[k] = a.xyz[k] + t * (b.xyz[k] - a.xyz[k]);
                for (int k = 0; k < 2; k++)
                    m.st[k] = a.st[k] + t * (b.st[k] - a.st[k]);
                out.push_back(m);
            }
        }
        poly.swap(out);
    }
    return poly.size() >= 3;
}

int RE_ClipMarkFragments(int pointCount, const vec3_t *points, const vec3_t projection, int maxPoints,
                         vec3_t *pointBuffer, int maxFragments, markFragment_t *fragmentBuffer) {
    if (!tr.world || !points || !projection || !pointBuffer || !fragmentBuffer || pointCount < 3 ||
        pointCount > MARK_MAX_POLYGON || maxPoints < 3 || maxFragments < 1)
        return 0;
    auto usable = [](const float *v) {
        for (int k = 0; k < 3; k++)
            if (!std::isfinite(v[k]) || std::fabs(v[k]) > SHAPE_MAX_VALUE)
                return false;
        return true;
    };
    for (int i = 0; i < pointCount; i++)
        if (!usable(points[i]))
            return 0;
    if (!usable(projection))
        return 0;
    clipper_t clip;
    VectorCopy(projection, clip.dir);
    const float depth = R_Normalize(clip.dir);
    if (depth == 0)
        return 0;

    // The sides of the prism the polygon sweeps, facing in.
    vec3_t centre = { 0, 0, 0 };
    for (int i = 0; i < pointCount; i++)
        VectorAdd(centre, points[i], centre);
    VectorScale(centre, 1.0f / float(pointCount), centre);
    for (int i = 0; i < pointCount; i++) {
        vec3_t edge;
        VectorSubtract(points[(i + 1) % pointCount], points[i], edge);
        markPlane_t plane;
        R_Cross(edge, clip.dir, plane.normal);
        if (R_Normalize(plane.normal) == 0)
            continue;   // a repeated corner, or an edge along the projection: no side there
        plane.dist = DotProduct(plane.normal, points[i]);
        if (DotProduct(plane.normal, centre) < plane.dist) {
            VectorScale(plane.normal, -1, plane.normal);
            plane.dist = -plane.dist;
        }
        clip.planes.push_back(plane);
    }
    // Its two ends: a little behind the polygon, and the projection's depth beyond it.
    float nearest = DotProduct(clip.dir, points[0]), farthest = nearest;
    for (int i = 1; i < pointCount; i++) {
        nearest = std::min(nearest, DotProduct(clip.dir, points[i]));
        farthest = std::max(farthest, DotProduct(clip.dir, points[i]));
    }
    markPlane_t front, back;
    VectorCopy(clip.dir, front.normal);
    front.dist = nearest - MARK_BEHIND;
    VectorScale(clip.dir, -1, back.normal);
    back.dist = -(farthest + depth);
    clip.planes.push_back(front);
    clip.planes.push_back(back);

    VectorCopy(points[0], clip.mins);
    VectorCopy(points[0], clip.maxs);
    for (int i = 0; i < pointCount; i++)
        for (int k = 0; k < 3; k++) {
            const float lo = points[i][k] - clip.dir[k] * MARK_BEHIND, hi = points[i][k] + projection[k];
            clip.mins[k] = std::min({ clip.mins[k], lo, hi, points[i][k] });
            clip.maxs[k] = std::max({ clip.maxs[k], lo, hi, points[i][k] });
        }
    for (int k = 0; k < 3; k++) {
        clip.mins[k] -= 1;
        clip.maxs[k] += 1;
    }

    const world_t &w = *tr.world;
    size_t first = 0, count = w.surfaces.size();
    if (!w.bmodels.empty()) {   // the world's own surfaces, not the doors' and movers'
        first = size_t(std::max(0, w.bmodels[0].firstSurface));
        count = std::min(size_t(std::max(0, w.bmodels[0].numSurfaces)), w.surfaces.size() - std::min(first, w.surfaces.size()));
    }
    int numPoints = 0, numFragments = 0;
    std::vector<markPoint_t> poly;
    for (size_t s = first; s < first + count; s++) {
        const msurface_t &surf = w.surfaces[s];
        // Shots vanish in the sky and in "noimpact" faces, and "nomarks" faces take no decals.
        if (!surf.shader || surf.shader->sky ||
            (surf.shader->surfaceFlags & (SHADER_SURF_NOIMPACT | SHADER_SURF_NOMARKS)) || surf.verts.empty())
            continue;
        vec3_t smin, smax;
        VectorCopy(surf.verts[0].xyz, smin);
        VectorCopy(surf.verts[0].xyz, smax);
        for (const drawVert_t &v : surf.verts)
            for (int k = 0; k < 3; k++) {
                smin[k] = std::min(smin[k], v.xyz[k]);
                smax[k] = std::max(smax[k], v.xyz[k]);
            }
        if (!R_BoxesMeet(smin, smax, clip.mins, clip.maxs))
            continue;
        vec3_t normal;
        if (R_FlatFan(surf, normal)) {
            if (DotProduct(normal, clip.dir) > FACE_FACING)
                continue;
            poly.clear();
            for (const drawVert_t &v : surf.verts) {
                markPoint_t p;
                VectorCopy(v.xyz, p.xyz);
                poly.push_back(p);
            }
            if (!R_AddFragment(clip, poly, maxPoints, pointBuffer, maxFragments, fragmentBuffer, numPoints, numFragments))
                return numFragments;
            continue;
        }
        for (size_t i = 0; i + 2 < surf.indexes.size(); i += 3) {
            const uint32_t ia = surf.indexes[i], ib = surf.indexes[i + 1], ic = surf.indexes[i + 2];
            if (ia >= surf.verts.size() || ib >= surf.verts.size() || ic >= surf.verts.size())
                continue;
            const drawVert_t &a = surf.verts[ia], &b = surf.verts[ib], &c = surf.verts[ic];
            R_TriangleNormal(a, b, c, normal);
            if (DotProduct(normal, clip.dir) > TRIANGLE_FACING)
                continue;
            poly.resize(3);
            VectorCopy(a.xyz, poly[0].xyz);
            VectorCopy(b.xyz, poly[1].xyz);
            VectorCopy(c.xyz, poly[2].xyz);
            if (!R_AddFragment(clip, poly, maxPoints, pointBuffer, maxFragments, fragmentBuffer, numPoints, numFragments))
                return numFragments;
        }
    }
    return numFragments;
}
