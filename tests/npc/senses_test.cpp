// What an NPC sees and hears: view cones, sight through the room's wall, the overall sense query,
// the alert list, and its voice.
#include "tests/npc/npc_fixture.h"
#include "engine/cm/cm.h"

namespace {

// Where a target stands, put at an angle and distance from an NPC at the origin facing +x, on the
// same floor.
void AtBearing(vec3_t out, float yawDegrees, float distance, float z = 24) {
    // Positive angles turn from +x toward +y, which is the viewer's left: 45 degrees at distance
    // 400 gives about (283, 283).
    const float r = yawDegrees * float(M_PI) / 180.0f;
    VectorSet(out, std::cos(r) * distance, std::sin(r) * distance, z);
}

} // namespace

TEST_F(NpcTest, ViewConeTakesBothSidesAndItsEdge) {
    StartLevel();
    const vec3_t here = { 0, 0, 24 };
    gentity *viewer = Npc(here, TEAM_HELMORAN);
    // hfov and vfov are limits to either side of the view direction, so 45 covers 90 degrees in
    // all. A target at distance 100 and z 400 is roughly 75 degrees above the viewer, which fails
    // a vertical limit of 30 and passes one of 80.
    struct Case { float bearing, distance, z; int hfov, vfov; bool inside; const char *why; } cases[] = {
        { 0, 200, 24, 45, 30, true, "straight ahead" },
        { 45, 400, 24, 45, 30, true, "on the left edge: the limit is inclusive" },
        { -44, 400, 24, 45, 30, true, "just inside on the right: the limit is to either side" },
        { 50, 400, 24, 45, 30, false, "past the edge" },
        { 180, 200, 24, 45, 30, false, "behind" },
        { 30, 200, 24, 20, 30, false, "a narrower view leaves it out" },
        { 0, 100, 400, 45, 30, false, "far above the eyes: beyond the vertical limit" },
        { 0, 100, 400, 45, 80, true, "inside a wider vertical limit" },
    };
    for (const Case &c : cases) {
        vec3_t at;
        AtBearing(at, c.bearing, c.distance, c.z);
        gentity *target = Npc(at, TEAM_OMBRIX);
        EXPECT_EQ(NPC_InViewCone(target, viewer, c.hfov, c.vfov), c.inside) << c.why;
        G_ReleaseEntity(target);
    }
}

TEST_F(NpcTest, SenseLevelsThroughTheWall) {
    StartLevel();
    const vec3_t here = { 0, 0, 24 };
    gentity *npc = Npc(here, TEAM_HELMORAN);
    // NPC_SenseEntity takes only the target and the checks; the one who looks is the current NPC.
    MakeCurrent(npc);
    // A blocked line or a failed range test leaves SEEN_POTENTIAL, while a failed view test alone
    // leaves SEEN_AROUND. (500, 500) is 707 away at 45 degrees, so it passes both range and view;
    // (900, 900) is 1273 away, past 1024.
    struct Case { vec3_t at; int checks; int level; const char *why; } cases[] = {
        { { 200, 0, 24 }, SENSE_LOS | SENSE_FOV | SENSE_RANGE, SEEN_IN_VIEW, "in the open, ahead" },
        { { 500, 0, 24 }, SENSE_LOS | SENSE_FOV | SENSE_RANGE, SEEN_POTENTIAL, "behind the wall" },
        { { 500, 500, 24 }, SENSE_LOS | SENSE_FOV | SENSE_RANGE, SEEN_IN_VIEW, "past the wall's end" },
        { { -200, 0, 24 }, SENSE_LOS | SENSE_FOV | SENSE_RANGE, SEEN_AROUND, "in the clear but behind the NPC" },
        { { -200, 0, 24 }, SENSE_LOS | SENSE_RANGE, SEEN_AROUND, "without the view test that is enough" },
        { { 900, 900, 24 }, SENSE_LOS | SENSE_RANGE, SEEN_POTENTIAL, "beyond the visual range of 1024" },
        { { 900, 900, 24 }, SENSE_LOS, SEEN_AROUND, "the range is only tested when asked" },
        { { 500, 0, 24 }, SENSE_PVS, SEEN_POTENTIAL, "the visible set alone says potentially" },
        { { 200, 0, 24 }, 0, SEEN_NOWHERE, "nothing asked" },
    };
    for (const Case &c : cases) {
        gentity *target = Npc(c.at, TEAM_OMBRIX);
        EXPECT_EQ(NPC_SenseEntity(target, c.checks), c.level) << c.why;
        // Entities block traces as boxes, so a target left at (200, 0) would stand in the line to
        // the next one at (500, 0).
        G_ReleaseEntity(target);
    }
}

