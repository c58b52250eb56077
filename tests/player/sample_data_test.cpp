// The sample data as the program ships it: the data files and the map are read out of the built
// sample paks through the engine's file system, the level is started on them, and every item the
// map places must be a registered row that lands on the floor and can be picked up.
#include "engine/cm/cm.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "bg/bg_animation.h"
#include "bg/bg_trajectory.h"
#include "cgame/cg_text.h"
#include "game/g_data.h"
#include "game/g_local.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "shared/bg_weapondata.h"
#include "tests/support/fake_game_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// Runs the level code on the data files and map packed in the built sample paks. SetUp mounts the
// paks, copies the files listed here into the fake host, builds the fake world and then loads the
// map. StartSample starts the level on the loaded map's entity text and brings in client 0, after
// which the tests advance time frame by frame and read the game's globals and the host's records.
// The collision model is shared state: MapEntities and MapClassNames describe whichever map was
// loaded last.
const char *const dataFiles[] = { "ext_data/weapons.dat", "ext_data/items.dat", "ext_data/infostrings.dat",
                                  "ext_data/objectives.dat", "ext_data/tactical.dat", "ext_data/boltOns.cfg",
                                  "ext_data/NPCs.cfg", "models/players/kvwarden/animation.cfg" };

// Host, world and home directory are new for each test, while the console variables, the file
// system and the game's globals belong to the process. If an ASSERT in SetUp fails, gtest skips
// the test body but still runs TearDown.
class SampleDataTest : public ::testing::Test {
protected:
    // Serves the copied data files to the game and records its prints and config strings, which
    // the tests read back. The world is built on a reference to it, so it is declared first and
    // outlives the world.
    FakeGameHost host;
    std::unique_ptr<FakeGameWorld> world;
    // Null until the last step of SetUp fills it from GetGameAPI.
    game_exports_t *ge = nullptr;
    std::string home;

    void SetUp() override {
        const std::string root = std::string(KV_BINARY_DIR) + "/sampledata";
        ASSERT_TRUE(std::filesystem::exists(root + "/baseKV/pak0.pk3"))
            << "the sample paks are built by the sample_data target";
        // A writable array, because mkdtemp replaces the six X's in place with the name it picked.
        char pattern[] = "/tmp/kvsampletest-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        // Static, so Cvar_Init runs once per process although SetUp runs for every test.
        static bool cvarsReady = false;
        if (!cvarsReady)
            Cvar_Init();
        cvarsReady = true;
        // Both paths are set before the file system starts. The home path is an empty new
        // directory, so files left by another run cannot take part.
        Cvar_Assign("fs_basepath", root.c_str());
        Cvar_Assign("fs_homepath", home.c_str());
        FS_InitFilesystem();
        for (const char *name : dataFiles) {
            void *buffer = nullptr;
            // A negative length means the file is missing; a length of 0 passes this check.
            const int length = FS_ReadWholeFile(name, &buffer);
            ASSERT_GE(length, 0) << name << " is missing from the sample paks";
            // Copied by length, before the buffer is freed, so the host owns its bytes and the
            // file needs no terminating zero.
            host.files[name].assign(static_cast<const char *>(buffer), size_t(length));
            FS_FreeFile(buffer);
        }
        // The fake world serves traces from whatever map the collision model holds: the built one.
        world = std::make_unique<FakeGameWorld>(host, FakeGameWorld::FlatRoom());
        // Must follow the construction of the world, so that the sample map and not the flat room
        // is the one held when the test runs.
        CM_LoadMap("maps/kvsample.bsp", qfalse, nullptr);
        ge = GetGameAPI(&host.imports);
    }
    // The world goes first, while the file system is still up, and the home directory goes last,
    // after the file system has let go of it. The error code overload keeps a failed cleanup from
    // throwing.
    void TearDown() override {
        world.reset();
        FS_Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    // Starts the level on the map's own entities and brings the player in.
    gentity *StartSample() {
        // The text belongs to the map loaded in SetUp. The level starts at time 1000, so a test's
        // first 50 ms frame ends at 1050.
        const std::string entities = CM_GetEntityText();
        ge->Init("kvsample", "", 1, entities.c_str(), 1000, 1, 0, eNEW, 0);
        ge->ClientConnect(0, qtrue, eNEW);
        usercmd cmd{};
        ge->ClientEnter(0, &cmd, eNEW);
        return &gameEntities[0];
    }
    // Ticks of 50 ms with the player holding the forward key.
    void RunForward(int ticks) {
        // Each tick stamps the command with the time the following level frame will reach, so
        // player and level advance by the same 50 ms. The time is read from level.time on each
        // pass, so calls can be chained or mixed with plain frames. 20 ticks make one second.
        for (int i = 0; i < ticks; i++) {
            usercmd cmd{};
            cmd.serverTime = level.time + 50;
            cmd.forwardmove = 127;
            ge->ClientMove(0, &cmd);
            ge->RunLevelFrame(level.time + 50);
        }
    }
    // The entities of the map the collision model holds, each a table of its keys.
    static std::vector<std::map<std::string, std::string>> MapEntities() {
        const std::string text = CM_GetEntityText();
        // The first pattern takes the text between a brace pair with no braces inside, the second
        // a quoted key and its quoted value. Both are static because building a regex is slow.
        // From { "classname" "fx_spark" } comes one table with classname set to fx_spark.
        static const std::regex block("\\{([^{}]*)\\}"), pair("\"([^\"]*)\"\\s+\"([^\"]*)\"");
        std::vector<std::map<std::string, std::string>> entities;
        for (auto b = std::sregex_iterator(text.begin(), text.end(), block); b != std::sregex_iterator(); ++b) {
            // A named copy, since the iterators below point into the string and need it to outlive
            // them.
            const std::string body = (*b)[1];
            std::map<std::string, std::string> keys;
            // A key given twice in one entity keeps its last value.
            for (auto k = std::sregex_iterator(body.begin(), body.end(), pair); k != std::sregex_iterator(); ++k)
                keys[(*k)[1]] = (*k)[2];
            entities.push_back(keys);
        }
        return entities;
    }
    // Tells whether the file system finds the file with something in it: an empty file counts as
    // absent, just as a missing one does.
    static bool InPaks(const std::string &name) {
        void *buffer = nullptr;
        const int length = FS_ReadWholeFile(name.c_str(), &buffer);
        if (buffer)
            FS_FreeFile(buffer);
        return length > 0;
    }
    // Gives the class names in map order, one for each placement, so a class placed twice appears
    // twice.
    std::vector<std::string> MapClassNames() const {
        const std::string text = CM_GetEntityText();
        static const std::regex key("\"classname\"\\s+\"([^\"]*)\"");
        std::vector<std::string> names;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it)
            names.push_back((*it)[1]);
        return names;
    }
};

} // namespace

