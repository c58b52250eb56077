// Entity spots, turning over think ticks, facing, aim error, look targets and behaviour sets.
#include "tests/npc/npc_fixture.h"

#include <cmath>

namespace {

// Turns the command's 16-bit angle units into degrees: 65536 units are a full turn, so 16384 are
// 90 degrees.
float Yaw16(int angle) { return float(angle) * 360.0f / 65536.0f; }

// One think of the current NPC's turning: the command's angles become the view, as the client
// think makes them.
void ApplyCommand() {
    // Only pitch and yaw are carried over. The command holds the view minus delta_angles, so the
    // delta is added back, and the sum is brought into the range around zero because it can pass a
    // half turn.
    for (int axis = 0; axis < 2; axis++)
        g_npcClient->ps.viewangles[axis] =
            AngleNormalize180(Yaw16(g_npcCmd.angles[axis] + g_npcClient->ps.delta_angles[axis]));
}

} // namespace

TEST_F(NpcTest, EntitySpots) {
    StartLevel();
    gentity *npc = Npc(At(100, 50, 24), TEAM_HELMORAN);
    vec3_t spot;
    G_GetEntitySpot(npc, SPOT_ORIGIN, spot);
    EXPECT_EQ(spot[0], 100.0f);
    EXPECT_EQ(spot[2], 24.0f);
    // eyePoint has not been written yet, so the spot falls back on the origin plus the view
    // height.
    G_GetEntitySpot(npc, SPOT_HEAD, spot);
    EXPECT_EQ(spot[2], 24.0f + 36.0f) << "eyes at the view height the stand height gives";
    G_GetEntitySpot(npc, SPOT_CHEST, spot);
    EXPECT_EQ(spot[2], 24.0f - 12.0f) << "half the box's lower extent below the origin";
    VectorSet(npc->client->eyePoint, 1, 2, 3);
    G_GetEntitySpot(npc, SPOT_HEAD, spot);
    EXPECT_EQ(spot[2], 3.0f) << "the eye point the client game wrote comes first";
    npc->client->ps.leanofs = 10;
    G_GetEntitySpot(npc, SPOT_HEAD_LEAN, spot);
    // The head spot has y = 2 from the eye point, and the lean of 10 to the right takes it to -8.
    EXPECT_NEAR(spot[1], 2.0f - 10.0f, 0.01f) << "facing +x, a lean to the right moves toward -y";

    gentity *door = G_Spawn();
    door->classname = const_cast<char *>("func_door");
    // The door's own origin is left at zero, so the answer has to come from the middle of the box:
    // (200 + 216) / 2 = 208, (-10 + 90) / 2 = 40 and (0 + 128) / 2 = 64.
    VectorSet(door->absmin, 200, -10, 0);
    VectorSet(door->absmax, 216, 90, 128);
    G_GetEntitySpot(door, SPOT_ORIGIN, spot);
    EXPECT_EQ(spot[0], 208.0f) << "a brush entity at the origin is where its box is";
    EXPECT_EQ(spot[1], 40.0f);
    EXPECT_EQ(spot[2], 64.0f);
}

TEST_F(NpcTest, TurningStepsFollowTheYawSpeedAndTurnScale) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(npc);
    // The turn scale acts on the speed part only, before the 60 is added: 3 x 50 x 4/6 = 100, plus
    // 60 is 160, times 0.05 is 8 degrees. Speed 20 gives (60 + 60) x 0.05 = 6.
    struct Case { float yawSpeed, turnScale; float step; const char *why; } cases[] = {
        { 50, 0, 10.5f, "speed 50: (3 x 50 + 60) x 0.05 degrees a call" },
        { 50, 4, 8.0f, "turn scale 4 takes four sixths of the speed" },
        { 20, 0, 6.0f, "speed 20" },
    };
    for (const Case &c : cases) {
        // The view goes back to 0 for each case, so the command angle read below is the size of a
        // single step.
        npc->client->ps.viewangles[1] = 0;
        NPC_SetScriptField(npc, NPCF_YAW_SPEED, c.yawSpeed);
        npc->NPC->turnScale = c.turnScale;
        npc->NPC->desiredYaw = 90;
        // False means that the target yaw is not reached yet; callers repeat the call until it
        // returns true.
        EXPECT_FALSE(NPC_UpdateAngles(false, true)) << c.why;
        EXPECT_NEAR(Yaw16(g_npcCmd.angles[1]), c.step, 0.02f) << c.why;
    }

    // Over think ticks the view reaches a quarter turn and stays there.
    NPC_SetScriptField(npc, NPCF_YAW_SPEED, 50);
    npc->NPC->turnScale = 0;
    npc->client->ps.viewangles[1] = 0;
    npc->client->ps.delta_angles[1] = 1000;   // what the command carries is the view minus the delta
    int ticks = 0;
    // The limit of 20 makes a turn that does not finish fail the count below instead of hanging
    // the test.
    while (!NPC_UpdateAngles(false, true) && ticks < 20) {
        ApplyCommand();
        ticks++;
    }
    // Eight ticks make 84 degrees and the ninth takes the remaining 6; the call after that finds
    // the view in place and returns true.
    EXPECT_EQ(ticks, 9) << "90 degrees at 10.5 a tick: nine ticks";
    EXPECT_NEAR(npc->client->ps.viewangles[1], 90.0f, 0.02f);
    EXPECT_NEAR(float(NPC_GetScriptField(npc, NPCF_LOCKED_YAW)), 90.0f, 0.001f)
        << "the desired yaw becomes the locked one";

    npc->NPC->angleLockTime = level.time + 500;
    npc->NPC->desiredYaw = -90;
    // The view already stands at the locked 90, so the call succeeds although the desired yaw
    // points the other way.
    EXPECT_TRUE(NPC_UpdateAngles(false, true)) << "while the lock holds the locked yaw is the target";
    npc->NPC->angleLockTime = 0;
    EXPECT_FALSE(NPC_UpdateAngles(false, true)) << "after it the desired one";
}

