// Packet entities: what each entity of the snapshot puts into the scene, and where.
#include "ents_fixture.h"

#include <cstring>

// Each row puts entity 5 alone into the snapshot, runs one frame and looks at the scene list. The
// first four columns are input and the rest expected output; a row with count 0 leaves its
// remaining numbers at zero because they are not looked at. Models 333, 444 and 222 are the
// handles the fixture registered under game models 3 and 4 and inline model 2.
TEST_F(EntsTest, SceneEntitiesByKind) {
    struct Case {
        int type, modelindex, solid, eFlags;
        int count, model, reType, renderFlags, frame;
        const char *why;
    } cases[] = {
        { ET_GENERAL, 3, 0, 0, 1, 333, SHAPE_MODEL, 0, 7, "a general entity shows its game model" },
        { ET_GENERAL, 0, 0, 0, 0, 0, 0, 0, 0, "without a model nothing" },
        { ET_GENERAL, 3, 0, 0x4000, 1, 333, SHAPE_MODEL, 0x200, 12, "frames from time at 10 a second" },
        { ET_GENERAL, 3, 0, 0x8000, 1, 333, SHAPE_MODEL, 0x400, 9, "frames from the server entity" },
        { ET_CLIENT_THINK, 3, 0, 0, 1, 333, SHAPE_MODEL, 0, 7, "a client think is drawn as a general entity" },
        { ET_MOVER, 2, 0xffffff, 0, 1, 222, SHAPE_MODEL, 0x40, 7, "a brush mover shows its inline model" },
        { ET_MOVER, 4, 0, 0, 1, 444, SHAPE_MODEL, 0x40, 7, "a model mover shows its game model" },
        { ET_MOVER, 2, 0xffffff, 0x80, 0, 0, 0, 0, 0, "a hidden mover is not drawn" },
        { ET_MOVER, 0, 0, 0, 0, 0, 0, 0, 0, "a mover without a model is not drawn" },
        { ET_BEAM, 0, 0, 0, 1, 0, SHAPE_BEAM, 0x40, 0, "a beam from its base to origin2" },
        { ET_PUSH_TRIGGER, 3, 0, 0, 0, 0, 0, 0, 0, "triggers are not drawn" },
        { ET_HIDDEN, 3, 0, 0, 0, 0, 0, 0, 0, "hidden entities are not drawn" },
        { 12, 3, 0, 0, 0, 0, 0, 0, 0, "event entities are skipped" },
    };
    for (const Case &c : cases) {
        // Put appends to the snapshot, so without a fresh set-up the second row would carry two
        // entities and the scene list would still hold the first row's.
        SetUp();
        // At 10 frames a second, 1234 ms gives frame 12, which cannot be mistaken for the 7 or the
        // 9 set below.
        cg.time = 1234;
        entityState &es = Put(5, c.type, 10, 20, 30);
        es.modelindex = c.modelindex;
        es.solid = c.solid;
        es.eFlags = c.eFlags;
        // The client state says 7 and the server entity 9, so the frame found in the scene tells
        // which of the two was read.
        es.frame = 7;
        entities[5].state.frame = 9;
        // The trajectory base, origin2 and the server entity's current origin all differ. A beam
        // must therefore show 1 from the base and 6 from origin2, while other kinds must show 20
        // and 30 from the server entity.
        VectorSet(es.pos.trBase, 1, 2, 3);
        VectorSet(es.origin2, 4, 5, 6);
        CG_AddPacketEntities();
        ASSERT_EQ(int(host.sceneEntities.size()), c.count) << c.why;
        // An empty scene has no element 0 to look at.
        if (!c.count)
            continue;
        const refEntity &r = host.sceneEntities[0];
        EXPECT_EQ(r.model, c.model) << c.why;
        EXPECT_EQ(r.reType, c.reType) << c.why;
        EXPECT_EQ(r.renderFlags, c.renderFlags) << c.why;
        EXPECT_EQ(r.frame, c.frame) << c.why;
        if (c.type == ET_BEAM) {
            EXPECT_FLOAT_EQ(r.origin[0], 1) << c.why;
            EXPECT_FLOAT_EQ(r.oldOrigin[2], 6) << c.why;
            EXPECT_FLOAT_EQ(r.axis[1][1], 1) << c.why;
        } else {
            EXPECT_FLOAT_EQ(r.origin[1], 20) << c.why;
            EXPECT_FLOAT_EQ(r.oldOrigin[2], 30) << c.why;
        }
    }
}

