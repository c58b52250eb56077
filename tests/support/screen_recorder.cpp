// The screen services' recorder. A palette row r is the colour (r / 100, 0.5, 0.25, 1).
#include "tests/support/screen_recorder.h"
#include "cgame/cg_hud_services.h"

#include <cmath>
#include <cstring>

// While a ScreenRecorder lives, cgScreen holds the functions below, and each drawing call is added
// to the recorder's draws with the colour it was drawn in. SetColour adds no entry; it changes the
// colour taken by later draws that bring none of their own. The constructor fills the palette, so
// a recorded colour can be traced back to its row. The queries at the end search draws in call
// order.
ScreenRecorder *ScreenRecorder::current;

namespace {

float paletteColours[NUM_PALETTE_ROWS][4];
float drawColour[4] = { 1, 1, 1, 1 };

// A null colour means the current one. The colour is copied, so later changes do not reach the
// entry.
void Colour(screenDraw_t &d, const float *colour) {
    const float *c = colour ? colour : drawColour;
    memcpy(d.colour, c, sizeof d.colour);
    d.palette = ScreenRecorder::PaletteOf(c);
}

void Add(screenDraw_t d) { ScreenRecorder::current->draws.push_back(std::move(d)); }

void SetColour(const float *rgba) {
    static const float white[4] = { 1, 1, 1, 1 };
    memcpy(drawColour, rgba ? rgba : white, sizeof drawColour);
}

void Pic(float x, float y, float w, float h, int shader) {
    screenDraw_t d;
    d.what = "pic", d.x = x, d.y = y, d.w = w, d.h = h, d.shader = shader;
    Colour(d, nullptr);
    Add(d);
}

void RotatedPic(float x, float y, float w, float h, float angle, int shader) {
    screenDraw_t d;
    d.what = "rotated", d.x = x, d.y = y, d.w = w, d.h = h, d.angle = angle, d.shader = shader;
    Colour(d, nullptr);
    Add(d);
}

void Fill(const float *colour, float x, float y, float w, float h) {
    screenDraw_t d;
    d.what = "fill", d.x = x, d.y = y, d.w = w, d.h = h;
    Colour(d, colour);
    Add(d);
}

void RecordText(int x, int y, const char *text, int style, const float *colour) {
    screenDraw_t d;
    // A null text is recorded as "(null)", since a std::string cannot be made from a null pointer.
    d.what = "text", d.x = float(x), d.y = float(y), d.text = text ? text : "(null)", d.style = style;
    Colour(d, colour);
    Add(d);
}

int Width(const char *text, int font) { return ScreenRecorder::current->width(text, font); }

void Digits(int x, int y, int digits, int value, int w, int h, int style, int zeroFill) {
    screenDraw_t d;
    d.what = "digits", d.x = float(x), d.y = float(y), d.w = float(w), d.h = float(h), d.digits = digits;
    d.value = value, d.style = style;
    Colour(d, nullptr);
    Add(d);
}

void Grid(int x, int y, const char *text, const float *colour) {
    screenDraw_t d;
    d.what = "grid", d.x = float(x), d.y = float(y), d.text = text ? text : "(null)";
    Colour(d, colour);
    Add(d);
}

// A row out of range gets the colour of row 0, so the caller always has four floats to read.
const float *Palette(int row) { return paletteColours[row >= 0 && row < NUM_PALETTE_ROWS ? row : 0]; }

const char *IngameText(int slot) {
    auto &texts = ScreenRecorder::current->texts;
    auto it = texts.find(slot);
    // A slot without a text gets one from its number, "T7" for slot 7. It is stored, so the
    // returned pointer refers to a string that outlives this call.
    if (it == texts.end())
        it = texts.emplace(slot, "T" + std::to_string(slot)).first;
    return it->second.c_str();
}

} // namespace

ScreenRecorder::ScreenRecorder() {
    for (int r = 0; r < NUM_PALETTE_ROWS; r++) {
        paletteColours[r][0] = float(r) / 100, paletteColours[r][1] = 0.5f, paletteColours[r][2] = 0.25f;
        paletteColours[r][3] = 1;
    }
    // Each character counts 10 in every font, so "abc" is 30 wide. A test can put its own function
    // here.
    width = [](const char *text, int) { return 10 * int(strlen(text)); };
    current = this;
    cgScreen = cgScreenServices_t{ SetColour, Pic, RotatedPic, Fill, RecordText, Width, Digits, Grid, Palette, IngameText };
}

ScreenRecorder::~ScreenRecorder() {
    // Puts back the defaults, not the table found at construction.
    cgScreen = cgScreenDefaults;
    current = nullptr;
}

int ScreenRecorder::PaletteOf(const float *c) {
    if (c[1] != 0.5f || c[2] != 0.25f || c[3] != 1)
        return -1;
    const int r = int(std::lround(c[0] * 100));
    // The rounded row must also match exactly: 0.12 is row 12, but 0.123 rounds to 12 as well and
    // gives -1.
    return r >= 0 && r < NUM_PALETTE_ROWS && paletteColours[r][0] == c[0] ? r : -1;
}

std::vector<screenDraw_t> ScreenRecorder::Of(const std::string &what) const {
    std::vector<screenDraw_t> out;
    for (const screenDraw_t &d : draws)
        if (d.what == what)
            out.push_back(d);
    return out;
}

std::vector<std::string> ScreenRecorder::Texts() const {
    std::vector<std::string> out;
    for (const screenDraw_t &d : draws)
        if (d.what == "text" || d.what == "grid")
            out.push_back(d.text);
    return out;
}

// Returns the first match. The pointer leads into draws, so use it before anything more is drawn.
const screenDraw_t *ScreenRecorder::Text(const std::string &text) const {
    for (const screenDraw_t &d : draws)
        if ((d.what == "text" || d.what == "grid") && d.text == text)
            return &d;
    return nullptr;
}
