// engine/cm/cm_load.cpp — reads the collision model out of an IBSP version 46 map. The file is
// hostile: every lump, count and index is checked before it is used, and a bad map is a drop
// error that names the map and the lump.
#include "engine/cm/bsp_format.h"
#include "engine/cm/cm_local.h"
#include "engine/common/common.h"
#include "engine/fs/fs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// The one loaded map. Its sides point into its planes and its brushes into its sides, so those
// arrays must not be resized once the later ones are filled.
cmWorld_t cm;

namespace {

const char *const lumpNames[BSP_LUMP_COUNT] = {
    "entities", "shaders", "planes", "nodes", "leafs", "leaf surfaces", "leaf brushes", "models",
    "brushes", "brush sides", "vertexes", "mesh verts", "effects", "surfaces", "lightmaps",
    "light volumes", "visibility",
};

// Record size of each lump; 1 for the lumps read as bytes.
const size_t lumpRecordSizes[BSP_LUMP_COUNT] = {
    1, sizeof(bspShader_t), sizeof(bspPlane_t), sizeof(bspNode_t), sizeof(bspLeaf_t),
    sizeof(int32_t), sizeof(int32_t), sizeof(bspModel_t), sizeof(bspBrush_t), sizeof(bspBrushSide_t),
    sizeof(bspDrawVert_t), sizeof(int32_t), sizeof(bspFog_t), sizeof(bspSurface_t),
    BSP_LIGHTMAP_BYTES, BSP_LIGHTGRID_BYTES, 1,
};

// A borrowed view of the file's bytes, which the caller keeps alive for the whole load. The header
// is a copy, so reading it does not depend on how the bytes are aligned.
struct mapFile_t {
    const char *name;
    const byte *data;
    size_t length;
    bspHeader_t header;
};

// Does not return, so callers go on as if the checked condition held. The detail is formatted
// first and cut at 255 characters, then put into the message with the map and lump names.
[[noreturn]] __attribute__((format(printf, 3, 4))) void damaged(const mapFile_t &f, int lump, const char *fmt, ...) {
    char detail[256];
    va_list args;
    va_start(args, fmt);
    vsnprintf(detail, sizeof(detail), fmt, args);
    va_end(args);
    Com_RaiseError(ERR_DROP, "CM_LoadMap: %s has a damaged %s lump: %s", f.name, lumpNames[lump], detail);
}

// Copies a lump out of the file (its offset need not be aligned) after checking that it lies
// inside the file and holds whole records.
template <class T> std::vector<T> readLump(const mapFile_t &f, int lump) {
    const bspLump_s &l = f.header.lumps[lump];
    if (l.fileofs < 0 || l.filelen < 0)
        damaged(f, lump, "negative offset %d or length %d", l.fileofs, l.filelen);
    // Both numbers are known to be non-negative here, and two 31-bit values added as size_t cannot
    // wrap, so the comparison is exact.
    if (size_t(l.fileofs) + size_t(l.filelen) > f.length)
        damaged(f, lump, "it runs past the end of the file (%d bytes from %d)", l.filelen, l.fileofs);
    // A plane lump of 40 bytes is refused, for example: 40 % 16 leaves 8 bytes that belong to no
    // record.
    if (size_t(l.filelen) % sizeof(T) != 0)
        damaged(f, lump, "length %d is not a whole number of records", l.filelen);
    std::vector<T> out(size_t(l.filelen) / sizeof(T));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!out.empty())
        memcpy(out.data(), f.data + l.fileofs, out.size() * sizeof(T));
    return out;
}

// A range [first, first + count) must lie inside an array of `size` entries.
void checkRange(const mapFile_t &f, int lump, const char *what, int first, int count, size_t size) {
    // The sign tests come first because a negative value cast to size_t would turn huge. An empty
    // range may start right at the end: first 10, count 0 passes for 10 entries.
    if (first < 0 || count < 0 || size_t(first) + size_t(count) > size) {
        damaged(f, lump, "%s %d+%d out of range", what, first, count);
    }
}

void checkIndex(const mapFile_t &f, int lump, const char *what, int index, size_t size) {
    if (index < 0 || size_t(index) >= size) {
        damaged(f, lump, "%s %d out of range (%zu entries)", what, index, size);
    }
}

