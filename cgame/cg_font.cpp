// The client game's fonts. The proportional fonts are one 256 x 256 picture each, cut into glyphs
// by "ext_data/fonts.dat"; the grid font is a 16 x 16 character grid drawn cell by cell. Text is
// placed in the virtual screen and scaled by the display's two factors.
#include "cgame/cg_font.h"
#include "cgame/cg_draw.h"
#include "cgame/cg_local.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns strings into textured quads in two independent ways. For proportional text, CG_LoadFonts
// registers the pictures and fills this glyph table; CG_DrawFontText then resolves the style bits
// to a font, measures the string when it must be aligned, and hands each pass to
// CG_DrawFontGlyphs. Grid text needs no table: the character code itself gives the cell, and
// colour codes are interpreted on the way. The table has to be loaded before proportional text is
// measured or drawn, while the pictures are also registered on first use. Both text routines
// finish by resetting the shared draw colour.
fontGlyph_t cgFontGlyphs[NUM_FONTS][FONT_GLYPHS];

namespace {

struct fontProps_t {
    const char *picture;
    int baseHeight;
    int gap;           // after every glyph
    int spaceAdvance;  // before the gap
};
// Indexed by fontId_t, so the rows must stay in the order tiny, medium, big.
const fontProps_t fontProps[NUM_FONTS] = {
    { "gfx/2d/chars_tiny", 10, 1, 3 },
    { "gfx/2d/chars_medium", 16, 2, 4 },
    { "gfx/2d/chars_big", 24, 3, 6 },
};

// Accented capitals (and a few small letters) reach above or below the base height; each font
// lists the codes it draws taller and where they move.
struct glyphAdjust_t {
    int first, last;
    // The extra height is added to the font's base height; a negative offset moves the glyph up, a
    // positive one down, in virtual units.
    int extraHeight, offset;
};
const glyphAdjust_t tinyAdjust[] = {
    { 159, 159, 2, -3 }, { 192, 197, 2, -3 }, { 200, 207, 2, -3 }, { 209, 211, 2, -3 }, { 213, 214, 2, -3 },
    { 217, 221, 2, -3 }, { 224, 229, 2, -3 }, { 232, 239, 2, -3 }, { 241, 246, 2, -3 }, { 249, 253, 2, -3 },
    { 255, 255, 2, -3 }, { 212, 212, 3, -3 }, { 199, 199, 2, 0 }, { 231, 231, 2, 0 }, { 191, 191, 0, -1 },
    { 208, 208, 0, -1 }, { 216, 216, 0, -1 }, { 222, 223, 0, -1 }, { 248, 248, 0, -1 }, { 254, 254, 0, -1 },
};
const glyphAdjust_t mediumAdjust[] = {
    { 191, 197, 2, -2 }, { 200, 207, 2, -2 }, { 209, 214, 2, -2 }, { 217, 221, 2, -2 }, { 199, 199, 1, 1 },
};
const glyphAdjust_t bigAdjust[] = {
    { 191, 197, 3, -3 }, { 200, 207, 3, -3 }, { 209, 214, 3, -3 }, { 217, 221, 3, -3 }, { 224, 229, 3, -3 },
    { 232, 239, 3, -3 }, { 241, 246, 3, -3 }, { 249, 253, 3, -3 }, { 255, 255, 3, -3 }, { 199, 199, 3, 1 },
    { 231, 231, 3, 1 },
};

struct glyphShape_t {
    int extraHeight, offset;
};

// The first range holding the code wins, and a code in no range keeps the plain base height. Code
// 199 in the big font gives 3 and 1: drawn 24 + 3 = 27 high and 1 lower.
glyphShape_t GlyphShape(int font, int c) {
    const glyphAdjust_t *table = mediumAdjust;
    size_t count = sizeof mediumAdjust / sizeof mediumAdjust[0];
    if (font == FONT_TINY) {
        table = tinyAdjust;
        count = sizeof tinyAdjust / sizeof tinyAdjust[0];
    } else if (font == FONT_BIG) {
        table = bigAdjust;
        count = sizeof bigAdjust / sizeof bigAdjust[0];
    }
    for (size_t i = 0; i < count; i++)
        if (c >= table[i].first && c <= table[i].last)
            return { table[i].extraHeight, table[i].offset };
    return { 0, 0 };
}

// Zero means not registered yet, so a handle that came back as 0 is requested again at the next
// draw.
int fontShaders[NUM_FONTS];
int gridShader;

int FontShader(int font) {
    if (!fontShaders[font])
        fontShaders[font] = cgi_LoadShaderNoMip(fontProps[font].picture);
    return fontShaders[font];
}

int GridShader() {
    if (!gridShader)
        gridShader = cgi_LoadShaderNoMip("gfx/2d/charsgrid_med");
    return gridShader;
}

// A glyph value is a texel position or width in a 256 x 256 picture; anything beyond it is cut
// back, so a damaged file cannot make the measuring sums overflow.
int GlyphValue(const char *token, int lowest) {
    // The clamp is done on the long, before narrowing to int. "300" becomes 256, and "-7" becomes
    // 0 as a position but -1 as a width; text that is no number reads as 0.
    const long v = strtol(token, nullptr, 10);
    return v < lowest ? lowest : v > FONT_GLYPHS ? FONT_GLYPHS : int(v);
}

bool IsToken(const char *token, const char *want) { return strcmp(token, want) == 0; }

const float black[4] = { 0, 0, 0, 1 };
const float white[4] = { 1, 1, 1, 1 };

// Indexed by the low three bits of the code's digit.
const float gridColours[8][4] = {
    { 0, 0, 0, 1 }, { 1, 0, 0, 1 }, { 0, 1, 0, 1 }, { 1, 1, 0, 1 },
    { 0, 0, 1, 1 }, { 0, 1, 1, 1 }, { 1, 0, 1, 1 }, { 1, 1, 1, 1 },
};

// The test of p[1] keeps a lone caret at the end of the string printable and makes it safe for
// callers to skip two characters. In "^^1" the first caret is drawn, then "^1" counts as a code.
bool IsColourCode(const char *p) { return p[0] == '^' && p[1] && p[1] != '^'; }

} // namespace

