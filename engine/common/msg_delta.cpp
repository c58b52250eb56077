// engine/common/msg_delta.cpp — entity and player states sent as deltas against an older state,
// in the current encoding (a change count, a bit per field) and the legacy one (a mask of the
// changed fields, often one of the common masks).
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/msg.h"

#include <cstring>

// Codes the difference between an older and a newer state as bits and rebuilds the newer state
// from them. Two field tables drive the writers and readers, so table order is wire order and both
// ends must agree on it. States are handled as 32-bit words at byte offsets, floats included, and
// compared by bits. A writer and its reader must take the same branches on msg->legacy, since
// nothing in the bits says which encoding was used. Whatever is not sent keeps the older state's
// value, so both sides must start from the same older state.
#define EF(f, bits) { #f, int(offsetof(netEntityState, f)), bits }
#define PF(f, bits) { #f, int(offsetof(netPlayerState, f)), bits }

// Transmission order; the index is also the field's bit in the legacy mask. 0 bits: a float.
const netField_t entityFieldTable[ENTITY_FIELD_COUNT] = {
    EF(eType, 8),            EF(eFlags, 24),          EF(pos.trType, 8),       EF(pos.trTime, 32),
    EF(pos.trDuration, 32),  EF(pos.trBase[0], 0),    EF(pos.trBase[1], 0),    EF(pos.trBase[2], 0),
    EF(pos.trDelta[0], 0),   EF(pos.trDelta[1], 0),   EF(pos.trDelta[2], 0),   EF(apos.trType, 8),
    EF(apos.trTime, 32),     EF(apos.trDuration, 32), EF(apos.trBase[0], 0),   EF(apos.trBase[1], 0),
    EF(apos.trBase[2], 0),   EF(apos.trDelta[0], 0),  EF(apos.trDelta[1], 0),  EF(apos.trDelta[2], 0),
    EF(time, 32),            EF(time2, 32),           EF(origin[0], 0),        EF(origin[1], 0),
    EF(origin[2], 0),        EF(origin2[0], 0),       EF(origin2[1], 0),       EF(origin2[2], 0),
    EF(angles[0], 0),        EF(angles[1], 0),        EF(angles[2], 0),        EF(angles2[0], 0),
    EF(angles2[1], 0),       EF(angles2[2], 0),       EF(otherEntityNum, 10),  EF(otherEntityNum2, 10),
    EF(groundEntityNum, 10),
    EF(loopSound, 16),       EF(constantLight, 32),   // sent in this order, stored the other way
    EF(modelindex, 8),       EF(modelindex2, 8),
    EF(frame, 16),           EF(clientNum, 8),        // likewise
    EF(solid, 24),           EF(event, 10),           EF(eventParm, 8),        EF(powerups, 16),
    EF(weapon, 8),           EF(legsAnim, 8),         EF(torsoAnim, 8),
};

// The legacy encoding's most frequent sets of changed fields, sent as a 5-bit index.
const unsigned long long commonMaskTable[COMMON_MASK_COUNT] = {
    0x8060,          0xc060,          0x60,            0x8040,          0x8020,
    0x2,             0xc020,          0xc040,          0x4060,          0x20,
    0x40,            0x100000008060,  0x100008060,     0x100000000000,  0xc000,
    0xc0e0,          0x10000c060,     0x10000000c060,  0x8000,          0x100010000c060,
    0x210000000c060, 0x1000100008060, 0x100000000060,  0x9001c000e1,    0x3000000007ed,
    0x200000000c060, 0x200000000c062, 0x100000000002,  0x80e0,          0xe0,
    0x2000000008060,
};

