// The entry points of supply stations and the replicator that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void G_HealthStationThink(gentity *self) {}
void G_AmmoStationThink(gentity *self) {}
void G_SwitchTriggerThink(gentity *self) {}
void G_CrystalTriggerThink(gentity *self) {}
void G_SuperEnergyThink(gentity *self) {}
void G_ReplicatorReadyThink(gentity *self) {}
void G_SwitchTriggerTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_CrystalTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_HealthStationUse(gentity *self, gentity *other, gentity *activator) {}
void G_AmmoStationUse(gentity *self, gentity *other, gentity *activator) {}
void G_SuperEnergyUse(gentity *self, gentity *other, gentity *activator) {}
void G_ControlSwitchUse(gentity *self, gentity *other, gentity *activator) {}
void G_PanelUse(gentity *self, gentity *other, gentity *activator) {}
void G_DefenceGridUse(gentity *self, gentity *other, gentity *activator) {}
void G_ReplicatorUse(gentity *self, gentity *other, gentity *activator) {}
void G_ReplicatorTake(gentity *self, gentity *other, gentity *activator) {}
void SP_misc_model_ombrix_ammo(gentity *ent) {}
void SP_misc_model_ombrix_health(gentity *ent) {}
void SP_misc_model_ombrix_disnode(gentity *ent) {}
void SP_misc_model_velquor_ammo(gentity *ent) {}
void SP_misc_model_velquor_health(gentity *ent) {}
void SP_misc_model_velquor_ammo_floor(gentity *ent) {}
void SP_misc_model_velquor_health_floor(gentity *ent) {}
void SP_misc_model_forge_ammo(gentity *ent) {}
void SP_misc_model_forge_health(gentity *ent) {}
void SP_misc_model_forge_panel(gentity *ent) {}
void SP_misc_model_forge_defence_grid(gentity *ent) {}
void SP_misc_model_forge_reaver_container(gentity *ent) {}
void SP_misc_model_forge_mega_ammo(gentity *ent) {}
void SP_misc_model_dreadnought_ammo(gentity *ent) {}
void SP_misc_model_dreadnought_health(gentity *ent) {}
void SP_misc_model_ardano_ammo(gentity *ent) {}
void SP_misc_model_ardano_health(gentity *ent) {}
void SP_misc_model_velquor_control_switch(gentity *ent) {}
void SP_misc_model_plasma_filter(gentity *ent) {}
void SP_misc_model_velquor_crystal_station(gentity *ent) {}
void SP_misc_model_ombrix_crystal_station(gentity *ent) {}
void SP_misc_model_dn_crystal_station(gentity *ent) {}
void SP_misc_model_kral_crystal_station(gentity *ent) {}
void SP_misc_model_kralvan_ammo(gentity *ent) {}
void SP_misc_model_kralvan_health(gentity *ent) {}
void SP_misc_replicator_item(gentity *ent) {}