void loadPlanes(const mapFile_t &f) {
    std::vector<bspPlane_t> in = readLump<bspPlane_t>(f, LUMP_PLANES);
    // Sized once, before loadBrushes takes addresses of the elements.
    cm.planes.resize(in.size());
    for (size_t i = 0; i < in.size(); i++) {
        cplane_t &p = cm.planes[i];
        // Clears the fields the file does not supply. The sign bits are worked out last because
        // they depend on the normal copied just before.
        memset(&p, 0, sizeof(p));
        VectorCopy(in[i].normal, p.normal);
        p.dist = in[i].dist;
        CM_SetPlaneSignbits(&p);
    }
}

// Needs the planes in place. Sides are completed before brushes, because each brush keeps a
// pointer to its first side and a count instead of a copy.
void loadBrushes(const mapFile_t &f, const std::vector<bspShader_t> &shaders) {
    std::vector<bspBrushSide_t> sides = readLump<bspBrushSide_t>(f, LUMP_BRUSHSIDES);
    cm.sides.resize(sides.size());
    for (size_t i = 0; i < sides.size(); i++) {
        checkIndex(f, LUMP_BRUSHSIDES, "plane", sides[i].planeNum, cm.planes.size());
        checkIndex(f, LUMP_BRUSHSIDES, "shader", sides[i].shaderNum, shaders.size());
        cm.sides[i].plane = &cm.planes[sides[i].planeNum];
        cm.sides[i].surfaceFlags = shaders[sides[i].shaderNum].surfaceFlags;
    }
    std::vector<bspBrush_t> in = readLump<bspBrush_t>(f, LUMP_BRUSHES);
    cm.brushes.resize(in.size());
    for (size_t i = 0; i < in.size(); i++) {
        checkRange(f, LUMP_BRUSHES, "side range", in[i].firstSide, in[i].numSides, cm.sides.size());
        checkIndex(f, LUMP_BRUSHES, "shader", in[i].shaderNum, shaders.size());
        cmBrush_t &b = cm.brushes[i];
        b.contents = shaders[in[i].shaderNum].contentFlags;
        b.sides = cm.sides.data() + in[i].firstSide;
        b.numSides = in[i].numSides;
        b.checkStamp = 0;
        // Bounds come from the axial sides, so a brush without them is simply never culled.
        VectorSet(b.mins, -1e30f, -1e30f, -1e30f);
        // The box starts practically unbounded and each axial side can only tighten it. A side
        // with normal (1,0,0) and dist 64 brings maxs[0] to 64; one with (-1,0,0) and dist 32
        // means x >= -32 and raises mins[0] to -32.
        VectorSet(b.maxs, 1e30f, 1e30f, 1e30f);
        for (int s = 0; s < b.numSides; s++) {
            const cplane_t *p = b.sides[s].plane;
            for (int axis = 0; axis < 3; axis++) {
                // The comparison is exact on purpose of correctness: a slightly tilted plane does
                // not bound the brush at its dist, so it is left out and the box stays larger than
                // the brush.
                if (p->normal[axis] == 1.0f && p->normal[(axis + 1) % 3] == 0.0f && p->normal[(axis + 2) % 3] == 0.0f)
                    b.maxs[axis] = std::min(b.maxs[axis], p->dist);
                if (p->normal[axis] == -1.0f && p->normal[(axis + 1) % 3] == 0.0f && p->normal[(axis + 2) % 3] == 0.0f)
                    b.mins[axis] = std::max(b.mins[axis], -p->dist);
            }
        }
    }
}