// Wire order, which differs from the struct: torsoTimer goes before legsAnim, and introTime comes
// last at index 47, so a change to it alone makes the current encoding send all 48 flags. Negative
// widths mark pm_time, weaponTime and viewheight as signed. The four 16-word arrays are absent
// because they travel separately after these fields.
const netField_t playerFieldTable[PLAYER_FIELD_COUNT] = {
    PF(commandTime, 32),      PF(pm_type, 8),           PF(bobCycle, 8),          PF(pm_flags, 16),
    PF(pm_time, -16),         PF(origin[0], 0),         PF(origin[1], 0),         PF(origin[2], 0),
    PF(velocity[0], 0),       PF(velocity[1], 0),       PF(velocity[2], 0),       PF(weaponTime, -16),
    PF(gravity, 16),          PF(speed, 16),            PF(delta_angles[0], 16),  PF(delta_angles[1], 16),
    PF(delta_angles[2], 16),  PF(groundEntityNum, 10),  PF(legsTimer, 8),         PF(torsoTimer, 12),
    PF(legsAnim, 8),          PF(torsoAnim, 8),         PF(movementDir, 4),       PF(eFlags, 16),
    PF(eventSequence, 16),    PF(events[0], 8),         PF(events[1], 8),         PF(events[2], 8),
    PF(events[3], 8),         PF(eventParms[0], 8),     PF(eventParms[1], 8),     PF(eventParms[2], 8),
    PF(eventParms[3], 8),     PF(externalEvent, 10),    PF(externalEventParm, 8), PF(clientNum, 8),
    PF(weapon, 5),            PF(weaponstate, 4),       PF(viewangles[0], 0),     PF(viewangles[1], 0),
    PF(viewangles[2], 0),     PF(viewheight, -8),       PF(damageEvent, 8),       PF(damageYaw, 8),
    PF(damagePitch, 8),       PF(damageCount, 8),       PF(damageShieldCount, 8), PF(introTime, 32),
};

#undef EF
#undef PF

namespace {

// The bias is 4096, half the range of 13 bits. Adding it maps -4096..4095 onto 0..8191, so the
// short form needs no sign.
enum { FLOAT_INT_BITS = 13, FLOAT_INT_BIAS = 1 << (FLOAT_INT_BITS - 1) };

// Copying the bytes reads an int or a float field alike as its raw bits, without breaking the
// aliasing rules. The offset must come from one of the tables.
int Word(const void *state, int offset) {
    int v;
    memcpy(&v, static_cast<const byte *>(state) + offset, sizeof v);
    return v;
}

void SetWord(void *state, int offset, int v) { memcpy(static_cast<byte *>(state) + offset, &v, sizeof v); }

// Reinterprets the bits and converts nothing: 0x3f800000 becomes 1.0.
float AsFloat(int word) {
    float f;
    memcpy(&f, &word, sizeof f);
    return f;
}

// An integral float in -4096..4095 goes in 13 bits, anything else as its raw 32.
void WriteFloat(msg_t *msg, int word) {
    // A NaN fails the range comparisons below and so takes the raw form, as do infinities and
    // fractions.
    float f = AsFloat(word);
    // The range test comes first: a float far outside int's range must never be converted.
    if (f >= -float(FLOAT_INT_BIAS) && f < float(FLOAT_INT_BIAS) && float(int(f)) == f) {
        // Converting there and back gives the exact bits the reader will rebuild. Only when they
        // equal the original word is the short form lossless.
        int truncated = int(f);
        float back = float(truncated);
        int backWord;
        memcpy(&backWord, &back, sizeof backWord);
        if (backWord == word) {   // -0.0 is integral by value but not by its bits
            MSG_WriteBits(msg, 0, 1);
            // 100.0 goes as 100 + 4096 = 4196, which makes 14 bits with the flag instead of 33.
            MSG_WriteBits(msg, truncated + FLOAT_INT_BIAS, FLOAT_INT_BITS);
            return;
        }
    }
    MSG_WriteBits(msg, 1, 1);
    MSG_WriteBits(msg, word, 32);
}

// Undoes WriteFloat and returns the float's bits as a word ready for SetWord. A short value of
// 4196 gives 4196 - 4096 = 100.0.
int ReadFloat(msg_t *msg) {
    if (MSG_GetBits(msg, 1) == 0) {
        float f = float(MSG_GetBits(msg, FLOAT_INT_BITS) - FLOAT_INT_BIAS);
        int word;
        memcpy(&word, &f, sizeof word);
        return word;
    }
    return MSG_GetBits(msg, 32);
}

// Looks the variable up again for each delta read, so a change takes effect at once; a missing
// variable counts as 0.
int ShowNet() {
    const cvar_t *v = Cvar_Find("cl_shownet");
    return v ? v->integer : 0;
}

// The word has to be turned back into a float for a field of 0 bits, or the trace would print its
// bit pattern as an integer.
void TraceField(const netField_t &field, int word) {
    if (field.bits == 0)
        Com_PrintMessage("%s:%f ", field.name, double(AsFloat(word)));
    else
        Com_PrintMessage("%s:%i ", field.name, word);
}

// The 50-bit legacy mask of the fields whose words differ.
unsigned long long ChangedMask(const netEntityState *from, const netEntityState *to) {
    // The entity number has no row in the table, so a difference in number alone leaves the mask
    // 0. A change of only pos.trBase[0] and pos.trBase[1], rows 5 and 6, gives 0x20 | 0x40 = 0x60.
    // Going from 0.0 to -0.0 counts as a change, since the words differ.
    unsigned long long mask = 0;
    for (int i = 0; i < ENTITY_FIELD_COUNT; i++)
        if (Word(from, entityFieldTable[i].offset) != Word(to, entityFieldTable[i].offset))
            mask |= 1ull << i;
    return mask;
}

// These 10 bits open each entity record. MSG_ReadEntityDelta does not read them: its caller does
// and passes the number in.
void WriteEntityNumber(msg_t *msg, int number) { MSG_WriteBits(msg, number, GENTITYNUM_BITS); }

} // namespace

