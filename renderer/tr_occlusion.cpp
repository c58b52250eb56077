// The view's coarse occlusion map: the opaque world's triangles drawn on the CPU into a small
// picture of depths, so that surfaces lying wholly behind nearer ones are never handed to the
// rasteriser, which would spend nearly as much on each pixel it rejects by depth as on one it
// shades. Every step errs towards keeping: a texel holds a depth only where one face (a convex
// fan of triangles) covers all of it, and that depth is the face's farthest; a box is hidden only
// where its nearest corner lies beyond every texel its screen bounds touch.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A vertex no nearer than this (the projection's near plane is at 4) is never cut by it, so its
// triangle is drawn whole where the map says.
constexpr float OCCLUSION_NEAR = 8;
// The share of the depth beyond the occluder a hidden box must lie, so the two can never round
// to the same value of the frame's depth buffer and a tie be drawn over.
constexpr float OCCLUSION_DEPTH_MARGIN = 1.0f / 64;

struct projected_t {
    float x, y, w;   // normalised device coordinates (y down) and the distance along the view
};

projected_t R_Project(const float m[16], const vec3_t p) {
    const float cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const float cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const float cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    return { cx / cw, cy / cw, cw };
}

// A column or row of the map from a position in texels, held to lo .. hi before it becomes an
// integer, however far off the screen the position lies.
int R_TexelIndex(float texels, int lo, int hi) {
    return int(std::clamp(texels, float(lo), float(hi)));
}


// The most corners a polygon gathered from a fan of triangles takes before it is drawn.
constexpr int OCCLUSION_MAX_CORNERS = 16;

// A convex polygon on the screen, its corners in the order they turn (turn: the sign of that).
struct screenPolygon_t {
    projected_t corners[OCCLUSION_MAX_CORNERS];
    uint32_t first = 0, last = 0;   // the vertex indexes of its first and last corners
    int count = 0;
    float turn = 0;
    float farthest = 0;             // at least this far wherever it covers, whatever its corners say
};

