// A level in a room with one wall standing in it, real collision, and helpers that make NPCs and
// the player and make one of them the current NPC.
//
// Seen from above: the NPCs' usual spot is the origin, facing +x; the wall stands across the
// x axis from x 300 to 316, y -200 to 200, floor to ceiling. A glass pane is there to be traced
// only by the tests that ask for it.
#pragma once
#include "npc/npc_combat.h"
#include "npc/npc_senses.h"
#include "npc/npc_spots.h"
#include "game/g_player.h"
#include "tests/support/fake_game_world.h"
#include "tests/support/fx_recorder.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>

// A point written in place: At(x, y, z) where a vec3_t is wanted.
struct At {
    vec3_t v;
    At(float x, float y, float z) : v{ x, y, z } {}
    operator const float *() const { return v; }
};

class NpcTest : public ::testing::Test {
protected:
    ScopedFxRecorder fxRecorder;   // the effects the fights raise are recorded, not drawn
    FakeGameHost host;
    std::unique_ptr<FakeGameWorld> world;
    game_exports_t *ge = nullptr;

    static mapbuild::Description RoomWithWall() {
        mapbuild::Description d = FakeGameWorld::FlatRoom();
        d.entities[0].brushes.push_back(mapbuild::BoxBrush({ 300, -200, 0 }, { 316, 200, 512 }, "wall"));
        mapbuild::Entity pane;   // brush model 1: a glass pane at x 100, for the breakable tests
        pane.keys = { { "classname", "func_breakable" } };
        pane.brushes.push_back(mapbuild::BoxBrush({ 96, -128, -40 }, { 104, 128, 152 }, "wall"));
        d.entities.push_back(pane);
        return d;
    }

    void SetUp() override {
        world = std::make_unique<FakeGameWorld>(host, RoomWithWall());
        ge = GetGameAPI(&host.imports);
        srand(7);
    }
    void TearDown() override {
        g_npc = nullptr;
        g_npcInfo = nullptr;
        g_npcClient = nullptr;
        world.reset();
    }

    void StartLevel(const std::string &entities = "", int levelTime = 1000) {
        const std::string text = "{ \"classname\" \"worldspawn\" }\n" + entities;
        ge->Init("testmap", "", 1, text.c_str(), levelTime, 1, 0, eNEW, 0);
        // The level start spends a count of random draws that depends on the process's CPU time;
        // the draws after it start from the level's seed again, so every run sees the same ones.
        srand(1);
    }

    // The player's slot as a plain body of the crew: the enemy choice only reads its record.
    gentity *Player(const vec3_t origin, int team = TEAM_HELMORAN) {
        gentity *p = &gameEntities[0];
        static gameClient_t client;
        client = gameClient_t{};
        p->isUsed = 1;
        p->client = &client;
        p->classname = const_cast<char *>("player");
        Body(p, origin, team);
        return p;
    }

    // An NPC standing on the floor at origin (its feet 24 below), facing yaw, of a team, with a
    // view of 45 degrees to each side, 30 up and down, 1024 units deep.
    gentity *Npc(const vec3_t origin, int team, float yaw = 0) {
        gentity *e = G_Spawn();
        static gameClient_t clients[16];
        static npcInfo_t infos[16];
        static int next;
        const int slot = next++ % 16;
        clients[slot] = gameClient_t{};
        infos[slot] = npcInfo_t{};
        e->client = &clients[slot];
        e->NPC = &infos[slot];
        e->classname = const_cast<char *>("NPC_test");
        Body(e, origin, team);
        e->client->ps.viewangles[1] = yaw;
        e->client->ps.pm_type = 0;
        e->client->lookTarget = ENTITYNUM_WORLD;
        NPC_SetScriptField(e, NPCF_HFOV, 45);
        NPC_SetScriptField(e, NPCF_VFOV, 30);
        NPC_SetScriptField(e, NPCF_VISRANGE, 1024);
        NPC_SetScriptField(e, NPCF_YAW_SPEED, 50);
        NPC_SetScriptField(e, NPCF_SCRIPT_FLAGS, 0);
        return e;
    }

    static void MakeCurrent(gentity *npc) {
        g_npc = npc;
        g_npcInfo = npc->NPC;
        g_npcClient = npc->client;
        g_npcCmd = usercmd{};
    }

    static void Body(gentity *e, const vec3_t origin, int team) {
        e->client->playerTeam = team;
        e->client->ps.clientNum = e->state.number;
        e->client->standHeight = 40;   // eyes 36 above the origin
        e->health = 100;
        e->takedamage = 1;
        e->contents = 0x2000000;
        VectorSet(e->mins, -16, -16, -24);
        VectorSet(e->maxs, 16, 16, 40);
        e->client->ps.viewheight = 36;
        G_PlaceAt(e, origin);
        gameImports.LinkIntoWorld(e);
    }

    int Prints(const std::string &text) const {
        int n = 0;
        for (const std::string &p : host.prints)
            n += p.find(text) != std::string::npos;
        return n;
    }
};
