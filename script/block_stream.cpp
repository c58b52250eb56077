// Compiled-script members, blocks and the stream reader.
#include "script/block_stream.h"
#include "shared/q_string.h"

#include <climits>
#include <cmath>
#include <cstring>

// Turns the bytes of a compiled script into blocks of typed members and lets callers read those
// members as numbers or text. Open borrows the buffer, checks the header and has CheckLayout walk
// the whole file before position is set to the first block; ReadBlock then decodes one block per
// call and moves position past it. Member data is copied, so a block outlives the buffer, while
// the stream needs the buffer alive until its last read. The float-to-int conversion stands apart
// from the stream and clamps values an int cannot hold.
int Script_Truncate(float value) {
    // NaN has to be caught first: it fails both range tests below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(value))
        return 0;
    // As a float this constant rounds to 2147483648, the first value too large for an int; the
    // next float below it, 2147483520, still converts.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return int(value);
}

namespace {

int32_t LoadInt(const unsigned char *p) {
    // Little-endian: bytes 01 02 00 00 give 1 + 512 = 513. Widening to uint32_t before the shift
    // keeps a high fourth byte out of a signed int's sign bit.
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    int32_t out;
    memcpy(&out, &v, 4);
    return out;
}

float LoadFloat(const unsigned char *p) {
    const int32_t bits = LoadInt(p);
    float out;
    memcpy(&out, &bits, 4);
    return out;
}

} // namespace

void BlockMember::SetData(int newKind, const void *bytes, int newSize) {
    kind = newKind;
    size = newSize < 0 ? 0 : newSize;
    // Zero-filled and at least five bytes long: size 2 allocates 5, size 12 allocates 13. Float
    // and Int can then copy four bytes and Text finds its NUL whatever was stored.
    data.assign(size_t(size < 4 ? 4 : size) + 1, 0);
    if (bytes && size > 0)
        memcpy(data.data(), bytes, size_t(size));
}

// Leaves size at -1, which tells a freed member from one set with no data, whose size is 0.
void BlockMember::Free() {
    data.clear();
    data.shrink_to_fit();
    kind = -1;
    size = -1;
}

const char *BlockMember::Text() const { return data.empty() ? "" : reinterpret_cast<const char *>(data.data()); }

float BlockMember::Float() const {
    if (data.empty())
        return 0.0f;
    float v;
    memcpy(&v, data.data(), 4);
    return v;
}

int BlockMember::Int() const {
    if (data.empty())
        return 0;
    int v;
    memcpy(&v, data.data(), 4);
    return v;
}

void Block::Free() {
    while (!members.empty())
        members.pop_back();   // last to first
    id = 0;
    flags = 0;
}

// The pointer goes into the members vector, so adding a member or freeing the block can leave it
// dangling.
BlockMember *Block::GetMember(int index) {
    return index >= 0 && index < MemberCount() ? &members[size_t(index)] : nullptr;
}

const BlockMember *Block::GetMember(int index) const {
    return index >= 0 && index < MemberCount() ? &members[size_t(index)] : nullptr;
}

const void *Block::GetMemberData(int index) const {
    const BlockMember *m = GetMember(index);
    return m ? m->Data() : nullptr;
}

void Block::AddString(int kind, const char *text) {
    BlockMember m;
    // The size counts the NUL, so "abc" is stored as 4 bytes. strlen needs a non-null text.
    m.SetData(kind, text, int(strlen(text)) + 1);
    AddMember(std::move(m));
}

void Block::AddFloat(int kind, float value) {
    BlockMember m;
    m.SetData(kind, &value, 4);
    AddMember(std::move(m));
}

void Block::AddInt(int kind, int value) {
    BlockMember m;
    m.SetData(kind, &value, 4);
    AddMember(std::move(m));
}

void Block::AddVector(int kind, const float value[3]) {
    BlockMember m;
    // Three floats in one member: MemberFloat on it gives only the first, the others are reached
    // through GetMemberData.
    m.SetData(kind, value, 12);
    AddMember(std::move(m));
}

float Block::MemberFloat(int index) const {
    const BlockMember *m = GetMember(index);
    return m ? m->Float() : 0.0f;
}

const char *Block::MemberText(int index) const {
    const BlockMember *m = GetMember(index);
    return m ? m->Text() : "";
}

int Block::MemberKind(int index) const {
    const BlockMember *m = GetMember(index);
    return m ? m->kind : -1;
}

// Keeps name and error, because Open calls this after writing its message and Error() must still
// return it.
void BlockStream::Free() {
    buffer = nullptr;
    size = 0;
    position = 0;
}

