// tests/engine/common/cases/md4_digest_test.cpp — MD4 against digests known from outside the
// code: the test suite of RFC 1320, and long messages around the padding boundaries whose
// digests were worked out by an independent implementation and written down here. The map and
// pak checksums are stored in saves, so a fast digest must stay this digest exactly.
#include "engine/common/common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Hex(const unsigned char digest[16]) {
    char text[33];
    for (int i = 0; i < 16; i++)
        snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return text;
}

std::string DigestOf(const void *data, int length) {
    unsigned char digest[16];
    Com_Md4Digest(data, length, digest);
    return Hex(digest);
}

// The test message of the long cases: byte i is ((131 i + 7) / 2) mod 256.
std::vector<unsigned char> Pattern(size_t length) {
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; i++)
        bytes[i] = (unsigned char)(((uint64_t(i) * 131 + 7) >> 1) & 0xff);
    return bytes;
}

TEST(Md4Digest, TheStandardsTestSuite) {
    struct Case { const char *message, *digest; } cases[] = {
        {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "d9130a8164549fe818874806e1c7014b"},
        {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043f8582f241db351ce627e153e7f0e4"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "e33b4ddc9c38f2199c3e7b164fcc0536"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DigestOf(c.message, int(strlen(c.message))), c.digest) << '"' << c.message << '"';
}

TEST(Md4Digest, LongMessagesAroundThePaddingBoundaries) {
    struct Case { int length; const char *digest; unsigned blockSum; const char *why; } cases[] = {
        {1, "7a71b83fcd0caf6fd77de7573b0d24ab", 0xacd40d5bu, "one byte"},
        {55, "cbaefbd3464f7f638d59c21189f79e47", 0xe6d84f89u, "the longest message whose length fits in its last block"},
        {56, "69719206c64639168a73c8445aaf2764", 0x3044eb7fu, "one byte more: the length needs a block of its own"},
        {57, "b48b1d3bf6b01552b261bc9e446b5045", 0xb2e431b4u, "past that boundary"},
        {63, "7a85d75e955e2651d19ba887b68b9022", 0xaac9cb88u, "one short of a block"},
        {64, "7daf06c8861a3e8c65fdc2c11c5b4ba6", 0x23b11382u, "exactly one block, the padding in a second"},
        {65, "926d575cc61993bf86038ce348e23baa", 0xaa73959au, "one byte into the second block"},
        {119, "1be8a6c28791982481211de5b81a888d", 0x8eab42a5u, "the longest two-block message"},
        {120, "354591321ac217c13ce3e522c01e6f75", 0xa40c7ad3u, "the length spills into a third block"},
        {127, "8aa188363c1e1c4d2de023e8ddde8070", 0xe3378146u, "one short of two blocks"},
        {128, "7665e1d1e4fd08667f6495b01e74a7ab", 0xacdb88f3u, "two whole blocks"},
        {129, "253c263b7f8ce79307ee9be7dd22c345", 0x0a997c80u, "one byte past two blocks"},
        {1000, "67b91cba3b32c1e0aa2a739b43c1da1f", 0xde7460b5u, "many blocks"},
        {65553, "e27bbce3d2b7eab7e438b58efe8b0199", 0x43e27f2au, "an odd length over many blocks"},
        {1048576, "e6f5a605ca20e172e07274275417c2bc", 0xecf1b098u, "a megabyte, the size of a map file"},
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> message = Pattern(size_t(c.length));
        EXPECT_EQ(DigestOf(message.data(), c.length), c.digest) << c.length << ": " << c.why;
        EXPECT_EQ(Com_Md4BlockSum(message.data(), c.length), c.blockSum) << c.length << ": " << c.why;
    }
}

TEST(Md4Digest, WhereTheMessageLiesInMemoryChangesNothing) {
    // A pak or map read into memory may start at any address; every offset of a word must give
    // the digest of the same bytes.
    const int length = 1000;
    std::vector<unsigned char> message = Pattern(length);
    std::vector<unsigned char> buffer(length + 16);
    for (int offset = 0; offset < 8; offset++) {
        memcpy(buffer.data() + offset, message.data(), length);
        EXPECT_EQ(DigestOf(buffer.data() + offset, length), "67b91cba3b32c1e0aa2a739b43c1da1f") << offset;
    }
}

} // namespace
