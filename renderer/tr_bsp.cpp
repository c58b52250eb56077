// The world map's render data: shaders, surfaces (planar faces, triangle soups and patches),
// vertices, indexes, lightmaps, the tree with its leaves and the visibility rows. The file is
// hostile: every count, offset and index is checked before it is used, and a damaged map is a
// drop error naming the file and the lump.
#include "renderer/tr_local.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct mapFile_t {
    const char *name;
    std::vector<byte> bytes;
    bspHeader_t header;
};

[[noreturn]] void R_BadLump(const mapFile_t &f, const char *what) {
    R_Error(ERR_DROP, "RE_LoadWorldMap: %s has a damaged %s lump", f.name, what);
}

template <class T>
std::vector<T> R_Lump(const mapFile_t &f, int lump, const char *what) {
    const bspLump_s &l = f.header.lumps[lump];
    if (l.fileofs < 0 || l.filelen < 0 || size_t(l.filelen) % sizeof(T) != 0 ||
        size_t(l.fileofs) + size_t(l.filelen) > f.bytes.size())
        R_BadLump(f, what);
    std::vector<T> out(size_t(l.filelen) / sizeof(T));
    if (!out.empty())
        memcpy(out.data(), f.bytes.data() + l.fileofs, size_t(l.filelen));
    return out;
}

// The map's light is stored dim, to leave room for over-bright; it is brought up here by the
// bits the map allows beyond what the display adds, keeping each colour's hue when it saturates.
// The display's share (r_overBrightBits) is the scale each draw of a world view applies as it
// shades (R_DrawColorScale; on the legacy path, R_DrawOverBright once the view is drawn), so
// light above full survives the 8-bit lightmaps.
void R_ColorShiftLightingBytes(const byte in[3], byte out[3]) {
    const int shift = R_MapLightShift();
    int r = in[0] << shift, g = in[1] << shift, b = in[2] << shift;
    const int most = std::max({ r, g, b });
    if (most > 255) {
        r = r * 255 / most;
        g = g * 255 / most;
        b = b * 255 / most;
    }
    out[0] = byte(r);
    out[1] = byte(g);
    out[2] = byte(b);
}

void R_LoadLightmaps(const mapFile_t &f, world_t &w) {
    const bspLump_s &l = f.header.lumps[LUMP_LIGHTMAPS];
    if (l.fileofs < 0 || l.filelen < 0 || l.filelen % BSP_LIGHTMAP_BYTES != 0 ||
        size_t(l.fileofs) + size_t(l.filelen) > f.bytes.size())
        R_BadLump(f, "lightmap");
    const int count = l.filelen / BSP_LIGHTMAP_BYTES;
    std::vector<byte> rgba(128 * 128 * 4);
    for (int i = 0; i < count; i++) {
        const byte *src = f.bytes.data() + l.fileofs + size_t(i) * BSP_LIGHTMAP_BYTES;
        for (int p = 0; p < 128 * 128; p++) {
            R_ColorShiftLightingBytes(src + p * 3, &rgba[size_t(p) * 4]);
            rgba[size_t(p) * 4 + 3] = 255;
        }
        char name[32];
        Com_sprintf(name, sizeof(name), "*lightmap%d", i);
        w.lightmaps.push_back(R_CreateImage(name, rgba.data(), 128, 128, IMG_NOSCALE));
    }
}

drawVert_t R_DrawVert(const bspDrawVert_t &v) {
    drawVert_t d{};
    VectorCopy(v.xyz, d.xyz);
    d.st[0] = v.st[0];
    d.st[1] = v.st[1];
    d.lightmap[0] = v.lightmap[0];
    d.lightmap[1] = v.lightmap[1];
    VectorCopy(v.normal, d.normal);
    R_ColorShiftLightingBytes(v.color, d.color);
    d.color[3] = v.color[3];
    return d;
}

bool R_Within(int64_t first, int64_t count, size_t size) {
    return first >= 0 && count >= 0 && first + count <= int64_t(size);
}

