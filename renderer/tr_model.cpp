// The model and skin registries: MD3 meshes with their shaders, the world's inline models, skin
// files, and the tag and bounds queries the game asks of models.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cstring>

// Holds the models and the skins in two tables whose index is the handle given out; slot 0 of each
// is a placeholder, so 0 also means failure. R_InitModels has to run before any registration, or
// the first real entry would land in slot 0. Registering looks a name up without regard to case,
// and appends an entry if there is none. An entry whose load failed stays, so asking again answers
// 0 without reading the file. The queries turn a handle back into its entry and give a neutral
// answer when that fails.
static model_t *R_FindModel(const char *name) {
    for (const auto &model : tr.models)
        if (!Q_stricmp(model->name.c_str(), name))
            return model.get();
    return nullptr;
}

// The index is read before the push, so it equals the slot. The returned pointer survives later
// growth of the table, which moves only the owning pointers. Slot 0 counts towards MAX_MODELS.
static model_t *R_NewModel(const char *name) {
    if (tr.models.size() >= MAX_MODELS)
        return nullptr;
    auto model = std::make_unique<model_t>();
    model->name = name;
    model->index = int(tr.models.size());
    model_t *made = model.get();
    tr.models.push_back(std::move(model));
    return made;
}

// Handle 0 is refused like one out of range, so callers see the placeholder as no model at all.
model_t *R_GetModelByHandle(int handle) {
    if (handle < 1 || handle >= int(tr.models.size()))
        return nullptr;
    return tr.models[size_t(handle)].get();
}

// An entry already under this name is reused, so its index stays the same when the name is added
// again with another bmodel.
int R_AddBrushModel(const char *name, int bmodel) {
    model_t *model = R_FindModel(name);
    if (!model)
        model = R_NewModel(name);
    if (!model)
        return 0;
    model->type = MOD_BRUSH;
    model->bmodel = bmodel;
    model->md3.reset();
    return model->index;
}

static std::vector<std::vector<shader_t *>> R_MeshShaders(const md3Model_t &md3) {
    std::vector<std::vector<shader_t *>> shaders(md3.surfaces.size());
    for (size_t s = 0; s < md3.surfaces.size(); s++)
        for (const std::string &shader : md3.surfaces[s].shaders)
            shaders[s].push_back(R_FindShader(shader.c_str(), LIGHTMAP_NONE, true));
    return shaders;
}

int RE_RegisterModel(const char *name) {
    if (!name || !name[0]) {
        R_Printf(PRINT_ALL, "RE_RegisterModel: NULL name\n");
        return 0;
    }
    if (strlen(name) >= MAX_QPATH) {
        R_Printf(PRINT_ALL, "Model name exceeds MAX_QPATH\n");
        return 0;
    }
    if (model_t *model = R_FindModel(name))
        return model->type == MOD_BAD ? 0 : model->index;
    model_t *model = R_NewModel(name);
    if (!model) {
        R_Printf(PRINT_WARNING, "RE_RegisterModel: MAX_MODELS hit\n");
        return 0;
    }
    // The entry stays in the table, and R_AddBrushModel can later turn it into a brush model under
    // the same index.
    if (name[0] == '*')
        return 0;   // an inline model of a map that is not loaded
    auto md3 = std::make_unique<md3Model_t>();
    if (!R_LoadMD3(name, *md3)) {
        R_Printf(PRINT_DEVELOPER, "RE_RegisterModel: couldn't load %s\n", name);
        return 0;
    }
    // The shaders are looked up before the move, which leaves md3 empty.
    model->md3Shaders = R_MeshShaders(*md3);
    model->md3 = std::move(md3);
    model->type = MOD_MESH;
    // The coarser levels of detail r_lodBias picks, as far as the data has them in turn.
    char base[MAX_QPATH];
    COM_StripExtension(name, base, sizeof base);
    // For "a.md3" this tries "a_1.md3", then "a_2.md3"; the first that fails to load ends the
    // search, so coarser has no gaps and its element 0 is level 1.
    for (int lod = 1; lod < MD3_MAX_LODS; lod++) {
        const std::string lodName = std::string(base) + "_" + std::to_string(lod) + ".md3";
        meshLod_t level;
        level.md3 = std::make_unique<md3Model_t>();
        if (!R_LoadMD3(lodName.c_str(), *level.md3))
            break;
        level.shaders = R_MeshShaders(*level.md3);
        model->coarser.push_back(std::move(level));
    }
    return model->index;
}

