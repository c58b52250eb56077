// Spawners that fire an effect function at intervals, trails whose tail follows their head, and
// cylinders whose sides follow their distance from the viewer.
#include "tests/fx/fx_fixture.h"

namespace {
const vec3_t ahead = { 100, 0, 0 };
// Plain globals, because Count gets no user data to write through. They outlive a test, so a test
// zeroes firings itself before it creates a spawner.
int firings;
vec3_t firedAt, firedWith;
// The second and third vectors are ignored. The origin and the parameters are copied out, so that
// a test can read them once the frames have run.
void Count(const vec3_t origin, const vec3_t, const vec3_t, const vec3_t parameters) {
    firings++;
    VectorCopy(origin, firedAt);
    VectorCopy(parameters, firedWith);
}
} // namespace

TEST_F(EffectsTest, SpawnerRows) {
    struct Row {
        const char *why;
        vec3_t origin;
        // The delay is the time between firings in milliseconds. With FXF_DELAYED it also holds
        // back the first firing, which otherwise comes on the first frame. A cullRadius of 99
        // silences a spawner 100 units away.
        int delay, flags, cullRadius;
        // The variance spreads the delay both ways: 200 with a spread of 100 puts the first firing
        // past 100 ms at the lowest draw and past 300 at the highest. A life of -1 means that
        // there is no end time.
        float variance, life;
        randomMode_t mode;
        // A life of 1000 is still running after 20 frames, exactly at its end time, and over after
        // the 21st.
        int frames;   // of 50 ms
        // The next time counts from the last firing, so an interval of 50 fires at 50, 150 and on
        // to 950 ms, 10 times. An interval of 1000 fires at 50, 1100, 2150, 3200 and 4250 ms, 5
        // times within 5000.
        int firings;
        bool alive;
    } rows[] = {
        // The next time must have passed, not just been reached: at 50 ms frames an interval of
        // 50 ms fires every other frame.
        { "every 50 ms for a second", { 100, 0, 0 }, 50, 0, 1000, 0, 1000, RANDOM_HIGH, 21, 10, false },
        { "once", { 100, 0, 0 }, 50, FXF_ONCE, 1000, 0, 1000, RANDOM_HIGH, 21, 1, false },
        { "behind the viewer: never fires, stays until its end", { -100, 0, 0 }, 50, 0, 1000, 0, 1000, RANDOM_HIGH, 20,
          0, true },
        { "beyond its cull radius", { 100, 0, 0 }, 50, 0, 99, 0, 1000, RANDOM_HIGH, 20, 0, true },
        { "delayed by the interval and the lowest spread", { 100, 0, 0 }, 200, FXF_DELAYED, 1000, 100, 1000,
          RANDOM_LOW, 2, 0, true },
        { "delayed: fires once past delay minus spread", { 100, 0, 0 }, 200, FXF_DELAYED, 1000, 100, 1000,
          RANDOM_LOW, 3, 1, true },
        { "delayed by the highest spread", { 100, 0, 0 }, 200, FXF_DELAYED, 1000, 100, 1000, RANDOM_HIGH, 6, 0,
          true },
        { "never expiring", { 100, 0, 0 }, 1000, 0, 1000, 0, -1, RANDOM_HIGH, 100, 5, true },
        { "never expiring, once", { 100, 0, 0 }, 1000, FXF_ONCE, 1000, 0, -1, RANDOM_HIGH, 100, 1, false },
    };
    for (const Row &r : rows) {
        // Some rows leave their spawner alive, and it would add its own firings to the next row's
        // count.
        FX_ResetEffects();
        firings = 0;
        // Seeded before the spawner is created, so that a draw made during creation also follows
        // the row's mode.
        SeedFor(r.mode);
        const vec3_t parameters = { 3, 4, 5 };
        FXSpawner *s = FX_CreateSpawnerEx(r.origin, nullptr, nullptr, parameters, r.delay, r.flags, r.variance,
                                          r.life, Count, nullptr, r.cullRadius);
        ASSERT_NE(s, nullptr);
        Frames(r.frames, 50);
        EXPECT_EQ(firings, r.firings) << r.why;
        EXPECT_EQ(Scheduled(s), r.alive) << r.why;
        EXPECT_TRUE(host.polygons.empty()) << "a spawner draws nothing: " << r.why;
        // Without a firing these two would still hold the values of an earlier row.
        if (r.firings) {
            EXPECT_VEC_NEAR(firedWith, 3, 4, 5, 0) << "its parameters reach the callback";
            EXPECT_VEC_NEAR(firedAt, r.origin[0], r.origin[1], r.origin[2], 0);
        }
    }
}

TEST_F(EffectsTest, SpawnerFollowsItsLocalEntity) {
    localEntity followed{};
    VectorSet(followed.ref.origin, 200, 10, 20);
    firings = 0;
    FXSpawner *s = FX_CreateSpawner(ahead, nullptr, nullptr, nullptr, 10, Count, 0, 1000, &followed, 1000);
    ASSERT_NE(s, nullptr);
    Frame(50);
    // The entity moves between two firings. An origin copied at creation would still report 200,
    // 10, 20 below.
    VectorSet(followed.ref.origin, 300, 0, 0);
    Frame(50);
    EXPECT_VEC_NEAR(firedAt, 300, 0, 0, 0);

    FX_ResetEffects();
    FXSpawner *still = FX_CreateSpawner(ahead, nullptr, nullptr, nullptr, 10, nullptr, 0, 1000, nullptr, 1000);
    Frames(3, 50);
    EXPECT_TRUE(Scheduled(still)) << "no callback and no entity: it stands and waits";
}

