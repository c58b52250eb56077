// tests/bench/cm/bench_cm.cpp — the collision model on a built map of realistic size: a floor
// with a grid of pillars, blocks and ramps (a few thousand brushes) and several curved hills and
// walls. Prints traces per second for box, point and long traces, the time to load the map and
// the throughput of the map checksum beside a plain reference digest of the same bytes.
#include "engine/cm/cm.h"
#include "engine/common/common.h"
#include "tools/mapbuild/mapbuild.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace {

using namespace mapbuild;

// Builds one synthetic map in memory and measures the collision model on it. CityBlock describes
// the geometry, MapFile turns it into map bytes once, and EnsureMap loads them once for the trace
// benchmarks, which share the loaded map. BM_LoadMap loads the same bytes repeatedly and resets
// the map at its end, so it is registered after the traces. The digest benchmarks use a separate
// random buffer. Fixed seeds repeat the same input on each run.
const int gridSide = 56;          // 56 x 56 cells, one or two brushes each
const float cellSize = 96;

// A hill of 9 x 9 control points over a square, highest in its middle.
Patch Hill(float x0, float y0, float side, float height) {
    Patch p;
    p.shader = "curve";
    p.width = p.height = 9;
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) {
            // Both run from -0.5 to 0.5, so 1 - 4 * u * u is 1 in the middle and 0 at the edges.
            float u = col / 8.0f - 0.5f, v = row / 8.0f - 0.5f;
            // The last term adds 0, 4 or 8 units of roughness. At the centre, row and col are 4
            // and 8 % 3 is 2, so a height of 96 gives 96 + 8 = 104.
            float z = height * (1 - 4 * u * u) * (1 - 4 * v * v) + 4 * float((row + col) % 3);
            p.points.push_back({x0 + side * col / 8, y0 + side * row / 8, z});
        }
    return p;
}

// A curved wall standing on the floor: a half circle of 5 x 3 control points.
Patch CurvedWall(float cx, float cy, float radius, float height) {
    Patch p;
    p.shader = "curve";
    p.width = 5;
    p.height = 3;
    // These are control points, not points on the circle: the corners (-1, 1) and (1, 1) lie about
    // 1.41 radii from the centre.
    const float ring[5][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}};
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 5; col++)
            p.points.push_back({cx + ring[col][0] * radius, cy + ring[col][1] * radius, height * row / 2});
    return p;
}

Description CityBlock() {
    Description d;
    d.shaders = {{"wall", 1, 0, true}, {"ice", 1, 2, true}, {"curve", 1, 0, true}};
    Entity world;
    world.keys = {{"classname", "worldspawn"}};
    float extent = gridSide * cellSize;
    world.brushes.push_back(BoxBrush({0, 0, -16}, {extent, extent, 0}, "wall"));
    std::mt19937 rng(46);
    for (int y = 0; y < gridSide; y++)
        for (int x = 0; x < gridSide; x++) {
            // The widest shapes cover 64 of the 96 units, which leaves 16 free on each side of a
            // cell and 32 between neighbours.
            float x0 = x * cellSize + 16, y0 = y * cellSize + 16;
            // Between 8 and 167. It is drawn for every cell although only the pillar uses it;
            // moving it into that case would shift the random sequence and change the whole map.
            float h = float(8 + rng() % 160);
            switch (rng() % 4) {
            case 0:   // pillar
                world.brushes.push_back(BoxBrush({x0 + 16, y0 + 16, 0}, {x0 + 40, y0 + 40, h}, "wall"));
                break;
            case 1:   // low block and a step
                world.brushes.push_back(BoxBrush({x0, y0, 0}, {x0 + 64, y0 + 32, 18}, "wall"));
                world.brushes.push_back(BoxBrush({x0, y0 + 32, 0}, {x0 + 64, y0 + 64, 36}, "ice"));
                break;
            case 2: {   // ramp rising along +x
                Brush r;
                // Each side is a normal and a distance, with the inside where dot(normal, p) <=
                // distance. The last one, -x + 2z <= -x0, is the slope: z is 0 at x0 and 32 at x0
                // + 64.
                r.sides = {{{0, 0, -1}, 0, "wall"}, {{-1, 0, 0}, -x0, "wall"}, {{1, 0, 0}, x0 + 64, "wall"},
                           {{0, -1, 0}, -y0, "wall"}, {{0, 1, 0}, y0 + 64, "wall"}, {{-1, 0, 2}, -x0, "wall"}};
                world.brushes.push_back(r);
                break;
            }
            default:   // open cell
                break;
            }
        }
    for (int i = 0; i < 8; i++)   // hills of five by five cells
        world.patches.push_back(Hill(float(300 + (i % 4) * 1250), float(500 + (i / 4) * 2600), 480, 96));
    for (int i = 0; i < 6; i++)
        world.patches.push_back(CurvedWall(float(900 + i * 800), float(1800 + (i % 2) * 1700), 160, 192));
    d.entities.push_back(world);
    return d;
}

