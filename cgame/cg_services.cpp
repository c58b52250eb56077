// The client-game state and services the server game reaches directly.
#include "cgame/cg_services.h"
#include "cgame/cg_local.h"

#include <cstring>

int levelGraphicsLoaded;
byte in_camera;
int clientSoundHandles[256];

namespace {
// The cinematic camera's state; the camera module fills it.
struct cameraState_t {
    int active;
    vec3_t origin;
    vec3_t angles;
    float fov;
} cameraState;
} // namespace

// vmMain 5: the camera's place while it runs the view.
int CG_CameraOrigin(vec3_t out) {
    if (!in_camera)
        return 0;
    VectorCopy(cameraState.origin, out);
    return 1;
}

void CG_ClearCameraState() {
    memset(&cameraState, 0, sizeof cameraState);
    in_camera = 0;
}

// The speed-run list of removed sounds arrives with the client game's sound module.
void CG_LoadRemovedSounds() {}

void CG_StartSoundByName(const vec3_t origin, int entityNum, int channel, const char *name, int soundSetKind) {}
