// The entry points of doors, platforms and buttons that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void G_SpawnDoorTriggerThink(gentity *self) {}
void G_DoorTriggerTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_PlatCenterTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_PlatTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_ButtonTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void SP_func_plat(gentity *ent) {}
void SP_func_button(gentity *ent) {}
void SP_func_door(gentity *ent) {}
