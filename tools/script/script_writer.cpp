// The compiled-script writer and its text form.
#include "tools/script/script_writer.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Turns a line-based script text into the bytes of a compiled script. ScriptText_Compile gives a
// fresh ScriptWriter to ScriptText_Parse, which splits each line into tokens, opens a block from
// the first and appends members from the rest; Build then lays out the recorded blocks. Flags,
// counts and members go to the block opened last, and a stated size to that block's last member,
// so the order of calls matters. Stated sizes and counts change only the numbers written, never
// the data that follows them.
void PutLE32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Copies the float's bit pattern rather than converting its value: 1.0 is 0x3F800000 and comes out
// as 00 00 80 3F.
std::vector<uint8_t> FloatBytes(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    std::vector<uint8_t> out;
    PutLE32(out, bits);
    return out;
}

// The closing zero is part of the data and so of the member's size: "abc" takes 4 bytes and an
// empty text takes 1.
std::vector<uint8_t> TextBytes(const std::string &text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// Words that may open a line in place of a block's number. An id without a name here can still be
// written as a number.
const std::map<std::string, int> &BlockNames() {
    static const std::map<std::string, int> names = {
        {"AFFECT", 19}, {"SOUND", 20},  {"MOVE", 21},    {"ROTATE", 22},  {"WAIT", 23},  {"END", 25},
        {"SET", 26},    {"LOOP", 27},   {"PRINT", 29},   {"USE", 30},     {"FLUSH", 31}, {"RUN", 32},
        {"KILL", 33},   {"REMOVE", 34}, {"CAMERA", 35},  {"IF", 38},      {"ELSE", 39},  {"TASK", 41},
        {"DO", 42},     {"DECLARE", 43}, {"FREE", 44},   {"SIGNAL", 46},  {"WAITSIGNAL", 47}, {"PLAY", 48},
    };
    return names;
}

// Names that ParseNumber accepts wherever a number is wanted. ParseInt does not look here, so
// "float CAM_PAN" gives 57 while "int CAM_PAN" is refused.
const std::map<std::string, float> &Constants() {
    static const std::map<std::string, float> constants = {
        {"AFFECT_RESUME", 55},  {"AFFECT_REPLACE", 56}, {"CAM_PAN", 57},     {"CAM_ZOOM", 58},
        {"CAM_MOVE", 59},       {"CAM_FADE", 60},       {"CAM_PATH", 61},    {"CAM_ENABLE", 62},
        {"CAM_DISABLE", 63},    {"CAM_SHAKE", 64},      {"CAM_ROLL", 65},    {"CAM_TRACK", 66},
        {"CAM_DISTANCE", 67},   {"CAM_FOLLOW", 68},     {"TYPE_STRING", 4},  {"TYPE_INT", 5},
        {"TYPE_FLOAT", 6},      {"TYPE_VECTOR", 14},
    };
    return constants;
}

struct token_t {
    std::string text;
    // Tells a text that happens to read str or int from the bare keyword when members are parsed.
    bool quoted;
};

// Splits one line into bare words and quoted texts, appending to *tokens. The only failure is a
// quote left open at the end of the line, since a text cannot span lines.
bool Tokenize(const std::string &line, std::vector<token_t> *tokens, std::string *error) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#') {
            // A comment starts only where a token could start: in a#b the mark is part of the
            // word, and inside quotes it is plain text.
            break;
        } else if (c == '"') {
            std::string text;
            for (i++;; i++) {
                if (i >= line.size()) {
                    *error = "unterminated text";
                    return false;
                }
                if (line[i] == '"') {
                    i++;
                    break;
                }
                // After a backslash, n and t become newline and tab and any other character stands
                // for itself, which is how a quote or a backslash gets into a text.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[++i];
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    text += line[i];
                }
            }
            tokens->push_back({text, true});
        } else {
            size_t end = i;
            // Only blanks end a bare word, so a quote in its middle stays part of it. The carriage
            // return counts as a blank, which lets files with CRLF line ends parse alike.
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
                end++;
            tokens->push_back({line.substr(i, end - i), false});
            i = end;
        }
    }
    return true;
}

