// The world seen from a view: the viewer's leaf and cluster, the leaves its cluster can see,
// and the surfaces of those leaves.
#include "renderer/tr_local.h"

#include <cstring>

// The leaf a point lies in, as an index into world.nodes. The walk is bounded: a damaged tree
// whose children loop ends in the last node it reached instead of spinning.
static int R_PointInLeaf(const world_t &w, const vec3_t p) {
    int node = 0;
    if (w.numNodes == 0)
        return int(w.nodes.size()) > 0 ? 0 : -1;
    for (int steps = 0; node < w.numNodes && steps <= w.numNodes; steps++) {
        const mnode_t &n = w.nodes[size_t(node)];
        const bspPlane_t &plane = w.planes[size_t(n.plane)];
        const float d = DotProduct(p, plane.normal) - plane.dist;
        node = n.children[d >= 0 ? 0 : 1];
    }
    return node >= w.numNodes ? node : -1;
}

static const byte *R_ClusterRow(const world_t &w, int cluster) {
    if (cluster < 0 || cluster >= w.numClusters)
        return nullptr;
    if (w.externalVis)
        return w.externalVis + size_t(cluster) * size_t(w.clusterBytes);
    if (w.vis.empty())
        return nullptr;
    return w.vis.data() + size_t(cluster) * size_t(w.clusterBytes);
}

qboolean RE_PointsInSamePVS(const vec3_t p1, const vec3_t p2) {
    if (!tr.world)
        return qfalse;
    const world_t &w = *tr.world;
    const int l1 = R_PointInLeaf(w, p1), l2 = R_PointInLeaf(w, p2);
    if (l1 < 0 || l2 < 0)
        return qfalse;
    const int c1 = w.nodes[size_t(l1)].cluster, c2 = w.nodes[size_t(l2)].cluster;
    const byte *row = R_ClusterRow(w, c1);
    if (!row)
        return (w.vis.empty() && !w.externalVis) ? qtrue : qfalse;
    if (c2 < 0)
        return qfalse;
    return (row[c2 >> 3] & (1 << (c2 & 7))) ? qtrue : qfalse;
}

viewCounts_t r_viewCounts;

bool R_LegacyDrawPath() { return R_CvarInt("r_legacyDrawPath") != 0; }

void R_FrustumFromViewProj(const float m[16], frustum_t &out) {
    // Clip space keeps -w <= x, y <= w and 0 <= z: each bound is a sum of the matrix's rows.
    auto row = [&](int r, int k) { return m[k * 4 + r]; };
    for (int k = 0; k < 4; k++) {
        out.planes[0][k] = row(3, k) + row(0, k);
        out.planes[1][k] = row(3, k) - row(0, k);
        out.planes[2][k] = row(3, k) + row(1, k);
        out.planes[3][k] = row(3, k) - row(1, k);
        out.planes[4][k] = row(2, k);
    }
}

bool R_BoxOutsideFrustum(const frustum_t &f, const vec3_t mins, const vec3_t maxs) {
    if (mins[0] > maxs[0] || mins[1] > maxs[1] || mins[2] > maxs[2])
        return true;   // an empty box
    for (const float *p : f.planes) {
        // The corner furthest along the plane's normal: when even it lies outside, all do.
        const float x = p[0] >= 0 ? maxs[0] : mins[0];
        const float y = p[1] >= 0 ? maxs[1] : mins[1];
        const float z = p[2] >= 0 ? maxs[2] : mins[2];
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0)
            return true;
    }
    return false;
}

// The world's surfaces the view can see, each once.
std::vector<int> R_VisibleSurfaces(const sceneView_t &view, const frustum_t *frustum) {
    std::vector<int> visible;
    R_VisibleSurfaces(view, frustum, visible);
    return visible;
}

void R_VisibleSurfaces(const sceneView_t &view, const frustum_t *frustum, std::vector<int> &visible) {
    visible.clear();
    if (!tr.world)
        return;
    world_t &w = *tr.world;
    const int viewCount = ++tr.viewCount;
    const int leaf = R_PointInLeaf(w, view.viewOrigin);
    const int cluster = leaf >= 0 ? w.nodes[size_t(leaf)].cluster : -1;
    tr.viewCluster = cluster;
    const byte *row = R_CvarInt("r_novis") ? nullptr : R_ClusterRow(w, cluster);
    for (size_t i = size_t(w.numNodes); i < w.nodes.size(); i++) {
        const mnode_t &n = w.nodes[i];
        if (row) {
            if (n.cluster < 0 || !(row[n.cluster >> 3] & (1 << (n.cluster & 7))))
                continue;
        }
        // A set bit of the area mask hides its area (a closed door between them).
        if (n.area >= 0 && n.area < int(sizeof(view.areaMask) * 8) && (view.areaMask[n.area >> 3] & (1 << (n.area & 7))))
            continue;
        if (frustum && n.numMarks > 0 && R_BoxOutsideFrustum(*frustum, n.mins, n.maxs)) {
            r_viewCounts.culledLeaves++;
            continue;
        }
        for (int m = 0; m < n.numMarks; m++) {
            const int s = w.markSurfaces[size_t(n.firstMark + m)];
            msurface_t &surf = w.surfaces[size_t(s)];
            if (surf.viewCount == viewCount || !surf.shader)
                continue;
            surf.viewCount = viewCount;
            if (frustum && R_DrawnShader(surf.shader)->deforms.empty() && surf.shader->deforms.empty() &&
                R_BoxOutsideFrustum(*frustum, surf.mins, surf.maxs)) {
                r_viewCounts.culledSurfaces++;
                continue;
            }
            visible.push_back(s);
        }
    }
    r_viewCounts.surfaces += int(visible.size());
}
