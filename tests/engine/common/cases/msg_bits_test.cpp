// tests/engine/common/msg_bits_test.cpp — the message bit writer and reader: values of every width
// at their edges through the Huffman code and raw, the end of a message, overflow, bad widths.
#include "engine/common/common.h"
#include "engine/common/msg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Pushes numbers through the message bit writer and reads them back, once through the Huffman code
// and once raw, and then probes the limits: reading past the end, filling the buffer, cutting
// strings and refusing bad widths. A value travels with its width, where a negative width means a
// signed field of that many bits. One function lists the edge values and another works out
// independently what the reader must return, so the round trip is not judged by the code under
// test. The reader must ask for the same widths in the same order as the writer, since a message
// holds no field boundaries.
struct Value {
    int value, bits;
};

// The edges of every width, signed and unsigned.
std::vector<Value> EdgeValues() {
    std::vector<Value> values;
    for (int width = 1; width <= 32; width++) {
        // Shifting a 32-bit one by 32 is undefined, so the full width gets its mask written out.
        // For width 3 the list gains 0, 7, 3 and 1 unsigned, then -4, -1 and 3 signed.
        unsigned top = width == 32 ? 0xffffffffu : (1u << width) - 1;
        values.push_back({0, width});
        values.push_back({int(top), width});
        values.push_back({int(top >> 1), width});
        values.push_back({1, width});
        if (width > 1) {
            // For width 32 the lowest value cannot be made by negating 1 << 31, which does not fit
            // an int.
            int low = width == 32 ? int(0x80000000u) : -(1 << (width - 1));
            values.push_back({low, -width});
            values.push_back({-1, -width});
            values.push_back({int(top >> 1), -width});
        }
    }
    return values;
}

// What reading back a value of this width gives.
int Expected(const Value &v) {
    int width = v.bits < 0 ? -v.bits : v.bits;
    if (width == 32)
        return v.value;
    // Keeps the low bits, then copies the sign bit upwards for signed widths: -4 in -3 bits is 100
    // in binary, its top bit is set, and the OR restores -4. An unsigned 7 in 3 bits stays 7.
    unsigned u = unsigned(v.value) & ((1u << width) - 1);
    if (v.bits < 0 && (u & (1u << (width - 1))))
        u |= ~((1u << width) - 1);
    return int(u);
}

// The parameter is true for raw messages and false for Huffman-coded ones.
class MsgBitWidths : public ::testing::TestWithParam<bool> {};

TEST_P(MsgBitWidths, EveryWidthRoundTripsAtItsEdges) {
    std::vector<byte> buffer(MAX_MSGLEN);
    msg_t msg;
    if (GetParam())
        MSG_InitOOB(&msg, buffer.data(), int(buffer.size()));
    else
        MSG_Init(&msg, buffer.data(), int(buffer.size()));
    std::vector<Value> values = EdgeValues();
    // All values share one message, so fields start at odd bit positions and one wrong width would
    // shift everything behind it. That is why the read loop stops at the first mismatch.
    for (const Value &v : values)
        MSG_WriteBits(&msg, v.value, v.bits);
    ASSERT_FALSE(msg.overflowed);
    MSG_BeginReading(&msg);
    for (const Value &v : values)
        ASSERT_EQ(MSG_GetBits(&msg, v.bits), Expected(v)) << v.value << " in " << v.bits << " bits";
    EXPECT_FALSE(MSG_ReadPastEnd(&msg));
}

TEST_P(MsgBitWidths, ReadingPastTheEndGivesZerosAndSaysSo) {
    byte buffer[64];
    msg_t msg;
    if (GetParam())
        MSG_InitOOB(&msg, buffer, sizeof buffer);
    else
        MSG_Init(&msg, buffer, sizeof buffer);
    MSG_WriteByte(&msg, 200);
    MSG_BeginReading(&msg);
    EXPECT_EQ(MSG_ReadByte(&msg), 200);
    EXPECT_FALSE(MSG_ReadPastEnd(&msg));
    // Past the end the long reader answers -1, while plain bit reads give 0 and strings come back
    // empty.
    EXPECT_EQ(MSG_ReadLong(&msg), -1);
    EXPECT_TRUE(MSG_ReadPastEnd(&msg));
    EXPECT_EQ(MSG_GetBits(&msg, 7), 0);
    EXPECT_STREQ(MSG_ReadString(&msg), "");
}