// Tries the constant names first, then a plain number that must use up the whole word, so "1.5x"
// is refused. *value may be overwritten even when the result is false.
bool ParseNumber(const std::string &text, double *value) {
    auto c = Constants().find(text);
    if (c != Constants().end()) {
        *value = c->second;
        return true;
    }
    char *end = nullptr;
    *value = strtod(text.c_str(), &end);
    // Without the empty check, an empty word would pass as 0, because strtod stops at once on the
    // closing zero.
    return !text.empty() && end && *end == 0;
}

// Base 0 takes the base from the prefix: 0x10 is 16, 010 is 8 and 10 is ten.
bool ParseInt(const std::string &text, long long *value) {
    char *end = nullptr;
    *value = strtoll(text.c_str(), &end, 0);
    return !text.empty() && end && *end == 0;
}

// Each two digits make one byte, so "00ff" appends 0 and 255. An odd length is refused before
// anything is added, but a bad pair later on leaves the earlier bytes in *out.
bool ParseHex(const std::string &text, std::vector<uint8_t> *out) {
    if (text.size() % 2)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        char *end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long v = strtol(pair.c_str(), &end, 16);
        if (!end || *end)
            return false;
        out->push_back(uint8_t(v));
    }
    return true;
}

} // namespace

// Opens a block with id 0 when none exists, so a member or flag set before the first Block call
// still has a home. The reference holds only until another block is pushed.
ScriptWriter::block_t &ScriptWriter::Current() {
    if (blocks.empty())
        blocks.push_back(block_t{0});
    return blocks.back();
}

ScriptWriter &ScriptWriter::Block(int id) {
    blocks.push_back(block_t{id});
    return *this;
}

ScriptWriter &ScriptWriter::Flags(uint8_t flags) {
    Current().flags = flags;
    return *this;
}

// Build writes this count instead of the real number of members; the members themselves are all
// still written.
ScriptWriter &ScriptWriter::StatedCount(int count) {
    Current().statedCount = true;
    Current().count = count;
    return *this;
}

// The one place where members are appended; the typed calls below differ only in the kind and
// bytes they pass.
ScriptWriter &ScriptWriter::Add(int kind, std::vector<uint8_t> data) {
    Current().members.push_back(member_t{kind, std::move(data)});
    return *this;
}

ScriptWriter &ScriptWriter::Str(const std::string &text) { return Add(4, TextBytes(text)); }
ScriptWriter &ScriptWriter::Name(const std::string &text) { return Add(7, TextBytes(text)); }
ScriptWriter &ScriptWriter::Text(const std::string &text) { return Add(3, TextBytes(text)); }
ScriptWriter &ScriptWriter::Int(int value) {
    std::vector<uint8_t> data;
    PutLE32(data, uint32_t(value));
    return Add(5, data);
}
ScriptWriter &ScriptWriter::Float(float value) { return Add(6, FloatBytes(value)); }
// A vector is four members, the marker and three floats, and adds 4 to the block's count. A size
// stated after it applies to z alone.
ScriptWriter &ScriptWriter::Vec(float x, float y, float z) { return Marker(14).Float(x).Float(y).Float(z); }
// Three members: the marker, the type held as a float, and the name.
ScriptWriter &ScriptWriter::Get(int type, const std::string &name) { return Marker(36).Float(float(type)).Str(name); }
ScriptWriter &ScriptWriter::Random(float min, float max) { return Marker(37).Float(min).Float(max); }
ScriptWriter &ScriptWriter::Tag(const std::string &name, float kind) { return Marker(49).Str(name).Float(kind); }
// An operator carries no value, only four zero bytes, so its size is 4.
ScriptWriter &ScriptWriter::Op(int kind) { return Add(kind, std::vector<uint8_t>(4, 0)); }
// The data repeats the kind as a float: Marker(14) holds 14.0.
ScriptWriter &ScriptWriter::Marker(int kind) { return Add(kind, FloatBytes(float(kind))); }
ScriptWriter &ScriptWriter::Raw(int kind, const std::vector<uint8_t> &data) { return Add(kind, data); }

