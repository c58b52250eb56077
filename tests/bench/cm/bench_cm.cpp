// tests/bench/cm/bench_cm.cpp — traces per second over a built map of realistic size: a floor
// with a grid of pillars, blocks and ramps, a few thousand brushes in all.
#include "engine/cm/cm.h"
#include "tools/mapbuild/mapbuild.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace mapbuild;

const int gridSide = 56;          // 56 x 56 cells, one or two brushes each
const float cellSize = 96;

Description CityBlock() {
    Description d;
    d.shaders = {{"wall", 1, 0, true}, {"ice", 1, 2, true}};
    Entity world;
    world.keys = {{"classname", "worldspawn"}};
    float extent = gridSide * cellSize;
    world.brushes.push_back(BoxBrush({0, 0, -16}, {extent, extent, 0}, "wall"));
    std::mt19937 rng(46);
    for (int y = 0; y < gridSide; y++)
        for (int x = 0; x < gridSide; x++) {
            float x0 = x * cellSize + 16, y0 = y * cellSize + 16;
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
                r.sides = {{{0, 0, -1}, 0, "wall"}, {{-1, 0, 0}, -x0, "wall"}, {{1, 0, 0}, x0 + 64, "wall"},
                           {{0, -1, 0}, -y0, "wall"}, {{0, 1, 0}, y0 + 64, "wall"}, {{-1, 0, 2}, -x0, "wall"}};
                world.brushes.push_back(r);
                break;
            }
            default:   // open cell
                break;
            }
        }
    d.entities.push_back(world);
    return d;
}

int brushCount = 0;

struct benchMap_t {
    benchMap_t() {
        Description d = CityBlock();
        brushCount = int(d.entities[0].brushes.size());
        std::vector<uint8_t> map = BuildMap(d);
        CM_LoadMapFromMemory("maps/bench.bsp", map.data(), int(map.size()), nullptr);
    }
};

void EnsureMap() { static benchMap_t once; }

struct segment_t {
    vec3_t a, b;
};

std::vector<segment_t> Segments(float length) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> pos(0, gridSide * cellSize), height(1, 200), dir(-1, 1);
    std::vector<segment_t> out(4096);
    for (segment_t &s : out) {
        VectorSet(s.a, pos(rng), pos(rng), height(rng) + 24);
        vec3_t d = {dir(rng), dir(rng), dir(rng) * 0.3f};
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
        const segment_t &s = segments[i++ & 4095];
        CM_TraceBox(&tr, s.a, s.b, box ? mins : nullptr, box ? maxs : nullptr, 0, CONTENTS_SOLID, capsule);
        benchmark::DoNotOptimize(tr.fraction);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["brushes"] = brushCount;
}

void BM_PlayerBoxTrace(benchmark::State &state) { TraceBench(state, true, 0); }
void BM_PointTrace(benchmark::State &state) { TraceBench(state, false, 0); }
void BM_CapsuleTrace(benchmark::State &state) { TraceBench(state, true, 1); }

BENCHMARK(BM_PlayerBoxTrace)->Arg(64)->Arg(512);
BENCHMARK(BM_PointTrace)->Arg(64)->Arg(2048);
BENCHMARK(BM_CapsuleTrace)->Arg(64);

} // namespace
