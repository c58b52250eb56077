// The entry points of damage and death that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_local.h"
#include "game/g_callbacks.h"

void G_ExplodeInPlace(gentity *self) {}
void G_CargoBarrelUse(gentity *self, gentity *other, gentity *activator) {}
void G_PlayerDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void G_CargoBarrelDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}

void G_WoundPlayerSquad() {}