// Applies to the member added last, so it must follow that member; in a block without members
// nothing is recorded.
ScriptWriter &ScriptWriter::StatedSize(int size) {
    block_t &b = Current();
    if (!b.members.empty()) {
        b.members.back().statedSize = true;
        b.members.back().size = size;
    }
    return *this;
}

// Writes the signature and version bits, then for each block its id, member count and flags byte,
// and for each member its kind, size and data. A block holding one Int takes 9 bytes of header and
// 8 + 4 for the member, 21 in all.
std::vector<uint8_t> ScriptWriter::Build() const {
    std::vector<uint8_t> out(signature);
    PutLE32(out, versionBits);
    for (const block_t &b : blocks) {
        PutLE32(out, uint32_t(b.id));
        PutLE32(out, uint32_t(b.statedCount ? b.count : int(b.members.size())));
        out.push_back(b.flags);
        for (const member_t &m : b.members) {
            PutLE32(out, uint32_t(m.kind));
            // A stated size changes this number alone; the data below is written in full.
            PutLE32(out, uint32_t(m.statedSize ? m.size : int(m.data.size())));
            out.insert(out.end(), m.data.begin(), m.data.end());
        }
    }
    // Cuts the finished bytes, wherever that falls; a length past the end changes nothing.
    if (truncate && truncateLength < out.size())
        out.resize(truncateLength);
    return out;
}

