// engine/snd/snd_mix.h — the mixer as the audio device sees it, for the device callback and
// for tests that mix without a device, and a read-only look at what is playing.
#pragma once
#include "engine/snd/snd.h"

#include <cstdint>

// Mixes the next frames into interleaved stereo 16-bit samples and advances the mixer's time.
// The device callback calls it under the device lock; without a device the caller pulls.
void SND_MixPull(int16_t *out, int frames);

// Start-up as S_Init (cvars, commands, tables) at the given rate, with no audio device: the
// mixer runs only when pulled. S_Shutdown ends it.
void SND_StartWithoutDevice(int rate);

struct sndPlayingView_t {
    sfxHandle_t sfx;
    int entity, channel;
    int volume;                  // the caller's 0 .. 255
    bool local, fixedOrigin;
    int leftGain, rightGain;     // 256 = 1.0
};
int SND_ListPlaying(sndPlayingView_t *out, int max);   // busy channels in slot order

struct sndLoopView_t {
    sfxHandle_t sfx;
    int entity;
    vec3_t origin;
};
int SND_ListQueuedLoops(sndLoopView_t *out, int max);   // this frame's queue, in queue order

// The OpenAL output's set-up, read at each start with s_useOpenAL on: the library it loads, the
// device it opens (null: the system's default), or a loopback device (ALC_SOFT_loopback) that
// has no feeding thread and plays only as SND_OpenALRender asks.
struct sndOpenALSetup_t {
    const char *library = "libopenal.so.1";
    const char *device = nullptr;
    bool loopback = false;
};
sndOpenALSetup_t &SND_OpenALSetup();
// Loopback only: renders frames of the device's stereo 16-bit output, then refills the buffers
// it played from the mixer. False when no loopback device plays.
bool SND_OpenALRender(int16_t *frames, int count);
