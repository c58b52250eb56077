// The BC1 and BC3 block encoder, held against a decoder written here from the formats' public
// description: the blocks read back close to the texels they were made of, and the alpha keeps
// what the picture had.
#include "renderer/vk/vk_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One decoded texel as R, G, B, A from 0 to 255, kept as int so that differences can go below
// zero.
struct texel_t {
    int c[4];
};

// Widens each field to 8 bits by repeating its top bits in the low ones, so the largest value
// becomes exactly 255 and 0 stays 0. A red of 16 gives 128 | 4 = 132, which is 4 away from the
// 0x80 of the one-colour case.
void From565(uint16_t v, int out[3]) {
    const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    out[0] = (r << 3) | (r >> 2);
    out[1] = (g << 2) | (g >> 4);
    out[2] = (b << 3) | (b >> 2);
}

// The colour half of a block; BC1 reads the three-colour form (with black) when the first
// endpoint is not the greater, BC3 never does.
void DecodeColour(const uint8_t *in, bool bc1, texel_t out[16]) {
    // Endpoints are stored low byte first. BC1 picks its form by comparing these packed numbers,
    // not the widened colours.
    const uint16_t c0 = uint16_t(in[0] | in[1] << 8), c1 = uint16_t(in[2] | in[3] << 8);
    int palette[4][3];
    From565(c0, palette[0]);
    From565(c1, palette[1]);
    const bool four = !bc1 || c0 > c1;
    for (int k = 0; k < 3; k++) {
        if (four) {
            // Entries 2 and 3 lie a third and two thirds of the way from the first endpoint to the
            // second: 255 and 0 give 170 and 85.
            palette[2][k] = (2 * palette[0][k] + palette[1][k]) / 3;
            palette[3][k] = (palette[0][k] + 2 * palette[1][k]) / 3;
        } else {
            palette[2][k] = (palette[0][k] + palette[1][k]) / 2;
            palette[3][k] = 0;
        }
    }
    // Two bits per texel, texel 0 in the lowest bits, then row by row. The last byte is widened
    // before its shift because a set top bit would not fit a signed int.
    const uint32_t indexes = uint32_t(in[4] | in[5] << 8 | in[6] << 16 | uint32_t(in[7]) << 24);
    for (int i = 0; i < 16; i++) {
        const int p = (indexes >> (2 * i)) & 3;
        for (int k = 0; k < 3; k++)
            out[i].c[k] = palette[p][k];
        // Opaque by default; DecodeBC3 overwrites this, so it has to decode the colour first.
        out[i].c[3] = 255;
    }
}

void DecodeBC1(const uint8_t in[8], texel_t out[16]) { DecodeColour(in, true, out); }

void DecodeBC3(const uint8_t in[16], texel_t out[16]) {
    // A BC3 block holds its alpha in the first 8 bytes and its colour in the last 8.
    DecodeColour(in + 8, false, out);
    const int a0 = in[0], a1 = in[1];
    int values[8] = { a0, a1 };
    // The eight-value form: six steps between the endpoints, so 255 and 0 give 218 at index 2. The
    // zeros stored in the other case are placeholders, replaced just below.
    for (int j = 1; j <= 6; j++)
        values[j + 1] = a0 > a1 ? ((7 - j) * a0 + j * a1) / 7 : 0;
    // The six-value form: four steps between the endpoints, then exact 0 and 255. Equal endpoints
    // land here too, and all four steps then equal the endpoint.
    if (a0 <= a1) {
        for (int j = 1; j <= 4; j++)
            values[j + 1] = ((5 - j) * a0 + j * a1) / 5;
        values[6] = 0;
        values[7] = 255;
    }
    // Sixteen 3-bit indexes make 48 bits, hence the 64-bit integer. They cross byte boundaries:
    // texel 2 takes bits 6 to 8.
    uint64_t indexes = 0;
    for (int b = 0; b < 6; b++)
        indexes |= uint64_t(in[2 + b]) << (8 * b);
    for (int i = 0; i < 16; i++)
        out[i].c[3] = values[(indexes >> (3 * i)) & 7];
}

// The largest difference of a channel between the texels and what the block reads back.
int WorstError(const uint8_t *rgba, const texel_t *decoded, int firstChannel, int lastChannel) {
    // Both channel limits are inclusive: 0 to 2 measures the colour, 3 to 3 the alpha alone.
    int worst = 0;
    for (int i = 0; i < 16; i++)
        for (int k = firstChannel; k <= lastChannel; k++)
            worst = std::max(worst, std::abs(rgba[i * 4 + k] - decoded[i].c[k]));
    return worst;
}

// A 4 x 4 picture in RGBA8, row by row: texel (x, y) starts at byte (y * 4 + x) * 4.
struct Block {
    uint8_t rgba[64];
};

