// tests/support/fake_game_save.h — the save-chunk slots of the fake host as the real save file
// serves them: a null buffer gets a block of the stored length (handed over or freed), a caller's
// buffer never receives more than the caller's length, a chunk of another id is consumed by the
// plain reader and left in place by the optional one, and the stored length is returned.
#pragma once
#include "tests/support/fake_game_host.h"

#include <string>

class FakeGameSave {
public:
    explicit FakeGameSave(FakeGameHost &host);   // takes over slots 18 and 19; call before GetGameAPI

    void Rewind() { host.nextChunk = 0; }
    void Clear() {
        host.chunks.clear();
        host.nextChunk = 0;
    }
    // The index of the n-th chunk (0 first) with this id, -1 when there are fewer.
    int Find(const char (&id)[5], int n = 0) const;
    static std::string IdText(unsigned id);

    FakeGameHost &host;
    std::vector<std::string> log;   // the reader's complaints, as the real one logs them
};
