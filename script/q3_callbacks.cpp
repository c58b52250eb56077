// The entry points of script-driven movers and delays that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void Q3_MoverReached(gentity *self) {}
void Q3_MoverRotateDone(gentity *self) {}
void Q3_RemoveSelfThink(gentity *self) {}
void Q3_OwnerDelayThink(gentity *self) {}
void Q3_OwnerDelayFreeThink(gentity *self) {}
void Q3_PlaceOwnerThink(gentity *self) {}
void Q3_WaitUntilUnblockedThink(gentity *self) {}
void Q3_ResizeWhenClearThink(gentity *self) {}
void Q3_MoverReachedEnd(gentity *self) {}
void Q3_MoverBlocked(gentity *self, gentity *other) {}
