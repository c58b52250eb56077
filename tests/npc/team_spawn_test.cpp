// The hunter-seeker's map class: its type and display name, with its weapon's item registered.
#include "tests/npc/npc_core_fixture.h"

// Starts whole levels from entity text and checks what the spawning code and the level's own
// frames make of it, without calling a fight handler. The definition and item files are written
// before StartLevel so that the level starts with them, and NPCs are looked up by type only after
// Begin.
TEST_F(NpcCoreTest, HunterSeekerClassFillsTypeAndName) {
    host.files["ext_data/NPCs.cfg"] = npcdata::Definitions() + "hunterseeker { legsmodel kvwarden }\n";
    // the rocket's item, whose registration the class asks for
    std::string items = playerdata::ItemsFile();
    const std::string filler = "{ itemname ITM_BOT_ROCKET_PICKUP\n classname filler_ITM_BOT_ROCKET_PICKUP\n}\n";
    // Stops here if the row is not in the items file, because replace would throw on a position of
    // npos.
    ASSERT_NE(items.find(filler), std::string::npos);
    items.replace(items.find(filler), filler.size(),
                  playerdata::ItemRow("ITM_BOT_ROCKET_PICKUP", "weapon_botrocket", "IT_WEAPON", "WP_BOT_ROCKET", 0));
    host.files["ext_data/items.dat"] = items;
    StartLevel("{ \"classname\" \"NPC_HunterSeeker\" \"origin\" \"200 0 64\" }\n");
    Begin();
    gentity *hs = FindNpc("hunterseeker");
    ASSERT_NE(hs, nullptr) << "the class spawns the type when the map names none";
    EXPECT_STREQ(hs->fullName, "Alien Lifeform");
}

TEST_F(NpcCoreTest, TheForgeBossAttacksThroughItsThink) {
    host.files["ext_data/NPCs.cfg"] =
        npcdata::Definitions() + "gulvarin { legsmodel kvwarden playerTeam forge enemyTeam helmoran behavior 8 }\n";
    StartLevel("{ \"classname\" \"NPC_spawner\" \"NPC_type\" \"gulvarin\" \"origin\" \"300 0 24\" }\n");
    Begin();
    RunTo(1100);
    // The boss comes from a spawner, so it is looked up after the level has run to 1100.
    gentity *boss = FindNpc("gulvarin");
    ASSERT_NE(boss, nullptr);
    int created = 0;   // the most attack entities alive at once
    for (int t = 1150; t <= 12000; t += 50) {
        ge->RunLevelFrame(t);
        int alive = 0;
        for (const char *what : { "gulr_lob", "bot_rocket", "tendril" })
            for (int i = 1; i < ge->num_entities; i++)
                alive += gameEntities[i].isUsed && gameEntities[i].classname &&
                         !strcmp(gameEntities[i].classname, what) && gameEntities[i].owner == boss;
        // The peak is kept, not the last count, since fireballs, rockets and tendrils may be gone
        // again before 12000.
        created = alive > created ? alive : created;
    }
    EXPECT_GT(created, 0) << "its hunt state runs the boss's attacks";
    EXPECT_EQ(boss->enemy, &gameEntities[0]) << "its enemy is always the player";
}
