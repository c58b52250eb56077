// The map's light for models (the light grid), its over-bright share and its fog volumes.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void R_SetupLightGrid(lightGrid_t &grid, const vec3_t mins, const vec3_t maxs, const char *gridSizeKey) {
    VectorSet(grid.size, 64, 64, 128);
    if (gridSizeKey && gridSizeKey[0]) {
        float size[3];
        if (sscanf(gridSizeKey, "%f %f %f", &size[0], &size[1], &size[2]) == 3 && size[0] > 0 && size[1] > 0 &&
            size[2] > 0 && std::isfinite(size[0] + size[1] + size[2]))
            VectorCopy(size, grid.size);
    }
    for (int i = 0; i < 3; i++) {
        grid.origin[i] = grid.size[i] * std::ceil(mins[i] / grid.size[i]);
        const float top = grid.size[i] * std::floor(maxs[i] / grid.size[i]);
        // Bounds too small to hold a point, or absurd ones, give no grid rather than a huge one.
        const double count = std::floor((double(top) - grid.origin[i]) / grid.size[i]) + 1;
        grid.bounds[i] = count >= 1 && count <= 1 << 20 ? int(count) : 0;
    }
}

namespace {

bool R_GridPointEmpty(const byte *p) { return !(p[0] | p[1] | p[2] | p[3] | p[4] | p[5]); }

// The direction the light comes from: byte 6 the angle down from +z, byte 7 the angle round it,
// 256 to the turn.
void R_GridDirection(const byte *p, vec3_t dir) {
    const float down = float(p[6]) * 2.0f * float(M_PI) / 256.0f;
    const float round = float(p[7]) * 2.0f * float(M_PI) / 256.0f;
    dir[0] = std::cos(round) * std::sin(down);
    dir[1] = std::sin(round) * std::sin(down);
    dir[2] = std::cos(down);
}

}   // namespace

bool R_SampleLightGrid(const lightGrid_t &grid, const vec3_t point, vec3_t ambient, vec3_t directed,
                       vec3_t direction) {
    const int64_t points = int64_t(grid.bounds[0]) * grid.bounds[1] * grid.bounds[2];
    if (points <= 0 || grid.data.size() != size_t(points) * BSP_LIGHTGRID_BYTES)
        return false;
    int cell[3];
    float frac[3];
    for (int i = 0; i < 3; i++) {
        float v = (point[i] - grid.origin[i]) / grid.size[i];
        if (!std::isfinite(v))
            v = 0;
        const float top = float(grid.bounds[i] - 1);
        v = std::clamp(v, 0.0f, top);   // outside the grid: its nearest edge
        cell[i] = std::min(int(std::floor(v)), grid.bounds[i] - 1);
        frac[i] = v - float(cell[i]);
    }
    float weight = 0;
    vec3_t a = { 0, 0, 0 }, d = { 0, 0, 0 }, dir = { 0, 0, 0 };
    for (int corner = 0; corner < 8; corner++) {
        int at[3];
        float w = 1;
        for (int i = 0; i < 3; i++) {
            const bool far = (corner >> i) & 1;
            at[i] = std::min(cell[i] + int(far), grid.bounds[i] - 1);
            w *= far ? frac[i] : 1 - frac[i];
        }
        if (w <= 0)
            continue;
        const size_t index = (size_t(at[2]) * size_t(grid.bounds[1]) + size_t(at[1])) * size_t(grid.bounds[0]) + size_t(at[0]);
        const byte *p = &grid.data[index * BSP_LIGHTGRID_BYTES];
        if (R_GridPointEmpty(p))   // inside solid: its zero light would darken what stands beside it
            continue;
        vec3_t pointDir;
        R_GridDirection(p, pointDir);
        for (int k = 0; k < 3; k++) {
            a[k] += w * p[k];
            d[k] += w * p[3 + k];
        }
        VectorMA(dir, w, pointDir, dir);
        weight += w;
    }
    if (weight <= 0)
        return false;
    const float inv = 1.0f / weight;
    if (ambient)
        VectorScale(a, inv, ambient);
    if (directed)
        VectorScale(d, inv, directed);
    if (direction) {
        if (R_Normalize(dir) == 0)
            VectorSet(dir, 0, 0, 1);   // opposite directions cancelled: light from above
        VectorCopy(dir, direction);
    }
    return true;
}

