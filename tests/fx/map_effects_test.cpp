// The flat's effect entities: what each effect leaves in the scene at both ends of the random
// range, with the frame time at 0, and outside its fade distance.
#include "fx/fx_effects.h"
#include "tests/fx/effect_scene.h"

namespace {
// The viewer is at the origin looking along +x. These points stand for a place in plain view, one
// beyond the fade distance and one too close to the eye to be drawn.
const vec3_t near100 = { 100, 0, 0 }, outOfSight = { 2000, 0, 0 }, atEye = { 10, 0, 0 }, up = { 0, 0, 1 };
const vec3_t target = { 100, 0, 100 }, flat = { 0, 0, 0 };
const float orange[4] = { 1, 0.5f, 0, 1 }, blue[4] = { 0, 0, 1, 0.5f };

gentity boltEntity;
centity_t bolt;

// Builds a fresh bolt for each row, running from near100 to a point 100 units above it. In the
// rows below, 0x2 leaves a spawner instead of a bolt, 0x4 adds spark trails, and 0x40 swaps the
// electric shader for the white laser one.
void Bolt(int spawnflags) {
    // Both objects are cleared first, so that no flag or state from an earlier row reaches this
    // one.
    boltEntity = gentity{};
    boltEntity.spawnflags = spawnflags;
    boltEntity.radius = 2;
    bolt = centity_t{};
    // The entity and the centity live at namespace scope, so this pointer stays good after Bolt
    // returns and while later frames run.
    bolt.gent = &boltEntity;
    VectorCopy(near100, bolt.lerpOrigin);
    VectorCopy(target, bolt.currentState.origin2);
    FX_ElectricBolt(&bolt);
}

using Range = std::pair<int, int>;
// A count range with equal ends asks for an exact number; { 1, 2 } leaves room for chance.
const Range one = { 1, 1 };
}   // namespace

