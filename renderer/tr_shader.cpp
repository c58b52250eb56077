// The shader registry: materials from the scripts (or implicit ones) made into shaders whose
// stages carry their pictures and the draw state the back end needs.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cstring>

static VkBlendFactor R_BlendFactor(blendFactor_t f) {
    switch (f) {
    case BLEND_ZERO: return VK_BLEND_FACTOR_ZERO;
    case BLEND_ONE: return VK_BLEND_FACTOR_ONE;
    case BLEND_SRC_COLOR: return VK_BLEND_FACTOR_SRC_COLOR;
    case BLEND_ONE_MINUS_SRC_COLOR: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case BLEND_DST_COLOR: return VK_BLEND_FACTOR_DST_COLOR;
    case BLEND_ONE_MINUS_DST_COLOR: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case BLEND_SRC_ALPHA: return VK_BLEND_FACTOR_SRC_ALPHA;
    case BLEND_ONE_MINUS_SRC_ALPHA: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case BLEND_DST_ALPHA: return VK_BLEND_FACTOR_DST_ALPHA;
    case BLEND_ONE_MINUS_DST_ALPHA: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case BLEND_SRC_ALPHA_SATURATE: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    case BLEND_NONE: break;
    }
    return VK_BLEND_FACTOR_ONE;
}

// Faces are wound clockwise seen from their front, which the pipelines (front face
// counter-clockwise) call their back.
static VkCullModeFlags R_CullMode(cullType_t cull) {
    switch (cull) {
    case CULL_FRONT: return VK_CULL_MODE_FRONT_BIT;
    case CULL_BACK: return VK_CULL_MODE_BACK_BIT;
    case CULL_NONE: break;
    }
    return VK_CULL_MODE_NONE;
}

static vkAlphaTest_t R_AlphaTest(alphaFunc_t func) {
    switch (func) {
    case AFUNC_GT0: return VK_ALPHA_TEST_GT0;
    case AFUNC_LT128: return VK_ALPHA_TEST_LT128;
    case AFUNC_GE128: return VK_ALPHA_TEST_GE128;
    case AFUNC_NONE: break;
    }
    return VK_ALPHA_TEST_NONE;
}

// The cinematic flags a surface's movie is started with: it loops, it is silent, it is a texture.
enum { CINEMATIC_LOOP = 2, CINEMATIC_SILENT = 8, CINEMATIC_SURFACE = 16 };

static std::string R_ShaderKey(const char *name, int lightmapIndex) {
    return ShaderScript_Key(name) + "#" + std::to_string(lightmapIndex);
}

static bool R_BuildStage(shader_t &sh, const shaderMaterial_t &m, const shaderStage_t &def, bool mipmaps,
                         stage_t &stage) {
    stage.def = def;
    // A stage that names no rgbGen: one that lays down or adds its picture stops at the view's
    // full light (over-bright lifts only the map's light), one that filters what lies below
    // keeps its colours whole.
    if (!m.implicit && !def.rgbGenGiven &&
        (def.srcBlend == BLEND_NONE || def.srcBlend == BLEND_ONE || def.srcBlend == BLEND_SRC_ALPHA))
        stage.def.rgbGen = CGEN_IDENTITY_LIGHTING;
    int flags = 0;
    if (mipmaps && !m.noMipMaps)
        flags |= IMG_MIPMAP;
    if (!m.noPicMip)
        flags |= IMG_PICMIP;
    bool found = true;
    switch (def.imageKind) {
    case STAGE_IMAGE_LIGHTMAP:
        stage.lightmap = true;
        break;
    case STAGE_IMAGE_WHITE:
        stage.images.push_back(tr.whiteImage);
        break;
    case STAGE_IMAGE_VIDEO:
        // The movie loops silently on a slot of its own (one per file, shared by every shader
        // that plays it); a movie that cannot be played leaves the stage out when drawn.
        if (ri.CinematicPlay && !def.images.empty())
            stage.videoHandle = ri.CinematicPlay(def.images[0].c_str(), 0, 0, 256, 256,
                                                 CINEMATIC_LOOP | CINEMATIC_SILENT | CINEMATIC_SURFACE);
        break;
    case STAGE_IMAGE_FILE:
        for (const std::string &name : def.images) {
            image_t *image = R_FindImageFile(name.c_str(), flags);
            if (!image) {
                if (!m.implicit)
                    R_Printf(PRINT_WARNING, "WARNING: R_FindImageFile could not find '%s' in shader '%s'\n",
                             name.c_str(), sh.name.c_str());
                image = tr.defaultImage;
                found = false;
            }
            stage.images.push_back(image);
        }
        if (stage.images.empty())
            stage.images.push_back(tr.defaultImage);
        break;
    }
    vkDrawState_t &st = stage.state;
    if (def.srcBlend != BLEND_NONE) {
        st.blend = true;
        st.srcBlend = R_BlendFactor(def.srcBlend);
        st.dstBlend = R_BlendFactor(def.dstBlend == BLEND_NONE ? BLEND_ZERO : def.dstBlend);
        st.depthWrite = def.depthWrite;
    }
    st.alphaTest = R_AlphaTest(def.alphaFunc);
    st.cull = R_CullMode(m.cull);
    st.polygonOffset = m.polygonOffset;
    return found;
}

