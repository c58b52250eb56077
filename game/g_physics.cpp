// The entry points of physics objects that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void G_PhysicsObjectThink(gentity *self) {}
