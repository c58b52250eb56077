// Item spawning onto the floor, pickup rules, physics of thrown items and the registration string.
#include "tests/player/player_fixture.h"
#include "game/g_callbacks.h"

// Checks floor items from spawn to removal: how they drop, what a touch gives, how a hidden one is
// shown and how a thrown one runs out. Items named in the entity text are placed during a later
// frame, so the tests of their placing start the level at 1000 and run a frame at 1300 before
// looking. The pickup test builds each item itself and calls Touch_Item directly. Both ways rely
// on the fixture's item rows, read into the global itemList at level start.
TEST_F(PlayerTest, ItemSpawnedInTheAirLandsOnTheFloor) {
    StartLevel(Entity("\"classname\" \"item_armor\" \"origin\" \"100 0 300\"") +
               Entity("\"classname\" \"item_health\" \"origin\" \"200 0 300\" \"spawnflags\" \"1\""));
    ge->RunLevelFrame(1300);
    const gentity *dropped = G_FindByField(nullptr, &gentity::classname, "item_armor");
    const gentity *suspended = G_FindByField(nullptr, &gentity::classname, "item_health");
    ASSERT_TRUE(dropped && suspended);
    EXPECT_EQ(dropped->state.eType, ET_ITEM);
    EXPECT_NEAR(dropped->currentOrigin[2], 2, 0.2f) << "the box's bottom (-2) rests on the floor at 0";
    EXPECT_EQ(dropped->state.groundEntityNum, ENTITYNUM_WORLD);
    EXPECT_FLOAT_EQ(suspended->currentOrigin[2], 300) << "a suspended item stays where it was put";
    EXPECT_EQ(dropped->contents, ITEM_CONTENTS);
}

TEST_F(PlayerTest, ItemInsideAWallStopsTheLevel) {
    // The floor lies at height 0, so an origin at -8 puts the item in solid from the start, with
    // no room to drop it.
    StartLevel(Entity("\"classname\" \"item_armor\" \"origin\" \"100 0 -8\""));
    // The game's error arrives as a C++ exception that leaves RunLevelFrame early; the failure
    // inside the try is reached only when placing raised nothing.
    try {
        ge->RunLevelFrame(1300);
        ADD_FAILURE() << "no error";
    } catch (const fakeGameError &e) {
        EXPECT_EQ(e.level, ERR_DROP);
        EXPECT_STREQ(e.what(), "FinishSpawningItem: removing item_armor startsolid at (100 0 -8)\n");
    }
}

TEST_F(PlayerTest, RegistrationStringFromTheRegisteredItems) {
    StartLevel(Entity("\"classname\" \"item_armor\" \"origin\" \"100 0 30\""));
    // Rows 9 and 5 (the starting weapons) and 25 (the armor in the map).
    std::string expected(39, '0');
    expected[9] = expected[5] = expected[25] = '1';
    EXPECT_EQ(host.configStrings[CS_ITEMS], expected);
    EXPECT_EQ(Prints("3 items registered\n"), 1);

    // Start again without item data. The table is zeroed as well as the file removed, because it
    // is global and could still hold rows from the first start. Prints are cleared so the count
    // below belongs to the second start.
    host.files.erase("ext_data/items.dat");
    memset(itemList, 0, sizeof(itemEntry_t) * MAX_ITEM_ROWS);
    host.prints.clear();
    StartLevel();
    EXPECT_EQ(host.configStrings[CS_ITEMS], std::string(39, '0'));
    EXPECT_EQ(Prints("0 items registered\n"), 1);
}

