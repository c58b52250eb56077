// Proportional and charset text.
#include "ui/ui_font.h"
#include "ui/ui_draw.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Indexed by font and then by the character's byte value. A width of -1 marks a character without
// a glyph. The table is all zero until UI_LoadFonts has filled it.
fontGlyph_t fontGlyphs[FONT_COUNT][FONT_CHARS];

namespace {

struct fontMetrics_t {
    int baseHeight;
    int gap;            // after every glyph
    int spaceUnits;     // a space's own advance, before the gap
    bool spacePixels;   // the tiny font's space part is in pixels, not scaled
};

// The row order is shared with fontGlyphs, accentTables and the blocks in fonts.dat, all of which
// use the same font index. A change of order in one needs the same change in the others.
const fontMetrics_t fontMetrics[FONT_COUNT] = {
    { 10, 1, 3, true },
    { 16, 2, 4, false },
    { 24, 3, 6, false },
};

// Extra height and vertical offset of the characters with diacritics.
struct accentRun_t {
    // Both ends of a run are included. The extra height is in texels and extends the glyph's
    // source area downwards; the offset moves the drawn glyph, up when negative.
    int first, last, extraHeight, offset;
};

const accentRun_t tinyAccents[] = {
    { 159, 159, 2, -3 }, { 191, 191, 0, -1 }, { 192, 197, 2, -3 }, { 199, 199, 2, 0 },
    { 200, 207, 2, -3 }, { 208, 208, 0, -1 }, { 209, 211, 2, -3 }, { 212, 212, 3, -3 },
    { 213, 214, 2, -3 }, { 216, 216, 0, -1 }, { 217, 221, 2, -3 }, { 222, 223, 0, -1 },
    { 224, 229, 2, -3 }, { 231, 231, 2, 0 },  { 232, 239, 2, -3 }, { 241, 246, 2, -3 },
    { 248, 248, 0, -1 }, { 249, 253, 2, -3 }, { 254, 254, 0, -1 }, { 255, 255, 2, -3 },
};
// There are no runs above 221 here, so those characters are drawn at the medium font's plain
// height of 16.
const accentRun_t mediumAccents[] = {
    { 191, 197, 2, -2 }, { 199, 199, 1, 1 }, { 200, 207, 2, -2 }, { 209, 214, 2, -2 }, { 217, 221, 2, -2 },
};
const accentRun_t bigAccents[] = {
    { 191, 197, 3, -3 }, { 199, 199, 3, 1 },  { 200, 207, 3, -3 }, { 209, 214, 3, -3 },
    { 217, 221, 3, -3 }, { 224, 229, 3, -3 }, { 231, 231, 3, 1 },  { 232, 239, 3, -3 },
    { 241, 246, 3, -3 }, { 249, 253, 3, -3 }, { 255, 255, 3, -3 },
};

struct accentTable_t {
    const accentRun_t *runs;
    int count;
};
const accentTable_t accentTables[FONT_COUNT] = {
    { tinyAccents, int(sizeof tinyAccents / sizeof tinyAccents[0]) },
    { mediumAccents, int(sizeof mediumAccents / sizeof mediumAccents[0]) },
    { bigAccents, int(sizeof bigAccents / sizeof bigAccents[0]) },
};

// Both results are written in every case, 0 for a character in no run. Code 233 in the tiny font
// falls in 232 to 239, so it is 10 + 2 = 12 high and drawn 3 units higher.
void UI_AccentOf(int font, int c, int *extraHeight, int *offset) {
    *extraHeight = *offset = 0;
    const accentTable_t &t = accentTables[font];
    for (int i = 0; i < t.count; i++) {
        if (c >= t.runs[i].first && c <= t.runs[i].last) {
            *extraHeight = t.runs[i].extraHeight;
            *offset = t.runs[i].offset;
            return;
        }
    }
}

int UI_FontShader(int font) {
    return font == FONT_TINY ? uis.fontTinyShader : font == FONT_BIG ? uis.fontBigShader : uis.fontMediumShader;
}

// The font a style draws with: tiny, small, big, giant in that order; small and giant use the
// medium glyphs.
int UI_DrawFont(int style) {
    if (style & TS_TINYFONT)
        return FONT_TINY;
    if (style & TS_SMALLFONT)
        return FONT_MEDIUM;
    if (style & TS_BIGFONT)
        return FONT_BIG;
    return FONT_MEDIUM;
}

// The font the width measure uses.
int UI_MeasureFont(int style) {
    // TS_SMALLFONT has no test because it ends up at medium anyway. This agrees with UI_DrawFont
    // as long as small and big aren't combined.
    if (style & TS_TINYFONT)
        return FONT_TINY;
    if (style & TS_BIGFONT)
        return FONT_BIG;
    return FONT_MEDIUM;
}

// squeeze narrows the glyphs and their gaps across, leaving their height.
void UI_DrawGlyphs(int x, int y, const char *text, int font, float scale, const float *color, float squeeze = 1) {
    const fontMetrics_t &m = fontMetrics[font];
    const int shader = UI_FontShader(font);
    ui.SetDrawColor(color);
    // The start position is converted to pixels once and the pen then advances in pixels, so the
    // bias is added a single time.
    float pen = float(x) * uis.xscale + uis.bias;
    const float baseline = float(y) * uis.yscale;
    const float across = uis.xscale * scale * squeeze;
    const float gap = float(m.gap) * across;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(text); *s; s++) {
        const fontGlyph_t &g = fontGlyphs[font][*s];
        if (*s == ' ') {
            // At an x scale of 3 a medium space advances (4 + 2) * 3 = 18 pixels. In the tiny font
            // only the gap is scaled, giving 3 + 1 * 3 = 6.
            pen += (m.spacePixels ? float(m.spaceUnits) * squeeze : float(m.spaceUnits) * across) + gap;
            continue;
        }
        // A character without a glyph draws nothing and moves the pen by one gap.
        if (g.width == -1) {
            pen += gap;
            continue;
        }
        int extraHeight, offset;
        UI_AccentOf(font, *s, &extraHeight, &offset);
        const int texelHeight = m.baseHeight + extraHeight;
        // The glyph's place and size are in texels of a 256 x 256 picture, hence the divisions.
        // The accent offset follows the screen scale but not the text scale.
        ui.DrawPic(pen, baseline + float(offset) * uis.yscale, float(g.width) * across,
                   float(texelHeight) * uis.yscale * scale, float(g.x) / 256, float(g.y) / 256,
                   float(g.x + g.width) / 256, float(g.y + texelHeight) / 256, shader);
        pen += float(g.width + m.gap) * across;
    }
    ui.SetDrawColor(nullptr);
}