// Answers 0 for a skin without surfaces, though its entry is kept and found by the next call.
static int R_RegisterSingleSkin(const char *name) {
    if (strlen(name) >= MAX_QPATH) {
        R_Printf(PRINT_DEVELOPER, "Skin name exceeds MAX_QPATH\n");
        return 0;
    }
    for (size_t i = 1; i < tr.skins.size(); i++)
        if (!Q_stricmp(tr.skins[i]->name.c_str(), name))
            return tr.skins[i]->surfaces.empty() ? 0 : int(i);
    if (tr.skins.size() >= MAX_SKINS) {
        R_Printf(PRINT_WARNING, "WARNING: RE_RegisterSkin( '%s' ) MAX_SKINS hit\n", name);
        return 0;
    }
    auto skin = std::make_unique<skin_t>();
    skin->name = name;
    if (Q_stricmp(COM_GetExtension(name), "skin") != 0) {
        // Not a skin file: one shader for every surface.
        skin->surfaces.emplace_back("*", R_FindShader(name, LIGHTMAP_NONE, true));
    } else {
        skinFile_t file;
        if (R_LoadSkinFile(name, file))
            for (const skinSurface_t &s : file.surfaces)
                skin->surfaces.emplace_back(s.surface, R_FindShader(s.shader.c_str(), LIGHTMAP_NONE, true));
    }
    const int handle = int(tr.skins.size());
    // Read before the move, after which skin is null.
    const bool empty = skin->surfaces.empty();
    tr.skins.push_back(std::move(skin));
    return empty ? 0 : handle;
}

// A skin file "x.skin" may have numbered companions "x-1.skin", "x-2.skin", ... (the heads of the
// player models): they are registered right after it, so they take the handles that follow, and
// the caller learns of them by a negated handle.
enum { MAX_COMPANION_SKINS = 8 };

int RE_RegisterSkin(const char *name) {
    if (!name || !name[0]) {
        R_Printf(PRINT_DEVELOPER, "Empty name passed to RE_RegisterSkin\n");
        return 0;
    }
    const int handle = R_RegisterSingleSkin(name);
    const size_t length = strlen(name);
    // The length is tested first because length - 5 is unsigned and would wrap for a shorter name.
    if (handle <= 0 || length <= 4 || Q_stricmp(name + length - 5, ".skin") != 0)
        return handle;
    char base[MAX_QPATH];
    // The size counts the terminator: "head.skin" has 9 characters, so 5 are allowed, "head" and
    // its zero.
    Q_strncpyz(base, name, int(std::min(length - 5 + 1, sizeof(base))));
    bool found = false;
    for (int i = 1; i <= MAX_COMPANION_SKINS; i++) {
        char companion[MAX_QPATH];
        Com_sprintf(companion, sizeof(companion), "%s-%d.skin", base, i);
        void *buffer = nullptr;
        // The file is read only to learn whether it exists. A missing "-1" returns the plain
        // handle; a later gap just ends the run. With the base at 5 and two new companions at 6
        // and 7, the caller gets -5.
        const int size = ri.ReadWholeFile ? ri.ReadWholeFile(companion, &buffer) : -1;
        if (size < 0 || !buffer) {
            if (found)
                break;
            return handle;
        }
        if (ri.FS_FreeFile)
            ri.FS_FreeFile(buffer);
        // A companion the table cannot hold is left out; the base skin still tells of the others.
        R_RegisterSingleSkin(companion);
        found = true;
    }
    return -handle;
}

