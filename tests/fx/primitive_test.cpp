// The steps every primitive shares: motion and bouncing, growth, the alpha fades and the colour
// and alpha bytes of its vertices; and the base cull test.
#include "tests/fx/fx_fixture.h"

namespace {
const vec3_t ahead = { 100, 0, 0 };

// A floor at z = 0 and a wall at x = 200 (normal -x).
void FloorAndWall(traceResult_t *tr, const float *start, const float *end, const float *, const float *, int) {
    tr->fraction = 1;
    // The floor is tested first, so a move that crosses both surfaces reports the floor. A move
    // from z = 1 to z = -4 gives 1 / (1 + 4) = 0.2. The end point is left unwritten, unlike the
    // fraction and normal.
    if (end[2] < 0 && start[2] >= 0) {
        tr->fraction = start[2] / (start[2] - end[2]);
        VectorSet(tr->plane.normal, 0, 0, 1);
    } else if (end[0] > 200 && start[0] <= 200) {
        // A move from x = 195 to x = 215 gives 5 / 20 = 0.25. A ball already heading back ends
        // below 200 and does not hit again.
        tr->fraction = (200 - start[0]) / (end[0] - start[0]);
        VectorSet(tr->plane.normal, -1, 0, 0);
    }
}
} // namespace

TEST_F(EffectsTest, BouncingStopsOnAFloorAndKeepsBouncingOffAWall) {
    host.trace = FloorAndWall;
    const vec3_t low = { 100, 0, 1 }, falling = { 0, 0, -100 };
    FXSprite *drop = FX_CreateSprite(low, falling, nullptr, 7, FXF_COLLIDE, 4, 0, 1, 1, 0, 0.3f, 10000);
    const vec3_t nearWall = { 195, 0, 50 }, towardWall = { 400, 0, 0 };
    FXSprite *ball = FX_CreateSprite(nearWall, towardWall, nullptr, 7, FXF_COLLIDE, 4, 0, 1, 1, 0, 0.5f, 10000);
    // One frame is enough for both hits: the drop would fall 100 x 0.05 = 5 units from a height of
    // 1, and the ball would fly 400 x 0.05 = 20 units with the wall 5 away.
    Frame(50);
    EXPECT_VEC_NEAR(drop->velocity, 0, 0, 0, 1e-4f) << "100 x 0.3 bounces up at 30, below 40: it comes to rest";
    EXPECT_FLOAT_EQ(drop->origin[2], 1) << "a hit does not move it this frame";
    EXPECT_NEAR(ball->velocity[0], -200, 1e-3f) << "off the wall with half its speed";
    EXPECT_FLOAT_EQ(ball->origin[0], 195);
    // Half a second at 200 units a second takes the ball back about 100 units, with nothing there
    // to turn it round. The speed limit that stopped the drop does not apply to it.
    Frames(10, 50);
    EXPECT_LT(ball->velocity[0], 0) << "and it keeps going back";
}

TEST_F(EffectsTest, AlphaFadesHoldsAndBlends) {
    struct Case {
        int flags;
        float startAlpha, endAlpha;
        int elapsed;
        vec3_t startColour;
        // The expected bytes are cut down, not rounded: 0.5 x 255 = 127.5 gives 127, and a colour
        // of 0.5 faded by half gives 0.25 x 255 = 63.75, so 63. Without alpha blending the alpha
        // byte stays at 255.
        int r, g, b, a;
        const char *why;
    } cases[] = {
        { 0, 1, 0, 500, { 1, 1, 1 }, 127, 127, 127, 255, "halfway: the colour carries the fade" },
        { FXF_ALPHA_BLEND, 1, 0, 500, { 1, 0.5f, 0 }, 255, 127, 0, 127, "alpha blend: the alpha byte carries it" },
        { 0, 1, 0, 500, { 1, 0.5f, 0 }, 127, 63, 0, 255, "without it the colour bytes fall" },
        { FXF_HOLD, 1, 0, 700, { 1, 1, 1 }, 255, 255, 255, 255, "hold: full until three quarters of the life" },
        { 0, 2, 2, 100, { 1, 1, 1 }, 255, 255, 255, 255, "alpha above 1 is clamped" },
        { FXF_ALPHA_BLEND, -1, -1, 100, { 1, 1, 1 }, 255, 255, 255, 0, "alpha below 0 is clamped" },
    };
    for (const Case &c : cases) {
        FX_ResetEffects();
        // Start and end colour are the same, so a change in the bytes can come from the alpha fade
        // alone.
        FX_CreateSpriteEx(ahead, nullptr, nullptr, c.startColour, c.startColour, 7, 4, 0, c.startAlpha, c.endAlpha,
                          0, 0, 1000, c.flags);
        Frame(c.elapsed);
        ASSERT_EQ(host.polygons.size(), 1u) << c.why;
        for (const polyVert &v : host.polygons[0].verts) {
            EXPECT_EQ(v.modulate[0], c.r) << c.why;
            EXPECT_EQ(v.modulate[1], c.g) << c.why;
            EXPECT_EQ(v.modulate[2], c.b) << c.why;
            EXPECT_EQ(v.modulate[3], c.a) << c.why;
        }
    }
}

