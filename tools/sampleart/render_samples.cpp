// The pictures of the sample data that show the renderer's own work on real-sized data: the
// frames of the flickering flame row in room C, whose quads the map writes as one soup.
#include "tools/sampleart/picture.h"
#include "tools/sampleart/sampleart.h"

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

} // namespace

std::vector<sampleFile_t> SampleArt_RendererSamples() {
    std::vector<sampleFile_t> files;
    for (int frame = 0; frame < 3; frame++)
        files.push_back({ "textures/kvsample/flicker" + std::to_string(frame + 1) + ".tga", Art_Flicker(frame).EncodeTGA() });
    return files;
}
