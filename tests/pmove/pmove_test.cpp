// tests/pmove/pmove_test.cpp — bodies moved through the yard: steps, walls, falls, water,
// ladders, ice, and never ending a move inside solid.
#include "tests/pmove/pmove_fixture.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The feet are 24 below the origin, and a body at rest keeps a gap of 0.125 above the surface.
const float groundZ = 24.125f;   // origin of a body standing on the floor

// Settles a body onto whatever is below it.
void Settle(Mover &m) { m.Run(10, 0, 0, 0); }

TEST_F(PmoveYard, ClimbsAnEighteenUnitStepButNotNineteen) {
    struct Case { float laneY; float height; bool climbs; const char *why; } cases[] = {
        {yard::step18LaneY + 25, 18, true, "18 units is the step height"},
        {yard::step19LaneY + 25, 19, false, "one unit more is a wall"},
    };
    for (const Case &c : cases) {
        Mover m(40, c.laneY, groundZ);
        Settle(m);
        float highest = m.ps.origin[2];
        // Twelve steps are 600 ms, at most 150 units at speed 250. From x 40 that ends before the
        // block does at 200, so a climber is still on top when its position is checked.
        for (int i = 0; i < 12; i++) {
            m.Step(127, 0, 0);
            highest = std::max(highest, m.ps.origin[2]);
        }
        EXPECT_EQ(m.ps.origin[0] > yard::stepX0 + 20, c.climbs) << c.why;
        if (c.climbs) {
            EXPECT_NEAR(highest, groundZ + c.height, 0.5f) << c.why;
            bool stepped = false;
            // Any of the four step events will do, as this test is not about which size of rise
            // maps to which event.
            for (int e : m.events)
                stepped |= e >= EV_STEP_FIRST && e <= EV_STEP_LAST;
            EXPECT_TRUE(stepped) << "a rise above 2 raises a step event";
        } else {
            // The box reaches 12 ahead of the origin, so a blocked body stops near x 88, just
            // under the limit of 88.5.
            EXPECT_LT(m.ps.origin[0], yard::stepX0 - 11.5f) << c.why;
        }
    }
}

TEST_F(PmoveYard, SlidesAlongOneWallAndStopsInTheCorner) {
    // Heading mostly -x with a little -y: the mover meets the x wall first and slides along it
    // into the corner, where the second wall stops it.
    Mover m(420, 500, groundZ);
    Settle(m);
    // Yaw 200 points 20 degrees past -x. The body has 92 units to go to the x wall and 172 to the
    // y wall, and 3 seconds leave time to slide all the way in.
    m.Run(60, 127, 0, 0, 0, 0, 200);
    EXPECT_NEAR(m.ps.origin[0], yard::cornerX + 12, 0.5f);
    EXPECT_NEAR(m.ps.origin[1], yard::cornerY + 12, 0.5f);
    EXPECT_FALSE(m.InSolid());
    EXPECT_LT(std::fabs(m.ps.velocity[0]) + std::fabs(m.ps.velocity[1]), 1.0f) << "wedged in the crease";
}

