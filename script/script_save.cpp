// The interpreter's chunk helpers and the one rule for rebuilding saved block members.
#include "script/script_save.h"
#include "shared/q_string.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns numbers, byte runs and script blocks into save chunks and back, through the record's two
// chunk slots. Integers and doubles go through a fixed byte order, while other data is passed on
// as it lies in memory. The readers report failure by their result, and the block reader builds on
// them, handing member data to RebuildMember. Chunks carry no position, so a reader has to ask for
// them in the order the writer produced them.
void StoreLE32(unsigned char *p, uint32_t v) {
    p[0] = byte(v);
    p[1] = byte(v >> 8);
    p[2] = byte(v >> 16);
    p[3] = byte(v >> 24);
}

// Widening before the shift keeps a top byte of 128 or more out of the sign bit of an int. Bytes
// 01 02 00 00 give 1 + 2 * 256 = 513.
uint32_t LoadLE32(const unsigned char *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ReadExact(const scriptInterface_t *iface, unsigned id, void *buffer, int length) {
    return iface->ReadSaveChunk(id, buffer, length, nullptr) == length;
}

// A saved member in its loaded form. Texts come back as strings and integers as floats of the
// same value; markers hold their own value as a float; the operators hold 0.
bool RebuildMember(Block &block, int kind, const std::vector<unsigned char> &data) {
    BlockMember m;
    switch (kind) {
    case SB_TEXT:
    case SB_STRING:
    case SB_NAME: {
        std::string text(reinterpret_cast<const char *>(data.data()), data.size());
        // Saved bytes need not end in a NUL, so the string is built by size first and then cut at
        // the first NUL inside it.
        text.resize(strlen(text.c_str()));
        block.AddString(SB_STRING, text.c_str());
        return true;
    }
    case SB_INT: {
        int v = 0;
        // A member shorter than four bytes leaves the rest of v zero, and bytes past the fourth
        // are ignored.
        memcpy(&v, data.data(), std::min<size_t>(4, data.size()));
        block.AddFloat(SB_FLOAT, float(v));
        return true;
    }
    case SB_FLOAT: {
        float v = 0;
        memcpy(&v, data.data(), std::min<size_t>(4, data.size()));
        block.AddFloat(SB_FLOAT, v);
        return true;
    }
    case SB_VECTOR_ALT:
    case SB_VECTOR:
        m.SetData(SB_VECTOR, data.data(), int(data.size()));
        block.AddMember(std::move(m));
        return true;
    case SB_GREATER:
    case SB_LESS:
    case SB_EQUAL:
    case SB_NOT_EQUAL:
        // The saved bytes are not looked at; the kind alone decides the member.
        block.AddInt(kind, 0);
        return true;
    case SB_GET:
    case SB_RANDOM:
    case SB_TAG:
        block.AddFloat(kind, float(kind));
        return true;
    default:
        // Nothing has been added to the block here, so the caller is free to skip the member or
        // drop the block.
        return false;
    }
}

} // namespace

void ScriptSave_WriteInt(const scriptInterface_t *iface, unsigned id, int value) {
    unsigned char data[4];
    StoreLE32(data, uint32_t(value));
    iface->WriteSaveChunk(id, data, 4);
}

void ScriptSave_WriteByte(const scriptInterface_t *iface, unsigned id, uint8_t value) {
    iface->WriteSaveChunk(id, &value, 1);
}

void ScriptSave_WriteDouble(const scriptInterface_t *iface, unsigned id, double value) {
    uint64_t bits;
    memcpy(&bits, &value, 8);
    unsigned char data[8];
    // The low half goes first, making the eight bytes one little-endian number: 1.0 is stored as
    // six zero bytes, then F0 3F.
    StoreLE32(data, uint32_t(bits));
    StoreLE32(data + 4, uint32_t(bits >> 32));
    iface->WriteSaveChunk(id, data, 8);
}

void ScriptSave_WriteBytes(const scriptInterface_t *iface, unsigned id, const void *data, int length) {
    iface->WriteSaveChunk(id, data, length);
}

bool ScriptSave_ReadInt(const scriptInterface_t *iface, unsigned id, int *value) {
    unsigned char data[4];
    if (!ReadExact(iface, id, data, 4))
        return false;
    const uint32_t v = LoadLE32(data);
    // Copies the bits, so FF FF FF FF comes back as -1. On failure *value stays untouched.
    memcpy(value, &v, 4);
    return true;
}

