// The entry points of automatic turrets that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void G_TurretThink(gentity *self) {}
void G_TurretHeadThink(gentity *self) {}
void G_TurretToggle(gentity *self, gentity *other, gentity *activator) {}
void G_TurretHeadDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void SP_misc_turret(gentity *ent) {}
