// game/g_breakable.h — breakable brushes and models, and what other modules call of them: the
// model set-up the repair creatures run again on a repaired object, and the model pain that
// leaves debris.
#pragma once
#include "game/g_local.h"

void G_SetupBreakableModel(gentity *ent);
void G_BreakableModelPain(gentity *self, gentity *attacker, int damage);
