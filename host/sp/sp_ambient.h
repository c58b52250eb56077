// host/sp/sp_ambient.h — the ambient sound sets of "sound/sound.txt": a looping base sound and a
// pool of short sounds played at random intervals. The client game reaches them through its
// system calls 65 to 69; the host owns the parsed sets.
#pragma once
#include "shared/q_shared.h"

enum ambientSetKind_t {
    AS_SET_GENERAL = 0,   // "generalSet": around the listener
    AS_SET_LOCAL = 1,     // "localSet": on an entity
    AS_SET_BMODEL = 2,    // "bmodelSet": a brush model's stage sounds
};

enum {
    AS_MAX_SETS = 512,
    AS_MAX_SUBWAVES = 9,
};

struct ambientSet_t {
    char name[64];                       // compared without regard to case
    int kind;                            // ambientSetKind_t
    int waitMin, waitMax;                // seconds between random sounds
    int volumeMin, volumeMax;            // 0 .. 255
    int radius;                          // read, not used
    int loopedSound;                     // sound handle, 0 none
    int subWaves[AS_MAX_SUBWAVES];       // sound handles
    int subWaveCount;
    int nextPlayTime;                    // engine clock ms of a general set's next sound, 0 unscheduled
};

// Call 67: reads "sound/sound.txt" afresh; the table starts empty on every load.
void AS_ParseSets();

// Call 65: keeps a general set running around the listener for this frame.
void AS_RefreshGeneralSet(const char *name, const vec3_t listenerOrigin);

// Call 66: keeps a local set running on an entity. The caller keeps the entity's next play
// time and passes it in; the result is the new one.
int AS_PlayLocalSet(const char *name, const vec3_t origin, int entityNum, int nextPlayTime);

// Call 69: the sound handle of a brush model's stage, -1 when there is none.
int AS_BrushModelSound(const char *name, int stage);

int AS_SetCount();
const ambientSet_t *AS_FindSet(const char *name);   // null when absent
