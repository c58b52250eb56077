// The client-game state and services the server game reaches directly.
#include "cgame/cg_game.h"
#include "cgame/cg_local.h"

#include <cstring>

int levelGraphicsLoaded;
byte in_camera;
int clientSoundHandles[256];
