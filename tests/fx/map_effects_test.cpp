// The flat's effect entities: what each effect leaves in the scene at both ends of the random
// range, with the frame time at 0, and outside its fade distance.
#include "fx/fx_effects.h"
#include "tests/fx/effect_scene.h"

namespace {
const vec3_t near100 = { 100, 0, 0 }, outOfSight = { 2000, 0, 0 }, atEye = { 10, 0, 0 }, up = { 0, 0, 1 };
const vec3_t target = { 100, 0, 100 }, flat = { 0, 0, 0 };
const float orange[4] = { 1, 0.5f, 0, 1 }, blue[4] = { 0, 0, 1, 0.5f };

gentity boltEntity;
centity_t bolt;

void Bolt(int spawnflags) {
    boltEntity = gentity{};
    boltEntity.spawnflags = spawnflags;
    boltEntity.radius = 2;
    bolt = centity_t{};
    bolt.gent = &boltEntity;
    VectorCopy(near100, bolt.lerpOrigin);
    VectorCopy(target, bolt.currentState.origin2);
    FX_ElectricBolt(&bolt);
}

using Range = std::pair<int, int>;
const Range one = { 1, 1 };
}   // namespace

TEST_F(EffectsTest, MapEffectRows) {
    const std::vector<EffectRow> rows = {
        { "steam once", [] { FX_SteamJet(near100, target, flat, 0, 10); }, RANDOM_LOW, 50, { { "sprite", one } },
          { "gfx/misc/steam" }, 0, 0, {}, false, nullptr },
        { "steam going on", [] { FX_SteamJet(near100, target, flat, 2, 10); }, RANDOM_HIGH, 50,
          { { "spawner", one } }, {}, 0, 0, {}, false, nullptr },
        { "steam out of sight", [] { FX_SteamJet(outOfSight, target, flat, 0, 10); }, RANDOM_HIGH, 50, {}, {}, 0, 0, {},
          false, nullptr },
        { "cooking steam", [] { FX_CookingSteam(near100, 4); }, RANDOM_LOW, 50, { { "sprite", one } },
          { "gfx/misc/steam" }, 0, 0, {}, false, nullptr },
        { "plain bolt", [] { Bolt(0); }, RANDOM_LOW, 50, { { "bolt", { 1, 2 } } }, { "gfx/effects/electrica" }, 0,
          0, {}, false, nullptr },
        { "bolt going on", [] { Bolt(0x2); }, RANDOM_HIGH, 50, { { "spawner", one } }, {}, 0, 0, {}, false, nullptr },
        { "white laser bolt with sparks", [] { Bolt(0x40 | 0x4); }, RANDOM_HIGH, 50,
          { { "bolt", { 1, 2 } }, { "trail", { 6, 6 } } }, { "gfx/effects/whitelaser", "gfx/misc/drop" }, 0, 0, {},
          false, nullptr },
        { "bolt paused", [] { Bolt(0x4); }, RANDOM_HIGH, 0, {}, {}, 0, 0, {}, false, nullptr },
        { "plasma jet", [] { FX_PlasmaJet(near100, target, orange, blue); }, RANDOM_LOW, 50,
          { { "quad", one }, { "cylinder", { 3, 3 } } }, { "gfx/effects/prifle_hit", "gfx/misc/plasma" }, 0, 0, {},
          false, nullptr },
        { "plasma jet at the eye", [] { FX_PlasmaJet(atEye, target, orange, blue); }, RANDOM_LOW, 50, {}, {}, 0, 0,
          {}, false, nullptr },
        // 4 + random x 8 spark lines by the first draw
        { "electrical fire, low", [] { FX_ElecFireSparks(near100, flat); }, RANDOM_LOW, 50,
          { { "line", { 4, 4 } }, { "trail", one }, { "sprite", { 3, 3 } } }, { "gfx/misc/spark", "gfx/misc/steam" },
          0, 0, {}, false, nullptr },
        { "electrical fire, high", [] { FX_ElecFireSparks(near100, flat); }, RANDOM_HIGH, 50,
          { { "line", { 12, 12 } }, { "trail", one }, { "sprite", { 3, 3 } } },
          { "gfx/misc/spark", "gfx/misc/steam" }, 0, 0, {}, false, nullptr },
        { "electrical blast", [] { FX_ElectricalBlast(near100, up, 40); }, RANDOM_LOW, 50,
          { { "spawner", { 2, 2 } }, { "trail", { 46, 53 } }, { "sprite", { 12, 12 } } },
          { "gfx/misc/spark2", "gfx/misc/steam" }, 1, 0, {}, false, nullptr },
        { "electrical blast paused", [] { FX_ElectricalBlast(near100, up, 40); }, RANDOM_HIGH, 0, {}, {}, 1, 0, {},
          false, nullptr },
        { "laser with impact", [] { FX_LaserBeam(near100, target, up, orange, 1); }, RANDOM_LOW, 50,
          { { "sprite", { 3, 3 } }, { "line", { 2, 2 } } },
          { "gfx/misc/drop", "gfx/misc/steam", "gfx/effects/whitelaser" }, 0, 0, {}, false, nullptr },
        { "laser on a wall", [] { FX_LaserBeam(near100, target, up, orange, 0); }, RANDOM_HIGH, 50,
          { { "sprite", { 2, 2 } }, { "line", { 8, 11 } }, { "quad", { 4, 4 } } },
          { "gfx/misc/drop", "gfx/misc/smoke", "gfx/misc/spark", "gfx/misc/steam", "gfx/effects/whitelaser" }, 0, 0,
          {}, false, nullptr },
        { "laser too outOfSight", [] { FX_LaserBeam(outOfSight, target, up, orange, 0); }, RANDOM_HIGH, 50, {}, {}, 0, 0, {},
          false, nullptr },
    };
    for (const EffectRow &row : rows)
        CheckRow(host, row, &EffectsTest::SeedFor);
}