// A flare surface is a point: its place, its colour in the first texture axis and the way it
// shines in the normal. Values that are no numbers leave the flare out rather than draw it
// nowhere.
void R_LoadFlare(const bspSurface_t &in, world_t &w) {
    flare_t flare;
    for (int k = 0; k < 3; k++) {
        flare.origin[k] = in.lightmapOrigin[k];
        flare.color[k] = std::clamp(in.lightmapVecs[0][k], 0.0f, 1.0f);
        flare.normal[k] = in.lightmapVecs[2][k];
    }
    if (!std::isfinite(flare.origin[0] + flare.origin[1] + flare.origin[2]) ||
        !std::isfinite(flare.normal[0] + flare.normal[1] + flare.normal[2]) ||
        !std::isfinite(in.lightmapVecs[0][0] + in.lightmapVecs[0][1] + in.lightmapVecs[0][2]))
        return;
    R_Normalize(flare.normal);
    w.flares.push_back(flare);
    if (!w.flareShader) {
        shader_t *shader = R_FindShader("flareShader", LIGHTMAP_NONE, true);
        w.flareShader = shader && !shader->defaultShader && !shader->stages.empty() ? shader : nullptr;
    }
}

// A surface the world draws: not a flare's point, not hidden by its shader, of a kind with triangles.
static bool R_DrawnSurface(const bspSurface_t &in, const bspShader_t &sh) {
    if (in.surfaceType == MST_FLARE || (sh.surfaceFlags & SHADER_SURF_NODRAW))
        return false;
    return in.surfaceType == MST_PLANAR || in.surfaceType == MST_TRIANGLE_SOUP || in.surfaceType == MST_PATCH;
}

// The lightmap a surface's shader is made for: its own when the map has it, else vertex light.
static int R_SurfaceLightmap(const bspSurface_t &in, const world_t &w) {
    return in.lightmapNum >= 0 && size_t(in.lightmapNum) < w.lightmaps.size() ? in.lightmapNum : -1;
}

// The pictures the surfaces' shaders will ask for, in the order the surfaces ask.
static std::vector<std::string> R_SurfacePictures(const std::vector<bspShader_t> &shaders,
                                                  const std::vector<bspSurface_t> &surfaces, const world_t &w) {
    std::vector<std::string> names;
    std::vector<bool> listed(shaders.size());
    for (const bspSurface_t &in : surfaces) {
        if (in.shaderNum < 0 || size_t(in.shaderNum) >= shaders.size() || listed[size_t(in.shaderNum)])
            continue;
        const bspShader_t &sh = shaders[size_t(in.shaderNum)];
        if (!R_DrawnSurface(in, sh))
            continue;
        listed[size_t(in.shaderNum)] = true;
        char shaderName[MAX_QPATH];
        Q_strncpyz(shaderName, sh.shader, sizeof(shaderName));
        const int lightmap = R_SurfaceLightmap(in, w);
        R_ShaderPictureNames(shaderName, lightmap >= 0 ? lightmap : LIGHTMAP_BY_VERTEX, &names);
    }
    return names;
}

void R_LoadSurfaces(const mapFile_t &f, world_t &w) {
    std::vector<bspShader_t> shaders = R_Lump<bspShader_t>(f, LUMP_SHADERS, "shader");
    R_FixWorldShaders(f.name, shaders.data(), shaders.size());
    const std::vector<bspDrawVert_t> verts = R_Lump<bspDrawVert_t>(f, LUMP_DRAWVERTS, "vertex");
    const std::vector<int32_t> indexes = R_Lump<int32_t>(f, LUMP_DRAWINDEXES, "index");
    const std::vector<bspSurface_t> surfaces = R_Lump<bspSurface_t>(f, LUMP_SURFACES, "surface");
    w.vertexBytes = verts.size() * sizeof(bspDrawVert_t);
    w.surfaces.resize(surfaces.size());
    const picturePrefetch_t prefetch(R_SurfacePictures(shaders, surfaces, w));
    for (size_t i = 0; i < surfaces.size(); i++) {
        const bspSurface_t &in = surfaces[i];
        msurface_t &out = w.surfaces[i];
        if (in.shaderNum < 0 || size_t(in.shaderNum) >= shaders.size())
            R_BadLump(f, "surface");
        const bspShader_t &sh = shaders[size_t(in.shaderNum)];
        char shaderName[MAX_QPATH];
        Q_strncpyz(shaderName, sh.shader, sizeof(shaderName));   // the record need not end its name
        out.lightmap = R_SurfaceLightmap(in, w);
        out.fogNum = in.fogNum;
        if (in.surfaceType == MST_FLARE) {
            R_LoadFlare(in, w);
            continue;
        }
        if (!R_DrawnSurface(in, sh))
            continue;
        if (!R_Within(in.firstVert, in.numVerts, verts.size()))
            R_BadLump(f, "surface");
        out.shader = R_FindShader(shaderName, out.lightmap >= 0 ? out.lightmap : LIGHTMAP_BY_VERTEX, true);
        std::vector<drawVert_t> points;
        points.reserve(size_t(in.numVerts));
        for (int v = 0; v < in.numVerts; v++)
            points.push_back(R_DrawVert(verts[size_t(in.firstVert + v)]));
        if (in.surfaceType == MST_PATCH) {
            // The control points are counted before they are read: a patch wider than its
            // vertices read past them.
            if (int64_t(in.patchWidth) * in.patchHeight != in.numVerts ||
                !R_TessellatePatch(points.data(), in.patchWidth, in.patchHeight, 8, out.verts, out.indexes))
                R_BadLump(f, "surface");
            continue;
        }
        if (!R_Within(in.firstIndex, in.numIndexes, indexes.size()) || in.numIndexes % 3 != 0)
            R_BadLump(f, "surface");
        for (int k = 0; k < in.numIndexes; k++) {
            const int32_t index = indexes[size_t(in.firstIndex + k)];
            if (index < 0 || index >= in.numVerts)
                R_BadLump(f, "index");
            out.indexes.push_back(uint32_t(index));
        }
        out.verts = std::move(points);
    }
}

