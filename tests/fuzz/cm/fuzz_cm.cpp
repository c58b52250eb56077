// tests/fuzz/cm/fuzz_cm.cpp — loads the input as a map from memory and, when it loads, runs a
// few traces and queries of every kind over it.
#include "engine/cm/cm.h"
#include "engine/common/common.h"
#include "tests/fuzz/support/fuzz_root.h"

#include <cstdint>

namespace {

// Called only once a map has loaded. The results of the calls are dropped, so a bad map shows up
// only as a crash or an error raised inside them.
void Probe() {
    static const vec3_t points[] = {{0, 0, 0}, {-100, 50, 24}, {300, -200, 64}, {1e6f, 0, 0}, {64, 64, -64}};
    const vec3_t mins = {-15, -15, -24}, maxs = {15, 15, 32};
    const vec3_t angles = {10, 95, -20};
    traceResult_t tr;
    int models = CM_InlineModelCount();
    // Pairs are ordered and include a point with itself, so moves of zero length are traced too:
    // 25 pairs, three traces each.
    for (const vec3_t &a : points)
        for (const vec3_t &b : points) {
            CM_TraceBox(&tr, a, b, nullptr, nullptr, 0, -1, 0);
            CM_TraceBox(&tr, a, b, mins, maxs, 0, -1, 0);
            CM_TraceBox(&tr, a, b, mins, maxs, 0, CONTENTS_SOLID, 1);
        }
    // Starts at 1, leaving out model 0, and stops after model 7 so that a map claiming many models
    // can't stretch the run.
    for (int m = 1; m < models && m < 8; m++) {
        CM_TraceTransformedBox(&tr, points[1], points[2], mins, maxs, m, -1, points[0], angles, 0);
        CM_ContentsAtTransformedPoint(points[1], m, points[2], angles);
    }
    for (const vec3_t &p : points) {
        CM_ContentsAtPoint(p, 0);
        int leaf = CM_LeafAtPoint(p);
        int cluster = CM_LeafCluster(leaf);
        // The row holds one bit per cluster, so cluster 19 lies in byte 2. A negative cluster has
        // no byte to look at.
        const byte *row = CM_ClusterVisData(cluster);
        if (cluster >= 0)
            (void)row[cluster >> 3];
        int area = CM_LeafArea(leaf);
        if (area >= 0) {
            // The state is set before the link query, so that query runs with it applied.
            CM_AdjustAreaPortalState(area, CM_AreaCount() - 1, qtrue);
            CM_AreasLinked(area, 0);
        }
    }
    int leaves[128];
    CM_LeavesInBox(mins, maxs, leaves, 128);
    clipHandle_t box = CM_MakeBoxModel(mins, maxs);
    CM_TraceTransformedBox(&tr, points[1], points[2], nullptr, nullptr, box, -1, points[0], angles, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    Fuzz_SilenceConsole();   // a damaged map is a warning line or two
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The 16 MiB limit also keeps the size within an int for the load call.
    if (size > (1u << 24))
        return 0;
    int checksum = 0;
    try {
        CM_LoadMapFromMemory("maps/fuzz.bsp", data, int(size), &checksum);
        Probe();
    } catch (const comError_t &) {
    }
    // Reached after a load error as well, so the next input doesn't start with this map in place.
    CM_ResetMap();
    return 0;
}
