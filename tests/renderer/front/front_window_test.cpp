// The front end drawing for real: 2-D pictures, a built map from a fixed view (faces, a patch,
// a lightmap, visibility), scene entities, the captures and a lost device. Without an X
// display every case here skips.
#include "front_fixture.h"

#include "engine/cm/bsp_format.h"
#include "tools/mapbuild/mapbuild.h"

#include <algorithm>
#include <cmath>
#include <set>

// The driver keeps a few allocations for the life of the process; only those are suppressed.
extern "C" const char *__lsan_default_options() {
    // LeakSanitizer's runtime looks this function up by its exact C name, hence the extern "C".
    // The path is joined by literal concatenation, so KV_SOURCE_DIR must expand to a string
    // literal. The last option keeps the list of matched suppressions out of the test output.
    return "suppressions=" KV_SOURCE_DIR "/tests/renderer/vk/lsan.supp:print_suppressions=0";
}

namespace front {
namespace {

// A room 512 x 256 x 128 inside: red floor, blue ceiling, green sides, a white far wall at
// x = 256; a yellow patch on the left; two clusters split at x = 0 that cannot see each other.
std::vector<uint8_t> RoomMap() {
    using namespace mapbuild;
    Description d;
    for (const char *name : { "textures/test/floor", "textures/test/ceiling", "textures/test/side",
                              "textures/test/far", "textures/test/patch" })
        d.shaders.push_back({ name });
    Entity world;
    world.keys = { { "classname", "worldspawn" }, { "message", "test room" } };
    // The brushes are 16 thick and lie outside the room's inner space, so their inner faces are
    // what the viewer sees: the floor's top is at z = 0 and the ceiling's underside at z = 128.
    // The corners overlap or meet, leaving no gap.
    world.brushes = {
        BoxBrush({ -272, -144, -16 }, { 272, 144, 0 }, "textures/test/floor"),
        BoxBrush({ -272, -144, 128 }, { 272, 144, 144 }, "textures/test/ceiling"),
        BoxBrush({ -272, -144, 0 }, { -256, 144, 128 }, "textures/test/side"),
        BoxBrush({ 256, -144, 0 }, { 272, 144, 128 }, "textures/test/far"),
        BoxBrush({ -272, -144, 0 }, { 272, -128, 128 }, "textures/test/side"),
        BoxBrush({ -272, 128, 0 }, { 272, 144, 128 }, "textures/test/side"),
    };
    Patch patch;
    patch.shader = "textures/test/patch";
    // Rows run down and columns towards +y, so its front faces the viewer at x = -200.
    for (float z : { 100.0f, 60.0f, 20.0f })
        for (float y : { 40.0f, 80.0f, 120.0f })
            patch.points.push_back({ -100, y, z });
    world.patches.push_back(patch);
    d.entities.push_back(world);
    // The two zones share the face x = 0 and together fill the room. The viewer at x = -200 is in
    // the first, the far wall at x = 256 bounds the second, and the hidden pair below is what
    // keeps that wall out of the picture.
    d.zones = { { 0, 0, { -256, -128, 0 }, { 0, 128, 128 } }, { 1, 0, { 0, -128, 0 }, { 256, 128, 128 } } };
    d.hidden = { { 0, 1 } };
    return BuildMap(d);
}

// Gives the map one lightmap of a single colour, used by the floor's surfaces.
std::vector<uint8_t> WithFloorLightmap(std::vector<uint8_t> map, uint8_t r, uint8_t g, uint8_t b) {
    // Works on its own copy of the map. The records are copied out and back with memcpy, since a
    // byte buffer promises no alignment for reading them in place.
    bspHeader_t header;
    memcpy(&header, map.data(), sizeof(header));
    // Room for eight names: the whole shader lump is copied in, so a map passed here may hold no
    // more than that.
    bspShader_t shaders[8];
    const bspLump_s shaderLump = header.lumps[LUMP_SHADERS];
    memcpy(shaders, map.data() + shaderLump.fileofs, size_t(shaderLump.filelen));
    const bspLump_s surfaces = header.lumps[LUMP_SURFACES];
    for (int32_t ofs = surfaces.fileofs; ofs < surfaces.fileofs + surfaces.filelen; ofs += sizeof(bspSurface_t)) {
        bspSurface_t s;
        memcpy(&s, map.data() + ofs, sizeof(s));
        // Surfaces with any other shader keep the lightmap number the map was built with, so the
        // ceiling can be checked as a surface without a lightmap.
        if (!strcmp(shaders[s.shaderNum].shader, "textures/test/floor"))
            s.lightmapNum = 0;
        memcpy(map.data() + ofs, &s, sizeof(s));
    }
    // The lump starts at the map's present end, so the offset has to be taken before the texels
    // are appended. The loop then adds 128 × 128 × 3 = 49152 bytes.
    header.lumps[LUMP_LIGHTMAPS] = { int32_t(map.size()), BSP_LIGHTMAP_BYTES };
    for (int i = 0; i < 128 * 128; i++)
        map.insert(map.end(), { r, g, b });
    // The header goes back last and through a fresh data() pointer, because the insertions may
    // have moved the buffer.
    memcpy(map.data(), &header, sizeof(header));
    return map;
}

class FrontWindow : public FrontWindowTest {
protected:
    // The floor and the far wall are plain white, so a probe on them reads the light that falls
    // there; the other pictures each have a colour that tells their surface apart.
    void WriteRoomData(const std::vector<uint8_t> &map) {
        HomeFile("maps/room.bsp", map);
        HomeFile("textures/test/floor.tga", SolidTga(8, 8, 255, 255, 255));
        HomeFile("textures/test/ceiling.tga", SolidTga(8, 8, 0, 0, 255));
        HomeFile("textures/test/side.tga", SolidTga(8, 8, 0, 255, 0));
        HomeFile("textures/test/far.tga", SolidTga(8, 8, 255, 255, 255));
        HomeFile("textures/test/patch.tga", SolidTga(8, 8, 255, 255, 0));
    }
};

TEST_F(FrontWindow, DrawsPicturesWithTheirShadersAndColoursIntoAScreenshot) {
    HomeFile("gfx/red.tga", SolidTga(4, 4, 255, 0, 0));
    HomeFile("gfx/grey.tga", SolidTga(4, 4, 64, 64, 64));
    // One and one as blend factors add the picture to the frame, so the result depends on what was
    // drawn there before.
    HomeText("scripts/test.shader", "gfx/add\n{\n  {\n    map gfx/grey.tga\n    blendFunc GL_ONE GL_ONE\n  }\n}\n");
    Start();
    const int red = re->RE_RegisterShaderUnmipped("gfx/red");
    const int add = re->RE_RegisterShaderMipped("gfx/add");
    EXPECT_GT(red, 0);
    EXPECT_GT(add, 0);
    // Handle 0 is the default shader, which is why a successful registration is checked as greater
    // than 0. A null name gives the same handle, but with a printed warning.
    EXPECT_EQ(re->RE_RegisterShaderMipped("gfx/missing"), 0) << "no picture: the default shader's handle";
    EXPECT_EQ(re->RE_RegisterShaderMipped(nullptr), 0);
    EXPECT_EQ(PrintedWith("NULL shader\n"), 1);

    re->RE_FinishRegistration();
    re->RE_BeginFrame(0);
    re->RE_QueueStretchPic(10, 10, 100, 50, 0, 0, 1, 1, red);
    const float half[4] = { 0.5f, 0.5f, 0.5f, 1 };
    // The colour stays in force for the pictures queued after it, until it is changed or reset
    // with null. Without the reset the grey below would be added at half strength.
    re->RE_QueueColor(half);
    re->RE_QueueStretchPic(10, 100, 100, 50, 0, 0, 1, 1, red);   // the 2-D picture follows the colour
    re->RE_QueueColor(nullptr);
    re->RE_QueueStretchPic(60, 30, 100, 40, 0, 0, 1, 1, add);   // added over red and over black
    const std::vector<uint8_t> shot = Screenshot("pictures");
    // Half of 255 comes out as 128. The grey picture covers x 60 to 160 and y 30 to 70, so at (80,
    // 50) it lies over red, where 255 + 64 stops at 255, and at (140, 50) over the cleared frame.
    const probe_t probes[] = {
        { 20, 20, 255, 0, 0, "the red picture" },
        { 20, 120, 128, 0, 0, "the red picture at half colour" },
        { 80, 50, 255, 64, 64, "grey added over red" },
        { 140, 50, 64, 64, 64, "grey added over the clear colour" },
        { 300, 200, 0, 0, 0, "nothing drawn" },
    };
    ExpectPixels(shot, probes, std::size(probes));
    EXPECT_EQ(PrintedWith("Wrote screenshots/pictures.tga"), 1) << AllPrinted();
}

// "screenshot silent" asks for a picture that says nothing; a refused name later in the same
// frame is refused alone and leaves that request as it was.
TEST_F(FrontWindow, ARefusedScreenshotNameLeavesTheFramesRequestAsItWas) {
    Start();
    re->RE_FinishRegistration();
    // "wrote" counts the printed messages, not the files: a silent request still makes its
    // picture, so the file count at the end is one for all three rows. The pairs run in the order
    // given, within a single frame.
    struct Case { std::vector<const char *> commands; int wrote, refused; const char *why; } cases[] = {
        { { "screenshot silent", "screenshot ../outside" }, 0, 1, "still silent after the refusal" },
        { { "screenshot silent", "screenshot named" }, 1, 0, "a good name replaces the request and is said" },
        { { "screenshot named", "screenshot silent" }, 0, 0, "a later silent request replaces a named one" },
    };
    const std::filesystem::path shots = Host().home + "/screenshots";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Old pictures and old output are cleared for each row, so that both counts belong to this
        // frame.
        std::filesystem::remove_all(shots);
        Host().printed.clear();
        re->RE_BeginFrame(0);
        for (const char *command : c.commands)
            Cmd_ExecuteString(command);
        re->RE_FinishFrame(nullptr, nullptr);
        EXPECT_EQ(PrintedWith("Wrote "), c.wrote) << AllPrinted();
        EXPECT_EQ(PrintedWith("is not allowed"), c.refused) << AllPrinted();
        size_t written = 0;
        // Asked first because a directory_iterator over a missing directory throws, and the
        // directory was removed above.
        if (std::filesystem::exists(shots))
            for (const auto &entry : std::filesystem::directory_iterator(shots))
                written += entry.is_regular_file();
        EXPECT_EQ(written, 1u) << "one picture, whatever was said";
    }
}

// Kept at namespace scope because the lambda given to the import table captures nothing and so can
// reach no local of the test. The test empties it before use.
std::vector<uint8_t> clipboardBitmap;

// "screenshotBMP" writes the frame as a BMP under the name given (or one from the time);
// "screenshotBMP clipboard" hands the same bitmap, without the file header, to the clipboard and
// writes no file.
TEST_F(FrontWindow, BmpScreenshotsGoToAFileOrToTheClipboard) {
    HomeFile("gfx/red.tga", SolidTga(4, 4, 255, 0, 0));
    render_import_t imports = Imports();
    clipboardBitmap.clear();
    // Copies the bytes during the call, so the checks do not depend on how long the renderer keeps
    // its buffer.
    imports.SetClipboardImage = [](const void *bitmap, int size) {
        clipboardBitmap.assign(static_cast<const uint8_t *>(bitmap), static_cast<const uint8_t *>(bitmap) + size);
    };
    Start(imports);
    const int red = re->RE_RegisterShaderUnmipped("gfx/red");
    re->RE_FinishRegistration();
    const std::filesystem::path shots = Host().home + "/screenshots";
    // The command runs between the start and the end of the frame, so the capture it asks for is
    // of the frame holding the red corner.
    auto drawFrame = [&](const char *command) {
        re->RE_BeginFrame(0);
        re->RE_QueueStretchPic(0, 0, 20, 10, 0, 0, 1, 1, red);   // the window's top left corner
        Cmd_ExecuteString(command);
        re->RE_FinishFrame(nullptr, nullptr);
    };
    // The bottom row comes first: the red corner is in the last rows of the bitmap.
    auto expectRedTopLeft = [&](const uint8_t *dib, size_t size, const char *what) {
        SCOPED_TRACE(what);
        // A row is rounded up to a multiple of 4 bytes: a width of 321 takes 963 bytes of colour
        // and a stride of (963 + 3) & ~3 = 964, while a width of 320 takes 960 and needs no
        // padding.
        const size_t stride = (size_t(kWidth) * 3 + 3) & ~size_t(3);
        ASSERT_EQ(size, BMP_INFO_HEADER + stride * kHeight);
        // Skips the header and all rows but the last, which is the window's top line. Pixels are
        // stored blue, green, red, so red is byte 2.
        const uint8_t *topLeft = dib + BMP_INFO_HEADER + stride * (kHeight - 1);
        EXPECT_EQ(topLeft[2], 255);
        EXPECT_EQ(topLeft[1], 0);
        const uint8_t *bottomLeft = dib + BMP_INFO_HEADER;
        EXPECT_EQ(bottomLeft[2], 0);
    };

    drawFrame("screenshotBMP named");
    EXPECT_EQ(PrintedWith("Wrote screenshots/named.bmp"), 1) << AllPrinted();
    void *data = nullptr;
    const int length = FS_ReadWholeFile("screenshots/named.bmp", &data);
    // Must stop here on a failed read: the code below looks at the bytes and subtracts the file
    // header from the length, which would wrap round as a size_t if the file were shorter.
    ASSERT_GT(length, BMP_FILE_HEADER);
    const uint8_t *file = static_cast<const uint8_t *>(data);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    expectRedTopLeft(file + BMP_FILE_HEADER, size_t(length - BMP_FILE_HEADER), "the file");
    FS_FreeFile(data);
    EXPECT_TRUE(clipboardBitmap.empty());

    // The directory is cleared away so that its absence afterwards proves the clipboard command
    // wrote nothing to disk.
    std::filesystem::remove_all(shots);
    Host().printed.clear();
    drawFrame("screenshotBMP clipboard");
    ASSERT_FALSE(clipboardBitmap.empty());
    expectRedTopLeft(clipboardBitmap.data(), clipboardBitmap.size(), "the clipboard");
    EXPECT_FALSE(std::filesystem::exists(shots)) << "the clipboard gets it instead of a file";

    // With no name given, the name is made from the time. The literal expected below can match
    // because the test's host supplies a fixed one.
    drawFrame("screenshotBMP");
    EXPECT_EQ(PrintedWith("Wrote screenshots/shot20240506-070809.bmp"), 1) << AllPrinted();
    drawFrame("screenshotBMP ../outside");
    EXPECT_EQ(PrintedWith("is not allowed"), 1) << AllPrinted();
}

// At namespace scope for the same reason as the clipboard's bitmap: the import lambdas capture
// nothing. Each entry is a copy of one write, so the number of entries is the number of writes.
std::vector<std::vector<uint8_t>> videoFrames;
int jpegCalls, jpegPadding;

// A queued video frame is the next drawn frame, as 24-bit rows bottom row first, each padded to
// 4 bytes; with motion JPEG the engine's compressor makes what is written. A frame of another
// size than the buffers were made for is not written.
TEST_F(FrontWindow, QueuedVideoFramesReachTheCaptureFile) {
    HomeFile("gfx/red.tga", SolidTga(4, 4, 255, 0, 0));
    render_import_t imports = Imports();
    videoFrames.clear();
    jpegCalls = jpegPadding = 0;
    imports.WriteVideoFrame = [](const void *buffer, int size) {
        videoFrames.emplace_back(static_cast<const uint8_t *>(buffer), static_cast<const uint8_t *>(buffer) + size);
    };
    // Stands in for the engine's compressor: it writes four known bytes and returns 4 as the
    // length. The written frame must then be exactly those four bytes, which shows that the
    // returned length, and not the buffer's size, decides how much is written.
    imports.CompressJpegToBuffer = [](byte *buffer, int size, int quality, int width, int height, byte *pixels,
                                      int rowPadding) {
        ++jpegCalls;
        jpegPadding = rowPadding;
        memcpy(buffer, "JPEG", 4);
        return 4;
    };
    Start(imports);
    const int red = re->RE_RegisterShaderUnmipped("gfx/red");
    re->RE_FinishRegistration();
    const size_t stride = (size_t(kWidth) * 3 + 3) & ~size_t(3);
    // The caller owns both buffers and passes bare pointers, so they have to stay alive until the
    // frame is finished. Each has room for a full padded frame and 64 bytes more.
    std::vector<byte> capture(stride * kHeight + 64), encode(stride * kHeight + 64);
    // The width is a parameter so that the last case can ask for a size that does not fit the
    // window. The picture drawn and the height do not change.
    auto frame = [&](int width, qboolean motionJpeg) {
        re->RE_BeginFrame(0);
        re->RE_QueueStretchPic(0, 0, 20, 10, 0, 0, 1, 1, red);
        re->RE_QueueVideoFrame(width, kHeight, capture.data(), encode.data(), motionJpeg);
        re->RE_FinishFrame(nullptr, nullptr);
    };

    frame(kWidth, qfalse);
    ASSERT_EQ(videoFrames.size(), 1u);
    ASSERT_EQ(videoFrames[0].size(), stride * kHeight);
    const uint8_t *topLeft = &videoFrames[0][stride * (kHeight - 1)];
    EXPECT_EQ(topLeft[2], 255) << "red, stored blue-green-red, in the last row";
    EXPECT_EQ(topLeft[0], 0);
    EXPECT_EQ(videoFrames[0][2], 0) << "the bottom left corner is not red";

    frame(kWidth, qtrue);
    ASSERT_EQ(videoFrames.size(), 2u);
    EXPECT_EQ(jpegCalls, 1);
    // The compressor is told the bytes of padding at each row's end, the stride less three bytes a
    // pixel: 0 for a width of 320, 1 for a width of 321.
    EXPECT_EQ(jpegPadding, int(stride - size_t(kWidth) * 3));
    EXPECT_EQ(videoFrames[1], std::vector<uint8_t>({ 'J', 'P', 'E', 'G' }));

    frame(kWidth + 1, qfalse);
    EXPECT_EQ(videoFrames.size(), 2u) << "buffers made for another size are never filled";
    // A frame without a request, after two that were served and one that was refused. No write may
    // follow, so neither kind of request is carried over.
    re->RE_BeginFrame(0);
    re->RE_FinishFrame(nullptr, nullptr);
    EXPECT_EQ(videoFrames.size(), 2u) << "each request is one frame";
}

// "shaderstate" tells how each registered shader of a name draws: its stages' pictures and blends.
TEST_F(FrontWindow, ShaderStateShowsHowAShaderDraws) {
    HomeFile("gfx/grey.tga", SolidTga(4, 4, 64, 64, 64));
    HomeText("scripts/test.shader", "gfx/add\n{\n  {\n    map gfx/grey.tga\n    blendFunc GL_ONE GL_ONE\n  }\n}\n");
    Start();
    const int add = re->RE_RegisterShaderMipped("gfx/add");
    re->RE_FinishRegistration();
    Host().printed.clear();
    // Asked for in other letter case than it was registered with; the answer still names gfx/add,
    // so the lookup ignores case.
    Cmd_ExecuteString("shaderstate gfx/ADD");
    const std::string text = AllPrinted();
    EXPECT_NE(text.find("gfx/add: handle " + std::to_string(add) + ", sort "), std::string::npos) << text;
    EXPECT_NE(text.find("1 stages"), std::string::npos) << text;
    EXPECT_NE(text.find("  stage 0: gfx/grey"), std::string::npos) << text;
    // The two numbers are the source and destination blend factors. ONE has the value 1 in both
    // OpenGL and Vulkan, so GL_ONE GL_ONE reads as 1 1.
    EXPECT_NE(text.find("blend 1 1"), std::string::npos) << text;

    struct Case { const char *command, *expected; } cases[] = {
        { "shaderstate gfx/never", "shaderstate: no shader named gfx/never is registered\n" },
        { "shaderstate", "usage: shaderstate <shader name>\n" },
    };
    for (const Case &c : cases) {
        // The output is compared as a whole here, so whatever the previous command printed has to
        // go first.
        Host().printed.clear();
        Cmd_ExecuteString(c.command);
        EXPECT_EQ(AllPrinted(), c.expected);
    }
}

// r_textureMode chooses how pictures are filtered, at once and for the pictures already made: a
// two-texel picture, black beside white, magnified a hundred times. A name that is no filter is
// refused with a warning and the pictures keep theirs.
TEST_F(FrontWindow, TheTextureModeChoosesHowPicturesAreFiltered) {
    // Both rows are the same, black then white, so the result changes across the picture but not
    // down it, and the row sampled makes no difference.
    const uint8_t texels[2 * 2 * 4] = { 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255 };
    HomeFile("gfx/check.tga", R_EncodeTGA(texels, 2, 2, 4, 0));
    Start();
    const int check = re->RE_RegisterShaderUnmipped("gfx/check");
    re->RE_FinishRegistration();
    // The rows depend on their order. The unknown name comes right after GL_LINEAR, so "keeps the
    // last one" means blended; placed after a nearest mode it would have to be sharp.
    struct Case { const char *mode; bool blended; const char *why; } cases[] = {
        { "GL_NEAREST", false, "nearest: each texel a sharp block" },
        { "GL_LINEAR_MIPMAP_NEAREST", true, "the default: blended between the texels" },
        { "gl_nearest_mipmap_nearest", false, "names in any case" },
        { "GL_LINEAR", true, "linear without mip levels" },
        { "GL_FANCY", true, "no filter: the pictures keep the last one" },
    };
    // One picture is registered before the loop and drawn under every mode, so a change of mode
    // must reach pictures that already exist.
    const ScopedCvar textureMode("r_textureMode");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        textureMode.Set(c.mode);
        re->RE_BeginFrame(0);
        // Texel centres fall at x 50 and 150; x 90 lies four tenths of the way from black.
        re->RE_QueueStretchPic(0, 0, 200, 100, 0, 0, 1, 1, check);
        const std::vector<uint8_t> shot = Screenshot("filter");
        ASSERT_EQ(shot.size(), size_t(kWidth) * kHeight * 4);
        // Row 50 is halfway down the quad, and a pixel takes four bytes. The two columns lie 10 to
        // either side of the border between the texels at x = 100.
        const int at90 = shot[(size_t(50) * kWidth + 90) * 4], at110 = shot[(size_t(50) * kWidth + 110) * 4];
        if (c.blended) {
            // Blended, x = 90 is 0.4 of the way from black to white, 0.4 × 255 = 102, and x = 110
            // is 0.6, or 153. The margin of 12 allows for the device's filtering precision and is
            // still far from the 0 and 255 of a sharp block.
            EXPECT_NEAR(at90, 102, 12);
            EXPECT_NEAR(at110, 153, 12);
        } else {
            EXPECT_EQ(at90, 0);
            EXPECT_EQ(at110, 255);
        }
    }
    EXPECT_EQ(PrintedWith("r_textureMode GL_FANCY is no filter"), 1) << AllPrinted();
}

