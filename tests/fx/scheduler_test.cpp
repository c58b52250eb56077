// The effect table: where primitives go, when they end, what a frozen or paused clock does, and
// the debug counters.
#include "tests/fx/fx_fixture.h"

namespace {
const vec3_t ahead = { 100, 0, 0 };
const vec3_t rising = { 0, 0, 100 };

// A sprite that neither moves, grows nor fades, so that its life is the one thing the tests vary.
// It gives one polygon for each frame it is drawn, and null while the frame time is 0.
FXSprite *Sprite(float life) { return FX_CreateSprite(ahead, nullptr, nullptr, 7, 0, 4, 0, 1, 1, 0, 0, life); }

// Fills the table exactly when it starts out empty; on a table already in use, the later calls
// would recycle slots.
void FillTable(float life) {
    for (int i = 0; i < FX_MAX_EFFECTS; i++)
        Sprite(life);
}

// Compares addresses without reading through p, so it can be asked about a primitive that may be
// gone; -1 means no slot holds it.
int SlotOf(const FXPrimitive *p) {
    for (int i = 0; i < FX_MAX_EFFECTS; i++)
        if (fxEffects[i].primitive == p)
            return i;
    return -1;
}

// Shared by the tests that use PlaceASprite, so each sets it to 0 before its frame.
int fired;
void PlaceASprite(const vec3_t, const vec3_t, const vec3_t, const vec3_t) {
    fired++;
    Sprite(10000);
}
} // namespace

TEST_F(EffectsTest, PlacementRunsRoundTheTableAndRecyclesSlotZeroWhenFull) {
    FXSprite *first = Sprite(10000);
    FXSprite *second = Sprite(10000);
    EXPECT_EQ(SlotOf(first), 0) << "the cursor starts at slot 0";
    EXPECT_EQ(SlotOf(second), 1);
    EXPECT_EQ(first->startTime, 1000) << "stamped with the client time";
    EXPECT_EQ(fxEffects[0].endTime, 11000) << "the slot keeps a copy of the end time";

    FX_ResetEffects();
    FillTable(10000);
    ASSERT_EQ(Live(), FX_MAX_EFFECTS);
    // Kept for its address alone; the object may be destroyed by the next placement and must not
    // be read.
    const FXPrimitive *oldest = fxEffects[0].primitive;
    FXSprite *extra = Sprite(10000);
    EXPECT_EQ(SlotOf(extra), 0) << "a full table recycles slot 0";
    EXPECT_NE(fxEffects[0].primitive, oldest);
    FXSprite *another = Sprite(10000);
    EXPECT_EQ(SlotOf(another), 1) << "but never the primitive placed just before, which its caller may still hold";
    extra->flags = FXF_ALPHA_BLEND;   // still alive to be adjusted
    // The newest primitive is now in slot 1, which frees slot 0 for recycling again.
    EXPECT_EQ(SlotOf(Sprite(10000)), 0) << "after that slot 0 again";

    // Two slots are opened to see when the search finds them. The next placement still recycles
    // slot 1, which leaves the count two short; the two after it fill slots 5 and 9 and bring it
    // back to the full table.
    FX_KillEffect(&fxEffects[5]);
    FX_KillEffect(&fxEffects[9]);
    EXPECT_EQ(SlotOf(Sprite(10000)), 1) << "the cursor was lost: recycling again, past the newest in slot 0";
    EXPECT_EQ(SlotOf(Sprite(10000)), 5) << "then the search runs on from there";
    EXPECT_EQ(SlotOf(Sprite(10000)), 9);
    EXPECT_EQ(fxActiveCount, FX_MAX_EFFECTS);
}

TEST_F(EffectsTest, LifetimesAndRemoval) {
    struct Case {
        // A life of 3e9 ms is more than a signed 32-bit clock can hold (2147483647), so a plain
        // sum with the start time would not fit.
        float life;
        int frames, ms;
        bool alive;
        const char *why;
    } cases[] = {
        { 100, 2, 50, true, "at its end time exactly a primitive is still drawn" },
        { 100, 3, 50, false, "the first frame after its end time removes it" },
        { 0, 1, 50, false, "a life of 0 ends on the next frame" },
        { 5000, 99, 50, true, "a long life outlasts the frames" },
        { 3e9f, 10, 100, true, "a life beyond the clock's range never turns into a past end time" },
    };
    for (const Case &c : cases) {
        FX_ResetEffects();
        FXSprite *s = Sprite(c.life);
        Frames(c.frames, c.ms);
        EXPECT_EQ(Scheduled(s), c.alive) << c.why;
        EXPECT_EQ(host.polygons.size(), c.alive ? 1u : 0u) << c.why;
    }
}

TEST_F(EffectsTest, NeverExpiringSpawnerEndsOnlyWhenCleared) {
    // The life of -1 is what asks for no end; the slot then holds a marker instead of a time.
    FXSpawner *s = FX_CreateSpawner(ahead, nullptr, nullptr, nullptr, 100, nullptr, 0, -1, nullptr, 1000);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(fxEffects[0].endTime, FX_NEVER_EXPIRES);
    Frames(200, 100);
    EXPECT_TRUE(Scheduled(s));
    FX_KillAllEffects();
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(fxActiveCount, 0);
}