bool BlockStream::Open(const char *data, int64_t length, const char *streamName) {
    Free();
    Q_strncpyz(name, streamName ? streamName : "script", sizeof name);
    error[0] = 0;
    buffer = reinterpret_cast<const unsigned char *>(data);
    size = length;
    if (!buffer || size < SCRIPT_FILE_HEADER_BYTES) {
        Com_sprintf(error, sizeof error, "%s is shorter than a compiled-script header", name);
        Free();
        return false;
    }
    if (buffer[0] != 'Z' || buffer[1] != 'Q' || buffer[2] != 'T' || buffer[3] != 0) {
        Com_sprintf(error, sizeof error, "%s is not a compiled script", name);
        Free();
        return false;
    }
    // The version must match exactly: no tolerance.
    if (LoadFloat(buffer + 4) != SCRIPT_FILE_VERSION) {
        Com_sprintf(error, sizeof error, "%s has the wrong compiled-script version", name);
        Free();
        return false;
    }
    if (!CheckLayout()) {
        Free();
        return false;
    }
    // A file of just the 8 header bytes opens successfully; HasData is then false at once.
    position = SCRIPT_FILE_HEADER_BYTES;
    return true;
}

// Every count and size is checked against what is left of the buffer before it is trusted.
bool BlockStream::CheckLayout() {
    int64_t at = SCRIPT_FILE_HEADER_BYTES;
    // Each step is checked against size before at moves, so the loop ends exactly on size. One
    // block with two 4-byte members ends at 8 + 9 + 12 + 12 = 41.
    for (int blockNumber = 0; at < size; blockNumber++) {
        if (size - at < SCRIPT_BLOCK_HEADER_BYTES) {
            Com_sprintf(error, sizeof error, "%s ends inside the head of block %d at byte %lld", name, blockNumber,
                        static_cast<long long>(at));
            return false;
        }
        const int id = LoadInt(buffer + at);
        const int count = LoadInt(buffer + at + 4);
        if (count < 0) {
            Com_sprintf(error, sizeof error, "%s has a negative member count in block %d (id %d) at byte %lld", name,
                        blockNumber, id, static_cast<long long>(at));
            return false;
        }
        at += SCRIPT_BLOCK_HEADER_BYTES;
        for (int m = 0; m < count; m++) {
            if (size - at < SCRIPT_MEMBER_HEADER_BYTES) {
                Com_sprintf(error, sizeof error, "%s: block %d (id %d) states %d members, the file ends after %d",
                            name, blockNumber, id, count, m);
                return false;
            }
            const int memberSize = LoadInt(buffer + at + 4);
            at += SCRIPT_MEMBER_HEADER_BYTES;
            // Comparing with the bytes left, rather than adding memberSize to at, keeps the test
            // free of overflow.
            if (memberSize < 0 || memberSize > size - at) {
                Com_sprintf(error, sizeof error, "%s: member %d of block %d (id %d) states %d bytes, %lld are left",
                            name, m, blockNumber, id, memberSize, static_cast<long long>(size - at));
                return false;
            }
            at += memberSize;
        }
    }
    return true;
}

bool BlockStream::ReadBlock(Block *block) {
    if (!HasData())
        return false;
    // Open has walked the layout already; the checks stay so that no read can leave the buffer.
    if (size - position < SCRIPT_BLOCK_HEADER_BYTES) {
        // Moving to the end makes HasData false, so a caller looping over blocks stops here
        // instead of retrying the same bytes.
        position = size;
        return false;
    }
    const int id = LoadInt(buffer + position);
    const int count = LoadInt(buffer + position + 4);
    const uint8_t flags = buffer[position + 8];
    if (count < 0) {
        position = size;
        return false;
    }
    position += SCRIPT_BLOCK_HEADER_BYTES;
    // Create drops the old members, so one Block can be reused for a whole file. The returns above
    // leave the caller's block untouched.
    block->Create(id);
    block->flags = flags;
    for (int m = 0; m < count; m++) {
        if (size - position < SCRIPT_MEMBER_HEADER_BYTES) {
            position = size;
            block->Free();
            return false;
        }
        const int kind = LoadInt(buffer + position);
        const int memberSize = LoadInt(buffer + position + 4);
        position += SCRIPT_MEMBER_HEADER_BYTES;
        if (memberSize < 0 || memberSize > size - position) {
            position = size;
            block->Free();
            return false;
        }
        BlockMember member;
        member.SetData(kind, buffer + position, memberSize);
        position += memberSize;
        block->AddMember(std::move(member));
    }
    return true;
}
