// Saving and loading the level; the chunk writer and reader arrive with the save module.
#include "game/g_local.h"
#include "cgame/cg_services.h"

void G_WriteLevel(qboolean isAutosave) {}
void G_ReadLevel(qboolean isAutosave, qboolean hubTransition) {}

qboolean G_SaveAllowed(int ignored) { return in_camera ? qfalse : qtrue; }

void G_WriteAllSessionData() {}