TEST_F(SampleDataTest, TheDataFilesReadWithoutComplaint) {
    StartSample();
    // The host has recorded what the data parsers printed during the start, and each line is
    // searched for each fragment. ^1 is the engine's colour code for red text.
    for (const std::string &p : host.prints)
        for (const char *bad : { "WARNING", "^1", "bad ", "unexpected EOF", "closing brace" })
            EXPECT_EQ(p.find(bad), std::string::npos) << p;
    // The spawn code's search by class stops at the first row without a class.
    for (int row = 1; row < ITM_NUM_ITEMS; row++)
        EXPECT_TRUE(itemList[row].classname && itemList[row].classname[0]) << "row " << row;
    EXPECT_GT(ammoData[AMMO_ALIEN].ammomax, 0) << "the crystals in the map need room to charge into";
}

TEST_F(SampleDataTest, TheWardenStandsGuardInTheNorthRoom) {
    StartSample();
    // Ten frames, from 1050 to 1500, give the spawner time to bring the warden in and let him
    // settle.
    for (int t = 1050; t <= 1500; t += 50)
        ge->RunLevelFrame(t);
    const gentity *warden = nullptr;
    // Starts at 1 to pass over the player's slot. The NPC and type pointers are tested before
    // strcmp reads the type.
    for (int i = 1; i < ge->num_entities; i++)
        if (gameEntities[i].isUsed && gameEntities[i].NPC && gameEntities[i].NPC_type &&
            !strcmp(gameEntities[i].NPC_type, "KvWarden"))
            warden = &gameEntities[i];
    ASSERT_NE(warden, nullptr) << "the map's spawner spawns the warden at level start";
    EXPECT_NEAR(warden->currentOrigin[0], -400, 1);
    EXPECT_NEAR(warden->currentOrigin[1], 600, 1);
    EXPECT_STREQ(warden->targetname, "warden");
    EXPECT_STREQ(warden->fullName, "Warden Osk");
    EXPECT_EQ(warden->client->playerTeam, 1);
    EXPECT_EQ(warden->NPC->defaultBehavior, 6) << "it stands guard";
    EXPECT_EQ(warden->maxs[2], 48) << "72 units tall from 24 below its origin";
    // An ASSERT, because the next line uses the index to reach into the animation sets.
    ASSERT_GE(warden->client->clientInfo.animFileIndex, 0) << "its body's animation set is loaded";
    EXPECT_GT(animFileSets[warden->client->clientInfo.animFileIndex].animations[BOTH_STAND1].numFrames, 0);
    // Counts the prints that begin with this text; exactly one shows that the spawner fired once.
    // The height is left out of the match.
    EXPECT_EQ(std::count_if(host.prints.begin(), host.prints.end(),
                            [](const std::string &p) { return p.find("NPC KvWarden spawned at (-400 600") == 0; }),
              1);
}

