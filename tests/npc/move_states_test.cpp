// The jump, search, wander, noclip and remove states over waypoints of a built map: the jump's
// phases and its arc, a search that pauses at its home and moves on to a neighbour, a wanderer
// without edges, and removal once out of the player's sight.
#include "tests/npc/nav_fixture.h"
#include "npc/npc_aim.h"
#include "npc/npc_local.h"

namespace {
// Lets a position be written directly as an argument. The pointer it converts to is valid only
// until the end of the full expression, so a callee that keeps the position must copy it.
struct Spot {
    vec3_t v;
    Spot(float x, float y, float z) : v{ x, y, z } {}
    operator const float *() const { return v; }
};
} // namespace

class MoveStatesTest : public NavTest {
protected:
    gentity *npc = nullptr;
    // Each test calls this first, since npc is null until then. Gravity is fixed at 800 because
    // the expected jump speeds are worked out from it.
    void Ready(const std::string &waypoints) {
        StartLevel(waypoints);
        npc = Body(0, 0);
        npc->client->ps.gravity = 800;
        NPC_SetScriptField(npc, NPCF_YAW_SPEED, 50);
        level.time = 5000;
    }
    // Runs one step of a state. A time of 0 means that the clock stays as it is, so 0 itself
    // cannot be set through this.
    void Update(int state, int at = 0) {
        if (at)
            level.time = at;
        MakeCurrent(npc);
        NPC_RunBehaviorState(state);
    }
    // Returns a reference, so tests can put the NPC straight into a phase as well as read it.
    npcFireFields_t &Fields() { return NPC_FireFields(npc->NPC); }
};

// Each update advances the jump by one phase at most. Nothing here simulates physics or animation,
// so the test sets the leg timer and the ground entity itself to let a phase end.
TEST_F(MoveStatesTest, AJumpCrouchesFliesTheArcAndLands) {
    Ready("");
    gentity *goal = Body(200, 0, false);
    npc->NPC->goalEntity = goal;
    Update(BS_JUMP);
    EXPECT_EQ(Fields().jumpState, JUMP_PREPARING);
    Update(BS_JUMP);
    EXPECT_EQ(Fields().jumpState, JUMP_CROUCHED) << "already facing its goal: it crouches";

    npc->client->ps.legsAnimTimer = 300;
    Update(BS_JUMP);
    EXPECT_EQ(Fields().jumpState, JUMP_CROUCHED) << "no launch before the crouch has played";
    npc->client->ps.legsAnimTimer = 0;
    Update(BS_JUMP);
    ASSERT_EQ(Fields().jumpState, JUMP_IN_AIR);
    // 200 units on the same level: F = 0.5 x (200 - (10 - 10)), the apex 100 out and 100 up; the
    // flight up takes sqrt(100 / 400) = 0.5 s.
    EXPECT_NEAR(Fields().jumpApex[0], 100, 0.01);
    // The apex is a world position: 100 units of rise on top of the starting height of 24.
    EXPECT_NEAR(Fields().jumpApex[2], 124, 0.01);
    // The way out to the apex is 100 units in 0.5 s, hence 200 along x; the upward speed is
    // gravity times the same time, 800 x 0.5 = 400.
    EXPECT_NEAR(npc->client->ps.velocity[0], 200, 0.01);
    EXPECT_NEAR(npc->client->ps.velocity[2], 400, 0.01);
    EXPECT_TRUE(npc->flags & 0x800);

    // Having no ground entity is what marks the NPC as airborne. Ground under it again moves the
    // jump on to landing, where the forward speed is stopped.
    npc->client->ps.groundEntityNum = ENTITYNUM_NONE;
    Update(BS_JUMP);
    EXPECT_EQ(Fields().jumpState, JUMP_IN_AIR);
    npc->client->ps.groundEntityNum = ENTITYNUM_WORLD;
    Update(BS_JUMP);
    EXPECT_EQ(Fields().jumpState, JUMP_LANDING);
    EXPECT_EQ(npc->client->ps.velocity[0], 0);
    npc->client->ps.legsAnimTimer = 200;
    Update(BS_JUMP);
    EXPECT_EQ(Fields().jumpState, JUMP_LANDING) << "the landing plays out first";
    npc->client->ps.legsAnimTimer = 0;
    Update(BS_JUMP);
    EXPECT_EQ(Fields().jumpState, JUMP_IDLE);
    EXPECT_FALSE(npc->flags & 0x800);
    // No goal was stored before this jump, so what comes back is null.
    EXPECT_EQ(npc->NPC->goalEntity, nullptr) << "the goal before the jump comes back";
}

