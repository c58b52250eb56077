// The back end in a real SDL window: a frame of pictures and depth-tested geometry read back
// pixel by pixel, a swapchain rebuilt after a resize, and a lost device injected through the
// entry-point loader. Without an X display every case here skips.
#include "renderer/vk/vk_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The driver keeps a few allocations for the life of the process; only those are suppressed.
extern "C" const char *__lsan_default_options() {
    // LeakSanitizer calls this function by its fixed name when it starts. Options are parted by a
    // colon, and print_suppressions=0 keeps the list of matched suppressions out of the test's
    // output.
    return "suppressions=" KV_SOURCE_DIR "/tests/renderer/vk/lsan.supp:print_suppressions=0";
}

namespace {

// Window size, projection and probe positions share these numbers, so one unit of geometry is one
// pixel.
constexpr int kWidth = 320, kHeight = 240;

// The entry-point loader the back end gets, with one call made to report a lost device.
struct faultInjector_t {
    PFN_vkGetInstanceProcAddr real = nullptr;
    // The real functions are noted when the back end looks them up, and the wrappers call them
    // from then on.
    PFN_vkQueueSubmit realSubmit = nullptr;
    PFN_vkAcquireNextImageKHR realAcquire = nullptr;
    std::string missing;  // the function the loader does not have
    std::string target;   // the function that fails
    int callsLeft = -1;   // counts down to the failing call; -1 never fails
    int lostCalls = 0;    // calls answered with a lost device

    // Tells a wrapper whether to fail this call. With callsLeft at 2 the first call brings it to 1
    // and passes, the second brings it to 0 and fails; it then stays at 0, so each later call
    // fails too, as on a device that is gone. Calls of a function other than the target leave the
    // count alone.
    bool Fails(const char *name) {
        if (target != name || callsLeft < 0)
            return false;
        if (callsLeft > 0 && --callsLeft > 0)
            return false;
        // Counts the calls made after the loss as well, which is how a test sees whether the back
        // end left the lost device alone.
        lostCalls++;
        return true;
    }
} fault;

VKAPI_ATTR VkResult VKAPI_CALL FaultySubmit(VkQueue q, uint32_t n, const VkSubmitInfo *s, VkFence f) {
    // On failure the driver is not called at all, so nothing is submitted and the fence is never
    // signalled. A wait on it without a time limit would hang the test.
    return fault.Fails("vkQueueSubmit") ? VK_ERROR_DEVICE_LOST : fault.realSubmit(q, n, s, f);
}

VKAPI_ATTR VkResult VKAPI_CALL FaultyAcquire(VkDevice d, VkSwapchainKHR sc, uint64_t t, VkSemaphore s, VkFence f,
                                             uint32_t *i) {
    // A failed acquire leaves the image index unwritten and the semaphore unsignalled.
    return fault.Fails("vkAcquireNextImageKHR") ? VK_ERROR_DEVICE_LOST : fault.realAcquire(d, sc, t, s, f, i);
}

// Only lookups that come through this function are wrapped; a function fetched with
// vkGetDeviceProcAddr would go past the injector.
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL FaultyGetInstanceProcAddr(VkInstance instance, const char *name) {
    if (fault.missing == name)
        return nullptr;
    PFN_vkVoidFunction f = fault.real(instance, name);
    // A null from the real loader is passed on as it is. Handing out the wrapper instead would
    // hide the missing function until it is called.
    if (f && strcmp(name, "vkQueueSubmit") == 0) {
        fault.realSubmit = reinterpret_cast<PFN_vkQueueSubmit>(f);
        return reinterpret_cast<PFN_vkVoidFunction>(FaultySubmit);
    }
    if (f && strcmp(name, "vkAcquireNextImageKHR") == 0) {
        fault.realAcquire = reinterpret_cast<PFN_vkAcquireNextImageKHR>(f);
        return reinterpret_cast<PFN_vkVoidFunction>(FaultyAcquire);
    }
    return f;
}

// Owns the window and the back end, with the printed lines and lost-device reports its callbacks
// collect. A skip or failure in SetUp still leads to TearDown, which must therefore cope with a
// window that was never made.
class VkWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const char *display = getenv("DISPLAY");
        // Set but empty counts as no display too.
        if (!display || !*display)
            GTEST_SKIP() << "no X display (the renderer_vk_xvfb test runs these under xvfb-run)";
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
        // The loader unloads the driver with each instance; kept mapped, the driver's own leaks
        // stay attributable to it, so the suppressions can name it.
        dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
        // Loaded before the window is made and before the entry-point loader is asked for below,
        // which SDL can give only once the library is in.
        if (SDL_Vulkan_LoadLibrary(nullptr) != 0)
            GTEST_SKIP() << "no Vulkan loader: " << SDL_GetError();
        window = SDL_CreateWindow("renderer_vk_test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                                  SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // The injector is global, so a target or countdown set by an earlier test is wiped before
        // this one looks anything up.
        fault = faultInjector_t{};
        fault.real = reinterpret_cast<PFN_vkGetInstanceProcAddr>(SDL_Vulkan_GetVkGetInstanceProcAddr());
        ASSERT_NE(fault.real, nullptr);

        unsigned count = 0;
        // The usual pair of calls: the first gives the number of extensions, the second fills the
        // list sized for it.
        ASSERT_TRUE(SDL_Vulkan_GetInstanceExtensions(window, &count, nullptr));
        extensions.resize(count);
        ASSERT_TRUE(SDL_Vulkan_GetInstanceExtensions(window, &count, extensions.data()));
    }

