// Level start, spawn-string parsing and the spawn table.
#include "tests/game/game_fixture.h"

#include <cstring>
#include <string>

// Checks which classes survive level start and in which slots. The world comes first in the text
// but sits at ENTITYNUM_WORLD, so the player start is slot 1 and the door slot 2.
TEST_F(GameTest, InitSpawnsTableClassesAndDropsUnknownOnes) {
    StartLevel(World("\"music\" \"m.mp3\"") +
               "{ \"classname\" \"info_player_start\" \"origin\" \"1 2 3\" }\n"
               "{ \"classname\" \"no_such_class\" }\n"
               "{ \"classname\" \"func_door\" \"angle\" \"90\" \"targetname\" \"d\" }\n");
    // Collects class names in slot order, so the comparison below checks order as well as content.
    // Slot 0 is skipped because it belongs to the player, not to the map's text.
    std::vector<std::string> spawned;
    for (int i = 1; i < ge->num_entities; i++)
        if (gameEntities[i].isUsed)
            spawned.push_back(gameEntities[i].classname);
    // The player start renames itself so the spawn-point search finds it.
    EXPECT_EQ(spawned, (std::vector<std::string>{ "info_player_deathmatch", "func_door" }));
    EXPECT_EQ(host.configStrings[CS_MUSIC], "m.mp3");
    EXPECT_EQ(host.configStrings[CS_AMBIENT_SET], "default");
    // The one origin key has to reach both the current origin and the base of the trajectory; each
    // is sampled on a different axis, 3 on z and 1 on x.
    const gentity &start = gameEntities[1];
    EXPECT_FLOAT_EQ(start.currentOrigin[2], 3);
    EXPECT_FLOAT_EQ(start.state.pos.trBase[0], 1);
    // The unknown class's slot was freed early in the level, so the door takes it at once.
    EXPECT_STREQ(gameEntities[2].classname, "func_door");
    EXPECT_STREQ(gameEntities[2].targetname, "d");
    EXPECT_EQ(gameEntities[ENTITYNUM_WORLD].isUsed, 0) << "the world record is never in use";
    EXPECT_STREQ(gameEntities[ENTITYNUM_WORLD].classname, "worldspawn");
}

// Each case starts a level that must end in an error with exactly this message and the ERR_DROP
// level. The cases that begin with World() get past the world block first, so the fault is met in
// a later block.
TEST_F(GameTest, SpawnStringErrorsAreDropErrors) {
    // The names count the classname pair that the blocks below put in front: 63 generated pairs
    // and the classname make 64, the most a block may hold, and k63 makes 65.
    std::string sixtyFour, sixtyFive;
    for (int i = 0; i < 63; i++)
        sixtyFour += "\"k" + std::to_string(i) + "\" \"v\" ";
    sixtyFive = sixtyFour + "\"k63\" \"v\" ";
    // One value of 1500 characters fits in the 2048 bytes for pair texts; two of them need over
    // 3000, so the second one trips the limit.
    const std::string longValue(1500, 'x');
    struct Case {
        std::string text;
        const char *message;
        const char *why;
    } cases[] = {
        { "", "SpawnEntities: no entities", "a text without blocks" },
        { "{ \"classname\" \"func_door\" }", "SP_worldspawn: The first entity isn't 'worldspawn'", "world first" },
        { "classname", "G_ParseSpawnVars: found classname when expecting {", "a block must open with a brace" },
        { World() + "{ \"classname\" }", "G_ParseSpawnVars: closing brace without data", "a key without value" },
        { World() + "{ \"classname\" \"info_null\" " + sixtyFive + "}", "G_ParseSpawnVars: MAX_SPAWN_VARS",
          "65 pairs" },
        { World() + "{ \"classname\" \"info_null\" ", "G_ParseSpawnVars: MAX_SPAWN_VARS",
          "a block that never closes runs into the pair limit" },
        { World() + "{ \"a\" \"" + longValue + "\" \"b\" \"" + longValue + "\" }", "G_AddSpawnVarToken: MAX_SPAWN_VARS",
          "pair texts beyond 2048 bytes" },
    };
    for (const Case &c : cases) {
        // Starts at a value that is no error level, so a case that raises nothing can't pass on
        // the level left by the case before.
        int level = -1;
        EXPECT_EQ(ErrorOf([&] { StartLevel(c.text); }, &level), c.message) << c.why;
        EXPECT_EQ(level, ERR_DROP) << c.why;
    }
    // 64 pairs are still one block.
    StartLevel(World() + "{ \"classname\" \"info_null\" " + sixtyFour + "}");
    EXPECT_TRUE(gameEntities[1].isUsed);
}

