// tests/engine/snd/mp3_fixture.h — MP3 files encoded in memory with lame's library from tones we
// generate, and the measures the decoder's output is held against.
#pragma once
#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mp3test {

// A sine of the given frequency and peak on every channel, as 16-bit frames.
inline std::vector<int16_t> Tone(int rate, int channels, double hz, int frames, double peak) {
    std::vector<int16_t> pcm(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            pcm[size_t(i) * channels + c] = int16_t(std::lround(peak * std::sin(2 * M_PI * hz * i / rate)));
    return pcm;
}

// Constant bit rate, no information frame, so every frame is plain audio.
inline std::vector<uint8_t> Encode(int rate, int channels, const std::vector<int16_t> &pcm, int kbps = 64) {
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : STEREO);
    lame_set_brate(lame, kbps);
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_quality(lame, 5);
    lame_init_params(lame);
    const int frames = int(pcm.size()) / channels;
    std::vector<uint8_t> out(size_t(frames) * 5 / 4 + 7200 + 16384);
    int n;
    if (channels == 2) {
        n = lame_encode_buffer_interleaved(lame, const_cast<short *>(pcm.data()), frames, out.data(), int(out.size()));
    } else {
        n = lame_encode_buffer(lame, pcm.data(), nullptr, frames, out.data(), int(out.size()));
    }
    const int tail = lame_encode_flush(lame, out.data() + n, int(out.size()) - n);
    lame_close(lame);
    out.resize(size_t(n + tail));
    return out;
}

// Sign changes of the first channel per second: twice the frequency of a clean tone.
inline double Frequency(const int16_t *pcm, int frames, int channels, int rate) {
    int crossings = 0;
    for (int i = 1; i < frames; i++)
        if ((pcm[size_t(i - 1) * channels] < 0) != (pcm[size_t(i) * channels] < 0))
            crossings++;
    return crossings / 2.0 * rate / frames;
}

inline double Rms(const int16_t *pcm, int frames, int channels) {
    double sum = 0;
    for (int i = 0; i < frames; i++)
        sum += double(pcm[size_t(i) * channels]) * pcm[size_t(i) * channels];
    return std::sqrt(sum / frames);
}

}   // namespace mp3test