TEST_F(NpcTest, FacingASpotIncludesThePitchBelowTheEyes) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(npc);
    // By the step rule this is (3 x 2000 + 60) x 0.05 = 303 degrees a call, more than the half
    // turn that can be needed.
    NPC_SetScriptField(npc, NPCF_YAW_SPEED, 2000);   // fast enough to face in one call
    // Seen from eyes at z 60 the spot is at yaw 45 and 100 units down over 283, a pitch of about
    // 19.5 degrees; positive pitch looks down.
    const vec3_t below = { 200, 200, -40 };
    bool faced = false;
    for (int i = 0; i < 5 && !faced; i++) {
        faced = NPC_FaceSpot(below, true);
        // The call only writes the command, so the view must be updated from it before the next
        // call measures again.
        ApplyCommand();
    }
    EXPECT_TRUE(faced) << "a spot below the eyes is faced, pitch and all";
    EXPECT_NEAR(npc->client->ps.viewangles[1], 45.0f, 0.05f);
    EXPECT_GT(npc->client->ps.viewangles[0], 0.0f) << "looking down";
}

TEST_F(NpcTest, AimJitterFollowsTheAimStatistic) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(npc);
    // The spread is 6 minus the aim value, in degrees to either side: a better aim jitters less.
    struct Case { int aim; float spread; } cases[] = { { 5, 1 }, { 1, 5 } };
    for (const Case &c : cases) {
        npc->NPC->aim = c.aim;
        float widest = 0;
        for (int i = 0; i < 200; i++) {
            // An expired time makes the next call draw new jitter; otherwise the 200 calls could
            // keep reading the same value.
            npc->NPC->aimJitterUntil = 0;
            level.time += 1;
            NPC_UpdateAimAngles(true, true);
            widest = std::fmax(widest, std::fmax(std::fabs(npc->NPC->yawJitter), std::fabs(npc->NPC->pitchJitter)));
        }
        EXPECT_LE(widest, c.spread) << "aim " << c.aim;
        // The upper bound alone would pass with no jitter at all, so the widest of the 400 values
        // must also come near the limit.
        EXPECT_GT(widest, c.spread * 0.8f) << "aim " << c.aim << " uses its whole spread";
    }
}

TEST_F(NpcTest, TurningTheWeaponIsLimitedByAim) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(npc);
    npc->NPC->aim = 2;
    // Both angles are farther away than the limit of 8 x 2 + 6 = 22, so the step is cut and shows
    // the limit itself.
    const vec3_t target = { 40, 90, 0 };
    NPC_TurnAimAngles(target, false, true);
    EXPECT_NEAR(npc->NPC->aimAngles[1], 22.0f, 0.01f) << "8 x aim + 6 degrees a call, yaw only";
    EXPECT_EQ(npc->NPC->aimAngles[0], 0.0f) << "pitch was not asked";
    // The two flags ask for pitch and yaw in that order; here they are swapped, so pitch moves
    // from 0 toward 40 and stops at 22.
    NPC_TurnAimAngles(target, true, false);
    EXPECT_NEAR(npc->NPC->aimAngles[0], 22.0f, 0.01f);
}

