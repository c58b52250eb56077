// tools/mapbuild/mapdesc.cpp — the text form of a map description (README.md describes it).
#include "tools/mapbuild/mapbuild.h"

#include <cerrno>
#include <cstdlib>

namespace mapbuild {
namespace {

// Turns the text of a map description into a Description in two passes. The text is first cut
// whole into tokens that remember their line and whether they stood in quotes. A recursive-descent
// parser then walks them with one shared position, which its small readers (word, number, integer,
// point) move forward. Top-level keywords fill the lists of the Description, and an entity block
// hands over to its own method until its closing brace. A fault throws BuildError, so no partial
// result is returned.
struct token_t {
    std::string text;
    bool quoted;
    int line;
};

// Cuts by the first character of each piece. Comment marks count only where a token would start,
// so a#b or a//b stays one word. The cast to unsigned char matters because isspace is undefined
// for negative char values.
std::vector<token_t> tokenize(const std::string &text) {
    std::vector<token_t> out;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            line++;
            i++;
        } else if (isspace(static_cast<unsigned char>(c))) {
            i++;
        } else if (c == '#' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            // Stops on the newline rather than past it, so the newline branch still counts the
            // line.
            while (i < text.size() && text[i] != '\n')
                i++;
        } else if (c == '"') {
            size_t end = text.find('"', i + 1);
            // When no newline follows, find gives npos, which is never below end, so a string on
            // the last line passes. There are no escapes: the next quote closes the string.
            if (end == std::string::npos || text.find('\n', i + 1) < end)
                throw BuildError("line " + std::to_string(line) + ": a quoted string does not end on its line");
            out.push_back({text.substr(i + 1, end - i - 1), true, line});
            i = end + 1;
        } else if (c == '{' || c == '}') {
            out.push_back({std::string(1, c), false, line});
            i++;
        } else {
            // A brace or quote ends a word as a space does, so box{ gives two tokens.
            size_t start = i;
            while (i < text.size() && !isspace(static_cast<unsigned char>(text[i])) && text[i] != '{' && text[i] != '}' &&
                   text[i] != '"')
                i++;
            out.push_back({text.substr(start, i - start), false, line});
        }
    }
    return out;
}

class parser_t {
public:
    explicit parser_t(const std::string &text) : tokens(tokenize(text)) {}
    Description parse();

private:
    // Filled once by the constructor and not changed afterwards, which keeps the references handed
    // out by next valid.
    std::vector<token_t> tokens;
    // Index of the first unread token; equal to tokens.size() at the end.
    size_t pos = 0;

    [[noreturn]] void fail(const std::string &what) const {
        int line = pos < tokens.size() ? tokens[pos].line : (tokens.empty() ? 1 : tokens.back().line);
        throw BuildError("line " + std::to_string(line) + ": " + what);
    }
    bool atEnd() const { return pos >= tokens.size(); }
    const token_t &next(const char *what) {
        if (atEnd())
            fail(std::string("the description ends where ") + what + " should stand");
        return tokens[pos++];
    }
    // Consumes nothing. A quoted token never matches, so "}" in quotes does not close a block, and
    // at the end of the input the answer is false.
    bool peek(const char *text) const { return !atEnd() && !tokens[pos].quoted && tokens[pos].text == text; }
    void expect(const char *text) {
        if (!peek(text))
            fail(std::string("expected \"") + text + "\"");
        pos++;
    }
    // Takes quoted or bare text but refuses a bare brace, so a missing value is caught instead of
    // swallowing the end of a block.
    std::string word(const char *what) {
        const token_t &t = next(what);
        if (!t.quoted && (t.text == "{" || t.text == "}"))
            fail(std::string("expected ") + what);
        return t.text;
    }
    // The whole word must be a number: 12x leaves end on the x and fails, an empty quoted string
    // fails because nothing was read, and errno catches values out of double's range.
    float number(const char *what) {
        std::string t = word(what);
        char *end = nullptr;
        errno = 0;
        double v = strtod(t.c_str(), &end);
        if (end == t.c_str() || *end || errno)
            fail(std::string("expected a number for ") + what + ", found \"" + t + "\"");
        return float(v);
    }
    // Accepts signed and unsigned 32-bit values, so flag masks with the top bit set can be
    // written: 0xffffffff passes the range test and becomes -1. Base 0 also reads a leading 0 as
    // octal, so 010 is 8.
    int integer(const char *what) {
        std::string t = word(what);
        char *end = nullptr;
        errno = 0;
        long long v = strtoll(t.c_str(), &end, 0);   // hexadecimal with 0x
        if (end == t.c_str() || *end || errno || v < -2147483648LL || v > 4294967295LL)
            fail(std::string("expected an integer for ") + what + ", found \"" + t + "\"");
        return int(uint32_t(v));
    }
    // The braces guarantee evaluation from left to right, so the words land in x, y, z order;
    // arguments of a function call would have no such guarantee.
    vec3 point(const char *what) { return {number(what), number(what), number(what)}; }
    Entity entity();
};