// The far box's six pictures, "<box>_rt" .. "<box>_dn"; a missing side is drawn with the
// default picture so the hole is plain to see.
static void R_LoadSkyBox(shader_t &sh, const std::string &box, image_t *sides[6]) {
    static const char *const suffixes[6] = { "rt", "bk", "lf", "ft", "up", "dn" };
    for (int side = 0; side < 6; side++) {
        const std::string name = box + "_" + suffixes[side];
        image_t *image = R_FindImageFile(name.c_str(), IMG_NOSCALE);
        if (!image) {
            R_Printf(PRINT_WARNING, "WARNING: could not find the sky picture '%s' in shader '%s'\n", name.c_str(),
                     sh.name.c_str());
            image = tr.defaultImage;
        }
        sides[side] = image;
    }
}

static float R_DefaultSort(const shader_t &sh, const shaderMaterial_t &m) {
    if (m.sort != 0)
        return m.sort;
    if (sh.sky)
        return SS_ENVIRONMENT;
    if (sh.stages.empty() && (m.hasFog || (m.contentFlags & SHADER_CONTENTS_FOG)))
        return SS_FOG;
    if (m.polygonOffset)
        return SS_DECAL;
    if (!sh.stages.empty() && sh.stages[0].state.blend && !sh.stages[0].state.depthWrite)
        return SS_BLEND0;
    return SS_OPAQUE;
}

static bool R_IsMultiply(const shaderStage_t &def) {
    return (def.srcBlend == BLEND_DST_COLOR && def.dstBlend == BLEND_ZERO) ||
           (def.srcBlend == BLEND_ZERO && def.dstBlend == BLEND_SRC_COLOR);
}

// A lightmap stage that draws the lightmap as it is: its own coordinates, white, unmoved.
static bool R_IsPlainLightmap(const stage_t &stage) {
    const shaderStage_t &d = stage.def;
    return stage.lightmap && d.texMods.empty() && d.alphaFunc == AFUNC_NONE &&
           (d.rgbGen == CGEN_IDENTITY || d.rgbGen == CGEN_IDENTITY_LIGHTING) && d.alphaGen == CGEN_IDENTITY;
}

vkDrawState_t R_FoldedState(const shader_t &shader) {
    vkDrawState_t state = shader.stages[0].state;
    state.lightmap = true;
    return state;
}

int R_FoldedPictureStage(const shader_t &shader) {
    if (shader.sky || shader.stages.size() < 2)
        return -1;
    const stage_t &first = shader.stages[0], &second = shader.stages[1];
    // The first stage is drawn opaque and the second multiplies what it left: the product is the
    // same drawn at once, the picture's colour times the lightmap's.
    if (first.def.srcBlend != BLEND_NONE || !R_IsMultiply(second.def))
        return -1;
    for (int picture = 0; picture < 2; picture++) {
        const stage_t &p = shader.stages[size_t(picture)], &l = shader.stages[size_t(1 - picture)];
        if (R_IsPlainLightmap(l) && !p.lightmap && p.def.imageKind != STAGE_IMAGE_VIDEO &&
            p.def.alphaFunc == AFUNC_NONE)
            return picture;
    }
    return -1;
}

