// The rows of tones read and rendered; see tones.h.
#include "tools/tones/tones.h"

#include <cmath>
#include <sstream>

namespace tones {

namespace {

// Reads rows of tones and renders each as a 16-bit mono WAV in memory. Parse checks a row's path,
// shape, pitches and length in column order and stores the row only at the end. Render writes the
// header first, since the sample count follows from the length, then computes the samples one at a
// time from a running phase or a noise generator.
bool ShapeByName(const std::string &name, shape_t *shape) {
    static const struct {
        const char *name;
        shape_t shape;
    } shapes[] = { { "sine", SHAPE_SINE }, { "square", SHAPE_SQUARE }, { "saw", SHAPE_SAW }, { "noise", SHAPE_NOISE } };
    for (const auto &s : shapes)
        if (name == s.name) {
            *shape = s.shape;
            return true;
        }
    return false;
}

// A path the data root can hold: relative, inside the archive, a WAV file.
bool SafePath(const std::string &path) {
    if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos ||
        path.find(':') != std::string::npos || path.find('\\') != std::string::npos)
        return false;
    // The size test guards the subtraction and asks for at least one character before ".wav".
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
}

// Masking each byte lets negative samples through in two's complement: -2 becomes FE FF.
void Put16(std::vector<uint8_t> &out, int value) {
    out.push_back(uint8_t(value & 0xff));
    out.push_back(uint8_t((value >> 8) & 0xff));
}
void Put32(std::vector<uint8_t> &out, uint32_t value) {
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t((value >> (8 * i)) & 0xff));
}
// Copies exactly four characters and no NUL, so a tag must have four; hence the space in "fmt ".
void PutTag(std::vector<uint8_t> &out, const char *tag) { out.insert(out.end(), tag, tag + 4); }

} // namespace

// Rows are added to whatever out already holds, and those before a bad line remain there on
// failure. why may be null, out may not.
bool Parse(const std::string &text, std::vector<Tone> *out, std::string *why) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines are skipped, so messages give the line's place in the file.
        number++;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string path, shape;
        if (!(words >> path))
            continue;   // a blank or comment line
        Tone tone;
        tone.path = path;
        auto fail = [&](const char *what) {
            if (why)
                *why = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (!SafePath(path))
            return fail("the path must be a relative .wav path without \"..\", \":\" or \"\\\"");
        if (!(words >> shape) || !ShapeByName(shape, &tone.shape))
            return fail("the shape must be sine, square, saw or noise");
        if (!(words >> tone.startHz >> tone.endHz >> tone.milliseconds))
            return fail("expected the start and end pitch and the length");
        // Half the sample rate is the highest pitch samples can carry; above it a tone would fold
        // back to a lower one. Noise rows need valid pitches too, though Render's noise ignores
        // them.
        if (!(tone.startHz > 0 && tone.startHz < RATE / 2) || !(tone.endHz > 0 && tone.endHz < RATE / 2))
            return fail("a pitch must lie above 0 and below half the sample rate");
        if (tone.milliseconds < 20 || tone.milliseconds > 10000)
            return fail("the length must be 20 to 10000 ms");
        if (words >> tone.volume) {
            if (!(tone.volume > 0 && tone.volume <= 1))
                return fail("the volume must lie above 0 and at most 1");
        }
        std::string extra;
        if (words >> extra)
            return fail("too many words");
        out->push_back(tone);
    }
    return true;
}

std::vector<uint8_t> Render(const Tone &tone) {
    const int samples = int(int64_t(tone.milliseconds) * RATE / 1000);
    // A hundredth of the rate is 10 ms of samples, so the two fades just fit into the shortest
    // length Parse accepts, 20 ms.
    const int fade = RATE / 100;
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, uint32_t(36 + 2 * samples));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);   // PCM
    Put16(out, 1);   // mono
    Put32(out, RATE);
    Put32(out, RATE * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, uint32_t(2 * samples));
    double phase = 0;
    uint32_t noise = 0x12345678u;   // a fixed seed, so a build makes the same bytes every time
    for (int i = 0; i < samples; i++) {
        // Dividing by samples - 1 makes t reach 1 on the last sample, so the glide arrives at
        // endHz; the test avoids dividing by zero for a single sample.
        const double t = samples > 1 ? double(i) / double(samples - 1) : 0;
        const double hz = tone.startHz + (tone.endHz - tone.startHz) * t;
        // Phase is counted in turns, and only the fraction is kept: 0.9 plus a step of 0.2 becomes
        // 0.1. Summing steps avoids jumps as the pitch glides.
        phase += hz / RATE;
        phase -= std::floor(phase);
        double v;
        switch (tone.shape) {
        case SHAPE_SQUARE: v = phase < 0.5 ? 1 : -1; break;
        case SHAPE_SAW: v = 2 * phase - 1; break;
        case SHAPE_NOISE:
            noise = noise * 1664525u + 1013904223u;
            v = double(noise >> 8) / double(1u << 23) - 1;
            break;
        default: v = std::sin(2 * M_PI * phase); break;
        }
        double envelope = 1;
        if (i < fade)
            envelope = double(i) / fade;
        // The smaller ramp wins where the fades meet, and the last sample is 0.
        if (samples - 1 - i < fade)
            envelope = std::min(envelope, double(samples - 1 - i) / fade);
        Put16(out, int(std::lround(v * envelope * tone.volume * 32767)));
    }
    return out;
}

} // namespace tones