// Being left out of the scene must not cut short the rest of an entity's handling: its origin for
// sounds, its loop sound and its light are still handed over, once each.
TEST_F(EntsTest, UndrawnKindsStillSoundAndShine) {
    for (int type : { ET_PUSH_TRIGGER, ET_TELEPORT_TRIGGER, ET_HIDDEN }) {
        SetUp();
        entityState &es = Put(5, type, 10, 20, 30);
        es.loopSound = 6;
        // The light packs red in the lowest byte, then green, blue and intensity. Here that gives
        // 255 / 255 = 1, 128 / 255, 0 and 50 x 4 = 200.
        es.constantLight = 255 | (128 << 8) | (0 << 16) | (50 << 24);
        CG_AddPacketEntities();
        EXPECT_TRUE(host.sceneEntities.empty());
        ASSERT_EQ(host.Count(CG_S_SET_ENTITY_ORIGIN), 1);
        ASSERT_EQ(host.Count(CG_S_ADD_LOOP_SOUND), 1);
        ASSERT_EQ(host.Count(CG_R_ADD_DYNAMIC_LIGHT), 1);
        for (const fakeCgameCall &c : host.calls) {
            if (c.call == CG_S_ADD_LOOP_SOUND) {
                EXPECT_EQ(c.words[3], 666) << "the level's registered sound of the index";
            }
            if (c.call == CG_R_ADD_DYNAMIC_LIGHT) {
                EXPECT_FLOAT_EQ(c.Float(1), 200) << "intensity byte x 4";
                EXPECT_FLOAT_EQ(c.Float(2), 1);
                EXPECT_FLOAT_EQ(c.Float(3), 128 / 255.0f);
                EXPECT_FLOAT_EQ(c.Float(4), 0);
            }
        }
    }
}

// The same index 6 that becomes 666 for a trigger must go out as plain 6 for a mover, so the
// lookup depends on the entity's type. The mover has no model here, which does not silence it.
TEST_F(EntsTest, MoverLoopSoundIsAlreadyAHandle) {
    entityState &es = Put(5, ET_MOVER);
    es.loopSound = 6;
    CG_AddPacketEntities();
    ASSERT_EQ(host.Count(CG_S_ADD_LOOP_SOUND), 1);
    for (const fakeCgameCall &c : host.calls) {
        if (c.call == CG_S_ADD_LOOP_SOUND) {
            EXPECT_EQ(c.words[3], 6);
        }
    }
}

// The whole message is compared, including the newline that ends one and not the other. Item index
// 0 is the exception at the end: it stops nothing and draws nothing.
TEST_F(EntsTest, BadEntitiesStopTheGame) {
    struct Case { int type, modelindex; const char *error; const char *why; } cases[] = {
        { ET_ITEM, 39, "Bad item index 39 on entity", "one past the item count" },
        { -1, 0, "Bad entity type: -1\n", "a negative type" },
    };
    for (const Case &c : cases) {
        // The fatal error cuts the frame short, so the next row starts from a fresh level and
        // snapshot.
        SetUp();
        Put(5, c.type).modelindex = c.modelindex;
        EXPECT_EQ(FatalOf([] { CG_AddPacketEntities(); }), c.error) << c.why;
    }
    SetUp();
    Put(5, ET_ITEM).modelindex = 0;
    CG_AddPacketEntities();
    EXPECT_TRUE(host.sceneEntities.empty()) << "an item without a model draws nothing";
}

// The time is 1000 throughout, so a delay of 3001 leaves 2001 ms and one of 2999 leaves 1999.
// While beaming in, the plain model shows with more than 2000 ms left; while beaming out, with
// less. At exactly 2000 ms both show the overlay alone.
TEST_F(EntsTest, BeamEffectsByTheirEndTime) {
    struct Case { int flags, delay, plain; const char *shader; const char *why; } cases[] = {
        { 0x800000, 3001, 1, "powerups/beamEffect", "beaming in, still whole" },
        { 0x800000, 3000, 0, "powerups/beamEffect", "at exactly 2000 ms only the overlay shows" },
        { 0x400000, 2999, 1, "powerups/beamEffect", "beaming out, still there" },
        { 0x400000 | 0x1000000, 3000, 0, "powerups/kralBeamEffect", "beaming out, gone at 2000 ms" },
        { 0x2000000, 0, 0, "powerups/disruptor", "the disruptor overlay" },
    };
    for (const Case &c : cases) {
        SetUp();
        entityState &es = Put(5, ET_GENERAL);
        es.modelindex = 3;
        // Flags and end time are set on the server entity only; the client state's flags stay
        // zero.
        entities[5].state.eFlags = c.flags;
        entities[5].delay = c.delay;
        CG_AddPacketEntities();
        ASSERT_EQ(int(host.sceneEntities.size()), c.plain + 1) << c.why;
        // The overlay comes last in the scene. With plain set, the first entry is the model
        // without a custom shader; otherwise the first and the last entry are the same overlay.
        EXPECT_EQ(host.sceneEntities[0].customShader == 0, bool(c.plain)) << c.why;
        EXPECT_NE(host.sceneEntities.back().customShader, 0) << c.why;
        EXPECT_EQ(host.Texts(CG_R_LOAD_SHADER), std::vector<std::string>{ c.shader }) << c.why;
    }
    SetUp();
    entityState &es = Put(5, ET_GENERAL);
    es.modelindex = 3;
    entities[5].state.eFlags = 0x400000 | 0x800000;
    // The end time 900 is already behind the current time 1000.
    entities[5].delay = 900;
    CG_AddPacketEntities();
    EXPECT_EQ(entities[5].state.eFlags, 0) << "both beam bits expire once their time has passed";
}

