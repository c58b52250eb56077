// tests/fuzz/script/fuzz_script.cpp — the input is a compiled script. It is walked block by
// block, then run on an entity that can affect a second one (every run() inside loads the input
// again), for a few frames with the world finishing its tasks, then saved and read back.
#include "tests/fuzz/script/script_quiet_world.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 16))
        return 0;
    QuietWorld_Reset();
    const char *bytes = reinterpret_cast<const char *>(data);

    BlockStream stream;
    if (stream.Open(bytes, int64_t(size), "fuzz")) {
        Block block;
        while (stream.HasData() && stream.ReadBlock(&block))
            block.Free();
    }

    VESPIR_Instance *instance = VESPIR_Instance::Create(QuietWorld_Interface());
    Sequencer *alpha = instance->CreateSequencer(1);
    Sequencer *beta = instance->CreateSequencer(2);
    QuietWorld_Attach(1, "alpha", alpha);
    QuietWorld_Attach(2, "beta", beta);
    QuietWorld_SetRunFile(data, size);
    Sequencer_RunStream(alpha, bytes, int(size), "fuzz");
    for (int frame = 0; frame < 8; frame++) {
        QuietWorld_SetTime(200 + frame * 100);
        QuietWorld_UpdateAll();
        QuietWorld_FinishPending();
        if (frame == 3)
            Sequencer_RunStream(beta, bytes, int(size), "fuzz");
    }
    instance->WriteState();
    const std::vector<uint8_t> saved = QuietWorld_SaveOutput();
    QuietWorld_Reset();
    QuietWorld_SetSaveInput(saved.data(), saved.size());
    instance->ReadState();
    QuietWorld_UpdateAll();
    instance->Release();
    return 0;
}
