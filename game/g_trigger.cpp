// The entry points of triggers that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_local.h"
#include "game/g_callbacks.h"

void G_TriggerRearmThink(gentity *self) {}
void G_TriggerFire(gentity *self) {}
void G_TriggerAlwaysThink(gentity *self) {}
void G_AimPushThink(gentity *self) {}
void G_TimerThink(gentity *self) {}
void G_TeleportFindPortalThink(gentity *self) {}
void G_HurtRampResetThink(gentity *self) {}
void G_VisibleThink(gentity *self) {}
void G_TriggerSecondTargetThink(gentity *self) {}
void G_TriggerTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_PushTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_TeleportTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_HurtTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_TriggerUse(gentity *self, gentity *other, gentity *activator) {}
void G_TargetPushUse(gentity *self, gentity *other, gentity *activator) {}
void G_HurtToggle(gentity *self, gentity *other, gentity *activator) {}
void G_TimerUse(gentity *self, gentity *other, gentity *activator) {}
void G_EntDistUse(gentity *self, gentity *other, gentity *activator) {}
void SP_func_timer(gentity *ent) {}
void SP_trigger_always(gentity *ent) {}
void SP_trigger_multiple(gentity *ent) {}
void SP_trigger_once(gentity *ent) {}
void SP_trigger_push(gentity *ent) {}
void SP_trigger_teleport(gentity *ent) {}
void SP_trigger_hurt(gentity *ent) {}
void SP_trigger_formation(gentity *ent) {}
void SP_trigger_bidirectional(gentity *ent) {}
void SP_trigger_entdist(gentity *ent) {}
void SP_trigger_location(gentity *ent) {}
void SP_trigger_visible(gentity *ent) {}
void SP_target_push(gentity *ent) {}

gentity *G_FindLocationTrigger(gentity *ent) { return nullptr; }
