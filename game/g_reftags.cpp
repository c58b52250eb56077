// The entry points of reference tags that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void RefTag_Register(gentity *self) {}
void SP_ref_tag(gentity *ent) {}

#include "game/g_local.h"

void G_RunPathAnimation(gentity *ent) {}
void RefTag_FreeAll() {}
