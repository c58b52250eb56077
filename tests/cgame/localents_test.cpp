// Local entities: the pool's recycling and each kind's drawing over its life.
#include "cgame_fixture.h"

#include <cstring>

namespace {

// Checks the local entity pool and the drawing of each kind by stepping a fake clock. Make takes
// an entity from the pool with a life of 1000 to 2000, and At sets the time, clears the recorder
// and runs CG_AddTransientEntities. The tests then read the scene entities and lights that the
// pass submitted, or the pool's count. PieceTest builds on this with a falling chunk and a fake
// floor trace. Several cases in one test need CG_LocalEntityPoolInit between them, or the earlier
// entity would be drawn as well.
class LocalEntsTest : public CgameTest {
protected:
    void SetUp() override {
        CgameTest::SetUp();
        cg.time = 1000;
        cg.frametime = 50;
        // With the view at the origin, an entity's distance is simply the length of its own
        // origin, which the removal of close smoke depends on.
        VectorSet(cg.refdef.viewOrigin, 0, 0, 0);
        host.Forget();
    }
    // A live entity of a kind, far from the view, lasting from 1000 to 2000.
    localEntity *Make(int type, float radius = 4) {
        localEntity *le = CG_NewLocalEntity();
        le->leType = type;
        le->startTime = 1000;
        le->endTime = 2000;
        // The inverse of the 1000 ms life, so (endTime - time) * lifeRate runs from 1 down to 0. A
        // test that changes the start or the life has to change this to match.
        le->lifeRate = 1.0f / 1000;
        le->radius = radius;
        le->color[3] = 1;
        VectorSet(le->ref.origin, 500, 0, 0);
        le->ref.reType = SHAPE_SPRITE;
        return le;
    }
    // Forget comes between setting the clock and drawing, so the recorder holds this one pass
    // only.
    void At(int time) {
        cg.time = time;
        host.Forget();
        CG_AddTransientEntities();
    }
};

TEST_F(LocalEntsTest, PoolRecyclesTheOldestWhenFull) {
    localEntity *first = CG_NewLocalEntity();
    // A kind other than LE_IDLE is set so that the zeroing of the recycled record can be seen.
    first->leType = LE_TEMP_LIGHT;
    localEntity *second = CG_NewLocalEntity();
    // Starts at 2 because two records are already taken; the loop fills the pool exactly, without
    // recycling.
    for (int i = 2; i < MAX_LOCAL_ENTITIES; i++)
        CG_NewLocalEntity();
    EXPECT_EQ(CG_ActiveLocalEntityCount(), MAX_LOCAL_ENTITIES);
    EXPECT_EQ(CG_OldestLocalEntity(), first);

    localEntity *extra = CG_NewLocalEntity();
    EXPECT_EQ(extra, first) << "the 513th takes the oldest record";
    EXPECT_EQ(extra->leType, LE_IDLE) << "and gets it zeroed";
    // This field is set to -1 after the zeroing, so a plain memset of the record would not do.
    EXPECT_EQ(extra->traceSkip, -1);
    EXPECT_EQ(CG_ActiveLocalEntityCount(), MAX_LOCAL_ENTITIES);
    EXPECT_EQ(CG_OldestLocalEntity(), second);

    CG_LocalEntityPoolInit();
    EXPECT_EQ(CG_ActiveLocalEntityCount(), 0);
    EXPECT_EQ(CG_OldestLocalEntity(), nullptr);
}

TEST_F(LocalEntsTest, FreeingTwiceAndUnknownKindsAreFatal) {
    localEntity *le = CG_NewLocalEntity();
    CG_FreeLocalEntity(le);
    EXPECT_EQ(FatalOf([&] { CG_FreeLocalEntity(le); }), "CG_FreeLocalEntity: not active");

    // An unknown kind is accepted when it is made, and only the drawing pass rejects it.
    Make(9);
    EXPECT_EQ(FatalOf([] { CG_AddTransientEntities(); }), "Bad leType: 9");
}

TEST_F(LocalEntsTest, EndOfLifeFreesBeforeDrawing) {
    Make(LE_COLOUR_FADE);
    At(1999);
    EXPECT_EQ(host.sceneEntities.size(), 1u);
    // The end time itself already counts as over: drawn at 1999, freed at 2000.
    At(2000);
    EXPECT_TRUE(host.sceneEntities.empty());
    EXPECT_EQ(CG_ActiveLocalEntityCount(), 0);
}

TEST_F(LocalEntsTest, AnimatedModelStepsFramesAndFadesColour) {
    localEntity *le = Make(LE_ANIM_MODEL);
    le->ref.reType = SHAPE_MODEL;
    // Here the rate counts frames instead of life. At 1250, 250 * 0.01 = 2.5, which gives old
    // frame 2, next frame 3 and a back lerp of 0.5.
    le->lifeRate = 0.01f;   // a frame each 100 ms
    le->leFlags = LEF_FADE_COLOUR;
    At(1250);
    ASSERT_EQ(host.sceneEntities.size(), 1u);
    const refEntity &r = host.sceneEntities[0];
    EXPECT_EQ(r.oldFrame, 2);
    EXPECT_EQ(r.frame, 3);
    EXPECT_NEAR(r.backLerp, 0.5f, 1e-4);
    EXPECT_TRUE(r.renderFlags & 0x400);
    // The fade uses the share of life passed, 250 of 1000 ms, and not lifeRate. Make leaves the
    // entity's red at zero, so 191 also shows that this fade ignores le->color.
    EXPECT_EQ(r.shaderRGBA[0], 191);   // (1 - 0.25) * 255
    EXPECT_EQ(r.shaderRGBA[3], 255);
    EXPECT_TRUE(host.lights.empty()) << "no light without an intensity";
}

TEST_F(LocalEntsTest, LightHoldsHalfItsLifeThenDies) {
    // The intensity stays at 300 until 1500 and then falls linearly to zero. At 1750 a quarter of
    // the life is left, and doubled that is 0.5 * 300 = 150; at 1990 it is 0.02 * 300 = 6.
    struct Case { int time; float intensity; const char *why; } cases[] = {
        { 1200, 300, "full in the first half" },
        { 1750, 150, "halfway down at three quarters" },
        { 1990, 6, "almost out at the end" },
    };
    for (const Case &c : cases) {
        CG_LocalEntityPoolInit();
        localEntity *le = Make(LE_TEMP_LIGHT);
        le->light = 300;
        VectorSet(le->lightColor, 1, 0.5f, 0.25f);
        At(c.time);
        ASSERT_EQ(host.lights.size(), 1u) << c.why;
        EXPECT_NEAR(host.lights[0].intensity, c.intensity, 0.01f) << c.why;
        // The fade lowers the intensity alone and leaves the colour as it was set.
        EXPECT_EQ(host.lights[0].g, 0.5f);
        EXPECT_TRUE(host.sceneEntities.empty()) << "a light is only a light";
    }
}

TEST_F(LocalEntsTest, GrowSpriteWidensOverItsLife) {
    localEntity *le = Make(LE_GROW_SPRITE, 2);
    // The stored shape is deliberately not a sprite, which shows that the drawing sets the shape
    // itself.
    le->ref.reType = SHAPE_MODEL;
    At(1000);
    ASSERT_EQ(host.sceneEntities.size(), 1u);
    EXPECT_EQ(host.sceneEntities[0].reType, SHAPE_SPRITE);
    EXPECT_FLOAT_EQ(host.sceneEntities[0].shapeParams[3], 60);
    EXPECT_EQ(host.sceneEntities[0].shaderRGBA[3], 255);
    At(1500);
    EXPECT_FLOAT_EQ(host.sceneEntities[0].shapeParams[3], 60 + 2 * 21);
    EXPECT_EQ(le->ref.reType, SHAPE_MODEL) << "a copy is drawn";
}

TEST_F(LocalEntsTest, FadingSpritesGrowFadeAndMove) {
    // At 1750 three quarters of the life have passed, so a radius of 10 contributes 7.5 to a base
    // of 8 or 16. The z given for the two LE_MOVE_GROW_FADE rows is not used, since the expected
    // value is worked out in the loop.
    struct Case { int type, flags; float radius, z; const char *why; } cases[] = {
        { LE_MOVE_GROW_FADE, 0, 10 * 0.75f + 8, 0, "moves on its trajectory and grows from 8" },
        { LE_MOVE_GROW_FADE, LEF_KEEP_RADIUS, 5, 0, "keeps the radius its creator gave" },
        { LE_DROP_GROW_FADE, 0, 10 * 0.75f + 16, 100 - 40 * 0.75f, "sinks by its velocity's z" },
        { LE_GROW_FADE, 0, 10 * 0.75f + 8, 7, "stays in place" },
    };
    for (const Case &c : cases) {
        CG_LocalEntityPoolInit();
        localEntity *le = Make(c.type, 10);
        le->leFlags = c.flags;
        le->color[3] = 0.5f;
        le->ref.shapeParams[3] = 5;
        // The stored height of 7 differs from the trajectory's 100, so the drawn z tells which of
        // the two was used: 130 for the moving kind, 70 for the sinking one and 7 for the one that
        // stays.
        le->ref.origin[2] = 7;
        le->pos.trType = TRJ_STRAIGHT;
        le->pos.trTime = 1000;
        VectorSet(le->pos.trBase, 500, 0, 100);
        VectorSet(le->pos.trDelta, 0, 0, 40);   // 40 units a second
        At(1750);
        ASSERT_EQ(host.sceneEntities.size(), 1u) << c.why;
        const refEntity &r = host.sceneEntities[0];
        EXPECT_EQ(r.shaderRGBA[3], 31) << c.why;   // 0.25 * 255 * 0.5
        EXPECT_FLOAT_EQ(r.shapeParams[3], c.radius) << c.why;
        const float z = c.type == LE_MOVE_GROW_FADE ? 100 + 40 * 0.75f : c.z;
        EXPECT_NEAR(r.origin[2], z, 1e-3) << c.why;
    }
}

TEST_F(LocalEntsTest, SmokeCloserThanItsRadiusIsRemoved) {
    localEntity *le = Make(LE_GROW_FADE, 50);
    VectorSet(le->ref.origin, 30, 40, 0);   // 50 from the view: kept
    At(1100);
    EXPECT_EQ(host.sceneEntities.size(), 1u);
    // The distance is now about 49.2, below the radius of 50. The comparison is strict, since
    // exactly 50 was kept, and the entity is freed rather than skipped for a frame.
    le->ref.origin[1] = 39;
    At(1200);
    EXPECT_TRUE(host.sceneEntities.empty());
    EXPECT_EQ(CG_ActiveLocalEntityCount(), 0);
}

TEST_F(LocalEntsTest, ColourFadeScalesEveryByte) {
    localEntity *le = Make(LE_COLOUR_FADE);
    le->ref.reType = SHAPE_MODEL;
    const float colour[4] = { 1, 0.5f, 0, 1 };
    memcpy(le->color, colour, sizeof colour);
    At(1500);
    ASSERT_EQ(host.sceneEntities.size(), 1u);
    const byte *rgba = host.sceneEntities[0].shaderRGBA;
    // Half the life is left, so 1 * 0.5 * 255 = 127.5 is cut to 127, and the 0.5 channel gives 63.
    // Alpha fades too, unlike in the animated model.
    EXPECT_EQ(rgba[0], 127);
    EXPECT_EQ(rgba[1], 63);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3], 127);
}

