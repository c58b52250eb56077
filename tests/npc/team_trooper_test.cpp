// Troopers noticing the player, their fight from sight to pressing, the ducking pain, and the
// hunters' leader with its taunts and its shield cycle.
#include "tests/npc/team_fixture.h"

// Follows troopers from noticing the player to pressing after it, then checks their pain, an
// investigation that ends and the leader's taunts and shield. The noticing tests set the level
// time and the current NPC themselves and call the check directly; the fights go through Think.
// Class mode, tactical state and timers stay on the NPC between thinks, so the order of the ticks
// matters, and some tests write these fields to enter a later stage at once.
TEST_F(TeamTest, TrooperNoticesThePlayerByScore) {
    struct Case { vec3_t at; float light; float speed; int upmove; int flags; bool noticed; bool timerStarted; const char *why; } cases[] = {
        { { 20, 0, 24 }, 255, 0, 0, 0, true, false, "within 32 units even behind its back" },
        { { 20, 0, 24 }, 255, 0, 0, FL_NOTARGET, false, false, "unless flagged not a target" },
        { { -512, 0, 24 }, 255, 0, 0, 0, true, false, "ahead at 512 in full light: score 0.75" },
        { { -768, 0, 24 }, 128, 0, 0, 0, false, true, "ahead at 768 in light 128: 0.563 only starts the half-seen timer" },
        { { -512, 0, 24 }, 128, 0, -127, 0, false, true, "at 512 in light 128 crouching: 0.563 as well" },
        { { -512, 0, 24 }, 128, 300, 0, 0, true, false, "running adds 0.25" },
        { { -600, 0, 24 }, 128, 0, 0, 0, true, false, "at 600 in light 128: 0.604, just over the notice line" },
        { { -640, 0, 24 }, 128, 0, 0, 0, false, true, "at 640 in light 128: 0.594, just under it" },
        { { -760, 0, 24 }, 26, 0, 0, 0, false, true, "dim at 760: 0.465 still starts the half-seen timer" },
        { { -860, 0, 24 }, 26, 0, 0, 0, false, false, "dim at 860: 0.440 is not seen at all" },
        { { -512, 0, 24 }, 20, 300, 0, 0, false, false, "too dark to be seen at all" },
    };
    // For a still, standing player ahead the scores fit 0.375 + 0.25 x (1 - distance / 1024) +
    // 0.25 x light / 255; 512 units in full light gives 0.375 + 0.125 + 0.25 = 0.75. The rows
    // place the notice line between 0.594 and 0.604 and the half-seen line between 0.440 and
    // 0.465. The last row would score about 0.77 by this and is still refused, so darkness rules
    // the player out whatever the score.
    for (const Case &c : cases) {
        gentity *player = Player(c.at);
        // Assigned, not added, so the not-a-target flag of the second row does not carry over.
        player->flags = c.flags;
        G_SetEntityLightLevel(player, c.light);
        player->client->ps.velocity[0] = c.speed;
        player->client->usercmd.upmove = static_cast<signed char>(c.upmove);
        gentity *npc = Npc(At(0, 0, 24), TEAM_KRALVANS, 180);   // facing away from the wall
        npc->currentAngles[YAW] = 180;
        npc->client->enemyTeam = TEAM_HELMORAN;
        level.time = 5000;
        MakeCurrent(npc);
        EXPECT_EQ(NPC_NoticePlayer(), c.noticed) << c.why;
        // Noticing also takes the player as the enemy, so the result and the pointer have to
        // agree.
        EXPECT_EQ(npc->enemy == player, c.noticed) << c.why;
        EXPECT_EQ(!Timer_Done(npc, "enemyLastVisible"), c.timerStarted) << c.why;
        G_ReleaseEntity(npc);
    }
}