// Fills nodes, leaf brush numbers and leaves, and derives the cluster and area counts. Planes and
// brushes must be loaded already, since their sizes are the limits for the indexes here.
void loadTree(const mapFile_t &f) {
    std::vector<bspNode_t> nodes = readLump<bspNode_t>(f, LUMP_NODES);
    std::vector<bspLeaf_t> leafs = readLump<bspLeaf_t>(f, LUMP_LEAFS);
    if (leafs.empty())
        damaged(f, LUMP_LEAFS, "the map has no leafs");
    // Children always come after their node and have one parent, so the tree has no cycle and
    // no shared branch, and walking it is bounded by its size.
    std::vector<byte> referenced(nodes.size(), 0);
    cm.nodes.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); i++) {
        checkIndex(f, LUMP_NODES, "plane", nodes[i].planeNum, cm.planes.size());
        cm.nodes[i].plane = &cm.planes[nodes[i].planeNum];
        for (int c = 0; c < 2; c++) {
            int child = nodes[i].children[c];
            if (child < 0) {
                // Child -1 checks leaf 0. Adding one before negating keeps even the lowest 32-bit
                // integer from overflowing.
                checkIndex(f, LUMP_NODES, "leaf child", -(child + 1), leafs.size());
            } else {
                // Node 5 may name node 6 or later, but not itself, an earlier node or one that
                // another node has claimed. Leaves are not marked, so several nodes may end in the
                // same leaf.
                if (size_t(child) <= i || size_t(child) >= nodes.size() || referenced[child])
                    damaged(f, LUMP_NODES, "node %d has a bad child %d", int(i), child);
                referenced[child] = 1;
            }
            cm.nodes[i].children[c] = child;
        }
    }

    std::vector<int32_t> leafBrushes = readLump<int32_t>(f, LUMP_LEAFBRUSHES);
    // Checked once here, so that boundTree can use the numbers as indexes without testing them
    // again.
    for (int32_t b : leafBrushes)
        checkIndex(f, LUMP_LEAFBRUSHES, "brush", b, cm.brushes.size());
    cm.leafBrushes.assign(leafBrushes.begin(), leafBrushes.end());

    cm.leaves.resize(leafs.size());
    int maxCluster = -1, maxArea = -1;
    for (size_t i = 0; i < leafs.size(); i++) {
        const bspLeaf_t &in = leafs[i];
        // -1 is a legal cluster and a legal area, meaning none; the upper limits bound the tables
        // sized from these numbers later.
        if (in.cluster < -1 || in.cluster >= CM_MAX_CLUSTERS)
            damaged(f, LUMP_LEAFS, "leaf %d has cluster %d", int(i), in.cluster);
        if (in.area < -1 || in.area >= CM_MAX_AREAS)
            damaged(f, LUMP_LEAFS, "leaf %d has area %d", int(i), in.area);
        checkRange(f, LUMP_LEAFS, "leaf brush range", in.firstLeafBrush, in.numLeafBrushes, leafBrushes.size());
        cmLeaf_t &out = cm.leaves[i];
        out.cluster = in.cluster;
        out.area = in.area;
        out.firstLeafBrush = in.firstLeafBrush;
        out.numLeafBrushes = in.numLeafBrushes;
        maxCluster = std::max(maxCluster, in.cluster);
        maxArea = std::max(maxArea, in.area);
    }
    // Highest number plus one, so gaps count: leaves in clusters 0, 3 and -1 give 4, and a map
    // whose leaves are all -1 gives 0. loadVisibility may raise the cluster count afterwards.
    cm.numClusters = maxCluster + 1;
    cm.numAreas = maxArea + 1;
}

// Builds collision patches from the curved surfaces and records in patchOfSurface which patch each
// surface became, or -1. That table keeps one entry per surface, so later steps also use its size
// to check surface numbers.
void loadPatches(const mapFile_t &f, const std::vector<bspShader_t> &shaders, std::vector<int> &patchOfSurface) {
    std::vector<bspSurface_t> surfaces = readLump<bspSurface_t>(f, LUMP_SURFACES);
    std::vector<bspDrawVert_t> verts = readLump<bspDrawVert_t>(f, LUMP_DRAWVERTS);
    patchOfSurface.assign(surfaces.size(), -1);
    std::vector<cmPoint_t> points;
    for (size_t i = 0; i < surfaces.size(); i++) {
        const bspSurface_t &s = surfaces[i];
        if (s.surfaceType != MST_PATCH)
            continue;
        checkIndex(f, LUMP_SURFACES, "shader", s.shaderNum, shaders.size());
        checkRange(f, LUMP_SURFACES, "vertex range", s.firstVert, s.numVerts, verts.size());
        int w = s.patchWidth, h = s.patchHeight;
        // A grid of quadratic patches that share edges has an odd number of points each way, at
        // least 3. The side limits are tested before the product is formed; a 5 x 3 grid needs 15
        // vertices.
        if (w < 3 || h < 3 || w > CM_MAX_PATCH_SIDE || h > CM_MAX_PATCH_SIDE || !(w & 1) || !(h & 1) || w * h > s.numVerts)
            damaged(f, LUMP_SURFACES, "curved surface of %d x %d control points", w, h);
        const bspShader_t &shader = shaders[s.shaderNum];
        if (!shader.contentFlags)
            continue;   // nothing can collide with it
        points.resize(size_t(w) * h);
        for (int p = 0; p < w * h; p++)
            VectorCopy(verts[s.firstVert + p].xyz, points[p].data());
        cmPatch_t patch{};
        patch.contents = shader.contentFlags;
        patch.surfaceFlags = shader.surfaceFlags;
        CM_BuildPatchFacets(&patch, points.data(), w, h);
        // The facets of all patches collect in one array, so the limit is for the whole map and is
        // tested after each patch is built.
        if (cm.facets.size() > CM_MAX_FACETS)
            damaged(f, LUMP_SURFACES, "curved surfaces make more than %d collision facets", CM_MAX_FACETS);
        // Taken before the push, so the old size is the new patch's number.
        patchOfSurface[i] = int(cm.patches.size());
        cm.patches.push_back(patch);
    }
}