// Text with TS_BLINK is shown for 600 time units and then hidden for 600.
bool UI_BlinkedOut(int style) { return (style & TS_BLINK) && ((uis.realtime / 600) & 1); }

// The integer division makes the pulse advance in steps, one radian every 75 time units, so a full
// swing between 0 and 1 takes about 471.
float UI_PulseFraction() { return float(sin(double(uis.realtime / 75)) * 0.5 + 0.5); }

// One block of 256 glyph entries; null when the block is malformed.
const char *UI_ParseFontParms(const char *text, fontGlyph_t *table) {
    const char *p = text;
    while (p) {
        const char *token = COM_Parse(&p);
        // COM_Parse sets the pointer to null at the end of the data; together with an empty token
        // that means there is no further block.
        if (!p && !token[0])
            break;
        if (!strcmp(token, "{")) {
            // The entries carry no character code: their position in the block is the code, so all
            // must be present and in order. Each is x, y and width in braces, as in { 10 20 7 }.
            for (int c = 0; c < FONT_CHARS; c++) {
                if (strcmp(COM_Parse(&p), "{")) {
                    UI_Printf("^1UI_ParseFontParms : Need { near character %d!\n", c);
                    return nullptr;
                }
                table[c].x = int(strtol(COM_Parse(&p), nullptr, 10));
                table[c].y = int(strtol(COM_Parse(&p), nullptr, 10));
                table[c].width = int(strtol(COM_Parse(&p), nullptr, 10));
                if (strcmp(COM_Parse(&p), "}")) {
                    UI_Printf("^1UI_ParseFontParms : Need }, near character %d!\n", c);
                    return nullptr;
                }
            }
        }
        // Returns the position behind the closing brace, from which UI_LoadFonts reads the next
        // font.
        if (!strcmp(COM_Parse(&p), "}"))
            return p;
    }
    return p;
}

} // namespace