static shader_t *R_AddShader(std::unique_ptr<shader_t> sh, const std::string &key) {
    sh->index = int(tr.shaders.size());
    shader_t *made = sh.get();
    // The stages' pipelines are made in one go when the registration ends, not at a first draw.
    if (tr.backend) {
        for (const stage_t &stage : made->stages)
            tr.backend->DefinePipeline(stage.state);
        if (made->foldedPicture >= 0)
            tr.backend->DefinePipeline(R_FoldedState(*made));
    }
    tr.shaders.push_back(std::move(sh));
    tr.shadersByKey[key] = made;
    return made;
}

// The material a shader name stands for: its script's, else the implicit one of the name (the
// latter is made in implicit).
static const shaderMaterial_t &R_ShaderMaterial(const char *name, int lightmapIndex, shaderMaterial_t &implicit) {
    if (const shaderMaterial_t *script = ShaderScript_Find(tr.library, name))
        return *script;
    implicit = ShaderScript_Implicit(name, lightmapIndex);
    // A map's lightmap that does not exist would draw black; the surface is lit by its vertices.
    if (lightmapIndex >= 0 && (!tr.world || lightmapIndex >= int(tr.world->lightmaps.size())))
        implicit = ShaderScript_Implicit(name, LIGHTMAP_BY_VERTEX);
    return implicit;
}

// Detail layers are left out when the player turns detail pictures off.
static bool R_KeepDetailStages() {
    cvar_t *detail = ri.Cvar_Get ? ri.Cvar_Get("r_detailTextures", "1", CVAR_ARCHIVE) : nullptr;
    return !detail || detail->integer != 0;
}

void R_ShaderPictureNames(const char *name, int lightmapIndex, std::vector<std::string> *names) {
    while (name && *name == '/')
        name++;
    if (!name || !name[0] || tr.shadersByKey.count(R_ShaderKey(name, lightmapIndex)))
        return;
    shaderMaterial_t implicit;
    const shaderMaterial_t &m = R_ShaderMaterial(name, lightmapIndex, implicit);
    const bool keepDetail = R_KeepDetailStages();
    for (const shaderStage_t &def : m.stages)
        if (def.imageKind == STAGE_IMAGE_FILE && (keepDetail || !def.detail))
            names->insert(names->end(), def.images.begin(), def.images.end());
}

shader_t *R_FindShader(const char *name, int lightmapIndex, bool mipmaps) {
    // Maps and skins may name a shader with a leading '/', as the file system takes file names.
    while (name && *name == '/')
        name++;
    if (!name || !name[0])
        return tr.shaders.empty() ? nullptr : tr.shaders[0].get();
    const std::string key = R_ShaderKey(name, lightmapIndex);
    if (auto it = tr.shadersByKey.find(key); it != tr.shadersByKey.end())
        return it->second;
    if (tr.shaders.size() >= MAX_SHADERS) {
        R_Printf(PRINT_WARNING, "WARNING: R_FindShader - MAX_SHADERS hit\n");
        return tr.shaders[0].get();
    }

    // A new shader's images and states are made while no list is executing.
    R_WaitRenderThreadIdle();
    shaderMaterial_t implicit;
    const shaderMaterial_t &m = R_ShaderMaterial(name, lightmapIndex, implicit);

    auto sh = std::make_unique<shader_t>();
    sh->name = name;
    sh->lightmapIndex = lightmapIndex;
    sh->cull = m.cull;
    sh->polygonOffset = m.polygonOffset;
    sh->sky = m.hasSky || (m.surfaceFlags & SHADER_SURF_SKY);
    sh->portal = m.portal;
    sh->surfaceFlags = m.surfaceFlags;
    sh->contentFlags = m.contentFlags;
    sh->deforms = m.deforms;
    bool allFound = true;
    const bool keepDetail = R_KeepDetailStages();
    for (const shaderStage_t &def : m.stages) {
        if (def.detail && !keepDetail)
            continue;
        stage_t stage;
        allFound &= R_BuildStage(*sh, m, def, mipmaps, stage);
        sh->stages.push_back(std::move(stage));
    }
    // An implicit shader whose picture is missing is the default shader under this name.
    sh->defaultShader = m.implicit && !allFound;
    if (sh->sky) {
        sh->cloudHeight = m.cloudHeight > 0 ? m.cloudHeight : 512.0f;
        if (m.hasSky && !m.skyFarBox.empty() && m.skyFarBox != "-")
            R_LoadSkyBox(*sh, m.skyFarBox, sh->skyBox);
        if (m.hasSky && !m.skyNearBox.empty() && m.skyNearBox != "-")
            R_LoadSkyBox(*sh, m.skyNearBox, sh->skyNearBox);
    }
    sh->sort = R_DefaultSort(*sh, m);
    sh->foldedPicture = R_FoldedPictureStage(*sh);
    return R_AddShader(std::move(sh), key);
}

