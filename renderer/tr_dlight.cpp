// Dynamic lights: a pass over the world's surfaces after they are drawn, one spot per light on
// each triangle it reaches, and the lights' share of a model's light.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int DLIGHT_IMAGE_SIZE = 64;

// Crossing with the world axis the normal leans on least keeps the product well away from zero, so
// it can be normalised. The normal must be unit length: t is not normalised and relies on that. A
// normal of (0, 0, 1) picks x and gives s = (0, 1, 0), t = (-1, 0, 0).
void R_PlaneAxes(const vec3_t normal, vec3_t s, vec3_t t) {
    int least = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(normal[i]) < std::fabs(normal[least]))
            least = i;
    vec3_t axis = { 0, 0, 0 };
    axis[least] = 1;
    R_Cross(normal, axis, s);
    R_Normalize(s);
    R_Cross(normal, s, t);
}

// The clamp comes before the rounding half, so 1.0 becomes 255.5 and truncates to 255 instead of
// wrapping.
byte R_LightByte(float v) { return byte(std::clamp(v * 255.0f, 0.0f, 255.0f) + 0.5f); }

}   // namespace

// Returns the existing image if there is one; a newly made one is handed back without being stored
// in tr.dlightImage here.
image_t *R_DlightImage() {
    if (tr.dlightImage)
        return tr.dlightImage;
    std::vector<byte> pixels(size_t(DLIGHT_IMAGE_SIZE) * DLIGHT_IMAGE_SIZE * 4);
    // The centre is 31.5, between texels, so the falloff is symmetric: the middle four texels come
    // out at 249 and the whole border at 0. A black border lets the spot end without a visible
    // edge.
    const float centre = (DLIGHT_IMAGE_SIZE - 1) / 2.0f;
    for (int y = 0; y < DLIGHT_IMAGE_SIZE; y++)
        for (int x = 0; x < DLIGHT_IMAGE_SIZE; x++) {
            const float dx = (float(x) - centre) / centre, dy = (float(y) - centre) / centre;
            const float v = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            byte *p = &pixels[(size_t(y) * DLIGHT_IMAGE_SIZE + size_t(x)) * 4];
            p[0] = p[1] = p[2] = R_LightByte(v);
            p[3] = 255;
        }
    return R_CreateImage("*dlight", pixels.data(), DLIGHT_IMAGE_SIZE, DLIGHT_IMAGE_SIZE, 0);
}

// Appends to both output lists without clearing them; new indexes count from the vertices already
// there.
void R_DlightTriangles(const dlight_t &light, const drawVert_t *verts, int numVerts, const uint32_t *indexes,
                       int numIndexes, std::vector<drawVert_t> &outVerts, std::vector<uint32_t> &outIndexes) {
    const float r = light.radius;
    // Written as a negated test so that a NaN radius is refused too.
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(light.origin[0] + light.origin[1] + light.origin[2]))
        return;
    std::vector<markPoint_t> poly;
    for (int i = 0; i + 2 < numIndexes; i += 3) {
        const uint32_t ia = indexes[i], ib = indexes[i + 1], ic = indexes[i + 2];
        if (ia >= uint32_t(numVerts) || ib >= uint32_t(numVerts) || ic >= uint32_t(numVerts))
            continue;
        const drawVert_t &a = verts[ia], &b = verts[ib], &c = verts[ic];
        // Quick refusal: every corner beyond the light's reach on one axis.
        bool far = false;
        for (int k = 0; k < 3 && !far; k++)
            far = (a.xyz[k] > light.origin[k] + r && b.xyz[k] > light.origin[k] + r && c.xyz[k] > light.origin[k] + r) ||
                  (a.xyz[k] < light.origin[k] - r && b.xyz[k] < light.origin[k] - r && c.xyz[k] < light.origin[k] - r);
        if (far)
            continue;
        vec3_t e1, e2, n;
        VectorSubtract(b.xyz, a.xyz, e1);
        VectorSubtract(c.xyz, a.xyz, e2);
        R_Cross(e2, e1, n);
        if (R_Normalize(n) == 0)
            continue;   // a sliver with no plane
        // The winding gives the plane but its sign may disagree with the surface, so the summed
        // vertex normals decide which side is the front. A sum of zero leaves the winding's
        // choice.
        vec3_t stored;
        VectorAdd(a.normal, b.normal, stored);
        VectorAdd(stored, c.normal, stored);
        if (DotProduct(n, stored) < 0)
            VectorScale(n, -1, n);
        const float height = DotProduct(n, light.origin) - DotProduct(n, a.xyz);
        if (height <= 0 || height >= r)
            continue;   // behind the face, or out of reach
        // Brightness falls linearly with the light's height over the plane: radius 200 at height
        // 50 gives 0.75, so a full colour channel is stored as 191.
        const float modulate = 1.0f - height / r;
        vec3_t s, t;
        R_PlaneAxes(n, s, t);
        const float ls = DotProduct(s, light.origin), lt = DotProduct(t, light.origin);
        // Four planes facing inwards bound a square of side 2r around the light's foot on the
        // plane. Cutting to it keeps the texture coordinates below within 0 to 1.
        const markPlane_t square[4] = {
            { { s[0], s[1], s[2] }, ls - r }, { { -s[0], -s[1], -s[2] }, -(ls + r) },
            { { t[0], t[1], t[2] }, lt - r }, { { -t[0], -t[1], -t[2] }, -(lt + r) },
        };
        // The polygon is reused between triangles and clipping can change its corner count, so it
        // is set back to three.
        poly.resize(3);
        VectorCopy(a.xyz, poly[0].xyz);
        VectorCopy(b.xyz, poly[1].xyz);
        VectorCopy(c.xyz, poly[2].xyz);
        if (!R_ClipPolygon(poly, square, 4))
            continue;
        const uint32_t base = uint32_t(outVerts.size());
        for (const markPoint_t &p : poly) {
            drawVert_t v{};
            VectorCopy(p.xyz, v.xyz);
            // The light's foot lands on the image's middle: with radius 100, a point 50 units
            // along s gets 0.75.
            v.st[0] = 0.5f + (DotProduct(s, p.xyz) - ls) / (2 * r);
            v.st[1] = 0.5f + (DotProduct(t, p.xyz) - lt) / (2 * r);
            VectorCopy(n, v.normal);
            for (int k = 0; k < 3; k++)
                v.color[k] = R_LightByte(light.color[k] * modulate);
            v.color[3] = 255;
            outVerts.push_back(v);
        }
        // The clipped polygon is convex, so a fan from its first corner covers it; five corners
        // make three triangles.
        for (uint32_t k = 1; k + 1 < uint32_t(poly.size()); k++)
            outIndexes.insert(outIndexes.end(), { base, base + k, base + k + 1 });
    }
}

