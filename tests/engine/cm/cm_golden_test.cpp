// tests/engine/cm/cm_golden_test.cpp — a large table of traces whose results are frozen bit for
// bit: fraction, end, plane, surface flags, contents and the solid flags. Any change to how the
// collision model walks the tree, de-duplicates brushes or clips brushes and curved surfaces must
// leave every record as it was.
//
// The expected records live in cm_golden_traces.inc. They were written by the collision model as
// it stood before its traces were tuned for speed; to write them again (only when a change of
// results is intended and understood), run the test with KV_CM_GOLDEN_WRITE=<file>.
#include "tests/engine/cm/cm_fixture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace mapbuild;

struct goldenRecord_t {
    uint32_t words[14];   // the trace result as it lies in memory
};
static_assert(sizeof(goldenRecord_t) == sizeof(traceResult_t), "one record is one trace result");

const goldenRecord_t expectedRecords[] = {
#include "tests/engine/cm/cm_golden_traces.inc"
};

// The test room with more curved surfaces: a bumpy 5 x 5 field, a curved wall, a staircase
// whose treads are patches and a wide floor barely tilted, so traces meet patches from every side.
Description GoldenDescription() {
    Description d = TestRoomDescription();
    Entity &world = d.entities[0];
    Patch field;
    field.shader = "curve";
    field.width = field.height = 5;
    for (int row = 0; row < 5; row++)
        for (int col = 0; col < 5; col++)
            field.points.push_back({1000.0f + col * 50, -900.0f + row * 50, float(((row * 7 + col * 3) % 5) * 12)});
    world.patches.push_back(field);
    Patch wall;   // a quarter cylinder standing on the floor, bulging toward -x
    wall.shader = "curve";
    wall.width = 3;
    wall.height = 3;
    for (int row = 0; row < 3; row++) {
        float z = row * 64.0f;
        wall.points.push_back({1300, 600, z});
        wall.points.push_back({1200, 600, z});
        wall.points.push_back({1200, 700, z});
    }
    world.patches.push_back(wall);
    for (int i = 0; i < 4; i++) {   // treads rising 16 along +y, each gently curved
        Patch tread;
        tread.shader = "curve";
        float y0 = 500 + i * 40.0f, z = 16.0f * (i + 1);
        for (int row = 0; row < 3; row++)
            for (int col = 0; col < 3; col++)
                tread.points.push_back({1000.0f + col * 60, y0 + row * 20, z + (row == 1 ? 4.0f : 0.0f)});
        world.patches.push_back(tread);
    }
    // A wide floor tilted by less than a degree: its few large facets lie so close to level that
    // their own plane stands in for the vertical axis.
    Patch tilted;
    tilted.shader = "curve";
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            tilted.points.push_back({960.0f + col * 200, -150.0f + row * 150, 20.0f + col * 1.5f + row * 0.5f});
    world.patches.push_back(tilted);
    return d;
}

// A small generator of our own, so the table never depends on a library's distributions.
struct lcg_t {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float in(float lo, float hi) { return lo + (hi - lo) * float(next() % 4097) / 4096.0f; }
};

struct traceCase_t {
    vec3_t start, end, mins, maxs;
    int mask;
    clipHandle_t model;   // -1: the temporary box model below
    int capsule;
    bool transformed;
    vec3_t origin, angles;
};

const int masks[] = {CONTENTS_SOLID,
                     CONTENTS_SOLID | CONTENTS_PLAYERCLIP | CONTENTS_BODY,
                     CONTENTS_WATER,
                     CONTENTS_LAVA | CONTENTS_SLIME | CONTENTS_WATER,
                     CONTENTS_LADDER,
                     CONTENTS_AREAPORTAL,
                     CONTENTS_TRIGGER,
                     -1};

struct shape_t {
    vec3_t mins, maxs;
};
const shape_t shapes[] = {
    {{0, 0, 0}, {0, 0, 0}},              // a point
    {{-15, -15, -24}, {15, 15, 32}},     // the player
    {{-15, -15, -24}, {15, 15, 16}},     // crouched
    {{-8, -8, -8}, {8, 8, 8}},           // small
    {{-15, -15, -15}, {15, 15, 15}},     // an item
    {{-1, -1, -1}, {1, 1, 1}},           // a shot
    {{-30, -10, 0}, {20, 10, 60}},       // off centre
    {{-64, -64, -32}, {64, 64, 96}},     // a large body
};

