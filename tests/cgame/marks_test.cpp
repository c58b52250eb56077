// Impact marks: what the clipper hands back becomes stored or one-frame polygons, which age,
// cool, fade and are recycled a whole impact at a time.
#include "cgame_fixture.h"

#include <cstring>
#include <vector>

namespace {

// Tests impact marks from the clip request to the polygons that are drawn and the recycling of the
// pool. A fake clipper, installed in SetUp, records the square and projection it is asked for and
// hands back as many fragments as the fields say. Mark makes one impact, and At moves the clock
// and runs CG_AddImpactMarks, so the results show in host.polygons and CG_ActiveMarkCount. Tests
// steer the clipper by setting the fields before calling Mark.
class MarksTest : public CgameTest {
protected:
    std::vector<std::vector<float>> askedCorners;   // the square of the last clip
    std::vector<float> askedProjection;
    int fragmentCount = 1;    // fragments the clipper makes
    int pointsEach = 4;       // points in each
    int fakeCount = -1;       // when set, the count the clipper claims instead
    // A numPoints of zero means unused, so the default never replaces a fragment.
    markFragment_t badFragment{ -1, 0 };   // when numPoints is set, the first fragment is this one

    void SetUp() override {
        CgameTest::SetUp();
        SetCvar("cg_marks", "1");
        cg.time = 1000;
        // The lambda captures the fixture itself, so changes a test makes to the counts after
        // SetUp apply to the next clip.
        host.decalFragments = [this](int n, const vec3_t *points, const float *projection, int maxPoints,
                                     vec3_t *buffer, int maxFragments, markFragment_t *fragments) {
            EXPECT_EQ(maxPoints, 384);
            EXPECT_EQ(maxFragments, 128);
            askedCorners.clear();
            for (int i = 0; i < n; i++)
                askedCorners.push_back({ points[i][0], points[i][1], points[i][2] });
            askedProjection = { projection[0], projection[1], projection[2] };
            int used = 0;
            for (int f = 0; f < fragmentCount; f++) {
                // The fragments lie one after another in the shared point buffer, each starting
                // where the previous one ended. The points repeat the square's corners in turn, so
                // any length can be asked for, but the total must stay within the buffer's 384.
                fragments[f] = { used, pointsEach };
                for (int i = 0; i < pointsEach; i++, used++)
                    VectorCopy(points[i % n], buffer[used]);
            }
            if (badFragment.numPoints)
                fragments[0] = badFragment;
            // The claimed count may differ from the number of fragments written, which lets a test
            // pose as a clipper that reports too many.
            return fakeCount >= 0 ? fakeCount : fragmentCount;
        };
        host.Forget();
    }
    // A mark on the floor at the origin, facing up.
    void Mark(int shader = 7, float radius = 8, int temporary = 0, int alphaFade = 0,
              const float colour[4] = nullptr) {
        static const float white[4] = { 1, 1, 1, 1 };
        const float *c = colour ? colour : white;
        const vec3_t origin = { 0, 0, 0 }, up = { 0, 0, 1 };
        CG_ImpactMark(shader, origin, up, 0, c[0], c[1], c[2], c[3], alphaFade, radius, temporary);
    }
    void At(int time) {
        cg.time = time;
        host.Forget();
        CG_AddImpactMarks();
    }
};

TEST_F(MarksTest, ClippedSquareBecomesATexturedStoredMark) {
    const float colour[4] = { 1, 0.5f, 0.25f, 1 };
    Mark(7, 8, 0, 0, colour);
    ASSERT_EQ(askedCorners.size(), 4u);
    for (const auto &p : askedCorners) {
        EXPECT_NEAR(std::fabs(p[0]) + std::fabs(p[1]), 16, 1e-4) << "each corner radius away on both axes";
        EXPECT_FLOAT_EQ(p[2], 0);
    }
    // The projection points into the floor, against the mark's upward direction.
    EXPECT_EQ(askedProjection, (std::vector<float>{ 0, 0, -20 }));
    ASSERT_EQ(CG_ActiveMarkCount(), 1);

    At(1000);
    ASSERT_EQ(host.polygons.size(), 1u);
    const fakeCgamePolygon &poly = host.polygons[0];
    EXPECT_EQ(poly.shader, 7);
    ASSERT_EQ(poly.verts.size(), 4u);
    for (const polyVert &v : poly.verts) {
        EXPECT_TRUE(v.st[0] == 0 || v.st[0] == 1) << "the square's corners map to the texture's";
        EXPECT_TRUE(v.st[1] == 0 || v.st[1] == 1);
        EXPECT_EQ(v.modulate[0], 255);
        // 0.5 * 255 = 127.5 is cut, not rounded, and 0.25 gives 63 in the same way.
        EXPECT_EQ(v.modulate[1], 127);
        EXPECT_EQ(v.modulate[2], 63);
        EXPECT_EQ(v.modulate[3], 255);
    }
    // The first and the third corner are opposite.
    EXPECT_EQ(poly.verts[0].st[0] + poly.verts[2].st[0], 1);
    EXPECT_EQ(poly.verts[0].st[1] + poly.verts[2].st[1], 1);
}

TEST_F(MarksTest, TemporaryMarkDrawsOnceAndIsNotKept) {
    Mark(7, 8, 1);
    // The polygon is there straight after Mark, without a drawing pass: a temporary mark is
    // submitted at once and never enters the pool.
    ASSERT_EQ(host.polygons.size(), 1u);
    EXPECT_EQ(CG_ActiveMarkCount(), 0);
    At(1050);
    EXPECT_TRUE(host.polygons.empty());
}

TEST_F(MarksTest, LongFragmentsAreCutToTenPoints) {
    pointsEach = 14;
    fragmentCount = 2;
    Mark();
    // Each fragment takes a pool record of its own, so one impact can count as several marks.
    ASSERT_EQ(CG_ActiveMarkCount(), 2);
    At(1000);
    ASSERT_EQ(host.polygons.size(), 2u);
    EXPECT_EQ(host.polygons[0].verts.size(), 10u);
}

TEST_F(MarksTest, NoFragmentsOrMarksOffMakeNothing) {
    fragmentCount = 0;
    Mark();
    EXPECT_EQ(CG_ActiveMarkCount(), 0);

    fragmentCount = 1;
    // Shader 0 is tried both as a temporary and as a stored mark, because the two take different
    // ways to the screen.
    Mark(0, 8, 1);
    Mark(0);
    EXPECT_TRUE(host.polygons.empty()) << "a mark whose picture is missing draws nothing";
    EXPECT_EQ(CG_ActiveMarkCount(), 0) << "and is not kept";

    fragmentCount = 1;
    Mark();
    SetCvar("cg_marks", "0");
    Mark();
    EXPECT_EQ(CG_ActiveMarkCount(), 1) << "not stored while marks are off";
    // By now the stored mark is 19 seconds old, well past its ten. It survives only because the
    // pass does nothing while marks are off, and the first pass after they are switched on frees
    // it.
    At(20000);
    EXPECT_TRUE(host.polygons.empty()) << "not drawn";
    EXPECT_EQ(CG_ActiveMarkCount(), 1) << "and not aged";
    SetCvar("cg_marks", "1");
    At(20000);
    EXPECT_EQ(CG_ActiveMarkCount(), 0);
}

TEST_F(MarksTest, NonPositiveRadiusIsFatal) {
    EXPECT_EQ(FatalOf([&] { Mark(7, 0); }), "CG_ImpactMark called with <= 0 radius");
}

TEST_F(MarksTest, FreeingAnUnlinkedMarkIsFatal) {
    impactMark *mark = CG_NewMark();
    CG_FreeMark(mark);
    EXPECT_EQ(FatalOf([&] { CG_FreeMark(mark); }), "CG_FreeLocalEntity: not active");
}

TEST_F(MarksTest, ClipperAnswersBeyondTheBuffersAreIgnored) {
    // The point buffer holds 384, so a run from 380 of 10 points would end at 390. In the first
    // row all 128 fragments are valid and only the claimed count of 500 is too high.
    struct Case { int claimed; markFragment_t first; int stored; const char *why; } cases[] = {
        { 500, { 0, 1 }, 128, "a count above the fragment buffer stops at its end" },
        { 1, { 380, 10 }, 0, "a run past the point buffer is skipped" },
        { 1, { -3, 4 }, 0, "a negative start is skipped" },
        { 1, { 0, -2 }, 0, "a negative length is skipped" },
    };
    for (const Case &c : cases) {
        CG_MarkPoolInit();
        fakeCount = c.claimed;
        fragmentCount = 1;
        badFragment = c.first;
        pointsEach = 1;
        if (c.claimed > 1)
            fragmentCount = 128;   // the clipper filled what it was given
        Mark();
        EXPECT_EQ(CG_ActiveMarkCount(), c.stored) << c.why;
    }
}

TEST_F(MarksTest, FullPoolFreesTheWholeOldestImpact) {
    fragmentCount = 3;
    Mark();               // the oldest impact, three fragments at 1000
    fragmentCount = 1;
    for (int i = 3; i < MAX_IMPACT_MARKS; i++) {
        // Each impact gets its own time, since fragments made at the same time are recycled
        // together. The first here is at 1001 + 3 = 1004, which is the oldest left in the end.
        cg.time = 1001 + i;
        Mark();
    }
    ASSERT_EQ(CG_ActiveMarkCount(), MAX_IMPACT_MARKS);
    cg.time = 5000;
    Mark();
    // Three records are freed and one is taken, so the full pool ends two short.
    EXPECT_EQ(CG_ActiveMarkCount(), MAX_IMPACT_MARKS - 2) << "all three fragments went for the one new";
    EXPECT_EQ(CG_OldestMark()->time, 1004);
}

TEST_F(MarksTest, PoolOfOneImpactEmptiesWithoutTouchingTheList) {
    fragmentCount = 128;
    pointsEach = 3;   // 384 points fill the point buffer
    cg.time = 0;   // the sentinel's own time, so only the empty-list stop ends the recycling
    Mark();
    Mark();
    ASSERT_EQ(CG_ActiveMarkCount(), MAX_IMPACT_MARKS);
    Mark();
    // Both earlier impacts were made at time 0 and so go as one: all their records are freed and
    // the 128 new fragments are all that remains.
    EXPECT_EQ(CG_ActiveMarkCount(), 128) << "the first impact of the full pool went whole";
    At(0);
    // Drawing walks the list again, which shows it is still properly linked after being emptied.
    EXPECT_EQ(host.polygons.size(), 128u);
}

TEST_F(MarksTest, MarkFadesInItsLastSecondThenGoes) {
    // The mark is made at 1000 and lasts until 11000. At 10500 half of the last second is left, so
    // 255 * 0.5 = 127 goes to the colour, or to the alpha when alphaFade is set.
    struct Case { int time; int alphaFade; int rgb, alpha; size_t drawn; const char *why; } cases[] = {
        { 10000, 0, 255, 255, 1, "untouched before the last second" },
        { 10500, 0, 127, 255, 1, "colour halves halfway through it" },
        { 10500, 1, 255, 127, 1, "or the alpha, with alpha fade" },
        { 11000, 0, 0, 0, 1, "exactly ten seconds is still drawn" },
        { 11001, 0, 0, 0, 0, "then freed" },
    };
    for (const Case &c : cases) {
        CG_MarkPoolInit();
        cg.time = 1000;
        Mark(7, 8, 0, c.alphaFade);
        At(c.time);
        ASSERT_EQ(host.polygons.size(), c.drawn) << c.why;
        if (!c.drawn)
            continue;
        const polyVert &v = host.polygons[0].verts[0];
        // At exactly 11000 only the channel that fades is checked, because the other one keeps its
        // value.
        if (c.time < 11000) {
            EXPECT_EQ(v.modulate[0], c.rgb) << c.why;
            EXPECT_EQ(v.modulate[3], c.alpha) << c.why;
        } else {
            EXPECT_EQ(c.alphaFade ? v.modulate[3] : v.modulate[0], 0) << c.why;
        }
    }
    EXPECT_EQ(CG_ActiveMarkCount(), 0);
}

TEST_F(MarksTest, BurnMarkCoolsToBlack) {
    // The handle is asked for by name, because the cooling applies to this one shader and the test
    // must pass the same handle.
    const int burn = cgi_LoadShader("gfx/damage/burnmark3");
    // The heat falls by 0.15 per millisecond of age: 225 after 1500 ms and 0 after 3000. At 1300
    // ms it is 255, so the colour has not been touched yet.
    struct Case { int time; int red; const char *why; } cases[] = {
        { 2300, 255, "still glowing while its heat is above 254" },
        { 2500, 225, "darkening" },
        { 4000, 0, "black at three seconds" },
    };
    for (const Case &c : cases) {
        CG_MarkPoolInit();
        cg.time = 1000;
        Mark(burn);
        At(c.time);
        ASSERT_EQ(host.polygons.size(), 1u);
        EXPECT_EQ(host.polygons[0].verts[0].modulate[0], c.red) << c.why;
        EXPECT_EQ(host.polygons[0].verts[0].modulate[3], 255) << c.why;
    }
    // Once black it is left alone, so the last-second fade is all that moves it.
    At(9000);
    EXPECT_EQ(host.polygons[0].verts[0].modulate[0], 0);
    At(10500);
    // The last-second fade sets the colour outright instead of scaling it, so a mark that had gone
    // black comes back at 127 halfway through.
    EXPECT_EQ(host.polygons[0].verts[0].modulate[0], 127);

    // Any other shader never cools.
    CG_MarkPoolInit();
    cg.time = 1000;
    Mark(burn + 1);
    At(4000);
    EXPECT_EQ(host.polygons[0].verts[0].modulate[0], 255);
}

} // namespace