TEST_F(TeamTest, TrooperHalfSeenPlayerIsTakenWhenTheTimerEnds) {
    gentity *player = Player(At(-768, 0, 24));
    G_SetEntityLightLevel(player, 128);
    gentity *npc = Npc(At(0, 0, 24), TEAM_KRALVANS, 180);
    npc->currentAngles[YAW] = 180;
    npc->client->enemyTeam = TEAM_HELMORAN;
    level.time = 5000;
    MakeCurrent(npc);
    EXPECT_FALSE(NPC_NoticePlayer());
    // The length varies from 4 to 8 seconds, so the test reads the end back and places its thinks
    // around it.
    const int end = Timer_Get(npc, "enemyLastVisible");
    ASSERT_GE(end, 9000);
    ASSERT_LE(end, 13000);
    level.time = end - 100;
    EXPECT_FALSE(NPC_NoticePlayer()) << "a think before the end: not yet";
    // Nothing but the time has changed and the score is still too low to notice at once, so the
    // ended timer alone takes the player. It counts as done at its end time, not one think later.
    level.time = end;
    EXPECT_TRUE(NPC_NoticePlayer()) << "the think at the end time takes the player";
    EXPECT_EQ(npc->enemy, player);
}

TEST_F(TeamTest, TrooperFightsInSightThenPressesWhenItLosesIt) {
    gentity *player = Player(At(200, 0, 24));
    gentity *npc = Fighter(At(0, 0, 24), TEAM_KRALVANS, player);
    npc->client->ps.weapon = WP_KRALVAN_RIFLE;
    const usercmd seen = Think(npc, 5000, [] { NPC_BehaviorTrooper(BS_HUNT_AND_KILL); });
    EXPECT_NE(seen.buttons & BUTTON_ATTACK, 0) << "in sight with a clear shot it fires";
    // This timer has to be running still at 5200, where it makes the trooper crouch instead of
    // advancing.
    EXPECT_FALSE(Timer_Done(npc, "stick"));
    EXPECT_EQ(NPC_ClassFields(npc->NPC).enemyLastSeenTime, 5000);
    EXPECT_EQ(NPC_ClassFields(npc->NPC).enemyLastSeenPos[0], 200);

    G_PlaceAt(player, At(400, 0, 24));   // behind the wall
    // Losing sight only chooses the pressing state and the goal; the crouch is read from the think
    // after it.
    Think(npc, 5100, [] { NPC_BehaviorTrooper(BS_HUNT_AND_KILL); });
    EXPECT_EQ(NPC_TacticalState(npc->NPC), 6) << "nobody presses, so it does";
    EXPECT_EQ(npc->NPC->goalEntity, player);
    const usercmd pressing = Think(npc, 5200, [] { NPC_BehaviorTrooper(BS_HUNT_AND_KILL); });
    EXPECT_EQ(pressing.upmove, -128) << "while stuck to its place it crouches";
}

TEST_F(TeamTest, DuckingPainAndInvestigationEnd) {
    gentity *trooper = Npc(At(0, 0, 24), TEAM_KRALVANS);
    gentity *alpha = Npc(At(100, 0, 24), TEAM_KRALVANS);
    // Both NPCs are on the same team and get the same pain, so this type name alone sets them
    // apart.
    alpha->NPC_type = const_cast<char *>("GhedrinAlpha");
    gentity *player = Player(At(-200, 0, 24));
    level.time = 5000;
    NPC_PainDuck(trooper, player, 5);
    NPC_PainDuck(alpha, player, 5);
    EXPECT_EQ(NPC_ClassMode(trooper->NPC), 1) << "a trooper remembers the pain";
    EXPECT_FALSE(Timer_Done(trooper, "stand"));
    EXPECT_EQ(NPC_ClassMode(alpha->NPC), 0) << "the leader only gets the general reaction";
    // A timer that was never started reads as done.
    EXPECT_TRUE(Timer_Done(alpha, "stand"));

    // an investigation of no length starting now ends instead of dividing by zero
    trooper->enemy = nullptr;
    player->flags |= FL_NOTARGET;   // nothing to notice that would end it anyway
    trooper->NPC->tempBehavior = BS_INVESTIGATE;
    NPC_ClassFields(trooper->NPC).specialTime = 6000;
    Think(trooper, 6000, [] { NPC_TrooperInvestigate(); });
    EXPECT_EQ(trooper->NPC->tempBehavior, 0);
}

