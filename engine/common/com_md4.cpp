// engine/common/com_md4.cpp — MD4 (RFC 1320) and the block checksum folded from it. The checksum
// is stored in save files and compared against paks, so it must stay bit for bit what MD4 gives.
#include "engine/common/common.h"

#include <cstdint>
#include <cstring>

namespace {
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }

void Md4Block(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; i++)
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Round 1: F, message words in order, shifts 3 7 11 19.
    static const int s1[4] = {3, 7, 11, 19};
    for (int i = 0; i < 16; i++) {
        uint32_t t = a + F(b, c, d) + x[i];
        a = d; d = c; c = b; b = Rotl(t, s1[i % 4]);
    }
    // Round 2: G, words by columns, constant 0x5a827999, shifts 3 5 9 13.
    static const int order2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    static const int s2[4] = {3, 5, 9, 13};
    for (int i = 0; i < 16; i++) {
        uint32_t t = a + G(b, c, d) + x[order2[i]] + 0x5a827999u;
        a = d; d = c; c = b; b = Rotl(t, s2[i % 4]);
    }
    // Round 3: H, words in bit-reversed order, constant 0x6ed9eba1, shifts 3 9 11 15.
    static const int order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    static const int s3[4] = {3, 9, 11, 15};
    for (int i = 0; i < 16; i++) {
        uint32_t t = a + H(b, c, d) + x[order3[i]] + 0x6ed9eba1u;
        a = d; d = c; c = b; b = Rotl(t, s3[i % 4]);
    }
    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
}
}

void Com_Md4Digest(const void *data, int length, unsigned char digest[16]) {
    uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    size_t total = length > 0 ? size_t(length) : 0;

    size_t done = 0;
    for (; done + 64 <= total; done += 64)
        Md4Block(state, bytes + done);

    // Padding: a 1 bit, zeros to 56 bytes mod 64, then the bit length as 64 bits little-endian.
    unsigned char tail[128] = {};
    size_t rest = total - done;
    if (rest)
        memcpy(tail, bytes + done, rest);
    tail[rest] = 0x80;
    size_t tailLength = rest < 56 ? 64 : 128;
    uint64_t bits = uint64_t(total) * 8;
    for (int i = 0; i < 8; i++)
        tail[tailLength - 8 + i] = (unsigned char)(bits >> (8 * i));
    Md4Block(state, tail);
    if (tailLength == 128)
        Md4Block(state, tail + 64);

    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            digest[i * 4 + j] = (unsigned char)(state[i] >> (8 * j));
}

unsigned Com_Md4BlockSum(const void *data, int length) {
    unsigned char digest[16];
    Com_Md4Digest(data, length, digest);
    unsigned sum = 0;
    for (int i = 0; i < 4; i++)
        sum ^= unsigned(digest[i * 4]) | unsigned(digest[i * 4 + 1]) << 8 | unsigned(digest[i * 4 + 2]) << 16 |
               unsigned(digest[i * 4 + 3]) << 24;
    return sum;
}
