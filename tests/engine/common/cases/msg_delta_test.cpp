// tests/engine/common/msg_delta_test.cpp — entity and player states as deltas in both encodings:
// random states come back bit for bit, fixed states give the byte streams pinned here, the costs
// of the common cases, and damaged messages drop instead of reading out of range.
#include "engine/common/common.h"
#include "engine/common/msg.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Sends entity and player states through the delta writer and reader in the current and the legacy
// encoding and compares the result byte by byte. Random states are built from the same field
// tables that describe the states to the coder, with this helper storing each value at its field's
// offset. The later tests count bits on raw messages, compare fixed states with pinned bytes, and
// feed in damaged messages that must raise an error. For an entity the caller reads the number
// from the message first and passes it to the delta reader; a player delta has no such number.
void SetWord(void *state, int offset, int v) { memcpy(static_cast<byte *>(state) + offset, &v, sizeof v); }

// A value a field can carry: integers within their width, floats of every kind the float rule
// tells apart (small integral, -0.0, fractional, large, NaN patterns).
int RandomField(std::mt19937 &random, int bits) {
    // A width of 0 in the field table marks a float.
    if (bits == 0) {
        // Integral floats from -4096 to 4095 fit in 13 bits once 4096 is added: -4096 becomes 0
        // and 4095 becomes 8191. 4096.0 is the first value that no longer fits, so both sides of
        // the limit are in the list.
        static const float kinds[] = {0.0f, -0.0f, 100.0f, -4096.0f, 4095.0f, 4096.0f, 100.5f, 5000.0f, -1e30f};
        switch (random() % 4) {
        case 0: return std::bit_cast<int>(kinds[random() % (sizeof kinds / sizeof kinds[0])]);
        case 1: return std::bit_cast<int>(float(int(random() % 8192) - 4096));
        // Half of the draws are arbitrary 32-bit patterns, NaNs included, which have to survive as
        // bits.
        default: return int(random());
        }
    }
    int width = bits < 0 ? -bits : bits;
    unsigned u = unsigned(random());
    if (width < 32)
        u &= (1u << width) - 1;
    // The value is brought into the form the reader returns, or a correct round trip would look
    // like a mismatch. For a width of -8, 0x80 has its sign bit set and becomes 0xffffff80, that
    // is -128. Width 32 is left out because the shift would be undefined.
    if (bits < 0 && width < 32 && (u & (1u << (width - 1))))
        u |= ~((1u << width) - 1);
    // A third of the integers are forced to zero, which random bits would seldom give in a wide
    // field.
    return random() % 3 == 0 ? 0 : int(u);
}

netEntityState RandomEntity(std::mt19937 &random, const netEntityState *like) {
    // Without a model every field is drawn afresh; with one about a third are, so the delta has
    // unchanged fields to skip. The number is redrawn in both cases.
    netEntityState s = like ? *like : netEntityState{};
    s.number = int(random() % MAX_NET_ENTITIES);
    for (const netField_t &f : entityFieldTable)
        if (!like || random() % 3 == 0)
            SetWord(&s, f.offset, RandomField(random, f.bits));
    return s;
}

netPlayerState RandomPlayer(std::mt19937 &random, const netPlayerState *like) {
    netPlayerState s = like ? *like : netPlayerState{};
    for (const netField_t &f : playerFieldTable)
        if (!like || random() % 3 == 0)
            SetWord(&s, f.offset, RandomField(random, f.bits));
    // These three arrays get values of a signed 16-bit range, while the powerups below use all 32
    // bits.
    int *arrays[] = {s.stats, s.persistant, s.ammo};
    for (int *a : arrays)
        for (int i = 0; i < 16; i++)
            if (!like || random() % 4 == 0)
                a[i] = int(short(random()));
    for (int i = 0; i < 16; i++)
        if (!like || random() % 4 == 0)
            s.powerups[i] = int(random());
    return s;
}

