// tests/support/fake_game_host.h — a game_import_t for game tests: files, cvars, the command
// buffer, server commands, configstrings, save chunks and voice levels live in memory, prints are
// recorded, and the error slot throws so "never returns" can be asserted.
#pragma once
#include "shared/g_public.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct fakeGameError : std::runtime_error {
    int level;
    fakeGameError(int errorLevel, const std::string &text) : std::runtime_error(text), level(errorLevel) {}
};

class FakeGameHost {
public:
    FakeGameHost();    // becomes the current host
    ~FakeGameHost();

    game_import_t imports;

    std::map<std::string, std::string> files;   // the in-memory file system
    std::vector<std::string> prints;
    std::vector<std::string> commands;          // the command buffer
    std::vector<std::string> serverCommands;
    std::string configStrings[1024];
    std::vector<std::pair<unsigned, std::vector<byte>>> chunks;   // written save chunks
    size_t nextChunk = 0;                                        // read position
    int voiceLevels[1024] = {};
    std::vector<std::string> args;                               // the command being executed

    void SetCvar(const std::string &name, const std::string &value);
    cvar_t *FindCvar(const std::string &name);
    std::string AllPrints() const;

    static FakeGameHost *current;

private:
    struct fakeCvar_t {
        cvar_t record{};
        std::string value;
    };
    std::map<std::string, std::unique_ptr<fakeCvar_t>> cvars;
    std::map<int, std::string> openFiles;
    std::map<int, size_t> readPositions;
    int nextHandle = 1;

    cvar_t *GetCvar(const char *name, const char *value, int flags);
    friend struct fakeGameSlots;
};
