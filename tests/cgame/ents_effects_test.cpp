// The looks server-entity fields give a drawn entity: the species door's dissolve, the portal
// surface, the pulsing and repaired models, the beam overlay's timing and the eye laser.
#include "ents_fixture.h"
#include "shared/q_normals.h"

#include <cmath>

// The count picks the door's state: 0 whole, 1 fading out, 2 fading in, 3 gone. The effect time
// gives the alpha: 500 ms ahead is 0.5 x 255, cut to 127, and fading in inverts that to 255 - 127
// = 128.
TEST_F(EntsTest, SpeciesDoorDissolvesByItsCount) {
    struct Case {
        int count, fxFromNow;
        // Models drawn after the brush: none when the door is gone, one when it is whole, and two
        // while it dissolves, the second being the glow.
        int passes, alpha;   // alpha as shown
        // Follows the effect time, one second for each 1000 ms: between -200 and 500 it moves from
        // 1.0 to 1.7. At the same effect time, fading in runs 1.6 ahead of fading out.
        float shaderTime;
        const char *why;
    } cases[] = {
        { 0, 0, 1, 255, 0, "at rest the second model is whole" },
        { 3, 500, 0, 0, 0, "count 3: gone" },
        { 1, 500, 2, 127, 1.7f, "fading out: half a second left is half its alpha" },
        { 2, 500, 2, 128, 3.3f, "fading in: the same alpha bit-inverted" },
        { 1, -200, 2, 0, 1.0f, "an effect time passed gives no alpha" },
        { 2, 4000, 2, 0, 6.8f, "far ahead the alpha is held at 255 before inverting" },
    };
    for (const Case &c : cases) {
        SetUp();
        entityState &es = Put(5, ET_MOVER);
        es.solid = 0xffffff;
        es.modelindex = 2;
        es.modelindex2 = 4;
        gentity &g = entities[5];
        g.svFlags = SVF_SPECIES_DOOR;
        g.count = c.count;
        g.stateTime = cg.time + c.fxFromNow;
        // The box's centre is 5, 10, 15, which is where the model has to appear.
        VectorSet(g.absmin, 0, 0, 0);
        VectorSet(g.absmax, 10, 20, 30);
        // A yaw of 90 turns the forward axis onto y, so axis[0][1] comes out as 1.
        VectorSet(g.state.angles, 0, 90, 0);
        CG_AddPacketEntities();
        ASSERT_EQ(int(host.sceneEntities.size()), 1 + c.passes) << c.why;
        EXPECT_EQ(host.sceneEntities[0].model, 222) << "the brush is drawn first, " << c.why;
        // With no passes the brush is the only scene entity, and index 1 would lie past the end of
        // the list.
        if (!c.passes)
            continue;
        const refEntity &model = host.sceneEntities[1];
        EXPECT_EQ(model.model, 444) << c.why;
        EXPECT_FLOAT_EQ(model.origin[2], 15) << "at the centre of its box, " << c.why;
        EXPECT_NEAR(model.axis[0][1], 1, 1e-6) << "turned by the server entity's angles, " << c.why;
        EXPECT_EQ(model.shaderRGBA[3], c.alpha) << c.why;
        if (c.passes < 2)
            continue;
        // The glow carries the fade in its colour and keeps its alpha at 255, while the model
        // carries it in its alpha: at 127 the model has alpha 127 and the glow red 127.
        const refEntity &glow = host.sceneEntities[2];
        EXPECT_EQ(glow.customShader, host.HandleOf("fixitEffect")) << c.why;
        EXPECT_EQ(glow.shaderRGBA[0], c.alpha) << c.why;
        EXPECT_EQ(glow.shaderRGBA[3], 255) << c.why;
        EXPECT_NEAR(glow.shaderTime, c.shaderTime, 1e-4) << c.why;
    }
}

TEST_F(EntsTest, PortalSurfaceFacesItsNormal) {
    entityState &es = Put(5, ET_PORTAL_SURFACE, 1, 2, 3);
    es.eventParm = 40;
    // The roll travels in clientNum: 64 of 256 steps is a quarter turn, so skinNum becomes 90.
    es.clientNum = 64;
    es.frame = 2;
    VectorSet(es.origin2, 7, 8, 9);
    CG_AddPacketEntities();
    ASSERT_EQ(host.sceneEntities.size(), 1u);
    const refEntity &r = host.sceneEntities[0];
    EXPECT_EQ(r.reType, SHAPE_PORTAL);
    EXPECT_FLOAT_EQ(r.origin[2], 3);
    EXPECT_FLOAT_EQ(r.oldOrigin[0], 7) << "the remote view point";
    EXPECT_EQ(r.frame, 2);
    EXPECT_EQ(r.skinNum, 90) << "the roll in 1/256 turns, as degrees";
    vec3_t normal;
    Vec3_FromNormalIndex(40, normal);
    for (int k = 0; k < 3; k++)
        EXPECT_FLOAT_EQ(r.axis[0][k], normal[k]);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(DotProduct(r.axis[i], r.axis[j]), i == j ? 1 : 0, 1e-5) << "an orthonormal axis";
    // Being orthonormal is not enough, since a mirrored axis passes that check too. The cross
    // product settles the handedness.
    vec3_t cross = { r.axis[0][1] * r.axis[1][2] - r.axis[0][2] * r.axis[1][1],
                     r.axis[0][2] * r.axis[1][0] - r.axis[0][0] * r.axis[1][2],
                     r.axis[0][0] * r.axis[1][1] - r.axis[0][1] * r.axis[1][0] };
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(r.axis[2][k], cross[k], 1e-5) << "row 2 = row 0 x row 1";
}

