// How the back end fits itself to the device it gets: the memory-type search with its warning
// and its failure, the buffer sizes a mappable device-local heap earns, the swapchain width of
// older PowerVR drivers and a device without wireframe fill. All on a made-up device.
#include "fake_vulkan.h"

#include "renderer/vk/vk_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr VkMemoryPropertyFlags LOCAL = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
constexpr VkMemoryPropertyFlags VISIBLE = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
constexpr VkMemoryPropertyFlags COHERENT = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkDeviceSize MiB = 1u << 20;
constexpr VkBufferUsageFlags GEOMETRY = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
constexpr VkBufferUsageFlags STAGING = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;

class VkFakeDevice : public ::testing::Test {
protected:
    void SetUp() override { fakeVk.Reset(); }
    void TearDown() override { backend.Shutdown(); }

    vkStatus_t Init(uint32_t width = 800, uint32_t height = 600) {
        printed.clear();
        vkBackendDesc_t desc;
        desc.getInstanceProcAddr = FakeGetInstanceProcAddr;
        desc.makeSurface = [](VkInstance, VkSurfaceKHR *surface) {
            *surface = reinterpret_cast<VkSurfaceKHR>(uintptr_t(0x20));
            return true;
        };
        desc.width = width;
        desc.height = height;
        desc.print = [this](int level, const char *text) { printed.push_back(text); };
        return backend.Init(desc);
    }

    int Printed(const std::string &line) const { return int(std::count(printed.begin(), printed.end(), line)); }

    vkBackend_t backend;
    std::vector<std::string> printed;
};