TEST_F(LocalEntsTest, LateStartDoesNotOverflowAByte) {
    localEntity *le = Make(LE_GROW_FADE);
    le->startTime = 1500;   // (end - now) * rate is above 1 before the start
    le->lifeRate = 1.0f / 500;
    // 500 ms before the start, (2000 - 1000) / 500 = 2, which would make an alpha of 510. It has
    // to be limited to 255 before it goes into the byte.
    At(1000);
    ASSERT_EQ(host.sceneEntities.size(), 1u);
    EXPECT_EQ(host.sceneEntities[0].shaderRGBA[3], 255);
}

// Pieces: a falling chunk over a floor at z = 0.
class PieceTest : public LocalEntsTest {
protected:
    localEntity *Piece() {
        localEntity *le = Make(LE_PIECE, 2);
        le->ref.reType = SHAPE_MODEL;
        le->endTime = 5000;
        le->bounceFactor = 0.5f;
        le->pos.trType = TRJ_STRAIGHT;
        le->pos.trTime = 1000;
        VectorSet(le->pos.trBase, 0, 0, 10);
        VectorSet(le->pos.trDelta, 0, 0, -200);
        // The stored origin starts where the trajectory does; a test that moves one must move the
        // other, because the trace needs a start that fits the path.
        VectorSet(le->ref.origin, 0, 0, 10);
        le->traceSkip = 5;
        return le;
    }
    void Floor() {
        // Reports a hit only when the move ends below zero, and otherwise leaves the result as the
        // caller handed it. From z = 10 to z = -10 the fraction is 10 / 20 = 0.5.
        host.trace = [](traceResult_t *tr, const float *start, const float *end, const float *, const float *, int) {
            if (end[2] >= 0)
                return;
            tr->fraction = start[2] / (start[2] - end[2]);
            VectorSet(tr->endpos, end[0], end[1], 0);
            VectorSet(tr->plane.normal, 0, 0, 1);
        };
    }
};

