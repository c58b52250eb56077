// A level in the flat room of the player tests (the NPC core's tests), with NPC definitions and animation sets served
// from the fake host's files, and helpers to make NPC records, run ticks and find NPCs.
#pragma once
#include "npc/npc_local.h"
#include "tests/player/player_fixture.h"

#include <string>

namespace npcdata {

// An animation set every test body can stand, walk and die with.
inline std::string StandardAnimations() {
    return "BOTH_DEATH1 0 10 -1 20\nBOTH_DEAD1 9 1 -1 20\nBOTH_STAND1 10 1 0 10\nBOTH_WALK1 11 8 0 15\n"
           "TORSO_WEAPONREADY1 20 1 0 10\nTORSO_WEAPONIDLE1 21 1 0 10\n";
}

// Two types: a crew guard and a trooper of the kralvans.
inline std::string Definitions() {
    return "KvWarden\n{\n  legsmodel kvwarden\n  torsomodel kvwarden\n  headmodel kvwarden\n  playerTeam helmoran\n"
           "  enemyTeam kralvans\n  behavior 19\n}\n"
           "KvTrooper\n{\n  legsmodel kvwarden\n  playerTeam kralvans\n  enemyTeam helmoran\n}\n";
}

} // namespace npcdata

class NpcCoreTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        host.files["ext_data/NPCs.cfg"] = npcdata::Definitions();
        host.files["models/players/kvwarden/animation.cfg"] = npcdata::StandardAnimations();
    }

    // An entity with empty client and NPC records, as a spawn makes them before the definition.
    gentity *Records() {
        gentity *e = G_Spawn();
        e->NPC = NPC_AllocInfo();
        e->client = static_cast<gameClient_t *>(G_Alloc(sizeof(gameClient_t)));
        memset(e->client, 0, sizeof(gameClient_t));
        e->client->clientInfo.animFileIndex = -1;
        return e;
    }

    // Runs the level in 50 ms ticks up to the time.
    void RunTo(int time) {
        for (int t = level.time + 50; t <= time; t += 50)
            ge->RunLevelFrame(t);
    }

    gentity *FindNpc(const char *type = nullptr) {
        for (int i = 1; i < ge->num_entities; i++) {
            gentity *e = &gameEntities[i];
            if (e->isUsed && e->NPC && e->client && (!type || (e->NPC_type && !Q_stricmp(e->NPC_type, type))))
                return e;
        }
        return nullptr;
    }
    int CountNpcs() {
        int n = 0;
        for (int i = 1; i < ge->num_entities; i++)
            n += gameEntities[i].isUsed && gameEntities[i].NPC && gameEntities[i].client;
        return n;
    }
    void Command(std::vector<std::string> args) {
        host.args = std::move(args);
        ge->ServerConsoleCommand();
    }
};
