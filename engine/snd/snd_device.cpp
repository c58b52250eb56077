// engine/snd/snd_device.cpp — SDL's audio device, and the choice of output. SDL's thread pulls
// mixed samples through the callback; SDL holds the device lock around every callback, and the
// main thread takes the same lock whenever it changes what the mixer reads.
#include "engine/common/common.h"
#include "engine/snd/snd_local.h"
#include "engine/snd/snd_mix.h"

#include <SDL.h>

namespace {

SDL_AudioDeviceID device = 0;
bool subsystemStarted = false;
const sndOutput_t *current = nullptr;

void SDLCALL AudioCallback(void *, Uint8 *stream, int length) {
    SND_MixPull(reinterpret_cast<int16_t *>(stream), length / int(2 * sizeof(int16_t)));
}

bool OpenSdl(int rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Com_PrintMessage("SDL audio: %s\n", SDL_GetError());
        return false;
    }
    subsystemStarted = true;

    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = rate > 22050 ? 1024 : 512;   // about 23 ms a callback either way
    want.callback = AudioCallback;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to what the hardware wants, so the mixer always works in
    // the one format it was written for.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        Com_PrintMessage("SDL audio: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
        return false;
    }
    Com_PrintMessage("SDL audio: %s, %d Hz stereo 16-bit\n", SDL_GetCurrentAudioDriver(), rate);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseSdl() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);   // waits for a running callback to return
        device = 0;
    }
    if (subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
    }
}

void LockSdl() {
    if (device != 0)
        SDL_LockAudioDevice(device);
}

void UnlockSdl() {
    if (device != 0)
        SDL_UnlockAudioDevice(device);
}

}   // namespace

const sndOutput_t sndSdlOutput = { "base", OpenSdl, CloseSdl, LockSdl, UnlockSdl };

bool SND_OpenOutput(const sndOutput_t &output, int rate) {
    SND_CloseDevice();
    if (!output.open(rate))
        return false;
    current = &output;
    return true;
}

void SND_CloseDevice() {
    if (current)
        current->close();
    current = nullptr;
}

void SND_Lock() {
    if (current)
        current->lock();
}

void SND_Unlock() {
    if (current)
        current->unlock();
}
