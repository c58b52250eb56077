// The hunter-seeker's map class: its type and display name, with its weapon's item registered.
#include "tests/npc/npc_core_fixture.h"

TEST_F(NpcCoreTest, HunterSeekerClassFillsTypeAndName) {
    host.files["ext_data/NPCs.cfg"] = npcdata::Definitions() + "hunterseeker { legsmodel kvwarden }\n";
    // the rocket's item, whose registration the class asks for
    std::string items = playerdata::ItemsFile();
    const std::string filler = "{ itemname ITM_BOT_ROCKET_PICKUP\n classname filler_ITM_BOT_ROCKET_PICKUP\n}\n";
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
