// NPC spawning over level ticks in the flat room: spawners that spawn at once, when used or never,
// the first think that places and arms the NPC, and the spot that is blocked.
#include "tests/npc/npc_core_fixture.h"

namespace {

std::string Spawner(const std::string &keys) {
    return "{ \"classname\" \"NPC_spawner\" " + keys + " }\n";
}

} // namespace

TEST_F(NpcCoreTest, ASpawnerWithoutNameSpawnsAtLevelStart) {
    StartLevel(Spawner("\"NPC_type\" \"KvWarden\" \"origin\" \"200 0 24\" \"angle\" \"90\""));
    Begin();
    gentity *npc = FindNpc("KvWarden");
    ASSERT_NE(npc, nullptr) << "the NPC entity exists as soon as the map has spawned";
    EXPECT_TRUE(npc->state.eFlags & EF_NODRAW_ENTITY) << "hidden until its first think";
    EXPECT_TRUE(npc->flags & FL_NOTARGET);
    EXPECT_EQ(Prints("NPC KvWarden spawned at"), 0);

    RunTo(1200);
    EXPECT_EQ(Prints("NPC KvWarden spawned at (200 0 24)"), 1) << host.AllPrints();
    EXPECT_FALSE(npc->state.eFlags & EF_NODRAW_ENTITY);
    EXPECT_FALSE(npc->flags & FL_NOTARGET);
    EXPECT_EQ(npc->contents, CONTENTS_BODY);
    EXPECT_EQ(npc->health, 100) << "a spawner without health gives 100";
    EXPECT_EQ(npc->client->playerTeam, TEAM_HELMORAN);
    EXPECT_EQ(npc->NPC->defaultBehavior, BS_WAIT);
    EXPECT_FLOAT_EQ(npc->NPC->desiredYaw, 90);
    EXPECT_EQ(NPC_GetScriptField(npc, NPCF_HFOV), 75) << "the senses read the definition's view";
    EXPECT_EQ(NPC_GetScriptField(npc, NPCF_VISRANGE), 1024);
    EXPECT_EQ(npc->client->ps.legsAnim & ~ANIM_TOGGLEBIT, BOTH_STAND1) << "it stands from its first think";
    EXPECT_EQ(npc->thinkFunc, 43) << "then the per-frame think runs it";

    const int updates = npc->NPC->nextThinkTime;
    RunTo(1600);
    EXPECT_GT(npc->NPC->nextThinkTime, updates) << "full updates follow every 100 ms";
    EXPECT_EQ(npc->NPC->behaviorState, BS_WAIT) << "an empty state takes the default";
    EXPECT_EQ(Prints("spawned at"), 1) << "one spawn only";
}

TEST_F(NpcCoreTest, ANamedSpawnerWaitsToBeUsedAndCountsItsSpawns) {
    struct Case {
        int count, uses, wantNpcs;
        const char *why;
    } cases[] = {
        { 0, 2, 1, "a count of 0 means one spawn" },
        { 2, 3, 2, "a count of 2 spawns twice" },
        { -1, 3, 3, "a count of -1 spawns on every use" },
    };
    for (const Case &c : cases) {
        StartLevel(Spawner("\"NPC_type\" \"KvTrooper\" \"origin\" \"200 0 24\" \"targetname\" \"sp\" \"spawnflags\" \"64\" "
                           "\"count\" \"" + std::to_string(c.count) + "\""));
        gentity *player = Begin();
        EXPECT_EQ(CountNpcs(), 0) << c.why;
        gentity *spawner = G_FindByField(nullptr, &gentity::targetname, "sp");
        ASSERT_NE(spawner, nullptr) << c.why;
        for (int u = 0; u < c.uses; u++)
            GEntity_UseFunc(spawner, player, player);
        EXPECT_EQ(CountNpcs(), c.wantNpcs) << c.why;
    }
}