TEST_F(PmoveYard, FallEventsFollowTheImpact) {
    // The deltas are the impact speed squared times 0.0001. A drop of 100 under gravity 800 gives
    // 2 * 800 * 100 = 160000, so 16; drops of 200 and 400 give 32 and 64. An event of 0 means that
    // neither a fall nor a footstep may be raised.
    struct Case { float height; int health; bool onPad; int event; const char *why; } cases[] = {
        {30, 100, false, EV_FOOTSTEP_N, "a hop lands with a footstep"},
        {100, 100, false, EV_FALL_SHORT_N, "delta 16 is a short fall"},
        {200, 100, false, EV_FALL_MEDIUM_N, "delta 32 is a medium fall"},
        {200, 0, false, 0, "the dead get no medium fall"},
        {400, 100, false, EV_FALL_FAR_N, "delta 64 is a far fall"},
        {400, 100, true, 0, "a no-damage surface raises nothing"},
    };
    for (const Case &c : cases) {
        float floorZ = c.onPad ? yard::padTop : 0;
        // The drop is measured from the surface below, so the pad's own height is added. The point
        // -200, -200 is the middle of the pad, and -600, 600 is bare floor.
        Mover m(c.onPad ? -200 : -600, c.onPad ? -200 : 600, groundZ + floorZ + c.height);
        m.ps.stats[STAT_HEALTH] = c.health;
        // Any nonzero value serves: it makes the reset on landing visible.
        m.ps.bobCycle = 77;
        // The loop stops at the first ground contact, so no later footstep can be mistaken for the
        // landing. The highest drop, 400, takes one second, half of the 40 steps allowed.
        for (int i = 0; i < 40 && m.ps.groundEntityNum == ENTITYNUM_NONE; i++)
            m.Step(0, 0, 0);
        ASSERT_NE(m.ps.groundEntityNum, ENTITYNUM_NONE) << c.why;
        bool sawFall = m.Saw(EV_FALL_SHORT_N) || m.Saw(EV_FALL_MEDIUM_N) || m.Saw(EV_FALL_FAR_N);
        if (c.event)
            EXPECT_TRUE(m.Saw(c.event)) << c.why;
        else
            EXPECT_FALSE(sawFall || m.Saw(EV_FOOTSTEP_N)) << c.why;
        EXPECT_EQ(m.ps.bobCycle, 0) << "landing resets the bob cycle: " << c.why;
        // The landing timer is demanded only for drops of 50 or more; the hop of 30 may land
        // without it.
        EXPECT_TRUE(m.ps.pm_flags & PMF_TIME_LAND || c.height < 50) << c.why;
    }
}

TEST_F(PmoveYard, LandingWithoutGravityDoesNotDivideByZero) {
    Mover m(-600, 600, groundZ + 40);
    m.ps.gravity = 0;
    // Without gravity the speed stays at 300, so 40 units take about three steps. The delta is 300
    // * 300 * 0.0001 = 9, enough for a short fall.
    m.ps.velocity[2] = -300;   // impact speed 300: delta 9
    for (int i = 0; i < 10 && m.ps.groundEntityNum == ENTITYNUM_NONE; i++)
        m.Step(0, 0, 0);
    EXPECT_NE(m.ps.groundEntityNum, ENTITYNUM_NONE);
    EXPECT_TRUE(m.Saw(EV_FALL_SHORT_N));
}

TEST_F(PmoveYard, JumpsOncePerPressAndLandsAgain) {
    Mover m(-600, 600, groundZ);
    Settle(m);
    m.Step(0, 0, 127);
    EXPECT_TRUE(m.Saw(EV_JUMP_N));
    EXPECT_GT(m.ps.origin[2], groundZ);
    // Two seconds are enough to come down again with the button still held, so a count of one
    // shows that landing alone does not allow another jump.
    m.Run(40, 0, 0, 127);   // still held: no second jump
    EXPECT_EQ(std::count(m.events.begin(), m.events.end(), int(EV_JUMP_N)), 1);
    EXPECT_NEAR(m.ps.origin[2], groundZ, 0.01f);
}