TEST_F(MoveStatesTest, AJumpWithoutGravityNeverLaunches) {
    Ready("");
    npc->client->ps.gravity = 0;
    npc->NPC->goalEntity = Body(200, 0, false);
    // Starting in the crouched phase skips turning and preparing. The time of flight divides by
    // gravity, so with 0 there is no arc to compute and the jump has to stay where it is.
    Fields().jumpState = JUMP_CROUCHED;
    Update(BS_JUMP);
    EXPECT_EQ(Fields().jumpState, JUMP_CROUCHED);
    EXPECT_EQ(npc->client->ps.velocity[2], 0);
}

TEST_F(MoveStatesTest, ASearchPausesAtHomeThenWalksToANeighbour) {
    // The target key makes the one edge, from home to next, so the search has a single neighbour
    // to move on to.
    Ready(Waypoint("home", 0, 0, "\"target\" \"next\"") + Waypoint("next", 300, 0));
    const int home = NAV_NearestNodeForEntity(npc);
    ASSERT_GE(home, 0);
    NPC_BeginSearch(npc, home);
    EXPECT_EQ(npc->NPC->tempBehavior, BS_SEARCH);
    EXPECT_EQ(npc->NPC->tempGoal->navNode, home);

    // The NPC already stands on its home waypoint, so the first update counts as an arrival and
    // starts the pause.
    Update(BS_SEARCH, 5000);
    const int pause = Fields().alertPauseUntil;
    EXPECT_GE(pause, 5000 + 3000) << "arrived at home: a pause of 3 to 10 s";
    EXPECT_LE(pause, 5000 + 10000);
    EXPECT_FALSE(npc->NPC->aiFlags & NPCAI_SEARCHING) << "back home the search flag is spent";

    // The length of the pause is random, so later times are taken from the value read, once before
    // its end and once after.
    Update(BS_SEARCH, pause - 100);
    EXPECT_EQ(Fields().alertPauseUntil, pause) << "still pausing";
    Update(BS_SEARCH, pause + 1);
    // Zero means that no pause is running, and the same update that clears it also picks the next
    // waypoint and starts walking.
    EXPECT_EQ(Fields().alertPauseUntil, 0);
    EXPECT_NE(npc->NPC->tempGoal->navNode, home) << "on to the neighbour";
    EXPECT_NEAR(npc->NPC->tempGoal->currentOrigin[0], 300, 0.01);
    EXPECT_EQ(npc->NPC->goalEntity, npc->NPC->tempGoal);
    EXPECT_GT(g_npcCmd.forwardmove, 0);
}

TEST_F(MoveStatesTest, ASearchWithoutWaypointsStandsGuardAtOnce) {
    Ready("");
    // The temporary goal is put under the NPC so that it counts as reached, and the search has to
    // look for a next waypoint at once.
    G_PlaceAt(npc->NPC->tempGoal, npc->currentOrigin);
    // Giving up ends only the layer that was searching. As the main behaviour it is replaced by
    // standing guard; as the temporary one it is cleared and the main behaviour stays untouched.
    struct Case {
        int temp;
        int state, tempAfter;
    } cases[] = { { 0, BS_STAND_GUARD, 0 }, { BS_SEARCH, BS_SEARCH, 0 } };
    for (const Case &c : cases) {
        npc->NPC->behaviorState = BS_SEARCH;
        npc->NPC->tempBehavior = c.temp;
        Fields().alertPauseUntil = 0;
        Update(BS_SEARCH);
        EXPECT_EQ(npc->NPC->behaviorState, c.state);
        EXPECT_EQ(npc->NPC->tempBehavior, c.tempAfter);
    }
}

TEST_F(MoveStatesTest, AWandererWithoutEdgesPausesAgainAndAgain) {
    Ready(Waypoint("alone", 0, 0));
    const int node = NAV_NearestNodeForEntity(npc);
    ASSERT_GE(node, 0);
    NPC_BeginSearchState(npc, node, BS_WANDER);
    int pauses = 0;
    // This covers 55 s in steps of 100 ms. Even if each pause took the full 10 s, at least five
    // would begin in that time.
    for (int t = 5000; t < 60000; t += 100) {
        const int before = Fields().alertPauseUntil;
        Update(BS_WANDER, t);
        // Adds one when the field goes from zero to a time, so a pause is counted at its start and
        // not on each update it lasts.
        pauses += before == 0 && Fields().alertPauseUntil != 0;
        EXPECT_EQ(npc->NPC->tempGoal->navNode, node);
    }
    EXPECT_GE(pauses, 5) << "each pause of at most 10 s is followed by the next";
}

