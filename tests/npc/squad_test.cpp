// Squads in a built room: a formation around the player, the geometry members walk their paths
// with, a member walking behind its leader over ticks, and the player's orders and hails.
#include "tests/npc/nav_fixture.h"
#include "tests/player/player_fixture.h"
#include "npc/npc_squad.h"
#include "npc/npc_services.h"
#include "npc/npc_local.h"
#include "shared/q_string.h"
#include "bg/bg_pmove.h"

#include <functional>

namespace {

// Counts of debug boxes and lines, raised by the two wrappers below. They keep growing for the
// whole process, so a test has to set them back to 0 just before the call it measures.
int boxesDrawn, linesDrawn;

} // namespace

// The linker's --wrap option sends outside calls of a symbol to its __wrap_ name and keeps the
// original reachable as __real_. The names are spelled out already mangled: 15 is the length of
// FX_DrawDebugBox and PKfS0_S0_f its three const float pointers and a float. extern "C" stops the
// compiler from mangling them again. A change to the drawing function's name or parameters changes
// its symbol, and these names must then follow.
extern "C" void __real__Z15FX_DrawDebugBoxPKfS0_S0_f(const vec3_t mins, const vec3_t maxs, const vec3_t colour, float alpha);
// Counts the call and then passes it on unchanged, so the real drawing code still runs under the
// test.
extern "C" void __wrap__Z15FX_DrawDebugBoxPKfS0_S0_f(const vec3_t mins, const vec3_t maxs, const vec3_t colour, float alpha) {
    boxesDrawn++;
    __real__Z15FX_DrawDebugBoxPKfS0_S0_f(mins, maxs, colour, alpha);
}
extern "C" void __real__Z16FX_DrawDebugLinePKfS0_S0_f(const vec3_t a, const vec3_t b, const vec3_t colour, float alpha);
// The same for lines, where 16 is the length of FX_DrawDebugLine.
extern "C" void __wrap__Z16FX_DrawDebugLinePKfS0_S0_f(const vec3_t a, const vec3_t b, const vec3_t colour, float alpha) {
    linesDrawn++;
    __real__Z16FX_DrawDebugLinePKfS0_S0_f(a, b, colour, alpha);
}

namespace {

// The keys are pasted into the entity's text as they are, so a caller brings its own quotes around
// each key and value.
std::string Sqp(const std::string &name, float x, float y, const std::string &keys = "") {
    return NavTest::Waypoint(name, x, y, keys, "waypoint_squadpath");
}

// A straight path along y = 0 from x = -400 to 400, points 100 apart, owned by the given name.
std::string LinePath(const char *owner, float y = 0) {
    std::string s;
    for (int i = 0; i <= 8; i++) {
        std::string keys;
        // Only the first point carries the owner; the rest belong to the path because they are
        // reached through the targets.
        if (i == 0)
            keys += std::string("\"ownername\" \"") + owner + "\" ";
        // The last point has no target, so nine points make eight links. With the owner "kim",
        // kim0 at x = -400 targets kim1 at -300, and so on up to kim8 at 400.
        if (i < 8)
            keys += std::string("\"target\" \"") + owner + std::to_string(i + 1) + "\" ";
        s += Sqp(owner + std::to_string(i), float(-400 + 100 * i), y, keys);
    }
    return s;
}

// A test calls Begin first, which starts the level and enters the player as entity 0 in squad
// "alpha", and then adds bodies with Member. From there it either drives the game through console
// commands or makes a member current and runs its think. Thinks leave their result in the global
// g_npcCmd, which holds the last one's command.
class SquadTest : public NavTest {
protected:
    gentity *player = nullptr;

    void SetUp() override {
        // Squad paths are global and would outlive a test. The tests name paths by index, such as
        // squadPaths[0], so each has to start from an empty list.
        NAV_ClearSquadPaths();
        // The item table outlives a level in this process; a level that reads its own keeps
        // an earlier test's item names from matching these classes.
        host.files["ext_data/items.dat"] = playerdata::ItemsFile();
    }

