// script/block_stream.h — compiled scripts: the members and blocks they are made of and the reader
// that walks a file's bytes. A compiled script is the header "ZQT\0" + float 1.57, then blocks
// (id, member count, flags byte) each followed by its members (kind, size, data).
#pragma once
#include "script/script_interface.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr float SCRIPT_FILE_VERSION = 1.57f;
constexpr int SCRIPT_FILE_HEADER_BYTES = 8;
constexpr int SCRIPT_BLOCK_HEADER_BYTES = 9;
constexpr int SCRIPT_MEMBER_HEADER_BYTES = 8;
constexpr uint8_t SCRIPT_BLOCK_HAS_ELSE = 1;   // flags bit 0: an else follows this if

// One argument of a block. Its data is a private copy; the copy always holds at least four bytes
// and a NUL past the stored size, so reading a member as a number or as a text never leaves it.
class BlockMember {
public:
    int kind = -1;
    int size = -1;

    void SetData(int kind, const void *data, int size);
    void Free();
    bool HasData() const { return !data.empty(); }
    const void *Data() const { return data.empty() ? nullptr : data.data(); }
    const char *Text() const;   // "" without data
    float Float() const;        // the first four bytes as a float32, 0 without data
    int Int() const;

private:
    std::vector<unsigned char> data;
};

// One statement with its arguments.
class Block {
public:
    std::vector<BlockMember> members;
    int id = 0;
    uint8_t flags = 0;

    void Create(int newId) {
        Free();
        id = newId;
    }
    void Free();
    int MemberCount() const { return int(members.size()); }
    BlockMember *GetMember(int index);
    const BlockMember *GetMember(int index) const;
    const void *GetMemberData(int index) const;
    void AddMember(BlockMember member) { members.push_back(std::move(member)); }
    void AddString(int kind, const char *text);
    void AddFloat(int kind, float value);
    void AddInt(int kind, int value);
    void AddVector(int kind, const float value[3]);

    // Direct reads of member data as the flow blocks use them: 0 / "" / -1 for a missing member.
    float MemberFloat(int index) const;
    const char *MemberText(int index) const;
    int MemberKind(int index) const;
};

// The reader over one compiled script in memory (the buffer is borrowed).
class BlockStream {
public:
    // Resets the stream over the buffer, checks the header and walks every block and member once,
    // so a file whose counts or sizes run past its end is refused whole, before any of it is used.
    // On failure the stream is freed and Error() says what is wrong (the name is used in it).
    bool Open(const char *buffer, int64_t size, const char *name = "script");
    bool HasData() const { return buffer && position < size; }
    bool ReadBlock(Block *block);
    void Free();
    const char *Error() const { return error; }
    const char *Name() const { return name; }

private:
    const unsigned char *buffer = nullptr;
    int64_t size = 0;
    int64_t position = 0;
    char name[128] = "";
    char error[256] = "";

    bool CheckLayout();
};
