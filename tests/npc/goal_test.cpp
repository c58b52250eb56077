// Goals and the command that moves toward them, and the level's interest points.
#include "tests/npc/nav_fixture.h"
#include "bg/bg_animation.h"

namespace {

// Each test starts with one NPC already made current, because NPC_CheckGoal and NPC_MoveToGoal
// take no entity and write their result to the shared g_npcCmd.
class GoalTest : public NavTest {
protected:
    gentity *npc = nullptr;
    void SetUp() override {
        StartLevel("");
        npc = Body(0, 0);
        MakeCurrent(npc);
    }
    // A bare entity serves as a goal, since reaching it is judged by position. The default height
    // of 24 keeps it level with the NPC.
    gentity *Marker(float x, float y, float z = 24) {
        gentity *e = G_Spawn();
        e->classname = const_cast<char *>("marker");
        Place(e, x, y, z);
        return e;
    }
};

TEST_F(GoalTest, AReachedGoalGivesWayToThePreviousOne) {
    gentity *earlier = Marker(400, 0);
    gentity *here = Marker(10, 0);
    npc->NPC->lastGoalEntity = earlier;
    npc->NPC->goalEntity = here;
    // The goal is 10 units away, inside the radius of 12, so it counts as reached. The fallback at
    // 400 units does not, which is why the second check returns it.
    npc->NPC->goalRadius = 12;
    npc->NPC->aiFlags = AIF_SCRIPTED_GOAL;
    // A command left over from moving must be wiped on arrival, or the NPC would walk on past the
    // goal; hence the non-zero start value.
    g_npcCmd.forwardmove = 127;
    level.time = 5000;
    EXPECT_EQ(NPC_CheckGoal(), nullptr);
    EXPECT_EQ(npc->NPC->goalEntity, earlier);
    EXPECT_EQ(npc->NPC->lastGoalEntity, nullptr);
    EXPECT_EQ(npc->NPC->aiFlags & AIF_SCRIPTED_GOAL, 0);
    EXPECT_EQ(npc->NPC->goalTime, 5000);
    EXPECT_EQ(g_npcCmd.forwardmove, 0);
    EXPECT_EQ(NPC_CheckGoal(), earlier) << "not reached yet";
}

TEST_F(GoalTest, TouchCountsAsReachingOnceAndFreedGoalsAreDropped) {
    gentity *far = Marker(400, 0);
    npc->NPC->goalEntity = far;
    // The touch flag replaces the distance test: the goal is 400 units away and still counts as
    // reached. The flag is used up by that one check.
    npc->NPC->aiFlags = AIF_GOAL_TOUCHED;
    EXPECT_EQ(NPC_CheckGoal(), nullptr);
    EXPECT_EQ(npc->NPC->aiFlags & AIF_GOAL_TOUCHED, 0);
    EXPECT_EQ(npc->NPC->goalEntity, nullptr) << "no previous goal";

    npc->NPC->goalEntity = far;
    G_ReleaseEntity(far);
    // Both pointers now name the freed entity, so neither may survive the check: a pointer that is
    // not null does not prove the entity is still in use.
    npc->NPC->lastGoalEntity = far;
    EXPECT_EQ(NPC_CheckGoal(), nullptr);
    EXPECT_EQ(npc->NPC->goalEntity, nullptr) << "a freed previous goal is not restored";
}

TEST_F(GoalTest, ThePainAnimationHoldsTheNpcWhereItIs) {
    npc->NPC->goalEntity = Marker(300, 0);
    npc->NPC->goalRadius = 12;
    // The toggle bit is added to show that the animation is compared without it. The call still
    // returns true, because being held is not a failure to move.
    npc->client->ps.legsAnim = int(BOTH_PAIN2) | int(ANIM_TOGGLEBIT);
    EXPECT_TRUE(NPC_MoveToGoal());
    EXPECT_EQ(g_npcCmd.forwardmove, 0);
    npc->client->ps.legsAnim = BOTH_PAIN4;
    EXPECT_TRUE(NPC_MoveToGoal());
    EXPECT_EQ(g_npcCmd.forwardmove, 127);
    // The goal is 300 units away, so the distance is cut to 128.
    EXPECT_EQ(npc->NPC->moveDist, 128) << "one move looks 128 units ahead at most";
    EXPECT_NEAR(npc->NPC->desiredYaw, 0, 0.01f);
}

TEST_F(GoalTest, AFlierRisesTowardAGoalAbove) {
    npc->NPC->moveType = NPC_MOVETYPE_FLY;
    // The goal is straight overhead, so there is no horizontal way to go, yet the flier still gets
    // the full forward command along with the climb.
    npc->NPC->goalEntity = Marker(0, 0, 224);
    npc->NPC->goalRadius = 12;
    EXPECT_TRUE(NPC_MoveToGoal());
    EXPECT_EQ(g_npcCmd.upmove, 64);
    EXPECT_EQ(g_npcCmd.forwardmove, 127);
    npc->NPC->goalEntity = Marker(0, 0, 24);
    Place(npc, 0, 0, 300);
    EXPECT_TRUE(NPC_MoveToGoal());
    // As a byte, -64 is 256 - 64 = 192. The cast makes the comparison independent of whether the
    // field is signed.
    EXPECT_EQ(static_cast<byte>(g_npcCmd.upmove), 192) << "-64 as the command's byte";
}

TEST_F(GoalTest, KeepingItsFacingTheNpcStrafes) {
    npc->NPC->goalEntity = Marker(0, 200);   // to its left
    npc->NPC->goalRadius = 12;
    npc->client->ps.viewangles[1] = 0;
    NPC_MoveToGoalKeepFacing();
    EXPECT_EQ(g_npcCmd.forwardmove, 0);
    // With yaw 0 the goal at +y is on the left, and left is a negative rightmove.
    EXPECT_EQ(g_npcCmd.rightmove, -127);
    EXPECT_EQ(npc->NPC->desiredYaw, 0) << "the facing is kept";
    // The request to keep facing is cleared, so the strafe that follows can only come from the
    // goal being the enemy.
    npc->NPC->keepFacing = 0;
    npc->enemy = npc->NPC->goalEntity;
    NPC_MoveToGoal();
    EXPECT_EQ(g_npcCmd.rightmove, -127) << "closing on its enemy it strafes as well";
}

TEST_F(NavTest, InterestPointsKeepTheirLevelWithinOneToSix) {
    struct Case {
        const char *interest;
        // The level is the key's value plus one, held within 1 to 6: 2 gives 3, 10 gives 11 and is
        // cut to 6, -1 gives 0 and is raised to 1. A missing key counts as 0 and gives 1.
        int level;
    } cases[] = { { "10", 6 }, { "-1", 1 }, { "-7", 1 }, { "2", 3 }, { nullptr, 1 } };
    std::string entities;
    for (const Case &c : cases)
        entities += std::string("{ \"classname\" \"target_interest\" \"origin\" \"10 20 30\" \"target\" \"t\" ") +
                    (c.interest ? std::string("\"interest\" \"") + c.interest + "\" " : "") + "}\n";
    StartLevel(entities);
    ASSERT_EQ(numInterestPoints, 5);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(interestPoints[i].level, cases[i].level) << (cases[i].interest ? cases[i].interest : "none");
    EXPECT_STREQ(interestPoints[0].target, "t");
    EXPECT_EQ(interestPoints[0].origin[2], 30);
    EXPECT_EQ(CountClass("target_interest"), 0);
}

TEST_F(NavTest, TheSixtyFifthInterestPointIsDropped) {
    std::string entities;
    for (int i = 0; i < 65; i++)
        entities += "{ \"classname\" \"target_interest\" \"origin\" \"0 0 30\" }\n";
    StartLevel(entities);
    EXPECT_EQ(numInterestPoints, 64);
    EXPECT_EQ(Prints("ERROR:  Too many interest points, limit is 64"), 1);
    EXPECT_EQ(interestPoints[0].target, nullptr);
    // The second start in the same test shows that the count is reset and does not add up across
    // levels.
    StartLevel("");
    EXPECT_EQ(numInterestPoints, 0) << "a new level starts without them";
}

} // namespace
