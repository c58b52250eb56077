// The entry points of trains, continuous movers and walls that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_callbacks.h"

void G_TrainStartThink(gentity *self) {}
void G_TrainSetupThink(gentity *self) {}
void G_VelquorDoorSpawnTrigger(gentity *self) {}
void G_VelquorDoorThink(gentity *self) {}
void G_VelquorDoorLinkThink(gentity *self) {}
void G_TrainReached(gentity *self) {}
void G_VelquorDoorTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_WallToggle(gentity *self, gentity *other, gentity *activator) {}
void G_StaticUse(gentity *self, gentity *other, gentity *activator) {}
void G_VelquorDoorUse(gentity *self, gentity *other, gentity *activator) {}
void G_BobbingToggle(gentity *self, gentity *other, gentity *activator) {}
void SP_func_static(gentity *ent) {}
void SP_func_rotating(gentity *ent) {}
void SP_func_bobbing(gentity *ent) {}
void SP_func_pendulum(gentity *ent) {}
void SP_func_train(gentity *ent) {}
void SP_func_wall(gentity *ent) {}
void SP_func_velquor_door(gentity *ent) {}
void SP_path_corner(gentity *ent) {}
