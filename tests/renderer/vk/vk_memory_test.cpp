// The memory-type choice, on made-up devices: no GPU needed.
#include "renderer/vk/vk_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// These short names keep the case tables on one line each. As numbers the four flags are 0x1, 0x2,
// 0x4 and 0x8 in this order, which is how to read the hex steps in the reasons below: 0x6 is
// VISIBLE | COHERENT, and 0xE adds CACHED.
constexpr VkMemoryPropertyFlags LOCAL = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
constexpr VkMemoryPropertyFlags VISIBLE = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
constexpr VkMemoryPropertyFlags COHERENT = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkMemoryPropertyFlags CACHED = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
constexpr uint32_t NONE = VK_MEMORY_TYPE_NONE;

// The position of a flag set in the list becomes the memory type's index, and so the bit that
// stands for it in typeBits: the third entry is type 2, allowed by 0x4. The heap index of each
// type stays zero, which fits the single heap declared at the end. The list must not exceed
// VK_MAX_MEMORY_TYPES, as nothing here checks it.
VkPhysicalDeviceMemoryProperties Layout(std::initializer_list<VkMemoryPropertyFlags> types) {
    VkPhysicalDeviceMemoryProperties memory{};
    for (VkMemoryPropertyFlags flags : types)
        memory.memoryTypes[memory.memoryTypeCount++].propertyFlags = flags;
    memory.memoryHeapCount = 1;
    return memory;
}

