// tests/bench/npc/bench_npc.cpp — the cost of one 50 ms tick of the game library (the player's
// think and the level's run frame) in a built room where eight kralvan troopers fight eight crew
// guards and two crew mates walk their squad paths behind the player, who walks to and fro. Nobody dies (the spawners
// give a health no shot empties, the player cannot be hurt), so every measured tick has the whole
// fight in it.
#include "engine/cm/cm.h"
#include "game/g_local.h"
#include "npc/npc_local.h"
#include "tests/support/fake_game_world.h"
#include "tools/mapbuild/mapbuild.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string ReadSource(const std::string &relative) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    if (!in) {
        fprintf(stderr, "bench_npc: cannot read %s\n", relative.c_str());
        abort();
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Three types: the guards and the mates of the crew, and the kralvan troopers.
const char *const definitions =
    "KvGuard\n{\n  legsmodel kvwarden\n  torsomodel kvwarden\n  headmodel kvwarden\n  playerTeam helmoran\n"
    "  enemyTeam kralvans\n  behavior 6\n}\n"
    "KvMate\n{\n  legsmodel kvwarden\n  torsomodel kvwarden\n  headmodel kvwarden\n  playerTeam helmoran\n}\n"
    "KvTrooper\n{\n  legsmodel kvwarden\n  playerTeam kralvans\n  enemyTeam helmoran\n  behavior 8\n}\n";

// An animation set the bodies can stand, walk, run, crouch, shoot and feel pain with.
const char *const animations =
    "BOTH_DEATH1 0 10 -1 20\nBOTH_DEAD1 9 1 -1 20\nBOTH_STAND1 10 1 0 10\nBOTH_WALK1 11 8 0 15\n"
    "BOTH_RUN1 19 8 0 15\nBOTH_CROUCH1 27 1 0 10\nBOTH_ATTACK1 28 4 0 15\nBOTH_PAIN1 32 4 -1 15\n"
    "TORSO_WEAPONREADY1 20 1 0 10\nTORSO_WEAPONIDLE1 21 1 0 10\n";

std::string Entity(const std::string &keys) { return "{ " + keys + " }\n"; }

std::string Spawner(const char *type, float x, float y, float yaw, int spawnflags, const char *name = nullptr) {
    char keys[320];
    snprintf(keys, sizeof keys,
             "\"classname\" \"NPC_spawner\" \"NPC_type\" \"%s\" \"origin\" \"%g %g 24\" \"angle\" \"%g\" "
             "\"spawnflags\" \"%d\" \"health\" \"1000000000\"%s%s%s",
             type, x, y, yaw, spawnflags, name ? " \"NPC_targetname\" \"" : "", name ? name : "", name ? "\"" : "");
    return Entity(keys);
}

// A squad path along y from x -600 to 200 behind the player, owned by the named mate.
std::string SquadPath(const std::string &owner, float y) {
    std::string s;
    for (int i = 0; i <= 8; i++) {
        std::string keys = "\"classname\" \"waypoint_squadpath\" \"targetname\" \"" + owner + std::to_string(i) + "\" ";
        char origin[64];
        snprintf(origin, sizeof origin, "\"origin\" \"%d %g 24\" ", -600 + 100 * i, y);
        keys += origin;
        if (i == 0)
            keys += "\"ownername\" \"" + owner + "\" ";
        if (i < 8)
            keys += "\"target\" \"" + owner + std::to_string(i + 1) + "\" ";
        s += Entity(keys);
    }
    return s;
}

std::string LevelEntities() {
    std::string text = Entity("\"classname\" \"worldspawn\"") +
                       Entity("\"classname\" \"info_player_start\" \"origin\" \"0 -700 24\"");
    for (int i = 0; i < 8; i++) {
        const float y = float(-350 + 100 * i);
        // Hunting troopers facing the crew's guards, who carry compression rifles.
        text += Spawner("KvTrooper", 300 + float(i % 2) * 80, y, 180, 0);
        text += Spawner("KvGuard", -300 - float(i % 2) * 80, y, 0, 2);
    }
    text += Spawner("KvMate", -120, -760, 90, 2, "kim") + Spawner("KvMate", 120, -760, 90, 2, "rho");
    text += SquadPath("kim", -780) + SquadPath("rho", -840);
    return text;
}

