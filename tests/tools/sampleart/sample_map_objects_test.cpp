// The map objects' models, held against the spawn-class level and the classes that place them:
// every model the level names and every look the classes register by name (emptied stations,
// damaged and destroyed objects, the turret's and the laser arm's parts, the pad, the barrels) is
// made, reads as the renderer reads it and wears a made picture; an emptied or broken look is
// lower than the whole one, so a view tells them apart.
#include "renderer/assets/md3.h"
#include "tools/sampleart/sampleart.h"
#include "tests/tools/sampleart/sample_source.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

class SampleMapObjects : public SampleFiles {
protected:
    void SetUp() override {
        std::string error;
        Keep(SampleArt_MapObjects(&error), error);
        Keep(SampleArt_Models(&error), error);   // the level's plain model is an item's
    }
    float Top(const std::string &path) {
        const md3Model_t m = Model(path);
        return m.frames.empty() ? 0 : m.frames[0].maxs[2];
    }
};

} // namespace

TEST_F(SampleMapObjects, EveryModelTheClassLevelNamesIsMade) {
    const std::string desc = SampleSource("maps/kvclasses.mapdesc");
    const std::regex model("\"model\"\\s+\"(models/[^\"]+\\.md3)\"");
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(desc.begin(), desc.end(), model); it != std::sregex_iterator(); ++it)
        named.insert((*it)[1]);
    ASSERT_FALSE(named.empty());
    for (const std::string &path : named)
        Model(path);
}

TEST_F(SampleMapObjects, TheLooksTheClassesRegisterAreMadeAndShowWhatTheyAre) {
    struct Case {
        const char *whole, *look;
        const char *why;
    } cases[] = {
        { "models/mapobjects/ombrix/plugin2.md3", "models/mapobjects/ombrix/plugin2_in.md3", "an emptied health plugin" },
        { "models/mapobjects/ombrix/plugin.md3", "models/mapobjects/ombrix/plugin_in.md3", "an emptied energy plugin" },
        { "models/mapobjects/velquor/plugin2.md3", "models/mapobjects/velquor/plugin2_in.md3", "the velquor's" },
        { "models/mapobjects/velquor/plugin.md3", "models/mapobjects/velquor/plugin_in.md3", "the velquor's" },
        { "models/mapobjects/velquor/plugin2_floor.md3", "models/mapobjects/velquor/plugin2_floor_in.md3", "on the floor" },
        { "models/mapobjects/velquor/plugin_floor.md3", "models/mapobjects/velquor/plugin_floor_in.md3", "on the floor" },
        { "models/mapobjects/velquor/alien_ammo2.md3", "models/mapobjects/velquor/alien_ammo2_b.md3", "a crystal taken" },
        { "models/mapobjects/ombrix/alien_ammo2.md3", "models/mapobjects/ombrix/alien_ammo2_b.md3", "a crystal taken" },
        { "models/mapobjects/kralvan/alien_ammo2.md3", "models/mapobjects/kralvan/alien_ammo2_b.md3", "a crystal taken" },
        { "models/mapobjects/dn/alien_ammo2.md3", "models/mapobjects/dn/alien_ammo2_b.md3", "a crystal taken" },
        { "models/mapobjects/forge/power_up.md3", "models/mapobjects/forge/power_up_bossoff.md3", "the boss's off" },
        { "models/mapobjects/forge/panels.md3", "models/mapobjects/forge/panels3.md3", "a panel used" },
        { "models/mapobjects/forge/d_grid.md3", "models/mapobjects/forge/d_grid2.md3", "a grid down" },
        { "models/mapobjects/ombrix/disnode.md3", "models/mapobjects/ombrix/disnode_d1.md3", "a node damaged" },
        { "models/mapobjects/ombrix/disnode_d1.md3", "models/mapobjects/ombrix/disnode_c1.md3", "and destroyed" },
        { "models/mapobjects/forge/reaver_container.md3", "models/mapobjects/forge/reaver_container_d1.md3", "damaged" },
        { "models/mapobjects/forge/reaver_container_d1.md3", "models/mapobjects/forge/reaver_container_c1.md3", "broken" },
        { "models/mapobjects/kvsample/crate.md3", "models/mapobjects/kvsample/crate_d1.md3", "a breakable damaged" },
        { "models/mapobjects/kvsample/crate_d1.md3", "models/mapobjects/kvsample/crate_c1.md3", "and destroyed" },
        { "models/mapobjects/velquor/door.md3", "models/mapobjects/velquor/door2.md3", "a dissolving door" },
    };
    for (const Case &c : cases)
        EXPECT_LT(Top(c.look), Top(c.whole)) << c.look << ": " << c.why;
    // Registered by name alone, with no look to compare: made and readable.
    for (const char *path : { "models/mapobjects/dn/gunturret_base.md3", "models/mapobjects/dn/gunturret_arm.md3",
                              "models/mapobjects/dn/gunturret_head.md3", "models/mapobjects/dn/laser_base.md3",
                              "models/mapobjects/dn/laser_arm.md3", "models/mapobjects/dn/laser_head.md3",
                              "models/mapobjects/cargo/barrel0.md3", "models/mapobjects/cargo/barrel1.md3",
                              "models/mapobjects/cargo/barrel2.md3", "models/objects/dmspot.md3",
                              "models/mapobjects/velquor/mine.md3", "models/players/skull/flyingskull.md3" })
        Model(path);
}
