// tests/support/fake_sound.h — a recording sound system: the engine's sound entry points as the
// host's sound wrappers call them, each writing one line "S_Name(arguments)". Registration hands
// out handles 1, 2, ... by name; durations are looked up per handle (0 when not set).
#pragma once
#include "tests/support/fake_calls.h"
#include "host/client/sp_render.h"

#include <map>
#include <string>
#include <vector>

class FakeSound {
public:
    FakeSound();    // becomes the current sound system
    ~FakeSound();

    spSoundInterface_t entryPoints;   // put into the host's sp_sound to use it

    FakeCalls calls;
    std::vector<std::string> registered;    // names, handle = position + 1
    std::map<int, int> durationMsec;        // by handle

    std::string Calls() const;   // all lines joined by "\n"

    static FakeSound *current;
};
