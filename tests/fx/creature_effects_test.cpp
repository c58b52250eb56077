// The alien species' and devices' effects: what each leaves in the scene at both ends of the
// random range and with the frame time at 0, and the limits some of them keep.
#include "fx/fx_effects.h"
#include "tests/fx/effect_scene.h"

namespace {
// Runs the creature and device effects against a fake host and checks what they leave behind.
// Entity fills one shared set of statics and hands out a pointer to it, the table rows wrap an
// effect call in a lambda, and CheckRow plays a row under its random mode and frame time. The
// later tests call the effects directly and read the scene, the effect slots or the entity's own
// fields to check limits over several events. An entity has to be rebuilt for a fresh start and
// kept when an effect should carry on from its last event.
const vec3_t here = { 100, 0, 0 }, there = { 100, 0, 100 }, up = { 0, 0, 1 };
const vec3_t touching = { 106, 0, 0 }, inReach = { 104, 0, 0 };

// Shared storage behind Entity's return value: a second call overwrites what the first pointer
// refers to, so one entity can be in use at a time. The sweep test also reads self.pos1 directly.
gentity self, enemy;
centity_t cent;

// Starts from zeroed structures, so nothing an effect stored in them reaches the next row. The
// array parameter is really a pointer, which is why nullptr can stand for "no enemy" and leaves
// self.enemy null.
centity_t *Entity(int spawnflags, const vec3_t enemyAt) {
    self = gentity{};
    enemy = gentity{};
    cent = centity_t{};
    self.spawnflags = spawnflags;
    self.radius = 3;
    self.speed = 10;
    self.random = 0.5f;
    VectorSet(self.startRGBA, 1, 0.5f, 0.2f);
    self.startRGBA[3] = 1;
    // The beam's moving end starts at the entity's own position; FX_Team2EnergyBeam then shifts
    // it, which the sweep test measures.
    VectorCopy(here, self.pos1);
    if (enemyAt) {
        VectorCopy(enemyAt, enemy.currentOrigin);
        self.enemy = &enemy;
    }
    cent.gent = &self;
    VectorCopy(here, cent.lerpOrigin);
    VectorCopy(there, cent.currentState.origin2);
    return &cent;
}

using Range = std::pair<int, int>;
// The pairs give the lowest and highest count accepted for a kind of primitive; equal ends, as
// here, ask for an exact number.
const Range one = { 1, 1 };
}   // namespace