TEST(VkMemoryType, FirstAllowedTypeHoldingEveryAskedFlag) {
    // A discrete-GPU-like layout: local, visible+coherent, visible+coherent+cached, local+visible+coherent.
    const VkPhysicalDeviceMemoryProperties memory =
        Layout({ LOCAL, VISIBLE | COHERENT, VISIBLE | COHERENT | CACHED, LOCAL | VISIBLE | COHERENT });

    // In typeBits, bit i allows type i, so 0xE leaves out type 0 and the search for LOCAL has to
    // reach type 3. The 0x30 row asks for no flags, which any entry would satisfy, even the zeroed
    // ones past the fourth; only stopping at memoryTypeCount gives NONE there.
    struct Case { uint32_t typeBits; VkMemoryPropertyFlags props; uint32_t index; const char *why; } cases[] = {
        { 0xF, LOCAL, 0, "the first match wins" },
        { 0xE, LOCAL, 3, "types outside typeBits are passed over" },
        { 0xF, VISIBLE | COHERENT, 1, "a type may hold more flags than asked" },
        { 0xF, VISIBLE | CACHED, 2, "every asked flag must be there" },
        { 0x3, VISIBLE | CACHED, NONE, "no allowed type has them all" },
        { 0x30, 0, NONE, "type bits past the device's types name nothing" },
        { 0x0, 0, NONE, "no type allowed at all" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(vk_match_memory_type(memory, c.typeBits, c.props), c.index) << c.why;
}

// Each row's layout is built so that a different fallback order would show. In the 0x7 row, type 0
// is visible and type 1 is local: trying VISIBLE alone before LOCAL would return 0 instead of the
// expected 1.
TEST(VkMemoryType, RelaxesTheAskedPropertiesInOrder) {
    struct Case {
        VkPhysicalDeviceMemoryProperties memory;
        uint32_t typeBits;
        VkMemoryPropertyFlags props;
        uint32_t index;
        // The flags the successful search asked for, not those of the type it found. In the 0xE
        // row type 1 is VISIBLE | COHERENT, yet used is VISIBLE alone. When nothing is found it
        // must be 0.
        VkMemoryPropertyFlags used;
        const char *why;
    } cases[] = {
        { Layout({ LOCAL, VISIBLE | COHERENT }), 0x3, VISIBLE | COHERENT, 1, VISIBLE | COHERENT,
          "an exact match is not relaxed" },
        { Layout({ LOCAL, VISIBLE }), 0x3, VISIBLE | COHERENT, 1, VISIBLE,
          "the only host-visible type is not coherent: 0x6 -> 0x2" },
        { Layout({ LOCAL, VISIBLE | COHERENT }), 0x3, VISIBLE | COHERENT | CACHED, 1, VISIBLE,
          "coherent and cached go together before device-local alone: 0xE -> 0x2" },
        { Layout({ VISIBLE, LOCAL }), 0x3, LOCAL | VISIBLE | COHERENT, 1, LOCAL,
          "then only the device-local bit is kept: 0x7 -> 0x1" },
        { Layout({ VISIBLE | COHERENT, LOCAL }), 0x1, LOCAL, 0, 0,
          "no allowed device-local type: any allowed type, 0x1 -> 0x0" },
        { Layout({ LOCAL, VISIBLE }), 0x4, LOCAL, NONE, 0, "type bits that name no type of the device" },
        { Layout({ LOCAL, VISIBLE }), 0x0, 0, NONE, 0, "no type bits at all" },
    };
    for (const Case &c : cases) {
        // No row expects 0xFF, so a call that leaves used unwritten fails the check, also in the
        // rows where no type is found and 0 is expected.
        VkMemoryPropertyFlags used = 0xFF;
        EXPECT_EQ(vk_relaxed_memory_type(c.memory, c.typeBits, c.props, &used), c.index) << c.why;
        EXPECT_EQ(used, c.used) << c.why;
    }
}

}   // namespace

namespace {

// One texel per alpha given, all of the same colour, so that only the alphas can change which
// format is picked.
std::vector<uint8_t> Texels(std::initializer_list<uint8_t> alphas) {
    std::vector<uint8_t> rgba;
    for (uint8_t a : alphas)
        rgba.insert(rgba.end(), { 200, 100, 50, a });
    return rgba;
}

// 16-bit texels keep as much of the alpha as the picture has: none, one bit, or a ramp.
TEST(VkTextureBits, EachDepthAndAlphaAsksForItsFormat) {
    // Alphas of only 0 and 255 fit in one bit, while a single 128 among them is enough to ask for
    // the four-bit format. The last row has such a graded alpha too, but with bits at 0 the depth
    // decides and the format stays RGBA8.
    struct Case { int bits; std::initializer_list<uint8_t> alphas; VkFormat format; const char *why; } cases[] = {
        { 16, { 255, 255 }, VK_FORMAT_R5G6B5_UNORM_PACK16, "opaque: every bit to colour" },
        { 16, { 0, 255 }, VK_FORMAT_A1R5G5B5_UNORM_PACK16, "cut-out alpha needs one bit" },
        { 16, { 0, 128, 255 }, VK_FORMAT_R4G4B4A4_UNORM_PACK16, "graded alpha needs four" },
        { 32, { 255 }, VK_FORMAT_R8G8B8A8_UNORM, "32 keeps full depth" },
        { 0, { 0, 128 }, VK_FORMAT_R8G8B8A8_UNORM, "0 is the default depth" },
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> rgba = Texels(c.alphas);
        // The function takes a count of texels, not bytes, hence the division by four channels.
        EXPECT_EQ(vk_wanted_picture_format(rgba.data(), rgba.size() / 4, c.bits), c.format) << c.why;
    }
}

// Each channel goes to the nearest level of its width, in the bit order the format names.
TEST(VkTextureBits, TexelsArePackedToTheNearestLevel) {
    // In the fourth row 132 becomes 132 * 31 / 255 = 16.05, so 16, in five bits, and 132 * 63 /
    // 255 = 32.6, so 33, in six; 4 becomes 0.49, so 0. In four bits 136 is exactly 8 and 17
    // exactly 1. The last two rows pack the same texel, and only red and blue trade places: 0xF081
    // against 0x80F1. The A1R5G5B5 row with alpha 0 keeps its green, so clear texels do not lose
    // their colour.
    struct Case { VkFormat format; uint8_t rgba[4]; uint16_t packed; } cases[] = {
        { VK_FORMAT_R5G6B5_UNORM_PACK16, { 255, 0, 0, 255 }, 0xF800 },
        { VK_FORMAT_R5G6B5_UNORM_PACK16, { 0, 255, 0, 255 }, 0x07E0 },
        { VK_FORMAT_R5G6B5_UNORM_PACK16, { 0, 0, 255, 255 }, 0x001F },
        { VK_FORMAT_R5G6B5_UNORM_PACK16, { 132, 132, 4, 255 }, uint16_t(16 << 11 | 33 << 5 | 0) },
        { VK_FORMAT_A1R5G5B5_UNORM_PACK16, { 255, 0, 255, 255 }, uint16_t(0x8000 | 31 << 10 | 31) },
        { VK_FORMAT_A1R5G5B5_UNORM_PACK16, { 0, 255, 0, 0 }, uint16_t(31 << 5) },
        { VK_FORMAT_R4G4B4A4_UNORM_PACK16, { 255, 0, 136, 17 }, 0xF081 },
        { VK_FORMAT_B4G4R4A4_UNORM_PACK16, { 255, 0, 136, 17 }, 0x80F1 },
    };
    for (const Case &c : cases) {
        uint8_t out[2];
        vk_pack_texels(c.format, c.rgba, 1, out);
        uint16_t got;
        // The packed formats are defined as one 16-bit word in the machine's own byte order, so
        // the two bytes are read back as a word. Copying them avoids reading a byte array through
        // a uint16_t pointer, which alignment and aliasing rules forbid.
        memcpy(&got, out, 2);
        EXPECT_EQ(got, c.packed) << "format " << int(c.format) << " texel " << int(c.rgba[0]) << ","
                                 << int(c.rgba[1]) << "," << int(c.rgba[2]) << "," << int(c.rgba[3]);
    }
    // Eight different values over two texels, so a swapped channel or a second texel left out
    // would show in the comparison.
    const uint8_t rgba[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    uint8_t out[8] = {};
    vk_pack_texels(VK_FORMAT_R8G8B8A8_UNORM, rgba, 2, out);
    EXPECT_EQ(memcmp(out, rgba, 8), 0) << "RGBA8 goes as it is";
}

}   // namespace

namespace {

// Texels of no pattern, the same on every run: seed carries on from one call to the next.
std::vector<uint8_t> NoisyTexels(uint32_t w, uint32_t h, uint32_t *seed) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (uint8_t &b : rgba) {
        *seed = *seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps, so the byte is taken from
        // bits 16 to 23. The multiplication above wraps on overflow, which is well defined for an
        // unsigned type.
        b = uint8_t(*seed >> 16);
    }
    return rgba;
}

// A mip level is the rounded mean of each 2x2 block of the level above, whichever way the
// level's sides come: whole blocks (the fast path), odd sides and sides of one.
TEST(VkMipLevels, EachTexelIsTheRoundedMeanOfItsBlock) {
    struct Case { uint32_t w, h; const char *why; } cases[] = {
        { 16, 8, "whole blocks, wider than high" },
        { 2, 2, "one block" },
        { 8, 1, "a side of one: pairs along the other side" },
        { 1, 1, "the last level stays itself" },
        { 7, 5, "odd sides: the last row and column count twice" },
    };
    // Shared by all the cases, so each gets other texels. Adding or resizing a case changes the
    // texels of the ones after it.
    uint32_t seed = 12345;
    for (const Case &c : cases) {
        std::vector<uint8_t> src = NoisyTexels(c.w, c.h, &seed);
        // The min matters for the 1x1 level, which has only four bytes to fill. In the 8x1 level
        // the first pair becomes all 255, giving (4 * 255 + 2) / 4 = 255: the rounding must not
        // carry a full channel over.
        std::fill(src.begin(), src.begin() + std::min<size_t>(src.size(), 8), 255);   // full channels: the largest sums
        // Halving a side of one would give 0, so it is held at one: 8x1 becomes 4x1, and 1x1 stays
        // 1x1.
        const uint32_t dw = std::max(c.w / 2, 1u), dh = std::max(c.h / 2, 1u);
        // Filled with a value other than zero so that a texel the function skips is unlikely to
        // pass for a computed one.
        std::vector<uint8_t> got(size_t(dw) * dh * 4, 0xcd);
        vk_half_level(src.data(), c.w, c.h, got.data());
        for (uint32_t y = 0; y < dh; y++)
            for (uint32_t x = 0; x < dw; x++)
                for (uint32_t k = 0; k < 4; k++) {
                    // Coordinates past the edge are clamped to the last row or column. For texel 1
                    // of the 8x1 level, row 1 falls back to row 0, so columns 2 and 3 are each
                    // counted twice and the result is the mean of that pair.
                    auto at = [&](uint32_t sx, uint32_t sy) {
                        return unsigned(src[(size_t(std::min(sy, c.h - 1)) * c.w + std::min(sx, c.w - 1)) * 4 + k]);
                    };
                    // Adding 2 before dividing by 4 rounds to nearest with halves going up: a sum
                    // of 2 gives 1, a sum of 1 gives 0.
                    const unsigned mean =
                        (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4;
                    // An ASSERT leaves the whole test at the first wrong channel, so one mistake
                    // does not print a message for each texel; the cases after it are then not
                    // run.
                    ASSERT_EQ(got[(size_t(y) * dw + x) * 4 + k], mean)
                        << c.why << ": texel " << x << "," << y << " channel " << k;
                }
    }
}

}   // namespace

namespace {

// Only the side and level limits vary. maxResourceSize stays zero, so if vk_picture_path ever
// compares against it, it has to be filled in here or the Direct rows will fail.
VkImageFormatProperties LinearLimits(uint32_t side, uint32_t levels) {
    VkImageFormatProperties limits{};
    limits.maxExtent = { side, side, 1 };
    limits.maxMipLevels = levels;
    limits.maxArrayLayers = 1;
    limits.sampleCounts = VK_SAMPLE_COUNT_1_BIT;
    return limits;
}

// A picture is written straight into a linear image only on a CPU device whose linear images of
// the format are sampled, filtered and copied into, at the picture's size and level count.
TEST(VkPicturePath, DirectOnlyWhereACpuDeviceSamplesTheLinearImage) {
    constexpr VkFormatFeatureFlags ALL = VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT |
                                         VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT |
                                         VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
    constexpr VkPhysicalDeviceType CPU = VK_PHYSICAL_DEVICE_TYPE_CPU;
    constexpr vkPicturePath_t DIRECT = vkPicturePath_t::Direct, STAGED = vkPicturePath_t::Staged;
    // Each Staged row breaks a single condition and leaves the others met, so a failing row points
    // at the check concerned. A new condition should get its own row in the same way. The limits
    // are inclusive: 7 levels of 7 and sides of 512 out of 512 are still Direct.
    struct Case {
        VkPhysicalDeviceType type;
        VkFormatFeatureFlags features;
        // Stands for the outcome of asking the device about the linear image. In the row with an
        // error the limits are still generous, so the result alone must lead to Staged.
        VkResult result;
        VkImageFormatProperties limits;
        uint32_t width, height, levels;
        vkPicturePath_t path;
        const char *why;
    } cases[] = {
        { CPU, ALL, VK_SUCCESS, LinearLimits(4096, 13), 1024, 512, 11, DIRECT, "a CPU device allowing it all" },
        { CPU, ALL | VK_FORMAT_FEATURE_BLIT_SRC_BIT, VK_SUCCESS, LinearLimits(4096, 13), 64, 64, 7, DIRECT,
          "more features than needed" },
        { VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, ALL, VK_SUCCESS, LinearLimits(4096, 13), 64, 64, 7, STAGED,
          "a GPU's linear images are slow to sample, even sharing memory" },
        { VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, ALL, VK_SUCCESS, LinearLimits(4096, 13), 64, 64, 7, STAGED,
          "a discrete GPU" },
        { CPU, ALL & ~VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT, VK_SUCCESS, LinearLimits(4096, 13), 64, 64, 7, STAGED,
          "linear images of the format are not sampled" },
        { CPU, ALL & ~VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT, VK_SUCCESS, LinearLimits(4096, 13), 64, 64,
          7, STAGED, "nor filtered" },
        { CPU, ALL & ~VK_FORMAT_FEATURE_TRANSFER_DST_BIT, VK_SUCCESS, LinearLimits(4096, 13), 64, 64, 7, STAGED,
          "nor copied into, which a movie frame needs" },
        { CPU, ALL, VK_ERROR_FORMAT_NOT_SUPPORTED, LinearLimits(4096, 13), 64, 64, 7, STAGED,
          "no linear image of the format and usage at all" },
        { CPU, ALL, VK_SUCCESS, LinearLimits(4096, 1), 64, 64, 7, STAGED, "a linear image of one level only" },
        { CPU, ALL, VK_SUCCESS, LinearLimits(4096, 7), 64, 64, 7, DIRECT, "levels up to the limit" },
        { CPU, ALL, VK_SUCCESS, LinearLimits(4096, 1), 64, 64, 1, DIRECT, "a picture without mipmaps" },
        { CPU, ALL, VK_SUCCESS, LinearLimits(512, 13), 1024, 256, 11, STAGED, "wider than a linear image may be" },
        { CPU, ALL, VK_SUCCESS, LinearLimits(512, 13), 256, 1024, 11, STAGED, "higher than a linear image may be" },
        { CPU, ALL, VK_SUCCESS, LinearLimits(512, 13), 512, 512, 10, DIRECT, "sides at the limit" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(vk_picture_path(c.type, c.features, c.result, c.limits, c.width, c.height, c.levels), c.path)
            << c.why;
}

// A level goes where the layout says: from its offset, each row (of texels or of 4 x 4 blocks)
// a row pitch after the one before, the same bytes a packed level holds, and nothing written
// before the level, between its rows or after it.
TEST(VkWriteLevel, RowsGoWhereTheLayoutPutsThem) {
    // The padding is in bytes and is added to each row's own size. The 5x3 RGBA8 level has rows of
    // 20 bytes set 32 apart; the 10x6 BC3 level has two rows of three 16-byte blocks, 48 bytes set
    // 64 apart.
    struct Case { VkFormat format; uint32_t width, height, padding; const char *why; } cases[] = {
        { VK_FORMAT_R8G8B8A8_UNORM, 8, 4, 0, "rows back to back" },
        { VK_FORMAT_R8G8B8A8_UNORM, 5, 3, 12, "rows padded apart" },
        { VK_FORMAT_R5G6B5_UNORM_PACK16, 7, 5, 2, "16-bit texels, padded" },
        { VK_FORMAT_R8G8B8A8_UNORM, 1, 1, 60, "the last level of a picture" },
        { VK_FORMAT_BC1_RGB_UNORM_BLOCK, 12, 8, 0, "block rows back to back" },
        { VK_FORMAT_BC3_UNORM_BLOCK, 10, 6, 16, "block rows padded, the last one short" },
        { VK_FORMAT_BC1_RGB_UNORM_BLOCK, 2, 2, 8, "one block smaller than a block" },
    };
    uint32_t seed = 777;
    for (const Case &c : cases) {
        const std::vector<uint8_t> rgba = NoisyTexels(c.width, c.height, &seed);
        const bool blocks = vk_is_block_format(c.format);
        // Rounded up, since a partly covered block is still stored whole: a height of 6 makes two
        // block rows and a height of 2 makes one.
        const uint32_t rows = blocks ? (c.height + 3) / 4 : c.height;
        const size_t total = size_t(vk_level_bytes(c.format, c.width, c.height)), rowBytes = total / rows;
        // The reference bytes come from the renderer's own packing and encoding functions, so this
        // test judges where the bytes land and not whether their values are right.
        std::vector<uint8_t> packed(total);
        if (blocks)
            vk_encode_blocks(c.format, rgba.data(), c.width, c.height, packed.data());
        else
            vk_pack_texels(c.format, rgba.data(), size_t(c.width) * c.height, packed.data());

        VkSubresourceLayout layout{};
        // An offset other than zero, so that a writer which ignores it puts its first row into the
        // guard bytes and is caught.
        layout.offset = 48;
        layout.rowPitch = rowBytes + c.padding;
        // Room for the 48 bytes before the level, each row with its padding, and 32 more after the
        // end, all holding 0xAB to reveal stray writes. For the BC3 case that is 48 + 2 * 64 + 32
        // = 208 bytes.
        std::vector<uint8_t> memory(size_t(layout.offset) + rows * layout.rowPitch + 32, 0xAB);
        // The pointer passed is the start of the memory, not of the level: adding layout.offset is
        // up to the function.
        vk_write_level(c.format, rgba.data(), c.width, c.height, layout, memory.data());

        std::vector<uint8_t> expected(memory.size(), 0xAB);
        for (uint32_t row = 0; row < rows; row++)
            memcpy(expected.data() + layout.offset + row * layout.rowPitch, packed.data() + row * rowBytes, rowBytes);
        // The whole buffer is compared, not just the rows, which is what covers the bytes before
        // the level, in the padding and past the end.
        for (size_t i = 0; i < memory.size(); i++)
            ASSERT_EQ(memory[i], expected[i]) << c.why << ": byte " << i << " of a level starting at "
                                              << layout.offset << " with rows " << layout.rowPitch << " apart";
    }
}

}   // namespace
