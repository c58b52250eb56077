// A level in a flat room with real collision, the item and weapon data the player tests need,
// and helpers to bring the player in and to make simple targets.
#pragma once
#include "game/g_data.h"
#include "bg/bg_trajectory.h"
#include "game/g_player.h"
#include "shared/bg_weapondata.h"
#include "tests/support/fake_game_world.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace playerdata {

// items.dat rows: name, class, type, tag, count.
inline std::string ItemRow(const char *name, const char *cls, const char *type, const char *tag, int count) {
    return std::string("{\n itemname ") + name + "\n classname " + cls + "\n type " + type + "\n tag " + tag +
           "\n count " + std::to_string(count) + "\n pickupname \"" + cls + "\"\n}\n";
}

// Every other row gets a class of its own: the spawn code's search by class stops at the first
// row without one, as it does with the full data file.
inline std::string Fillers() {
    static const char *const names[] = {
        "ITM_OMBRIX_ASSIMILATOR_PICKUP", "ITM_OMBRIX_DRILL_PICKUP", "ITM_OMBRIX_TASER_PICKUP",
        "ITM_OMBRIX_WEAPON_PICKUP", "ITM_DREADNOUGHT_PICKUP", "ITM_GRENADE_LAUNCHER_PICKUP", "ITM_QUANTUM_BURST_PICKUP",
        "ITM_VELQUOR_PICKUP", "ITM_QUAXIL_DISRUPTOR_PICKUP", "ITM_VIZULOR_PICKUP", "ITM_BOT_WELDER_PICKUP",
        "ITM_SKULVANE_PICKUP", "ITM_BOT_ROCKET_PICKUP", "ITM_FORGE_PROJ_PICKUP", "ITM_FORGE_PSYCH_PICKUP",
        "ITM_PARASITE_PICKUP", "ITM_MELEE", "ITM_VELQUOR_ATTACK", "ITM_DN_TURRET_PICKUP", "ITM_AMMO_CRYSTAL_OMBRIX",
        "ITM_AMMO_CRYSTAL_FORGE", "ITM_AMMO_CRYSTAL_KRALVAN", "ITM_AMMO_CRYSTAL_VELQUOR", "ITM_BLUE_HYPO",
        "ITM_RED_HYPO", "ITM_TARKESH_BLADE", "ITM_IMPERIAL_BLADE", "ITM_DESPERADO_WEAPON", "ITM_PALADIN_WEAPON",
        "ITM_ARDANO_GUN_PICKUP" };
    std::string text;
    for (const char *name : names)
        text += std::string("{ itemname ") + name + "\n classname filler_" + name + "\n}\n";
    return text;
}

inline std::string ItemsFile() {
    return ItemRow("ITM_ZELTOR_PICKUP", "weapon_zeltor", "IT_WEAPON", "WP_ZELTOR", 0) +
           ItemRow("ITM_COMPRESSION_RIFLE_PICKUP", "weapon_rifle", "IT_WEAPON", "WP_COMPRESSION_RIFLE", 0) +
           ItemRow("ITM_KRALVAN_RIFLE_PICKUP", "weapon_kralvan", "IT_WEAPON", "WP_KRALVAN_RIFLE", 15) +
           ItemRow("ITM_ZELK_PICKUP", "weapon_zelk", "IT_WEAPON", "WP_ZELK", 0) +
           ItemRow("ITM_HELMORAN_HELMET", "item_armor", "IT_ARMOR", "HELMORAN_HELMET", 30) +
           ItemRow("ITM_HALVERN_HYPO", "item_health", "IT_HEALTH", "WP_NONE", 25) +
           ItemRow("ITM_AMMO_CRYSTAL_DN", "ammo_crystal", "IT_AMMO", "AMMO_ALIEN", 0) +
           ItemRow("ITM_VOSKITE_PICKUP", "item_voskite", "IT_HOLDABLE", "VOSKITE", 0) + Fillers();
}

// Ammo maxima 200 / 300 / 100; weapon 1 uses the zeltor charge, 2 and 3 helmoran rounds, 4 alien.
inline std::string WeaponsFile() {
    return "{ ammo AMMO_HELMORAN\n ammomax 200\n}\n{ ammo AMMO_ALIEN\n ammomax 300\n}\n"
           "{ ammo AMMO_ZELTOR\n ammomax 100\n}\n"
           "{ weapontype WP_ZELTOR\n ammotype 3\n range 1024\n}\n"
           "{ weapontype WP_COMPRESSION_RIFLE\n ammotype 1\n}\n"
           "{ weapontype WP_ZELK\n ammotype 1\n range 2048\n}\n"
           "{ weapontype WP_KRALVAN_RIFLE\n ammotype 2\n}\n"
           "{ weapontype WP_DREADNOUGHT\n range 1024\n}\n{ weapontype WP_OMBRIX_TASER\n range 1024\n}\n";
}

} // namespace playerdata

class PlayerTest : public ::testing::Test {
protected:
    FakeGameHost host;
    std::unique_ptr<FakeGameWorld> world;
    game_exports_t *ge = nullptr;

    void SetUp() override {
        host.files["ext_data/weapons.dat"] = playerdata::WeaponsFile();
        host.files["ext_data/items.dat"] = playerdata::ItemsFile();
        world = std::make_unique<FakeGameWorld>(host, FakeGameWorld::FlatRoom());
        ge = GetGameAPI(&host.imports);
    }
    void TearDown() override { world.reset(); }

    static std::string Entity(const std::string &keys) { return "{ " + keys + " }\n"; }
    void StartLevel(const std::string &entities = "", int levelTime = 1000, int kind = eNEW) {
        const std::string text = "{ \"classname\" \"worldspawn\" }\n" +
                                 Entity("\"classname\" \"info_player_start\" \"origin\" \"0 0 40\"") + entities;
        ge->Init("testmap", "", 1, text.c_str(), levelTime, 1, 0, kind, 0);
        // The level start spends a count of random draws that depends on the process's CPU time;
        // the draws after it start from the level's seed again, so every run sees the same ones.
        srand(1);
    }
    gentity *Begin(int kind = eNEW) {
        ge->ClientConnect(0, qtrue, kind);
        usercmd cmd{};
        ge->ClientEnter(0, &cmd, kind);
        return &gameEntities[0];
    }
    // A body with a client that can be shot, hurt and killed.
    gentity *Npc(const vec3_t origin, int team, int health = 100) {
        gentity *e = G_Spawn();
        static gameClient_t clients[8];
        static int next;
        gameClient_t *c = &clients[next++ % 8];
        *c = gameClient_t{};
        e->client = c;
        e->classname = const_cast<char *>("NPC_test");
        c->playerTeam = team;
        c->ps.clientNum = e->state.number;
        c->ps.stats[STAT_MAX_HEALTH] = 100;
        e->health = c->ps.stats[STAT_HEALTH] = health;
        e->takedamage = 1;
        e->contents = 0x2000000;
        e->physicsBounce = 200;
        VectorSet(e->mins, -16, -16, -24);
        VectorSet(e->maxs, 16, 16, 40);
        G_PlaceAt(e, origin);
        gameImports.LinkIntoWorld(e);
        return e;
    }
    int Prints(const std::string &text) const {
        int n = 0;
        for (const std::string &p : host.prints)
            n += p.find(text) != std::string::npos;
        return n;
    }
};
