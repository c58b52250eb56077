// tests/engine/cm/cm_fixture.h — the test room, built by the map builder and loaded from memory.
#pragma once
#include "engine/cm/cm.h"
#include "engine/common/common.h"
#include "tools/mapbuild/mapbuild.h"

#include <gtest/gtest.h>

// Where the features of the room stand, so tests and the room agree.
namespace room {
const float stepX0 = 100, stepX1 = 200;          // steps along +x, one lane each
const float stepLaneY[3] = {-200, -100, 0};      // lane starts; each lane is 50 wide
const float stepHeight[3] = {16, 18, 19};
const float ledgeTop = 96;                       // block at (-600..-400, -600..-400)
const float waterTop = 80, tankTop = 88;         // tank at (400..600, -600..-400)
const float flatPatchZ = 40;                     // patch floor over (1000..1200, 200..400)
const float humpPeak = 32;                       // patch hump over (1000..1200, -400..-200)
const float doorOrigin[3] = {500, 600, 0};
}

mapbuild::Description TestRoomDescription();
std::vector<uint8_t> TestRoomMap();   // built once

class CmRoom : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A trace with the player's box unless told otherwise.
traceResult_t Trace(const vec3_t start, const vec3_t end, const vec3_t mins = nullptr, const vec3_t maxs = nullptr,
                    int mask = CONTENTS_SOLID, clipHandle_t model = 0, int capsule = 0);