TEST_F(EffectsTest, PausedClockCreatesNothingAndAdvancesNothing) {
    FXSprite *moving = FX_CreateSprite(ahead, rising, nullptr, 7, 0, 4, 0, 1, 1, 0, 0, 200);
    cg.frametime = 0;
    EXPECT_EQ(Sprite(1000), nullptr) << "no primitive while the frame time is 0";
    EXPECT_EQ(FX_CreateElectricity(ahead, ahead, 1, 0, 1, 1, 0, 1, 1, 100), nullptr);
    EXPECT_EQ(Live(), 1);
    FX_ScheduleEffect(nullptr, 5);   // ignored
    // 100 ms into a life of 200, with the frame time still 0, so a wrong step would have to come
    // from the clock itself.
    cg.time += 100;
    host.Forget();
    FX_RunEffects(0);
    EXPECT_FLOAT_EQ(moving->origin[2], 0) << "not advanced while paused";
    EXPECT_EQ(host.polygons.size(), 1u) << "but still drawn";
    // Now 250 ms have passed. Expiry is judged by the client time, not by the frame time, so a
    // pause does not lengthen a life.
    cg.time += 150;
    FX_RunEffects(0);
    EXPECT_FALSE(Scheduled(moving)) << "and still expired by time";
}

TEST_F(EffectsTest, FreezeHoldsStateAndPushesEndTimes) {
    FXSprite *s = FX_CreateSprite(ahead, rising, nullptr, 7, 0, 4, 0, 1, 0, 0, 0, 200);
    FXSpawner *forever = FX_CreateSpawner(ahead, nullptr, nullptr, nullptr, 100, nullptr, 0, -1, nullptr, 1000);
    SetCvar(fx_freeze, 1);
    Frames(10, 50);
    EXPECT_TRUE(Scheduled(s)) << "its end time grew with every frozen frame";
    // Made at 1000 with a life of 200, then pushed by 10 frozen frames of 50 ms, which gives 1700.
    EXPECT_EQ(fxEffects[0].endTime, 1200 + 500);
    // The marker must not be pushed along with real end times, or the spawner would turn into one
    // that expires.
    EXPECT_EQ(fxEffects[1].endTime, FX_NEVER_EXPIRES);
    EXPECT_TRUE(Scheduled(forever));
    EXPECT_FLOAT_EQ(s->origin[2], 0) << "nothing moves";
    EXPECT_FLOAT_EQ(s->alpha, 1) << "nothing fades";
    EXPECT_EQ(host.polygons.size(), 1u) << "frozen primitives are still drawn";
    SetCvar(fx_freeze, 0);
    Frame(50);
    EXPECT_GT(s->origin[2], 0);
}

TEST_F(EffectsTest, AdvanceReturningFalseRemovesThePrimitive) {
    FXParticle *p = FX_CreateParticle(nullptr, ahead, nullptr, nullptr, 3, 0, 4, 0, 1, 1, 0, 0, 10000,
                                      [](FXParticle *, void *) { return false; });
    Frame(50);
    EXPECT_FALSE(Scheduled(p));
    EXPECT_TRUE(host.polygons.empty()) << "killed before it was ever drawn";
    EXPECT_EQ(fxActiveCount, 0);
}

// A spawner in slot 0 firing into a full table: the recycling must not destroy the spawner while
// it is being advanced.
TEST_F(EffectsTest, RecyclingNeverDestroysThePrimitiveBeingAdvanced) {
    fired = 0;
    FXSpawner *s = FX_CreateSpawner(ahead, nullptr, nullptr, nullptr, 1000, PlaceASprite, 0, 10000, nullptr, 1000);
    // Slot 0 matters here: it is the slot a full table would recycle first, so the spawner is
    // directly in the way of its own sprite.
    ASSERT_EQ(SlotOf(s), 0);
    for (int i = 1; i < FX_MAX_EFFECTS; i++)
        Sprite(10000);
    ASSERT_EQ(Live(), FX_MAX_EFFECTS);
    Frame(50);
    // The spawner fires on its first frame and does not wait out its delay of 1000 ms.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(SlotOf(s), 0) << "the spawner lives on in its slot";
    EXPECT_EQ(Live(), FX_MAX_EFFECTS) << "its neighbour's slot took the new sprite";
}

TEST_F(EffectsTest, PrimitivesPlacedDuringThePassRunLaterInTheTable) {
    fired = 0;
    FXSpawner *s = FX_CreateSpawner(ahead, nullptr, nullptr, nullptr, 1000, PlaceASprite, 0, 10000, nullptr, 1000);
    ASSERT_NE(s, nullptr);
    Frame(50);
    EXPECT_EQ(fired, 1);
    // The spawner draws nothing itself, so the one polygon is the new sprite's: it took slot 1,
    // which the pass had not reached yet.
    EXPECT_EQ(host.polygons.size(), 1u) << "the sprite went to a later slot and was drawn in the same pass";
}

