// tests/support/screen_recorder.h — a recorder in place of the services the client game's screens
// draw with (cgScreen): every picture, bar, text and number is written down with its place and
// colour. Palette rows come back as colours that name their row, so each draw tells which row it
// was given; in-game texts are "T<slot>" unless a test sets them; a text is 10 units a character.
#pragma once
#include "cgame/cg_screens.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct screenDraw_t {
    std::string what;   // "pic", "rotated", "fill", "text", "digits", "grid"
    float x = 0, y = 0, w = 0, h = 0;
    int shader = 0;
    float angle = 0;
    std::string text;
    int style = 0;
    float colour[4] = { 1, 1, 1, 1 };
    int palette = -1;   // the palette row the colour came from; -1 another colour
    int digits = 0, value = 0;
};

class ScreenRecorder {
public:
    ScreenRecorder();   // installs itself into cgScreen
    ~ScreenRecorder();  // puts the defaults back

    std::vector<screenDraw_t> draws;
    std::map<int, std::string> texts;                   // in-game texts by slot
    std::function<int(const char *text, int font)> width;   // default 10 a character

    std::vector<screenDraw_t> Of(const std::string &what) const;
    std::vector<std::string> Texts() const;             // every drawn text in order
    const screenDraw_t *Text(const std::string &text) const;   // the first draw of that text
    int Count(const std::string &what) const { return int(Of(what).size()); }
    void Forget() { draws.clear(); }

    static ScreenRecorder *current;
    static int PaletteOf(const float *colour);          // -1 when not a palette colour
};