void R_LoadTree(const mapFile_t &f, world_t &w) {
    w.planes = R_Lump<bspPlane_t>(f, LUMP_PLANES, "plane");
    const std::vector<bspNode_t> nodes = R_Lump<bspNode_t>(f, LUMP_NODES, "node");
    const std::vector<bspLeaf_t> leafs = R_Lump<bspLeaf_t>(f, LUMP_LEAFS, "leaf");
    const std::vector<int32_t> marks = R_Lump<int32_t>(f, LUMP_LEAFSURFACES, "leaf surface");
    if (leafs.empty())
        R_BadLump(f, "leaf");
    for (int32_t m : marks)
        if (m < 0 || size_t(m) >= w.surfaces.size())
            R_BadLump(f, "leaf surface");
    w.markSurfaces.assign(marks.begin(), marks.end());
    w.numNodes = int(nodes.size());
    w.nodes.resize(nodes.size() + leafs.size());
    for (size_t i = 0; i < nodes.size(); i++) {
        mnode_t &n = w.nodes[i];
        if (nodes[i].planeNum < 0 || size_t(nodes[i].planeNum) >= w.planes.size())
            R_BadLump(f, "node");
        n.plane = nodes[i].planeNum;
        for (int side = 0; side < 2; side++) {
            const int32_t c = nodes[i].children[side];
            if (c >= 0 ? size_t(c) >= nodes.size() : size_t(-(int64_t(c) + 1)) >= leafs.size())
                R_BadLump(f, "node");
            n.children[side] = c >= 0 ? c : int(nodes.size()) + int(-(int64_t(c) + 1));
        }
    }
    for (size_t i = 0; i < leafs.size(); i++) {
        mnode_t &n = w.nodes[nodes.size() + i];
        if (!R_Within(leafs[i].firstLeafSurface, leafs[i].numLeafSurfaces, marks.size()))
            R_BadLump(f, "leaf");
        n.cluster = leafs[i].cluster;
        n.area = leafs[i].area;
        n.firstMark = leafs[i].firstLeafSurface;
        n.numMarks = leafs[i].numLeafSurfaces;
    }
}

// Bounds from the vertices themselves, not the file's, so a damaged map culls no surface it
// draws; a leaf spans its surfaces (none: an empty box that every test leaves out).
static void R_SetWorldBounds(world_t &w) {
    for (msurface_t &surf : w.surfaces) {
        VectorSet(surf.mins, 1e30f, 1e30f, 1e30f);
        VectorSet(surf.maxs, -1e30f, -1e30f, -1e30f);
        for (const drawVert_t &v : surf.verts)
            for (int k = 0; k < 3; k++) {
                surf.mins[k] = std::min(surf.mins[k], v.xyz[k]);
                surf.maxs[k] = std::max(surf.maxs[k], v.xyz[k]);
            }
    }
    for (size_t i = size_t(w.numNodes); i < w.nodes.size(); i++) {
        mnode_t &n = w.nodes[i];
        VectorSet(n.mins, 1e30f, 1e30f, 1e30f);
        VectorSet(n.maxs, -1e30f, -1e30f, -1e30f);
        for (int m = 0; m < n.numMarks; m++) {
            const msurface_t &surf = w.surfaces[size_t(w.markSurfaces[size_t(n.firstMark + m)])];
            // A deform moves the vertices each frame: the leaf is then never left out whole.
            if (surf.shader && !surf.shader->deforms.empty()) {
                VectorSet(n.mins, -1e30f, -1e30f, -1e30f);
                VectorSet(n.maxs, 1e30f, 1e30f, 1e30f);
                break;
            }
            for (int k = 0; k < 3; k++) {
                n.mins[k] = std::min(n.mins[k], surf.mins[k]);
                n.maxs[k] = std::max(n.maxs[k], surf.maxs[k]);
            }
        }
    }
}

