// tests/fuzz/nav/fuzz_nav.cpp — the input is a nav file of the map with checksum 77. A file the
// reader takes must answer every route question inside its arrays, and the file written from
// what it read must be taken again.
#include "npc/npc_nav.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    char reason[128];
    if (!NAV_ParseFile(data, size, 77, reason, sizeof reason)) {
        if (!navGraph.empty())
            abort();   // a refused file leaves no graph
        return 0;
    }
    const int n = int(navGraph.size());
    const int probe = n < 24 ? n : 24;
    int sum = 0;
    for (int from = -1; from <= probe; from++)
        for (int to = -1; to <= probe; to++) {
            sum += NAV_NextHop(from, to, -1);
            sum += NAV_NextHop(from, to, to - 1);
        }
    for (int i = -1; i <= n; i++)
        sum += NAV_GetNodeEdgeCount(i);
    const std::vector<byte> image = NAV_FileImage(77);
    if (!NAV_ParseFile(image.data(), image.size(), 77, reason, sizeof reason) || int(navGraph.size()) != n)
        abort();   // what was read is written back readable
    NAV_FreeGraph();
    return sum == 0x7fffffff;
}
