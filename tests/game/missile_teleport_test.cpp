// A missile flying into a teleport trigger comes out at the destination and hits nothing in the
// tick it was moved.
#include "tests/game/trigger_fixture.h"
#include "game/g_missile.h"
#include "shared/surfaceflags.h"

TEST_F(TriggerTest, MissileGoesThroughATeleporterAndFliesOn) {
    // The trigger volume stands in the missile's path, a wall just behind it.
    Trigger({ { "classname", "trigger_teleport" }, { "target", "dest" } }, { 200, -64, 0 }, { 260, 64, 128 });
    Brush({ { "classname", "func_wall" } }, { 262, -64, 0 }, { 300, 64, 128 });
    StartLevel("{ \"classname\" \"target_position\" \"targetname\" \"dest\" \"origin\" \"-300 -300 40\" "
               "\"angle\" \"90\" }\n");
    gentity *m = G_Spawn();
    m->classname = const_cast<char *>("test_missile");
    m->state.eType = ET_MISSILE;
    m->clipmask = MASK_SHOT;
    const vec3_t start = { 0, 0, 40 };
    G_PlaceAt(m, start);
    m->state.pos.trType = TRJ_STRAIGHT;
    m->state.pos.trTime = level.time;
    VectorSet(m->state.pos.trDelta, 1000, 0, 0);
    const int number = m->state.number;

    bool teleported = false;
    for (int t = 0; t < 10 && !teleported; t++) {
        RunTo(level.time + 50);
        ASSERT_TRUE(gameEntities[number].isUsed) << "never hit the wall behind the trigger";
        ASSERT_EQ(m->state.eType, ET_MISSILE);
        teleported = m->currentOrigin[0] < -200;
    }
    ASSERT_TRUE(teleported);
    EXPECT_NEAR(m->currentOrigin[1], -300, 1);
    // It leaves along the destination's facing, +y, and flies on.
    EXPECT_NEAR(m->state.pos.trDelta[1], 1000, 1);
    const float y = m->currentOrigin[1];
    RunTo(level.time + 100);
    EXPECT_EQ(m->state.eType, ET_MISSILE);
    EXPECT_GT(m->currentOrigin[1], y + 50);
}
