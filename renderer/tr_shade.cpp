// Shader stages over tessellated vertices: texture coordinates (tcGen, then the tcMods in
// order), colours (rgbGen, alphaGen) and the stage's picture, file, animation frame, lightmap
// or movie, as one draw command each.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>

// A smooth noise of four coordinates in -1..1: values drawn at the whole-number lattice and
// blended linearly between them, the same for the same inputs on every run.
static float R_LatticeValue(int64_t x, int64_t y, int64_t z, int64_t t) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u ^ uint32_t(t) * 2654435761u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xffff) / 32767.5f - 1.0f;
}

float R_Noise(float x, float y, float z, float t) {
    const float in[4] = { x, y, z, t };
    int64_t cell[4];
    float frac[4];
    for (int i = 0; i < 4; i++) {
        // Far coordinates are folded back: only the pattern matters, and the lattice stays in range.
        const float v = std::isfinite(in[i]) ? std::fmod(in[i], 65536.0f) : 0.0f;
        const float f = std::floor(v);
        cell[i] = int64_t(f);
        frac[i] = v - f;
    }
    float sum = 0;
    for (int corner = 0; corner < 16; corner++) {
        float weight = 1;
        int64_t at[4];
        for (int i = 0; i < 4; i++) {
            const bool up = (corner >> i) & 1;
            at[i] = cell[i] + up;
            weight *= up ? frac[i] : 1 - frac[i];
        }
        sum += weight * R_LatticeValue(at[0], at[1], at[2], at[3]);
    }
    return sum;
}

// One period of a wave form, x in periods.
static float R_WaveTable(genFunc_t func, float x) {
    // A product of script numbers can overflow; a wave of it has no value.
    if (!std::isfinite(x))
        return 0;
    x -= std::floor(x);
    switch (func) {
    case GF_SIN: return std::sin(x * 2.0f * float(M_PI));
    case GF_SQUARE: return x < 0.5f ? 1.0f : -1.0f;
    case GF_TRIANGLE: return x < 0.25f ? 4 * x : x < 0.75f ? 2 - 4 * x : 4 * x - 4;
    case GF_SAWTOOTH: return x;
    case GF_INVERSE_SAWTOOTH: return 1 - x;
    case GF_NOISE: return R_Noise(0, 0, 0, x);
    case GF_NONE: break;
    }
    return 0;
}

// The wave at a time: base + amplitude x the form at phase + time x frequency. Noise has no
// period; it runs on with the time.
float R_Wave(const waveForm_t &w, float time) {
    if (w.func == GF_NOISE)
        return w.base + R_Noise(0, 0, 0, (time + w.phase) * w.frequency) * w.amplitude;
    return w.base + R_WaveTable(w.func, w.phase + time * w.frequency) * w.amplitude;
}

static byte R_ClampByte(float v) {
    if (!(v > 0))   // NaN too
        return 0;
    return byte(std::min(v, 255.0f));
}

// The fixed place the world's highlights come from: the world has no model light to follow.
static const vec3_t worldSpecularOrigin = { -960, 1980, 96 };

// alphaGen lightingSpecular: the light's reflection off the surface as the viewer sees it,
// sharpened to a small highlight (fourth power).
static byte R_SpecularAlpha(const drawVert_t &v, const drawContext_t &ctx) {
    vec3_t toLight, toViewer, reflected;
    if (ctx.entity && DotProduct(ctx.lightDir, ctx.lightDir) > 0)
        VectorCopy(ctx.lightDir, toLight);
    else
        VectorSubtract(worldSpecularOrigin, v.xyz, toLight);
    R_Normalize(toLight);
    const float d = DotProduct(v.normal, toLight);
    for (int k = 0; k < 3; k++)
        reflected[k] = v.normal[k] * 2 * d - toLight[k];
    VectorSubtract(ctx.viewOrigin, v.xyz, toViewer);
    if (R_Normalize(toViewer) == 0)
        return 0;
    float l = DotProduct(reflected, toViewer);
    if (l <= 0)
        return 0;
    l = l * l;
    return R_ClampByte(l * l * 255);
}

