// ui/ui_font.h — proportional text in three fonts cut from their pictures by the glyph tables of
// "ext_data/fonts.dat", and charset text on the fixed 16 x 16 character grid.
#pragma once
#include "ui/ui_local.h"

enum textStyle_t {
    TS_LEFT = 0,
    TS_CENTER = 1,
    TS_RIGHT = 2,
    TS_FORMATMASK = 7,
    TS_SMALLFONT = 0x10,
    TS_BIGFONT = 0x20,
    TS_GIANTFONT = 0x40,
    TS_DROPSHADOW = 0x800,
    TS_BLINK = 0x1000,
    TS_INVERSE = 0x2000,
    TS_PULSE = 0x4000,
    TS_UNDERLINE = 0x8000,   // charset text only
    TS_TINYFONT = 0x10000,
};

enum { FONT_CHARS = 256, FONT_FILE_MAX = 20000 };

struct fontGlyph_t {
    int x, y, width;   // texels of the 256 x 256 picture; width -1: not in the font
};
enum fontId_t { FONT_TINY, FONT_MEDIUM, FONT_BIG, FONT_COUNT };
extern fontGlyph_t fontGlyphs[FONT_COUNT][FONT_CHARS];

void UI_LoadFonts();
int UI_TextWidth(const char *text, int style);
float UI_TextScale(int style);
void UI_DrawText(int x, int y, const char *text, int style, const float *color);
// Left-justified text kept within width units: narrowed across when wider, so a label never runs
// out of the box it names whatever the font's letters measure.
void UI_DrawTextWithin(int x, int y, int width, const char *text, int style, const float *color);
void UI_DrawBannerString(int x, int y, const char *text, int style, const float *color);
void UI_DrawBannerChar(int x, int y, int character, int style, const float *color);
void UI_DrawCharsetString(int x, int y, const char *text, const float *color, int cellWidth);
