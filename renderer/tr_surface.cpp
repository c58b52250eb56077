// Scene entities made into surfaces: models (MD3 meshes and the world's inline models), the
// view-facing sprite, the oriented quad and the stock beam here; the rail kinds, the lightning
// and the generated shapes in tr_shapes.cpp. Portal markers draw nothing.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Maps a model-space point into the world: each coordinate runs along one of the entity's axes,
// then the origin is added. With origin (10, 0, 0) and axis[0] = (0, 1, 0), the point (2, 0, 0)
// lands at (10, 2, 0). The axes are used at their own length, so longer ones enlarge the model.
static void R_ToWorld(const renderRefEntity &e, const vec3_t in, vec3_t out) {
    for (int i = 0; i < 3; i++)
        out[i] = e.origin[i] + e.axis[0][i] * in[0] + e.axis[1][i] * in[1] + e.axis[2][i] * in[2];
}

// As R_ToWorld but without the origin, since a direction has no position.
static void R_NormalToWorld(const renderRefEntity &e, const vec3_t in, vec3_t out) {
    for (int i = 0; i < 3; i++)
        out[i] = e.axis[0][i] * in[0] + e.axis[1][i] * in[1] + e.axis[2][i] * in[2];
    // Axes that are not of unit length would otherwise leave their scale in the normal.
    R_Normalize(out);
}

// A quad around the origin: +left+up, -left+up, -left-up, +left-up.
static void R_QuadStamp(const vec3_t origin, const vec3_t left, const vec3_t up, const byte rgba[4],
                        sceneItem_t &item) {
    // Each row holds the signs for left and up, then s and t: the +left edge gets s = 0 and the
    // +up edge t = 0.
    static const float corners[4][4] = { { 1, 1, 0, 0 }, { -1, 1, 1, 0 }, { -1, -1, 1, 1 }, { 1, -1, 0, 1 } };
    for (const auto &c : corners) {
        drawVert_t v{};
        for (int k = 0; k < 3; k++)
            v.xyz[k] = origin[k] + left[k] * c[0] + up[k] * c[1];
        v.st[0] = c[2];
        v.st[1] = c[3];
        memcpy(v.color, rgba, 4);
        item.verts.push_back(v);
    }
    // Both triangles share the diagonal from 1 to 3 and wind the same way. The indexes count from
    // 0, so the item must have no vertices before the call.
    item.indexes = { 0, 1, 3, 3, 1, 2 };
}

// The radius is half the quad's side, and the rotation is in degrees within the quad's own plane.
// Only the source of the two base directions differs between the kinds: the entity's axes if
// oriented, the view's otherwise.
static void R_SpriteItem(const trRefEntity_t &ent, const drawContext_t &ctx, bool oriented, sceneItem_t &item) {
    const renderRefEntity &e = ent.e;
    const float rotation = e.shapeParams[0], radius = e.shapeParams[1];
    vec3_t baseLeft, baseUp, left, up;
    VectorCopy(oriented ? e.axis[1] : ctx.viewAxis[1], baseLeft);
    VectorCopy(oriented ? e.axis[2] : ctx.viewAxis[2], baseUp);
    if (rotation == 0) {
        VectorScale(baseLeft, radius, left);
        VectorScale(baseUp, radius, up);
    } else {
        // Turns both directions together, so they stay at right angles and keep their length. At
        // 90 degrees c is 0 and s is 1: left becomes -radius * baseUp and up becomes radius *
        // baseLeft.
        const float angle = float(M_PI) * rotation / 180.0f, s = std::sin(angle), c = std::cos(angle);
        for (int k = 0; k < 3; k++) {
            left[k] = c * radius * baseLeft[k] - s * radius * baseUp[k];
            up[k] = c * radius * baseUp[k] + s * radius * baseLeft[k];
        }
    }
    // Negating one of the two directions reverses the quad's winding as well as swapping its
    // picture side to side.
    if (ctx.mirror)
        VectorScale(left, -1, left);
    R_QuadStamp(e.origin, left, up, e.shaderRGBA, item);
}

// Any unit vector at right angles to the given one.
static void R_Perpendicular(const vec3_t v, vec3_t out) {
    // The axis on which the vector has its smallest part is never parallel to it, so the cross
    // product below cannot vanish. For (0, 0, 1) the strict comparison keeps x, and the result
    // lies along y.
    int least = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(v[i]) < std::fabs(v[least]))
            least = i;
    vec3_t axis = { 0, 0, 0 };
    axis[least] = 1;
    R_Cross(v, axis, out);
    R_Normalize(out);
}

