// The sample fonts. Every font is the house face scaled by a whole number, so all three read
// alike; the glyph rectangles are computed while the pictures are drawn, so the font file and
// the pictures cannot disagree.
#include "tools/sampleart/glyphs.h"
#include "tools/sampleart/picture.h"
#include "tools/sampleart/sampleart.h"

#include "shared/tr_types.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

enum { FONT_PICTURE = 256, FONT_CHARS = 256, GLYPH_SPACING = 2 };

const rgba_t ink = { 255, 255, 255, 255 };

// Base heights and space widths are the ones the text routines assume for each font.
struct fontSpec_t {
    const char *picture;
    int scale;
    int height;
    int topPad;       // rows above the face inside the glyph's height
    int spaceWidth;
};
const fontSpec_t fontSpecs[] = {
    { "gfx/2d/chars_tiny.tga", 1, 10, 1, 3 },
    { "gfx/2d/chars_medium.tga", 2, 16, 0, 4 },
    { "gfx/2d/chars_big.tga", 3, 24, 0, 6 },
};

struct glyphRect_t {
    int x, y, width;
};

// Packs the glyphs row by row and draws them; characters outside the face get width -1.
void Font_Cut(const fontSpec_t &f, picture_t *pic, glyphRect_t rects[FONT_CHARS]) {
    int x = 1, y = 1;
    for (int c = 0; c < FONT_CHARS; c++) {
        rects[c] = { 0, 0, -1 };
        if (!Glyph_Has(c))
            continue;
        const glyphSpan_t span = Glyph_Span(c);
        const int width = span.last < span.first ? f.spaceWidth : (span.last - span.first + 1) * f.scale;
        if (x + width + 1 > FONT_PICTURE) {
            x = 1;
            y += f.height + GLYPH_SPACING;
        }
        rects[c] = { x, y, width };
        for (int row = 0; row < GLYPH_ROWS; row++)
            for (int column = span.first; column <= span.last; column++)
                if (Glyph_Ink(c, column, row))
                    pic->FillRect(x + (column - span.first) * f.scale, y + f.topPad + row * f.scale, f.scale, f.scale, ink);
        x += width + GLYPH_SPACING;
    }
}

// The character grid keeps each glyph in the left half of its 16 x 16 cell, doubled in height.
picture_t Font_CharacterGrid() {
    picture_t pic(FONT_PICTURE, FONT_PICTURE);
    for (int c = 0; c < FONT_CHARS; c++)
        for (int row = 0; row < GLYPH_ROWS; row++)
            for (int column = 0; column < GLYPH_COLUMNS; column++)
                if (Glyph_Ink(c, column, row))
                    pic.FillRect((c & 15) * 16 + 1 + column, (c >> 4) * 16 + row * 2, 1, 2, ink);
    return pic;
}

// Digits of the number fields: the face doubled, centred in 16 x 16.
picture_t Font_DigitPicture(int digit) {
    picture_t pic(16, 16);
    for (int row = 0; row < GLYPH_ROWS; row++)
        for (int column = 0; column < GLYPH_COLUMNS; column++)
            if (Glyph_Ink('0' + digit, column, row))
                pic.FillRect(3 + column * 2, 1 + row * 2, 2, 2, ink);
    return pic;
}

void PutWord(std::vector<uint8_t> *out, uint32_t v) {
    for (int i = 0; i < 4; i++)
        out->push_back(uint8_t(v >> (8 * i)));
}
void PutFloat(std::vector<uint8_t> *out, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    PutWord(out, bits);
}
void PutName(std::vector<uint8_t> *out, const char *name, size_t size) {
    std::vector<uint8_t> field(size, 0);
    memcpy(field.data(), name, std::min(strlen(name), size - 1));
    out->insert(out->end(), field.begin(), field.end());
}

// The renderer's font file of the medium face at 12 points: every glyph a rectangle of one
// picture, the shader of that picture named in each (shared/tr_types.h has the layout).
std::vector<uint8_t> Font_RendererFile(const fontSpec_t &f, const glyphRect_t rects[FONT_CHARS], const char *shader) {
    std::vector<uint8_t> out;
    const float side = float(FONT_PICTURE);
    for (int c = 0; c < FONT_CHARS; c++) {
        const glyphRect_t &r = rects[c];
        const int width = r.width < 0 ? 0 : r.width;
        const int height = r.width < 0 ? 0 : f.height;
        PutWord(&out, uint32_t(height));                 // height
        PutWord(&out, uint32_t(height - f.topPad));      // top: rows above the baseline
        PutWord(&out, 0);                                // bottom
        PutWord(&out, uint32_t(width));                  // pitch
        PutWord(&out, uint32_t(width > 0 ? width + 1 : 0));   // xSkip
        PutWord(&out, uint32_t(width));                  // image width
        PutWord(&out, uint32_t(height));                 // image height
        PutFloat(&out, float(r.x) / side);
        PutFloat(&out, float(r.y) / side);
        PutFloat(&out, float(r.x + width) / side);
        PutFloat(&out, float(r.y + height) / side);
        PutWord(&out, 0);                                // glyph handle, given at registration
        PutName(&out, shader, GLYPH_SHADER_NAME);
    }
    PutFloat(&out, 1.0f);
    PutName(&out, "fonts/fontImage_12.dat", MAX_QPATH);
    return out;
}

} // namespace

std::vector<sampleFile_t> SampleArt_FontPictures() {
    std::vector<sampleFile_t> files;
    for (const fontSpec_t &f : fontSpecs) {
        picture_t pic(FONT_PICTURE, FONT_PICTURE);
        glyphRect_t rects[FONT_CHARS];
        Font_Cut(f, &pic, rects);
        files.push_back({ f.picture, pic.EncodeTGA() });
    }
    files.push_back({ "gfx/2d/charsgrid_med.tga", Font_CharacterGrid().EncodeTGA() });
    static const char *const digitNames[] = { "zero", "one", "two", "three", "four",
                                              "five", "six", "seven", "eight", "nine" };
    for (int d = 0; d < 10; d++)
        files.push_back({ std::string("gfx/2d/numbers/s_") + digitNames[d] + ".tga", Font_DigitPicture(d).EncodeTGA() });
    return files;
}

std::vector<sampleFile_t> SampleArt_RendererFont() {
    const fontSpec_t &medium = fontSpecs[1];
    picture_t pic(FONT_PICTURE, FONT_PICTURE);
    glyphRect_t rects[FONT_CHARS];
    Font_Cut(medium, &pic, rects);
    return { { "fonts/fontImage_0_12.tga", pic.EncodeTGA() },
             { "fonts/fontImage_12.dat", Font_RendererFile(medium, rects, "fonts/fontImage_0_12") } };
}

std::string SampleArt_FontsFile() {
    std::string text = "// Glyph rectangles of the sample fonts: tiny, medium, big; x y width, -1 for no glyph.\n";
    for (const fontSpec_t &f : fontSpecs) {
        picture_t pic(FONT_PICTURE, FONT_PICTURE);
        glyphRect_t rects[FONT_CHARS];
        Font_Cut(f, &pic, rects);
        text += "{\n";
        for (int c = 0; c < FONT_CHARS; c++) {
            char entry[48];
            snprintf(entry, sizeof entry, "{ %d %d %d }%s", rects[c].x, rects[c].y, rects[c].width,
                     (c & 7) == 7 ? "\n" : " ");
            text += entry;
        }
        text += "}\n";
    }
    return text;
}
