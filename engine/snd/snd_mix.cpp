// engine/snd/snd_mix.cpp — the mixer: adds every busy channel, the frame's merged loops, the
// music and the raw streams into stereo 16-bit frames. It runs on the audio thread under the
// device lock and reads only what the main thread prepared: gains are worked out per frame by
// S_UpdateFrame, so the inner loops are plain multiply-adds.
#include "engine/snd/snd_local.h"
#include "engine/snd/snd_mix.h"

#include <algorithm>
#include <cstring>

sndMixer_t s_mixer;

namespace {

constexpr int kBlock = 512;   // frames mixed at a time into the accumulator
int32_t accumulator[kBlock * 2];

// Frames [from, from + count) of the sound, added with the two gains. A stereo sound keeps its
// sides; a mono one is spread over both.
void AddFrames(int32_t *acc, const sfx_t &sfx, int from, int count, int leftGain, int rightGain) {
    const int16_t *data = sfx.data.data();
    if (sfx.channels == 2) {
        const int16_t *p = data + 2 * from;
        for (int i = 0; i < count; i++) {
            acc[2 * i] += (p[2 * i] * leftGain) >> 8;
            acc[2 * i + 1] += (p[2 * i + 1] * rightGain) >> 8;
        }
    } else {
        const int16_t *p = data + from;
        for (int i = 0; i < count; i++) {
            acc[2 * i] += (p[i] * leftGain) >> 8;
            acc[2 * i + 1] += (p[i] * rightGain) >> 8;
        }
    }
}

void MixChannels(int32_t *acc, int count) {
    for (channel_t &ch : s_mixer.channels) {
        if (!ch.sfx)
            continue;
        const int n = std::min(count, ch.sfx->frames - ch.position);
        if (ch.leftGain || ch.rightGain)
            AddFrames(acc, *ch.sfx, ch.position, n, ch.leftGain, ch.rightGain);
        ch.position += n;   // a silent channel still runs its course
        if (ch.position >= ch.sfx->frames)
            ch = channel_t{};
    }
}

// Loops are phased by the mixer's clock, so a loop re-queued every frame, or queued by several
// entities at once, is one continuous wave.
void MixLoops(int32_t *acc, int count) {
    for (int l = 0; l < s_mixer.loopCount; l++) {
        const loopMix_t &loop = s_mixer.loops[l];
        int position = int(s_mixer.time % loop.sfx->frames);
        for (int done = 0; done < count;) {
            const int n = std::min(count - done, loop.sfx->frames - position);
            AddFrames(acc + 2 * done, *loop.sfx, position, n, loop.leftGain, loop.rightGain);
            done += n;
            position = 0;
        }
    }
}

// A raw ring up to its end, at its gain; a stream that ran dry is silent.
void MixRing(int32_t *acc, int count, const rawStream_t &raw, int gain) {
    if (raw.ring.empty())
        return;
    for (int i = 0; i < count; i++) {
        const int64_t t = s_mixer.time + i;
        if (t >= raw.end)
            break;
        const int16_t *frame = &raw.ring[size_t(t % SND_RAW_FRAMES) * 2];
        acc[2 * i] += (frame[0] * gain) >> 8;
        acc[2 * i + 1] += (frame[1] * gain) >> 8;
    }
}

void MixMusic(int32_t *acc, int count) { MixRing(acc, count, s_mixer.music, s_mixer.musicGain); }

void MixRaw(int32_t *acc, int count) {
    for (const rawStream_t &raw : s_mixer.raw)
        MixRing(acc, count, raw, raw.gain);
}

}   // namespace

void SND_MixPull(int16_t *out, int frames) {
    if (!s_mixer.mixing) {
        memset(out, 0, size_t(std::max(frames, 0)) * 2 * sizeof(int16_t));
        return;
    }
    for (int done = 0; done < frames;) {
        const int count = std::min(kBlock, frames - done);
        memset(accumulator, 0, sizeof(accumulator));
        MixChannels(accumulator, count);
        MixLoops(accumulator, count);
        MixMusic(accumulator, count);
        MixRaw(accumulator, count);
        for (int i = 0; i < count * 2; i++)
            out[2 * done + i] = int16_t(std::clamp(accumulator[i], -32768, 32767));
        s_mixer.time += count;
        done += count;
    }
}
