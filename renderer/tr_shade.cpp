// Shader stages over tessellated vertices: texture coordinates (base or lightmap, then the
// tcMods), colours (rgbGen, alphaGen) and the stage's picture, as one draw command each.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>

static float R_WaveTable(genFunc_t func, float x) {
    x -= std::floor(x);
    switch (func) {
    case GF_SIN: return std::sin(x * 2.0f * float(M_PI));
    case GF_SQUARE: return x < 0.5f ? 1.0f : -1.0f;
    case GF_TRIANGLE: return x < 0.25f ? 4 * x : x < 0.75f ? 2 - 4 * x : 4 * x - 4;
    case GF_SAWTOOTH: return x;
    case GF_INVERSE_SAWTOOTH: return 1 - x;
    case GF_NOISE: return std::sin(x * 37.0f) * std::cos(x * 91.0f);
    case GF_NONE: break;
    }
    return 0;
}

static float R_Wave(const waveForm_t &w, float time) {
    return w.base + R_WaveTable(w.func, w.phase + time * w.frequency) * w.amplitude;
}

static byte R_ClampByte(float v) { return byte(std::clamp(v, 0.0f, 255.0f)); }

static void R_StageColors(const stage_t &stage, const drawVert_t *verts, int n, const drawContext_t &ctx,
                          std::vector<vkWorldVertex_t> &out) {
    const shaderStage_t &d = stage.def;
    const renderRefEntity *ent = ctx.entity ? &ctx.entity->e : nullptr;
    byte rgb[3] = {255, 255, 255};
    bool perVertex = false;
    // Over-bright: "identity lighting", vertex light and waves stop at the view's full light.
    const float light = ctx.identityLight;
    switch (d.rgbGen) {
    case CGEN_IDENTITY: break;
    case CGEN_IDENTITY_LIGHTING: rgb[0] = rgb[1] = rgb[2] = R_ClampByte(255 * light); break;
    case CGEN_VERTEX:
    case CGEN_EXACT_VERTEX:
    case CGEN_ONE_MINUS_VERTEX: perVertex = true; break;
    case CGEN_WAVE:
        rgb[0] = rgb[1] = rgb[2] =
            R_ClampByte(std::clamp(R_Wave(d.rgbWave, ctx.shaderTime), 0.0f, 1.0f) * 255 * (d.rgbWave.func == GF_NOISE ? 1 : light));
        break;
    case CGEN_CONST:
        for (int i = 0; i < 3; i++)
            rgb[i] = R_ClampByte(d.constColor[i] * 255);
        break;
    case CGEN_ENTITY:
        if (ent)
            for (int i = 0; i < 3; i++)
                rgb[i] = ent->shaderRGBA[i];
        break;
    case CGEN_ONE_MINUS_ENTITY:
        for (int i = 0; i < 3; i++)
            rgb[i] = byte(255 - (ent ? ent->shaderRGBA[i] : 255));
        break;
    case CGEN_LIGHTING_DIFFUSE: perVertex = true; break;
    case CGEN_LIGHTING_SPECULAR:
    case CGEN_PORTAL: break;   // alpha only
    }
    for (int i = 0; i < n; i++) {
        byte *c = out[size_t(i)].rgba;
        if (d.rgbGen == CGEN_LIGHTING_DIFFUSE) {
            if (!ent) {   // world surfaces carry no model lighting
                c[0] = c[1] = c[2] = 255;
            } else {
                const float lambert = std::max(0.0f, DotProduct(verts[i].normal, ctx.lightDir));
                for (int k = 0; k < 3; k++)
                    c[k] = R_ClampByte(ctx.ambientLight[k] + ctx.directedLight[k] * lambert);
            }
        } else if (perVertex) {
            const bool invert = d.rgbGen == CGEN_ONE_MINUS_VERTEX;
            const float scale = d.rgbGen == CGEN_VERTEX ? light : 1.0f;
            for (int k = 0; k < 3; k++)
                c[k] = invert ? byte(255 - verts[i].color[k]) : R_ClampByte(verts[i].color[k] * scale);
        } else {
            for (int k = 0; k < 3; k++)
                c[k] = rgb[k];
        }
        switch (d.alphaGen) {
        case CGEN_VERTEX:
        case CGEN_EXACT_VERTEX: c[3] = verts[i].color[3]; break;
        case CGEN_WAVE: c[3] = R_ClampByte(std::clamp(R_Wave(d.alphaWave, ctx.shaderTime), 0.0f, 1.0f) * 255); break;
        case CGEN_CONST: c[3] = R_ClampByte(d.constAlpha * 255); break;
        case CGEN_ENTITY: c[3] = ent ? ent->shaderRGBA[3] : 255; break;
        case CGEN_ONE_MINUS_VERTEX: c[3] = byte(255 - verts[i].color[3]); break;
        case CGEN_ONE_MINUS_ENTITY: c[3] = byte(255 - (ent ? ent->shaderRGBA[3] : 255)); break;
        default: c[3] = 255; break;
        }
    }
}