TEST_F(FrontWindow, AnisotropicFilteringTurnsOnInTheSamplerAtOnce) {
    Start();
    re->RE_FinishRegistration();
    // Each row starts from the state the last one left, so the third tests that a new texture mode
    // does not drop the anisotropy, and the fourth that turning it off leaves the filter at
    // nearest.
    struct Case { const char *anisotropic, *mode; bool on; VkFilter filter; const char *why; } cases[] = {
        { "0", "GL_LINEAR_MIPMAP_NEAREST", false, VK_FILTER_LINEAR, "off by default" },
        { "1", "GL_LINEAR_MIPMAP_NEAREST", true, VK_FILTER_LINEAR, "turned on, the next frame samples anisotropically" },
        { "1", "GL_NEAREST", true, VK_FILTER_NEAREST, "and stays on across a change of the texture mode" },
        { "0", "GL_NEAREST", false, VK_FILTER_NEAREST, "turned off again" },
    };
    const ScopedCvar anisotropic("r_ext_texture_filter_anisotropic"), textureMode("r_textureMode");
    for (const Case &c : cases) {
        anisotropic.Set(c.anisotropic);
        textureMode.Set(c.mode);
        // A frame has to run between the change and the checks, since the new values are looked
        // for in the sampler the host saw last.
        re->RE_BeginFrame(0);
        re->RE_FinishFrame(nullptr, nullptr);
        EXPECT_EQ(Host().lastSampler.anisotropyEnable == VK_TRUE, c.on) << c.why;
        EXPECT_EQ(Host().lastSampler.magFilter, c.filter) << c.why;
        if (c.on) {
            // A ratio of 1 would be the same as no anisotropy, so an enabled sampler must ask for
            // more; 16 is the most the test accepts.
            EXPECT_GT(Host().lastSampler.maxAnisotropy, 1.0f) << c.why;
            EXPECT_LE(Host().lastSampler.maxAnisotropy, 16.0f) << c.why;
        }
    }
}