INSTANTIATE_TEST_SUITE_P(CodedAndRaw, MsgBitWidths, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Raw" : "Huffman"; });

TEST(MsgHuffman, EveryByteRoundTripsAndZerosCostLessThanAByte) {
    byte buffer[4096];
    msg_t msg;
    MSG_Init(&msg, buffer, sizeof buffer);
    for (int b = 0; b < 256; b++)
        MSG_WriteByte(&msg, b);
    // Subtracting this position leaves the cost of the hundred zeros alone, which must stay under
    // 800 bits.
    int afterAll = msg.bit;
    for (int i = 0; i < 100; i++)
        MSG_WriteByte(&msg, 0);
    EXPECT_LT(msg.bit - afterAll, 100 * 8) << "zero bytes are the commonest and get a short code";
    MSG_BeginReading(&msg);
    for (int b = 0; b < 256; b++)
        ASSERT_EQ(MSG_ReadByte(&msg), b);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(MSG_ReadByte(&msg), 0);
}

TEST(MsgHuffman, ArbitraryBytesDecodeWithoutFault) {
    std::mt19937 random(7);
    byte buffer[512];
    for (byte &b : buffer)
        b = byte(random());
    msg_t msg;
    MSG_Init(&msg, buffer, sizeof buffer);
    // Nothing was written, so the length is set by hand to make the random bytes count as a
    // message.
    msg.cursize = sizeof buffer;
    int reads = 0;
    // The cap turns a reader that stops advancing into a failed test instead of a hang.
    while (!MSG_ReadPastEnd(&msg) && reads < 10000) {
        MSG_GetBits(&msg, 32);
        reads++;
    }
    EXPECT_TRUE(MSG_ReadPastEnd(&msg));
}

TEST(MsgBits, StringsAreTerminatedAndCut) {
    std::vector<byte> buffer(4 * MAX_STRING_CHARS);
    msg_t msg;
    MSG_Init(&msg, buffer.data(), int(buffer.size()));
    std::string longText(MAX_STRING_CHARS + 50, 'x');
    MSG_WriteString(&msg, "kvsample");
    MSG_WriteString(&msg, longText.c_str());
    MSG_WriteString(&msg, "");
    MSG_BeginReading(&msg);
    EXPECT_STREQ(MSG_ReadString(&msg), "kvsample");
    // The cut leaves room for the terminator. The empty string read next shows that nothing of the
    // long text was left behind in the message.
    EXPECT_EQ(strlen(MSG_ReadString(&msg)), size_t(MAX_STRING_CHARS - 1));
    EXPECT_STREQ(MSG_ReadString(&msg), "");
    EXPECT_FALSE(MSG_ReadPastEnd(&msg));
}

TEST(MsgBits, AFullBufferOverflowsWithoutWritingPastIt) {
    // Four guard bytes follow the eight the message may use; their fill pattern reveals a stray
    // write.
    byte buffer[8 + 4];
    memset(buffer, 0xa5, sizeof buffer);
    msg_t msg;
    MSG_InitOOB(&msg, buffer, 8);
    MSG_WriteLong(&msg, -1);
    MSG_WriteLong(&msg, -1);
    // Two longs fill all 64 bits, and exactly full is not yet an overflow; the single bit after
    // them is.
    EXPECT_FALSE(msg.overflowed);
    MSG_WriteBits(&msg, 1, 1);
    EXPECT_TRUE(msg.overflowed);
    EXPECT_EQ(msg.cursize, 8);
    for (int i = 8; i < 12; i++)
        EXPECT_EQ(buffer[i], 0xa5) << "byte " << i << " lies past the message";
}

TEST(MsgBits, AWidthOutsideOneToThirtyTwoIsADroppingError) {
    byte buffer[16];
    msg_t msg;
    MSG_Init(&msg, buffer, sizeof buffer);
    for (int bits : {0, 33, -33, 1000}) {
        try {
            MSG_WriteBits(&msg, 1, bits);
            ADD_FAILURE() << "writing " << bits << " bits was accepted";
        } catch (const comError_t &e) {
            EXPECT_EQ(e.level(), int(ERR_DROP));
        }
        // Reading has its own try block, because the exception from writing has already left the
        // first one.
        try {
            MSG_GetBits(&msg, bits);
            ADD_FAILURE() << "reading " << bits << " bits was accepted";
        } catch (const comError_t &e) {
            EXPECT_EQ(e.level(), int(ERR_DROP));
        }
    }
}

} // namespace
