// The entry points of miscellaneous map entities that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void G_PortalFindCameraThink(gentity *self) {}
void G_DLightFollowThink(gentity *self) {}
void G_PortalNextCamera(gentity *self) {}
void G_TeleporterTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_ShooterUse(gentity *self, gentity *other, gentity *activator) {}
void G_DLightUse(gentity *self, gentity *other, gentity *activator) {}
void G_PortalNextCameraUse(gentity *self, gentity *other, gentity *activator) {}
void SP_light(gentity *ent) {}
void SP_info_null(gentity *ent) {}
void SP_info_notnull(gentity *ent) {}
void SP_misc_teleporter(gentity *ent) {}
void SP_misc_teleporter_dest(gentity *ent) {}
void SP_misc_model(gentity *ent) {}
void SP_misc_portal_surface(gentity *ent) {}
void SP_misc_portal_camera(gentity *ent) {}
void SP_misc_dlight(gentity *ent) {}
void SP_shooter_rocket(gentity *ent) {}
void SP_shooter_grenade(gentity *ent) {}
void SP_shooter_plasma(gentity *ent) {}
void SP_object_cargo_barrel1(gentity *ent) {}
