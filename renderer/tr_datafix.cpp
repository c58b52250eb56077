// Known defects of the retail data, repaired in memory as it loads and never on disk. Each fix
// recognises its data exactly (name, size or count, checksum or signature bytes) and leaves
// anything that differs in the least as it was read, so mods and other versions are untouched.
#include "renderer/tr_local.h"

#include <cstring>
#include <mutex>

uint32_t R_ComputeCrc32(const void *data, int length) {
    static uint32_t table[256];
    static std::once_flag built;
    std::call_once(built, [] {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    });
    const byte *p = static_cast<const byte *>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < length; i++)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// One map names a crate-top shader that none of the data defines; its neighbour is the one meant.
static const struct {
    const char *map;
    size_t numShaders;
    uint32_t crc;
    size_t entry;
    const char *name;
    size_t at;
    char replacement;
} worldShaderFix = { "mapel4b", 86, 0x1593623cu, 72, "textures/mapel4/crate1_top3", 26, '2' };

void R_FixWorldShaders(const char *mapPath, bspShader_t *shaders, size_t count) {
    const auto &fix = worldShaderFix;
    char base[MAX_QPATH];
    COM_StripExtension(COM_SkipPath(mapPath ? mapPath : ""), base, sizeof(base));
    if (Q_stricmp(base, fix.map) != 0 || count != fix.numShaders ||
        R_ComputeCrc32(shaders, int(count * sizeof(bspShader_t))) != fix.crc)
        return;
    char *name = shaders[fix.entry].shader;
    if (strncmp(name, fix.name, sizeof(shaders[fix.entry].shader)) != 0)
        return;
    name[fix.at] = fix.replacement;   // the 27 characters and their NUL stay where they are
}

// Passages of the stock shader files that define a shader twice or wrongly: each pair of offsets
// becomes a comment, "/*" at the first and "*/" at the second. The signature bytes prove the file
// is the one whose offsets these are.
struct scriptFix_t {
    const char *file;
    size_t length;
    size_t signatureAt;
    const char *signature;
    size_t signatureLength;
    size_t comments[2][2];   // opener, closer; a zero opener ends the list
};
static const scriptFix_t scriptFixes[] = {
    // file          length   signature at, bytes                         comments
    { "sky.shader", 35910, 15678, "\tcloudparms ", 12, { { 10199, 10899 }, { 15529, 16322 } } },
    { "sfx.shader", 116073, 93457, "textures/sfx/xfinalfog\r\n", 24, { { 93457, 93663 }, { 0, 0 } } },
};

void R_FixShaderScript(const char *fileName, char *text, size_t length) {
    if (!fileName || !text)
        return;
    for (const scriptFix_t &fix : scriptFixes) {
        if (strcmp(fileName, fix.file) != 0 || length != fix.length ||
            memcmp(text + fix.signatureAt, fix.signature, fix.signatureLength) != 0)
            continue;
        for (const auto &comment : fix.comments) {
            if (comment[0] == 0)
                break;
            memcpy(text + comment[0], "/*", 2);
            memcpy(text + comment[1], "*/", 2);
        }
    }
}
