// engine/cm/bsp_format.h — the on-disk records of an IBSP version 46 map, shared by the
// collision loader and the map builder. Every field is little-endian and 4-byte aligned.
#pragma once
#include <cstdint>

enum {
    // The file's first byte, 'I' (0x49), lands in the lowest byte, so the word is 0x50534249 and
    // one integer compare checks all four characters.
    BSP_IDENT = ('P' << 24) + ('S' << 16) + ('B' << 8) + 'I',   // "IBSP" read as a little-endian word
    BSP_VERSION = 46,
};

// These values are positions in the header's lump table. The loader's tables of names and record
// sizes are in the same order, so a value changed here must change there too.
enum bspLump_t {
    LUMP_ENTITIES = 0,
    LUMP_SHADERS = 1,
    LUMP_PLANES = 2,
    LUMP_NODES = 3,
    LUMP_LEAFS = 4,
    LUMP_LEAFSURFACES = 5,
    LUMP_LEAFBRUSHES = 6,
    LUMP_MODELS = 7,
    LUMP_BRUSHES = 8,
    LUMP_BRUSHSIDES = 9,
    LUMP_DRAWVERTS = 10,
    LUMP_DRAWINDEXES = 11,
    LUMP_FOGS = 12,
    LUMP_SURFACES = 13,
    LUMP_LIGHTMAPS = 14,
    LUMP_LIGHTGRID = 15,
    LUMP_VISIBILITY = 16,
    BSP_LUMP_COUNT = 17,
};

enum bspSurfaceType_t {
    MST_BAD = 0,
    MST_PLANAR = 1,
    MST_PATCH = 2,
    MST_TRIANGLE_SOUP = 3,
    MST_FLARE = 4,
};

// Both are counts of bytes, the offset from the start of the file. They are signed, so a reader
// has to refuse negative values before widening them.
struct bspLump_s {
    int32_t fileofs;
    int32_t filelen;
};

struct bspHeader_t {
    int32_t ident;
    int32_t version;
    bspLump_s lumps[BSP_LUMP_COUNT];
};

struct bspShader_t {
    char shader[64];
    int32_t surfaceFlags;
    int32_t contentFlags;
};

struct bspPlane_t {
    float normal[3];
    float dist;
};

// The shift by one lets leaf 0 be told from node 0: child -1 is leaf 0 and child -6 is leaf 5.
struct bspNode_t {
    int32_t planeNum;
    int32_t children[2];   // a negative child is leaf -(child + 1); children[0] is the plane's front
    int32_t mins[3];
    int32_t maxs[3];
};

struct bspLeaf_t {
    int32_t cluster;       // -1: opaque, sees nothing
    int32_t area;
    int32_t mins[3];
    int32_t maxs[3];
    // Both ranges index the leaf surface and leaf brush lumps, whose entries are in turn surface
    // and brush numbers. A model's ranges skip that step and name surfaces and brushes directly.
    int32_t firstLeafSurface;
    int32_t numLeafSurfaces;
    int32_t firstLeafBrush;
    int32_t numLeafBrushes;
};

struct bspModel_t {
    float mins[3];
    float maxs[3];
    int32_t firstSurface;
    int32_t numSurfaces;
    int32_t firstBrush;
    int32_t numBrushes;
};

struct bspBrush_t {
    int32_t firstSide;
    int32_t numSides;
    // The brush takes its contents from this shader, while each side takes its surface flags from
    // its own.
    int32_t shaderNum;
};

struct bspBrushSide_t {
    int32_t planeNum;
    int32_t shaderNum;
};

struct bspDrawVert_t {
    float xyz[3];
    float st[2];
    float lightmap[2];
    float normal[3];
    uint8_t color[4];
};

struct bspFog_t {
    char shader[64];
    int32_t brushNum;
    int32_t visibleSide;
};

struct bspSurface_t {
    int32_t shaderNum;
    int32_t fogNum;
    int32_t surfaceType;   // bspSurfaceType_t
    int32_t firstVert;
    int32_t numVerts;
    int32_t firstIndex;
    int32_t numIndexes;
    int32_t lightmapNum;
    int32_t lightmapX, lightmapY;
    int32_t lightmapWidth, lightmapHeight;
    float lightmapOrigin[3];
    float lightmapVecs[3][3];   // two texture axes, then the face normal
    int32_t patchWidth;
    int32_t patchHeight;
};

// Records are copied from the file as raw bytes, so a size that drifted would shift each later
// record. For a surface: 12 integers, 3 + 9 floats and 2 integers make 48 + 48 + 8 = 104.
static_assert(sizeof(bspHeader_t) == 8 + 8 * BSP_LUMP_COUNT, "map header");
static_assert(sizeof(bspShader_t) == 72, "shader record");
static_assert(sizeof(bspPlane_t) == 16, "plane record");
static_assert(sizeof(bspNode_t) == 36, "node record");
static_assert(sizeof(bspLeaf_t) == 48, "leaf record");
static_assert(sizeof(bspModel_t) == 40, "model record");
static_assert(sizeof(bspBrush_t) == 12, "brush record");
static_assert(sizeof(bspBrushSide_t) == 8, "brush side record");
static_assert(sizeof(bspDrawVert_t) == 44, "draw vertex record");
static_assert(sizeof(bspFog_t) == 72, "fog record");
static_assert(sizeof(bspSurface_t) == 104, "surface record");

enum { BSP_LIGHTMAP_BYTES = 128 * 128 * 3, BSP_LIGHTGRID_BYTES = 8 };
