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

int SampleAt(const uint8_t *pcm, int width, size_t index) {
    if (width == 1)
        return (int(pcm[index]) - 128) * 256;   // 8-bit WAV samples are unsigned
    const uint8_t *p = pcm + index * 2;
    return int(int16_t(uint16_t(p[0] | (p[1] << 8))));
}

}   // namespace

bool S_ConvertToMixer(const sndInfo_t &info, const uint8_t *pcm, int mixRate, sfx_t *out) {
    if (!pcm || info.samples <= 0 || info.rate <= 0 || mixRate <= 0 || (info.channels != 1 && info.channels != 2) ||
        (info.width != 1 && info.width != 2))
        return false;
    const int64_t frames = std::max<int64_t>(1, int64_t(info.samples) * mixRate / info.rate);
    const int channels = info.channels;
    out->channels = channels;
    out->frames = int(frames);
    out->durationMsec = int(int64_t(info.samples) * 1000 / info.rate);
    out->data.resize(size_t(frames) * size_t(channels));
    for (int64_t j = 0; j < frames; j++) {
        // Source position j * rate / mixRate, split into a frame and a fraction of mixRate.
        const int64_t exact = j * info.rate;
        const int64_t i0 = std::min<int64_t>(exact / mixRate, info.samples - 1);
        const int64_t i1 = std::min<int64_t>(i0 + 1, info.samples - 1);
        const int64_t fraction = exact - i0 * mixRate;
        for (int c = 0; c < channels; c++) {
            const int a = SampleAt(pcm, info.width, size_t(i0) * channels + c);
            const int b = SampleAt(pcm, info.width, size_t(i1) * channels + c);
            out->data[size_t(j) * channels + c] = int16_t(a + int((b - a) * fraction / mixRate));
        }
    }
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