// Both stay 0 until MapFile first builds the map, so they are read only after EnsureMap.
int brushCount = 0, patchCount = 0;

const std::vector<uint8_t> &MapFile() {
    static std::vector<uint8_t> file = [] {
        Description d = CityBlock();
        brushCount = int(d.entities[0].brushes.size());
        patchCount = int(d.entities[0].patches.size());
        return BuildMap(d);
    }();
    return file;
}

// The static's initialiser runs on the first call only. A later CM_ResetMap doesn't make it load
// again, so no trace benchmark may follow one.
void EnsureMap() {
    static bool loaded = [] {
        const std::vector<uint8_t> &map = MapFile();
        CM_LoadMapFromMemory("maps/bench.bsp", map.data(), int(map.size()), nullptr);
        return true;
    }();
    (void)loaded;
}

struct segment_t {
    vec3_t a, b;
};

std::vector<segment_t> Segments(float length) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> pos(0, gridSide * cellSize), height(1, 200), dir(-1, 1);
    std::vector<segment_t> out(4096);
    for (segment_t &s : out) {
        // Starts lie 25 to 224 above the floor, so a box reaching 24 below its origin doesn't
        // begin inside it.
        VectorSet(s.a, pos(rng), pos(rng), height(rng) + 24);
        vec3_t d = {dir(rng), dir(rng), dir(rng) * 0.3f};
        // Dividing by the length makes each segment exactly as long as asked, whatever direction
        // was drawn; the factor 0.3 on z keeps most of them fairly flat.
        float len = std::sqrt(DotProduct(d, d));
        for (int i = 0; i < 3; i++)
            s.b[i] = s.a[i] + d[i] / len * length;
    }
    return out;
}

void TraceBench(benchmark::State &state, bool box, int capsule) {
    EnsureMap();
    std::vector<segment_t> segments = Segments(float(state.range(0)));
    const vec3_t mins = {-15, -15, -24}, maxs = {15, 15, 32};
    size_t i = 0;
    traceResult_t tr;
    for (auto _ : state) {
        // The mask wraps the index over the 4096 segments and works only because that count is a
        // power of two.
        const segment_t &s = segments[i++ & 4095];
        CM_TraceBox(&tr, s.a, s.b, box ? mins : nullptr, box ? maxs : nullptr, 0, CONTENTS_SOLID, capsule);
        benchmark::DoNotOptimize(tr.fraction);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));   // items per second: traces per second
    state.counters["brushes"] = brushCount;
    state.counters["patches"] = patchCount;
}

void BM_BoxTrace(benchmark::State &state) { TraceBench(state, true, 0); }
void BM_PointTrace(benchmark::State &state) { TraceBench(state, false, 0); }
void BM_LongBoxTrace(benchmark::State &state) { TraceBench(state, true, 0); }
void BM_LongPointTrace(benchmark::State &state) { TraceBench(state, false, 0); }
void BM_CapsuleTrace(benchmark::State &state) { TraceBench(state, true, 1); }

// Arg is the segment length that TraceBench reads as state.range(0). A length of 64 is shorter
// than one cell, while 2048 spans about 21.
BENCHMARK(BM_BoxTrace)->Arg(64)->Arg(512);
BENCHMARK(BM_PointTrace)->Arg(64)->Arg(512);
BENCHMARK(BM_LongBoxTrace)->Arg(2048);
BENCHMARK(BM_LongPointTrace)->Arg(2048);
BENCHMARK(BM_CapsuleTrace)->Arg(64);

