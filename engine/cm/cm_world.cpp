// engine/cm/cm_world.cpp — inline models and the temporary box, leaves of the tree, cluster
// visibility and the connectivity of areas through their portals.
#include "engine/cm/cm_local.h"
#include "engine/common/common.h"

#include <vector>

// Answers spatial questions about the loaded map held in the shared cm state: which model a handle
// names, which leaf, area or cluster a place lies in, and which areas connect. Points and boxes
// descend the node tree to leaf numbers, which then give the area and cluster used for the
// connection and visibility lookups. Area links are read from flood labels, so they are current
// only once CM_FloodAreaConnections has run after a change to the portal counts.
int CM_InlineModelCount() { return int(cm.models.size()); }

clipHandle_t CM_InlineModel(int index) {
    if (index < 0 || index >= int(cm.models.size()))
        Com_RaiseError(ERR_DROP, "CM_InlineModel: bad model number %d (%d models)", index, int(cm.models.size()));
    return index;
}

// The box is one brush of six axial sides, kept after the inline models, so its handle is the
// model count.
clipHandle_t CM_MakeBoxModel(const vec3_t mins, const vec3_t maxs) {
    for (int i = 0; i < 6; i++) {
        // Sides 0 and 1 are x, 2 and 3 are y, 4 and 5 are z; the odd one faces the positive way.
        int axis = i >> 1;
        cplane_t &p = cm.boxPlanes[i];
        VectorClear(p.normal);
        if (i & 1) {
            p.normal[axis] = 1;
            p.dist = maxs[axis];
        } else {
            p.normal[axis] = -1;
            // Negated along with the normal: a mins of -16 gives dist 16, so points with -x <= 16
            // are inside.
            p.dist = -mins[axis];
        }
        CM_SetPlaneSignbits(&p);
        cm.boxSides[i].plane = &cm.boxPlanes[i];
        cm.boxSides[i].surfaceFlags = 0;
    }
    cm.boxBrush.contents = CONTENTS_BODY;
    cm.boxBrush.sides = cm.boxSides;
    cm.boxBrush.numSides = 6;
    VectorCopy(mins, cm.boxBrush.mins);
    VectorCopy(maxs, cm.boxBrush.maxs);
    return int(cm.models.size());
}

void CM_BoundsOfModel(clipHandle_t model, vec3_t mins, vec3_t maxs) {
    // The box handle must be caught first, since it is one past the last entry of cm.models.
    if (model == int(cm.models.size())) {
        VectorCopy(cm.boxBrush.mins, mins);
        VectorCopy(cm.boxBrush.maxs, maxs);
        return;
    }
    if (model < 0 || model > int(cm.models.size()))
        Com_RaiseError(ERR_DROP, "CM_BoundsOfModel: bad clip handle %d", model);
    VectorCopy(cm.models[model].mins, mins);
    VectorCopy(cm.models[model].maxs, maxs);
}

// Children that are zero or more are nodes and negative ones are leaves stored as -(leaf + 1), so
// -1 is leaf 0 and -5 is leaf 4. A map without nodes starts at -1 and yields leaf 0.
int CM_LeafAtPoint(const vec3_t point) {
    int n = cm.nodes.empty() ? -1 : 0;
    while (n >= 0) {
        const cmNode_t &node = cm.nodes[n];
        const cplane_t *p = node.plane;
        float d = (p->type < 3 ? point[p->type] : DotProduct(p->normal, point)) - p->dist;
        n = node.children[d >= 0 ? 0 : 1];
    }
    return -(n + 1);
}

// Stops quietly once maxCount leaves are written, so a result equal to maxCount may be incomplete.
int CM_LeavesInBox(const vec3_t mins, const vec3_t maxs, int *list, int maxCount) {
    int count = 0;
    std::vector<int> stack{cm.nodes.empty() ? -1 : 0};
    while (!stack.empty() && count < maxCount) {
        int n = stack.back();
        stack.pop_back();
        if (n < 0) {
            list[count++] = -(n + 1);
            continue;
        }
        const cmNode_t &node = cm.nodes[n];
        const cplane_t *p = node.plane;
        // The box corner furthest along the normal and the one furthest against it.
        float hi = -p->dist, lo = -p->dist;
        for (int i = 0; i < 3; i++) {
            if (p->normal[i] >= 0) {
                hi += p->normal[i] * maxs[i];
                lo += p->normal[i] * mins[i];
            } else {
                hi += p->normal[i] * mins[i];
                lo += p->normal[i] * maxs[i];
            }
        }
        // Back first on the stack, so leaves come out front side first.
        if (lo < 0)
            stack.push_back(node.children[1]);
        if (hi >= 0)
            stack.push_back(node.children[0]);
    }
    return count;
}

int CM_LeafArea(int leaf) {
    if (leaf < 0 || leaf >= int(cm.leaves.size()))
        return -1;
    return cm.leaves[leaf].area;
}

int CM_LeafCluster(int leaf) {
    if (leaf < 0 || leaf >= int(cm.leaves.size()))
        return -1;
    return cm.leaves[leaf].cluster;
}

int CM_ClusterCount() { return cm.numClusters; }

const byte *CM_ClusterVisData(int cluster) {
    if (cluster < 0 || cluster >= cm.numClusters)
        return cm.noVisRow.data();
    // Widened before multiplying so that a large table cannot overflow int.
    return cm.vis.data() + size_t(cluster) * cm.visRowStride;
}

int CM_AreaCount() { return cm.numAreas; }

// Labels each area with the lowest area number it can reach: with only 0 and 2 joined, three areas
// get 0, 1, 0.
void CM_FloodAreaConnections() {
    int n = cm.numAreas;
    std::fill(cm.areaFlood.begin(), cm.areaFlood.end(), -1);
    std::vector<int> pending;
    for (int seed = 0; seed < n; seed++) {
        if (cm.areaFlood[seed] >= 0)
            continue;
        cm.areaFlood[seed] = seed;
        pending.push_back(seed);
        while (!pending.empty()) {
            int a = pending.back();
            pending.pop_back();
            for (int b = 0; b < n; b++)
                if (cm.areaFlood[b] < 0 && cm.portalOpenings[size_t(a) * n + b] > 0) {
                    cm.areaFlood[b] = seed;
                    pending.push_back(b);
                }
        }
    }
}

qboolean CM_AreasLinked(int area1, int area2) {
    if (area1 < 0 || area2 < 0 || area1 >= cm.numAreas || area2 >= cm.numAreas)
        return qfalse;
    return cm.areaFlood[area1] == cm.areaFlood[area2] ? qtrue : qfalse;
}

void CM_AdjustAreaPortalState(int area1, int area2, qboolean open) {
    if (area1 < 0 || area2 < 0 || area1 >= cm.numAreas || area2 >= cm.numAreas)
        Com_RaiseError(ERR_DROP, "CM_AdjustAreaPortalState: bad area pair %d, %d (%d areas)", area1, area2, cm.numAreas);
    int n = cm.numAreas;
    int &count = cm.portalOpenings[size_t(area1) * n + area2];
    // A close with no opening left would make the count negative and the portal stuck shut
    // after the next open; it stays at zero instead.
    count = open ? count + 1 : (count > 0 ? count - 1 : 0);
    // Mirrored because the flood reads only the row of the area it expands. Openings are counted,
    // so a pair opened twice stays linked after one close.
    cm.portalOpenings[size_t(area2) * n + area1] = count;
    CM_FloodAreaConnections();
}
