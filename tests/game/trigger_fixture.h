// Triggers and targets on a map built in code: the mover fixture's room and brush entities, with
// helpers for a stand-in NPC, a player tick with a given command and the server commands sent.
#pragma once
#include "tests/game/mover_fixture.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"

class TriggerTest : public MoverTest {
protected:
    // A trigger brush: its keys and the box it covers.
    void Trigger(std::vector<std::pair<std::string, std::string>> keys, mapbuild::vec3 mins = { -300, -64, 0 },
                 mapbuild::vec3 maxs = { -200, 64, 128 }) {
        Brush(std::move(keys), mins, maxs);
    }

    // An entity with client and NPC records, as the NPC code would give it.
    gentity *Npc(float x, float y, float z, int team = 1) {
        static gameClient_t clients[4];
        static npcInfo_t npcs[4];
        static int next;
        gentity *e = G_Spawn();
        const int slot = next++ % 4;
        clients[slot] = gameClient_t{};
        npcs[slot] = npcInfo_t{};
        e->client = &clients[slot];
        e->NPC = &npcs[slot];
        e->classname = const_cast<char *>("NPC_test");
        e->client->playerTeam = team;
        e->client->ps.clientNum = e->state.number;
        e->health = e->client->ps.stats[STAT_HEALTH] = 100;
        e->takedamage = 1;
        VectorSet(e->mins, -16, -16, -24);
        VectorSet(e->maxs, 16, 16, 40);
        Place(e, x, y, z);
        return e;
    }

    // One 50 ms tick with the player's command.
    void Tick(usercmd cmd = {}) {
        cmd.serverTime = level.time + 50;
        ge->ClientMove(0, &cmd);
        ge->RunLevelFrame(level.time + 50);
    }

    static gentity *Named(const char *targetname) {
        return G_FindByField(nullptr, &gentity::targetname, targetname);
    }

    int ServerCommands(const std::string &text) const {
        int n = 0;
        for (const std::string &c : host.serverCommands)
            n += c == text;
        return n;
    }
};