TEST_F(PmoveYard, SwimsUpAndLeavesTheWaterOverTheLip) {
    Mover m(560, -500, groundZ);
    m.Step(0, 0, 0);
    EXPECT_EQ(m.pm.waterlevel, 3);
    m.Run(10, 0, 0, 0);
    EXPECT_LT(m.ps.velocity[2], 0) << "no input sinks";
    // Sinking is limited to about 60 units per second; the extra 0.5 is tolerance.
    EXPECT_GE(m.ps.velocity[2], -60.5f);

    bool waterJumped = false;
    // The goal is 600 + 32 + 12 = 644, where the whole box is past the outer face of the tank
    // wall. The step count only keeps a failing climb from looping forever.
    for (int i = 0; i < 120 && m.ps.origin[0] < yard::tankX1 + yard::tankWall + 12; i++) {
        m.Step(127, 0, 127, 50, 0, -10, 0);
        // The water jump flag is temporary, so it is gathered during the climb; by the end it may
        // be gone.
        waterJumped |= (m.ps.pm_flags & PMF_TIME_WATERJUMP) != 0;
        ASSERT_FALSE(m.InSolid());
    }
    EXPECT_TRUE(waterJumped);
    EXPECT_GT(m.ps.origin[0], yard::tankX1 + yard::tankWall + 12) << "over the lip and out";
    EXPECT_TRUE(m.Saw(EV_WATER_LEAVE_N));
}

TEST_F(PmoveYard, ClimbsALadderAndHoldsWithoutInput) {
    // At x 884 the origin is inside the ladder volume, and the front of the box at 896 is still
    // short of the wall at 900.
    Mover m(yard::ladderX0 + 4, 0, groundZ);
    Settle(m);
    m.Run(40, 127, 0, 0, 0, -45, 0);
    EXPECT_GT(m.ps.origin[2], groundZ + 100) << "looking up and pressing forward climbs";
    // Climbing speed is capped at 0.7 of the body's speed of 250, which is 175.
    EXPECT_LE(m.ps.velocity[2], 250 * 0.7f + 0.5f);
    // The first ten idle steps let the climb die out, so the height compared afterwards is one at
    // rest.
    m.Run(10, 0, 0, 0);
    float held = m.ps.origin[2];
    m.Run(10, 0, 0, 0);
    EXPECT_NEAR(m.ps.origin[2], held, 0.5f) << "a ladder does not sink the climber";
    EXPECT_FALSE(m.Saw(EV_WATER_TOUCH_N)) << "ladders raise no water events";
}

TEST_F(PmoveYard, IceKeepsTheSlide) {
    struct Case { float x, y, z; bool slick; } cases[] = {
        {-250, 250, groundZ + yard::iceTop, true},
        {-600, 600, groundZ, false},
    };
    float left[2];
    for (int i = 0; i < 2; i++) {
        const Case &c = cases[i];
        // Starting 40 before the middle keeps the slide on the ice: 200 units per second for 0.4 s
        // is 80, from -290 to about -210, and the slab ends at -200.
        Mover m(c.x - 40, c.y, c.z);
        Settle(m);
        m.ps.velocity[0] = 200;
        m.Run(8, 0, 0, 0);
        left[i] = m.ps.velocity[0];
    }
    EXPECT_GT(left[0], 150) << "no ground friction on ice";
    EXPECT_EQ(left[1], 0) << "ordinary ground stops the slide";
}

TEST_F(PmoveYard, NeverEndsAMoveInsideSolid) {
    // The fixed seed makes a failure repeatable with the same build. Another standard library or
    // compiler may draw a different walk from it.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> move(-127, 127), yaw(0, 359), pick(0, 5);
    // The walks begin above the 18 unit block, beside the corner, in the water and on the ladder,
    // so each works on a different kind of geometry.
    const float starts[][3] = {{150, -175, 60}, {420, 420, groundZ}, {500, -500, groundZ}, {884, 0, groundZ}};
    for (const auto &s : starts) {
        Mover m(s[0], s[1], s[2]);
        for (int i = 0; i < 400; i++) {
            // Up is pressed in one step out of six, and a second draw crouches in a sixth of the
            // remaining ones. Steps last 10 to 85 ms, and pitch runs from -79 to 79, beyond the
            // view limit of 75 at both ends.
            m.Step(move(rng), move(rng), pick(rng) == 0 ? 127 : pick(rng) == 1 ? -127 : 0, 10 + pick(rng) * 15, 0,
                   float(move(rng) % 80), float(yaw(rng)));
            ASSERT_FALSE(m.InSolid()) << "step " << i << " from " << s[0] << "," << s[1];
        }
    }
}

