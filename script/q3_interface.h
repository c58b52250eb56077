// script/q3_interface.h — what the server game uses of the script system.
#pragma once
#include "shared/g_records.h"

// gentity.parms: sixteen texts of 64 bytes in one block.
enum { PARM_SIZE = 64, NUM_PARMS = 16 };

enum { TASK_VOICE = 0, TASK_TORSO_ANIM = 1, TASK_LEGS_ANIM = 2, TASK_ANIM = 3, TASK_MOVE = 4, TASK_LOCATION = 7 };

void Q3_FillScriptInterface();
void Q3_StartScriptSystem();
void Q3_StopScriptSystem();
void Q3_ReadPrecacheList(const char *name);
void Q3_AttachEntityScripts(gentity *ent);
void Q3_ReleaseEntityScripts(gentity *ent);
bool Q3_IsScriptableEntity(gentity *ent);
void Q3_AssignParm(int entityNum, int parm, const char *value);
bool Q3_IsTaskPending(gentity *ent, int taskType);
void Q3_FinishTask(gentity *ent, int taskType);
void Q3_ResetTaskSlot(int *slot);   // the slot waits on nothing any more
void TaskManager_Update(void *taskManager);
