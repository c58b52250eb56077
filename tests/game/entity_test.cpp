// Entity slots, events, configstring indexes, the pool, the frame and the dispatchers.
#include "tests/game/game_fixture.h"
#include "game/g_callbacks.h"

TEST_F(GameTest, SpawnReusesFreedSlotsAfterASecond) {
    // Each row gives the time of the release and the time of the next spawn. 5999 - 5000 is 999
    // ms, just short of the second, and 6000 - 5000 is exactly the second and is enough. The first
    // row falls in the level's early period, where no wait applies.
    struct Case { int freedAt, now; bool reused; const char *why; } cases[] = {
        { 1500, 1500, true, "early in the level a slot is reused at once" },
        { 5000, 5999, false, "later a slot waits a second" },
        { 5000, 6000, true, "and is reused once the second has passed" },
    };
    for (const Case &c : cases) {
        StartLevel(World());
        gentity *e = G_Spawn();
        level.time = c.freedAt;
        G_ReleaseEntity(e);
        EXPECT_STREQ(e->classname, "freed");
        // The clock is set by hand and no frame runs, so nothing but the two times can decide
        // which slot G_Spawn returns.
        level.time = c.now;
        EXPECT_EQ(G_Spawn() == e, c.reused) << c.why;
    }
}

TEST_F(GameTest, SpawnRaisesWhenTheLevelIsFull) {
    StartLevel(World());
    // Starts at 1 because slot 0 is counted already without being spawned; filling the rest brings
    // num_entities up to ENTITYNUM_MAX_NORMAL.
    for (int i = 1; i < ENTITYNUM_MAX_NORMAL; i++)
        G_Spawn();
    EXPECT_EQ(ge->num_entities, ENTITYNUM_MAX_NORMAL);
    EXPECT_EQ(ErrorOf([] { G_Spawn(); }), "G_Spawn: no free entities");
    // At time 5000 a freed slot would normally have to wait a second. With no other slot left,
    // G_Spawn takes it in the same millisecond instead of raising the error.
    level.time = 5000;
    G_ReleaseEntity(&gameEntities[7]);
    EXPECT_EQ(G_Spawn(), &gameEntities[7]) << "a full level takes a slot just freed";
}

TEST_F(GameTest, EventToggleBitsAndExpiry) {
    StartLevel(World(), 1000);
    gentity *e = G_Spawn();
    // The two bits above the event number count up with each event and wrap to zero after three.
    // Sending event 5 twice thus gives two different values, 0x105 and 0x205, and the repeat can
    // be noticed.
    const int expected[] = { 0x100, 0x200, 0x300, 0x000 };
    for (int bits : expected) {
        G_AddEvent(e, 5, 9);
        EXPECT_EQ(e->state.event, 5 | bits);
    }
    EXPECT_EQ(e->eventTime, 1000);
    ge->RunLevelFrame(1300);
    EXPECT_EQ(e->state.event, 5 | 0x000) << "kept at exactly 300 ms";
    // This event is stamped 1300, the time of the frame just run. The frame at 1301 keeps it, and
    // the one at 1602 finds it 302 ms old and clears it.
    G_AddEvent(e, 5, 9);
    ge->RunLevelFrame(1301);
    EXPECT_NE(e->state.event, 0);
    ge->RunLevelFrame(1301 + 301);
    EXPECT_EQ(e->state.event, 0) << "cleared once more than 300 ms passed";

    // The fraction in x is there to show that the position is cut to whole units: 1.7 becomes 1.
    const vec3_t spot = { 1.7f, 2, 3 };
    gentity *temp = G_SpawnEventEntity(spot, 35);
    EXPECT_EQ(temp->state.eType, ET_EVENTS + 35);
    EXPECT_FLOAT_EQ(temp->currentOrigin[0], 1);
    // The first frame makes the entity exactly 300 ms old, which is still kept. One millisecond
    // more releases the whole entity and not just its event.
    ge->RunLevelFrame(level.time + 300);
    EXPECT_TRUE(temp->isUsed);
    ge->RunLevelFrame(level.time + 1);
    EXPECT_FALSE(temp->isUsed) << "temporary event entities are released after their event";
}

