// The entry points of client-side thinks that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void CG_DLightThink(gentity *self) {}
void CG_SwarmThink(gentity *self) {}
void CG_GlowBoltThink(gentity *self) {}
void CG_GlowThink(gentity *self) {}
void CG_EnemyBeamThink(gentity *self) {}