// The bit is set on both sides, but it is the server entity's copy that must be gone after the
// frame, with one extents query made.
TEST_F(EntsTest, SizeFromModelIsAskedOnce) {
    entityState &es = Put(5, ET_GENERAL);
    es.modelindex = 3;
    es.eFlags = 0x800;
    entities[5].state.eFlags = 0x800;
    CG_AddPacketEntities();
    EXPECT_EQ(host.Count(CG_R_MODEL_EXTENTS), 1);
    EXPECT_EQ(entities[5].state.eFlags & 0x800, 0) << "cleared in the server entity";
}

// For a speaker, clientNum is the random spread and frame the wait, both in units of 100 ms, and
// eventParm is the sound index, here 6 for handle 666.
TEST_F(EntsTest, SpeakerPlaysAndWaits) {
    entityState &es = Put(5, ET_SPEAKER);
    es.clientNum = 0;
    es.eventParm = 6;
    es.frame = 3;
    CG_AddPacketEntities();
    EXPECT_EQ(host.Count(CG_S_PLAY_SOUND), 0) << "no random spread means a speaker plays only once, by event";

    es.clientNum = 1;
    // The generator is seeded alike before the frame and before the sum below, so both draw the
    // same number. This holds only while the frame's first rand() is the speaker's.
    srand(5);
    CG_AddPacketEntities();
    srand(5);
    // This maps 0 to -100 ms and 32767 to +100 ms, so the next sound falls between 1200 and 1400.
    const float spread = (float(rand() & 0x7fff) / 32767 - 0.5f) * 2 * 100;
    ASSERT_EQ(host.Count(CG_S_PLAY_SOUND), 1);
    for (const fakeCgameCall &c : host.calls) {
        if (c.call == CG_S_PLAY_SOUND) {
            EXPECT_EQ(c.words[1], 5);
            EXPECT_EQ(c.words[2], 5) << "the speaker channel";
            EXPECT_EQ(c.words[3], 666);
        }
    }
    EXPECT_EQ(cg_entities[5].nextSoundTime, int(1000.0f + 300 + spread));
    // The clock still stands at 1000, before the earliest possible next time.
    host.Forget();
    CG_AddPacketEntities();
    EXPECT_EQ(host.Count(CG_S_PLAY_SOUND), 0) << "it waits for its next time";
}

// A time of 1025 between snapshots at 1000 and 1100 gives the fraction 0.25. The origin goes from
// 0 to 25 of 100; the angle goes from 350 towards 390 rather than back to 30, which gives 350 +
// 0.25 x 40 = 360.
TEST_F(EntsTest, InterpolationBetweenSnapshots) {
    snapshot &next = cg.activeSnapshots[1];
    memset(&next, 0, sizeof next);
    next.serverTime = 1100;
    cg.nextSnap = &next;
    cg.time = 1025;
    entityState &es = Put(5, ET_GENERAL);
    cg_entities[5].interpolate = 1;
    es.pos.trType = TRJ_STILL_LERP;
    VectorSet(es.pos.trBase, 0, 0, 0);
    VectorSet(es.apos.trBase, 0, 350, 0);
    // The next state starts as a copy, so the two differ only in the places set below.
    cg_entities[5].nextState = es;
    VectorSet(cg_entities[5].nextState.pos.trBase, 100, 0, 0);
    VectorSet(cg_entities[5].nextState.apos.trBase, 0, 30, 0);
    CG_AddPacketEntities();
    EXPECT_FLOAT_EQ(cg.frameFraction, 0.25f);
    EXPECT_FLOAT_EQ(cg_entities[5].lerpOrigin[0], 25);
    EXPECT_FLOAT_EQ(cg_entities[5].lerpAngles[1], 360) << "angles go the short way over north";

    // With both snapshots at 1000 the time span is zero and cannot be divided by.
    next.serverTime = 1000;
    CG_AddPacketEntities();
    EXPECT_FLOAT_EQ(cg.frameFraction, 0) << "equal server times give no fraction";

    // The entity is still marked for interpolation, and without a next snapshot that is fatal.
    cg.nextSnap = nullptr;
    EXPECT_EQ(FatalOf([] { CG_AddPacketEntities(); }), "CG_AddCEntity: cg.nextSnap == NULL");
}

