// The weapon families' effects: what each leaves in the scene at both ends of the random range
// and with the frame time at 0; the misses' marks and shakes, and the grenade's streak memory.
#include "fx/fx_effects.h"
#include "tests/fx/effect_scene.h"

namespace {
const vec3_t muzzle = { 50, 0, 0 }, end = { 300, 0, 0 }, wall = { 60, 0, 0 }, up = { 0, 0, 1 };

// These live outside the functions because the effects get pointers into them. There is one
// grenade at a time, rewritten by each call of Grenade.
gentity grenade;
centity_t grenadeCent;

// Zeroing both objects also clears pos2, the streak's memory, so no row starts from the place
// where an earlier grenade was. The grenade is at the wall and flies straight up at 300 units a
// second.
centity_t *Grenade() {
    grenade = gentity{};
    grenadeCent = centity_t{};
    VectorSet(grenade.state.pos.trDelta, 0, 0, 300);
    grenadeCent.gent = &grenade;
    VectorCopy(wall, grenadeCent.lerpOrigin);
    return &grenadeCent;
}

using Range = std::pair<int, int>;
// Both ends of a range are allowed values, so this demands exactly one.
const Range one = { 1, 1 };

int Marks() { return CG_ActiveMarkCount(); }
}   // namespace

TEST_F(EffectsTest, WeaponEffectRows) {
    const char *explode = "sound/weapons/glauncher/explode.wav";
    // A row reads: name, effect, random mode, frame time, primitives counted by class, shaders,
    // explosions, pieces, sounds and whether the view shakes. Many rows with primitives leave the
    // shaders empty, which does not claim that there were none. At a frame time of 0 no primitive
    // is made, and what else survives depends on the effect: the rifle miss leaves nothing, the
    // alternate miss still shakes the view, and the grenade explosion keeps its explosion but not
    // its shake.
    const std::vector<EffectRow> rows = {
        { "rifle shot", [] { FX_Weapon2Shot(end, muzzle); }, RANDOM_LOW, 50, { { "line", one }, { "quad", one } },
          { "gfx/misc/spark", "gfx/misc/compression_ring" }, 0, 0, {}, false, nullptr },
        { "rifle alternate shot", [] { FX_Weapon2AltShot(end, muzzle); }, RANDOM_HIGH, 50,
          { { "line", { 3, 3 } }, { "cylinder", { 2, 2 } } },
          { "gfx/effects/whitelaser", "gfx/misc/orangeparticle", "gfx/effects/prifle_altblast2" }, 0, 0, {}, false,
          nullptr },
        { "rifle hit", [] { FX_Weapon2Hit(wall); }, RANDOM_LOW, 50, { { "sprite", one } },
          { "gfx/effects/prifle_hit" }, 0, 0, {}, false, nullptr },
        // 4 + trunc(4 rnd) trails: 4 at the bottom, 8 only at the very top
        { "rifle miss, low", [] { FX_Weapon2Miss(wall, up); }, RANDOM_LOW, 50,
          { { "trail", { 4, 4 } }, { "sprite", one } }, { "gfx/misc/spark", "gfx/misc/steam" }, 1, 0, {}, true,
          nullptr },
        { "rifle miss, high", [] { FX_Weapon2Miss(wall, up); }, RANDOM_HIGH, 50,
          { { "trail", { 8, 8 } }, { "sprite", one } }, { "gfx/misc/spark", "gfx/misc/steam" }, 1, 0, {}, true,
          nullptr },
        { "rifle miss, paused", [] { FX_Weapon2Miss(wall, up); }, RANDOM_HIGH, 0, {}, {}, 0, 0, {}, false, nullptr },
        { "rifle alternate miss", [] { FX_Weapon2AltMiss(wall, up); }, RANDOM_LOW, 50, { { "sprite", { 9, 9 } } },
          { "gfx/misc/steam", "gfx/effects/prifle_hit" }, 0, 0, {}, true, nullptr },
        { "rifle alternate miss, paused", [] { FX_Weapon2AltMiss(wall, up); }, RANDOM_LOW, 0, {}, {}, 0, 0, {}, true,
          nullptr },
        { "grenade glow, even", [] { grenadefunc(Grenade()); }, RANDOM_LOW, 50, { { "sprite", { 1, 2 } } }, {}, 0, 0,
          {}, false, nullptr },
        { "alternate grenade glow", [] { altgrenadefunc(Grenade()); }, RANDOM_HIGH, 50,
          { { "quad", { 1, 2 } }, { "line", one } }, {}, 0, 0, {}, false, nullptr },
        { "grenade explosion", [] { FX_Weapon6Explode(wall, up); }, RANDOM_LOW, 50,
          { { "quad", one }, { "sprite", one }, { "trail", { 12, 12 } } },
          { "gfx/misc/bigshock", "gfx/misc/sunny_flare", "gfx/misc/orangetrail" }, 1, 0, { explode }, true,
          nullptr },
        { "grenade explosion, paused", [] { FX_Weapon6Explode(wall, up); }, RANDOM_LOW, 0, {}, {}, 1, 0, {}, false,
          nullptr },
        { "shrapnel explosion", [] { FX_Weapon6ShrapnelExplode(wall, up); }, RANDOM_HIGH, 50,
          { { "trail", { 6, 6 } } }, { "gfx/misc/orangetrail" }, 1, 0, { "sound/weapons/glauncher/alt_explode.wav" },
          true, nullptr },
        { "shrapnel", [] { FX_Weapon6Shrapnel(wall, end, up); }, RANDOM_LOW, 50, { { "spawner", one } }, {}, 0, 0, {},
          false, nullptr },
        { "grenade impact", [] { CG_MissileHitEffect(nullptr, WP_GRENADE_LAUNCHER, wall, up); }, RANDOM_LOW, 50,
          { { "trail", { 16, 16 } }, { "sprite", { 4, 4 } } }, {}, 4, 0, { explode }, true, nullptr },
    };
    LookFrom(0, 0, 0);   // 60 units from the misses: within every shake's reach
    // SeedFor is handed over instead of being called here, so the seeding falls inside CheckRow,
    // row by row.
    for (const EffectRow &row : rows)
        CheckRow(host, row, &EffectsTest::SeedFor);
}

