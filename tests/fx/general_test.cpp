// The explosion and debris blocks: what each leaves in the scene at both ends of the random
// range and with the frame time at 0, the distance shake and fade, explosions' axes, chunks by
// kind and the motion routine.
#include "fx/fx_effects.h"
#include "tests/fx/effect_scene.h"

#include <algorithm>
#include <functional>

namespace {
// The explosion centre and the surface normal shared by the tests below; being a unit vector along
// z, the normal makes the expected axes and offsets easy to read off.
const vec3_t here = { 100, 0, 0 }, up = { 0, 0, 1 };

void SurfaceBlast(int smoke) { FX_SurfaceBlast(here, up, smoke, 20, 12); }
void Chunks(int kind, int count) { CG_Chunks(5, here, up, count, kind, 0, 300, 1); }
}   // namespace

TEST_F(EffectsTest, GeneralEffectRows) {
    // The columns after the frame time are primitives, shaders, models, pieces, sounds, shake and
    // print. An empty primitive map allows no primitive at all, while an empty shader list skips
    // that check. Only the first draw is fixed, so a count is exact only where that draw decides
    // it: a direct spark burst gives 9 or 13 lines, but spark chunks spend the first draw on the
    // sound and may give anything from 9 to 13.
    const std::vector<EffectRow> rows = {
        // 16 + random x 16 sparks (32 at the very top of the range), 4 smoke sprites, 4 fireballs
        { "surface blast, low", [] { SurfaceBlast(0); }, RANDOM_LOW, 50, { { "trail", { 16, 16 } }, { "sprite", { 4, 4 } } },
          { "gfx/misc/spark", "gfx/misc/smoke" }, 4, 0, {}, true, nullptr },
        { "surface blast, high, smoking", [] { SurfaceBlast(1); }, RANDOM_HIGH, 50,
          { { "trail", { 32, 32 } }, { "sprite", { 4, 4 } }, { "spawner", { 1, 1 } } }, { "gfx/misc/spark", "gfx/misc/smoke" }, 4, 0, {},
          true, nullptr },
        { "surface blast, paused", [] { SurfaceBlast(1); }, RANDOM_HIGH, 0, {}, {}, 4, 0, {}, true, nullptr },
        { "debris, low", [] { FX_DebrisExplosion(here, up); }, RANDOM_LOW, 50, { { "trail", { 8, 8 } }, { "sprite", { 3, 3 } } },
          { "gfx/misc/spark", "gfx/misc/smoke" }, 2, 0, {}, false, nullptr },
        { "debris, high", [] { FX_DebrisExplosion(here, up); }, RANDOM_HIGH, 50,
          { { "trail", { 16, 16 } }, { "sprite", { 3, 3 } } }, { "gfx/misc/spark", "gfx/misc/smoke" }, 2, 0, {}, false, nullptr },
        { "metal chunks", [] { Chunks(0, 5); }, RANDOM_LOW, 50, {}, {}, 0, 5,
          { "sound/weapons/explosions/metalexplode.wav" }, false, nullptr },
        { "glass chunks, paused", [] { Chunks(1, 3); }, RANDOM_HIGH, 0, {}, {}, 0, 3,
          { "sound/weapons/explosions/glassbreak1.wav" }, false, nullptr },
        { "no chunks still sound", [] { Chunks(5, 0); }, RANDOM_LOW, 50, {}, {}, 0, 0,
          { "sound/weapons/explosions/mine1.wav" }, false, nullptr },
        { "car glass", [] { Chunks(6, 4); }, RANDOM_LOW, 50, {}, {}, 0, 4,
          { "sound/weapons/explosions/glasslcar.wav" }, false, nullptr },
        // kind 2 is sparks: sound 1..6 by the first draw, a burst of 1 + 8..12 lines and 1 or 2 trails
        { "spark chunks, low", [] { Chunks(2, 9); }, RANDOM_LOW, 50,
          { { "line", { 9, 13 } }, { "sprite", { 1, 1 } }, { "trail", { 1, 2 } } },
          { "gfx/misc/spark", "gfx/misc/steam" }, 0, 0, { "sound/ambience/spark1.wav" }, false, nullptr },
        { "spark chunks, high", [] { Chunks(2, 9); }, RANDOM_HIGH, 50,
          { { "line", { 9, 13 } }, { "sprite", { 1, 1 } }, { "trail", { 1, 2 } } },
          { "gfx/misc/spark", "gfx/misc/steam" }, 0, 0, { "sound/ambience/spark6.wav" }, false, nullptr },
        { "spark burst, low", [] { FX_SparkBurst(here, up); }, RANDOM_LOW, 50,
          { { "line", { 9, 9 } }, { "sprite", { 1, 1 } }, { "trail", { 1, 2 } } },
          { "gfx/misc/spark", "gfx/misc/steam" }, 0, 0, {}, false, nullptr },
        { "spark burst, high", [] { FX_SparkBurst(here, up); }, RANDOM_HIGH, 50,
          { { "line", { 13, 13 } }, { "sprite", { 1, 1 } }, { "trail", { 1, 2 } } },
          { "gfx/misc/spark", "gfx/misc/steam" }, 0, 0, {}, false, nullptr },
        { "spark burst, paused", [] { FX_SparkBurst(here, up); }, RANDOM_HIGH, 0, {}, {}, 0, 0, {}, false,
          nullptr },
        { "no such chunks", [] { Chunks(7, 9); }, RANDOM_LOW, 50, {}, {}, 0, 0, {}, false,
          "CG_Chunks: Invalid chunk type\n" },
        { "body chunks, low", [] { FX_DeathBodyChunks(3, here); }, RANDOM_LOW, 50, {}, {}, 0, 13, {}, false,
          nullptr },
        { "body chunks, high", [] { FX_DeathBodyChunks(3, here); }, RANDOM_HIGH, 50, {}, {}, 0, 20, {}, false,
          nullptr },
        { "debug box", [] { FX_DrawDebugBox(here, up, up, 0.5f); }, RANDOM_LOW, 50, { { "tri", { 12, 12 } } }, { "white" },
          0, 0, {}, false, nullptr },
        { "debug line", [] { FX_DrawDebugLine(here, up, up, 0.5f); }, RANDOM_HIGH, 50, { { "line", { 1, 1 } } },
          { "white" }, 0, 0, {}, false, nullptr },
        { "smoke puff", [] { FX_SmokePuff(here, up, "gfx/misc/smoke", 8, 24, 24); }, RANDOM_LOW, 50,
          { { "sprite", { 1, 1 } } }, { "gfx/misc/smoke" }, 0, 0, {}, false, nullptr },
        { "explosion, bad time", [] { CG_MakeExplosion(here, nullptr, 1, 6, 2, 0, 1, 0); }, RANDOM_LOW, 50, {},
          {}, 1, 0, {}, false, "CG_MakeExplosion: msec = 0\n" },
    };
    // One call serves the whole table, since clearing the scene between rows resets the shake but
    // leaves the view alone. The rows read the effect table without running a frame, so it does
    // not matter that the blasts lie behind this viewer.
    LookFrom(150, 0, 0);   // 50 units from the blasts: within the shake's reach
    // A fatal check inside a row returns from that row's function only, so the remaining rows
    // still run. The seeding function is passed in because it is a protected member of the
    // fixture, which a free function could not name.
    for (const EffectRow &row : rows)
        CheckRow(host, row, &EffectsTest::SeedFor);
}