TEST_F(GameTest, ConfigstringIndexes) {
    StartLevel(World());
    // Indexes are handed out from 1, and a name already known gets its old index back. That leaves
    // 0 free to mean no name or not found.
    EXPECT_EQ(G_ModelConfigIndex("a.md3"), 1);
    EXPECT_EQ(G_ModelConfigIndex("b.md3"), 2);
    EXPECT_EQ(G_ModelConfigIndex("a.md3"), 1);
    EXPECT_EQ(host.configStrings[CS_MODELS + 2], "b.md3");
    EXPECT_EQ(G_SoundConfigIndex("s.wav"), 1);
    EXPECT_EQ(host.configStrings[CS_SOUNDS + 1], "s.wav");
    EXPECT_EQ(G_ConfigstringIndexOf("", CS_MODELS, MAX_MODELS, true), 0);
    // With the last argument false an unknown name is looked up but not added. The loop below
    // relies on this: a.md3 and b.md3 hold 1 and 2, so filling starts at 3.
    EXPECT_EQ(G_FindConfigstringIndex("c.md3", CS_MODELS, MAX_MODELS, false), 0);
    for (int i = 3; i < MAX_MODELS; i++)
        G_ModelConfigIndex(("m" + std::to_string(i)).c_str());
    EXPECT_EQ(ErrorOf([] { G_ModelConfigIndex("overflow"); }), "G_FindConfigstringIndex: overflow");
}

TEST_F(GameTest, PoolRoundsAndRefusesPastItsEnd) {
    StartLevel(World());
    // Sizes are rounded up to the next multiple of 32, so 33 bytes use up 64.
    struct Case { unsigned size; int consumed; } cases[] = { { 1, 32 }, { 32, 32 }, { 33, 64 } };
    for (const Case &c : cases) {
        const int before = G_PoolUsed();
        G_Alloc(c.size);
        EXPECT_EQ(G_PoolUsed() - before, c.consumed) << c.size;
    }
    // Taking exactly what is left must succeed, and a single byte more must fail. Together they
    // fix the end of the pool from both sides.
    G_Alloc(unsigned(POOL_SIZE - G_PoolUsed()));   // exactly fits
    EXPECT_EQ(ErrorOf([] { G_Alloc(1); }), "G_Alloc: failed on allocation of 1 bytes\n");
}

TEST_F(GameTest, DispatchersReachEveryListedNumberAndRefuseOthers) {
    struct Case { int kind, first, last; int *gentity::*unused; } kinds[] = {
        { CB_THINK, 1, 114 }, { CB_CLTHINK, 1, 5 }, { CB_REACHED, 1, 4 }, { CB_BLOCKED, 1, 2 },
        { CB_TOUCH, 1, 18 }, { CB_USE, 1, 79 }, { CB_PAIN, 1, 7 }, { CB_DIE, 1, 10 },
    };
    for (const Case &c : kinds)
        for (int n = c.first; n <= c.last; n++) {
            // Think numbers 14 and 83 and pain number 4 lie inside their ranges but have no
            // function, so the lookup has to return null for them.
            const bool unassigned = (c.kind == CB_THINK && (n == 14 || n == 83)) || (c.kind == CB_PAIN && n == 4);
            EXPECT_EQ(G_CallbackFunction(c.kind, n) != nullptr, !unassigned) << c.kind << " " << n;
        }
    // The loop above shows just that a number has some function. These three checks tie numbers to
    // particular functions, so a shifted table would be noticed.
    EXPECT_EQ(G_CallbackFunction(CB_THINK, 18), reinterpret_cast<const void *>(G_ExplodeInPlace));
    EXPECT_EQ(G_CallbackFunction(CB_USE, 32), reinterpret_cast<const void *>(target_activate_use));
    EXPECT_EQ(G_CallbackFunction(CB_DIE, 3), reinterpret_cast<const void *>(G_PlayerDie));

    StartLevel(World());
    gentity *e = G_Spawn();
    // Each row holds the field to spoil, a number with no function, the expected message and a
    // call of the matching dispatcher. The fields all belong to the one entity e, so the table
    // must not outlive it.
    struct Unknown { int *field; int number; const char *message; void (*call)(gentity *); } unknown[] = {
        { &e->thinkFunc, 83, "GEntity_ThinkFunc: case 83 not handled!\n", [](gentity *s) { GEntity_ThinkFunc(s); } },
        { &e->clThinkFunc, 6, "CEntity_ThinkFunc: case 6 not handled!\n", [](gentity *s) { CEntity_ThinkFunc(s); } },
        { &e->reachedFunc, 5, "GEntity_ReachedFunc: case 5 not handled!\n", [](gentity *s) { GEntity_ReachedFunc(s); } },
        { &e->blockedFunc, 3, "GEntity_BlockedFunc: case 3 not handled!\n",
          [](gentity *s) { GEntity_BlockedFunc(s, nullptr); } },
        { &e->touchFunc, 20, "GEntity_TouchFunc: case 20 not handled!\n",
          [](gentity *s) { GEntity_TouchFunc(s, nullptr, nullptr); } },
        { &e->useFunc, -1, "GEntity_UseFunc: case -1 not handled!\n",
          [](gentity *s) { GEntity_UseFunc(s, nullptr, nullptr); } },
        { &e->painFunc, 8, "GEntity_PainFunc: case 8 not handled!\n", [](gentity *s) { GEntity_PainFunc(s, nullptr, 0); } },
        { &e->dieFunc, 11, "GEntity_DieFunc: case 11 not handled!\n",
          [](gentity *s) { GEntity_DieFunc(s, nullptr, nullptr, 0, 0); } },
        // Numbers inside a kind's range that name no function are as wrong as any other: an
        // entity holding one came from a damaged save or a bad spawn, and must not go quiet.
        { &e->thinkFunc, 14, "GEntity_ThinkFunc: case 14 not handled!\n", [](gentity *s) { GEntity_ThinkFunc(s); } },
        { &e->touchFunc, 19, "GEntity_TouchFunc: case 19 not handled!\n",
          [](gentity *s) { GEntity_TouchFunc(s, nullptr, nullptr); } },
        { &e->painFunc, 4, "GEntity_PainFunc: case 4 not handled!\n", [](gentity *s) { GEntity_PainFunc(s, nullptr, 0); } },
    };
    for (const Unknown &u : unknown) {
        *u.field = u.number;
        // Starts at -1 so that ERR_DROP has to come from the raised error. The field is set back
        // to 0 after each row, which leaves one wrong number at a time.
        int level = -1;
        EXPECT_EQ(ErrorOf([&] { u.call(e); }, &level), u.message);
        EXPECT_EQ(level, ERR_DROP);
        *u.field = 0;
    }
    // The run frame reaches the think dispatcher when the think time comes.
    e->thinkFunc = 83;
    // The think time equals the time of the frame, and that is already enough to run it. The error
    // then has to come out through RunLevelFrame.
    e->thinkTime = 100;
    EXPECT_EQ(ErrorOf([&] { ge->RunLevelFrame(100); }), "GEntity_ThinkFunc: case 83 not handled!\n");
}