void R_DefaultEntityLight(float identityLight, vec3_t ambient, vec3_t directed, vec3_t direction) {
    if (ambient)
        VectorSet(ambient, 150 * identityLight, 150 * identityLight, 150 * identityLight);
    if (directed)
        VectorSet(directed, 150 * identityLight, 150 * identityLight, 150 * identityLight);
    if (direction) {
        VectorSet(direction, 0.45f, 0.3f, 0.9f);
        R_Normalize(direction);
    }
}

int RE_SampleLightAtPoint(const vec3_t point, vec3_t ambient, vec3_t directed, vec3_t direction) {
    vec3_t a, d, dir;
    if (point && tr.world && R_SampleLightGrid(tr.world->lightGrid, point, a, d, dir)) {
        if (ambient)
            VectorCopy(a, ambient);
        if (directed)
            VectorCopy(d, directed);
        if (direction)
            VectorCopy(dir, direction);
        return 1;
    }
    // No grid, or only solid around the point: the light a model gets without one, in the same
    // terms as the grid's (before the display's over-bright share).
    R_DefaultEntityLight(R_IdentityLight(), ambient, directed, direction);
    return 0;
}

void R_SetupEntityLighting(const renderRefEntity &e, bool noWorld, drawContext_t &ctx) {
    // Parts of one body are lit at one point, so the head and the legs do not differ.
    const float *at = (e.renderFlags & REF_LIGHTING_ORIGIN) ? e.lightingOrigin : e.origin;
    if (noWorld || !tr.world || !R_SampleLightGrid(tr.world->lightGrid, at, ctx.ambientLight, ctx.directedLight,
                                                    ctx.lightDir))
        R_DefaultEntityLight(ctx.identityLight, ctx.ambientLight, ctx.directedLight, ctx.lightDir);
    R_DlightEntityLight(e.origin, ctx.directedLight, ctx.lightDir);
}

int R_OverBrightBits() { return std::clamp(R_CvarInt("r_overBrightBits"), 0, 2); }

int R_MapLightShift() { return std::max(0, std::clamp(R_CvarInt("r_mapOverBrightBits"), 0, 4) - R_OverBrightBits()); }

float R_IdentityLight() { return 1.0f / float(1 << R_OverBrightBits()); }

vkDrawState_t R_OverBrightState() {
    vkDrawState_t state;
    state.blend = true;
    state.srcBlend = VK_BLEND_FACTOR_DST_COLOR;
    state.dstBlend = VK_BLEND_FACTOR_ONE;
    state.depthTest = state.depthWrite = false;
    return state;
}

void R_DrawOverBright(const drawContext_t &ctx) {
    // Each pass doubles what the view drew: the white quad times the picture, plus the picture.
    // The framebuffer keeps 8 bits, so the light above full was kept as the view's halves.
    static const vkWorldVertex_t corners[4] = {
        { { -1, -1, 0 }, { 0, 0 }, { 0, 0 }, { 255, 255, 255, 255 } },
        { { 1, -1, 0 }, { 1, 0 }, { 0, 0 }, { 255, 255, 255, 255 } },
        { { 1, 1, 0 }, { 1, 1 }, { 0, 0 }, { 255, 255, 255, 255 } },
        { { -1, 1, 0 }, { 0, 1 }, { 0, 0 }, { 255, 255, 255, 255 } },
    };
    static const uint32_t indexes[6] = { 0, 1, 2, 0, 2, 3 };
    drawContext_t screen = ctx;
    for (int i = 0; i < 16; i++)
        screen.viewProj[i] = i % 5 == 0 ? 1.0f : 0.0f;   // the corners are already in clip space
    const vkDrawState_t state = R_OverBrightState();
    for (int pass = 0; pass < R_OverBrightBits(); pass++)
        R_AddDrawCommand(corners, 4, indexes, 6, tr.whiteImage ? tr.whiteImage->vk : nullptr, state, screen);
}

