// Light flares: how a flare's glow fades as its point is seen or hidden, and which of the world's
// surfaces hide that point, on a small world made in place.
#include "renderer/tr_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks two flare decisions as plain functions, with no window or device: fade steps go straight
// to R_FlareFade, and sight lines go to R_FlarePointSeen against a world filled by hand. Wall
// builds the square surfaces, while the FlareSight fixture holds both the shaders they point to
// and the world they are pushed into. Googletest makes a new fixture for each case, but within a
// case the surfaces stay, so later expectations depend on the earlier pushes.
TEST(FlareFade, RisesWhileSeenAndFallsWhileHiddenFromWhereItWas) {
    // Elapsed time is in milliseconds. The rows assume 7 a second: 100 ms move the intensity by
    // 0.7, and 50 ms by 0.35, taking 0.5 to 0.15 or 0.85.
    struct Case { float from; bool seen; int elapsed; float expected; const char *why; } cases[] = {
        { 0, true, 0, 0, "the first view of a flare shows nothing yet" },
        { 0, true, 100, 0.7f, "seen, it rises by FLARE_FADE_PER_SECOND a second" },
        { 0.7f, true, 100, 1, "and stops at full" },
        { 1, true, 5000, 1, "however long it is seen" },
        { 1, false, 100, 0.3f, "hidden, it falls at the same pace" },
        { 0.3f, false, 100, 0, "and stops at none" },
        { 0.5f, false, 50, 0.15f, "turning mid-fade goes on from where it was, not from full" },
        { 0.5f, true, 50, 0.85f, "either way" },
        { 0.4f, true, -200, 0.4f, "a clock that went back moves nothing" },
        { 3, false, 0, 1, "an intensity out of range is taken as full" },
        { std::numeric_limits<float>::quiet_NaN(), true, 100, 0.7f, "and one that is no number as none" },
    };
    for (const Case &c : cases)
        EXPECT_NEAR(R_FlareFade(c.from, c.seen, c.elapsed), c.expected, 1e-5f) << c.why;
}

// A square wall in the plane x = 0, from -64 to 64 in y and z, drawn with the given shader.
msurface_t Wall(shader_t *shader, float x = 0) {
    msurface_t s;
    s.shader = shader;
    // The corners run round the square, so the two triangles share the diagonal from corner 0 to
    // corner 2. A sight line along y = z = 0 meets exactly that diagonal, so a hit on an edge has
    // to count.
    const float corners[4][2] = { { -64, -64 }, { 64, -64 }, { 64, 64 }, { -64, 64 } };
    for (const auto &c : corners) {
        drawVert_t v{};
        VectorSet(v.xyz, x, c[0], c[1]);
        VectorSet(v.normal, -1, 0, 0);
        s.verts.push_back(v);
    }
    s.indexes = { 0, 1, 2, 0, 2, 3 };
    VectorSet(s.mins, x, -64, -64);
    VectorSet(s.maxs, x, 64, 64);
    return s;
}

struct FlareSight : ::testing::Test {
    shader_t opaque, blended, sky;
    world_t world;
    void SetUp() override {
        opaque.sort = SS_OPAQUE;
        blended.sort = SS_BLEND0;
        // The sky's sort is not SS_OPAQUE, yet it is expected to hide a point.
        sky.sort = SS_ENVIRONMENT;
        sky.sky = true;
    }
    bool Seen(const vec3_t eye, const vec3_t point) const { return R_FlarePointSeen(world, eye, point); }
};

TEST_F(FlareSight, AnOpaqueSurfaceBetweenHidesThePoint) {
    world.surfaces.push_back(Wall(&opaque));
    // The third line climbs 200 over its length and is at z = 100 when it crosses x = 0, above the
    // wall's top at 64. The points at x = 1 and x = 8 bracket the allowed depth behind a face. The
    // last row is a line of no length.
    struct Case { vec3_t eye, point; bool seen; const char *why; } cases[] = {
        { { -100, 0, 0 }, { 100, 0, 0 }, false, "the wall lies across the line" },
        { { 100, 0, 0 }, { -100, 0, 0 }, false, "from either side" },
        { { -100, 0, 0 }, { 100, 0, 200 }, true, "the line passes over the wall" },
        { { -100, 80, 0 }, { 100, 80, 0 }, true, "and beside it" },
        { { -100, 0, 0 }, { -50, 0, 0 }, true, "the point lies on the viewer's side" },
        { { -100, 0, 0 }, { 1, 0, 0 }, true, "a flare just behind the face it sits on still shows" },
        { { -100, 0, 0 }, { 8, 0, 0 }, false, "one further behind does not" },
        { { -100, 10, 10 }, { -100, 10, 10 }, true, "the viewer at the flare" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Seen(c.eye, c.point), c.seen) << c.why;
}

TEST_F(FlareSight, OnlyWhatIsDrawnOpaqueInTheWorldModelHidesIt) {
    const vec3_t eye = { -100, 0, 0 }, point = { 100, 0, 0 };
    world.surfaces.push_back(Wall(&blended));
    EXPECT_TRUE(Seen(eye, point)) << "a blended surface is seen through";
    world.surfaces.push_back(Wall(nullptr, 10));
    EXPECT_TRUE(Seen(eye, point)) << "a surface that draws nothing hides nothing";
    world.surfaces.push_back(Wall(&sky, 20));
    EXPECT_FALSE(Seen(eye, point)) << "the sky hides what lies beyond it";

    // A door is an inline model's surface: where it was built is not where it is drawn.
    world.surfaces.clear();
    world.surfaces.push_back(Wall(&blended));
    world.surfaces.push_back(Wall(&opaque, 30));
    // Model 0 is the world itself and owns surface 0 only; the opaque wall at index 1 belongs to
    // model 1.
    world.bmodels.resize(2);
    world.bmodels[0].firstSurface = 0;
    world.bmodels[0].numSurfaces = 1;
    world.bmodels[1].firstSurface = 1;
    world.bmodels[1].numSurfaces = 1;
    EXPECT_TRUE(Seen(eye, point)) << "an inline model's surface is left out";
    // Widening model 0 to take in the opaque wall shows that only the range had kept it from
    // hiding the point.
    world.bmodels[0].numSurfaces = 2;
    EXPECT_FALSE(Seen(eye, point));
}

TEST_F(FlareSight, DamagedSurfacesAndPointsHideNothingAndReadNothingOutside) {
    msurface_t wall = Wall(&opaque);
    wall.indexes = { 0, 1, 4, 0, 2 };   // an index just past the vertices, and a triangle cut short
    world.surfaces.push_back(wall);
    const vec3_t eye = { -100, 0, 0 }, point = { 100, 0, 0 };
    EXPECT_TRUE(Seen(eye, point));
    world.bmodels.resize(1);
    world.bmodels[0].firstSurface = 0;
    world.bmodels[0].numSurfaces = 5;   // more than the world has
    world.surfaces[0] = Wall(&opaque);
    EXPECT_FALSE(Seen(eye, point));
    const vec3_t nowhere = { std::numeric_limits<float>::infinity(), 0, 0 };
    EXPECT_FALSE(Seen(eye, nowhere)) << "a point at no place is never seen";
}

}   // namespace