// The lambdas delay Entity until the row runs; built along with the table, the rows would all
// share the last entity. After the lambda come the random mode and the frame time. In contact, the
// spark count is 12 less the distance: 6 units give 6, 4 units give 8. With a frame time of 0 the
// same contact expects no primitives but still the taser sound.
TEST_F(EffectsTest, CreatureEffectRows) {
    const std::vector<EffectRow> rows = {
        { "energy beam", [] { FX_Team2EnergyBeam(Entity(0, nullptr)); }, RANDOM_LOW, 50,
          { { "line", { 2, 2 } }, { "tri", one }, { "sprite", one } },
          { "gfx/effects/whitelaser", "white2", "gfx/misc/drop" }, 0, 0, {}, false, nullptr },
        { "shimmer", [] { FX_ShimmerThing(here, there, 0, 4); }, RANDOM_HIGH, 50, { { "line", { 2, 2 } } }, {}, 0, 0,
          {}, false, nullptr },
        { "shimmer spawner", [] { FX_ShimmerSpawner(here, there, 1, 1000, 4); }, RANDOM_LOW, 50,
          { { "spawner", one } }, {}, 0, 0, {}, false, nullptr },
        { "bolt with no enemy", [] { FX_Team2Bolt(Entity(0, nullptr)); }, RANDOM_LOW, 50, {}, {}, 0, 0, {}, false,
          nullptr },
        { "bolt at a distance", [] { FX_Team2Bolt(Entity(0, there)); }, RANDOM_LOW, 50, { { "bolt", { 1, 2 } } },
          { "gfx/effects/yellow_electric" }, 0, 0, {}, false, nullptr },
        // 6 units apart: a glow, 12 - 6 sparks, no taser sound
        { "bolt in contact", [] { FX_Team2Bolt(Entity(0, touching)); }, RANDOM_HIGH, 50,
          { { "bolt", { 1, 2 } }, { "sprite", one }, { "trail", { 6, 6 } } },
          { "gfx/effects/yellow_electric", "gfx/misc/yellowparticle" }, 0, 0, {}, false, nullptr },
        { "bolt within the taser's reach", [] { FX_Team2Bolt(Entity(0, inReach)); }, RANDOM_LOW, 50,
          { { "bolt", { 1, 2 } }, { "sprite", one }, { "trail", { 8, 8 } } },
          { "gfx/effects/yellow_electric", "gfx/misc/yellowparticle" }, 0, 0,
          { "sound/enemies/ombrix/ombrixtaser.wav" }, false, nullptr },
        { "bolt in contact, paused", [] { FX_Team2Bolt(Entity(0, inReach)); }, RANDOM_LOW, 0, {}, {}, 0, 0,
          { "sound/enemies/ombrix/ombrixtaser.wav" }, false, nullptr },
        { "forge bolt", [] { FX_Team12Bolt(Entity(0x4, nullptr)); }, RANDOM_LOW, 50,
          { { "bolt", { 1, 2 } }, { "trail", { 6, 6 } } },
          { "gfx/effects/electric_or", "gfx/misc/dkorangeparticle" }, 0, 0, {}, false, nullptr },
        { "forge bolt going on", [] { FX_Team12Bolt(Entity(0x2, nullptr)); }, RANDOM_HIGH, 50,
          { { "spawner", one } }, {}, 0, 0, {}, false, nullptr },
        { "forge bolt with an orb", [] { FX_Team12Bolt(Entity(0x8, nullptr)); }, RANDOM_HIGH, 50,
          { { "bolt", { 1, 2 } }, { "particle", one } }, { "gfx/effects/electric_or", "gfx/misc/ltblueparticle" },
          0, 0, {}, false, nullptr },
        { "teleporter, near", [] { FX_Team9Teleporter(here, 0, 100); }, RANDOM_LOW, 50,
          { { "cylinder", one }, { "line", one }, { "sprite", { 2, 2 } } }, {}, 0, 0, {}, false, nullptr },
        { "teleporter, far", [] { FX_Team9Teleporter(here, 0, 300); }, RANDOM_LOW, 50, { { "cylinder", one } },
          { "gfx/misc/psychic" }, 0, 0, {}, false, nullptr },
        { "teleporter, flagged", [] { FX_Team9Teleporter(here, 1, 100); }, RANDOM_HIGH, 50, { { "cylinder", one } },
          { "gfx/misc/psychic" }, 0, 0, {}, false, nullptr },
        { "mushroom spores", [] { FX_Team9Mushroom(here, 5); }, RANDOM_LOW, 50, { { "particle", { 5, 5 } } }, {}, 0,
          0, {}, false, nullptr },
        { "beam glow", [] { FX_Team11BeamGlow(here, up, 4); }, RANDOM_HIGH, 50, { { "quad", one } },
          { "gfx/misc/bigboom" }, 0, 0, {}, false, nullptr },
        { "magic smoke", [] { FX_MagicSmoke(here); }, RANDOM_LOW, 50, { { "sprite", { 48, 48 } } },
          { "gfx/misc/steam" }, 0, 0, {}, false, nullptr },
        { "fountain", [] { FX_FountainSpurt(here); }, RANDOM_HIGH, 50,
          { { "curve", { 8, 8 } }, { "sprite", { 24, 24 } }, { "quad", { 4, 4 } } },
          { "garden/fountain", "gfx/misc/steam", "garden/ripple", "gfx/misc/drop" }, 0, 0, {}, false, nullptr },
        { "orange arc", [] { FX_OrangeArc(here, there, 0); }, RANDOM_LOW, 50,
          { { "bolt", one }, { "line", { 10, 14 } }, { "trail", { 1, 2 } }, { "sprite", one } }, {}, 0, 0, {}, false,
          nullptr },
        { "scattered orange arc", [] { FX_OrangeArc(here, there, 1); }, RANDOM_HIGH, 50, { { "bolt", one } },
          { "gfx/effects/electric_or" }, 0, 0, {}, false, nullptr },
        { "turret shot", [] { FX_TurretShot(here, there, up); }, RANDOM_LOW, 50,
          { { "line", { 2, 2 } }, { "sprite", { 2, 2 } }, { "quad", one } },
          { "gfx/effects/whitelaser", "gfx/misc/ombrixeyeflare" }, 0, 0, {}, false, nullptr },
    };
    for (const EffectRow &row : rows)
        CheckRow(host, row, &EffectsTest::SeedFor);
}

