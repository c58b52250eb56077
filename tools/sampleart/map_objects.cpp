// The models of the map objects the game's classes put in a level: supply and crystal stations with
// their emptied and damaged looks, the turret and the laser arm in their three parts, the cargo
// barrels, the teleporter pad, the velquor door and mine, the flying skulls, a dish for the food
// replicator and a crate for a breakable model. Each family wears one flat colour of its own; a
// station's emptied look is a lower block than its full one, a damaged look is leaning and a
// destroyed look is flat, so a view shows which one is drawn.
#include "tools/sampleart/model_shapes.h"

namespace {

struct objectFamily_t {
    const char *picture;
    rgba_t colour;
};

const objectFamily_t ombrixStation = { "models/mapobjects/kvsample/ombrix_station.tga", { 60, 210, 110, 255 } };
const objectFamily_t velquorStation = { "models/mapobjects/kvsample/velquor_station.tga", { 190, 140, 255, 255 } };
const objectFamily_t kralvanStation = { "models/mapobjects/kvsample/kralvan_station.tga", { 230, 70, 60, 255 } };
const objectFamily_t forgeObject = { "models/mapobjects/kvsample/forge_object.tga", { 250, 130, 30, 255 } };
const objectFamily_t dnObject = { "models/mapobjects/kvsample/dn_object.tga", { 250, 220, 70, 255 } };
const objectFamily_t cargo = { "models/mapobjects/kvsample/cargo.tga", { 150, 110, 70, 255 } };
const objectFamily_t pad = { "models/mapobjects/kvsample/pad.tga", { 80, 160, 250, 255 } };
const objectFamily_t creature = { "models/mapobjects/kvsample/creature.tga", { 230, 230, 200, 255 } };

// A standing block of a family: a station, a panel or a crate, up from the floor (24 below the
// origin of a station placed at a standing height).
sampleModel_t Block(const char *path, const objectFamily_t &f, float half, float z0, float z1) {
    return { path, f.picture, f.colour, { { { -half, -half, z0 }, { half, half, z1 } } }, {}, {} };
}

// A post of the family: a prism standing from z0 to z1.
sampleModel_t Post(const char *path, const objectFamily_t &f, float radius, int sides, float z0, float z1,
                   std::vector<tagPlace_t> tags = {}) {
    return { path, f.picture, f.colour, {}, { { radius, sides, z0, z1 } }, tags };
}

const std::vector<sampleModel_t> &MapObjectModels() {
    static const std::vector<sampleModel_t> models = {
        // The ombrix and velquor plugins (health and energy) on the wall, on the floor, and emptied.
        Block("models/mapobjects/ombrix/plugin.md3", ombrixStation, 10, -24, 24),
        Block("models/mapobjects/ombrix/plugin_in.md3", ombrixStation, 10, -24, 0),
        Block("models/mapobjects/ombrix/plugin2.md3", ombrixStation, 12, -24, 24),
        Block("models/mapobjects/ombrix/plugin2_in.md3", ombrixStation, 12, -24, 0),
        Block("models/mapobjects/velquor/plugin.md3", velquorStation, 10, -24, 24),
        Block("models/mapobjects/velquor/plugin_in.md3", velquorStation, 10, -24, 0),
        Block("models/mapobjects/velquor/plugin2.md3", velquorStation, 12, -24, 24),
        Block("models/mapobjects/velquor/plugin2_in.md3", velquorStation, 12, -24, 0),
        Block("models/mapobjects/velquor/plugin_floor.md3", velquorStation, 12, -8, 16),
        Block("models/mapobjects/velquor/plugin_floor_in.md3", velquorStation, 12, -8, 0),
        Block("models/mapobjects/velquor/plugin2_floor.md3", velquorStation, 14, -8, 16),
        Block("models/mapobjects/velquor/plugin2_floor_in.md3", velquorStation, 14, -8, 0),
        // The ombrix distribution node, whole, damaged and destroyed.
        Post("models/mapobjects/ombrix/disnode.md3", ombrixStation, 10, 6, -24, 32),
        Post("models/mapobjects/ombrix/disnode_d1.md3", ombrixStation, 10, 6, -24, 12),
        Post("models/mapobjects/ombrix/disnode_c1.md3", ombrixStation, 10, 6, -24, -20),
        // The kralvan wall stations, which the forge, dreadnought and ardano stations share.
        Block("models/mapobjects/kralvan/health_station.md3", kralvanStation, 12, -24, 24),
        Block("models/mapobjects/kralvan/ammo_station.md3", kralvanStation, 10, -24, 24),
        // The crystal stations, full and emptied.
        Post("models/mapobjects/velquor/alien_ammo2.md3", velquorStation, 8, 6, -24, 16),
        Post("models/mapobjects/velquor/alien_ammo2_b.md3", velquorStation, 8, 6, -24, -8),
        Post("models/mapobjects/ombrix/alien_ammo2.md3", ombrixStation, 8, 6, -24, 16),
        Post("models/mapobjects/ombrix/alien_ammo2_b.md3", ombrixStation, 8, 6, -24, -8),
        Post("models/mapobjects/kralvan/alien_ammo2.md3", kralvanStation, 8, 6, -24, 16),
        Post("models/mapobjects/kralvan/alien_ammo2_b.md3", kralvanStation, 8, 6, -24, -8),
        Post("models/mapobjects/dn/alien_ammo2.md3", dnObject, 8, 6, -24, 16),
        Post("models/mapobjects/dn/alien_ammo2_b.md3", dnObject, 8, 6, -24, -8),
        // The forge's energy stations, panels, defence grid and reaver container.
        Block("models/mapobjects/forge/power_up.md3", forgeObject, 12, -24, 24),
        Block("models/mapobjects/forge/power_up_bossoff.md3", forgeObject, 12, -24, 0),
        Block("models/mapobjects/forge/panels.md3", forgeObject, 14, -24, 16),
        Block("models/mapobjects/forge/panels3.md3", forgeObject, 14, -24, 4),
        Block("models/mapobjects/forge/d_grid.md3", forgeObject, 16, -24, 40),
        Block("models/mapobjects/forge/d_grid2.md3", forgeObject, 16, -24, 8),
        Block("models/mapobjects/forge/reaver_container.md3", forgeObject, 14, -24, 32),
        Block("models/mapobjects/forge/reaver_container_d1.md3", forgeObject, 14, -24, 16),
        Block("models/mapobjects/forge/reaver_container_c1.md3", forgeObject, 14, -24, -16),
        // The velquor control switch and the plasma filter.
        Block("models/mapobjects/velquor/control_switch.md3", velquorStation, 8, -24, 16),
        Post("models/mapobjects/dn/plasma_filter.md3", dnObject, 10, 8, -24, 24),
        // The gun turret and the laser arm: a base on the floor, an arm, a head on the arm.
        Post("models/mapobjects/dn/gunturret_base.md3", dnObject, 12, 8, -16, 0),
        Post("models/mapobjects/dn/gunturret_arm.md3", dnObject, 4, 6, 0, 12),
        Block("models/mapobjects/dn/gunturret_head.md3", dnObject, 6, -4, 4),
        Post("models/mapobjects/dn/laser_base.md3", dnObject, 10, 8, -8, 0),
        Post("models/mapobjects/dn/laser_arm.md3", dnObject, 3, 6, -24, 0),
        Block("models/mapobjects/dn/laser_head.md3", dnObject, 5, -4, 4),
        // The cargo barrels: the union barrel in its three looks.
        Post("models/mapobjects/cargo/barrel0.md3", cargo, 14, 10, -24, 16),
        Post("models/mapobjects/cargo/barrel1.md3", cargo, 14, 12, -24, 18),
        Post("models/mapobjects/cargo/barrel2.md3", cargo, 14, 8, -24, 20),
        // A crate for breakable models, whole, damaged and destroyed; a dish for the replicator.
        Block("models/mapobjects/kvsample/crate.md3", cargo, 14, -16, 12),
        Block("models/mapobjects/kvsample/crate_d1.md3", cargo, 14, -16, 0),
        Block("models/mapobjects/kvsample/crate_c1.md3", cargo, 14, -16, -12),
        Post("models/mapobjects/kvsample/dish.md3", cargo, 6, 10, -2, 2),
        // The teleporter pad, the velquor door's dissolving looks and the velquor mine.
        Post("models/objects/dmspot.md3", pad, 24, 12, -2, 2),
        Block("models/mapobjects/velquor/door.md3", velquorStation, 16, 0, 96),
        Block("models/mapobjects/velquor/door2.md3", velquorStation, 16, 0, 48),
        Post("models/mapobjects/velquor/mine.md3", velquorStation, 6, 6, -6, 6),
        // The flying skulls of the fliers.
        Block("models/players/skull/flyingskull.md3", creature, 5, -5, 5),
    };
    return models;
}

} // namespace

std::vector<sampleFile_t> SampleArt_MapObjects(std::string *error) {
    return SampleArt_WriteModels(MapObjectModels(), error);
}