TEST_F(EffectsTest, HitsAndStreaksShrinkAndLastAsSet) {
    // Every primitive of the kind the effect leaves: its life, and for sprites its size and shrink.
    const float unchecked = -1;
    // The life is in milliseconds. The rifle hit's numbers belong together: 32 shrinking by 128 a
    // second for 250 ms reaches 0 just as the sprite ends. For the trails only the life is
    // compared, and the scaleRate of 0 in their rows is not read.
    struct Case { const char *what; std::function<void()> effect; const char *kind; int life; float scale, scaleRate; } cases[] = {
        { "rifle hit", [] { FX_Weapon2Hit(wall); }, "sprite", 250, 32, -128 },
        { "ZELK impact streaks", [] { FX_Weapon3Impact(wall, up); }, "trail", 750, unchecked, 0 },
        { "ZELK alternate impact streaks", [] { FX_Weapon3AltImpact(wall, up); }, "trail", 750, unchecked, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClearScene(host);
        // This test does not go through CheckRow, so it sets a running clock itself. With 0 the
        // effects would make no primitives to look at.
        cg.frametime = 50;
        c.effect();
        // Without this count the loop would pass when the effect left nothing of the expected
        // kind.
        int seen = 0;
        // No frame has run since the effect, so the table holds the primitives as they were
        // created. Slots without a primitive are free.
        for (const fxSlot_t &slot : fxEffects) {
            if (!slot.primitive || std::string(ClassOf(slot.primitive)) != c.kind)
                continue;
            seen++;
            EXPECT_EQ(slot.primitive->endTime - slot.primitive->startTime, c.life);
            if (c.scale != unchecked) {
                EXPECT_EQ(slot.primitive->scale, c.scale);
                EXPECT_EQ(slot.primitive->scaleRate, c.scaleRate);
            }
        }
        EXPECT_GT(seen, 0) << "no " << c.kind;
    }
}

TEST_F(EffectsTest, MissesLeaveTheirMarks) {
    // Answers each projection with a single fragment made of the unclipped points it was given, so
    // one projected mark becomes one active mark and the rows can count them.
    host.decalFragments = [](int pointCount, const vec3_t *points, const float *, int maxPoints, vec3_t *pointBuffer,
                             int, markFragment_t *fragments) {
        for (int i = 0; i < pointCount && i < maxPoints; i++)
            VectorCopy(points[i], pointBuffer[i]);
        fragments[0].firstPoint = 0;
        fragments[0].numPoints = pointCount;
        return 1;
    };
    const struct {
        const char *what;
        void (*effect)();
        int frameTime;
        // The two paused misses show the order inside the effects: the rifle miss gives up at its
        // first refused trail, before its mark, while the alternate miss leaves its mark although
        // none of its sprites can be made.
        int marks;
    } rows[] = {
        { "rifle miss", [] { FX_Weapon2Miss(wall, up); }, 50, 1 },
        { "rifle miss, paused: its first trail ends it", [] { FX_Weapon2Miss(wall, up); }, 0, 0 },
        { "rifle alternate miss, paused", [] { FX_Weapon2AltMiss(wall, up); }, 0, 1 },
        { "grenade explosion", [] { FX_Weapon6Explode(wall, up); }, 50, 1 },
        { "shrapnel explosion", [] { FX_Weapon6ShrapnelExplode(wall, up); }, 50, 1 },
    };
    for (const auto &row : rows) {
        // The count covers all active marks, so those of the last row must go first: the second
        // row expects 0 right after a row that left 1.
        ClearScene(host);
        cg.frametime = row.frameTime;
        row.effect();
        EXPECT_EQ(Marks(), row.marks) << row.what;
    }
    host.decalFragments = nullptr;
}

TEST_F(EffectsTest, AlternateGrenadeStreakStartsWhereItWasLastFrame) {
    centity_t *g = Grenade();
    // Stores the grenade's place in pos2. The second call must draw from the new place back to the
    // stored one before it overwrites pos2. In the opposite order the streak would have no length.
    altgrenadefunc(g);
    EXPECT_VEC_NEAR(grenade.pos2, 60, 0, 0, 0);
    VectorSet(g->lerpOrigin, 60, 0, 20);
    altgrenadefunc(g);
    EXPECT_VEC_NEAR(grenade.pos2, 60, 0, 20, 0);
    bool streak = false;
    // Primitives of both calls are still in the table, so one matching line among them is enough:
    // it starts at z = 20 and ends at z = 0, where the grenade was.
    for (const fxSlot_t &slot : fxEffects)
        if (FXLine *line = slot.primitive ? dynamic_cast<FXLine *>(slot.primitive) : nullptr)
            streak |= VecNear(line->origin, 60, 0, 20, 0) && VecNear(line->end, 60, 0, 0, 0);
    EXPECT_TRUE(streak);
}

TEST_F(EffectsTest, ZeltorBeamRows) {
    // The alternate beam is tried over 100 and 400 units: the long one has 5 lines and 3 quads
    // where the short one has 3 and 2. Both points are locals, so the lambdas have to capture
    // them, unlike the constants at the top of the file.
    const vec3_t nearEnd = { 150, 0, 0 }, farEnd = { 450, 0, 0 };
    // The last three arguments of FX_Weapon1BeamImpact are 0, 0, 0 on the sky and 1, 1, 0 on a
    // wall. A final 1 means a spent beam, which loses the six sprites.
    const std::vector<EffectRow> rows = {
        // a spent beam: faint, its end flares only
        { "primary, no ammo", [] { FX_Weapon1BeamImpact(muzzle, end, up, 1, 1, 1); }, RANDOM_LOW, 50,
          { { "line", one }, { "quad", { 2, 2 } } },
          { "gfx/misc/zeltorbolt", "gfx/misc/spark", "gfx/misc/yellowparticle" }, 0, 0, {}, false, nullptr },
        { "primary on the sky", [] { FX_Weapon1BeamImpact(muzzle, end, up, 0, 0, 0); }, RANDOM_HIGH, 50,
          { { "line", one }, { "quad", { 2, 2 } }, { "sprite", { 6, 6 } } }, {}, 0, 0, {}, false, nullptr },
        { "primary on a wall", [] { FX_Weapon1BeamImpact(muzzle, end, up, 1, 1, 0); }, RANDOM_HIGH, 50,
          { { "line", one }, { "quad", { 3, 3 } }, { "sprite", { 6, 6 } }, { "trail", { 0, 2 } } }, {}, 0, 0, {},
          false, nullptr },
        { "alternate, short", [nearEnd] { FX_Weapon1Beam(muzzle, nearEnd, up, 0); }, RANDOM_LOW, 50,
          { { "line", { 3, 3 } }, { "quad", { 2, 2 } }, { "trail", { 0, 6 } } }, {}, 0, 0, {}, false, nullptr },
        { "alternate, long", [farEnd] { FX_Weapon1Beam(muzzle, farEnd, up, 1); }, RANDOM_HIGH, 50,
          { { "line", { 5, 5 } }, { "quad", { 3, 3 } }, { "trail", { 0, 6 } } }, {}, 0, 0, {}, false, nullptr },
        { "alternate, paused", [farEnd] { FX_Weapon1Beam(muzzle, farEnd, up, 1); }, RANDOM_HIGH, 0, {}, {}, 0, 0, {},
          false, nullptr },
    };
    for (const EffectRow &row : rows)
        CheckRow(host, row, &EffectsTest::SeedFor);
}

TEST_F(EffectsTest, ShortAlternateBeamWidensWithItsLength) {
    const vec3_t at100 = { 150, 0, 0 };
    // Has to precede the beam, since the ribbon is recognised below by its scale of exactly 2, the
    // top of the range.
    SeedFor(RANDOM_HIGH);   // c = 1.5 + 0.5
    FX_Weapon1Beam(muzzle, at100, up, 0);
    bool found = false;
    // The beam leaves other primitives too, so the cast and the scale pick out the ribbon. Its end
    // width comes to 1.25 x 3.1875 x 2 = 7.96875.
    for (const fxSlot_t &slot : fxEffects)
        if (FXLine2 *ribbon = slot.primitive ? dynamic_cast<FXLine2 *>(slot.primitive) : nullptr)
            if (ribbon->scale == 2.0f) {
                EXPECT_NEAR(ribbon->endWidth, 1.25f * 3.1875f * 2, 1e-4f);
                found = true;
            }
    EXPECT_TRUE(found);
}

namespace {
gentity ball;
centity_t ballCent;

// The charge travels in the server entity's count. The row without an entity calls this first and
// clears gent afterwards, so that only the link is missing and the rest of the ball is set up as
// usual.
centity_t *Ball(int charge) {
    ball = gentity{};
    ballCent = centity_t{};
    ball.count = charge;
    VectorSet(ball.state.pos.trDelta, 300, 0, 0);
    ballCent.gent = &ball;
    VectorCopy(wall, ballCent.lerpOrigin);
    return &ballCent;
}
}   // namespace

TEST_F(EffectsTest, VelquorEffectRows) {
    // Charge 3 is where the ball changes: one sprite at 2 becomes nine sprites and two lines, and
    // its impact gains four sprites beside the quad. In the split shot each beam has 24 sprites
    // and one end glow, so four beams make 100 of the 117 sprites. Their four rings each make up
    // the 16 quads.
    const std::vector<EffectRow> rows = {
        { "ball of charge 2", [] { velquorfunc(Ball(2)); }, RANDOM_LOW, 50, { { "sprite", one } },
          { "gfx/misc/blueparticle" }, 0, 0, {}, false, nullptr },
        { "ball of charge 3", [] { velquorfunc(Ball(3)); }, RANDOM_HIGH, 50,
          { { "sprite", { 9, 9 } }, { "line", { 2, 2 } } },
          { "gfx/misc/blueparticle", "gfx/misc/purpleparticle", "gfx/misc/ZELK2alt" }, 0, 0, {}, false, nullptr },
        { "ball without its entity", [] { Ball(3)->gent = nullptr, velquorfunc(&ballCent); }, RANDOM_LOW, 50, {}, {},
          0, 0, {}, false, nullptr },
        // nothing hit: each of the four beams gets 24 sprites, its rings and its end glow
        { "split shot", [] { FX_Weapon5Shot(nullptr, end, muzzle); }, RANDOM_LOW, 50,
          { { "line", { 5, 5 } }, { "sprite", { 117, 117 } }, { "quad", { 16, 16 } } }, {}, 0, 0, {}, false,
          nullptr },
        { "hit", [] { FX_Weapon5Hit(wall, up); }, RANDOM_HIGH, 50, { { "quad", { 3, 3 } } }, {}, 0, 0, {}, false,
          nullptr },
        { "miss", [] { FX_Weapon5Miss(wall, up); }, RANDOM_LOW, 50, { { "quad", { 4, 4 } } }, {}, 0, 0, {}, false,
          nullptr },
        { "impact of charge 2", [] { CG_MissileMissEffect(Ball(2), WP_VELQUOR, wall, up); }, RANDOM_LOW, 50,
          { { "quad", one } }, { "gfx/misc/blueparticle" }, 0, 0, {}, false, nullptr },
        { "impact of charge 3", [] { CG_MissileHitEffect(Ball(3), WP_VELQUOR, wall, up); }, RANDOM_HIGH, 50,
          { { "quad", one }, { "sprite", { 4, 4 } } }, { "gfx/misc/blueparticle", "gfx/misc/purpleparticle" }, 0, 0,
          {}, false, nullptr },
        { "creature attack glow", [] { velquorattackfunc(Ball(0)); }, RANDOM_LOW, 50,
          { { "sprite", { 2, 2 } }, { "bolt", { 1, 2 } } }, {}, 0, 0, {}, false, nullptr },
        { "creature hit", [] { CG_MissileHitEffect(nullptr, WP_VELQUOR_ATTACK, wall, up); }, RANDOM_HIGH, 50,
          { { "sprite", { 6, 6 } } }, { "gfx/misc/blueparticle" }, 0, 0, {}, false, nullptr },
        { "creature miss", [] { CG_MissileMissEffect(nullptr, WP_VELQUOR_ATTACK, wall, up); }, RANDOM_LOW, 50,
          { { "quad", one } }, { "gfx/misc/blueparticle" }, 0, 0, {}, false, nullptr },
        { "split shot, paused", [] { FX_Weapon5Shot(nullptr, end, muzzle); }, RANDOM_LOW, 0, {}, {}, 0, 0, {}, false,
          nullptr },
    };
    for (const EffectRow &row : rows)
        CheckRow(host, row, &EffectsTest::SeedFor);
}

TEST_F(EffectsTest, SplitBeamStoppedEarlyKeepsItsFewestSprites) {
    // Stops every trace after a twentieth of its way, on a world surface that faces back along the
    // beam. The end position is worked out from the same fraction, so the two values in the result
    // agree.
    host.trace = [](traceResult_t *tr, const float *start, const float *end, const float *, const float *, int) {
        tr->fraction = 0.05f;
        for (int k = 0; k < 3; k++)
            tr->endpos[k] = start[k] + 0.05f * (end[k] - start[k]);
        VectorSet(tr->plane.normal, -1, 0, 0);
        tr->entityNum = ENTITYNUM_WORLD;
    };
    const vec3_t along = { 1, 0, 0 };
    FX_Weapon5SplitBeam(nullptr, muzzle, along);
    const effectScene_t scene = ReadScene(host);
    // Twelve along the beam and one end glow. If the number simply followed the length, 24 x 0.05
    // would leave about one, so this shows the lower limit. The four rings do not depend on the
    // length.
    EXPECT_EQ(scene.primitives.at("sprite"), 12 + 1);
    EXPECT_EQ(scene.primitives.at("quad"), 4);
    host.trace = nullptr;
}
