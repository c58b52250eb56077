// The sky: a box of six pictures at infinite distance around the viewer (it moves with the eye,
// so nothing in it ever comes nearer), the sky shader's own stages drawn over it on a dome
// that curves down to the horizon from the cloud height, and a near box over those. The map's sky surfaces draw no colour:
// they only keep what lies beyond them from being drawn over the sky.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>

namespace {

// Each side seen from inside, in the order of the pictures' suffixes: the direction it lies in,
// and the directions its picture's right and top point in, so every picture appears upright and
// unmirrored to the viewer. The box's names are the map format's own, not this engine's axes:
// "rt" lies along +x, "bk" along +y, "lf" along -x and "ft" along -y, each the next a quarter
// turn to the left. The sides upright around the horizon have their tops up; the top's picture
// has its top towards -x and the bottom's towards +x, so both read as the view pitches to them
// from facing +x.
struct skySide_t {
    float forward[3], right[3], up[3];
};
const skySide_t skySides[6] = {
    { { 1, 0, 0 }, { 0, -1, 0 }, { 0, 0, 1 } },    // rt
    { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },     // bk
    { { -1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },    // lf
    { { 0, -1, 0 }, { -1, 0, 0 }, { 0, 0, 1 } },   // ft
    { { 0, 0, 1 }, { 0, -1, 0 }, { -1, 0, 0 } },   // up
    { { 0, 0, -1 }, { 0, -1, 0 }, { 1, 0, 0 } },   // dn
};
constexpr int SKY_SIDE_DOWN = 5;
constexpr uint32_t SKY_GRID = 8;   // quads along a side

// Far enough to enclose any view's near plane, near enough for its corners to stay before the
// far plane; without a depth test the distance changes nothing else.
constexpr float SKY_BOX_DISTANCE = 1024.0f;
// The radius of the world the cloud dome curves over: the larger, the flatter the clouds.
constexpr float SKY_EARTH_RADIUS = 4096.0f;

// A side as a grid of (SKY_GRID + 1)^2 vertices around the eye, with its direction in each
// vertex's normal and the side's picture coordinates in st.
void R_SkySide(int side, const vec3_t eye, std::vector<drawVert_t> &verts, std::vector<uint32_t> &indexes) {
    const skySide_t &s = skySides[side];
    verts.clear();
    indexes.clear();
    for (uint32_t j = 0; j <= SKY_GRID; j++)
        for (uint32_t i = 0; i <= SKY_GRID; i++) {
            const float a = 2.0f * float(i) / SKY_GRID - 1, b = 1 - 2.0f * float(j) / SKY_GRID;
            drawVert_t v{};
            for (int k = 0; k < 3; k++) {
                v.normal[k] = s.forward[k] + a * s.right[k] + b * s.up[k];
                v.xyz[k] = eye[k] + SKY_BOX_DISTANCE * v.normal[k];
            }
            R_Normalize(v.normal);
            v.st[0] = float(i) / SKY_GRID;
            v.st[1] = float(j) / SKY_GRID;
            v.color[0] = v.color[1] = v.color[2] = v.color[3] = 255;
            verts.push_back(v);
        }
    for (uint32_t j = 0; j < SKY_GRID; j++)
        for (uint32_t i = 0; i < SKY_GRID; i++) {
            const uint32_t a = j * (SKY_GRID + 1) + i, b = a + 1, c = a + SKY_GRID + 1, d = c + 1;
            indexes.insert(indexes.end(), { a, c, b, b, c, d });
        }
}

// The picture coordinates of the cloud dome where the line of sight meets it: a sphere around a
// centre SKY_EARTH_RADIUS below the eye, its top the cloud height above the eye. The eye is
// inside it, so every direction meets it once. The coordinates are the angles the point makes
// with the x and y axes seen from the centre, in radians, the measure the sky scripts' tcMod
// scales and scrolls are written for.
void R_CloudCoordinates(const vec3_t dir, float cloudHeight, float st[2]) {
    const float radius = SKY_EARTH_RADIUS + cloudHeight;
    const float b = SKY_EARTH_RADIUS * dir[2];
    const float distance = -b + std::sqrt(b * b + radius * radius - SKY_EARTH_RADIUS * SKY_EARTH_RADIUS);
    vec3_t fromCentre = { dir[0] * distance, dir[1] * distance, dir[2] * distance + SKY_EARTH_RADIUS };
    R_Normalize(fromCentre);
    st[0] = std::acos(std::clamp(fromCentre[0], -1.0f, 1.0f));
    st[1] = std::acos(std::clamp(fromCentre[1], -1.0f, 1.0f));
}

// One box of six pictures around the eye, at the view's full light.
void R_DrawSkyBox(image_t *const box[6], const vkDrawState_t &state, const drawContext_t &ctx) {
    // Kept between frames, as the draw path's other lists.
    static std::vector<drawVert_t> verts;
    static std::vector<uint32_t> indexes;
    static std::vector<vkWorldVertex_t> out;
    const byte light = byte(std::clamp(ctx.identityLight, 0.0f, 1.0f) * 255.0f);
    for (int side = 0; side < 6 && box[0]; side++) {
        image_t *image = box[side];
        R_SkySide(side, ctx.viewOrigin, verts, indexes);
        // Half a texel in from the edges, so a side's border is not filtered with the opposite one.
        const float insetS = image && image->uploadWidth > 0 ? 0.5f / float(image->uploadWidth) : 0;
        const float insetT = image && image->uploadHeight > 0 ? 0.5f / float(image->uploadHeight) : 0;
        out.resize(verts.size());
        for (size_t i = 0; i < verts.size(); i++) {
            vkWorldVertex_t &o = out[i];
            VectorCopy(verts[i].xyz, o.xyz);
            o.st[0] = insetS + verts[i].st[0] * (1 - 2 * insetS);
            o.st[1] = insetT + verts[i].st[1] * (1 - 2 * insetT);
            o.lightmap[0] = o.lightmap[1] = 0;
            o.rgba[0] = o.rgba[1] = o.rgba[2] = light;
            o.rgba[3] = 255;
        }
        R_AddDrawCommand(out.data(), int(out.size()), indexes.data(), int(indexes.size()), image ? image->vk : nullptr,
                         state, ctx);
    }
}

}   // namespace

void R_DrawSky(shader_t *sky, const drawContext_t &ctx) {
    if (!sky)
        return;
    vkDrawState_t state;
    state.depthTest = state.depthWrite = false;
    if (ctx.skyInside)
        state.stencil = VK_STENCIL_INSIDE;
    drawContext_t boxCtx = ctx;
    boxCtx.entity = nullptr;
    R_DrawSkyBox(sky->skyBox, state, boxCtx);
    if (!sky->stages.empty()) {
        // The clouds: the five sides above the ground, with the dome's coordinates.
        static std::vector<drawVert_t> verts, dome;
        static std::vector<uint32_t> indexes, domeIndexes;
        dome.clear();
        domeIndexes.clear();
        for (int side = 0; side < 6; side++) {
            if (side == SKY_SIDE_DOWN)
                continue;
            R_SkySide(side, ctx.viewOrigin, verts, indexes);
            const uint32_t base = uint32_t(dome.size());
            for (drawVert_t &v : verts) {
                R_CloudCoordinates(v.normal, sky->cloudHeight, v.st);
                dome.push_back(v);
            }
            for (uint32_t index : indexes)
                domeIndexes.push_back(base + index);
        }
        drawContext_t cloudCtx = boxCtx;
        cloudCtx.skyPass = true;
        R_DrawStages(sky, -1, dome.data(), int(dome.size()), domeIndexes.data(), int(domeIndexes.size()), cloudCtx);
    }
    // The near box lies between the clouds and the viewer (mountains against the clouds): its
    // pictures' alpha says where the clouds show through.
    vkDrawState_t nearState = state;
    nearState.blend = true;
    nearState.srcBlend = VK_BLEND_FACTOR_SRC_ALPHA;
    nearState.dstBlend = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    R_DrawSkyBox(sky->skyNearBox, nearState, boxCtx);
}

vkViewport_t R_SkyScissor(const std::vector<sceneItem_t> &items, const drawContext_t &ctx) {
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (const sceneItem_t &item : items) {
        const shader_t *drawn = R_DrawnShader(item.shader);
        if (!drawn || !drawn->sky || item.verts.empty())
            continue;
        const vkViewport_t r = vk_clipped_bounds(ctx.viewProj, ctx.viewport, item.verts[0].xyz, sizeof(drawVert_t),
                                                 uint32_t(item.verts.size()), item.indexes.data(),
                                                 uint32_t(item.indexes.size()));
        if (!r.width || !r.height)
            continue;
        x0 = std::min<int64_t>(x0, r.x);
        y0 = std::min<int64_t>(y0, r.y);
        x1 = std::max<int64_t>(x1, int64_t(r.x) + r.width);
        y1 = std::max<int64_t>(y1, int64_t(r.y) + r.height);
    }
    if (x1 <= x0 || y1 <= y0)
        return {};
    return { int32_t(x0), int32_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0) };
}
