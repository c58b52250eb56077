// tests/pmove/curved_floor_test.cpp — bodies walking over curved surfaces: a hump, a bowl and a
// staircase whose treads and risers are patches. A box resting on a curve overlaps the next
// facet of it, so the movement code must not take that overlap for being stuck in solid.
#include "tests/pmove/pmove_fixture.h"
#include "engine/cm/cm.h"
#include "tools/mapbuild/mapbuild.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace mapbuild;

// Where the curved features stand. Every lane runs along +x and is 160 wide.
namespace curves {
const float humpX0 = 0, humpX1 = 256, humpY = 0, humpPeak = 24;          // y -80 .. 80
const float bowlX0 = 0, bowlX1 = 256, bowlY = 300, bowlDepth = 16;       // a dip below a raised floor
const float stairX0 = 0, stairY = 600, treadDepth = 32, riser = 16;      // four steps up
const int stairSteps = 4;
const float ceilingX0 = 400, ceilingX1 = 600, ceilingY = 0, ceilingZ = 64;   // a low flat curved ceiling
}

// A 3 x 3 patch over a lane whose middle row of control points is lifted by twice the height,
// so the surface rises to height in the middle.
Patch Arch(float x0, float x1, float y, float z, float height) {
    Patch p;
    p.shader = "curve";
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            p.points.push_back({x0 + (x1 - x0) * col / 2, y - 80 + 80.0f * row, col == 1 ? z + 2 * height : z});
    return p;
}

// A flat 3 x 3 patch, horizontal (a tread) or vertical facing -x (a riser).
Patch Flat(float x0, float x1, float y, float z0, float z1) {
    Patch p;
    p.shader = "curve";
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            p.points.push_back({x0 + (x1 - x0) * col / 2, y - 80 + 80.0f * row, z0 + (z1 - z0) * col / 2});
    return p;
}

std::vector<uint8_t> BuildCurves() {
    using namespace curves;
    Description d;
    d.shaders = {{"wall", CONTENTS_SOLID, 0, true}, {"curve", CONTENTS_SOLID, 0, true}};
    Entity world;
    world.keys = {{"classname", "worldspawn"}};
    world.brushes.push_back(BoxBrush({-1024, -1024, -16}, {1024, 1024, 0}, "wall"));
    world.brushes.push_back(BoxBrush({-1024, -1024, 1024}, {1024, 1024, 1040}, "wall"));
    world.patches.push_back(Arch(humpX0, humpX1, humpY, 0, humpPeak));
    // The bowl: a curve dipping from 16 down to 0 and back, between two blocks 16 high.
    world.brushes.push_back(BoxBrush({bowlX0 - 200, bowlY - 80, 0}, {bowlX0, bowlY + 80, bowlDepth}, "wall"));
    world.brushes.push_back(BoxBrush({bowlX1, bowlY - 80, 0}, {bowlX1 + 200, bowlY + 80, bowlDepth}, "wall"));
    world.patches.push_back(Arch(bowlX0, bowlX1, bowlY, bowlDepth, -bowlDepth / 2));
    // The staircase: treads and risers all patches, over empty space below each tread.
    for (int i = 0; i < stairSteps; i++) {
        float x = stairX0 + i * treadDepth, z = riser * (i + 1);
        Patch rise = Flat(x, x, stairY, z - riser, z);   // vertical: x fixed, z rising along the row
        for (int k = 0; k < 9; k++)
            rise.points[k] = {x, stairY - 80 + 80.0f * (k / 3), z - riser + riser * (k % 3) / 2};
        world.patches.push_back(rise);
        world.patches.push_back(Flat(x, x + treadDepth, stairY, z, z));
    }
    world.patches.push_back(Flat(ceilingX0, ceilingX1, ceilingY, ceilingZ, ceilingZ));
    d.entities.push_back(world);
    return BuildMap(d);
}

class PmoveCurves : public ::testing::Test {
protected:
    FakeGameHost host;
    void SetUp() override {
        GetGameAPI(&host.imports);
        G_RegisterGameCvars();
        static const std::vector<uint8_t> map = BuildCurves();
        CM_LoadMapFromMemory("maps/curves.bsp", map.data(), int(map.size()), nullptr);
    }
    void TearDown() override { CM_ResetMap(); }
};

// Height of the curved floor of an arch from x0 to x1 rising by height: the 3 x 3 patch's
// profile is the quadratic 4 h t (1 - t).
float ArchHeight(float x, float x0, float x1, float base, float height) {
    float t = std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f);
    return base + 4 * height * t * (1 - t);
}

struct walk_t {
    int airborneSteps = 0;   // steps that ended without ground
    float lowestClearance = 1e9f;
};

walk_t Walk(Mover &m, int steps, float (*floorAt)(float x)) {
    walk_t w;
    for (int i = 0; i < steps; i++) {
        m.Step(127, 0, 0);
        if (m.ps.groundEntityNum == ENTITYNUM_NONE)
            w.airborneSteps++;
        w.lowestClearance = std::min(w.lowestClearance, m.ps.origin[2] - 24 - floorAt(m.ps.origin[0]));
    }
    return w;
}