void setShape(traceCase_t &c, const shape_t &s) {
    VectorCopy(s.mins, c.mins);
    VectorCopy(s.maxs, c.maxs);
}

std::vector<traceCase_t> GoldenCases() {
    std::vector<traceCase_t> cases;
    lcg_t rng{46};
    auto add = [&](const vec3_t a, const vec3_t b, int shape, int mask, clipHandle_t model = 0, int capsule = 0) {
        traceCase_t c{};
        VectorCopy(a, c.start);
        VectorCopy(b, c.end);
        setShape(c, shapes[shape]);
        c.mask = mask;
        c.model = model;
        c.capsule = capsule;
        cases.push_back(c);
    };
    const int numShapes = int(sizeof(shapes) / sizeof(shapes[0]));
    const int numMasks = int(sizeof(masks) / sizeof(masks[0]));

    // Anywhere in the room, short, medium and long, some starting inside walls and the floor.
    for (int i = 0; i < 1500; i++) {
        vec3_t a = {rng.in(-1050, 1430), rng.in(-1050, 1050), rng.in(-24, 540)};
        float length = (i % 3 == 0) ? 48.0f : (i % 3 == 1 ? 400.0f : 3000.0f);
        vec3_t d = {rng.in(-1, 1), rng.in(-1, 1), rng.in(-1, 1) * 0.6f};
        float len = std::sqrt(DotProduct(d, d));
        if (len < 0.01f)
            d[0] = len = 1;
        vec3_t b;
        for (int k = 0; k < 3; k++)
            b[k] = a[k] + d[k] / len * length;
        add(a, b, i % numShapes, masks[(i / numShapes) % numMasks], 0, (i % 11) == 5);
    }
    // Straight down onto the curved surfaces and along them, low enough that many start
    // overlapping a patch and some end inside one.
    struct area_t {
        float x0, y0, x1, y1, top;
    } curved[] = {{1000, 200, 1200, 400, 48}, {1000, -400, 1200, -200, 40},
                  {1000, -900, 1200, -700, 56}, {1200, 600, 1300, 700, 128}, {1000, 500, 1120, 660, 72},
                  {960, -150, 1360, 150, 60}};
    for (const area_t &ar : curved)
        for (int i = 0; i < 160; i++) {
            vec3_t a = {rng.in(ar.x0 - 20, ar.x1 + 20), rng.in(ar.y0 - 20, ar.y1 + 20), rng.in(-4, ar.top + 40)};
            vec3_t b;
            VectorCopy(a, b);
            switch (i % 4) {
            case 0: b[2] -= rng.in(8, 200); break;
            case 1: b[0] += rng.in(-120, 120); b[1] += rng.in(-120, 120); break;
            case 2: b[0] += rng.in(-60, 60); b[2] += rng.in(-60, 60); break;
            default: b[1] += rng.in(-60, 60); b[2] -= 0.25f; break;   // a ground probe, moved
            }
            add(a, b, i % numShapes, i % 5 == 4 ? -1 : CONTENTS_SOLID, 0, (i % 7) == 3);
        }
    // Position tests: start and end the same.
    for (int i = 0; i < 200; i++) {
        vec3_t a = {rng.in(-1050, 1430), rng.in(-1050, 1050), rng.in(-24, 140)};
        add(a, a, i % numShapes, masks[i % numMasks]);
    }
    // Inline models, the box model, and moved and turned models.
    for (int i = 0; i < 240; i++) {
        traceCase_t c{};
        VectorSet(c.start, rng.in(-150, 150), rng.in(-150, 150), rng.in(-40, 140));
        VectorSet(c.end, rng.in(-150, 150), rng.in(-150, 150), rng.in(-40, 140));
        setShape(c, shapes[i % numShapes]);
        c.mask = i % 4 == 3 ? CONTENTS_TRIGGER : CONTENTS_SOLID;
        c.model = (i % 5 == 4) ? -1 : 1 + i % 3;
        c.capsule = (i % 9) == 2;
        c.transformed = i % 2 == 1;
        VectorSet(c.origin, rng.in(-40, 40), rng.in(-40, 40), rng.in(-8, 8));
        if (i % 4 == 1)
            VectorSet(c.angles, 0, rng.in(0, 360), 0);
        else if (i % 4 == 3)
            VectorSet(c.angles, rng.in(-30, 30), rng.in(0, 360), rng.in(-30, 30));
        cases.push_back(c);
    }
    return cases;
}