TEST_F(EffectsTest, TrailRows) {
    struct Row {
        const char *why;
        // The length changes by lengthRate a second: 50 - 100 x 0.4 gives 10, while 0.6 s would
        // give -10 and is held at 1.
        float length, lengthRate;
        int frames, ms;
        float expectedLength;
    } rows[] = {
        { "keeps its distance", 50, 0, 4, 50, 50 },
        { "shrinking", 50, -100, 4, 100, 10 },
        { "shrunk past nothing jumps to 1", 50, -100, 6, 100, 1 },
    };
    // Passed as the velocity: the head climbs, so the tail has to hang below it at the same x.
    const vec3_t up = { 0, 0, 400 };
    for (const Row &r : rows) {
        FX_ResetEffects();
        FXTrail *t = FX_CreateTrail(ahead, up, nullptr, 51, 0, r.length, r.lengthRate, 4, 0, 1, 1, 0, 5000);
        ASSERT_NE(t, nullptr);
        Frames(r.frames, r.ms);
        EXPECT_NEAR(Distance(t->origin, t->tail), r.expectedLength, 1e-3f) << r.why;
        EXPECT_NEAR(t->tail[0], 100, 1e-4f) << "the tail follows straight behind: " << r.why;
        EXPECT_LT(t->tail[2], t->origin[2]);
        ASSERT_EQ(host.polygons.size(), 1u);
        const auto &v = host.polygons[0].verts;
        EXPECT_NEAR(Distance(v[0].xyz, v[1].xyz), 4, 1e-3f) << "its width across the head";
        EXPECT_FLOAT_EQ(v[2].st[1], 1);
    }
}

TEST_F(EffectsTest, CylinderRows) {
    struct Row {
        const char *why;
        vec3_t origin;
        int flags;
        float detail;
        size_t sides;
    } rows[] = {
        { "far away: the fewest sides", { 1100, 0, 0 }, 0, 1, 7 },
        { "full detail", { 1100, 0, 0 }, FXF_FULL_DETAIL, 1, 32 },
        { "half way to the far limit", { 724, 0, 0 }, 0, 1, 16 },
        { "a huge detail still stops at 32", { 100, 0, 0 }, 0, 1e30f, 32 },
    };
    const vec3_t up = { 0, 0, 1 };
    for (const Row &r : rows) {
        FX_ResetEffects();
        FXCylinder *c = FX_CreateCylinder(r.origin, up, 61, 0, 0, 20, 0, 20, 0, 1, 1, 1000, r.detail);
        ASSERT_NE(c, nullptr);
        // The creating call takes no flags, so they are set before the frame that chooses the
        // number of sides.
        c->flags = r.flags;
        Frame(50);
        ASSERT_EQ(host.polygons.size(), r.sides) << r.why;
        for (const fakeCgamePolygon &p : host.polygons)
            for (const polyVert &v : p.verts)
                EXPECT_NEAR(Distance(v.xyz, r.origin), 10, 1e-2f) << "on the ring: " << r.why;
    }
    FX_ResetEffects();
    LookFrom(0, 0, 0);
    const vec3_t atEye = { 0, 0, 0 };
    FXCylinder *c = FX_CreateCylinder(atEye, up, 61, 0, 0, 20, 0, 20, 0, 1, 1, 1000, 1);
    EXPECT_EQ(c->SideCount(), 32) << "at the eye with detail 1";
}

TEST_F(EffectsTest, CylinderGrowsIntoACone) {
    const vec3_t up = { 0, 0, 1 };
    FXCylinder *c = FX_CreateCylinder(ahead, up, 61, 10, 20, 10, -20, 10, 0, 1, 1, 5000, 1);
    c->flags = FXF_WRAP_TEXTURE;
    c->textureRepeat = 2;
    // Half a second: the bottom width falls from 10 by 20 a second to 0, and the height grows from
    // 10 to 20.
    Frames(5, 100);
    EXPECT_FLOAT_EQ(c->scale, 0) << "its bottom width reached 0";
    EXPECT_FLOAT_EQ(c->height, 20);
    ASSERT_FALSE(host.polygons.empty());
    const size_t n = host.polygons.size();
    for (const fakeCgamePolygon &p : host.polygons) {
        EXPECT_VEC_NEAR(p.verts[0].xyz, 100, 0, 0, 1e-4f) << "the tip at the bottom";
        EXPECT_NEAR(p.verts[1].xyz[2], 20, 1e-4f) << "the ring at the top";
    }
    EXPECT_NEAR(host.polygons[n - 1].verts[2].st[0], 2, 1e-4f) << "wrapped: the repeat count once around";
    // Unchecked, the width would be 10 - 20 x 2.5 = -40 by now, turning the cone inside out.
    Frames(20, 100);
    EXPECT_FLOAT_EQ(c->scale, 0) << "and stays there";
}