// Both values of the last argument are tried because they draw different things: in the table 0
// gives a bolt, lines, trails and a sprite, 1 just a bolt.
TEST_F(EffectsTest, FrozenOrangeArcDrawsNothing) {
    SetCvar(fx_freeze, 1);
    FX_OrangeArc(here, there, 0);
    FX_OrangeArc(here, there, 1);
    EXPECT_EQ(Live(), 0);
}

// One entity serves all the events, since a rebuilt one would lose anything it remembers of the
// last orb. The events fall at 0, 50 and so on to 950 ms, so orbs at 0 and 500 make 2 and a third
// would be due at 1000, after the loop.
TEST_F(EffectsTest, ForgeOrbsAtMostEveryHalfSecond) {
    centity_t *e = Entity(0x8, nullptr);
    int orbs = 0;
    for (int f = 0; f < 20; f++) {   // an event every 50 ms for a second
        const effectScene_t before = ReadScene(host);
        FX_Team12Bolt(e);
        const effectScene_t after = ReadScene(host);
        const auto count = [](const effectScene_t &s) {
            const auto it = s.primitives.find("particle");
            return it == s.primitives.end() ? 0 : it->second;
        };
        // Adds 1 for a rise of any size. Both scenes are read around the call alone, so particles
        // that expire in Frame can't hide a new orb.
        orbs += count(after) > count(before);
        Frame(50);
    }
    EXPECT_EQ(orbs, 2);
}

TEST_F(EffectsTest, EnergyBeamSweepLeavesAFan) {
    centity_t *e = Entity(0, nullptr);
    vec3_t previous;
    for (int i = 0; i < 4; i++) {
        VectorCopy(self.pos1, previous);
        FX_Team2EnergyBeam(e);
        EXPECT_GT(Distance(previous, self.pos1), 0) << "the end moved on at event " << i;
    }
    int tris = 0;
    // An empty slot or another class adds 0. No Frame runs between the events, so no triangle has
    // had time to expire and the total is one per event.
    for (const fxSlot_t &slot : fxEffects)
        tris += slot.primitive && dynamic_cast<FXTri *>(slot.primitive);
    EXPECT_EQ(tris, 4);
}

TEST_F(EffectsTest, FountainLeavesItsCallersVectorAlone) {
    vec3_t at = { 10, 20, 30 };
    FX_FountainSpurt(at);
    EXPECT_VEC_NEAR(at, 10, 20, 30, 0);
}

TEST_F(EffectsTest, BeamGlowGrowsAtMostEightyUnitsASecond) {
    // The glow's rate is a random share of 20 either way, which the quad takes four times over.
    float widest = 0;
    // The reset leaves one glow to inspect per seed and keeps the slots from filling up; the fixed
    // seeds make a run repeatable with the same C library.
    for (unsigned seed = 1; seed <= 200; seed++) {
        FX_ResetEffects();
        srand(seed);
        FX_Team11BeamGlow(here, up, 4);
        for (const fxSlot_t &slot : fxEffects)
            if (const FXQuad *q = slot.primitive ? dynamic_cast<FXQuad *>(slot.primitive) : nullptr)
                widest = std::max(widest, std::fabs(q->scaleRate));
    }
    EXPECT_LE(widest, 80.0f);
    // Without this lower bound the test would pass with widest still 0, as when no quad is found
    // at all.
    EXPECT_GT(widest, 60.0f) << "the draws reach near the end of the range";
}
