// renderer/assets/shader_script.cpp — the shader-script parser, the script loader and the
// implicit materials.
//
// A script is a list of materials: a name, then a brace block of material keywords and of
// stage blocks in braces. Keywords and their parameters stand on one line (a brace may end that
// line); the shared token reader handles comments and quotes. Scripts come from many editors, so
// every line end is made a LF before the parse.
#include "renderer/assets/shader_script.h"

#include "engine/common/common.h"
#include "renderer/assets/asset_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// What "surfaceparm" gives, by name.
struct surfaceParm_t {
    const char *name;
    // The contents and surfaceFlags bits are ORed into the material by the surfaceparm keyword, so
    // several surfaceparm lines add up. A row with both at 0 still counts as known and only spares
    // its name the warning.
    int contents;
    int surfaceFlags;
    bool clearSolid;   // the surface no longer blocks
};

// Searched by FindNamed without regard to case. No row sets SHADER_CONTENTS_SOLID, so once a row
// with clearSolid has removed that bit no later surfaceparm brings it back, and the order of the
// lines in a script doesn't matter.
const surfaceParm_t surfaceParms[] = {
    // name          contents                          surface flags                clears solid
    {"water",         SHADER_CONTENTS_WATER,            0,                            true},
    {"slime",         SHADER_CONTENTS_SLIME,            0,                            true},
    {"lava",          SHADER_CONTENTS_LAVA,             0,                            true},
    {"playerclip",    SHADER_CONTENTS_PLAYERCLIP,       0,                            true},
    {"monsterclip",   SHADER_CONTENTS_MONSTERCLIP,      0,                            true},
    {"shotclip",      SHADER_CONTENTS_SHOTCLIP,         0,                            true},
    {"nodrop",        SHADER_CONTENTS_NODROP,           0,                            true},
    {"nonsolid",      0,                                SHADER_SURF_NONSOLID,         true},
    {"origin",        SHADER_CONTENTS_ORIGIN,           0,                            true},
    {"trans",         SHADER_CONTENTS_TRANSLUCENT,      0,                            false},
    {"detail",        SHADER_CONTENTS_DETAIL,           0,                            false},
    {"structural",    SHADER_CONTENTS_STRUCTURAL,       0,                            false},
    {"areaportal",    SHADER_CONTENTS_AREAPORTAL,       0,                            true},
    {"clusterportal", SHADER_CONTENTS_CLUSTERPORTAL,    0,                            true},
    {"donotenter",    SHADER_CONTENTS_DONOTENTER,       0,                            true},
    {"fog",           SHADER_CONTENTS_FOG,              0,                            true},
    {"ladder",        SHADER_CONTENTS_LADDER,           0,                            true},   // a content, as our collision reads it
    {"sky",           0,                                SHADER_SURF_SKY,              false},
    {"lightfilter",   0,                                SHADER_SURF_LIGHTFILTER,      false},
    {"alphashadow",   0,                                SHADER_SURF_ALPHASHADOW,      false},
    {"hint",          0,                                SHADER_SURF_HINT,             false},
    {"slick",         0,                                SHADER_SURF_SLICK,            false},
    {"noimpact",      0,                                SHADER_SURF_NOIMPACT,         false},
    {"nomarks",       0,                                SHADER_SURF_NOMARKS,          false},
    {"nodamage",      0,                                SHADER_SURF_NODAMAGE,         false},
    {"metalsteps",    0,                                SHADER_SURF_METALSTEPS,       false},
    {"flesh",         0,                                SHADER_SURF_FLESH,            false},
    {"nosteps",       0,                                SHADER_SURF_NOSTEPS,          false},
    {"nodraw",        0,                                SHADER_SURF_NODRAW,           false},
    {"pointlight",    0,                                SHADER_SURF_POINTLIGHT,       false},
    {"nolightmap",    0,                                SHADER_SURF_NOLIGHTMAP,       false},
    {"nodlight",      0,                                SHADER_SURF_NODLIGHT,         false},
    {"dust",          0,                                SHADER_SURF_DUST,             false},
    // The map compiler's own: they shape the compile and mean nothing to the game.
    {"lightgrid",     0,                                0,                            false},
    {"antiportal",    0,                                0,                            false},
    {"skip",          0,                                0,                            false},
    {"botclip",       0,                                0,                            false},
};

// The row shape for plain word-to-value tables. FindNamed asks only for a member called name,
// which is why surfaceParm_t and namedBlend_t work with it as well.
template <typename T> struct named_t {
    const char *name;
    T value;
};

const named_t<genFunc_t> waveFuncs[] = {
    {"sin", GF_SIN}, {"square", GF_SQUARE}, {"triangle", GF_TRIANGLE},
    {"sawtooth", GF_SAWTOOTH}, {"inversesawtooth", GF_INVERSE_SAWTOOTH}, {"noise", GF_NOISE},
};

// Shared by rgbGen and alphaGen through ParseColorGen, so a name added here is accepted by both
// keywords.
const named_t<colorGen_t> colorGens[] = {
    {"identity", CGEN_IDENTITY}, {"identityLighting", CGEN_IDENTITY_LIGHTING}, {"vertex", CGEN_VERTEX},
    {"exactVertex", CGEN_EXACT_VERTEX}, {"wave", CGEN_WAVE}, {"const", CGEN_CONST},
    {"entity", CGEN_ENTITY}, {"lightingDiffuse", CGEN_LIGHTING_DIFFUSE},
    {"oneMinusVertex", CGEN_ONE_MINUS_VERTEX}, {"oneMinusEntity", CGEN_ONE_MINUS_ENTITY},
    {"lightingSpecular", CGEN_LIGHTING_SPECULAR}, {"portal", CGEN_PORTAL},
};

