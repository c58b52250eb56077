// engine/snd/snd_main.cpp — start-up, the calls the game makes, and the per-frame work that
// prepares what the mixer reads: channel choice, placement around the listener, loop merging,
// music and the raw streams.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/snd/snd_local.h"
#include "engine/snd/snd_mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Placement: full level up to kFullVolumeDistance, then a straight fade to silence 1250 units
// further out; a sound fully to one side keeps 40% in the far ear, so nothing vanishes from one
// side of a headset.
constexpr float kFullVolumeDistance = 80.0f;
constexpr float kFadePerUnit = 0.0008f;
constexpr float kFarEarCut = 0.6f;

struct queuedLoop_t {
    sfxHandle_t handle;
    const sfx_t *sfx;
    int entity;
    vec3_t origin;
};

struct soundSystem_t {
    bool initialised = false;
    cvar_t *volume = nullptr;
    cvar_t *musicVolume = nullptr;
    cvar_t *voiceVolume = nullptr;
    int listenerEntity = 0;
    vec3_t listenerOrigin = {0, 0, 0};
    vec3_t listenerAxis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};   // forward, left, up
    vec3_t entityOrigins[SND_MAX_ENTITIES] = {};
    queuedLoop_t queue[SND_MAX_LOOPS] = {};
    int queued = 0;
    uint64_t sequence = 0;
    // The music: the stream being decoded, and the names it goes on with.
    sndStream_t *musicStream = nullptr;
    std::string musicIntro, musicLoop;   // the loop empty: the intro repeats
    bool musicInLoop = false;
};
soundSystem_t snd;

// The music is decoded this far ahead of the mixer (in mixer frames); the ring holds more, so a
// slow frame or two never lets it run dry.
constexpr int kMusicAheadMsec = 1000;
static_assert(44100 * kMusicAheadMsec / 1000 < SND_RAW_FRAMES, "the music ring holds what is decoded ahead");

float Unit(float value) { return std::clamp(value, 0.0f, 1.0f); }
int ToGain(float value) { return int(std::lround(Unit(value) * SND_UNITY)); }
float CvarLevel(const cvar_t *var) { return var ? Unit(var->value) : 1.0f; }

// Gains of the two ears for a sound at the origin, before any volume.
void PlaceAroundListener(const vec3_t origin, bool fades, float *left, float *right) {
    vec3_t toSound;
    VectorSubtract(origin, snd.listenerOrigin, toSound);
    const float distance = std::sqrt(DotProduct(toSound, toSound));
    const float level = fades ? Unit(1.0f - std::max(0.0f, distance - kFullVolumeDistance) * kFadePerUnit) : 1.0f;
    // pan is +1 fully right of the listener, -1 fully left; the axis holds the left vector.
    const float pan = distance > 0.001f ? -DotProduct(toSound, snd.listenerAxis[1]) / distance : 0.0f;
    *left = level * (1.0f - kFarEarCut * std::max(0.0f, pan));
    *right = level * (1.0f - kFarEarCut * std::max(0.0f, -pan));
}

bool IsVoice(int entchannel) { return entchannel == CHAN_VOICE || entchannel == CHAN_VOICE_ATTEN; }

void Place(channel_t &ch) {
    float master = ch.volume / 255.0f * CvarLevel(snd.volume);
    if (IsVoice(ch.entchannel))
        master *= CvarLevel(snd.voiceVolume);
    float left = 1.0f, right = 1.0f;
    if (!ch.local && ch.entity != snd.listenerEntity)
        PlaceAroundListener(ch.fixedOrigin ? ch.origin : snd.entityOrigins[ch.entity], ch.entchannel != CHAN_VOICE,
                            &left, &right);
    ch.leftGain = ToGain(master * left);
    ch.rightGain = ToGain(master * right);
}

// The same entity and channel replace what plays there (never on CHAN_AUTO); else a free
// channel; else the oldest, sparing the listener's own sounds for as long as others exist.
channel_t *PickChannel(int entity, int entchannel) {
    if (entchannel != CHAN_AUTO)
        for (channel_t &ch : s_mixer.channels)
            if (ch.sfx && ch.entity == entity && ch.entchannel == entchannel)
                return &ch;
    for (channel_t &ch : s_mixer.channels)
        if (!ch.sfx)
            return &ch;
    channel_t *oldest = nullptr, *oldestAny = nullptr;
    for (channel_t &ch : s_mixer.channels) {
        if (!oldestAny || ch.sequence < oldestAny->sequence)
            oldestAny = &ch;
        const bool spared = ch.entity == snd.listenerEntity && entity != snd.listenerEntity;
        if (!spared && (!oldest || ch.sequence < oldest->sequence))
            oldest = &ch;
    }
    return oldest ? oldest : oldestAny;
}

