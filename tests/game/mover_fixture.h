// A level on a map built in code, with brush entities as inline models that keep their real
// bounds, area-portal changes recorded, brush-model sound sets answered by a fake client-game
// dispatcher, and helpers to run 50 ms ticks and to bring the player in.
#pragma once
#include "engine/cm/cm.h"
#include "game/g_local.h"
#include "game/g_mover.h"
#include "shared/cg_public.h"
#include "tests/support/fake_game_world.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace moverfixture {

struct portalCall_t {
    int entity;
    bool open;
};
inline std::vector<portalCall_t> portalCalls;
inline void (*hostLink)(gentity *) = nullptr;

inline void AssignBrushModel(gentity *ent, const char *name) {
    ent->bmodel = 0;
    if (!name || name[0] != '*')
        return;
    ent->state.modelindex = atoi(name + 1);
    CM_BoundsOfModel(CM_InlineModel(ent->state.modelindex), ent->mins, ent->maxs);
    ent->bmodel = 1;
    ent->contents = -1;
    hostLink(ent);
}

inline void RecordPortal(gentity *ent, qboolean open) { portalCalls.push_back({ ent->state.number, open != 0 }); }

// Sound sets: "doorset" has all three stages, "noloop" lacks the loop; others have none.
inline int SoundSetCall(int call, ...) {
    if (call != CG_AS_BRUSH_MODEL_SOUND)
        return 0;
    va_list args;
    va_start(args, call);
    const char *name = reinterpret_cast<const char *>(va_arg(args, intptr_t));
    const int stage = int(va_arg(args, intptr_t));
    va_end(args);
    if (strcmp(name, "doorset") == 0)
        return 11 + stage;
    if (strcmp(name, "noloop") == 0)
        return stage == 1 ? -1 : 21 + stage;
    return -1;
}

} // namespace moverfixture

class MoverTest : public ::testing::Test {
protected:
    FakeGameHost host;
    std::unique_ptr<FakeGameWorld> world;
    game_exports_t *ge = nullptr;
    mapbuild::Description map = FakeGameWorld::FlatRoom(512);

    void SetUp() override {
        moverfixture::portalCalls.clear();
        dllEntry(moverfixture::SoundSetCall);
    }
    void TearDown() override {
        dllEntry(nullptr);
        world.reset();
    }

    // A brush entity: its keys and one box.
    void Brush(std::vector<std::pair<std::string, std::string>> keys, mapbuild::vec3 mins, mapbuild::vec3 maxs) {
        mapbuild::Entity e;
        e.keys = std::move(keys);
        e.brushes.push_back(mapbuild::BoxBrush(mins, maxs, "wall"));
        map.entities.push_back(e);
    }

    // Builds the map, starts the level at levelTime with the map's entities (brush entities get
    // their inline model) followed by extra entity text.
    void StartLevel(const std::string &extra = "", int levelTime = 1000) {
        world.reset();
        world = std::make_unique<FakeGameWorld>(host, map);
        moverfixture::hostLink = host.imports.LinkIntoWorld;
        host.imports.AssignBrushModel = moverfixture::AssignBrushModel;
        host.imports.SetAreaPortalState = moverfixture::RecordPortal;
        ge = GetGameAPI(&host.imports);

        std::string text;
        int model = 0;
        for (const mapbuild::Entity &e : map.entities) {
            text += "{ ";
            for (const auto &kv : e.keys)
                text += "\"" + kv.first + "\" \"" + kv.second + "\" ";
            if (!e.brushes.empty() && &e != &map.entities[0])
                text += "\"model\" \"*" + std::to_string(++model) + "\" ";
            text += "}\n";
        }
        text += "{ \"classname\" \"info_player_start\" \"origin\" \"-400 0 40\" }\n" + extra;
        ge->Init("testmap", "", 1, text.c_str(), levelTime, 1, 0, eNEW, 0);
        // The level start spends a count of random draws that depends on the process's CPU time;
        // the draws after it start from the level's seed again, so every run sees the same ones.
        srand(1);
    }

    gentity *Begin() {
        ge->ClientConnect(0, qtrue, eNEW);
        usercmd cmd{};
        ge->ClientEnter(0, &cmd, eNEW);
        return &gameEntities[0];
    }

public:
    // Puts an entity (the player or any other) at a spot and links it.
    static void Place(gentity *e, float x, float y, float z) {
        const vec3_t spot = { x, y, z };
        G_PlaceAt(e, spot);
        gameImports.LinkIntoWorld(e);
    }

protected:
    // Runs 50 ms ticks up to and including the given level time.
    void RunTo(int time) {
        while (level.time + 50 <= time)
            ge->RunLevelFrame(level.time + 50);
    }

    static gentity *Find(const char *classname) {
        for (int i = 1; i < gameExports.num_entities; i++)
            if (gameEntities[i].isUsed && gameEntities[i].classname && strcmp(gameEntities[i].classname, classname) == 0)
                return &gameEntities[i];
        return nullptr;
    }

    int Prints(const std::string &text) const {
        int n = 0;
        for (const std::string &p : host.prints)
            n += p.find(text) != std::string::npos;
        return n;
    }

    template <typename F> static std::string ErrorOf(F &&call) {
        try {
            call();
        } catch (const fakeGameError &e) {
            return e.what();
        }
        return "(no error)";
    }
};
