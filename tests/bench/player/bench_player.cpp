// tests/bench/player/bench_player.cpp — the cost of one client think on the sample map: the
// player standing, running and turning, or running and jumping through the rooms, with the game
// library's own code over the fake host and real collision. The think alone, and the whole tick
// with the level's run frame after it.
#include "engine/cm/cm.h"
#include "game/g_local.h"
#include "tests/support/fake_game_world.h"
#include "tools/mapbuild/mapbuild.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace {

std::string ReadSource(const std::string &relative) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    if (!in) {
        fprintf(stderr, "bench_player: cannot read %s\n", relative.c_str());
        abort();
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One level for the whole program: the sample map with the sample's data files, the player in.
game_exports_t *StartSampleLevel() {
    static std::unique_ptr<FakeGameHost> host;
    static std::unique_ptr<FakeGameWorld> world;
    static game_exports_t *ge = nullptr;
    if (ge)
        return ge;
    host = std::make_unique<FakeGameHost>();
    for (const char *name : { "weapons", "items", "infostrings", "objectives", "tactical" })
        host->files[std::string("ext_data/") + name + ".dat"] =
            ReadSource(std::string("sample/pak0/ext_data/") + name + ".dat");
    world = std::make_unique<FakeGameWorld>(
        *host, mapbuild::ParseDescription(ReadSource("sample/maps/kvsample.mapdesc")));
    ge = GetGameAPI(&host->imports);
    ge->Init("kvsample", "", 1, CM_GetEntityText(), 1000, 1, 0, eNEW, 0);
    ge->ClientConnect(0, qtrue, eNEW);
    usercmd cmd{};
    ge->ClientEnter(0, &cmd, eNEW);
    for (int i = 0; i < 10; i++)
        ge->RunLevelFrame(level.time + 50);   // the items drop to the floor
    return ge;
}

enum moveKind_t { MOVE_STAND, MOVE_RUN, MOVE_RUN_AND_JUMP };

// The next command of a player who runs and now and then turns (and jumps).
usercmd NextCommand(moveKind_t kind, std::mt19937 &rng, int *yaw) {
    usercmd cmd{};
    cmd.serverTime = level.time + 50;
    if (kind == MOVE_STAND)
        return cmd;
    if (rng() % 12 == 0)
        *yaw = int(rng() % 65536);
    cmd.angles[1] = *yaw;
    cmd.forwardmove = 127;
    cmd.upmove = kind == MOVE_RUN_AND_JUMP && rng() % 10 == 0 ? 127 : 0;
    return cmd;
}

void BM_ClientThink(benchmark::State &state) {
    game_exports_t *ge = StartSampleLevel();
    const moveKind_t kind = moveKind_t(state.range(0));
    std::mt19937 rng(46);
    int yaw = 0;
    for (auto _ : state) {
        usercmd cmd = NextCommand(kind, rng, &yaw);
        ge->ClientMove(0, &cmd);
        state.PauseTiming();
        ge->RunLevelFrame(level.time + 50);   // the level moves on outside the measured think
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ClientThink)->ArgName("move")->Arg(MOVE_STAND)->Arg(MOVE_RUN)->Arg(MOVE_RUN_AND_JUMP)
    ->Unit(benchmark::kMicrosecond);

void BM_PlayerTick(benchmark::State &state) {
    game_exports_t *ge = StartSampleLevel();
    std::mt19937 rng(47);
    int yaw = 0;
    for (auto _ : state) {
        usercmd cmd = NextCommand(MOVE_RUN_AND_JUMP, rng, &yaw);
        ge->ClientMove(0, &cmd);
        ge->RunLevelFrame(level.time + 50);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PlayerTick)->Unit(benchmark::kMicrosecond);

} // namespace
