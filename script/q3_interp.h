// script/q3_interp.h — the few calls the game-side glue makes into the interpreter: the instance,
// an entity's sequencer and task manager, running a compiled script, reporting a task done, and
// walking the blocks of a compiled script for the precache. Everything else reaches the
// interpreter's side only through scriptInterface_t.
#pragma once
#include "script/script_interface.h"

bool Q3_InterpCreate(const scriptInterface_t *iface);   // false when no instance could be made
void Q3_InterpRelease();
bool Q3_InterpActive();
class VESPIR_Instance;
VESPIR_Instance *Q3_InterpInstance();   // null when none is active
// A new sequencer owned by the entity number, with its task manager; false when none was made.
bool Q3_InterpCreateSequencer(int entity, Sequencer **sequencer, TaskManager **taskManager);
void Q3_InterpDeleteSequencer(Sequencer *sequencer);
int Q3_InterpRunScript(Sequencer *sequencer, const char *buffer, int length, const char *name);   // 0 ok
void Q3_InterpTaskDone(TaskManager *taskManager, int taskId);
void Q3_InterpUpdateTasks(TaskManager *taskManager);
bool Q3_InterpSequencerBusy(const Sequencer *sequencer);

// One block of a compiled script as the precache walk reads it: its id and its first two members.
struct scriptBlockView_t {
    int id;
    int memberCount;
    int kinds[2];          // -1 for a missing member
    const char *texts[2];  // "" for a missing member, never null
    float floats[2];       // the member's first four bytes as a float, 0 for a missing member
};
// Reads the blocks one after another until the stream ends or a block cannot be read; false when
// the script cannot be opened at all.
bool Q3_InterpWalkBlocks(const char *buffer, int length, const char *name,
                         void (*visit)(const scriptBlockView_t &block, void *context), void *context);