// The stock beam: a six-sided tube of radius 4 from origin to oldOrigin.
static void R_BeamItem(const renderRefEntity &e, sceneItem_t &item) {
    constexpr int SEGS = 6;
    vec3_t dir;
    VectorSubtract(e.oldOrigin, e.origin, dir);
    // Equal ends give no direction to build around. The item stays empty, and R_EntityItems then
    // returns its storage instead of adding it.
    if (R_Normalize(dir) == 0)
        return;
    vec3_t perp, side;
    R_Perpendicular(dir, perp);
    R_Cross(dir, perp, side);
    // Seven columns for six sides: the last repeats the first, and the remainder makes its angle
    // exactly 0, so the tube closes without a gap.
    for (int i = 0; i <= SEGS; i++) {
        const float angle = 2.0f * float(M_PI) * float(i % SEGS) / SEGS;
        vec3_t ring;
        for (int k = 0; k < 3; k++)
            ring[k] = 4.0f * (std::cos(angle) * perp[k] + std::sin(angle) * side[k]);
        // The end at origin goes in first, so even vertices lie there and odd ones at oldOrigin;
        // the indexes below depend on that.
        for (const float *end : { static_cast<const float *>(e.origin), static_cast<const float *>(e.oldOrigin) }) {
            drawVert_t v{};
            VectorAdd(end, ring, v.xyz);
            v.color[0] = v.color[1] = v.color[2] = v.color[3] = 255;
            item.verts.push_back(v);
        }
    }
    for (uint32_t i = 0; i < uint32_t(SEGS); i++) {
        // a and b are one column, c and d the next. The last side, i = 5, uses 10 to 13, where 12
        // and 13 are the repeated column.
        const uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
        item.indexes.insert(item.indexes.end(), { a, b, c, c, b, d });
    }
}

// Picks the shader by precedence: the entity's custom shader, then its skin, then the mesh's own
// list.
static shader_t *R_MeshShader(const trRefEntity_t &ent, const md3Model_t &md3,
                              const std::vector<std::vector<shader_t *>> &meshShaders, size_t surface) {
    const renderRefEntity &e = ent.e;
    if (e.customShader)
        return R_GetShaderByHandle(e.customShader);
    if (e.customSkin > 0) {
        if (skin_t *skin = R_GetSkinByHandle(e.customSkin)) {
            const std::string &name = md3.surfaces[surface].name;
            for (const auto &[surfaceName, shader] : skin->surfaces)
                if (!Q_stricmp(surfaceName.c_str(), name.c_str()))
                    return shader;
        }
        // A skin that is not found, or has no entry for this surface, does not fall back to the
        // mesh's own shaders.
        return R_GetShaderByHandle(0);
    }
    const std::vector<shader_t *> &shaders = meshShaders[surface];
    if (shaders.empty())
        return R_GetShaderByHandle(0);
    // Numbers past the end wrap round: skin 5 of 3 shaders gives 2. Negative ones take the first.
    // The check for an empty list above keeps the remainder from dividing by zero.
    const size_t skinNum = e.skinNum >= 0 ? size_t(e.skinNum) % shaders.size() : 0;
    return shaders[skinNum];
}

static void R_MeshItems(int entityNum, const model_t &model, std::vector<sceneItem_t> &items) {
    const trRefEntity_t &ent = tr.entities[size_t(entityNum)];
    const renderRefEntity &e = ent.e;
    // r_lodBias: so many levels coarser than the full detail, as far as the model has them.
    const int lod = std::clamp(R_CvarInt("r_lodBias"), 0, int(model.coarser.size()));
    // Level 0 is the model itself and level n is coarser[n - 1]; with two coarser levels, a bias
    // of 5 is clamped to 2 and takes coarser[1]. The shaders must come from the same level, as
    // they are looked up by its surface numbers.
    const md3Model_t &md3 = lod ? *model.coarser[size_t(lod - 1)].md3 : *model.md3;
    const auto &meshShaders = lod ? model.coarser[size_t(lod - 1)].shaders : model.md3Shaders;
    const int frame = MD3_ClampFrame(md3, e.frame), oldFrame = MD3_ClampFrame(md3, e.oldFrame);
    // Scratch space kept between calls and overwritten by each surface, so the function must not
    // run on two threads at once.
    static std::vector<float> xyz, normal;
    for (size_t s = 0; s < md3.surfaces.size(); s++) {
        const md3Surface_t &surf = md3.surfaces[s];
        xyz.resize(size_t(surf.numVerts) * 3);
        normal.resize(size_t(surf.numVerts) * 3);
        MD3_LerpSurface(md3, surf, frame, oldFrame, e.backLerp, xyz.data(), normal.data());
        sceneItem_t item;
        R_TakeStorage(item);
        item.shader = R_MeshShader(ent, md3, meshShaders, s);
        item.entity = entityNum;
        for (int v = 0; v < surf.numVerts; v++) {
            drawVert_t d{};
            R_ToWorld(e, &xyz[size_t(v) * 3], d.xyz);
            R_NormalToWorld(e, &normal[size_t(v) * 3], d.normal);
            d.st[0] = surf.st[size_t(v) * 2];
            d.st[1] = surf.st[size_t(v) * 2 + 1];
            d.color[0] = d.color[1] = d.color[2] = d.color[3] = 255;
            item.verts.push_back(d);
        }
        item.indexes.assign(surf.indexes.begin(), surf.indexes.end());
        items.push_back(std::move(item));
    }
}

