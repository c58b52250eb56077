// tools/sampleart/glyphs.h — the hand-drawn 5 x 8 bitmap face every sample font is cut from.
#pragma once

enum { GLYPH_COLUMNS = 5, GLYPH_ROWS = 8 };

struct glyphSpan_t {
    int first, last;   // inked columns; last < first for a blank glyph such as the space
};

bool Glyph_Has(int c);                      // printable ASCII only
bool Glyph_Ink(int c, int column, int row); // false outside the glyph or for a missing one
glyphSpan_t Glyph_Span(int c);
