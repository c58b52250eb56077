// cgame/cg_services.h — what the server game uses of the client game inside the same library.
#pragma once
#include "cgame/cg_syscalls.h"
#include "shared/bg_public.h"

extern int levelGraphicsLoaded;   // the level's world, models and shaders are registered
extern byte in_camera;            // the cinematic camera is active

void CG_ClearCameraState();
void CG_LoadRemovedSounds();
void CG_StartSoundByName(const vec3_t origin, int entityNum, int channel, const char *name, int soundSetKind);
extern int clientSoundHandles[256];   // by sound configstring index, 0 while unregistered
