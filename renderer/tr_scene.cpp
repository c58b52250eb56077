// The scene lists (entities, polygons, dynamic lights) and the drawing of one view: the world's
// visible surfaces, the entities and the polygons, sorted by their shaders.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void RE_ResetScene() {
    tr.entities.clear();
    tr.polys.clear();
    tr.polyVerts.clear();
    tr.dlights.clear();
}

void RE_AddRefEntityToScene(const renderRefEntity *entity, qboolean intShaderTime) {
    static bool warnedNaN;
    if (!tr.registered || !entity)
        return;
    if (tr.entities.size() >= MAX_REFENTITIES) {
        R_Printf(PRINT_DEVELOPER, "RE_AddRefEntityToScene: Dropping refEntity, reached MAX_REFENTITIES\n");
        return;
    }
    if (std::isnan(entity->origin[0]) || std::isnan(entity->origin[1]) || std::isnan(entity->origin[2])) {
        if (!warnedNaN) {
            R_Printf(PRINT_WARNING, "RE_AddRefEntityToScene passed a refEntity which has an origin with a NaN component\n");
            warnedNaN = true;
        }
        return;
    }
    if (unsigned(entity->reType) > RSHAPE_ELECTRICITY)
        R_Error(ERR_DROP, "RE_AddRefEntityToScene: bad reType %i", entity->reType);
    trRefEntity_t stored;
    stored.e = *entity;
    stored.intShaderTime = intShaderTime != qfalse;
    tr.entities.push_back(stored);
}

void RE_AddPolyToScene(int shader, int numVerts, const polyVert *verts, int numPolys) {
    if (!tr.registered || !verts || numVerts < 3 || numPolys < 1)
        return;
    if (shader == 0) {
        R_Printf(PRINT_WARNING, "WARNING: RE_AddPolyToScene: NULL poly shader\n");
        return;
    }
    for (int p = 0; p < numPolys; p++) {
        if (tr.polys.size() >= tr.maxPolys || tr.polyVerts.size() + size_t(numVerts) > tr.maxPolyVerts) {
            R_Printf(PRINT_DEVELOPER, "WARNING: RE_AddPolyToScene: r_max_polys or r_max_polyverts reached\n");
            return;
        }
        srfPoly_t poly{ shader, int(tr.polyVerts.size()), numVerts };
        tr.polyVerts.insert(tr.polyVerts.end(), verts + size_t(p) * numVerts, verts + size_t(p + 1) * numVerts);
        tr.polys.push_back(poly);
    }
}

static void R_AddLight(const vec3_t origin, float intensity, float r, float g, float b, bool additive) {
    if (!tr.registered || intensity <= 0 || tr.dlights.size() >= MAX_DLIGHTS)
        return;
    if (R_CvarInt("r_dynamiclight") == 0)   // the player turned dynamic lights off
        return;
    dlight_t light{};
    VectorCopy(origin, light.origin);
    light.radius = intensity;
    VectorSet(light.color, r, g, b);
    light.additive = additive;
    tr.dlights.push_back(light);
}

void RE_AddDynamicLight(const vec3_t origin, float intensity, float r, float g, float b) {
    R_AddLight(origin, intensity, r, g, b, false);
}

void RE_AddAdditiveDynamicLight(const vec3_t origin, float intensity, float r, float g, float b) {
    R_AddLight(origin, intensity, r, g, b, true);
}

void R_ViewProjection(const sceneView_t &view, float m[16]) {
    const float zNear = 4.0f, zFar = 65536.0f;
    const float sx = 1.0f / std::tan(view.fovX * float(M_PI) / 360.0f);
    const float sy = 1.0f / std::tan(view.fovY * float(M_PI) / 360.0f);
    const float *o = view.viewOrigin, *fwd = view.viewAxis[0], *left = view.viewAxis[1], *up = view.viewAxis[2];
    const float a = zFar / (zFar - zNear), b = -zFar * zNear / (zFar - zNear);
    const float rows[4][4] = {
        { -left[0] * sx, -left[1] * sx, -left[2] * sx, DotProduct(left, o) * sx },
        { -up[0] * sy, -up[1] * sy, -up[2] * sy, DotProduct(up, o) * sy },
        { fwd[0] * a, fwd[1] * a, fwd[2] * a, -DotProduct(fwd, o) * a + b },
        { fwd[0], fwd[1], fwd[2], -DotProduct(fwd, o) },
    };
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++)
            m[col * 4 + row] = rows[row][col];
}

