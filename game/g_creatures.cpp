// The entry points of ambient creatures that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void G_MineThink(gentity *self) {}
void G_MineExplodeThink(gentity *self) {}
void G_CreatureAttackThink(gentity *self) {}
void G_CreatureThink(gentity *self) {}
void G_CreaturePathThink(gentity *self) {}
void G_FlierChildThink(gentity *self) {}
void G_MineTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_CreatureBounceTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_ChildExplodeTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_CreaturePain(gentity *self, gentity *attacker, int damage) {}
void G_MineDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void G_CreatureDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void SP_ambient_quelian_mine(gentity *ent) {}
void SP_ambient_quelian_fixits(gentity *ent) {}
void SP_ambient_quelian_fliers(gentity *ent) {}