// r_gamma is done in software: the curve goes into every picture as it is made at the start, so
// grey at a quarter comes out at half with a gamma of 2, and black and white stay as they are.
// Movie frames are shown as they come.
TEST_F(FrontWindow, FinishWaitsForEachFrameOnTheDevice) {
    HomeFile("gfx/red.tga", SolidTga(4, 4, 255, 0, 0));
    Start();
    const int red = re->RE_RegisterShaderUnmipped("gfx/red");
    re->RE_FinishRegistration();
    struct Case { const char *finish; int waits; const char *why; } cases[] = {
        { "0", 0, "frames overlap on the device" },
        { "1", 3, "each of three frames is finished before the next" },
    };
    const ScopedCvar finish("r_finish");
    for (const Case &c : cases) {
        finish.Set(c.finish);
        // Cleared for each setting, so that waits made while starting or registering, or under the
        // previous setting, are not counted. The host counts them, and with r_finish at 1 three
        // frames must give three.
        Host().deviceWaits = 0;
        for (int frame = 0; frame < 3; frame++) {
            re->RE_BeginFrame(0);
            re->RE_QueueStretchPic(10, 10, 100, 50, 0, 0, 1, 1, red);
            re->RE_FinishFrame(nullptr, nullptr);
        }
        EXPECT_EQ(Host().deviceWaits, c.waits) << c.why;
    }
}