// Turns each leaf's surface list into a list of patches alone. If a leaf names surfaces 4, 7 and 9
// and only 7 became a patch, number 2, the leaf gets the single entry 2. The leaves are passed in
// as file records because cm.leaves does not keep their surface ranges, and loadTree must have
// sized cm.leaves from the same lump.
void loadLeafSurfaces(const mapFile_t &f, const std::vector<bspLeaf_t> &leafs, const std::vector<int> &patchOfSurface) {
    std::vector<int32_t> leafSurfaces = readLump<int32_t>(f, LUMP_LEAFSURFACES);
    for (int32_t s : leafSurfaces)
        checkIndex(f, LUMP_LEAFSURFACES, "surface", s, patchOfSurface.size());
    for (size_t i = 0; i < leafs.size(); i++) {
        checkRange(f, LUMP_LEAFS, "leaf surface range", leafs[i].firstLeafSurface, leafs[i].numLeafSurfaces,
                   leafSurfaces.size());
        cmLeaf_t &leaf = cm.leaves[i];
        leaf.firstLeafPatch = int(cm.leafPatches.size());
        for (int k = 0; k < leafs[i].numLeafSurfaces; k++) {
            int patch = patchOfSurface[leafSurfaces[leafs[i].firstLeafSurface + k]];
            if (patch >= 0)
                cm.leafPatches.push_back(patch);
        }
        // The growth of the shared list since this leaf began; 0 for a leaf without patches.
        leaf.numLeafPatches = int(cm.leafPatches.size()) - leaf.firstLeafPatch;
    }
}

// Widens a reach to cover a box and adds its content bits. Adding an inside-out, still empty reach
// changes nothing, so empty leaves need no special case.
void addReach(cmNodeReach_t &r, const vec3_t mins, const vec3_t maxs, int contents) {
    for (int i = 0; i < 3; i++) {
        r.mins[i] = std::min(r.mins[i], mins[i]);
        r.maxs[i] = std::max(r.maxs[i], maxs[i]);
    }
    r.contents |= contents;
}

// Children come after their node, so walking the nodes from the last one up finds both children's
// reach ready. A brush without sides is never clipped, so it adds nothing.
void boundTree() {
    auto leafReach = [](const cmLeaf_t &leaf) {
        // Starts inside out, minimum above maximum, so the first box added replaces both corners.
        // A brush that kept its unbounded box stretches the reach just as far, so the brush stays
        // within it.
        cmNodeReach_t r{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}, 0};
        for (int i = 0; i < leaf.numLeafBrushes; i++) {
            const cmBrush_t &b = cm.brushes[cm.leafBrushes[leaf.firstLeafBrush + i]];
            if (b.numSides > 0)
                addReach(r, b.mins, b.maxs, b.contents);
        }
        for (int i = 0; i < leaf.numLeafPatches; i++) {
            const cmPatch_t &p = cm.patches[cm.leafPatches[leaf.firstLeafPatch + i]];
            addReach(r, p.mins, p.maxs, p.contents);
        }
        return r;
    };
    cm.nodeReach.resize(cm.nodes.size());
    // The index is unsigned, so it is tested before it is lowered: three nodes are visited as 2,
    // 1, 0, and a map without nodes skips the loop.
    for (size_t n = cm.nodes.size(); n-- > 0;) {
        cmNodeReach_t r{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}, 0};
        for (int child : cm.nodes[n].children) {
            // Node reaches are looked up, leaf reaches worked out on the spot: child -4 is leaf 3.
            const cmNodeReach_t c = child >= 0 ? cm.nodeReach[child] : leafReach(cm.leaves[-(child + 1)]);
            addReach(r, c.mins, c.maxs, c.contents);
        }
        cm.nodeReach[n] = r;
    }
}

