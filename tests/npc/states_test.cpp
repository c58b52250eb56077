// The general behaviour states' transitions, one full update at a time: guards that take an
// enemy, hunting with a melee weapon, patrols and alerts, pointing and shooting, following a
// leader, waiting for a medic and losing an enemy into a search.
#include "tests/npc/npc_fixture.h"
#include "npc/npc_aim.h"
#include "npc/npc_local.h"

// Each test has one NPC at the origin and one player, at first 200 units in front of it. A test
// sets the NPC's state fields, calls Update and then reads the NPC's fields and the global
// g_npcCmd. Update turns the view but never moves the body, so distances change only when a test
// places somebody elsewhere.
class StatesTest : public NpcTest {
protected:
    gentity *npc = nullptr;
    gentity *player = nullptr;

    void SetUp() override {
        NpcTest::SetUp();
        StartLevel();
        player = Player(At(200, 0, 24));
        npc = Npc(At(0, 0, 24), TEAM_KRALVANS);
        npc->client->enemyTeam = TEAM_HELMORAN;
        npc->NPC->aim = 5;
        npc->max_health = 100;
        // The last test counts on this value: with aggression 3, a lost enemy is given up after 10
        // x 3 + 10 = 40 updates.
        NPC_SetScriptField(npc, NPCF_AGGRESSION, 3);
        NPC_SelectWeapon(npc, WP_ZELTOR);
        level.time = 5000;
    }
    // One full update of the state; the view then turns to where the command points.
    void Update(int state, int at = 0) {
        if (at)
            level.time = at;
        MakeCurrent(npc);
        NPC_RunBehaviorState(state);
        // Command angles count 65536 to a full turn and are relative to delta_angles, so both are
        // added before the change to degrees. A sum of 49152 is 270 degrees and becomes -90.
        for (int axis : { PITCH, YAW })
            npc->client->ps.viewangles[axis] =
                AngleNormalize180(float(g_npcCmd.angles[axis] + npc->client->ps.delta_angles[axis]) * (360.0f / 65536.0f));
    }
};

TEST_F(StatesTest, AGuardThatFindsAnEnemyStandsAndShootsForGood) {
    npc->NPC->behaviorState = BS_STAND_GUARD;
    // With one chance in two per update, all 20 tries fail about once in a million runs.
    for (int i = 0; i < 20 && !npc->enemy; i++)
        Update(BS_STAND_GUARD);
    EXPECT_EQ(npc->enemy, player) << "one chance in two per update";
    EXPECT_EQ(npc->NPC->behaviorState, BS_STAND_AND_SHOOT);

    NPC_DropEnemy(npc);
    // Now guarding is only the temporary state on top of waiting. Finding an enemy clears the
    // temporary state and leaves the lasting one alone, where above it was replaced.
    npc->NPC->behaviorState = BS_WAIT;
    npc->NPC->tempBehavior = BS_STAND_GUARD;
    for (int i = 0; i < 20 && !npc->enemy; i++)
        Update(BS_STAND_GUARD);
    EXPECT_EQ(npc->NPC->tempBehavior, 0) << "a guard for a while gives the state back";
    EXPECT_EQ(npc->NPC->behaviorState, BS_WAIT);
}

