// The sample HUD: the status bars' caps and flat bar, the talking head's frame pieces and the two
// digit sets of the number fields. Everything is white on transparent, since the HUD tints each
// piece with its palette row.
#include "tools/sampleart/glyphs.h"
#include "tools/sampleart/picture.h"
#include "tools/sampleart/sampleart.h"

#include <string>

namespace {

const rgba_t white = { 255, 255, 255, 255 };

picture_t Solid(int w, int h) {
    picture_t pic(w, h);
    pic.FillRect(0, 0, w, h, white);
    return pic;
}

// An end cap: a block rounded on its outer side, so the bar reads as one piece.
picture_t Cap(int w, int h, bool roundLeft) {
    picture_t pic(w, h);
    const int r = (h < w ? h : w) / 2;
    pic.FillRect(roundLeft ? r : 0, 0, w - r, h, white);
    pic.Disc(float(roundLeft ? r : w - r), float(h) / 2, float(r), white);
    return pic;
}

// A digit of the number fields: the house face scaled up to fill most of the picture.
picture_t Digit(int c, int scale) {
    picture_t pic(GLYPH_COLUMNS * scale + 4, GLYPH_ROWS * scale + 4);
    for (int row = 0; row < GLYPH_ROWS; row++)
        for (int column = 0; column < GLYPH_COLUMNS; column++)
            if (Glyph_Ink(c, column, row))
                pic.FillRect(2 + column * scale, 2 + row * scale, scale, scale, white);
    return pic;
}

} // namespace

std::vector<sampleFile_t> SampleArt_HudPictures() {
    std::vector<sampleFile_t> files;
    const struct {
        const char *path;
        picture_t pic;
    } pieces[] = {
        { "gfx/interface/ammobar.tga", Solid(8, 8) },
        { "gfx/interface/healthcap1.tga", Cap(32, 64, true) },
        { "gfx/interface/healthcap2.tga", Cap(16, 32, false) },
        { "gfx/interface/armorcap1.tga", Cap(32, 16, true) },
        { "gfx/interface/armorcap2.tga", Cap(16, 16, false) },
        { "gfx/interface/ammouppercap1.tga", Cap(32, 64, false) },
        { "gfx/interface/ammouppercap2.tga", Cap(16, 32, true) },
        { "gfx/interface/ammolowercap1.tga", Cap(16, 16, false) },
        { "gfx/interface/ammolowercap2.tga", Cap(16, 16, true) },
        { "gfx/interface/captop.tga", Cap(128, 64, true) },
        { "gfx/interface/capbot.tga", Cap(64, 16, true) },
    };
    for (const auto &p : pieces)
        files.push_back({ p.path, p.pic.EncodeTGA() });
    static const char *const names[] = { "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine" };
    for (int d = 0; d <= 10; d++) {
        const char c = d == 10 ? '-' : char('0' + d);
        const std::string name = d == 10 ? "minus" : names[d];
        files.push_back({ "gfx/2d/numbers/" + name + ".tga", Digit(c, 4).EncodeTGA() });
        files.push_back({ "gfx/2d/numbers/t_" + name + ".tga", Digit(c, 2).EncodeTGA() });
    }
    return files;
}