TEST_F(NpcCoreTest, TheFirstThinkArmsByTeamAndType) {
    host.files["ext_data/NPCs.cfg"] = npcdata::Definitions() +
                                      "paladin {\n  legsmodel kvwarden\n  playerTeam brinor\n}\n"
                                      "Crewgun {\n  legsmodel kvwarden\n  playerTeam helmoran\n}\n";
    // The paladin's weapon needs its item row.
    std::string &items = host.files["ext_data/items.dat"];
    const std::string filler = "{ itemname ITM_PALADIN_WEAPON\n classname filler_ITM_PALADIN_WEAPON\n}\n";
    ASSERT_NE(items.find(filler), std::string::npos);
    items.replace(items.find(filler), filler.size(),
                  playerdata::ItemRow("ITM_PALADIN_WEAPON", "weapon_paladin", "IT_WEAPON", "WP_PALADIN", 0));
    StartLevel(Spawner("\"NPC_type\" \"KvTrooper\" \"origin\" \"200 0 24\"") +
               Spawner("\"NPC_type\" \"paladin\" \"origin\" \"200 200 24\"") +
               Spawner("\"NPC_type\" \"Crewgun\" \"origin\" \"200 -200 24\" \"spawnflags\" \"4\""));
    Begin();
    RunTo(1300);
    gentity *trooper = FindNpc("KvTrooper"), *paladin = FindNpc("paladin"), *crew = FindNpc("Crewgun");
    ASSERT_TRUE(trooper && paladin && crew);
    EXPECT_EQ(trooper->client->ps.weapon, WP_KRALVAN_RIFLE);
    EXPECT_EQ(trooper->client->ps.stats[STAT_WEAPONS], 1 << WP_KRALVAN_RIFLE);
    EXPECT_EQ(trooper->client->ps.ammo[weaponData[WP_KRALVAN_RIFLE].ammotype], 100);
    EXPECT_EQ(paladin->client->ps.weapon, WP_PALADIN) << "a brinor called paladin carries the paladin's weapon";
    EXPECT_EQ(paladin->client->playerTeam, TEAM_KRALVANS) << "and fights with the kralvans";
    EXPECT_EQ(crew->client->ps.weapon, WP_ZELTOR) << "crew spawnflag 4: the zeltor";
    EXPECT_TRUE(crew->flags & FL_HELMORAN_CREW);
}

TEST_F(NpcCoreTest, DefaultWeaponTable) {
    struct Case {
        int team, spawnflags;
        const char *type;
        int weapon;
    } cases[] = {
        { TEAM_HELMORAN, 8 | 2, "x", WP_VIZULOR }, { TEAM_HELMORAN, 0, "Ardano", WP_ARDANO_GUN },
        { TEAM_HELMORAN, 0, "x", WP_NONE },       { TEAM_OMBRIX, 0x10, "x", WP_OMBRIX_DRILL },
        { TEAM_OMBRIX, 0, "x", WP_OMBRIX_ASSIMILATOR }, { TEAM_TARKESH, 1, "x", WP_TARKESH_BLADE },
        { TEAM_TARKESH, 0, "desperado", WP_DESPERADO }, { TEAM_GHEDRIN, 0, "GhedrinAlpha", WP_QUAXIL_DISRUPTOR },
        { TEAM_GHEDRIN, 1, "x", WP_TARKESH_BLADE },  { TEAM_IMPERIAL, 1, "x", WP_IMPERIAL_BLADE },
        { TEAM_KRALVANS, 1, "skulvane", WP_SKULVANE_GUARD_GUN }, { TEAM_VELQUOR, 2, "x", WP_VELQUOR_ATTACK },
        { TEAM_BOTS, 0, "hunterseeker", WP_BOT_ROCKET }, { TEAM_BOTS, 0, "headbot", WP_NONE },
        { TEAM_FORGE, 0, "reaver", WP_FORGE_PROJ },  { TEAM_DISGUISE, 0, "x", WP_NONE },
    };
    for (const Case &c : cases)
        EXPECT_EQ(NPC_DefaultWeaponFor(c.team, c.spawnflags, c.type), c.weapon) << c.team << " " << c.type;
}

