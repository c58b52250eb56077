// Fonts: registered from their font files, each file once per renderer start.
#include "renderer/tr_local.h"

#include "renderer/assets/asset_files.h"
#include "renderer/assets/font_file.h"

#include <cstring>
#include <string>

namespace {

enum { MAX_FONTS = 6, DEFAULT_POINT_SIZE = 12 };

fontInfo_t registeredFonts[MAX_FONTS];
int registeredFontCount;

} // namespace

void RE_RegisterFont(const char *fontName, int pointSize, fontInfo_t *font) {
    if (!fontName) {
        R_Printf(PRINT_ALL, "RE_RegisterFont: called with empty name\n");
        return;
    }
    if (pointSize <= 0)
        pointSize = DEFAULT_POINT_SIZE;
    R_DrainRenderCommands();
    if (!font)
        return;   // nowhere to put it
    // The file is chosen by the size alone, as the engine's fonts are named.
    char name[MAX_QPATH];
    Com_sprintf(name, sizeof name, "fonts/fontImage_%i.dat", pointSize);
    for (int i = 0; i < registeredFontCount; i++) {
        if (!Q_stricmp(name, registeredFonts[i].name)) {
            memcpy(font, &registeredFonts[i], sizeof *font);
            return;
        }
    }
    if (registeredFontCount >= MAX_FONTS) {
        R_Printf(PRINT_WARNING, "RE_RegisterFont: Too many fonts registered already.\n");
        return;
    }
    void *buffer = nullptr;
    const int length = R_ReadAssetFile(name, &buffer);
    if (length < 0) {
        // Fonts are made ahead into font files; there is no outline rasteriser to make one here.
        R_Printf(PRINT_WARNING, "RE_RegisterFont: no font file %s for %s\n", name, fontName);
        return;
    }
    fontInfo_t made;
    std::string why;
    const bool ok = R_ParseFontFile(buffer, size_t(length), &made, &why);
    R_FreeAssetFile(buffer);
    if (!ok) {
        R_Printf(PRINT_WARNING, "RE_RegisterFont: %s %s\n", name, why.c_str());
        return;
    }
    for (glyphInfo_t &g : made.glyphs)
        g.glyph = RE_RegisterShaderUnmipped(g.shaderName);
    // The record is kept under the file's name, whatever name the file carries.
    Q_strncpyz(made.name, name, sizeof made.name);
    registeredFonts[registeredFontCount++] = made;
    memcpy(font, &made, sizeof *font);
}

void R_ForgetFonts() {
    registeredFontCount = 0;
}