const char *CG_ParseFontParms(const char *text, fontGlyph_t table[FONT_GLYPHS]) {
    while (text) {
        if (IsToken(COM_ParseExt(&text, qtrue), "{")) {
            for (int c = 0; c < FONT_GLYPHS; c++) {
                bool ok = IsToken(COM_ParseExt(&text, qtrue), "{");
                int values[3] = {};
                // Once a token fails, ok stops further reads in this entry, so the error names the
                // character where the trouble began.
                for (int i = 0; ok && i < 3; i++) {
                    const char *token = COM_ParseExt(&text, qtrue);
                    ok = token[0] != '\0';
                    // Only the third value, the width, may be -1, the mark of a missing glyph.
                    values[i] = GlyphValue(token, i == 2 ? -1 : 0);
                }
                if (ok)
                    ok = IsToken(COM_ParseExt(&text, qtrue), "}");
                if (!ok) {
                    CG_PrintMessage("^1CG_ParseFontParms : Invalid FONTS.DAT data, near character %d!\n", c);
                    return nullptr;
                }
                // Entries are stored as they are read, so a failure at character c leaves the new
                // values in the entries before it.
                table[c] = { values[0], values[1], values[2] };
            }
        }
        if (IsToken(COM_ParseExt(&text, qtrue), "}"))
            return text;
    }
    return nullptr;
}

void CG_ParseFontFile(const char *text) {
    COM_BeginParseSession("ext_data/fonts.dat");
    // Each call continues where the previous block ended. After a failure text is null, and the
    // remaining fonts keep their old tables.
    for (int font = 0; font < NUM_FONTS; font++)
        text = CG_ParseFontParms(text, cgFontGlyphs[font]);
}