static void R_StageTexCoords(const stage_t &stage, const drawVert_t *verts, int n, float time,
                             std::vector<vkWorldVertex_t> &out) {
    const bool useLightmap = stage.lightmap || stage.def.tcGen == TCGEN_LIGHTMAP;
    for (int i = 0; i < n; i++) {
        float *st = out[size_t(i)].st;
        st[0] = useLightmap ? verts[i].lightmap[0] : verts[i].st[0];
        st[1] = useLightmap ? verts[i].lightmap[1] : verts[i].st[1];
    }
    for (const texMod_t &mod : stage.def.texMods) {
        switch (mod.type) {
        case TMOD_SCROLL: {
            // Only the fraction matters, and it keeps the coordinates small after hours of play.
            float ds = mod.values[0] * time, dt = mod.values[1] * time;
            ds -= std::floor(ds);
            dt -= std::floor(dt);
            for (int i = 0; i < n; i++) {
                out[size_t(i)].st[0] += ds;
                out[size_t(i)].st[1] += dt;
            }
            break;
        }
        case TMOD_ROTATE: {
            const float radians = -mod.values[0] * time * float(M_PI) / 180.0f;
            const float c = std::cos(radians), s = std::sin(radians);
            for (int i = 0; i < n; i++) {
                float *st = out[size_t(i)].st;
                const float u = st[0] - 0.5f, v = st[1] - 0.5f;
                st[0] = u * c - v * s + 0.5f;
                st[1] = u * s + v * c + 0.5f;
            }
            break;
        }
        case TMOD_SCALE:
            for (int i = 0; i < n; i++) {
                out[size_t(i)].st[0] *= mod.values[0];
                out[size_t(i)].st[1] *= mod.values[1];
            }
            break;
        default:
            break;   // turb, stretch, transform and entityTranslate are read but not drawn yet
        }
    }
}

static vkImage_t *R_StageImage(const stage_t &stage, int lightmap, float time) {
    if (stage.lightmap) {
        if (tr.world && lightmap >= 0 && lightmap < int(tr.world->lightmaps.size()) && tr.world->lightmaps[size_t(lightmap)])
            return tr.world->lightmaps[size_t(lightmap)]->vk;
        return tr.whiteImage ? tr.whiteImage->vk : nullptr;
    }
    if (stage.images.empty())
        return nullptr;
    size_t frame = 0;
    if (stage.images.size() > 1 && stage.def.animFrequency > 0) {
        const double f = std::floor(double(time) * stage.def.animFrequency);
        frame = std::isfinite(f) && f >= 0 ? size_t(std::fmod(f, double(stage.images.size()))) : 0;
    }
    image_t *image = stage.images[frame];
    return image ? image->vk : nullptr;
}

void R_DrawStages(shader_t *shader, int lightmap, const drawVert_t *verts, int numVerts, const uint32_t *indexes,
                  int numIndexes, const drawContext_t &ctx) {
    shader = R_DrawnShader(shader);
    if (!shader || (shader->sky && !ctx.skyPass) || numVerts <= 0 || numIndexes <= 0)
        return;
    // Sprites are turned on a copy; the caller's vertices serve every view as they are.
    static std::vector<drawVert_t> deformed;
    static std::vector<uint32_t> deformedIndexes;
    if (!ctx.is2D && R_ShaderDeformsOnCpu(*shader)) {   // a picture on the screen has no view to face
        deformed.assign(verts, verts + numVerts);
        deformedIndexes.assign(indexes, indexes + numIndexes);
        if (R_DeformVertexes(*shader, ctx, deformed, deformedIndexes)) {
            verts = deformed.data();
            indexes = deformedIndexes.data();
            numIndexes = int(deformedIndexes.size());
        }
    }
    drawContext_t local = ctx;
    if (ctx.entity)
        local.shaderTime -= ctx.entity->e.shaderTime;
    if (shader->remapTimeOffset != 0)
        local.shaderTime -= shader->remapTimeOffset;
    static std::vector<vkWorldVertex_t> out;
    out.resize(size_t(numVerts));
    for (int i = 0; i < numVerts; i++) {
        VectorCopy(verts[i].xyz, out[size_t(i)].xyz);
        out[size_t(i)].lightmap[0] = out[size_t(i)].lightmap[1] = 0;
    }
    for (const stage_t &stage : shader->stages) {
        if (stage.def.imageKind == STAGE_IMAGE_VIDEO)
            continue;
        R_StageTexCoords(stage, verts, numVerts, local.shaderTime, out);
        R_StageColors(stage, verts, numVerts, local, out);
        vkDrawState_t state = stage.state;
        if (ctx.is2D) {   // pictures lie on the screen, over whatever the views drew
            state.depthTest = state.depthWrite = false;
            state.cull = VK_CULL_MODE_NONE;
        }
        if (ctx.skyPass) {   // the dome lies behind everything and hides nothing
            state.depthTest = state.depthWrite = false;
            state.cull = VK_CULL_MODE_NONE;
        }
        if (ctx.mirror && state.cull != VK_CULL_MODE_NONE)
            state.cull ^= VK_CULL_MODE_FRONT_AND_BACK;
        R_AddDrawCommand(out.data(), numVerts, indexes, numIndexes, R_StageImage(stage, lightmap, local.shaderTime),
                         state, local);
    }
}
