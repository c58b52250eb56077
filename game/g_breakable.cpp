// The entry points of breakables and camera entities that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void func_breakable_think(gentity *self) {}
void func_breakable_use(gentity *self, gentity *other, gentity *activator) {}
void misc_model_breakable_use(gentity *self, gentity *other, gentity *activator) {}
void misc_model_breakable_toggle_use(gentity *self, gentity *other, gentity *activator) {}
void func_breakable_pain(gentity *self, gentity *attacker, int damage) {}
void misc_model_breakable_pain(gentity *self, gentity *attacker, int damage) {}
void func_breakable_die(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void misc_model_breakable_die(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void misc_model_breakable_break_die(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void SP_func_breakable(gentity *ent) {}
void SP_misc_model_breakable(gentity *ent) {}
void SP_misc_camera_focus(gentity *ent) {}
void SP_misc_camera_track(gentity *ent) {}