shader_t *R_GetShaderByHandle(int handle) {
    if (handle < 0 || handle >= int(tr.shaders.size()))
        return tr.shaders.empty() ? nullptr : tr.shaders[0].get();
    return tr.shaders[size_t(handle)].get();
}

shader_t *R_DrawnShader(shader_t *shader) {
    if (shader && shader->remappedTo > 0 && shader->remappedTo < int(tr.shaders.size()))
        return tr.shaders[size_t(shader->remappedTo)].get();
    return shader;
}

static int R_RegisterShader(const char *name, int lightmapIndex, bool mipmaps) {
    if (!name) {
        R_Printf(PRINT_ALL, "NULL shader\n");
        return 0;
    }
    if (strlen(name) >= MAX_QPATH) {
        R_Printf(PRINT_ALL, "Shader name exceeds MAX_QPATH\n");
        return 0;
    }
    shader_t *sh = R_FindShader(name, lightmapIndex, mipmaps);
    return (!sh || sh->defaultShader) ? 0 : sh->index;
}

int RE_RegisterShaderMipped(const char *name) { return R_RegisterShader(name, LIGHTMAP_2D, true); }
int RE_RegisterShaderUnmipped(const char *name) { return R_RegisterShader(name, LIGHTMAP_2D, false); }
// The slot does not check for a null name; here it is refused like the other two.
int RE_RegisterShaderNoLightmap(const char *name) { return R_RegisterShader(name, LIGHTMAP_NONE, false); }

void RE_RemapShader(const char *oldShader, const char *newShader, const char *timeOffset) {
    if (!oldShader || !newShader)
        return;
    const std::string oldKey = ShaderScript_Key(oldShader);
    shader_t *target = nullptr;
    for (const auto &sh : tr.shaders)
        if (ShaderScript_Key(sh->name.c_str()) == oldKey)
            target = sh.get();
    if (!target) {
        R_Printf(PRINT_WARNING, "WARNING: RE_RemapShader: shader %s not found\n", oldShader);
        return;
    }
    // Every lightmap variant of the old shader is remapped to the same variant of the new one.
    for (const auto &sh : tr.shaders) {
        if (ShaderScript_Key(sh->name.c_str()) != oldKey)
            continue;
        shader_t *to = R_FindShader(newShader, sh->lightmapIndex, true);
        sh->remappedTo = (to && to != sh.get()) ? to->index : 0;
        sh->remapTimeOffset = timeOffset ? float(atof(timeOffset)) : 0;
    }
}

void R_ShaderList_f() {
    for (const auto &sh : tr.shaders)
        R_Printf(PRINT_ALL, "%4d: %2d stages sort %4.1f lightmap %3d %s%s\n", sh->index, int(sh->stages.size()),
                 sh->sort, sh->lightmapIndex, sh->name.c_str(), sh->defaultShader ? " (DEFAULTED)" : "");
    R_Printf(PRINT_ALL, "%i total shaders\n", int(tr.shaders.size()));
}