TEST_F(EffectsTest, HoldThenFadesOverTheLastQuarter) {
    FXSprite *s = FX_CreateSprite(ahead, nullptr, nullptr, 7, FXF_HOLD, 4, 0, 1, 0, 0, 0, 1000);
    // 750 ms is exactly three quarters of the life and still counts as held.
    Frames(15, 50);   // 750 ms
    EXPECT_FLOAT_EQ(s->alpha, 1);
    Frame(50);        // past three quarters: the fade restarts from here
    EXPECT_FLOAT_EQ(s->alpha, 1);
    // The start time is moved to this frame, at 800 ms, and the fade then runs over the 200 ms
    // left. Measured from 750 ms instead, the alpha at 900 ms would be 0.4 and not the 0.5
    // expected below.
    EXPECT_EQ(s->startTime, cg.time);
    Frames(2, 50);
    EXPECT_NEAR(s->alpha, 0.5f, 1e-4f) << "halfway through the last 200 ms";
}

TEST_F(EffectsTest, FlickerAtBothEndsOfTheRandomRange) {
    struct Case {
        randomMode_t mode;
        int colour;
    } cases[] = { { RANDOM_LOW, 0 }, { RANDOM_HIGH, 255 } };
    for (const Case &c : cases) {
        FX_ResetEffects();
        FX_CreateSprite(ahead, nullptr, nullptr, 7, FXF_FLICKER, 4, 0, 1, 1, 0, 0, 1000);
        // Seeded after the sprite is made, so that a draw during creation cannot use up the value
        // meant for the flicker.
        SeedFor(c.mode);
        Frame(50);
        ASSERT_EQ(host.polygons.size(), 1u);
        EXPECT_EQ(host.polygons[0].verts[0].modulate[0], c.colour);
    }
}

TEST_F(EffectsTest, ScaleStopsAtZero) {
    FXSprite *s = FX_CreateSprite(ahead, nullptr, nullptr, 7, 0, 10, -40, 1, 1, 0, 0, 5000);
    // Even at one times its rate the scale reaches 0 after 10 / 40 = 0.25 s; without a stop, the
    // full second would take it to -30.
    Frames(10, 100);
    EXPECT_FLOAT_EQ(s->scale, 0);
}

TEST_F(EffectsTest, BaseCullTest) {
    struct Case {
        vec3_t at;
        bool culled;
        const char *why;
    } cases[] = {
        { { 100, 0, 0 }, false, "in front" },
        { { -1, 0, 0 }, true, "behind" },
        { { 0, 16, 0 }, false, "in the view plane, 16 units away" },
        { { 0, 15, 0 }, true, "closer than 16 units" },
        { { 10, 0, 0 }, true, "in front but at the eye" },
    };
    for (const Case &c : cases) {
        FX_ResetEffects();
        const vec3_t normal = { -1, 0, 0 };
        FXQuad *q = FX_CreateQuad(c.at, normal, nullptr, nullptr, 4, 0, 1, 1, 0, 0, 0, 1000, 7);
        // Asked directly, without running a frame. Both limits are open: a point in the view plane
        // is not behind, and a distance of exactly 16 is not too close.
        EXPECT_EQ(q->ShouldCull(), c.culled) << c.why;
    }
}

TEST_F(EffectsTest, PulseFollowsItsFrequency) {
    struct Case {
        float frequency;
        int elapsed, alphaByte;
        const char *why;
    } cases[] = {
        { 0, 250, 127, "no frequency: no pulse" },
        { 1, 250, 191, "a quarter cycle in: half as much again" },
        { 1, 750, 63, "three quarters in: half as much less" },
    };
    for (const Case &c : cases) {
        FX_ResetEffects();
        const vec3_t white = { 1, 1, 1 };
        // Start and end alpha are both 0.5, so the pulse is the one thing that can move the alpha
        // byte.
        FXSprite *s = FX_CreateSpriteEx(ahead, nullptr, nullptr, white, white, 7, 4, 0, 0.5f, 0.5f, 0, 0, 5000,
                                        FXF_PULSE | FXF_ALPHA_BLEND);
        s->pulseFrequency = c.frequency;
        Frame(c.elapsed);
        ASSERT_EQ(host.polygons.size(), 1u);
        // The pulse acts like a factor of 1 + 0.5 x sine: 0.5 x 1.5 x 255 = 191 at the crest and
        // 0.5 x 0.5 x 255 = 63 in the trough. The margin of 1 allows for rounding in the sine.
        EXPECT_NEAR(host.polygons[0].verts[0].modulate[3], c.alphaByte, 1) << c.why;
    }
}
