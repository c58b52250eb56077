// The entry points of usable brushes, the laser arm and the species shooter that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void G_UsableRearmThink(gentity *self) {}
void G_LaserHeadThink(gentity *self) {}
void G_LaserArmSetupThink(gentity *self) {}
void G_VelquorShooterThink(gentity *self) {}
void G_UsableOnThink(gentity *self) {}
void G_UsableUse(gentity *self, gentity *other, gentity *activator) {}
void G_LaserArmUse(gentity *self, gentity *other, gentity *activator) {}
void G_VelquorShooterUse(gentity *self, gentity *other, gentity *activator) {}
void G_UsablePain(gentity *self, gentity *attacker, int damage) {}
void G_UsableDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void SP_func_usable(gentity *ent) {}
void SP_misc_laser_arm(gentity *ent) {}
void SP_misc_velquor_shooter(gentity *ent) {}
