// tests/engine/cm/cm_load_test.cpp — the loader against damaged maps: each fault is a drop
// error that names the map and the lump, and leaves no half-loaded world behind.
#include "engine/cm/bsp_format.h"
#include "engine/common/common.h"
#include "tests/engine/cm/cm_fixture.h"

#include <cstring>
#include <functional>

namespace {

// Feeds the loader a good room, a table of copies each damaged in its own way, and a map built
// from a text description, then checks what the collision world answers. Small helpers turn a lump
// number and an index into a pointer inside the raw bytes, so a table entry can spoil a field
// before the load. The loaded map is global state: tests that load one end with CM_ResetMap, while
// the damaged cases expect the failed load itself to leave the empty world.
typedef std::vector<uint8_t> bytes_t;

// Points into the vector's own storage, so writes change the map itself and a resize can leave the
// pointer stale.
bspHeader_t *Header(bytes_t &map) { return reinterpret_cast<bspHeader_t *>(map.data()); }

// Finds the lump through the header as it stands now, so fetch a record before damaging its lump's
// offset. The caller must keep index within the lump.
template <class T> T *Record(bytes_t &map, int lump, int index) {
    return reinterpret_cast<T *>(map.data() + Header(map)->lumps[lump].fileofs) + index;
}

// The cast keeps the division signed; with a plain sizeof, a negative filelen would become a huge
// unsigned number. A trailing part of a record is not counted.
template <class T> int Count(bytes_t &map, int lump) { return Header(map)->lumps[lump].filelen / int(sizeof(T)); }

// Gives -1 when no surface is a patch. The patch cases hand the result straight to Record, so they
// need a room with at least one.
int FirstPatch(bytes_t &map) {
    for (int i = 0; i < Count<bspSurface_t>(map, LUMP_SURFACES); i++)
        if (Record<bspSurface_t>(map, LUMP_SURFACES, i)->surfaceType == MST_PATCH)
            return i;
    return -1;
}

TEST(CmLoad, TheTestRoomLoadsWithItsEntities) {
    bytes_t map = TestRoomMap();
    int checksum = 0;
    CM_LoadMapFromMemory("maps/testroom.bsp", map.data(), int(map.size()), &checksum);
    EXPECT_EQ(checksum, int(Com_Md4BlockSum(map.data(), int(map.size()))));
    std::string text = CM_GetEntityText();
    EXPECT_NE(text.find("\"classname\" \"worldspawn\""), std::string::npos);
    EXPECT_NE(text.find("\"model\" \"*1\""), std::string::npos);
    EXPECT_NE(text.find("\"model\" \"*3\""), std::string::npos);
    CM_ResetMap();
    // The empty world still counts as model 0, so a reset leaves 1, not 0.
    EXPECT_EQ(CM_InlineModelCount(), 1);
}

TEST(CmLoad, DamagedMapsGiveADropErrorNamingTheLump) {
    struct Case {
        const char *why;
        const char *expected;   // in the message, beside the map's name
        std::function<void(bytes_t &)> damage;
    } cases[] = {
        {"shorter than a header", "too short", [](bytes_t &m) { m.resize(100); }},
        {"not a map", "not an IBSP", [](bytes_t &m) { Header(m)->ident = 0x12345678; }},
        {"wrong version", "not an IBSP", [](bytes_t &m) { Header(m)->version = 47; }},
        {"truncated file", "past the end", [](bytes_t &m) { m.resize(m.size() * 2 / 3); }},
        {"lump past the end", "brushes lump", [](bytes_t &m) { Header(m)->lumps[LUMP_BRUSHES].fileofs = int(m.size()) - 4; }},
        {"negative length", "planes lump", [](bytes_t &m) { Header(m)->lumps[LUMP_PLANES].filelen = -16; }},
        {"negative offset", "leafs lump", [](bytes_t &m) { Header(m)->lumps[LUMP_LEAFS].fileofs = -48; }},
        {"length not whole records", "nodes lump", [](bytes_t &m) { Header(m)->lumps[LUMP_NODES].filelen -= 4; }},
        {"offset overflow", "models lump", [](bytes_t &m) { Header(m)->lumps[LUMP_MODELS].fileofs = 0x7ffffff0; }},
        {"side plane out of range", "brush sides lump", [](bytes_t &m) { Record<bspBrushSide_t>(m, LUMP_BRUSHSIDES, 3)->planeNum = 1 << 20; }},
        {"side shader negative", "brush sides lump", [](bytes_t &m) { Record<bspBrushSide_t>(m, LUMP_BRUSHSIDES, 0)->shaderNum = -1; }},
        {"brush shader out of range", "brushes lump", [](bytes_t &m) { Record<bspBrush_t>(m, LUMP_BRUSHES, 2)->shaderNum = 99; }},
        {"brush side count negative", "brushes lump", [](bytes_t &m) { Record<bspBrush_t>(m, LUMP_BRUSHES, 1)->numSides = -3; }},
        {"brush sides past the lump", "brushes lump", [](bytes_t &m) { Record<bspBrush_t>(m, LUMP_BRUSHES, 0)->firstSide = 0x7fffffff; }},
        {"node plane out of range", "nodes lump", [](bytes_t &m) { Record<bspNode_t>(m, LUMP_NODES, 0)->planeNum = -2; }},
        {"node child loops back", "nodes lump", [](bytes_t &m) { Record<bspNode_t>(m, LUMP_NODES, 1)->children[0] = 0; }},
        {"node child shared", "nodes lump", [](bytes_t &m) {
             // Each link is valid on its own, so only a check that no child has two parents can
             // refuse this.
             bspNode_t *n = Record<bspNode_t>(m, LUMP_NODES, 0);
             n->children[1] = n->children[0];
         }},
        {"node leaf out of range", "nodes lump", [](bytes_t &m) {
             // A negative child names a leaf as -(leaf + 1), so -1000000 asks for leaf 999999.
             int last = Count<bspNode_t>(m, LUMP_NODES) - 1;
             Record<bspNode_t>(m, LUMP_NODES, last)->children[0] = -1000000;
         }},
        {"leaf brush out of range", "leaf brushes lump", [](bytes_t &m) { *Record<int32_t>(m, LUMP_LEAFBRUSHES, 0) = 5000; }},
        {"leaf brush range negative", "leafs lump", [](bytes_t &m) { Record<bspLeaf_t>(m, LUMP_LEAFS, 0)->numLeafBrushes = -1; }},
        {"leaf surface range too long", "leafs lump", [](bytes_t &m) { Record<bspLeaf_t>(m, LUMP_LEAFS, 2)->numLeafSurfaces = 1 << 30; }},
        {"leaf area beyond the limit", "leafs lump", [](bytes_t &m) { Record<bspLeaf_t>(m, LUMP_LEAFS, 0)->area = 1 << 24; }},
        {"leaf cluster below -1", "leafs lump", [](bytes_t &m) { Record<bspLeaf_t>(m, LUMP_LEAFS, 0)->cluster = -7; }},
        {"leaf cluster without a row", "visibility lump", [](bytes_t &m) { Record<bspLeaf_t>(m, LUMP_LEAFS, 0)->cluster = 3; }},
        {"leaf surface out of range", "leaf surfaces lump", [](bytes_t &m) { *Record<int32_t>(m, LUMP_LEAFSURFACES, 0) = -4; }},
        {"model brushes out of range", "models lump", [](bytes_t &m) { Record<bspModel_t>(m, LUMP_MODELS, 1)->numBrushes = 1000; }},
        {"model surfaces negative", "models lump", [](bytes_t &m) { Record<bspModel_t>(m, LUMP_MODELS, 2)->firstSurface = -1; }},
        {"no world model", "models lump", [](bytes_t &m) { Header(m)->lumps[LUMP_MODELS].filelen = 0; }},
        {"no leafs", "leafs lump", [](bytes_t &m) { Header(m)->lumps[LUMP_LEAFS].filelen = 0; }},
        {"patch of even width", "surfaces lump", [](bytes_t &m) { Record<bspSurface_t>(m, LUMP_SURFACES, FirstPatch(m))->patchWidth = 4; }},
        {"patch vertices past the lump", "surfaces lump", [](bytes_t &m) { Record<bspSurface_t>(m, LUMP_SURFACES, FirstPatch(m))->firstVert = 1 << 28; }},
        {"patch larger than its vertices", "surfaces lump", [](bytes_t &m) {
             // Five is odd, so this passes the rule that the even-width case breaks. The grid now
             // needs 25 vertices while the surface's own vertex count stays as it was.
             bspSurface_t *s = Record<bspSurface_t>(m, LUMP_SURFACES, FirstPatch(m));
             s->patchWidth = s->patchHeight = 5;
         }},
        {"patch shader out of range", "surfaces lump", [](bytes_t &m) { Record<bspSurface_t>(m, LUMP_SURFACES, FirstPatch(m))->shaderNum = 1 << 16; }},
        {"more visibility rows than fit", "visibility lump", [](bytes_t &m) { *Record<int32_t>(m, LUMP_VISIBILITY, 0) = 1000; }},
        {"visibility rows too short", "visibility lump", [](bytes_t &m) { *Record<int32_t>(m, LUMP_VISIBILITY, 1) = 0; }},
        {"visibility header cut", "visibility lump", [](bytes_t &m) { Header(m)->lumps[LUMP_VISIBILITY].filelen = 4; }},
        {"lightmaps not whole", "lightmaps lump", [](bytes_t &m) { Header(m)->lumps[LUMP_LIGHTMAPS].filelen = 12; }},
    };
    for (const Case &c : cases) {
        // Built afresh for each case, so damage never adds up and a message belongs to one fault.
        bytes_t map = TestRoomMap();
        c.damage(map);
        try {
            // The size is read after the damage, so a shortened vector is passed with its new
            // length.
            CM_LoadMapFromMemory("maps/damaged.bsp", map.data(), int(map.size()), nullptr);
            ADD_FAILURE() << c.why << ": loaded";
        } catch (const comError_t &e) {
            EXPECT_EQ(e.level(), ERR_DROP) << c.why;
            EXPECT_NE(strstr(e.what(), "maps/damaged.bsp"), nullptr) << c.why << ": " << e.what();
            EXPECT_NE(strstr(e.what(), c.expected), nullptr) << c.why << ": " << e.what();
        }
        // Nothing of the bad map stays: the empty world answers every query.
        EXPECT_EQ(CM_InlineModelCount(), 1) << c.why;
        // In the test room this line runs down through the floor, whose top is at z = 0. The mask
        // of -1 has every bit set, so a floor brush left behind would give a fraction below 1.
        vec3_t a = {0, 0, 0}, b = {0, 0, -100};
        traceResult_t tr;
        CM_TraceBox(&tr, a, b, nullptr, nullptr, 0, -1, 0);
        EXPECT_EQ(tr.fraction, 1.0f) << c.why;
    }
}

// The room's models are 0 to 3, so -1, 99 and 1000 all fall outside. Loading it first means the
// handles are judged against a real map, not the empty world.
TEST(CmLoad, BadHandlesAreDropErrors) {
    bytes_t map = TestRoomMap();
    CM_LoadMapFromMemory("maps/testroom.bsp", map.data(), int(map.size()), nullptr);
    vec3_t p = {0, 0, 0};
    traceResult_t tr;
    EXPECT_THROW(CM_TraceBox(&tr, p, p, nullptr, nullptr, -1, -1, 0), comError_t);
    EXPECT_THROW(CM_TraceBox(&tr, p, p, nullptr, nullptr, 99, -1, 0), comError_t);
    EXPECT_THROW(CM_ContentsAtPoint(p, 1000), comError_t);
    CM_ResetMap();
}

} // namespace

