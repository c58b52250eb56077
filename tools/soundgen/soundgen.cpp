// The sound lists and the sounds made from them. Each kind is a few lines of synthesis: shots
// fall in pitch, pickups rise, impacts are noise dying away, loops a drone, voices a warbled tone;
// plain square and saw waves give the creatures' voices their own colour.
#include "tools/soundgen/soundgen.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

// Turns a list's text into checked rows, and a row into the bytes of a WAV file.
// SoundGen_ParseList splits each line into words and passes them through the small readers here,
// so SoundGen_MakeWav can rely on the ranges they enforce. Synthesis then works sample by sample:
// pitch and loudness come from the kind, an oscillator or the noise generator gives the wave, and
// the header and samples go out little-endian. Nothing is kept between calls.
struct kindName_t {
    const char *name;
    soundKind_t kind;
};
const kindName_t kindNames[] = {
    { "tone", SOUND_TONE }, { "fall", SOUND_FALL }, { "rise", SOUND_RISE },
    { "noise", SOUND_NOISE }, { "hum", SOUND_HUM }, { "voice", SOUND_VOICE },
    { "square", SOUND_SQUARE }, { "saw", SOUND_SAW },
};

// The length test comes before the suffix compares because path.size() - 4 would wrap round for a
// shorter path. At most 63 characters pass.
bool SafePath(const std::string &path) {
    return path.compare(0, 6, "sound/") == 0 && path.find("..") == std::string::npos &&
           path.find('\\') == std::string::npos && path.find(':') == std::string::npos && path.size() < 64 &&
           (path.size() > 4 && (path.compare(path.size() - 4, 4, ".wav") == 0 || path.compare(path.size() - 4, 4, ".mp3") == 0));
}

bool ReadInt(const std::string &word, int *value) {
    // Six digits at most, so std::stoi cannot overflow. A sign is refused like any other
    // non-digit.
    if (word.empty() || word.size() > 6)
        return false;
    for (char c : word)
        if (c < '0' || c > '9')
            return false;
    *value = std::stoi(word);
    return true;
}

// A loudness "0.55": digits with at most one point, above 0 and at most 1.
bool ReadVolume(const std::string &word, float *value) {
    // Letting through only digits and one point keeps out signs, exponents and "nan"; a lone "."
    // is refused because std::stof would throw on it.
    if (word.empty() || word.size() > 8 || word.find_first_not_of("0123456789.") != std::string::npos ||
        word.find('.') != word.rfind('.') || word == ".")
        return false;
    *value = std::stof(word);
    return *value > 0 && *value <= 1;
}

// Low byte first: 22050 is 0x5622, so four bytes of it come out as 22 56 00 00.
void PutLE(std::vector<uint8_t> &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A fixed noise sequence, so a row always makes the same bytes.
struct noise_t {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits, 0 to 16777215, are divided by 2^23 and shifted down, giving -1 up to
        // just under 1. A float holds 24 bits exactly.
        return float(state >> 8) / float(1 << 23) - 1;
    }
};

} // namespace

// Rows are appended, so several lists can share one vector. On failure the rows read before the
// bad line stay in it.
bool SoundGen_ParseList(const std::string &text, const std::string &listName, std::vector<soundRow_t> &rows,
                        std::string *why) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const char *what) {
        if (why)
            *why = listName + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        number++;
        // Without a "//", find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find("//"));
        std::istringstream words(line);
        std::string path, kind, hz, ms, endHz, volume, extra;
        if (!(words >> path))
            continue;
        if (!(words >> kind >> hz >> ms))
            return fail("a row holds a path, a kind, a pitch and a length");
        // Missing columns leave their strings empty, which the checks below take as "not given".
        words >> endHz >> volume;
        if (words >> extra)
            return fail("more than six columns");
        if (!SafePath(path))
            return fail("the path is not a relative sound/ name ending in .wav or .mp3");
        soundRow_t row = { path, SOUND_TONE, 0, 0, 0, 0 };
        bool known = false;
        for (const kindName_t &k : kindNames)
            if (kind == k.name) {
                row.kind = k.kind;
                known = true;
            }
        if (!known)
            return fail("unknown kind of sound");
        // The last test works both ways: a tone at 0 Hz fails, and so does noise at 440.
        if (!ReadInt(hz, &row.hz) || row.hz > 8000 || (row.hz == 0) != (row.kind == SOUND_NOISE))
            return fail("the pitch is outside 1..8000 hertz (0 for noise, and only for noise)");
        if (!ReadInt(ms, &row.ms) || row.ms < 20 || row.ms > 5000)
            return fail("the length is outside 20..5000 milliseconds");
        // Without an end pitch the glide is from hz to hz, a steady note.
        row.endHz = row.hz;
        if (!endHz.empty() &&
            (!ReadInt(endHz, &row.endHz) || row.endHz > 8000 || (row.endHz == 0) != (row.kind == SOUND_NOISE)))
            return fail("the end pitch is outside 1..8000 hertz (0 for noise, and only for noise)");
        if (!volume.empty() && !ReadVolume(volume, &row.volume))
            return fail("the volume is not above 0 and at most 1");
        rows.push_back(row);
    }
    return true;
}