void R_LoadVisibility(const mapFile_t &f, world_t &w) {
    const std::vector<byte> vis = R_Lump<byte>(f, LUMP_VISIBILITY, "visibility");
    if (vis.empty())
        return;
    int32_t header[2];
    if (vis.size() < sizeof(header))
        R_BadLump(f, "visibility");
    memcpy(header, vis.data(), sizeof(header));
    const int64_t clusters = header[0], bytes = header[1];
    if (clusters < 0 || bytes < (clusters + 7) / 8 || 8 + clusters * bytes > int64_t(vis.size()))
        R_BadLump(f, "visibility");
    w.numClusters = int(clusters);
    w.clusterBytes = int(bytes);
    w.vis.assign(vis.begin() + 8, vis.begin() + 8 + clusters * bytes);
    for (mnode_t &n : w.nodes)
        if (n.plane < 0 && n.cluster >= w.numClusters)
            n.cluster = -1;   // a cluster the rows do not cover sees nothing
}

void R_LoadBrushModels(const mapFile_t &f, world_t &w) {
    const std::vector<bspModel_t> models = R_Lump<bspModel_t>(f, LUMP_MODELS, "model");
    for (size_t i = 0; i < models.size(); i++) {
        if (!R_Within(models[i].firstSurface, models[i].numSurfaces, w.surfaces.size()))
            R_BadLump(f, "model");
        bmodel_t b;
        VectorCopy(models[i].mins, b.bounds[0]);
        VectorCopy(models[i].maxs, b.bounds[1]);
        b.firstSurface = models[i].firstSurface;
        b.numSurfaces = models[i].numSurfaces;
        w.bmodels.push_back(b);
    }
}

// The fog volumes: each a brush of the map and the shader whose fogParms give its colour and
// depth. The brush's planes face out of it as the collision data has them.
void R_LoadFogs(const mapFile_t &f, world_t &w) {
    const std::vector<bspFog_t> fogs = R_Lump<bspFog_t>(f, LUMP_FOGS, "fog");
    if (fogs.empty())
        return;
    const std::vector<bspBrush_t> brushes = R_Lump<bspBrush_t>(f, LUMP_BRUSHES, "brush");
    const std::vector<bspBrushSide_t> sides = R_Lump<bspBrushSide_t>(f, LUMP_BRUSHSIDES, "brush side");
    for (const bspFog_t &in : fogs) {
        if (in.brushNum < 0 || size_t(in.brushNum) >= brushes.size())
            R_BadLump(f, "fog");
        const bspBrush_t &brush = brushes[size_t(in.brushNum)];
        if (!R_Within(brush.firstSide, brush.numSides, sides.size()) || brush.numSides < 1)
            R_BadLump(f, "brush");
        if (in.visibleSide < -1 || in.visibleSide >= brush.numSides)
            R_BadLump(f, "fog");
        fog_t fog;
        char shaderName[MAX_QPATH];
        Q_strncpyz(shaderName, in.shader, sizeof(shaderName));
        fog.shader = shaderName;
        fog.visibleSide = in.visibleSide;
        for (int s = 0; s < brush.numSides; s++) {
            const int32_t plane = sides[size_t(brush.firstSide + s)].planeNum;
            if (plane < 0 || size_t(plane) >= w.planes.size())
                R_BadLump(f, "brush side");
            fog.planes.push_back(w.planes[size_t(plane)]);
        }
        if (const shaderMaterial_t *m = ShaderScript_Find(tr.library, shaderName); m && m->hasFog) {
            VectorCopy(m->fogColor, fog.color);
            // No depth, or a nonsense one, would divide by zero: such fog is opaque at once.
            fog.depthForOpaque = std::isfinite(m->fogDepthForOpaque) && m->fogDepthForOpaque >= 1 ? m->fogDepthForOpaque : 1;
        } else {
            R_Printf(PRINT_WARNING, "WARNING: fog shader '%s' has no fogParms\n", shaderName);
            fog.planes.clear();   // nothing lies in a fog that has no colour
        }
        w.fogs.push_back(std::move(fog));
    }
}