// The order key of a box seen from a point: the distance to its middle, squared. A wide floor
// or wall whose nearest edge is at the viewer's feet is then drawn after the smaller things
// standing on it, which hide most of it, rather than before them.
static float R_BoxDistanceSquared(const vec3_t p, const vec3_t mins, const vec3_t maxs) {
    float d = 0;
    for (int k = 0; k < 3; k++) {
        const float e = (mins[k] + maxs[k]) * 0.5f - p[k];
        d += e * e;
    }
    return d;
}

// The items' vertex and index storage, kept from frame to frame, so the big batches grow once
// instead of being allocated and faulted in again every frame.
static std::vector<std::vector<drawVert_t>> freeVerts;
static std::vector<std::vector<uint32_t>> freeIndexes;

void R_TakeStorage(sceneItem_t &item) {
    if (!freeVerts.empty() && item.verts.capacity() == 0) {
        item.verts.swap(freeVerts.back());
        freeVerts.pop_back();
    }
    if (!freeIndexes.empty() && item.indexes.capacity() == 0) {
        item.indexes.swap(freeIndexes.back());
        freeIndexes.pop_back();
    }
}

void R_ReturnStorage(sceneItem_t &item) {
    if (item.verts.capacity() > 0) {
        item.verts.clear();
        freeVerts.push_back(std::move(item.verts));
        item.verts = {};
    }
    if (item.indexes.capacity() > 0) {
        item.indexes.clear();
        freeIndexes.push_back(std::move(item.indexes));
        item.indexes = {};
    }
}

// frustum: the view's own culling and nearest-first order, from eye (the viewer, which a portal
// view's visibility point is not); null for the legacy path. occlusion: the view whose hidden
// surfaces are left out, null to keep them.
static void R_WorldItems(const sceneView_t &view, const frustum_t *frustum, const vec3_t eye,
                         const drawContext_t *occlusion, std::vector<sceneItem_t> &items) {
    // Kept between frames: the draw path makes no allocation of its own once it has grown.
    static std::vector<int> visible;
    R_VisibleSurfaces(view, frustum, visible);
    if (frustum && occlusion)
        R_LeaveOutOccludedSurfaces(*occlusion, visible);
    const world_t &w = *tr.world;
    static std::vector<float> distance;
    if (frustum) {
        distance.resize(w.surfaces.size());
        for (int s : visible)
            distance[size_t(s)] = R_BoxDistanceSquared(eye, w.surfaces[size_t(s)].mins, w.surfaces[size_t(s)].maxs);
    }
    // Surfaces of one shader and lightmap draw as one; on the new path nearest first within it,
    // so the depth test spares the rasteriser what they hide.
    std::sort(visible.begin(), visible.end(), [&](int a, int b) {
        const msurface_t &sa = w.surfaces[size_t(a)], &sb = w.surfaces[size_t(b)];
        if (sa.shader->index != sb.shader->index)
            return sa.shader->index < sb.shader->index;
        if (sa.lightmap != sb.lightmap)
            return sa.lightmap < sb.lightmap;
        if (sa.fogNum != sb.fogNum)
            return sa.fogNum < sb.fogNum;
        if (frustum && distance[size_t(a)] != distance[size_t(b)])
            return distance[size_t(a)] < distance[size_t(b)];
        return a < b;
    });
    for (int s : visible) {
        const msurface_t &surf = w.surfaces[size_t(s)];
        if (items.empty() || items.back().entity != -1 || items.back().shader != surf.shader ||
            items.back().lightmap != surf.lightmap || items.back().fogNum != surf.fogNum) {
            sceneItem_t item;
            item.shader = surf.shader;
            item.lightmap = surf.lightmap;
            item.fogNum = surf.fogNum;
            item.dlit = true;
            item.depth = frustum ? distance[size_t(s)] : 0.0f;
            R_TakeStorage(item);
            items.push_back(std::move(item));
        }
        sceneItem_t &item = items.back();
        const uint32_t base = uint32_t(item.verts.size());
        item.verts.insert(item.verts.end(), surf.verts.begin(), surf.verts.end());
        for (uint32_t index : surf.indexes)
            item.indexes.push_back(base + index);
    }
}