const sfx_t *PlayableSound(const char *caller, sfxHandle_t sfx) {
    const sfx_t *s = S_SfxForHandle(sfx);
    if (!s) {
        Com_PrintMessage("^3WARNING: %s: sound handle %d out of range\n", caller, sfx);
        return nullptr;
    }
    return s->frames > 0 ? s : nullptr;   // the default sound is silent
}

void StartSound(const vec3_t origin, int entity, int entchannel, sfxHandle_t sfx, int volume, bool local) {
    if (!s_mixer.mixing)
        return;
    const sfx_t *s = PlayableSound("S_PlaySound", sfx);
    if (!s)
        return;
    if (entity < 0 || entity >= SND_MAX_ENTITIES) {
        Com_PrintMessage("^3WARNING: S_PlaySound: entity %d out of range\n", entity);
        return;
    }
    SND_Lock();
    channel_t &ch = *PickChannel(entity, entchannel);
    ch = channel_t{};
    ch.sfx = s;
    ch.handle = sfx;
    ch.entity = entity;
    ch.entchannel = entchannel;
    ch.local = local;
    ch.fixedOrigin = origin != nullptr;
    if (origin)
        VectorCopy(origin, ch.origin);
    ch.volume = std::clamp(volume, 0, 255);
    ch.sequence = ++snd.sequence;
    Place(ch);
    SND_Unlock();
}

void RestartRaw(rawStream_t &raw) {
    raw.end = raw.timelineStart = s_mixer.time;
    raw.sourceFed = 0;
}

int RawSample(const byte *data, int width, size_t index) {
    if (width == 1)
        return (int(data[index]) - 128) * 256;
    int16_t value;
    memcpy(&value, data + index * 2, sizeof(value));
    return value;
}

// Source frames onto the ring's timeline at the mixer's rate. Called under the lock.
void FeedRing(rawStream_t &raw, int samples, int rate, int width, int channels, const byte *data) {
    if (raw.end < s_mixer.time)
        RestartRaw(raw);   // it ran dry: start again from now
    if (rate != raw.sourceRate) {
        raw.timelineStart = raw.end;
        raw.sourceFed = 0;
        raw.sourceRate = rate;
    }
    // The timeline maps source frames onto mixer time from the last restart, so feeds of any
    // size add up without drift.
    const int64_t mixRate = s_mixer.rate;
    const int64_t newEnd = raw.timelineStart + (raw.sourceFed + samples) * mixRate / rate;
    const int64_t limit = std::min(newEnd, s_mixer.time + SND_RAW_FRAMES);   // more than the ring holds is dropped
    for (int64_t t = raw.end; t < limit; t++) {
        const int64_t source = std::clamp<int64_t>((t - raw.timelineStart) * rate / mixRate - raw.sourceFed, 0, samples - 1);
        const int left = RawSample(data, width, size_t(source) * channels);
        const int right = channels == 2 ? RawSample(data, width, size_t(source) * channels + 1) : left;
        int16_t *frame = &raw.ring[size_t(t % SND_RAW_FRAMES) * 2];
        frame[0] = int16_t(left);
        frame[1] = int16_t(right);
    }
    raw.end = std::max(raw.end, limit);
    raw.sourceFed += samples;
}

void CloseMusic() {
    S_CodecCloseStream(snd.musicStream);
    snd.musicStream = nullptr;
    snd.musicIntro.clear();
    snd.musicLoop.clear();
    snd.musicInLoop = false;
}

// The next file of the music once the one playing has ended: the loop, or the intro again.
bool OpenNextMusic() {
    S_CodecCloseStream(snd.musicStream);
    snd.musicStream = nullptr;
    if (!snd.musicLoop.empty()) {
        snd.musicStream = S_CodecOpenStream(snd.musicLoop.c_str());
        if (snd.musicStream) {
            snd.musicInLoop = true;
            return true;
        }
        Com_PrintMessage("^3WARNING: S_PlayMusic: couldn't open %s, the intro repeats\n", snd.musicLoop.c_str());
        snd.musicLoop.clear();
    }
    snd.musicStream = S_CodecOpenStream(snd.musicIntro.c_str());
    snd.musicInLoop = false;
    return snd.musicStream != nullptr;
}

