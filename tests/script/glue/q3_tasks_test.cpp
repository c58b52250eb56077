// The task-slot protocol, the script movers and their callbacks, the placeholders that wait for
// room, and the immediate actions kill, remove, use, the tag lookup and the motion play.
#include "tests/script/glue/script_fixture.h"
#include "bg/bg_animation.h"
#include "game/g_reftags.h"

#include <cmath>

namespace {

// Adds one brush model, "lift", to the scripted level for the mover tests. StartWithMover has to
// come first, because Mover only finds the entity which the level start made from that brush.
class TaskTest : public ScriptTest {
protected:
    // Looks the brush up by targetname and attaches it to the script system, which gives it the
    // task manager and slots that the lerp calls and DoneCount need.
    gentity *Mover() {
        gentity *m = G_FindByField(nullptr, &gentity::targetname, "lift");
        return Scripted(m, "lift");
    }
    // The brush goes in ahead of StartScripted so that it is part of the map when the level loads.
    // StartScripted also clears the recorders, so nothing logged while spawning counts in a test.
    void StartWithMover() {
        Brush({ { "classname", "func_static" }, { "targetname", "lift" } }, { 100, 100, 0 }, { 132, 132, 16 });
        StartScripted();
    }
};

TEST_F(TaskTest, FinishingATaskEmptiesEverySlotHoldingIt) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc");
    // One key for both body halves puts task 9 in several slots at once. The test asks about the
    // upper slot but finishes the lower one, so it passes only if the slots share the id.
    Q3_SetKey(9, npc->state.number, "anim_holdtime_both", "1000");
    EXPECT_TRUE(Q3_IsTaskPending(npc, TASK_SLOT_ANIM_UPPER));
    Q3_FinishTask(npc, TASK_SLOT_ANIM_LOWER);
    EXPECT_EQ(DoneCount(npc, 9), 1) << "one report";
    for (int slot : { 1, 2, 3 })
        EXPECT_EQ(npc->taskIDs[slot], -1) << slot;
    // The slot is empty by now. The next two calls pass 9 and -1 as slot numbers, not task ids, so
    // neither may touch the array or add to the single report.
    Q3_FinishTask(npc, TASK_SLOT_ANIM_LOWER);
    Q3_FinishTask(npc, 9);
    Q3_FinishTask(npc, -1);
    EXPECT_EQ(scriptrec::tasksDone.size(), 1u) << "empty and unknown slots report nothing";
    EXPECT_FALSE(Q3_IsTaskPending(npc, 9));
    EXPECT_FALSE(Q3_IsTaskPending(npc, -1));
    // The id is written straight into the slot, so the reset has something to clear without any
    // task being started. The report count staying at 1 is what sets a reset apart from a finish.
    npc->taskIDs[4] = 3;
    Q3_ResetTaskSlot(&npc->taskIDs[4]);
    EXPECT_EQ(scriptrec::tasksDone.size(), 1u) << "a reset tells nobody";
}

// Follows moverState through a whole round trip: 2 on the way to the end, 1 once there, 3 on the
// way back and 0 at the start. Each run lasts 200 ms longer than the move, so arrival falls inside
// it.
TEST_F(TaskTest, ALerpToAPointMovesAndReportsOnArrival) {
    StartWithMover();
    gentity *lift = Mover();
    vec3_t up = { lift->currentOrigin[0], lift->currentOrigin[1], lift->currentOrigin[2] + 64 };
    Q3_Lerp2Origin(5, lift->state.number, up, 500);
    EXPECT_EQ(lift->moverState, 2);
    EXPECT_EQ(lift->taskIDs[TASK_SLOT_MOVE], 5);
    EXPECT_EQ(lift->reachedFunc, 3);
    RunTo(level.time + 700);
    EXPECT_EQ(DoneCount(lift, 5), 1);
    EXPECT_EQ(lift->moverState, 1);
    EXPECT_NEAR(lift->currentOrigin[2], up[2], 0.01);

    // Drops the portal calls of the first move, so the last one recorded must come from the way
    // back.
    moverfixture::portalCalls.clear();
    // The target is 64 - 32 = 32 units above where the lift first stood. State 0 therefore means
    // the end of a backward move, not a return to the original place.
    vec3_t down = { up[0], up[1], up[2] - 32 };
    Q3_Lerp2Origin(6, lift->state.number, down, 300);
    EXPECT_EQ(lift->moverState, 3) << "from its end position the mover moves back";
    RunTo(level.time + 500);
    EXPECT_EQ(DoneCount(lift, 6), 1);
    EXPECT_EQ(lift->moverState, 0);
    ASSERT_FALSE(moverfixture::portalCalls.empty());
    EXPECT_FALSE(moverfixture::portalCalls.back().open) << "arriving at the start closes the portals";
}

