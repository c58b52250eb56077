// engine/cm/cm_patch.cpp — collision facets of curved surfaces. The biquadratic surface is cut
// into a grid fine enough that no point of the curve is further than the tolerance from the
// grid's flat triangles; each triangle becomes a facet that the traces treat as a convex slab.
#include "engine/cm/cm_local.h"

#include <algorithm>
#include <cmath>

namespace {

const float patchTolerance = 2.0f;   // world units between the curve and its triangles
const int maxSegmentsPerSection = 8;
const int maxSegmentsPerSide = 64;

float deviation(const vec3_t p0, const vec3_t p1, const vec3_t p2) {
    // Distance from the curve's middle, (p0 + 2 p1 + p2) / 4, to the chord's middle.
    vec3_t d;
    for (int i = 0; i < 3; i++)
        d[i] = (p1[i] - 0.5f * (p0[i] + p2[i])) * 0.5f;
    return std::sqrt(DotProduct(d, d));
}

// Segments per section along one direction of the grid; the same for every section so that
// neighbouring sections share their edge points and the surface has no cracks.
int segmentsAlong(const cmPoint_t *points, int width, int height, bool alongWidth) {
    int lines = alongWidth ? height : width;
    int count = alongWidth ? width : height;
    float worst = 0;
    for (int line = 0; line < lines; line++)
        for (int i = 0; i + 2 < count; i += 2) {
            auto at = [&](int k) -> const float * {
                return alongWidth ? points[line * width + k].data() : points[k * width + line].data();
            };
            worst = std::max(worst, deviation(at(i), at(i + 1), at(i + 2)));
        }
    // Halving the segment length quarters the deviation.
    // Clamped while still a float: a far-flung control point must not overflow the integer.
    float wanted = std::ceil(std::sqrt(worst / patchTolerance));
    int segments = std::isfinite(wanted) ? int(std::clamp(wanted, 1.0f, float(maxSegmentsPerSection))) : 1;
    int sections = (count - 1) / 2;
    return std::max(1, std::min(segments, maxSegmentsPerSide / sections));
}

void evaluate(const cmPoint_t *points, int width, int col, int row, float s, float t, vec3_t out) {
    float bs[3] = {(1 - s) * (1 - s), 2 * s * (1 - s), s * s};
    float bt[3] = {(1 - t) * (1 - t), 2 * t * (1 - t), t * t};
    VectorClear(out);
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) {
            const float *p = points[(row + j) * width + col + i].data();
            VectorMA(out, bs[i] * bt[j], p, out);
        }
}

void crossProduct(const vec3_t a, const vec3_t b, vec3_t out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

bool normalize(vec3_t v) {
    float length = std::sqrt(DotProduct(v, v));
    if (!(length > 1e-6f))
        return false;
    VectorScale(v, 1.0f / length, v);
    return true;
}

void addAxis(cmFacet_t &f, const vec3_t direction) {
    vec3_t a;
    VectorCopy(direction, a);
    if (!normalize(a))
        return;
    for (int i = 0; i < f.numAxes; i++)
        if (std::fabs(DotProduct(a, f.axis[i])) > 0.9999f)
            return;   // the same slab again adds nothing
    VectorCopy(a, f.axis[f.numAxes]);
    float lo = DotProduct(a, f.corners[0]), hi = lo;
    for (int c = 1; c < 3; c++) {
        float d = DotProduct(a, f.corners[c]);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    f.lo[f.numAxes] = lo;
    f.hi[f.numAxes] = hi;
    f.numAxes++;
}

// The separating directions of a triangle and a box: the triangle's normal, the three axes and
// each edge crossed with each axis. A shape that overlaps the triangle on all of them touches it.
bool makeFacet(const vec3_t a, const vec3_t b, const vec3_t c, cmFacet_t &f) {
    VectorCopy(a, f.corners[0]);
    VectorCopy(b, f.corners[1]);
    VectorCopy(c, f.corners[2]);
    vec3_t e[3], normal;
    VectorSubtract(b, a, e[0]);
    VectorSubtract(c, b, e[1]);
    VectorSubtract(a, c, e[2]);
    crossProduct(e[0], e[1], normal);
    if (!normalize(normal))
        return false;   // a degenerate triangle has no surface to hit
    f.numAxes = 0;
    addAxis(f, normal);
    static const vec3_t axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const vec3_t &axis : axes)
        addAxis(f, axis);
    for (const vec3_t &edge : e)
        for (const vec3_t &axis : axes) {
            vec3_t d;
            crossProduct(edge, axis, d);
            addAxis(f, d);
        }
    for (int i = 0; i < 3; i++) {
        f.mins[i] = std::min({a[i], b[i], c[i]});
        f.maxs[i] = std::max({a[i], b[i], c[i]});
    }
    return true;
}

} // namespace