// After the number come up to two flags: 1 for a removal, 0 0 for no change, 0 1 for changed
// fields. The fields then follow in the encoding msg->legacy selects.
void MSG_WriteDeltaEntity(msg_t *msg, const netEntityState *from, const netEntityState *to, qboolean force) {
    // A null newer state means the entity is gone, and the older one supplies its number. With
    // both null nothing is written.
    if (!to) {
        if (from) {
            WriteEntityNumber(msg, from->number);
            MSG_WriteBits(msg, 1, 1);
        }
        return;
    }
    // The number must fit its 10 bits, or the reader would apply the delta to another entity.
    if (to->number < 0 || to->number >= MAX_NET_ENTITIES)
        Com_RaiseError(ERR_FATAL, "MSG_WriteDeltaEntity: Bad entity number: %i", to->number);
    static const netEntityState none{};
    if (!from)
        from = &none;

    unsigned long long mask = ChangedMask(from, to);
    // An unchanged entity costs no bits unless forced; then it takes 12, the number and two zero
    // flags. Returning here also keeps the mask nonzero for the leading-zero count below, which is
    // undefined for 0.
    if (mask == 0) {
        if (!force)
            return;
        WriteEntityNumber(msg, to->number);
        MSG_WriteBits(msg, 0, 1);
        MSG_WriteBits(msg, 0, 1);
        return;
    }
    WriteEntityNumber(msg, to->number);
    MSG_WriteBits(msg, 0, 1);
    MSG_WriteBits(msg, 1, 1);

    if (msg->legacy) {
        // The search ends at 31 when no common mask matches. That is the one 5-bit value left over
        // by the table, and it announces an explicit mask. A change of eFlags alone has mask 0x2
        // and goes as index 5.
        int common = 0;
        while (common < COMMON_MASK_COUNT && commonMaskTable[common] != mask)
            common++;
        MSG_WriteBits(msg, common, 5);
        if (common == COMMON_MASK_COUNT) {
            // The explicit mask takes 50 bits: six bytes, lowest first, then the two bits for rows
            // 48 and 49.
            for (int b = 0; b < 6; b++)
                MSG_WriteBits(msg, int((mask >> (8 * b)) & 0xff), 8);
            MSG_WriteBits(msg, int((mask >> 48) & 0x3), 2);
        }
        // The mask has already told the reader which fields come, so here a value has neither a
        // changed flag nor the zero shortcut of the current encoding.
        for (int i = 0; i < ENTITY_FIELD_COUNT; i++) {
            if (!(mask & (1ull << i)))
                continue;
            const netField_t &field = entityFieldTable[i];
            int word = Word(to, field.offset);
            if (field.bits == 0)
                WriteFloat(msg, word);
            else
                MSG_WriteBits(msg, word, field.bits);
        }
        return;
    }

    // For mask 0x60 the highest set bit is 6, so 57 zeros lead and the count is 64 - 57 = 7. Rows
    // from the count on are not mentioned at all, and the reader keeps their older values.
    int count = 64 - __builtin_clzll(mask);   // 1 + the last changed field
    MSG_WriteBits(msg, count, 8);
    for (int i = 0; i < count; i++) {
        const netField_t &field = entityFieldTable[i];
        if (!(mask & (1ull << i))) {
            MSG_WriteBits(msg, 0, 1);
            continue;
        }
        // A changed field carries two flags, changed and nonzero. A field that became zero
        // therefore costs 2 bits whatever its width.
        MSG_WriteBits(msg, 1, 1);
        int word = Word(to, field.offset);
        if (word == 0) {   // 0 and 0.0 share their bits; -0.0 does not and goes by the float rule
            MSG_WriteBits(msg, 0, 1);
            continue;
        }
        MSG_WriteBits(msg, 1, 1);
        if (field.bits == 0)
            WriteFloat(msg, word);
        else
            MSG_WriteBits(msg, word, field.bits);
    }
}