// Reads the blocks of all fonts from one file, one after the other. If the file can't be opened or
// is too big, the glyph table keeps what it held. A malformed block ends the loading, so the fonts
// after it aren't filled either.
void UI_LoadFonts() {
    fileHandle_t f = 0;
    int length = ui.OpenFile("ext_data/fonts.dat", &f, FS_READ);
    if (!f) {
        UI_Printf("^1UI_LoadFonts : FONTS.DAT file not found!\n");
        return;
    }
    if (length > FONT_FILE_MAX) {
        UI_Printf("^1UI_LoadFonts : FONTS.DAT file bigger than %d!\n", FONT_FILE_MAX);
        ui.CloseFile(f);
        return;
    }
    // One byte more than the largest file, so a file of exactly the limit stays terminated.
    static char buffer[FONT_FILE_MAX + 1];
    // The buffer is static and may hold the text of an earlier load. Clearing it removes that and
    // supplies the terminator behind the new text.
    memset(buffer, 0, sizeof buffer);
    if (length > 0)
        ui.ReadFromFile(buffer, length, f);
    ui.CloseFile(f);
    Com_ResetParseLines();

    const char *p = buffer;
    for (int font = 0; font < FONT_COUNT && p; font++)
        p = UI_ParseFontParms(p, fontGlyphs[font]);
}

// Gives the width before scaling; callers multiply it by UI_TextScale. The gap after the last
// glyph is taken off: medium glyphs of 7 and 5 measure 7 + 2 + 5 + 2 - 2 = 14. Empty or null text
// therefore gives minus one gap, -2 for medium.
int UI_TextWidth(const char *text, int style) {
    const int font = UI_MeasureFont(style);
    const int gap = fontMetrics[font].gap;
    int width = 0;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(text ? text : ""); *s; s++) {
        const fontGlyph_t &g = fontGlyphs[font][*s];
        if (g.width != -1)
            width += g.width + gap;
    }
    return width - gap;
}

// Giant text is the medium font drawn at twice its size, and any other size flag overrides it.
float UI_TextScale(int style) {
    if (style & (TS_TINYFONT | TS_SMALLFONT | TS_BIGFONT))
        return 1;
    return (style & TS_GIANTFONT) ? 2 : 1;
}

// x is the left edge, the middle or the right edge depending on the style. A giant text 51 wide
// measures 102, so centring moves it left by 51. The shadow, inverse and pulse styles read the
// components of color, which then must not be null.
void UI_DrawText(int x, int y, const char *text, int style, const float *color) {
    if (!text || UI_BlinkedOut(style))
        return;
    const int font = UI_DrawFont(style);
    const float scale = UI_TextScale(style);
    if (style & TS_CENTER)
        x -= int(float(UI_TextWidth(text, style)) * scale) / 2;
    else if (style & TS_RIGHT)
        x -= int(float(UI_TextWidth(text, style)) * scale);

    if (style & TS_DROPSHADOW) {
        vec4_t shadow = { 0, 0, 0, color[3] };
        UI_DrawGlyphs(x + 2, y + 2, text, font, scale, shadow);
    }
    // Inverse only dims the letters to 70 percent here, without a box behind them, and it takes
    // precedence over pulse.
    if (style & TS_INVERSE) {
        vec4_t dim = { color[0] * 0.7f, color[1] * 0.7f, color[2] * 0.7f, color[3] };
        UI_DrawGlyphs(x, y, text, font, scale, dim);
    } else if (style & TS_PULSE) {
        // The text is drawn at its normal colour first, so it stays readable when the pulsing copy
        // on top has faded to nothing.
        UI_DrawGlyphs(x, y, text, font, scale, color);
        vec4_t pulse = { color[0], color[1], color[2], UI_PulseFraction() };
        UI_DrawGlyphs(x, y, text, font, scale, pulse);
    } else {
        UI_DrawGlyphs(x, y, text, font, scale, color);
    }
}

