// engine/snd/snd.h — the sound system: registered sounds, the mixer on SDL's or OpenAL's device,
// entity and looping sounds placed around the listener, music and the raw stream of movies.
#pragma once
#include "shared/q_shared.h"

typedef int sfxHandle_t;   // 0 is the default sound: what a missing or broken file gives

// Channels with a meaning of their own. Any other number is a plain slot of its entity: a new
// sound on the same entity and channel replaces the one playing there, except on CHAN_AUTO.
enum soundChannel_t {
    CHAN_AUTO = 0,          // never replaces
    CHAN_VOICE = 3,         // speech: voice volume, heard at full level at any distance
    CHAN_VOICE_ATTEN = 4,   // speech that fades with distance like any other sound
};

enum {
    SND_MAX_ENTITIES = 1024,        // entity numbers 0 .. 1023 carry a position
    SND_ENTITY_NONE = 1023,         // plays at the origin it is given
    SND_MAX_RAW_STREAMS = 2,        // stream 0 is the movies'
};

// Start-up opens the audio output and creates the sound cvars (s_volume, s_musicvolume,
// s_volumeVoice, s_useOpenAL, s_backend, s_khz) and the commands "s_stop", "stopsound" and
// "music" (intro [loop]). The output is SDL's audio device ("base"), or with s_useOpenAL set an
// OpenAL device ("OpenAL"), SDL's when OpenAL does not start.
// No output that opens leaves sound off with a message; every call below is then harmless and
// registration still hands out handles.
void S_Init();
void S_Shutdown();
qboolean S_Started();   // the mixer is running (with or without a device)

// Registers a sound by name through the file system; the same name gives the same handle for
// as long as the sound system runs. A missing or broken file prints a warning and gives 0, the
// default sound, which is silent. "compressed" is accepted and ignored.
sfxHandle_t S_RegisterSoundFile(const char *name, qboolean compressed);
// The length of the source file; the host times its voice levels (mouths) from it.
int S_SoundDurationMsec(sfxHandle_t sfx);   // 0 for the default sound and bad handles

// One-shot sounds. With an origin the sound stays there; without one (null) it follows its
// entity, as placed by S_MoveEntitySound. Volume 0 .. 255 (255 is full).
void S_PlaySound(const vec3_t origin, int entityNum, int channel, sfxHandle_t sfx);
void S_PlaySoundWithVolume(const vec3_t origin, int entityNum, int channel, sfxHandle_t sfx, int volume);
void S_PlayLocalSound(sfxHandle_t sfx, int channel);   // at the listener, not spatialised

// Looping sounds are queued anew every frame. S_ResetLoopingSounds empties the queue; what
// sounds is replaced by the queue at the next S_UpdateFrame, so a loop re-queued every frame
// never drops out and one no longer queued stops there. The same sound queued by several
// entities is mixed once, with their placements added. The velocity is accepted and unused.
void S_QueueLoopingSound(int entityNum, const vec3_t origin, const vec3_t velocity, sfxHandle_t sfx);
void S_ResetLoopingSounds(qboolean killAll);

void S_MoveEntitySound(int entityNum, const vec3_t origin);
// The axis is forward, left, up. Sounds of the listener's own entity are not placed. The
// under-water flag is accepted and unused.
void S_PlaceListener(int entityNum, const vec3_t origin, const vec3_t axis[3], int inWater);

// Music: the intro plays once, then the loop file repeats; an empty or null loop repeats the
// intro. A null or empty intro stops the music. Names go through the codec lookup (WAV, then
// MP3). The music streams: S_UpdateFrame decodes it about a second ahead of the mixer.
void S_PlayMusic(const char *intro, const char *loop);

void S_StopAllPlayback();   // every channel, the loops, the music and the raw streams

// Raw sample streams (movies). Samples are frames of interleaved PCM at any rate, 16-bit signed
// in host order or 8-bit unsigned; they are resampled onto the stream's timeline, which is
// measured in mixer sample frames.
// Raw streams play without a position; the entity is accepted for the callers and unused.
void S_FeedRawSamples(int stream, int samples, int rate, int width, int channels,
                      const byte *data, float volume, int entityNum);
int S_RawStreamEnd(int stream);      // the mixer time up to which the stream holds samples
void S_RestartRawStream(int stream); // drops what is queued; the stream continues from now
int S_MixerTime();                   // sample frames mixed since start-up ("now" for the streams)
int S_MixerRate();                   // sample frames per second of the mixer, 0 when off

// Once per engine frame: merges the looping sounds, places every channel around the listener
// and applies the volume cvars.
void S_UpdateFrame();