// Each model keeps its brushes as a range and its patches as a list, because the surfaces in its
// range that made no patch have to be dropped. Runs after loadPatches, which fills the table it
// reads.
void loadModels(const mapFile_t &f, const std::vector<int> &patchOfSurface) {
    std::vector<bspModel_t> in = readLump<bspModel_t>(f, LUMP_MODELS);
    if (in.empty())
        damaged(f, LUMP_MODELS, "the map has no world model");
    cm.models.resize(in.size());
    for (size_t i = 0; i < in.size(); i++) {
        checkRange(f, LUMP_MODELS, "brush range", in[i].firstBrush, in[i].numBrushes, cm.brushes.size());
        checkRange(f, LUMP_MODELS, "surface range", in[i].firstSurface, in[i].numSurfaces, patchOfSurface.size());
        cmModel_t &m = cm.models[i];
        VectorCopy(in[i].mins, m.mins);
        VectorCopy(in[i].maxs, m.maxs);
        m.firstBrush = in[i].firstBrush;
        m.numBrushes = in[i].numBrushes;
        for (int s = 0; s < in[i].numSurfaces; s++)
            if (patchOfSurface[in[i].firstSurface + s] >= 0)
                m.patches.push_back(patchOfSurface[in[i].firstSurface + s]);
    }
}

void loadVisibility(const mapFile_t &f) {
    std::vector<byte> in = readLump<byte>(f, LUMP_VISIBILITY);
    if (in.empty()) {
        // No visibility data: every cluster sees every other.
        cm.clusterBytes = (cm.numClusters + 7) / 8;
        // One row with its bits set serves all clusters, because a stride of 0 puts each cluster's
        // row at the same place. The minimum of one byte keeps the row non-empty when there are no
        // clusters.
        cm.vis.assign(std::max(cm.clusterBytes, 1), 0xff);
        cm.visRowStride = 0;
    } else {
        if (in.size() < 8)
            damaged(f, LUMP_VISIBILITY, "%zu bytes is too short for its header", in.size());
        // The lump opens with two integers, the number of rows and the bytes in each; the bit rows
        // follow from byte 8.
        int32_t rows, rowBytes;
        memcpy(&rows, in.data(), 4);
        memcpy(&rowBytes, in.data() + 4, 4);
        // A row needs a bit for each cluster: 100 rows need at least 13 bytes, since 12 give only
        // 96 bits. The products are taken in 64 bits, where two 32-bit factors cannot overflow.
        if (rows < 0 || rowBytes < 0 || rows > CM_MAX_CLUSTERS || int64_t(rowBytes) * 8 < rows ||
            int64_t(rows) * rowBytes > int64_t(in.size()) - 8)
            damaged(f, LUMP_VISIBILITY, "%d rows of %d bytes do not fit", rows, rowBytes);
        if (cm.numClusters > rows)
            damaged(f, LUMP_VISIBILITY, "a leaf names cluster %d of %d", cm.numClusters - 1, rows);
        // The file may hold more rows than the leaves use, and its count then replaces the one
        // from loadTree. Fewer rows were refused above, since a leaf's cluster would have no row.
        cm.numClusters = rows;
        cm.clusterBytes = rowBytes;
        cm.vis.assign(in.begin() + 8, in.begin() + 8 + size_t(rows) * rowBytes);
        cm.visRowStride = rowBytes;
        if (cm.vis.empty())
            cm.vis.assign(1, 0);
    }
    // As wide as a real row but with no bit set, for a place that sees nothing.
    cm.noVisRow.assign(std::max(cm.clusterBytes, 1), 0);
}

// Lumps the collision model does not read must still lie inside the file and hold whole records.
void checkOtherLumps(const mapFile_t &f) {
    // These have no record type being read, so the size comes from the table: a lightmap lump must
    // be a multiple of 128 * 128 * 3 = 49152 bytes.
    for (int lump : {LUMP_DRAWINDEXES, LUMP_FOGS, LUMP_LIGHTMAPS, LUMP_LIGHTGRID}) {
        const bspLump_s &l = f.header.lumps[lump];
        if (l.fileofs < 0 || l.filelen < 0)
            damaged(f, lump, "negative offset %d or length %d", l.fileofs, l.filelen);
        if (size_t(l.fileofs) + size_t(l.filelen) > f.length)
            damaged(f, lump, "it runs past the end of the file (%d bytes from %d)", l.filelen, l.fileofs);
        if (size_t(l.filelen) % lumpRecordSizes[lump] != 0)
            damaged(f, lump, "length %d is not a whole number of records", l.filelen);
    }
}

