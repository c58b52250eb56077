// tools/script/script_writer.h — writes compiled scripts for the tests, the fuzz seeds and the
// benchmarks: the header "ZQT\0" + float 1.57, then blocks (id, member count, flags) and their
// members (kind, size, data), all little-endian. It can also write damaged files on purpose: a
// wrong signature or version, a member count or member size that lies, a file cut short.
//
// The text form, one block per line ('#' starts a comment):
//   SET str "key" str "value"        a block by name (or by number: "24 ...") with its members
//   WAIT float 1000 flags=1          flags=N sets the block's flags byte, count=N its stated count
// Members: str / name / text "..." (with their NUL), int N, float F (or a constant such as
// CAM_PAN, AFFECT_REPLACE, TYPE_FLOAT), vec X Y Z (marker + three floats), get TYPE "name",
// random MIN MAX, tag "name" KIND, gt / lt / eq / ne, marker KIND (a bare marker holding KIND as
// a float), raw KIND HEXBYTES; size=N after a member makes it state N bytes.
// File lines: "signature HEXBYTES", "version F" or "versionbits HEX", "truncate N" (cut the file).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ScriptWriter {
public:
    ScriptWriter &Block(int id);
    ScriptWriter &Flags(uint8_t flags);
    ScriptWriter &StatedCount(int count);   // the member count the block states

    ScriptWriter &Str(const std::string &text);
    ScriptWriter &Name(const std::string &text);
    ScriptWriter &Text(const std::string &text);
    ScriptWriter &Int(int value);
    ScriptWriter &Float(float value);
    ScriptWriter &Vec(float x, float y, float z);
    ScriptWriter &Get(int type, const std::string &name);
    ScriptWriter &Random(float min, float max);
    ScriptWriter &Tag(const std::string &name, float kind);
    ScriptWriter &Op(int kind);
    ScriptWriter &Marker(int kind);
    ScriptWriter &Raw(int kind, const std::vector<uint8_t> &data);
    ScriptWriter &StatedSize(int size);    // the size the last member states

    void SetSignature(const std::vector<uint8_t> &bytes) { signature = bytes; }
    void SetVersionBits(uint32_t bits) { versionBits = bits; }
    void TruncateTo(size_t length) {
        truncate = true;
        truncateLength = length;
    }

    std::vector<uint8_t> Build() const;
    size_t BlockCount() const { return blocks.size(); }

private:
    struct member_t {
        int kind;
        std::vector<uint8_t> data;
        bool statedSize = false;
        int size = 0;
    };
    struct block_t {
        int id;
        uint8_t flags = 0;
        bool statedCount = false;
        int count = 0;
        std::vector<member_t> members;
    };
    block_t &Current();
    ScriptWriter &Add(int kind, std::vector<uint8_t> data);

    std::vector<block_t> blocks;
    std::vector<uint8_t> signature{'Z', 'Q', 'T', 0};
    uint32_t versionBits = 0x3FC8F5C3u;   // 1.57f
    bool truncate = false;
    size_t truncateLength = 0;
};

// The text form above into a compiled script; false with a message naming the line on error.
bool ScriptText_Compile(const std::string &text, std::vector<uint8_t> *out, std::string *error);
// The same into a writer, for callers that add to it or damage it further.
bool ScriptText_Parse(const std::string &text, ScriptWriter *writer, std::string *error);