// Feeds the writer as it reads, so after a failure it still holds the blocks of the earlier lines
// and its output should not be used.
bool ScriptText_Parse(const std::string &text, ScriptWriter *writer, std::string *error) {
    size_t start = 0;
    // With <=, empty text and the empty piece after a final newline each get one pass, which is
    // skipped as blank. The last line sets start past the size and ends the loop.
    for (int lineNumber = 1; start <= text.size(); lineNumber++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;

        std::string why;
        std::vector<token_t> t;
        auto fail = [&](const std::string &message) {
            *error = "line " + std::to_string(lineNumber) + ": " + message;
            return false;
        };
        if (!Tokenize(line, &t, &why))
            return fail(why);
        // Blank and comment lines still count, so the numbers in errors match the text.
        if (t.empty())
            continue;

        const std::string &head = t[0].text;
        double number;
        long long integer;
        // These words set the file's header or its cut length and open no block.
        if (head == "signature" || head == "versionbits" || head == "version" || head == "truncate") {
            if (t.size() != 2)
                return fail(head + " takes one value");
            if (head == "signature") {
                std::vector<uint8_t> bytes;
                if (!ParseHex(t[1].text, &bytes))
                    return fail("signature wants hex bytes");
                writer->SetSignature(bytes);
            } else if (head == "versionbits") {
                // The added prefix makes ParseInt read hex, so the value is written without one,
                // as in 3f800000.
                if (!ParseInt("0x" + t[1].text, &integer))
                    return fail("versionbits wants a hex number");
                writer->SetVersionBits(uint32_t(integer));
            } else if (head == "version") {
                if (!ParseNumber(t[1].text, &number))
                    return fail("version wants a number");
                // Here the version is given as a number and stored as a float's bits: 1.5 becomes
                // 0x3FC00000. versionbits sets the same field directly.
                const float f = float(number);
                uint32_t bits;
                memcpy(&bits, &f, 4);
                writer->SetVersionBits(bits);
            } else {
                // Negative lengths are refused before the cast, which would turn them into huge
                // ones.
                if (!ParseInt(t[1].text, &integer) || integer < 0)
                    return fail("truncate wants a length");
                writer->TruncateTo(size_t(integer));
            }
            continue;
        }

        // Names are tried before numbers, so AFFECT and 19 open the same block.
        auto named = BlockNames().find(head);
        if (named != BlockNames().end())
            writer->Block(named->second);
        else if (ParseInt(head, &integer))
            writer->Block(int(integer));
        else
            return fail("unknown block '" + head + "'");

        size_t i = 1;
        // Takes the next token only if it is quoted or bare as asked; otherwise it sets why and
        // leaves the token unread. The pointer stays good for the rest of the line, as t no longer
        // changes.
        auto next = [&](const char *what, bool quoted) -> const token_t * {
            if (i >= t.size() || t[i].quoted != quoted) {
                why = std::string("expected ") + what;
                return nullptr;
            }
            return &t[i++];
        };
        auto num = [&](const char *what, double *v) {
            const token_t *tok = next(what, false);
            if (!tok || !ParseNumber(tok->text, v)) {
                why = std::string("expected ") + what;
                return false;
            }
            return true;
        };
        while (i < t.size()) {
            const token_t &tok = t[i++];
            const std::string &w = tok.text;
            double a, b, c;
            const token_t *q;
            if (tok.quoted) {
                return fail("a text needs its kind (str, name or text) in front");
            } else if (w == "str" || w == "name" || w == "text") {
                if (!(q = next("a quoted text", true)))
                    return fail(why);
                if (w == "str")
                    writer->Str(q->text);
                else if (w == "name")
                    writer->Name(q->text);
                else
                    writer->Text(q->text);
            } else if (w == "int") {
                const token_t *n = next("an integer", false);
                if (!n || !ParseInt(n->text, &integer))
                    return fail("int wants an integer");
                writer->Int(int(integer));
            } else if (w == "float") {
                if (!num("a number", &a))
                    return fail(why);
                writer->Float(float(a));
            } else if (w == "vec") {
                // The || runs left to right and stops at the first failure, so x, y and z are read
                // in order.
                if (!num("x", &a) || !num("y", &b) || !num("z", &c))
                    return fail("vec wants three numbers");
                writer->Vec(float(a), float(b), float(c));
            } else if (w == "get") {
                if (!num("a type", &a) || !(q = next("a quoted name", true)))
                    return fail("get wants a type and a quoted name");
                // For example, get TYPE_FLOAT "x" adds marker 36, the float 6.0 and the string
                // "x".
                writer->Get(int(a), q->text);
            } else if (w == "random") {
                if (!num("a minimum", &a) || !num("a maximum", &b))
                    return fail("random wants a minimum and a maximum");
                writer->Random(float(a), float(b));
            } else if (w == "tag") {
                if (!(q = next("a quoted name", true)) || !num("a kind", &a))
                    return fail("tag wants a quoted name and a kind");
                writer->Tag(q->text, float(a));
            } else if (w == "gt" || w == "lt" || w == "eq" || w == "ne") {
                writer->Op(w == "gt" ? 15 : w == "lt" ? 16 : w == "eq" ? 17 : 18);
            } else if (w == "marker") {
                if (!num("a kind", &a))
                    return fail("marker wants a kind");
                writer->Marker(int(a));
            } else if (w == "raw") {
                std::vector<uint8_t> bytes;
                const token_t *kind = next("a kind", false);
                const token_t *hex = next("hex bytes", false);
                // A lone dash stands for no bytes and adds a member of size 0.
                if (!kind || !ParseInt(kind->text, &integer) || !hex || (hex->text != "-" && !ParseHex(hex->text, &bytes)))
                    return fail("raw wants a kind and hex bytes (or -)");
                writer->Raw(int(integer), bytes);
            } else if (w.rfind("size=", 0) == 0 && ParseInt(w.substr(5), &integer)) {
                // Follows its member: "int 5 size=8" writes a size of 8 before 4 bytes of data.
                writer->StatedSize(int(integer));
            } else if (w.rfind("count=", 0) == 0 && ParseInt(w.substr(6), &integer)) {
                writer->StatedCount(int(integer));
            } else if (w.rfind("flags=", 0) == 0 && ParseInt(w.substr(6), &integer)) {
                writer->Flags(uint8_t(integer));
            } else {
                // Also reached by size=, count= or flags= with something other than an integer
                // after it.
                return fail("unknown member '" + w + "'");
            }
        }
    }
    return true;
}

// *out is assigned only on success, so a failed compile leaves the caller's bytes as they were.
bool ScriptText_Compile(const std::string &text, std::vector<uint8_t> *out, std::string *error) {
    ScriptWriter writer;
    if (!ScriptText_Parse(text, &writer, error))
        return false;
    *out = writer.Build();
    return true;
}
