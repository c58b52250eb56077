// The entry points of missiles and the detpack that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void G_DetpackStick(gentity *self, gentity *other, const traceResult_t *trace) {}

#include "game/g_local.h"

void G_RunMissile(gentity *ent) { G_RunEntityThink(ent); }
