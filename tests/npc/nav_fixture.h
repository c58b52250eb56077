// A level on a map built in code with waypoints from an entity string, real collision through the
// fake world, and bodies that stand in for NPCs: an entity with a client and an NPC record that
// the test makes the current NPC and moves by the command the goal code builds.
#pragma once
#include "game/g_local.h"
#include "game/g_reftags.h"
#include "npc/npc_goal.h"
#include "npc/npc_nav.h"
#include "shared/q_math.h"
#include "shared/surfaceflags.h"
#include "tests/support/fake_game_world.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class NavTest : public ::testing::Test {
protected:
    FakeGameHost host;
    std::unique_ptr<FakeGameWorld> world;
    game_exports_t *ge = nullptr;
    mapbuild::Description map = FakeGameWorld::FlatRoom(1024);
    std::deque<gameClient_t> clients;
    std::deque<npcInfo_t> npcRecords;

    void TearDown() override {
        g_npc = nullptr;
        g_npcInfo = nullptr;
        g_npcClient = nullptr;
        RefTag_FreeAll();
        NAV_FreeGraph();
        world.reset();
    }

    void Wall(mapbuild::vec3 mins, mapbuild::vec3 maxs) {
        map.entities[0].brushes.push_back(mapbuild::BoxBrush(mins, maxs, "wall"));
    }

public:
    // "{ waypoint ... }" with a name, a spot and optional extra keys.
    static std::string Waypoint(const std::string &name, float x, float y, const std::string &keys = "",
                                const char *classname = "waypoint", float z = 24) {
        char origin[64];
        snprintf(origin, sizeof origin, "%g %g %g", x, y, z);
        return "{ \"classname\" \"" + std::string(classname) + "\" \"targetname\" \"" + name + "\" \"origin\" \"" +
               origin + "\" " + keys + " }\n";
    }

protected:
    void StartLevel(const std::string &entities, int checksum = 77) {
        world.reset();
        world = std::make_unique<FakeGameWorld>(host, map);
        ge = GetGameAPI(&host.imports);
        const std::string text = "{ \"classname\" \"worldspawn\" }\n" + entities;
        ge->Init("navmap", "", checksum, text.c_str(), 1000, 1, 0, eNEW, 0);
        // The level start spends a count of random draws that depends on the process's CPU time;
        // the draws after it start from the level's seed again, so every run sees the same ones.
        srand(1);
    }

    // A body of NPC size standing on the floor at x, y, with its records; not yet current.
    gentity *Body(float x, float y, bool npc = true) {
        gentity *e = G_Spawn();
        clients.emplace_back();
        e->client = &clients.back();
        memset(e->client, 0, sizeof *e->client);
        e->client->ps.groundEntityNum = ENTITYNUM_WORLD;
        if (npc) {
            npcRecords.emplace_back();
            e->NPC = &npcRecords.back();
            memset(e->NPC, 0, sizeof *e->NPC);
            e->NPC->blockingEnt = ENTITYNUM_WORLD;
            e->NPC->tempGoal = G_Spawn();
            e->NPC->tempGoal->classname = const_cast<char *>("NPC_goal");
            e->svFlags |= 0x4;
        }
        e->classname = const_cast<char *>(npc ? "NPC" : "body");
        VectorSet(e->mins, -16, -16, -24);
        VectorSet(e->maxs, 16, 16, 40);
        e->contents = CONTENTS_BODY;
        e->clipmask = MASK_NPCSOLID;
        Place(e, x, y);
        return e;
    }

    static void Place(gentity *e, float x, float y, float z = 24) {
        const vec3_t spot = { x, y, z };
        G_PlaceAt(e, spot);
        gameImports.LinkIntoWorld(e);
    }

    static void MakeCurrent(gentity *e) {
        g_npc = e;
        g_npcInfo = e->NPC;
        g_npcClient = e->client;
        memset(&g_npcCmd, 0, sizeof g_npcCmd);
    }

    // One movement step of the current NPC: the goal code builds the command, then the body is
    // moved up to step units the way it asked (along its desired yaw), unless a wall or a body
    // is in the way. Returns whether the goal code moved it.
    static bool Step(float step = 16) {
        gentity *npc = g_npc;
        if (!NPC_MoveToGoal() || g_npcCmd.forwardmove == 0)
            return false;
        const vec3_t angles = { 0, g_npcInfo->desiredYaw, 0 };
        vec3_t forward, end;
        AngleVectors(angles, forward, nullptr, nullptr);
        const float d = std::min(step, g_npcInfo->moveDist);
        VectorMA(npc->currentOrigin, d, forward, end);
        traceResult_t tr;
        vec3_t mins;
        VectorCopy(npc->mins, mins);
        mins[2] += 18;
        gameImports.TraceMove(&tr, npc->currentOrigin, mins, npc->maxs, end, npc->state.number, npc->clipmask);
        if (tr.startsolid || tr.fraction == 0)
            return false;
        G_PlaceAt(npc, tr.endpos);
        gameImports.LinkIntoWorld(npc);
        VectorSet(npc->currentAngles, 0, g_npcInfo->desiredYaw, 0);
        // The run frame moves every entity's node to its last node once a tick.
        for (int i = 0; i < gameExports.num_entities; i++) {
            gentity *e = &gameEntities[i];
            if (e->navNode != -1) {
                e->lastNavNode = e->navNode;
                e->navNode = -1;
            }
        }
        return true;
    }

    int Prints(const std::string &text) const {
        int n = 0;
        for (const std::string &p : host.prints)
            n += p.find(text) != std::string::npos;
        return n;
    }

    static int CountClass(const char *classname) {
        int n = 0;
        for (int i = 0; i < gameExports.num_entities; i++)
            n += gameEntities[i].isUsed && gameEntities[i].classname && strcmp(gameEntities[i].classname, classname) == 0;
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

    static int EdgeTo(int from, int to) {
        for (const navEdge_t &e : navGraph[from].edges)
            if (e.node == to)
                return int(&e - navGraph[from].edges.data());
        return -1;
    }
};