TEST_F(PlayerTest, PickupRules) {
    struct Case {
        const char *cls;
        int spawnflags, count, skill;
        bool thrown, byNpc, npcCrew;
        int health;   // of the toucher before
        // Totals after the touch, not gains, so a refused item repeats the starting stock: weapons
        // 7, ammo 150 and 0, armor 100. wantWeapons is a bit mask by weapon number: weapon 4 adds
        // 1 << 4, giving 7 | 16.
        int wantWeapons, wantAmmo1, wantAmmo2, wantArmor, wantHealth, wantHoldable;
        bool taken;
        const char *why;
    } cases[] = {
        { "weapon_kralvan", 0, 99, 0, false, false, false, 50, 7 | 16, 150, 40, 100, 50, 0, true, "weapon 4 gives 40 at skill 0 whatever its count" },
        { "weapon_kralvan", 0, 0, 1, false, false, false, 50, 7 | 16, 150, 30, 100, 50, 0, true, "30 at skill 1" },
        { "weapon_kralvan", 0, 0, 2, false, false, false, 50, 7 | 16, 150, 20, 100, 50, 0, true, "20 above" },
        { "weapon_zelk", 0, 0, 0, true, false, false, 50, 7 | 8, 150, 0, 100, 50, 0, true, "a thrown weapon gives no default rounds" },
        { "weapon_zelk", 0, 0, 0, false, false, false, 50, 7 | 8, 200, 0, 100, 50, 0, true, "a placed one gives 50 (capped)" },
        { "item_health", 0, 0, 0, false, false, false, 50, 7, 150, 0, 100, 75, 0, true, "count 0 gives the row's quantity" },
        { "item_health", 0, 80, 0, false, false, false, 50, 7, 150, 0, 100, 100, 0, true, "health never exceeds the maximum" },
        { "item_armor", 0, 500, 0, false, false, false, 50, 7, 150, 0, 100, 50, 0, false, "armor at its maximum is not grabbable" },
        { "ammo_crystal", 0, 10, 0, false, false, false, 50, 7, 150, 10, 100, 50, 0, true, "ammo by its tag" },
        { "item_voskite", 0, 0, 0, false, false, false, 50, 7, 150, 0, 100, 50, 15, true, "a holdable sets its row" },
        { "item_health", 0, 0, 0, false, true, true, 50, 7, 150, 0, 100, 50, 0, false, "an NPC takes nothing without team flags" },
        { "item_health", 2, 0, 0, false, true, true, 50, 7, 150, 0, 100, 75, 0, true, "team only: a crew NPC takes it" },
        { "item_health", 4, 0, 0, false, true, false, 50, 7, 150, 0, 100, 75, 0, true, "not for the crew: another team takes it" },
        { "item_health", 6, 0, 0, false, true, false, 50, 7, 150, 0, 100, 50, 0, false, "both flags: nobody" },
        { "item_health", 0, 0, 0, false, false, false, 0, 7, 150, 0, 100, 0, 0, false, "the dead take nothing" },
    };
    for (const Case &c : cases) {
        host.SetCvar("g_spskill", std::to_string(c.skill));
        StartLevel();
        gentity *player = Begin();
        gentity *toucher = player;
        if (c.byNpc) {
            const vec3_t at = { 300, 0, 24 };
            toucher = Npc(at, c.npcCrew ? TEAM_HELMORAN : TEAM_OMBRIX);
            // Npc hands out a zeroed client, so the weapons a player has after entering must be
            // given here for both kinds of toucher to start alike.
            toucher->client->ps.stats[STAT_WEAPONS] = 7;
            toucher->client->ps.ammo[1] = 150;
            toucher->client->ps.stats[STAT_ARMOR] = 100;
        }
        playerState &ps = toucher->client->ps;
        ps.ammo[1] = 150;
        ps.ammo[2] = 0;
        ps.stats[STAT_ARMOR] = 100;
        ps.stats[STAT_MAX_HEALTH] = 100;
        // Health is held both on the entity and in the player state; the two are set together so
        // that they agree.
        toucher->health = c.health;
        ps.stats[STAT_HEALTH] = c.health;
        itemEntry_t *row = nullptr;
        for (int i = 1; i < ITM_NUM_ITEMS; i++)
            if (itemList[i].classname && !strcmp(itemList[i].classname, c.cls))
                row = &itemList[i];
        ASSERT_TRUE(row) << c.cls;
        gentity *item;
        const vec3_t origin = { 400, 0, 40 }, still = { 0, 0, 0 };
        if (c.thrown) {
            item = G_ThrowItem(row, origin, still, nullptr);
        } else {
            item = G_Spawn();
            item->classname = row->classname;
            item->spawnflags = c.spawnflags;
            VectorCopy(origin, item->state.origin);
            G_SetupItemEntity(item, row);
            FinishSpawningItem(item);
        }
        // Written after the set-up, so the case's count is what the touch sees. With health at 50,
        // count 80 would make 130 and is held to 100, while count 0 falls back to the row's 25 and
        // makes 75.
        item->count = c.count;
        if (c.thrown)
            item->count = 0;
        Touch_Item(item, toucher, nullptr);
        EXPECT_EQ(ps.stats[STAT_WEAPONS], c.wantWeapons) << c.why;
        EXPECT_EQ(ps.ammo[1], c.wantAmmo1) << c.why;
        EXPECT_EQ(ps.ammo[2], c.wantAmmo2) << c.why;
        EXPECT_EQ(ps.stats[STAT_ARMOR], c.wantArmor) << c.why;
        EXPECT_EQ(toucher->health, c.wantHealth) << c.why;
        EXPECT_EQ(ps.stats[STAT_HOLDABLE_ITEM], c.wantHoldable) << c.why;
        EXPECT_EQ((item->svFlags & SVF_NOT_SENT) != 0, c.taken) << c.why;
        if (c.taken) {
            EXPECT_EQ(item->contents, 0) << c.why;
            EXPECT_TRUE(item->state.eFlags & ES_NOT_DRAWN) << c.why;
        }
    }
}

