// engine/common/msg.cpp — the message bit writer and reader with the fixed Huffman code of whole
// bytes.
#include "engine/common/msg.h"

#include "engine/common/common.h"

#include <cstdlib>
#include <cstring>

namespace {

// A fixed code: the same on both ends, so nothing adapts and a damaged message can never put the
// decoder out of step with a tree it has to rebuild. Zero bytes and small numbers dominate delta
// coded states; printable text is next.
int ByteWeight(int b) {
    // These weights decide every code, so both ends must be built with the same numbers. 255 ranks
    // above text because small negative numbers are made mostly of such bytes: -1 is four of them.
    if (b == 0) return 3000;
    if (b < 16) return 240;
    if (b == 255) return 160;
    if (b >= 32 && b < 127) return 48;
    return 8;
}

// The constructor merges the bytes into a tree, then Walk reads off each byte's path. Writing uses
// code and length; reading follows child from root.
struct huffman_t {
    int child[2 * 256][2];    // internal nodes 256 .. 510; leaves are the bytes 0 .. 255
    int root;
    unsigned code[256];       // the path from the root, first step in the low bit
    // The weights sum to 12472 and the lightest is 8, which keeps every path well short of the 32
    // bits that code can hold.
    int length[256];

    huffman_t() {
        long weight[2 * 256];
        bool free_[2 * 256] = {};
        for (int b = 0; b < 256; b++) {
            weight[b] = ByteWeight(b);
            free_[b] = true;
        }
        int next = 256;
        // Joining 256 leaves takes 255 merges, so the nodes run from 256 to 510 and the last one
        // is the root.
        for (; next < 511; next++) {
            // The two lightest free nodes, ties to the lower number: the same tree every time.
            int pick[2] = {-1, -1};
            // The first round picks bytes 16 and 17, the lowest numbers of weight 8, and node 256
            // then weighs 16.
            for (int k = 0; k < 2; k++)
                for (int n = 0; n < next; n++)
                    if (free_[n] && n != pick[0] && (pick[k] < 0 || weight[n] < weight[pick[k]]))
                        pick[k] = n;
            free_[pick[0]] = free_[pick[1]] = false;
            child[next][0] = pick[0];
            child[next][1] = pick[1];
            weight[next] = weight[pick[0]] + weight[pick[1]];
            free_[next] = true;
        }
        root = next - 1;
        Walk(root, 0, 0);
    }
    // Each step right sets the bit at its depth. Right, left, right gives code 5 with length 3;
    // the length is needed because left steps leave only zeros.
    void Walk(int node, unsigned path, int depth) {
        if (node < 256) {
            code[node] = path;
            length[node] = depth;
            return;
        }
        Walk(child[node][0], path, depth + 1);
        Walk(child[node][1], path | (1u << depth), depth + 1);
    }
};

const huffman_t &Huffman() {
    static const huffman_t tree;
    return tree;
}

// Overflow is sticky: once a bit finds no room, all later ones are dropped and cursize stays
// within maxsize.
void PutBit(msg_t *msg, unsigned b) {
    if (msg->overflowed)
        return;
    int at = msg->bit >> 3;
    if (at >= msg->maxsize) {
        msg->overflowed = qtrue;
        return;
    }
    // The first bit of each byte clears it, so the buffer may hold old data beforehand.
    if ((msg->bit & 7) == 0)
        msg->data[at] = 0;
    msg->data[at] |= byte((b & 1) << (msg->bit & 7));
    msg->bit++;
    // Rounded up to whole bytes: after 9 bits the size is 2.
    msg->cursize = (msg->bit + 7) >> 3;
}

unsigned TakeBit(msg_t *msg) {
    int at = msg->bit >> 3;
    // The position moves on even past the end, so later reads stay past it too. The return below
    // therefore uses bit - 1.
    msg->bit++;
    if (at >= msg->cursize) {
        // Past the end: zeros, and the reader learns of it through readcount.
        msg->readcount = msg->cursize + 1;
        return 0;
    }
    if (at + 1 > msg->readcount)
        msg->readcount = at + 1;
    return (msg->data[at] >> ((msg->bit - 1) & 7)) & 1;
}

void PutByteCoded(msg_t *msg, int value) {
    const huffman_t &h = Huffman();
    for (int i = 0; i < h.length[value]; i++)
        PutBit(msg, h.code[value] >> i);
}

int TakeByteCoded(msg_t *msg) {
    const huffman_t &h = Huffman();
    int node = h.root;
    // Past the end TakeBit gives zeros, so the walk keeps to the left children and still stops at
    // a leaf.
    while (node >= 256)
        node = h.child[node][TakeBit(msg)];
    return node;
}

// A negative count asks MSG_GetBits for a signed value; writing uses only the width, 1 to 32.
int CheckedWidth(int bits, const char *who) {
    if (bits == 0 || bits < -32 || bits > 32)
        Com_RaiseError(ERR_DROP, "%s: bad bit count %i", who, bits);
    return std::abs(bits);
}

} // namespace

