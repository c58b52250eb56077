// The view's coarse occlusion map: the opaque world's triangles drawn on the CPU into a small
// picture of depths, so that surfaces lying wholly behind nearer ones are never handed to the
// rasteriser, which would spend nearly as much on each pixel it rejects by depth as on one it
// shades. Every step errs towards keeping: a texel holds a depth only where one face (a convex
// fan of triangles) covers all of it, and that depth is the face's farthest; a box is hidden only
// where its nearest corner lies beyond every texel its screen bounds touch.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>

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
    float far = 0, minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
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

void R_OcclusionAddTriangles(occlusionMap_t &map, const drawVert_t *verts, int numVerts, const uint32_t *indexes,
                             int numIndexes, VkCullModeFlags cull) {
    // A texel along the line two triangles share is wholly in neither, so the fan of a face
    // (0 1 2, 0 2 3, ...) is gathered into its polygon while that stays convex, and drawn once.
    screenPolygon_t poly;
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
                R_DrawPolygon(map, poly);
            poly.count = 0;
            continue;
        }
        if (R_ExtendsPolygon(poly, indexes[t], indexes[t + 1], p[2], turn)) {
            poly.corners[poly.count++] = p[2];
            poly.last = indexes[t + 2];
            continue;
        }
        if (poly.count)
            R_DrawPolygon(map, poly);
        std::copy(p, p + 3, poly.corners);
        poly.count = 3;
        poly.first = indexes[t];
        poly.last = indexes[t + 2];
        poly.turn = turn;
    }
    if (poly.count)
        R_DrawPolygon(map, poly);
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

}   // namespace

void R_LeaveOutOccludedSurfaces(const drawContext_t &ctx, std::vector<int> &visible) {
    if (!tr.world || visible.empty())
        return;
    world_t &w = *tr.world;
    // Kept between frames, as the draw path's other lists are.
    static occlusionMap_t map;
    R_OcclusionBegin(map, ctx.viewProj, int(ctx.viewport.width), int(ctx.viewport.height));
    for (int s : visible) {
        const msurface_t &surf = w.surfaces[size_t(s)];
        const shader_t *drawn = R_DrawnShader(surf.shader);
        if (drawn && R_SurfaceOccludes(surf, *drawn))
            R_OcclusionAddTriangles(map, surf.verts.data(), int(surf.verts.size()), surf.indexes.data(),
                                    int(surf.indexes.size()), drawn->stages[0].state.cull);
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