TEST_F(SampleDataTest, EveryItemTheMapPlacesIsRegisteredAndOnTheFloor) {
    StartSample();
    ge->RunLevelFrame(level.time + 50);
    // The two frames end at 1050 and 1300, so the second alone spans more than the wait.
    ge->RunLevelFrame(level.time + 250);   // past the 200 ms the items wait before they drop
    // The string holds one character per row of the item table. The size check keeps the lookups
    // by row below in range.
    const std::string &registered = host.configStrings[CS_ITEMS];
    ASSERT_EQ(registered.size(), size_t(ITM_NUM_ITEMS));
    int placed = 0;
    for (const std::string &name : MapClassNames()) {
        // Searches the table from row 1 and stops at a match, at the end or at a row without a
        // class; the test after the loop sorts out the last two as no match.
        int row = 1;
        while (row < ITM_NUM_ITEMS && itemList[row].classname && name != itemList[row].classname)
            row++;
        if (row == ITM_NUM_ITEMS || !itemList[row].classname)
            continue;   // not an item class
        placed++;
        EXPECT_EQ(itemRegistered[row], 1) << name;
        EXPECT_EQ(registered[size_t(row)], '1') << name << " is not marked in the registration string";
        const gentity *ent = G_FindByField(nullptr, &gentity::classname, name.c_str());
        ASSERT_NE(ent, nullptr) << name;
        EXPECT_EQ(ent->state.eType, ET_ITEM) << name;
        EXPECT_EQ(ent->state.groundEntityNum, ENTITYNUM_WORLD) << name << " did not come to rest on the floor";
        EXPECT_NEAR(ent->currentOrigin[2], 2, 0.2f) << name << " rests on the floor at 0";
    }
    EXPECT_GE(placed, 4) << "a weapon, ammunition, health and armour";
    // The player's starting weapons need registering whether or not the map places them.
    // Subtracting itemList turns the item pointer into its row, which is the position in the
    // string.
    for (int weapon : { WP_ZELTOR, WP_COMPRESSION_RIFLE })
        EXPECT_EQ(registered[size_t(BG_ItemForWeapon(weapon) - itemList)], '1') << "starting weapon " << weapon;
}

TEST_F(SampleDataTest, TheWeaponAheadOfTheStartIsPickedUp) {
    // Set before the level starts, so the start already sees skill 1.
    host.SetCvar("g_spskill", "1");
    gentity *player = StartSample();
    playerState &ps = player->client->ps;
    // Weapons are one bit each by weapon number. Checking that the bit is clear first proves that
    // the later check sees the pickup and not the starting set.
    ASSERT_EQ(ps.stats[STAT_WEAPONS] & (1 << WP_KRALVAN_RIFLE), 0);
    const int type = weaponData[WP_KRALVAN_RIFLE].ammotype;
    ps.ammo[type] = 0;   // a new player starts full; empty, the pickup's own charge shows
    RunForward(20);
    EXPECT_NE(ps.stats[STAT_WEAPONS] & (1 << WP_KRALVAN_RIFLE), 0) << "walking forward from the start";
    EXPECT_EQ(ps.ammo[type], 30) << "the kralvan rifle's skill-1 charge";
}

