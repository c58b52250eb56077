// Where a missile ends: the bounce sounds by weapon and the random draw, and the dispatchers'
// indifference to a missing entity or direction.
#include "fx/fx_effects.h"
#include "tests/fx/effect_scene.h"

TEST_F(EffectsTest, BounceSoundRows) {
    const vec3_t at = { 10, 0, 0 }, normal = { 0, 0, 1 };
    const struct {
        int weapon;
        randomMode_t mode;
        // A frame time of 0 does not silence a bounce: two rows expect their sound even then.
        int frameTime;
        const char *sound;
    } rows[] = {
        { WP_QUAXIL_DISRUPTOR, RANDOM_LOW, 50, "sound/weapons/quaxil/ricochet1.wav" },
        { WP_QUAXIL_DISRUPTOR, RANDOM_HIGH, 0, "sound/weapons/quaxil/ricochet3.wav" },
        { WP_GRENADE_LAUNCHER, RANDOM_LOW, 50, "sound/weapons/glauncher/bounce2.wav" },   // an even draw
        { WP_GRENADE_LAUNCHER, RANDOM_HIGH, 50, "sound/weapons/glauncher/bounce1.wav" },  // an odd draw
        { WP_NONE, RANDOM_HIGH, 0, "sound/weapons/glauncher/bounce1.wav" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sound);
        // Sounds of the previous row would otherwise break the check for exactly one.
        ClearScene(host);
        cg.frametime = row.frameTime;
        // Seeded last before the bounce, as the draw picks the sound.
        SeedFor(row.mode);
        FX_MissileBounce(nullptr, row.weapon, at, normal);
        const effectScene_t scene = ReadScene(host);
        ASSERT_EQ(scene.sounds.size(), 1u);
        EXPECT_EQ(scene.sounds[0], host.HandleOf(row.sound));
    }
}

TEST_F(EffectsTest, MissileEndsWithoutEntityOrDirection) {
    const vec3_t at = { 10, 0, 0 }, none = { 0, 0, 0 };
    centity_t orphan{};   // its server entity is gone
    // Runs from one below the first weapon to one past the last valid index, so numbers outside
    // the table are covered at both ends.
    for (int weapon = -1; weapon <= WP_NUM_WEAPONS; weapon++)
        for (int hit = 0; hit < 2; hit++)
            for (centity_t *cent : { (centity_t *)nullptr, &orphan }) {
                if (hit) {
                    CG_MissileHitEffect(cent, weapon, at, none);
                    CG_MissileHitEffect(cent, weapon, at, nullptr);
                } else {
                    // A miss is tried without a position too, a hit only without a direction.
                    CG_MissileMissEffect(cent, weapon, at, none);
                    CG_MissileMissEffect(cent, weapon, nullptr, nullptr);
                }
                FX_MissileBounce(cent, weapon, at, nullptr);
            }
    // Vertices exist only once a frame has drawn the effects. A zero direction scaled to unit
    // length by division would turn up in them as values that are not finite.
    Frames(3, 50);
    for (const fakeCgamePolygon &p : host.polygons)
        for (const polyVert &v : p.verts)
            for (float x : v.xyz)
                ASSERT_TRUE(std::isfinite(x));
}