TEST_F(PlayerTest, HiddenItemAppearsWhenUsed) {
    StartLevel(Entity("\"classname\" \"item_armor\" \"origin\" \"100 0 30\" \"spawnflags\" \"32\""));
    ge->RunLevelFrame(1300);
    gentity *item = G_FindByField(nullptr, &gentity::classname, "item_armor");
    EXPECT_TRUE(item->state.eFlags & ES_NOT_DRAWN);
    EXPECT_EQ(item->contents, 0);
    // Using the item also clears spawn flag 32 (0x20), the one that kept it hidden.
    GEntity_UseFunc(item, item, item);
    EXPECT_FALSE(item->state.eFlags & ES_NOT_DRAWN);
    EXPECT_EQ(item->contents, ITEM_CONTENTS);
    EXPECT_EQ(item->spawnflags & 0x20, 0);
}

TEST_F(PlayerTest, ThrownItemFallsAndRestsThenExpires) {
    StartLevel();
    const vec3_t origin = { 100, 0, 200 }, velocity = { 50, 0, 100 };
    gentity *item = G_ThrowItem(&itemList[25], origin, velocity, nullptr);
    EXPECT_EQ(item->state.modelindex2, 1);
    // Four seconds in 50 ms steps, enough for the rise and the fall from 200. A thrown item's box
    // is bigger than a placed one's, so its origin rests at 15 and not at 2.
    for (int t = 1050; t <= 5000; t += 50)
        ge->RunLevelFrame(t);
    EXPECT_EQ(item->state.pos.trType, TRJ_STILL) << "it came to rest";
    EXPECT_NEAR(item->currentOrigin[2], 15, 0.5f) << "on the floor with its 15-unit box";
    EXPECT_GT(item->currentOrigin[0], 100);
    // Thrown at 1000, it is due to go at 31000; this frame at 31050 lies one 50 ms step past that.
    ge->RunLevelFrame(1000 + 30050);
    EXPECT_FALSE(item->isUsed) << "a thrown item without target goes after 30 s";
}