struct benchLevel_t {
    std::unique_ptr<FakeGameHost> host;
    std::unique_ptr<FakeGameWorld> world;
    game_exports_t *ge = nullptr;
    std::string entities;
};

// The NPCs alive, those with an enemy, and the health they have together.
int CountNpcs(int *fighting, double *health = nullptr) {
    int n = 0;
    *fighting = 0;
    double total = 0;
    for (int i = 1; i < MAX_GENTITIES; i++) {
        const gentity &e = gameEntities[i];
        if (e.isUsed && e.NPC && e.client && e.health > 0) {
            n++;
            *fighting += e.enemy != nullptr;
            total += e.health;
        }
    }
    if (health)
        *health = total;
    return n;
}

// One level for the whole program: the room, the fight, the squad formed around the player.
benchLevel_t &StartFight() {
    static benchLevel_t b;
    if (b.ge)
        return b;
    b.host = std::make_unique<FakeGameHost>();
    for (const char *name : { "weapons", "items", "infostrings", "objectives", "tactical" })
        b.host->files[std::string("ext_data/") + name + ".dat"] =
            ReadSource(std::string("sample/pak0/ext_data/") + name + ".dat");
    b.host->files["ext_data/NPCs.cfg"] = definitions;
    b.host->files["models/players/kvwarden/animation.cfg"] = animations;
    b.host->SetCvar("g_spskill", "1");
    b.world = std::make_unique<FakeGameWorld>(*b.host, FakeGameWorld::FlatRoom(1024));
    b.entities = LevelEntities();
    b.ge = GetGameAPI(&b.host->imports);
    b.ge->Init("npcfight", "", 1, b.entities.c_str(), 1000, 1, 0, eNEW, 0);
    b.ge->ClientConnect(0, qtrue, eNEW);
    usercmd cmd{};
    b.ge->ClientEnter(0, &cmd, eNEW);
    gentity *player = &gameEntities[0];
    player->flags |= FL_GODMODE;   // the troopers shoot at the player too; it stays in the level
    for (int i = 0; i < 40; i++)   // the spawners make their NPCs and the bodies land
        b.ge->RunLevelFrame(level.time + 50);
    player->client->squadname = G_PoolString("alpha");
    NPC_CreateFormation(player);
    int fighting = 0;
    const int npcs = CountNpcs(&fighting);
    int members = 0;
    for (gentity *m = player->client->follower; m && members < 8; m = m->client ? m->client->follower : nullptr)
        members++;
    for (int i = 0; i < 40; i++)   // the fight begins
        b.ge->RunLevelFrame(level.time + 50);
    CountNpcs(&fighting);
    fprintf(stderr, "bench_npc: %d NPCs, %d with an enemy, %d in the player's squad\n", npcs, fighting, members);
    b.host->prints.clear();
    return b;
}

void BM_FightTick(benchmark::State &state) {
    benchLevel_t &b = StartFight();
    int fighting = 0;
    double healthBefore = 0, healthAfter = 0;
    CountNpcs(&fighting, &healthBefore);
    int n = 0;
    bool back = false;
    for (auto _ : state) {
        // The player walks to and fro behind the fight along the squad's paths, so the squad
        // walks them after it.
        const float x = gameEntities[0].currentOrigin[0];
        if (x > 100)
            back = true;
        else if (x < -400)
            back = false;
        usercmd cmd{};
        cmd.serverTime = level.time + 50;
        cmd.angles[YAW] = back ? 32768 : 0;
        cmd.forwardmove = 64;
        b.ge->ClientMove(0, &cmd);
        b.ge->RunLevelFrame(level.time + 50);
        if (++n % 1024 == 0) {
            state.PauseTiming();
            b.host->prints.clear();   // what the level printed does not pile up
            state.ResumeTiming();
        }
    }
    state.counters["npcs"] = CountNpcs(&fighting, &healthAfter);
    // How far from the player the squad's first member ended: it keeps up when this stays small.
    if (const gentity *mate = gameEntities[0].client->follower) {
        vec3_t gap;
        VectorSubtract(mate->currentOrigin, gameEntities[0].currentOrigin, gap);
        state.counters["squad_gap"] = double(VectorLength(gap));
    }
    state.counters["fighting"] = fighting;
    // The damage dealt per tick shows that the shots land all along.
    state.counters["damage/tick"] = (healthBefore - healthAfter) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FightTick)->Unit(benchmark::kMicrosecond);

} // namespace