// alphaGen portal: clear at the viewer, opaque from the range on.
static byte R_PortalAlpha(const drawVert_t &v, const drawContext_t &ctx, float range) {
    vec3_t d;
    VectorSubtract(v.xyz, ctx.viewOrigin, d);
    const float f = range > 0 ? R_Length(d) / range : 1.0f;
    return R_ClampByte(std::clamp(f, 0.0f, 1.0f) * 255);
}

void R_StageColors(const stage_t &stage, const drawVert_t *verts, int n, const drawContext_t &ctx,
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
    const byte waveAlpha =
        d.alphaGen == CGEN_WAVE ? R_ClampByte(std::clamp(R_Wave(d.alphaWave, ctx.shaderTime), 0.0f, 1.0f) * 255) : 255;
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
        case CGEN_WAVE: c[3] = waveAlpha; break;
        case CGEN_CONST: c[3] = R_ClampByte(d.constAlpha * 255); break;
        case CGEN_ENTITY: c[3] = ent ? ent->shaderRGBA[3] : 255; break;
        case CGEN_ONE_MINUS_VERTEX: c[3] = byte(255 - verts[i].color[3]); break;
        case CGEN_ONE_MINUS_ENTITY: c[3] = byte(255 - (ent ? ent->shaderRGBA[3] : 255)); break;
        case CGEN_LIGHTING_SPECULAR: c[3] = R_SpecularAlpha(verts[i], ctx); break;
        case CGEN_PORTAL: c[3] = R_PortalAlpha(verts[i], ctx, d.portalRange); break;
        default: c[3] = 255; break;
        }
    }
}

// Only the fraction of a scroll matters, and it keeps the coordinates small after hours of play.
static void R_Scroll(float ds, float dt, int n, std::vector<vkWorldVertex_t> &out) {
    ds = std::isfinite(ds) ? ds - std::floor(ds) : 0.0f;
    dt = std::isfinite(dt) ? dt - std::floor(dt) : 0.0f;
    for (int i = 0; i < n; i++) {
        out[size_t(i)].st[0] += ds;
        out[size_t(i)].st[1] += dt;
    }
}

// s' = s m00 + t m10 + t0, t' = s m01 + t m11 + t1.
static void R_TransformSt(const float m[6], int n, std::vector<vkWorldVertex_t> &out) {
    for (int i = 0; i < n; i++) {
        float *st = out[size_t(i)].st;
        const float s = st[0], t = st[1];
        st[0] = s * m[0] + t * m[2] + m[4];
        st[1] = s * m[1] + t * m[3] + m[5];
    }
}

