// engine/snd/snd_openal.cpp — the OpenAL output: the mixer's stereo frames played through an
// OpenAL device. The library is loaded at start-up ("libopenal.so.1"), so a system without it
// keeps the base mixer's output. One streaming source plays a short queue of buffers; a thread of
// our own refills each buffer the device has played with the mixer's next frames, holding the
// output's lock around the pull as SDL's device does around its callback. Placement, loops, music
// and the raw streams are mixed by the one mixer for both outputs, so a sound is heard the same
// whichever plays it.
#define AL_NO_PROTOTYPES
#define ALC_NO_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "engine/common/common.h"
#include "engine/snd/snd_local.h"
#include "engine/snd/snd_mix.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kBuffers = 4;              // queued on the source: about 90 ms at 44100 Hz
constexpr int kBufferFrames = 1024;
constexpr auto kRefillPause = std::chrono::milliseconds(5);

// The entry points we use, looked up by name in the loaded library.
struct alLibrary_t {
    void *handle = nullptr;
    LPALCOPENDEVICE alcOpenDevice;
    LPALCCLOSEDEVICE alcCloseDevice;
    LPALCCREATECONTEXT alcCreateContext;
    LPALCDESTROYCONTEXT alcDestroyContext;
    LPALCMAKECONTEXTCURRENT alcMakeContextCurrent;
    LPALCGETSTRING alcGetString;
    LPALCISEXTENSIONPRESENT alcIsExtensionPresent;
    LPALCGETPROCADDRESS alcGetProcAddress;
    LPALGETERROR alGetError;
    LPALGENSOURCES alGenSources;
    LPALDELETESOURCES alDeleteSources;
    LPALGENBUFFERS alGenBuffers;
    LPALDELETEBUFFERS alDeleteBuffers;
    LPALBUFFERDATA alBufferData;
    LPALSOURCEQUEUEBUFFERS alSourceQueueBuffers;
    LPALSOURCEUNQUEUEBUFFERS alSourceUnqueueBuffers;
    LPALSOURCEPLAY alSourcePlay;
    LPALSOURCESTOP alSourceStop;
    LPALGETSOURCEI alGetSourcei;
    LPALSOURCEI alSourcei;
    LPALSOURCEF alSourcef;
    LPALCLOOPBACKOPENDEVICESOFT alcLoopbackOpenDeviceSOFT;   // loopback only
    LPALCRENDERSAMPLESSOFT alcRenderSamplesSOFT;
};

struct alOutput_t {
    alLibrary_t al;
    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    ALuint source = 0;
    ALuint buffers[kBuffers] = {};
    bool haveSource = false, haveBuffers = false;
    std::mutex lock;
    std::thread feeder;
    std::atomic<bool> running{false};
    int rate = 0;
    std::vector<int16_t> frames = std::vector<int16_t>(size_t(kBufferFrames) * 2);
};
alOutput_t *out = nullptr;

template <typename T> bool Resolve(void *handle, const char *name, T *slot) {
    *slot = reinterpret_cast<T>(dlsym(handle, name));
    if (!*slot)
        Com_PrintMessage("OpenAL: %s is missing from the library\n", name);
    return *slot != nullptr;
}

bool LoadLibrary(alLibrary_t &al, const char *name) {
    al.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!al.handle) {
        Com_PrintMessage("OpenAL: cannot load %s: %s\n", name, dlerror());
        return false;
    }
    void *h = al.handle;
    return Resolve(h, "alcOpenDevice", &al.alcOpenDevice) && Resolve(h, "alcCloseDevice", &al.alcCloseDevice) &&
           Resolve(h, "alcCreateContext", &al.alcCreateContext) &&
           Resolve(h, "alcDestroyContext", &al.alcDestroyContext) &&
           Resolve(h, "alcMakeContextCurrent", &al.alcMakeContextCurrent) &&
           Resolve(h, "alcGetString", &al.alcGetString) &&
           Resolve(h, "alcIsExtensionPresent", &al.alcIsExtensionPresent) &&
           Resolve(h, "alcGetProcAddress", &al.alcGetProcAddress) && Resolve(h, "alGetError", &al.alGetError) &&
           Resolve(h, "alGenSources", &al.alGenSources) && Resolve(h, "alDeleteSources", &al.alDeleteSources) &&
           Resolve(h, "alGenBuffers", &al.alGenBuffers) && Resolve(h, "alDeleteBuffers", &al.alDeleteBuffers) &&
           Resolve(h, "alBufferData", &al.alBufferData) &&
           Resolve(h, "alSourceQueueBuffers", &al.alSourceQueueBuffers) &&
           Resolve(h, "alSourceUnqueueBuffers", &al.alSourceUnqueueBuffers) &&
           Resolve(h, "alSourcePlay", &al.alSourcePlay) && Resolve(h, "alSourceStop", &al.alSourceStop) &&
           Resolve(h, "alGetSourcei", &al.alGetSourcei) && Resolve(h, "alSourcei", &al.alSourcei) &&
           Resolve(h, "alSourcef", &al.alSourcef);
}

// The mixer's next frames into the buffer, queued behind what plays. Under the output's lock.
void FillAndQueue(alOutput_t &o, ALuint buffer) {
    SND_MixPull(o.frames.data(), kBufferFrames);
    o.al.alBufferData(buffer, AL_FORMAT_STEREO16, o.frames.data(), ALsizei(o.frames.size() * sizeof(int16_t)),
                      ALsizei(o.rate));
    o.al.alSourceQueueBuffers(o.source, 1, &buffer);
}