// Decodes the music up to its lead over the mixer, on the main thread: the codecs are not
// safe to run on the audio thread, and a file read there would stall the device.
void FillMusic() {
    if (!snd.musicStream)
        return;
    static uint8_t chunk[16384];
    const int64_t ahead = int64_t(s_mixer.rate) * kMusicAheadMsec / 1000;
    bool freshFile = false;   // a file just opened that has given nothing yet
    for (;;) {
        SND_Lock();
        const int64_t lead = s_mixer.music.end - s_mixer.time;
        SND_Unlock();
        if (lead >= ahead)
            return;
        const sndInfo_t &info = snd.musicStream->info;
        const int got = S_CodecReadStream(snd.musicStream, int(sizeof chunk), chunk);
        const int frameBytes = info.channels * info.width;
        if (got >= frameBytes && frameBytes > 0) {
            SND_Lock();
            FeedRing(s_mixer.music, got / frameBytes, info.rate, info.width, info.channels, chunk);
            SND_Unlock();
            freshFile = false;
            continue;
        }
        // A file that ends before giving a single sample would loop here for ever.
        if (freshFile || !OpenNextMusic()) {
            Com_PrintMessage("^3WARNING: S_PlayMusic: %s gives no samples, the music stops\n",
                             snd.musicInLoop ? snd.musicLoop.c_str() : snd.musicIntro.c_str());
            CloseMusic();
            return;
        }
        freshFile = true;
    }
}

void MusicCommand() {
    const int count = Cmd_ArgCount();
    if (count == 2)
        S_PlayMusic(Cmd_Arg(1), Cmd_Arg(1));
    else if (count == 3)
        S_PlayMusic(Cmd_Arg(1), Cmd_Arg(2));
    else
        Com_PrintMessage("music <musicfile> [loopfile]\n");
}

void StopCommand() { S_StopAllPlayback(); }

// The menus offer hardware 3-D sound; this mixer has none, so turning it on leaves s_usingA3D at 0
// and the menu shows its failure message.
void EnableA3DCommand() { Com_PrintMessage("3-D sound hardware is not available: using the base mixer\n"); }
void DisableA3DCommand() { Cvar_Assign("s_usingA3D", "0"); }

void StartSystem(int rate) {
    snd = soundSystem_t{};
    snd.initialised = true;
    snd.volume = Cvar_Get("s_volume", "0.8", CVAR_ARCHIVE);
    snd.musicVolume = Cvar_Get("s_musicvolume", "0.25", CVAR_ARCHIVE);
    snd.voiceVolume = Cvar_Get("s_volumeVoice", "1", CVAR_ARCHIVE);
    S_CodecInit();   // "wav"; the MP3 decoder registers after it here (S_CodecRegister)
    S_SfxInit(rate);
    s_mixer = sndMixer_t{};
    s_mixer.rate = rate;
    for (rawStream_t &raw : s_mixer.raw)
        raw.ring.assign(size_t(SND_RAW_FRAMES) * 2, 0);
    s_mixer.music.ring.assign(size_t(SND_RAW_FRAMES) * 2, 0);
    // The mixer is ready before any device can pull from it.
    s_mixer.mixing = true;
    Cmd_AddCommand("s_stop", StopCommand);
    Cmd_AddCommand("stopsound", StopCommand);
    Cmd_AddCommand("music", MusicCommand);
    Cmd_AddCommand("s_enable_a3d", EnableA3DCommand);
    Cmd_AddCommand("s_disable_a3d", DisableA3DCommand);
}

}   // namespace