skin_t *R_GetSkinByHandle(int handle) {
    if (handle < 1 || handle >= int(tr.skins.size()))
        return nullptr;
    return tr.skins[size_t(handle)].get();
}

// On failure a non-null tag still receives unit axes, so a caller that ignores the 0 has a valid
// rotation.
int RE_InterpolateTag(tagOrientation_t *tag, int handle, int startFrame, int endFrame, float fraction,
                      const char *tagName) {
    if (!tag)
        return 0;
    memset(tag, 0, sizeof(*tag));
    const model_t *model = R_GetModelByHandle(handle);
    // The type is tested before md3 is dereferenced, since a brush or bad model has none.
    if (!model || model->type != MOD_MESH || !tagName ||
        !MD3_LerpTag(*model->md3, tagName, MD3_ClampFrame(*model->md3, startFrame),
                     MD3_ClampFrame(*model->md3, endFrame), fraction, tag->origin, tag->axis)) {
        VectorSet(tag->axis[0], 1, 0, 0);
        VectorSet(tag->axis[1], 0, 1, 0);
        VectorSet(tag->axis[2], 0, 0, 1);
        return 0;
    }
    return 1;
}

// A mesh answers with its first frame's box, whatever frame is being drawn; anything unresolved
// gives a box of zeros.
void RE_GetModelBounds(int handle, vec3_t mins, vec3_t maxs) {
    VectorClear(mins);
    VectorClear(maxs);
    const model_t *model = R_GetModelByHandle(handle);
    if (!model)
        return;
    if (model->type == MOD_MESH && !model->md3->frames.empty()) {
        VectorCopy(model->md3->frames[0].mins, mins);
        VectorCopy(model->md3->frames[0].maxs, maxs);
    } else if (model->type == MOD_BRUSH && tr.world && model->bmodel >= 0 &&
               model->bmodel < int(tr.world->bmodels.size())) {
        // The model stores only an index, so it is checked against the world loaded now.
        VectorCopy(tr.world->bmodels[size_t(model->bmodel)].bounds[0], mins);
        VectorCopy(tr.world->bmodels[size_t(model->bmodel)].bounds[1], maxs);
    }
}

void R_ModelList_f() {
    for (size_t i = 1; i < tr.models.size(); i++) {
        const model_t &m = *tr.models[i];
        // Indexed by the model's type, so the words must keep the order of the MOD_ values.
        static const char *const kinds[] = { "bad  ", "brush", "mesh " };
        R_Printf(PRINT_ALL, "%4d %s %s\n", m.index, kinds[m.type], m.name.c_str());
    }
    R_Printf(PRINT_ALL, "%d total models\n", int(tr.models.size()) - 1);
}

void R_SkinList_f() {
    for (size_t i = 1; i < tr.skins.size(); i++) {
        R_Printf(PRINT_ALL, "%3d:%s\n", int(i), tr.skins[i]->name.c_str());
        for (const auto &[surface, shader] : tr.skins[i]->surfaces)
            R_Printf(PRINT_ALL, "       %s = %s\n", surface.c_str(), shader ? shader->name.c_str() : "");
    }
}

// Clearing the tables invalidates every handle and entry pointer given out before.
void R_InitModels() {
    tr.models.clear();
    tr.models.push_back(std::make_unique<model_t>());   // handle 0: the bad model
    tr.skins.clear();
    auto skin = std::make_unique<skin_t>();             // handle 0: the default skin
    skin->name = "<default skin>";
    tr.skins.push_back(std::move(skin));
}

// Not even the placeholders remain, so handle lookups give null until R_InitModels runs again.
// Shaders are held by plain pointers and are not freed here.
void R_DeleteModels() {
    tr.models.clear();
    tr.skins.clear();
}