// Mirrors MSG_WriteDeltaEntity from just after the entity number. The older state is copied, the
// fields sent overwrite their words, and the result is stored in to at the end.
void MSG_ReadEntityDelta(msg_t *msg, const netEntityState *from, netEntityState *to, int number) {
    if (number < 0 || number >= MAX_NET_ENTITIES)
        Com_RaiseError(ERR_DROP, "Bad delta entity number: %i", number);
    static const netEntityState none{};
    if (!from)
        from = &none;
    int shownet = ShowNet();
    // Values of 2 and up trace both entities and players; -1 traces entities alone, as -2 does
    // players in MSG_ReadPlayerDelta.
    bool trace = shownet >= 2 || shownet == -1;
    int startBit = msg->bit;

    if (MSG_GetBits(msg, 1) == 1) {
        *to = netEntityState{};
        // A removed entity comes back as all zeros with number 1023, which is how the caller can
        // tell a removal from an update.
        to->number = NET_ENTITYNUM_NONE;
        if (trace)
            Com_PrintMessage("%3i: #%-3i remove\n", msg->readcount, number);
        return;
    }
    if (MSG_GetBits(msg, 1) == 0) {
        *to = *from;
        // The older state may carry another number, such as the 0 of the all-zero state, so the
        // number is set even when no field changed.
        to->number = number;
        return;
    }

    // The fields land in a copy first, so that from and to may be the same record.
    netEntityState out = *from;
    out.number = number;
    if (trace)
        Com_PrintMessage("%3i: #%-3i ", msg->readcount, number);

    if (msg->legacy) {
        // Indexes 0..30 pick a common mask; 31 means that 50 explicit mask bits follow.
        int common = MSG_GetBits(msg, 5);
        unsigned long long mask;
        if (common < COMMON_MASK_COUNT) {
            mask = commonMaskTable[common];
        } else {
            mask = 0;
            for (int b = 0; b < 6; b++) {
                int v = MSG_GetBits(msg, 8);
                // Bits past the end read as 0, which would look like unchanged fields. A byte read
                // past the end counts as 255 instead, marking all eight of its fields as changed.
                mask |= (unsigned long long)(MSG_ReadPastEnd(msg) ? 255 : v) << (8 * b);
            }
            int v = MSG_GetBits(msg, 2);
            mask |= (unsigned long long)(MSG_ReadPastEnd(msg) ? 3 : v) << 48;
        }
        for (int i = 0; i < ENTITY_FIELD_COUNT; i++) {
            if (!(mask & (1ull << i)))
                continue;
            const netField_t &field = entityFieldTable[i];
            int word = field.bits == 0 ? ReadFloat(msg) : MSG_GetBits(msg, field.bits);
            SetWord(&out, field.offset, word);
            if (trace)
                TraceField(field, word);
        }
    } else {
        int count = MSG_GetBits(msg, 8);
        // Eight bits can hold up to 255, but the table has 50 rows; a larger count would index
        // beyond it.
        if (count > ENTITY_FIELD_COUNT || MSG_ReadPastEnd(msg))
            Com_RaiseError(ERR_DROP, "invalid entityState field count");
        for (int i = 0; i < count; i++) {
            const netField_t &field = entityFieldTable[i];
            // A clear flag leaves the older value, which out already holds.
            if (!MSG_GetBits(msg, 1))
                continue;
            // If the second flag is clear, the field changed to zero and no value bits follow.
            int word = 0;
            if (MSG_GetBits(msg, 1))
                word = field.bits == 0 ? ReadFloat(msg) : MSG_GetBits(msg, field.bits);
            SetWord(&out, field.offset, word);
            if (trace)
                TraceField(field, word);
        }
    }
    *to = out;
    // The entity number was read before startBit was taken, so its 10 bits are added to give the
    // record's full size.
    if (trace)
        Com_PrintMessage(" (%i bits)\n", msg->bit - startBit + GENTITYNUM_BITS);
}