float R_Turn(const projected_t &a, const projected_t &b, const projected_t &c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// Whether a texel centred at (cx, cy) and grown by (halfX, halfY) lies on the inner side of the
// edge: its corner deepest outside does. The one test that decides what a polygon covers.
bool R_TexelInsideEdge(const float e[3], float cx, float cy, float halfX, float halfY) {
    return e[0] * cx + e[1] * cy + e[2] - std::fabs(e[0]) * halfX - std::fabs(e[1]) * halfY >= 0;
}

// Marks each texel the polygon covers whole, grown by a pixel on each side, with its farthest
// corner's distance. Each row's covered texels are one run: the test of each edge only grows or
// only shrinks along a row, so each edge bounds the run from one side, and its bound is found
// from where the edge crosses the row and then checked by the test itself, texel by texel, so
// the run is exactly the texels the test passes.
void R_DrawPolygon(occlusionMap_t &map, const screenPolygon_t &poly) {
    const float texelX = 2.0f / float(OCCLUSION_WIDTH), texelY = 2.0f / float(OCCLUSION_HEIGHT);
    const float halfX = texelX * 0.5f + map.pixelX, halfY = texelY * 0.5f + map.pixelY;
    // Edges as a x + b y + c >= 0 inside, whatever the winding.
    float e[OCCLUSION_MAX_CORNERS][3];
    float far = poly.farthest, minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int k = 0; k < poly.count; k++) {
        const projected_t &u = poly.corners[k], &v = poly.corners[(k + 1) % poly.count];
        const float s = poly.turn > 0 ? 1.0f : -1.0f;
        e[k][0] = -(v.y - u.y) * s;
        e[k][1] = (v.x - u.x) * s;
        e[k][2] = -(e[k][0] * u.x + e[k][1] * u.y);
        far = std::max(far, u.w);
        minX = std::min(minX, u.x);
        maxX = std::max(maxX, u.x);
        minY = std::min(minY, u.y);
        maxY = std::max(maxY, u.y);
    }
    // Only texels wholly within the polygon's bounds can be covered.
    const int x0 = R_TexelIndex(std::ceil((minX + 1) / texelX), 0, OCCLUSION_WIDTH);
    const int x1 = R_TexelIndex(std::floor((maxX + 1) / texelX) - 1, -1, OCCLUSION_WIDTH - 1);
    const int y0 = R_TexelIndex(std::ceil((minY + 1) / texelY), 0, OCCLUSION_HEIGHT);
    const int y1 = R_TexelIndex(std::floor((maxY + 1) / texelY) - 1, -1, OCCLUSION_HEIGHT - 1);
    auto centreX = [&](int x) { return -1 + (float(x) + 0.5f) * texelX; };
    bool covered = false;
    for (int y = y0; y <= y1; y++) {
        const float cy = -1 + (float(y) + 0.5f) * texelY;
        int lo = x0, hi = x1;
        for (int k = 0; k < poly.count && lo <= hi; k++) {
            auto inside = [&](int x) { return R_TexelInsideEdge(e[k], centreX(x), cy, halfX, halfY); };
            if (e[k][0] == 0) {   // along the row: all or nothing
                if (!inside(lo))
                    hi = lo - 1;
                continue;
            }
            // Where the edge's test turns, as a texel, held within the run before it becomes one.
            const float offset = std::fabs(e[k][0]) * halfX + std::fabs(e[k][1]) * halfY;
            const float turnX = (offset - e[k][1] * cy - e[k][2]) / e[k][0];
            const float guess = std::isfinite(turnX) ? (turnX + 1) / texelX - 0.5f : float(e[k][0] > 0 ? lo : hi);
            if (e[k][0] > 0) {   // passes from some texel on: the run starts at the first that does
                int x = R_TexelIndex(std::ceil(guess), lo, hi + 1);
                while (x > lo && inside(x - 1))
                    x--;
                while (x <= hi && !inside(x))
                    x++;
                lo = x;
            } else {             // passes up to some texel: the run ends at the last that does
                int x = R_TexelIndex(std::floor(guess), lo - 1, hi);
                while (x < hi && inside(x + 1))
                    x++;
                while (x >= lo && !inside(x))
                    x--;
                hi = x;
            }
        }
        float *row = &map.depth[size_t(y) * OCCLUSION_WIDTH];
        for (int x = lo; x <= hi; x++)
            row[x] = std::min(row[x], far);
        covered |= lo <= hi;
    }
    map.occluders += covered ? 1 : 0;
}

// Whether the triangle a (first), b (last), c continues the polygon's fan and leaves it convex,
// turning its way: then the two together cover exactly the polygon with c added.
bool R_ExtendsPolygon(const screenPolygon_t &poly, uint32_t a, uint32_t b, const projected_t &c, float turn) {
    if (poly.count == 0 || poly.count >= OCCLUSION_MAX_CORNERS || a != poly.first || b != poly.last ||
        (turn > 0) != (poly.turn > 0))
        return false;
    const projected_t &prev = poly.corners[poly.count - 2], &lastCorner = poly.corners[poly.count - 1];
    const projected_t &firstCorner = poly.corners[0], &second = poly.corners[1];
    const float s = poly.turn > 0 ? 1.0f : -1.0f;
    return R_Turn(prev, lastCorner, c) * s >= 0 && R_Turn(lastCorner, c, firstCorner) * s >= 0 &&
           R_Turn(c, firstCorner, second) * s >= 0;
}

}   // namespace

void R_OcclusionBegin(occlusionMap_t &map, const float viewProj[16], int viewWidth, int viewHeight) {
    std::copy(viewProj, viewProj + 16, map.viewProj);
    // A pixel's width in device coordinates: the texels are grown by one on each side, so pixel
    // centres on a texel's edge and the rasteriser's own rounding stay on the safe side.
    map.pixelX = 2.0f / float(std::max(viewWidth, 1));
    map.pixelY = 2.0f / float(std::max(viewHeight, 1));
    map.depth.assign(size_t(OCCLUSION_WIDTH) * OCCLUSION_HEIGHT, INFINITY);
    map.occluders = 0;
}

