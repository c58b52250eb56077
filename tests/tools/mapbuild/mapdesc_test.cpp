// tests/tools/mapbuild/mapdesc_test.cpp — the description's text form and the builder's checks.
#include "engine/cm/bsp_format.h"
#include "tools/mapbuild/mapbuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace mapbuild;

namespace {

// A lump of a built map as its records.
template <typename T> std::vector<T> LumpOf(const std::vector<uint8_t> &map, int lump) {
    // Copied out rather than cast, so that neither alignment nor aliasing of the raw bytes
    // matters; the records below are copied for the same reason.
    bspHeader_t h;
    memcpy(&h, map.data(), sizeof(h));
    // filelen is in bytes: the division gives whole records, and an empty lump gives an empty
    // vector.
    std::vector<T> records(size_t(h.lumps[lump].filelen) / sizeof(T));
    memcpy(records.data(), map.data() + h.lumps[lump].fileofs, records.size() * sizeof(T));
    return records;
}

// Shared by the parser test and the surface test, so a change here moves the counts in both. The
// world has a box of six sides, a brush of five given by its planes, and a 3 x 3 patch; the door
// is a second entity with one box, which the builder turns into a model of its own.
const char *const minimal =
    "shader wall\n"
    "shader ice flags 0x2\n"
    "shader water contents 0x20 nodraw\n"
    "entity {\n"
    "  \"classname\" \"worldspawn\"\n"
    "  box -64 -64 -16  64 64 0  wall wall wall wall wall ice  // floor with an icy top\n"
    "  brush { plane 0 0 -1 0 wall  plane 1 0 1 64 wall  plane -1 0 0 64 wall\n"
    "          plane 0 1 0 64 wall  plane 0 -1 0 64 wall }\n"
    "  patch wall 3 3 { 0 0 0  1 0 0  2 0 0  0 1 0  1 1 1  2 1 0  0 2 0  1 2 0  2 2 0 }\n"
    "}\n"
    "entity { \"classname\" \"func_door\" box 0 0 0 8 8 8 wall }\n";

TEST(MapDescription, ReadsShadersBrushesPatchesAndKeys) {
    Description d = ParseDescription(minimal);
    ASSERT_EQ(d.shaders.size(), 3u);
    EXPECT_EQ(d.shaders[1].surfaceFlags, 2);
    EXPECT_EQ(d.shaders[2].contents, 0x20);
    EXPECT_FALSE(d.shaders[2].draw);
    ASSERT_EQ(d.entities.size(), 2u);
    const Entity &world = d.entities[0];
    ASSERT_EQ(world.brushes.size(), 2u);
    EXPECT_EQ(world.brushes[0].sides[5].shader, "ice") << "the sixth name is the +z side";
    EXPECT_EQ(world.brushes[0].sides[4].dist, 16.0f) << "-z side: -z <= 16";
    EXPECT_EQ(world.brushes[1].sides.size(), 5u);
    ASSERT_EQ(world.patches.size(), 1u);
    // Control points are kept in the order written, three numbers each: index 4 is the middle of
    // the 3 x 3 net, given as 1 1 1, the one point raised from the plane.
    EXPECT_EQ(world.patches[0].points[4][2], 1.0f);
}

TEST(MapDescription, FaultsNameTheirLine) {
    struct Case { const char *text; const char *expected; } cases[] = {
        {"shader a\nbogus 1 2", "line 2: unknown keyword \"bogus\""},
        {"entity {\n box 0 0 0 1 1 x a }", "line 2: expected a number"},
        {"entity {\n box 0 0 0 0 1 1 a }", "line 2: a box needs mins below maxs"},
        {"entity { \"key\" \"open", "line 1: a quoted string does not end"},
        {"entity {\n patch a 3 3 { 0 0 0 }", "line 2: expected a control point"},
        {"entity {\n patch a 2 3 {", "line 2: a patch has 3 to 129"},
        {"shader a contents zz", "line 1: expected an integer"},
        {"entity {\n\n", "the description ends"},
        {"light 0 0 0 1 1 1\n 300 0 0  0 0 0  0 0 1", "line 2: the ambient light must be 0 to 255"},
        {"entity {\n soup a { }", "line 2: a soup needs a quad"},
        {"entity {\n soup a { 0 0 0  1 0 0  1 1 0 }", "line 2: expected a quad's corner"},
        {"entity {\n flare a 0 0 0  1 1 1 }", "line 2: expected the flare's direction"},
    };
    for (const Case &c : cases) {
        // ADD_FAILURE is reached only when nothing was thrown. An exception of another type passes
        // the catch, and gtest reports it as a failure of the test.
        try {
            ParseDescription(c.text);
            ADD_FAILURE() << c.text << ": parsed";
        } catch (const BuildError &e) {
            EXPECT_NE(strstr(e.what(), c.expected), nullptr) << c.text << " -> " << e.what();
        }
    }
}

TEST(MapBuilder, RefusesImpossibleMaps) {
    // The two brush rows differ in one number. With distances 0 and 0 the planes ask for z <= 0
    // and z >= 0 and leave the sides unbounded, so the brush is not closed; with 0 and -5 they ask
    // for z <= 0 and z >= 5, which no point meets. In the last row all four corners lie on the x
    // axis, so the quad has no area.
    struct Case { const char *text; const char *expected; } cases[] = {
        {"shader w\nentity { \"classname\" \"info_null\" }", "first entity must be the worldspawn"},
        {"entity { \"classname\" \"worldspawn\" box 0 0 0 1 1 1 nosuch }", "undeclared shader \"nosuch\""},
        {"shader w\nentity { \"classname\" \"worldspawn\" brush { plane 0 0 1 0 w plane 0 0 -1 0 w } }", "is not closed"},
        {"shader w\nentity { \"classname\" \"worldspawn\" brush { plane 0 0 1 0 w plane 0 0 -1 -5 w } }", "encloses no space"},
        {"shader w\nhidden 0 4\nentity { \"classname\" \"worldspawn\" }", "hidden pair"},
        {"shader w\nlight 0 0 0 1 1 1  1 1 1  1 1 1  0 0 1\n"
         "entity { \"classname\" \"worldspawn\" \"gridsize\" \"64 0 64\" box 0 0 0 64 64 64 w }", "gridsize"},
        {"shader w\nlight 0 0 0 1 1 1  1 1 1  1 1 1  0 0 1\n"
         "entity { \"classname\" \"worldspawn\" box 1 1 1 2 2 2 w }", "hold no light grid"},
        {"shader w\nentity { \"classname\" \"worldspawn\" soup w { 0 0 0  1 0 0  2 0 0  3 0 0 } }", "quad without area"},
    };
    for (const Case &c : cases) {
        // Parsing and building share one try, so the expected text is what shows that the intended
        // check refused the map.
        try {
            BuildMap(ParseDescription(c.text));
            ADD_FAILURE() << c.text << ": built";
        } catch (const BuildError &e) {
            EXPECT_NE(strstr(e.what(), c.expected), nullptr) << c.text << " -> " << e.what();
        }
    }
}

TEST(MapBuilder, WritesRenderSurfacesForDrawnFacesAndPatches) {
    std::vector<uint8_t> map = BuildMap(ParseDescription(minimal));
    bspHeader_t h;
    memcpy(&h, map.data(), sizeof(h));
    EXPECT_EQ(h.ident, BSP_IDENT);
    EXPECT_EQ(h.version, BSP_VERSION);
    const std::vector<bspSurface_t> s = LumpOf<bspSurface_t>(map, LUMP_SURFACES);
    const int count = int(s.size());
    // 6 floor faces, the wedge's 5 faces (no bevels), the patch, then the door's 6 faces.
    ASSERT_EQ(count, 6 + 5 + 1 + 6);
    // The first surface is a side of the floor box: a rectangle of four corners, cut into two
    // triangles and so six indexes.
    EXPECT_EQ(s[0].surfaceType, MST_PLANAR);
    EXPECT_EQ(s[0].numVerts, 4);
    EXPECT_EQ(s[0].numIndexes, 6);
    // A patch follows the brush faces of its entity, which puts it at 6 + 5 = 11; its 3 x 3
    // control points are its nine vertices.
    EXPECT_EQ(s[11].surfaceType, MST_PATCH);
    EXPECT_EQ(s[11].patchWidth, 3);
    EXPECT_EQ(s[11].numVerts, 9);
    // The string is built from a bare pointer, so this relies on the NUL that ends the entity
    // lump. The description gives the door no model key: the builder adds it, and *1 is the first
    // model after the world's.
    std::string entities(reinterpret_cast<const char *>(map.data() + h.lumps[LUMP_ENTITIES].fileofs));
    EXPECT_NE(entities.find("\"model\" \"*1\""), std::string::npos);
}

// A soup is one surface of two triangles a quad, each shared corner written once: three quads
// in a row have eight corners, not twelve.
TEST(MapBuilder, WritesASoupAsOneSurfaceWithItsSharedCornersOnce) {
    // The quads stand in the plane x = 0, side by side along y from 0 to 24. Each neighbour
    // repeats two corners of the one before, so 12 written corners less 2 x 2 repeats leave eight.
    const std::vector<uint8_t> map = BuildMap(ParseDescription(
        "shader w\nshader f contents 0\n"
        "entity { \"classname\" \"worldspawn\" box -64 -64 -16  64 64 0 w\n"
        "  soup f { 0 0 8  0 8 8  0 8 0  0 0 0   0 8 8  0 16 8  0 16 0  0 8 0   0 16 8  0 24 8  0 24 0  0 16 0 } }"));
    bspHeader_t h;
    memcpy(&h, map.data(), sizeof(h));
    const std::vector<bspSurface_t> s = LumpOf<bspSurface_t>(map, LUMP_SURFACES);
    ASSERT_EQ(s.size(), size_t(6 + 1));
    const bspSurface_t &soup = s[6];
    EXPECT_EQ(soup.surfaceType, MST_TRIANGLE_SOUP);
    EXPECT_EQ(soup.numVerts, 8);
    // Three quads of two triangles make 18 indexes; the test stops here on another count, because
    // the copy below takes exactly that many.
    ASSERT_EQ(soup.numIndexes, 18);
    std::vector<int32_t> indexes(18);
    // firstIndex counts indexes, not bytes, hence the factor 4. The values start again at 0
    // although the floor's faces come first, so they count from the soup's own first vertex.
    memcpy(indexes.data(), map.data() + h.lumps[LUMP_DRAWINDEXES].fileofs + soup.firstIndex * 4, 18 * 4);
    // A quad with corners a b c d is cut into a b c and a c d. The second quad finds 0 8 8 and 0 8
    // 0 already written as 1 and 2, and its new corners 0 16 8 and 0 16 0 become 4 and 5, which
    // gives 1 4 5 and 1 5 2.
    EXPECT_EQ(indexes, (std::vector<int32_t>{ 0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2, 4, 6, 7, 4, 7, 5 }))
        << "the second quad starts on the first one's corners 1 and 2";
}

// A flare is a point with no vertices: the renderer finds its place in the lightmap origin, its
// colour in the first lightmap axis and its direction in the normal, as a compiler writes them;
// only the world may hold one.
TEST(MapBuilder, WritesAFlareAsAPointSurfaceOfTheWorld) {
    const std::vector<uint8_t> map = BuildMap(ParseDescription(
        "shader w\nshader flareShader contents 0\n"
        "entity { \"classname\" \"worldspawn\" box -64 -64 -16  64 64 0 w\n"
        "  flare flareShader  10 20 30  1 0.5 0.25  -1 0 0 }"));
    bspHeader_t h;
    memcpy(&h, map.data(), sizeof(h));
    const std::vector<bspSurface_t> s = LumpOf<bspSurface_t>(map, LUMP_SURFACES);
    ASSERT_EQ(s.size(), size_t(6 + 1));
    const bspSurface_t &flare = s[6];
    EXPECT_EQ(flare.surfaceType, MST_FLARE);
    // Shaders are numbered in the order they are declared: w is 0, flareShader is 1.
    EXPECT_EQ(flare.shaderNum, 1);
    EXPECT_EQ(flare.numVerts, 0);
    EXPECT_EQ(flare.numIndexes, 0);
    EXPECT_EQ(flare.lightmapNum, -1);
    const float origin[3] = { 10, 20, 30 }, color[3] = { 1, 0.5f, 0.25f }, normal[3] = { -1, 0, 0 };
    // The nine numbers of the flare statement, in their order: place, colour, direction.
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(flare.lightmapOrigin[k], origin[k]);
        EXPECT_EQ(flare.lightmapVecs[0][k], color[k]);
        EXPECT_EQ(flare.lightmapVecs[2][k], normal[k]);
    }
    // The world model counts it, and a leaf holds it, as the surfaces of a compiled map.
    bspModel_t world;
    memcpy(&world, map.data() + h.lumps[LUMP_MODELS].fileofs, sizeof(world));
    // Six faces of the floor and the flare.
    EXPECT_EQ(world.numSurfaces, 7);
    const std::vector<int32_t> leafSurfaces = LumpOf<int32_t>(map, LUMP_LEAFSURFACES);
    // Leaf surfaces are indexes into the surface lump, and 6 is the flare. The renderer reaches
    // the world's surfaces through its leaves, so a flare in none of them would not be drawn.
    EXPECT_NE(std::find(leafSurfaces.begin(), leafSurfaces.end(), 6), leafSurfaces.end());