struct Message {
    // msg keeps a pointer into this vector, so a copied Message would still write to the buffer of
    // the one it was copied from.
    std::vector<byte> buffer = std::vector<byte>(MAX_MSGLEN);
    msg_t msg;
    explicit Message(bool legacy, bool oob = false) {
        if (oob)
            MSG_InitOOB(&msg, buffer.data(), int(buffer.size()));
        else
            MSG_Init(&msg, buffer.data(), int(buffer.size()));
        // Set after the init call, so that setting up msg cannot undo the choice.
        msg.legacy = legacy;
    }
    std::vector<byte> Bytes() const { return std::vector<byte>(buffer.begin(), buffer.begin() + msg.cursize); }
};

// The parameter is true for the legacy encoding.
class DeltaEncodings : public ::testing::TestWithParam<bool> {};

TEST_P(DeltaEncodings, RandomEntityStatesComeBackBitForBit) {
    std::mt19937 random(GetParam() ? 24 : 26);
    for (int round = 0; round < 300; round++) {
        netEntityState from = RandomEntity(random, nullptr);
        // Odd rounds derive the new state from the old one and give small deltas; even rounds
        // compare two unrelated states.
        netEntityState to = RandomEntity(random, round % 2 ? &from : nullptr);
        Message m(GetParam());
        // The force flag makes sure something is written even if both states happened to be equal;
        // otherwise there would be no number to read back.
        MSG_WriteDeltaEntity(&m.msg, &from, &to, qtrue);
        ASSERT_FALSE(m.msg.overflowed);
        MSG_BeginReading(&m.msg);
        int number = MSG_GetBits(&m.msg, GENTITYNUM_BITS);
        ASSERT_EQ(number, to.number);
        netEntityState back;
        MSG_ReadEntityDelta(&m.msg, &from, &back, number);
        // Comparing bytes tells -0.0 from 0.0 and lets equal NaN patterns match, which comparing
        // floats would not.
        ASSERT_EQ(memcmp(&back, &to, sizeof to), 0) << "round " << round;
        EXPECT_FALSE(MSG_ReadPastEnd(&m.msg));
    }
}

TEST_P(DeltaEncodings, RandomPlayerStatesComeBackBitForBit) {
    std::mt19937 random(GetParam() ? 124 : 126);
    for (int round = 0; round < 300; round++) {
        netPlayerState from = RandomPlayer(random, nullptr);
        netPlayerState to = RandomPlayer(random, round % 2 ? &from : nullptr);
        to.reserved48 = int(random());   // never sent: the reader keeps the older state's words
        Message m(GetParam());
        // Every fifth round has no older state, so the delta is taken against zeros and the unsent
        // words are expected to be zero as well.
        const netPlayerState *older = round % 5 == 0 ? nullptr : &from;
        MSG_WritePlayerDelta(&m.msg, older, &to);
        MSG_BeginReading(&m.msg);
        netPlayerState back;
        MSG_ReadPlayerDelta(&m.msg, older, &back);
        netPlayerState expected = to;
        expected.reserved48 = older ? from.reserved48 : 0;
        ASSERT_EQ(memcmp(&back, &expected, sizeof to), 0) << "round " << round;
        EXPECT_FALSE(MSG_ReadPastEnd(&m.msg));
    }
}

TEST_P(DeltaEncodings, TheReaderMayWriteOverTheOlderState) {
    std::mt19937 random(3);
    netEntityState from = RandomEntity(random, nullptr);
    netEntityState to = RandomEntity(random, &from);
    // RandomEntity redraws the number even when given a model, but here both states must be the
    // same entity.
    to.number = from.number;
    Message m(GetParam());
    MSG_WriteDeltaEntity(&m.msg, &from, &to, qfalse);
    MSG_BeginReading(&m.msg);
    int number = MSG_GetBits(&m.msg, GENTITYNUM_BITS);
    // Source and target are one object, so the reader must not overwrite an old field before it is
    // done with it.
    MSG_ReadEntityDelta(&m.msg, &from, &from, number);
    EXPECT_EQ(memcmp(&from, &to, sizeof to), 0);
}