std::string SoundGen_FilePath(const std::string &path) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0)
        return path.substr(0, path.size() - 4) + ".wav";
    return path;
}

std::vector<uint8_t> SoundGen_MakeWav(const soundRow_t &row) {
    // 20 ms gives 441 frames, and 5000 ms gives 110250.
    const int frames = int(int64_t(row.ms) * SOUNDGEN_RATE / 1000);
    const float twoPi = 6.2831853f, fade = float(SOUNDGEN_RATE) * 0.005f;   // 5 ms at either end
    // The path alone seeds the noise, so renaming a noise sound changes its bytes. The uint8_t
    // cast below keeps the seed the same whether char is signed or not.
    noise_t noise = { uint32_t(row.path.size()) * 2654435761u };
    for (char c : row.path)
        noise.state = noise.state * 31 + uint8_t(c);
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    float phase = 0;
    for (int i = 0; i < frames; i++) {
        const float t = float(i) / float(frames);   // 0..1 through the sound
        // The row's own glide comes first and the kind bends the result: 400 to 200 Hz is 300
        // halfway, which SOUND_RISE then multiplies by 1.5 to 450.
        float hz = float(row.hz) + float(row.endHz - row.hz) * t, v = 0, peak = 0.5f, level = 1;
        switch (row.kind) {
        case SOUND_TONE: case SOUND_SQUARE: case SOUND_SAW: break;
        case SOUND_FALL: hz *= 1 - 0.75f * t; level = 1 - t; break;
        case SOUND_RISE: hz *= 1 + t; break;
        case SOUND_NOISE: peak = 0.6f; level = (1 - t) * (1 - t); break;
        case SOUND_HUM: peak = 0.3f; break;
        // Six wobbles of 8% either way fit into the sound whatever its length, while the half sine
        // swells from silence and back.
        case SOUND_VOICE: hz *= 1 + 0.08f * std::sin(twoPi * 6 * t); peak = 0.4f; level = std::sin(3.14159265f * t); break;
        }
        // A row's volume replaces only the kind's peak; the shape in level still applies.
        if (row.volume > 0)
            peak = row.volume;
        if (row.kind == SOUND_NOISE) {
            v = noise.Next();
        } else {
            // Adding up the phase keeps the wave unbroken while hz changes. One subtraction is
            // enough: a parsed row reaches at most 16000 Hz (8000 doubled by SOUND_RISE), less
            // than a full turn per sample.
            phase += twoPi * hz / float(SOUNDGEN_RATE);
            if (phase > twoPi)
                phase -= twoPi;
            v = std::sin(phase);
            if (row.kind == SOUND_FALL || row.kind == SOUND_SQUARE)
                v = v > 0 ? 1.0f : -1.0f;   // a square wave: a shot should bite
            else if (row.kind == SOUND_SAW)
                v = phase / 3.14159265f - 1;
        }
        // The distance to the nearer end sets the gain, so the first and last samples are 0 and
        // full level comes after about 110 frames.
        const float edge = std::fmin(1.0f, std::fmin(float(i), float(frames - 1 - i)) / fade);
        // With v within -1..1 and the other factors at most 1, the product stays inside 16 bits.
        samples[size_t(i)] = int16_t(std::lround(v * peak * level * edge * 32767));
    }

    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(frames) * 2;
    out.reserve(44 + size_t(dataBytes));
    // Byte by byte: GCC's optimiser takes a list inserted into the empty vector for an overflow.
    const auto tag = [&out](const char *text) {
        for (; *text; text++)
            out.push_back(uint8_t(*text));
    };
    tag("RIFF");
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk, 8 of data
    // header, then the samples.
    PutLE(out, 36 + dataBytes, 4);
    tag("WAVEfmt ");
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);                     // PCM
    PutLE(out, 1, 2);                     // mono
    PutLE(out, SOUNDGEN_RATE, 4);
    PutLE(out, SOUNDGEN_RATE * 2, 4);     // bytes a second
    PutLE(out, 2, 2);                     // bytes a frame
    PutLE(out, 16, 2);                    // bits a sample
    tag("data");
    PutLE(out, dataBytes, 4);
    // The cast to uint16_t keeps the bit pattern of negative samples: -2 goes out as FE FF.
    for (int16_t s : samples)
        PutLE(out, uint16_t(s), 2);
    return out;
}