// Takes the blink, size and font from the style but ignores alignment and effects, so x is the
// left edge. Text 300 wide in a width of 200 is squeezed to two thirds; text that fits isn't
// widened. Requiring a positive width also keeps the division away from a natural width of 0.
void UI_DrawTextWithin(int x, int y, int width, const char *text, int style, const float *color) {
    if (!text || UI_BlinkedOut(style))
        return;
    const float scale = UI_TextScale(style);
    const float natural = float(UI_TextWidth(text, style)) * scale;
    const float squeeze = natural > float(width) && width > 0 ? float(width) / natural : 1;
    UI_DrawGlyphs(x, y, text, UI_DrawFont(style), scale, color, squeeze);
}

// Fixed-width counterpart of UI_DrawText, drawn from the charset picture in cells of 8 or 16.
// color must not be null, since its components are copied at once.
void UI_DrawBannerString(int x, int y, const char *text, int style, const float *color) {
    if (!text || UI_BlinkedOut(style))
        return;
    vec4_t drawColor = { color[0], color[1], color[2], color[3] };
    if (style & TS_PULSE) {
        // Alpha is dimmed along with the colour, so a pulsing banner swings between its full
        // colour and 80 percent of all four components.
        vec4_t dim = { color[0] * 0.8f, color[1] * 0.8f, color[2] * 0.8f, color[3] * 0.8f };
        float t = UI_PulseFraction();
        UI_LerpColor(color, dim, drawColor, t < 0 ? 0 : t > 1 ? 1 : t);
    }
    const int cell = (style & TS_SMALLFONT) ? 8 : 16;
    const int count = int(strlen(text));
    if (style & TS_CENTER)
        x -= count * cell / 2;
    else if (style & TS_RIGHT)
        x -= count * cell;

    const float *textColor = drawColor;
    // The box takes the text's colour and the letters turn yellow. It has to be drawn before the
    // shadow and the text, or it would cover them.
    if (style & TS_INVERSE) {
        UI_FillRect(float(x), float(y), float(count * cell), 16, drawColor);
        textColor = menuColors[CT_YELLOW];
    }
    if (style & TS_DROPSHADOW) {
        vec4_t shadow = { 0, 0, 0, drawColor[3] };
        UI_DrawCharsetString(x + 2, y + 2, text, shadow, cell);
    }
    UI_DrawCharsetString(x, y, text, textColor, cell);
    if (style & TS_UNDERLINE)
        UI_FillRect(float(x), float(y + 16), float(count * cell), 2, drawColor);
}

void UI_DrawBannerChar(int x, int y, int character, int style, const float *color) {
    char text[2] = { char(character), 0 };
    UI_DrawBannerString(x, y, text, style, color);
}

void UI_DrawCharsetString(int x, int y, const char *text, const float *color, int cellWidth) {
    ui.SetDrawColor(color);
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(text); *s; s++) {
        // A caret at the end of the text or in front of another caret isn't a colour code and is
        // drawn as a character.
        if (s[0] == '^' && s[1] && s[1] != '^') {
            s++;   // a colour code is skipped, not applied
            continue;
        }
        // Text wholly above the screen moves on like a space, without being drawn.
        if (y < -16 || *s == ' ') {
            x += cellWidth;
            continue;
        }
        float fx = float(x), fy = float(y), fw = float(cellWidth), fh = 16;
        UI_ScaleRect(&fx, &fy, &fw, &fh);
        // The picture is a grid of 16 x 16 cells: the low four bits of the code give the column,
        // the high four the row. 'A' is 65, so column 1 and row 4, or 0.0625 and 0.25. Only the
        // left half of a cell is used, 1/32 wide against 1/16 high.
        float s1 = float(*s & 15) / 16, t1 = float(*s >> 4) / 16;
        ui.DrawPic(fx, fy, fw, fh, s1, t1, s1 + 1.0f / 32, t1 + 1.0f / 16, uis.charsetShader);
        x += cellWidth;
    }
    ui.SetDrawColor(nullptr);
}
