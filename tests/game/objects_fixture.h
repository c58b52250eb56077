// A built room with the player in it and the item and weapon data the map objects register:
// the turret and species weapons have item rows of their own here.
#pragma once
#include "tests/game/mover_fixture.h"
#include "tests/player/player_fixture.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"

#include <string>

namespace objectsdata {

inline std::string Replace(std::string text, const std::string &from, const std::string &to) {
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

inline std::string ItemsFile() {
    std::string text = playerdata::ItemsFile();
    for (const auto &[name, tag] : { std::pair{ "ITM_DN_TURRET_PICKUP", "WP_DN_TURRET" },
                                     std::pair{ "ITM_FORGE_PROJ_PICKUP", "WP_FORGE_PROJ" },
                                     std::pair{ "ITM_VELQUOR_ATTACK", "WP_VELQUOR_ATTACK" } })
        text = Replace(text, std::string("{ itemname ") + name + "\n classname filler_" + name + "\n}\n",
                       playerdata::ItemRow(name, (std::string("weapon_") + tag).c_str(), "IT_WEAPON", tag, 0));
    return text;
}

} // namespace objectsdata

class ObjectsTest : public MoverTest {
protected:
    void SetUp() override {
        MoverTest::SetUp();
        host.files["ext_data/weapons.dat"] = playerdata::WeaponsFile();
        host.files["ext_data/items.dat"] = objectsdata::ItemsFile();
    }

    // One point entity's text from its keys.
    static std::string Ent(const std::vector<std::pair<std::string, std::string>> &keys) {
        std::string text = "{ ";
        for (const auto &kv : keys)
            text += "\"" + kv.first + "\" \"" + kv.second + "\" ";
        return text + "}\n";
    }
    gentity *Named(const char *targetname) { return G_FindByField(nullptr, &gentity::targetname, targetname); }

    // The player at a spot with the given health and armor (both the record and the stats).
    gentity *PlayerAt(float x, float y, int health = 100, int armor = 0) {
        gentity *player = Begin();
        Place(player, x, y, 40);
        player->health = player->client->ps.stats[STAT_HEALTH] = health;
        player->client->ps.stats[STAT_ARMOR] = armor;
        player->client->ps.stats[STAT_MAX_HEALTH] = 100;
        return player;
    }
    // 50 ms ticks with the player standing still (when he is in), up to ms from now.
    void RunFor(int ms) {
        const int end = level.time + ms;
        while (level.time + 50 <= end) {
            if (gameEntities[0].isUsed && gameEntities[0].client) {
                usercmd cmd{};
                cmd.serverTime = level.time + 50;
                ge->ClientMove(0, &cmd);
            }
            ge->RunLevelFrame(level.time + 50);
        }
    }
    int Count(const char *classname) const {
        int n = 0;
        for (int i = 1; i < gameExports.num_entities; i++)
            n += gameEntities[i].isUsed && gameEntities[i].classname && strcmp(gameEntities[i].classname, classname) == 0;
        return n;
    }
    // How many sound events of the sound were raised since the event entities last expired.
    int SoundEvents(const char *sound) const {
        const int index = G_SoundConfigIndex(sound);
        int n = 0;
        for (int i = 1; i < gameExports.num_entities; i++) {
            const gentity &e = gameEntities[i];
            n += e.isUsed && e.state.eType == int(ET_EVENTS) + int(EV_GENERAL_SOUND) && e.state.eventParm == index;
        }
        return n;
    }
};