namespace {

// The glass pane of the test map is brush model 1; the fake world clips entities as boxes, so
// this trace adds the pane as the host clips a brush entity: by its own brushes.
gentity *pane;
// Holds the trace function that was installed before the test put TraceWithPane in its place. It
// must be set before the swap, because TraceWithPane calls it first.
void (*boxTrace)(traceResult_t *, const vec3_t, const vec3_t, const vec3_t, const vec3_t, int, int);
void TraceWithPane(traceResult_t *tr, const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end,
                   int pass, int mask) {
    // The ordinary trace runs first and fills tr with the nearest hit among the rest; the pane
    // then only competes with that hit.
    boxTrace(tr, start, mins, maxs, end, pass, mask);
    // The pane is left out when there is none, when it is itself the entity to be passed over, or
    // when its contents are not in the mask.
    if (!pane || pass == pane->state.number || !(pane->contents & mask))
        return;
    traceResult_t t;
    const vec3_t zero = { 0, 0, 0 };
    // The brushes of the model already lie at their place in the map, so origin and angles are
    // both zero.
    CM_TraceTransformedBox(&t, start, end, mins, maxs, CM_InlineModel(1), mask, zero, zero, 0);
    if (t.fraction < tr->fraction) {
        *tr = t;
        // The model trace is given a brush model and no entity, so the pane's number has to be
        // written after the copy, or the caller could not tell what was hit.
        tr->entityNum = pane->state.number;
    }
}

} // namespace

TEST_F(NpcTest, AWeakBreakableIsLookedThroughAStrongOneIsNot) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(npc);
    gentity *target = Npc(At(200, 0, 24), TEAM_OMBRIX);
    pane = G_Spawn();
    pane->classname = const_cast<char *>("func_breakable");
    pane->bmodel = 1;
    // The contents must share a bit with the trace mask, or TraceWithPane would skip the pane and
    // each case would see the target.
    pane->contents = 1;
    boxTrace = gameImports.TraceMove;
    gameImports.TraceMove = TraceWithPane;
    struct Case { int health, count; bool seen; const char *why; } cases[] = {
        { 100, 1, true, "glass of health 100 and count 1 is weak: looked through" },
        { 101, 1, false, "one more point of health and it hides what is behind it" },
        { 50, 2, false, "more than one piece to break: not weak" },
    };
    // Weak takes both conditions: a count of 1 and health of at most 100. The last case has only
    // 50 health and still hides the target. EXPECT does not leave the test on failure, so the
    // trace function below is put back in that case too.
    for (const Case &c : cases) {
        pane->health = c.health;
        pane->count = c.count;
        EXPECT_EQ(NPC_SeesEntityOpaque(target), c.seen) << c.why;
    }
    // The import table is shared with the code that runs after this test, so the trace function is
    // restored and the pointer to this level's pane is dropped.
    gameImports.TraceMove = boxTrace;
    pane = nullptr;
}

TEST_F(NpcTest, SoundsAreHeardThroughWallsSightingsAreNot) {
    StartLevel();
    const vec3_t here = { 0, 0, 24 };
    gentity *npc = Npc(here, TEAM_HELMORAN);
    MakeCurrent(npc);
    gentity *shooter = Npc(At(600, 0, 24), TEAM_OMBRIX);
    const vec3_t behindWall = { 400, 0, 36 };
    const vec3_t inTheOpen = { 200, 0, 36 };

    NPC_PostSoundAlert(shooter, behindWall, 512, 1);
    NPC_PostSightAlert(shooter, behindWall, 512, 2);
    // The alert queries return an index into level.alertEvents, not a level, and -1 for none; here
    // the sound is 0 and the two sightings are 1 and 2.
    EXPECT_EQ(NPC_LoudestHeardAlert(), 0) << "a sound behind the wall within its radius is heard";
    EXPECT_EQ(NPC_StrongestSeenAlert(), -1) << "a sighting behind the wall is not seen";
    NPC_PostSightAlert(shooter, inTheOpen, 512, 2);
    EXPECT_EQ(NPC_StrongestSeenAlert(), 2) << "in the open and ahead it is";

    NPC_ClearAlerts();
    // Post 0 is 390 from the NPC's origin, so a radius of 390.5 just reaches it. Measured to eyes
    // 36 higher the distance would be 391.7 and the post would be missed, so the origin is what
    // counts.
    struct Post { bool sound; vec3_t at; float radius; int level; } posts[] = {
        { true, { 390, 0, 24 }, 390.5f, 2 },   // 0: reaches the NPC just
        { true, { 100, 0, 24 }, 256, 0 },      // 1
        { true, { 100, 0, 24 }, 256, 1 },      // 2
        { true, { 100, 0, 24 }, 256, 1 },      // 3: ties with 2
        { true, { 500, 0, 24 }, 256, 2 },      // 4: loud but out of reach
    };
    for (const Post &p : posts)
        NPC_PostSoundAlert(shooter, p.at, p.radius, p.level);
    EXPECT_EQ(NPC_LoudestHeardAlert(), 0) << "the loudest in reach";
    // The radius is changed in the list instead of posting anew, so the other indexes stay as they
    // are. At 389.5 it falls half a unit short, and posts 2 and 3 are left as equals.
    level.alertEvents[0].radius = 389.5f;
    EXPECT_EQ(NPC_LoudestHeardAlert(), 2) << "out of reach it is not heard; of two equal levels the earlier";
}