void CG_LoadFonts() {
    for (int font = 0; font < NUM_FONTS; font++)
        fontShaders[font] = cgi_LoadShaderNoMip(fontProps[font].picture);
    gridShader = cgi_LoadShaderNoMip("gfx/2d/charsgrid_med");

    // One byte more than the largest file: the text always ends in a NUL, even at full size.
    static char buffer[FONT_FILE_MAX + 1];
    if (CG_ReadTextFile("ext_data/fonts.dat", buffer, FONT_FILE_MAX, "CG_LoadFonts", "FONTS.DAT"))
        CG_ParseFontFile(buffer);
}

int CG_FontForStyle(int style) {
    if (style & TS_TINY)
        return FONT_TINY;
    if (style & TS_MEDIUM)
        return FONT_MEDIUM;
    if (style & TS_BIG)
        return FONT_BIG;
    return FONT_MEDIUM;   // TS_MEDIUM_ALT and no font bit alike
}

int CG_FontTextWidth(const char *text, int font) {
    const fontGlyph_t *table = cgFontGlyphs[font];
    const int gap = fontProps[font].gap;
    int width = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        const int c = font == FONT_TINY ? (*p & 0x7f) : *p;
        if (table[c].width != -1)
            width += table[c].width + gap;
    }
    // Each counted glyph added a gap; the one after the last glyph is not part of the visible
    // width.
    return width - gap;
}

void CG_DrawFontGlyphs(int x, int y, const char *text, const float *colour, int font, int shader) {
    const float sx = cgLevel.screenXScale, sy = cgLevel.screenYScale;
    const fontProps_t &props = fontProps[font];
    cgi_SetDrawColor(colour);
    // The pen runs in display pixels as a float, so fractional advances are not rounded away from
    // glyph to glyph.
    float pen = float(x) * sx;
    const float top = float(y) * sy;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        const int c = *p;
        const fontGlyph_t &g = cgFontGlyphs[font][c];
        // Tested before the table, so a space advances by a fixed amount whatever its entry says:
        // 3 + 1 = 4 units in the tiny font.
        if (c == ' ') {
            pen += float(props.spaceAdvance + props.gap) * sx;
        } else if (g.width == -1) {
            pen += float(props.gap) * sx;
        } else {
            const glyphShape_t shape = GlyphShape(font, c);
            const int h = props.baseHeight + shape.extraHeight;
            // The same h sets the height on screen and the rows read from the picture, so a taller
            // accented glyph shows more rows instead of being stretched.
            cgi_DrawPic(pen, top + float(shape.offset) * sy, float(g.width) * sx, float(h) * sy, float(g.x) / 256.0f,
                        float(g.y) / 256.0f, float(g.x + g.width) / 256.0f, float(g.y + h) / 256.0f, shader);
            pen += float(g.width + props.gap) * sx;
        }
    }
    cgi_SetDrawColor(nullptr);
}

