// The recording sound system.
#include "tests/support/fake_sound.h"
#include "tests/support/fake_renderer.h"


// Each sound entry point below reaches the live FakeSound through this pointer and notes one line
// with its arguments; registration and duration also answer from the object's own state. The
// constructor fills entryPoints with these functions and makes the object current, so one must be
// alive whenever an entry point is called. A test sets durationMsec beforehand and reads Calls
// afterwards.
FakeSound *FakeSound::current;

namespace {

FakeSound &S() { return *FakeSound::current; }


// The handle is the list's size after the push, so the first is 1 and 0 is never given out. Names
// are not looked up: registering the same one twice gives handles 1 and 2.
int Register(const char *name, qboolean compressed) {
    S().calls.Note("S_RegisterSoundFile(%s,%d)", FakeText(name), compressed);
    S().registered.push_back(FakeText(name));
    return int(S().registered.size());
}
int Duration(int sfx) {
    S().calls.Note("S_SoundDurationMsec(%d)", sfx);
    // find is used rather than [], which would add an entry for each handle asked about.
    auto found = S().durationMsec.find(sfx);
    return found == S().durationMsec.end() ? 0 : found->second;
}
void Play(const vec3_t origin, int entityNum, int channel, int sfx) {
    S().calls.Note("S_PlaySound(%s,%d,%d,%d)", FakeVector(origin).c_str(), entityNum, channel, sfx);
}
void PlayVolume(const vec3_t origin, int entityNum, int channel, int sfx, int volume) {
    S().calls.Note("S_PlaySoundWithVolume(%s,%d,%d,%d,%d)", FakeVector(origin).c_str(), entityNum, channel, sfx, volume);
}
void PlayLocal(int sfx, int channel) { S().calls.Note("S_PlayLocalSound(%d,%d)", sfx, channel); }
void ResetLoops(qboolean killAll) { S().calls.Note("S_ResetLoopingSounds(%d)", killAll); }
void QueueLoop(int entityNum, const vec3_t origin, const vec3_t velocity, int sfx) {
    S().calls.Note("S_QueueLoopingSound(%d,%s,%s,%d)", entityNum, FakeVector(origin).c_str(), FakeVector(velocity).c_str(), sfx);
}
void MoveEntity(int entityNum, const vec3_t origin) {
    S().calls.Note("S_MoveEntitySound(%d,%s)", entityNum, FakeVector(origin).c_str());
}
void PlaceListener(int entityNum, const vec3_t origin, const vec3_t axis[3], int inWater) {
    S().calls.Note("S_PlaceListener(%d,%s,%s,%s,%s,%d)", entityNum, FakeVector(origin).c_str(), FakeVector(axis[0]).c_str(),
         FakeVector(axis[1]).c_str(), FakeVector(axis[2]).c_str(), inWater);
}
void PlayMusic(const char *intro, const char *loop) { S().calls.Note("S_PlayMusic(%s,%s)", FakeText(intro), FakeText(loop)); }

} // namespace

FakeSound::FakeSound() {
    // The list is positional, so its order must match the fields of spSoundInterface_t.
    entryPoints = spSoundInterface_t{Register,   Duration,  Play,       PlayVolume,    PlayLocal,
                                     ResetLoops, QueueLoop, MoveEntity, PlaceListener, PlayMusic};
    current = this;
}

FakeSound::~FakeSound() {
    // If a later FakeSound has taken over, the end of this one leaves it current.
    if (current == this)
        current = nullptr;
}

std::string FakeSound::Calls() const {
    return calls.Joined();
}
