// sample/music/kvtune.cpp — the sample level's music: a slow arpeggio of soft sine notes, made
// here and encoded as MP3 with lame's library, so the data set's music goes through the same
// decoder as the retail data's.
// Usage: kvtune OUT.mp3
#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: kvtune OUT.mp3\n");
        return 2;
    }
    constexpr int kRate = 22050;
    constexpr int kNoteFrames = kRate / 2;
    // A minor chord and its octave, up and down: eight notes, four seconds, looping cleanly.
    const double notes[] = {220.0, 261.63, 329.63, 440.0, 523.25, 440.0, 329.63, 261.63};
    std::vector<int16_t> pcm;
    for (double hz : notes) {
        for (int i = 0; i < kNoteFrames; i++) {
            const double t = double(i) / kRate;
            const double envelope = std::min(1.0, i / 400.0) * std::exp(-2.5 * t);
            pcm.push_back(int16_t(7000 * envelope * (std::sin(2 * M_PI * hz * t) + 0.3 * std::sin(4 * M_PI * hz * t))));
        }
    }
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 32);
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0) {
        fprintf(stderr, "kvtune: the encoder refused its settings\n");
        return 1;
    }
    std::vector<uint8_t> mp3(pcm.size() * 5 / 4 + 7200);
    const int n = lame_encode_buffer(lame, pcm.data(), nullptr, int(pcm.size()), mp3.data(), int(mp3.size()));
    const int tail = n < 0 ? -1 : lame_encode_flush(lame, mp3.data() + n, int(mp3.size()) - n);
    lame_close(lame);
    if (n < 0 || tail < 0) {
        fprintf(stderr, "kvtune: encoding failed\n");
        return 1;
    }
    FILE *f = fopen(argv[1], "wb");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    const size_t size = size_t(n + tail);
    const bool ok = fwrite(mp3.data(), 1, size, f) == size;
    if (fclose(f) != 0 || !ok) {
        fprintf(stderr, "kvtune: could not write %s\n", argv[1]);
        remove(argv[1]);
        return 1;
    }
    return 0;
}
