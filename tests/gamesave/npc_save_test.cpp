// An NPC in a saved game: its record's named fields and its named timers come back with the
// level, and it goes on thinking.
#include "tests/gamesave/save_fixture.h"
#include "npc/npc_local.h"

// Spawns a guard from a small NPC definition, changes its record, timers and script fields, and
// checks them after a save and load. SetUp supplies the definition and animation files before a
// level starts. Each test then runs frames until the spawner has made the guard, and notes its
// entity number to find it again after the load.
class NpcSave : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        host.files["ext_data/NPCs.cfg"] = "Guard {\n  legsmodel guard\n  playerTeam kralvans\n  aggression 5\n  vfov 120\n}\n";
        host.files["models/players/guard/animation.cfg"] = "BOTH_STAND1 0 1 0 10\n";
    }
    gentity *Guard() {
        // Slot 0 is the player, so the search starts at 1; it returns null while no guard has
        // spawned.
        for (int i = 1; i < ge->num_entities; i++)
            if (gameEntities[i].isUsed && gameEntities[i].NPC && gameEntities[i].client)
                return &gameEntities[i];
        return nullptr;
    }
    // Steps in frames of 50 ms and stops at the last step that does not pass the given time.
    void RunTo(int time) {
        for (int t = level.time + 50; t <= time; t += 50)
            ge->RunLevelFrame(t);
    }
};

TEST_F(NpcSave, RecordAndTimersComeBack) {
    Start(Ent("\"classname\" \"NPC_spawner\" \"NPC_type\" \"Guard\" \"origin\" \"200 0 24\""));
    RunTo(1300);
    gentity *guard = Guard();
    ASSERT_NE(guard, nullptr);
    const int number = guard->state.number;
    guard->NPC->tempBehavior = BS_WAIT;
    guard->NPC->attackHoldTime = 450;
    guard->NPC->scriptFlags = SCF_WALKING;
    guard->NPC->lastCmd.forwardmove = 64;
    guard->NPC->turnScale = 5;
    Timer_Set(guard, "charge", 700);
    // A second timer on the player shows that timers return to the entity they were set on.
    Timer_Set(&gameEntities[0], "ffireDebounce", 1000);
    // The timer's end is compared as an absolute level time, so a load that restarted the 700 ms
    // would be noticed.
    const int chargeEnd = Timer_Get(guard, "charge");

    const chunkStream stream = Save();
    Load(stream);
    ASSERT_TRUE(save.log.empty()) << save.log.front();
    gentity *loaded = &gameEntities[number];
    ASSERT_TRUE(loaded->isUsed && loaded->NPC && loaded->client);
    EXPECT_EQ(loaded->NPC->tempBehavior, BS_WAIT);
    EXPECT_EQ(loaded->NPC->attackHoldTime, 450);
    EXPECT_EQ(loaded->NPC->scriptFlags, SCF_WALKING);
    EXPECT_EQ(loaded->NPC->lastCmd.forwardmove, 64);
    EXPECT_EQ(loaded->NPC->turnScale, 5);
    EXPECT_EQ(loaded->NPC->stats.aggression, 5);
    // The file's vfov of 120 is kept as half that angle, 60.
    EXPECT_EQ(loaded->NPC->stats.vfov, 60);
    EXPECT_EQ(Timer_Get(loaded, "charge"), chargeEnd);
    EXPECT_FALSE(Timer_Done(&gameEntities[0], "ffireDebounce"));

    // Taken after the load, so only thinking done in the next six frames can raise it.
    const int next = loaded->NPC->nextThinkTime;
    RunTo(level.time + 300);
    EXPECT_GT(loaded->NPC->nextThinkTime, next) << "the loaded NPC thinks on";
}

TEST_F(NpcSave, ScriptSetValuesComeBack) {
    Start(Ent("\"classname\" \"NPC_spawner\" \"NPC_type\" \"Guard\" \"origin\" \"200 0 24\""));
    RunTo(1300);
    gentity *guard = Guard();
    ASSERT_NE(guard, nullptr);
    const int number = guard->state.number;
    // One value kept in a word of its own and one that is a definition statistic.
    NPC_SetScriptField(guard, NPCF_FOLLOW_DIST, 96.5);
    NPC_SetScriptField(guard, NPCF_VISRANGE, 2048);

    const chunkStream stream = Save();
    NPC_SetScriptField(guard, NPCF_FOLLOW_DIST, 0);   // only the save can bring it back
    Load(stream);
    ASSERT_TRUE(save.log.empty()) << save.log.front();
    gentity *loaded = &gameEntities[number];
    ASSERT_TRUE(loaded->isUsed && loaded->NPC);
    // 96.5 has an exact binary form, so an exact comparison is sound here.
    EXPECT_EQ(NPC_GetScriptField(loaded, NPCF_FOLLOW_DIST), 96.5);
    EXPECT_EQ(NPC_GetScriptField(loaded, NPCF_VISRANGE), 2048.0);
    EXPECT_EQ(loaded->NPC->stats.visrange, 2048.0f);
}