void R_ShaderState_f() {
    if (!ri.CmdArgCount || !ri.CmdArg || ri.CmdArgCount() < 2) {
        R_Printf(PRINT_ALL, "usage: shaderstate <shader name>\n");
        return;
    }
    const char *name = ri.CmdArg(1);
    static const char *const culls[] = { "front", "back", "none" };
    static const char *const alphaTests[] = { "", " alpha>0", " alpha<128", " alpha>=128" };
    int found = 0;
    for (const auto &sh : tr.shaders) {
        if (Q_stricmp(sh->name.c_str(), name) != 0)
            continue;
        ++found;
        R_Printf(PRINT_ALL, "%s: handle %d, sort %.1f, lightmap %d, cull %s, %d stages%s%s\n", sh->name.c_str(),
                 sh->index, sh->sort, sh->lightmapIndex, culls[std::clamp(int(sh->cull), 0, 2)],
                 int(sh->stages.size()), sh->defaultShader ? " (DEFAULTED)" : "", sh->sky ? " (sky)" : "");
        if (sh->remappedTo > 0 && size_t(sh->remappedTo) < tr.shaders.size())
            R_Printf(PRINT_ALL, "  drawn as %s\n", tr.shaders[size_t(sh->remappedTo)]->name.c_str());
        for (size_t i = 0; i < sh->stages.size(); i++) {
            const stage_t &stage = sh->stages[i];
            std::string pictures = stage.lightmap ? "$lightmap" : "";
            for (const image_t *image : stage.images)
                pictures += (pictures.empty() ? "" : " ") + (image ? image->name : std::string("<none>"));
            if (stage.videoHandle >= 0)
                pictures += " <movie " + std::to_string(stage.videoHandle) + ">";
            const vkDrawState_t &st = stage.state;
            char blend[48];
            if (st.blend)
                Com_sprintf(blend, sizeof(blend), "blend %d %d", int(st.srcBlend), int(st.dstBlend));
            else
                Q_strncpyz(blend, "opaque", sizeof(blend));
            R_Printf(PRINT_ALL, "  stage %d: %s; %s, depth %s%s%s\n", int(i), pictures.c_str(), blend,
                     st.depthTest ? (st.depthWrite ? "test+write" : "test") : "off",
                     alphaTests[std::min<int>(st.alphaTest, 3)], int(i) == sh->foldedPicture ? " (folded)" : "");
        }
    }
    if (!found)
        R_Printf(PRINT_ALL, "shaderstate: no shader named %s is registered\n", name);
}

void R_InitShaders() {
    tr.library = shaderLibrary_t{};
    ShaderScript_LoadAll(tr.library, R_FixShaderScript);
    // Handle 0, the default shader: the default picture, opaque.
    auto sh = std::make_unique<shader_t>();
    sh->name = "<default>";
    sh->defaultShader = true;
    sh->sort = SS_OPAQUE;
    stage_t stage;
    stage.images.push_back(tr.defaultImage);
    stage.def.rgbGen = CGEN_IDENTITY;
    sh->stages.push_back(stage);
    R_AddShader(std::move(sh), "<default>");

    // The stock beam: a red additive tube, the same whatever the entity asks.
    auto beam = std::make_unique<shader_t>();
    beam->name = "<beam>";
    beam->sort = SS_BLEND0;
    beam->cull = CULL_NONE;
    stage_t beamStage;
    beamStage.images.push_back(tr.whiteImage);
    beamStage.def.rgbGen = CGEN_CONST;
    VectorSet(beamStage.def.constColor, 1, 0, 0);
    beamStage.state.blend = true;
    beamStage.state.srcBlend = beamStage.state.dstBlend = VK_BLEND_FACTOR_ONE;
    beamStage.state.depthWrite = false;
    beam->stages.push_back(beamStage);
    tr.beamShader = R_AddShader(std::move(beam), "<beam>");
    if (tr.backend) {
        tr.backend->DefinePipeline(R_OverBrightState());
        tr.backend->DefinePipeline(R_FlareState());
    }
}

void R_DeleteShaders() {
    tr.shaders.clear();
    tr.shadersByKey.clear();
    tr.beamShader = nullptr;
    tr.library = shaderLibrary_t{};
}