// The value of a key of the first entity, the world's; "" when it has none.
std::string R_WorldspawnValue(const std::string &entities, const char *key) {
    const char *s = entities.c_str();
    if (strcmp(COM_Parse(&s), "{") != 0)
        return "";
    while (s) {
        const std::string name = COM_Parse(&s);
        if (name.empty() || name == "}")
            break;
        const std::string value = COM_Parse(&s);
        if (!Q_stricmp(name.c_str(), key))
            return value;
    }
    return "";
}

// The light grid spans the world model's bounds; a lump that does not hold exactly its points
// is left out (models get the plain light), since its points cannot be placed.
void R_LoadLightGrid(const mapFile_t &f, world_t &w) {
    const std::vector<byte> data = R_Lump<byte>(f, LUMP_LIGHTGRID, "light grid");
    if (data.empty() || w.bmodels.empty())
        return;
    R_SetupLightGrid(w.lightGrid, w.bmodels[0].bounds[0], w.bmodels[0].bounds[1],
                     R_WorldspawnValue(w.entityString, "gridsize").c_str());
    const int64_t points = int64_t(w.lightGrid.bounds[0]) * w.lightGrid.bounds[1] * w.lightGrid.bounds[2];
    if (points <= 0 || int64_t(data.size()) != points * BSP_LIGHTGRID_BYTES) {
        R_Printf(PRINT_WARNING, "WARNING: light grid mismatch in %s\n", f.name);
        return;
    }
    w.lightGrid.data = data;
    for (size_t p = 0; p < data.size(); p += BSP_LIGHTGRID_BYTES) {
        R_ColorShiftLightingBytes(&data[p], &w.lightGrid.data[p]);
        R_ColorShiftLightingBytes(&data[p + 3], &w.lightGrid.data[p + 3]);
    }
}

}   // namespace

bool R_TessellatePatch(const drawVert_t *points, int width, int height, int level, std::vector<drawVert_t> &verts,
                       std::vector<uint32_t> &indexes) {
    if (width < 3 || height < 3 || !(width & 1) || !(height & 1) || width > 129 || height > 129 || level < 1)
        return false;
    const int blocksW = (width - 1) / 2, blocksH = (height - 1) / 2;
    const int outW = blocksW * level + 1, outH = blocksH * level + 1;
    verts.assign(size_t(outW) * size_t(outH), drawVert_t{});
    for (int j = 0; j < outH; j++) {
        const int by = std::min(j / level, blocksH - 1);
        const float v = float(j - by * level) / float(level);
        const float bv[3] = { (1 - v) * (1 - v), 2 * v * (1 - v), v * v };
        for (int i = 0; i < outW; i++) {
            const int bx = std::min(i / level, blocksW - 1);
            const float u = float(i - bx * level) / float(level);
            const float bu[3] = { (1 - u) * (1 - u), 2 * u * (1 - u), u * u };
            drawVert_t &o = verts[size_t(j) * outW + i];
            float color[4] = { 0, 0, 0, 0 };
            for (int m = 0; m < 3; m++)
                for (int k = 0; k < 3; k++) {
                    const drawVert_t &p = points[(2 * by + m) * width + 2 * bx + k];
                    const float weight = bv[m] * bu[k];
                    VectorMA(o.xyz, weight, p.xyz, o.xyz);
                    VectorMA(o.normal, weight, p.normal, o.normal);
                    for (int c = 0; c < 2; c++) {
                        o.st[c] += weight * p.st[c];
                        o.lightmap[c] += weight * p.lightmap[c];
                    }
                    for (int c = 0; c < 4; c++)
                        color[c] += weight * p.color[c];
                }
            R_Normalize(o.normal);
            for (int c = 0; c < 4; c++)
                o.color[c] = byte(std::clamp(color[c] + 0.5f, 0.0f, 255.0f));
        }
    }
    // Clockwise seen from the side the control rows and columns make the front, like the faces.
    indexes.clear();
    for (int j = 0; j + 1 < outH; j++)
        for (int i = 0; i + 1 < outW; i++) {
            const uint32_t a = uint32_t(j * outW + i), b = a + 1, c = a + uint32_t(outW), d = c + 1;
            indexes.insert(indexes.end(), { a, c, b, b, c, d });
        }
    return true;
}