TEST_F(FrontWindow, TheGammaCurveIsPutIntoThePicturesAsTheyAreMade) {
    HomeFile("gfx/grey.tga", SolidTga(4, 4, 64, 64, 64));
    HomeFile("gfx/white.tga", SolidTga(4, 4, 255, 255, 255));
    HomeFile("gfx/black.tga", SolidTga(4, 4, 0, 0, 0));
    // Has to be set before the renderer starts and makes its pictures, because the curve is worked
    // into their texels and not applied when they are drawn.
    Cvar_Assign("r_gamma", "2");
    Start();
    const int grey = re->RE_RegisterShaderUnmipped("gfx/grey");
    const int white = re->RE_RegisterShaderUnmipped("gfx/white");
    const int black = re->RE_RegisterShaderUnmipped("gfx/black");
    re->RE_FinishRegistration();
    re->RE_BeginFrame(0);
    re->RE_QueueStretchPic(0, 0, 50, 50, 0, 0, 1, 1, grey);
    re->RE_QueueStretchPic(50, 0, 50, 50, 0, 0, 1, 1, white);
    re->RE_QueueStretchPic(100, 0, 50, 50, 0, 0, 1, 1, black);
    // The movie frame has the same grey of 64 as the first picture. The picture comes out as 255 ×
    // (64 / 255)^(1/2), about 127.7 and so 128, and the movie frame as 64, which shows that the
    // curve passes it by.
    std::vector<uint8_t> frame(16 * 16 * 4);
    for (size_t i = 0; i < frame.size(); i += 4)
        frame[i] = frame[i + 1] = frame[i + 2] = 64, frame[i + 3] = 255;
    re->RE_StretchRaw(150, 0, 50, 50, 16, 16, frame.data(), 0, qtrue);
    const probe_t probes[] = {
        { 25, 25, 128, 128, 128, "grey at a quarter, raised to a half" },
        { 75, 25, 255, 255, 255, "white stays white" },
        { 125, 25, 0, 0, 0, "black stays black" },
        { 175, 25, 64, 64, 64, "a movie frame as it came" },
    };
    ExpectPixels(Screenshot("gamma"), probes, std::size(probes));
    // Console variables outlast this test's renderer, so the curve is put back to 1 for whatever
    // runs next.
    Cvar_Assign("r_gamma", "1");
}