TEST_F(PmoveYard, StepLengthIsLimited) {
    struct Case { int gap; int ran; const char *why; } cases[] = {
        {0, 1, "a repeated command time still runs 1 ms"},
        {5000, 200, "a long gap runs as 200 ms"},
        {50, 50, "an ordinary step runs as it is"},
    };
    for (const Case &c : cases) {
        Mover m(-600, 600, groundZ);
        // The timer serves as a stopwatch: it falls by the milliseconds the move really ran, so
        // 1000 - 200 = 800 shows that a gap of 5000 was cut. It starts high enough not to reach
        // zero.
        m.ps.pm_time = 1000;
        m.ps.pm_type = PM_NOCLIP;
        m.Step(0, 0, 0, c.gap);
        EXPECT_EQ(m.ps.pm_time, 1000 - c.ran) << c.why;
    }
}

TEST_F(PmoveYard, SlowMotionStretchesOnlyThePlayer) {
    host.SetCvar("timescale", "0.5");
    struct Case { int clientNum; int ran; const char *why; } cases[] = {
        {0, 100, "the player's 50 ms runs as 100 ms"},
        {1, 50, "NPCs are not stretched"},
    };
    // Client 0 is the player. At half speed the 50 ms are divided by 0.5, and the stick values are
    // scaled too but stay within 127.
    for (const Case &c : cases) {
        Mover m(-600, 600, groundZ);
        m.ps.clientNum = c.clientNum;
        m.ps.pm_time = 1000;
        m.Step(127, 0, 0, 50);
        EXPECT_EQ(m.ps.pm_time, 1000 - c.ran) << c.why;
        EXPECT_EQ(m.pm.cmd.forwardmove, 127) << "127 x 2 is limited to 127";
    }
}

// "set timescale nan" (or a tiny one) made the stretch a factor no int holds.
TEST_F(PmoveYard, ATimescaleOfNoNumberOrTinyStretchesWithinBounds) {
    // The stretch is 1 / timescale, held between 1 and 100, and a value that is no number counts
    // as 1. The 5000 ms cases also show that the 200 ms limit on a gap does not cut a stretched
    // step.
    struct Case { const char *timescale; int ran; const char *why; } cases[] = {
        {"nan", 50, "no number: no stretch"},
        {"inf", 50, "no slow motion"},
        {"-inf", 50, "time standing still is not stretched"},
        {"0.01", 5000, "a hundredfold"},
        {"1e-30", 5000, "no more than a hundredfold"},
    };
    for (const Case &c : cases) {
        host.SetCvar("timescale", c.timescale);
        Mover m(-600, 600, groundZ);
        m.ps.clientNum = 0;   // only the player is stretched
        // The timer has to exceed the longest stretched step, 5000 ms, or it would run out before
        // the difference could be read.
        m.ps.pm_time = 10000;
        m.Step(127, 0, 0, 50);
        EXPECT_EQ(m.ps.pm_time, 10000 - c.ran) << c.timescale << ": " << c.why;
    }
    host.SetCvar("timescale", "1");
}