TEST_F(NpcCoreTest, ABlockedSpotWaitsOrGivesUp) {
    // The blocked NPC's spawner stands on the player; giving up fires a second spawner elsewhere.
    StartLevel(Spawner("\"NPC_type\" \"KvTrooper\" \"origin\" \"0 0 40\" \"targetname\" \"blocked\" \"wait\" \"-1\" "
                       "\"target3\" \"fallback\"") +
               Spawner("\"NPC_type\" \"KvWarden\" \"origin\" \"300 0 24\" \"targetname\" \"fallback\""));
    gentity *player = Begin();
    RunTo(1100);
    GEntity_UseFunc(G_FindByField(nullptr, &gentity::targetname, "blocked"), player, player);
    gentity *blocked = FindNpc("KvTrooper");
    ASSERT_NE(blocked, nullptr);
    const int number = blocked->state.number;
    RunTo(1300);
    EXPECT_NE(FindNpc("KvWarden"), nullptr) << "target3 fired";
    RunTo(1500);
    EXPECT_FALSE(gameEntities[number].isUsed && gameEntities[number].NPC_type &&
                 !strcmp(gameEntities[number].NPC_type, "KvTrooper"))
        << "and the blocked NPC was freed";

    StartLevel(Spawner("\"NPC_type\" \"KvTrooper\" \"origin\" \"0 0 40\" \"targetname\" \"blocked\" \"wait\" \"2\""));
    player = Begin();
    RunTo(1100);
    GEntity_UseFunc(G_FindByField(nullptr, &gentity::targetname, "blocked"), player, player);
    blocked = FindNpc("KvTrooper");
    ASSERT_NE(blocked, nullptr);
    RunTo(1400);
    EXPECT_EQ(blocked->thinkFunc, 45) << "a positive wait retries the first think";
    EXPECT_GE(blocked->thinkTime, level.time + 1500);
    EXPECT_TRUE(blocked->isUsed);
}

TEST_F(NpcCoreTest, AnUnknownTypeSpawnsNothing) {
    StartLevel(Spawner("\"NPC_type\" \"Nobody\" \"origin\" \"200 0 24\""));
    Begin();
    RunTo(1300);
    EXPECT_EQ(CountNpcs(), 0);
    EXPECT_EQ(Prints("^1ERROR: Couldn't spawn NPC Nobody"), 1);
    for (int i = 1; i < ge->num_entities; i++)
        EXPECT_FALSE(gameEntities[i].isUsed && gameEntities[i].classname && !strcmp(gameEntities[i].classname, "NPC_goal"))
            << "the goal marker went with the NPC";
}

TEST_F(NpcCoreTest, EitherNameOfKelvishsClassSpawnsHim) {
    host.files["ext_data/NPCs.cfg"] = npcdata::Definitions() + "kelvish { legsmodel kvwarden }\n";
    StartLevel("{ \"classname\" \"NPC_Kelvish\" \"origin\" \"200 0 24\" }\n"
               "{ \"classname\" \"NPC_Brisko\" \"origin\" \"200 200 24\" }\n");
    Begin();
    RunTo(1300);
    int spawned = 0;
    for (int i = 1; i < ge->num_entities; i++)
        spawned += gameEntities[i].isUsed && gameEntities[i].client && gameEntities[i].NPC_type &&
                   !strcmp(gameEntities[i].NPC_type, "kelvish");
    EXPECT_EQ(spawned, 2) << "one character under each of the two names";
}

TEST_F(NpcCoreTest, ClassesFillTypeAndName) {
    host.SetCvar("g_language", "deutsch");
    host.files["ext_data/NPCs.cfg"] = npcdata::Definitions() + "reaver { legsmodel kvwarden }\nPellum { legsmodel kvwarden }\n";
    StartLevel("{ \"classname\" \"NPC_Reaver\" \"origin\" \"200 0 24\" }\n"
               "{ \"classname\" \"NPC_Pellum\" \"NPC_type\" \"KvWarden\" \"origin\" \"200 200 24\" }\n"
               "{ \"classname\" \"NPC_Bex\" \"NPC_type\" \"KvWarden\" \"origin\" \"200 -200 24\" }\n");
    Begin();
    gentity *reaver = FindNpc("reaver");
    ASSERT_NE(reaver, nullptr);
    EXPECT_STREQ(reaver->fullName, "Fremdartige Lebensform");
    EXPECT_NE(FindNpc("KvWarden"), nullptr) << "NPC_Pellum keeps the map's type";
    EXPECT_EQ(Prints("^1ERROR: Couldn't spawn NPC Bex"), 1) << "NPC_Bex always uses its own type";
}