// Keywords of the map compiler and the editor that share the scripts; the renderer skips them
// with their parameters and without a word. "qer_" and "q3map_" keywords are theirs too.
const char *const toolKeywords[] = {"light", "tesssize", "fogonly"};

// Source and destination have separate tables because the accepted names differ: GL_DST_COLOR and
// GL_SRC_ALPHA_SATURATE are found only as a source, GL_SRC_COLOR only as a destination. A name on
// the wrong side is reported as unknown and GL_ONE takes its place.
const named_t<blendFactor_t> srcFactors[] = {
    {"GL_ONE", BLEND_ONE}, {"GL_ZERO", BLEND_ZERO},
    {"GL_DST_COLOR", BLEND_DST_COLOR}, {"GL_ONE_MINUS_DST_COLOR", BLEND_ONE_MINUS_DST_COLOR},
    {"GL_SRC_ALPHA", BLEND_SRC_ALPHA}, {"GL_ONE_MINUS_SRC_ALPHA", BLEND_ONE_MINUS_SRC_ALPHA},
    {"GL_DST_ALPHA", BLEND_DST_ALPHA}, {"GL_ONE_MINUS_DST_ALPHA", BLEND_ONE_MINUS_DST_ALPHA},
    {"GL_SRC_ALPHA_SATURATE", BLEND_SRC_ALPHA_SATURATE},
};
const named_t<blendFactor_t> dstFactors[] = {
    {"GL_ONE", BLEND_ONE}, {"GL_ZERO", BLEND_ZERO},
    {"GL_SRC_COLOR", BLEND_SRC_COLOR}, {"GL_ONE_MINUS_SRC_COLOR", BLEND_ONE_MINUS_SRC_COLOR},
    {"GL_SRC_ALPHA", BLEND_SRC_ALPHA}, {"GL_ONE_MINUS_SRC_ALPHA", BLEND_ONE_MINUS_SRC_ALPHA},
    {"GL_DST_ALPHA", BLEND_DST_ALPHA}, {"GL_ONE_MINUS_DST_ALPHA", BLEND_ONE_MINUS_DST_ALPHA},
};

// The three named blends: source factor, destination factor.
struct namedBlend_t {
    const char *name;
    blendFactor_t src, dst;
};
const namedBlend_t namedBlends[] = {
    {"add", BLEND_ONE, BLEND_ONE},
    {"filter", BLEND_DST_COLOR, BLEND_ZERO},
    {"blend", BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA},
};

// The values are floats because a script may also give a number, and "sort 5.5" then falls between
// seeThrough and banner. The "portal" row must stay: the portal keyword looks it up and uses the
// result without a null test.
const named_t<float> sortNames[] = {
    {"portal", 1}, {"sky", 2}, {"opaque", 3}, {"decal", 4}, {"seeThrough", 5},
    {"banner", 6}, {"underwater", 8}, {"additive", 9}, {"nearest", 16},
};

// Several words lead to the same value, so "twosided", "none" and "disable" are interchangeable in
// a script.
const named_t<cullType_t> cullNames[] = {
    {"front", CULL_FRONT}, {"back", CULL_BACK}, {"backside", CULL_BACK}, {"backsided", CULL_BACK},
    {"none", CULL_NONE}, {"twosided", CULL_NONE}, {"disable", CULL_NONE},
};

const named_t<alphaFunc_t> alphaFuncs[] = {{"GT0", AFUNC_GT0}, {"LT128", AFUNC_LT128}, {"GE128", AFUNC_GE128}};

const named_t<texCoordGen_t> tcGens[] = {
    {"base", TCGEN_BASE}, {"texture", TCGEN_BASE}, {"lightmap", TCGEN_LIGHTMAP}, {"environment", TCGEN_ENVIRONMENT},
    {"vector", TCGEN_VECTOR},
};