void R_FreeWorld() {
    tr.world.reset();
    tr.viewCluster = -1;
    // Inline models name the world's surfaces; they go with it.
    for (auto &model : tr.models)
        if (model && model->type == MOD_BRUSH)
            model->type = MOD_BAD;
}

void RE_LoadWorldMap(const char *name) {
    if (!name || !name[0])
        R_Error(ERR_DROP, "RE_LoadWorldMap: no map name");
    // The old world's lightmaps and the images its list draws must outlive the list in flight.
    R_WaitRenderThreadIdle();
    mapFile_t f{ name, {}, {} };
    void *buffer = nullptr;
    const int length = ri.ReadWholeFile ? ri.ReadWholeFile(name, &buffer) : -1;
    if (length < 0 || !buffer)
        R_Error(ERR_DROP, "RE_LoadWorldMap: %s not found", name);
    f.bytes.assign(static_cast<const byte *>(buffer), static_cast<const byte *>(buffer) + length);
    if (ri.FS_FreeFile)
        ri.FS_FreeFile(buffer);
    if (f.bytes.size() < sizeof(bspHeader_t))
        R_Error(ERR_DROP, "RE_LoadWorldMap: %s is too short to be a map", name);
    memcpy(&f.header, f.bytes.data(), sizeof(f.header));
    if (f.header.ident != BSP_IDENT || f.header.version != BSP_VERSION)
        R_Error(ERR_DROP, "RE_LoadWorldMap: %s has wrong version number (%i should be %i)", name, f.header.version,
                BSP_VERSION);

    R_FreeWorld();
    auto w = std::make_unique<world_t>();
    w->name = name;
    char base[MAX_QPATH];
    COM_StripExtension(COM_SkipPath(name), base, sizeof(base));
    w->baseName = base;
    // The shaders the surfaces make look up the lightmaps, so the world is current while loading.
    tr.world = std::move(w);
    try {
        R_LoadLightmaps(f, *tr.world);
        R_LoadSurfaces(f, *tr.world);
        R_LoadTree(f, *tr.world);
        R_SetWorldBounds(*tr.world);
        R_LoadVisibility(f, *tr.world);
        R_LoadBrushModels(f, *tr.world);
        R_FindOcclusionPieces(*tr.world);
        const std::vector<char> entities = R_Lump<char>(f, LUMP_ENTITIES, "entity");
        tr.world->entityString.assign(entities.begin(), std::find(entities.begin(), entities.end(), '\0'));
        R_LoadFogs(f, *tr.world);
        for (const msurface_t &surf : tr.world->surfaces)
            if (surf.fogNum < -1 || surf.fogNum >= int(tr.world->fogs.size()))
                R_BadLump(f, "surface");
        R_LoadLightGrid(f, *tr.world);
    } catch (...) {
        tr.world.reset();
        throw;
    }
    for (size_t i = 1; i < tr.world->bmodels.size(); i++) {
        char model[16];
        Com_sprintf(model, sizeof(model), "*%d", int(i));
        R_AddBrushModel(model, int(i));
    }
    tr.viewCluster = -1;
    // The frames drawn from here to the end of the registration are the level's loading frames:
    // their presents need not hold up the rest of its load.
    if (tr.backend)
        tr.backend->PresentAside(true);
}

void RE_UseWorldVisData(const byte *vis) {
    if (tr.world)
        tr.world->externalVis = vis;
}

qboolean RE_NextEntityToken(char *buffer, int size) {
    if (!tr.world || !buffer || size < 1)
        return qfalse;
    const std::string &text = tr.world->entityString;
    const char *start = text.c_str() + std::min(tr.world->entityParse, text.size());
    const char *s = start;
    const char *token = COM_Parse(&s);
    Q_strncpyz(buffer, token, size);
    if (!s && !token[0]) {
        tr.world->entityParse = 0;
        return qfalse;
    }
    tr.world->entityParse = s ? size_t(s - text.c_str()) : text.size();
    return qtrue;
}