TEST_F(FrontWindow, MovieFramesArePowersOfTwoSampledInsideTheirEdges) {
    Start();
    re->RE_FinishRegistration();
    const byte odd[3 * 4 * 4] = {};
    try {
        // The call must throw, so reaching the next line is the failure. The digit before the
        // colon in the expected text is the error's level, the same one the damaged maps are
        // checked for.
        re->RE_StretchRaw(0, 0, 64, 64, 3, 4, odd, 0, qtrue);
        ADD_FAILURE() << "a frame of 3 columns was drawn";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "1:RE_StretchRaw(): size not a power of 2: 3 by 4") << "a dropping error";
    }
    // Two texels, red then blue, over a wide quad. Sampled from the very edge, the repeating
    // sampler would blend each edge with the opposite texel.
    const byte frame[2 * 4] = { 255, 0, 0, 255, 0, 0, 255, 255 };
    re->RE_BeginFrame(0);
    // Pixel 0 has its centre 0.005 texels into the frame, 0.495 short of the first texel's centre.
    // Blended with the texel on the far side, it would be nearly half blue, so the coordinates
    // have to be drawn in from the edges.
    re->RE_StretchRaw(0, 0, 200, 100, 2, 1, frame, 1, qtrue);
    const std::vector<uint8_t> shot = Screenshot("movie");
    const probe_t probes[] = {
        { 0, 50, 255, 0, 0, "the left edge is the left texel alone" },
        { 199, 50, 0, 0, 255, "the right edge is the right texel alone" },
        { 250, 50, 0, 0, 0, "nothing beside the quad" },
    };
    ExpectPixels(shot, probes, std::size(probes));
}

TEST_F(FrontWindow, NoLightmapShaderNamesUpToSixtyThreeCharacters) {
    Start();
    // The longest name that fits and the first that does not: one byte of the limit goes to the
    // terminating zero. Both calls return 0, so the printed warning is what tells them apart.
    const std::string name63(63, 'a'), name64(64, 'a');
    Host().printed.clear();
    EXPECT_EQ(re->RE_RegisterShaderNoLightmap(name63.c_str()), 0) << "no picture, but the name is taken";
    EXPECT_EQ(PrintedWith("Shader name exceeds MAX_QPATH"), 0);
    EXPECT_EQ(re->RE_RegisterShaderNoLightmap(name64.c_str()), 0);
    EXPECT_EQ(PrintedWith("Shader name exceeds MAX_QPATH\n"), 1);
    EXPECT_EQ(re->RE_RegisterShaderNoLightmap(""), 0) << "an empty name is the default shader";
    HomeFile("models/skin.tga", SolidTga(4, 4, 1, 2, 3));
    EXPECT_GT(re->RE_RegisterShaderNoLightmap("models/skin"), 0);
}

TEST_F(FrontWindow, DrawsTheMapFromAFixedViewWithItsVisibility) {
    WriteRoomData(RoomMap());
    Start();
    re->RE_LoadWorldMap("maps/room.bsp");
    re->RE_FinishRegistration();

    // The viewer stands in the first cluster, at half the room's height, and looks along +x
    // towards the far wall and the patch.
    const sceneView_t view = ViewAlongX(-200, 64);
    re->RE_BeginFrame(0);
    re->R_RenderScene(&view);
    std::vector<uint8_t> shot = Screenshot("room");
    const probe_t probes[] = {
        { 160, 230, 255, 255, 255, "the floor, lit by its vertices" },
        { 160, 8, 0, 0, 255, "the ceiling" },
        { 300, 120, 0, 255, 0, "the right-hand side wall" },
        { 32, 126, 255, 255, 0, "the patch, tessellated" },
        { 160, 120, 0, 0, 0, "the far wall lies in a cluster this one cannot see" },
    };
    ExpectPixels(shot, probes, std::size(probes));
    // Packs each pixel into 24 bits and counts the different values. Floor, ceiling, side, patch
    // and the black where the far wall is left out already make five.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < shot.size(); i += 4)
        colours.insert(uint32_t(shot[i]) << 16 | uint32_t(shot[i + 1]) << 8 | shot[i + 2]);
    EXPECT_GE(colours.size(), 5u) << "the frame is too uniform";

    // With the visibility data ignored the same view must show the far wall in the same spot. The
    // setting is put back before the probes are checked, so a failed probe does not leave it on.
    Cvar_Assign("r_novis", "1");
    re->RE_BeginFrame(0);
    re->R_RenderScene(&view);
    shot = Screenshot("room_novis");
    Cvar_Assign("r_novis", "0");
    const probe_t novis[] = { { 160, 120, 255, 255, 255, "without visibility the far wall is drawn" } };
    ExpectPixels(shot, novis, std::size(novis));

    // The first point shares its zone with the third, at x = -10, and not with the second, at x =
    // 200, so the answer turns on the cluster and not on the distance.
    vec3_t a = { -200, 0, 64 }, b = { 200, 0, 64 }, c = { -10, 0, 64 };
    EXPECT_FALSE(re->RE_PointsInSamePVS(a, b));
    EXPECT_TRUE(re->RE_PointsInSamePVS(a, c));

    char token[64];
    std::vector<std::string> tokens;
    // The call hands out one token at a time and returns false at the end. A quoted value is one
    // token without its quotes, so "test room" is found whole, space included.
    while (re->RE_NextEntityToken(token, sizeof(token)))
        tokens.push_back(token);
    // Stops the test if too little was read, before the first token is looked at.
    ASSERT_GE(tokens.size(), 4u);
    EXPECT_EQ(tokens[0], "{");
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), "test room"), tokens.end());
}

TEST_F(FrontWindow, LightsTheFloorWithTheMapsLightmap) {
    // The light is kept low so that nothing clips: four times the largest value, 50, is 200, still
    // below 255, and the three channels keep their proportions.
    WriteRoomData(WithFloorLightmap(RoomMap(), 50, 25, 12));
    Start();
    re->RE_LoadWorldMap("maps/room.bsp");
    const sceneView_t view = ViewAlongX(-200, 64);
    re->RE_BeginFrame(0);
    re->R_RenderScene(&view);
    const std::vector<uint8_t> shot = Screenshot("room_lightmap");
    // The map's light four times (its two over-bright bits; the window adds none) times white.
    const probe_t probes[] = { { 160, 230, 200, 100, 48, "the floor times its lightmap" },
                               { 160, 8, 0, 0, 255, "the ceiling has no lightmap" } };
    ExpectPixels(shot, probes, std::size(probes));
}

