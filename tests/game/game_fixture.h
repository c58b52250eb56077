// A game library bound to the fake host, with a level started from a generated entity string.
#pragma once
#include "game/g_local.h"
#include "tests/support/fake_game_host.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

class GameTest : public ::testing::Test {
protected:
    FakeGameHost host;
    game_exports_t *ge = nullptr;

    void SetUp() override { ge = GetGameAPI(&host.imports); }

    static std::string World(const std::string &extra = "") {
        return "{ \"classname\" \"worldspawn\" " + extra + " }\n";
    }
    void StartLevel(const std::string &entities, int levelTime = 0) {
        ge->Init("testmap", "", 1234, entities.c_str(), levelTime, 1, 0, eNEW, 0);
        // The level start spends a count of random draws that depends on the process's CPU time;
        // the draws after it start from the level's seed again, so every run sees the same ones.
        srand(1);
    }
    // The error text of a call that must raise one.
    template <typename F> std::string ErrorOf(F &&call, int *level = nullptr) {
        try {
            call();
        } catch (const fakeGameError &e) {
            if (level)
                *level = e.level;
            return e.what();
        }
        return "(no error)";
    }
};
