// tests/fuzz/demo/fuzz_demo.cpp — a demo file through the block reader and the message parser to
// its end, each snapshot turned into the level's, or one message through the entity or the player
// delta reader. Damage may only ever stop playback or drop the message.
#include "engine/common/common.h"
#include "engine/common/msg.h"
#include "host/client/cl_demo.h"
#include "shared/snapshot.h"
#include "tests/fuzz/demo/fuzz_demo_input.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const bool legacy = data[0] & FUZZ_LEGACY;
    const int what = data[0] & 6;
    data++;
    size--;
    static std::vector<byte> buffer(MAX_MSGLEN);

    if (what == FUZZ_DEMO_FILE) {
        static auto state = std::make_unique<demoState_t>();
        *state = demoState_t{};
        demoMemory_t memory{data, size, 0};
        demoReader_t reader = CL_DemoMemoryReader(&memory);
        for (;;) {
            msg_t msg;
            int sequence;
            std::string why;
            demoBlock_t block = CL_ReadDemoBlock(&reader, &msg, buffer.data(), &sequence, &why);
            if (block != DEMO_BLOCK_MESSAGE)
                break;
            if (memory.cursor > memory.length || msg.cursize > MAX_MSGLEN)
                __builtin_trap();
            msg.legacy = legacy;
            if (!CL_ParseDemoMessage(&msg, state.get(), &why))
                break;
            // What playback hands the client game: the decoded state as the level's snapshot.
            if (state->snapshots) {
                static auto snap = std::make_unique<snapshot>();
                snap->serverTime = int(sequence);
                CL_SnapshotFromDemo(*state, snap.get());
                if (snap->numEntities < 0 || snap->numEntities > MAX_GENTITIES)
                    __builtin_trap();
            }
        }
        return 0;
    }

    if (size > MAX_MSGLEN)
        size = MAX_MSGLEN;
    std::vector<byte> copy(data, data + size);
    msg_t msg;
    MSG_Init(&msg, copy.data(), int(copy.size()));
    msg.cursize = int(copy.size());
    msg.legacy = legacy;
    try {
        if (what == FUZZ_ENTITY_DELTA) {
            netEntityState from{}, to;
            from.number = 5;
            while (!MSG_ReadPastEnd(&msg)) {
                int number = MSG_GetBits(&msg, GENTITYNUM_BITS);
                if (number == NET_ENTITYNUM_NONE)
                    break;
                MSG_ReadEntityDelta(&msg, &from, &to, number);
                if (to.number != number && to.number != NET_ENTITYNUM_NONE)
                    __builtin_trap();
                from = to;
            }
        } else {
            netPlayerState from{}, to;
            MSG_ReadPlayerDelta(&msg, &from, &to);
            MSG_ReadPlayerDelta(&msg, &to, &from);
        }
    } catch (const comError_t &) {
        // A corrupt count or number drops the message: the answer wanted.
    }
    return 0;
}
