// tests/pmove/pmove_fixture.h — the movement yard: a map built by the map builder with steps, a
// corner, ice, a no-damage pad, a water tank with a lip and a ladder, and a body moved through
// it with the collision model's own traces.
#pragma once
#include "bg/bg_pmove.h"
#include "game/g_local.h"
#include "tests/support/fake_game_host.h"

#include <gtest/gtest.h>
#include <vector>

namespace yard {
const float stepX0 = 100, stepX1 = 200;
const float step18LaneY = -200, step19LaneY = -100;   // lanes 50 wide
const float cornerX = 316, cornerY = 316;             // inner faces of the corner's walls
const float iceX0 = -300, iceX1 = -200, iceY0 = 200, iceY1 = 300, iceTop = 8;
const float padX0 = -300, padX1 = -100, padY0 = -300, padY1 = -100, padTop = 4;
const float tankX0 = 400, tankX1 = 600, tankY0 = -600, tankY1 = -400;   // inside of the walls
const float tankTop = 88, waterTop = 80, tankWall = 32;   // a lip thick enough to hold on to
const float ladderWallX = 900, ladderX0 = 880;        // ladder volume 880..900, wall beyond
const float ceiling = 1024;
}

enum { EV_FOOTSTEP_N = 1, EV_STEP_FIRST = 6, EV_STEP_LAST = 9, EV_FALL_SHORT_N = 10, EV_FALL_MEDIUM_N = 11,
       EV_FALL_FAR_N = 12, EV_JUMP_N = 13, EV_WATER_TOUCH_N = 14, EV_WATER_LEAVE_N = 15 };

// One body and the commands it is given; the events of every step are collected.
struct Mover {
    playerState ps{};
    pmove_t pm{};
    gentity *gent = nullptr;
    int time = 1000;
    std::vector<int> events;

    Mover(float x, float y, float z);
    // One command of msec; angles in degrees.
    void Step(int forward, int right, int up, int msec = 50, int buttons = 0, float pitch = 0, float yaw = 0);
    void Run(int steps, int forward, int right, int up, int buttons = 0, float pitch = 0, float yaw = 0);
    bool Saw(int event) const;
    bool InSolid() const;
};

class PmoveYard : public ::testing::Test {
protected:
    FakeGameHost host;
    void SetUp() override;
    void TearDown() override;
};

void YardTrace(traceResult_t *results, const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end,
               int passEntityNum, int contentMask);
int YardContents(const vec3_t point, int passEntityNum);
void LoadYard();
