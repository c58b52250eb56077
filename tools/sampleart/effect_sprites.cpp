// The sprites of the sample map's effects: soft shapes on a clear ground that the effects tint
// and fade themselves. Without them the effects would have no picture to draw.
#include "tools/sampleart/picture.h"
#include "tools/sampleart/sampleart.h"

namespace {

// A spark: a white-hot core fading to orange at its edge.
picture_t Art_Spark() {
    picture_t pic(32, 32);
    pic.Disc(16, 16, 14, { 255, 150, 40, 160 });
    pic.Disc(16, 16, 8, { 255, 230, 160, 230 });
    pic.Disc(16, 16, 4, { 255, 255, 255, 255 });
    return pic;
}

// A drop of water: pale, brightest at its middle.
picture_t Art_Drop() {
    picture_t pic(16, 16);
    pic.Disc(8, 8, 7, { 200, 220, 255, 170 });
    pic.Disc(8, 8, 3, { 255, 255, 255, 255 });
    return pic;
}

// A puff of steam or smoke: a soft grey cloud, thinnest at its edge.
picture_t Art_Steam() {
    picture_t pic(32, 32);
    pic.Disc(16, 16, 15, { 200, 200, 200, 70 });
    pic.Disc(16, 16, 10, { 225, 225, 225, 110 });
    return pic;
}

} // namespace

std::vector<sampleFile_t> SampleArt_EffectSprites() {
    return {
        { "gfx/misc/spark.tga", Art_Spark().EncodeTGA() },
        { "gfx/misc/drop.tga", Art_Drop().EncodeTGA() },
        { "gfx/misc/steam.tga", Art_Steam().EncodeTGA() },
    };
}