// A duration of 0 becomes 1 ms, so the rotation still finishes through the entity's think. The
// task is held in its slot right after the call and is reported only once time runs on.
TEST_F(TaskTest, ARotationWithNoTimeTakesOneMillisecond) {
    StartWithMover();
    gentity *lift = Mover();
    vec3_t angles = { 0, 90, 0 };
    Q3_Lerp2Angles(7, lift->state.number, angles, 0);
    EXPECT_EQ(lift->state.apos.trDuration, 1);
    EXPECT_EQ(lift->thinkTime, level.time + 1);
    EXPECT_EQ(lift->taskIDs[TASK_SLOT_ANGLES], 7);
    RunTo(level.time + 50);
    EXPECT_EQ(DoneCount(lift, 7), 1);
    EXPECT_NEAR(lift->currentAngles[1], 90, 0.01);
    EXPECT_EQ(lift->state.apos.trType, TRJ_STILL);
}

TEST_F(TaskTest, OnlyPlainMoversLerp) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc");
    vec3_t to = { 0, 0, 0 };
    Q3_Lerp2Origin(8, npc->state.number, to, 100);
    EXPECT_TRUE(Printed(va("Q3_Lerp2Origin: ent %d is NOT a mover!", npc->state.number)));
    EXPECT_EQ(npc->taskIDs[TASK_SLOT_MOVE], -1);
    EXPECT_EQ(DoneCount(npc, 8), 0) << "a refused lerp leaves the task waiting";
    // Here 8 is the task and 900 the entity number, which this level does not use. The call must
    // stop at the entity check.
    Q3_Lerp2Start(8, 900, 1);
    EXPECT_TRUE(Printed("Q3_Lerp2Start: invalid entID 900"));
}

TEST_F(TaskTest, APlaceholderWaitsForRoomThenPlacesItsOwner) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc", 0, 0);
    gentity *blocker = ScriptedNpc("blocker", 200, 0);
    // Both get the same contents bit, so that each counts as an obstacle to the other.
    npc->contents = blocker->contents = 0x2000000;
    // The destination is exactly where the blocker stands, so the move cannot happen at once and
    // the task stays in its slot.
    Q3_SetKey(4, npc->state.number, "teleportdest", "200 0 24");
    EXPECT_EQ(npc->taskIDs[TASK_SLOT_MOVE], 4) << "the spot is taken: the task waits";
    RunTo(level.time + 300);
    EXPECT_EQ(DoneCount(npc, 4), 0);
    // Only the blocker moves. The next 300 ms must be enough for the placeholder to try again,
    // place the NPC and report task 4.
    Place(blocker, -200, 0, 24);
    RunTo(level.time + 300);
    EXPECT_EQ(DoneCount(npc, 4), 1);
    EXPECT_EQ(npc->currentOrigin[0], 200.0f);
    EXPECT_EQ(npc->navNode, -1);
}

