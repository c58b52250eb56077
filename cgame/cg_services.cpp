// The client-game state and services the server game reaches directly.
#include "cgame/cg_game.h"
#include "cgame/cg_local.h"

#include <cstring>

int levelGraphicsLoaded;
byte in_camera;
int clientSoundHandles[256];

// The speed-run list of removed sounds arrives with the client game's sound module.
void CG_LoadRemovedSounds() {}
bool CG_IsRemovedSound(const char *name) { return false; }

void CG_StartSoundByName(const vec3_t origin, int entityNum, int channel, const char *name, int soundSetKind) {}
