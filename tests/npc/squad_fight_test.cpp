// A squad member fights while it follows: over the level's own ticks, an armed crewman in the
// player's formation takes a trooper of the kralvans it sees as its enemy and fires at it.
#include "tests/npc/npc_core_fixture.h"
#include "npc/npc_squad.h"

TEST_F(NpcCoreTest, AMemberInFormationFiresAtTheEnemyItSees) {
    host.SetCvar("developer", "1");
    // The crewman's squad path runs along y = 100; the trooper stands at its far end, facing it.
    StartLevel("{ \"classname\" \"waypoint_squadpath\" \"targetname\" \"k1\" \"ownername\" \"kim\" \"target\" \"k2\" "
               "\"origin\" \"-300 100 24\" }\n"
               "{ \"classname\" \"waypoint_squadpath\" \"targetname\" \"k2\" \"origin\" \"300 100 24\" }\n"
               "{ \"classname\" \"NPC_spawner\" \"NPC_type\" \"KvWarden\" \"NPC_targetname\" \"kim\" "
               "\"spawnflags\" \"2\" \"origin\" \"-200 100 24\" \"angle\" \"0\" }\n"
               "{ \"classname\" \"NPC_spawner\" \"NPC_type\" \"KvTrooper\" \"origin\" \"350 100 24\" \"angle\" \"180\" }\n");
    Begin();
    RunTo(1300);
    gentity *kim = FindNpc("KvWarden");
    gentity *trooper = FindNpc("KvTrooper");
    ASSERT_TRUE(kim && trooper);
    ASSERT_EQ(kim->client->ps.weapon, WP_COMPRESSION_RIFLE) << "spawn flag 2 arms a crewman";
    trooper->NPC->behaviorState = BS_WAIT;   // it stands still and lets the member shoot first
    Command({ "makeFormation" });
    ASSERT_EQ(kim->NPC->behaviorState, BS_FORMATION);
    NPC_SetScriptField(kim, NPCF_AGGRESSION, 5);
    bool fired = false;
    for (int t = level.time + 50; t <= 8000 && !fired; t += 50) {
        ge->RunLevelFrame(t);
        fired = Prints("NPC kim fires weapon 2 at NPC") > 0;
    }
    EXPECT_EQ(kim->enemy, trooper) << host.AllPrints();
    EXPECT_TRUE(fired) << "a member in formation never fired at its enemy";
    EXPECT_EQ(kim->NPC->behaviorState, BS_FORMATION) << "it fights without leaving the formation";
}