TEST_F(PieceTest, FliesFreelyAndTumbles) {
    localEntity *le = Piece();
    le->leFlags = LEF_TUMBLE;
    le->angles.trType = TRJ_STILL;
    VectorSet(le->angles.trBase, 0, 90, 0);
    At(1025);
    ASSERT_EQ(host.sceneEntities.size(), 1u);
    // 25 ms at -200 units a second is a drop of 5 from 10. No floor is set up here, so nothing
    // stops the piece.
    EXPECT_FLOAT_EQ(host.sceneEntities[0].origin[2], 5);
    EXPECT_NEAR(host.sceneEntities[0].axis[0][1], 2, 1e-5) << "forward turned to +y and scaled by the radius";
}

TEST_F(PieceTest, BouncesOffTheFloorAndComesToRest) {
    Floor();
    localEntity *le = Piece();
    At(1100);   // would reach z = -10
    ASSERT_EQ(host.sceneEntities.size(), 1u);
    // The trajectory restarts from the contact point at the current time, so the next frame
    // carries on from the bounce and not from the old base.
    EXPECT_FLOAT_EQ(le->pos.trBase[2], 0);
    EXPECT_FLOAT_EQ(le->pos.trDelta[2], 100) << "reflected and halved";
    EXPECT_EQ(le->pos.trTime, 1100);
    EXPECT_EQ(le->pos.trType, TRJ_STRAIGHT);

    // A slow bounce stops it.
    CG_LocalEntityPoolInit();
    le = Piece();
    // From z = 1 this would reach -5 after 100 ms, so it hits the floor. The rebound is only 60 *
    // 0.5 = 30, against 100 in the bounce above, and the piece comes to rest.
    le->pos.trDelta[2] = -60;
    VectorSet(le->ref.origin, 0, 0, 1);
    le->pos.trBase[2] = 1;
    At(1100);
    EXPECT_EQ(le->pos.trType, TRJ_STILL);
}