TEST_F(EntsTest, PlacesFollowTheServerEntityAndItsMover) {
    struct Case { int svFlagsHeld, trType; float x; const char *why; } cases[] = {
        { 0, TRJ_STILL, 10, "at rest: the current origin" },
        { 0, TRJ_STRAIGHT, 1 + 2 * 0.5f, "moving: its trajectory at cg.time" },
        { 1, TRJ_STRAIGHT, 10, "a held origin wins over the trajectory" },
    };
    for (const Case &c : cases) {
        SetUp();
        // Half a second after the trajectory's start, 2 units a second have added 1 to the base of
        // 1, so a moving entity is at 2 and not at its current origin of 10.
        cg.time = 1500;
        Put(5, ET_GENERAL, 10, 0, 0);
        entities[5].state.pos.trType = c.trType;
        entities[5].state.pos.trTime = 1000;
        VectorSet(entities[5].state.pos.trBase, 1, 0, 0);
        VectorSet(entities[5].state.pos.trDelta, 2, 0, 0);
        // The held flag is the top bit of the signed flags field, hence the unsigned constant and
        // the cast.
        if (c.svFlagsHeld)
            entities[5].state.eFlags = int(0x80000000u);
        CG_AddPacketEntities();
        EXPECT_FLOAT_EQ(cg_entities[5].lerpOrigin[0], c.x) << c.why;
    }

    // The mover is described only by its client state and is in no snapshot. At 8 units a second
    // it stands at 8 at time 1000 and at 12 at time 1500, so the point rises by 4.
    SetUp();
    entityState &mover = cg_entities[9].currentState;
    mover.eType = ET_MOVER;
    mover.pos.trType = TRJ_STRAIGHT;
    mover.pos.trTime = 0;
    VectorSet(mover.pos.trDelta, 0, 0, 8);
    const vec3_t in = { 1, 1, 1 };
    vec3_t out;
    CG_AdjustForMover(in, 9, 1000, 1500, out);
    EXPECT_FLOAT_EQ(out[2], 1 + 4) << "carried by what the mover moved in between";
    mover.eType = ET_GENERAL;
    CG_AdjustForMover(in, 9, 1000, 1500, out);
    EXPECT_FLOAT_EQ(out[2], 1) << "only movers carry";
}

// Entity 0 is the viewer, as the zeroed snapshot has client number 0. Its server origin is zero,
// so the 7 can only come from the predicted state.
TEST_F(EntsTest, ViewerUsesThePredictedState) {
    Put(0, ET_GENERAL).modelindex = 3;
    VectorSet(cg.predictedPlayerState.origin, 7, 8, 9);
    CG_AddPacketEntities();
    EXPECT_FLOAT_EQ(cg_entities[0].lerpOrigin[0], 7);
}

// The child's place depends on the parent's frames as well as its axes, so the query must carry
// both frames and the blend between them. The parent's back-lerp counts from the new frame to the
// old one and the query the other way, hence 1 - 0.25 = 0.75.
TEST_F(EntsTest, ModelOnATag) {
    refEntity parent, child;
    memset(&parent, 0, sizeof parent);
    memset(&child, 0, sizeof child);
    VectorSet(parent.origin, 100, 0, 0);
    VectorSet(parent.axis[0], 0, 1, 0);   // turned 90 degrees
    VectorSet(parent.axis[1], -1, 0, 0);
    VectorSet(parent.axis[2], 0, 0, 1);
    parent.oldFrame = 2;
    parent.frame = 3;
    parent.backLerp = 0.25f;
    CG_PositionEntityOnTag(&child, &parent, 5, "tag_eye");
    ASSERT_EQ(host.Count(CG_R_TAG_ORIENTATION), 1);
    const fakeCgameCall &call = host.calls.back();
    EXPECT_EQ(call.words[1], 5);
    EXPECT_EQ(call.words[2], 2) << "from the parent's old frame";
    EXPECT_EQ(call.words[3], 3) << "to its frame";
    EXPECT_FLOAT_EQ(call.Float(4), 0.75f) << "at 1 - the parent's back-lerp";
    EXPECT_FLOAT_EQ(child.origin[0], 100) << "a missing tag sits at the parent's origin";
    EXPECT_FLOAT_EQ(child.backLerp, 0.25f);
}