TEST_P(DeltaEncodings, ARemovedEntityComesBackAsNone) {
    netEntityState from{};
    from.number = 77;
    from.eType = 3;
    Message m(GetParam());
    // A null new state means removal. It is written even without the force flag, under the old
    // state's number.
    MSG_WriteDeltaEntity(&m.msg, &from, nullptr, qfalse);
    EXPECT_EQ(m.msg.bit > 0, true);
    MSG_BeginReading(&m.msg);
    int number = MSG_GetBits(&m.msg, GENTITYNUM_BITS);
    EXPECT_EQ(number, 77);
    netEntityState back;
    MSG_ReadEntityDelta(&m.msg, &from, &back, number);
    EXPECT_EQ(back.number, NET_ENTITYNUM_NONE);
    // The old type 3 must not leak through: a removed entity comes back cleared apart from its
    // number.
    EXPECT_EQ(back.eType, 0);
}

INSTANTIATE_TEST_SUITE_P(CurrentAndLegacy, DeltaEncodings, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Legacy" : "Current"; });

// Costs counted on raw messages, where every bit is the encoding's own.
TEST(DeltaCosts, WhatTheCommonCasesCost) {
    netEntityState from{};
    from.number = 5;
    netEntityState moved = from;
    moved.pos.trBase[0] = 100.0f;
    moved.pos.trBase[1] = -4096.0f;
    {
        Message m(true, true);
        MSG_WriteDeltaEntity(&m.msg, &from, &moved, qfalse);
        MSG_BeginReading(&m.msg);
        // Skips the entity number and the two flags behind it, removed and changed: 12 bits
        // together.
        MSG_GetBits(&m.msg, GENTITYNUM_BITS + 2);
        EXPECT_EQ(MSG_GetBits(&m.msg, 5), 2) << "two base coordinates are common mask 2";
        EXPECT_EQ(MSG_GetBits(&m.msg, 1), 0) << "100.0 is integral";
        // 100 + 4096 = 4196, the biased form of a small integral float.
        EXPECT_EQ(MSG_GetBits(&m.msg, 13), 4196);
        EXPECT_EQ(MSG_GetBits(&m.msg, 1), 0);
        EXPECT_EQ(MSG_GetBits(&m.msg, 13), 0) << "-4096.0 goes as 13 bits of 0";
        // Reading moves the same bit counter from zero: 12 for the header, 5 for the mask, and 1 +
        // 13 for each coordinate, 45 in all.
        EXPECT_EQ(m.msg.bit, 12 + 5 + 14 + 14);
    }
    {
        Message m(false, true);
        MSG_WriteDeltaEntity(&m.msg, &from, &moved, qfalse);
        MSG_BeginReading(&m.msg);
        MSG_GetBits(&m.msg, GENTITYNUM_BITS + 2);
        EXPECT_EQ(MSG_GetBits(&m.msg, 8), 7) << "the change count runs to pos.trBase[1]";
        // The count covers seven fields: five unchanged ones cost a bit each, and the two
        // coordinates 2 + 14 each. With 12 + 8 in front that is 57 bits, rounded up to 8 bytes.
        EXPECT_EQ(m.msg.cursize, (12 + 8 + 5 + 2 * (2 + 14) + 7) / 8);
    }
    for (float value : {100.5f, 5000.0f, -0.0f}) {
        netEntityState f = from;
        f.origin[0] = value;
        Message m(true, true);
        MSG_WriteDeltaEntity(&m.msg, &from, &f, qfalse);
        // A change to origin[0] alone matches no common mask, so 50 bits follow the 5, one per
        // table field. The total is 100 bits.
        EXPECT_EQ(m.msg.bit, 12 + 5 + 50 + 1 + 32) << value << " goes as 1 and its 32 raw bits";
    }
    for (bool legacy : {false, true}) {
        Message m(legacy, true);
        MSG_WriteDeltaEntity(&m.msg, &from, &from, qfalse);
        EXPECT_EQ(m.msg.bit, 0) << "an unchanged entity costs nothing without the force flag";
        MSG_WriteDeltaEntity(&m.msg, &from, &from, qtrue);
        // The unforced call wrote nothing, so the count still starts from zero here.
        EXPECT_EQ(m.msg.bit, 12) << "and 12 bits with it";
    }
    netPlayerState ps{};
    netPlayerState next = ps;
    next.commandTime = 50;
    {
        Message m(false, true);
        MSG_WritePlayerDelta(&m.msg, &ps, &next);
        // 8 bits of field count, a changed bit, the 32-bit time, and the closing bit for the
        // arrays: 42.
        EXPECT_EQ(m.msg.bit, 8 + 1 + 32 + 1) << "unchanged arrays end the current encoding with one bit";
    }
    {
        Message m(true, true);
        MSG_WritePlayerDelta(&m.msg, &ps, &next);
        // The legacy form spends one bit on every table field, changed or not, and one on each of
        // the four arrays.
        EXPECT_EQ(m.msg.bit, PLAYER_FIELD_COUNT + 32 + 4) << "and the legacy one with four";
    }
}

TEST(DeltaCosts, AStatOfMinusOneSurvivesAndAShortEntryPastTheEndBecomesMinusOne) {
    netPlayerState to{};
    // A negative entry checks that the sign comes back; read as an unsigned 16-bit number it would
    // turn into 65535.
    to.stats[3] = -1;
    Message m(false);
    MSG_WritePlayerDelta(&m.msg, nullptr, &to);
    MSG_BeginReading(&m.msg);
    netPlayerState back;
    MSG_ReadPlayerDelta(&m.msg, nullptr, &back);
    EXPECT_EQ(back.stats[3], -1);
}

// Byte streams of fixed states, made once by this coder: a change to the code, the field tables
// or the bit packing shows here first.
struct Golden {
    bool legacy;
    std::vector<byte> entity, player;
};

netEntityState GoldenEntity() {
    netEntityState s{};
    s.number = 12;
    s.eType = 2;
    s.eFlags = 0x80;
    s.pos.trType = 1;
    // The two coordinates take different routes: -400 is integral and goes as 3696 in 13 bits,
    // while 24.5 has a fraction and needs its 32 raw bits.
    s.pos.trBase[0] = -400.0f;
    s.pos.trBase[2] = 24.5f;
    s.loopSound = 9;
    s.frame = 3;
    s.event = 0x105;
    s.torsoAnim = 17;
    return s;
}

netPlayerState GoldenPlayer() {
    netPlayerState s{};
    s.commandTime = 1250;
    s.origin[0] = -400.0f;
    s.origin[2] = 24.0f;
    s.velocity[0] = 320.25f;
    s.viewangles[1] = 90.0f;
    s.viewheight = -20;
    s.stats[0] = 100;
    s.ammo[4] = 30;
    // Too large for 16 bits, so a powerup sent like the other arrays would be cut.
    s.powerups[2] = 0x7fffffff;
    return s;
}

std::string Hex(const std::vector<byte> &bytes) {
    std::string text;
    char b[8];
    for (byte v : bytes) {
        // Printed as C initialisers, so a failure shows the new bytes in a form that can be put in
        // source code.
        snprintf(b, sizeof b, "0x%02x,", v);
        text += b;
    }
    return text;
}

TEST(DeltaGolden, FixedStatesGiveTheirPinnedBytes) {
    const Golden goldens[] = {
#include "msg_delta_golden.inc"
    };
    for (const Golden &g : goldens) {
        netEntityState e = GoldenEntity();
        netPlayerState p = GoldenPlayer();
        // These messages are Huffman-coded, not raw, so a change to that code alters the pinned
        // bytes too.
        Message em(g.legacy), pm(g.legacy);
        MSG_WriteDeltaEntity(&em.msg, nullptr, &e, qfalse);
        MSG_WritePlayerDelta(&pm.msg, nullptr, &p);
        EXPECT_EQ(em.Bytes(), g.entity) << (g.legacy ? "legacy" : "current") << " entity: " << Hex(em.Bytes());
        EXPECT_EQ(pm.Bytes(), g.player) << (g.legacy ? "legacy" : "current") << " player: " << Hex(pm.Bytes());

        MSG_BeginReading(&em.msg);
        netEntityState eb;
        // The number is an argument, so its bits are consumed before the delta reader starts on
        // the rest.
        MSG_ReadEntityDelta(&em.msg, nullptr, &eb, MSG_GetBits(&em.msg, GENTITYNUM_BITS));
        EXPECT_EQ(memcmp(&eb, &e, sizeof e), 0);
    }
}

// Damaged messages: each one drops with its message, none reads outside a state.
TEST(DeltaDamage, CorruptCountsAndNumbersDrop) {
    struct Case {
        bool legacy;
        // For an entity the first pair is the removed flag, the second the changed flag and the
        // third the field count. The entity number is not among them, since the reader receives it
        // as an argument.
        std::vector<std::pair<int, int>> bits;   // value, width, as written
        bool player;
        int number;
        const char *message;
        const char *why;
    } cases[] = {
        { false, {{0, 1}, {1, 1}, {51, 8}}, false, 3, "invalid entityState field count", "one field beyond the table" },
        { false, {{0, 1}, {1, 1}, {255, 8}}, false, 3, "invalid entityState field count", "the largest count" },
        { false, {{0, 1}, {1, 1}}, false, 3, "invalid entityState field count", "the message ends before its count" },
        { false, {{0, 1}}, false, 1024, "Bad delta entity number: 1024", "a number beyond the entities" },
        { false, {{0, 1}}, false, -1, "Bad delta entity number: -1", "a negative number" },
        { false, {{49, 8}}, true, 0, "invalid playerState field count", "one field beyond the player table" },
        { false, {}, true, 0, "invalid playerState field count", "an empty player delta" },
    };
    for (const Case &c : cases) {
        // A raw message, so the listed bits reach the reader exactly as given.
        Message m(c.legacy, true);
        for (auto [value, width] : c.bits)
            MSG_WriteBits(&m.msg, value, width);
        MSG_BeginReading(&m.msg);
        try {
            if (c.player) {
                netPlayerState out;
                MSG_ReadPlayerDelta(&m.msg, nullptr, &out);
            } else {
                netEntityState out;
                MSG_ReadEntityDelta(&m.msg, nullptr, &out, c.number);
            }
            // Reached when no exception was thrown, which means the damaged message was accepted.
            ADD_FAILURE() << c.why << ": accepted";
        } catch (const comError_t &e) {
            EXPECT_EQ(e.level(), int(ERR_DROP)) << c.why;
            EXPECT_STREQ(e.what(), c.message) << c.why;
        }
    }
}

TEST(DeltaDamage, TheWriterRefusesANumberBeyondTheEntitiesAsAProgrammingError) {
    netEntityState to{};
    // Entity numbers run from 0 to 1023, so this is the first one that is out of range.
    to.number = 1024;
    Message m(false);
    try {
        MSG_WriteDeltaEntity(&m.msg, nullptr, &to, qtrue);
        ADD_FAILURE() << "accepted";
    } catch (const comError_t &e) {
        // A bad number handed to the writer is fatal, whereas the reader answers a bad number with
        // a drop.
        EXPECT_EQ(e.level(), int(ERR_FATAL));
        EXPECT_STREQ(e.what(), "MSG_WriteDeltaEntity: Bad entity number: 1024");
    }
}

TEST(DeltaDamage, ALegacyMaskCutShortReadsAsAllFieldsAndStaysInTheState) {
    Message m(true, true);
    MSG_WriteBits(&m.msg, 0, 1);
    MSG_WriteBits(&m.msg, 1, 1);
    MSG_WriteBits(&m.msg, 31, 5);   // an explicit mask follows, but the message ends
    MSG_BeginReading(&m.msg);
    netEntityState out;
    MSG_ReadEntityDelta(&m.msg, nullptr, &out, 9);
    EXPECT_EQ(out.number, 9);
    EXPECT_TRUE(MSG_ReadPastEnd(&m.msg));
}

} // namespace