TEST_F(EffectsTest, DistanceShakeAndFade) {
    // The shake falls off linearly with distance, 12 * (1 - d / 350): half the reach, 175, gives
    // 6, and 349 still gives about 0.034. Beyond 350 it must be exactly nothing rather than
    // negative.
    const vec3_t origin = { 0, 0, 0 };
    struct {
        float viewer;
        float shake;
    } shakes[] = { { 0, 12 }, { 175, 6 }, { 349, 12 * (1 - 349.0f / 350) }, { 351, 0 }, { 1000, 0 } };
    for (const auto &s : shakes) {
        // The intensity is global and would carry over from the previous viewer, so the rows out
        // of reach could not otherwise show that no shake was added.
        camera.shakeIntensity = 0;
        LookFrom(s.viewer, 0, 0);
        FX_DistanceShake(origin, 12, 350);
        EXPECT_NEAR(camera.shakeIntensity, s.shake, 1e-4f) << "viewer at " << s.viewer;
    }
    camera.shakeIntensity = 0;
    FX_DistanceShake(origin, 12, 0);   // no reach at all: no shake, no division
    EXPECT_EQ(camera.shakeIntensity, 0);

    LookFrom(0, 0, 0);
    // Between the limits the fade is distance over the far limit, not a ramp starting at the near
    // one: 200 / 400 is 0.5, where a ramp from 16 would give about 0.48. Nearer than 16 or farther
    // than 400 the result is 0, while 400 itself still counts as inside and gives 1.
    struct {
        float at, fade;
    } fades[] = { { 10, 0 }, { 200, 0.5f }, { 400, 1 }, { 500, 0 } };
    for (const auto &f : fades) {
        const vec3_t p = { f.at, 0, 0 };
        EXPECT_FLOAT_EQ(FX_DistanceFade(p, 16, 400), f.fade) << f.at;
    }
    const vec3_t p = { 0, 0, 0 };
    EXPECT_EQ(FX_DistanceFade(p, 0, 0), 0);   // a far limit of 0 divides nothing
}