TEST_F(TeamTest, GhedrinAlphaTauntsThenRunsItsShieldCycle) {
    gentity *player = Player(At(200, 0, 24));
    gentity *alpha = Fighter(At(0, 0, 24), TEAM_GHEDRIN, player);
    alpha->NPC_type = const_cast<char *>("ghedrinalpha");
    alpha->NPC->tempGoal = G_Spawn();
    G_PlaceAt(alpha->NPC->tempGoal, alpha->currentOrigin);
    enum { SHIELD = 0x40 };
    struct Tick { int time; bool fires; bool shield; const char *why; } ticks[] = {
        { 5000, false, false, "the stage-0 taunt comes first" },
        { 6000, false, false, "while it speaks it only faces" },
        { 7600, false, true, "then the shield goes up and the gun charges" },
        { 8500, false, true, "charging" },
        { 8700, true, true, "the volley" },
        { 11500, true, true, "still the volley" },
        { 11700, false, false, "after the volley the shield drops" },
        { 15000, false, false, "down until the cycle ends" },
        { 15500, false, true, "and up again for the next cycle" },
    };
    // The rows sit on both sides of each change: the charge ends between 8500 and 8700, the volley
    // between 11500 and 11700 and the cycle between 15000 and 15500. The gaps between thinks are
    // uneven, so the phases have to follow the level time and not a number of thinks.
    for (const Tick &t : ticks) {
        const usercmd cmd = Think(alpha, t.time, [] { NPC_BehaviorGhedrinAlpha(BS_HUNT_AND_KILL); });
        EXPECT_EQ((cmd.buttons & BUTTON_ATTACK) != 0, t.fires) << t.why;
        EXPECT_EQ((alpha->state.powerups & SHIELD) != 0, t.shield) << t.why;
    }
    // The taunt raised the state from 0 to 1, which keeps it from being spoken again in this
    // stage.
    EXPECT_EQ(NPC_TacticalState(alpha->NPC), 1) << "the taunt of the stage was spoken";
    EXPECT_NE(alpha->flags & 0x800, 0) << "no knockback";

    // a hit while exposed moves it to stage 1, whose taunt comes at the next think
    NPC_ClassMode(alpha->NPC) = 1;
    // Back to 0, so the taunt of the new stage counts as not yet spoken.
    NPC_TacticalState(alpha->NPC) = 0;
    Think(alpha, 16000, [] { NPC_GhedrinAlphaFight(); });
    EXPECT_FALSE(Timer_Done(alpha, "speech"));
    // stage 2 has nothing to say: the fight goes on in the same think
    NPC_ClassMode(alpha->NPC) = 2;
    NPC_TacticalState(alpha->NPC) = 0;
    Think(alpha, 19000, [] { NPC_GhedrinAlphaFight(); });
    // A spoken taunt would have raised this to 1.
    EXPECT_EQ(NPC_TacticalState(alpha->NPC), 0);
    NPC_ClassMode(alpha->NPC) = 1000;   // far past the table: silent, never out of bounds
    Think(alpha, 19100, [] { NPC_GhedrinAlphaFight(); });
    EXPECT_EQ(NPC_TacticalState(alpha->NPC), 0);
}

TEST_F(TeamTest, GhedrinAlphaThatNeverFacesNeverFires) {
    gentity *player = Player(At(200, 0, 24));
    gentity *alpha = Fighter(At(0, 0, 24), TEAM_GHEDRIN, player);
    alpha->NPC_type = const_cast<char *>("ghedrinalpha");
    alpha->NPC->tempGoal = G_Spawn();
    G_PlaceAt(alpha->NPC->tempGoal, alpha->currentOrigin);
    // Marks the taunt as spoken, so the shield cycle starts without a speech first.
    NPC_TacticalState(alpha->NPC) = 1;
    int fired = 0;
    // In the full cycle above the first shot came within 1100 ms of the shield going up, so ten
    // seconds leave ample time for a wrong one.
    for (int t = 5000; t <= 15000; t += 100) {
        // The player is towards yaw 0. Setting 180 before each think undoes the turn that the
        // previous one applied.
        alpha->client->ps.viewangles[YAW] = alpha->currentAngles[YAW] = 180;   // something keeps turning it away
        fired += (Think(alpha, t, [] { NPC_GhedrinAlphaFight(); }).buttons & BUTTON_ATTACK) != 0;
    }
    EXPECT_EQ(fired, 0);
    // The charge end is still ahead at the last think, so the leader has never reached its volley.
    EXPECT_GT(NPC_ClassFields(alpha->NPC).specialTime, 15000) << "its charge end keeps moving later";
}
