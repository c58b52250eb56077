// engine/snd/snd_sfx.cpp — registered sounds: loaded once by name, converted to the mixer's
// rate, and kept under a stable handle until the sound system shuts down.
#include "engine/common/common.h"
#include "engine/snd/snd_local.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

struct registry_t {
    bool ready = false;
    int rate = 0;
    std::vector<std::unique_ptr<sfx_t>> sounds;            // index = handle
    std::unordered_map<std::string, sfxHandle_t> byName;   // lower case; failures map to 0
};
registry_t registry;

template <int Width>
int SampleAt(const uint8_t *pcm, size_t index) {
    if constexpr (Width == 1)
        return (int(pcm[index]) - 128) * 256;   // 8-bit WAV samples are unsigned
    const uint8_t *p = pcm + index * 2;
    return int(int16_t(uint16_t(p[0] | (p[1] << 8))));
}

// Truncating division by a divisor fixed for a whole sound, by one multiply: with
// magic = floor((2^64 - 1) / d) + 1, (n * magic) >> 64 is floor(n / d) exactly while n * d < 2^64.
// The interpolation's numerators are below 2^16 * d, so that holds for every d below 2^24
// (d = 1 wraps magic to 0, but its numerators are all 0).
struct multiplyDivisor_t {
    static constexpr uint64_t limit = uint64_t(1) << 24;
    uint64_t magic;
    explicit multiplyDivisor_t(uint64_t d) : magic(~uint64_t(0) / d + 1) {}
    uint64_t Divide(uint64_t n) const { return uint64_t((static_cast<unsigned __int128>(n) * magic) >> 64); }
};

// A larger divisor, which no mixer has, divides.
struct plainDivisor_t {
    uint64_t divisor;
    explicit plainDivisor_t(uint64_t d) : divisor(d) {}
    uint64_t Divide(uint64_t n) const { return n / divisor; }
};

// The same rate: every frame is the source's, widened to 16 bits.
template <int Width>
void CopyFrames(const uint8_t *pcm, size_t count, int16_t *out) {
    for (size_t i = 0; i < count; i++)
        out[i] = int16_t(SampleAt<Width>(pcm, i));
}

// Output frame j lies at source position j * rate / mixRate: frame i0 and a fraction of mixRate
// towards i1. The position steps by rate / mixRate frames and rate % mixRate of fraction, so no
// frame divides; the blend a + (b - a) * fraction / mixRate truncates towards zero, as a signed
// division would.
template <int Width, class Divisor>
void ResampleFrames(const sndInfo_t &info, const uint8_t *pcm, int mixRate, int64_t frames, int16_t *out) {
    const int channels = info.channels;
    const int64_t last = info.samples - 1;
    const int64_t whole = info.rate / mixRate, part = info.rate % mixRate;
    const Divisor byMixRate{uint64_t(mixRate)};
    int64_t i0 = 0, fraction = 0;
    for (int64_t j = 0; j < frames; j++) {
        // The count of frames keeps i0 within the source; the bound only guards the reads.
        const int64_t s0 = std::min(i0, last), s1 = std::min(s0 + 1, last);
        for (int c = 0; c < channels; c++) {
            const int a = SampleAt<Width>(pcm, size_t(s0) * channels + c);
            const int b = SampleAt<Width>(pcm, size_t(s1) * channels + c);
            const int64_t span = int64_t(b - a) * fraction;
            const int64_t step = span < 0 ? -int64_t(byMixRate.Divide(uint64_t(-span))) : int64_t(byMixRate.Divide(uint64_t(span)));
            out[size_t(j) * channels + c] = int16_t(a + int(step));
        }
        i0 += whole;
        fraction += part;
        if (fraction >= mixRate) {
            fraction -= mixRate;
            i0++;
        }
    }
}

// A whole ratio K up (22050 to 44100, 11025 to 44100): source frame i gives output frames
// K * i .. K * i + K - 1 at fractions m * rate of mixRate, and (b - a) * m * rate / (K * rate)
// truncates to (b - a) * m / K, a division the compiler makes of shifts.
template <int Width, int K>
void UpsampleFrames(const sndInfo_t &info, const uint8_t *pcm, int16_t *out) {
    const int channels = info.channels;
    const size_t last = size_t(info.samples) - 1;
    for (size_t i = 0; i <= last; i++) {
        const size_t next = std::min(i + 1, last);
        for (int c = 0; c < channels; c++) {
            const int a = SampleAt<Width>(pcm, i * channels + c);
            const int span = SampleAt<Width>(pcm, next * channels + c) - a;
            int16_t *frame = out + (i * K) * channels + c;
            for (int m = 0; m < K; m++)
                frame[m * channels] = int16_t(a + span * m / K);
        }
    }
}

