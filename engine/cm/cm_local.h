// engine/cm/cm_local.h — the collision model's own records, shared by its source files only.
#pragma once
#include "engine/cm/cm.h"

#include <array>
#include <string>
#include <vector>

// Limits that keep a hostile map's allocations bounded; retail maps stay far below them.
enum { CM_MAX_AREAS = 256, CM_MAX_CLUSTERS = 65536, CM_MAX_PATCH_SIDE = 129, CM_MAX_FACETS = 1 << 19 };

// Brushes keep pointers into the plane table, so the tables never grow once loaded.
struct cmBrushSide_t {
    const cplane_t *plane;
    int surfaceFlags;
};

struct cmBrush_t {
    int contents;
    const cmBrushSide_t *sides;
    int numSides;
    vec3_t mins, maxs;   // from the axial sides; unbounded axes stay at +-1e30
    int checkStamp;      // last trace that tested it
};

// One triangle of a curved surface, tested as a convex slab: its own plane both ways, the three
// axial directions and the cross products of each edge with each axis.
enum { CM_FACET_AXES = 13 };
struct cmFacet_t {
    vec3_t corners[3];
    vec3_t axis[CM_FACET_AXES];   // unit directions; zero-length ones are skipped
    float lo[CM_FACET_AXES], hi[CM_FACET_AXES];   // the triangle's extent along each
    int numAxes;
    vec3_t mins, maxs;
};

// A run of consecutive facets of one patch and the box around them, so a trace passes over
// most of a large curved surface without looking at its facets one by one.
enum { CM_FACETS_PER_GROUP = 8 };
struct cmFacetGroup_t {
    vec3_t mins, maxs;
    int firstFacet, numFacets;
};

struct cmPatch_t {
    int contents;
    int surfaceFlags;
    int firstFacet;
    int numFacets;
    int firstGroup, numGroups;   // into cmWorld_t::facetGroups, covering its facets in order
    vec3_t mins, maxs;
    int checkStamp;
};

// Sixteen bytes, four to a cache line: a trace's walk over a large tree waits on memory, and the
// planes the nodes share are few enough to stay in the nearest cache.
struct cmNode_t {
    const cplane_t *plane;
    int children[2];
};
static_assert(sizeof(cmNode_t) == 16, "tree node size");

// What the brushes and curved surfaces in the leaves under a node hold: the OR of their contents
// and the box around them. A trace that passes clear of the box, or asks for none of the
// contents, can be touched by nothing under the node, so its walk passes over the whole branch.
// Kept beside the nodes, not in them, so the walk's step from node to node stays as compact.
struct cmNodeReach_t {
    vec3_t mins, maxs;   // inside out when nothing is there
    int contents;
};

struct cmLeaf_t {
    int cluster;
    int area;
    int firstLeafBrush, numLeafBrushes;
    int firstLeafPatch, numLeafPatches;   // into cmWorld_t::leafPatches
};

struct cmModel_t {
    vec3_t mins, maxs;
    int firstBrush, numBrushes;
    std::vector<int> patches;   // cmWorld_t::patches indexes of its curved surfaces
};

struct cmWorld_t {
    std::string name;
    std::string entityText;
    std::vector<cplane_t> planes;
    std::vector<cmBrushSide_t> sides;
    std::vector<cmBrush_t> brushes;
    std::vector<cmNode_t> nodes;
    std::vector<cmNodeReach_t> nodeReach;   // one per node
    std::vector<cmLeaf_t> leaves;
    std::vector<int> leafBrushes;
    std::vector<int> leafPatches;
    std::vector<cmPatch_t> patches;
    std::vector<cmFacet_t> facets;
    std::vector<cmFacetGroup_t> facetGroups;
    std::vector<cmModel_t> models;
    int numClusters = 0;
    int clusterBytes = 0;
    std::vector<byte> vis;        // numClusters rows of clusterBytes; one shared row when all see all
    int visRowStride = 0;         // 0: every cluster reads the one shared row
    std::vector<byte> noVisRow;   // all clear: what a point outside every cluster sees
    int numAreas = 0;
    std::vector<int> portalOpenings;   // numAreas x numAreas
    std::vector<int> areaFlood;        // connected-component number per area
    int stamp = 0;
    // The temporary box model: six planes and one brush of its own.
    cplane_t boxPlanes[6];
    cmBrushSide_t boxSides[6];
    cmBrush_t boxBrush;
    bool loaded = false;

    // With no map the world is one empty leaf outside every cluster and area.
    cmWorld_t() {
        leaves.push_back(cmLeaf_t{-1, -1, 0, 0, 0, 0});
        models.emplace_back();
        noVisRow.assign(1, 0);
        vis.assign(1, 0);
    }
};

extern cmWorld_t cm;

void CM_SetPlaneSignbits(cplane_t *plane);
typedef std::array<float, 3> cmPoint_t;
void CM_BuildPatchFacets(cmPatch_t *patch, const cmPoint_t *points, int width, int height);
void CM_FloodAreaConnections();