// Adds to directed and turns lightDir in place, so the caller passes in the grid's values first.
void R_DlightEntityLight(const vec3_t origin, vec3_t directed, vec3_t lightDir) {
    if (tr.dlights.empty())
        return;
    // The grid's direction weighs by the grid's own directed light against the lights'.
    vec3_t dir;
    VectorScale(lightDir, R_Length(directed), dir);
    for (const dlight_t &dl : tr.dlights) {
        vec3_t to;
        VectorSubtract(dl.origin, origin, to);
        float d = R_Normalize(to);
        if (!std::isfinite(d))
            continue;
        if (d < DLIGHT_MINIMUM_RADIUS)
            d = DLIGHT_MINIMUM_RADIUS;   // a light inside the model does not blow up
        const float power = DLIGHT_AT_RADIUS * dl.radius * dl.radius;
        // Inverse square: the amount equals DLIGHT_AT_RADIUS at the light's radius and four times
        // that at half of it. Nothing cuts it off beyond the radius.
        const float amount = power / (d * d);
        if (!std::isfinite(amount))
            continue;
        VectorMA(directed, amount, dl.color, directed);
        VectorMA(dir, amount, to, dir);
    }
    // When the contributions cancel out, the old direction stays, while the directed light keeps
    // what was added.
    if (R_Normalize(dir) > 0 && std::isfinite(dir[0] + dir[1] + dir[2]))
        VectorCopy(dir, lightDir);
}

void R_DrawDlights(const sceneItem_t &item, const drawGeometry_t &drawnGeometry, const drawContext_t &ctx) {
    const shader_t *shader = R_DrawnShader(item.shader);
    if (tr.dlights.empty() || !item.dlit || !shader || shader->sky || shader->stages.empty() ||
        shader->sort > float(SS_OPAQUE))
        return;
    static std::vector<drawVert_t> verts;
    static std::vector<uint32_t> indexes;
    static std::vector<vkWorldVertex_t> out;
    for (const dlight_t &light : tr.dlights) {
        verts.clear();
        indexes.clear();
        R_DlightTriangles(light, drawnGeometry.verts, drawnGeometry.numVerts, drawnGeometry.indexes,
                          drawnGeometry.numIndexes, verts, indexes);
        if (verts.empty())
            continue;
        // The count runs across calls. Going over ends this surface's remaining lights as well,
        // but the refused vertices are not counted, so a later, smaller batch can still fit.
        if (tr.dlightVerts + int(verts.size()) > DLIGHT_MAX_VERTS) {
            if (!tr.dlightBudgetWarned)
                R_Printf(PRINT_WARNING, "WARNING: dynamic light triangles beyond %i vertices a view are dropped\n",
                         int(DLIGHT_MAX_VERTS));
            tr.dlightBudgetWarned = true;
            return;
        }
        tr.dlightVerts += int(verts.size());
        out.resize(verts.size());
        for (size_t i = 0; i < verts.size(); i++) {
            vkWorldVertex_t &o = out[i];
            VectorCopy(verts[i].xyz, o.xyz);
            o.st[0] = verts[i].st[0];
            o.st[1] = verts[i].st[1];
            o.lightmap[0] = o.lightmap[1] = 0;
            for (int k = 0; k < 4; k++)
                o.rgba[k] = verts[i].color[k];
        }
        vkDrawState_t state;
        state.blend = true;
        // A plain light brightens what the surface shows; an additive one adds its own colour.
        state.srcBlend = light.additive ? VK_BLEND_FACTOR_ONE : VK_BLEND_FACTOR_DST_COLOR;
        state.dstBlend = VK_BLEND_FACTOR_ONE;
        state.depthWrite = false;
        // The spot lies in the same plane as the surface already drawn, so it needs the offset to
        // win the depth test evenly.
        state.polygonOffset = true;
        R_AddDrawCommand(out.data(), int(out.size()), indexes.data(), int(indexes.size()),
                         tr.dlightImage ? tr.dlightImage->vk : nullptr, state, ctx);
    }
}