TEST_F(StatesTest, HuntingKeepsAMeleeEnemyOutOfRangeAndClosesInOrBacksOff) {
    struct Case {
        int weapon;
        bool kept;
    } keeps[] = { { WP_OMBRIX_ASSIMILATOR, true }, { WP_ZELTOR, false } };
    // Both weapons face the same enemy at 200 with a limit of 100, so the difference comes from
    // the weapon alone.
    for (const Case &c : keeps) {
        NPC_SelectWeapon(npc, c.weapon);
        NPC_SetScriptField(npc, NPCF_SHOOT_DIST, 100);   // the player at 200 is out of range
        npc->enemy = player;
        npc->NPC->tempBehavior = BS_HUNT_AND_KILL;
        Update(BS_HUNT_AND_KILL);
        EXPECT_EQ(npc->enemy == player, c.kept) << c.weapon;
        EXPECT_EQ(npc->NPC->tempBehavior, c.kept ? BS_HUNT_AND_KILL : 0) << "without an enemy the hunt is over";
    }
    NPC_SelectWeapon(npc, WP_ZELTOR);
    // Takes the limit of 100 off again; otherwise the enemy at 520 units would be dropped before
    // any move.
    NPC_SetScriptField(npc, NPCF_SHOOT_DIST, 0);
    npc->client->ps.viewangles[YAW] = npc->currentAngles[YAW] = 180;   // toward the open half of the room
    // Three combat distances are 495, so 520 lies beyond them and 80 lies inside a single one. The
    // NPC faces the enemy in both rows, so a negative forwardmove backs away from it.
    struct Move {
        float x;
        bool forward, walks;
        const char *why;
    } moves[] = {
        { -520, true, false, "beyond three combat distances (3 x 165) it runs at the enemy" },
        { -80, false, true, "inside the combat distance it walks backwards" },
    };
    for (const Move &m : moves) {
        G_PlaceAt(player, At(m.x, 0, 24));
        gameImports.LinkIntoWorld(player);
        npc->enemy = player;
        npc->NPC->tempBehavior = BS_HUNT_AND_KILL;
        Update(BS_HUNT_AND_KILL);
        EXPECT_EQ(npc->NPC->goalEntity, player) << m.why;
        EXPECT_EQ(g_npcCmd.forwardmove > 0, m.forward) << m.why;
        // Together with the line above this also rules out standing still: a forwardmove of zero
        // fails one of the two checks in either row.
        EXPECT_EQ(g_npcCmd.forwardmove < 0, !m.forward) << m.why;
        EXPECT_EQ((g_npcCmd.buttons & BUTTON_WALKING) != 0, m.walks) << m.why;
    }
}

TEST_F(StatesTest, APatrolChecksForEnemiesByItsVigilance) {
    NPC_SetScriptField(npc, NPCF_VIGILANCE, 2);
    G_PlaceAt(player, At(-400, 0, 24));   // behind its back
    gameImports.LinkIntoWorld(player);
    npc->NPC->behaviorState = BS_PATROL;
    // This look finds nobody but starts the interval, so the next one is due at 7000.
    Update(BS_PATROL, 5000);
    EXPECT_EQ(npc->enemy, nullptr);
    EXPECT_TRUE(g_npcCmd.buttons & BUTTON_WALKING) << "a patrol walks";
    // The player is now in plain view, so at 6900 only the timer keeps it from being noticed.
    G_PlaceAt(player, At(200, 0, 24));
    gameImports.LinkIntoWorld(player);
    Update(BS_PATROL, 6900);
    EXPECT_EQ(npc->enemy, nullptr) << "the next look is 2000 ms after the last";
    Update(BS_PATROL, 7001);
    EXPECT_EQ(npc->enemy, player);
    EXPECT_EQ(npc->NPC->behaviorState, BS_RUN_AND_SHOOT);
}

