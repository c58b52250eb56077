// renderer/assets/skin.cpp — the ".skin" reader.
#include "renderer/assets/skin.h"

#include "engine/common/common.h"
#include "renderer/assets/asset_files.h"

#include <cstring>

namespace {

// Cuts every byte up to and including the space from both ends, so the CR of a CRLF line end goes
// too. The unsigned cast keeps bytes above 127 from comparing as negative and being cut. A blank
// string leaves begin equal to end and gives "".
std::string Trim(const std::string &s) {
    size_t begin = 0, end = s.size();
    while (begin < end && (unsigned char)s[begin] <= ' ')
        begin++;
    while (end > begin && (unsigned char)s[end - 1] <= ' ')
        end--;
    return s.substr(begin, end - begin);
}

} // namespace

int Skin_ParseText(const char *name, const char *text, size_t length, skinFile_t &out) {
    out.surfaces.clear();
    if (!text)
        return 0;
    name = name ? name : "(unnamed)";
    size_t pos = 0;
    int line = 0;
    while (pos < length) {
        size_t end = pos;
        while (end < length && text[end] != '\n')
            end++;
        const std::string raw(text + pos, end - pos);
        // Steps over the newline; after a last line without one, pos is length + 1 and the loop
        // ends.
        pos = end + 1;
        line++;
        const std::string entry = Trim(raw);
        // Tested before the comma, so a tag line without a shader brings no warning.
        if (entry.empty() || !Q_stricmpn(entry.c_str(), "tag_", 4))
            continue;
        // Only the first comma splits: "a,b,c" gives surface "a" and shader "b,c".
        const size_t comma = entry.find(',');
        // A NUL inside a name would end it early once it is read through c_str().
        if (comma == std::string::npos || entry.find('\0') != std::string::npos) {
            Com_PrintMessage("^3WARNING: %s line %d: not a \"surface,shader\" pair\n", name, line);
            continue;
        }
        skinSurface_t s{Trim(entry.substr(0, comma)), Trim(entry.substr(comma + 1))};
        if (s.surface.empty() || s.shader.empty()) {
            Com_PrintMessage("^3WARNING: %s line %d: a surface or shader name is missing\n", name, line);
            continue;
        }
        // MAX_QPATH counts the terminator, so the longest name kept is one less.
        if (s.surface.size() >= MAX_QPATH || s.shader.size() >= MAX_QPATH) {
            Com_PrintMessage("^3WARNING: %s line %d: a name is longer than %d characters\n", name, line,
                             MAX_QPATH - 1);
            continue;
        }
        // Checked only for a valid pair, so exactly 256 fit without a warning.
        if (out.surfaces.size() >= SKIN_MAX_SURFACES) {
            Com_PrintMessage("^3WARNING: %s: more than %d surfaces; the rest are ignored\n", name,
                             SKIN_MAX_SURFACES);
            break;
        }
        out.surfaces.push_back(std::move(s));
    }
    return int(out.surfaces.size());
}

bool R_LoadSkinFile(const char *name, skinFile_t &out) {
    out.surfaces.clear();
    if (!name || !name[0])
        return false;
    void *buffer = nullptr;
    const int length = R_ReadAssetFile(name, &buffer);
    if (length < 0 || !buffer)
        return false;
    const int count = Skin_ParseText(name, static_cast<const char *>(buffer), size_t(length), out);
    // The parsed names are copies, so the buffer can go before out is used.
    R_FreeAssetFile(buffer);
    if (count == 0) {
        Com_PrintMessage("^3WARNING: R_LoadSkinFile: %s names no surface\n", name);
        return false;
    }
    return true;
}

// The first match in file order wins. The pointer belongs to skin and lasts only while its
// surfaces are unchanged.
const char *Skin_ShaderForSurface(const skinFile_t &skin, const char *surface) {
    if (!surface)
        return nullptr;
    for (const skinSurface_t &s : skin.surfaces)
        if (Q_stricmp(s.surface.c_str(), surface) == 0)
            return s.shader.c_str();
    return nullptr;
}
