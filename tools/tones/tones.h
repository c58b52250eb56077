// tools/tones/tones.h — sounds made from rows of text, one sound a row: the path it is written
// to, the wave's shape, the pitch it starts and ends at, its length and loudness. The sample's
// voices are such tones: the rows say what each one is, the maker writes them as 16-bit mono
// WAV files the engine reads.
//
//   # comment
//   PATH SHAPE START_HZ END_HZ MILLISECONDS [VOLUME 0..1, default 0.5]
//
// SHAPE is sine, square, saw or noise (noise ignores the pitch). The pitch glides from start
// to end over the sound; the first and last 10 ms fade in and out so no sound clicks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tones {

enum shape_t { SHAPE_SINE, SHAPE_SQUARE, SHAPE_SAW, SHAPE_NOISE };

struct Tone {
    std::string path;
    shape_t shape = SHAPE_SINE;
    float startHz = 440, endHz = 440;
    int milliseconds = 100;
    float volume = 0.5f;
};

constexpr int RATE = 22050;

// The rows of a text; false and *why naming the line when one is not a tone. A path must be
// relative, without "..", ":" or a backslash, and end in ".wav".
bool Parse(const std::string &text, std::vector<Tone> *out, std::string *why);
// The tone as a WAV file's bytes: RIFF, 16-bit mono at RATE.
std::vector<uint8_t> Render(const Tone &tone);

} // namespace tones