TEST_F(StatesTest, AHeardAlertIsInvestigatedUntilTheTotalMakesItAnEnemy) {
    NPC_SetScriptField(npc, NPCF_VIGILANCE, 2);
    NPC_SetScriptField(npc, NPCF_EARSHOT, 256);
    struct Case {
        float radius;
        int totalBefore;
        bool taken;
        int state, tempState, totalAfter;
        const char *why;
    } cases[] = {
        { 100, 0, false, BS_PATROL, 0, 0, "an alert smaller than its earshot is ignored" },
        { 512, 0, true, BS_PATROL, BS_INVESTIGATE, 1, "the first one is investigated" },
        { 512, 399, true, BS_PATROL, BS_INVESTIGATE, 400, "below 200 x vigilance it still is" },
        { 512, 400, true, BS_RUN_AND_SHOOT, 0, 400, "from there the team enemy becomes its enemy" },
    };
    for (const Case &c : cases) {
        // With the list emptied, the alert posted below is the one at index 0.
        NPC_ClearAlerts();
        NPC_DropEnemy(npc);
        npc->NPC->behaviorState = BS_PATROL;
        npc->NPC->tempBehavior = 0;
        npcFireFields_t &fields = NPC_FireFields(npc->NPC);
        fields.alertTotal = c.totalBefore;
        // Puts the NPC's own look for enemies far off. The player stands in front of it, and a
        // look would make it an enemy without any alert.
        fields.nextEnemyCheck = level.time + 100000;
        MakeCurrent(npc);
        NPC_PostSoundAlert(player, At(-100, 0, 24), c.radius, 1);
        EXPECT_EQ(NPC_ReactToAlert(0), c.taken) << c.why;
        EXPECT_EQ(npc->NPC->behaviorState, c.state) << c.why;
        EXPECT_EQ(npc->NPC->tempBehavior, c.tempState) << c.why;
        // The total is compared before it is raised. 399 is below 200 x 2 = 400, so the alert is
        // investigated and the total becomes 400; the next one finds 400, takes the enemy and
        // leaves the total as it is.
        EXPECT_EQ(fields.alertTotal, c.totalAfter) << c.why;
        if (c.tempState == BS_INVESTIGATE) {
            // The pause grows by 500 ms for each alert and is held at 10000 from 20 alerts on: a
            // total of 1 gives 500 ms, a total of 400 gives 10000.
            EXPECT_EQ(fields.alertPauseUntil, level.time + (c.totalAfter >= 20 ? 10000 : 500 * c.totalAfter)) << c.why;
        }
    }
    EXPECT_FALSE(NPC_ReactToAlert(5)) << "an index past the alerts names none";
    EXPECT_FALSE(NPC_ReactToAlert(-1));
}

TEST_F(StatesTest, PointingAndShooting) {
    npc->client->ps.viewangles[YAW] = 60;   // it has to turn first
    struct Case {
        int state;
        bool locked;
        bool fires, ends;
        const char *why;
    } cases[] = {
        { BS_FACE_ENEMY, false, false, true, "facing the enemy never presses attack" },
        { BS_POINT_AND_SHOOT, false, true, true, "once facing it shoots and is done" },
        { BS_POINT_AND_SHOOT, true, true, false, "with the enemy locked it never ends" },
    };
    for (const Case &c : cases) {
        npc->client->ps.viewangles[YAW] = 60;
        npc->enemy = player;
        npc->svFlags = c.locked ? SVF_LOCK_ENEMY : 0;
        npc->NPC->tempBehavior = c.state;
        bool fired = false;
        // The limit of 40 updates is what ends the locked case, which never leaves its state by
        // itself.
        for (int i = 0; i < 40 && npc->NPC->tempBehavior == c.state; i++) {
            Update(c.state, level.time + 100);
            // Gathered over all updates, since attack may be pressed in just one of them.
            fired |= (g_npcCmd.buttons & BUTTON_ATTACK) != 0;
        }
        EXPECT_EQ(fired, c.fires) << c.why;
        EXPECT_EQ(npc->NPC->tempBehavior == 0, c.ends) << c.why;
        EXPECT_EQ(npc->NPC->turnScale, 4);
    }
}

TEST_F(StatesTest, AFollowerWalksRunsOrStepsBackByDistance) {
    gentity *leader = Npc(At(100, 0, 24), TEAM_KRALVANS);
    npc->client->leader = leader;
    NPC_SelectWeapon(npc, WP_NONE);
    // The NPC stays at x = 0, so the leader's x is the distance between them. 60 falls between 48
    // and 79.68, where it neither follows nor backs off.
    struct Case {
        float x;
        int forward;   // sign
        bool walks;
        const char *why;
    } cases[] = {
        { 100, 1, true, "79.68 to 127.68 away: walks after it" },
        { 200, 1, false, "farther: runs" },
        { 60, 0, false, "near enough: stays" },
        { 40, -1, false, "inside 48: steps back" },
    };
    for (const Case &c : cases) {
        G_PlaceAt(leader, At(c.x, 0, 24));
        gameImports.LinkIntoWorld(leader);
        npc->NPC->goalEntity = nullptr;
        Update(BS_FOLLOW_LEADER);
        // The difference of the two comparisons gives the sign alone: 1, 0 or -1, whatever the
        // speed.
        EXPECT_EQ((g_npcCmd.forwardmove > 0) - (g_npcCmd.forwardmove < 0), c.forward) << c.why;
        EXPECT_EQ((g_npcCmd.buttons & BUTTON_WALKING) != 0, c.walks) << c.why;
    }
    npc->client->leader = nullptr;
    npc->client->enemyTeam = 0;   // nobody to pick while it guards
    npc->NPC->tempBehavior = 0;
    Update(BS_FOLLOW_LEADER);
    EXPECT_EQ(npc->NPC->tempBehavior, BS_STAND_GUARD) << "without a leader it stands guard";
}