bool ScriptSave_ReadByte(const scriptInterface_t *iface, unsigned id, uint8_t *value) {
    return ReadExact(iface, id, value, 1);
}

bool ScriptSave_ReadDouble(const scriptInterface_t *iface, unsigned id, double *value) {
    unsigned char data[8];
    if (!ReadExact(iface, id, data, 8))
        return false;
    const uint64_t bits = uint64_t(LoadLE32(data)) | uint64_t(LoadLE32(data + 4)) << 32;
    memcpy(value, &bits, 8);
    return true;
}

bool ScriptSave_ReadBytes(const scriptInterface_t *iface, unsigned id, int length, std::vector<unsigned char> *out) {
    // The length usually comes from the save itself, so it is bounded before any memory is
    // reserved for it.
    if (length < 0 || length > SCRIPT_SAVE_MAX_DATA)
        return false;
    out->assign(size_t(length) + 1, 0);   // one spare byte: a zero-length chunk still has a buffer
    if (!ReadExact(iface, id, out->data(), length))
        return false;
    // Drops the spare byte again. After a failed read it is still there, so *out is meaningful
    // only when the result is true.
    out->resize(size_t(length));
    return true;
}

bool ScriptSave_ReadText(const scriptInterface_t *iface, unsigned id, int length, char *out, int outSize) {
    std::vector<unsigned char> data;
    if (!ScriptSave_ReadBytes(iface, id, length, &data))
        return false;
    // A stored text longer than the buffer is cut, never written past it.
    const size_t n = std::min(data.size(), size_t(outSize - 1));
    // The whole chunk was read before the cut, so the next read starts at the right place. With
    // 1500 bytes and a buffer of 1024, 1023 are copied and the NUL takes the last place. outSize
    // must be at least 1.
    memcpy(out, data.data(), n);
    out[n] = 0;
    return true;
}

bool ScriptSave_ReadCount(const scriptInterface_t *iface, unsigned id, int *count) {
    return ScriptSave_ReadInt(iface, id, count) && *count >= 0 && *count <= SCRIPT_SAVE_MAX_COUNT;
}

// The size goes before the data because the reader needs it to ask for the exact length. A block
// with two members makes 3 + 2 * 3 = 9 chunks.
void ScriptSave_WriteBlock(const scriptInterface_t *iface, const Block &block) {
    ScriptSave_WriteInt(iface, SaveChunkId("BLID"), block.id);
    ScriptSave_WriteByte(iface, SaveChunkId("BFLG"), block.flags);
    ScriptSave_WriteInt(iface, SaveChunkId("BNUM"), block.MemberCount());
    for (const BlockMember &m : block.members) {
        ScriptSave_WriteInt(iface, SaveChunkId("BMID"), m.kind);
        ScriptSave_WriteInt(iface, SaveChunkId("BSIZ"), m.size);
        ScriptSave_WriteBytes(iface, SaveChunkId("BMEM"), m.Data(), m.size);
    }
}

// The caller owns the result. Null means a chunk did not fit or a member was refused, and the
// half-built block is freed on the way out.
std::unique_ptr<Block> ScriptSave_ReadBlock(const scriptInterface_t *iface, savedMemberRule_t rule) {
    int id, count;
    uint8_t flags;
    if (!ScriptSave_ReadInt(iface, SaveChunkId("BLID"), &id) || !ScriptSave_ReadByte(iface, SaveChunkId("BFLG"), &flags) ||
        !ScriptSave_ReadCount(iface, SaveChunkId("BNUM"), &count))
        return nullptr;
    auto block = std::make_unique<Block>();
    block->Create(id);
    block->flags = flags;
    for (int i = 0; i < count; i++) {
        int kind, size;
        std::vector<unsigned char> data;
        if (!ScriptSave_ReadInt(iface, SaveChunkId("BMID"), &kind) || !ScriptSave_ReadInt(iface, SaveChunkId("BSIZ"), &size) ||
            !ScriptSave_ReadBytes(iface, SaveChunkId("BMEM"), size, &data))
            return nullptr;
        // The member's three chunks are already consumed, so leaving it out does not disturb the
        // ones after it. A task block saved with three members, one of unknown kind, loads with
        // two.
        if (RebuildMember(*block, kind, data))
            continue;
        if (rule == savedMemberRule_t::SEQUENCE)
            return nullptr;
        iface->DebugPrint(SCRIPT_LOG_ERROR, "Invalid Block id %d\n", kind);
    }
    return block;
}
