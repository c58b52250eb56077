// engine/snd/snd_local.h — the sound system's own records, shared by its source files: the
// codec list, the decoded sounds, and the mixer state the audio thread reads.
#pragma once
#include "engine/snd/snd.h"

#include <cstdint>
#include <memory>
#include <vector>

// ---- Codecs ---------------------------------------------------------------------------------

// What a codec hands back: interleaved PCM as the file holds it.
struct sndInfo_t {
    int rate = 0;       // sample frames per second
    int width = 0;      // bytes per sample: 1 (unsigned) or 2 (signed, little-endian)
    int channels = 0;   // 1 or 2
    int samples = 0;    // sample frames
};

struct sndCodec_t;

// An open stream (music): the codec reads it in pieces on the main thread.
struct sndStream_t {
    const sndCodec_t *codec = nullptr;
    fileHandle_t file = 0;
    int length = 0;        // of the file
    sndInfo_t info;
    void *state = nullptr; // the codec's own
};

// One decoder, chosen by file extension. "wav" is built in, "mp3" follows it; other codecs are
// appended with S_CodecRegister and tried in list order after them.
struct sndCodec_t {
    const char *extension;   // without the dot, compared without regard to case
    // False when the file is missing or cannot be decoded; a broken file is reported by the
    // codec itself, naming the file.
    bool (*load)(const char *name, sndInfo_t *info, std::vector<uint8_t> *pcm);
    sndStream_t *(*open)(const char *name);                      // null when missing or broken
    int (*read)(sndStream_t *stream, int bytes, void *buffer);   // bytes written, 0 at the end or on an error
    void (*close)(sndStream_t *stream);
};

void S_CodecInit();                              // back to the built-in list
void S_CodecRegister(const sndCodec_t *codec);   // appended; the record must outlive the list
// The lookup every load goes through: the German voice folder first, then the name's own
// codec, then every other codec with the extension replaced.
bool S_CodecLoadSound(const char *name, sndInfo_t *info, std::vector<uint8_t> *pcm);
// The same lookup for a stream; S_CodecCloseStream(null) does nothing.
sndStream_t *S_CodecOpenStream(const char *name);
int S_CodecReadStream(sndStream_t *stream, int bytes, void *buffer);
void S_CodecCloseStream(sndStream_t *stream);

// The RIFF/WAVE reader. S_ParseWav checks a file in memory and points at its sample data.
bool S_ParseWav(const char *name, const uint8_t *file, int length, sndInfo_t *info, const uint8_t **pcm);
bool S_LoadWav(const char *name, sndInfo_t *info, std::vector<uint8_t> *pcm);
sndStream_t *S_OpenWavStream(const char *name);
int S_ReadWavStream(sndStream_t *stream, int bytes, void *buffer);
void S_CloseWavStream(sndStream_t *stream);

// The MP3 reader over libmad. Output is 16-bit little-endian PCM, dithered from libmad's
// fixed point. A damaged file fails to open, or ends early, with a warning naming it.
bool MP3_Load(const char *name, sndInfo_t *info, std::vector<uint8_t> *pcm);
sndStream_t *MP3_OpenStream(const char *name);
int MP3_Read(sndStream_t *stream, int bytes, void *buffer);
void MP3_Close(sndStream_t *stream);
// The dither: two successive outputs of the shared MT19937 generator (seeded once with 4357).
uint32_t MP3_DitherNext();
// One libmad sample (28 fractional bits) to 16 bits with the dither added.
int16_t MP3_DitherSample(int32_t sample);

// ---- Sounds ---------------------------------------------------------------------------------

constexpr int SND_MAX_SFX = 4096;
constexpr int SND_MAX_CHANNELS = 96;
constexpr int SND_MAX_LOOPS = 256;          // queued per frame; the rest are dropped
constexpr int SND_RAW_FRAMES = 1 << 16;     // ring of each raw stream, about 1.5 s at 44100 Hz
constexpr int SND_UNITY = 256;              // gain of 1.0 in the mixer's fixed point

// A decoded sound at the mixer's rate. Records never move once made, so the mixer keeps
// plain pointers to them.
struct sfx_t {
    std::vector<int16_t> data;   // interleaved frames
    int channels = 1;
    int frames = 0;              // 0 only for the default sound, which never plays
    int durationMsec = 0;        // of the source, before resampling
};

// PCM of any rate, width and channel count becomes frames at the mixer's rate (linear
// interpolation). False when there is nothing to convert.
bool S_ConvertToMixer(const sndInfo_t &info, const uint8_t *pcm, int mixRate, sfx_t *out);

// Loads a sound through the codec lookup and converts it; null when it cannot be had.
std::unique_ptr<sfx_t> S_LoadSfx(const char *name, int mixRate);

// The registered sounds (snd_sfx.cpp): handle 0 is the default sound.
void S_SfxInit(int mixRate);
void S_SfxShutdown();
const sfx_t *S_SfxForHandle(sfxHandle_t sfx);   // null for handles never handed out

// ---- Mixer state ----------------------------------------------------------------------------
// Everything below is read by the audio callback; the main thread changes it only between
// SND_Lock and SND_Unlock.

struct channel_t {
    const sfx_t *sfx = nullptr;   // null: free
    sfxHandle_t handle = 0;
    int entity = 0;
    int entchannel = 0;
    bool fixedOrigin = false;   // stays at origin; else follows its entity
    bool local = false;         // at the listener, not placed
    vec3_t origin = {0, 0, 0};
    int volume = 255;           // the caller's 0 .. 255
    uint64_t sequence = 0;      // order of starting, for stealing the oldest
    int position = 0;           // next frame of the sound
    int leftGain = 0, rightGain = 0;   // SND_UNITY = 1.0
};

struct loopMix_t {
    const sfx_t *sfx;
    int leftGain, rightGain;
};

struct rawStream_t {
    std::vector<int16_t> ring;   // SND_RAW_FRAMES stereo frames, indexed by mixer time
    int64_t end = 0;             // mixer time after the last frame held
    int64_t timelineStart = 0;   // mixer time of the first source frame since a restart
    int64_t sourceFed = 0;       // source frames fed since then
    int sourceRate = 0;
    float volume = 1.0f;         // of the last feed
    int gain = SND_UNITY;
};


struct sndMixer_t {
    bool mixing = false;   // channels play; a device may or may not pull
    int rate = 0;
    int64_t time = 0;      // frames mixed since start-up
    channel_t channels[SND_MAX_CHANNELS];
    loopMix_t loops[SND_MAX_LOOPS];
    int loopCount = 0;
    rawStream_t raw[SND_MAX_RAW_STREAMS];
    // Music is streamed: the main thread decodes ahead of the mixer's clock into this ring.
    rawStream_t music;
    int musicGain = 0;
};
extern sndMixer_t s_mixer;

// The outputs that pull the mixer's frames: SDL's audio device (snd_device.cpp, the base
// mixer's own) and an OpenAL device (snd_openal.cpp). Each pulls from a thread of its own and
// holds its lock around every pull; the main thread takes the same lock whenever it changes what
// the mixer reads.
struct sndOutput_t {
    const char *backend;        // what s_backend says while it plays
    bool (*open)(int rate);     // false, with the reason printed, when it cannot play
    void (*close)();            // no pull runs after it returns
    void (*lock)();
    void (*unlock)();
};
extern const sndOutput_t sndSdlOutput;
extern const sndOutput_t sndOpenALOutput;

// The output in use. Without one open the lock does nothing.
bool SND_OpenOutput(const sndOutput_t &output, int rate);
void SND_CloseDevice();
void SND_Lock();
void SND_Unlock();