namespace {

TEST(CmLoad, TheSampleMapLoads) {
    std::string path = std::string(KV_SOURCE_DIR) + "/sample/maps/kvsample.mapdesc";
    FILE *f = fopen(path.c_str(), "rb");
    // Must be fatal, because the read loop below needs an open file.
    ASSERT_NE(f, nullptr) << path;
    std::string text;
    char chunk[4096];
    // fread gives 0 at the end of the file, which ends the loop. Appending exactly n bytes keeps a
    // short last chunk from bringing in leftovers of the one before.
    for (size_t n; (n = fread(chunk, 1, sizeof(chunk), f)) > 0;)
        text.append(chunk, n);
    fclose(f);
    std::vector<uint8_t> map = mapbuild::BuildMap(mapbuild::ParseDescription(text));
    CM_LoadMapFromMemory("maps/kvsample.bsp", map.data(), int(map.size()), nullptr);
    EXPECT_NE(std::string(CM_GetEntityText()).find("info_player_start"), std::string::npos);
    EXPECT_EQ(CM_InlineModelCount(), 7) << "the world, the door, the three triggers, the usable panel and the breakable slab";
    EXPECT_EQ(CM_AreaCount(), 2);
    // The player's start stands on the floor.
    vec3_t start = {-400, 0, 40}, below = {-400, 0, -100};
    // The box reaches 24 below its origin, so from z = 40 its bottom starts at 16. It rests at 24
    // plus the 0.125 that traces keep off a surface: 24.125.
    const vec3_t mins = {-15, -15, -24}, maxs = {15, 15, 32};
    traceResult_t tr;
    CM_TraceBox(&tr, start, below, mins, maxs, 0, CONTENTS_SOLID, 0);
    EXPECT_FALSE(tr.startsolid);
    EXPECT_NEAR(tr.endpos[2], 24.125f, 0.01f);
    vec3_t pool = {400, -100, 40};
    EXPECT_EQ(CM_ContentsAtPoint(pool, 0), CONTENTS_WATER);
    CM_ResetMap();
}

} // namespace