static void R_PolyItems(std::vector<sceneItem_t> &items) {
    for (const srfPoly_t &poly : tr.polys) {
        sceneItem_t item;
        R_TakeStorage(item);
        item.shader = R_GetShaderByHandle(poly.shader);
        for (int i = 0; i < poly.numVerts; i++) {
            const polyVert &pv = tr.polyVerts[size_t(poly.firstVert + i)];
            drawVert_t v{};
            VectorCopy(pv.xyz, v.xyz);
            v.st[0] = pv.st[0];
            v.st[1] = pv.st[1];
            memcpy(v.color, pv.modulate, 4);
            item.verts.push_back(v);
        }
        for (int i = 1; i + 1 < poly.numVerts; i++)
            item.indexes.insert(item.indexes.end(), { 0u, uint32_t(i), uint32_t(i + 1) });
        items.push_back(std::move(item));
    }
}

// Leaves out the items from first on that lie wholly outside the frustum, and gives the others
// their distance from the viewer. Items whose shader moves their vertices are kept.
static void R_CullItems(std::vector<sceneItem_t> &items, size_t first, const frustum_t &frustum, const vec3_t eye) {
    size_t kept = first;
    for (size_t i = first; i < items.size(); i++) {
        sceneItem_t &item = items[i];
        vec3_t mins = { 1e30f, 1e30f, 1e30f }, maxs = { -1e30f, -1e30f, -1e30f };
        for (const drawVert_t &v : item.verts)
            for (int k = 0; k < 3; k++) {
                mins[k] = std::min(mins[k], v.xyz[k]);
                maxs[k] = std::max(maxs[k], v.xyz[k]);
            }
        const shader_t *drawn = item.shader ? R_DrawnShader(item.shader) : nullptr;
        const bool moves = !drawn || !drawn->deforms.empty() || !item.shader->deforms.empty();
        if (!moves && !item.verts.empty() && R_BoxOutsideFrustum(frustum, mins, maxs)) {
            r_viewCounts.culledItems++;
            R_ReturnStorage(item);
            continue;
        }
        item.depth = item.verts.empty() ? 0.0f : R_BoxDistanceSquared(eye, mins, maxs);
        if (kept != i)
            std::swap(items[kept], item);
        kept++;
    }
    items.resize(kept);
}

// A sky surface leaves the sky drawn behind it and only takes depth, so what lies beyond the
// map's sky brushes stays hidden. On the new path it is culled by its shader's facing, as every
// other surface is: a sky brush's faces turned away from the viewer lie behind the ones turned
// towards him, which lay down the nearer depth over the same pixels.
// mark: instead of laying down depth, the surface marks the pixels where it is what is seen.
static void R_SkySurfaceDepth(const sceneItem_t &item, const shader_t &drawn, const drawContext_t &ctx,
                              bool mark = false) {
    static std::vector<vkWorldVertex_t> out;
    out.resize(item.verts.size());
    for (size_t i = 0; i < item.verts.size(); i++) {
        out[i] = vkWorldVertex_t{};
        VectorCopy(item.verts[i].xyz, out[i].xyz);
    }
    vkDrawState_t state;
    state.blend = true;
    state.srcBlend = VK_BLEND_FACTOR_ZERO;
    state.dstBlend = VK_BLEND_FACTOR_ONE;
    if (!ctx.legacyPath && !drawn.stages.empty()) {
        state.cull = drawn.stages[0].state.cull;
        if (ctx.mirror && state.cull != VK_CULL_MODE_NONE)
            state.cull ^= VK_CULL_MODE_FRONT_AND_BACK;
    }
    if (mark) {
        state.depthWrite = false;
        state.stencil = VK_STENCIL_MARK;
    }
    R_AddDrawCommand(out.data(), int(out.size()), item.indexes.data(), int(item.indexes.size()), nullptr, state, ctx);
}

// An item drawn before the sky, when the sky goes after the opaque world: it covers what it
// draws over wholly and lays down its depth there, so the sky's pixels are the ones it leaves.
// Anything that shows what lies beneath it goes after the sky, as it always did.
static bool R_DrawnBeforeSky(const sceneItem_t &item) {
    const shader_t *drawn = R_DrawnShader(item.shader);
    if (!drawn || drawn->sky || drawn->portal || drawn->sort > float(SS_OPAQUE) || drawn->stages.empty())
        return false;
    const vkDrawState_t &first = drawn->stages[0].state;
    return !first.blend && first.depthTest && first.depthWrite;
}

