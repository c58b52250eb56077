// tests/host/sp/world/tests/world_fixture.h — two rooms joined by a doorway with an area portal,
// three brush models, and an entity array the host reaches through a bound game library.
#pragma once
#include "engine/cm/cm.h"
#include "host/sp/sp_world.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

typedef std::array<float, 3> vec3;

// Where the features of the map stand, so tests and the map agree.
namespace rooms {
// Area 0 is x < 0 (clusters 0 and 1), area 1 is x > 0 (cluster 2); clusters 0 and 2 cannot see
// each other. The dividing wall is x 0 .. 16 with a doorway y -32 .. 32, z 0 .. 96.
const float wallX0 = 0, wallX1 = 16;
const vec3 doorOrigin = {8, 0, 0};   // model *1 sits in the doorway there
enum { DOOR_MODEL = 1, BLOCK_MODEL = 2, WATER_MODEL = 3 };   // *2 and *3: 32-unit cubes around their origin
}

class HostWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A used record of the test array at the given origin with a box, linked.
    gentity *Box(int num, vec3 origin, vec3 mins, vec3 maxs, int contents = CONTENTS_BODY);
    // A used record given inline model *index, as the game spawns a brush entity.
    gentity *Brush(int num, int index, vec3 origin, vec3 angles = {0, 0, 0});

    std::vector<gentity> ents;   // the game's entity array
    game_exports_t *exports = nullptr;
};

// A trace through the host, the way the game asks for it.
traceResult_t Trace(vec3 start, vec3 end, int pass = ENTITYNUM_NONE, int mask = CONTENTS_SOLID | CONTENTS_BODY, const float *mins = nullptr,
                    const float *maxs = nullptr);