TEST_F(EffectsTest, ExplosionAxesAndScale) {
    // The fixture's set-up does not reset the local-entity pool, so the test starts it afresh
    // itself.
    CG_InitLocalEntities();
    // Without a direction the explosion keeps the world axes, and at scale 1 they stay unit length
    // and are not flagged as scaled.
    localEntity *upright = CG_MakeExplosion(here, nullptr, 1, 6, 2, 500, 1, 0);
    EXPECT_VEC_NEAR(upright->ref.axis[0], 1, 0, 0, 1e-6f);
    EXPECT_VEC_NEAR(upright->ref.axis[2], 0, 0, 1, 1e-6f);
    EXPECT_EQ(upright->ref.nonNormalizedAxes, 0);
    // Six frames over 500 ms is 0.012 frames per ms. The start may lie before the current time,
    // but the end has to move with it so that the duration stays 500.
    EXPECT_FLOAT_EQ(upright->lifeRate, 6.0f / 500);
    EXPECT_LE(upright->startTime, cg.time);
    EXPECT_EQ(upright->endTime - upright->startTime, 500);

    // With a direction the first axis follows it, and the scale of 2 stretches the axes: up
    // becomes (0, 0, 2). The flag must then be set, as it tells the renderer that the axes are not
    // unit vectors.
    localEntity *facing = CG_MakeExplosion(here, up, 1, 6, 2, 500, 2, 0, 0x8);
    EXPECT_VEC_NEAR(facing->ref.axis[0], 0, 0, 2, 1e-5f);
    EXPECT_EQ(facing->ref.nonNormalizedAxes, 1);
    EXPECT_NEAR(VectorLength(facing->ref.axis[1]), 2, 1e-5f);

    // The sprite form is moved 16 units along the direction, from z 0 to z 16, and takes the scale
    // as its radius.
    localEntity *sprite = CG_MakeExplosion(here, up, 1, 6, 2, 500, 3, 1);
    EXPECT_EQ(sprite->leType, LE_GROW_SPRITE);
    EXPECT_VEC_NEAR(sprite->ref.origin, 100, 0, 16, 1e-5f);
    EXPECT_FLOAT_EQ(sprite->radius, 3);

    localEntity *timeless = CG_MakeExplosion(here, up, 1, 6, 2, 0, 1, 0);
    EXPECT_EQ(timeless->lifeRate, 0);   // no frames per no time
}

TEST_F(EffectsTest, ChunksUseTheLevelModelWhenGiven) {
    CG_InitLocalEntities();
    // Slot 7 matches the model index passed below, and the made-up handle shows that the chunks
    // took their model from the level table and not from the set for their kind.
    cgLevel.modelDraw[7] = 4242;
    CG_Chunks(5, here, up, 3, 0, 7, 300, 0);   // size 0 counts as 1
    localEntity *head = CG_ActiveLocalEntities();
    int n = 0;
    // The active list is a ring whose head is not an entity, so the walk starts after the head and
    // stops on coming back to it. It counts whatever is in the pool, which is why the pool was
    // cleared first.
    for (localEntity *le = head->next; le != head; le = le->next, n++) {
        EXPECT_EQ(le->ref.model, 4242);
        EXPECT_EQ(le->traceSkip, 5);
        EXPECT_TRUE(le->leFlags & LEF_TUMBLE);
        // The length of an axis is the chunk's size, here 1 with a random variation of up to 0.3
        // either way.
        const float scale = VectorLength(le->ref.axis[0]);
        EXPECT_GE(scale, 0.7f - 1e-5f);
        EXPECT_LE(scale, 1.3f + 1e-5f);
    }
    EXPECT_EQ(n, 3);
    // The level data is global and the fixture does not restore it. The checks above are all
    // non-fatal, so this line is reached even when one fails.
    cgLevel.modelDraw[7] = 0;
}

TEST_F(EffectsTest, RandomizeMotionWithoutSpreadIsTheDirection) {
    FXSprite *s = FX_CreateSprite(here, nullptr, nullptr, 1, 0, 1, 0, 1, 0, 0, 0, 1000);
    ASSERT_NE(s, nullptr);
    const vec3_t d = { 0, 0.6f, 0.8f };
    // With both spreads at 0 the result is exact: speed 100 along (0, 0.6, 0.8) gives (0, 60, 80),
    // and the last argument becomes a downward acceleration of 400.
    FX_RandomizeMotion(d, s, 100, 0, 0, 400);
    EXPECT_VEC_NEAR(s->velocity, 0, 60, 80, 1e-4f);
    EXPECT_VEC_NEAR(s->acceleration, 0, 0, -400, 1e-6f);
    const vec3_t none = { 0, 0, 0 };
    // The sprite still holds the velocity from the first call, so a zero here also shows that the
    // motion is replaced and not added to. A value that is not a number would fail the comparison
    // too.
    FX_RandomizeMotion(none, s, 100, 0, 0, 0);   // no direction: no motion, nothing not finite
    EXPECT_VEC_NEAR(s->velocity, 0, 0, 0, 0);
    FX_RandomizeMotion(d, nullptr, 100, 0, 0, 0);   // a creator's null is passed on harmlessly
}