TEST_F(PieceTest, RestingPieceSinksInItsLastSecond) {
    localEntity *le = Piece();
    le->pos.trType = TRJ_STILL;
    At(3000);
    ASSERT_EQ(host.sceneEntities.size(), 1u);
    EXPECT_FLOAT_EQ(host.sceneEntities[0].origin[2], 10);
    EXPECT_FALSE(host.sceneEntities[0].renderFlags & 0x80);
    // Half of the last second is left and the piece has sunk 8 units, from 10 to 2. The lighting
    // origin stays at the unsunk height, and flag 0x80 appears only with the sinking.
    At(4500);
    ASSERT_EQ(host.sceneEntities.size(), 1u);
    EXPECT_FLOAT_EQ(host.sceneEntities[0].origin[2], 2) << "half the sink";
    EXPECT_TRUE(host.sceneEntities[0].renderFlags & 0x80);
    EXPECT_FLOAT_EQ(host.sceneEntities[0].lightingOrigin[2], 10);
    EXPECT_FLOAT_EQ(le->ref.origin[2], 10) << "the stored origin stays";
}

TEST_F(PieceTest, LandingInTopBitContentsRemovesIt) {
    Floor();
    // The value is negative as an int, so the check has to look at the bit and not for a number
    // above zero. The piece reaches the floor at 1100 and is freed there instead of bouncing.
    host.contents = [](const float *, int) { return int(0x80000000u); };
    Piece();
    At(1100);
    EXPECT_TRUE(host.sceneEntities.empty());
    EXPECT_EQ(CG_ActiveLocalEntityCount(), 0);
}

TEST_F(LocalEntsTest, ResetAndFrameNamesReachThePool) {
    // The names the frame and the resets call are the pool's own.
    localEntity *le = Make(LE_TEMP_LIGHT);
    le->light = 100;
    // No At is needed: SetUp left the clock at 1000, when the light is at the start of its life.
    CG_AddLocalEntities();
    EXPECT_EQ(host.lights.size(), 1u);
    CG_InitLocalEntities();
    EXPECT_EQ(CG_ActiveLocalEntityCount(), 0);
}

} // namespace
