// The client game's system calls under test: the real wrappers call the real dispatcher through a
// shim that records the call number and the machine words, and the dispatcher reaches a recording
// renderer, a recording sound system and a recording engine client.
#pragma once
#include "cgame/cg_syscalls.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_render.h"
#include "host/sp/sp_syscalls.h"
#include "tests/support/fake_renderer.h"
#include "tests/support/fake_sound.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace syscalltest {

// A word as the design says it travels: pointers and ints as they are, floats as their pattern.
inline intptr_t P(const void *p) { return reinterpret_cast<intptr_t>(p); }
inline intptr_t Bits(float f) { return intptr_t(std::bit_cast<uint32_t>(f)); }

// What the shim saw of the last call.
struct seenCall_t {
    int call = -1;
    std::vector<intptr_t> words;
};
seenCall_t &Seen();

// The shim handed to dllEntry: reads as many words as the dispatcher will and passes them on.
int RecordingSyscall(int call, ...);

// The engine client's calls the host makes, one line each.
std::vector<std::string> &ClientCalls();

class SyscallTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Everything that reached the renderer, the sound system and the engine client, in that order.
    std::string Reached() const;
    void Forget();

    FakeRenderer renderer;
    FakeSound sound;
};

} // namespace syscalltest