TEST_F(TaskTest, KillNeverKillsItselfAndRemoveHidesAClientFirst) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc");
    gentity *victim = ScriptedNpc("victim", 100, 0);
    Q3_Kill(npc->state.number, "self");
    EXPECT_TRUE(Printed("Q3_Kill: entity npc trying to kill self - not allowed!"));
    EXPECT_EQ(npc->health, 100);
    Q3_Kill(npc->state.number, "npc");
    EXPECT_EQ(npc->health, 100) << "naming itself is the same";
    Q3_Kill(npc->state.number, "ghost");
    EXPECT_TRUE(Printed("Q3_Kill: can't find ghost"));
    Q3_Kill(npc->state.number, "victim");
    EXPECT_EQ(victim->health, 0);
    EXPECT_TRUE(victim->flags & 0x800);

    // Unlike Kill, Remove accepts "self". A client is first made non-solid, hidden and nameless,
    // and its think is set 500 ms ahead, so the entity still exists and can issue the calls below.
    Q3_Remove(npc->state.number, "self");
    EXPECT_EQ(npc->contents, 0);
    EXPECT_TRUE(npc->state.eFlags & 0x80);
    EXPECT_EQ(npc->targetname, nullptr);
    EXPECT_EQ(npc->thinkFunc, 20);
    EXPECT_EQ(npc->thinkTime, level.time + 500) << "invisible and not solid for half a second";
    // An entity without a client skips the hiding and gets the shorter delay of 100 ms.
    gentity *thing = ScriptedThing("thing");
    Q3_Remove(npc->state.number, "thing");
    EXPECT_EQ(thing->thinkTime, level.time + 100);
    Q3_Remove(npc->state.number, "nobody");
    EXPECT_TRUE(Printed("Q3_Remove: can't find nobody"));
    Q3_Use(npc->state.number, "");
    EXPECT_TRUE(Printed("Q3_Use: string is NULL!"));
}

TEST_F(TaskTest, TagValuesAndMotionPlay) {
    StartScripted();
    gentity *thing = ScriptedThing("thing");
    // Matches the owner under which the tag is added below, since the lookup is given only an
    // entity number and a tag name.
    thing->ownername = G_PoolString("ship");
    const vec3_t origin = { 1, 2, 3 }, angles = { 10, 20, 30 };
    RefTag_Add("door", "ship", origin, angles, 16, 0);
    vec3_t v = { 0, 0, 0 };
    ASSERT_TRUE(Q3_GetTagValue(thing->state.number, "door", 53, v));
    EXPECT_EQ(v[1], 20.0f) << "kind 53 gives the angles";
    ASSERT_TRUE(Q3_GetTagValue(thing->state.number, "door", 54, v));
    EXPECT_EQ(v[1], 2.0f) << "kind 54 the origin";
    // The first refusal has a known tag with an unknown kind, the second a valid kind with an
    // unknown tag, so each check is tested by itself.
    EXPECT_FALSE(Q3_GetTagValue(thing->state.number, "door", 55, v));
    EXPECT_FALSE(Q3_GetTagValue(thing->state.number, "window", 54, v));

    // The result tells the two cases apart: nonzero for a type that is not handled, 0 for a
    // handled type whose file is missing. Neither may leave task 3 in the move slot.
    EXPECT_NE(Q3_PlayMotion(3, thing->state.number, "PLAY_OTHER", "path"), 0) << "another type does nothing";
    EXPECT_EQ(thing->taskIDs[TASK_SLOT_MOVE], -1);
    EXPECT_EQ(Q3_PlayMotion(3, thing->state.number, "play_truv", "nosuchpath"), 0) << "a missing file";
    EXPECT_EQ(thing->taskIDs[TASK_SLOT_MOVE], -1);
}

TEST_F(TaskTest, ParmsAddRelativeValuesAndCutLongTexts) {
    StartScripted();
    gentity *thing = ScriptedThing("thing");
    Q3_SetParm(thing->state.number, 0, "3");
    // A leading plus adds to the stored number, 3 + 5, and the sum is written back as text with
    // six decimals.
    Q3_SetParm(thing->state.number, 0, "+5");
    EXPECT_STREQ(thing->parms, "8.000000");
    const std::string longText(70, 'x');
    Q3_SetParm(thing->state.number, 1, longText.c_str());
    // Each parm has 64 bytes, so parm 1 starts at offset 64 and keeps 63 of the 70 characters plus
    // the terminator.
    EXPECT_EQ(strlen(thing->parms + 64), 63u);
    EXPECT_TRUE(Printed("SET_PARM: parm1 string too long, truncated to"));
    Q3_SetParm(thing->state.number, 16, "x");
    EXPECT_TRUE(Printed("SET_PARM: parmNum 16 out of range!"));
}

