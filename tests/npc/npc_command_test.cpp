// The "npc" console command: its usage, spawning in front of the player, killing and the debug
// switches.
#include "tests/npc/npc_core_fixture.h"

// Sends the words of an "npc" command through ServerConsoleCommand and checks the prints, the
// debug globals and the entities that result. Spawning and killing are tried in a level the player
// has entered with Begin, after RunTo has ticked it forward. FindNpc gives the lowest entity slot
// of a type and ignores case, so a test with two NPCs of one type gets the first.
TEST_F(NpcCoreTest, CommandUsageAndSwitches) {
    StartLevel();
    Begin();
    Command({ "npc" });
    EXPECT_EQ(Prints("Valid NPC commands are:"), 1);
    EXPECT_EQ(Prints(" showbounds (draws exact bounding boxes of NPCs)"), 1);

    // The switch is a global, so its start value is set here and not assumed.
    npcShowBounds = 0;
    Command({ "npc", "SHOWBOUNDS" });
    EXPECT_EQ(npcShowBounds, 1) << "sub-commands ignore case";
    Command({ "npc", "showbounds" });
    EXPECT_EQ(npcShowBounds, 0) << "a toggle";
    // The name is stored in lower case; giving no name clears it to an empty string, which turns
    // the choice off again.
    Command({ "npc", "squadpath", "ALL" });
    EXPECT_STREQ(npcSquadPathName, "all");
    Command({ "npc", "squadpath" });
    EXPECT_STREQ(npcSquadPathName, "");
    Command({ "npc", "kill" });
    EXPECT_EQ(Prints("^1NPC_Kill Error: Expected:"), 1);
    Command({ "npc", "kill", "team", "pirates" });
    EXPECT_EQ(Prints("^1NPC_Kill Error: team 'pirates' not recognized"), 1);
    EXPECT_EQ(Prints("^1nonhelmoran - kills all but your teammates"), 1);
}

TEST_F(NpcCoreTest, SpawnCommandPutsAnNpcInFrontOfThePlayer) {
    // Replaces the definitions put there by SetUp, and has to come before StartLevel, which is
    // when they are read.
    host.files["ext_data/NPCs.cfg"] = npcdata::Definitions() + "test { legsmodel kvwarden }\n";
    StartLevel();
    gentity *player = Begin();
    RunTo(1100);
    Command({ "npc", "spawn", "KvWarden", "ward" });
    // No tick is run between the command and the search: the NPC has its records as soon as the
    // command returns.
    gentity *npc = FindNpc("KvWarden");
    ASSERT_NE(npc, nullptr);
    EXPECT_STREQ(npc->targetname, "ward");
    EXPECT_STREQ(npc->behaviorSet[BSET_SPAWN], "common/guard");
    EXPECT_NEAR(npc->currentOrigin[0] - player->currentOrigin[0], 64, 0.5f) << "64 units along the view";
    RunTo(1500);
    EXPECT_EQ(Prints("NPC KvWarden spawned at"), 1);

    Command({ "npc", "spawn", "test" });
    gentity *test = FindNpc("test");
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->NPC->behaviorState, BS_WAIT) << "the test NPC waits";
    EXPECT_NEAR(test->currentOrigin[0], player->currentOrigin[0], 0.5f) << "at the player's position";

    Command({ "npc", "spawn" });
    gentity *crew = FindNpc("random");
    ASSERT_NE(crew, nullptr) << "no type: the random crew look";
    EXPECT_EQ(crew->targetname, nullptr) << "no name given, none kept";
    EXPECT_EQ(crew->client->playerTeam, TEAM_HELMORAN);
    EXPECT_STREQ(crew->behaviorSet[BSET_SPAWN], "common/guard");

    // The score is looked up by the targetname given at the spawn, not by the NPC type.
    Command({ "npc", "score", "ward" });
    EXPECT_EQ(Prints("ward: 0"), 1);
    Command({ "npc", "score", "nobody" });
    EXPECT_EQ(Prints("ERROR: NPC score - no such NPC nobody"), 1);
}

TEST_F(NpcCoreTest, KillCommand) {
    StartLevel("{ \"classname\" \"NPC_spawner\" \"NPC_type\" \"KvWarden\" \"origin\" \"200 0 24\" }\n"
               "{ \"classname\" \"NPC_spawner\" \"NPC_type\" \"KvTrooper\" \"origin\" \"200 200 24\" }\n"
               "{ \"classname\" \"NPC_spawner\" \"NPC_type\" \"KvTrooper\" \"origin\" \"-200 0 24\" \"targetname\" \"later\" }\n");
    Begin();
    // Gives the spawners time to deliver. The one named "later" holds its trooper back, so a
    // single trooper stands in the level.
    RunTo(1300);
    gentity *warden = FindNpc("KvWarden"), *trooper = FindNpc("KvTrooper");
    ASSERT_TRUE(warden && trooper);
    Command({ "npc", "kill", "team", "nonhelmoran" });
    EXPECT_EQ(Prints("^2Killing NPC KvTrooper named"), 1);
    EXPECT_LE(trooper->health, 0);
    EXPECT_GT(warden->health, 0) << "the crew stays";
    // The two are the spent trooper spawner and the waiting one; the warden's spawner is not of
    // the doomed team and is not counted.
    EXPECT_EQ(Prints("^2Removing NPC spawner KvTrooper"), 2) << "spawners of another class go, used up or waiting";
    // With the waiting spawner gone, nothing can bring in its trooper after the kill.
    EXPECT_EQ(G_FindByField(nullptr, &gentity::targetname, "later"), nullptr);

    Command({ "npc", "kill", "all" });
    EXPECT_LE(warden->health, 0);
}