void CG_DrawFontText(int x, int y, const char *text, int style, const float *colour) {
    if (!text)
        return;
    if (!colour)
        colour = white;
    // Visible for times 0 to 599, hidden from 600 to 1199, and so on.
    if ((style & TS_BLINK) && (cg.time / 600) % 2)
        return;
    const int font = CG_FontForStyle(style);
    const int shader = FontShader(font);
    // The low three bits are compared as one number, so a value of 3 matches neither case and
    // stays left-aligned.
    if ((style & 7) == TS_CENTRE)
        x -= CG_FontTextWidth(text, font) / 2;
    else if ((style & 7) == TS_RIGHT)
        x -= CG_FontTextWidth(text, font);
    // Drawn first so the text covers it; it takes the text's alpha and fades along with it.
    if (style & TS_SHADOW) {
        const float shadow[4] = { 0, 0, 0, colour[3] };
        CG_DrawFontGlyphs(x + 2, y + 2, text, shadow, font, shader);
    }
    // Returns before the pulse test, so with both bits set the text is dimmed and does not pulse.
    if (style & TS_DIM) {
        const float dim[4] = { colour[0] * 0.7f, colour[1] * 0.7f, colour[2] * 0.7f, colour[3] };
        CG_DrawFontGlyphs(x, y, text, dim, font, shader);
        return;
    }
    if (style & TS_PULSE) {
        // The integer division makes the alpha change in steps of 75 time units.
        const float pulse[4] = { colour[0], colour[1], colour[2], 0.5f + 0.5f * sinf(float(cg.time / 75)) };
        CG_DrawFontGlyphs(x, y, text, pulse, font, shader);
        return;
    }
    CG_DrawFontGlyphs(x, y, text, colour, font, shader);
}

void CG_DrawGridChar(int x, int y, int width, int height, int ch) {
    ch &= 255;
    if (ch == ' ')
        return;
    float px = float(x), py = float(y), pw = float(width), ph = float(height);
    CG_ScreenToPixels(&px, &py, &pw, &ph);
    // The low four bits pick the column and the high four the row: 'A' is 65, so s is 1/16 and t
    // is 4/16. Only the left half of the cell's width is sampled, hence 1/32 below.
    const float s = float(ch % 16) / 16.0f, t = float(ch / 16 % 16) / 16.0f;
    cgi_DrawPic(px, py, pw, ph, s, t, s + 1.0f / 32.0f, t + 1.0f / 16.0f, GridShader());
}

void CG_DrawGridText(int x, int y, const char *text, const float *colour, int forceColour, int shadow,
                     int charWidth, int charHeight) {
    if (!text)
        return;
    if (!colour)
        colour = white;
    if (shadow) {
        const float dark[4] = { black[0], black[1], black[2], colour[3] };
        cgi_SetDrawColor(dark);
        int pen = x + 2;
        for (const char *p = text; *p;) {
            // Codes are skipped without effect, keeping the shadow black and its characters
            // aligned with those of the second pass.
            if (IsColourCode(p)) {
                p += 2;
                continue;
            }
            CG_DrawGridChar(pen, y + 2, charWidth, charHeight, static_cast<unsigned char>(*p++));
            pen += charWidth;
        }
    }
    cgi_SetDrawColor(colour);
    int pen = x;
    for (const char *p = text; *p;) {
        if (IsColourCode(p)) {
            if (!forceColour) {
                // Any character is accepted and the mask keeps the index within 0 to 7: '8' wraps
                // to black, and 'a' gives 49 & 7 = 1, red. The caller's alpha is kept.
                const float *code = gridColours[(p[1] - '0') & 7];
                const float tinted[4] = { code[0], code[1], code[2], colour[3] };
                cgi_SetDrawColor(tinted);
            }
            // The code is consumed even when forceColour suppresses its tint, so it never shows as
            // text.
            p += 2;
            continue;
        }
        CG_DrawGridChar(pen, y, charWidth, charHeight, static_cast<unsigned char>(*p++));
        pen += charWidth;
    }
    cgi_SetDrawColor(nullptr);
}

void CG_DrawGridTextSmall(int x, int y, const char *text, const float *colour) {
    // Forces the caller's colour, without a shadow, in cells of 8 by 16.
    CG_DrawGridText(x, y, text, colour, 1, 0, 8, 16);
}

// Uses the same code test as the drawing, so the result times the character width is the drawn
// width. "^1Hi^" counts 3, and null counts 0.
int CG_VisibleLength(const char *text) {
    int length = 0;
    for (const char *p = text; p && *p;) {
        if (IsColourCode(p)) {
            p += 2;
            continue;
        }
        length++;
        p++;
    }
    return length;
}