// Every buffer the device has played is filled again; a source that ran dry (the game held the
// lock too long) starts again behind the new frames.
void Refill(alOutput_t &o) {
    ALint processed = 0;
    o.al.alGetSourcei(o.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; processed--) {
        ALuint buffer = 0;
        o.al.alSourceUnqueueBuffers(o.source, 1, &buffer);
        if (o.al.alGetError() != AL_NO_ERROR)
            break;
        FillAndQueue(o, buffer);
    }
    ALint state = AL_STOPPED;
    o.al.alGetSourcei(o.source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        o.al.alSourcePlay(o.source);
}

void Feed(alOutput_t *o) {
    while (o->running.load()) {
        {
            std::lock_guard<std::mutex> guard(o->lock);
            Refill(*o);
        }
        std::this_thread::sleep_for(kRefillPause);
    }
}

void Release(alOutput_t *o) {
    if (!o)
        return;
    alLibrary_t &al = o->al;
    if (o->context) {
        if (o->haveSource) {
            al.alSourceStop(o->source);
            al.alDeleteSources(1, &o->source);
        }
        if (o->haveBuffers)
            al.alDeleteBuffers(kBuffers, o->buffers);
        al.alcMakeContextCurrent(nullptr);
        al.alcDestroyContext(o->context);
    }
    if (o->device)
        al.alcCloseDevice(o->device);
    if (al.handle)
        dlclose(al.handle);
    delete o;
}

bool Fail(alOutput_t *o, const char *what) {
    Com_PrintMessage("OpenAL: %s\n", what);
    Release(o);
    return false;
}

// The device: the one the set-up names (the system's default without a name), or a loopback
// device that renders stereo 16-bit frames at the mixer's rate only when asked.
bool OpenDevice(alOutput_t &o, const sndOpenALSetup_t &setup, int rate, ALCint *attributes) {
    if (!setup.loopback) {
        o.device = o.al.alcOpenDevice(setup.device);
        return o.device != nullptr;
    }
    if (!o.al.alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    o.al.alcLoopbackOpenDeviceSOFT =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(o.al.alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    o.al.alcRenderSamplesSOFT =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(o.al.alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!o.al.alcLoopbackOpenDeviceSOFT || !o.al.alcRenderSamplesSOFT)
        return false;
    o.device = o.al.alcLoopbackOpenDeviceSOFT(nullptr);
    const ALCint loopback[] = { ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                ALC_FREQUENCY, rate, 0 };
    std::copy(std::begin(loopback), std::end(loopback), attributes);
    return o.device != nullptr;
}

bool OpenOpenAL(int rate) {
    const sndOpenALSetup_t &setup = SND_OpenALSetup();
    alOutput_t *o = new alOutput_t;
    o->rate = rate;
    if (!LoadLibrary(o->al, setup.library))
        return Fail(o, "the base mixer's output is used");
    ALCint attributes[8] = { ALC_FREQUENCY, rate, 0 };
    if (!OpenDevice(*o, setup, rate, attributes))
        return Fail(o, setup.loopback ? "no loopback device" : "no device opens");
    o->context = o->al.alcCreateContext(o->device, attributes);
    if (!o->context || !o->al.alcMakeContextCurrent(o->context))
        return Fail(o, "no context");
    o->al.alGetError();
    o->al.alGenSources(1, &o->source);
    o->haveSource = o->al.alGetError() == AL_NO_ERROR;
    o->al.alGenBuffers(kBuffers, o->buffers);
    o->haveBuffers = o->al.alGetError() == AL_NO_ERROR;
    if (!o->haveSource || !o->haveBuffers)
        return Fail(o, "no source or buffers");
    // The mixer has already placed every sound: the source sits on the listener, unchanged.
    o->al.alSourcei(o->source, AL_SOURCE_RELATIVE, AL_TRUE);
    o->al.alSourcef(o->source, AL_ROLLOFF_FACTOR, 0.0f);
    // Left to the left speaker and right to the right, as SDL's device plays them, not spread
    // as a stereo source over virtual speakers. A library without the extension still plays.
    o->al.alSourcei(o->source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    o->al.alGetError();
    for (ALuint buffer : o->buffers)
        FillAndQueue(*o, buffer);
    o->al.alSourcePlay(o->source);
    if (o->al.alGetError() != AL_NO_ERROR)
        return Fail(o, "the source does not play");
    const ALCchar *name = o->al.alcGetString(o->device, ALC_DEVICE_SPECIFIER);
    Com_PrintMessage("OpenAL: %s, %d Hz stereo 16-bit\n", name ? name : "(unnamed device)", rate);
    out = o;
    if (!setup.loopback) {
        o->running = true;
        o->feeder = std::thread(Feed, o);
    }
    return true;
}

void CloseOpenAL() {
    if (!out)
        return;
    alOutput_t *o = out;
    out = nullptr;
    o->running = false;
    if (o->feeder.joinable())
        o->feeder.join();   // no pull runs after this
    Release(o);
}

void LockOpenAL() {
    if (out)
        out->lock.lock();
}

void UnlockOpenAL() {
    if (out)
        out->lock.unlock();
}

}   // namespace

const sndOutput_t sndOpenALOutput = { "OpenAL", OpenOpenAL, CloseOpenAL, LockOpenAL, UnlockOpenAL };

sndOpenALSetup_t &SND_OpenALSetup() {
    static sndOpenALSetup_t setup;
    return setup;
}

bool SND_OpenALRender(int16_t *frames, int count) {
    if (!out || !out->al.alcRenderSamplesSOFT || count < 0)
        return false;
    std::lock_guard<std::mutex> guard(out->lock);
    out->al.alcRenderSamplesSOFT(out->device, frames, count);
    Refill(*out);
    return true;
}
