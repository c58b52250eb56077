// Local steering: goal tests, move checks, bodies in the way, and walking to a goal over ticks,
// straight, around a body and along the graph around a wall.
#include "tests/npc/nav_fixture.h"

namespace {

// The radius and the sphere flag share one int. With the flag only the origin counts: at x 41 the
// box reaches in to 25, yet the goal at radius 40 is not reached. Without it the box is tested: at
// x 28 its near edge is 28 - 16 = 12, which still touches, and at 28.5 it is 12.5, which does not.
TEST(NavPointReached, SpheresAndBoxes) {
    const vec3_t mins = { -16, -16, -24 }, maxs = { 16, 16, 40 }, goal = { 0, 0, 0 };
    struct Case {
        float x;
        int radius;
        bool reached;
        const char *why;
    } cases[] = {
        { 39, 40 | NAVGOAL_SPHERE, true, "origin inside the sphere" },
        { 41, 40 | NAVGOAL_SPHERE, false, "origin outside it; the box does not count" },
        { 28, 12, true, "the box's edge at 12 touches the 12-unit cube" },
        { 28.5f, 12, false, "half a unit off" },
        { -28, 12, true, "from the other side" },
    };
    for (const Case &c : cases) {
        const vec3_t origin = { c.x, 0, 0 };
        EXPECT_EQ(NAV_PointReached(origin, mins, maxs, goal, c.radius) != 0, c.reached) << c.why;
    }
}

class SteerTest : public NavTest {
protected:
    gentity *npc = nullptr;
    // The NPC belongs to the level started here. A test that starts another level, to bring in
    // walls or waypoints, has to make its own body and make it current again, since this pointer
    // goes with the old world.
    void SetUp() override {
        StartLevel("");
        npc = Body(0, 0);
        npc->health = 100;
        npc->client->playerTeam = TEAM_HELMORAN;
        npc->client->enemyTeam = TEAM_OMBRIX;
        MakeCurrent(npc);
    }
    gentity *Solid(const char *classname, float x, float halfX) {
        gentity *e = G_Spawn();
        e->classname = const_cast<char *>(classname);
        VectorSet(e->mins, -halfX, -64, -24);
        VectorSet(e->maxs, halfX, 64, 64);
        e->contents = CONTENTS_SOLID;
        Place(e, x, 0);
        return e;
    }
    // A move check toward the point along +x, with the NPC's goal marker at goalX.
    int MoveCheckAlongX(float distance, gentity *goal, navInfo_t *info) {
        // Cleared for every check, so the flags and the blocker that a test reads come from this
        // check and not an earlier one.
        memset(info, 0, sizeof *info);
        VectorSet(info->direction, 1, 0, 0);
        VectorSet(info->pathDirection, -1, 0, 0);
        info->distance = distance;
        return NAV_MoveCheck(npc, goal, info);
    }
    gentity *GoalAt(float x, float y, int radius = 16) {
        const vec3_t point = { x, y, 24 };
        NPC_SetGoalPoint(npc, point, radius, 0);
        return npc->NPC->goalEntity;
    }
};

TEST_F(SteerTest, ADoorBlocksOnlyWhenTheNpcStandsAtIt) {
    const vec3_t point = { 200, 0, 24 };
    traceResult_t trace;
    gentity *door = Solid("func_door", 33, 7);   // its face at x 26: the box stops 10 units on
    EXPECT_EQ(NAV_CheckMove(npc, point, &trace, MASK_NPCSOLID), 0);
    // The face is at 53 - 7 = 46 and the NPC's box ends at 16, which leaves 30 units. At the first
    // place the gap was 26 - 16 = 10.
    Place(door, 53, 0);                            // face at 46: 30 units on
    EXPECT_EQ(NAV_CheckMove(npc, point, &trace, MASK_NPCSOLID), 1) << "it will have opened by then";
    door->classname = const_cast<char *>("func_wall");
    EXPECT_EQ(NAV_CheckMove(npc, point, &trace, MASK_NPCSOLID), 0) << "anything else blocks";
    // The box stops with its centre at x 30, 10 units short of the point, which is less than its
    // half width of 16.
    const vec3_t near = { 40, 0, 24 };
    EXPECT_EQ(NAV_CheckMove(npc, near, &trace, MASK_NPCSOLID), 1)
        << "the obstacle lies within the NPC's own radius of the point";
}

TEST_F(SteerTest, ABodyOnTheGoalStopsTheNpcOnlyWithin64Units) {
    gentity *goal = GoalAt(50, 0);
    gentity *stander = Body(50, 0, false);
    stander->client->playerTeam = TEAM_HELMORAN;
    navInfo_t info;
    // The stander is 50 units off, inside the 64-unit limit, so the check fails.
    EXPECT_EQ(MoveCheckAlongX(50, goal, &info), 0);
    EXPECT_EQ(info.blocker, stander);
    EXPECT_EQ(info.flags, NIF_BLOCKED_BY_BODY | NIF_BLOCKER_AT_GOAL);
    EXPECT_EQ(npc->NPC->blockingEnt, stander->state.number) << "excused itself";
    // The delay until the next line is random between 4 and 8 seconds, so only its bounds can be
    // checked.
    EXPECT_GE(npc->NPC->nextSpeechTime, level.time + 4000);
    EXPECT_LE(npc->NPC->nextSpeechTime, level.time + 8000);
    EXPECT_EQ(npc->enemy, nullptr) << "a team mate is no enemy";

    // Reset so that a line spoken during the second check would show as a time other than 0.
    npc->NPC->nextSpeechTime = 0;
    goal = GoalAt(100, 0);
    Place(stander, 100, 0);
    EXPECT_EQ(MoveCheckAlongX(100, goal, &info), 1) << "farther off it keeps walking";
    EXPECT_EQ(info.flags, NIF_BLOCKED_BY_BODY | NIF_BLOCKER_AT_GOAL);
    EXPECT_EQ(npc->NPC->nextSpeechTime, 0) << "and says nothing yet";

    // Passing the stander as the goal changes the outcome: it is still recorded as the body in the
    // way, but not as one standing on the goal.
    EXPECT_EQ(MoveCheckAlongX(100, stander, &info), 1) << "the goal itself in the way counts as free";
    EXPECT_EQ(info.flags, NIF_BLOCKED_BY_BODY);
}

TEST_F(SteerTest, AnEnemyInTheWayBecomesTheEnemy) {
    gentity *goal = GoalAt(50, 0);
    gentity *foe = Body(50, 0, false);
    foe->client->playerTeam = TEAM_OMBRIX;
    navInfo_t info;
    // The check does more than answer: with a body of the enemy team in the way it also sets the
    // NPC's enemy.
    EXPECT_EQ(MoveCheckAlongX(50, goal, &info), 0);
    EXPECT_EQ(npc->enemy, foe);
}

TEST_F(SteerTest, TheNpcTurnsAwayFromTheSideTheBlockerStandsOn) {
    // The turn is counted from the direction of the blocker, not from the facing. On the right the
    // blocker is at yaw -18.4, and -18.4 + 64.4 = 46; on the left it is at 18.4, and 18.4 - 64.4 =
    // -46, which as a yaw from 0 to 360 is 314.
    struct Case {
        float blockerY;
        float yaw;
        const char *why;
    } cases[] = {
        // The blocker 63 units off at 18.4 degrees from the facing; both boxes' radii add to 45.3,
        // so the turn is 45.3 / 63.2 x 90 = 64.4 degrees away from it.
        { -20, 46.0f, "on the right: yaw + angle first" },
        { 20, 314.0f, "on the left: yaw - angle first" },
    };
    for (const Case &c : cases) {
        gentity *blocker = Body(60, c.blockerY, false);
        gentity *goal = GoalAt(300, 0);
        navInfo_t info;
        EXPECT_EQ(MoveCheckAlongX(128, goal, &info), 1) << c.why;
        EXPECT_EQ(info.blocker, blocker) << c.why;
        EXPECT_NEAR(YawOfVector(info.direction), c.yaw, 1.0f) << c.why;
        // Both calls are needed before the next case, or the old body would still stand on the
        // other side and block the turn.
        G_ReleaseEntity(blocker);
        gameImports.UnlinkFromWorld(blocker);
    }
}

TEST_F(SteerTest, TwoNpcsBlockingEachOtherLetOneThrough) {
    // A corridor too narrow to steer around anyone.
    Wall({ -200, 20, 0 }, { 400, 36, 200 });
    Wall({ -200, -36, 0 }, { 400, -20, 200 });
    // SetUp has already started a level without these walls, so the level is started again to put
    // them in. The corridor is 40 units wide and a body 32, so two cannot pass.
    StartLevel("");
    npc = Body(0, 0);
    gentity *other = Body(60, 0);
    MakeCurrent(npc);
    gentity *goal = GoalAt(300, 0);
    navInfo_t info;
    EXPECT_EQ(MoveCheckAlongX(128, goal, &info), 0) << "nobody lets it through";
    EXPECT_EQ(npc->NPC->blockingEnt, other->state.number);
    // Makes the other NPC look as if it were already held up by this one. Without such a tie-break
    // both would wait for each other for good.
    other->NPC->blockingEnt = npc->state.number;
    npc->NPC->nextSpeechTime = 0;
    EXPECT_EQ(MoveCheckAlongX(128, goal, &info), 1) << "the other one waits for this one";
    EXPECT_EQ(npc->NPC->blockingEnt, ENTITYNUM_WORLD) << "each check starts by clearing its own block";
}

TEST_F(SteerTest, APlayerWhoCannotStepAsideIsWaitedFor) {
    Wall({ -200, 20, 0 }, { 400, 36, 200 });
    Wall({ -200, -36, 0 }, { 400, -20, 200 });
    StartLevel("{ \"classname\" \"info_player_start\" \"origin\" \"60 0 24\" }\n");
    ge->ClientConnect(0, qtrue, eNEW);
    usercmd cmd{};
    ge->ClientEnter(0, &cmd, eNEW);
    gentity *player = &gameEntities[0];
    // Puts the player exactly on the NPC's line, wherever the spawn left it.
    Place(player, 60, 0);
    npc = Body(0, 0);
    npc->health = 100;
    MakeCurrent(npc);
    gentity *goal = GoalAt(300, 0);
    navInfo_t info;
    EXPECT_EQ(MoveCheckAlongX(128, goal, &info), 0);
    EXPECT_EQ(info.blocker, player);
    // 0 is the player's entity number here and does not mean that nothing blocks; that is
    // ENTITYNUM_WORLD.
    EXPECT_EQ(npc->NPC->blockingEnt, 0);
}

// ---- walking over ticks

TEST_F(SteerTest, WalksStraightToAGoalPointAndArrives) {
    // The pointer is kept because arriving clears the NPC's goalEntity, and the marker's position
    // is still needed afterwards.
    gentity *goal = GoalAt(200, 0);
    int steps = 0;
    // The goal test comes before the step, so the loop ends on the tick that finds the goal
    // reached. At up to 16 units a step the 200 units need far fewer than 40 steps; the limit only
    // keeps an NPC that is stuck from looping forever.
    while (NPC_CheckGoal() && steps < 40) {
        Step();
        steps++;
    }
    EXPECT_LT(steps, 40);
    EXPECT_EQ(npc->NPC->goalEntity, nullptr) << "the reached goal is dropped";
    EXPECT_TRUE(NAV_PointReached(npc->currentOrigin, npc->mins, npc->maxs, goal->currentOrigin, 16));
    EXPECT_EQ(npc->NPC->goalTime, level.time);
}

TEST_F(SteerTest, SteersAroundABodyInTheWay) {
    Place(npc, -200, 0);
    // Stands halfway on the straight line, so the goal cannot be reached without leaving y 0.
    gentity *stander = Body(0, 0, false);
    gentity *goal = GoalAt(200, 0);
    int steps = 0, blocked = 0;
    while (NPC_CheckGoal() && steps < 80) {
        navInfo_t info;
        if (!Step())
            blocked++;
        NPC_GetMoveInfo(&info);
        steps++;
    }
    EXPECT_LT(steps, 80) << "still at " << npc->currentOrigin[0] << " " << npc->currentOrigin[1];
    EXPECT_EQ(blocked, 0) << "it never stood still";
    EXPECT_TRUE(NAV_PointReached(npc->currentOrigin, npc->mins, npc->maxs, goal->currentOrigin, 16));
    // The stander has not been pushed along: the NPC went around it.
    EXPECT_EQ(stander->currentOrigin[0], 0);
}

TEST_F(SteerTest, FollowsTheGraphAroundAWall) {
    // A wall between the NPC and its goal with a way round by y 300, where the waypoints are.
    Wall({ -8, -1024, 0 }, { 8, 200, 300 });
    // A file left by that start would carry the same checksum 77 and be read in place of the
    // waypoints below.
    host.files.clear();   // the graph of the first start was written for this map
    StartLevel(Waypoint("w1", -100, 300, "\"target\" \"w2\"") + Waypoint("w2", 100, 300));
    npc = Body(-100, 0);
    MakeCurrent(npc);
    const vec3_t point = { 100, 0, 24 };
    NPC_SetGoalPoint(npc, point, 16, 1);
    gentity *goal = npc->NPC->goalEntity;
    int steps = 0, onGraph = 0;
    float farthestY = 0;
    // The way round by the waypoints is about 300 + 200 + 300 = 800 units, or 50 steps of 16, so
    // 120 leaves room for turns.
    while (NPC_CheckGoal() && steps < 120) {
        Step();
        navInfo_t info;
        NPC_GetMoveInfo(&info);
        onGraph += (info.flags & 0x2) != 0;
        farthestY = std::max(farthestY, npc->currentOrigin[1]);
        steps++;
    }
    EXPECT_LT(steps, 120) << "still at " << npc->currentOrigin[0] << " " << npc->currentOrigin[1];
    EXPECT_GT(onGraph, 0);
    // The wall ends at y 200 and the body is 16 to each side, so cutting the corner would need
    // only about 216. Passing 250 shows that it headed for the waypoints at 300.
    EXPECT_GT(farthestY, 250) << "it went round by the waypoints";
    EXPECT_TRUE(NAV_PointReached(npc->currentOrigin, npc->mins, npc->maxs, goal->currentOrigin, 16));
}

TEST_F(SteerTest, NoRouteFacesTheGoalAndDoesNotMove) {
    Wall({ -8, -1024, 0 }, { 8, 1024, 600 });
    StartLevel("");
    npc = Body(-100, 0);
    MakeCurrent(npc);
    const vec3_t point = { 100, 100, 24 };
    NPC_SetGoalPoint(npc, point, 16, 0);
    // The wall closes the room from side to side and there are no nodes, so neither the straight
    // way nor the graph offers a move.
    EXPECT_FALSE(NPC_MoveToGoal());
    EXPECT_EQ(g_npcCmd.forwardmove, 0);
    // The goal is 200 units along x and 100 along y from the NPC, and the angle of that slope is
    // 26.57 degrees.
    EXPECT_NEAR(npc->NPC->desiredYaw, 26.57f, 0.1f);
}

TEST_F(SteerTest, PassingANodeHeadsForTheNextOne) {
    const vec3_t a = { -200, 0, 24 }, b = { 0, 0, 24 }, c = { 200, 0, 24 };
    NAV_AddNode(a, 0, 10);
    NAV_AddNode(b, 0, 10);
    NAV_AddNode(c, 0, 10);
    NAV_ConnectNodes(0, 1, 0);
    NAV_ConnectNodes(1, 2, 0);
    NAV_BuildRouteTables();
    Place(npc, 40, 0);
    // The second argument is the node to start from and the third the goal node. At x 40 the NPC
    // is already past b on the way to c, and going back to b would turn it round, so the next node
    // is given.
    EXPECT_EQ(NAV_PickStartNode(npc->currentOrigin, 1, 2), 2) << "beyond b toward c";
    Place(npc, -40, 0);
    EXPECT_EQ(NAV_PickStartNode(npc->currentOrigin, 1, 2), 1) << "not yet at b";
    // With the start node as the goal there is no next hop to skip to, so the node itself comes
    // back.
    EXPECT_EQ(NAV_PickStartNode(npc->currentOrigin, 1, 1), 1) << "at the goal node";
}

} // namespace