TEST_F(NpcTest, ThePickIsTheLaterOfTheHeardAndTheSeenAlert) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(npc);
    gentity *owner = Npc(At(-300, 0, 24), TEAM_OMBRIX);
    const vec3_t ahead = { 200, 0, 36 };
    // The spot is 200 ahead, so a radius of 128 does not reach the NPC.
    NPC_PostSightAlert(owner, ahead, 128, 0);   // 0
    NPC_PostSightAlert(owner, ahead, 512, 2);   // 1: the seen candidate
    NPC_PostSightAlert(owner, ahead, 512, 1);   // 2
    NPC_PostSoundAlert(owner, ahead, 512, 0);   // 3: the heard candidate
    EXPECT_EQ(NPC_StrongestSeenAlert(), 1);
    EXPECT_EQ(NPC_LoudestHeardAlert(), 3);
    // Indexes 1 and 3 are compared, not levels 2 and 0, so the quiet sound beats the stronger
    // sighting.
    EXPECT_EQ(NPC_PickAlert(), 3) << "the later index wins, whatever the levels";
}

TEST_F(NpcTest, TheAlertListHoldsThirtyTwoUntilItIsEmptied) {
    StartLevel();
    gentity *owner = Npc(At(0, 0, 24), TEAM_OMBRIX);
    const vec3_t at = { 10, 20, 30 };
    // The radius numbers the posts: if the 33rd replaced the last entry, index 31 would hold 32
    // instead of 31.
    for (int i = 0; i < 33; i++)
        NPC_PostSoundAlert(owner, at, float(i), 0);
    EXPECT_EQ(level.numAlertEvents, 32);
    EXPECT_EQ(level.alertEvents[31].radius, 31.0f) << "the 33rd post is dropped, the 32nd kept";
    NPC_PostSightAlert(nullptr, at, 1, 0);
    EXPECT_EQ(level.numAlertEvents, 32);
    NPC_ClearAlerts();
    // The list has room again, so only the null owner can be the reason that nothing is added.
    NPC_PostSightAlert(nullptr, at, 1, 0);
    EXPECT_EQ(level.numAlertEvents, 0) << "no owner, no alert";
    NPC_PostSightAlert(owner, at, 99, 2);
    ASSERT_EQ(level.numAlertEvents, 1);
    EXPECT_EQ(level.alertEvents[0].radius, 99.0f);
    EXPECT_EQ(level.alertEvents[0].kind, ALERT_SIGHT);
    EXPECT_EQ(level.alertEvents[0].owner, owner);
}

TEST_F(NpcTest, ShotsPostTheirAlertsThroughTheRunFrame) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    NPC_PostSoundAlert(npc, npc->currentOrigin, 256, 2);
    ASSERT_EQ(level.numAlertEvents, 1);
    // The list is emptied by running a frame; the frame here is 300 ms after the post.
    ge->RunLevelFrame(level.time + 300);
    EXPECT_EQ(level.numAlertEvents, 0) << "the frame empties the list once its window has passed";
}

TEST_F(NpcTest, VoiceEventsKeepTheirDebounceAndTheQuietFlag) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    auto played = [&](int event) { return (npc->state.event & ~EV_EVENT_BITS) == event; };
    // The event field keeps the last voice, so it has to be cleared before a check that nothing
    // was played.
    auto reset = [&]() { npc->state.event = 0; };

    NPC_VoiceEvent(npc, 125, 0);
    EXPECT_TRUE(played(125));
    EXPECT_EQ(npc->NPC->nextSpeechTime, level.time + 5000) << "no debounce given: five seconds";
    reset();
    NPC_VoiceEvent(npc, 126, 100);
    EXPECT_FALSE(played(126)) << "within the debounce nothing is said";

    // With the speech time at zero, only the script flag is left to hold the next line back.
    npc->NPC->nextSpeechTime = 0;
    NPC_SetScriptField(npc, NPCF_SCRIPT_FLAGS, 0x200);
    NPC_VoiceEvent(npc, 125, 700);
    EXPECT_FALSE(played(125)) << "no combat talk: an anger line is dropped";
    EXPECT_EQ(npc->NPC->nextSpeechTime, 0) << "and the speech time stays as it was";
    NPC_VoiceEvent(npc, 116, 700);
    EXPECT_TRUE(played(116)) << "a response still plays";
    EXPECT_EQ(npc->NPC->nextSpeechTime, level.time + 700);

    reset();
    npc->NPC->nextSpeechTime = 0;
    // The debounce and the last event have just been cleared, so the silence below comes from
    // pm_type alone, although 116 passed the quiet flag before.
    npc->client->ps.pm_type = 3;
    NPC_VoiceEvent(npc, 116, 0);
    EXPECT_FALSE(played(116)) << "the dead say nothing";
}
