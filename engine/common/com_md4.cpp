// engine/common/com_md4.cpp — MD4 (RFC 1320) and the block checksum folded from it. The checksum
// is stored in save files and compared against paks, so it must stay bit for bit what MD4 gives.
#include "engine/common/common.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The three rounds' steps, written so the word just computed (b) enters last: the parts that
// only need c and d are ready early, and each step waits on the one before for as few
// operations as the functions allow.
template <int S> inline void Step1(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x) {
    a = Rotl((a + x) + (d ^ (b & (c ^ d))), S);   // F: b selects c or d
}
// G, the majority of b, c and d, is c & d where they agree plus b where they differ; the two
// parts share no bit, so they may be added, and the part without b is added in early.
template <int S> inline void Step2(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x) {
    a = Rotl((a + x + 0x5a827999u + (c & d)) + (b & (c ^ d)), S);
}
template <int S> inline void Step3(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x) {
    a = Rotl((a + x + 0x6ed9eba1u) + (b ^ (c ^ d)), S);   // H: parity
}

// One 64-byte block, the 48 steps written out: shifts and word orders are constants, so no
// table is read and nothing is indexed at run time.
void Md4Block(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    if constexpr (std::endian::native == std::endian::little) {
        memcpy(x, block, 64);   // the message's words are little-endian, as the machine's
    } else {
        for (int i = 0; i < 16; i++)
            x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
                   uint32_t(block[i * 4 + 3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Round 1: F, message words in order, shifts 3 7 11 19.
    Step1<3>(a, b, c, d, x[0]);   Step1<7>(d, a, b, c, x[1]);   Step1<11>(c, d, a, b, x[2]);  Step1<19>(b, c, d, a, x[3]);
    Step1<3>(a, b, c, d, x[4]);   Step1<7>(d, a, b, c, x[5]);   Step1<11>(c, d, a, b, x[6]);  Step1<19>(b, c, d, a, x[7]);
    Step1<3>(a, b, c, d, x[8]);   Step1<7>(d, a, b, c, x[9]);   Step1<11>(c, d, a, b, x[10]); Step1<19>(b, c, d, a, x[11]);
    Step1<3>(a, b, c, d, x[12]);  Step1<7>(d, a, b, c, x[13]);  Step1<11>(c, d, a, b, x[14]); Step1<19>(b, c, d, a, x[15]);
    // Round 2: G, words by columns, shifts 3 5 9 13.
    Step2<3>(a, b, c, d, x[0]);   Step2<5>(d, a, b, c, x[4]);   Step2<9>(c, d, a, b, x[8]);   Step2<13>(b, c, d, a, x[12]);
    Step2<3>(a, b, c, d, x[1]);   Step2<5>(d, a, b, c, x[5]);   Step2<9>(c, d, a, b, x[9]);   Step2<13>(b, c, d, a, x[13]);
    Step2<3>(a, b, c, d, x[2]);   Step2<5>(d, a, b, c, x[6]);   Step2<9>(c, d, a, b, x[10]);  Step2<13>(b, c, d, a, x[14]);
    Step2<3>(a, b, c, d, x[3]);   Step2<5>(d, a, b, c, x[7]);   Step2<9>(c, d, a, b, x[11]);  Step2<13>(b, c, d, a, x[15]);
    // Round 3: H, words in bit-reversed order, shifts 3 9 11 15.
    Step3<3>(a, b, c, d, x[0]);   Step3<9>(d, a, b, c, x[8]);   Step3<11>(c, d, a, b, x[4]);  Step3<15>(b, c, d, a, x[12]);
    Step3<3>(a, b, c, d, x[2]);   Step3<9>(d, a, b, c, x[10]);  Step3<11>(c, d, a, b, x[6]);  Step3<15>(b, c, d, a, x[14]);
    Step3<3>(a, b, c, d, x[1]);   Step3<9>(d, a, b, c, x[9]);   Step3<11>(c, d, a, b, x[5]);  Step3<15>(b, c, d, a, x[13]);
    Step3<3>(a, b, c, d, x[3]);   Step3<9>(d, a, b, c, x[11]);  Step3<11>(c, d, a, b, x[7]);  Step3<15>(b, c, d, a, x[15]);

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