TEST_F(PmoveCurves, StandsOnACurvedFloorWithoutSinkingOrFloating) {
    // Placed a little above the hump at several points of its slope, the body settles onto the
    // curve and stays there: on the ground, its feet within the tolerance of the cut curve.
    for (float x : {40.0f, 90.0f, 128.0f, 170.0f, 220.0f}) {
        float floor = ArchHeight(x, curves::humpX0, curves::humpX1, 0, curves::humpPeak);
        Mover m(x, curves::humpY, floor + 24 + 6);
        m.Run(20, 0, 0, 0);
        EXPECT_NE(m.ps.groundEntityNum, ENTITYNUM_NONE) << "at x " << x;
        EXPECT_NEAR(m.ps.origin[2] - 24, floor, 3.0f) << "at x " << x;
        float z = m.ps.origin[2];
        m.Run(20, 0, 0, 0);
        EXPECT_NEAR(m.ps.origin[2], z, 0.5f) << "at x " << x << ": it must rest, not creep or sink";
    }
}

TEST_F(PmoveCurves, WalksOverAHump) {
    Mover m(-60, curves::humpY, 24.125f);
    m.Run(5, 0, 0, 0);
    walk_t w = Walk(m, 30, [](float x) { return ArchHeight(x, curves::humpX0, curves::humpX1, 0, curves::humpPeak); });
    EXPECT_GT(m.ps.origin[0], curves::humpX1 + 40) << "the body crossed the hump";
    EXPECT_GT(w.lowestClearance, -3.0f) << "its feet never sank into the curve";
    EXPECT_LE(w.airborneSteps, 12) << "it leaves the ground only where its speed carries it over a bend";
}

TEST_F(PmoveCurves, WalksThroughABowl) {
    Mover m(curves::bowlX0 - 100, curves::bowlY, curves::bowlDepth + 24.125f);
    m.Run(5, 0, 0, 0);
    walk_t w = Walk(m, 40, [](float x) {
        if (x < curves::bowlX0 || x > curves::bowlX1)
            return curves::bowlDepth;
        return ArchHeight(x, curves::bowlX0, curves::bowlX1, curves::bowlDepth, -curves::bowlDepth / 2);
    });
    EXPECT_GT(m.ps.origin[0], curves::bowlX1 + 40) << "the body crossed the bowl";
    EXPECT_GT(w.lowestClearance, -3.0f);
    EXPECT_LE(w.airborneSteps, 6) << "it may leave the ground where the bowl meets the block, no more";
}

TEST_F(PmoveCurves, ClimbsStairsMadeOfPatches) {
    Mover m(curves::stairX0 - 60, curves::stairY, 24.125f);
    m.Run(5, 0, 0, 0);
    float highest = m.ps.origin[2];
    for (int i = 0; i < 30; i++) {
        m.Step(127, 0, 0);
        highest = std::max(highest, m.ps.origin[2]);
    }
    const float top = curves::riser * curves::stairSteps;
    EXPECT_GT(m.ps.origin[0], curves::stairX0 + (curves::stairSteps - 1) * curves::treadDepth)
        << "the body went up the stairs";
    EXPECT_NEAR(highest, top + 24.125f, 2.0f) << "it reached the top tread, not above and not below";
}

TEST_F(PmoveCurves, ABodyPlacedOverlappingACurveGetsOntoIt) {
    // Placed with its feet a little into the curve (a spawn point or a teleport destination set
    // by hand on a curved floor): every trace of the box starts inside the curve. The body must
    // come to stand on the curve and walk off, not hang there for good.
    for (float sink : {0.5f, 3.0f, 8.0f}) {
        const float floor = ArchHeight(128, curves::humpX0, curves::humpX1, 0, curves::humpPeak);
        Mover m(128, curves::humpY, floor + 24 - sink);
        m.Run(4, 0, 0, 0);
        EXPECT_NE(m.ps.groundEntityNum, ENTITYNUM_NONE) << "sunk " << sink;
        EXPECT_NEAR(m.ps.origin[2] - 24, floor, 2.5f) << "sunk " << sink << ": it stands on the curve";
        EXPECT_FALSE(m.InSolid()) << "sunk " << sink;
        m.Run(20, 127, 0, 0);
        EXPECT_GT(m.ps.origin[0], curves::humpX1) << "sunk " << sink << ": and walks off it";
    }
}

TEST_F(PmoveCurves, ABodyInsideABrushStaysStuck) {
    // The floor slab is a solid volume: a body with its feet in it is stuck in solid, as
    // before, and is not lifted out.
    Mover m(-300, 0, 24 - 3);
    m.Run(10, 127, 0, 0);
    EXPECT_EQ(m.ps.groundEntityNum, ENTITYNUM_NONE);
    EXPECT_FLOAT_EQ(m.ps.origin[0], -300);
    EXPECT_FLOAT_EQ(m.ps.origin[2], 21);
}

TEST_F(PmoveCurves, ABodyWithItsHeadInACurvedCeilingIsNotLiftedThroughIt) {
    // The top of the box is 2 into the curved ceiling, its feet 6 above the floor: lifting it
    // clear of the curve would put it on the far side, so it stays where it is.
    Mover m(500, curves::ceilingY, curves::ceilingZ - 32 + 2);
    m.Run(10, 127, 0, 0);
    EXPECT_LT(m.ps.origin[2], curves::ceilingZ);
}

} // namespace