    void TearDown() override {
        // The surface was made from the window, so the back end must let go of it before the
        // window is destroyed.
        backend.Shutdown();
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    vkBackendDesc_t Desc(bool faulty) {
        vkBackendDesc_t desc;
        // Even the faulty loader passes each call through until a test names a missing function or
        // starts a countdown.
        desc.getInstanceProcAddr = faulty ? FaultyGetInstanceProcAddr : fault.real;
        desc.instanceExtensions = extensions;
        desc.makeSurface = [this](VkInstance instance, VkSurfaceKHR *surface) {
            return SDL_Vulkan_CreateSurface(window, instance, surface) == SDL_TRUE;
        };
        desc.width = kWidth;
        desc.height = kHeight;
        desc.print = [this](int level, const char *text) { printed.push_back(text); };
        // Copied into a string, so the report can be looked at after the back end has been shut
        // down or started again.
        desc.deviceLost = [this](const char *callText) { lostReports.push_back(callText); };
        return desc;
    }

    int PrintedWith(const char *word) const {
        int n = 0;
        for (const std::string &line : printed)
            n += line.find(word) != std::string::npos;
        return n;
    }

    SDL_Window *window = nullptr;
    std::vector<const char *> extensions;
    vkBackend_t backend;
    std::vector<std::string> printed;
    std::vector<std::string> lostReports;
};

// Column-major: window pixels to Vulkan clip space, depth passed through.
void PixelOrtho(float m[16], float width, float height) {
    // Maps x to 2x / width - 1 and y likewise: at width 320, pixel 0 goes to -1, 160 to 0 and 320
    // to 1. There is no flip, because y = -1 is the top of the screen in Vulkan, and w stays 1.
    const float o[16] = { 2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1 };
    memcpy(m, o, sizeof(o));
}

// Draws one flat triangle in window pixels. The corners share their texture coordinates, so a
// lightmap gives one value over the whole face and the result is its colour times that value.
void DrawTriangle(vkBackend_t &backend, const float xy[6], float depth, const uint8_t rgba[4], vkImage_t *lightmap) {
    vkWorldVertex_t v[3];
    for (int i = 0; i < 3; i++) {
        v[i] = vkWorldVertex_t{ { xy[i * 2], xy[i * 2 + 1], depth }, { 0, 0 }, { 0.5f, 0.5f },
                                { rgba[0], rgba[1], rgba[2], rgba[3] } };
    }
    const uint32_t indices[3] = { 0, 1, 2 };
    vkGeometry_t g{ v, 3, indices, 3, nullptr, lightmap, {} };
    PixelOrtho(g.viewProj, kWidth, kHeight);
    // The vertices and indices end with this function, while the frame is ended later by the
    // caller, so these draws count on nothing being read from them after this call.
    backend.DrawGeometry(g);
}

// An uncompressed true-colour TGA, top row first.
void WriteTga(const std::filesystem::path &path, const std::vector<uint8_t> &rgba, uint32_t w, uint32_t h) {
    uint8_t header[18] = {};
    // Type 2 is uncompressed true colour. The sizes below are two bytes, low byte first: 320 is
    // 0x0140, stored as 0x40, 0x01.
    header[2] = 2;
    header[12] = uint8_t(w), header[13] = uint8_t(w >> 8);
    header[14] = uint8_t(h), header[15] = uint8_t(h >> 8);
    header[16] = 32;
    header[17] = 0x28;   // top-left origin, 8 alpha bits
    FILE *f = fopen(path.c_str(), "wb");
    // Leaves this helper only. The failure is recorded, but the calling test goes on to check its
    // pixels.
    ASSERT_NE(f, nullptr) << path;
    fwrite(header, 1, sizeof(header), f);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // TGA keeps its colours in the order blue, green, red, alpha.
        const uint8_t bgra[4] = { rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3] };
        fwrite(bgra, 1, 4, f);
    }
    fclose(f);
}

struct probe_t {
    // Counted from the top-left corner, as the rows come back from ReadPixels.
    int x, y;
    int r, g, b;
    const char *why;
};

void ExpectPixels(const std::vector<uint8_t> &rgba, uint32_t width, const probe_t *probes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const probe_t &p = probes[i];
        // Four bytes a pixel, rows without padding: (20,20) at width 320 starts at byte (20 * 320
        // + 20) * 4 = 25680. A probe must lie inside the picture, as the index is not checked.
        const uint8_t *px = &rgba[(size_t(p.y) * width + p.x) * 4];
        // Leaves room for rounding: half of 255 may come back as 127 or 128. Expected colours that
        // are to be told apart must differ by more than this.
        const int tolerance = 3;
        EXPECT_TRUE(abs(px[0] - p.r) <= tolerance && abs(px[1] - p.g) <= tolerance && abs(px[2] - p.b) <= tolerance)
            << p.why << " at (" << p.x << "," << p.y << "): got " << int(px[0]) << "," << int(px[1]) << ","
            << int(px[2]) << " want " << p.r << "," << p.g << "," << p.b;
    }
}

// Reads the last frame back and holds the probes against it.
void ExpectReadBack(vkBackend_t &backend, const probe_t *probes, size_t count) {
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    // A failed read stops here, before the probes index a buffer that may be empty.
    ASSERT_EQ(backend.ReadPixels(&rgba, &w, &h), vkStatus_t::Ok) << backend.Error();
    ExpectPixels(rgba, w, probes, count);
}