void S_Init() {
    if (snd.initialised)
        return;
    Cvar_Get("s_backend", "", CVAR_ROM);
    Cvar_Get("s_usingA3D", "0", CVAR_ROM);
    const cvar_t *khz = Cvar_Get("s_khz", "44", CVAR_ARCHIVE | CVAR_LATCH);
    const cvar_t *openAL = Cvar_Get("s_useOpenAL", "0", CVAR_ARCHIVE | CVAR_LATCH);
    const int rate = khz->integer == 22 ? 22050 : 44100;
    StartSystem(rate);
    s_mixer.mixing = false;   // until an output is open, nothing may pull
    const sndOutput_t *output = nullptr;
    if (openAL->integer) {
        if (SND_OpenOutput(sndOpenALOutput, rate))
            output = &sndOpenALOutput;
        else
            Com_PrintMessage("s_useOpenAL: OpenAL did not start, using the base mixer\n");
    }
    if (!output && SND_OpenOutput(sndSdlOutput, rate))
        output = &sndSdlOutput;
    if (output) {
        SND_Lock();
        s_mixer.mixing = true;
        SND_Unlock();
        Cvar_Assign("s_backend", output->backend);
    } else {
        Com_PrintMessage("Sound initialization failed.\n");
    }
}

void SND_StartWithoutDevice(int rate) {
    if (snd.initialised)
        S_Shutdown();
    Cvar_Get("s_backend", "", CVAR_ROM);
    StartSystem(rate);
}

void S_Shutdown() {
    if (!snd.initialised)
        return;
    SND_CloseDevice();   // no callback runs after this
    Cmd_DeleteCommand("s_stop");
    Cmd_DeleteCommand("stopsound");
    Cmd_DeleteCommand("music");
    Cmd_DeleteCommand("s_enable_a3d");
    Cmd_DeleteCommand("s_disable_a3d");
    CloseMusic();
    s_mixer = sndMixer_t{};
    S_SfxShutdown();
    snd = soundSystem_t{};
}

qboolean S_Started() { return s_mixer.mixing ? qtrue : qfalse; }

void S_PlaySound(const vec3_t origin, int entityNum, int channel, sfxHandle_t sfx) {
    StartSound(origin, entityNum, channel, sfx, 255, false);
}

void S_PlaySoundWithVolume(const vec3_t origin, int entityNum, int channel, sfxHandle_t sfx, int volume) {
    StartSound(origin, entityNum, channel, sfx, volume, false);
}

void S_PlayLocalSound(sfxHandle_t sfx, int channel) {
    StartSound(nullptr, snd.listenerEntity, channel, sfx, 255, true);
}

void S_QueueLoopingSound(int entityNum, const vec3_t origin, const vec3_t velocity, sfxHandle_t sfx) {
    if (!s_mixer.mixing)
        return;
    const sfx_t *s = PlayableSound("S_QueueLoopingSound", sfx);
    if (!s || entityNum < 0 || entityNum >= SND_MAX_ENTITIES || snd.queued >= SND_MAX_LOOPS)
        return;
    queuedLoop_t &loop = snd.queue[snd.queued++];
    loop.handle = sfx;
    loop.sfx = s;
    loop.entity = entityNum;
    if (origin)
        VectorCopy(origin, loop.origin);
    else
        VectorCopy(snd.entityOrigins[entityNum], loop.origin);
}

void S_ResetLoopingSounds(qboolean killAll) { snd.queued = 0; }

void S_MoveEntitySound(int entityNum, const vec3_t origin) {
    if (entityNum < 0 || entityNum >= SND_MAX_ENTITIES || !origin)
        return;
    VectorCopy(origin, snd.entityOrigins[entityNum]);
}

void S_PlaceListener(int entityNum, const vec3_t origin, const vec3_t axis[3], int inWater) {
    snd.listenerEntity = entityNum;
    if (origin)
        VectorCopy(origin, snd.listenerOrigin);
    if (axis)
        for (int i = 0; i < 3; i++)
            VectorCopy(axis[i], snd.listenerAxis[i]);
}

void S_PlayMusic(const char *intro, const char *loop) {
    if (!s_mixer.mixing)
        return;
    CloseMusic();
    SND_Lock();
    RestartRaw(s_mixer.music);   // what the old track had decoded ahead stops now
    s_mixer.musicGain = ToGain(CvarLevel(snd.musicVolume) * CvarLevel(snd.volume));
    SND_Unlock();
    if (!intro || !intro[0])
        return;
    snd.musicStream = S_CodecOpenStream(intro);
    if (!snd.musicStream) {
        Com_PrintMessage("^3WARNING: S_PlayMusic: couldn't open %s\n", intro);
        return;
    }
    snd.musicIntro = intro;
    if (loop && loop[0] && Q_stricmp(loop, intro) != 0)
        snd.musicLoop = loop;
    FillMusic();
}