// The world's pictures are read ahead and decoded on worker threads while its shaders are made;
// every kind of picture a map may name comes out as a plain load makes it, in the order asked.
TEST_F(FrontWindow, ReadsTheWorldsPicturesAheadAndMakesThemInTheOrderAsked) {
    // The 19 adds up as four surface names without a script (floor, ceiling, side and patch), the
    // far wall's own picture, its grain and its side.tga, and twelve glow frames. Without the
    // grain it is 18. With no glows there are few enough pictures that no reading ahead is
    // reported.
    struct Case { const char *detail; bool glows; int readAhead; const char *why; } cases[] = {
        { "1", true, 19, "every picture the surfaces' shaders name, each name once, missing and damaged ones too" },
        { "0", true, 18, "a detail layer left out is not read" },
        { "1", false, 0, "a world of a handful of pictures loads them itself" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        WriteRoomData(RoomMap());
        HomeFile("textures/test/ceiling.tga", std::vector<uint8_t>(40, 0x7f));   // no picture at all
        // WriteRoomData makes this file anew in every round, so it has to be removed after that
        // call. It is named both by a surface and by the far wall's script.
        std::filesystem::remove(Host().home + "/textures/test/side.tga");
        // All bytes start at 255 and every third of four, the blue, is set to 0, which leaves
        // opaque yellow.
        std::vector<uint8_t> yellow(16 * 16 * 4, 255);
        for (size_t i = 2; i < yellow.size(); i += 4)
            yellow[i] = 0;
        HomeFile("textures/test/patch.jpg", R_EncodeJPEG(yellow.data(), 16, 16, 4, 0, 95));
        // With the TGA gone the patch's picture exists as a JPEG alone, so the yellow probe
        // further down can come from nowhere else.
        std::filesystem::remove(Host().home + "/textures/test/patch.tga");
        HomeFile("textures/test/grain.tga", SolidTga(8, 8, 128, 128, 128));
        // The far wall, out of sight, carries two animated glows of twelve frames in all.
        std::string glows;
        // The first stage takes eight frames and the second four. The frame number runs on across
        // both, so all twelve names differ, and the brightest red, 20 × 11 = 220, still fits a
        // byte.
        for (int stage = 0, frame = 0; c.glows && stage < 2; stage++) {
            glows += "  { animMap 4";
            for (int n = 0; n < (stage ? 4 : 8); n++, frame++) {
                const std::string name = "textures/test/glow" + std::to_string(frame) + ".tga";
                HomeFile(name, SolidTga(4, 4, uint8_t(20 * frame), 0, 0));
                glows += " " + name;
            }
            glows += "\n    blendFunc GL_ONE GL_ONE }\n";
        }
        HomeText("scripts/room.shader", "textures/test/far\n{\n  { map textures/test/far.tga }\n"
                                        "  { map textures/test/grain.tga\n    blendFunc GL_DST_COLOR GL_ZERO\n"
                                        "    detail }\n  { map textures/test/side.tga\n"
                                        "    blendFunc GL_ONE GL_ONE }\n" + glows + "}\n");
        Cvar_Assign("developer", "1");
        // Set before the renderer starts and loads, because a detail stage is kept or left out
        // while the shaders are made. Both settings go back right after the load, ahead of the
        // checks.
        Cvar_Assign("r_detailTextures", c.detail);
        Host().printed.clear();
        Start();
        re->RE_LoadWorldMap("maps/room.bsp");
        re->RE_FinishRegistration();
        Cvar_Assign("developer", "0");
        Cvar_Assign("r_detailTextures", "1");

        if (c.readAhead)
            EXPECT_EQ(PrintedWith(("..." + std::to_string(c.readAhead) + " pictures read ahead").c_str()), 1)
                << AllPrinted();
        else
            EXPECT_EQ(PrintedWith("pictures read ahead"), 0) << AllPrinted();
        EXPECT_EQ(PrintedWith("could not find 'textures/test/side.tga' in shader 'textures/test/far'"), 1)
            << "a missing picture of a script is reported as a plain load reports it: " << AllPrinted();

        // The images in the order the surfaces asked for them, after the renderer's own.
        Host().printed.clear();
        Cmd_ExecuteString("imagelist");
        std::vector<std::string> made;
        for (const printed_t &p : Host().printed)
            if (p.text.find("textures/test/") != std::string::npos)
                made.push_back(p.text.substr(p.text.find("textures/test/")));
        // floor, far, grain when kept, patch and the glows' frames
        const size_t pictures = (c.detail[0] == '1' ? 4 : 3) + (c.glows ? 12 : 0);
        EXPECT_EQ(made.size(), pictures) << AllPrinted();

        const sceneView_t view = ViewAlongX(-200, 64);
        re->RE_BeginFrame(0);
        re->R_RenderScene(&view);
        const std::vector<uint8_t> shot = Screenshot("room_ahead");
        const probe_t probes[] = {
            { 160, 230, 255, 255, 255, "the floor's picture" },
            { 32, 126, 255, 255, 0, "the patch's JPEG" },
        };
        ExpectPixels(shot, probes, std::size(probes));
        // Each round needs a renderer of its own, since the settings and files are read at the
        // start and the load. The flag is cleared along with the shutdown so that the fixture's
        // Start can run again.
        re->RE_Shutdown(1);
        started_ = false;
    }
}

TEST_F(FrontWindow, RefusesDamagedMapsWithADropError) {
    std::vector<uint8_t> map = RoomMap();
    Start();
    struct Case {
        int lump;
        int32_t ofs, len;
        const char *message;
    } cases[] = {
        { LUMP_SURFACES, 0, 1 << 30, "damaged surface lump" },
        { LUMP_DRAWVERTS, -8, 44, "damaged vertex lump" },
        { LUMP_LIGHTMAPS, 0, 100, "damaged lightmap lump" },
        { LUMP_VISIBILITY, 0, 4, "damaged visibility lump" },
    };
    for (const Case &c : cases) {
        // Starts from the intact map every time, so the message can only be about the lump changed
        // in this row.
        std::vector<uint8_t> bad = map;
        bspHeader_t header;
        memcpy(&header, bad.data(), sizeof(header));
        header.lumps[c.lump] = { c.ofs, c.len };
        memcpy(bad.data(), &header, sizeof(header));
        HomeFile("maps/bad.bsp", bad);
        try {
            re->RE_LoadWorldMap("maps/bad.bsp");
            ADD_FAILURE() << c.message << ": loaded";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The host puts the error's level in front of its text, so the first character tells a
            // drop from other kinds of error.
            EXPECT_EQ(e.what()[0], '1') << "a drop error";
        }
    }
    // A surface index past its surface's vertices.
    bspHeader_t header;
    memcpy(&header, map.data(), sizeof(header));
    // Here the lumps themselves are in order and one value inside them is wrong. It overwrites the
    // first index in place, which is fine for the map as this is its last use.
    const int32_t index = 1000;
    memcpy(map.data() + header.lumps[LUMP_DRAWINDEXES].fileofs, &index, sizeof(index));
    HomeFile("maps/bad.bsp", map);
    EXPECT_THROW(re->RE_LoadWorldMap("maps/bad.bsp"), std::runtime_error);
}

TEST_F(FrontWindow, ScenesTakeSpritesAndRefuseWhatTheyCannotHold) {
    HomeFile("gfx/dot.tga", SolidTga(4, 4, 255, 0, 255));
    Start();
    const int dot = re->RE_RegisterShaderMipped("gfx/dot");
    ASSERT_GT(dot, 0);
    renderRefEntity sprite{};
    sprite.reType = RSHAPE_SPRITE;
    VectorSet(sprite.origin, 100, 0, 0);
    sprite.customShader = dot;
    memset(sprite.shaderRGBA, 255, 4);
    sprite.shapeParams[1] = 20;   // radius

    sceneView_t view = ViewAlongX(-200, 64);
    // The flag leaves the world out, and the origin moves to zero so that the sprite at x = 100 is
    // dead ahead.
    view.renderFlags = SCENE_VIEW_NO_WORLD;
    VectorSet(view.viewOrigin, 0, 0, 0);
    re->RE_BeginFrame(0);
    re->RE_AddRefEntityToScene(&sprite, qfalse);
    // The beam sets no shader and no colour, so the red it is checked for is the renderer's own.
    // It runs straight up and down at y = -60, which is to the viewer's right because +y is to the
    // left.
    renderRefEntity beam{};
    beam.reType = RSHAPE_BEAM;
    VectorSet(beam.origin, 100, -60, -40);
    VectorSet(beam.oldOrigin, 100, -60, 40);
    re->RE_AddRefEntityToScene(&beam, qfalse);
    // These types are accepted and must leave no mark, though they share the sprite's place and
    // shader. The probes cannot miss a large one, since the corner has to stay black.
    for (int type : { RSHAPE_RAIL_CORE, RSHAPE_LINE, RSHAPE_CYLINDER, RSHAPE_ELECTRICITY, RSHAPE_PORTAL }) {
        renderRefEntity other = sprite;
        other.reType = type;
        re->RE_AddRefEntityToScene(&other, qfalse);   // stored, drawn as nothing
    }
    re->R_RenderScene(&view);
    const std::vector<uint8_t> shot = Screenshot("sprite");
    // The beam is 60 to the side at 100 ahead, so it lands 0.6 of the half width from the centre,
    // 160 × 0.6 = 96 pixels; the probe is 4 further to the right.
    const probe_t probes[] = { { 160, 120, 255, 0, 255, "the sprite faces the viewer at the centre" },
                               { 160 + 96 + 4, 120, 255, 0, 0, "the red beam to the right" },
                               { 20, 20, 0, 0, 0, "nothing else" } };
    ExpectPixels(shot, probes, std::size(probes));

    renderRefEntity bad = sprite;
    // One type too high and one below zero: both ends of the range must be refused, and by an
    // error rather than a warning.
    bad.reType = 15;
    EXPECT_THROW(re->RE_AddRefEntityToScene(&bad, qfalse), std::runtime_error);
    bad.reType = -1;
    EXPECT_THROW(re->RE_AddRefEntityToScene(&bad, qfalse), std::runtime_error);

    Host().printed.clear();
    renderRefEntity nan = sprite;
    nan.origin[1] = NAN;
    re->RE_AddRefEntityToScene(&nan, qfalse);
    // The same bad entity is added twice so that the single message below proves the warning is
    // not repeated.
    re->RE_AddRefEntityToScene(&nan, qfalse);
    EXPECT_EQ(PrintedWith("has an origin with a NaN component"), 1) << "warned once a run";
    // Empties the scene first, so the count up to the limit starts from nothing. The 4096
    // additions that follow must bring exactly one message about the limit.
    re->RE_ResetScene();
    for (int i = 0; i < 4096; i++)
        re->RE_AddRefEntityToScene(&sprite, qfalse);
    EXPECT_EQ(PrintedWith("Dropping refEntity, reached MAX_REFENTITIES"), 1);
    re->RE_ResetScene();
}

// The model 100 units ahead of a viewer at the origin, with no world: its square fills the centre.
void DrawModelAhead(render_export_t *re, int model) {
    // The axes have to be filled in, since a zeroed entity would shrink the model to a point. The
    // frame is left open on return: the caller must end it, which the tests here do by taking a
    // screenshot.
    renderRefEntity e{};
    e.reType = RSHAPE_MODEL;
    e.model = model;
    VectorSet(e.origin, 100, 0, 0);
    VectorSet(e.axis[0], 1, 0, 0);
    VectorSet(e.axis[1], 0, 1, 0);
    VectorSet(e.axis[2], 0, 0, 1);
    sceneView_t view = ViewAlongX(-200, 64);
    view.renderFlags = SCENE_VIEW_NO_WORLD;
    VectorSet(view.viewOrigin, 0, 0, 0);
    re->RE_BeginFrame(0);
    re->RE_AddRefEntityToScene(&e, qfalse);
    re->R_RenderScene(&view);
}

TEST_F(FrontWindow, DrawsAnMd3ModelWithItsOwnShaderAndAnswersTagsAndBounds) {
    HomeFile("models/test/square.md3", SquareMd3("models/test/square"));
    HomeFile("models/test/square.tga", SolidTga(4, 4, 0, 200, 255));
    // Culling is off, so the square shows whichever way its face is turned.
    HomeText("scripts/models.shader", "models/test/square\n{\n  cull none\n  {\n    map models/test/square.tga\n  }\n}\n");
    Start();
    const int model = re->RE_RegisterModel("models/test/square.md3");
    ASSERT_GT(model, 0);
    EXPECT_EQ(re->RE_RegisterModel("models/test/missing.md3"), 0);

    DrawModelAhead(re, model);
    // The square reaches 16 to either side at a distance of 100, about 26 pixels from the centre
    // by the same 160-pixel half width, so x = 230 is well clear of it.
    const probe_t probes[] = { { 160, 120, 0, 200, 255, "the model's square at the centre" },
                               { 230, 120, 0, 0, 0, "beside it" } };
    ExpectPixels(Screenshot("model"), probes, std::size(probes));

    tagOrientation_t tag;
    // The call returns 1 when the tag is found and 0 when the model has none of that name. Both
    // frames are 0 with no blend, so the tag must come out just as it was stored.
    EXPECT_EQ(re->RE_InterpolateTag(&tag, model, 0, 0, 0, "tag_top"), 1);
    EXPECT_FLOAT_EQ(tag.origin[2], 16);
    EXPECT_EQ(re->RE_InterpolateTag(&tag, model, 0, 0, 0, "tag_none"), 0);
    vec3_t mins, maxs;
    re->RE_GetModelBounds(model, mins, maxs);
    EXPECT_FLOAT_EQ(mins[1], -16);
    EXPECT_FLOAT_EQ(maxs[2], 16);
}

TEST_F(FrontWindow, TheLodBiasDrawsACoarserLevelOfAModelWhereTheDataHasOne) {
    // The two files hold the same shape under different shader names, so the colour at the centre
    // is what tells which level was drawn. Only the base name is registered; the _1 file is found
    // from it.
    HomeFile("models/test/lod.md3", SquareMd3("models/test/fine"));
    HomeFile("models/test/lod_1.md3", SquareMd3("models/test/coarse"));
    HomeFile("models/test/fine.tga", SolidTga(4, 4, 0, 200, 255));
    HomeFile("models/test/coarse.tga", SolidTga(4, 4, 255, 120, 0));
    HomeText("scripts/models.shader", "models/test/fine\n{\n  cull none\n  {\n    map models/test/fine.tga\n  }\n}\n"
                                      "models/test/coarse\n{\n  cull none\n  {\n    map models/test/coarse.tga\n  }\n}\n");
    Start();
    const int model = re->RE_RegisterModel("models/test/lod.md3");
    ASSERT_GT(model, 0);
    // The bias is held between 0 and the coarsest level there is: with two levels, 2 becomes 1 and
    // -1 becomes 0.
    struct Case { const char *bias; int r, g, b; const char *why; } cases[] = {
        { "0", 0, 200, 255, "no bias: the full detail" },
        { "1", 255, 120, 0, "one level coarser: the model's _1 file" },
        { "2", 255, 120, 0, "two levels asked, the coarsest the data has" },
        { "-1", 0, 200, 255, "below 0 counts as 0" },
    };
    const ScopedCvar lodBias("r_lodBias");
    for (const Case &c : cases) {
        lodBias.Set(c.bias);
        DrawModelAhead(re, model);
        const probe_t probes[] = { { 160, 120, c.r, c.g, c.b, c.why } };
        ExpectPixels(Screenshot("model_lod"), probes, std::size(probes));
    }
}

TEST_F(FrontWindow, ThumbnailIsTheNextFrameBottomRowFirst) {
    HomeFile("gfx/red.tga", SolidTga(4, 4, 255, 0, 0));
    Start();
    byte thumb[256 * 256 * 4];
    const int red = re->RE_RegisterShaderUnmipped("gfx/red");
    // Asked for before the frame begins; the picture is taken from the next one drawn.
    re->RE_RequestSaveThumbnail();
    re->RE_BeginFrame(0);
    // Red above and black below make the two ends of the thumbnail differ, so a picture stored the
    // wrong way up would fail both checks.
    re->RE_QueueStretchPic(0, 0, kWidth, kHeight / 2, 0, 0, 1, 1, red);   // the top half
    re->RE_FinishFrame(nullptr, nullptr);
    ASSERT_EQ(re->RE_FetchSaveThumbnail(thumb), 1);
    // A null buffer gets 0 and does not use the thumbnail up: the later fetch into another buffer
    // must still return the same bytes.
    EXPECT_EQ(re->RE_FetchSaveThumbnail(nullptr), 0);
    EXPECT_EQ(thumb[0], 0) << "row 0 is the frame's lowest line";
    // A row is 256 × 4 = 1024 bytes, so this is the red byte of the first pixel in row 255.
    EXPECT_EQ(thumb[255 * 1024], 255) << "the last row is its top line";
    bool opaque = true;
    for (size_t i = 3; i < sizeof(thumb); i += 4)
        opaque &= thumb[i] == 255;
    EXPECT_TRUE(opaque);
    byte again[sizeof(thumb)];
    ASSERT_EQ(re->RE_FetchSaveThumbnail(again), 1);
    EXPECT_EQ(memcmp(thumb, again, sizeof(thumb)), 0);
}

TEST_F(FrontWindow, RegistrationLineCountsEveryLevelOfTheImages) {
    HomeFile("gfx/big.tga", SolidTga(64, 64, 9, 9, 9));
    HomeFile("gfx/small.tga", SolidTga(32, 32, 9, 9, 9));
    Start();
    re->RE_RegisterShaderUnmipped("gfx/small");   // 4 KB
    // The levels add up as 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 = 21844 bytes, and 21844 / 1024
    // is 21 in whole KB. With the 4096 of the small picture the total is under a megabyte, so the
    // line says 0 MB.
    re->RE_RegisterShaderMipped("gfx/big");       // 16 KB + its levels: 21844 bytes
    Host().printed.clear();
    re->RE_FinishRegistration();
    EXPECT_EQ(PrintedWith("VKDIAG: registration   : 2 images, 0 MB uploaded (clamp 0/0) -- 0 of them reduced, "
                          "saved 0 MB vs unclamped, biggest 21 KB (gfx/big)\n"),
              1)
        << AllPrinted();
}

TEST_F(FrontWindow, TheGpuReportCountsThePipelineDefinitions) {
    Start();
    Host().printed.clear();
    re->RE_FinishRegistration();
    // Both start at 0, so if no line matches, the check after the loop fails instead of comparing
    // the report with a stray number.
    unsigned created = 0, defs = 0;
    for (const printed_t &p : Host().printed)
        if (sscanf(p.text.c_str(), "Prewarmed %u pipelines (%u defs)", &created, &defs) == 2)
            break;
    ASSERT_GT(defs, 0u) << AllPrinted();
    char report[4096];
    ASSERT_GT(vk_format_gpu_report(report, sizeof(report)), 0);
    // The 2-D pictures' pipeline is made too, but it is no definition of the world's draw states.
    EXPECT_NE(std::string(report).find("pipelines      : " + std::to_string(defs) + "\n"), std::string::npos)
        << report;
}

TEST_F(FrontWindow, ALostDeviceGivesOneDiagnosticAndTheRendererRestarts) {
    Start();
    re->RE_BeginFrame(0);
    re->RE_FinishFrame(nullptr, nullptr);
    EXPECT_EQ(vk_query_device_lost(), 0);

    Host().printed.clear();
    // From here on the host fails this one Vulkan call. The frame before it went through, so the
    // loss comes to a renderer that was working.
    Host().failing = "vkQueueSubmit";
    // Three frames are sent although the first already fails: one message and one failed call in
    // all show that later frames notice the loss and leave the device alone.
    for (int frame = 0; frame < 3; frame++) {   // every later submission fails too
        re->RE_BeginFrame(0);
        re->RE_FinishFrame(nullptr, nullptr);
    }
    EXPECT_EQ(vk_query_device_lost(), 1);
    EXPECT_EQ(PrintedWith("VKDIAG: VK_ERROR_DEVICE_LOST at "), 1) << AllPrinted();
    EXPECT_EQ(PrintedWith("-- entering device-loss recovery\n"), 1);
    EXPECT_NE(std::string(vk_device_lost_call()).find("vkQueueSubmit"), std::string::npos);
    // The name of the failed call stays within 63 characters, one less than a 64-byte buffer with
    // its terminating zero.
    EXPECT_LE(strlen(vk_device_lost_call()), 63u);
    EXPECT_EQ(Host().lostCalls, 1) << "the lost device is not called again";
    for (const printed_t &p : Host().printed) {
        if (p.text.find("VKDIAG: VK_ERROR_DEVICE_LOST") != std::string::npos) {
            EXPECT_EQ(p.level, PRINT_WARNING);
        }
    }

    char report[4096];
    ASSERT_GT(vk_format_gpu_report(report, sizeof(report)), 0);
    EXPECT_NE(std::string(report).find("device lost at : " + std::string(vk_device_lost_call())), std::string::npos)
        << report;

    // The host's recovery: a restart, then the flag is cleared; the text stays.
    const std::string lostAt = vk_device_lost_call();
    // The fault is lifted before the shutdown, so the restarted renderer gets a device that works.
    Host().failing.clear();
    re->RE_Shutdown(1);
    EXPECT_EQ(Host().keptHookCalls, 1);
    glConfig config{};
    re->RE_StartRegistration(&config);
    // The restart alone does not count as clearing the loss here: the flag is cleared by its own
    // call once the renderer is up again.
    vk_clear_device_lost();
    EXPECT_EQ(vk_query_device_lost(), 0);
    EXPECT_EQ(lostAt, vk_device_lost_call());
    HomeFile("gfx/red.tga", SolidTga(4, 4, 255, 0, 0));
    // Registered again after the restart and not reused, and drawn to prove that the new device
    // really renders.
    const int red = re->RE_RegisterShaderUnmipped("gfx/red");
    re->RE_BeginFrame(0);
    re->RE_QueueStretchPic(0, 0, 50, 50, 0, 0, 1, 1, red);
    const probe_t probes[] = { { 10, 10, 255, 0, 0, "drawn again after the restart" } };
    ExpectPixels(Screenshot("after_loss"), probes, std::size(probes));
}

}   // namespace
}   // namespace front