TEST_F(VkWindow, DrawsPicturesAndDepthTestedGeometryThatReadBack) {
    ASSERT_EQ(backend.Init(Desc(false)), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(backend.SwapchainWidth(), uint32_t(kWidth));
    ASSERT_EQ(backend.SwapchainHeight(), uint32_t(kHeight));

    // 8x8 texels in four 4x4 cells, white and magenta; with mipmaps, so every level is made.
    std::vector<uint8_t> checker(8 * 8 * 4);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            // Cell numbers are 0 or 1 each way and equal ones give white: texel (5,1) is 1 ^ 0 =
            // 1, magenta, and (5,5) is 1 ^ 1 = 0, white.
            const bool white = ((x / 4) ^ (y / 4)) == 0;
            uint8_t *t = &checker[(y * 8 + x) * 4];
            t[0] = 255, t[1] = white ? 255 : 0, t[2] = 255, t[3] = 255;
        }
    vkImage_t *checkerImage = nullptr, *lightmap = nullptr;
    ASSERT_EQ(backend.CreateImage(8, 8, checker.data(), true, &checkerImage), vkStatus_t::Ok) << backend.Error();
    // All four texels are alike, so filtering cannot change the value: white comes out as 128,
    // 255, 128.
    const uint8_t lightTexels[2 * 2 * 4] = { 128, 255, 128, 255, 128, 255, 128, 255,
                                             128, 255, 128, 255, 128, 255, 128, 255 };
    ASSERT_EQ(backend.CreateImage(2, 2, lightTexels, false, &lightmap), vkStatus_t::Ok) << backend.Error();

    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    // Three frames: both frame slots are used, and the first is waited for and reused.
    for (int frame = 0; frame < 3; frame++) {
        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        const uint8_t white[4] = { 255, 255, 255, 255 }, blue[4] = { 0, 0, 255, 255 };
        const float nearTri[6] = { 40, 100, 200, 100, 40, 230 };
        // Both triangles cover the probe at (150,110): the near one's long edge is at x = 187 on
        // that row, and the far one reaches down to y = 125 in that column. Drawn second at depth
        // 0.8 against 0.2, the blue would win there without the depth test.
        const float farTri[6] = { 100, 90, 300, 90, 300, 230 };
        DrawTriangle(backend, nearTri, 0.2f, white, lightmap);
        DrawTriangle(backend, farTri, 0.8f, blue, nullptr);   // drawn later, but behind
        // Red covers x 10 to 70 and y 10 to 50, the green x 40 to 100 and y 20 to 60. So (20,20)
        // is red alone, (50,30) the blend of both and (90,50) green over the clear colour. The
        // blend at (50,30) also depends on the two being drawn in the order queued.
        backend.QueuePicture({ 10, 10, 60, 40, 0, 0, 1, 1, { 1, 0, 0, 1 }, nullptr });
        backend.QueuePicture({ 40, 20, 60, 40, 0, 0, 1, 1, { 0, 1, 0, 0.5f }, nullptr });
        // 8 texels over 64 pixels make each cell 32 pixels wide. The probes sit 16 pixels into a
        // cell, far enough from the edges that filtering mixes in no neighbour.
        backend.QueuePicture({ 200, 10, 64, 64, 0, 0, 1, 1, { 1, 1, 1, 1 }, checkerImage });
        ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    }
    ASSERT_EQ(backend.ReadPixels(&rgba, &w, &h), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(w, uint32_t(kWidth));
    ASSERT_EQ(h, uint32_t(kHeight));

    std::filesystem::create_directories(KV_BINARY_DIR "/artifacts");
    // Written before the pixels are judged, so the picture is there to look at when a probe fails.
    WriteTga(KV_BINARY_DIR "/artifacts/renderer_vk_frame.tga", rgba, w, h);

    const probe_t probes[] = {
        { 310, 5, 0, 0, 0, "the clear colour where nothing is drawn" },
        { 20, 20, 255, 0, 0, "an opaque solid picture" },
        { 50, 30, 128, 128, 0, "half-transparent green blended over red" },
        { 90, 50, 0, 128, 0, "half-transparent green over the clear colour" },
        { 216, 26, 255, 255, 255, "the checker's white top-left cell" },
        { 248, 26, 255, 0, 255, "the checker's magenta top-right cell" },
        { 216, 58, 255, 0, 255, "the checker's magenta bottom-left cell" },
        { 248, 58, 255, 255, 255, "the checker's white bottom-right cell" },
        { 60, 200, 128, 255, 128, "the near triangle, white times its lightmap" },
        { 150, 110, 128, 255, 128, "the near triangle hides the later far one" },
        { 280, 120, 0, 0, 255, "the far triangle where nothing is in front" },
    };
    ExpectPixels(rgba, w, probes, std::size(probes));

    std::set<uint32_t> colours;
    // Packs red, green and blue into one number and leaves alpha out. The probes name eight
    // different colours; at least seven must be found in the whole frame.
    for (size_t i = 0; i < rgba.size(); i += 4)
        colours.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    EXPECT_GE(colours.size(), 7u) << "the frame is too uniform";
}

// Each mip level is the mean of the one above: a 64 x 64 picture of one-texel black and white
// squares on its left half and blue on its right, drawn 8 pixels wide, shows the grey between
// them on the left (its level 3) and blue on the right; levels left unmade would show black.
TEST_F(VkWindow, MipLevelsAreTheMeanOfTheLevelAbove) {
    ASSERT_EQ(backend.Init(Desc(false)), vkStatus_t::Ok) << backend.Error();
    // Starts as opaque white, so the loop only takes channels away: red and green on the right
    // half leaves blue, and all three on every other texel of the left leaves black.
    std::vector<uint8_t> texels(64 * 64 * 4, 255);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            uint8_t *t = &texels[size_t(y * 64 + x) * 4];
            if (x >= 32)
                t[0] = t[1] = 0;
            else if ((x + y) % 2)
                t[0] = t[1] = t[2] = 0;
        }
    vkImage_t *image = nullptr;
    ASSERT_EQ(backend.CreateImage(64, 64, texels.data(), true, &image), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    // 64 texels on 8 pixels is 8 to 1, and log2(8) = 3 gives the level. That level is 8 texels
    // wide, its left four from the squares and its right four blue. The probes fall on texels 1
    // and 6, away from the border between the halves.
    backend.QueuePicture({ 100, 100, 8, 8, 0, 0, 1, 1, { 1, 1, 1, 1 }, image });
    ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    const probe_t probes[] = {
        { 101, 104, 128, 128, 128, "the squares' half: their mean" },
        { 106, 104, 0, 0, 255, "the blue half" },
    };
    ExpectReadBack(backend, probes, std::size(probes));
}

TEST_F(VkWindow, RebuildsTheSwapchainAfterAResize) {
    ASSERT_EQ(backend.Init(Desc(false)), vkStatus_t::Ok) << backend.Error();
    // One frame at the first size, so the rebuild replaces a swapchain that has already been used.
    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();

    SDL_SetWindowSize(window, 256, 192);
    // Lets SDL work through the window system's events before the drawable size is asked for.
    SDL_PumpEvents();
    int dw = 0, dh = 0;
    // The size in pixels, which is what a swapchain is made in; it need not equal the window size
    // on a scaled display.
    SDL_Vulkan_GetDrawableSize(window, &dw, &dh);
    backend.Resize(uint32_t(dw), uint32_t(dh));
    // Resize is followed by no rebuild of the test's own: it happens inside this call, as the
    // printed line checked below shows.
    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    backend.QueuePicture({ 0, 0, 128, 96, 0, 0, 1, 1, { 1, 1, 0, 1 }, nullptr });   // the top-left quarter
    ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    EXPECT_EQ(PrintedWith("vk_begin_frame(): restarting swapchain...\n"), 1) << "the rebuild says who asked for it";

    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    ASSERT_EQ(backend.ReadPixels(&rgba, &w, &h), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(w, 256u);
    ASSERT_EQ(h, 192u);
    const probe_t probes[] = {
        { 120, 90, 255, 255, 0, "inside the quarter, in the new window's pixels" },
        { 136, 100, 0, 0, 0, "just outside it" },
    };
    ExpectPixels(rgba, w, probes, std::size(probes));
}

TEST_F(VkWindow, GrowsTheFrameGeometryBufferPastItsFirstSize) {
    ASSERT_EQ(backend.Init(Desc(false)), vkStatus_t::Ok) << backend.Error();
    // A megabyte more vertices than a frame slot starts with (4 or 8 MB, by the device's memory);
    // only the last three are drawn, so a buffer that did not take all of them would show the
    // wrong triangle or none.
    const size_t count = size_t((backend.Stats().geometryBufferBytes + (1u << 20)) / sizeof(vkWorldVertex_t));
    // Guards the arithmetic above: a buffer size reported as far too small would leave little to
    // upload and prove nothing.
    ASSERT_GT(count, 100000u);
    // The filler vertices are red and all in one point, so a draw that picked them up by mistake
    // covers no pixels, or shows red where cyan is expected.
    std::vector<vkWorldVertex_t> vertices(count, vkWorldVertex_t{ { 0, 0, 0.5f }, {}, {}, { 255, 0, 0, 255 } });
    const size_t last = vertices.size() - 3;
    vertices[last] = { { 0, 0, 0.5f }, {}, {}, { 0, 255, 255, 255 } };
    vertices[last + 1] = { { 320, 0, 0.5f }, {}, {}, { 0, 255, 255, 255 } };
    vertices[last + 2] = { { 0, 240, 0.5f }, {}, {}, { 0, 255, 255, 255 } };
    // Indices past 100000 also need the full 32 bits; cut to 16 they would point into the filler.
    const uint32_t indices[3] = { uint32_t(last), uint32_t(last + 1), uint32_t(last + 2) };
    vkGeometry_t g{ vertices.data(), uint32_t(vertices.size()), indices, 3, nullptr, nullptr, {} };
    PixelOrtho(g.viewProj, kWidth, kHeight);
    for (int frame = 0; frame < 3; frame++) {   // both slots grow; the first is reused grown
        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        backend.DrawGeometry(g);
        ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    }
    const probe_t probes[] = {
        { 40, 40, 0, 255, 255, "inside the triangle of the buffer's last vertices" },
        { 300, 220, 0, 0, 0, "outside it" },
    };
    ExpectReadBack(backend, probes, std::size(probes));
}

// A frame asked to be counted reports its draws, pipeline binds and the pixels its opaque and
// blended draws cover; the frames after it count their draws only.
TEST_F(VkWindow, CountsTheFrameItIsAskedToAndTheDrawsOfEveryFrame) {
    ASSERT_EQ(backend.Init(Desc(false)), vkStatus_t::Ok) << backend.Error();
    const vkWorldVertex_t screen[4] = { { { 0, 0, 0.5f }, {}, {}, { 255, 255, 255, 255 } },
                                        { { 0, kHeight, 0.5f }, {}, {}, { 255, 255, 255, 255 } },
                                        { { kWidth, kHeight, 0.5f }, {}, {}, { 255, 255, 255, 255 } },
                                        { { kWidth, 0, 0.5f }, {}, {}, { 255, 255, 255, 255 } } };
    // Two triangles that share the diagonal from corner 0 to corner 2, both wound the same way.
    const uint32_t quad[6] = { 0, 1, 2, 0, 2, 3 };
    // An ASSERT in here leaves the lambda and not the test, so after a failed frame the count
    // checks still run and fail as well.
    auto drawFrame = [&] {
        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        vkGeometry_t opaque{ screen, 4, quad, 6, nullptr, nullptr, {} };
        PixelOrtho(opaque.viewProj, kWidth, kHeight);
        backend.DrawGeometry(opaque);
        // Copied after the projection is filled in, so both draws use the same matrix and
        // vertices.
        vkGeometry_t blended = opaque;
        // The first three indices are one triangle of the quad, 320 * 240 / 2 = 38400 pixels.
        blended.numIndices = 3;   // half the screen
        blended.state.blend = true;
        blended.state.srcBlend = blended.state.dstBlend = VK_BLEND_FACTOR_ONE;
        backend.DrawGeometry(blended);
        backend.QueuePicture({ 300, 230, 40, 40, 0, 0, 1, 1, { 1, 1, 1, 1 }, nullptr });   // 20 x 10 inside
        ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    };
    // Asked for before the frame begins, and good for one frame: the second drawFrame goes without
    // it.
    backend.CountPixelsNextFrame();
    drawFrame();
    vkFrameCounts_t counts = backend.LastFrameCounts();
    EXPECT_EQ(counts.draws, 3u);
    EXPECT_EQ(counts.pipelineBinds, 3u) << "opaque, blended and the pictures' pipeline";
    EXPECT_EQ(counts.renderPasses, 1u);
    EXPECT_TRUE(counts.pixelsCounted);
    EXPECT_EQ(counts.frameWidth, uint32_t(kWidth));
    EXPECT_EQ(counts.frameHeight, uint32_t(kHeight));
    // 76800 pixels for the full quad. The margin of half a pixel leaves room for rounding in the
    // sums, not for a miscounted row.
    EXPECT_NEAR(counts.opaquePixels, kWidth * kHeight, 0.5);
    // 38400 for the triangle and 20 * 10 = 200 for the part of the picture inside the window; its
    // full 40 x 40 would add 1600.
    EXPECT_NEAR(counts.blendedPixels, kWidth * kHeight / 2 + 20 * 10, 0.5) << "the picture counts what is inside";
    drawFrame();
    counts = backend.LastFrameCounts();
    EXPECT_EQ(counts.draws, 3u);
    EXPECT_FALSE(counts.pixelsCounted);
    EXPECT_EQ(counts.opaquePixels, 0.0) << "a frame nobody asked about is not counted";
}

// The counts leave out the faces the device leaves out: of two triangles of opposite windings
// under back-face culling, the one drawn is the one counted.
TEST_F(VkWindow, CountedFacingIsTheDevicesFacing) {
    ASSERT_EQ(backend.Init(Desc(false)), vkStatus_t::Ok) << backend.Error();
    // The corners run down and then back up to the right, against the clock on screen; those of
    // the right triangle run with the clock. The signed areas have the same size and opposite
    // signs.
    const vkWorldVertex_t left[3] = { { { 10, 10, 0.5f }, {}, {}, { 255, 0, 0, 255 } },
                                      { { 10, 200, 0.5f }, {}, {}, { 255, 0, 0, 255 } },
                                      { { 150, 10, 0.5f }, {}, {}, { 255, 0, 0, 255 } } };
    const vkWorldVertex_t right[3] = { { { 170, 10, 0.5f }, {}, {}, { 0, 255, 0, 255 } },
                                       { { 310, 10, 0.5f }, {}, {}, { 0, 255, 0, 255 } },
                                       { { 170, 200, 0.5f }, {}, {}, { 0, 255, 0, 255 } } };
    const uint32_t tri[3] = { 0, 1, 2 };
    float m[16];
    PixelOrtho(m, kWidth, kHeight);
    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    for (const vkWorldVertex_t *v : { left, right }) {
        vkGeometry_t g{ v, 3, tri, 3, nullptr, nullptr, {} };
        memcpy(g.viewProj, m, sizeof(m));
        // Set for both alike, so the winding alone decides which one is left out.
        g.state.cull = VK_CULL_MODE_BACK_BIT;
        backend.DrawGeometry(g);
    }
    ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    ASSERT_EQ(backend.ReadPixels(&rgba, &w, &h), vkStatus_t::Ok) << backend.Error();
    // Each probe looks at its triangle's own colour: red at (40,40), and green, one byte further,
    // at (200,40).
    const bool leftDrawn = rgba[(size_t(40) * w + 40) * 4] > 128;
    const bool rightDrawn = rgba[(size_t(40) * w + 200) * 4 + 1] > 128;
    // The test does not say which winding is kept, only that it is exactly one. With both or
    // neither drawn, the comparison below would say nothing about facing.
    ASSERT_NE(leftDrawn, rightDrawn) << "culling keeps one winding";
    // The computed area must be above zero exactly where the device drew. A count with the facing
    // turned round would fail on both lines.
    EXPECT_EQ(vk_rasterised_area(m, 0, 0, kWidth, kHeight, VK_CULL_MODE_BACK_BIT, left, 3, tri, 3) > 0, leftDrawn);
    EXPECT_EQ(vk_rasterised_area(m, 0, 0, kWidth, kHeight, VK_CULL_MODE_BACK_BIT, right, 3, tri, 3) > 0, rightDrawn);
}

TEST_F(VkWindow, DrawsAWireframeTriangleAsItsEdgesOnly) {
    ASSERT_EQ(backend.Init(Desc(false)), vkStatus_t::Ok) << backend.Error();
    const vkWorldVertex_t v[3] = { { { 40, 40, 0.5f }, {}, {}, { 255, 255, 255, 255 } },
                                   { { 280, 40, 0.5f }, {}, {}, { 255, 255, 255, 255 } },
                                   { { 40, 200, 0.5f }, {}, {}, { 255, 255, 255, 255 } } };
    const uint32_t indices[3] = { 0, 1, 2 };
    vkGeometry_t g{ v, 3, indices, 3, nullptr, nullptr, {} };
    PixelOrtho(g.viewProj, kWidth, kHeight);
    g.state.wireframe = true;
    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    backend.DrawGeometry(g);
    ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    ASSERT_EQ(backend.ReadPixels(&rgba, &w, &h), vkStatus_t::Ok) << backend.Error();
    // (100,90) lies well inside: 60 / 240 + 50 / 160 is about 0.56, below 1, so a filled triangle
    // would make it white.
    const probe_t inside[] = { { 100, 90, 0, 0, 0, "the triangle's inside stays the clear colour" } };
    ExpectPixels(rgba, w, inside, std::size(inside));
    // The red channel alone is enough, as the edges are white on black.
    size_t lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        lit += rgba[i] > 128;
    // The three edges are about 690 pixels long; a filled triangle would light some 19000.
    EXPECT_GT(lit, 400u);
    EXPECT_LT(lit, 2000u);
}

// Runs a whole life of the back end for each failing call: start, good frames, the loss, calls
// after it, and a new start with the same object.
TEST_F(VkWindow, ReportsALostDeviceOnceAndStillShutsDown) {
    struct Case {
        const char *call;
        bool lostAtBegin;   // which frame step sees it
        const char *why;
    } cases[] = {
        { "vkQueueSubmit", false, "a submission that loses the device fails the frame's end" },
        { "vkAcquireNextImageKHR", true, "an acquire that loses the device fails the frame's begin" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The records and the count of lost calls span one case; without clearing them the second
        // would see the first one's report.
        printed.clear();
        lostReports.clear();
        fault.lostCalls = 0;
        ASSERT_EQ(backend.Init(Desc(true)), vkStatus_t::Ok) << backend.Error();
        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();

        // Armed only after the start and one good frame, so calls made by start-up do not use up
        // the countdown.
        fault.target = c.call;
        fault.callsLeft = 2;   // the next call passes, the one after it loses the device
        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
        EXPECT_TRUE(lostReports.empty());

        // Kept and judged after both calls, because the cases differ in which step fails first.
        vkStatus_t begin = backend.BeginFrame();
        // In the acquire case this follows a failed begin, so it also shows that queueing without
        // a running frame does no harm.
        backend.QueuePicture({ 0, 0, 10, 10, 0, 0, 1, 1, { 1, 1, 1, 1 }, nullptr });
        vkStatus_t end = backend.EndFrame();
        EXPECT_EQ(begin, c.lostAtBegin ? vkStatus_t::DeviceLost : vkStatus_t::Ok);
        // Lost in both cases: an end after a failed begin passes the loss on rather than reporting
        // success.
        EXPECT_EQ(end, vkStatus_t::DeviceLost);

        // Later frames and calls answer "lost" without touching the device or reporting again.
        EXPECT_EQ(backend.BeginFrame(), vkStatus_t::DeviceLost);
        EXPECT_EQ(backend.EndFrame(), vkStatus_t::DeviceLost);
        // A non-null value that is never followed; the null found afterwards proves that the
        // failing call wrote it.
        vkImage_t *image = reinterpret_cast<vkImage_t *>(1);
        const uint8_t texel[4] = { 1, 2, 3, 4 };
        EXPECT_EQ(backend.CreateImage(1, 1, texel, false, &image), vkStatus_t::DeviceLost);
        EXPECT_EQ(image, nullptr);
        std::vector<uint8_t> rgba;
        uint32_t w = 0, h = 0;
        EXPECT_EQ(backend.ReadPixels(&rgba, &w, &h), vkStatus_t::DeviceLost);
        // The caller still gets a whole picture, 320 * 240 * 4 = 307200 bytes, so code that
        // indexes by window size stays within it.
        EXPECT_EQ(rgba.size(), size_t(kWidth) * kHeight * 4);
        EXPECT_EQ(std::count(rgba.begin(), rgba.end(), 0), std::ptrdiff_t(rgba.size())) << "a lost frame reads black";

        ASSERT_EQ(lostReports.size(), 1u);
        EXPECT_NE(lostReports[0].find(c.call), std::string::npos) << lostReports[0];
        EXPECT_NE(std::string(backend.DeviceLostAt()).find(c.call), std::string::npos) << backend.DeviceLostAt();
        EXPECT_EQ(PrintedWith("VKDIAG: VK_ERROR_DEVICE_LOST"), 1);
        // The injector goes on failing and counting, so one call more of the target function would
        // make this 2.
        EXPECT_EQ(fault.lostCalls, 1) << "the lost device was called again";
        EXPECT_TRUE(backend.DeviceLost());

        // Recovery is a full restart: the old back end goes, a new one draws again.
        backend.Shutdown();
        // Disarmed before the restart, which would otherwise meet the failing call again.
        fault.callsLeft = -1;
        ASSERT_EQ(backend.Init(Desc(true)), vkStatus_t::Ok) << backend.Error();
        EXPECT_FALSE(backend.DeviceLost());
        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
        backend.Shutdown();
    }
}

// Each case stops Init at another depth, so Shutdown has a different set of half-made objects to
// take down. The same back end is then used for the next case.
TEST_F(VkWindow, StartUpFailuresAreMessagesAndShutDownCleanly) {
    struct Case {
        const char *missing;
        bool noSurface;
        const char *message;
        const char *why;
    } cases[] = {
        { "vkGetPhysicalDeviceSurfaceFormatsKHR", false, "Failed to find entrypoint vkGetPhysicalDeviceSurfaceFormatsKHR",
          "an instance entry point the loader lacks: the instance alone is made" },
        { "vkCreateSwapchainKHR", false, "Failed to find entrypoint vkCreateSwapchainKHR",
          "a device entry point the loader lacks: the device exists, little else" },
        { "", true, "Error creating Vulkan surface", "a window that gives no surface" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        fault.missing = c.missing;
        // The faulty loader is used for the surface case too; with no missing function of that
        // name it lets the lookups through.
        vkBackendDesc_t desc = Desc(true);
        if (c.noSurface)
            desc.makeSurface = [](VkInstance, VkSurfaceKHR *) { return false; };
        EXPECT_EQ(backend.Init(desc), vkStatus_t::Failed);
        // The whole text must match, including the name of the function that was not found.
        EXPECT_STREQ(backend.Error(), c.message);
        EXPECT_EQ(backend.BeginFrame(), vkStatus_t::Failed) << "a back end that did not start draws nothing";
        backend.Shutdown();
    }
    fault.missing.clear();
}


// Draw states a level would ask for: blends, decals, alpha tests.
std::vector<vkDrawState_t> LevelStates(int count) {
    std::vector<vkDrawState_t> states;
    for (int i = 0; i < count; i++) {
        vkDrawState_t s;
        // The bits of i choose the state: 1 blend, 2 the destination factor, 4 polygon offset, 8
        // and 16 the alpha test. For i = 11 (1011 in binary) that is a blend with factor ONE, no
        // offset and alpha test 1. An even i is opaque, so 0 and 2 differ only in a factor that is
        // not used.
        s.blend = (i & 1) != 0;
        s.srcBlend = VK_BLEND_FACTOR_ONE;
        s.dstBlend = (i & 2) ? VK_BLEND_FACTOR_ONE : VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        s.depthWrite = !s.blend;
        s.polygonOffset = (i & 4) != 0;
        s.alphaTest = vkAlphaTest_t((i >> 3) & 3);
        states.push_back(s);
    }
    return states;
}

std::vector<uint8_t> ReadAll(const std::string &path) {
    std::vector<uint8_t> bytes;
    // A file that cannot be opened gives an empty result, like an empty file; callers that need
    // the difference check for its existence.
    if (FILE *f = fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        // Appends just the n bytes read, since the last block is usually shorter than the buffer.
        for (size_t n; (n = fread(buffer, 1, sizeof(buffer), f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(f);
    }
    return bytes;
}

// Adds a cache folder of its own to the window fixture, so no run finds another's file. Tests must
// start with CacheDesc; Desc alone names no folder.
class VkWindowCache : public VkWindow {
protected:
    void SetUp() override {
        VkWindow::SetUp();
        // The skip in the base class returns from its own SetUp only, so it has to be asked for
        // here before a folder is made.
        if (IsSkipped())
            return;
        char pattern[] = "/tmp/kvvkcache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder + "/vk_pipeline_cache.bin";
    }
    void TearDown() override {
        // The base goes first: it shuts the back end down while the folder it writes to is still
        // there.
        VkWindow::TearDown();
        // Still empty after a skip or a failed mkdtemp, when there is nothing to remove.
        if (!folder.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }
    vkBackendDesc_t CacheDesc(bool faulty) {
        vkBackendDesc_t desc = Desc(faulty);
        desc.pipelineCacheFolder = folder;
        return desc;
    }
    std::string folder, file;
};

TEST_F(VkWindowCache, TheDriversCacheOutlivesTheBackEndAndFindsTheSamePipelines) {
    const std::vector<vkDrawState_t> states = LevelStates(12);
    ASSERT_EQ(backend.Init(CacheDesc(false)), vkStatus_t::Ok) << backend.Error();
    EXPECT_EQ(PrintedWith("seeded"), 0);
    for (const vkDrawState_t &s : states)
        backend.DefinePipeline(s);
    ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok) << backend.Error();
    EXPECT_EQ(PrintedWith("Prewarmed "), 1);
    const std::vector<uint8_t> first = ReadAll(file);
    // More than the header alone: the driver did hand out some data.
    ASSERT_GT(first.size(), sizeof(pipelineCacheHeader_t));
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    // The file is this device's and driver's, whole.
    const uint8_t *blob = nullptr;
    uint32_t blobSize = 0;
    // Asked while the back end still runs, because the device properties come from it. The file is
    // read back from disk first, so this checks what was really written.
    EXPECT_EQ(vk_check_pipeline_cache_file(first.data(), first.size(), backend.DeviceProperties(), &blob, &blobSize),
              vkCacheFile_t::Usable);
    backend.Shutdown();

    // The next start is seeded with it (the driver took the data), and the same pipelines made
    // again give the same file: nothing of the driver's was lost on the way. (The software driver
    // keeps no pipelines in its cache, so the blob here is its header alone; the made-up device's
    // tests show that whatever the driver hands out comes back.)
    printed.clear();
    ASSERT_EQ(backend.Init(CacheDesc(false)), vkStatus_t::Ok) << backend.Error();
    EXPECT_EQ(PrintedWith("Vulkan: seeded pipeline cache from disk ("), 1);
    // The definitions are made anew: the cache file holds the driver's data, not the list of
    // states.
    for (const vkDrawState_t &s : states)
        backend.DefinePipeline(s);
    ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok) << backend.Error();
    // Twelve states, nine of them distinct (an opaque draw ignores its blend factors), the plain
    // opaque one made at start-up: a new back end makes its own eight.
    EXPECT_EQ(PrintedWith("Prewarmed 8 pipelines (9 defs) in "), 1);
    EXPECT_EQ(ReadAll(file), first);
}

TEST_F(VkWindowCache, ASwapchainRebuildPrewarmsAndSavesAgain) {
    ASSERT_EQ(backend.Init(CacheDesc(false)), vkStatus_t::Ok) << backend.Error();
    ASSERT_FALSE(std::filesystem::exists(file));
    // A state met first at a draw is made there, and joins what the prewarms make.
    vkDrawState_t additive;
    additive.blend = true;
    additive.srcBlend = additive.dstBlend = VK_BLEND_FACTOR_ONE;
    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    // All corners in one point, so the draw covers nothing; it is there to make the back end look
    // up a pipeline for the state.
    vkWorldVertex_t v[3] = {};
    const uint32_t indices[3] = { 0, 1, 2 };
    vkGeometry_t g{ v, 3, indices, 3, nullptr, nullptr, {} };
    PixelOrtho(g.viewProj, kWidth, kHeight);
    g.state = additive;
    backend.DrawGeometry(g);
    ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    // The default state from start-up and the additive one that the draw brought in.
    EXPECT_EQ(backend.Stats().pipelineDefs, 2u);

    // Only the back end is told; the window keeps its size. That is enough to have the next begin
    // rebuild the swapchain, and with it prewarm and save.
    backend.Resize(kWidth / 2, kHeight / 2);
    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    EXPECT_TRUE(std::filesystem::exists(file)) << "the rebuild's prewarm saved the cache";
    EXPECT_EQ(PrintedWith("Prewarmed"), 0) << "every pipeline was there already";
}

TEST_F(VkWindowCache, ALostDeviceLeavesThePipelinesAndTheFileAlone) {
    ASSERT_EQ(backend.Init(CacheDesc(true)), vkStatus_t::Ok) << backend.Error();
    fault.target = "vkQueueSubmit";
    // The very next submission fails, which is that of the frame below.
    fault.callsLeft = 1;
    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    EXPECT_EQ(backend.EndFrame(), vkStatus_t::DeviceLost);
    // Taken after the loss, so the comparison below covers just the definitions and the prewarm
    // that follow.
    const uint32_t pipelines = backend.Stats().pipelines;
    for (const vkDrawState_t &s : LevelStates(4))
        backend.DefinePipeline(s);
    EXPECT_EQ(backend.PrewarmPipelines(), vkStatus_t::DeviceLost);
    EXPECT_EQ(backend.Stats().pipelines, pipelines);
    // No earlier save was made in this test, so any file here would come from the lost device.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(PrintedWith("Prewarmed"), 0);
}

}   // namespace

// On the real driver a 16-bit picture samples as its nearest 16-bit colour: 12 is 8 in five
// bits, 25 is 17 in four; at 32 bits both come back as they went in.
TEST_F(VkWindow, SixteenBitPicturesSampleAtTheirOwnDepth) {
    ASSERT_EQ(backend.Init(Desc(false)), vkStatus_t::Ok) << backend.Error();
    // Fills all four bytes with the grey and then sets every fourth one, starting at index 3, to
    // the alpha.
    auto Flat = [](uint8_t grey, uint8_t alpha) {
        std::vector<uint8_t> texels(4 * 4 * 4, grey);
        for (size_t i = 3; i < texels.size(); i += 4)
            texels[i] = alpha;
        return texels;
    };
    // Alpha 254 is barely below opaque, yet enough for the 16-bit picture to get a format with
    // alpha, as the third probe shows.
    const std::vector<uint8_t> opaque = Flat(12, 255), graded = Flat(25, 254);
    vkImage_t *images[4] = {};
    ASSERT_EQ(backend.CreateImage(4, 4, opaque.data(), false, &images[0], 16), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(backend.CreateImage(4, 4, opaque.data(), false, &images[1], 32), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(backend.CreateImage(4, 4, graded.data(), false, &images[2], 16), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(backend.CreateImage(4, 4, graded.data(), false, &images[3], 32), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    for (int i = 0; i < 4; i++)
        backend.QueuePicture({ 100.0f + 20 * i, 100, 8, 8, 0, 0, 1, 1, { 1, 1, 1, 1 }, images[i] });
    ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    // 12 * 31 / 255 rounds to 1 of 31, which is 8 again; in green's six bits it is 3 of 63, which
    // stays 12. 25 * 15 / 255 rounds to 1 of 15, which is 17. The greys are far enough from their
    // 16-bit values, by 4 and 8, that the tolerance of 3 cannot hide the difference.
    const probe_t probes[] = {
        { 104, 104, 8, 12, 8, "opaque at 16 bits: R5G6B5" },
        { 124, 104, 12, 12, 12, "opaque at 32 bits" },
        { 144, 104, 17, 17, 17, "graded alpha at 16 bits: R4G4B4A4" },
        { 164, 104, 25, 25, 25, "graded alpha at 32 bits" },
    };
    ExpectReadBack(backend, probes, std::size(probes));
}
