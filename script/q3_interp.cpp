// The game-side glue's calls into the interpreter: one instance for the level, a sequencer with
// its task manager per scripted entity, running compiled scripts, the world's task reports and the
// block walk the precache reads scripts with.
#include "script/q3_interp.h"
#include "script/q3_interface.h"
#include "script/script_variables.h"
#include "script/block_stream.h"
#include "script/script_instance.h"
#include "script/sequencer.h"
#include "script/task_manager.h"

#include <cstring>

namespace {

VESPIR_Instance *instance;

} // namespace

bool Q3_InterpCreate(const scriptInterface_t *iface) {
    // A level started without the last one shut down must not leave two instances behind.
    Q3_InterpRelease();
    if (iface)
        instance = VESPIR_Instance::Create(iface);
    return instance != nullptr;
}

void Q3_InterpRelease() {
    if (!instance)
        return;
    instance->Release();
    instance = nullptr;
}

bool Q3_InterpActive() { return instance != nullptr; }

bool Q3_InterpCreateSequencer(int entity, Sequencer **sequencer, TaskManager **taskManager) {
    if (!instance)
        return false;
    Sequencer *made = instance->CreateSequencer(entity);
    if (!made)
        return false;
    *sequencer = made;
    *taskManager = made->GetTaskManager();
    return true;
}

void Q3_InterpDeleteSequencer(Sequencer *sequencer) {
    if (instance && sequencer)
        instance->DeleteSequencer(sequencer);
}

int Q3_InterpRunScript(Sequencer *sequencer, const char *buffer, int length, const char *name) {
    if (!buffer || length <= 0)
        return 1;
    return Sequencer_RunStream(sequencer, buffer, length, name ? name : "script");
}

void Q3_InterpTaskDone(TaskManager *taskManager, int taskId) { TaskManager_TaskDone(taskManager, taskId); }

void Q3_InterpUpdateTasks(TaskManager *taskManager) { TaskManager_Update(taskManager); }

bool Q3_InterpSequencerBusy(const Sequencer *sequencer) { return Sequencer_IsBusy(sequencer); }

VESPIR_Instance *Q3_InterpInstance() { return instance; }

bool Q3_InterpWalkBlocks(const char *buffer, int length, const char *name,
                         void (*visit)(const scriptBlockView_t &block, void *context), void *context) {
    BlockStream stream;
    if (!buffer || length <= 0 || !stream.Open(buffer, length, name ? name : "script"))
        return false;
    Block block;
    while (stream.HasData() && stream.ReadBlock(&block)) {
        scriptBlockView_t view{};
        view.id = block.id;
        view.memberCount = block.MemberCount();
        for (int m = 0; m < 2; m++) {
            view.kinds[m] = block.MemberKind(m);
            view.texts[m] = block.MemberText(m);   // owned by the block until the next read
            view.floats[m] = block.MemberFloat(m);
        }
        visit(view, context);
    }
    stream.Free();
    return true;
}

// ---- the level's save

void Q3_WriteScriptState() {
    if (instance)
        instance->WriteState();
}

bool Q3_ReadScriptState() { return instance && instance->ReadState() == 1; }

void Q3_WriteScriptVariables() { Q3_WriteVariables(); }

bool Q3_ReadScriptVariables() { return Q3_ReadVariables(); }
