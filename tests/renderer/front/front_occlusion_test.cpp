// The view's coarse occlusion map: a surface wholly behind nearer opaque ones is left out, one
// that shows anywhere is kept, and the picture stays the legacy path's.
#include "front_fixture.h"

#include "renderer/tr_local.h"
#include "tools/mapbuild/mapbuild.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

namespace front {
namespace {

// A square in the plane x = at, from -half to half on y and z, as two triangles that turn the
// same way; facingViewer picks the winding the device counts as the front seen from x below.
struct Square {
    drawVert_t verts[4]{};
    uint32_t indexes[6];
    Square(float at, float half, bool facingViewer) {
        const float corners[4][2] = { { -half, -half }, { half, -half }, { half, half }, { -half, half } };
        for (int i = 0; i < 4; i++)
            VectorSet(verts[i].xyz, at, corners[i][0], corners[i][1]);
        // Each a fan from the first corner, as the map's faces are.
        const uint32_t front[6] = { 0, 1, 2, 0, 2, 3 }, back[6] = { 0, 3, 2, 0, 2, 1 };
        std::copy(facingViewer ? front : back, (facingViewer ? front : back) + 6, indexes);
    }
};

// The view from the origin along +x, and its map with the square drawn in.
struct OcclusionView {
    sceneView_t view = ViewAlongX(0, 0);
    float viewProj[16];
    occlusionMap_t map;
    OcclusionView() {
        R_ViewProjection(view, viewProj);
        R_OcclusionBegin(map, viewProj, view.width, view.height);
    }
    void Add(const Square &square, VkCullModeFlags cull = VK_CULL_MODE_NONE) {
        R_OcclusionAddTriangles(map, square.verts, 4, square.indexes, 6, cull);
    }
    bool Hides(vec3_t mins, vec3_t maxs) const { return R_OcclusionHidesBox(map, mins, maxs); }
};

TEST(OcclusionMap, ABoxIsLeftOutOnlyWhenItLiesWhollyBehindTheOccluder) {
    struct Case { vec3_t mins, maxs; bool hidden; const char *why; } cases[] = {
        { { 300, -20, -20 }, { 340, 20, 20 }, true, "behind the wall's middle" },
        { { 300, 40, -20 }, { 340, 200, 20 }, false, "reaching past the wall's side, so partly seen" },
        { { 300, -20, 150 }, { 340, 20, 200 }, false, "partly above the wall, in the open" },
        { { 50, -20, -20 }, { 60, 20, 20 }, false, "in front of the wall" },
        { { 90, -20, -20 }, { 110, 20, 20 }, false, "through the wall's plane: its near part shows" },
        { { -10, -20, -20 }, { 300, 20, 20 }, false, "from behind the viewer to behind the wall" },
        { { 300, 20, -20 }, { 300, -20, 20 }, false, "an empty box" },
    };
    OcclusionView v;
    v.Add(Square(100, 60, true));
    EXPECT_GT(v.map.occluders, 0);
    for (Case &c : cases)
        EXPECT_EQ(v.Hides(c.mins, c.maxs), c.hidden) << c.why;
}

TEST(OcclusionMap, AnOccluderBehindTheBoxOrTheViewerHidesNothing) {
    vec3_t mins = { 300, -20, -20 }, maxs = { 340, 20, 20 };
    {
        OcclusionView v;
        v.Add(Square(500, 400, true));
        EXPECT_FALSE(v.Hides(mins, maxs)) << "the wall lies beyond the box";
    }
    {
        OcclusionView v;
        v.Add(Square(-100, 400, true));
        EXPECT_EQ(v.map.occluders, 0) << "the wall lies behind the viewer";
        EXPECT_FALSE(v.Hides(mins, maxs));
    }
    {
        // Nearer than the near plane at its middle: the device cuts it, so it is not drawn whole.
        OcclusionView v;
        v.Add(Square(2, 400, true));
        EXPECT_EQ(v.map.occluders, 0);
        EXPECT_FALSE(v.Hides(mins, maxs));
    }
}

TEST(OcclusionMap, ATriangleTheRasteriserCullsForItsFacingHidesNothing) {
    vec3_t mins = { 300, -20, -20 }, maxs = { 340, 20, 20 };
    for (bool facing : { true, false })
        for (VkCullModeFlags cull : { VK_CULL_MODE_NONE, VK_CULL_MODE_FRONT_BIT, VK_CULL_MODE_BACK_BIT }) {
            OcclusionView v;
            const Square square(100, 60, facing);
            v.Add(square, cull);
            // The back end's own count of what the device draws is the reference.
            vkWorldVertex_t world[4]{};
            for (int i = 0; i < 4; i++)
                VectorCopy(square.verts[i].xyz, world[i].xyz);
            const bool drawn = vk_rasterised_area(v.viewProj, 0, 0, float(kWidth), float(kHeight), cull, world, 4,
                                                  square.indexes, 6) > 0;
            EXPECT_EQ(v.Hides(mins, maxs), drawn) << "winding " << (facing ? "front" : "back") << ", cull " << cull;
        }
}

TEST(OcclusionMap, AFaceHidesWhatLiesBehindTheLineItsTrianglesShare) {
    // No texel along the square's diagonal lies wholly in either of its triangles: only the two
    // taken as the one face they make cover it.
    OcclusionView v;
    v.Add(Square(100, 60, true));
    vec3_t onDiagonal[2] = { { 300, -0.5f, -0.5f }, { 301, 0.5f, 0.5f } };
    vec3_t inHalf[2] = { { 300, -40, 20 }, { 301, -30, 30 } };
    EXPECT_TRUE(v.Hides(onDiagonal[0], onDiagonal[1]));
    EXPECT_TRUE(v.Hides(inHalf[0], inHalf[1]));
    // Past the face's edge, a box the size of a pixel still shows.
    vec3_t pastEdge[2] = { { 300, 179, -0.5f }, { 301, 182, 0.5f } };
    EXPECT_FALSE(v.Hides(pastEdge[0], pastEdge[1]));
}

// Against a plain count in double precision: a texel is marked exactly when its square, grown by
// a frame pixel on each side, lies inside the triangle. Texels within a hair of the line are
// left to either answer.
TEST(OcclusionMap, ATriangleMarksExactlyTheTexelsItCoversWhole) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-260, 260), depth(60, 900);
    int marked = 0, checked = 0;
    for (int trial = 0; trial < 100; trial++) {
        OcclusionView v;
        drawVert_t verts[3]{};
        double sx[3], sy[3];
        for (int k = 0; k < 3; k++) {
            VectorSet(verts[k].xyz, depth(random), across(random), across(random) * 0.75f);
            const float *m = v.viewProj, *p = verts[k].xyz;
            const double w = double(m[3]) * p[0] + double(m[7]) * p[1] + double(m[11]) * p[2] + m[15];
            sx[k] = (double(m[0]) * p[0] + double(m[4]) * p[1] + double(m[8]) * p[2] + m[12]) / w;
            sy[k] = (double(m[1]) * p[0] + double(m[5]) * p[1] + double(m[9]) * p[2] + m[13]) / w;
        }
        const uint32_t indexes[3] = { 0, 1, 2 };
        R_OcclusionAddTriangles(v.map, verts, 3, indexes, 3, VK_CULL_MODE_NONE);
        const double turn = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
        const double halfX = 1.0 / OCCLUSION_WIDTH + 2.0 / kWidth, halfY = 1.0 / OCCLUSION_HEIGHT + 2.0 / kHeight;
        for (int y = 0; y < OCCLUSION_HEIGHT; y++)
            for (int x = 0; x < OCCLUSION_WIDTH; x++) {
                const double cx = -1 + (x + 0.5) * 2 / OCCLUSION_WIDTH, cy = -1 + (y + 0.5) * 2 / OCCLUSION_HEIGHT;
                double least = INFINITY;   // the grown square's corner deepest outside, over the edges
                for (int k = 0; k < 3; k++) {
                    const int n = (k + 1) % 3;
                    const double ex = -(sy[n] - sy[k]) * (turn > 0 ? 1 : -1), ey = (sx[n] - sx[k]) * (turn > 0 ? 1 : -1);
                    const double d = ex * (cx - sx[k]) + ey * (cy - sy[k]) - std::fabs(ex) * halfX - std::fabs(ey) * halfY;
                    least = std::min(least, d / std::hypot(ex, ey));
                }
                if (std::fabs(least) < 1e-5)
                    continue;
                const bool isMarked = std::isfinite(v.map.depth[size_t(y) * OCCLUSION_WIDTH + size_t(x)]);
                ASSERT_EQ(isMarked, least > 0) << "trial " << trial << ", texel " << x << " " << y;
                marked += isMarked;
                checked++;
            }
    }
    EXPECT_GT(marked, checked / 50) << "the triangles cover a fair share of the texels";
}

