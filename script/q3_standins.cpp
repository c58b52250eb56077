// What the script module does not own yet, in one place: the interpreter's entry points and the
// script-driven movers and delays that entity callback numbers name. The interpreter comes with
// its own module; until then each does nothing and leaves its entity as it is.
#include "script/q3_interface.h"
#include "game/g_callbacks.h"

// ---- the interpreter
void Q3_FillScriptInterface() {}
void Q3_StartScriptSystem() {}
void Q3_StopScriptSystem() {}
void Q3_ReadPrecacheList(const char *name) {}
void Q3_AttachEntityScripts(gentity *ent) {}
void TaskManager_Update(void *taskManager) {}

// ---- script-driven movers and delays named by callback numbers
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