TEST_F(TaskTest, SizeChangesWithinTheOldBoxNeedNoTrace) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc");
    // The width is measured from the centre to each side, so 20 gives a box from -20 to 20.
    EXPECT_TRUE(Q3_SetWidth(npc->state.number, 20));
    EXPECT_EQ(npc->maxs[0], 20.0f);
    EXPECT_EQ(npc->mins[1], -20.0f);
    EXPECT_TRUE(Q3_SetWidth(npc->state.number, -3)) << "a negative width changes nothing";
    EXPECT_EQ(npc->maxs[0], 20.0f);
    // The height counts from the bottom of the box: with the bottom 24 below the origin, 50 puts
    // the top at 50 - 24 = 26. standHeight takes that top, not the full height.
    EXPECT_TRUE(Q3_SetHeight(npc->state.number, 50));
    EXPECT_EQ(npc->maxs[2], 26.0f);
    EXPECT_EQ(npc->client->standHeight, 26);
}

// Negative pitch looks up. With 30 up and 40 down the limits are -(30 - 1) = -29 and 40 - 1 = 39,
// and 350 becomes 350 - 360 = -10 before they apply.
TEST_F(TaskTest, DesiredPitchWrapsAndStaysInsideTheHeadsRange) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc");
    BG_ClientAnimFields(npc->client).headPitchRangeUp = 30;
    BG_ClientAnimFields(npc->client).headPitchRangeDown = 40;
    struct Case {
        float pitch, expect;
        const char *why;
    } cases[] = {
        { -70, -29, "looking up stops one degree inside the range" },
        { 80, 39, "and looking down too" },
        { 350, -10, "wrapped into -180..180 first" },
        { 0.5f, 0.5f, "small pitches pass" },
    };
    // The desired and the locked pitch must both receive the limited value, so each case checks
    // the two fields.
    for (const Case &c : cases) {
        Q3_SetDPitch(npc->state.number, c.pitch);
        EXPECT_FLOAT_EQ(float(NPC_GetScriptField(npc, NPCF_DESIRED_PITCH)), c.expect) << c.why;
        EXPECT_FLOAT_EQ(float(NPC_GetScriptField(npc, NPCF_LOCKED_PITCH)), c.expect) << c.why;
    }
}

TEST_F(TaskTest, BecomingSolidWaitsUntilNothingStandsInTheWay) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc", 0, 0);
    // Only 10 units apart, so the two boxes overlap and the NPC cannot turn solid where it stands.
    gentity *blocker = ScriptedNpc("blocker", 10, 0);
    npc->contents = 0;
    blocker->contents = 0x2000000;
    Q3_SetKey(6, npc->state.number, "solid", "true");
    EXPECT_EQ(npc->taskIDs[TASK_SLOT_RESIZE], 6);
    EXPECT_EQ(npc->contents, 0) << "the old contents come back while it waits";
    RunTo(level.time + 300);
    EXPECT_EQ(DoneCount(npc, 6), 0);
    // With the blocker 300 units away the next try succeeds: the contents bit is set, the same bit
    // joins the clipmask and task 6 is reported.
    Place(blocker, 300, 0, 24);
    RunTo(level.time + 300);
    EXPECT_EQ(DoneCount(npc, 6), 1);
    EXPECT_EQ(npc->contents, 0x2000000);
    EXPECT_TRUE(npc->clipmask & 0x2000000);
}

TEST_F(TaskTest, APlaceholderWhoseOwnerIsGoneFreesItself) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc", 0, 0);
    gentity *blocker = ScriptedNpc("blocker", 200, 0);
    npc->contents = blocker->contents = 0x2000000;
    Q3_SetKey(4, npc->state.number, "teleportdest", "200 0 24");
    gentity *placeholder = nullptr;
    // Finds the placeholder by its owner and think function, as the key call returns no handle to
    // it. The search starts at 1 because entity 0 is the player.
    for (int i = 1; i < gameExports.num_entities; i++)
        if (gameEntities[i].isUsed && gameEntities[i].owner == npc && gameEntities[i].thinkFunc == 100)
            placeholder = &gameEntities[i];
    ASSERT_NE(placeholder, nullptr);
    // The blocker never moves in this test, so the placeholder can only go away because its owner
    // did, not because the spot became free.
    G_ReleaseEntity(npc);
    RunTo(level.time + 400);
    EXPECT_FALSE(placeholder->isUsed) << "it freed itself";
    EXPECT_EQ(scriptrec::tasksDone.size(), 0u) << "and completed nothing";
}

} // namespace