// Builds a block from a function that gives each texel as 0xRRGGBBAA, split by shifts so the
// host's byte order does not matter. The parameter is a plain function pointer, so a lambda passed
// here cannot capture.
Block Fill(uint32_t (*texel)(int x, int y)) {
    Block b;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            const uint32_t v = texel(x, y);
            uint8_t *p = b.rgba + (y * 4 + x) * 4;
            p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
        }
    return b;
}

// Colour blocks and the error each may show: half a 5-bit step for one colour, and along a
// gradient half the spacing of the four palette entries with that rounding.
struct colourCase_t {
    uint32_t (*texel)(int x, int y);
    // The largest difference allowed in any one colour channel, itself included.
    int bound;
    const char *why;
};
// The BC3 test takes entry 5, the colour ramp off the grey line, by its index; a case inserted
// before it changes what that test encodes.
const colourCase_t colourCases[] = {
    { [](int, int) -> uint32_t { return 0x806040FF; }, 4, "one colour: within rounding to 5:6:5" },
    { [](int, int) -> uint32_t { return 0xFFFFFFFF; }, 0, "white is exact" },
    { [](int, int) -> uint32_t { return 0x000000FF; }, 0, "and black" },
    { [](int x, int) -> uint32_t { return x < 2 ? 0xFF0000FFu : 0x0000FFFFu; }, 4, "two colours are the two endpoints" },
    { [](int x, int y) -> uint32_t { const uint32_t v = uint32_t((x + y * 4) * 17); return v << 24 | v << 16 | v << 8 | 0xFF; },
      47, "a grey ramp from black to white: within half the spacing of its four entries, 255 / 6" },
    { [](int x, int y) -> uint32_t {
          // Red runs from 40 to 190. Four entries over 150 lie 50 apart, so half the spacing is
          // 25, and 4 for rounding makes the bound 29.
          const int i = x + y * 4;
          const uint32_t r = uint32_t(40 + 10 * i), g = uint32_t(200 - 8 * i), b = uint32_t(100 + 4 * i);
          return r << 24 | g << 16 | b << 8 | 0xFF; },
      29, "a colour ramp off the grey line: its axis is found, within half the spacing of red's 150" },
    { [](int x, int y) -> uint32_t {
          // Blue spans 180, so the bound is 30 + 4. Red fills the top bits of a 5:6:5 number, so
          // the end with red 200 is the greater one although its blue is the least.
          const int i = x + y * 4;
          const uint32_t r = uint32_t(200 - 8 * i), g = 60, b = uint32_t(40 + 12 * i);
          return r << 24 | g << 16 | b << 8 | 0xFF; },
      34, "a ramp whose bluer end has less red: its endpoints are put in the four-colour order" },
};

TEST(BlockEncoder, BC1ReadsBackWithinTheErrorOfItsBlock) {
    for (const colourCase_t &c : colourCases) {
        const Block b = Fill(c.texel);
        uint8_t out[8];
        vk_encode_bc1_block(b.rgba, out);
        texel_t decoded[16];
        DecodeBC1(out, decoded);
        EXPECT_LE(WorstError(b.rgba, decoded, 0, 2), c.bound) << c.why;
        const uint16_t c0 = uint16_t(out[0] | out[1] << 8), c1 = uint16_t(out[2] | out[3] << 8);
        // Equal endpoints pass, as a block of one colour may have them. The decoder then reads the
        // three-colour form, where indexes 0 to 2 all give that colour; index 3 would read black
        // and, for a brighter colour, break the error bound above.
        EXPECT_GE(c0, c1) << c.why << ": never the three-colour form, whose fourth entry is black";
    }
}

TEST(BlockEncoder, BC3KeepsTheColourAndTheAlpha) {
    // In the narrow case the alphas are 100, 110, 120 and 130. A palette from 130 down to 100
    // holds 112 and 108 around 110, and 121 near 120, so the worst error is 2.
    struct Case { uint32_t (*alpha)(int x, int y); int bound; const char *why; } cases[] = {
        { [](int, int) -> uint32_t { return 255; }, 0, "opaque stays opaque" },
        { [](int, int) -> uint32_t { return 0; }, 0, "clear stays clear" },
        { [](int x, int) -> uint32_t { return x < 2 ? 0 : 255; }, 0, "a cut-out edge keeps both its values exactly" },
        { [](int x, int y) -> uint32_t { return uint32_t((x + y * 4) * 17); }, 19,
          "a ramp within half the step between its eight values, 255 / 14" },
        { [](int x, int y) -> uint32_t { return uint32_t(100 + ((x * 3 + y) & 3) * 10); }, 2,
          "a narrow range keeps its detail: the palette spans the block's own least and greatest" },
    };
    for (const Case &c : cases) {
        Block b = Fill(colourCases[5].texel);
        // Replaces the constant 255 that the colour pattern puts in the alpha.
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                b.rgba[(y * 4 + x) * 4 + 3] = uint8_t(c.alpha(x, y));
        uint8_t out[16];
        vk_encode_bc3_block(b.rgba, out);
        texel_t decoded[16];
        DecodeBC3(out, decoded);
        EXPECT_LE(WorstError(b.rgba, decoded, 3, 3), c.bound) << c.why;
        // The colour has to meet the same bound whatever alpha lies beside it.
        EXPECT_LE(WorstError(b.rgba, decoded, 0, 2), colourCases[5].bound) << c.why << ": the colour";
    }
}

