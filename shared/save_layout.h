// shared/save_layout.h — fixed disk layouts of the records that hold pointers. A record is
// described once, as a list of its fields in memory; the piece table that copies it to and from
// its packed disk image (pointers and strings as 4 bytes) is built from that list at compile time.
#pragma once
#include "shared/q_shared.h"

#include <array>
#include <cstddef>

enum savePieceKind_t {
    SAVE_POINTER = 0,   // 4 bytes on disk: the low half of the memory field
    SAVE_BYTE = 1,
    SAVE_SHORT = 2,
    SAVE_WORD = 4,
};

// A run of `count` consecutive fields of one kind, starting at `memOffset`.
struct saveField_t {
    int memOffset;
    int kind;
    int count;
};

// One copy between the memory record and its disk image.
struct savePiece_t {
    int memPos;
    int diskPos;
    int length;
};

struct saveLayout_t {
    unsigned chunkId;
    const savePiece_t *pieces;
    int numPieces;
    int diskSize;
    int memorySize;
    const char *idText;
};

constexpr int SaveField_MemoryStride(int kind) { return kind == SAVE_POINTER ? int(sizeof(void *)) : kind; }
constexpr int SaveField_DiskLength(int kind) { return kind == SAVE_POINTER ? 4 : kind; }

// Chunk identifiers: four characters, the first in the most significant byte.
constexpr unsigned SaveChunkId(const char (&id)[5]) {
    return unsigned(byte(id[0])) << 24 | unsigned(byte(id[1])) << 16 | unsigned(byte(id[2])) << 8 | unsigned(byte(id[3]));
}

template <typename Fields> constexpr int SaveLayout_PieceCount(const Fields &fields) {
    int count = 0;
    for (const saveField_t &f : fields)
        count += f.count;
    return count;
}

// The packed rule: each piece goes to the next disk offset aligned to its own length.
template <size_t M, typename Fields> constexpr std::array<savePiece_t, M> SaveLayout_BuildPieces(const Fields &fields) {
    std::array<savePiece_t, M> pieces{};
    int disk = 0;
    size_t p = 0;
    for (const saveField_t &f : fields) {
        const int length = SaveField_DiskLength(f.kind);
        for (int i = 0; i < f.count; i++) {
            disk = (disk + length - 1) / length * length;
            pieces[p++] = savePiece_t{ f.memOffset + i * SaveField_MemoryStride(f.kind), disk, length };
            disk += length;
        }
    }
    return pieces;
}

template <size_t M> constexpr int SaveLayout_DiskSize(const std::array<savePiece_t, M> &pieces) {
    const savePiece_t &last = pieces[M - 1];
    return (last.diskPos + last.length + 3) / 4 * 4;
}

// Disk position of the piece that starts at a memory offset; -1 when no piece starts there.
template <size_t M> constexpr int SaveLayout_DiskOffset(const std::array<savePiece_t, M> &pieces, size_t memOffset) {
    for (const savePiece_t &p : pieces)
        if (p.memPos == int(memOffset))
            return p.diskPos;
    return -1;
}

// The list must walk the record in order and leave out nothing but alignment padding, so a field
// added to a record without a row here fails the build instead of silently vanishing from saves.
template <typename Fields> constexpr bool SaveLayout_CoversRecord(const Fields &fields, int memorySize) {
    int end = 0;
    for (const saveField_t &f : fields) {
        const int stride = SaveField_MemoryStride(f.kind);
        const int gap = f.memOffset - end;
        // a nested record holding pointers may sit behind four bytes of padding
        const bool padding = gap < stride || (gap == 4 && f.memOffset % int(sizeof(void *)) == 0);
        if (f.count <= 0 || gap < 0 || f.memOffset % stride != 0 || !padding)
            return false;
        end = f.memOffset + f.count * stride;
    }
    return end <= memorySize && memorySize - end < int(sizeof(void *));
}

template <const auto &Fields> struct saveLayoutTable {
    static constexpr int numPieces = SaveLayout_PieceCount(Fields);
    static constexpr std::array<savePiece_t, numPieces> pieces = SaveLayout_BuildPieces<numPieces>(Fields);
    static constexpr int diskSize = SaveLayout_DiskSize(pieces);
};

// Rows of a field list.
#define SAVE_MEMBER_SIZE(T, m) sizeof(((T *)nullptr)->m)
#define SAVE_SPAN(T, first, last, kind)                                                          \
    saveField_t { int(offsetof(T, first)), kind,                                                \
                  int((offsetof(T, last) + SAVE_MEMBER_SIZE(T, last) - offsetof(T, first)) /    \
                      SaveField_MemoryStride(kind)) }
#define SAVE_WORDS(T, first, last) SAVE_SPAN(T, first, last, SAVE_WORD)
#define SAVE_SHORTS(T, first, last) SAVE_SPAN(T, first, last, SAVE_SHORT)
#define SAVE_BYTES(T, first, last) SAVE_SPAN(T, first, last, SAVE_BYTE)
#define SAVE_POINTERS(T, first, last) SAVE_SPAN(T, first, last, SAVE_POINTER)