template <int Width>
void ConvertFrames(const sndInfo_t &info, const uint8_t *pcm, int mixRate, int64_t frames, int16_t *out) {
    if (info.rate == mixRate)
        CopyFrames<Width>(pcm, size_t(frames) * size_t(info.channels), out);
    else if (int64_t(mixRate) == 2 * int64_t(info.rate))
        UpsampleFrames<Width, 2>(info, pcm, out);
    else if (int64_t(mixRate) == 4 * int64_t(info.rate))
        UpsampleFrames<Width, 4>(info, pcm, out);
    else if (uint64_t(mixRate) < multiplyDivisor_t::limit)
        ResampleFrames<Width, multiplyDivisor_t>(info, pcm, mixRate, frames, out);
    else
        ResampleFrames<Width, plainDivisor_t>(info, pcm, mixRate, frames, out);
}

}   // namespace

bool S_ConvertToMixer(const sndInfo_t &info, const uint8_t *pcm, int mixRate, sfx_t *out) {
    if (!pcm || info.samples <= 0 || info.rate <= 0 || mixRate <= 0 || (info.channels != 1 && info.channels != 2) ||
        (info.width != 1 && info.width != 2))
        return false;
    const int64_t frames = std::max<int64_t>(1, int64_t(info.samples) * mixRate / info.rate);
    out->channels = info.channels;
    out->frames = int(frames);
    out->durationMsec = int(int64_t(info.samples) * 1000 / info.rate);
    out->data.resize(size_t(frames) * size_t(info.channels));
    if (info.width == 1)
        ConvertFrames<1>(info, pcm, mixRate, frames, out->data.data());
    else
        ConvertFrames<2>(info, pcm, mixRate, frames, out->data.data());
    return true;
}

std::unique_ptr<sfx_t> S_LoadSfx(const char *name, int mixRate) {
    sndInfo_t info;
    std::vector<uint8_t> pcm;
    if (!S_CodecLoadSound(name, &info, &pcm))
        return nullptr;
    // The codec's info must describe the bytes it handed back before they are read.
    if (size_t(std::max(info.samples, 0)) * size_t(std::max(info.channels, 0)) * size_t(std::max(info.width, 0)) > pcm.size())
        return nullptr;
    auto sfx = std::make_unique<sfx_t>();
    if (!S_ConvertToMixer(info, pcm.data(), mixRate, sfx.get()))
        return nullptr;
    return sfx;
}

void S_SfxInit(int mixRate) {
    registry = registry_t{};
    registry.ready = true;
    registry.rate = mixRate;
    registry.sounds.push_back(std::make_unique<sfx_t>());   // the default sound: silent, never plays
}

void S_SfxShutdown() { registry = registry_t{}; }

const sfx_t *S_SfxForHandle(sfxHandle_t sfx) {
    if (sfx < 0 || size_t(sfx) >= registry.sounds.size())
        return nullptr;
    return registry.sounds[size_t(sfx)].get();
}

sfxHandle_t S_RegisterSoundFile(const char *name, qboolean compressed) {
    if (!registry.ready) {
        Com_DevPrint("S_RegisterSoundFile: the sound system is not started\n");
        return 0;
    }
    if (!name || !name[0]) {
        Com_PrintMessage("^3WARNING: S_RegisterSoundFile: no name\n");
        return 0;
    }
    if (strlen(name) >= MAX_QPATH) {
        Com_PrintMessage("^3WARNING: S_RegisterSoundFile: name too long: %s\n", name);
        return 0;
    }
    char key[MAX_QPATH];
    Q_strncpyz(key, name, sizeof(key));
    Q_strlwr(key);
    if (auto found = registry.byName.find(key); found != registry.byName.end())
        return found->second;

    if (registry.sounds.size() >= SND_MAX_SFX) {
        Com_PrintMessage("^3WARNING: S_RegisterSoundFile: too many sounds, %s gets the default sound\n", name);
        return 0;
    }
    std::unique_ptr<sfx_t> sfx = S_LoadSfx(name, registry.rate);
    if (!sfx) {
        Com_PrintMessage("^3WARNING: couldn't load %s, using the default sound\n", name);
        registry.byName[key] = 0;
        return 0;
    }
    const sfxHandle_t handle = sfxHandle_t(registry.sounds.size());
    registry.sounds.push_back(std::move(sfx));
    registry.byName[key] = handle;
    return handle;
}

int S_SoundDurationMsec(sfxHandle_t sfx) {
    const sfx_t *s = S_SfxForHandle(sfx);
    return s ? s->durationMsec : 0;
}
