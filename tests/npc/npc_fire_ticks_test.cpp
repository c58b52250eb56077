// An NPC over the level's own ticks: a trooper told to stand and shoot takes the player it sees
// as its enemy and fires at him.
#include "tests/npc/npc_core_fixture.h"
#include "npc/npc_aim.h"

// Over the level's own ticks: a trooper told to stand and shoot fires at the player it sees.
TEST_F(NpcCoreTest, ATrooperStandsAndShootsAtThePlayer) {
    host.SetCvar("developer", "1");
    StartLevel("{ \"classname\" \"NPC_spawner\" \"NPC_type\" \"KvTrooper\" \"origin\" \"300 0 24\" \"angle\" \"180\" }\n");
    gentity *player = Begin();
    RunTo(1300);
    gentity *trooper = FindNpc("KvTrooper");
    ASSERT_NE(trooper, nullptr);
    trooper->NPC->behaviorState = BS_STAND_AND_SHOOT;
    NPC_SetScriptField(trooper, NPCF_AGGRESSION, 5);
    bool fired = false;
    for (int t = level.time + 50; t <= 6000 && !fired; t += 50) {
        ge->RunLevelFrame(t);
        fired = Prints("fires weapon") > 0;
    }
    EXPECT_EQ(trooper->enemy, player) << host.AllPrints();
    EXPECT_TRUE(fired) << host.AllPrints();
}