// Unlike a mesh, an inline model keeps its surfaces' own shaders, lightmaps and fog, and the
// entity's custom shader and skin are not consulted. Its surfaces are one consecutive run in the
// world's list.
static void R_BrushItems(int entityNum, const model_t &model, std::vector<sceneItem_t> &items) {
    if (!tr.world || model.bmodel < 0 || model.bmodel >= int(tr.world->bmodels.size()))
        return;
    const renderRefEntity &e = tr.entities[size_t(entityNum)].e;
    const bmodel_t &b = tr.world->bmodels[size_t(model.bmodel)];
    for (int s = 0; s < b.numSurfaces; s++) {
        const msurface_t &surf = tr.world->surfaces[size_t(b.firstSurface + s)];
        if (!surf.shader)
            continue;
        sceneItem_t item;
        R_TakeStorage(item);
        item.shader = surf.shader;
        item.lightmap = surf.lightmap;
        item.fogNum = surf.fogNum;
        item.entity = entityNum;
        item.dlit = true;
        for (const drawVert_t &v : surf.verts) {
            // Copying the whole vertex carries over everything but position and normal, and leaves
            // the world's own surface unmoved for the next frame.
            drawVert_t d = v;
            R_ToWorld(e, v.xyz, d.xyz);
            R_NormalToWorld(e, v.normal, d.normal);
            item.verts.push_back(d);
        }
        item.indexes.assign(surf.indexes.begin(), surf.indexes.end());
        items.push_back(std::move(item));
    }
}

void R_EntityItems(int entityNum, const drawContext_t &ctx, std::vector<sceneItem_t> &items) {
    const trRefEntity_t &ent = tr.entities[size_t(entityNum)];
    const renderRefEntity &e = ent.e;
    const bool portalView = ctx.portalView;
    // First-person entities are left out of portal views and third-person ones appear only there,
    // so a player's own body can show in a mirror but not around the eye.
    if ((e.renderFlags & RF_FIRST_PERSON) && portalView)
        return;
    if ((e.renderFlags & RF_THIRD_PERSON) && !portalView)
        return;
    sceneItem_t item;
    item.entity = entityNum;
    item.shader = R_GetShaderByHandle(e.customShader);
    // Models take storage for each surface in their own functions and portals build nothing, so
    // neither needs it here.
    if (e.reType != RSHAPE_MODEL && e.reType != RSHAPE_PORTAL)
        R_TakeStorage(item);
    switch (e.reType) {
    case RSHAPE_MODEL: {
        const model_t *model = R_GetModelByHandle(e.model);
        if (model && model->type == MOD_MESH)
            R_MeshItems(entityNum, *model, items);
        else if (model && model->type == MOD_BRUSH)
            R_BrushItems(entityNum, *model, items);
        return;
    }
    case RSHAPE_SPRITE:
    case RSHAPE_SPRITE_ALT: R_SpriteItem(ent, ctx, false, item); break;
    case RSHAPE_ORIENTED_QUAD: R_SpriteItem(ent, ctx, true, item); break;
    case RSHAPE_BEAM:
        item.shader = tr.beamShader;
        R_BeamItem(e, item);
        break;
    case RSHAPE_RAIL_CORE:
    case RSHAPE_RAIL_RINGS:
    case RSHAPE_LIGHTNING:
    case RSHAPE_LINE:
    case RSHAPE_ORIENTED_LINE:
    case RSHAPE_TAPERED_LINE:
    case RSHAPE_BEZIER:
    case RSHAPE_CYLINDER:
    case RSHAPE_ELECTRICITY: {
        const shader_t *drawn = R_DrawnShader(item.shader);
        const bool twoSided = drawn && drawn->cull == CULL_NONE;
        int numVerts = 0, numIndexes = 0;
        // The size is asked for before anything is built, so the budget check comes ahead of the
        // work. A shape that exactly reaches a limit is still kept.
        const bool sized = R_ShapeSize(e, ctx, twoSided, &numVerts, &numIndexes);
        if (!sized || tr.shapeVerts + numVerts > SHAPE_MAX_VERTS || tr.shapeIndexes + numIndexes > SHAPE_MAX_INDEXES) {
            // Past the scene's budget the shape is dropped, never built into a list beyond it.
            if (!tr.shapeBudgetWarned)
                R_Printf(PRINT_WARNING, "WARNING: scene shapes beyond %i vertices or %i indexes are dropped\n",
                         int(SHAPE_MAX_VERTS), int(SHAPE_MAX_INDEXES));
            tr.shapeBudgetWarned = true;
            R_ReturnStorage(item);
            return;
        }
        if (!R_ShapeItem(e, ctx, twoSided, item)) {
            R_ReturnStorage(item);
            return;
        }
        // The running totals grow by what was really built, so a dropped or failed shape uses up
        // none of the budget.
        tr.shapeVerts += int(item.verts.size());
        tr.shapeIndexes += int(item.indexes.size());
        break;
    }
    case RSHAPE_PORTAL:
    default:
        return;
    }
    // A kind that made no vertices, such as a beam of no length, or that has no shader adds
    // nothing to the list.
    if (item.shader && !item.verts.empty())
        items.push_back(std::move(item));
    else
        R_ReturnStorage(item);
}