// The order matters. Sides need planes and shaders, the tree checks brush numbers, leaf patches
// need both the leaves and the patch table, and boundTree needs those leaf patches. Visibility
// compares its rows with the cluster count from the tree.
void loadAll(const mapFile_t &f) {
    std::vector<char> entities = readLump<char>(f, LUMP_ENTITIES);
    // The text need not end in a NUL; it stops at the first one or at the lump's end.
    if (!entities.empty())
        cm.entityText.assign(entities.data(), strnlen(entities.data(), entities.size()));
    std::vector<bspShader_t> shaders = readLump<bspShader_t>(f, LUMP_SHADERS);
    loadPlanes(f);
    loadBrushes(f, shaders);
    loadTree(f);
    std::vector<int> patchOfSurface;
    loadPatches(f, shaders, patchOfSurface);
    loadLeafSurfaces(f, readLump<bspLeaf_t>(f, LUMP_LEAFS), patchOfSurface);
    boundTree();
    loadModels(f, patchOfSurface);
    loadVisibility(f);
    checkOtherLumps(f);
    // One opening count for each ordered pair of areas, so 3 areas take 9 entries. They start at
    // zero, meaning that all portals are closed, and the flood that follows needs both arrays at
    // full size.
    cm.portalOpenings.assign(size_t(cm.numAreas) * cm.numAreas, 0);
    cm.areaFlood.assign(cm.numAreas, 0);
    CM_FloodAreaConnections();
}

} // namespace

// Assigning a fresh world frees the old arrays, so pointers obtained from the previous map no
// longer hold.
void CM_ResetMap() {
    cm = cmWorld_t();
}

void CM_LoadMapFromMemory(const char *name, const void *data, int length, int *checksum) {
    if (!name)
        name = "(unnamed)";
    // The old map goes before the new one is examined, so even a failed header check leaves no map
    // loaded.
    CM_ResetMap();
    // A negative length counts as 0 and so fails the header size test below.
    mapFile_t f{name, static_cast<const byte *>(data), length > 0 ? size_t(length) : 0, {}};
    if (!data || f.length < sizeof(bspHeader_t))
        Com_RaiseError(ERR_DROP, "CM_LoadMap: %s is too short for a map header (%d bytes)", name, length);
    memcpy(&f.header, data, sizeof(bspHeader_t));
    if (f.header.ident != BSP_IDENT || f.header.version != BSP_VERSION)
        Com_RaiseError(ERR_DROP, "CM_LoadMap: %s is not an IBSP version %d map", name, BSP_VERSION);
    try {
        loadAll(f);
    } catch (...) {
        CM_ResetMap();   // no half-loaded world stays behind the error
        throw;
    }
    // Name and loaded flag are set only after each lump has passed, and the checksum, taken over
    // the whole file, is written only on success.
    cm.name = name;
    cm.loaded = true;
    if (checksum)
        *checksum = int(Com_Md4BlockSum(data, length));
}

void CM_LoadMap(const char *name, qboolean clientLoad, int *checksum) {
    if (!name || !name[0])
        Com_RaiseError(ERR_DROP, "CM_LoadMap: no map name");
    void *buffer = nullptr;
    int length = FS_ReadWholeFile(name, &buffer);
    // An empty file that still yields a buffer is let through here and refused by
    // CM_LoadMapFromMemory as too short for a header.
    if (length < 0 || !buffer)
        Com_RaiseError(ERR_DROP, "CM_LoadMap: couldn't load %s", name);
    // The buffer belongs to this function, so it is freed on both ways out: here before the error
    // travels on, and below after success. The lumps were copied, so the world does not need it
    // any more.
    try {
        CM_LoadMapFromMemory(name, buffer, length, checksum);
    } catch (...) {
        FS_FreeFile(buffer);
        throw;
    }
    FS_FreeFile(buffer);
}

// The text belongs to the loaded world, so the pointer lasts only until the next load or reset.
const char *CM_GetEntityText() { return cm.entityText.c_str(); }