void MSG_Init(msg_t *msg, byte *data, int length) {
    *msg = msg_t{};
    msg->data = data;
    msg->maxsize = length;
}

void MSG_InitOOB(msg_t *msg, byte *data, int length) {
    MSG_Init(msg, data, length);
    msg->oob = qtrue;
}

void MSG_BeginReading(msg_t *msg) {
    // Only the position is rewound; the size, the data and the oob flag stay.
    msg->readcount = 0;
    msg->bit = 0;
}

qboolean MSG_ReadPastEnd(const msg_t *msg) { return msg->readcount > msg->cursize ? qtrue : qfalse; }

void MSG_WriteBits(msg_t *msg, int value, int bits) {
    int width = CheckedWidth(bits, "MSG_WriteBits");
    unsigned v = unsigned(value);
    // Shifting by 32 is undefined, so a full-width value skips the mask.
    if (width < 32)
        v &= (1u << width) - 1;
    if (msg->oob) {
        for (int i = 0; i < width; i++)
            PutBit(msg, v >> i);
        return;
    }
    // The odd low bits go raw and the rest as coded bytes. Writing 1000 in 10 bits sends the low
    // two bits, 00, then the byte 1000 >> 2 = 250.
    int loose = width & 7;
    for (int i = 0; i < loose; i++)
        PutBit(msg, v >> i);
    for (int i = loose; i < width; i += 8)
        PutByteCoded(msg, int((v >> i) & 0xff));
}

// The width and the oob mode must match those of the write, since they decide which bits are raw
// and which are coded.
int MSG_GetBits(msg_t *msg, int bits) {
    int width = CheckedWidth(bits, "MSG_GetBits");
    unsigned v = 0;
    if (msg->oob) {
        for (int i = 0; i < width; i++)
            v |= TakeBit(msg) << i;
    } else {
        int loose = width & 7;
        for (int i = 0; i < loose; i++)
            v |= TakeBit(msg) << i;
        for (int i = loose; i < width; i += 8)
            v |= unsigned(TakeByteCoded(msg)) << i;
    }
    // Sign extension: 0xfffe read with -16 has bit 15 set, so the upper half is filled and the
    // result is -2.
    if (bits < 0 && width < 32 && (v & (1u << (width - 1))))
        v |= ~((1u << width) - 1);
    return int(v);
}

void MSG_WriteByte(msg_t *msg, int value) { MSG_WriteBits(msg, value, 8); }
void MSG_WriteShort(msg_t *msg, int value) { MSG_WriteBits(msg, value, 16); }
void MSG_WriteLong(msg_t *msg, int value) { MSG_WriteBits(msg, value, 32); }

void MSG_WriteString(msg_t *msg, const char *text) {
    // Longer text is cut so that, with its closing zero, it fits the buffer of MSG_ReadString.
    size_t length = strnlen(text, MAX_STRING_CHARS - 1);
    for (size_t i = 0; i < length; i++)
        MSG_WriteByte(msg, byte(text[i]));
    MSG_WriteByte(msg, 0);
}

int MSG_ReadByte(msg_t *msg) {
    int v = MSG_GetBits(msg, 8);
    return MSG_ReadPastEnd(msg) ? -1 : v;
}

// -1 is also a valid short, so a caller that must tell the two apart asks MSG_ReadPastEnd.
int MSG_ReadShort(msg_t *msg) {
    int v = MSG_GetBits(msg, -16);
    return MSG_ReadPastEnd(msg) ? -1 : v;
}

int MSG_ReadLong(msg_t *msg) {
    int v = MSG_GetBits(msg, 32);
    return MSG_ReadPastEnd(msg) ? -1 : v;
}

// The result sits in one static buffer and lasts until the next call.
const char *MSG_ReadString(msg_t *msg) {
    static char text[MAX_STRING_CHARS];
    int length = 0;
    for (;;) {
        int c = MSG_ReadByte(msg);
        // Zero ends the string, and -1 ends it when the message runs out.
        if (c <= 0)
            break;
        // Characters that do not fit are still read, which leaves the position after the
        // terminator for the next field.
        if (length < int(sizeof text) - 1)
            text[length++] = char(c);
    }
    text[length] = 0;
    return text;
}