TEST_F(SampleDataTest, TheBoltOnsLoadAndTheEffectsOfRoomARun) {
    StartSample();
    ASSERT_GE(numBoltOnDefs, 4) << "the helmet, the hypo and the head bot's two docks";
    EXPECT_EQ(G_BoltOnIndex("helmet"), 0);
    // Each dock must resolve to a definition whose model index, counted from CS_MODELS, leads to
    // the config string with the head's path. Both ends of the range are asserted before the index
    // is used.
    for (const char *dock : { "headbot_warriorbot", "headbot_scoutbot" }) {
        const int index = G_FindBoltOnDef(dock);
        ASSERT_GE(index, 0) << dock;
        ASSERT_LT(index, numBoltOnDefs) << dock;
        EXPECT_EQ(std::string(host.configStrings[CS_MODELS + boltOnDefs[index].modelIndex]),
                  "models/players/kvheadbot/head.md3")
            << dock;
    }
    EXPECT_EQ(std::string(host.configStrings[CS_MODELS + boltOnDefs[G_BoltOnIndex("hypo")].modelIndex]),
              "models/items/hypo.md3");
    gentity *spark = G_FindByField(nullptr, &gentity::classname, "fx_spark");
    gentity *drip = G_FindByField(nullptr, &gentity::classname, "fx_drip");
    ASSERT_TRUE(spark && drip);
    int sparks = 0, drips = 0;
    // 100 frames of 50 ms make the five seconds. An event counts only in the frame it was raised,
    // and the EV_EVENT_BITS are masked off because they change when the same event repeats.
    for (int t = 0; t < 100; t++) {
        ge->RunLevelFrame(level.time + 50);
        sparks += spark->eventTime == level.time && (spark->state.event & ~EV_EVENT_BITS) == EV_FX_SPARK;
        drips += drip->eventTime == level.time && (drip->state.event & ~EV_EVENT_BITS) == EV_FX_DRIP;
    }
    // 5 / 1.2 gives at least 4 sparks and 5 / 0.8 about 6 drops, so each bound leaves one to spare
    // for where the first one falls.
    EXPECT_GE(sparks, 3) << "five seconds of sparks at most 1.2 s apart";
    EXPECT_GE(drips, 5) << "a drop every 0.8 s";
    vec3_t forward;
    AngleVectors(spark->state.angles, forward, nullptr, nullptr);
    // Straight down would be -1, and -0.9 allows about 25 degrees off the vertical.
    EXPECT_LT(forward[2], -0.9f) << "aimed down at the floor below it";
}

// The map's squad and hostiles wait for their names: "use squad" brings in two armed crewmen
// named for the map's two squad paths, "use squadform" chains them behind the player, who walks
// east with both following; "use hostiles" brings in a raider and an ombrix drone.
TEST_F(SampleDataTest, TheMapsSquadFollowsThePlayerAndItsHostilesComeOnUse) {
    gentity *player = StartSample();
    // Hands the arguments to the game as a typed console command would, then runs four frames, 200
    // ms, so that what was triggered has taken effect before the caller looks.
    auto use = [&](const char *name) {
        host.args = { "use", name };
        ge->ServerConsoleCommand();
        for (int i = 0; i < 4; i++)
            ge->RunLevelFrame(level.time + 50);
    };
    // Scans afresh on each call and returns the matches in order of entity number, leaving out the
    // player's slot.
    auto npcs = [&](const char *type) {
        std::vector<gentity *> found;
        for (int i = 1; i < ge->num_entities; i++)
            if (gameEntities[i].isUsed && gameEntities[i].NPC && gameEntities[i].NPC_type &&
                !strcmp(gameEntities[i].NPC_type, type))
                found.push_back(&gameEntities[i]);
        return found;
    };
    ge->RunLevelFrame(level.time + 50);
    EXPECT_TRUE(npcs("KvCrewman").empty() && npcs("KvRaider").empty()) << "nothing comes before its use";
    use("squad");
    const std::vector<gentity *> crew = npcs("KvCrewman");
    ASSERT_EQ(crew.size(), 2u);
    use("squadform");
    // The chain is linked through the clients: the player's follower is the first crewman, whose
    // own follower is the second.
    gentity *first = player->client->follower;
    ASSERT_TRUE(first && first->client && first->client->follower) << "a chain of two behind the player";
    EXPECT_STREQ(first->targetname, "squadmate_a");
    EXPECT_STREQ(first->client->follower->targetname, "squadmate_b");
    float startX[2];
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(crew[i]->NPC->behaviorState, BS_FORMATION);
        EXPECT_EQ(crew[i]->client->ps.weapon, WP_COMPRESSION_RIFLE);
        startX[i] = crew[i]->currentOrigin[0];
    }
    // The player walks for half a second, then three seconds pass without commands from him so the
    // crewmen can close up.
    RunForward(10);
    for (int i = 0; i < 60; i++)
        ge->RunLevelFrame(level.time + 50);
    for (int i = 0; i < 2; i++) {
        // Each crewman is measured from his own start along +x, so one already near the player
        // must still have moved.
        EXPECT_GT(crew[i]->currentOrigin[0], startX[i] + 100) << crew[i]->targetname << " followed east";
        vec3_t gap;
        VectorSubtract(crew[i]->currentOrigin, player->currentOrigin, gap);
        EXPECT_LT(VectorLength(gap), 160) << crew[i]->targetname << " keeps up";
    }
    use("hostiles");
    const std::vector<gentity *> raiders = npcs("KvRaider"), drones = npcs("KvDrone");
    ASSERT_EQ(raiders.size(), 1u);
    ASSERT_EQ(drones.size(), 1u);
    EXPECT_EQ(raiders[0]->client->ps.weapon, WP_KRALVAN_RIFLE);
    EXPECT_EQ(drones[0]->client->ps.weapon, WP_OMBRIX_WEAPON) << "spawn flag 4: the ranged weapon";
    EXPECT_NE(raiders[0]->client->playerTeam, drones[0]->client->playerTeam) << "two teams";
}

