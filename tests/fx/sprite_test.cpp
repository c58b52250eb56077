// View-facing sprites and particles: position, size, turn, texture, colour and life by the rows
// of arguments and frame times.
#include "tests/fx/fx_fixture.h"

namespace {
// The arguments come first, then what the frames must leave. When drawn is false the remaining
// expectations are not read, so such a row leaves them empty.
struct SpriteRow {
    const char *why;
    vec3_t origin, velocity, acceleration;
    // The scale is the length of an edge in units, so 10 growing by 20 a second is 20 after five
    // frames of 100 ms.
    float scale, scaleRate, startAlpha, endAlpha, life;
    int flags;
    randomMode_t mode;
    int frames, ms;
    // expected after the frames
    bool drawn;
    // For the falling row, -800 over 0.1 s makes the velocity -80, which then moves the sprite by
    // -80 x 0.1 - 80 x 0.01 / 2 = -8.4.
    vec3_t centre;
    float edge;
    // The alpha shows up in the colour: halfway from 1 to 0 it is 0.5 x 255 = 127.5, cut to 127. A
    // flickering sprite scales with the draw, from 0 to full.
    int red;
};

// Unlike a spawner, a sprite behind the viewer is not skipped. The last row runs 150 ms on a life
// of 100, so nothing is left to draw.
const SpriteRow spriteRows[] = {
    { "still, halfway through its fade", { 100, 0, 0 }, {}, {}, 10, 0, 1, 0, 1000, 0, RANDOM_HIGH, 1, 500,
      true, { 100, 0, 0 }, 10, 127 },
    { "rising: velocity x dt plus velocity x dt^2 / 2", { 100, 0, 0 }, { 0, 0, 100 }, {}, 10, 0, 1, 1, 1000, 0,
      RANDOM_HIGH, 1, 500, true, { 100, 0, 62.5f }, 10, 255 },
    { "falling: the accelerated velocity moves it", { 100, 0, 0 }, {}, { 0, 0, -800 }, 10, 0, 1, 1, 1000, 0,
      RANDOM_HIGH, 1, 100, true, { 100, 0, -8.4f }, 10, 255 },
    { "growing", { 100, 0, 0 }, {}, {}, 10, 20, 1, 1, 1000, 0, RANDOM_HIGH, 5, 100, true, { 100, 0, 0 }, 20, 255 },
    { "behind the viewer and still drawn", { -100, 0, 0 }, {}, {}, 10, 0, 1, 1, 1000, 0, RANDOM_HIGH, 1, 50, true,
      { -100, 0, 0 }, 10, 255 },
    { "flickered out", { 100, 0, 0 }, {}, {}, 10, 0, 1, 1, 1000, FXF_FLICKER, RANDOM_LOW, 1, 50, true,
      { 100, 0, 0 }, 10, 0 },
    { "flickered at full", { 100, 0, 0 }, {}, {}, 10, 0, 1, 1, 1000, FXF_FLICKER, RANDOM_HIGH, 1, 50, true,
      { 100, 0, 0 }, 10, 255 },
    { "ended", { 100, 0, 0 }, {}, {}, 10, 0, 1, 1, 100, 0, RANDOM_HIGH, 3, 50, false, {}, 0, 0 },
};
} // namespace

TEST_F(EffectsTest, SpriteRows) {
    for (const SpriteRow &r : spriteRows) {
        FX_ResetEffects();
        FXSprite *s = FX_CreateSprite(r.origin, r.velocity, r.acceleration, 9, r.flags, r.scale, r.scaleRate,
                                      r.startAlpha, r.endAlpha, 0, 0, r.life);
        ASSERT_NE(s, nullptr);
        // Flicker is drawn while the sprite is rendered, so seeding just before the frames is
        // early enough. The flicker rows run a single frame, which keeps the result to one draw.
        SeedFor(r.mode);
        Frames(r.frames, r.ms);
        ASSERT_EQ(host.polygons.size(), r.drawn ? 1u : 0u) << r.why;
        if (!r.drawn)
            continue;
        const fakeCgamePolygon &p = host.polygons[0];
        EXPECT_EQ(p.shader, 9) << r.why;
        ASSERT_EQ(p.verts.size(), 4u) << r.why;
        vec3_t c;
        Centre(p, c);
        EXPECT_VEC_NEAR(c, r.centre[0], r.centre[1], r.centre[2], 1e-3f) << r.why;
        // Corners in order (-left, -up), (-left, +up), (+left, +up), (+left, -up) of the view.
        const float h = r.edge / 2;
        // Offsets in y and z, since the view looks along x. They follow the view's axes and not
        // the direction to the sprite, so the row behind the viewer expects the same order.
        const float corners[4][2] = { { -h, -h }, { -h, h }, { h, h }, { h, -h } };
        const float st[4][2] = { { 0, 0 }, { 0, -1 }, { -1, -1 }, { -1, 0 } };
        for (int k = 0; k < 4; k++) {
            EXPECT_VEC_NEAR(p.verts[k].xyz, r.centre[0], r.centre[1] + corners[k][0], r.centre[2] + corners[k][1],
                            1e-3f)
                << r.why << " corner " << k;
            EXPECT_FLOAT_EQ(p.verts[k].st[0], st[k][0]);
            EXPECT_FLOAT_EQ(p.verts[k].st[1], st[k][1]);
            EXPECT_EQ(p.verts[k].modulate[0], r.red) << r.why;
        }
    }
}

