// Map objects saved in the middle of what they do and loaded back: a serving health station goes
// on serving the same user, a tracking turret keeps its target and its parts, and a flier's
// children still follow it.
#include "tests/gamesave/save_fixture.h"
#include "tests/game/objects_fixture.h"

// Saves a health station, a turret and a flier while each is at work, then checks that the links
// between entities and the callback numbers survive the load. RunFor drives the level in 50 ms
// steps, sending the player's command ahead of each frame, and Player puts the player into a known
// state. The station test compares against a run without a save, while the others check the links
// and then what still happens or exists.
class ObjectsSave : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        host.files["ext_data/items.dat"] = objectsdata::ItemsFile();
    }
    void RunFor(int ms) {
        const int end = level.time + ms;
        // A remainder below 50 ms is not run, so 300 ms gives exactly six frames.
        while (level.time + 50 <= end) {
            usercmd cmd{};
            cmd.serverTime = level.time + 50;
            ge->ClientMove(0, &cmd);
            ge->RunLevelFrame(level.time + 50);
        }
    }
    gentity *Player(int health) {
        gentity *player = &gameEntities[0];
        // Health is held both in the entity and in the player state, so both are set together.
        player->health = player->client->ps.stats[STAT_HEALTH] = health;
        player->client->ps.stats[STAT_ARMOR] = 0;
        player->client->ps.stats[STAT_MAX_HEALTH] = 100;
        return player;
    }
};

TEST_F(ObjectsSave, HealthStationGoesOnServingAfterALoad) {
    const std::string station = Ent("\"classname\" \"misc_model_ombrix_health\" \"targetname\" \"station\" "
                                    "\"origin\" \"64 0 24\" \"model\" \"models/mapobjects/ombrix/plugin2.md3\"");
    // The reference: served without a save in between.
    Start(station);
    gentity *player = Player(40);
    GEntity_UseFunc(Spawned("station"), player, player);
    // The 3000 ms here equal the 300 before and 2700 after the save below, which makes the final
    // values comparable.
    RunFor(3000);
    const int health = player->health, armor = player->client->ps.stats[STAT_ARMOR];
    const int count = Spawned("station")->count;

    Start(station);
    player = Player(40);
    GEntity_UseFunc(Spawned("station"), player, player);
    RunFor(300);
    // Being strictly between 40 and 100 proves that the save falls in the middle of the healing.
    ASSERT_GT(player->health, 40);
    ASSERT_LT(player->health, 100);
    const chunkStream saved = Save();
    Load(saved);
    gentity *loaded = Spawned("station");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->enemy, &gameEntities[0]) << "the user comes back as the player";
    // Callbacks are kept as numbers: the station comes back with its serving think, and with use
    // number 0.
    EXPECT_EQ(loaded->thinkFunc, 68);
    EXPECT_EQ(loaded->useFunc, 0);
    RunFor(2700);
    EXPECT_EQ(gameEntities[0].health, health);
    EXPECT_EQ(gameEntities[0].client->ps.stats[STAT_ARMOR], armor);
    EXPECT_EQ(loaded->count, count);
}

TEST_F(ObjectsSave, TrackingTurretKeepsItsTargetAndParts) {
    Start(Ent("\"classname\" \"misc_turret\" \"targetname\" \"turret\" \"origin\" \"300 100 40\" \"angle\" \"180\""));
    // The large health keeps the player alive under fire through both runs.
    Player(100000);
    RunFor(1500);
    ASSERT_EQ(Spawned("turret")->enemy, &gameEntities[0]);
    const chunkStream saved = Save();
    Load(saved);
    gentity *base = Spawned("turret");
    ASSERT_TRUE(base);
    EXPECT_EQ(base->enemy, &gameEntities[0]);
    ASSERT_TRUE(base->lastEnemy);
    // The parts hang on a chain of lastEnemy pointers: base to middle part to head. The head
    // points back through owner to the middle part and through activator to the base.
    gentity *head = base->lastEnemy->lastEnemy;
    ASSERT_TRUE(head);
    EXPECT_EQ(head->activator, base);
    EXPECT_EQ(head->owner, base->lastEnemy);
    const int before = gameEntities[0].health;
    RunFor(2000);
    EXPECT_LT(gameEntities[0].health, before) << "it goes on firing at him";
}

TEST_F(ObjectsSave, FlierChildrenFollowTheirFlierAfterALoad) {
    Start(Ent("\"classname\" \"ambient_quelian_fliers\" \"targetname\" \"flier\" \"origin\" \"0 300 200\""));
    RunFor(500);
    const chunkStream saved = Save();
    Load(saved);
    gentity *flier = Spawned("flier");
    ASSERT_TRUE(flier);
    int children = 0;
    for (int i = 1; i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        // The name is tested for null before strcmp, which cannot take a null pointer.
        if (e->isUsed && e->classname && strcmp(e->classname, "flier_child") == 0) {
            children++;
            EXPECT_EQ(e->owner, flier);
            EXPECT_EQ(e->thinkFunc, 95);
        }
    }
    EXPECT_EQ(children, 6);
}