float R_FogLength(const fog_t &fog, const vec3_t a, const vec3_t b) {
    if (fog.planes.empty())
        return 0;
    float enter = 0, leave = 1;
    for (const bspPlane_t &plane : fog.planes) {
        const float fa = DotProduct(plane.normal, a) - plane.dist, fb = DotProduct(plane.normal, b) - plane.dist;
        if (fa > 0 && fb > 0)
            return 0;
        if (fa > 0)
            enter = std::max(enter, fa / (fa - fb));
        else if (fb > 0)
            leave = std::min(leave, fa / (fa - fb));
    }
    if (leave <= enter)
        return 0;
    vec3_t span;
    VectorSubtract(b, a, span);
    return (leave - enter) * R_Length(span);
}

int R_FogAtPoint(const vec3_t point) {
    if (!tr.world)
        return -1;
    for (size_t f = 0; f < tr.world->fogs.size(); f++) {
        const fog_t &fog = tr.world->fogs[f];
        bool inside = !fog.planes.empty();
        for (const bspPlane_t &plane : fog.planes)
            inside = inside && DotProduct(plane.normal, point) - plane.dist <= 0;
        if (inside)
            return int(f);
    }
    return -1;
}

namespace {

// Fog is worked out at the vertices and blended between them, but its thickness is not linear
// across a face that reaches into the fog from outside it; long triangles are cut until their
// edges are short enough for the blend to follow it, within a budget for the whole draw.
constexpr float FOG_EDGE = 64.0f;
constexpr int FOG_SPLIT_DEPTH = 5;
constexpr size_t FOG_VERTEX_BUDGET = 1 << 16;

// True when one of the fog's planes has the eye and the whole triangle outside it: every line
// of sight to the triangle then misses the fog, which leaves it as it is.
bool R_FogMissesTriangle(const fog_t &fog, const vec3_t eye, const float *a, const float *b, const float *c) {
    for (const bspPlane_t &plane : fog.planes)
        if (DotProduct(plane.normal, eye) - plane.dist > 0 && DotProduct(plane.normal, a) - plane.dist > 0 &&
            DotProduct(plane.normal, b) - plane.dist > 0 && DotProduct(plane.normal, c) - plane.dist > 0)
            return true;
    return false;
}

// frustum and eye: the new draw path's view, whose pieces that neither show nor meet the fog are
// left out before they are cut; null on the legacy path.
void R_FogTriangle(const float *a, const float *b, const float *c, int depth, const fog_t &fog,
                   const frustum_t *frustum, const float *eye, std::vector<float> &out) {
    const float *corners[3] = { a, b, c };
    if (eye && R_FogMissesTriangle(fog, eye, a, b, c))
        return;
    if (frustum) {
        // A piece wholly outside the view colours no pixel: neither it nor its parts are made.
        vec3_t mins, maxs;
        for (int k = 0; k < 3; k++) {
            mins[k] = std::min({ a[k], b[k], c[k] });
            maxs[k] = std::max({ a[k], b[k], c[k] });
        }
        if (R_BoxOutsideFrustum(*frustum, mins, maxs))
            return;
    }
    float longest = 0;
    for (int i = 0; i < 3; i++) {
        vec3_t edge;
        VectorSubtract(corners[(i + 1) % 3], corners[i], edge);
        longest = std::max(longest, R_Length(edge));
    }
    if (longest <= FOG_EDGE || depth >= FOG_SPLIT_DEPTH || out.size() / 3 + 12 > FOG_VERTEX_BUDGET) {
        for (const float *p : corners)
            out.insert(out.end(), p, p + 3);
        return;
    }
    vec3_t ab, bc, ca;
    for (int k = 0; k < 3; k++) {
        ab[k] = (a[k] + b[k]) * 0.5f;
        bc[k] = (b[k] + c[k]) * 0.5f;
        ca[k] = (c[k] + a[k]) * 0.5f;
    }
    R_FogTriangle(a, ab, ca, depth + 1, fog, frustum, eye, out);
    R_FogTriangle(ab, b, bc, depth + 1, fog, frustum, eye, out);
    R_FogTriangle(ca, bc, c, depth + 1, fog, frustum, eye, out);
    R_FogTriangle(ab, bc, ca, depth + 1, fog, frustum, eye, out);
}

}   // namespace