// The sky after the opaque world: its faces mark the pixels where they are still what is seen,
// and the sky's layers are drawn over those alone, so the rasteriser rejects every pixel the
// world covers before shading it.
static void R_DrawSkyOverItsFaces(shader_t *sky, const std::vector<sceneItem_t> &items, const drawContext_t &ctx) {
    drawContext_t skyCtx = ctx;
    skyCtx.scissor = R_SkyScissor(items, ctx);
    if (!skyCtx.scissor.width)
        return;
    for (const sceneItem_t &item : items) {
        const shader_t *drawn = R_DrawnShader(item.shader);
        if (drawn && drawn->sky && !item.verts.empty())
            R_SkySurfaceDepth(item, *drawn, ctx, true);
    }
    skyCtx.skyInside = true;
    R_DrawSky(sky, skyCtx);
}

// Light above full saturates the 8-bit frame when each draw scales itself, where a view scaled
// once drawn keeps it up to the scale until the end. The two agree on everything opaque and on
// what adds light over it; a mix by alpha (glass, fog) or a multiply (a filter, a shadow, a
// dynamic light) differs only where the light beneath is above full, by the share it keeps of
// it. A multiply drawn after an add (clouds added, then filtered) would bring the add's light
// above full back down where the pass keeps it: such a view keeps the pass over it, as does a
// sky with a near box over its clouds.
enum drawBlendKind_t { DRAW_OPAQUE, DRAW_ADDS, DRAW_MIXES, DRAW_MULTIPLIES, DRAW_OTHER };

static drawBlendKind_t R_BlendKind(const vkDrawState_t &state) {
    if (!state.blend || (state.srcBlend == VK_BLEND_FACTOR_ZERO && state.dstBlend == VK_BLEND_FACTOR_ONE))
        return DRAW_OPAQUE;   // opaque, or depth alone
    const VkBlendFactor src = state.srcBlend, dst = state.dstBlend;
    const bool srcOwn = src == VK_BLEND_FACTOR_ONE || src == VK_BLEND_FACTOR_SRC_ALPHA ||
                        src == VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    if (srcOwn && dst == VK_BLEND_FACTOR_ONE)
        return DRAW_ADDS;
    if (srcOwn && (dst == VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA || dst == VK_BLEND_FACTOR_SRC_ALPHA))
        return DRAW_MIXES;
    if (src == VK_BLEND_FACTOR_DST_COLOR || src == VK_BLEND_FACTOR_ZERO)
        return DRAW_MULTIPLIES;
    return DRAW_OTHER;
}

// The view's draws in the order they are drawn: the sky first, then each item's stages and its
// dynamic lights. A sky drawn after the opaque world draws over none of its pixels, so each
// pixel sees the same order.
static bool R_ViewScalesAsItShades(const std::vector<sceneItem_t> &items, const std::vector<size_t> &order) {
    bool added = false;
    auto draws = [&](const vkDrawState_t &state) {
        switch (R_BlendKind(state)) {
        case DRAW_ADDS: added = true; return true;
        case DRAW_MULTIPLIES: return !added;
        case DRAW_OTHER: return false;
        default: return true;
        }
    };
    for (size_t i : order) {
        const shader_t *drawn = R_DrawnShader(items[i].shader);
        if (drawn && drawn->sky) {
            if (drawn->skyNearBox[0])
                return false;
            for (const stage_t &stage : drawn->stages)
                if (!draws(stage.state))
                    return false;
            break;
        }
    }
    vkDrawState_t plainLight, addedLight;
    plainLight.blend = addedLight.blend = true;
    plainLight.srcBlend = VK_BLEND_FACTOR_DST_COLOR;
    addedLight.srcBlend = VK_BLEND_FACTOR_ONE;
    plainLight.dstBlend = addedLight.dstBlend = VK_BLEND_FACTOR_ONE;
    for (size_t i : order) {
        const shader_t *drawn = R_DrawnShader(items[i].shader);
        if (!drawn || drawn->sky)
            continue;
        for (const stage_t &stage : drawn->stages)
            if (!draws(stage.state))
                return false;
        if (items[i].dlit)
            for (const dlight_t &light : tr.dlights)
                if (!draws(light.additive ? addedLight : plainLight))
                    return false;
    }
    return true;
}

