// tests/fuzz/mp3/fuzz_mp3_seeds.cpp — writes the seeds of fuzz_mp3 into a folder, each behind
// the byte that picks how it is read: short tones encoded by lame's library in MPEG-1, MPEG-2
// and MPEG-2.5, mono and stereo, and a cut copy.
// Usage: fuzz_mp3_seeds FOLDER
#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Encodes a sine tone, 440 Hz in the first channel and 660 Hz in the second. The result is empty
// when the encoder reports an error.
std::vector<uint8_t> Encode(int rate, int channels, int kbps, int frames) {
    std::vector<int16_t> pcm(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            pcm[size_t(i) * channels + c] = int16_t(9000 * std::sin(2 * M_PI * (440 + 220 * c) * i / rate));
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, kbps);
    // Without the tag, LAME puts no information frame ahead of the sound.
    lame_set_bWriteVbrTag(lame, 0);
    // Makes the settings above take effect, so it must follow them and come before any encoding.
    lame_init_params(lame);
    // LAME's worst case for one call is 1.25 times the samples plus 7200 bytes; the rest leaves
    // room for the flush. 4000 frames give 28584 bytes.
    std::vector<uint8_t> out(size_t(frames) * 5 / 4 + 7200 + 16384);
    const int n = channels == 2
                      ? lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(), int(out.size()))
                      : lame_encode_buffer(lame, pcm.data(), nullptr, frames, out.data(), int(out.size()));
    // The encoder holds back samples until flushed, so the tail is written right behind the first
    // n bytes.
    const int tail = n < 0 ? 0 : lame_encode_flush(lame, out.data() + n, int(out.size()) - n);
    lame_close(lame);
    out.resize(n < 0 ? 0 : size_t(n + tail));
    return out;
}

bool Write(const std::string &path, uint8_t selector, const std::vector<uint8_t> &data) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fputc(selector, f) != EOF && fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && ok;
}

}   // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: fuzz_mp3_seeds FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Seed { const char *name; int rate, channels, kbps, frames; } seeds[] = {
        { "mpeg1-stereo", 44100, 2, 64, 4000 },
        { "mpeg1-mono", 32000, 1, 32, 3000 },
        { "mpeg2-mono", 22050, 1, 24, 3000 },
        { "mpeg25-mono", 8000, 1, 8, 2000 },
    };
    bool ok = true;
    for (const Seed &s : seeds) {
        const std::vector<uint8_t> mp3 = Encode(s.rate, s.channels, s.kbps, s.frames);
        // An even selector has the target load the file whole; an odd one streams it in pieces of
        // 1 + (selector >> 1) * 97 bytes. So 7 reads 292 bytes at a time, and the 1 of the cut
        // copy asks for a single byte, less than one 16-bit sample. The &= does not short-circuit,
        // so each write is tried.
        ok &= Write(dir + "/" + s.name + "-load", 0, mp3);
        ok &= Write(dir + "/" + s.name + "-stream", 7, mp3);
        ok &= Write(dir + "/" + s.name + "-cut", 1, std::vector<uint8_t>(mp3.begin(), mp3.begin() + long(mp3.size() / 3)));
    }
    return ok ? 0 : 1;
}
