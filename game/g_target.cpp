// The entry points of target entities that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void G_DelayThink(gentity *self) {}
void G_LaserThink(gentity *self) {}
void G_LaserStart(gentity *self) {}
void G_LinkLocations(gentity *self) {}
void G_ScriptRunnerRun(gentity *self) {}
void G_RelayFire(gentity *self) {}
void G_GiveUse(gentity *self, gentity *other, gentity *activator) {}
void G_DelayUse(gentity *self, gentity *other, gentity *activator) {}
void target_score_use(gentity *self, gentity *other, gentity *activator) {}
void target_print_use(gentity *self, gentity *other, gentity *activator) {}
void G_SpeakerUse(gentity *self, gentity *other, gentity *activator) {}
void G_LaserUse(gentity *self, gentity *other, gentity *activator) {}
void G_RelayUse(gentity *self, gentity *other, gentity *activator) {}
void G_KillUse(gentity *self, gentity *other, gentity *activator) {}
void G_CounterUse(gentity *self, gentity *other, gentity *activator) {}
void G_RandomUse(gentity *self, gentity *other, gentity *activator) {}
void G_ScriptRunnerUse(gentity *self, gentity *other, gentity *activator) {}
void target_gravity_change_use(gentity *self, gentity *other, gentity *activator) {}
void target_friction_change_use(gentity *self, gentity *other, gentity *activator) {}
void G_TeleporterUse(gentity *self, gentity *other, gentity *activator) {}
void G_UseLevelChange(gentity *self, gentity *other, gentity *activator) {}
void target_change_parm_use(gentity *self, gentity *other, gentity *activator) {}
void target_play_music_use(gentity *self, gentity *other, gentity *activator) {}
void target_autosave_use(gentity *self, gentity *other, gentity *activator) {}
void G_UseInterface(gentity *self, gentity *other, gentity *activator) {}
void SP_target_give(gentity *ent) {}
void SP_target_delay(gentity *ent) {}
void SP_target_speaker(gentity *ent) {}
void SP_target_print(gentity *ent) {}
void SP_target_laser(gentity *ent) {}
void SP_target_score(gentity *ent) {}
void SP_target_teleporter(gentity *ent) {}
void SP_target_relay(gentity *ent) {}
void SP_target_kill(gentity *ent) {}
void SP_target_position(gentity *ent) {}
void SP_target_location(gentity *ent) {}
void SP_target_random(gentity *ent) {}
void SP_target_counter(gentity *ent) {}
void SP_target_scriptrunner(gentity *ent) {}
void SP_target_gravity_change(gentity *ent) {}
void SP_target_friction_change(gentity *ent) {}
void SP_target_level_change(gentity *ent) {}
void SP_target_change_parm(gentity *ent) {}
void SP_target_play_music(gentity *ent) {}
void SP_target_autosave(gentity *ent) {}
void SP_target_interface(gentity *ent) {}