TEST_F(StatesTest, WaitingForAMedicEndsAtThreeQuarters) {
    npc->svFlags |= SVF_PATIENT;
    struct Case {
        int health, flags;
        // With a maximum of 100, exactly 75 is already enough to end the wait. At 80 the wait goes
        // on because the NPC is marked as being healed.
        bool waits;
    } cases[] = { { 50, SVF_PATIENT, true }, { 80, SVF_PATIENT | SVF_HEALING, true }, { 75, SVF_PATIENT, false } };
    for (const Case &c : cases) {
        npc->health = c.health;
        npc->svFlags = c.flags;
        Update(BS_WAITHEAL);
        EXPECT_EQ((npc->svFlags & SVF_PATIENT) != 0, c.waits) << c.health;
    }
}

TEST_F(StatesTest, LosingTheEnemyItChasedBeginsASearchWhereItWasLastSeen) {
    // A search needs both things: a state that chases, and the enemy as the goal at the moment it
    // is lost. The last two rows each lack one of them.
    struct Case {
        int state;
        bool chased;
        bool searches;
    } cases[] = {
        { BS_RUN_AND_SHOOT, true, true }, { BS_HUNT_AND_KILL, true, true },
        { BS_RUN_AND_SHOOT, false, false }, { BS_STAND_AND_SHOOT, true, false },
    };
    for (const Case &c : cases) {
        npc->enemy = player;
        player->lastNavNode = 3;
        npc->NPC->behaviorState = c.state;
        npc->NPC->tempBehavior = 0;
        // Cleared so that the searching flag of an earlier row is not still set.
        npc->NPC->aiFlags = 0;
        npc->NPC->goalEntity = c.chased ? player : nullptr;
        MakeCurrent(npc);
        NPC_LoseEnemy();
        EXPECT_EQ(npc->enemy, nullptr);
        EXPECT_EQ(npc->NPC->tempBehavior == BS_SEARCH, c.searches) << c.state;
        if (c.searches) {
            EXPECT_EQ(NPC_FireFields(npc->NPC).searchHome, 3);
            EXPECT_TRUE(npc->NPC->aiFlags & NPCAI_SEARCHING);
        }
    }
}

TEST_F(StatesTest, ARunAndShootNpcThatLosesSightLongEnoughSearchesForItsEnemy) {
    // The wall hides the player in every update, so the count toward losing it rises without a
    // break.
    G_PlaceAt(player, At(400, 0, 24));   // behind the wall
    gameImports.LinkIntoWorld(player);
    player->lastNavNode = 2;
    npc->enemy = player;
    npc->NPC->behaviorState = BS_RUN_AND_SHOOT;
    NPC_SetGoal(player);
    int updates = 0;
    // The cap of 100 ends the loop should the enemy never be lost; the check on 40 then fails
    // instead of the test hanging.
    while (npc->enemy && updates < 100) {
        Update(BS_RUN_AND_SHOOT, level.time + 100);
        updates++;
    }
    EXPECT_EQ(updates, 40) << "aggression 3: lost at a count of 10 x 3 + 10";
    EXPECT_EQ(npc->NPC->tempBehavior, BS_SEARCH) << "the search begins where the enemy was last";
    EXPECT_EQ(NPC_FireFields(npc->NPC).searchHome, 2);
}
