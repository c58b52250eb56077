// The block checksum (MD4, RFC 1320) and the memory and time services.
#include "engine_fixture.h"

#include <cstdio>
#include <cstring>

using enginetest::EngineTest;

namespace {
std::string Hex(const unsigned char digest[16]) {
    char text[33];
    for (int i = 0; i < 16; i++)
        snprintf(text + i * 2, 3, "%02x", digest[i]);
    return text;
}
}

TEST(Md4, MatchesEveryTestVectorOfTheStandard) {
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
    for (const Case &c : cases) {
        unsigned char digest[16];
        Com_Md4Digest(c.message, int(strlen(c.message)), digest);
        EXPECT_EQ(Hex(digest), c.digest) << "\"" << c.message << "\"";
    }
}

TEST(Md4, DigestsAndBlockSumsOnThePaddingEdges) {
    // Bytes i * 7 + 1 (mod 256). The digests were taken from an independent MD4 (OpenSSL's); each block sum
    // is that digest read as four little-endian words, XOR-ed. 55 bytes still leave room for the
    // bit length in the closing block, 56 do not, so a second block follows; 64 fill a block of
    // their own and the padding is a whole block.
    static unsigned char buffer[4099 + 1];
    unsigned char *data = buffer + 1;   // an odd address: the input need not be word-aligned
    for (int i = 0; i < 4099; i++)
        data[i] = (unsigned char)(i * 7 + 1);
    struct Case { int length; const char *digest; unsigned sum; const char *why; } cases[] = {
        {55, "b518598bd5c116f1c74e3ba59a0366c3", 0x1c12943du, "the longest tail with the length in one block"},
        {56, "465276ccd192195e78c2948424b60b1e", 0x08f0b4cbu, "the length no longer fits: two closing blocks"},
        {57, "c5a6558b0a7266d6d6a1f4a81600064d", 0xb8c1750fu, "one past the edge"},
        {63, "5eea0dec4586e96692b657a75e090540", 0x6db6d3d7u, "one byte short of a block"},
        {64, "5f9bfeed33fb8f223546db101ab2db18", 0xc7719443u, "a whole block, then a padding block"},
        {65, "8418070eb7c93e555fef8ee27e9dc380", 0x3974a312u, "a block and one byte"},
        {119, "87920288def6d4aae59850032a73f58c", 0xad738f96u, "the first edge again, one block later"},
        {120, "e1b8b3337bf5ec4d81916b37d8752c39", 0x7018a9c3u, "the second edge, one block later"},
        {128, "bdd75e699de82a0617c89b48b55e966d", 0x4a79a982u, "two whole blocks"},
        {1000, "166283fce699d272714de9cbd21f10f8", 0xbda8a953u, "many blocks"},
        {4099, "b7f040c8781f8ec52bfb65519c1c1dd1", 0x8db60878u, "many blocks and a tail"},
    };
    for (const Case &c : cases) {
        unsigned char digest[16];
        Com_Md4Digest(data, c.length, digest);
        EXPECT_EQ(Hex(digest), c.digest) << c.length << " bytes: " << c.why;
        EXPECT_EQ(Com_Md4BlockSum(data, c.length), c.sum) << c.length << " bytes: " << c.why;
    }
    // "abc": a448017a af21d852 5fc10ae8 7aa6729d read as little-endian words, XOR-ed.
    EXPECT_EQ(Com_Md4BlockSum("abc", 3), 0x7a0148a4u ^ 0x52d821afu ^ 0xe80ac15fu ^ 0x9d72a67au);
    EXPECT_EQ(Com_Md4BlockSum("abc", 0), 0xc6f640b7u) << "a length of 0 sums nothing: the empty message's digest";
    EXPECT_EQ(Com_Md4BlockSum("", 0), 0xc6f640b7u);
}

TEST_F(EngineTest, HunkZoneAndClock) {
    Hunk_Clear();
    unsigned char *block = static_cast<unsigned char *>(Hunk_Alloc(4096));
    for (int i = 0; i < 4096; i++)
        ASSERT_EQ(block[i], 0) << "hunk memory comes zeroed";
    EXPECT_NE(Hunk_Alloc(0), nullptr);
    EXPECT_EQ(Hunk_BytesUsed(), 4096);
    Hunk_Clear();
    EXPECT_EQ(Hunk_BytesUsed(), 0);

    Cvar_Get("com_hunkMegs", "256", CVAR_LATCH | CVAR_ARCHIVE);
    Cvar_Assign("com_hunkMegs", "1");
    try {
        Hunk_Alloc(2 * 1024 * 1024);
        ADD_FAILURE() << "an exhausted hunk is an error";
    } catch (const comError_t &error) {
        EXPECT_EQ(error.level(), ERR_DROP);
    }
    Cvar_Assign("com_hunkMegs", "256");
    EXPECT_THROW(Z_Malloc(-1), comError_t);

    int *zone = static_cast<int *>(Z_Malloc(64 * sizeof(int)));
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(zone[i], 0);
    Z_Free(zone);
    Z_Free(nullptr);
    char *copy = CopyString("copied");
    EXPECT_STREQ(copy, "copied");
    Z_Free(copy);

    int before = Sys_ElapsedMsec();
    EXPECT_GE(before, 0);
    EXPECT_GE(Sys_ElapsedMsec(), before);
}
