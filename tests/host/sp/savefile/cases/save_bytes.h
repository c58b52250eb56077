// tests/host/sp/savefile/cases/save_bytes.h — an independent reader and writer of the chunk layout,
// written from the layout alone: each chunk is id (first letter in the most significant byte),
// length and checksum as little-endian words, the data, and the magic 0x1234abcd. Tests read
// what the host wrote with it, and build damaged saves by editing the chunk list.
#pragma once
#include "engine/common/common.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace savebytes {

struct Chunk {
    std::string id;          // "COMM"
    std::string data;
    uint32_t checksum = 0;   // as stored
    uint32_t magic = 0;      // as stored
};

inline uint32_t Word(const std::string &b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

inline std::string PutWord(uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; i++)
        b[size_t(i)] = char(v >> (8 * i));
    return b;
}

inline std::string IdText(uint32_t id) {
    return {char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
}

inline uint32_t IdWord(const std::string &id) {
    return uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 | uint32_t(uint8_t(id[2])) << 8 |
           uint32_t(uint8_t(id[3]));
}

inline uint32_t Sum(const std::string &data) { return Com_Md4BlockSum(data.data(), int(data.size())); }

// The whole file as chunks; ok is false when the bytes do not divide into whole chunks.
inline std::vector<Chunk> Parse(const std::string &bytes, bool *ok = nullptr, std::vector<size_t> *offsets = nullptr) {
    std::vector<Chunk> chunks;
    size_t at = 0;
    bool whole = true;
    while (at < bytes.size()) {
        if (bytes.size() - at < 16) {
            whole = false;
            break;
        }
        const uint32_t length = Word(bytes, at + 4);
        if (length > bytes.size() - at - 16) {
            whole = false;
            break;
        }
        if (offsets)
            offsets->push_back(at);
        Chunk c;
        c.id = IdText(Word(bytes, at));
        c.checksum = Word(bytes, at + 8);
        c.data = bytes.substr(at + 12, length);
        c.magic = Word(bytes, at + 12 + length);
        chunks.push_back(c);
        at += 16 + length;
    }
    if (offsets)
        offsets->push_back(at);
    if (ok)
        *ok = whole;
    return chunks;
}

// Writes chunks with their checksums and the magic computed afresh.
inline std::string Serialize(const std::vector<Chunk> &chunks) {
    std::string out;
    for (const Chunk &c : chunks)
        out += PutWord(IdWord(c.id)) + PutWord(uint32_t(c.data.size())) + PutWord(Sum(c.data)) + c.data +
               PutWord(0x1234abcdu);
    return out;
}

inline Chunk Make(const std::string &id, const std::string &data) { return {id, data, Sum(data), 0x1234abcdu}; }
inline Chunk MakeInt(const std::string &id, int32_t v) { return Make(id, PutWord(uint32_t(v))); }
inline Chunk MakeText(const std::string &id, const std::string &text) { return Make(id, text + std::string(1, '\0')); }

inline std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string Ids(const std::vector<Chunk> &chunks) {
    std::string s;
    for (const Chunk &c : chunks)
        s += c.id + " ";
    return s;
}

} // namespace savebytes