void R_DrawFog(const shader_t *shader, int fogNum, const drawVert_t *verts, int numVerts, const uint32_t *indexes,
               int numIndexes, const drawContext_t &ctx) {
    // A fog's own face has no stages: the blend over what lies beyond it is all it draws.
    const bool fogFace = shader && shader->stages.empty() && shader->sort == float(SS_FOG);
    if (!tr.world || fogNum < 0 || fogNum >= int(tr.world->fogs.size()) || !shader || shader->sky ||
        (shader->stages.empty() && !fogFace) || numVerts <= 0 || numIndexes <= 0)
        return;
    const fog_t &fog = tr.world->fogs[size_t(fogNum)];
    static std::vector<float> points;
    points.clear();
    for (int i = 0; i + 2 < numIndexes; i += 3) {
        if (indexes[i] >= uint32_t(numVerts) || indexes[i + 1] >= uint32_t(numVerts) || indexes[i + 2] >= uint32_t(numVerts))
            continue;
        R_FogTriangle(verts[indexes[i]].xyz, verts[indexes[i + 1]].xyz, verts[indexes[i + 2]].xyz, 0, fog, ctx.frustum,
                      ctx.frustum ? ctx.viewOrigin : nullptr, points);
    }
    const size_t count = points.size() / 3;
    if (count == 0)
        return;
    static std::vector<vkWorldVertex_t> out;
    static std::vector<uint32_t> outIndexes;
    out.resize(count);
    outIndexes.resize(count);
    byte rgb[3];
    for (int k = 0; k < 3; k++)
        rgb[k] = byte(std::clamp(fog.color[k] * ctx.identityLight, 0.0f, 1.0f) * 255.0f + 0.5f);
    for (size_t i = 0; i < count; i++) {
        vkWorldVertex_t &o = out[i];
        VectorCopy(&points[i * 3], o.xyz);
        o.st[0] = o.st[1] = o.lightmap[0] = o.lightmap[1] = 0;
        // The fog closes in fast and then slowly: the square root of the share of the opaque depth.
        const float thickness =
            std::sqrt(std::clamp(R_FogLength(fog, ctx.viewOrigin, o.xyz) / fog.depthForOpaque, 0.0f, 1.0f));
        o.rgba[0] = rgb[0];
        o.rgba[1] = rgb[1];
        o.rgba[2] = rgb[2];
        o.rgba[3] = byte(thickness * 255.0f + 0.5f);
        outIndexes[i] = uint32_t(i);
    }
    size_t kept = count;
    if (ctx.frustum) {
        // A triangle clear of fog at all three corners blends to exactly what lies under it.
        kept = 0;
        for (size_t i = 0; i + 2 < count; i += 3)
            if (out[i].rgba[3] | out[i + 1].rgba[3] | out[i + 2].rgba[3])
                for (size_t k = 0; k < 3; k++)
                    out[kept++] = out[i + k];
        if (kept == 0)
            return;
    }
    vkDrawState_t state;
    state.blend = true;
    state.srcBlend = VK_BLEND_FACTOR_SRC_ALPHA;
    state.dstBlend = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    state.depthWrite = false;
    // A fog's face is seen from inside the fog as well as from outside.
    state.cull = fogFace ? VkCullModeFlags(VK_CULL_MODE_NONE) : shader->stages[0].state.cull;
    // The cut triangles lie in the same planes but their depths round differently from the
    // surface's own; pulled towards the viewer like a decal they still pass the depth test.
    state.polygonOffset = true;
    if (ctx.mirror && state.cull != VK_CULL_MODE_NONE)
        state.cull ^= VK_CULL_MODE_FRONT_AND_BACK;
    R_AddDrawCommand(out.data(), int(kept), outIndexes.data(), int(kept), tr.whiteImage ? tr.whiteImage->vk : nullptr,
                     state, ctx);
}
