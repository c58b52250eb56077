// The compiled-script reader over good and damaged files, all written by the script writer.
#include "script/block_stream.h"
#include "tools/script/script_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Turns script text into the bytes the reader tests open. The helper returns a value, so it can
// use EXPECT but not ASSERT: a compile failure is recorded with the writer's message and whatever
// is in out is still returned.
std::vector<uint8_t> Compile(const std::string &text) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(ScriptText_Compile(text, &out, &error)) << error;
    return out;
}

// Passes the bytes to Open under a fixed name that the error checks search for. An empty vector
// may give a null data() pointer with size 0, so the "truncate 0" case covers that input too.
bool Opens(const std::vector<uint8_t> &bytes, BlockStream &stream, const char *name = "scripts/test") {
    return stream.Open(reinterpret_cast<const char *>(bytes.data()), int64_t(bytes.size()), name);
}

// The version is compared by exact bits: 1.57 as a float is 3fc8f5c3, so the neighbours ending in
// c2 and c4 are refused, with no tolerance.
TEST(BlockStream, HeaderChecks) {
    struct Case {
        const char *text;
        bool opens;
        const char *why;
    } cases[] = {
        {"", true, "exactly the 8 header bytes open and yield no block"},
        {"signature 5a515401", false, "\"ZQT\" followed by anything but 0"},
        {"signature 5a515100", false, "a wrong letter"},
        {"versionbits 3fc8f5c4", false, "1.57 one unit in the last place up"},
        {"versionbits 3fc8f5c2", false, "one unit down"},
        {"version 1.57", true, "the version written as a number"},
        {"truncate 7", false, "shorter than the header"},
        {"truncate 0", false, "empty"},
    };
    for (const Case &c : cases) {
        BlockStream stream;
        const std::vector<uint8_t> bytes = Compile(c.text);
        EXPECT_EQ(Opens(bytes, stream), c.opens) << c.why;
        if (c.opens) {
            EXPECT_FALSE(stream.HasData()) << c.why;
        } else {
            EXPECT_NE(std::string(stream.Error()).find("scripts/test"), std::string::npos) << "the message names the file";
            EXPECT_FALSE(stream.HasData());
        }
    }
}

// Open checks the whole layout before any block is read. In the first case block 0 is sound and
// only the second block overstates its count, yet ReadBlock must not hand out even the first.
TEST(BlockStream, DamagedLayoutIsRefusedWhole) {
    // The cuts follow from the sizes: 8 header bytes, 9 for a block head, 8 for a member head,
    // then the data. PRINT str "abc" therefore ends at 8 + 9 + 8 + 4 = 29. Cutting at 27 leaves 2
    // of the 4 data bytes, 20 leaves 3 bytes of the member head, and 33 leaves 4 bytes of the
    // second block's head, which the message numbers 1 because blocks count from 0.
    struct Case {
        const char *text;
        const char *complaint;
        const char *why;
    } cases[] = {
        {"PRINT str \"a\"\nPRINT str \"b\" count=3", "states 3 members", "a count beyond the file"},
        {"PRINT str \"a\" count=-1", "negative member count", "a negative count"},
        {"PRINT str \"a\" size=100", "states 100 bytes", "a member size beyond the file"},
        {"PRINT str \"a\" size=-4", "states -4 bytes", "a negative member size"},
        {"PRINT str \"abc\"\ntruncate 27", "states 4 bytes", "the file cut inside a member's data"},
        {"PRINT str \"abc\"\ntruncate 20", "states 1 members", "cut inside a member's head"},
        {"PRINT str \"abc\"\nWAIT float 1\ntruncate 33", "head of block 1", "cut inside a block head"},
        {"PRINT count=2147483647", "states 2147483647 members", "a huge count over nothing"},
    };
    for (const Case &c : cases) {
        BlockStream stream;
        const std::vector<uint8_t> bytes = Compile(c.text);
        EXPECT_FALSE(Opens(bytes, stream)) << c.why;
        EXPECT_NE(std::string(stream.Error()).find(c.complaint), std::string::npos) << c.why << ": " << stream.Error();
        EXPECT_NE(std::string(stream.Error()).find("scripts/test"), std::string::npos) << c.why;
        Block block;
        EXPECT_FALSE(stream.ReadBlock(&block)) << "a refused stream yields nothing";
    }
}

