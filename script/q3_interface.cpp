// The script system's entry points for the server game that need no interpreter: which entities
// are scriptable, their parameters and their task slots. No entity holds a sequencer or a task
// until the interpreter arrives (q3_standins.cpp holds its entry points until then).
#include "script/q3_interface.h"
#include "game/g_local.h"
#include "shared/q_string.h"

#include <cstring>

void Q3_ReleaseEntityScripts(gentity *ent) {
    ent->sequencer = nullptr;
    ent->taskManager = nullptr;
}

bool Q3_IsScriptableEntity(gentity *ent) {
    if (ent->script_targetname && ent->script_targetname[0])
        return true;
    for (const char *script : ent->behaviorSet) {
        if (script && script[0]) {
            ent->script_targetname = ent->targetname;
            return true;
        }
    }
    return false;
}

void Q3_AssignParm(int entityNum, int parm, const char *value) {
    if (entityNum < 0 || entityNum >= MAX_GENTITIES || parm < 0 || parm >= NUM_PARMS || !gameEntities)
        return;
    gentity *ent = &gameEntities[entityNum];
    if (!ent->parms) {
        ent->parms = static_cast<char *>(G_Alloc(PARM_SIZE * NUM_PARMS));
        memset(ent->parms, 0, PARM_SIZE * NUM_PARMS);
    }
    Q_strncpyz(ent->parms + parm * PARM_SIZE, value, PARM_SIZE);
}

bool Q3_IsTaskPending(gentity *ent, int taskType) {
    return taskType >= 0 && taskType < NUM_TASK_IDS && ent->taskManager && ent->taskIDs[taskType] >= 0;
}

void Q3_FinishTask(gentity *ent, int taskType) {
    if (taskType < 0 || taskType >= NUM_TASK_IDS || !ent->taskManager)
        return;
    ent->taskIDs[taskType] = -1;
}
