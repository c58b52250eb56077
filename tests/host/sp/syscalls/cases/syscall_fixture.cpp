// The recording shim and the fixture.
#include "syscall_fixture.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace syscalltest {

// The shim is a plain function with no fixture to hand, so its record lives in this one shared
// object, which Forget resets.
seenCall_t &Seen() {
    static seenCall_t seen;
    return seen;
}

std::vector<std::string> &ClientCalls() {
    static std::vector<std::string> calls;
    return calls;
}

namespace {

// The rotated picture needs all ten words. This limit sizes both the shim's buffer and the table
// of forwarders.
enum { MAX_WORDS = 10 };

// Spreads the array into separate arguments: with N = 2 the call becomes SP_CgameSyscall(call,
// w[0], w[1]).
template <size_t... I> int ForwardWords(int call, const intptr_t *w, std::index_sequence<I...>) {
    return SP_CgameSyscall(call, w[I]...);
}
template <size_t N> int Forward(int call, const intptr_t *w) {
    return ForwardWords(call, w, std::make_index_sequence<N>());
}
using forward_t = int (*)(int, const intptr_t *);
// Indexed by word count, so Forward<N> has to stand at place N, from 0 to MAX_WORDS.
const forward_t forwards[MAX_WORDS + 1] = {
    Forward<0>, Forward<1>, Forward<2>, Forward<3>, Forward<4>, Forward<5>,
    Forward<6>, Forward<7>, Forward<8>, Forward<9>, Forward<10>,
};

void SetCmdValues(int weapon, float sensitivity) {
    char line[64];
    snprintf(line, sizeof line, "CL_SetCgameCmdValues(%d,%g)", weapon, double(sensitivity));
    ClientCalls().push_back(line);
}
void StartRenderer() { ClientCalls().push_back("CL_StartRenderer()"); }

} // namespace

int RecordingSyscall(int call, ...) {
    // Asking the dispatcher's own table keeps va_arg from reading more arguments than the wrapper
    // passed. The count must lie within 0..MAX_WORDS, as it also picks the forwarder.
    const int count = SP_CgameCallWords(call);
    intptr_t words[MAX_WORDS] = {};
    va_list list;
    va_start(list, call);
    for (int k = 0; k < count; k++)
        words[k] = va_arg(list, intptr_t);
    va_end(list);
    Seen().call = call;
    Seen().words.assign(words, words + count);
    return forwards[count](call, words);
}

void SyscallTest::SetUp() {
    Cmd_Init();
    Cvar_Init();
    Cbuf_Clear();
    Cvar_Assign("sp_dropVX", "1");
    SP_UseNullClient();   // the null client has no renderer: ours goes in after it
    re = renderer.exports;
    sp_sound = sound.entryPoints;
    SP_EngineClient().setCgameCmdValues = SetCmdValues;
    SP_EngineClient().startRenderer = StartRenderer;
    dllEntry(RecordingSyscall);
    Forget();
}

void SyscallTest::TearDown() {
    // Keeps the globals from using this fixture's recorders after it is destroyed.
    SP_UseNullClient();
    sp_sound = SP_EngineSound();
    Cbuf_Clear();
}

void SyscallTest::Forget() {
    renderer.calls.clear();
    renderer.entities.clear();
    renderer.entityShaderTimeFlags.clear();
    renderer.views.clear();
    sound.calls.clear();
    ClientCalls().clear();
    Seen() = seenCall_t{};
}

// Groups lines by recorder, so the order of calls between two recorders is not visible in the
// text.
std::string SyscallTest::Reached() const {
    std::string text;
    auto add = [&](const std::vector<std::string> &lines) {
        for (const std::string &line : lines)
            text += (text.empty() ? "" : "\n") + line;
    };
    add(renderer.calls);
    add(sound.calls);
    add(ClientCalls());
    return text;
}

} // namespace syscalltest