template <typename T, size_t N>
const T *FindNamed(const T (&table)[N], const char *name) {
    // The array is taken by reference so that its length N is deduced. The first match wins, and
    // the pointer returned leads into the static table, so it stays valid. No table has an empty
    // name, so the "" that Arg gives for a missing parameter finds nothing and ends in the
    // caller's "unknown" warning.
    for (const T &entry : table)
        if (Q_stricmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

bool Is(const char *token, const char *keyword) { return Q_stricmp(token, keyword) == 0; }

bool IsToolKeyword(const char *keyword) {
    // The lengths 4 and 6 cover just the prefixes, so "qer_editorimage" matches whatever follows
    // the underscore. The names in toolKeywords must match whole, so a longer word that merely
    // starts with "light" is not swallowed.
    if (!Q_stricmpn(keyword, "qer_", 4) || !Q_stricmpn(keyword, "q3map_", 6))
        return true;
    for (const char *name : toolKeywords)
        if (Is(keyword, name))
            return true;
    return false;
}

// One script being parsed: its cursor and the place for messages.
class scriptParser_t {
public:
    // Keeps the pointer to the text and not a copy, so the text must be terminated and outlive the
    // parser. Line numbers come from COM_GetCurrentParseLine, which takes no parser argument: that
    // state is shared, so finish one parse before starting another.
    scriptParser_t(const char *fileName, const char *text) : file_(fileName ? fileName : "(unnamed)"), p_(text) {
        COM_BeginParseSession(file_.c_str());
    }

    // Returns how many materials were added to the library; duplicates and dropped materials don't
    // count.
    int Parse(shaderLibrary_t &library);

private:
    // The format attribute counts the hidden this pointer as argument 1, hence 2 for the format
    // and 3 for the first value.
    void Warn(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    const char *Next();                      // the next token, on this line or a later one
    // The pointer leads into arg_ and its text changes with the next Arg, so callers that need a
    // parameter after reading another one copy it into a std::string first.
    const char *Arg();                       // the next token of this line; "" once it has ended
    // Valid only straight after an Arg, since it just marks arg_ for a second reading. One token
    // can be held this way, and Next discards the mark.
    void PushBack() { pushedBack_ = true; }  // the last Arg is read again
    // An empty token alone doesn't mean the end, because a quoted empty string gives one too. The
    // loops therefore test for an empty token and AtEnd together.
    bool AtEnd() const { return p_ == nullptr; }
    void DropRestOfLine(const char *keyword);
    bool Float(const char *keyword, float *out);
    bool Floats(const char *keyword, float *out, int count);
    // The count must be at least 1, since without a bracket the first token is stored before the
    // count is looked at.
    bool Vector(const char *keyword, float *out, int count);   // "( a b c )", brackets optional
    bool Wave(const char *keyword, waveForm_t *wave);

    bool ParseMaterial(shaderMaterial_t &m);
    void MaterialKeyword(const char *keyword, shaderMaterial_t &m);
    bool ParseStage(shaderStage_t &s);
    void StageKeyword(const char *keyword, shaderStage_t &s);
    void ParseDeform(shaderMaterial_t &m);
    void ParseTexMod(shaderStage_t &s);
    void ParseColorGen(const char *keyword, colorGen_t *gen, waveForm_t *wave, float *constant, int constCount,
                       float *portalRange = nullptr);
    bool ImageName(const char *keyword, std::string *out);

    std::string file_;
    const char *p_;
    // Arg leaves this alone on purpose: reading to the end of a line moves the reader on to the
    // next one, yet a warning about a missing parameter still names the line of the keyword.
    int line_ = 1;             // line of the last token read by Next, for messages
    bool lineEnded_ = false;   // Arg reached the end of the line: the cursor is on the next one
    bool pushedBack_ = false;
    std::string arg_;
    std::string brace_;        // a brace that ended a keyword's line, for the next Next
};

// Starts a new keyword, so the state Arg kept about the old line is cleared. A brace held back by
// Arg is delivered before anything more is read from the text.
const char *scriptParser_t::Next() {
    lineEnded_ = false;
    pushedBack_ = false;
    if (!brace_.empty()) {
        arg_ = brace_;
        brace_.clear();
        return arg_.c_str();
    }
    const char *token = COM_ParseExt(&p_, qtrue);
    line_ = COM_GetCurrentParseLine();
    return token;
}

// Once the reader has crossed the line's end it stands on the next line, so asking again
// would take that line's first token; the flag keeps every later Arg of this line empty.
const char *scriptParser_t::Arg() {
    // A token that was pushed back is still in arg_ and is served before the end-of-line test, so
    // it is seen even if it was the last one on its line.
    if (pushedBack_) {
        pushedBack_ = false;
        return arg_.c_str();
    }
    if (lineEnded_ || !p_) {
        arg_.clear();
        return arg_.c_str();
    }
    arg_ = COM_ParseExt(&p_, qfalse);
    // "map x }" closes the stage on the keyword's own line: the brace is no parameter, and
    // taken as one it would leave the block open and swallow the rest of the file.
    if (arg_ == "{" || arg_ == "}") {
        // With "map x }", the Arg in DropRestOfLine meets the brace, stores it here and returns
        // "", which ends the line for the keyword. The following Next hands out "}" and ParseStage
        // closes the stage.
        brace_ = arg_;
        arg_.clear();
    }
    // Three cases arrive here empty: the line ended, the text ended, or a brace was held back. In
    // each of them later calls must go on returning "" until Next starts the next keyword.
    if (arg_.empty())
        lineEnded_ = true;
    return arg_.c_str();
}

void scriptParser_t::Warn(const char *fmt, ...) {
    char text[MAX_STRING_CHARS];
    va_list args;
    va_start(args, fmt);
    // The message is formatted into a buffer of fixed size first, so that file and line can be put
    // in front of it.
    Q_vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Com_PrintMessage("^3WARNING: %s line %d: %s\n", file_.c_str(), line_, text);
}

// Parameters beyond those a keyword takes are reported once and skipped.
void scriptParser_t::DropRestOfLine(const char *keyword) {
    bool warned = false;
    // Reading on matters as much as the warning: a parameter left behind would be taken by the
    // following Next as a keyword. "nopicmip 1 2" gives one warning and consumes both numbers.
    while (Arg()[0]) {
        if (!warned)
            Warn("extra parameters after '%s' ignored", keyword);
        warned = true;
    }
}

bool scriptParser_t::Float(const char *keyword, float *out) {
    const char *token = Arg();
    // This is the only way Float fails, and by then Arg has marked the line as ended. Callers may
    // therefore return at once without reading the rest of the line.
    if (!token[0]) {
        Warn("missing parameters for '%s'", keyword);
        return false;
    }
    // A word that is no number reads as 0 without a message. One too large for a float, such as
    // "1e99", becomes infinite and is replaced by 0 below.
    const float value = strtof(token, nullptr);
    // A script number that is not finite would poison every vertex it touches.
    *out = std::isfinite(value) ? value : 0.0f;
    return true;
}

bool scriptParser_t::Floats(const char *keyword, float *out, int count) {
    // Stops at the first missing number, with the earlier ones already written to out. Callers
    // that must not keep half a result read into a local first.
    for (int i = 0; i < count; i++)
        if (!Float(keyword, &out[i]))
            return false;
    return true;
}

bool scriptParser_t::Vector(const char *keyword, float *out, int count) {
    const char *token = Arg();
    if (!token[0]) {
        Warn("missing parameters for '%s'", keyword);
        return false;
    }
    int filled = 0;
    // Without a bracket the token just read is already the first number. For "1 0 0" it goes to
    // out[0], filled becomes 1 and Floats reads the other two; for "( 1 0 0 )" filled stays 0 and
    // Floats reads all three.
    if (strcmp(token, "(") != 0) {
        const float value = strtof(token, nullptr);
        out[filled++] = std::isfinite(value) ? value : 0.0f;
    }
    if (!Floats(keyword, out + filled, count - filled))
        return false;
    // The closing bracket, when there is one, belongs to the vector.
    if (strcmp(Arg(), ")") != 0)
        PushBack();
    // Pushing back lets two vectors follow each other without brackets. In "tcGen vector 1 0 0 0 1
    // 0" the fourth number is read while looking for ")", is put back, and becomes the first
    // number of the second vector.
    return true;
}

bool scriptParser_t::Wave(const char *keyword, waveForm_t *wave) {
    const char *token = Arg();
    if (!token[0]) {
        Warn("missing wave form for '%s'", keyword);
        return false;
    }
    const auto *func = FindNamed(waveFuncs, token);
    if (!func) {
        Warn("unknown wave form '%s' for '%s'", token, keyword);
        return false;
    }
    // Built in a local and copied out only when all four numbers are there, so on failure the
    // caller's wave is as it was.
    waveForm_t w;
    w.func = func->value;
    float v[4];
    if (!Floats(keyword, v, 4))
        return false;
    // The script's order is function, base, amplitude, phase, frequency: "sin 0.5 0.25 0 2" gives
    // base 0.5, amplitude 0.25, phase 0 and frequency 2.
    w.base = v[0], w.amplitude = v[1], w.phase = v[2], w.frequency = v[3];
    *wave = w;
    return true;
}

bool scriptParser_t::ImageName(const char *keyword, std::string *out) {
    const char *token = Arg();
    if (!token[0]) {
        Warn("missing picture for '%s'", keyword);
        return false;
    }
    // The limit leaves room for a terminator in a MAX_QPATH buffer. On refusal *out is not
    // touched, so the stage keeps the picture it had.
    if (strlen(token) >= MAX_QPATH) {
        Warn("picture name for '%s' is longer than %d characters", keyword, MAX_QPATH - 1);
        return false;
    }
    *out = token;
    return true;
}

int scriptParser_t::Parse(shaderLibrary_t &library) {
    int added = 0;
    for (;;) {
        // Copied, because the name is needed after the whole block has been read and the token's
        // storage is reused by then.
        std::string name = Next();
        if (name.empty() && AtEnd())
            break;
        // Taken now, since ParseMaterial moves the reader on. This is the line stored in the
        // material and quoted when a duplicate turns up.
        const int line = COM_GetCurrentParseLine();
        if (name == "{" || name == "}") {
            Warn("'%s' where a material name belongs", name.c_str());
            if (name == "{")
                SkipBracedSection(&p_);
            continue;
        }
        // Next may cross lines, so the brace can stand on the name's line or on a later one.
        const std::string brace = Next();
        // The second token is given up with the name. For "foo bar {" the warning names foo, and
        // the loop then reads "{" as a name and goes through the stray-brace case above.
        if (brace != "{") {
            Warn("material '%s' is not followed by '{'", name.c_str());
            if (AtEnd())
                break;
            continue;
        }
        shaderMaterial_t m;
        m.name = name;
        m.file = file_;
        m.line = line;
        // Only the unfinished material is lost. Those already added stay in the library and in the
        // count, and as the text is used up there is nothing to go on with.
        if (!ParseMaterial(m)) {
            Warn("material '%s' ends with the file and is dropped", name.c_str());
            break;
        }
        // Checked after the block has been parsed, so the cursor already stands behind the closing
        // brace and the loop can simply go on with the next name.
        if (name.size() >= MAX_QPATH) {
            Warn("material name '%.32s...' is longer than %d characters; dropped", name.c_str(), MAX_QPATH - 1);
            continue;
        }
        const std::string key = ShaderScript_Key(name.c_str());
        // The library may already hold materials from other scripts, so a duplicate is found
        // across files and the order in which files are parsed decides which definition stays.
        auto found = library.materials.find(key);
        if (found != library.materials.end()) {
            // The first definition wins; later ones are noted for whoever edits the scripts.
            Com_DevPrint("material '%s' of %s line %d is already defined in %s line %d; skipped\n", name.c_str(),
                         file_.c_str(), line, found->second.file.c_str(), found->second.line);
            continue;
        }
        library.materials.emplace(key, std::move(m));
        added++;
    }
    return added;
}

// Reads up to and past the material's closing brace. false when the text ends first.
bool scriptParser_t::ParseMaterial(shaderMaterial_t &m) {
    for (;;) {
        const std::string token = Next();
        if (token.empty() && AtEnd())
            return false;
        if (token == "}")
            return true;
        if (token == "{") {
            // Tested before the stage is read, so stages never grows beyond SHADER_MAX_STAGES. The
            // surplus block must still be passed over, or its lines would be taken as material
            // keywords.
            if (m.stages.size() >= SHADER_MAX_STAGES) {
                Warn("material '%s' has more than %d stages; the rest are ignored", m.name.c_str(), SHADER_MAX_STAGES);
                if (!SkipBracedSection(&p_))
                    return false;
                continue;
            }
            shaderStage_t stage;
            // ParseStage fails only when the text has ended, so the whole material fails with it
            // and no partly read stage is stored.
            if (!ParseStage(stage))
                return false;
            m.stages.push_back(std::move(stage));
            continue;
        }
        MaterialKeyword(token.c_str(), m);
    }
}

// Applies one keyword at once to the material, so where a keyword sets a single value the later
// line wins. Each branch must leave the line used up: either it falls through to DropRestOfLine,
// which reports leftovers, or it empties the line itself and returns.
void scriptParser_t::MaterialKeyword(const char *keyword, shaderMaterial_t &m) {
    // Editor and map-compiler keywords share the scripts; they mean nothing to the renderer.
    if (IsToolKeyword(keyword)) {
        while (Arg()[0]) {
        }
        return;
    }
    if (Is(keyword, "cull")) {
        const char *token = Arg();
        const auto *cull = FindNamed(cullNames, token);
        if (cull)
            m.cull = cull->value;
        else
            Warn("unknown cull '%s'", token);
    } else if (Is(keyword, "sort")) {
        // Takes a name or a number that starts with a digit: "sort additive" and "sort 9" both
        // give 9. A leading minus sign or point counts as an unknown name and leaves the sort as
        // it was.
        const char *token = Arg();
        const auto *sort = FindNamed(sortNames, token);
        if (sort)
            m.sort = sort->value;
        else if (token[0] >= '0' && token[0] <= '9')
            m.sort = strtof(token, nullptr);
        else
            Warn("unknown sort '%s'", token);
        if (!std::isfinite(m.sort))
            m.sort = 0;
    } else if (Is(keyword, "nomipmaps")) {
        // Switching off mipmaps also sets noPicMip; nopicmip alone leaves mipmaps on.
        m.noMipMaps = m.noPicMip = true;
    } else if (Is(keyword, "nopicmip")) {
        m.noPicMip = true;
    } else if (Is(keyword, "polygonOffset")) {
        m.polygonOffset = true;
    } else if (Is(keyword, "portal")) {
        m.portal = true;
        // The same value as "sort portal". A sort line further down in the material replaces it,
        // and one further up is replaced by it.
        m.sort = FindNamed(sortNames, "portal")->value;
    } else if (Is(keyword, "entityMergable")) {
        m.entityMergable = true;
    } else if (Is(keyword, "cloudParms")) {
        // An older form of the cloud layer: its height, and the rest of the line for the sky.
        const char *token = Arg();
        // Only a finite height above 0 is taken over; otherwise cloudHeight keeps its value.
        // Unlike skyParms this doesn't set hasSky.
        const float height = token[0] ? strtof(token, nullptr) : 0.0f;
        if (std::isfinite(height) && height > 0)
            m.cloudHeight = height;
        while (Arg()[0]) {
        }
        return;
    } else if (Is(keyword, "surfaceparm")) {
        const char *token = Arg();
        const auto *parm = FindNamed(surfaceParms, token);
        if (!parm) {
            Warn("unknown surfaceparm '%s'", token);
        } else {
            // For "surfaceparm water" the water bit is added and the solid bit removed; for
            // "surfaceparm trans" the translucent bit is added and the solid bit stays as it is.
            m.contentFlags |= parm->contents;
            if (parm->clearSolid)
                m.contentFlags &= ~SHADER_CONTENTS_SOLID;
            m.surfaceFlags |= parm->surfaceFlags;
        }
    } else if (Is(keyword, "deformVertexes")) {
        ParseDeform(m);
    } else if (Is(keyword, "skyParms")) {
        // Each declarator is initialised in full before the next, so the three reads happen from
        // left to right. The strings are copies, as each Arg overwrites the one before.
        std::string far = Arg(), cloud = Arg(), nearBox = Arg();
        m.hasSky = true;
        m.skyFarBox = far.empty() ? "-" : far;
        // Missing, "-", zero, negative and non-finite heights all end at the default: "skyParms
        // env/sky - -" gives the far box env/sky, a cloud height of 512 and "-" for the near box.
        const float height = cloud.empty() || cloud == "-" ? 0.0f : strtof(cloud.c_str(), nullptr);
        m.cloudHeight = std::isfinite(height) && height > 0 ? height : 512.0f;   // the usual cloud layer
        m.skyNearBox = nearBox.empty() ? "-" : nearBox;
    } else if (Is(keyword, "fogParms")) {
        // hasFog is set only after the three colour values and the depth have all been read, so it
        // must be tested before the other fog fields are used.
        if (Vector(keyword, m.fogColor, 3) && Float(keyword, &m.fogDepthForOpaque))
            m.hasFog = true;
    } else {
        Warn("unknown keyword '%s' in material '%s'", keyword, m.name.c_str());
        while (Arg()[0]) {
        }
        return;
    }
    DropRestOfLine(keyword);
}

void scriptParser_t::ParseDeform(shaderMaterial_t &m) {
    const std::string type = Arg();
    // Checked before anything is built, so deforms stays within SHADER_MAX_DEFORMS. The line is
    // emptied here so that DropRestOfLine adds no second warning.
    if (m.deforms.size() >= SHADER_MAX_DEFORMS) {
        Warn("more than %d deformVertexes; '%s' ignored", SHADER_MAX_DEFORMS, type.c_str());
        while (Arg()[0]) {
        }
        return;
    }
    deformVertexes_t d;
    const char *kw = "deformVertexes";
    if (Is(type.c_str(), "wave")) {
        float division;
        if (!Float(kw, &division))
            return;
        // The division is inverted below, where 0 would give an infinite spread. A division of 100
        // is stored as a spread of 0.01.
        if (division == 0) {
            Warn("deformVertexes wave with a division of 0 ignored");
            while (Arg()[0]) {
            }
            return;
        }
        d.type = DEFORM_WAVE;
        d.spread = 1.0f / division;
        if (!Wave(kw, &d.wave))
            return;
    } else if (Is(type.c_str(), "normal")) {
        d.type = DEFORM_NORMAL;
        if (!Floats(kw, d.values, 2))
            return;
    } else if (Is(type.c_str(), "bulge")) {
        d.type = DEFORM_BULGE;
        if (!Floats(kw, d.values, 3))
            return;
    } else if (Is(type.c_str(), "move")) {
        d.type = DEFORM_MOVE;
        if (!Floats(kw, d.values, 3) || !Wave(kw, &d.wave))
            return;
    } else if (Is(type.c_str(), "autosprite")) {
        d.type = DEFORM_AUTOSPRITE;
    } else if (Is(type.c_str(), "autosprite2")) {
        d.type = DEFORM_AUTOSPRITE2;
    } else if (Is(type.c_str(), "projectionShadow")) {
        d.type = DEFORM_PROJECTION_SHADOW;
    } else if (!Q_stricmpn(type.c_str(), "text", 4) && type.size() == 5 && type[4] >= '0' &&
               type[4] < '0' + SHADER_MAX_DEFORM_TEXTS) {
        // "text3" becomes DEFORM_TEXT0 + 3, which needs the text values of the enum to be
        // consecutive. The size test admits a single digit, and the digit must lie below
        // SHADER_MAX_DEFORM_TEXTS.
        d.type = deformType_t(DEFORM_TEXT0 + (type[4] - '0'));
    } else {
        Warn("unknown deformVertexes '%s'", type.c_str());
        while (Arg()[0]) {
        }
        return;
    }
    // Reached only when every parameter was read; the failing branches return earlier, so a broken
    // line adds no deform.
    m.deforms.push_back(d);
}

// Reads up to and past the stage's closing brace. false when the text ends first.
bool scriptParser_t::ParseStage(shaderStage_t &s) {
    for (;;) {
        const std::string token = Next();
        if (token.empty() && AtEnd())
            return false;
        if (token == "}")
            return true;
        if (token == "{") {
            // The inner block has to be passed as a unit, as its closing brace would otherwise end
            // the stage too early.
            Warn("a '{' inside a stage; the block is skipped");
            if (!SkipBracedSection(&p_))
                return false;
            continue;
        }
        StageKeyword(token.c_str(), s);
    }
}

void scriptParser_t::StageKeyword(const char *keyword, shaderStage_t &s) {
    if (Is(keyword, "map") || Is(keyword, "clampMap")) {
        std::string image;
        if (ImageName(keyword, &image)) {
            // A new picture replaces the former list and resets the animation, so a map line after
            // an animMap leaves a still picture. The two built-in names below change the kind and
            // empty the list, since no file belongs to them.
            s.images.assign(1, image);
            s.clamp = Is(keyword, "clampMap");
            s.animFrequency = 0;
            s.imageKind = STAGE_IMAGE_FILE;
            if (Is(image.c_str(), "$lightmap")) {
                s.imageKind = STAGE_IMAGE_LIGHTMAP;
                s.tcGen = TCGEN_LIGHTMAP;   // a lightmap is always read with its own coordinates
                s.images.clear();
            } else if (Is(image.c_str(), "$whiteimage")) {
                s.imageKind = STAGE_IMAGE_WHITE;
                s.images.clear();
            }
        }
    } else if (Is(keyword, "videoMap")) {
        std::string movie;
        if (ImageName(keyword, &movie)) {
            s.imageKind = STAGE_IMAGE_VIDEO;
            s.images.assign(1, movie);
            // Frequency and clamping left by an earlier animMap or clampMap in the same stage are
            // cleared.
            s.animFrequency = 0;
            s.clamp = false;
        }
    } else if (Is(keyword, "detail")) {
        s.detail = true;
    } else if (IsToolKeyword(keyword)) {
        while (Arg()[0]) {
        }
        return;
    } else if (Is(keyword, "animMap")) {
        float frequency;
        if (!Float(keyword, &frequency))
            return;
        // Collected apart from the stage, so an animMap without usable frames leaves the stage's
        // former picture in place.
        std::vector<std::string> frames;
        for (;;) {
            const char *token = Arg();
            if (!token[0])
                break;
            // Tested when a further name has already been read, so exactly SHADER_MAX_ANIM_FRAMES
            // names pass without a warning.
            if (frames.size() >= SHADER_MAX_ANIM_FRAMES) {
                Warn("animMap with more than %d frames; the rest are ignored", SHADER_MAX_ANIM_FRAMES);
                while (Arg()[0]) {
                }
                break;
            }
            if (strlen(token) >= MAX_QPATH) {
                Warn("animMap frame name is longer than %d characters; ignored", MAX_QPATH - 1);
                // Only this frame is left out; the names after it still count, so the animation
                // gets shorter by one.
                continue;
            }
            frames.push_back(token);
        }
        if (frames.empty()) {
            Warn("animMap without frames");
            return;
        }
        s.imageKind = STAGE_IMAGE_FILE;
        s.images = std::move(frames);
        s.animFrequency = frequency;
        s.clamp = false;
        return;   // the frame list took the whole line
    } else if (Is(keyword, "blendFunc")) {
        // Copied, because reading the second factor would overwrite it.
        const std::string first = Arg();
        if (first.empty()) {
            Warn("missing parameters for 'blendFunc'");
            return;
        }
        // A named blend takes one word and sets both factors, so the second parameter is read only
        // when this lookup fails. "blendFunc filter" gives BLEND_DST_COLOR and BLEND_ZERO, the
        // picture multiplied by what is already drawn.
        if (const namedBlend_t *named = FindNamed(namedBlends, first.c_str())) {
            s.srcBlend = named->src;
            s.dstBlend = named->dst;
        } else {
            const std::string second = Arg();
            // The factors are judged separately, so one bad name doesn't lose the other.
            // "blendFunc GL_ZERO" alone keeps the zero source and gets GL_ONE as destination, with
            // a warning for the empty name.
            const auto *src = FindNamed(srcFactors, first.c_str());
            const auto *dst = FindNamed(dstFactors, second.c_str());
            if (!src)
                Warn("unknown blend source '%s'; GL_ONE used", first.c_str());
            if (!dst)
                Warn("unknown blend destination '%s'; GL_ONE used", second.c_str());
            s.srcBlend = src ? src->value : BLEND_ONE;
            s.dstBlend = dst ? dst->value : BLEND_ONE;
        }
    } else if (Is(keyword, "rgbGen")) {
        ParseColorGen(keyword, &s.rgbGen, &s.rgbWave, s.constColor, 3);
        s.rgbGenGiven = true;
    } else if (Is(keyword, "alphaGen")) {
        // constAlpha is handed over as an array of one, matching the count of 1. Only this call
        // passes a portal range; for "rgbGen portal" a number after it is reported as an extra
        // parameter.
        ParseColorGen(keyword, &s.alphaGen, &s.alphaWave, &s.constAlpha, 1, &s.portalRange);
    } else if (Is(keyword, "tcGen")) {
        const char *token = Arg();
        if (const auto *gen = FindNamed(tcGens, token)) {
            // The two vectors must be read in full before tcGen is set, so an incomplete line
            // doesn't switch the stage to TCGEN_VECTOR. Vector fails only at the end of the line,
            // so nothing is left to drop.
            if (gen->value == TCGEN_VECTOR &&
                !(Vector(keyword, s.tcGenVectors[0], 3) && Vector(keyword, s.tcGenVectors[1], 3)))
                return;
            s.tcGen = gen->value;
        } else {
            Warn("unknown tcGen '%s'", token);
        }
    } else if (Is(keyword, "tcMod")) {
        ParseTexMod(s);
    } else if (Is(keyword, "depthWrite")) {
        s.depthWrite = true;
    } else if (Is(keyword, "depthFunc")) {
        const char *token = Arg();
        if (Is(token, "lequal"))
            s.depthFunc = DFUNC_LEQUAL;
        else if (Is(token, "equal"))
            s.depthFunc = DFUNC_EQUAL;
        else
            Warn("unknown depthFunc '%s'", token);
    } else if (Is(keyword, "alphaFunc")) {
        const char *token = Arg();
        if (const auto *func = FindNamed(alphaFuncs, token))
            s.alphaFunc = func->value;
        else
            Warn("unknown alphaFunc '%s'", token);
    } else {
        Warn("unknown stage keyword '%s'", keyword);
        // The parameters go with the unknown keyword, without a second warning; left in place they
        // would be read as keywords themselves.
        while (Arg()[0]) {
        }
        return;
    }
    DropRestOfLine(keyword);
}

void scriptParser_t::ParseColorGen(const char *keyword, colorGen_t *gen, waveForm_t *wave, float *constant,
                                   int constCount, float *portalRange) {
    // The generator is written last, so an unknown name or an incomplete wave or constant returns
    // with the previous generator still in force.
    const char *token = Arg();
    const auto *named = FindNamed(colorGens, token);
    if (!named) {
        Warn("unknown %s '%s'", keyword, token);
        return;
    }
    if (named->value == CGEN_WAVE) {
        if (!Wave(keyword, wave))
            return;
    } else if (named->value == CGEN_CONST) {
        // Room for three numbers, so constCount must not exceed 3. The caller's constant changes
        // only once all of them have been read.
        float values[3];
        if (!Vector(keyword, values, constCount))
            return;
        std::copy(values, values + constCount, constant);
    } else if (named->value == CGEN_PORTAL && portalRange) {
        // The range is optional; the default keeps the record's value.
        const char *token = Arg();
        if (token[0]) {
            // A range that is zero, negative or not finite is passed over and the old range kept,
            // but the generator still becomes CGEN_PORTAL.
            const float range = strtof(token, nullptr);
            if (std::isfinite(range) && range > 0)
                *portalRange = range;
        }
    }
    *gen = named->value;
}

void scriptParser_t::ParseTexMod(shaderStage_t &s) {
    const std::string type = Arg();
    if (s.texMods.size() >= SHADER_MAX_TEXMODS) {
        Warn("more than %d tcMods; '%s' ignored", SHADER_MAX_TEXMODS, type.c_str());
        while (Arg()[0]) {
        }
        return;
    }
    // Filled in a local and appended at the end, so texMods holds only complete entries, in the
    // order of the script's lines.
    texMod_t t;
    const char *kw = "tcMod";
    bool ok;
    if (Is(type.c_str(), "scroll")) {
        t.type = TMOD_SCROLL;
        ok = Floats(kw, t.values, 2);
    } else if (Is(type.c_str(), "rotate")) {
        t.type = TMOD_ROTATE;
        ok = Floats(kw, t.values, 1);
    } else if (Is(type.c_str(), "scale")) {
        t.type = TMOD_SCALE;
        ok = Floats(kw, t.values, 2);
    } else if (Is(type.c_str(), "turb")) {
        // The script names no wave function for turb, so the sine is set here and the four numbers
        // follow Wave's order: "turb 0 0.1 0 0.5" means base 0, amplitude 0.1, phase 0, frequency
        // 0.5.
        t.type = TMOD_TURB;
        float v[4];
        ok = Floats(kw, v, 4);
        t.wave.func = GF_SIN;
        t.wave.base = v[0], t.wave.amplitude = v[1], t.wave.phase = v[2], t.wave.frequency = v[3];
    } else if (Is(type.c_str(), "stretch")) {
        t.type = TMOD_STRETCH;
        ok = Wave(kw, &t.wave);
    } else if (Is(type.c_str(), "transform")) {
        t.type = TMOD_TRANSFORM;
        ok = Floats(kw, t.values, 6);
    } else if (Is(type.c_str(), "entityTranslate")) {
        t.type = TMOD_ENTITY_TRANSLATE;
        ok = true;
    } else {
        Warn("unknown tcMod '%s'", type.c_str());
        while (Arg()[0]) {
        }
        return;
    }
    if (ok)
        s.texMods.push_back(t);
}

} // namespace

// Storing and finding both go through this key, so case and file extension make no difference:
// "Textures/Wall.TGA" and "textures/wall" name the same material. Change it and both sides change
// together. A null name gives the key of an empty one.
std::string ShaderScript_Key(const char *name) {
    char stripped[MAX_QPATH * 2];
    COM_StripExtension(name ? name : "", stripped, sizeof stripped);
    std::string key = stripped;
    // Only the letters A to Z are lowered, so the key doesn't depend on the locale.
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

int ShaderScript_ParseText(shaderLibrary_t &library, const char *fileName, const char *text, size_t length) {
    if (!text)
        return 0;
    // The token reader wants a terminated text; a NUL inside the file ends it there.
    std::string copy(text, strnlen(text, length));
    // The token reader ends lines and comments only at LF: a CR-only file would read as one
    // line, its first comment hiding the rest. CRLF and lone CR both become one LF.
    size_t out = 0;
    // Rewrites the copy in place. Each round reads at least one character and writes exactly one,
    // so out never overtakes i. The six characters a CR LF b CR c become the five a LF b LF c, and
    // a CR LF pair counts as one line in messages.
    for (size_t i = 0; i < copy.size(); i++) {
        if (copy[i] == '\r') {
            copy[out++] = '\n';
            if (i + 1 < copy.size() && copy[i + 1] == '\n')
                i++;
        } else {
            copy[out++] = copy[i];
        }
    }
    copy.resize(out);
    // The parser points into copy, which lives until Parse has returned.
    return scriptParser_t(fileName, copy.c_str()).Parse(library);
}

// Returns the number of files read, not of materials; a file that can be read but is empty counts
// too.
int ShaderScript_LoadAll(shaderLibrary_t &library, shaderScriptFix_t fix) {
    std::vector<std::string> names;
    const assetFiles_t &files = R_AssetFiles();
    int count = 0;
    char **list = files.FileList ? files.FileList("scripts", ".shader", &count) : nullptr;
    // Stops at the count or at a null entry, whichever comes first. The names are copied because
    // the list is released before the files are read.
    for (int i = 0; list && i < count && list[i]; i++)
        names.push_back(list[i]);
    if (list && files.ReleaseFileList)
        files.ReleaseFileList(list);
    // The first definition of a material wins, so the file order settles which duplicate is kept.
    // Sorting makes that independent of the order in which the file system lists the scripts.
    std::sort(names.begin(), names.end(),
              [](const std::string &a, const std::string &b) { return Q_stricmp(a.c_str(), b.c_str()) < 0; });

    int read = 0;
    for (const std::string &name : names) {
        const std::string path = "scripts/" + name;
        void *buffer = nullptr;
        const int length = R_ReadAssetFile(path.c_str(), &buffer);
        if (length < 0 || !buffer) {
            Com_PrintMessage("^3WARNING: ShaderScript_LoadAll: %s is listed but cannot be read\n", path.c_str());
            continue;
        }
        // The file's buffer is copied and released at once, which gives fix a text it may write
        // to. It receives pointer and size by value, so it can change characters in place but not
        // the length.
        std::vector<char> text(static_cast<char *>(buffer), static_cast<char *>(buffer) + length);
        R_FreeAssetFile(buffer);
        if (fix)
            fix(name.c_str(), text.data(), text.size());
        ShaderScript_ParseText(library, path.c_str(), text.data(), text.size());
        read++;
    }
    return read;
}

const shaderMaterial_t *ShaderScript_Find(const shaderLibrary_t &library, const char *name) {
    if (!name)
        return nullptr;
    // The pointer returned leads into the library, which keeps ownership, so it must not be used
    // after that entry or the library is gone.
    auto found = library.materials.find(ShaderScript_Key(name));
    return found == library.materials.end() ? nullptr : &found->second;
}

shaderMaterial_t ShaderScript_Implicit(const char *name, int lightmapIndex) {
    shaderMaterial_t m;
    m.name = name ? name : "";
    m.implicit = true;
    m.lightmapIndex = lightmapIndex;
    shaderStage_t picture;
    picture.images.push_back(m.name);
    // This test comes first, so LIGHTMAP_2D and LIGHTMAP_BY_VERTEX must be negative for their
    // branches to be reached.
    if (lightmapIndex >= 0) {
        shaderStage_t lightmap;
        lightmap.imageKind = STAGE_IMAGE_LIGHTMAP;
        lightmap.tcGen = TCGEN_LIGHTMAP;
        // The lightmap has to be the first stage, because the picture added after it multiplies
        // what is already drawn: light of 0.5 under a picture value of 0.8 gives 0.4.
        m.stages.push_back(lightmap);
        picture.srcBlend = BLEND_DST_COLOR;   // filter: the picture multiplies the light
        picture.dstBlend = BLEND_ZERO;
    } else if (lightmapIndex == LIGHTMAP_2D) {
        // Blended by its alpha, with colour and alpha both taken from the vertices, so the drawing
        // code can tint and fade the picture.
        picture.srcBlend = BLEND_SRC_ALPHA;
        picture.dstBlend = BLEND_ONE_MINUS_SRC_ALPHA;
        picture.rgbGen = CGEN_VERTEX;
        picture.alphaGen = CGEN_VERTEX;
    } else if (lightmapIndex == LIGHTMAP_BY_VERTEX) {
        picture.rgbGen = CGEN_EXACT_VERTEX;
    } else {
        // Any other negative index ends here and takes its colour from the diffuse lighting.
        picture.rgbGen = CGEN_LIGHTING_DIFFUSE;
    }
    m.stages.push_back(picture);
    return m;
}