goldenRecord_t RunCase(const traceCase_t &c) {
    traceResult_t tr;
    memset(&tr, 0xcd, sizeof(tr));
    clipHandle_t model = c.model;
    if (model < 0) {
        const vec3_t boxMins = {-40, -20, 0}, boxMaxs = {40, 20, 50};
        model = CM_MakeBoxModel(boxMins, boxMaxs);
    }
    const float *mins = c.mins[0] == 0 && c.maxs[0] == 0 && c.mins[2] == 0 && c.maxs[2] == 0 ? nullptr : c.mins;
    const float *maxs = mins ? c.maxs : nullptr;
    if (c.transformed)
        CM_TraceTransformedBox(&tr, c.start, c.end, mins, maxs, model, c.mask, c.origin, c.angles, c.capsule);
    else
        CM_TraceBox(&tr, c.start, c.end, mins, maxs, model, c.mask, c.capsule);
    goldenRecord_t r;
    memcpy(r.words, &tr, sizeof(tr));
    return r;
}

class CmGolden : public ::testing::Test {
protected:
    void SetUp() override {
        static std::vector<uint8_t> map = BuildMap(GoldenDescription());
        CM_LoadMapFromMemory("maps/golden.bsp", map.data(), int(map.size()), nullptr);
    }
    void TearDown() override { CM_ResetMap(); }
};

TEST_F(CmGolden, EveryTraceGivesTheFrozenResultBitForBit) {
    std::vector<traceCase_t> cases = GoldenCases();
    if (const char *out = getenv("KV_CM_GOLDEN_WRITE")) {
        FILE *f = fopen(out, "w");
        ASSERT_NE(f, nullptr);
        fprintf(f, "// Written by cm_golden_test.cpp (KV_CM_GOLDEN_WRITE): one trace result per line.\n");
        for (const traceCase_t &c : cases) {
            goldenRecord_t r = RunCase(c);
            fprintf(f, "{{");
            for (int w = 0; w < 14; w++)
                fprintf(f, "0x%08xu%s", r.words[w], w < 13 ? "," : "");
            fprintf(f, "}},\n");
        }
        fclose(f);
        GTEST_SKIP() << "expected records written to " << out;
    }
    ASSERT_EQ(sizeof(expectedRecords) / sizeof(expectedRecords[0]), cases.size());

    // The table covers what it claims to: starts in solid, whole moves in solid, hits on curves.
    int startSolid = 0, allSolid = 0, hits = 0, curveHits = 0;
    int failures = 0;
    for (size_t i = 0; i < cases.size(); i++) {
        goldenRecord_t got = RunCase(cases[i]);
        const goldenRecord_t &want = expectedRecords[i];
        traceResult_t tr;
        memcpy(&tr, want.words, sizeof(tr));
        startSolid += tr.startsolid != 0;
        allSolid += tr.allsolid != 0;
        hits += tr.fraction < 1;
        curveHits += tr.fraction < 1 && !tr.allsolid && tr.plane.type == 3 && cases[i].start[0] > 1000;
        if (memcmp(got.words, want.words, sizeof(got.words)) != 0 && ++failures <= 10) {
            traceResult_t g;
            memcpy(&g, got.words, sizeof(g));
            ADD_FAILURE() << "trace " << i << ": fraction " << g.fraction << " (want " << tr.fraction << "), end "
                          << g.endpos[0] << " " << g.endpos[1] << " " << g.endpos[2] << " (want " << tr.endpos[0]
                          << " " << tr.endpos[1] << " " << tr.endpos[2] << "), normal " << g.plane.normal[0] << " "
                          << g.plane.normal[1] << " " << g.plane.normal[2] << ", startsolid " << g.startsolid
                          << " (want " << tr.startsolid << "), allsolid " << g.allsolid << " (want " << tr.allsolid
                          << "), contents " << g.contents << " (want " << tr.contents << ")";
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(startSolid, 100);
    EXPECT_GT(allSolid, 50);
    EXPECT_GT(hits, 500);
    EXPECT_GT(curveHits, 50);
}

} // namespace
