// tests/bench/pmove/bench_pmove.cpp — the cost of one movement step on a built map: a floor with
// a grid of pillars and steps, a body running, turning and jumping through it.
#include "engine/cm/cm.h"
#include "bg/bg_pmove.h"
#include "tools/mapbuild/mapbuild.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace {

using namespace mapbuild;

// Builds a walled-in test map in memory once, then times one call of BG_PlayerMove per iteration
// on it. The movement code reaches the map through two callbacks, Trace and Contents, which
// forward to the collision model, so LoadGrid has to run before the first step. The player state
// lives across iterations: each step starts where the last one ended. Both random generators have
// fixed seeds, so the map and the sequence of commands repeat from run to run.
const int gridSide = 24;
const float cellSize = 128;

void LoadGrid() {
    // The benchmark library may call the benchmark function several times while it settles on an
    // iteration count; the flag keeps the map from being built again each time.
    static bool loaded = false;
    if (loaded)
        return;
    Description d;
    d.shaders = {{"wall", 1, 0, true}};
    Entity world;
    world.keys = {{"classname", "worldspawn"}};
    float extent = gridSide * cellSize;
    // The floor's top is at z 0 and the ceiling's underside at 512. There are no side walls, so a
    // body can run off the edge; the benchmark loop checks for that.
    world.brushes.push_back(BoxBrush({-16, -16, -16}, {extent + 16, extent + 16, 0}, "wall"));
    world.brushes.push_back(BoxBrush({-16, -16, 512}, {extent + 16, extent + 16, 528}, "wall"));
    std::mt19937 rng(46);
    for (int y = 0; y < gridSide; y++)
        for (int x = 0; x < gridSide; x++) {
            // Obstacles start 32 units into their cell. A pillar is 32 wide, which leaves 96 units
            // to the next cell's obstacle; a step is 64 wide, which leaves at least 64. Steps are
            // 8 to 19 units high.
            float x0 = x * cellSize + 32, y0 = y * cellSize + 32;
            if (rng() % 2)
                world.brushes.push_back(BoxBrush({x0, y0, 0}, {x0 + 32, y0 + 32, 200}, "wall"));
            else
                world.brushes.push_back(BoxBrush({x0, y0, 0}, {x0 + 64, y0 + 64, float(8 + rng() % 12)}, "wall"));
        }
    d.entities.push_back(world);
    std::vector<uint8_t> map = BuildMap(d);
    CM_LoadMapFromMemory("maps/bench_pmove.bsp", map.data(), int(map.size()), nullptr);
    loaded = true;
}

void Trace(traceResult_t *results, const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end,
           int passEntityNum, int contentMask) {
    // The movement code passes the box between start and end, while CM_TraceBox wants both points
    // first. passEntityNum is ignored because the world is the one thing to hit.
    CM_TraceBox(results, start, end, mins, maxs, 0, contentMask, 0);
    if (results->fraction < 1 || results->startsolid)
        results->entityNum = ENTITYNUM_WORLD;
}

int Contents(const vec3_t point, int passEntityNum) { return CM_ContentsAtPoint(point, 0); }

void BM_PlayerMoveStep(benchmark::State &state) {
    LoadGrid();
    playerState ps{};
    // This spot is in the free margin before the first obstacle, which begins at 32, 32.
    VectorSet(ps.origin, 16, 16, 24.125f);
    ps.speed = 250;
    ps.gravity = 800;
    ps.friction = 6;
    ps.groundEntityNum = ENTITYNUM_NONE;
    ps.stats[STAT_HEALTH] = 100;
    ps.viewheight = 28;
    ps.clientNum = 1;
    std::mt19937 rng(3);
    int time = 0, yaw = 0;
    pmove_t pm;
    for (auto _ : state) {
        memset(&pm, 0, sizeof(pm));
        pm.ps = &ps;
        time += 50;
        // A new heading comes about once in 16 steps and a jump about once in 32; in between the
        // body keeps running the same way.
        if (rng() % 16 == 0)
            yaw = int(rng() % 65536);
        pm.cmd.serverTime = time;
        pm.cmd.forwardmove = 127;
        pm.cmd.upmove = rng() % 32 == 0 ? 127 : 0;
        pm.cmd.angles[1] = yaw;
        pm.tracemask = 1;
        pm.trace = Trace;
        pm.pointContents = Contents;
        BG_PlayerMove(&pm);
        benchmark::DoNotOptimize(ps.origin[0]);
        // The grid ends at 24 * 128 = 3072. Just the origin is put back: velocity and the rest of
        // the state carry on.
        if (ps.origin[0] < 0 || ps.origin[1] < 0 || ps.origin[0] > gridSide * cellSize ||
            ps.origin[1] > gridSide * cellSize)
            VectorSet(ps.origin, 16, 16, 24.125f);   // keep the run inside the grid
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_PlayerMoveStep);

} // namespace