// One view of the scene into the frame's commands. A portal view takes its visibility from
// pvsOrigin, is mirrored when asked, draws only beyond clipPlane and holds no portal of its own.
static void R_RenderView(const sceneView_t &view, const float *pvsOrigin, bool mirror, const float *clipPlane,
                         bool portalView) {
    const bool noWorld = (view.renderFlags & SCENE_VIEW_NO_WORLD) != 0;
    drawContext_t ctx;
    R_ViewProjection(view, ctx.viewProj);
    if (clipPlane)
        R_ClipProjection(ctx.viewProj, view, clipPlane);
    ctx.viewport = { view.x, view.y, uint32_t(view.width), uint32_t(view.height) };
    ctx.shaderTime = float(view.time) / 1000.0f;
    ctx.mirror = mirror;
    ctx.portalView = portalView;
    VectorCopy(view.viewOrigin, ctx.viewOrigin);
    for (int i = 0; i < 3; i++)
        VectorCopy(view.viewAxis[i], ctx.viewAxis[i]);
    ctx.identityLight = noWorld ? 1.0f : R_IdentityLight();

    tr.shapeVerts = tr.shapeIndexes = tr.dlightVerts = 0;
    const bool legacy = R_LegacyDrawPath();
    frustum_t frustum;
    R_FrustumFromViewProj(ctx.viewProj, frustum);
    if (!legacy)
        ctx.frustum = &frustum;
    ctx.legacyPath = legacy;
    // A view's lists are kept for the next frame's view at the same depth (the view around a
    // portal, or the view through it).
    static std::vector<sceneItem_t> itemLists[2];
    static std::vector<size_t> orderLists[2];
    std::vector<sceneItem_t> &items = itemLists[portalView ? 1 : 0];
    items.clear();
    if (!noWorld) {
        sceneView_t pvsView = view;
        if (pvsOrigin)
            VectorCopy(pvsOrigin, pvsView.viewOrigin);
        // A view cut at a portal's plane draws nothing on the plane's near side, so what lies
        // there hides nothing: only a whole view leaves out what its own surfaces hide.
        const bool occlude = !legacy && !portalView && !clipPlane && !mirror;
        R_WorldItems(pvsView, legacy ? nullptr : &frustum, view.viewOrigin, occlude ? &ctx : nullptr, items);
    }
    for (size_t i = 0; i < tr.entities.size(); i++) {
        const size_t first = items.size();
        R_EntityItems(int(i), ctx, items);
        if (!legacy)
            R_CullItems(items, first, frustum, view.viewOrigin);
    }
    R_PolyItems(items);

    // The view through a portal goes first; this view is then drawn over it.
    portalView_t portal;
    const bool throughPortal = !portalView && R_PortalViewFor(view, items, portal);
    if (throughPortal)
        R_RenderView(portal.view, portal.pvsOrigin, portal.mirror != mirror, portal.clipPlane, true);

    std::vector<size_t> &order = orderLists[portalView ? 1 : 0];
    order.resize(items.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    // Ties keep the order the items were made in; a plain sort with that as the last key needs
    // no buffer of its own, as a stable one would every frame.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const shader_t *sa = R_DrawnShader(items[a].shader), *sb = R_DrawnShader(items[b].shader);
        if (sa->sort != sb->sort)
            return sa->sort < sb->sort;
        // Opaque items nearest first; what is blended keeps its order by shader.
        if (!legacy && sa->sort <= float(SS_OPAQUE) && items[a].depth != items[b].depth)
            return items[a].depth < items[b].depth;
        if (sa->index != sb->index)
            return sa->index < sb->index;
        if (items[a].entity != items[b].entity)
            return items[a].entity < items[b].entity;
        return a < b;
    });

    // The display's over-bright share: without it every map is drawn at half its light. Where the
    // view's draws allow it (R_ViewScalesAsItShades), each draw scales itself as it shades and no
    // pass over the view is needed; otherwise (and on the legacy path) the view is scaled once
    // drawn. The view through a portal is brought up by the pass of the view around it.
    const bool scaleOnce =
        !noWorld && (legacy || portalView || throughPortal || !R_ViewScalesAsItShades(items, order));
    if (!noWorld && !scaleOnce)
        ctx.colorScale = float(1 << R_OverBrightBits());

    tr.cmds->pendingClearDepth = true;
    // One sky serves the view, the first one seen. It is drawn only where a sky surface can let
    // it show: nothing else of the view sees it. In a whole view whose depth buffer has a
    // stencil it goes after the opaque world, over the pixels its faces are still seen at;
    // otherwise first, behind everything. Over a view through a portal it stays whole, so that
    // picture is covered as it always was.
    shader_t *sky = nullptr;
    for (size_t i : order) {
        shader_t *shader = R_DrawnShader(items[i].shader);
        if (shader && shader->sky) {
            sky = shader;
            break;
        }
    }
    bool skyToDraw = sky && !legacy && !portalView && !throughPortal && !mirror && !clipPlane && tr.stencil;
    if (sky && !skyToDraw) {
        const bool whole = legacy || throughPortal;
        drawContext_t skyCtx = ctx;
        if (!whole)
            skyCtx.scissor = R_SkyScissor(items, ctx);
        if (whole || skyCtx.scissor.width)
            R_DrawSky(sky, skyCtx);
    }
    for (size_t i : order) {
        const sceneItem_t &item = items[i];
        const shader_t *itemShader = R_DrawnShader(item.shader);
        if (skyToDraw && !(itemShader && itemShader->sky) && !R_DrawnBeforeSky(item)) {
            R_DrawSkyOverItsFaces(sky, items, ctx);
            skyToDraw = false;
        }
        drawContext_t itemCtx = ctx;
        if (item.entity >= 0) {
            itemCtx.entity = &tr.entities[size_t(item.entity)];
            R_SetupEntityLighting(itemCtx.entity->e, noWorld, itemCtx);
        }
        const shader_t *drawn = R_DrawnShader(item.shader);
        if (portalView && drawn && drawn->portal)
            continue;   // the portal's own surface lies on the plane the view is cut at
        if (drawn && drawn->sky) {
            R_SkySurfaceDepth(item, *drawn, itemCtx);
            continue;
        }
        // Deformed once for all the passes over it, so the lights and the fog lie on what is drawn.
        static std::vector<drawVert_t> deformedVerts;
        static std::vector<uint32_t> deformedIndexes;
        drawGeometry_t g{ item.verts.data(), int(item.verts.size()), item.indexes.data(), int(item.indexes.size()) };
        if (drawn) {
            g = R_DeformedGeometry(*drawn, itemCtx, g, deformedVerts, deformedIndexes);
            itemCtx.deformed = true;
        }
        R_DrawStages(item.shader, item.lightmap, g.verts, g.numVerts, g.indexes, g.numIndexes, itemCtx);
        R_DrawDlights(item, g, itemCtx);
        int fogNum = item.fogNum;
        if (item.entity >= 0 && fogNum < 0 && !(itemCtx.entity->e.renderFlags & RF_NO_FOG))
            fogNum = R_FogAtPoint(itemCtx.entity->e.origin);
        R_DrawFog(drawn, fogNum, g.verts, g.numVerts, g.indexes, g.numIndexes, itemCtx);
    }
    if (skyToDraw)
        R_DrawSkyOverItsFaces(sky, items, ctx);
    // A portal view is drawn before the view around it, whose pass brings up its pixels too.
    if (scaleOnce && !portalView)
        R_DrawOverBright(ctx);
    if (!noWorld && !portalView) {
        // Over the finished picture, not brought up with it, however the view's light was scaled.
        drawContext_t flareCtx = ctx;
        flareCtx.colorScale = 1;
        R_DrawFlares(view, flareCtx);
    }
    tr.cmds->pendingClearDepth = false;
    for (sceneItem_t &item : items)
        R_ReturnStorage(item);
    items.clear();
}

void R_RenderScene(const sceneView_t *view) {
    if (!tr.registered || !view)
        return;
    const bool noWorld = (view->renderFlags & SCENE_VIEW_NO_WORLD) != 0;
    if (!tr.world && !noWorld)
        R_Error(ERR_DROP, "R_RenderScene: NULL worldmodel");
    // A view the projection cannot be built for draws nothing.
    if (view->width <= 0 || view->height <= 0 || !(view->fovX > 0 && view->fovX < 180) ||
        !(view->fovY > 0 && view->fovY < 180)) {
        RE_ResetScene();
        return;
    }
    r_viewCounts = viewCounts_t{};
    R_RenderView(*view, nullptr, false, nullptr, false);
    if (tr.cmds)
        tr.cmds->occludedSurfaces += uint32_t(r_viewCounts.occludedSurfaces);
    RE_ResetScene();
}