namespace {

// Gathers the triangles into the convex polygons of their fans, as the rasteriser draws them with
// this cull mode, and hands each to emit; false when any triangle was left out (reaching nearer
// than the near plane, facing the culled way, or with a vertex index past the vertices).
// A texel along the line two triangles share is wholly in neither, so the fan of a face
// (0 1 2, 0 2 3, ...) is gathered into its polygon while that stays convex.
template <typename Emit>
bool R_GatherPolygons(const occlusionMap_t &map, const drawVert_t *verts, int numVerts, const uint32_t *indexes,
                      int numIndexes, VkCullModeFlags cull, Emit &&emit) {
    screenPolygon_t poly;
    bool whole = true;
    for (int t = 0; t + 2 < numIndexes; t += 3) {
        projected_t p[3];
        bool usable = true;
        for (int k = 0; k < 3; k++) {
            const uint32_t i = indexes[t + k];
            if (i >= uint32_t(numVerts)) {
                usable = false;
                break;
            }
            p[k] = R_Project(map.viewProj, verts[i].xyz);
            if (!(p[k].w >= OCCLUSION_NEAR) || !std::isfinite(p[k].x) || !std::isfinite(p[k].y))
                usable = false;
        }
        // Twice the signed area, the sum the device's facing rule reads; a triangle the
        // rasteriser leaves out for its facing hides nothing.
        const float turn = usable ? R_Turn(p[0], p[1], p[2]) : 0;
        if (turn == 0 || vk_facing_culled(turn, cull)) {
            if (poly.count)
                emit(poly);
            poly.count = 0;
            whole = false;
            continue;
        }
        if (R_ExtendsPolygon(poly, indexes[t], indexes[t + 1], p[2], turn)) {
            poly.corners[poly.count++] = p[2];
            poly.last = indexes[t + 2];
            continue;
        }
        if (poly.count)
            emit(poly);
        std::copy(p, p + 3, poly.corners);
        poly.count = 3;
        poly.first = indexes[t];
        poly.last = indexes[t + 2];
        poly.turn = turn;
    }
    if (poly.count)
        emit(poly);
    return whole;
}

// Twice the polygon's area on the screen, in double so that a sum of faces and their outline
// can be held against each other to well under a pixel.
double R_PolygonArea(const projected_t *corners, int count) {
    double twice = 0;
    for (int k = 0; k < count; k++) {
        const projected_t &u = corners[k], &v = corners[(k + 1) % count];
        twice += double(u.x) * double(v.y) - double(v.x) * double(u.y);
    }
    return std::fabs(twice);
}

double R_Cross(const projected_t &o, const projected_t &a, const projected_t &b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// The convex outline of the points (sorted here), its corners turning one way and none on a
// straight line; false when it takes more corners than a polygon holds.
bool R_ConvexOutline(projected_t *points, int count, screenPolygon_t &out) {
    std::sort(points, points + count, [](const projected_t &a, const projected_t &b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    projected_t hull[2 * OCCLUSION_PIECE_MAX_FACES * OCCLUSION_MAX_CORNERS + 1];
    int n = 0;
    for (int pass = 0; pass < 2; pass++) {   // the lower chain, then the upper
        const int floor = n;
        for (int k = 0; k < count; k++) {
            const projected_t &p = points[pass == 0 ? k : count - 1 - k];
            while (n >= floor + 2 && R_Cross(hull[n - 2], hull[n - 1], p) <= 0)
                n--;
            hull[n++] = p;
        }
        n--;   // each chain's last point starts the other
    }
    if (n < 3 || n > OCCLUSION_MAX_CORNERS)
        return false;
    std::copy(hull, hull + n, out.corners);
    out.count = n;
    out.turn = 1;
    return true;
}

}   // namespace

void R_OcclusionAddTriangles(occlusionMap_t &map, const drawVert_t *verts, int numVerts, const uint32_t *indexes,
                             int numIndexes, VkCullModeFlags cull) {
    R_GatherPolygons(map, verts, numVerts, indexes, numIndexes, cull,
                     [&](const screenPolygon_t &poly) { R_DrawPolygon(map, poly); });
}

void R_OcclusionAddPiece(occlusionMap_t &map, const drawVert_t *const *verts, const int *numVerts,
                         const uint32_t *const *indexes, const int *numIndexes, int numFaces, VkCullModeFlags cull) {
    // Each face whole as one convex polygon, or the piece is drawn face by face.
    screenPolygon_t faces[OCCLUSION_PIECE_MAX_FACES];
    bool single[OCCLUSION_PIECE_MAX_FACES] = {};
    bool together = numFaces >= 2 && numFaces <= OCCLUSION_PIECE_MAX_FACES;
    for (int f = 0; f < numFaces && together; f++) {
        int polygons = 0;
        const bool whole = R_GatherPolygons(map, verts[f], numVerts[f], indexes[f], numIndexes[f], cull,
                                            [&](const screenPolygon_t &poly) {
                                                if (polygons++ == 0)
                                                    faces[f] = poly;
                                            });
        single[f] = whole && polygons == 1;
        together = single[f];
    }
    if (together) {
        // The faces lie on the outside of one convex solid seen from outside it, so no two
        // overlap on the screen, and their outline holds them all: where its area is theirs,
        // nothing of it is open between them.
        projected_t points[OCCLUSION_PIECE_MAX_FACES * OCCLUSION_MAX_CORNERS];
        int count = 0;
        double faceArea = 0;
        float far = 0;
        for (int f = 0; f < numFaces; f++) {
            faceArea += R_PolygonArea(faces[f].corners, faces[f].count);
            for (int k = 0; k < faces[f].count; k++) {
                points[count++] = faces[f].corners[k];
                far = std::max(far, faces[f].corners[k].w);
            }
        }
        screenPolygon_t outline;
        // A hundredth of a pixel of slack for the rounding of the sums.
        const double slack = 0.02 * double(map.pixelX) * double(map.pixelY);
        if (R_ConvexOutline(points, count, outline) && R_PolygonArea(outline.corners, outline.count) <= faceArea + slack) {
            outline.farthest = far;
            R_DrawPolygon(map, outline);
            return;
        }
    }
    for (int f = 0; f < numFaces; f++) {
        if (single[f])
            R_DrawPolygon(map, faces[f]);
        else
            R_OcclusionAddTriangles(map, verts[f], numVerts[f], indexes[f], numIndexes[f], cull);
    }
}

bool R_OcclusionHidesBox(const occlusionMap_t &map, const vec3_t mins, const vec3_t maxs) {
    if (map.occluders == 0 || mins[0] > maxs[0] || mins[1] > maxs[1] || mins[2] > maxs[2])
        return false;
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY, nearest = INFINITY;
    for (int c = 0; c < 8; c++) {
        const vec3_t corner = { (c & 1) ? maxs[0] : mins[0], (c & 2) ? maxs[1] : mins[1], (c & 4) ? maxs[2] : mins[2] };
        const projected_t p = R_Project(map.viewProj, corner);
        if (!(p.w >= OCCLUSION_NEAR) || !std::isfinite(p.x) || !std::isfinite(p.y))
            return false;   // reaching to the viewer: its screen bounds are not those of its corners
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        nearest = std::min(nearest, p.w);
    }
    const float texelX = 2.0f / float(OCCLUSION_WIDTH), texelY = 2.0f / float(OCCLUSION_HEIGHT);
    if (maxX + map.pixelX < -1 || minX - map.pixelX > 1 || maxY + map.pixelY < -1 || minY - map.pixelY > 1)
        return false;   // off the screen: the frustum keeps what it keeps
    const int x0 = R_TexelIndex(std::floor((minX - map.pixelX + 1) / texelX), 0, OCCLUSION_WIDTH - 1);
    const int x1 = R_TexelIndex(std::floor((maxX + map.pixelX + 1) / texelX), 0, OCCLUSION_WIDTH - 1);
    const int y0 = R_TexelIndex(std::floor((minY - map.pixelY + 1) / texelY), 0, OCCLUSION_HEIGHT - 1);
    const int y1 = R_TexelIndex(std::floor((maxY + map.pixelY + 1) / texelY), 0, OCCLUSION_HEIGHT - 1);
    const float limit = nearest * (1 - OCCLUSION_DEPTH_MARGIN);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (!(map.depth[size_t(y) * OCCLUSION_WIDTH + size_t(x)] < limit))
                return false;
    return true;
}

namespace {

// A world surface whose shader draws it whole, opaque and writing depth where its triangles lie:
// what it covers on the map is covered on the frame.
bool R_SurfaceOccludes(const msurface_t &surf, const shader_t &drawn) {
    if (drawn.sky || drawn.portal || drawn.polygonOffset || drawn.sort != float(SS_OPAQUE) || drawn.stages.empty() ||
        !drawn.deforms.empty() || !surf.shader->deforms.empty())
        return false;
    const stage_t &first = drawn.stages[0];
    const vkDrawState_t &state = first.state;
    return !state.blend && state.depthTest && state.depthWrite && state.alphaTest == VK_ALPHA_TEST_NONE &&
           !state.polygonOffset && !state.wireframe && first.def.imageKind != STAGE_IMAGE_VIDEO;
}

// A world surface that draws nothing where nearer depth lies: its bounds are where it is drawn
// (no deforms), it is pulled nowhere by a depth offset, and it is neither the sky, whose surfaces
// decide where the sky shows, nor a portal, whose view is chosen from the surfaces kept.
bool R_SurfaceMayBeHidden(const msurface_t &surf, const shader_t &drawn) {
    if (drawn.sky || drawn.portal || drawn.polygonOffset || !drawn.deforms.empty() || !surf.shader->deforms.empty())
        return false;
    for (const stage_t &stage : drawn.stages)
        if (!stage.state.depthTest || stage.state.polygonOffset)
            return false;
    return true;
}

// A brush's face has a few corners; a larger surface is no piece's, which also bounds the work of
// finding the pieces, as does the number of faces along its edges a piece tries.
constexpr size_t OCCLUSION_PIECE_MAX_VERTS = 64;
constexpr int OCCLUSION_PIECE_MAX_TRIES = 64;

// Map units within which a point counts as lying on a face's plane.
constexpr float OCCLUSION_PLANE_EPSILON = 0.01f;

// A face's plane from its triangles' winding, when every vertex lies on it.
bool R_FacePlane(const msurface_t &surf, std::array<float, 4> &plane) {
    if (surf.verts.size() < 3 || surf.verts.size() > OCCLUSION_PIECE_MAX_VERTS || surf.indexes.size() < 3 ||
        surf.indexes.size() > 3 * OCCLUSION_PIECE_MAX_VERTS || surf.indexes.size() % 3 != 0)
        return false;
    // Only finite corners can be ordered as the edges' keys are.
    for (const drawVert_t &v : surf.verts)
        if (!std::isfinite(v.xyz[0]) || !std::isfinite(v.xyz[1]) || !std::isfinite(v.xyz[2]))
            return false;
    vec3_t normal = { 0, 0, 0 };
    for (size_t t = 0; t < surf.indexes.size(); t += 3) {
        for (size_t k = 0; k < 3; k++)
            if (surf.indexes[t + k] >= surf.verts.size())
                return false;
        const float *a = surf.verts[surf.indexes[t]].xyz, *b = surf.verts[surf.indexes[t + 1]].xyz,
                    *c = surf.verts[surf.indexes[t + 2]].xyz;
        vec3_t ab, ac, cross;
        VectorSubtract(b, a, ab);
        VectorSubtract(c, a, ac);
        CrossProduct(ab, ac, cross);
        VectorAdd(normal, cross, normal);
    }
    if (VectorNormalize(normal) == 0)
        return false;
    const float dist = DotProduct(normal, surf.verts[0].xyz);
    for (const drawVert_t &v : surf.verts)
        if (std::fabs(DotProduct(normal, v.xyz) - dist) > OCCLUSION_PLANE_EPSILON)
            return false;
    plane = { normal[0], normal[1], normal[2], dist };
    return true;
}

float R_PlaneDistance(const std::array<float, 4> &plane, const vec3_t p) {
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] - plane[3];
}

// Whether every vertex of the face lies on the side of the plane (side +1 or -1) or on it.
bool R_FaceOnSide(const msurface_t &face, const std::array<float, 4> &plane, float side) {
    for (const drawVert_t &v : face.verts)
        if (R_PlaneDistance(plane, v.xyz) * side < -OCCLUSION_PLANE_EPSILON)
            return false;
    return true;
}

}   // namespace

void R_FindOcclusionPieces(world_t &w) {
    const size_t count = w.surfaces.size();
    w.occlusionPiece.assign(count, -1);
    w.occlusionPlane.assign(count, { 0, 0, 0, 0 });
    // The static world's own surfaces only: a brush model's move on their own.
    size_t first = 0, last = count;
    if (!w.bmodels.empty()) {
        first = std::min(size_t(std::max(w.bmodels[0].firstSurface, 0)), count);
        last = std::min(first + size_t(std::max(w.bmodels[0].numSurfaces, 0)), count);
    }
    std::vector<std::array<float, 4>> plane(count);
    std::vector<bool> flat(count, false);
    // The surfaces along each edge, by its two ends' positions, the lower first.
    std::map<std::array<float, 6>, std::vector<int>> edges;
    for (size_t s = first; s < last; s++) {
        const msurface_t &surf = w.surfaces[s];
        if (!R_FacePlane(surf, plane[s]))
            continue;
        flat[s] = true;
        for (size_t t = 0; t < surf.indexes.size(); t += 3)
            for (size_t k = 0; k < 3; k++) {
                const float *a = surf.verts[surf.indexes[t + k]].xyz, *b = surf.verts[surf.indexes[t + (k + 1) % 3]].xyz;
                if (std::lexicographical_compare(b, b + 3, a, a + 3))
                    std::swap(a, b);
                std::vector<int> &along = edges[{ a[0], a[1], a[2], b[0], b[1], b[2] }];
                if (along.empty() || along.back() != int(s))
                    along.push_back(int(s));
            }
    }
    // Each piece grows from its first face by the faces along its edges that keep it convex: the
    // rest of the piece behind each face's plane (side -1) or before it (+1) alike, and no two
    // faces in one plane, which could overlap.
    int pieces = 0;
    std::vector<int> members;
    for (size_t s = first; s < last; s++) {
        if (!flat[s] || w.occlusionPiece[s] >= 0)
            continue;
        members.assign(1, int(s));
        float side = 0;
        int tries = 0;
        for (size_t m = 0; m < members.size() && members.size() < size_t(OCCLUSION_PIECE_MAX_FACES); m++) {
            const msurface_t &from = w.surfaces[size_t(members[m])];
            for (size_t t = 0; t < from.indexes.size() && members.size() < size_t(OCCLUSION_PIECE_MAX_FACES); t += 3)
                for (size_t k = 0; k < 3; k++) {
                    const float *a = from.verts[from.indexes[t + k]].xyz, *b = from.verts[from.indexes[t + (k + 1) % 3]].xyz;
                    if (std::lexicographical_compare(b, b + 3, a, a + 3))
                        std::swap(a, b);
                    for (int n : edges[{ a[0], a[1], a[2], b[0], b[1], b[2] }]) {
                        if (tries >= OCCLUSION_PIECE_MAX_TRIES)
                            break;
                        if (std::find(members.begin(), members.end(), n) != members.end())
                            continue;
                        tries++;
                        if (w.occlusionPiece[size_t(n)] >= 0 || members.size() >= size_t(OCCLUSION_PIECE_MAX_FACES))
                            continue;
                        const std::array<float, 4> &np = plane[size_t(n)];
                        bool fits = true;
                        for (int e : members) {
                            const std::array<float, 4> &ep = plane[size_t(e)];
                            const float facing = np[0] * ep[0] + np[1] * ep[1] + np[2] * ep[2];
                            if (std::fabs(facing) > 0.9999f && std::fabs(ep[3] - np[3] * facing) < OCCLUSION_PLANE_EPSILON)
                                fits = false;   // the same plane
                        }
                        for (float tried : { -1.0f, 1.0f }) {
                            if (!fits || (side != 0 && tried != side))
                                continue;
                            bool convex = true;
                            for (int e : members)
                                convex = convex && R_FaceOnSide(w.surfaces[size_t(n)], plane[size_t(e)], tried) &&
                                         R_FaceOnSide(w.surfaces[size_t(e)], np, tried);
                            if (convex) {
                                side = tried;
                                members.push_back(n);
                                break;
                            }
                        }
                    }
                }
        }
        if (members.size() < 2)
            continue;
        for (int e : members) {
            // Turned away from the rest of the piece: the side it is seen from outside.
            const std::array<float, 4> &p = plane[size_t(e)];
            w.occlusionPlane[size_t(e)] = { -side * p[0], -side * p[1], -side * p[2], -side * p[3] };
            w.occlusionPiece[size_t(e)] = pieces;
        }
        pieces++;
    }
}

// Map units the viewer must stand outside a face's plane for its piece to be drawn as one.
constexpr float OCCLUSION_OUTSIDE = 1;

void R_LeaveOutOccludedSurfaces(const drawContext_t &ctx, std::vector<int> &visible) {
    if (!tr.world || visible.empty())
        return;
    world_t &w = *tr.world;
    // Kept between frames, as the draw path's other lists are.
    static occlusionMap_t map;
    static std::vector<std::pair<int, int>> pieceFaces;   // piece, surface
    R_OcclusionBegin(map, ctx.viewProj, int(ctx.viewport.width), int(ctx.viewport.height));
    pieceFaces.clear();
    const bool pieced = w.occlusionPiece.size() == w.surfaces.size();
    for (int s : visible) {
        const msurface_t &surf = w.surfaces[size_t(s)];
        const shader_t *drawn = R_DrawnShader(surf.shader);
        if (!drawn || !R_SurfaceOccludes(surf, *drawn))
            continue;
        if (pieced && w.occlusionPiece[size_t(s)] >= 0 &&
            R_PlaneDistance(w.occlusionPlane[size_t(s)], ctx.viewOrigin) > OCCLUSION_OUTSIDE) {
            pieceFaces.emplace_back(w.occlusionPiece[size_t(s)], s);
            continue;
        }
        R_OcclusionAddTriangles(map, surf.verts.data(), int(surf.verts.size()), surf.indexes.data(),
                                int(surf.indexes.size()), drawn->stages[0].state.cull);
    }
    // The faces of each piece the view sees from outside, together.
    std::sort(pieceFaces.begin(), pieceFaces.end());
    for (size_t i = 0; i < pieceFaces.size();) {
        const drawVert_t *verts[OCCLUSION_PIECE_MAX_FACES];
        const uint32_t *indexes[OCCLUSION_PIECE_MAX_FACES];
        int numVerts[OCCLUSION_PIECE_MAX_FACES], numIndexes[OCCLUSION_PIECE_MAX_FACES];
        const VkCullModeFlags cull = R_DrawnShader(w.surfaces[size_t(pieceFaces[i].second)].shader)->stages[0].state.cull;
        int n = 0;
        for (; i < pieceFaces.size() && n < OCCLUSION_PIECE_MAX_FACES; i++, n++) {
            const msurface_t &surf = w.surfaces[size_t(pieceFaces[i].second)];
            if (n > 0 && (pieceFaces[i].first != pieceFaces[i - 1].first ||
                          R_DrawnShader(surf.shader)->stages[0].state.cull != cull))
                break;   // the next piece, or a face the rasteriser turns another way
            verts[n] = surf.verts.data();
            numVerts[n] = int(surf.verts.size());
            indexes[n] = surf.indexes.data();
            numIndexes[n] = int(surf.indexes.size());
        }
        if (n == 1)
            R_OcclusionAddTriangles(map, verts[0], numVerts[0], indexes[0], numIndexes[0], cull);
        else
            R_OcclusionAddPiece(map, verts, numVerts, indexes, numIndexes, n, cull);
    }
    if (map.occluders == 0)
        return;
    size_t kept = 0;
    for (int s : visible) {
        const msurface_t &surf = w.surfaces[size_t(s)];
        const shader_t *drawn = R_DrawnShader(surf.shader);
        if (drawn && R_SurfaceMayBeHidden(surf, *drawn) && R_OcclusionHidesBox(map, surf.mins, surf.maxs)) {
            r_viewCounts.occludedSurfaces++;
            continue;
        }
        visible[kept++] = s;
    }
    r_viewCounts.surfaces -= int(visible.size() - kept);
    visible.resize(kept);
}
