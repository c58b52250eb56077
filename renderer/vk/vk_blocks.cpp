// Block compression of pictures on the CPU: BC1 for pictures without alpha, BC3 for those with
// it. Each 4 x 4 block takes its colour endpoints from the ends of its texels along their main
// axis of spread, so a block of one gradient or two colours keeps them; its alpha takes the
// block's least and greatest alpha. A fast, plain encoder: no search over endpoints.
#include "renderer/vk/vk_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

uint16_t vk_to_565(const float c[3]) {
    const auto q = [](float v, int top) { return uint16_t(std::lround(std::clamp(v, 0.0f, 255.0f) * top / 255.0f)); };
    return uint16_t(q(c[0], 31) << 11 | q(c[1], 63) << 5 | q(c[2], 31));
}

void vk_from_565(uint16_t v, int out[3]) {
    const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    out[0] = (r << 3) | (r >> 2);
    out[1] = (g << 2) | (g >> 4);
    out[2] = (b << 3) | (b >> 2);
}

// The main axis of the texels' colours about their mean (of unit length), by a few steps of
// power iteration on their covariance.
void vk_main_axis(const uint8_t *block, const float mean[3], float axis[3]) {
    float cov[6] = {};   // rr rg rb gg gb bb
    for (int i = 0; i < 16; i++) {
        const float d[3] = { block[i * 4] - mean[0], block[i * 4 + 1] - mean[1], block[i * 4 + 2] - mean[2] };
        cov[0] += d[0] * d[0];
        cov[1] += d[0] * d[1];
        cov[2] += d[0] * d[2];
        cov[3] += d[1] * d[1];
        cov[4] += d[1] * d[2];
        cov[5] += d[2] * d[2];
    }
    // Started from the covariance's column of the widest channel: a start at right angles to
    // the axis (red against blue from grey) would never turn towards it.
    const float columns[3][3] = { { cov[0], cov[1], cov[2] }, { cov[1], cov[3], cov[4] }, { cov[2], cov[4], cov[5] } };
    const int widest = cov[0] >= cov[3] && cov[0] >= cov[5] ? 0 : cov[3] >= cov[5] ? 1 : 2;
    float v[3] = { columns[widest][0], columns[widest][1], columns[widest][2] };
    const float startLength = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(startLength > 1e-6f)) {   // one colour: any axis does
        const float third = 1 / std::sqrt(3.0f);
        axis[0] = axis[1] = axis[2] = third;
        return;
    }
    for (int k = 0; k < 3; k++)
        v[k] /= startLength;
    for (int step = 0; step < 8; step++) {
        const float n[3] = { cov[0] * v[0] + cov[1] * v[1] + cov[2] * v[2], cov[1] * v[0] + cov[3] * v[1] + cov[4] * v[2],
                             cov[2] * v[0] + cov[4] * v[1] + cov[5] * v[2] };
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 1e-6f))
            break;
        for (int k = 0; k < 3; k++)
            v[k] = n[k] / length;
    }
    memcpy(axis, v, sizeof(v));
}