TEST_F(MoveStatesTest, NoclipHeadsStraightAtTheGoal) {
    Ready("");
    gentity *goal = Body(100, 0, false);
    // The goal is 100 units ahead and 100 above, so the two parts are equal. A full command of 127
    // split along that diagonal is about 90 each, which the bound of 80 allows for.
    G_PlaceAt(goal, Spot(100, 0, 124));
    npc->NPC->goalEntity = goal;
    Update(BS_NOCLIP);
    EXPECT_GT(g_npcCmd.forwardmove, 80);
    EXPECT_GT(g_npcCmd.upmove, 80);
    EXPECT_EQ(g_npcCmd.rightmove, 0);
    npc->NPC->goalEntity = nullptr;
    // A speed is set by hand to show that losing the goal clears the motion itself and not just
    // the command.
    npc->client->ps.velocity[0] = 50;
    Update(BS_NOCLIP);
    EXPECT_EQ(npc->client->ps.velocity[0], 0) << "without a goal it stops";
}

TEST_F(MoveStatesTest, RemovalWaitsUntilThePlayerCannotSeeIt) {
    Ready("");
    gentity *player = &gameEntities[0];
    player->isUsed = 1;
    G_PlaceAt(player, Spot(-200, 0, 24));
    Update(BS_REMOVE);
    EXPECT_NE(npc->thinkFunc, 20) << "in the player's visible set it stays";
    // With no player in use there is nobody to see it, and the same update may now remove it.
    player->isUsed = 0;
    Update(BS_REMOVE);
    EXPECT_EQ(npc->thinkFunc, 20);
    EXPECT_EQ(npc->thinkTime, level.time + 100);
    EXPECT_EQ(npc->state.eType, ET_HIDDEN);
    EXPECT_TRUE(npc->state.eFlags & EF_NODRAW_ENTITY);
    // The NPC is hidden and stops being an obstacle in this update, while its think follows 100 ms
    // later.
    EXPECT_EQ(npc->contents, 0);
}

// Three bodies stand in the same place in turn and differ only in team. One of neither the NPC's
// own team nor its enemy team is left alone, so being a stranger is not enough.
TEST_F(MoveStatesTest, OnlyABodyOfTheTeamItFightsIsTakenAsTheFoeInTheWay) {
    Ready("");
    npc->health = 100;
    npc->client->playerTeam = TEAM_HELMORAN;
    npc->client->enemyTeam = TEAM_OMBRIX;
    struct Case {
        int team;
        bool taken;
    } cases[] = { { TEAM_HELMORAN, false }, { TEAM_PARASITE, false }, { TEAM_OMBRIX, true } };
    for (const Case &c : cases) {
        gentity *body = Body(60, -20, false);
        body->client->playerTeam = c.team;
        body->health = 100;
        NPC_SetGoalPoint(npc, Spot(300, 0, 24), 16, 0);
        MakeCurrent(npc);
        // The move fills in the information about what is in the way, which the call under test
        // relies on, so it has to run first.
        NPC_MoveToGoal();
        navInfo_t info;
        NPC_GetMoveInfo(&info);
        // The test stops here if the body was not met, because the refusals below would then prove
        // nothing.
        ASSERT_EQ(info.blocker, body) << c.team;
        // The second argument chooses between asking and taking; both must give the same answer,
        // but only the second call may change the enemy.
        EXPECT_EQ(NPC_TakeBlockingFoe(npc, false), c.taken) << c.team;
        EXPECT_EQ(npc->enemy, nullptr) << "only asked, not taken";
        EXPECT_EQ(NPC_TakeBlockingFoe(npc, true), c.taken) << c.team;
        EXPECT_EQ(npc->enemy == body, c.taken) << c.team;
        npc->svFlags |= SVF_LOCK_ENEMY;
        EXPECT_FALSE(NPC_TakeBlockingFoe(npc, true)) << "a locked enemy is kept";
        npc->svFlags &= ~SVF_LOCK_ENEMY;
        npc->enemy = nullptr;
        G_ReleaseEntity(body);
        // The body is released and also taken out of the world, so that it does not block the path
        // of the next case.
        gameImports.UnlinkFromWorld(body);
    }
}