TEST_F(PmoveYard, DuckingInTheAirLiftsTheFeetOnce) {
    // Two bodies fall side by side from the same height; one crouches, one does not. In the air a
    // crouch draws the feet up by the box difference (32 - 16) on the step that starts it, and
    // standing up again lets them down; the no-interpolation bit flips with each jump of the origin.
    Mover ducker(-600, 600, 300), plain(-500, 600, 300);
    // The flips field counts the jumps since the start, not per step. The bit only shows whether
    // that count is odd: after one jump it differs from the starting flags, after two it matches
    // again.
    struct Step { int up; float lift; bool ducked; int flips; const char *why; } steps[] = {
        {-127, 16, true, 1, "the step that starts the crouch lifts the feet by 16"},
        {-127, 16, true, 1, "holding the crouch lifts no further and flips nothing"},
        {-127, 16, true, 1, "still once"},
        {0, 0, false, 2, "standing up in the air lets the feet down again"},
        {0, 0, false, 2, "and stays level with the other body"},
    };
    const int startFlags = ducker.ps.eFlags;
    for (const Step &s : steps) {
        ducker.Step(0, 0, s.up);
        plain.Step(0, 0, 0);
        ASSERT_EQ(ducker.ps.groundEntityNum, ENTITYNUM_NONE) << "both are still falling: " << s.why;
        EXPECT_FLOAT_EQ(ducker.ps.origin[2] - plain.ps.origin[2], s.lift) << s.why;
        EXPECT_EQ((ducker.ps.pm_flags & PMF_DUCKED) != 0, s.ducked) << s.why;
        EXPECT_EQ(ducker.pm.maxs[2], s.ducked ? 16 : 32) << s.why;
        EXPECT_EQ(ducker.ps.viewheight, s.ducked ? 12 : 28) << s.why;
        EXPECT_EQ((ducker.ps.eFlags ^ startFlags) & ES_TELEPORTED, (s.flips & 1) ? ES_TELEPORTED : 0) << s.why;
    }
    // Exact equality is possible because both bodies ran the same step lengths under the same
    // gravity.
    EXPECT_EQ(ducker.ps.velocity[2], plain.ps.velocity[2]) << "a crouch changes the box, not the fall";
}

TEST_F(PmoveYard, ABodyWithAClientLiftsByItsOwnHeights) {
    // A client's box comes from its entity each step, and the client think writes the box the
    // movement used back into the entity, so the crouch is read from the box itself.
    static gameClient_t clients[2];
    static gentity bodies[2];
    Mover ducker(-600, 600, 300), plain(-500, 600, 300);
    Mover *movers[2] = {&ducker, &plain};
    for (int i = 0; i < 2; i++) {
        // The heights 40 and 20 differ from the default 32 and 16, so a lift of 20 can only come
        // from the client's own values.
        clients[i] = gameClient_t{};
        clients[i].standHeight = 40;
        clients[i].crouchHeight = 20;
        bodies[i] = gentity{};
        bodies[i].client = &clients[i];
        bodies[i].state.number = 5 + i;
        VectorSet(bodies[i].mins, -15, -15, -24);
        VectorSet(bodies[i].maxs, 15, 15, 40);
        movers[i]->gent = &bodies[i];
    }
    struct Step { int up; float lift; const char *why; } steps[] = {
        {-127, 20, "the feet come up by 40 - 20"},
        {-127, 20, "once"},
        {0, 0, "and down again on standing up"},
    };
    for (const Step &s : steps) {
        ducker.Step(0, 0, s.up);
        plain.Step(0, 0, 0);
        // This plays the part of the client think. The second crouching step then begins with a
        // box already 20 high and must not lift the feet again.
        for (int i = 0; i < 2; i++)
            VectorCopy(movers[i]->pm.maxs, bodies[i].maxs);
        EXPECT_FLOAT_EQ(ducker.ps.origin[2] - plain.ps.origin[2], s.lift) << s.why;
        EXPECT_EQ(bodies[0].maxs[2], s.up < 0 ? 20 : 40) << s.why;
    }
}

TEST_F(PmoveYard, DuckingOnTheGroundLowersTheHeadNotTheFeet) {
    Mover m(-600, 600, groundZ);
    Settle(m);
    m.Step(0, 0, -127);
    EXPECT_TRUE(m.ps.pm_flags & PMF_DUCKED);
    // In the air the same crouch would raise the origin by 16. Here only the top of the box drops,
    // from 32 to 16, and the eyes with it, from 28 to 12.
    EXPECT_NEAR(m.ps.origin[2], groundZ, 0.01f) << "on the ground the feet stay down";
    EXPECT_EQ(m.pm.maxs[2], 16);
    EXPECT_EQ(m.ps.viewheight, 12);
}

} // namespace