    EXPECT_THROW(BuildMap(ParseDescription("shader w\n"
                                           "entity { \"classname\" \"worldspawn\" box -64 -64 -16  64 64 0 w }\n"
                                           "entity { \"classname\" \"func_door\" flare w 0 0 0 1 1 1 0 0 0 }")),
                 BuildError);
}

// The engine finds a grid point's light by its place in the world model's bounds, and a fog's
// extent by its brush: both are written for it to find.
TEST(MapBuilder, WritesTheLightGridAndTheFogVolumes) {
    const char *text =
        "shader wall\n"
        "shader mist contents 0x40 fog\n"
        "light -1000 -1000 -1000 1000 1000 1000  10 20 30  40 50 60  -1 0 0\n"
        "light -1000 -1000 -1000 1000 1000 1000  1 1 1  1 1 1  0 0 1   # never wins: the first light holds all\n"
        "entity {\n"
        "  \"classname\" \"worldspawn\" \"gridsize\" \"32 64 64\"\n"
        "  box -64 -64 -16  64 64 0  wall\n"
        "  box 0 -64 0  64 64 64  mist\n"
        "  box -64 -64 112  64 64 128  wall\n"
        "}\n";
    const Description d = ParseDescription(text);
    // Both lights are kept by the parser, though they cover the same space; the choice between
    // them falls when the grid is built.
    ASSERT_EQ(d.lights.size(), 2u);
    EXPECT_TRUE(d.shaders[1].fog);
    std::vector<uint8_t> map = BuildMap(d);
    bspHeader_t h;
    memcpy(&h, map.data(), sizeof(h));
    // Bounds -64..64 x -64..64 x -16..128: x every 32 from -64 (5), y every 64 (3), z every 64 from 0 (3).
    ASSERT_EQ(h.lumps[LUMP_LIGHTGRID].filelen, 5 * 3 * 3 * BSP_LIGHTGRID_BYTES);
    // The lump starts with the grid point at the low end of every axis, here -64 -64 0.
    const uint8_t *point = map.data() + h.lumps[LUMP_LIGHTGRID].fileofs;
    // Three bytes of ambient light, three of directed light, then the direction as two angles of
    // 256 steps to the turn: 90 degrees from straight up is 64, and 180 degrees round is 128.
    const uint8_t expected[8] = {10, 20, 30, 40, 50, 60, 64, 128};   // -x: a quarter turn down, half round
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(point[i], expected[i]) << "byte " << i;

    // One fog brush makes one record, so the copy below takes the whole lump.
    ASSERT_EQ(h.lumps[LUMP_FOGS].filelen, int(sizeof(bspFog_t)));
    bspFog_t fog;
    memcpy(&fog, map.data() + h.lumps[LUMP_FOGS].fileofs, sizeof(fog));
    EXPECT_STREQ(fog.shader, "mist");
    // Brushes count from 0 in the order of the description: the floor is 0, the mist 1, the
    // ceiling 2.
    EXPECT_EQ(fog.brushNum, 1);
    EXPECT_EQ(fog.visibleSide, 5) << "seen through its top, the +z side";
    const std::vector<bspSurface_t> s = LumpOf<bspSurface_t>(map, LUMP_SURFACES);
    // Six faces of the floor, one of the mist and six of the ceiling. That order fixes the indexes
    // below: 0 to 5, then 6, then 7 to 12.
    ASSERT_EQ(s.size(), size_t(13)) << "of the fog brush's faces only its top gets a surface";
    int fogged = 0;
    for (const bspSurface_t &surface : s)
        fogged += surface.fogNum == 0;
    // Side 5 of a box faces +z, so this face lies at z = 0, just where the mist begins: touching
    // the fog is enough.
    EXPECT_EQ(s[5].fogNum, 0) << "the floor's top meets the fog";
    EXPECT_EQ(s[4].fogNum, -1) << "its bottom lies away from it";
    EXPECT_EQ(s[6].shaderNum, 1) << "the fog's top face, with the fog's shader";
    EXPECT_EQ(s[6].fogNum, 0) << "lies in its own fog";
    // Index 11 is 7 + 4, the ceiling's -z side at z = 112, while the mist ends at 64.
    EXPECT_EQ(s[11].fogNum, -1) << "the ceiling's bottom lies above it";
    // With the two matches above, a total of two shows that the other eleven surfaces are in no
    // fog.
    EXPECT_EQ(fogged, 2);

    // A floor far wider than a pool of mist on it has neither its middle nor a corner in the
    // mist, yet crosses it.
    const Description pool = ParseDescription("shader wall\nshader mist contents 0x40 fog\n"
                                               "entity {\n  \"classname\" \"worldspawn\"\n"
                                               "  box -512 -512 -16  512 512 0  wall\n"
                                               "  box 100 100 0  200 200 40  mist\n}\n");
    // The floor's middle is 0 0 and its corners lie at 512 either way, while the mist spans 100 to
    // 200 on both axes. A test of single points would miss the overlap, so the builder has to
    // compare the whole face with the volume.
    const std::vector<bspSurface_t> floor = LumpOf<bspSurface_t>(BuildMap(pool), LUMP_SURFACES);
    // Six faces of the floor and the top of the mist, which comes last and leaves the floor its
    // indexes 0 to 5.
    ASSERT_EQ(floor.size(), 7u);
    EXPECT_EQ(floor[5].fogNum, 0) << "the floor's top runs under the mist";
    EXPECT_EQ(floor[4].fogNum, -1) << "its bottom does not";
}

} // namespace
