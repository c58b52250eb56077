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

TEST(Md4, PaddingBoundariesAgreeWithOneShotAndBlockSumFoldsTheWords) {
    // 55, 56 and 64 bytes sit on the padding's edges: one or two closing blocks.
    unsigned char data[130];
    for (int i = 0; i < 130; i++)
        data[i] = (unsigned char)(i * 7 + 1);
    for (int length : {55, 56, 63, 64, 65, 119, 120, 128}) {
        unsigned char digest[16];
        Com_Md4Digest(data, length, digest);
        unsigned fold = 0;
        for (int w = 0; w < 4; w++)
            fold ^= unsigned(digest[w * 4]) | unsigned(digest[w * 4 + 1]) << 8 | unsigned(digest[w * 4 + 2]) << 16 |
                    unsigned(digest[w * 4 + 3]) << 24;
        EXPECT_EQ(Com_Md4BlockSum(data, length), fold) << length;
    }
    // "abc": a448017a af21d852 5fc10ae8 7aa6729d read as little-endian words, XOR-ed.
    EXPECT_EQ(Com_Md4BlockSum("abc", 3), 0x7a0148a4u ^ 0x52d821afu ^ 0xe80ac15fu ^ 0x9d72a67au);
    EXPECT_EQ(Com_Md4BlockSum("abc", 0), Com_Md4BlockSum("", 0));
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