// A flat four-cornered face as one fan (0 1 2, 0 2 3), corners in the order they go round.
struct Quad {
    drawVert_t verts[4]{};
    uint32_t indexes[6] = { 0, 1, 2, 0, 2, 3 };
    explicit Quad(const std::array<std::array<float, 3>, 4> &corners) {
        for (int i = 0; i < 4; i++)
            VectorCopy(corners[size_t(i)].data(), verts[i].xyz);
    }
};

// The three faces of the box 200..300 x 40..120 x 40..120 the viewer at the origin sees: its
// near end (x = 200), its near side (y = 40) and its underside (z = 40).
enum { PILLAR_END, PILLAR_SIDE, PILLAR_UNDERSIDE };
const Quad kPillarFaces[3] = {
    Quad({ { { 200, 40, 40 }, { 200, 120, 40 }, { 200, 120, 120 }, { 200, 40, 120 } } }),
    Quad({ { { 200, 40, 40 }, { 300, 40, 40 }, { 300, 40, 120 }, { 200, 40, 120 } } }),
    Quad({ { { 200, 40, 40 }, { 300, 40, 40 }, { 300, 120, 40 }, { 200, 120, 40 } } }),
};

// A box the size of a fraction of a pixel far behind the point, on the viewer's line through it.
void ProbeBehind(const vec3_t point, vec3_t mins, vec3_t maxs) {
    for (int k = 0; k < 3; k++) {
        mins[k] = point[k] * 3 - 0.3f;
        maxs[k] = point[k] * 3 + 0.3f;
    }
}