// Each pass reads one top-level item, in whatever order they come; the lists keep the order of the
// text.
Description parser_t::parse() {
    Description d;
    while (!atEnd()) {
        std::string keyword = word("a keyword");
        if (keyword == "shader") {
            Shader s;
            s.name = word("the shader name");
            // Attributes may come in any order or be absent. The first word that is not one ends
            // the shader and is read as the next keyword.
            while (!atEnd() && (peek("contents") || peek("flags") || peek("nodraw") || peek("fog"))) {
                std::string attribute = word("a shader attribute");
                if (attribute == "contents")
                    s.contents = integer("the contents");
                else if (attribute == "flags")
                    s.surfaceFlags = integer("the surface flags");
                else if (attribute == "fog")
                    s.fog = true;
                else
                    s.draw = false;
            }
            d.shaders.push_back(s);
        } else if (keyword == "zone") {
            Zone z;
            z.cluster = integer("the zone's cluster");
            z.area = integer("the zone's area");
            z.mins = point("the zone's mins");
            z.maxs = point("the zone's maxs");
            d.zones.push_back(z);
        } else if (keyword == "hidden") {
            int a = integer("a cluster");
            int b = integer("a cluster");
            d.hidden.emplace_back(a, b);
        } else if (keyword == "light") {
            LightVolume v;
            v.mins = point("the light's mins");
            v.maxs = point("the light's maxs");
            auto colour = [&](const char *what) {
                std::array<uint8_t, 3> c{};
                for (uint8_t &channel : c) {
                    // Checked as an int before narrowing, since 256 would otherwise wrap to 0.
                    const int value = integer(what);
                    if (value < 0 || value > 255)
                        fail(std::string(what) + " must be 0 to 255");
                    channel = uint8_t(value);
                }
                return c;
            };
            v.ambient = colour("the ambient light");
            v.directed = colour("the directed light");
            v.direction = point("the light's direction");
            d.lights.push_back(v);
        } else if (keyword == "entity") {
            d.entities.push_back(entity());
        } else {
            // Steps back over the word just read, so the error names its line and not that of the
            // token after it.
            pos--;
            fail("unknown keyword \"" + keyword + "\"");
        }
    }
    return d;
}

// Starts after the keyword entity has been read and consumes both braces.
Entity parser_t::entity() {
    Entity e;
    expect("{");
    // If the closing brace is missing, peek stays false and next throws at the end of the input,
    // so the loop cannot run on.
    while (!peek("}")) {
        const token_t &t = next("a key, box, brush, patch, soup or flare");
        // Quotes alone mark a key: "box" in quotes is a key, bare box starts a brush. The value
        // may be quoted or bare.
        if (t.quoted) {
            std::string value = next("the key's value").text;
            e.keys.emplace_back(t.text, value);
        } else if (t.text == "box") {
            vec3 mins = point("the box's mins"), maxs = point("the box's maxs");
            // Written as a negated less-than so that NaN is refused along with equal or swapped
            // bounds.
            for (int k = 0; k < 3; k++)
                if (!(mins[k] < maxs[k]))
                    fail("a box needs mins below maxs");
            // The first name goes to the whole box, and side 0 keeps it. A bare word next that is
            // no item name commits the text to five side names; a quoted one is taken as the next
            // key.
            Brush b = BoxBrush(mins, maxs, word("the box's shader"));
            // Five more names give the sides their own shaders, in the order -x +x -y +y -z +z.
            if (!atEnd() && !tokens[pos].quoted && tokens[pos].text != "}" && tokens[pos].text != "box" &&
                tokens[pos].text != "brush" && tokens[pos].text != "patch" && tokens[pos].text != "soup" &&
                tokens[pos].text != "flare")
                for (int s = 1; s < 6; s++)
                    b.sides[s].shader = word("a side's shader");
            e.brushes.push_back(b);
        } else if (t.text == "brush") {
            Brush b;
            expect("{");
            while (!peek("}")) {
                expect("plane");
                Side s;
                s.normal = point("the plane's normal");
                s.dist = number("the plane's distance");
                s.shader = word("the plane's shader");
                b.sides.push_back(s);
            }
            expect("}");
            e.brushes.push_back(b);
        } else if (t.text == "patch") {
            Patch p;
            p.shader = word("the patch's shader");
            p.width = integer("the patch's width");
            p.height = integer("the patch's height");
            // Tested before any point is read, which bounds the loop below to 129 * 129 = 16641
            // points.
            if (p.width < 3 || p.height < 3 || p.width > 129 || p.height > 129)
                fail("a patch has 3 to 129 control points each way");
            expect("{");
            // The count comes from the sizes: a 3 by 3 patch needs exactly 9 points, 27 numbers.
            // Too few meet the brace in word, too many fail the expect after the loop.
            for (int i = 0; i < p.width * p.height; i++)
                p.points.push_back(point("a control point"));
            expect("}");
            e.patches.push_back(p);
        } else if (t.text == "flare") {
            // A flare has no braces: its shader and nine numbers are all required, in this order.
            Flare flare;
            flare.shader = word("the flare's shader");
            flare.origin = point("the flare's point");
            flare.color = point("the flare's colour");
            flare.normal = point("the flare's direction");
            e.flares.push_back(flare);
        } else if (t.text == "soup") {
            Soup soup;
            soup.shader = word("the soup's shader");
            expect("{");
            // Each pass takes four corners, 12 numbers; a brace in the middle of a quad fails in
            // word.
            while (!peek("}")) {
                std::array<vec3, 4> q;
                for (vec3 &corner : q)
                    corner = point("a quad's corner");
                soup.quads.push_back(q);
            }
            expect("}");
            if (soup.quads.empty())
                fail("a soup needs a quad");
            e.soups.push_back(soup);
        } else {
            pos--;
            fail("unknown entity item \"" + t.text + "\"");
        }
    }
    expect("}");
    return e;
}

} // namespace

// The constructor tokenizes the entire text first, so an unclosed quote near the end is reported
// before a grammar fault near the start.
Description ParseDescription(const std::string &text) { return parser_t(text).parse(); }

} // namespace mapbuild
