// tests/bench/script/bench_script.cpp — the interpreter's costs, in microseconds: reading a large
// compiled script (the reader's walk alone, and the sequencer's whole parse into sequences), and
// one frame of 64 entities each running a looping script of waits, moves, sets, conditions and
// task groups against a world that finishes every task one frame later.
#include "tests/fuzz/script/script_quiet_world.h"
#include "tools/script/script_writer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// About 20000 blocks: 500 rounds of a loop body with a condition, sets, moves and prints.
std::vector<uint8_t> LargeScript() {
    std::string text;
    for (int i = 0; i < 500; i++) {
        text += "LOOP float 2\n"
                "  IF get TYPE_FLOAT \"health\" gt float 10\n"
                "    SET str \"health\" float 5\n"
                "    MOVE vec 1 2 3 vec 0 90 0 float 100\n"
                "  END\n"
                "  ELSE\n"
                "    PRINT str \"low\"\n"
                "  END\n";
        // Each round has 39 statements: the 8 above, these 30 sets and the closing END. 500 rounds
        // therefore give 19500.
        for (int j = 0; j < 30; j++)
            text += "  SET str \"key" + std::to_string(j) + "\" str \"value of some length\"\n";
        text += "END\n";
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ScriptText_Compile(text, &bytes, &error);
    return bytes;
}

// The task group is defined once, then started by DO in every round. WAIT on the group holds the
// script until its move and its rotation are both reported finished, and WAIT float 50 is as long
// as one benchmark frame. These waits make a round span several frames, so that the 64 scripts
// don't run in an unbroken loop within one update.
const char *runningScript = R"(
    TASK str "step"
      MOVE vec 1 0 0 float 40
      ROTATE vec 0 45 0 float 40
    END
    LOOP float -1
      DO str "step"
      WAIT str "step"
      SET str "speed" float 3
      IF get TYPE_FLOAT "speed" gt float 2
        PRINT str "fast"
      END
      ELSE
        PRINT str "slow"
      END
      WAIT float 50
      SIGNAL str "tick"
    END
)";

void ReadBlocks(benchmark::State &state) {
    const std::vector<uint8_t> bytes = LargeScript();
    // Reset at the start of each pass, so the counter reports the blocks of one pass and not the
    // sum over all iterations.
    int blocks = 0;
    for (auto _ : state) {
        BlockStream stream;
        stream.Open(reinterpret_cast<const char *>(bytes.data()), int64_t(bytes.size()), "large");
        Block block;
        blocks = 0;
        // A failed read ends the walk as well as the end of the data, so the blocks counter also
        // shows whether the whole script was walked.
        while (stream.HasData() && stream.ReadBlock(&block)) {
            // The same Block is reused for each read, so its contents are released before the next
            // one fills it.
            block.Free();
            blocks++;
        }
    }
    state.counters["blocks"] = blocks;
    state.counters["bytes"] = double(bytes.size());
}

void ParseLargeScript(benchmark::State &state) {
    const std::vector<uint8_t> bytes = LargeScript();
    for (auto _ : state) {
        // Setting up the world, the instance and the sequencer is kept out of the time. A fresh
        // instance per iteration also keeps sequences from piling up over the run.
        state.PauseTiming();
        QuietWorld_Reset();
        VESPIR_Instance *instance = VESPIR_Instance::Create(QuietWorld_Interface());
        Sequencer *sequencer = instance->CreateSequencer(1);
        state.ResumeTiming();
        Sequencer_RunStream(sequencer, reinterpret_cast<const char *>(bytes.data()), int(bytes.size()), "large");
        state.PauseTiming();
        // The count has to be taken before Release, while the instance still exists.
        state.counters["sequences"] = instance->SequenceCount();
        instance->Release();
        // The timer must be running again at the end of the body: the next iteration's
        // PauseTiming, and the end of the loop, expect a running timer.
        state.ResumeTiming();
    }
}

void Frame64Scripts(benchmark::State &state) {
    std::vector<uint8_t> bytes;
    std::string error;
    ScriptText_Compile(runningScript, &bytes, &error);
    QuietWorld_Reset();
    VESPIR_Instance *instance = VESPIR_Instance::Create(QuietWorld_Interface());
    for (int e = 0; e < 64; e++) {
        Sequencer *s = instance->CreateSequencer(e);
        // The world is told the entity's name and sequencer before the script is handed over, so
        // they are in place when the script starts.
        QuietWorld_Attach(e, ("npc" + std::to_string(e)).c_str(), s);
        Sequencer_RunStream(s, reinterpret_cast<const char *>(bytes.data()), int(bytes.size()), "running");
    }
    int time = 200;
    // Taken after all 64 scripts were started, so that the calls made while starting them don't
    // count towards the average per frame.
    const long before = QuietWorld_Calls();
    for (auto _ : state) {
        time += 50;
        // The order makes up one frame: the clock moves on, the scripts run, and then the tasks
        // they started are finished. Because finishing comes after the update, a script waiting on
        // a task goes on in the next frame at the earliest.
        QuietWorld_SetTime(time);
        QuietWorld_UpdateAll();
        QuietWorld_FinishPending();
    }
    state.counters["worldCallsPerFrame"] = double(QuietWorld_Calls() - before) / double(state.iterations());
    instance->Release();
}

} // namespace

BENCHMARK(ReadBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseLargeScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(Frame64Scripts)->Unit(benchmark::kMicrosecond);
