// The spawn-class level (sample/maps/kvclasses.mapdesc) against the spawn table: every class of
// the table has a place in it, so a class added to the table without one fails here; and the
// developer's report of what a level spawned, which the level's real-program run reads.
#include "tests/game/game_fixture.h"
#include "tools/mapbuild/mapbuild.h"

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace {

// The path is relative to KV_SOURCE_DIR and also serves as the level's label in failure messages.
const std::string levelPath = "sample/maps/kvclasses.mapdesc";

// Reads the whole file in binary mode and parses it afresh for each caller. The check on the
// stream doesn't stop the test: with the file missing, the failure is recorded and the parser is
// handed a text of no characters.
mapbuild::Description Level() {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/" + levelPath, std::ios::binary);
    EXPECT_TRUE(in) << levelPath;
    return mapbuild::ParseDescription(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Returns the value of the first pair whose key matches exactly, case included. A missing key and
// a key with an empty value look the same to the caller.
std::string KeyOf(const mapbuild::Entity &e, const std::string &key) {
    for (const auto &[k, v] : e.keys)
        if (k == key)
            return v;
    return "";
}

// rfind with start position 0 can match at the beginning only, so each call is a prefix test.
bool IsItemClass(const std::string &name) {
    return name.rfind("weapon_", 0) == 0 || name.rfind("ammo_", 0) == 0 || name.rfind("item_", 0) == 0;
}

} // namespace

TEST(SpawnClassLevel, PlacesEveryClassOfTheSpawnTableAndNoUnknownOne) {
    const mapbuild::Description level = Level();
    std::set<std::string> placed;
    for (const mapbuild::Entity &e : level.entities)
        placed.insert(KeyOf(e, "classname"));
    std::set<std::string> table;
    // The table has no stored length; a row with a null name ends it.
    for (const spawnRow_t *row = spawnTable; row->name; row++) {
        table.insert(row->name);
        EXPECT_TRUE(placed.count(row->name)) << row->name << " has no place in " << levelPath;
    }
    for (const std::string &name : placed)
        EXPECT_TRUE(name == "worldspawn" || table.count(name) || IsItemClass(name))
            << levelPath << " places " << name << ", which neither the spawn table nor the items have";
}

TEST(SpawnClassLevel, EveryTargetItNamesExists) {
    const mapbuild::Description level = Level();
    std::set<std::string> names;
    // Entities without a targetname add the empty string to the set. That hides nothing, because
    // the loop below skips empty targets before it looks them up.
    for (const mapbuild::Entity &e : level.entities)
        names.insert(KeyOf(e, "targetname"));
    for (const mapbuild::Entity &e : level.entities) {
        const std::string target = KeyOf(e, "target");
        if (!target.empty()) {
            EXPECT_TRUE(names.count(target)) << KeyOf(e, "classname") << " targets " << target << ", which is not there";
        }
    }
}

TEST_F(GameTest, DeveloperModeReportsEachSpawnedClassByTheMapsName) {
    const std::string entities = World() +
                                 "{ \"classname\" \"info_notnull\" }\n"
                                 "{ \"classname\" \"no_such_class\" }\n"
                                 "{ \"classname\" \"NPC_Bex\" \"targetname\" \"bex\" }\n";
    StartLevel(entities);
    EXPECT_EQ(host.AllPrints().find("G_SpawnFromVars"), std::string::npos) << "quiet outside developer mode";

    host.SetCvar("developer", "1");
    // Drops the output of the quiet start, so the searches below see only what the second start of
    // the same entities printed.
    host.prints.clear();
    StartLevel(entities);
    const std::string prints = host.AllPrints();
    EXPECT_NE(prints.find("G_SpawnFromVars: spawned info_notnull\n"), std::string::npos) << prints;
    EXPECT_NE(prints.find("G_SpawnFromVars: no spawn function for no_such_class\n"), std::string::npos) << prints;
    // The crew classes take the crew's class name when they spawn; the report keeps the map's.
    EXPECT_NE(prints.find("G_SpawnFromVars: spawned NPC_Bex\n"), std::string::npos) << prints;
    EXPECT_EQ(prints.find("spawned NPC_helmoran"), std::string::npos) << prints;
}
