// tests/fuzz/squad/fuzz_squad.cpp — the input is a squad file of the map with checksum 77. A file
// the reader takes must hold only links, orders and next hops inside its paths, so walking every
// route of every path stays inside the arrays and ends; and what was taken is written back
// readable.
#include "npc/npc_squadpath.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    NAV_ClearSquadPaths();
    char reason[128];
    if (!NAV_ParseSquadFile(data, size, 77, reason, sizeof reason)) {
        if (squadPathCount != 0)
            abort();   // a refused file leaves the table as it was
        return 0;
    }
    unsigned sum = 0;   // wraps freely: only the reads matter
    for (int p = 0; p < squadPathCount; p++) {
        const squadPath_t &path = squadPaths[p];
        const int n = path.numPoints;
        for (int i = 0; i < n; i++) {
            sum += unsigned(path.points[path.order[i]].flags);
            for (int s = 0; s < MAX_SQUAD_LINKS; s++)
                if (path.points[i].links[s] >= 0)
                    sum += unsigned(path.points[path.points[i].links[s]].leadDist);
        }
        const int probe = n < 16 ? n : 16;
        for (int from = 0; from < probe; from++)
            for (int to = 0; to < probe; to++) {
                int at = from;
                for (int steps = 0; at != to && at >= 0 && steps < n; steps++)
                    at = squadRoutes[p].nextHop[at][to];
                sum += unsigned(at);
            }
    }
    const std::vector<byte> image = NAV_SquadFileImage(77);
    const int count = squadPathCount;
    if (!NAV_ParseSquadFile(image.data(), image.size(), 77, reason, sizeof reason) || squadPathCount != count)
        abort();   // what was read is written back readable
    return sum == 0x7fffffffu;
}