void CM_BuildPatchFacets(cmPatch_t *patch, const cmPoint_t *points, int width, int height) {
    int segU = segmentsAlong(points, width, height, true);
    int segV = segmentsAlong(points, width, height, false);
    int sectionsU = (width - 1) / 2, sectionsV = (height - 1) / 2;
    int gridW = sectionsU * segU + 1, gridH = sectionsV * segV + 1;
    std::vector<cmPoint_t> grid(size_t(gridW) * gridH);
    for (int gy = 0; gy < gridH; gy++)
        for (int gx = 0; gx < gridW; gx++) {
            int su = std::min(gx / segU, sectionsU - 1), sv = std::min(gy / segV, sectionsV - 1);
            float s = float(gx - su * segU) / segU, t = float(gy - sv * segV) / segV;
            evaluate(points, width, su * 2, sv * 2, s, t, grid[gy * gridW + gx].data());
        }

    patch->firstFacet = int(cm.facets.size());
    VectorSet(patch->mins, 1e30f, 1e30f, 1e30f);
    VectorSet(patch->maxs, -1e30f, -1e30f, -1e30f);
    for (int gy = 0; gy + 1 < gridH; gy++)
        for (int gx = 0; gx + 1 < gridW; gx++) {
            const float *p00 = grid[gy * gridW + gx].data(), *p10 = grid[gy * gridW + gx + 1].data();
            const float *p01 = grid[(gy + 1) * gridW + gx].data(), *p11 = grid[(gy + 1) * gridW + gx + 1].data();
            cmFacet_t f{};
            for (int half = 0; half < 2; half++) {
                bool made = half == 0 ? makeFacet(p00, p10, p11, f) : makeFacet(p00, p11, p01, f);
                if (!made)
                    continue;
                for (int i = 0; i < 3; i++) {
                    patch->mins[i] = std::min(patch->mins[i], f.mins[i]);
                    patch->maxs[i] = std::max(patch->maxs[i], f.maxs[i]);
                }
                cm.facets.push_back(f);
            }
        }
    patch->numFacets = int(cm.facets.size()) - patch->firstFacet;

    patch->firstGroup = int(cm.facetGroups.size());
    for (int first = 0; first < patch->numFacets; first += CM_FACETS_PER_GROUP) {
        cmFacetGroup_t g;
        g.firstFacet = patch->firstFacet + first;
        g.numFacets = std::min(int(CM_FACETS_PER_GROUP), patch->numFacets - first);
        VectorCopy(cm.facets[g.firstFacet].mins, g.mins);
        VectorCopy(cm.facets[g.firstFacet].maxs, g.maxs);
        for (int k = 1; k < g.numFacets; k++)
            for (int i = 0; i < 3; i++) {
                g.mins[i] = std::min(g.mins[i], cm.facets[g.firstFacet + k].mins[i]);
                g.maxs[i] = std::max(g.maxs[i], cm.facets[g.firstFacet + k].maxs[i]);
            }
        cm.facetGroups.push_back(g);
    }
    patch->numGroups = int(cm.facetGroups.size()) - patch->firstGroup;
}