namespace {

// Each row describes an array of 16 words. Its width applies to the writer; the reader turns a
// width of 16 into a signed read.
struct statArray_t {
    const char *name;
    int offset;
    int bits;
};
// The order of the arrays on the wire.
const statArray_t statArrays[] = {
    { "PS_STATS", int(offsetof(netPlayerState, stats)), 16 },
    { "PS_PERSISTANT", int(offsetof(netPlayerState, persistant)), 16 },
    { "PS_AMMO", int(offsetof(netPlayerState, ammo)), 16 },
    { "PS_POWERUPS", int(offsetof(netPlayerState, powerups)), 32 },
};

// Bit i stands for element i: changes to elements 0 and 3 give 0x9. Elements are 4 bytes apart.
int ArrayMask(const netPlayerState *from, const netPlayerState *to, const statArray_t &a) {
    int mask = 0;
    for (int i = 0; i < 16; i++)
        if (Word(from, a.offset + 4 * i) != Word(to, a.offset + 4 * i))
            mask |= 1 << i;
    return mask;
}

} // namespace

// Writes the table fields first, then the four arrays. An unchanged state costs 9 bits in the
// current encoding, an 8-bit count of 0 and one clear flag, and 52 in the legacy one, 48 field
// flags and 4 array flags.
void MSG_WritePlayerDelta(msg_t *msg, const netPlayerState *from, const netPlayerState *to) {
    static const netPlayerState none{};
    if (!from)
        from = &none;
    // The legacy encoding has no count and sends a flag for each of the 48 fields.
    int count = PLAYER_FIELD_COUNT;
    if (!msg->legacy) {
        count = 0;
        // Keeps the last differing row plus one. If pm_type (row 1) and origin[0] (row 5) changed,
        // the count is 6, and rows 0 and 2 to 4 send a clear flag.
        for (int i = 0; i < PLAYER_FIELD_COUNT; i++)
            if (Word(from, playerFieldTable[i].offset) != Word(to, playerFieldTable[i].offset))
                count = i + 1;
        MSG_WriteBits(msg, count, 8);
    }
    for (int i = 0; i < count; i++) {
        const netField_t &field = playerFieldTable[i];
        int word = Word(to, field.offset);
        if (Word(from, field.offset) == word) {
            MSG_WriteBits(msg, 0, 1);
            continue;
        }
        MSG_WriteBits(msg, 1, 1);
        if (field.bits == 0)
            WriteFloat(msg, word);
        else
            MSG_WriteBits(msg, word, field.bits);
    }

    // All four masks are needed before the first array goes out, because the single flag for any
    // array change precedes them.
    int masks[4];
    bool any = false;
    for (int a = 0; a < 4; a++) {
        masks[a] = ArrayMask(from, to, statArrays[a]);
        any = any || masks[a] != 0;
    }
    // Only the current encoding has this shared flag. The legacy one goes straight to the four
    // array flags, even if all are clear.
    if (!msg->legacy) {
        MSG_WriteBits(msg, any ? 1 : 0, 1);
        if (!any)
            return;
    }
    for (int a = 0; a < 4; a++) {
        if (!masks[a]) {
            MSG_WriteBits(msg, 0, 1);
            continue;
        }
        MSG_WriteBits(msg, 1, 1);
        MSG_WriteBits(msg, masks[a], 16);
        // Values follow in rising index order, matching the mask. The 16-bit arrays carry just the
        // low half of each word, so a value survives only within -32768..32767.
        for (int i = 0; i < 16; i++)
            if (masks[a] & (1 << i))
                MSG_WriteBits(msg, Word(to, statArrays[a].offset + 4 * i), statArrays[a].bits);
    }
}