TEST_F(GameTest, ReservedEntitiesStayInert) {
    StartLevel(World());
    for (int n : { int(ENTITYNUM_WORLD), int(ENTITYNUM_NONE) }) {
        const gentity &e = gameEntities[n];
        EXPECT_EQ(e.isUsed, 0);
        EXPECT_EQ(e.takedamage, 0);
        EXPECT_EQ(e.thinkFunc, 0);
        EXPECT_EQ(e.client, nullptr);
    }
    // Spawning until the level is full never hands out either number.
    EXPECT_THROW(
        for (;;) {
            const gentity *e = G_Spawn();
            ASSERT_LT(e - gameEntities, ENTITYNUM_MAX_NORMAL);
        },
        fakeGameError);
    EXPECT_EQ(gameEntities[ENTITYNUM_WORLD].isUsed + gameEntities[ENTITYNUM_NONE].isUsed, 0);
}

TEST(EntityFrames, AdvanceTowardsTheEndFrame) {
    // A frame moves one step from start towards end, in either direction: 10 to 4 takes 7 to 6,
    // and 4 to 10 takes 7 to 8. A frame on the wrong side of the start goes to the start, as 12 to
    // 10 and 2 to 4. An empty range stays at its one frame.
    struct Case { int start, end, frame, expected; } cases[] = {
        { 10, 4, 7, 6 }, { 10, 4, 12, 10 }, { 4, 10, 7, 8 }, { 4, 10, 2, 4 }, { 5, 5, 9, 5 },
    };
    for (const Case &c : cases) {
        gentity e{};
        e.startFrame = c.start;
        e.endFrame = c.end;
        e.state.frame = c.frame;
        G_AdvanceEntityFrame(&e);
        EXPECT_EQ(e.state.frame, c.expected) << c.start << ".." << c.end << " from " << c.frame;
    }
}

TEST_F(GameTest, YawAndMoveDirection) {
    // Yaw is given in degrees from 0 up to 360, so (0, -2, 0) gives 270 and not -90. A vector
    // without any direction gives 0.
    struct Case { vec3_t v; float yaw; } cases[] = {
        { { 0, 5, 0 }, 90 }, { { -1, 0, 0 }, 180 }, { { 0, -2, 0 }, 270 }, { { 0, 0, 0 }, 0 }, { { 1, -1, 0 }, 315 },
    };
    for (const Case &c : cases)
        EXPECT_NEAR(YawOfVector(c.v), c.yaw, 1e-4);
    // An angle of -1 in the second place is a special mark for straight up and not a yaw of one
    // degree. The angles are cleared afterwards, so the entity does not keep the mark as a
    // rotation.
    vec3_t angles = { 0, -1, 0 }, dir;
    G_MoveDirFromAngles(angles, dir);
    EXPECT_FLOAT_EQ(dir[2], 1);
    EXPECT_FLOAT_EQ(angles[1], 0);
}
