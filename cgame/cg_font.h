// cgame/cg_font.h — the client game's text: the three proportional fonts cut by
// "ext_data/fonts.dat", the fixed-width grid font with its colour codes, and measuring.
// Positions and sizes are in the 640 x 480 virtual screen.
#pragma once

// A glyph's rectangle in its 256 x 256 font picture; width -1 means the font has no glyph.
struct fontGlyph_t {
    int x, y, width;
};

enum fontId_t { FONT_TINY = 0, FONT_MEDIUM, FONT_BIG, NUM_FONTS };
enum { FONT_GLYPHS = 256, FONT_FILE_MAX = 20000 };

// Bits of a proportional text call.
enum textStyle_t {
    TS_CENTRE = 0x1,       // low three bits 1: centred on x
    TS_RIGHT = 0x2,        // low three bits 2: ends at x
    TS_MEDIUM = 0x10,
    TS_BIG = 0x20,
    TS_MEDIUM_ALT = 0x40,
    TS_SHADOW = 0x800,     // a black copy 2 right and 2 down first
    TS_BLINK = 0x1000,     // hidden while (time / 600) is odd
    TS_DIM = 0x2000,       // colour times 0.7, alpha kept
    TS_PULSE = 0x4000,     // alpha 0.5 + 0.5 sin(time / 75)
    TS_TINY = 0x10000,     // wins over the other font bits
};

extern fontGlyph_t cgFontGlyphs[NUM_FONTS][FONT_GLYPHS];

void CG_LoadFonts();
// Reads one "{ ... }" block of 256 glyph entries into table; the position after it, or null when
// the text ran out or an entry was malformed (null in gives null out).
const char *CG_ParseFontParms(const char *text, fontGlyph_t table[FONT_GLYPHS]);
void CG_ParseFontFile(const char *text);   // the three blocks: tiny, medium, big

int CG_FontForStyle(int style);
int CG_FontTextWidth(const char *text, int font);
void CG_DrawFontGlyphs(int x, int y, const char *text, const float *colour, int font, int shader);
void CG_DrawFontText(int x, int y, const char *text, int style, const float *colour);

void CG_DrawGridText(int x, int y, const char *text, const float *colour, int forceColour, int shadow,
                     int charWidth, int charHeight);
void CG_DrawGridChar(int x, int y, int width, int height, int ch);
void CG_DrawGridTextSmall(int x, int y, const char *text, const float *colour);
int CG_VisibleLength(const char *text);   // characters without the colour codes