void R_StageTexCoords(const stage_t &stage, const drawVert_t *verts, int n, const drawContext_t &ctx,
                      std::vector<vkWorldVertex_t> &out) {
    const shaderStage_t &def = stage.def;
    const float time = ctx.shaderTime;
    const bool useLightmap = stage.lightmap || def.tcGen == TCGEN_LIGHTMAP;
    for (int i = 0; i < n; i++) {
        float *st = out[size_t(i)].st;
        const drawVert_t &v = verts[i];
        if (useLightmap) {
            st[0] = v.lightmap[0];
            st[1] = v.lightmap[1];
        } else if (def.tcGen == TCGEN_ENVIRONMENT) {
            // The view's reflection off the surface picks the spot of the picture, so it
            // slides over the surface as the viewer moves.
            vec3_t viewer, reflected;
            VectorSubtract(ctx.viewOrigin, v.xyz, viewer);
            R_Normalize(viewer);
            const float d = DotProduct(v.normal, viewer);
            for (int k = 0; k < 3; k++)
                reflected[k] = v.normal[k] * 2 * d - viewer[k];
            st[0] = 0.5f + reflected[1] * 0.5f;
            st[1] = 0.5f - reflected[2] * 0.5f;
        } else if (def.tcGen == TCGEN_VECTOR) {
            st[0] = DotProduct(v.xyz, def.tcGenVectors[0]);
            st[1] = DotProduct(v.xyz, def.tcGenVectors[1]);
        } else {
            st[0] = v.st[0];
            st[1] = v.st[1];
        }
    }
    for (const texMod_t &mod : def.texMods) {
        switch (mod.type) {
        case TMOD_SCROLL:
            R_Scroll(mod.values[0] * time, mod.values[1] * time, n, out);
            break;
        case TMOD_ENTITY_TRANSLATE:
            if (ctx.entity)
                R_Scroll(ctx.entity->e.shaderTexCoord[0] * time, ctx.entity->e.shaderTexCoord[1] * time, n, out);
            break;
        case TMOD_ROTATE: {
            const float radians = -mod.values[0] * time * float(M_PI) / 180.0f;
            const float c = std::isfinite(radians) ? std::cos(radians) : 1.0f;
            const float s = std::isfinite(radians) ? std::sin(radians) : 0.0f;
            const float m[6] = { c, s, -s, c, 0.5f - 0.5f * c + 0.5f * s, 0.5f - 0.5f * s - 0.5f * c };
            R_TransformSt(m, n, out);
            break;
        }
        case TMOD_SCALE:
            for (int i = 0; i < n; i++) {
                out[size_t(i)].st[0] *= mod.values[0];
                out[size_t(i)].st[1] *= mod.values[1];
            }
            break;
        case TMOD_TRANSFORM:
            R_TransformSt(mod.values, n, out);
            break;
        case TMOD_STRETCH: {
            // The picture grows and shrinks about its middle by 1 / the wave.
            const float w = R_Wave(mod.wave, time);
            // A wave through zero would stretch without end; the picture stays as it is there.
            if (std::fabs(w) < 1e-6f)
                break;
            const float p = 1.0f / w;
            const float m[6] = { p, 0, 0, p, 0.5f - 0.5f * p, 0.5f - 0.5f * p };
            R_TransformSt(m, n, out);
            break;
        }
        case TMOD_TURB: {
            // Each point's coordinates sway on a sine whose phase follows its place in the world.
            const float now = mod.wave.phase + time * mod.wave.frequency;
            const float amplitude = mod.wave.amplitude;
            for (int i = 0; i < n; i++) {
                const float *xyz = verts[i].xyz;
                float *st = out[size_t(i)].st;
                st[0] += R_WaveTable(GF_SIN, (xyz[0] + xyz[2]) * (1.0f / 128 * 0.125f) + now) * amplitude;
                st[1] += R_WaveTable(GF_SIN, xyz[1] * (1.0f / 128 * 0.125f) + now) * amplitude;
            }
            break;
        }
        }
    }
}

