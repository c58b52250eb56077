// The entry points of the mover machinery that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_local.h"
#include "game/g_callbacks.h"

void G_MoverReturnThink(gentity *self) {}
void G_MoverStartThink(gentity *self) {}
void G_MoverTeamSyncThink(gentity *self) {}
void Reached_BinaryMover(gentity *self) {}
void G_DoorBlocked(gentity *self, gentity *other) {}
void G_UseBinaryMover(gentity *self, gentity *other, gentity *activator) {}

void G_RunMover(gentity *ent) { G_RunEntityThink(ent); }
