// tests/bench/cgame/bench_cgame.cpp — the client game's cost of one drawn frame against the fake
// host: a snapshot every 50 ms with 64 entities, frames at 120 per second, once interpolating at
// normal speed and once predicting three unacknowledged commands at half speed.
#include "cgame/cg_local.h"
#include "game/g_local.h"
#include "tests/support/fake_cgame_host.h"

#include <benchmark/benchmark.h>

namespace {

// Measures the client game by driving it through vmMain against a fake host. RunFrames installs
// the trace and the system calls, initialises the module and queues two snapshots; each timed
// iteration then advances the clock, adds snapshots as needed, sets a new user command and draws.
// The two benchmarks differ only in the timescale they pass.
void Floor(traceResult_t *tr, const float *start, const float *end, const float *mins, const float *, int) {
    const float endBottom = end[2] + mins[2], startBottom = start[2] + mins[2];
    if (endBottom >= 0)
        return;
    // The fraction at which the box's bottom meets z = 0: falling from 10 to -30 gives 10 / 40 =
    // 0.25. A start at or below the floor gives 0.
    const float f = startBottom <= 0 ? 0 : startBottom / (startBottom - endBottom);
    tr->fraction = f;
    for (int i = 0; i < 3; i++)
        tr->endpos[i] = start[i] + f * (end[i] - start[i]);
    tr->plane.normal[2] = 1;
}

void IgnorePrint(const char *, ...) {}

void RunFrames(benchmark::State &state, const char *timescale) {
    FakeCgameHost host;
    host.trace = Floor;
    host.cvars["timescale"] = timescale;
    gameImports.PrintMessage = IgnorePrint;
    dllEntry(FakeCgameHost::Syscall);
    vmMain(CG_INIT, 0, 0, 0, 0, 0, 0, 0, 0);

    int number = 0, snapTime = 1000, time = 1000;
    auto addSnapshot = [&] {
        snapshot &s = host.AddSnapshot(++number, snapTime);
        s.ps.origin[2] = 24;
        s.ps.viewheight = 26;
        s.ps.stats[STAT_HEALTH] = 100;
        s.ps.gravity = 800;
        s.ps.speed = 250;
        s.ps.groundEntityNum = ENTITYNUM_WORLD;
        s.ps.origin[0] = float(snapTime) * 0.1f;
        s.commandNumber = number;
        s.numEntities = 64;
        for (int i = 0; i < 64; i++) {
            s.entities[i].number = i + 1;
            s.entities[i].eType = ET_GENERAL;
            s.entities[i].origin[0] = float(i * 16);
        }
        // Adding number 5 drops number 1 and leaves 2 to 5.
        host.snapshots.erase(number - 4);   // the host keeps four
        snapTime += 50;
    };
    addSnapshot();
    addSnapshot();
    for (auto _ : state) {
        time += 8;
        // Keeps the newest snapshot later than the frame, so there is one to interpolate towards:
        // at time 1056 the one for 1050 has passed and 1100 is added.
        while (snapTime - 50 <= time)
            addSnapshot();
        host.latestUserCommand = number + 3;
        host.userCommand = usercmd{};
        host.userCommand.serverTime = time;
        host.userCommand.forwardmove = 127;
        vmMain(CG_DRAW_FRAME, time, 0, 0, 0, 0, 0, 0, 0);
        host.Forget();
    }
    vmMain(CG_SHUTDOWN_MODULE, 0, 0, 0, 0, 0, 0, 0, 0);
}

void BM_FrameInterpolated(benchmark::State &state) { RunFrames(state, "1"); }
void BM_FramePredicted(benchmark::State &state) { RunFrames(state, "0.5"); }

} // namespace

BENCHMARK(BM_FrameInterpolated);
BENCHMARK(BM_FramePredicted);