TEST_F(EntsTest, GeneralEntityPulsesAndShowsItsRepair) {
    // A writable array, since a string literal does not convert to a plain char pointer in C++. It
    // outlives the loop, so the pointer stored in each row stays valid.
    char model[] = "models/mapobjects/console.md3";
    // The repair rows sit 1 ms either side of the three second limit. Past it the pass does more
    // than leave the glow out: it clears the flag on the server entity, so flagsAfter drops to 0.
    struct Case {
        int serverFlags, sinceFx;
        int scenes, flagsAfter;
        float scale;
        const char *why;
    } cases[] = {
        { 0x100000, 0, 1, 0x100000, 1 + 0.2f * sinf(500 * 0.004f), "a dying mine pulses from its death time" },
        { 0x80000, 2999, 2, 0x80000, 1, "under repair: the repair glow over the model" },
        { 0x80000, 3001, 1, 0, 1, "three seconds after the repair began the glow ends" },
    };
    for (const Case &c : cases) {
        SetUp();
        cg.time = 5000;
        Put(5, ET_GENERAL).modelindex = 3;
        gentity &g = entities[5];
        g.state.eFlags = c.serverFlags;
        g.attackDebounceTime = 4800;
        g.stateTime = cg.time - c.sinceFx;
        g.model = model;
        CG_AddPacketEntities();
        ASSERT_EQ(int(host.sceneEntities.size()), c.scenes) << c.why;
        EXPECT_EQ(g.state.eFlags, c.flagsAfter) << c.why;
        const refEntity &r = host.sceneEntities[0];
        // The scale is read back as the length of an axis, which is 1 when nothing stretches it.
        // For the pulsing row sin(2) is about 0.909, giving about 1.18.
        EXPECT_NEAR(sqrtf(DotProduct(r.axis[1], r.axis[1])), c.scale, 1e-5) << c.why;
        if (c.scenes == 2) {
            const refEntity &glow = host.sceneEntities[1];
            EXPECT_EQ(glow.model, host.HandleOf(model)) << "the model named by the server entity";
            EXPECT_EQ(glow.customShader, host.HandleOf("fixitEffect"));
            // The glow's shader clock is the moment the repair began, in seconds: 5000 - 2999
            // gives 2.001.
            EXPECT_FLOAT_EQ(glow.shaderTime, float(g.stateTime) / 1000);
        }
    }
}

TEST_F(EntsTest, BeamOverlayTimedFromTheEffectTime) {
    Put(5, ET_GENERAL).modelindex = 3;
    entities[5].state.eFlags = 0x800000;
    // Two separate times: delay is when the beam ends and decides what is drawn, while stateTime
    // only feeds the overlay's shader, 2500 ms becoming 2.5. The entity's own model is left out
    // here, hence a single scene entity.
    entities[5].delay = cg.time + 2000;
    entities[5].stateTime = 2500;
    CG_AddPacketEntities();
    ASSERT_EQ(host.sceneEntities.size(), 1u) << "two seconds before the end only the overlay shows";
    EXPECT_FLOAT_EQ(host.sceneEntities[0].shaderTime, 2.5f);
}

TEST_F(EntsTest, EyeLaserFromTheEyeTagToWhatItHits) {
    // Answers every trace alike, whatever its arguments: stopped half way at x 512, on a surface
    // facing back along x. A fraction below 1 is what reports a hit.
    host.trace = [](traceResult_t *tr, const float *, const float *, const float *, const float *, int) {
        tr->fraction = 0.5f;
        VectorSet(tr->endpos, 512, 0, 0);
        VectorSet(tr->plane.normal, -1, 0, 0);
    };
    entityState &es = Put(5, ET_GENERAL);
    es.modelindex = 3;
    es.eFlags = 0x8;
    CG_AddPacketEntities();

    ASSERT_EQ(host.Count(CG_R_TAG_ORIENTATION), 1);
    for (const fakeCgameCall &c : host.calls) {
        if (c.call == CG_R_TAG_ORIENTATION) {
            EXPECT_EQ(c.words[1], 333) << "the tag of the entity's own model";
        }
        // The traces are not counted here; the laser ending at 512 further down is what shows that
        // the trace's answer was used.
        if (c.call == CG_CM_TRACE_BOX) {
            EXPECT_EQ(c.words[3], 0) << "no box";
            EXPECT_EQ(c.words[5], 0) << "the world";
            EXPECT_EQ(c.words[6], 0x6040001);
        }
    }
    const auto lines = Requests("FX_CreateLineEx"), sprites = Requests("FX_CreateSprite"),
               quads = Requests("FX_CreateQuad");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(sprites.size(), 1u);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].points[1][0], 512) << "the laser ends where the trace stopped";
    EXPECT_EQ(lines[0].points[2], (std::vector<float>{ 1, 0, 0 })) << "red";
    EXPECT_EQ(lines[0].shader, host.HandleOf("gfx/effects/whitelaser"));
    EXPECT_EQ(sprites[0].shader, cgLevel.media.ombrixEyeFlareShader);
    // Measured from the eye tag, which lies at x 0 here.
    EXPECT_FLOAT_EQ(sprites[0].points[0][0], 0.5f) << "the flare sits half a unit out along the facing";
    EXPECT_EQ(quads[0].points[1], (std::vector<float>{ -1, 0, 0 })) << "the spot faces the surface hit";
    // The spot is asked for anew on each pass over the entity, so so short a life keeps old spots
    // from piling up.
    EXPECT_FLOAT_EQ(quads[0].values.back(), 1) << "for one millisecond";
}