TEST_F(EffectsTest, DebugCounters) {
    struct Case {
        int debug, memory;
        std::vector<std::string> printed;
    } cases[] = {
        { 0, 0, {} },
        { 1, 0, { "Number of Effects Active: 2\n" } },
        { 0, 1, {} },
        { 1, 1, { "Number of Effects Active: 2\n", "FXMEM Current Memory Usage: 0\n" } },
    };
    // Made once for the four cases, which run 200 ms together, well inside the life of 10000. The
    // memory line needs both settings on.
    Sprite(10000);
    Sprite(10000);
    for (const Case &c : cases) {
        SetCvar(fx_debug, c.debug);
        SetCvar(fx_memoryInfo, c.memory);
        prints.clear();
        Frame(50);
        EXPECT_EQ(prints, c.printed) << "debug " << c.debug << " memory " << c.memory;
    }
}

// More effects than the scene can hold: the rest are dropped with one warning, never handed on.
TEST_F(EffectsTest, SceneLimitsDropTheExcessWithOneWarning) {
    for (int i = 0; i < FX_MAX_SCENE_POLYS + 200; i++)
        Sprite(10000);
    for (int frame = 0; frame < 3; frame++) {
        Frame(50);
        EXPECT_EQ(int(host.polygons.size()), FX_MAX_SCENE_POLYS);
        EXPECT_EQ(FX_PolygonsThisFrame(), FX_MAX_SCENE_POLYS);
        // An upper limit only, since the polygon limit is what stops these sprites.
        EXPECT_LE(FX_PolygonVertsThisFrame(), FX_MAX_SCENE_POLYVERTS);
        EXPECT_EQ(host.Texts(CG_PRINT_TEXT).size(), frame == 0 ? 1u : 0u) << "one warning, not one per frame";
    }
    FX_ResetEffects();
    // One sprite over the limit is enough to warn, provided that the reset has cleared the note
    // that a warning was given.
    for (int i = 0; i < FX_MAX_SCENE_POLYS + 1; i++)
        Sprite(10000);
    Frame(50);
    EXPECT_EQ(host.Texts(CG_PRINT_TEXT).size(), 1u) << "a new level warns again";
}

namespace {
void PlaceAnInstantSprite(const vec3_t, const vec3_t, const vec3_t, const vec3_t) {
    const vec3_t at = { 100, 0, 0 }, white = { 1, 1, 1 };
    // Alpha blending puts the fade in the alpha byte. At the end of its life that is 0.5 x 255 =
    // 127; taken as just started, it would be 255.
    FX_CreateSpriteEx(at, nullptr, nullptr, white, white, 7, 4, 0, 1, 0.5f, 0, 0, 0, FXF_ALPHA_BLEND);
}
} // namespace

// A primitive placed during the pass with a life of 0 is advanced in the same millisecond it
// starts and ends: it is at the end of its life, not at 0 / 0.
TEST_F(EffectsTest, ALifeOfNoLengthIsAtItsEnd) {
    FX_CreateSpawner(ahead, nullptr, nullptr, nullptr, 1000, PlaceAnInstantSprite, 0, 10000, nullptr, 1000);
    Frame(50);
    ASSERT_EQ(host.polygons.size(), 1u);
    EXPECT_EQ(host.polygons[0].verts[0].modulate[3], 127) << "its end alpha of 0.5";
}

TEST_F(EffectsTest, AStereoFrameMovesTheEffectsOnceAndDrawsThemForBothEyes) {
    // Set by hand, because this test calls CG_RunFrameEffects itself instead of going through
    // Frame.
    cg.frametime = 50;
    FXSprite *moving = FX_CreateSprite(ahead, rising, nullptr, 7, 0, 4, 0, 1, 1, 0, 0, 5000);
    ASSERT_NE(moving, nullptr);
    cg.oldTime = cg.time;
    cg.time += 50;
    host.Forget();
    CG_RunFrameEffects(1);   // the left eye
    const float afterLeft = moving->origin[2];
    EXPECT_GT(afterLeft, 4.5f) << "50 ms at 100 units a second";
    CG_RunFrameEffects(2);   // the right eye of the same frame
    EXPECT_FLOAT_EQ(moving->origin[2], afterLeft) << "the second eye does not move it again";
    // The record was cleared once, before the left eye, so it holds the polygons of both passes.
    EXPECT_EQ(host.polygons.size(), 2u) << "each eye draws it";
    // The second pass must not leave the frame time at 0, or later code in the same frame could
    // create no primitives.
    EXPECT_EQ(cg.frametime, 50) << "the frame keeps its time for what follows";

    cg.time += 50;
    CG_RunFrameEffects(0);   // a plain frame after it moves it on
    EXPECT_GT(moving->origin[2], afterLeft + 4);
}