// A whole level is blocks row after row; a level of less than a block (the small mip levels)
// or with a part block at its edge repeats its last texels, and takes whole blocks of storage.
TEST(BlockEncoder, LevelsAreWholeBlocksInRowsWithTheEdgeRepeated) {
    // A 4 x 4 block takes 8 bytes in BC1 and 16 in BC3. Sides round up to whole blocks, so 6 x 2
    // is two blocks, 32 bytes in BC3, while the uncompressed formats count just their 12 texels.
    EXPECT_EQ(vk_level_bytes(VK_FORMAT_BC1_RGB_UNORM_BLOCK, 8, 8), 32u);
    EXPECT_EQ(vk_level_bytes(VK_FORMAT_BC3_UNORM_BLOCK, 8, 8), 64u);
    EXPECT_EQ(vk_level_bytes(VK_FORMAT_BC1_RGB_UNORM_BLOCK, 1, 1), 8u);
    EXPECT_EQ(vk_level_bytes(VK_FORMAT_BC3_UNORM_BLOCK, 6, 2), 32u);
    EXPECT_EQ(vk_level_bytes(VK_FORMAT_R8G8B8A8_UNORM, 6, 2), 48u);
    EXPECT_EQ(vk_level_bytes(VK_FORMAT_R5G6B5_UNORM_PACK16, 6, 2), 24u);

    // 6 x 5: four blocks; the left half red, the right blue, the last row green.
    const uint32_t w = 6, h = 5;
    std::vector<uint8_t> rgba(w * h * 4);
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
            uint8_t *p = &rgba[(y * w + x) * 4];
            p[0] = y == 4 ? 0 : x < 4 ? 255 : 0;
            p[1] = y == 4 ? 255 : 0;
            p[2] = y == 4 ? 0 : x < 4 ? 0 : 255;
            // Only the last column is clear, in every row, which tells a repeat of column 5 from a
            // repeat of column 4.
            p[3] = x == 5 ? 0 : 255;
        }
    // One block more than the level needs, filled with a marker: the four blocks take bytes 0 to
    // 63, so byte 64 must keep it.
    std::vector<uint8_t> blocks(vk_level_bytes(VK_FORMAT_BC3_UNORM_BLOCK, w, h) + 16, 0xAB);
    vk_encode_blocks(VK_FORMAT_BC3_UNORM_BLOCK, rgba.data(), w, h, blocks.data());
    EXPECT_EQ(blocks[64], 0xAB) << "nothing is written past the level's blocks";
    // Here x and y count within the block, and blocks are numbered two to a row: block 1 at (1, 0)
    // is picture texel (5, 0), block 2 at (0, 0) is (0, 4).
    const struct { int block, x, y; int rgba[4]; const char *why; } reads[] = {
        { 0, 3, 3, { 255, 0, 0, 255 }, "the first block is the top left" },
        { 1, 1, 0, { 0, 0, 255, 0 }, "the second lies right of it, its column 1 the picture's last" },
        { 1, 3, 2, { 0, 0, 255, 0 }, "and its columns past the edge repeat that column" },
        { 2, 0, 0, { 0, 255, 0, 255 }, "the next row of blocks starts at the picture's left" },
        { 2, 2, 3, { 0, 255, 0, 255 }, "its rows past the edge repeat the last row" },
    };
    for (const auto &r : reads) {
        texel_t decoded[16];
        DecodeBC3(blocks.data() + r.block * 16, decoded);
        const texel_t &t = decoded[r.y * 4 + r.x];
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(t.c[k], r.rgba[k], 4) << r.why << ", channel " << k;
    }
}

TEST(BlockEncoder, PicturesWithAlphaTakeBC3AndOpaqueOnesBC1) {
    // Two texels each, and the count passed below is in texels, not bytes. The pictures differ
    // only in the last alpha, 254 being the smallest step away from opaque.
    const uint8_t opaque[8] = { 1, 2, 3, 255, 4, 5, 6, 255 };
    const uint8_t alpha[8] = { 1, 2, 3, 255, 4, 5, 6, 254 };
    EXPECT_EQ(vk_compressed_picture_format(opaque, 2), VK_FORMAT_BC1_RGB_UNORM_BLOCK);
    EXPECT_EQ(vk_compressed_picture_format(alpha, 2), VK_FORMAT_BC3_UNORM_BLOCK) << "one texel not opaque is enough";
    EXPECT_TRUE(vk_is_block_format(VK_FORMAT_BC1_RGB_UNORM_BLOCK));
    EXPECT_TRUE(vk_is_block_format(VK_FORMAT_BC3_UNORM_BLOCK));
    EXPECT_FALSE(vk_is_block_format(VK_FORMAT_R8G8B8A8_UNORM));
}

}   // namespace