// The colour half of a block: two 5:6:5 endpoints and sixteen 2-bit indexes. The first endpoint
// is kept the greater, so BC1 reads the four-colour form (BC3 always does).
void vk_encode_colour(const uint8_t *block, uint8_t out[8]) {
    float mean[3] = {};
    for (int i = 0; i < 16; i++)
        for (int k = 0; k < 3; k++)
            mean[k] += block[i * 4 + k] / 16.0f;
    float axis[3];
    vk_main_axis(block, mean, axis);
    float lo = 1e30f, hi = -1e30f;
    for (int i = 0; i < 16; i++) {
        const float t = (block[i * 4] - mean[0]) * axis[0] + (block[i * 4 + 1] - mean[1]) * axis[1] +
                        (block[i * 4 + 2] - mean[2]) * axis[2];
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    float e0[3], e1[3];
    for (int k = 0; k < 3; k++) {
        e0[k] = mean[k] + axis[k] * hi;
        e1[k] = mean[k] + axis[k] * lo;
    }
    uint16_t c0 = vk_to_565(e0), c1 = vk_to_565(e1);
    if (c0 < c1)
        std::swap(c0, c1);
    int palette[4][3];
    vk_from_565(c0, palette[0]);
    vk_from_565(c1, palette[1]);
    for (int k = 0; k < 3; k++) {
        palette[2][k] = (2 * palette[0][k] + palette[1][k]) / 3;
        palette[3][k] = (palette[0][k] + 2 * palette[1][k]) / 3;
    }
    uint32_t indexes = 0;
    if (c0 != c1)   // equal endpoints: every texel takes the first (index 0)
        for (int i = 0; i < 16; i++) {
            int best = 0, bestError = 1 << 30;
            for (int p = 0; p < 4; p++) {
                int error = 0;
                for (int k = 0; k < 3; k++) {
                    const int d = block[i * 4 + k] - palette[p][k];
                    error += d * d;
                }
                if (error < bestError) {
                    bestError = error;
                    best = p;
                }
            }
            indexes |= uint32_t(best) << (2 * i);
        }
    out[0] = uint8_t(c0 & 0xFF);
    out[1] = uint8_t(c0 >> 8);
    out[2] = uint8_t(c1 & 0xFF);
    out[3] = uint8_t(c1 >> 8);
    for (int b = 0; b < 4; b++)
        out[4 + b] = uint8_t(indexes >> (8 * b));
}

// The alpha half of a BC3 block: the greatest and least alpha, then sixteen 3-bit indexes into
// the eight values between them.
void vk_encode_alpha(const uint8_t *block, uint8_t out[8]) {
    int a0 = 0, a1 = 255;
    for (int i = 0; i < 16; i++) {
        a0 = std::max(a0, int(block[i * 4 + 3]));
        a1 = std::min(a1, int(block[i * 4 + 3]));
    }
    int values[8] = { a0, a1 };
    for (int j = 1; j <= 6; j++)
        values[j + 1] = ((7 - j) * a0 + j * a1) / 7;
    uint64_t indexes = 0;
    if (a0 != a1)
        for (int i = 0; i < 16; i++) {
            int best = 0, bestError = 1 << 30;
            for (int p = 0; p < 8; p++) {
                const int error = std::abs(block[i * 4 + 3] - values[p]);
                if (error < bestError) {
                    bestError = error;
                    best = p;
                }
            }
            indexes |= uint64_t(best) << (3 * i);
        }
    out[0] = uint8_t(a0);
    out[1] = uint8_t(a1);
    for (int b = 0; b < 6; b++)
        out[2 + b] = uint8_t(indexes >> (8 * b));
}

}   // namespace

bool vk_is_block_format(VkFormat format) {
    return format == VK_FORMAT_BC1_RGB_UNORM_BLOCK || format == VK_FORMAT_BC3_UNORM_BLOCK;
}

VkDeviceSize vk_level_bytes(VkFormat format, uint32_t width, uint32_t height) {
    if (vk_is_block_format(format))
        return VkDeviceSize((width + 3) / 4) * ((height + 3) / 4) * (format == VK_FORMAT_BC1_RGB_UNORM_BLOCK ? 8 : 16);
    return VkDeviceSize(width) * height * vk_texel_bytes(format);
}

void vk_encode_bc1_block(const uint8_t rgba[64], uint8_t out[8]) { vk_encode_colour(rgba, out); }

void vk_encode_bc3_block(const uint8_t rgba[64], uint8_t out[16]) {
    vk_encode_alpha(rgba, out);
    vk_encode_colour(rgba, out + 8);
}

void vk_encode_blocks(VkFormat format, const uint8_t *rgba, uint32_t width, uint32_t height, uint8_t *out) {
    const size_t blockBytes = format == VK_FORMAT_BC1_RGB_UNORM_BLOCK ? 8 : 16;
    uint8_t block[64];
    for (uint32_t by = 0; by < height; by += 4)
        for (uint32_t bx = 0; bx < width; bx += 4) {
            // A block past the picture's edge repeats its last column and row, which the
            // sampler never reads.
            for (uint32_t y = 0; y < 4; y++)
                for (uint32_t x = 0; x < 4; x++) {
                    const uint32_t sx = std::min(bx + x, width - 1), sy = std::min(by + y, height - 1);
                    memcpy(block + (y * 4 + x) * 4, rgba + (size_t(sy) * width + sx) * 4, 4);
                }
            if (blockBytes == 8)
                vk_encode_bc1_block(block, out);
            else
                vk_encode_bc3_block(block, out);
            out += blockBytes;
        }
}