TEST_F(EffectsTest, MapEffectRows) {
    // Each row names the call, the end of the random range, the frame time, then the primitives
    // and shaders expected. Where a count depends on chance, a low and a high row pin it down: the
    // electrical fire draws 4 + 0 x 8 = 4 lines at one end and 4 + 1 x 8 = 12 at the other. Rows
    // with a frame time of 0 expect no primitives, as creation is refused while the clock stands
    // still.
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

namespace {
centity_t streamer;

// Rebuilds the shared entity from zero, with its start at near100 and its far point 100 units
// above. The rows call it just before the effect, so nothing an effect wrote to the entity carries
// over.
void Streamer() {
    streamer = centity_t{};
    VectorCopy(near100, streamer.lerpOrigin);
    VectorCopy(target, streamer.currentState.origin2);
}

// A floor 370 units below the drips.
void FloorBelow(traceResult_t *tr, const float *start, const float *end, const float *, const float *, int) {
    // Fraction 1 with the full end point is the answer for a clear path, and it stands unless the
    // floor test below replaces it. No field other than fraction, endpos and the plane normal is
    // written, so the rest keep what the caller put there.
    tr->fraction = 1;
    VectorCopy(end, tr->endpos);
    // The floor is measured from the start of each trace, not fixed in the world. A hit therefore
    // needs a single trace that goes down by more than 370 units; a fall traced in short steps
    // would never meet it.
    const float floor = start[2] - 370;
    if (end[2] < floor && start[2] >= floor) {
        // From z = 0 to z = -1000 this gives 370 / 1000 = 0.37, and the loop below puts the end
        // point at z = -370. The divisor cannot be 0, because the end lies below the floor and the
        // start above it.
        tr->fraction = (start[2] - floor) / (start[2] - end[2]);
        for (int k = 0; k < 3; k++)
            tr->endpos[k] = start[k] + tr->fraction * (end[k] - start[k]);
        VectorSet(tr->plane.normal, 0, 0, 1);
    }
}
}   // namespace

TEST_F(EffectsTest, SteeredMapEffectRows) {
    gameImports.TraceMove = nullptr;   // no server: the client's trace answers
    const float water[4] = { 0.4f, 0.7f, 0.8f, 1 };
    // The calls run later than the table is built, so cg.time + 500 is counted from the clock as
    // it stands when the row is run. In the streamer rows the comma makes sure the entity is
    // rebuilt before the effect reads it. The drip given no shader name is still expected to use
    // the drop shader.
    const std::vector<EffectRow> rows = {
        { "drip with nothing below", [&] { FX_DripFall(near100, water, cg.time + 500, "gfx/misc/drop", 2); },
          RANDOM_LOW, 50, { { "sprite", { 2, 2 } } }, { "gfx/misc/drop" }, 0, 0, {}, false, nullptr },
        { "drip past its fall time", [&] { FX_DripFall(near100, water, cg.time, nullptr, 2); }, RANDOM_HIGH, 50,
          { { "sprite", { 2, 2 } } }, { "gfx/misc/drop" }, 0, 0, {}, false, nullptr },
        // the colour by the first draw's lowest bit
        { "teleporter swirl", [] { Streamer(), FX_TeleporterSwirl(&streamer); }, RANDOM_LOW, 50,
          { { "particle", one } }, { "gfx/misc/purpleparticle" }, 0, 0, {}, false, nullptr },
        { "teleporter swirl, other colour", [] { Streamer(), FX_TeleporterSwirl(&streamer); }, RANDOM_HIGH, 50,
          { { "particle", one } }, { "gfx/misc/ltblueparticle" }, 0, 0, {}, false, nullptr },
        { "rising stream", [] { Streamer(), FX_StreamParticles(&streamer); }, RANDOM_LOW, 50,
          { { "particle", one } }, {}, 0, 0, {}, false, nullptr },
        { "beam stream", [] { Streamer(), FX_BeamStream(&streamer); }, RANDOM_HIGH, 50, { { "sprite", { 6, 6 } } },
          {}, 0, 0, {}, false, nullptr },
        { "beam stream paused", [] { Streamer(), FX_BeamStream(&streamer); }, RANDOM_HIGH, 0, {}, {}, 0, 0, {},
          false, nullptr },
        { "explosion trail", [] { Streamer(), FX_ExplosionTrailPuff(&streamer); }, RANDOM_LOW, 50,
          { { "particle", one } }, { "gfx/misc/ltblueparticle" }, 0, 0, {}, false, nullptr },
    };
    for (const EffectRow &row : rows)
        CheckRow(host, row, &EffectsTest::SeedFor);
}

TEST_F(EffectsTest, DripLandsOnTheFloorAndSplashesOnce) {
    gameImports.TraceMove = nullptr;
    host.trace = FloorBelow;
    LookFrom(100, 0, -300);   // near the splash, so it is not faded out
    const float water[4] = { 0.4f, 0.7f, 0.8f, 1 };
    const vec3_t drop = { 100, 0, 0 };
    // The fall time is the current time, so the drop lets go at once and the time to the splash
    // can be counted from here.
    FX_DripFall(drop, water, cg.time, "gfx/misc/drop", 2);
    const int splash = host.HandleOf("gfx/misc/drop");
    int sounds = 0, firstSoundAt = -1;
    const int start = cg.time;
    // 60 frames of 50 ms cover 3000 ms, about twice the fall, so a second splash would have time
    // to show up in the count.
    for (int f = 0; f < 60; f++) {
        Frame(50);
        // The recorded calls cover one frame at a time, so they have to be counted inside the
        // loop.
        for (const fakeCgameCall &c : host.calls)
            if (c.call == CG_S_PLAY_SOUND) {
                sounds++;
                if (firstSoundAt < 0)
                    firstSoundAt = cg.time - start;
            }
    }
    EXPECT_EQ(sounds, 1);
    // The drop falls 370 units at 370 units per second squared, which takes 1.414 s. Frames come
    // every 50 ms, so the sound is first seen at 1400 or 1450; the margin of 60 admits both but
    // not 1500.
    EXPECT_NEAR(firstSoundAt, 1414, 60);   // sqrt(2 x 370 / 370) seconds
    EXPECT_NE(splash, 0);
    // Takes the floor away again, so that it does not answer traces made after this test.
    host.trace = nullptr;
}

TEST_F(EffectsTest, ExplosionTrailThatHitsNothingDiesQuietly) {
    gameImports.TraceMove = nullptr;
    Streamer();
    FX_ExplosionTrailPuff(&streamer);
    // Done after the puff is made, so that entities counted at the end can come just from the
    // frames that follow.
    CG_InitLocalEntities();
    // 130 x 50 = 6500 ms has to outlast the puff, or the check for an empty table would fail.
    for (int f = 0; f < 130; f++)
        Frame(50);
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(CG_ActiveLocalEntityCount(), 0);   // no fireballs
    EXPECT_EQ(camera.shakeIntensity, 0);
}
