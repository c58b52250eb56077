// Light flares: the map's flare points, drawn as a glow over the finished view. Whether a flare
// is seen is decided on the world's own surfaces, so it needs nothing read back from the frame,
// and its glow fades in and out instead of popping when something passes in front of it.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The units before the flare's point that are left out of its line of sight: the lamp or
// fitting it sits on.
constexpr float FLARE_CLEARANCE = 2;

// Whether the segment from a along d (0 <= t <= 1) meets the box.
bool R_SegmentMeetsBox(const vec3_t a, const vec3_t d, const vec3_t mins, const vec3_t maxs) {
    float enter = 0, leave = 1;
    for (int k = 0; k < 3; k++) {
        if (std::fabs(d[k]) < 1e-12f) {
            if (a[k] < mins[k] || a[k] > maxs[k])
                return false;
            continue;
        }
        float t0 = (mins[k] - a[k]) / d[k], t1 = (maxs[k] - a[k]) / d[k];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

// Whether the segment from a along d (0 < t < 1) passes through the triangle, from either side.
bool R_SegmentMeetsTriangle(const vec3_t a, const vec3_t d, const vec3_t p0, const vec3_t p1, const vec3_t p2) {
    vec3_t e1, e2, h, s, q;
    VectorSubtract(p1, p0, e1);
    VectorSubtract(p2, p0, e2);
    R_Cross(d, e2, h);
    const float det = DotProduct(e1, h);
    if (std::fabs(det) < 1e-9f)
        return false;   // the line runs along the triangle's plane, or the triangle has no area
    const float inv = 1.0f / det;
    VectorSubtract(a, p0, s);
    const float u = DotProduct(s, h) * inv;
    if (u < 0 || u > 1)
        return false;
    R_Cross(s, e1, q);
    const float v = DotProduct(d, q) * inv;
    if (v < 0 || u + v > 1)
        return false;
    const float t = DotProduct(e2, q) * inv;
    return t > 0 && t < 1;
}

bool R_Occludes(const msurface_t &surf) {
    const shader_t *drawn = surf.shader ? R_DrawnShader(surf.shader) : nullptr;
    return drawn && drawn->sort <= float(SS_OPAQUE);
}

// The view's frame position of a point: window pixels (x right, y down) and its distance along
// the view's forward axis; false behind the viewer or outside the view's rectangle.
bool R_FlareOnScreen(const sceneView_t &view, const float viewProj[16], const vec3_t p, float &x, float &y,
                     float &depth) {
    float clip[4];
    for (int r = 0; r < 4; r++)
        clip[r] = viewProj[r] * p[0] + viewProj[4 + r] * p[1] + viewProj[8 + r] * p[2] + viewProj[12 + r];
    if (!(clip[3] > 0))
        return false;
    const float nx = clip[0] / clip[3], ny = clip[1] / clip[3];
    if (!(nx >= -1 && nx <= 1 && ny >= -1 && ny <= 1))
        return false;
    x = float(view.x) + (nx * 0.5f + 0.5f) * float(view.width);
    y = float(view.y) + (ny * 0.5f + 0.5f) * float(view.height);
    depth = clip[3];
    return true;
}

void R_DrawFlareQuad(const sceneView_t &view, const drawContext_t &ctx, float x, float y, float radius,
                     const float rgb[3]) {
    // Corners straight in clip space, as the over-bright pass draws, so the glow keeps its size
    // and shape whatever the view's projection.
    const float cx = (x - float(view.x)) / float(view.width) * 2 - 1, cy = (y - float(view.y)) / float(view.height) * 2 - 1;
    const float rx = 2 * radius / float(view.width), ry = 2 * radius / float(view.height);
    byte color[4];
    for (int k = 0; k < 3; k++)
        color[k] = byte(std::clamp(rgb[k] * 255.0f + 0.5f, 0.0f, 255.0f));
    color[3] = 255;
    drawContext_t screen = ctx;
    for (int i = 0; i < 16; i++)
        screen.viewProj[i] = i % 5 == 0 ? 1.0f : 0.0f;
    static const uint32_t indexes[6] = { 0, 1, 2, 0, 2, 3 };
    static const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    const world_t &w = *tr.world;
    if (w.flareShader) {
        drawVert_t verts[4] = {};
        for (int i = 0; i < 4; i++) {
            VectorSet(verts[i].xyz, cx + corners[i][0] * rx, cy + corners[i][1] * ry, 0);
            verts[i].st[0] = (corners[i][0] + 1) * 0.5f;
            verts[i].st[1] = (corners[i][1] + 1) * 0.5f;
            memcpy(verts[i].color, color, 4);
        }
        R_DrawStages(w.flareShader, -1, verts, 4, indexes, 6, screen);
        return;
    }
    vkWorldVertex_t verts[4] = {};
    for (int i = 0; i < 4; i++) {
        VectorSet(verts[i].xyz, cx + corners[i][0] * rx, cy + corners[i][1] * ry, 0);
        verts[i].st[0] = (corners[i][0] + 1) * 0.5f;
        verts[i].st[1] = (corners[i][1] + 1) * 0.5f;
        memcpy(verts[i].rgba, color, 4);
    }
    // The dynamic lights' round falloff: bright in the middle, black at the edge.
    R_AddDrawCommand(verts, 4, indexes, 6, tr.dlightImage ? tr.dlightImage->vk : nullptr, R_FlareState(), screen);
}

}   // namespace

vkDrawState_t R_FlareState() {
    vkDrawState_t state;
    state.blend = true;
    state.srcBlend = VK_BLEND_FACTOR_ONE;
    state.dstBlend = VK_BLEND_FACTOR_ONE;
    state.depthTest = false;
    state.depthWrite = false;
    return state;
}

float R_FlareFade(float intensity, bool seen, int elapsedMsec) {
    const float step = float(std::max(elapsedMsec, 0)) / 1000.0f * FLARE_FADE_PER_SECOND;
    const float from = std::isfinite(intensity) ? std::clamp(intensity, 0.0f, 1.0f) : 0.0f;
    return seen ? std::min(1.0f, from + step) : std::max(0.0f, from - step);
}

bool R_FlarePointSeen(const world_t &w, const vec3_t eye, const vec3_t point) {
    vec3_t d;
    VectorSubtract(point, eye, d);
    const float length = R_Length(d);
    if (!std::isfinite(length))
        return false;
    if (length <= FLARE_CLEARANCE)
        return true;
    VectorScale(d, (length - FLARE_CLEARANCE) / length, d);
    vec3_t end;
    VectorAdd(eye, d, end);
    vec3_t mins, maxs;
    for (int k = 0; k < 3; k++) {
        mins[k] = std::min(eye[k], end[k]);
        maxs[k] = std::max(eye[k], end[k]);
    }
    // Only the world model: the inline models (doors, lifts) are drawn where they have moved to.
    size_t first = 0, count = w.surfaces.size();
    if (!w.bmodels.empty()) {
        first = size_t(w.bmodels[0].firstSurface);
        count = size_t(w.bmodels[0].numSurfaces);
    }
    for (size_t s = first; s < first + count && s < w.surfaces.size(); s++) {
        const msurface_t &surf = w.surfaces[s];
        if (!R_Occludes(surf) || surf.mins[0] > maxs[0] || surf.maxs[0] < mins[0] || surf.mins[1] > maxs[1] ||
            surf.maxs[1] < mins[1] || surf.mins[2] > maxs[2] || surf.maxs[2] < mins[2] ||
            !R_SegmentMeetsBox(eye, d, surf.mins, surf.maxs))
            continue;
        for (size_t i = 0; i + 2 < surf.indexes.size(); i += 3) {
            const uint32_t a = surf.indexes[i], b = surf.indexes[i + 1], c = surf.indexes[i + 2];
            if (a >= surf.verts.size() || b >= surf.verts.size() || c >= surf.verts.size())
                continue;
            if (R_SegmentMeetsTriangle(eye, d, surf.verts[a].xyz, surf.verts[b].xyz, surf.verts[c].xyz))
                return false;
        }
    }
    return true;
}

void R_ResetFlares() {
    if (!tr.world)
        return;
    for (flare_t &f : tr.world->flares) {
        f.intensity = 0;
        f.lastTime = -1;
    }
}

void R_DrawFlares(const sceneView_t &view, const drawContext_t &ctx) {
    if (!tr.world || tr.world->flares.empty())
        return;
    if (R_CvarInt("r_flares") == 0) {   // the player turned lens flares off
        R_ResetFlares();
        return;
    }
    for (flare_t &f : tr.world->flares) {
        float x = 0, y = 0, depth = 0;
        vec3_t toEye;
        VectorSubtract(view.viewOrigin, f.origin, toEye);
        R_Normalize(toEye);
        const bool hasNormal = f.normal[0] != 0 || f.normal[1] != 0 || f.normal[2] != 0;
        const float facing = hasNormal ? DotProduct(toEye, f.normal) : 1.0f;
        // Out of the picture, out of sight of the viewer's cluster or turned away: the flare is
        // in no view, and fades in anew when it comes back.
        if (facing <= 0 || !R_FlareOnScreen(view, ctx.viewProj, f.origin, x, y, depth) ||
            !RE_PointsInSamePVS(view.viewOrigin, f.origin)) {
            f.intensity = 0;
            f.lastTime = -1;
            continue;
        }
        const int elapsed = f.lastTime < 0 ? 0 : view.time - f.lastTime;
        f.intensity = R_FlareFade(f.intensity, R_FlarePointSeen(*tr.world, view.viewOrigin, f.origin), elapsed);
        f.lastTime = view.time;
        if (f.intensity <= 0)
            continue;
        // Larger near the viewer, and never smaller than its far size however far it is.
        const float radius = float(view.width) * (FLARE_SIZE / 640.0f + 8.0f / std::max(depth, 8.0f));
        float rgb[3];
        for (int k = 0; k < 3; k++)
            rgb[k] = f.color[k] * facing * f.intensity;
        R_DrawFlareQuad(view, ctx, x, y, radius, rgb);
    }
}
