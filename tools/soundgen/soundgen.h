// tools/soundgen/soundgen.h — makes simple sounds from lists of rows: a path, a kind, a pitch and
// a length, and where a sound needs them the pitch it glides to and its loudness. The sample data's sounds are made this way, so every sound the game asks for exists
// without a recording.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum soundKind_t { SOUND_TONE, SOUND_FALL, SOUND_RISE, SOUND_NOISE, SOUND_HUM, SOUND_VOICE, SOUND_SQUARE, SOUND_SAW };

struct soundRow_t {
    std::string path;   // as the game names it; written as a WAV (see SoundGen_FilePath)
    soundKind_t kind;
    int hz;             // 0 for the kinds without a pitch
    int ms;
    int endHz;          // the pitch it glides to over its length; the same as hz for a steady one
    float volume;       // its peak, above 0 and at most 1; 0 for the kind's own
};

// The rows of one list's text: blank lines and "//" comments are skipped; every other line holds
// the four columns "path kind hz ms", then optionally "end_hz" and after it "volume". False, and
// *why naming the line, for a line that does not read: a path that is not a relative "sound/..."
// name without "..", an unknown kind, a pitch or end pitch outside 0..8000 (0 only for noise), a
// length outside 20..5000 ms, a volume not above 0 and at most 1, or more columns.
bool SoundGen_ParseList(const std::string &text, const std::string &listName, std::vector<soundRow_t> &rows,
                        std::string *why);

// The file a row is written as: its path, with ".mp3" replaced by ".wav" (the sound loader finds
// a WAV under the other extension's name).
std::string SoundGen_FilePath(const std::string &path);

// The WAV file of a row: 22050 Hz, 16-bit, mono, faded in and out so it never clicks. The same
// row always makes the same bytes.
std::vector<uint8_t> SoundGen_MakeWav(const soundRow_t &row);

enum { SOUNDGEN_RATE = 22050 };