TEST_F(EffectsTest, SpriteTurnsByItsRollRate) {
    struct Case {
        // In degrees a second, with the roll kept within one turn: 90 for 5 s is 450, which wraps
        // to 90, and -90 for 1 s wraps to 270.
        float rate;
        int ms;
        float roll;
    } cases[] = { { 90, 5000, 90 }, { -90, 1000, 270 }, { 0, 1000, 0 } };
    for (const Case &c : cases) {
        FX_ResetEffects();
        // The life of 10000 outlasts the longest case, so s still points to a living sprite when
        // its roll is read.
        FXSprite *s = FX_CreateSprite(nullptr, nullptr, nullptr, 9, 0, 10, 0, 1, 1, c.rate, 0, 10000);
        Frames(c.ms / 50, 50);
        EXPECT_NEAR(s->roll, c.roll, 0.01f) << c.rate;
    }
    // A turned sprite is still a square of the same size facing the viewer.
    FX_ResetEffects();
    const vec3_t at = { 100, 0, 0 };
    FX_CreateSprite(at, nullptr, nullptr, 9, 0, 10, 0, 1, 1, 45, 0, 10000);
    Frame(1000);
    ASSERT_EQ(host.polygons.size(), 1u);
    const auto &v = host.polygons[0].verts;
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(v[k].xyz[0], 100, 1e-3f) << "in the plane facing the viewer";
        // The modulo also measures the edge from the last corner back to the first.
        EXPECT_NEAR(Distance(v[k].xyz, v[(k + 1) % 4].xyz), 10, 1e-3f);
    }
}

TEST_F(EffectsTest, ParticleBehaviourIsItsCallbacks) {
    const vec3_t at = { 100, 0, 0 }, up = { 0, 0, 100 };
    // A velocity, a growth rate and a fade to 0 are all given, to show that none of them acts by
    // itself: only a callback applies them.
    FXParticle *still = FX_CreateParticle(nullptr, at, up, nullptr, 4, 0, 10, 5, 1, 0, 0, 0, 200, nullptr);
    // 200 ms is exactly the life, and the particle is still drawn. The fifth frame passes it.
    Frames(4, 50);   // at its end time
    EXPECT_VEC_NEAR(still->origin, 100, 0, 0, 0) << "no callback: nothing changes";
    EXPECT_FLOAT_EQ(still->alpha, 1) << "fully opaque until its end";
    ASSERT_EQ(host.polygons.size(), 1u);
    const float st[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
    for (int k = 0; k < 4; k++) {
        EXPECT_FLOAT_EQ(host.polygons[0].verts[k].st[0], st[k][0]);
        EXPECT_FLOAT_EQ(host.polygons[0].verts[k].st[1], st[k][1]);
    }
    Frame(50);
    EXPECT_FALSE(Scheduled(still)) << "then it vanishes at once";

    int seen = 0;
    // The lambda captures nothing, so its counter arrives through the user data pointer, and seen
    // has to stay in scope while frames run.
    FXParticle *moved = FX_CreateParticle(&seen, at, up, nullptr, 4, FXF_HIDDEN, 10, 0, 1, 1, 0, 0, 1000,
                                          [](FXParticle *p, void *data) {
                                              ++*static_cast<int *>(data);
                                              p->Move();
                                              return true;
                                          });
    Frame(100);
    EXPECT_EQ(seen, 1) << "the callback gets its user data";
    EXPECT_GT(moved->origin[2], 0) << "and moves it with the shared steps";
    EXPECT_TRUE(host.polygons.empty()) << "a hidden particle draws nothing";
}