    void Begin(const std::string &entities) {
        StartLevel("{ \"classname\" \"info_player_start\" \"origin\" \"0 4 24\" }\n" + entities);
        ge->ClientConnect(0, qtrue, eNEW);
        usercmd cmd{};
        ge->ClientEnter(0, &cmd, eNEW);
        player = &gameEntities[0];
        player->client->squadname = const_cast<char *>("alpha");
        // Members react to the player's velocity by stepping aside, so every test starts with a
        // player that stands still.
        VectorClear(player->client->ps.velocity);
        level.time += 200;   // the squad waypoints are gone
    }

    // Builds a living body whose name is what a path's ownername is compared with. No path or
    // leader is given here; that comes from the makeFormation command or from the member's own
    // think. Where a test looks at the chain, the order of its Member calls matters.
    gentity *Member(const char *name, float x, float y, const char *squad = "") {
        gentity *m = Body(x, y);
        m->health = m->max_health = 100;
        m->script_targetname = G_PoolString(name);
        m->targetname = m->script_targetname;
        m->client->squadname = G_PoolString(squad);
        m->NPC->runSpeed = 200;
        m->NPC->walkSpeed = 100;
        return m;
    }

    // Each string is one argument, spaces included, so "stand guard" can be passed as a single
    // word of the command.
    void Command(std::vector<std::string> args) {
        host.args = std::move(args);
        ge->ServerConsoleCommand();
    }