TEST(OcclusionMap, AConvexPieceHidesWhatLiesBehindTheEdgesItsFacesShareButNotItsOpenSides) {
    const vec3_t onEdge = { 200, 40, 80 };        // where the end meets the side
    const vec3_t inSide = { 250, 40, 80 };        // the middle of the side
    struct Case { std::vector<int> faces; bool asPiece; bool edgeHidden, sideHidden; const char *why; } cases[] = {
        { { PILLAR_END, PILLAR_SIDE, PILLAR_UNDERSIDE }, true, true, true, "the piece's outline covers its edges" },
        { { PILLAR_END, PILLAR_SIDE, PILLAR_UNDERSIDE }, false, false, true, "face by face, no texel on the edge is whole in one" },
        { { PILLAR_END, PILLAR_UNDERSIDE }, true, false, false, "without its side the outline would cover open ground" },
        { { PILLAR_UNDERSIDE, PILLAR_END, PILLAR_SIDE }, true, true, true, "in any order" },
        { { PILLAR_END, PILLAR_SIDE }, true, false, true, "without its underside the outline would cover open ground" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        OcclusionView v;
        const drawVert_t *verts[3];
        const uint32_t *indexes[3];
        int numVerts[3], numIndexes[3];
        int n = 0;
        for (int f : c.faces) {
            if (!c.asPiece)
                R_OcclusionAddTriangles(v.map, kPillarFaces[f].verts, 4, kPillarFaces[f].indexes, 6, VK_CULL_MODE_NONE);
            verts[n] = kPillarFaces[f].verts;
            indexes[n] = kPillarFaces[f].indexes;
            numVerts[n] = 4;
            numIndexes[n++] = 6;
        }
        if (c.asPiece)
            R_OcclusionAddPiece(v.map, verts, numVerts, indexes, numIndexes, n, VK_CULL_MODE_NONE);
        vec3_t mins, maxs;
        ProbeBehind(onEdge, mins, maxs);
        EXPECT_EQ(v.Hides(mins, maxs), c.edgeHidden) << "behind the edge";
        ProbeBehind(inSide, mins, maxs);
        EXPECT_EQ(v.Hides(mins, maxs), c.sideHidden) << "behind the side";
        // Nearer than the piece's farthest corner nothing is hidden, though its outline's corners
        // are all nearer.
        vec3_t justBehind[2] = { { 290, 44, 44 }, { 291, 45, 45 } };
        EXPECT_FALSE(v.Hides(justBehind[0], justBehind[1]));
    }
}

// A closed white room with boxes in it, and the same view drawn on the draw path and on the
// legacy one, which leaves nothing out.
class OccluderRoom : public FrontWindowTest {
protected:
    struct Box { float mins[3], maxs[3]; const char *shader; };
    std::vector<Box> boxes;   // the room's walls, then those given
    static constexpr const char *white = "textures/test/white", *red = "textures/test/red";
    void Load(const char *map, const std::vector<Box> &inside) {
        using namespace mapbuild;
        boxes = {
            { { -528, -528, -528 }, { 528, 528, -512 }, white }, { { -528, -528, 512 }, { 528, 528, 528 }, white },
            { { -528, -528, -512 }, { -512, 528, 512 }, white }, { { 512, -528, -512 }, { 528, 528, 512 }, white },
            { { -512, -528, -512 }, { 512, -512, 512 }, white }, { { -512, 512, -512 }, { 512, 528, 512 }, white },
        };
        boxes.insert(boxes.end(), inside.begin(), inside.end());
        Description d;
        d.shaders = { { white }, { red } };
        Entity world;
        world.keys = { { "classname", "worldspawn" } };
        for (const Box &b : boxes)
            world.brushes.push_back(BoxBrush({ b.mins[0], b.mins[1], b.mins[2] }, { b.maxs[0], b.maxs[1], b.maxs[2] }, b.shader));
        d.entities.push_back(world);
        HomeFile(map, BuildMap(d));
        HomeFile("textures/test/white.tga", SolidTga(8, 8, 200, 200, 200));
        HomeFile("textures/test/red.tga", SolidTga(8, 8, 255, 0, 0));
        Cvar_Assign("r_legacyDrawPath", "0");
        Start();
        re->RE_LoadWorldMap(map);
        re->RE_FinishRegistration();
    }
    // The view on the draw path [0] and the legacy path [1]: the surfaces each left out, whether
    // red shows on the draw path, and the pixels where the two differ by more than the lowest
    // bit of light the legacy path loses, as in the draw path's own comparison.
    struct Shots { int occluded[2] = {}; bool redShows = false; size_t differing = 0; };
    Shots DrawBothPaths(const sceneView_t &view) {
        Shots out;
        std::vector<uint8_t> shots[2];
        for (int legacy : { 0, 1 }) {
            Cvar_Assign("r_legacyDrawPath", legacy ? "1" : "0");
            re->RE_BeginFrame(0);
            re->R_RenderScene(&view);
            out.occluded[legacy] = r_viewCounts.occludedSurfaces;
            shots[legacy] = Screenshot(legacy ? "occlusion_legacy" : "occlusion_new");
            EXPECT_EQ(shots[legacy].size(), size_t(kWidth) * kHeight * 4);
        }
        Cvar_Assign("r_legacyDrawPath", "0");
        for (size_t i = 0; i < shots[0].size() && i < shots[1].size(); i++)
            out.differing += std::abs(int(shots[0][i]) - int(shots[1][i])) > 1;
        for (size_t i = 0; i + 2 < shots[0].size(); i += 4)
            out.redShows |= shots[0][i] > 100 && shots[0][i + 1] < 40 && shots[0][i + 2] < 40;
        return out;
    }
};

// A wall across the room between the viewer and the red box.
TEST_F(OccluderRoom, WhatTheWallHidesIsLeftOutAndThePictureStaysTheLegacyPaths) {
    Load("maps/wall.bsp", { { { 200, -300, -512 }, { 216, 300, 100 }, white }, { { 300, -40, -40 }, { 380, 40, 40 }, red } });
    struct Case { float z; bool redShows; const char *why; } cases[] = {
        { 0, false, "level with the box: the wall hides it" },
        { 480, true, "from above the wall the box shows" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        sceneView_t view = ViewAlongX(-400, c.z);
        if (c.z > 0) {   // looking down over the wall's top at the box
            const vec3_t forward = { 0.8f, 0, -0.6f }, left = { 0, 1, 0 };
            view = ViewFrom(-400, 0, c.z, forward, left);
        }
        const Shots shots = DrawBothPaths(view);
        EXPECT_EQ(shots.occluded[1], 0) << "the legacy path leaves nothing out";
        if (!c.redShows) {
            EXPECT_GT(shots.occluded[0], 0) << "the box's faces behind the wall";
        }
        EXPECT_EQ(shots.differing, 0u);
        EXPECT_EQ(shots.redShows, c.redShows);
    }
}

// A row of thin pillars, touching corner to corner, between the viewer and the red box, seen
// along the row: the nearest pillar's two faces each hide half of what lies behind it, and only
// the pillar taken whole as one piece hides the red box behind the edge they share.
TEST_F(OccluderRoom, EachBoxIsOnePieceAndWhatAPillarHidesIsLeftOutWithThePictureUnchanged) {
    std::vector<Box> inside = { { { 300, 193, -40 }, { 380, 273, 40 }, red } };
    for (int i = 0; i < 8; i++)
        inside.push_back({ { float(-100 + 24 * i), float(-60 + 16 * i), -512 }, { float(-76 + 24 * i), float(-44 + 16 * i), 300 }, white });
    Load("maps/pillars.bsp", inside);
    const world_t &w = *tr.world;
    ASSERT_EQ(w.occlusionPiece.size(), w.surfaces.size());
    std::map<int, std::vector<int>> pieces;
    for (size_t s = 0; s < w.surfaces.size(); s++)
        if (w.occlusionPiece[s] >= 0)
            pieces[w.occlusionPiece[s]].push_back(int(s));
    // A box's faces share its edges; the pillars' faces that touch another pillar's at a corner
    // are not of its piece, as the two together are not convex.
    EXPECT_EQ(pieces.size(), boxes.size());
    for (const auto &[piece, faces] : pieces) {
        vec3_t mins = { INFINITY, INFINITY, INFINITY }, maxs = { -INFINITY, -INFINITY, -INFINITY };
        for (int s : faces) {
            for (int k = 0; k < 3; k++) {
                mins[k] = std::min(mins[k], w.surfaces[size_t(s)].mins[k]);
                maxs[k] = std::max(maxs[k], w.surfaces[size_t(s)].maxs[k]);
            }
            // Each face's plane turned outwards: the piece's other corners lie behind it.
            for (int o : faces)
                for (const drawVert_t &v : w.surfaces[size_t(o)].verts)
                    EXPECT_LE(DotProduct(w.occlusionPlane[size_t(s)].data(), v.xyz) - w.occlusionPlane[size_t(s)][3], 0.01f);
        }
        EXPECT_EQ(faces.size(), 6u);
        const bool oneBox = std::any_of(boxes.begin(), boxes.end(), [&](const Box &b) {
            return std::equal(b.mins, b.mins + 3, mins) && std::equal(b.maxs, b.maxs + 3, maxs);
        });
        EXPECT_TRUE(oneBox) << "piece " << piece << " is not the faces of one box";
    }
    // From a hundred units before the row, along it.
    const vec3_t forward = { 0.8320503f, 0.5547002f, 0 }, left = { -0.5547002f, 0.8320503f, 0 };
    const Shots shots = DrawBothPaths(ViewFrom(-171.2f, -107.5f, 0, forward, left));
    // The red box's six faces and the pillars behind the first.
    EXPECT_GE(shots.occluded[0], 6 + 7 * 2);
    EXPECT_FALSE(shots.redShows);
    EXPECT_EQ(shots.differing, 0u) << "nothing that shows is left out";
}

}   // namespace
}   // namespace front
