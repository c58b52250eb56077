// The pictures of the sample data that show the renderer's own work on real-sized data: the
// frames of the flickering flame row in room C, whose quads the map writes as one soup, and the
// panels of the panel hall (maps/kvpanels), a level with as many pictures as a retail one.
#include "tools/sampleart/picture.h"
#include "tools/sampleart/sampleart.h"

#include <cstdio>
#include <string>

namespace {

// One frame of the flicker: a flame's glow on black (its shader adds it), its tongue leaning a
// little with the frame, so the row's quads are told apart from a plain quad as they turn.
picture_t Art_Flicker(int frame) {
    picture_t pic(64, 64);
    pic.FillRect(0, 0, 64, 64, { 0, 0, 0, 255 });
    const float lean = float(frame - 1) * 3.0f;
    pic.Disc(32, 40, 22, { 190, 60, 10, 255 });
    pic.Disc(32 + lean, 32, 14, { 255, 150, 30, 255 });
    pic.Disc(32 + lean * 1.5f, 24, 6, { 255, 235, 160, 255 });
    return pic;
}

// A panel of the hall: its own colour from its number, a gradient down it, bands across and a
// disc, so no two panels are alike and each has detail at every mip level.
picture_t Art_Panel(int number, int side) {
    picture_t pic(side, side);
    const uint8_t r = uint8_t(60 + (number * 37) % 180), g = uint8_t(60 + (number * 91) % 180),
                  b = uint8_t(60 + (number * 53) % 180);
    pic.VerticalGradient({ r, g, b, 255 }, { uint8_t(r / 3), uint8_t(g / 3), uint8_t(b / 3), 255 });
    const int band = side / (4 + number % 5);
    for (int y = band; y < side; y += 2 * band)
        pic.FillRect(0, y, side, band / 2, { uint8_t(255 - r), uint8_t(255 - g), uint8_t(255 - b), 255 });
    pic.Disc(float(side) * (0.3f + 0.05f * float(number % 9)), float(side) / 2, float(side) / 5, { 240, 240, 240, 255 });
    return pic;
}

// The panel hall's pictures: 150 of 256 x 256, two of 512 and one of 1024, 43.5 MB as RGBA.
constexpr int kPanelCount = 153;

int PanelSide(int number) { return number < 150 ? 256 : number < 152 ? 512 : 1024; }

} // namespace

std::vector<sampleFile_t> SampleArt_RendererSamples() {
    std::vector<sampleFile_t> files;
    for (int frame = 0; frame < 3; frame++)
        files.push_back({ "textures/kvsample/flicker" + std::to_string(frame + 1) + ".tga", Art_Flicker(frame).EncodeTGA() });
    for (int n = 0; n < kPanelCount; n++) {
        char path[64];
        snprintf(path, sizeof(path), "textures/kvpanels/panel%03d.tga", n);
        files.push_back({ path, Art_Panel(n, PanelSide(n)).EncodeTGA() });
    }
    return files;
}