void MSG_ReadPlayerDelta(msg_t *msg, const netPlayerState *from, netPlayerState *to) {
    static const netPlayerState none{};
    if (!from)
        from = &none;
    // Starting from a copy supplies every field that is not sent, the reserved words included, and
    // lets from and to be the same record.
    netPlayerState out = *from;
    int shownet = ShowNet();
    bool trace = shownet >= 2 || shownet == -2;
    int startBit = msg->bit;
    if (trace)
        Com_PrintMessage("%3i: playerstate ", msg->readcount);

    int count = PLAYER_FIELD_COUNT;
    if (!msg->legacy) {
        count = MSG_GetBits(msg, 8);
        // The table has 48 rows, so a larger count must be refused before the loop indexes it.
        if (count > PLAYER_FIELD_COUNT || MSG_ReadPastEnd(msg))
            Com_RaiseError(ERR_DROP, "invalid playerState field count");
    }
    for (int i = 0; i < count; i++) {
        const netField_t &field = playerFieldTable[i];
        if (!MSG_GetBits(msg, 1))
            continue;
        int word = field.bits == 0 ? ReadFloat(msg) : MSG_GetBits(msg, field.bits);
        SetWord(&out, field.offset, word);
        if (trace)
            TraceField(field, word);
    }

    // The order of the test matters: a legacy message has no such flag, and reading one would
    // shift every later bit.
    bool any = msg->legacy || MSG_GetBits(msg, 1);
    if (any) {
        for (const statArray_t &a : statArrays) {
            if (!MSG_GetBits(msg, 1))
                continue;
            if (trace && shownet >= 4)
                Com_PrintMessage("%s ", a.name);
            int mask = MSG_GetBits(msg, 16);
            for (int i = 0; i < 16; i++) {
                if (!(mask & (1 << i)))
                    continue;
                // The 16-bit arrays are sign-extended, so a -1 sent as 0xffff comes back as -1 and
                // not 65535. Powerups use all 32 bits.
                int v = MSG_GetBits(msg, a.bits == 16 ? -16 : 32);
                // An element whose bits ran past the end of the message is stored as -1 rather
                // than the 0 that missing bits give.
                SetWord(&out, a.offset + 4 * i, MSG_ReadPastEnd(msg) ? -1 : v);
            }
        }
    }
    *to = out;
    if (trace)
        Com_PrintMessage(" (%i bits)\n", msg->bit - startBit);
}
