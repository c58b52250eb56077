// One host tick on the sample map, in microseconds: the game's run frame and the snapshot build,
// and the two apart. The engine runs on the null client over a temp copy of the sample data.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_engineclient.h"
#include "host/sp/sp_snapshot.h"
#include "host/launcher/sp_startup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The engine starts once per process, on the first call and before the caller's timing loop. Later
// benchmarks get the cached pointer and carry on from the level state the earlier ones left.
game_exports_t *StartSampleMap() {
    static game_exports_t *ge = nullptr;
    if (ge)
        return ge;
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/kvbench-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    // Static, so the captureless exit handler can reach it; the handler is registered after its
    // construction and so runs before its destruction.
    static const std::string root = pattern;
    std::filesystem::copy(KV_SAMPLE_ROOT, root, std::filesystem::copy_options::recursive);
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    });
    Com_SetPrintSink([](const char *) {});
    Sys_SetDefaultInstallDir(root.c_str());
    Sys_SetHomeDirOverride(root.c_str());
    SP_UseNullClient();
    SP_InstallFrameHooks();
    Com_Startup("+set com_maxfps 0 +map kvsample");
    // At most four frames are given for the map to become active; otherwise the check below
    // aborts.
    for (int i = 0; i < 4 && !g_spActive; i++)
        Com_RunFrame();
    ge = SP_GameExports();
    if (!g_spActive || !ge) {
        fprintf(stderr, "bench_host: the sample map did not start\n");
        abort();
    }
    return ge;
}

void BM_HostTick(benchmark::State &state) {
    game_exports_t *ge = StartSampleMap();
    for (auto _ : state) {
        // Com_RunFrame is bypassed here, so the loop advances the clock itself before passing it
        // to the level frame.
        g_levelTime += SP_TICK_MSEC;
        ge->ClientMove(0, SP_HostUserCommand());
        SP_UpdateVoiceLevels();
        ge->RunLevelFrame(g_levelTime);
        SP_BuildSnapshot();
    }
}
BENCHMARK(BM_HostTick)->Unit(benchmark::kMicrosecond);

void BM_GameRunFrame(benchmark::State &state) {
    game_exports_t *ge = StartSampleMap();
    for (auto _ : state) {
        g_levelTime += SP_TICK_MSEC;
        ge->RunLevelFrame(g_levelTime);
    }
}
BENCHMARK(BM_GameRunFrame)->Unit(benchmark::kMicrosecond);

void BM_SnapshotBuild(benchmark::State &state) {
    StartSampleMap();
    // No game frame runs between builds, so level time stands still.
    for (auto _ : state)
        SP_BuildSnapshot();
}
BENCHMARK(BM_SnapshotBuild)->Unit(benchmark::kMicrosecond);

} // namespace