void S_StopAllPlayback() {
    snd.queued = 0;
    if (!s_mixer.mixing)
        return;
    CloseMusic();
    SND_Lock();
    for (channel_t &ch : s_mixer.channels)
        ch = channel_t{};
    s_mixer.loopCount = 0;
    RestartRaw(s_mixer.music);
    for (rawStream_t &raw : s_mixer.raw)
        RestartRaw(raw);
    SND_Unlock();
}

void S_FeedRawSamples(int stream, int samples, int rate, int width, int channels, const byte *data, float volume,
                      int entityNum) {
    if (!s_mixer.mixing)
        return;
    if (stream < 0 || stream >= SND_MAX_RAW_STREAMS || samples <= 0 || !data || rate <= 0 ||
        (width != 1 && width != 2) || (channels != 1 && channels != 2)) {
        Com_DevPrint("S_FeedRawSamples: ignored a feed of %d samples (stream %d, rate %d, width %d, channels %d)\n",
                     samples, stream, rate, width, channels);
        return;
    }
    SND_Lock();
    rawStream_t &raw = s_mixer.raw[stream];
    FeedRing(raw, samples, rate, width, channels, data);
    raw.volume = volume;
    raw.gain = ToGain(volume * CvarLevel(snd.volume));
    SND_Unlock();
}

int S_RawStreamEnd(int stream) {
    if (stream < 0 || stream >= SND_MAX_RAW_STREAMS)
        return 0;
    SND_Lock();
    const int64_t end = s_mixer.raw[stream].end;
    SND_Unlock();
    return int(end);
}

void S_RestartRawStream(int stream) {
    if (stream < 0 || stream >= SND_MAX_RAW_STREAMS)
        return;
    SND_Lock();
    RestartRaw(s_mixer.raw[stream]);
    SND_Unlock();
}

int S_MixerTime() {
    SND_Lock();
    const int64_t time = s_mixer.time;
    SND_Unlock();
    return int(time);
}

int S_MixerRate() { return s_mixer.mixing ? s_mixer.rate : 0; }

void S_UpdateFrame() {
    if (!s_mixer.mixing)
        return;
    FillMusic();
    // Loops of one sound are merged into one wave with the placements added, so a room full of
    // the same hum costs one mix.
    loopMix_t merged[SND_MAX_LOOPS];
    int mergedCount = 0;
    const float master = CvarLevel(snd.volume);
    for (int i = 0; i < snd.queued; i++) {
        const queuedLoop_t &q = snd.queue[i];
        float left = 1.0f, right = 1.0f;
        if (q.entity != snd.listenerEntity)
            PlaceAroundListener(q.origin, true, &left, &right);
        loopMix_t *m = std::find_if(merged, merged + mergedCount, [&](const loopMix_t &x) { return x.sfx == q.sfx; });
        if (m == merged + mergedCount)
            merged[mergedCount++] = loopMix_t{q.sfx, 0, 0};
        m->leftGain = std::min(SND_UNITY, m->leftGain + ToGain(master * left));
        m->rightGain = std::min(SND_UNITY, m->rightGain + ToGain(master * right));
    }

    SND_Lock();
    for (channel_t &ch : s_mixer.channels)
        if (ch.sfx)
            Place(ch);
    std::copy(merged, merged + mergedCount, s_mixer.loops);
    s_mixer.loopCount = mergedCount;
    s_mixer.musicGain = ToGain(CvarLevel(snd.musicVolume) * master);
    for (rawStream_t &raw : s_mixer.raw)
        raw.gain = ToGain(raw.volume * master);
    SND_Unlock();
}

int SND_ListPlaying(sndPlayingView_t *out, int max) {
    int count = 0;
    SND_Lock();
    for (const channel_t &ch : s_mixer.channels)
        if (ch.sfx && count < max)
            out[count++] = sndPlayingView_t{ch.handle, ch.entity, ch.entchannel, ch.volume, ch.local, ch.fixedOrigin,
                                            ch.leftGain, ch.rightGain};
    SND_Unlock();
    return count;
}

int SND_ListQueuedLoops(sndLoopView_t *out, int max) {
    int count = 0;
    for (int i = 0; i < snd.queued && count < max; i++, count++) {
        out[count].sfx = snd.queue[i].handle;
        out[count].entity = snd.queue[i].entity;
        VectorCopy(snd.queue[i].origin, out[count].origin);
    }
    return count;
}
