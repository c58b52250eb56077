// The entry points of effect entities that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void fx_spark_think(gentity *self) {}
void spark_link(gentity *self) {}
void fx_elecfire_think(gentity *self) {}
void fx_drip_think(gentity *self) {}
void fx_steam_think(gentity *self) {}
void steam_link(gentity *self) {}
void fx_bolt_think(gentity *self) {}
void bolt_link(gentity *self) {}
void fx_plasma_think(gentity *self) {}
void plasma_link(gentity *self) {}
void fx_smoke_think(gentity *self) {}
void fx_velquor_teleporter_think(gentity *self) {}
void fx_energy_stream_think(gentity *self) {}
void fx_psycho_jism_think(gentity *self) {}
void fx_psycho_jism_burst_think(gentity *self) {}
void fx_cooking_steam_think(gentity *self) {}
void fx_laser_think(gentity *self) {}
void fx_transporter_stream_think(gentity *self) {}
void fx_smoke_puff_think(gentity *self) {}
void stream_link(gentity *self) {}
void fx_electrical_explosion_think(gentity *self) {}
void fx_surface_explosion_think(gentity *self) {}
void transporter_stream_link(gentity *self) {}
void laser_link(gentity *self) {}
void explosion_trail_link(gentity *self) {}
void blow_chunks_link(gentity *self) {}
void ombrix_energy_beam_link(gentity *self) {}
void fx_ombrix_energy_beam_think(gentity *self) {}
void shimmery_thing_link(gentity *self) {}
void fx_shimmery_thing_think(gentity *self) {}
void fx_ombrix_bolt_think(gentity *self) {}
void ombrix_bolt_link(gentity *self) {}
void fx_forge_bolt_think(gentity *self) {}
void forge_bolt_link(gentity *self) {}
void fx_teleporter_think(gentity *self) {}
void fx_velquor_mushrooms_think(gentity *self) {}
void fx_dn_beam_glow_think(gentity *self) {}
void fx_garden_fountain_think(gentity *self) {}
void fx_plasma_use(gentity *self, gentity *other, gentity *activator) {}
void fx_surface_explosion_use(gentity *self, gentity *other, gentity *activator) {}
void fx_electrical_explosion_use(gentity *self, gentity *other, gentity *activator) {}
void fx_laser_use(gentity *self, gentity *other, gentity *activator) {}
void fx_smoke_use(gentity *self, gentity *other, gentity *activator) {}
void fx_transporter_stream_use(gentity *self, gentity *other, gentity *activator) {}
void fx_velquor_teleporter_use(gentity *self, gentity *other, gentity *activator) {}
void fx_spark_use(gentity *self, gentity *other, gentity *activator) {}
void fx_bolt_use(gentity *self, gentity *other, gentity *activator) {}
void fx_cooking_steam_use(gentity *self, gentity *other, gentity *activator) {}
void fx_energy_stream_use(gentity *self, gentity *other, gentity *activator) {}
void fx_explosion_trail_use(gentity *self, gentity *other, gentity *activator) {}
void fx_blow_chunks_use(gentity *self, gentity *other, gentity *activator) {}
void fx_ombrix_energy_beam_use(gentity *self, gentity *other, gentity *activator) {}
void fx_drip_use(gentity *self, gentity *other, gentity *activator) {}
void fx_shimmery_thing_use(gentity *self, gentity *other, gentity *activator) {}
void fx_ombrix_bolt_use(gentity *self, gentity *other, gentity *activator) {}
void fx_steam_use(gentity *self, gentity *other, gentity *activator) {}
void crew_beam_in_use(gentity *self, gentity *other, gentity *activator) {}
void fx_psycho_jism_use(gentity *self, gentity *other, gentity *activator) {}
void fx_forge_bolt_use(gentity *self, gentity *other, gentity *activator) {}
void fx_teleporter_use(gentity *self, gentity *other, gentity *activator) {}
void fx_velquor_mushrooms_use(gentity *self, gentity *other, gentity *activator) {}
void fx_dn_beam_glow_use(gentity *self, gentity *other, gentity *activator) {}
void fx_garden_fountain_use(gentity *self, gentity *other, gentity *activator) {}
void SP_fx_spark(gentity *ent) {}
void SP_fx_steam(gentity *ent) {}
void SP_fx_bolt(gentity *ent) {}
void SP_fx_drip(gentity *ent) {}
void SP_fx_plasma(gentity *ent) {}
void SP_fx_elecfire(gentity *ent) {}
void SP_fx_surface_explosion(gentity *ent) {}
void SP_fx_electrical_explosion(gentity *ent) {}
void SP_fx_smoke(gentity *ent) {}
void SP_fx_velquor_teleporter(gentity *ent) {}
void SP_fx_energy_stream(gentity *ent) {}
void SP_fx_psycho_jism(gentity *ent) {}
void SP_fx_cooking_steam(gentity *ent) {}
void SP_fx_laser(gentity *ent) {}
void SP_fx_transporter_stream(gentity *ent) {}
void SP_fx_explosion_trail(gentity *ent) {}
void SP_fx_blow_chunks(gentity *ent) {}
void SP_fx_ombrix_energy_beam(gentity *ent) {}
void SP_fx_shimmery_thing(gentity *ent) {}
void SP_fx_ombrix_bolt(gentity *ent) {}
void SP_fx_crew_beam_in(gentity *ent) {}
void SP_fx_forge_bolt(gentity *ent) {}
void SP_fx_teleporter(gentity *ent) {}
void SP_fx_velquor_mushrooms(gentity *ent) {}
void SP_fx_dn_beam_glow(gentity *ent) {}
void SP_fx_garden_fountain(gentity *ent) {}