TEST_F(VkFakeDevice, MemorySearchRelaxesWithAWarningAndFailsOnlyWhenNoTypeIsNamed) {
    constexpr uint32_t ALL = UINT32_MAX;   // every type of the device
    struct Case {
        std::vector<VkMemoryPropertyFlags> types;
        uint32_t bufferBits, imageBits;   // what the memory requirements allow
        const char *warning;              // printed once per relaxed allocation
        bool buffersRelaxed;              // for the buffers, else for the images
        const char *error;                // start-up stops with this, or nullptr
        const char *why;
    } cases[] = {
        { { LOCAL, VISIBLE | COHERENT }, ALL, ALL, nullptr, false, nullptr, "a device with both kinds: nothing relaxed" },
        { { LOCAL, VISIBLE }, ALL, ALL, "find_memory_type: relaxed props 0x6->0x2 for typeBits 0x3\n", true, nullptr,
          "the only host-visible type is not coherent: mapped buffers take it" },
        { { VISIBLE | COHERENT }, ALL, ALL, "find_memory_type: relaxed props 0x1->0x0 for typeBits 0x1\n", false,
          nullptr, "no device-local type: images take any allowed type" },
        { { LOCAL, VISIBLE | COHERENT }, 0x4, ALL, nullptr, false,
          "Vulkan: failed to find matching memory type (bits 0x4 props 0x6)",
          "buffer type bits that name no type of the device" },
        { { LOCAL, VISIBLE | COHERENT }, ALL, 0x0, nullptr, false,
          "Vulkan: failed to find matching memory type (bits 0x0 props 0x1)", "an image that allows no type" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        fakeVk.Reset();
        fakeVk.SetMemory(c.types, { 256 * MiB }, std::vector<uint32_t>(c.types.size(), 0));
        if (c.bufferBits != ALL)
            fakeVk.bufferTypeBits = c.bufferBits;
        if (c.imageBits != ALL)
            fakeVk.imageTypeBits = c.imageBits;
        const vkStatus_t status = Init();
        if (c.error) {
            EXPECT_EQ(status, vkStatus_t::Failed);
            EXPECT_STREQ(backend.Error(), c.error);
            backend.Shutdown();
            continue;
        }
        ASSERT_EQ(status, vkStatus_t::Ok) << backend.Error();
        const size_t relaxed = c.buffersRelaxed ? fakeVk.buffers.size() : fakeVk.imageMemoryTypes.size();
        EXPECT_GT(relaxed, 0u);
        if (c.warning) {
            EXPECT_EQ(size_t(Printed(c.warning)), relaxed);
        }
        const bool anyRelaxed = std::any_of(printed.begin(), printed.end(), [](const std::string &line) {
            return line.rfind("find_memory_type:", 0) == 0;
        });
        EXPECT_EQ(anyRelaxed, c.warning != nullptr);
        // Start-up's one upload went through the staging buffer: flushed only where it is not coherent.
        EXPECT_EQ(fakeVk.flushes > 0, c.buffersRelaxed);
        backend.Shutdown();
    }
}

TEST_F(VkFakeDevice, MappedBuffersNeverGetMemoryTheCpuCannotSee) {
    // Relaxing 0x6 can end at a type the CPU cannot map: start-up stops with a message instead.
    fakeVk.SetMemory({ LOCAL }, { 256 * MiB }, { 0 });
    EXPECT_EQ(Init(), vkStatus_t::Failed);
    EXPECT_STREQ(backend.Error(), "Vulkan: memory type 0 for a mapped buffer is not host-visible (bits 0x1)");
    EXPECT_EQ(Printed("find_memory_type: relaxed props 0x6->0x0 for typeBits 0x1\n"), 1);
    backend.Shutdown();

    // The read-back buffer keeps its own search: cached memory where there is some, no warning.
    fakeVk.Reset();
    fakeVk.SetMemory({ LOCAL, VISIBLE | COHERENT, VISIBLE | VK_MEMORY_PROPERTY_HOST_CACHED_BIT }, { 256 * MiB },
                     { 0, 0, 0 });
    ASSERT_EQ(Init(), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    ASSERT_EQ(backend.ReadPixels(&rgba, &w, &h), vkStatus_t::Ok) << backend.Error();
    const std::vector<fakeBuffer_t> readback = fakeVk.BuffersWith(VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    ASSERT_EQ(readback.size(), 1u);
    EXPECT_EQ(readback[0].memoryType, 2u);
    for (const fakeBuffer_t &b : fakeVk.buffers)
        if (b.usage != VK_BUFFER_USAGE_TRANSFER_DST_BIT) {
            EXPECT_EQ(b.memoryType, 1u) << "the other buffers ask for coherent memory";
        }
    for (const std::string &line : printed)
        EXPECT_EQ(line.rfind("find_memory_type:", 0), std::string::npos) << line;
}

TEST_F(VkFakeDevice, BufferSizesFollowTheMappableDeviceLocalHeap) {
    struct Case {
        std::vector<VkMemoryPropertyFlags> types;
        std::vector<VkDeviceSize> heaps;
        std::vector<uint32_t> heapOf;
        const char *sizeLine;   // nullptr: none printed
        VkDeviceSize geometry;
        bool preallocated;      // the 24 MiB staging buffer exists before the first upload
        const char *why;
    } cases[] = {
        { { LOCAL, VISIBLE | COHERENT, LOCAL | VISIBLE | COHERENT }, { 256 * MiB, 1024 * MiB, 256 * MiB }, { 0, 1, 2 },
          "...device memory size: 256MB\n", 8 * MiB, true, "a 256 MiB mappable device-local heap" },
        { { LOCAL, VISIBLE | COHERENT, LOCAL | VISIBLE | COHERENT }, { 2048 * MiB, 1024 * MiB, 64 * MiB },
          { 0, 1, 2 }, "...device memory size: 2048MB\n", 4 * MiB, false, "a 64 MiB one, beside a large plain heap" },
        { { LOCAL, VISIBLE | COHERENT }, { 512 * MiB, 1024 * MiB }, { 0, 1 }, "...device memory size: 512MB\n",
          4 * MiB, false, "no mappable device-local heap" },
        { { LOCAL | COHERENT | VISIBLE }, { 128 * MiB }, { 0 }, "...device memory size: 128MB\n", 8 * MiB, true,
          "exactly 128 MiB counts as large" },
        { { LOCAL | COHERENT | VISIBLE }, { 0x7FFFFFF }, { 0 }, "...device memory size: 128MB\n", 4 * MiB, false,
          "a byte less does not, though its size line rounds up" },
        { { VISIBLE | COHERENT, LOCAL | VISIBLE | COHERENT }, { 4096 * MiB, 300 * MiB }, { 0, 1 },
          "...device memory size: 300MB\n", 8 * MiB, true, "only the first mappable device-local type counts" },
        { { VISIBLE | COHERENT }, { 4096 * MiB }, { 0 }, nullptr, 4 * MiB, false,
          "a device without device-local memory prints no size" },
        { { LOCAL | VISIBLE | COHERENT, LOCAL }, { 64 * MiB }, { 7, 0 }, "...device memory size: 64MB\n", 4 * MiB,
          false, "a type on a heap the device does not list is passed over" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        fakeVk.Reset();
        fakeVk.SetMemory(c.types, c.heaps, c.heapOf);
        ASSERT_EQ(Init(), vkStatus_t::Ok) << backend.Error();
        const bool sizePrinted = std::any_of(printed.begin(), printed.end(), [](const std::string &line) {
            return line.rfind("...device memory size:", 0) == 0;
        });
        EXPECT_EQ(sizePrinted, c.sizeLine != nullptr);
        if (c.sizeLine) {
            EXPECT_EQ(Printed(c.sizeLine), 1);
        }

        const std::vector<fakeBuffer_t> geometry = fakeVk.BuffersWith(GEOMETRY);
        ASSERT_EQ(geometry.size(), 2u) << "one per frame slot";
        EXPECT_EQ(geometry[0].size, c.geometry);
        EXPECT_EQ(geometry[1].size, c.geometry);
        EXPECT_EQ(backend.Stats().geometryBufferBytes, c.geometry);

        // Start-up uploads one 1x1 image; the last image made is that one. A preallocated staging
        // buffer was made before it, otherwise its upload made the smallest one, 2 MiB.
        std::vector<fakeBuffer_t> staging = fakeVk.BuffersWith(STAGING);
        ASSERT_EQ(staging.size(), 1u);
        EXPECT_EQ(staging[0].size, c.preallocated ? 24 * MiB : 2 * MiB);
        EXPECT_EQ(staging[0].imagesBefore < fakeVk.imagesMade, c.preallocated);

        // A 3 MiB picture fits the 24 MiB buffer; the small one is replaced by one of its size.
        std::vector<uint8_t> rgba(1024 * 768 * 4, 0x80);
        vkImage_t *image = nullptr;
        ASSERT_EQ(backend.CreateImage(1024, 768, rgba.data(), false, &image), vkStatus_t::Ok) << backend.Error();
        staging = fakeVk.BuffersWith(STAGING);
        ASSERT_EQ(staging.size(), c.preallocated ? 1u : 2u);
        EXPECT_EQ(staging.back().size, c.preallocated ? 24 * MiB : 3 * MiB);
        EXPECT_EQ(backend.Stats().stagingBytes, staging.back().size);
        backend.Shutdown();
        EXPECT_EQ(backend.Stats().geometryBufferBytes, 0u) << "shutdown forgets the sizes";
    }
}

// Pictures go to the device in batches: each is one copy of all its levels (made on the CPU, no
// blits), staged one after another, and a batch is submitted only when the staging buffer is
// full or something needs the pictures (here a frame). The plain device's staging buffer holds
// 2 MiB; a 512 x 512 picture with its levels takes 1.33 MiB of it.
TEST_F(VkFakeDevice, PicturesGoInBatchesWithTheirLevelsMadeOnTheCpu) {
    ASSERT_EQ(Init(), vkStatus_t::Ok) << backend.Error();
    const uint32_t afterStart = fakeVk.submits;
    fakeVk.imageCopies.clear();
    std::vector<uint8_t> small(64 * 64 * 4, 0x40), large(512 * 512 * 4, 0x80);
    vkImage_t *image = nullptr;
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(backend.CreateImage(64, 64, small.data(), true, &image), vkStatus_t::Ok) << backend.Error();
    EXPECT_EQ(fakeVk.submits, afterStart) << "eight small pictures wait in one batch";
    ASSERT_EQ(fakeVk.imageCopies.size(), 8u);
    ASSERT_EQ(fakeVk.imageCopies[0].size(), 7u) << "64, 32, .. 1: seven levels in one copy";
    for (uint32_t level = 0; level < 7; level++) {
        const VkBufferImageCopy &c = fakeVk.imageCopies[1][level];
        EXPECT_EQ(c.imageSubresource.mipLevel, level);
        EXPECT_EQ(c.imageExtent.width, std::max(64u >> level, 1u));
        EXPECT_EQ(c.bufferOffset % 16, 0u);
    }
    EXPECT_GT(fakeVk.imageCopies[1][0].bufferOffset, fakeVk.imageCopies[0][6].bufferOffset)
        << "the second picture is staged after the first";

    ASSERT_EQ(backend.CreateImage(512, 512, large.data(), true, &image), vkStatus_t::Ok) << backend.Error();
    EXPECT_EQ(fakeVk.submits, afterStart) << "the first large one still fits";
    ASSERT_EQ(backend.CreateImage(512, 512, large.data(), true, &image), vkStatus_t::Ok) << backend.Error();
    EXPECT_EQ(fakeVk.submits, afterStart + 1) << "the second does not: the batch goes first";
    EXPECT_EQ(fakeVk.imageCopies.back()[0].bufferOffset, 0u) << "and it starts the next batch";
    EXPECT_EQ(fakeVk.blits, 0u);

    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    EXPECT_EQ(fakeVk.submits, afterStart + 2) << "a frame sends the open batch before it samples it";
    ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
    const uint32_t afterFrame = fakeVk.submits;
    ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
    EXPECT_EQ(fakeVk.submits, afterFrame) << "nothing left to send";
    ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
}

TEST_F(VkFakeDevice, OlderPowerVRDriversGetASwapchainWidthOfWhole32s) {
    const char *warning1366 =
        "PowerVR: rounding swapchain width 1366 -> 1344 (driver needs a multiple of 32 to avoid scanout corruption)\n";
    struct Case {
        uint32_t vendor, driver;
        uint32_t surfaceWidth;   // 0xFFFFFFFF: the surface leaves it to the render size, 1366
        uint32_t minWidth;
        uint32_t width;
        const char *warning;
        const char *why;
    } cases[] = {
        { 0x1010, 0x582557, 1366, 1, 1344, warning1366, "the last driver that needs it" },
        { 0x1010, 0x582558, 1366, 1, 1366, nullptr, "a driver one higher" },
        { 0x10DE, 0x582557, 1366, 1, 1366, nullptr, "another vendor" },
        { 0x1010, 0x100, 1344, 1, 1344, nullptr, "a width already of whole 32s" },
        { 0x1010, 0x582557, 0xFFFFFFFF, 1, 1344, warning1366, "a width chosen from the render size" },
        { 0x1010, 0x582557, 1366, 1350, 1366, nullptr, "rounding would go below the surface's minimum" },
        { 0x1010, 0x582557, 20, 1, 20, nullptr, "rounding would reach 0" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        fakeVk.Reset();
        fakeVk.properties.vendorID = c.vendor;
        fakeVk.properties.driverVersion = c.driver;
        fakeVk.surface.currentExtent = { c.surfaceWidth, c.surfaceWidth == 0xFFFFFFFF ? 0xFFFFFFFF : 768 };
        fakeVk.surface.minImageExtent = { c.minWidth, 1 };
        ASSERT_EQ(Init(1366, 768), vkStatus_t::Ok) << backend.Error();
        // A rebuild, as after an out-of-date surface, rounds again.
        backend.Resize(1366, 768);
        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
        ASSERT_EQ(fakeVk.swapchains.size(), 2u);
        for (const VkExtent2D &e : fakeVk.swapchains) {
            EXPECT_EQ(e.width, c.width);
            EXPECT_EQ(e.height, 768u) << "the height is never changed";
        }
        EXPECT_EQ(backend.SwapchainWidth(), c.width);
        const bool warned = std::any_of(printed.begin(), printed.end(), [](const std::string &line) {
            return line.rfind("PowerVR:", 0) == 0;
        });
        EXPECT_EQ(warned, c.warning != nullptr);
        if (c.warning) {
            EXPECT_EQ(Printed(c.warning), 2) << "once per swapchain";
        }
        backend.Shutdown();
    }
}

TEST_F(VkFakeDevice, WireframeNeedsNonSolidFillAndIsDrawnFilledWithoutIt) {
    struct Case {
        bool supported;
        VkPolygonMode mode;
        const char *why;
    } cases[] = {
        { true, VK_POLYGON_MODE_LINE, "a device with the feature draws lines" },
        { false, VK_POLYGON_MODE_FILL, "a device without it still starts and draws the wireframe filled" },
    };
    const char *notSupported = "...fillModeNonSolid not supported (wireframe debug disabled)\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        fakeVk.Reset();
        fakeVk.features.fillModeNonSolid = c.supported ? VK_TRUE : VK_FALSE;
        ASSERT_EQ(Init(), vkStatus_t::Ok) << backend.Error();
        EXPECT_EQ(Printed(notSupported), c.supported ? 0 : 1);
        EXPECT_EQ(fakeVk.enabled.fillModeNonSolid, c.supported ? VK_TRUE : VK_FALSE)
            << "the feature is enabled only where the device has it";
        ASSERT_EQ(fakeVk.pipelineModes.size(), 2u) << "the picture and the default world pipeline";
        EXPECT_EQ(fakeVk.pipelineModes[1], VK_POLYGON_MODE_FILL) << "a solid state is always filled";

        const vkWorldVertex_t v[3] = { { { 0, 0, 0 } }, { { 1, 0, 0 } }, { { 0, 1, 0 } } };
        const uint32_t indices[3] = { 0, 1, 2 };
        vkGeometry_t g{ v, 3, indices, 3, nullptr, nullptr, { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } };
        g.state.wireframe = true;
        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        backend.DrawGeometry(g);
        ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
        ASSERT_EQ(fakeVk.pipelineModes.size(), 3u);
        EXPECT_EQ(fakeVk.pipelineModes[2], c.mode);
        backend.Shutdown();
    }
}

}   // namespace

// At 16 bits a picture is made in a 16-bit format and staged at two bytes a texel, level by
// level; where the device cannot sample that format, or at 32 bits, it stays RGBA8.
TEST_F(VkFakeDevice, SixteenBitPicturesWhereTheDeviceSamplesThem) {
    ASSERT_EQ(Init(), vkStatus_t::Ok) << backend.Error();
    std::vector<uint8_t> opaque(64 * 64 * 4, 0xFF), cutout = opaque, graded = opaque;
    for (size_t i = 3; i < cutout.size(); i += 8)
        cutout[i] = 0;
    graded[3] = 128;
    struct Case { const std::vector<uint8_t> *rgba; int bits; std::vector<VkFormat> refused; VkFormat format; } cases[] = {
        { &opaque, 16, {}, VK_FORMAT_R5G6B5_UNORM_PACK16 },
        { &cutout, 16, {}, VK_FORMAT_A1R5G5B5_UNORM_PACK16 },
        { &graded, 16, {}, VK_FORMAT_R4G4B4A4_UNORM_PACK16 },
        { &graded, 16, { VK_FORMAT_R4G4B4A4_UNORM_PACK16 }, VK_FORMAT_B4G4R4A4_UNORM_PACK16 },
        { &opaque, 16, { VK_FORMAT_R5G6B5_UNORM_PACK16 }, VK_FORMAT_R8G8B8A8_UNORM },
        { &opaque, 32, {}, VK_FORMAT_R8G8B8A8_UNORM },
    };
    for (const Case &c : cases) {
        fakeVk.unsupportedFormats = c.refused;
        fakeVk.imageCopies.clear();
        vkImage_t *image = nullptr;
        ASSERT_EQ(backend.CreateImage(64, 64, c.rgba->data(), true, &image, c.bits), vkStatus_t::Ok)
            << backend.Error();
        EXPECT_EQ(fakeVk.imageFormats.back(), c.format) << "at " << c.bits << " bits";
        ASSERT_EQ(fakeVk.imageCopies.size(), 1u);
        const std::vector<VkBufferImageCopy> &levels = fakeVk.imageCopies[0];
        ASSERT_EQ(levels.size(), 7u);
        EXPECT_EQ(levels[1].bufferOffset - levels[0].bufferOffset, 64u * 64u * vk_texel_bytes(c.format))
            << "the first level's bytes at " << c.bits << " bits";
        backend.DestroyImage(image);
    }
}

// Compressed, a picture is made in BC1 (opaque) or BC3 (with alpha) and staged in whole blocks
// level by level down to 1 x 1, each level where the one before it ends; where the device lacks
// either format it is made as it would be without compression.
TEST_F(VkFakeDevice, CompressedPicturesWhereTheDeviceSamplesBothFormats) {
    ASSERT_EQ(Init(), vkStatus_t::Ok) << backend.Error();
    std::vector<uint8_t> opaque(64 * 64 * 4, 0xFF), cutout = opaque;
    for (size_t i = 3; i < cutout.size(); i += 8)
        cutout[i] = 0;
    struct Case { const std::vector<uint8_t> *rgba; std::vector<VkFormat> refused; int bits; VkFormat format; const char *why; } cases[] = {
        { &opaque, {}, 32, VK_FORMAT_BC1_RGB_UNORM_BLOCK, "an opaque picture takes BC1" },
        { &cutout, {}, 32, VK_FORMAT_BC3_UNORM_BLOCK, "one with alpha BC3" },
        { &opaque, {}, 16, VK_FORMAT_BC1_RGB_UNORM_BLOCK, "compression comes before 16-bit texels" },
        { &opaque, { VK_FORMAT_BC3_UNORM_BLOCK }, 32, VK_FORMAT_R8G8B8A8_UNORM, "without BC3 nothing is compressed" },
        { &cutout, { VK_FORMAT_BC1_RGB_UNORM_BLOCK }, 16, VK_FORMAT_A1R5G5B5_UNORM_PACK16, "nor without BC1" },
    };
    for (const Case &c : cases) {
        fakeVk.unsupportedFormats = c.refused;
        fakeVk.imageCopies.clear();
        vkImage_t *image = nullptr;
        ASSERT_EQ(backend.CreateImage(64, 64, c.rgba->data(), true, &image, c.bits, true), vkStatus_t::Ok)
            << backend.Error();
        EXPECT_EQ(fakeVk.imageFormats.back(), c.format) << c.why;
        ASSERT_EQ(fakeVk.imageCopies.size(), 1u);
        const std::vector<VkBufferImageCopy> &levels = fakeVk.imageCopies[0];
        ASSERT_EQ(levels.size(), 7u);
        for (uint32_t level = 0; level + 1 < 7; level++) {
            const uint32_t side = 64 >> level;
            const VkDeviceSize bytes = (vk_level_bytes(c.format, side, side) + 15) & ~VkDeviceSize(15);
            EXPECT_EQ(levels[level + 1].bufferOffset - levels[level].bufferOffset, bytes) << c.why << ", level " << level;
            EXPECT_EQ(levels[level].imageExtent.width, side);
        }
        EXPECT_EQ(levels[6].imageExtent.width, 1u) << "the last level is a single texel in its own block";
        backend.DestroyImage(image);
    }
    EXPECT_EQ(vk_level_bytes(VK_FORMAT_BC1_RGB_UNORM_BLOCK, 64, 64), 2048u);
}

namespace {

// A picture's RGBA8 levels as the CPU makes them, top first.
std::vector<std::vector<uint8_t>> ExpectedLevels(const std::vector<uint8_t> &rgba, uint32_t width, uint32_t height,
                                                 uint32_t levels) {
    std::vector<std::vector<uint8_t>> expected{ rgba };
    for (uint32_t level = 1; level < levels; level++) {
        const uint32_t w = std::max(width >> (level - 1), 1u), h = std::max(height >> (level - 1), 1u);
        std::vector<uint8_t> next(size_t(std::max(w / 2, 1u)) * std::max(h / 2, 1u) * 4);
        vk_half_level(expected.back().data(), w, h, next.data());
        expected.push_back(next);
    }
    return expected;
}

// Where the device is a CPU device and allows it, a picture is made as a linear image in memory
// the CPU sees and its levels are written straight into that image at the offsets and row
// pitches the device gives, with no staging and no copy; its move to the shader's layout waits
// in the batch the next frame sends. Anywhere else, or where the linear image gets no memory the
// CPU sees, it is staged and copied as before. A movie frame's new pixels are copied in either way.
TEST_F(VkFakeDevice, PicturesOfACpuDeviceAreWrittenStraightIntoTheirImages) {
    struct Case {
        VkPhysicalDeviceType type;
        VkFormatFeatureFlags linearFeatures;
        std::vector<VkMemoryPropertyFlags> memory;
        uint32_t linearTypeBits;
        bool direct;
        const char *why;
    } cases[] = {
        { VK_PHYSICAL_DEVICE_TYPE_CPU, ~0u, { LOCAL, VISIBLE | COHERENT }, 0x3, true, "a CPU device" },
        { VK_PHYSICAL_DEVICE_TYPE_CPU, ~0u, { LOCAL, VISIBLE }, 0x3, true,
          "memory that is not coherent: the writes are flushed" },
        { VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, ~0u, { LOCAL, VISIBLE | COHERENT }, 0x3, false, "a GPU" },
        { VK_PHYSICAL_DEVICE_TYPE_CPU, VkFormatFeatureFlags(~VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT),
          { LOCAL, VISIBLE | COHERENT }, 0x3, false, "linear images are not filtered" },
        { VK_PHYSICAL_DEVICE_TYPE_CPU, ~0u, { LOCAL, VISIBLE | COHERENT }, 0x1, false,
          "the linear image may only have memory the CPU cannot see" },
    };
    const uint32_t width = 20, height = 12, levels = 5;   // 20x12, 10x6, 5x3, 2x1, 1x1
    std::vector<uint8_t> rgba(width * height * 4);
    for (size_t i = 0; i < rgba.size(); i++)
        rgba[i] = uint8_t(i * 37 + 11);
    // The texels each level must hold: the levels made on the CPU, packed.
    const std::vector<std::vector<uint8_t>> expected = ExpectedLevels(rgba, width, height, levels);
    for (const Case &c : cases) {
        fakeVk.Reset();
        fakeVk.properties.deviceType = c.type;
        fakeVk.SetMemory(c.memory, { 256 * MiB, 1024 * MiB }, { 0, 1 });
        fakeVk.linearFeatures = c.linearFeatures;
        fakeVk.linearImageTypeBits = c.linearTypeBits;
        fakeVk.linearRowPadding = 12;
        ASSERT_EQ(Init(), vkStatus_t::Ok) << c.why << ": " << backend.Error();
        const size_t stagingBefore = fakeVk.BuffersWith(STAGING).size();
        const uint32_t submitsBefore = fakeVk.submits, flushesBefore = fakeVk.flushes;
        fakeVk.imageCopies.clear();
        fakeVk.imageTransitions.clear();
        const size_t madeBefore = fakeVk.images.size();

        vkImage_t *image = nullptr;
        ASSERT_EQ(backend.CreateImage(width, height, rgba.data(), true, &image), vkStatus_t::Ok)
            << c.why << ": " << backend.Error();
        const fakeImage_t &made = fakeVk.images.back();
        ASSERT_FALSE(made.destroyed) << c.why;
        EXPECT_EQ(made.levels, levels) << c.why;
        EXPECT_EQ(fakeVk.submits, submitsBefore) << c.why << ": the picture waits in the batch";
        if (c.direct) {
            EXPECT_EQ(fakeVk.images.size(), madeBefore + 1) << c.why;
            EXPECT_EQ(made.tiling, VK_IMAGE_TILING_LINEAR) << c.why;
            EXPECT_EQ(made.initialLayout, VK_IMAGE_LAYOUT_PREINITIALIZED) << c.why;
            EXPECT_TRUE(fakeVk.imageCopies.empty()) << c.why << ": nothing is copied";
            EXPECT_EQ(fakeVk.BuffersWith(STAGING).size(), stagingBefore) << c.why << ": no staging buffer grows";
            ASSERT_EQ(fakeVk.imageTransitions.size(), 1u) << c.why;
            EXPECT_EQ(fakeVk.imageTransitions[0],
                      std::make_pair(VK_IMAGE_LAYOUT_PREINITIALIZED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL))
                << c.why;
            const std::vector<uint8_t> &memory = fakeVk.allocations.at(uint64_t(uintptr_t(made.memory)));
            for (uint32_t level = 0; level < levels; level++) {
                const uint32_t w = std::max(width >> level, 1u), h = std::max(height >> level, 1u);
                const VkSubresourceLayout &layout = made.layouts[level];
                for (uint32_t y = 0; y < h; y++)
                    ASSERT_EQ(memcmp(memory.data() + layout.offset + y * layout.rowPitch,
                                     expected[level].data() + size_t(y) * w * 4, size_t(w) * 4),
                              0)
                        << c.why << ": level " << level << " row " << y;
            }
            EXPECT_EQ(fakeVk.flushes > flushesBefore, c.memory[1] == VISIBLE) << c.why;
        } else {
            EXPECT_EQ(made.tiling, VK_IMAGE_TILING_OPTIMAL) << c.why;
            ASSERT_EQ(fakeVk.imageCopies.size(), 1u) << c.why << ": staged and copied";
            EXPECT_EQ(fakeVk.imageCopies[0].size(), levels) << c.why;
            for (size_t i = madeBefore; i + 1 < fakeVk.images.size(); i++)
                EXPECT_TRUE(fakeVk.images[i].destroyed) << c.why << ": a linear image tried is not kept";
        }
        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        EXPECT_EQ(fakeVk.submits, submitsBefore + 1) << c.why << ": the frame sends the batch first";
        ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();

        fakeVk.imageCopies.clear();
        fakeVk.imageTransitions.clear();
        ASSERT_EQ(backend.UpdateImage(image, rgba.data()), vkStatus_t::Ok) << c.why << ": " << backend.Error();
        ASSERT_EQ(fakeVk.imageCopies.size(), 1u) << c.why << ": a new frame of a movie is copied in";
        ASSERT_FALSE(fakeVk.imageTransitions.empty());
        EXPECT_EQ(fakeVk.imageTransitions.back().second, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL) << c.why;
        backend.DestroyImage(image);
        backend.Shutdown();
    }
}

}   // namespace

namespace {

// The levels of many large pictures are written off the main thread, more of them than may be
// in flight at once; whatever the device is next given, every level of every picture is whole in
// its memory by then, and that memory is no longer mapped (and was flushed, where it is not
// coherent). A picture ended before anything is sent waits for its writes first. Pixels handed
// over instead of copied give the same levels, though the caller lets go of them at once (a
// worker reading them after they are freed is what the sanitizer build would catch).
std::atomic<int> handedFreed{ 0 };   // freed on whichever thread wrote them
int handedCount = 0;

TEST_F(VkFakeDevice, PicturesWrittenOffTheMainThreadAreWholeBeforeAnythingIsSubmitted) {
    // Large pictures, more than may be in flight, among small ones the main thread writes itself.
    const VkExtent2D sizes[] = { { 256, 256 }, { 64, 32 },  { 300, 200 },  { 20, 12 },  { 128, 128 },
                                 { 1, 1 },     { 512, 64 }, { 64, 256 },   { 7, 5 },    { 200, 300 },
                                 { 160, 120 }, { 256, 128 }, { 130, 130 }, { 1024, 16 }, { 33, 33 } };
    struct Case { VkMemoryPropertyFlags visible; bool handOver; const char *why; } cases[] = {
        { VISIBLE | COHERENT, false, "coherent memory" },
        { VISIBLE, false, "memory that is not coherent" },
        { VISIBLE | COHERENT, true, "pixels handed over" },
        { VISIBLE, true, "pixels handed over, memory that is not coherent" },
    };
    for (const Case &c : cases) {
        const VkMemoryPropertyFlags visible = c.visible;
        const char *why = c.why;
        fakeVk.Reset();
        fakeVk.properties.deviceType = VK_PHYSICAL_DEVICE_TYPE_CPU;
        fakeVk.SetMemory({ LOCAL, visible }, { 256 * MiB, 1024 * MiB }, { 0, 1 });
        fakeVk.linearImageTypeBits = 0x3;
        fakeVk.linearRowPadding = 12;
        ASSERT_EQ(Init(), vkStatus_t::Ok) << why << ": " << backend.Error();
        const uint32_t submitsBefore = fakeVk.submits, flushesBefore = fakeVk.flushes;
        const size_t madeBefore = fakeVk.images.size();

        std::vector<vkImage_t *> images;
        std::vector<std::vector<std::vector<uint8_t>>> expected;
        handedCount = 0;
        handedFreed = 0;
        for (size_t p = 0; p < std::size(sizes); p++) {
            const uint32_t w = sizes[p].width, h = sizes[p].height;
            std::vector<uint8_t> rgba(size_t(w) * h * 4);
            for (size_t i = 0; i < rgba.size(); i++)
                rgba[i] = uint8_t(i * 37 + p * 101 + 11);
            vkImage_t *image = nullptr;
            if (c.handOver) {
                // The caller keeps nothing of them: the back end frees them.
                auto *bytes = new std::vector<uint8_t>(rgba);
                vkHandedPixels_t handed;
                handed.rgba = bytes->data();
                handed.owner = std::unique_ptr<void, void (*)(void *)>(bytes, [](void *held) {
                    delete static_cast<std::vector<uint8_t> *>(held);
                    handedFreed++;
                });
                handedCount++;
                ASSERT_EQ(backend.CreateImage(w, h, std::move(handed), true, &image), vkStatus_t::Ok) << why;
            } else {
                ASSERT_EQ(backend.CreateImage(w, h, rgba.data(), true, &image), vkStatus_t::Ok) << why;
            }
            images.push_back(image);
            expected.push_back(ExpectedLevels(rgba, w, h, fakeVk.images.back().levels));
            std::fill(rgba.begin(), rgba.end(), 0);   // the caller's pixels are its own again at once
        }
        EXPECT_EQ(fakeVk.submits, submitsBefore) << why << ": the pictures wait in the batch";

        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        ASSERT_EQ(fakeVk.submits, submitsBefore + 1) << why;
        EXPECT_EQ(fakeVk.linearMappedAtSubmit.back(), 0u) << why << ": every picture's writes ended first";
        EXPECT_EQ(handedFreed.load(), handedCount) << why << ": pixels handed over are freed once written";
        for (size_t p = 0; p < std::size(sizes); p++) {
            const fakeImage_t &made = fakeVk.images.at(madeBefore + p);
            ASSERT_EQ(made.tiling, VK_IMAGE_TILING_LINEAR) << why;
            const std::vector<uint8_t> &memory = fakeVk.linearBytesAtSubmit.at(uint64_t(uintptr_t(made.memory)));
            for (uint32_t level = 0; level < made.levels; level++) {
                const uint32_t w = std::max(sizes[p].width >> level, 1u), h = std::max(sizes[p].height >> level, 1u);
                const VkSubresourceLayout &layout = made.layouts[level];
                for (uint32_t y = 0; y < h; y++)
                    ASSERT_EQ(memcmp(memory.data() + layout.offset + y * layout.rowPitch,
                                     expected[p][level].data() + size_t(y) * w * 4, size_t(w) * 4),
                              0)
                        << why << ": picture " << p << " level " << level << " row " << y;
            }
        }
        if (!(visible & COHERENT)) {
            EXPECT_GE(fakeVk.flushes - flushesBefore, std::size(sizes)) << why << ": each picture's memory flushed";
        }
        ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();

        // Made and ended at once: its memory is freed only once its levels are written (a write
        // into freed memory is what the sanitizer build would catch).
        std::vector<uint8_t> big(size_t(512) * 512 * 4, 0x5a);
        vkImage_t *brief = nullptr;
        ASSERT_EQ(backend.CreateImage(512, 512, big.data(), true, &brief), vkStatus_t::Ok) << why;
        backend.DestroyImage(brief);
        for (vkImage_t *image : images)
            backend.DestroyImage(image);
        backend.Shutdown();
    }
}

// While presenting aside (a level's loading frames), the present runs on another thread and
// how it went is taken up at the next frame's begin or wait for the device, as the thread that
// drew the frame would have taken it up at once.
TEST_F(VkFakeDevice, LoadingFramesArePresentedOnAThreadOfTheirOwnAndTheirResultIsTakenUpAfter) {
    struct Case {
        bool aside;
        VkResult answer;
        bool thenWaitIdle;                     // collected by WaitIdle rather than BeginFrame
        vkStatus_t collected;                  // what the begin (or the wait) answers
        size_t swapchainsAfterEnd, swapchainsAfterNext;
        const char *why;
    } cases[] = {
        { false, VK_SUCCESS, false, vkStatus_t::Ok, 1, 1, "a game frame is presented by the thread that drew it" },
        { false, VK_ERROR_OUT_OF_DATE_KHR, false, vkStatus_t::Ok, 2, 2, "and a changed window is rebuilt at once" },
        { true, VK_SUCCESS, false, vkStatus_t::Ok, 1, 1, "a loading frame is presented aside, done by the next begin" },
        { true, VK_SUCCESS, true, vkStatus_t::Ok, 1, 1, "or done before the device is waited for" },
        { true, VK_ERROR_OUT_OF_DATE_KHR, false, vkStatus_t::Ok, 1, 2,
          "a window changed under a loading frame is rebuilt at the next begin, not on the presenter" },
        { true, VK_ERROR_DEVICE_LOST, false, vkStatus_t::DeviceLost, 1, 1,
          "a device lost while presenting aside is reported by the next begin" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        fakeVk.Reset();
        ASSERT_EQ(Init(), vkStatus_t::Ok) << backend.Error();
        backend.PresentAside(c.aside);
        fakeVk.presentResult = c.answer;
        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        ASSERT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
        EXPECT_EQ(fakeVk.swapchains.size(), c.swapchainsAfterEnd);
        const vkStatus_t next = c.thenWaitIdle ? backend.WaitIdle() : backend.BeginFrame();
        fakeVk.presentResult = VK_SUCCESS;
        EXPECT_EQ(next, c.collected) << backend.Error();
        EXPECT_EQ(backend.DeviceLost(), c.collected == vkStatus_t::DeviceLost);
        EXPECT_EQ(fakeVk.swapchains.size(), c.swapchainsAfterNext);
        ASSERT_EQ(fakeVk.presentThreads.size(), 1u) << "the present is done once the next step returns";
        EXPECT_EQ(fakeVk.presentThreads[0] != std::this_thread::get_id(), c.aside);
        if (next == vkStatus_t::Ok && !c.thenWaitIdle) {
            EXPECT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
        }
        backend.Shutdown();
    }
}

}   // namespace
