// The entry points of projectile weapons that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void G_GrenadeExplode(gentity *self) {}
void G_ShrapnelExplode(gentity *self) {}
void G_QuantumSeekerThink(gentity *self) {}
void G_DreadnoughtCrawlerThink(gentity *self) {}
void G_BotRocketThink(gentity *self) {}
void G_BotRocketDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