TEST(BlockStream, ReadsBlocksAndMembers) {
    BlockStream stream;
    const std::vector<uint8_t> bytes = Compile(R"(
        IF float 1 eq int 2 flags=1
        END
        SET str "key" name "value" text "t"
        6
        MOVE vec 1 2 3 float 14
    )");
    ASSERT_TRUE(Opens(bytes, stream));
    Block b;
    ASSERT_TRUE(stream.ReadBlock(&b));
    EXPECT_EQ(b.id, SB_IF);
    EXPECT_EQ(b.flags, 1);
    // Must be an ASSERT: GetMember returns null past the last member, and the lines below
    // dereference its result.
    ASSERT_EQ(b.MemberCount(), 3);
    EXPECT_EQ(b.GetMember(0)->kind, SB_FLOAT);
    EXPECT_EQ(b.GetMember(0)->Float(), 1.0f);
    EXPECT_EQ(b.GetMember(1)->kind, SB_EQUAL);
    EXPECT_EQ(b.GetMember(2)->Int(), 2);
    EXPECT_EQ(b.GetMember(3), nullptr) << "none for the index equal to the count";
    EXPECT_EQ(b.GetMemberData(3), nullptr);

    Block end;
    ASSERT_TRUE(stream.ReadBlock(&end));
    EXPECT_EQ(end.id, SB_BLOCK_END);
    EXPECT_EQ(end.MemberCount(), 0) << "a block of no members is valid";

    Block set;
    ASSERT_TRUE(stream.ReadBlock(&set));
    ASSERT_EQ(set.MemberCount(), 3);
    EXPECT_STREQ(set.MemberText(0), "key");
    EXPECT_EQ(set.GetMember(0)->size, 4) << "a text's size counts its NUL";
    EXPECT_EQ(set.MemberKind(1), SB_NAME);
    EXPECT_EQ(set.MemberKind(2), SB_TEXT);

    // A bare number in the script text is written as the block id itself.
    Block raw;
    ASSERT_TRUE(stream.ReadBlock(&raw));
    EXPECT_EQ(raw.id, 6);
    EXPECT_EQ(raw.MemberCount(), 0);

    Block move;
    ASSERT_TRUE(stream.ReadBlock(&move));
    // vec takes four members, its marker and then three floats, so the trailing float 14 makes
    // five.
    ASSERT_EQ(move.MemberCount(), 5);
    EXPECT_EQ(move.MemberKind(0), SB_VECTOR);
    EXPECT_EQ(move.MemberFloat(0), 14.0f) << "the vector marker holds 14.0";
    EXPECT_FALSE(stream.HasData());
    Block none;
    EXPECT_FALSE(stream.ReadBlock(&none)) << "end of data";
}

TEST(BlockStream, ShortMembersReadSafely) {
    // A member of size 0, and a text without its NUL, read as empty data and a cut text; reading
    // either as a number never leaves the member.
    BlockStream stream;
    // In raw, the first number is the member's kind and the rest its bytes in hex, with "-" for
    // none. The single byte 01 still reads as the integer 1, so the absent high bytes count as
    // zero.
    const std::vector<uint8_t> bytes = Compile("PRINT raw 6 - raw 4 6162 raw 5 01");
    ASSERT_TRUE(Opens(bytes, stream));
    Block b;
    ASSERT_TRUE(stream.ReadBlock(&b));
    ASSERT_EQ(b.MemberCount(), 3);
    EXPECT_EQ(b.GetMember(0)->size, 0);
    EXPECT_EQ(b.MemberFloat(0), 0.0f);
    EXPECT_STREQ(b.MemberText(1), "ab");
    EXPECT_EQ(b.GetMember(2)->Int(), 1);
}

TEST(BlockStream, NamesLongerThanTheBufferAreCut) {
    const std::string longName(400, 'n');
    BlockStream stream;
    // The bad signature forces a failure, so the 400-character name reaches the error message as
    // well as Name(), and both must stay bounded.
    std::vector<uint8_t> bytes = Compile("signature 00000000");
    EXPECT_FALSE(stream.Open(reinterpret_cast<const char *>(bytes.data()), int64_t(bytes.size()), longName.c_str()));
    EXPECT_LT(strlen(stream.Error()), 256u);
    EXPECT_LE(strlen(stream.Name()), 127u);
}

TEST(ScriptWriterText, RejectsWhatItCannotWrite) {
    const char *bad[] = {"NOSUCH", "PRINT str", "PRINT \"a\"", "PRINT int x", "PRINT float", "PRINT str \"open",
                         "signature 5", "truncate -1", "PRINT raw 6 zz"};
    for (const char *text : bad) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(ScriptText_Compile(text, &out, &error)) << text;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << text;
    }
}

TEST(ScriptWriterText, WritesTheLayoutByteForByte) {
    const std::vector<uint8_t> bytes = Compile("WAIT float 1 flags=2");
    // In order: signature, version, block id, member count, one flags byte, then the member's
    // kind, size and value, 29 bytes in all. Multi-byte numbers are stored low byte first and
    // nothing pads the odd flags byte.
    const std::vector<uint8_t> expected = {'Z', 'Q', 'T', 0,    0xC3, 0xF5, 0xC8, 0x3F, 23, 0, 0, 0, 1, 0, 0, 0, 2,
                                           6,   0,   0,   0,    4,    0,    0,    0,    0,  0, 0x80, 0x3F};
    EXPECT_EQ(bytes, expected);
}

} // namespace
