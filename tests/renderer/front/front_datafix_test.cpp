// The renderer's repairs of known retail-data defects, on data made here that matches a repair
// exactly (checksums forged into our own bytes) and on near misses that must be left alone; the
// numbered companion skins; and the pipelines prewarmed when a registration ends, with the
// driver's cache file they leave in the home folder.
#include "front_fixture.h"

#include "engine/cm/bsp_format.h"
#include "renderer/tr_local.h"
#include "tools/mapbuild/mapbuild.h"

namespace front {
namespace {

// ---- checksums

TEST(RetailFixes, Crc32IsTheStandardOne) {
    EXPECT_EQ(R_ComputeCrc32("", 0), 0u);
    EXPECT_EQ(R_ComputeCrc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(R_ComputeCrc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

// Sets the four bytes at `at` so that the CRC-32 of the whole buffer becomes `target`. The CRC of
// a buffer of fixed length is affine in its bits, so the 32 bits are found by elimination.
void ForgeCrc(std::vector<uint8_t> &bytes, size_t at, uint32_t target) {
    memset(&bytes[at], 0, 4);
    const uint32_t base = R_ComputeCrc32(bytes.data(), int(bytes.size()));
    uint32_t columns[32];
    for (int bit = 0; bit < 32; bit++) {
        bytes[at + bit / 8] ^= uint8_t(1u << (bit % 8));
        columns[bit] = R_ComputeCrc32(bytes.data(), int(bytes.size())) ^ base;
        bytes[at + bit / 8] ^= uint8_t(1u << (bit % 8));
    }
    // Row-reduce: each column carries the set of input bits that makes it.
    uint32_t makes[32];
    for (int i = 0; i < 32; i++)
        makes[i] = 1u << i;
    int rank = 0;
    for (int out = 0; out < 32 && rank < 32; out++) {
        int pivot = -1;
        for (int i = rank; i < 32 && pivot < 0; i++)
            if (columns[i] >> out & 1)
                pivot = i;
        if (pivot < 0)
            continue;
        std::swap(columns[rank], columns[pivot]);
        std::swap(makes[rank], makes[pivot]);
        for (int i = 0; i < 32; i++)
            if (i != rank && (columns[i] >> out & 1)) {
                columns[i] ^= columns[rank];
                makes[i] ^= makes[rank];
            }
        rank++;
    }
    ASSERT_EQ(rank, 32);
    uint32_t want = base ^ target, bits = 0;
    for (int i = 0; i < 32; i++)
        for (int out = 0; out < 32; out++)
            if ((columns[i] >> out & 1) && (want >> out & 1))
                bits ^= makes[i];
    memcpy(&bytes[at], &bits, 4);
    ASSERT_EQ(R_ComputeCrc32(bytes.data(), int(bytes.size())), target);
}

// ---- the map's shader lump

constexpr uint32_t kLumpCrc = 0x1593623cu;
constexpr const char *kCrate = "textures/mapel4/crate1_top3";

// 86 shader records like the map's, entry 72 the crate top, the checksum forged into the content
// flags of entry 80 (which no surface of a test map uses).
std::vector<bspShader_t> CrateLump(size_t count = 86, const char *crate = kCrate) {
    std::vector<bspShader_t> lump(count);
    for (size_t i = 0; i < count; i++) {
        memset(&lump[i], 0, sizeof(bspShader_t));
        snprintf(lump[i].shader, sizeof(lump[i].shader), "textures/test/fill%02d", int(i));
        lump[i].contentFlags = 1;
    }
    snprintf(lump[72].shader, sizeof(lump[72].shader), "%s", crate);
    std::vector<uint8_t> bytes(count * sizeof(bspShader_t));
    memcpy(bytes.data(), lump.data(), bytes.size());
    ForgeCrc(bytes, 80 * sizeof(bspShader_t) + offsetof(bspShader_t, contentFlags), kLumpCrc);
    memcpy(lump.data(), bytes.data(), bytes.size());
    return lump;
}

TEST(RetailFixes, OneMapsCrateShaderIsRenamedOnlyWhenTheLumpMatchesExactly) {
    struct Case {
        const char *map;
        std::vector<bspShader_t> lump;
        bool fixed;
        const char *why;
    };
    std::vector<bspShader_t> oneByte = CrateLump();
    oneByte[3].surfaceFlags ^= 0x100;
    std::vector<Case> cases = {
        { "maps/mapel4b.bsp", CrateLump(), true, "the map as shipped" },
        { "maps/MAPEL4B.BSP", CrateLump(), true, "its name in capitals" },
        { "mapel4b", CrateLump(), true, "without folder or extension" },
        { "maps/mapel4c.bsp", CrateLump(), false, "another map" },
        { "maps/mapel4b_x.bsp", CrateLump(), false, "a map whose name begins the same" },
        { "maps/mapel4b.bsp", oneByte, false, "one byte of the lump changed" },
        { "maps/mapel4b.bsp", CrateLump(87), false, "87 entries, even with the checksum forged" },
        { "maps/mapel4b.bsp", CrateLump(86, "textures/mapel4/Crate1_top3"), false,
          "the name in other case, even with the checksum forged" },
    };
    for (Case &c : cases) {
        const std::vector<bspShader_t> before = c.lump;
        R_FixWorldShaders(c.map, c.lump.data(), c.lump.size());
        std::vector<bspShader_t> expected = before;
        if (c.fixed)
            expected[72].shader[26] = '2';
        ASSERT_EQ(c.lump.size(), expected.size());
        EXPECT_EQ(memcmp(c.lump.data(), expected.data(), c.lump.size() * sizeof(bspShader_t)), 0) << c.why;
        if (c.fixed) {
            EXPECT_STREQ(c.lump[72].shader, "textures/mapel4/crate1_top2") << c.why;
        }
    }
}

// ---- the shader scripts

struct scriptPiece_t {
    size_t at;
    std::string text;
};

// A script of `length` bytes, blank but for the pieces.
std::vector<char> Script(size_t length, const std::vector<scriptPiece_t> &pieces) {
    std::vector<char> text(length, ' ');
    for (size_t i = 63; i < length; i += 64)
        text[i] = '\n';
    for (const scriptPiece_t &p : pieces)
        memcpy(&text[p.at], p.text.data(), p.text.size());
    return text;
}

// sky.shader: two skies inside the passages to comment out, the second with the tested line,
// and a third after them.
std::vector<char> SkyScript(size_t length = 35910, const char *signature = "\tcloudparms ") {
    return Script(length, { { 10201, "\ntextures/skies/first\n{\n\tsurfaceparm sky\n}\n" },
                            { 15531, "\ntextures/skies/second\n{\n\tsurfaceparm sky\n" },
                            { 15678, std::string(signature) + "512 full\n}\n" },
                            { 16400, "\ntextures/skies/kept\n{\n\tsurfaceparm sky\n}\n" } });
}

std::vector<char> SfxScript(size_t length = 116073, const char *name = "textures/sfx/xfinalfog\r\n") {
    return Script(length, { { 93457, std::string(name) + "{\r\n\tsurfaceparm nodraw\r\n}\r\n" },
                            { 93700, "\r\ntextures/sfx/kept\r\n{\r\n\tsurfaceparm nodraw\r\n}\r\n" } });
}

TEST(RetailFixes, TwoStockShaderFilesLosePassagesOnlyWhenTheyMatchExactly) {
    struct Case {
        const char *file;
        std::vector<char> text;
        std::vector<std::pair<size_t, size_t>> comments;   // expected "/*" and "*/" offsets
        const char *why;
    };
    std::vector<Case> cases = {
        { "sky.shader", SkyScript(), { { 10199, 10899 }, { 15529, 16322 } }, "the sky file as shipped" },
        { "sky.shader", SkyScript(35911), {}, "one byte longer" },
        { "sky.shader", SkyScript(35909), {}, "one byte shorter" },
        { "sky.shader", SkyScript(35910, " cloudparms "), {}, "a space where the tab is" },
        { "Sky.shader", SkyScript(), {}, "the name in other case" },
        { "sfx.shader", SfxScript(), { { 93457, 93663 } }, "the effects file as shipped" },
        { "sfx.shader", SfxScript(116074), {}, "one byte longer" },
        { "sfx.shader", SfxScript(116073, "textures/sfx/xfinalfog\n\n"), {}, "other line ends" },
        { "sky.shader", SfxScript(), {}, "the effects file under the sky file's name" },
    };
    for (Case &c : cases) {
        std::vector<char> expected = c.text;
        for (const auto &[open, close] : c.comments) {
            memcpy(&expected[open], "/*", 2);
            memcpy(&expected[close], "*/", 2);
        }
        R_FixShaderScript(c.file, c.text.data(), c.text.size());
        EXPECT_TRUE(c.text == expected) << c.why;
    }
}

// ---- loading through the engine's files

class RetailFiles : public FrontTest {};

TEST_F(RetailFiles, FixedScriptsNoLongerDefineTheirCommentedShaders) {
    const std::vector<char> sky = SkyScript(), sfx = SfxScript();
    HomeFile("scripts/sky.shader", std::vector<uint8_t>(sky.begin(), sky.end()));
    HomeFile("scripts/sfx.shader", std::vector<uint8_t>(sfx.begin(), sfx.end()));
    StartFiles();
    struct Case {
        const char *shader;
        bool defined;
    } cases[] = {
        { "textures/skies/first", false }, { "textures/skies/second", false }, { "textures/skies/kept", true },
        { "textures/sfx/xfinalfog", false }, { "textures/sfx/kept", true },
    };
    shaderLibrary_t fixed, asRead;
    ShaderScript_LoadAll(fixed, R_FixShaderScript);
    ShaderScript_LoadAll(asRead);
    for (const Case &c : cases) {
        EXPECT_EQ(ShaderScript_Find(fixed, c.shader) != nullptr, c.defined) << c.shader;
        EXPECT_NE(ShaderScript_Find(asRead, c.shader), nullptr) << c.shader << " is in the file as made";
    }
}

// ---- with the renderer running

class RetailWindow : public FrontWindowTest {
protected:
    // The registered shader names, from the shader list.
    std::string ShaderList() {
        Host().printed.clear();
        Cmd_ExecuteString("shaderlist");
        return AllPrinted();
    }
    std::string SkinList() {
        Host().printed.clear();
        Cmd_ExecuteString("skinlist");
        return AllPrinted();
    }
};

// The crate map: the room of the other tests' size with a crate whose top names entry 72.
std::vector<uint8_t> CrateMap() {
    using namespace mapbuild;
    Description d;
    for (size_t i = 0; i < 86; i++)
        d.shaders.push_back({ "textures/test/fill" + std::to_string(i) });
    d.shaders[72].name = kCrate;
    Entity world;
    world.keys = { { "classname", "worldspawn" } };
    world.brushes = {
        BoxBrush({ -272, -144, -16 }, { 272, 144, 0 }, "textures/test/fill0"),
        BoxBrush({ -272, -144, 128 }, { 272, 144, 144 }, "textures/test/fill1"),
        BoxBrush({ -272, -144, 0 }, { -256, 144, 128 }, "textures/test/fill2"),
        BoxBrush({ 256, -144, 0 }, { 272, 144, 128 }, "textures/test/fill2"),
        BoxBrush({ -272, -144, 0 }, { 272, -128, 128 }, "textures/test/fill2"),
        BoxBrush({ -272, 128, 0 }, { 272, 144, 128 }, "textures/test/fill2"),
        BoxBrush({ 0, -16, 0 }, { 32, 16, 32 }, kCrate),
    };
    d.entities.push_back(world);
    std::vector<uint8_t> map = BuildMap(d);
    bspHeader_t header;
    memcpy(&header, map.data(), sizeof(header));
    const bspLump_s &lump = header.lumps[LUMP_SHADERS];
    std::vector<uint8_t> shaders(map.begin() + lump.fileofs, map.begin() + lump.fileofs + lump.filelen);
    ForgeCrc(shaders, 80 * sizeof(bspShader_t) + offsetof(bspShader_t, contentFlags), kLumpCrc);
    std::copy(shaders.begin(), shaders.end(), map.begin() + lump.fileofs);
    return map;
}

TEST_F(RetailWindow, TheCrateMapDrawsItsCrateWithTheRenamedShader) {
    const std::vector<uint8_t> map = CrateMap();
    std::vector<uint8_t> nearMiss = map;
    bspHeader_t header;
    memcpy(&header, map.data(), sizeof(header));
    nearMiss[size_t(header.lumps[LUMP_SHADERS].fileofs) + 3 * sizeof(bspShader_t) + 64] ^= 1;
    HomeFile("maps/MAPEL4B.bsp", map);
    HomeFile("maps/other/mapel4b.bsp", nearMiss);
    Start();

    re->RE_LoadWorldMap("maps/MAPEL4B.bsp");
    std::string list = ShaderList();
    EXPECT_NE(list.find("textures/mapel4/crate1_top2"), std::string::npos) << list;
    EXPECT_EQ(list.find("textures/mapel4/crate1_top3"), std::string::npos) << list;

    re->RE_LoadWorldMap("maps/other/mapel4b.bsp");
    list = ShaderList();
    EXPECT_NE(list.find("textures/mapel4/crate1_top3"), std::string::npos) << "one changed byte: " << list;
}

TEST_F(RetailWindow, TheRendererReadsTheStockScriptsFixed) {
    const std::vector<char> sfx = SfxScript();
    HomeFile("scripts/sfx.shader", std::vector<uint8_t>(sfx.begin(), sfx.end()));
    Start();
    re->RE_RegisterShaderMipped("textures/sfx/xfinalfog");
    re->RE_RegisterShaderMipped("textures/sfx/kept");
    const std::string list = ShaderList();
    // Without its definition, and without a picture of its name, the fog is the default shader.
    EXPECT_NE(list.find("textures/sfx/xfinalfog (DEFAULTED)"), std::string::npos) << list;
    EXPECT_EQ(list.find("textures/sfx/kept (DEFAULTED)"), std::string::npos) << list;
}

TEST_F(RetailWindow, SkinFilesBringTheirNumberedCompanions) {
    HomeFile("models/players/a/h.tga", SolidTga(4, 4, 200, 100, 50));
    const char *surface = "h_head,models/players/a/h.tga\n";
    for (const char *name : { "models/players/a/head.skin", "models/players/a/head-1.skin",
                              "models/players/a/head-2.skin", "models/players/a/head-4.skin",
                              "models/players/b/face.skin", "models/players/b/face-2.skin",
                              "models/players/c/CAPS.SKIN", "models/players/c/CAPS-1.skin", "gfx/plain-1.skin" })
        HomeText(name, surface);
    for (int i = 0; i <= 9; i++)
        HomeText(i ? "models/players/d/many-" + std::to_string(i) + ".skin" : std::string("models/players/d/many.skin"),
                 surface);
    HomeFile("gfx/plain.tga", SolidTga(4, 4, 1, 2, 3));
    Start();

    // 1 and 2 are there, 3 is not: two companions, the handles after the base skin's, and no 4.
    const int head = re->RE_RegisterSkin("models/players/a/head.skin");
    ASSERT_LT(head, 0);
    std::string skins = SkinList();
    const int h = -head;
    EXPECT_NE(skins.find(std::to_string(h + 1) + ":models/players/a/head-1.skin"), std::string::npos) << skins;
    EXPECT_NE(skins.find(std::to_string(h + 2) + ":models/players/a/head-2.skin"), std::string::npos) << skins;
    EXPECT_EQ(skins.find("head-4.skin"), std::string::npos) << "the search stops at the first gap: " << skins;
    EXPECT_EQ(re->RE_RegisterSkin("models/players/a/head.skin"), head) << "registered again, the same answer";
    EXPECT_EQ(SkinList(), skins) << "and nothing new";

    // Only number 2: no companion at all.
    const int face = re->RE_RegisterSkin("models/players/b/face.skin");
    EXPECT_GT(face, 0);
    EXPECT_EQ(SkinList().find("face-2.skin"), std::string::npos);

    // The extension in capitals counts; a shader used as a skin never looks.
    EXPECT_LT(re->RE_RegisterSkin("models/players/c/CAPS.SKIN"), 0);
    EXPECT_GT(re->RE_RegisterSkin("gfx/plain"), 0);
    EXPECT_EQ(SkinList().find("plain-1.skin"), std::string::npos);

    // Nine numbered companions: the first eight are loaded, the ninth never.
    const int many = re->RE_RegisterSkin("models/players/d/many.skin");
    ASSERT_LT(many, 0);
    skins = SkinList();
    EXPECT_NE(skins.find(std::to_string(-many + 8) + ":models/players/d/many-8.skin"), std::string::npos) << skins;
    EXPECT_EQ(skins.find("many-9.skin"), std::string::npos) << "at most eight companions: " << skins;

    // The empty name is a developer's message.
    Host().printed.clear();
    EXPECT_EQ(re->RE_RegisterSkin(""), 0);
    ASSERT_EQ(PrintedWith("Empty name passed to RE_RegisterSkin"), 1);
    EXPECT_EQ(Host().printed[0].level, PRINT_DEVELOPER);
}

TEST_F(RetailWindow, TheEndOfARegistrationPrewarmsItsPipelinesAndKeepsTheCache) {
    HomeText("scripts/test.shader", "gfx/glow\n{\n\t{\n\t\tmap gfx/glow.tga\n\t\tblendFunc add\n\t}\n}\n"
                                    "gfx/decal\n{\n\tpolygonOffset\n\t{\n\t\tmap gfx/glow.tga\n\t\tblendFunc filter\n\t}\n}\n");
    HomeFile("gfx/glow.tga", SolidTga(4, 4, 255, 128, 0));
    const std::string cache = root_ + "/home/vk_pipeline_cache.bin";
    Start();
    re->RE_RegisterShaderMipped("gfx/glow");
    re->RE_RegisterShaderMipped("gfx/decal");
    Host().printed.clear();
    re->RE_FinishRegistration();
    EXPECT_EQ(PrintedWith("Prewarmed "), 1) << AllPrinted();
    for (const printed_t &p : Host().printed)
        if (p.text.find("Prewarmed ") != std::string::npos) {
            EXPECT_EQ(p.level, PRINT_ALL) << p.text;
        }
    EXPECT_TRUE(std::filesystem::exists(cache)) << "in the home folder itself, not the game folder";
    EXPECT_FALSE(std::filesystem::exists(cache + ".tmp"));

    // The next registration of the same shaders makes nothing and still saves.
    std::filesystem::remove(cache);
    re->RE_StartRegistration(nullptr);
    re->RE_RegisterShaderMipped("gfx/glow");
    Host().printed.clear();
    re->RE_FinishRegistration();
    EXPECT_EQ(PrintedWith("Prewarmed"), 0) << AllPrinted();
    EXPECT_TRUE(std::filesystem::exists(cache));

    // A new renderer is seeded from the file.
    re->RE_Shutdown(1);
    Host().printed.clear();
    re->RE_StartRegistration(nullptr);
    EXPECT_EQ(PrintedWith("Vulkan: seeded pipeline cache from disk"), 1) << AllPrinted();
}

}   // namespace
}   // namespace front