// One entity carries a key of each kind, some in odd letter case, to show that key names match
// whatever their case. The second entity tests the skill filter, which reads g_spskill during the
// start, so the cvar is set first.
TEST_F(GameTest, KeyTableConvertsValues) {
    host.SetCvar("g_spskill", "1");
    StartLevel(World("\"CLASSNAME\" \"WorldSpawn\"") +
               "{ \"classname\" \"info_null\" \"ANGLE\" \"90\" \"origin\" \"4 5\" \"message\" \"a\\nb\" "
               "\"type\" \"2.5\" \"noTED\" \"1\" \"startRGBA\" \"1 0.5 0 1\" }\n"
               "{ \"classname\" \"info_null\" \"spawnflags\" \"512\" }\n");
    const gentity &e = gameEntities[1];
    // A single angle is a yaw: 90 goes to index 1 and the pitch at index 0 stays 0.
    EXPECT_FLOAT_EQ(e.state.angles[1], 90);
    EXPECT_FLOAT_EQ(e.state.angles[0], 0);
    // The origin has two numbers only. Those read are kept, the third component is 0, and the
    // shortfall is printed, not raised as an error.
    EXPECT_FLOAT_EQ(e.state.origin[1], 5);
    EXPECT_FLOAT_EQ(e.state.origin[2], 0);
    EXPECT_NE(host.AllPrints().find("VEC3 sscanf() failed"), std::string::npos);
    EXPECT_STREQ(e.message, "a\nb");
    float count;
    memcpy(&count, &e.count, sizeof count);   // the field holds a float's bits
    EXPECT_FLOAT_EQ(count, 2.5f);
    EXPECT_TRUE(e.state.eFlags & ES_SCANNER_INFO);
    EXPECT_FLOAT_EQ(e.startRGBA[1], 0.5f);
    EXPECT_FALSE(gameEntities[2].isUsed) << "spawnflags 512 keeps it out on skill 1";
}

// In these literals a doubled backslash is one character of input. Backslash and n become a
// newline; backslash and another character become a lone backslash, with the character after it
// swallowed, so the x is gone. A backslash at the very end has nothing to pair with and stays.
TEST_F(GameTest, PoolStringEscapes) {
    StartLevel(World());
    struct Case { const char *in, *out; } cases[] = {
        { "a\\nb", "a\nb" }, { "a\\xb", "a\\b" }, { "end\\", "end\\" }, { "", "" },
    };
    for (const Case &c : cases)
        EXPECT_STREQ(G_PoolString(c.in), c.out) << c.in;
}

// Three doors fill slots 1 to 3: team t has slots 1 and 3, and team u has slot 2 alone. The first
// door of a team is its master, and later ones hang on its chain.
TEST_F(GameTest, TeamsLinkEveryUsedSlotTheLastIncluded) {
    StartLevel(World() +
               "{ \"classname\" \"func_door\" \"team\" \"t\" }\n"
               "{ \"classname\" \"func_door\" \"team\" \"u\" }\n"
               "{ \"classname\" \"func_door\" \"team\" \"t\" \"targetname\" \"x\" }\n");
    gentity *master = &gameEntities[1], *last = &gameEntities[3];
    // The player's slot and three doors make 4, which puts slot 3 at the very end of the range.
    // The team search must still reach it.
    ASSERT_EQ(ge->num_entities, 4);
    EXPECT_EQ(last->teammaster, master) << "the last used slot joins its team";
    EXPECT_EQ(master->teamchain, last);
    EXPECT_TRUE(last->flags & FL_TEAM_FOLLOWER);
    // A follower's targetname moves to the master, so whatever uses "x" reaches the door that
    // leads the team.
    EXPECT_STREQ(master->targetname, "x");
    EXPECT_EQ(last->targetname, nullptr);
    // A team of one is counted too: t with two doors and u with one.
    EXPECT_NE(host.AllPrints().find("2 teams with 3 entities"), std::string::npos);
}