// The campaign's road on the sample data: every level change of its maps names a map the paks
// hold and a spawn spot that map has (a wrong name drops the level at the change), the ship's way
// down is a hub change back to the first map, and every script an entity names is compiled.
TEST_F(SampleDataTest, TheCampaignsLevelChangesReachMapsAndSpotsThatExist) {
    struct change {
        std::string from, map, spot;
        int flags;
    };
    std::vector<change> changes;
    // Named player starts by map, the only spots a level change can be checked against here.
    std::map<std::string, std::vector<std::string>> spots;
    // The order matters: the checks on changes[0] and changes[1] below expect the change of
    // ombrix1 first and that of shipdeck second.
    for (const char *map : { "ombrix1", "shipdeck" }) {
        const std::string path = std::string("maps/") + map + ".bsp";
        ASSERT_TRUE(InPaks(path)) << path;
        // Replaces the map held before, so MapEntities now reads this one. The level itself is not
        // started; the entity text is enough.
        CM_LoadMap(path.c_str(), qfalse, nullptr);
        for (const auto &keys : MapEntities()) {
            // A missing key reads as an empty string, so an entity without spawnflags gets flags
            // of 0 from atoi.
            const auto value = [&](const char *key) {
                const auto it = keys.find(key);
                return it == keys.end() ? std::string() : it->second;
            };
            if (value("classname") == "target_level_change")
                changes.push_back({ map, value("message"), value("target"), atoi(value("spawnflags").c_str()) });
            if (value("classname") == "info_player_start" && !value("targetname").empty())
                spots[map].push_back(value("targetname"));
            for (const char *key : { "spawnscript", "usescript", "deathscript" }) {
                if (!value(key).empty()) {
                    EXPECT_TRUE(InPaks("real_scripts/" + value(key) + ".ZQT")) << map << " names the script " << value(key);
                }
            }
        }
    }
    ASSERT_EQ(changes.size(), 2u);
    // Runs after both maps have been read, because the change in ombrix1 names a spot in shipdeck,
    // whose spots are not known during the first pass.
    for (const change &c : changes) {
        EXPECT_TRUE(InPaks("maps/" + c.map + ".bsp")) << c.from << " changes to " << c.map;
        // A map that was not read gets an empty list here, so the search fails with a message
        // instead of the lookup throwing.
        const std::vector<std::string> &there = spots[c.map];
        EXPECT_NE(std::find(there.begin(), there.end(), c.spot), there.end())
            << c.from << "'s change to " << c.map << " names the spot '" << c.spot << "', which it lacks";
    }
    EXPECT_EQ(changes[0].from, "ombrix1");
    EXPECT_EQ(changes[0].map, "shipdeck");
    EXPECT_EQ(changes[0].flags & 1, 0) << "the way up is a plain level change";
    EXPECT_EQ(changes[1].map, "ombrix1");
    EXPECT_EQ(changes[1].flags & 1, 1) << "the way down is a hub change (loadtransition)";
}

// The objectives screen puts in-game text 7 after a failed objective and 8 after any other state
// it marks (done): the sample's text file has them in that order.
TEST_F(SampleDataTest, TheObjectiveSuffixesSayFailedAndDone) {
    // Read through the file system directly, as this file is not among those copied into the host.
    void *buffer = nullptr;
    const int length = FS_ReadWholeFile("ext_data/sp_ingametext.dat", &buffer);
    ASSERT_GT(length, 0);
    // The copy adds the terminating zero that the parser's C string needs.
    const std::string text(static_cast<const char *>(buffer), size_t(length));
    FS_FreeFile(buffer);
    CG_ParseIngameText(text.c_str());
    EXPECT_NE(std::string(CG_IngameText(7)).find("failed"), std::string::npos) << CG_IngameText(7);
    EXPECT_NE(std::string(CG_IngameText(8)).find("done"), std::string::npos) << CG_IngameText(8);
}