// A surface's movie runs on the cinematic slot it was started in; each draw moves it on to
// the time and has its frame uploaded into that slot's scratch image.
static vkImage_t *R_VideoImage(const stage_t &stage) {
    const int handle = stage.videoHandle;
    if (handle < 0 || handle >= MAX_VIDEO_HANDLES)
        return nullptr;
    if (ri.CinematicAdvance)
        ri.CinematicAdvance(handle);
    if (ri.CinematicUploadFrame)
        ri.CinematicUploadFrame(handle);
    image_t *frame = tr.scratch[handle];
    return frame ? frame->vk : nullptr;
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

// The world's usual pair of stages, the lightmap and the picture multiplied over it, as one
// draw: the picture's coordinates and colours, the lightmap's coordinates beside them, and the
// first stage's state (opaque, writing depth).
static void R_DrawFoldedStages(const shader_t &shader, int lightmap, const drawVert_t *verts, int numVerts,
                               const uint32_t *indexes, int numIndexes, const drawContext_t &ctx,
                               std::vector<vkWorldVertex_t> &out) {
    const stage_t &picture = shader.stages[size_t(shader.foldedPicture)];
    const stage_t &light = shader.stages[size_t(1 - shader.foldedPicture)];
    R_StageTexCoords(picture, verts, numVerts, ctx, out);
    R_StageColors(picture, verts, numVerts, ctx, out);
    for (int i = 0; i < numVerts; i++) {
        out[size_t(i)].lightmap[0] = verts[i].lightmap[0];
        out[size_t(i)].lightmap[1] = verts[i].lightmap[1];
    }
    vkDrawState_t state = R_FoldedState(shader);
    if (ctx.mirror && state.cull != VK_CULL_MODE_NONE)
        state.cull ^= VK_CULL_MODE_FRONT_AND_BACK;
    R_AddDrawCommand(out.data(), numVerts, indexes, numIndexes, R_StageImage(picture, lightmap, ctx.shaderTime), state,
                     ctx, R_StageImage(light, lightmap, ctx.shaderTime));
    for (int i = 0; i < numVerts; i++)
        out[size_t(i)].lightmap[0] = out[size_t(i)].lightmap[1] = 0;
}

// The draw's clock for the shader: the entity's own start and a remapped shader's offset off.
static drawContext_t R_ShaderClock(const shader_t &shader, const drawContext_t &ctx) {
    drawContext_t local = ctx;
    if (ctx.entity)
        local.shaderTime -= ctx.entity->e.shaderTime;
    if (shader.remapTimeOffset != 0)
        local.shaderTime -= shader.remapTimeOffset;
    return local;
}

drawGeometry_t R_DeformedGeometry(const shader_t &drawn, const drawContext_t &ctx, const drawGeometry_t &in,
                                  std::vector<drawVert_t> &verts, std::vector<uint32_t> &indexes) {
    // Deforms work on a copy; the caller's vertices serve every view as they are. A picture on
    // the screen has no view to face and no surface to move.
    if (ctx.is2D || !R_ShaderDeformsOnCpu(drawn) || in.numVerts <= 0 || in.numIndexes <= 0)
        return in;
    verts.assign(in.verts, in.verts + in.numVerts);
    indexes.assign(in.indexes, in.indexes + in.numIndexes);
    if (!R_DeformVertexes(drawn, R_ShaderClock(drawn, ctx), verts, indexes))
        return in;
    return { verts.data(), int(verts.size()), indexes.data(), int(indexes.size()) };
}

void R_DrawStages(shader_t *shader, int lightmap, const drawVert_t *verts, int numVerts, const uint32_t *indexes,
                  int numIndexes, const drawContext_t &ctx) {
    shader = R_DrawnShader(shader);
    if (!shader || (shader->sky && !ctx.skyPass) || numVerts <= 0 || numIndexes <= 0)
        return;
    const drawContext_t local = R_ShaderClock(*shader, ctx);
    if (!ctx.deformed) {
        static std::vector<drawVert_t> deformed;
        static std::vector<uint32_t> deformedIndexes;
        const drawGeometry_t g =
            R_DeformedGeometry(*shader, ctx, { verts, numVerts, indexes, numIndexes }, deformed, deformedIndexes);
        verts = g.verts;
        numVerts = g.numVerts;
        indexes = g.indexes;
        numIndexes = g.numIndexes;
        if (numVerts <= 0 || numIndexes <= 0)
            return;
    }
    static std::vector<vkWorldVertex_t> out;
    out.resize(size_t(numVerts));
    for (int i = 0; i < numVerts; i++) {
        VectorCopy(verts[i].xyz, out[size_t(i)].xyz);
        out[size_t(i)].lightmap[0] = out[size_t(i)].lightmap[1] = 0;
    }
    for (size_t n = 0; n < shader->stages.size(); n++) {
        const stage_t &stage = shader->stages[n];
        if (shader->foldedPicture >= 0 && !ctx.is2D && !ctx.legacyPath && n < 2) {
            if (n == 0)
                R_DrawFoldedStages(*shader, lightmap, verts, numVerts, indexes, numIndexes, local, out);
            continue;
        }
        vkImage_t *image = nullptr;
        if (stage.def.imageKind == STAGE_IMAGE_VIDEO) {
            image = R_VideoImage(stage);
            if (!image)   // no movie, or no frame of it yet: the stage is left out
                continue;
        } else {
            image = R_StageImage(stage, lightmap, local.shaderTime);
        }
        R_StageTexCoords(stage, verts, numVerts, local, out);
        R_StageColors(stage, verts, numVerts, local, out);
        vkDrawState_t state = stage.state;
        if (ctx.is2D) {   // pictures lie on the screen, over whatever the views drew
            state.depthTest = state.depthWrite = false;
            state.cull = VK_CULL_MODE_NONE;
        }
        if (ctx.skyPass) {   // the dome lies behind everything and hides nothing
            state.depthTest = state.depthWrite = false;
            state.cull = VK_CULL_MODE_NONE;
            if (ctx.skyInside)
                state.stencil = VK_STENCIL_INSIDE;
        }
        if (ctx.mirror && state.cull != VK_CULL_MODE_NONE)
            state.cull ^= VK_CULL_MODE_FRONT_AND_BACK;
        R_AddDrawCommand(out.data(), numVerts, indexes, numIndexes, image, state, local);
    }
}