// The whole load of the map from memory, the checksum of the file included.
void BM_LoadMap(benchmark::State &state) {
    const std::vector<uint8_t> &map = MapFile();
    int checksum = 0;
    for (auto _ : state) {
        CM_LoadMapFromMemory("maps/bench.bsp", map.data(), int(map.size()), &checksum);
        benchmark::DoNotOptimize(checksum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(map.size()));
    state.counters["file_KB"] = double(map.size()) / 1024;
    CM_ResetMap();
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

// The checksum alone over a file-sized buffer.
std::vector<uint8_t> ChecksumInput() {
    std::vector<uint8_t> data(size_t(8) << 20);
    std::mt19937 rng(7);
    for (uint8_t &b : data)
        b = uint8_t(rng());
    return data;
}

void BM_Md4BlockSum(benchmark::State &state) {
    // Static, because the benchmark library may call this function several times while it settles
    // on an iteration count.
    static const std::vector<uint8_t> data = ChecksumInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(Com_Md4BlockSum(data.data(), int(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Md4BlockSum)->Unit(benchmark::kMillisecond);

// Reference: MD4 written plainly from its standard, the figure the checksum is held against.
namespace reference {
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
void block(uint32_t h[4], const uint8_t *p) {
    uint32_t x[16];
    memcpy(x, p, 64);   // little-endian machine
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
#define R1(a, b, c, d, k, s) a = rotl(a + ((b & c) | (~b & d)) + x[k], s)
#define R2(a, b, c, d, k, s) a = rotl(a + ((b & c) | (b & d) | (c & d)) + x[k] + 0x5a827999u, s)
#define R3(a, b, c, d, k, s) a = rotl(a + (b ^ c ^ d) + x[k] + 0x6ed9eba1u, s)
    for (int i = 0; i < 16; i += 4) {
        R1(a, b, c, d, i, 3); R1(d, a, b, c, i + 1, 7); R1(c, d, a, b, i + 2, 11); R1(b, c, d, a, i + 3, 19);
    }
    for (int i = 0; i < 4; i++) {
        R2(a, b, c, d, i, 3); R2(d, a, b, c, i + 4, 5); R2(c, d, a, b, i + 8, 9); R2(b, c, d, a, i + 12, 13);
    }
    // With the offsets 0, 8, 4 and 12 in the loop, this reads the words as 0, 8, 4, 12, 2, 10, 6,
    // 14 and so on.
    static const int order[4] = {0, 2, 1, 3};
    for (int i : order) {
        R3(a, b, c, d, i, 3); R3(d, a, b, c, i + 8, 9); R3(c, d, a, b, i + 4, 11); R3(b, c, d, a, i + 12, 15);
    }
#undef R1
#undef R2
#undef R3
    h[0] += a; h[1] += b; h[2] += c; h[3] += d;
}
uint32_t blockSum(const uint8_t *data, size_t n) {
    uint32_t h[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    size_t done = 0;
    for (; done + 64 <= n; done += 64)
        block(h, data + done);
    uint8_t tail[128] = {};
    memcpy(tail, data + done, n - done);
    tail[n - done] = 0x80;
    // The 0x80 byte and the 8 length bytes need 9 bytes, so at most 55 left over fit in one block.
    // For n = 120, 56 are left and the padding takes two.
    size_t len = n - done < 56 ? 64 : 128;
    uint64_t bits = uint64_t(n) * 8;
    memcpy(tail + len - 8, &bits, 8);
    block(h, tail);
    if (len == 128)
        block(h, tail + 64);
    // Folds the four state words into the single 32-bit value that Com_Md4BlockSum is compared
    // with.
    return h[0] ^ h[1] ^ h[2] ^ h[3];
}
} // namespace reference

void BM_Md4Reference(benchmark::State &state) {
    static const std::vector<uint8_t> data = ChecksumInput();
    // Runs before the timed loop, so the comparison costs nothing in the figure, and a mismatch
    // marks the benchmark as failed instead of reporting a speed.
    if (reference::blockSum(data.data(), data.size()) != Com_Md4BlockSum(data.data(), int(data.size())))
        state.SkipWithError("the reference digest disagrees with Com_Md4BlockSum");
    for (auto _ : state)
        benchmark::DoNotOptimize(reference::blockSum(data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Md4Reference)->Unit(benchmark::kMillisecond);

} // namespace
