// tests/fuzz/script/fuzz_script_state.cpp — the input is the interpreter's part of a save: chunk
// records [id][length][data]. A fresh instance reads it (the script variables follow), the
// entities it binds run a few frames, and the state is written again.
#include "script/script_variables.h"
#include "tests/fuzz/script/script_quiet_world.h"

#include <cstdint>

namespace {
VESPIR_Instance *instance;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    instance = VESPIR_Instance::Create(QuietWorld_Interface());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 18))
        return 0;
    QuietWorld_Reset();
    QuietWorld_SetSaveInput(data, size);
    if (instance->ReadState())
        Q3_ReadVariables();
    for (int frame = 0; frame < 4; frame++) {
        QuietWorld_SetTime(1000 + frame * 100);
        QuietWorld_UpdateAll();
        QuietWorld_FinishPending();
    }
    instance->WriteState();
    Q3_WriteVariables();
    instance->Free();
    return 0;
}