    // One think of a member, then its body moved up to 16 units the way its command asks,
    // with the view kept facing +x so the moves read as world directions.
    void Tick(gentity *m) {
        level.time += 50;
        VectorClear(m->client->ps.viewangles);
        MakeCurrent(m);
        NPC_StateFormation();
        // With the view at yaw 0, forward is +x and right is -y, hence the minus sign. Normalizing
        // drops the size of the command: walking or running, the body moves up to 16 units in a 50
        // ms tick. A command of zero leaves it where it is.
        vec3_t dir = { float(g_npcCmd.forwardmove), -float(g_npcCmd.rightmove), 0 };
        if (VectorNormalize(dir) == 0)
            return;
        vec3_t end, mins;
        VectorMA(m->currentOrigin, 16, dir, end);
        VectorCopy(m->mins, mins);
        // The bottom of the traced box is raised 18 units so that the floor, or anything lower
        // than that, does not stop the move.
        mins[2] += 18;
        traceResult_t tr;
        gameImports.TraceMove(&tr, m->currentOrigin, mins, m->maxs, end, m->state.number, m->clipmask);
        // A blocked trace still moves the body as far as it got. A body that starts in something
        // solid, or cannot move at all, stays put.
        if (!tr.startsolid && tr.fraction > 0) {
            G_PlaceAt(m, tr.endpos);
            gameImports.LinkIntoWorld(m);
        }
    }
};

// ---- membership

TEST_F(SquadTest, CreateFormationLinksTheChainInEntityOrder) {
    Begin(LinePath("kim") + LinePath("rho", 200));
    gentity *kim = Member("kim", -300, 100);
    gentity *pathless = Member("nobody", 0, 300, "alpha");
    gentity *rho = Member("RHO", 100, 300);
    // Its name matches the second path's owner, so only its squad can keep it out.
    gentity *stranger = Member("rho", 200, 300, "bravo");
    gentity *dead = Member("kim", 300, 300);
    // Member gave it full health and a name that owns path 0, so being dead is all that sets it
    // apart when the command runs.
    dead->health = 0;
    Command({ "makeFormation" });

    EXPECT_STREQ(kim->client->squadname, "alpha") << "an owner of a path joins the leader's squad";
    EXPECT_EQ(player->client->follower, kim);
    EXPECT_EQ(kim->client->leader, player);
    // The links are not symmetric around a member without a path. Following follower from the
    // player ends at kim, while rho's leader is the pathless member. Code that walks the chain
    // downward from the player therefore does not reach rho here.
    EXPECT_EQ(kim->client->follower, nullptr) << "a member without a path is not linked";
    EXPECT_EQ(pathless->client->follower, rho) << "but it is the one before the next member";
    EXPECT_EQ(rho->client->leader, pathless);
    EXPECT_EQ(rho->client->team_leader, player);
    EXPECT_EQ(player->client->team_leader, player);
    EXPECT_EQ(NPC_FormationOf(rho).squadPath, 1) << "owner names match without regard to case";
    EXPECT_EQ(NPC_FormationOf(stranger).squadPath, -1) << "another squad";
    EXPECT_EQ(NPC_FormationOf(dead).squadPath, -1);
    EXPECT_EQ(kim->NPC->behaviorState, BS_FORMATION);
    EXPECT_TRUE(kim->NPC->aiFlags & AIF_SEEKING_PATH);
    EXPECT_TRUE(kim->NPC->scriptFlags & 0x4) << "careful";
    // The first goal is the path's point 0, not the nearest one: kim stands at x = -300, level
    // with the second point.
    EXPECT_EQ(NPC_FormationOf(kim).formationGoal[0], squadPaths[0].points[0].origin[0]);
}

TEST_F(SquadTest, AMemberJoinsThePlayersChainFromItsThink) {
    Begin(LinePath("kim"));
    gentity *kim = Member("kim", -300, 100, "ALPHA");
    // No makeFormation command runs in this test, so the state is set by hand and the think itself
    // has to do the joining. The squad names differ in case only, which does not keep them apart.
    kim->NPC->behaviorState = BS_FORMATION;
    Tick(kim);
    EXPECT_EQ(player->client->follower, kim);
    EXPECT_EQ(NPC_FormationOf(kim).squadPath, 0);
    EXPECT_FALSE(NPC_JoinPlayerFormation(kim)) << "a member of a formation does not join again";
}

// ---- geometry

TEST_F(SquadTest, ProjectionOntoASegment) {
    // The return value is true only for the last row. A point on the line gives false even when it
    // lies between the ends, so a caller must use the result point in both cases.
    struct Case {
        vec3_t p;
        bool inside;
        float x;   // of the result; y of every result is 0
        const char *why;
    } cases[] = {
        { { -10, 5, 0 }, false, 0, "behind A: A" },
        { { 50, 0, 0 }, false, 50, "on the line, short of B: the point itself" },
        { { 150, 0, 0 }, false, 100, "on the line past B: B" },
        { { 120, 30, 0 }, false, 100, "beyond B: B" },
        { { 50, 50, 0 }, true, 100 - 70.710678f * cosf(0.29289322f * 90 * float(M_PI) / 180), "between: the linear angle" },
    };
    // For (50, 50) the cosine of the angle at B is 0.7071. The angle is taken as (1 - 0.7071) x 90
    // = 26.36 degrees instead of the true 45, and the result lies 70.71 x cos(26.36) = 63.36 back
    // from B, at x = 36.64. A true perpendicular would meet the line at 50.
    const vec3_t a = { 0, 0, 0 }, b = { 100, 0, 0 };
    for (const Case &c : cases) {
        vec3_t out;
        EXPECT_EQ(G_ProjectOntoSegment(a, b, c.p, out), c.inside) << c.why;
        EXPECT_NEAR(out[0], c.x, 0.01) << c.why;
        EXPECT_NEAR(out[1], 0, 0.01) << c.why;
    }
}

TEST_F(SquadTest, GoalWalksAlongThePathAndStopsAtAJunction) {
    // Point c has two targets, d and e, which is what makes it a junction. The points are numbered
    // from the owner: a is 0, b is 1 and c is 2.
    Begin(Sqp("a", -300, 0, "\"ownername\" \"kim\" \"target\" \"b\"") + Sqp("b", -100, 0, "\"target\" \"c\"") +
          Sqp("c", 100, 0, "\"target\" \"d\" \"target2\" \"e\"") + Sqp("d", 300, 0) + Sqp("e", 100, 200));
    gentity *kim = Member("kim", 0, 100);
    npcFormation_t &f = NPC_FormationOf(kim);
    f.squadPath = f.squadRoutePath = 0;
    // distSq is handed to the function as the stored distance and is not worked out from x. Row
    // one: -150 - (128 - 10) = -268, walking from point 1 toward 0. Row two: 350 units from -200
    // would end at 150, but the walk uses 100 to reach b, 200 more to reach c, and drops the last
    // 50 at the junction.
    struct Case {
        float x, distSq;
        int lead;   // leadDist of every point
        float expectX;
        int segA, segB;
        const char *why;
    } cases[] = {
        { -150, 10, 0, -268, 1, 0, "a leader right on the path with no lead: 128 - 10 behind" },
        { -200, 400, 350, 100, 1, 2, "a long lead walks on through b and stops at the junction c" },
        { -250, 400, 0, -250, 0, 1, "off the path with no lead: no change" },
        { -250, 400, 60, -190, 0, 1, "a positive lead walks toward the higher point" },
    };
    for (const Case &c : cases) {
        // Every point gets the same lead, so the expected result does not depend on which point
        // the lead is read from.
        for (int i = 0; i < squadPaths[0].numPoints; i++)
            squadPaths[0].points[i].leadDist = c.lead;
        // The call rewrites the segment in the member's formation data, so each case has to put it
        // back to the first one.
        f.goalSegA = 0;
        f.goalSegB = 1;
        f.goalSegDistSq = c.distSq;
        vec3_t p = { c.x, 0, 24 };
        NPC_AdvanceAlongPath(kim, p);
        EXPECT_NEAR(p[0], c.expectX, 0.5) << c.why;
        EXPECT_EQ(f.goalSegA, c.segA) << c.why;
        EXPECT_EQ(f.goalSegB, c.segB) << c.why;
    }
    EXPECT_TRUE(squadPaths[0].points[2].flags & SQP_JUNCTION);
}

TEST_F(SquadTest, PathPointsAreOrderedWithHeightCountingTenTimes) {
    Begin(Sqp("a", 0, 0, "\"ownername\" \"kim\" \"target\" \"b\"") + Sqp("b", 50, 0, "\"target\" \"c\"") +
          Sqp("c", -50, 0));
    gentity *kim = Member("kim", 0, 100);
    NPC_FormationOf(kim).squadPath = 0;
    // Point 0 is now 10 units above the query and counts as 100 away, against 50 for the other
    // two. By plain distance it would have come first.
    squadPaths[0].points[0].origin[2] += 10;   // 10 up counts as 100 across
    const vec3_t at = { 0, 0, 24 };
    EXPECT_EQ(NPC_OrderPathPoints(kim, 0, at, 0), 2) << "point 0 comes last";
    EXPECT_EQ(squadPaths[0].order[0], 2) << "equal distances: the later index first";
    EXPECT_EQ(squadPaths[0].order[1], 1);
    // -1 means that nothing was sorted again, not that no point was found. The order list keeps
    // its earlier content.
    EXPECT_EQ(NPC_OrderPathPoints(kim, 0, at, 0), -1) << "the same query point: the order stands";
}

// ---- walking over ticks

TEST_F(SquadTest, AMemberFindsItsPathAndFollowsBehindTheLeader) {
    Begin(LinePath("kim"));
    gentity *kim = Member("kim", -300, 120);
    Command({ "makeFormation" });
    ASSERT_EQ(player->client->follower, kim);
    // Measures along x only, read anew at each call; it is positive while the member is on the
    // lower-x side of the player.
    auto gapBehind = [&] { return player->currentOrigin[0] - kim->currentOrigin[0]; };
    for (int i = 0; i < 60; i++)
        Tick(kim);
    EXPECT_FALSE(kim->NPC->aiFlags & AIF_SEEKING_PATH) << "it reached its path";
    EXPECT_LT(fabsf(kim->currentOrigin[1]), 40) << "at " << kim->currentOrigin[0] << " " << kim->currentOrigin[1];
    EXPECT_TRUE(kim->NPC->aiFlags & AIF_AT_PATH_POINT);
    EXPECT_EQ(g_npcCmd.forwardmove, 0) << "it holds there while the leader stands where it was";

    // The leader walks on along the path; the member follows and keeps behind it.
    const vec3_t ahead = { 350, 2, 24 };
    // The player is placed there in one jump and its velocity stays zero, so the member is not
    // made to step aside.
    G_PlaceAt(player, ahead);
    gameImports.LinkIntoWorld(player);
    for (int i = 0; i < 80; i++)
        Tick(kim);
    // With the player at x = 350, the two bounds put the member between x = 150 and 286.
    EXPECT_GT(gapBehind(), 64) << "at " << kim->currentOrigin[0] << " " << kim->currentOrigin[1];
    EXPECT_LT(gapBehind(), 200) << "at " << kim->currentOrigin[0] << " " << kim->currentOrigin[1];
    EXPECT_LT(fabsf(kim->currentOrigin[1]), 40);
    EXPECT_EQ(g_npcCmd.forwardmove, 0) << "arrived, it stands";
    EXPECT_EQ(g_npcCmd.rightmove, 0);
}

TEST_F(SquadTest, AMemberSideStepsAPlayerWalkingIntoIt) {
    Begin(LinePath("kim"));
    gentity *kim = Member("kim", 290, 60);
    Command({ "makeFormation" });
    struct Case { float d; float vx, vy; bool steps; const char *why; } cases[] = {
        { 100, 0, 100, true, "the player walks into it from 100 units" },
        { 120, 0, 100, true, "from 120 units it is still in the way" },
        { 140, 0, 100, false, "beyond 128 units it keeps its place" },
        { 31, 100, 0, true, "closer than 32 units it steps away whichever way the player walks" },
        { 40, 100, 0, false, "at 40 units beside the player's way it keeps its place" },
    };
    for (const Case &c : cases) {
        const vec3_t at = { 290, 60, 24 };
        G_PlaceAt(kim, at);
        gameImports.LinkIntoWorld(kim);
        // The player stands straight below the member at distance d, so a velocity along +y leads
        // into it and one along +x leads past it.
        const vec3_t below = { 290, 60 - c.d, 24 };
        G_PlaceAt(player, below);
        gameImports.LinkIntoWorld(player);
        VectorSet(player->client->ps.velocity, c.vx, c.vy, 0);
        // Cleared so that the goal of an earlier case's side-step cannot pass for a new one.
        kim->NPC->goalEntity = nullptr;
        MakeCurrent(kim);
        NPC_StateFormation();
        EXPECT_EQ(!(g_npcCmd.buttons & BUTTON_6), c.steps) << "a side-step ends the think before the blocked check: " << c.why;
        if (!c.steps)
            continue;
        EXPECT_EQ(kim->NPC->goalEntity, kim->NPC->tempGoal) << "a side-step goal: " << c.why;
        // The step is at a right angle to the line from the player to the member: 290 + 64 = 354
        // in x, with y still 60.
        EXPECT_NEAR(kim->NPC->tempGoal->currentOrigin[0], 354, 0.5) << "64 units to the side: " << c.why;
        EXPECT_NEAR(kim->NPC->tempGoal->currentOrigin[1], 60, 0.5) << c.why;
        EXPECT_TRUE(g_npcCmd.buttons & BUTTON_WALKING) << c.why;
    }
}

TEST_F(SquadTest, AnUndyingMemberRegainsHealthWhileNoEnemyIsFound) {
    Begin(LinePath("kim"));
    gentity *kim = Member("kim", -300, 0);
    Command({ "makeFormation" });
    // Health rises by one a think and stops at max_health: 99 after three thinks is 100, not 102.
    struct Case {
        int flags, health, thinks, expect;
        const char *why;
    } cases[] = {
        { FL_UNDYING, 90, 3, 93, "one a think" },
        { FL_UNDYING, 99, 3, 100, "up to its maximum" },
        { 0, 90, 3, 90, "only when undying" },
    };
    for (const Case &c : cases) {
        kim->flags = c.flags;
        kim->health = c.health;
        for (int i = 0; i < c.thinks; i++)
            Tick(kim);
        EXPECT_EQ(kim->health, c.expect) << c.why;
    }
}

TEST_F(SquadTest, TheSquadPathDisplayDrawsEachPointAndEachLinkOnce) {
    // Two paths of nine points and eight links give 18 boxes and 16 lines. A goal may run along a
    // link either way, yet the link is drawn once. The rho path is drawn too, although no member
    // owns it.
    Begin(LinePath("kim") + LinePath("rho", 200));
    Member("kim", -300, 100);
    Command({ "makeFormation" });
    struct Case {
        const char *name;
        int boxes, lines;
    } cases[] = {
        { "all", 18, 16 },
        { "kim", 9, 8 },
        { "nobody", 0, 0 },
        { "", 0, 0 },
    };
    for (const Case &c : cases) {
        Q_strncpyz(npcSquadPathName, c.name, sizeof npcSquadPathName);
        boxesDrawn = linesDrawn = 0;
        NPC_DrawDebug();
        EXPECT_EQ(boxesDrawn, c.boxes) << c.name;
        EXPECT_EQ(linesDrawn, c.lines) << c.name;
    }
}

// ---- the space ahead

TEST_F(SquadTest, TheMoveBendsPastAPillarAndWalksIntoADoor) {
    Wall({ 40, -20, 0 }, { 56, 20, 200 });
    Begin("");
    // The player entered at 0 4, right where the member is about to stand, so it is moved out of
    // the way.
    Place(player, -300, 300);
    gentity *kim = Member("kim", 0, 0);
    const vec3_t target = { 200, 0, 24 };
    vec3_t move = { 1, 0, 0 };
    EXPECT_TRUE(NPC_AvoidAhead(kim, target, move, true, ENTITYNUM_NONE, 0));
    EXPECT_LT(move[1], -0.3f) << "bent to the right of the pillar, the side tried first";
    EXPECT_FALSE(kim->NPC->aiFlags & AIF_BLOCKED);

    kim->NPC->aiFlags |= AIF_NO_AVOID;
    // The call before bent the move in place, so it needs its starting direction again.
    VectorSet(move, 1, 0, 0);
    EXPECT_TRUE(NPC_AvoidAhead(kim, target, move, true, ENTITYNUM_NONE, 0));
    EXPECT_EQ(move[1], 0) << "no-avoid takes the move as it is";
    kim->NPC->aiFlags &= ~AIF_NO_AVOID;

    // A door 30 units ahead: doors open for NPCs, so the member walks on into it.
    Place(kim, 0, -300);
    gentity *door = G_Spawn();
    door->classname = const_cast<char *>("func_door");
    // The body is 32 units thick and placed at x = 62, which puts its near face at x = 46.
    VectorSet(door->mins, -16, -64, 0);
    VectorSet(door->maxs, 16, 64, 128);
    door->contents = CONTENTS_SOLID;
    Place(door, 62, -300, 0);
    const vec3_t doorTarget = { 200, -300, 24 };
    VectorSet(move, 1, 0, 0);
    EXPECT_TRUE(NPC_AvoidAhead(kim, doorTarget, move, true, ENTITYNUM_NONE, 0));
    EXPECT_EQ(move[0], 1);
    EXPECT_EQ(move[1], 0);
    // The same body in the same place, with only its class name changed, shows that the name
    // decides. The move is still straight ahead, as the two checks above found it.
    door->classname = const_cast<char *>("func_wall");
    EXPECT_TRUE(NPC_AvoidAhead(kim, doorTarget, move, true, ENTITYNUM_NONE, 0));
    EXPECT_LT(move[0], 0) << "any other body this close is steered around, 135 degrees off";
}

TEST_F(SquadTest, ATeamMateInANarrowPassageIsPushedAsideAfterTenBlockedThinks) {
    // The two walls leave a passage 56 units wide, and the mate standing in it leaves no room to
    // bend past.
    Wall({ -200, 28, 0 }, { 400, 44, 200 });
    Wall({ -200, -44, 0 }, { 400, -28, 200 });
    Begin("");
    Place(player, -300, 300);
    gentity *kim = Member("kim", 0, 0);
    gentity *mate = Member("mate", 50, 0);
    const vec3_t target = { 200, 0, 24 };
    vec3_t move = { 1, 0, 0 };
    MakeCurrent(kim);
    npcFormation_t &f = NPC_FormationOf(kim);
    for (int think = 1; think <= 12; think++) {
        level.time += 50;
        // This looks at the fail that the think before left behind, so it has to run before the
        // next try. The first fail is seen in think 2 and the eleventh in think 12, which is the
        // first to allow a push.
        NPC_HandleBlocked();
        VectorSet(move, 1, 0, 0);
        EXPECT_FALSE(NPC_AvoidAhead(kim, target, move, true, ENTITYNUM_NONE, 0)) << think;
        EXPECT_EQ(kim->NPC->blockingEnt, mate->state.number) << think;
        EXPECT_EQ(f.pushAllowed, think > 11 ? 1 : 0) << think << ": counted " << f.blockedCount;
    }
    EXPECT_EQ(f.pushCount, 1);
    EXPECT_FLOAT_EQ(mate->state.pushVec[1], -100) << "pushed to the member's right by the least amount";
    EXPECT_EQ(kim->state.pushVec[1], 0);

    // A fail with no blocker (the member started inside something) looks up nobody.
    kim->NPC->aiFlags |= AIF_BLOCKED;
    // -1 is not a valid entity index, so it must not be used for a lookup; the field ends up
    // naming the world instead.
    kim->NPC->blockingEnt = -1;
    NPC_HandleBlocked();
    EXPECT_EQ(kim->NPC->blockingEnt, ENTITYNUM_WORLD);
}

// ---- orders and hails

TEST_F(SquadTest, OrdersAndHailsFromTheConsole) {
    Begin(LinePath("kim") + LinePath("rho", 200));
    gentity *kim = Member("kim", -300, 100);
    gentity *rho = Member("rho", -300, 300);
    Command({ "makeFormation" });
    ASSERT_EQ(kim->client->follower, rho);
    gentity *enemy = Member("foe", 0, -300);

    // kimState carries over from row to row: "stand guard" in the second row holds until "REGROUP"
    // in the last, so the rows cannot be reordered freely. The reply groups are reply codes
    // divided by four.
    struct Case {
        std::vector<std::string> hail, order;
        int kimGroup, rhoGroup;   // -1: no reply
        int kimState;
        gentity *cover;
        const char *why;
    } cases[] = {
        { { "Hail", "KIM" }, { "Command", "retreat" }, 1, -1, BS_FORMATION, nullptr, "retreat without an enemy; rho was not hailed" },
        { { "Hail", "all" }, { "Command", "stand guard" }, 0, 0, BS_STAND_GUARD, nullptr, "one argument of two words" },
        { { "Hail", "squad" }, { "Command", "cover", "nobody" }, 1, 1, BS_STAND_GUARD, nullptr, "cover a name of no member" },
        { { "Hail", "everyone" }, { "Command", "escort", "Rho" }, 0, 0, BS_STAND_GUARD, rho, "escort a member" },
        { { "Hail", "kim" }, { "Command", "dance" }, 2, -1, BS_STAND_GUARD, nullptr, "an unknown word" },
        { { "Hail", "zed" }, { "Command", "regroup" }, -1, -1, BS_STAND_GUARD, nullptr, "a hail of no member does nothing" },
        { { "Hail", "kim" }, { "Command", "REGROUP" }, 0, -1, BS_FORMATION, nullptr, "regroup" },
    };
    for (const Case &c : cases) {
        // Wipes what the last case left, so that an old reply, hail bit or cover target is not
        // taken for a new one. The behaviour state is left alone on purpose of the table.
        for (gentity *m : { kim, rho }) {
            m->NPC->tempBehavior = 0;
            m->NPC->aiFlags &= ~0x80;
            m->NPC->coverTarg = nullptr;
        }
        Command(c.hail);
        Command(c.order);
        const struct {
            gentity *m;
            int group;
        } expect[] = { { kim, c.kimGroup }, { rho, c.rhoGroup } };
        for (const auto &e : expect) {
            // A hail sets this bit and the order that follows uses it up, which is why an order
            // reaches only the members hailed just before it.
            EXPECT_FALSE(e.m->NPC->aiFlags & 0x80) << c.why;
            if (e.group < 0) {
                EXPECT_EQ(e.m->NPC->tempBehavior, 0) << c.why;
                continue;
            }
            EXPECT_EQ(e.m->NPC->tempBehavior, BS_SAY) << c.why;
            EXPECT_EQ(e.m->NPC->sayTarg, player) << c.why;
            EXPECT_EQ(NPC_ReplyCode(e.m) / 4, e.group) << c.why;
        }
        EXPECT_EQ(kim->NPC->behaviorState, c.kimState) << c.why;
        EXPECT_EQ(kim->NPC->coverTarg, c.cover) << c.why;
    }

    // Retreat with an enemy orders the path from the enemy's spot.
    kim->enemy = enemy;
    // The last order used up the hail, so kim has to be hailed again before it will listen.
    Command({ "Hail", "kim" });
    Command({ "Command", "retreat" });
    // Without an enemy the same order was answered from group 1. The x of the query point is now
    // the enemy's 0, where kim's own is -300.
    EXPECT_EQ(NPC_ReplyCode(kim) / 4, 0);
    EXPECT_EQ(NPC_FormationOf(kim).orderQueryPos[0], enemy->currentOrigin[0]);
}

TEST_F(SquadTest, ASecondHailIsAnsweredAtOnce) {
    Begin(LinePath("kim"));
    gentity *kim = Member("kim", -300, 100);
    Command({ "makeFormation" });
    Command({ "Hail", "kim" });
    // The first hail only marks the member as listening and starts a 3000 ms wait; it does not
    // speak yet.
    EXPECT_TRUE(kim->NPC->aiFlags & 0x80);
    EXPECT_EQ(kim->NPC->tempBehavior, 0);
    EXPECT_EQ(kim->NPC->leaderReplyTime, level.time + 3000);
    level.time += 1000;
    Command({ "Hail", "kim" });
    EXPECT_TRUE(kim->NPC->aiFlags & 0x80) << "the bit stays";
    EXPECT_EQ(kim->NPC->tempBehavior, BS_SAY);
    EXPECT_EQ(NPC_ReplyCode(kim) / 4, REPLY_HAIL);
    // The second hail comes 1000 ms into the wait, so the new end lies 4000 ms after the first
    // hail.
    EXPECT_EQ(kim->NPC->leaderReplyTime, level.time + 3000) << "and the wait starts again";
}

TEST_F(SquadTest, TheFormationTargetBuildsAroundThePlayerAndGoes) {
    Begin(LinePath("kim") + "{ \"classname\" \"target_create_formation\" \"targetname\" \"former\" }\n");
    gentity *kim = Member("kim", -300, 100);
    gentity *former = G_FindByField(nullptr, &gentity::targetname, "former");
    ASSERT_NE(former, nullptr);
    EXPECT_EQ(former->useFunc, 11);
    GEntity_UseFunc(former, player, player);
    EXPECT_EQ(player->client->follower, kim);
    // The entity frees itself once it has fired, so it builds one formation and no more.
    EXPECT_FALSE(former->isUsed);
}

} // namespace