TEST_F(NpcTest, LookTargetsLapseAndFollowTheirEntity) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    gentity *thing = Npc(At(100, 0, 24), TEAM_HELMORAN);
    NPC_SetLookTarget(npc, thing->state.number, level.time + 100);
    EXPECT_TRUE(NPC_CheckLookTarget(npc));
    level.time += 100;
    EXPECT_TRUE(NPC_CheckLookTarget(npc)) << "up to its time it holds";
    // The comparison is strict: the target still holds at exactly its end time and lapses one
    // millisecond later.
    level.time += 1;
    EXPECT_FALSE(NPC_CheckLookTarget(npc)) << "after it the look target lapses";
    EXPECT_EQ(npc->client->lookTarget, ENTITYNUM_WORLD);

    NPC_SetLookTarget(npc, thing->state.number, 0);
    level.time += 100000;
    EXPECT_TRUE(NPC_CheckLookTarget(npc)) << "time 0 holds for ever";
    // A target without an end time does not lapse by the clock, so the check has to notice for
    // itself that the entity is gone.
    G_ReleaseEntity(thing);
    EXPECT_FALSE(NPC_CheckLookTarget(npc)) << "a freed entity is no look target";
    EXPECT_EQ(npc->client->lookTarget, ENTITYNUM_WORLD);
    EXPECT_EQ(npc->client->lookTargetTime, 0);
}

TEST_F(NpcTest, SeeingAnEnemyNeedsRangeViewAndAClearLine) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(npc);
    gentity *behindWall = Npc(At(400, 0, 24), TEAM_OMBRIX);
    gentity *behindNpc = Npc(At(-100, 0, 24), TEAM_OMBRIX);
    gentity *farOut = Npc(At(400, 400, 24), TEAM_OMBRIX);
    gentity *friendNear = Npc(At(100, 0, 24), TEAM_HELMORAN);
    EXPECT_FALSE(NPC_CanSee(behindWall));
    EXPECT_FALSE(NPC_CanSee(behindNpc));
    EXPECT_TRUE(NPC_CanSee(farOut));
    // NPC_CanSee does not ask about teams; leaving friends out is up to the enemy search below.
    EXPECT_TRUE(NPC_CanSee(friendNear));
    EXPECT_EQ(NPC_FindNearestVisibleEnemy(npc), farOut->state.number)
        << "the friend is no enemy, the others are not seen";
    // About 224 away against 566 for farOut, so it wins by distance until the flag below takes it
    // out.
    gentity *nearer = Npc(At(200, 100, 24), TEAM_OMBRIX);
    EXPECT_EQ(NPC_FindNearestVisibleEnemy(npc), nearer->state.number);
    nearer->flags |= FL_NOTARGET;
    EXPECT_EQ(NPC_FindNearestVisibleEnemy(npc), farOut->state.number) << "an untargetable one is no enemy";
}

TEST_F(NpcTest, WithNoOneInSightAWeaponAlertNamesTheEnemy) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(npc);
    gentity *ally = Npc(At(-200, 0, 24), TEAM_HELMORAN);
    // The foe is out of sight and the ally is no enemy, so a foe found here can only come from an
    // alert.
    gentity *foe = Npc(At(600, 0, 24), TEAM_OMBRIX);   // behind the wall
    ally->enemy = foe;
    NPC_PostSoundAlert(ally, ally->currentOrigin, 512, 1);
    EXPECT_EQ(NPC_FindEnemyOrAlertOwner(npc), nullptr) << "only a level-2 alert counts";
    NPC_ClearAlerts();
    NPC_PostSoundAlert(ally, ally->currentOrigin, 512, 2);
    // The alert's owner is on the NPC's own team, so the owner's enemy is returned and not the
    // owner.
    EXPECT_EQ(NPC_FindEnemyOrAlertOwner(npc), foe) << "a team mate's shot: its enemy";
    NPC_ClearAlerts();
    NPC_PostSoundAlert(npc, npc->currentOrigin, 512, 2);
    EXPECT_EQ(NPC_FindEnemyOrAlertOwner(npc), nullptr) << "its own shot tells it nothing";
}

TEST_F(NpcTest, ABehaviourSetScriptIsLoggedByItsKey) {
    StartLevel();
    // The checks count this debug print, so the variable has to be set before the scripts are run.
    host.SetCvar("g_VESPIRDebug", "3");
    gentity *box = G_Spawn();
    box->classname = const_cast<char *>("info_notnull");
    box->targetname = G_PoolString("box");
    box->behaviorSet[BSET_ANGER] = G_PoolString("box/anger");
    G_RunBehaviorSetScript(box, BSET_PAIN);
    EXPECT_EQ(Prints("attempting to run bSet"), 0) << "an empty slot runs nothing";
    // NUM_BSETS is one past the last slot, so the index has to be refused before the array is
    // read.
    G_RunBehaviorSetScript(box, NUM_BSETS);
    G_RunBehaviorSetScript(box, BSET_INVALID);
    EXPECT_EQ(Prints("attempting to run bSet"), 0) << "nor does an index outside the set";
    G_RunBehaviorSetScript(box, BSET_ANGER);
    EXPECT_EQ(Prints("box attempting to run bSet angerscript (box/anger)"), 1);
}
