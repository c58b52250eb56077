// The task manager: running tasks, the task handlers, the typed reads of arguments, task groups
// and the task manager's saved state.
#include "script/task_manager.h"
#include "script/script_instance.h"
#include "script/script_save.h"
#include "script/sequencer.h"
#include "shared/q_string.h"

#include <climits>

// False means the id is not in this group, which tells TaskManager::TaskDone to try the next one.
bool TaskGroup::MarkTaskComplete(int taskId) {
    auto it = tasks.find(taskId);
    if (it == tasks.end())
        return false;
    it->second = true;
    numCompleted++;   // a second report of one id counts twice
    return true;
}

// Must run before any other call that needs the interface or the instance, as both are reached
// through sequencer without a null check. The entity is copied, so the owner has to know its own
// first.
int TaskManager::Init(Sequencer *owner) {
    if (!owner)
        return 1;
    sequencer = owner;
    entity = owner->Entity();
    currentGroup = nullptr;
    numTasks = 0;
    nextId = 0;
    return 0;
}

// The two maps and currentGroup hold plain pointers into groups owned by taskGroups, so they are
// emptied along with it.
void TaskManager::Free() {
    tasks.clear();
    numTasks = 0;
    taskGroups.clear();
    groupsByName.clear();
    groupsById.clear();
    currentGroup = nullptr;
}

const scriptInterface_t *TaskManager::Iface() const { return sequencer->Interface(); }
VESPIR_Instance *TaskManager::Instance() const { return sequencer->Instance(); }

int TaskManager_Update(TaskManager *taskManager) { return taskManager ? taskManager->Update() : 1; }

// Entry for work that ends later: the id is the one passed along with calls such as Lerp2Pos or
// ScriptSound.
void TaskManager_TaskDone(TaskManager *taskManager, int taskId) {
    if (taskManager)
        taskManager->TaskDone(taskId);
}

// The counter is reset only here, not in Go, so it measures the whole chain of tasks run within
// one update.
int TaskManager::Update() {
    runaway = 0;
    return Go();
}

// Ids only tell live tasks and groups apart; a counter loaded at the top of the range wraps to 0
// instead of overflowing.
int TaskManager::TakeId() {
    const int id = nextId;
    nextId = nextId >= INT_MAX || nextId < 0 ? 0 : nextId + 1;
    return id;
}

// Wraps a block in a task with a new id. If a group is open the id joins it, which makes a wait on
// that group cover this task. A start time of 0 marks the task as not yet started; Go fills it in
// on the first try.
int TaskManager::PushTask(std::unique_ptr<Block> block, int position) {
    auto task = std::make_unique<Task>();
    task->id = TakeId();
    task->startTime = 0;
    task->block = std::move(block);
    if (currentGroup)
        currentGroup->AddTask(task->id);
    return AddTask(std::move(task), position);
}

// Also used to put a waiting task back and to restore saved ones, so it takes no new id and
// touches no group. An unknown position frees the task and returns 1, leaving numTasks in step
// with the list.
int TaskManager::AddTask(std::unique_ptr<Task> task, int position) {
    if (position == PUSH_FRONT)
        tasks.push_front(std::move(task));
    else if (position == PUSH_BACK)
        tasks.push_back(std::move(task));
    else
        return 1;
    numTasks++;
    return 0;
}

// Hands ownership to the caller; null when the list is empty or the position is unknown.
std::unique_ptr<Task> TaskManager::PopTask(int position) {
    if (tasks.empty() || (position != POP_FRONT && position != POP_BACK))
        return nullptr;
    std::unique_ptr<Task> task;
    if (position == POP_FRONT) {
        task = std::move(tasks.front());
        tasks.pop_front();
    } else {
        task = std::move(tasks.back());
        tasks.pop_back();
    }
    numTasks--;
    return task;
}

// PushTask enters an id in the one group open at that time, so the search stops at the first
// match. A task started outside a group is in none of them, and its report has no effect.
void TaskManager::TaskDone(int taskId) {
    for (const auto &group : taskGroups)
        if (group->MarkTaskComplete(taskId))
            return;
}

// Gives the block back to the sequencer, which may queue the next command as a new task, and then
// runs the next task. Go and this function call each other until a wait is unfinished, the list is
// empty or the runaway limit is hit.
int TaskManager::ReturnCommand(std::unique_ptr<Task> task) {
    if (sequencer->CommandDone(this, std::move(task->block), 0) != 0) {
        Iface()->DebugPrint(SCRIPT_LOG_ERROR, "Command callback failure!\n");
        return 1;
    }
    return Go();
}

// Runs one task from the back of the list. A return of 0 also covers an empty list and a wait that
// is still open.
int TaskManager::Go() {
    // Checked before a task is taken, so at the limit the remaining tasks stay queued for the next
    // update.
    if (runaway++ > TASK_RUNAWAY_LIMIT) {
        Iface()->DebugPrint(SCRIPT_LOG_ERROR, "Runaway loop detected!\n");
        return 1;
    }
    if (tasks.empty())
        return 0;
    std::unique_ptr<Task> task = PopTask(POP_BACK);
    // Set on the first try only; a wait that is put back keeps its start time, from which its end
    // is reckoned.
    if (task->startTime == 0)
        task->startTime = Iface()->LevelTime();
    switch (task->block->id) {
    case SB_WAIT:
    case SB_WAITSIGNAL: {
        const bool done = task->block->id == SB_WAIT ? DoWait(*task) : DoWaitSignal(*task);
        if (!done) {
            // Back to the end it came from, so the next update tries it first. Returning without
            // ReturnCommand is what holds the script: no further command is fetched, and the tasks
            // in front of it do not run either.
            AddTask(std::move(task), PUSH_BACK);
            return 0;
        }
        // The wait handlers only answer yes or no, so completion is reported here; the other
        // handlers report it themselves or leave it to the game.
        TaskDone(task->id);
        break;
    }
    case SB_SOUND: DoSound(*task); break;
    case SB_MOVE: DoMove(*task); break;
    case SB_ROTATE: DoRotate(*task); break;
    case SB_SET: DoSet(*task); break;
    case SB_PRINT: DoPrint(*task); break;
    case SB_USE: DoUse(*task); break;
    case SB_KILL: DoKill(*task); break;
    case SB_REMOVE: DoRemove(*task); break;
    case SB_CAMERA: DoCamera(*task); break;
    case SB_DECLARE: DoDeclare(*task); break;
    case SB_FREE: DoFree(*task); break;
    case SB_SIGNAL: DoSignal(*task); break;
    case SB_PLAY: DoPlay(*task); break;
    default:
        Iface()->DebugPrint(SCRIPT_LOG_ERROR, "Found unknown task type!\n");
        return 1;
    }
    // Handler results are not used: a command whose arguments could not be read goes back to the
    // sequencer like one that worked. A move or a sound does not hold up the script either; only a
    // wait does.
    ReturnCommand(std::move(task));
    return 0;
}

// Lets the waits, which are tried again on each update, print their debug line in the frame they
// start and not in later ones.
bool TaskManager::StartedThisFrame(const Task &task) const { return int64_t(Iface()->LevelTime()) == task.startTime; }

// ---------------------------------------------------------------------------------------------
// Typed reads.

bool TaskManager::GetFloat(const Block &block, int &index, float &value) {
    const BlockMember *m = block.GetMember(index);
    if (!m)
        return false;
    const scriptInterface_t *iface = Iface();
    switch (m->kind) {
    case SB_GET: {
        const int type = Script_Truncate(block.MemberFloat(index + 1));
        const char *name = block.MemberText(index + 2);
        index += 3;
        if (type != SB_FLOAT) {
            iface->DebugPrint(SCRIPT_LOG_ERROR, "Get() call tried to return a non-FLOAT parameter!\n");
            return false;
        }
        return iface->GetFloat(entity, SB_FLOAT, name, &value) != 0;
    }
    case SB_RANDOM:
        value = iface->RandomFloat(block.MemberFloat(index + 1), block.MemberFloat(index + 2));
        index += 3;
        return true;
    case SB_TAG:
        iface->DebugPrint(SCRIPT_LOG_WARNING, "Invalid use of \"tag\" inline.  Not a valid replacement for type FLOAT\n");
        return false;
    case SB_INT:
        value = float(m->Int());
        index += 1;
        return true;
    case SB_FLOAT:
        value = m->Float();
        index += 1;
        return true;
    default:
        iface->DebugPrint(SCRIPT_LOG_WARNING, "Unexpected value; expected type FLOAT\n");
        return false;
    }
}

// A vector as text, in the text reads' shared buffer.
const char *TaskManager::VectorText(const vec3_t v) {
    // The pointer is good only until the next read that formats into numberText, so a caller must
    // use it or copy it before then.
    Com_sprintf(numberText, sizeof numberText, "%f %f %f", v[0], v[1], v[2]);
    return numberText;
}

// A tag's origin or angles; the tag's name and which of the two follow the tag marker.
bool TaskManager::ReadTag(const Block &block, int &index, vec3_t value) {
    // Skips the marker. Name and kind go through the normal reads, so either may itself be a
    // get(). GetFloat does not write numberText, so a name formatted there is still intact for the
    // lookup.
    index += 1;
    const char *name;
    float kind;
    if (!GetText(block, index, name) || !GetFloat(block, index, kind))
        return false;
    if (!Iface()->GetTagValue(entity, name, Script_Truncate(kind), value)) {
        Iface()->DebugPrint(SCRIPT_LOG_ERROR, "Unable to find tag \"%s\"!\n", name);
        return false;
    }
    return true;
}

// A get() read as text: a number or a vector is formatted, a text is taken as it is.
bool TaskManager::GetAsText(const Block &block, int &index, const char *&value) {
    const scriptInterface_t *iface = Iface();
    const int type = Script_Truncate(block.MemberFloat(index + 1));
    const char *name = block.MemberText(index + 2);
    index += 3;
    float f = 0;
    vec3_t v = {0, 0, 0};
    bool found;
    switch (type) {
    case SB_FLOAT:
        found = iface->GetFloat(entity, SB_FLOAT, name, &f) != 0;
        if (found)
            Com_sprintf(numberText, sizeof numberText, "%f", f);
        value = numberText;
        break;
    case SB_VECTOR:
        found = iface->GetVector(entity, SB_VECTOR, name, v) != 0;
        value = found ? VectorText(v) : numberText;
        break;
    case SB_STRING: {
        const char *text = nullptr;
        found = iface->GetString(entity, SB_STRING, name, &text) != 0;
        value = text ? text : "";
        break;
    }
    default:
        iface->DebugPrint(SCRIPT_LOG_ERROR, "Get() call tried to return an unknown type!\n");
        return false;
    }
    if (!found) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "Get() parameter \"%s\" could not be found!\n", name);
        return false;
    }
    return true;
}

// Accepts nearly any kind of argument and gives it as text. Names and strings point straight at
// the member's text; numbers, vectors and tags are formatted into numberText and share its short
// life. Past the last member it returns false.
bool TaskManager::GetText(const Block &block, int &index, const char *&value) {
    const BlockMember *m = block.GetMember(index);
    if (!m)
        return false;
    const scriptInterface_t *iface = Iface();
    switch (m->kind) {
    case SB_GET:
        return GetAsText(block, index, value);
    case SB_RANDOM:
        Com_sprintf(numberText, sizeof numberText, "%f",
                    iface->RandomFloat(block.MemberFloat(index + 1), block.MemberFloat(index + 2)));
        value = numberText;
        index += 3;
        return true;
    case SB_TAG: {
        vec3_t v = {0, 0, 0};
        if (!ReadTag(block, index, v))
            return false;
        value = VectorText(v);
        return true;
    }
    case SB_INT:
    case SB_FLOAT:
        // Integers are formatted as floats too, so 5 becomes "5.000000".
        Com_sprintf(numberText, sizeof numberText, "%f", m->kind == SB_INT ? float(m->Int()) : m->Float());
        value = numberText;
        index += 1;
        return true;
    case SB_STRING:
    case SB_NAME:
        value = m->Text();
        index += 1;
        return true;
    case SB_VECTOR: {
        index += 1;
        vec3_t v;
        // Each component is read with GetFloat, so a vector may mix plain numbers with get() and
        // random().
        for (int i = 0; i < 3; i++)
            if (!GetFloat(block, index, v[i]))
                return false;
        value = VectorText(v);
        return true;
    }
    default:
        iface->DebugPrint(SCRIPT_LOG_WARNING, "Unexpected value; expected type STRING\n");
        return false;
    }
}

// Reads a vector from a get of type VECTOR, a random, a tag, or a marker followed by three
// numbers. A plain number other than the marker's value returns false with index unmoved, and
// DoMove depends on that to find out whether angles were given.
bool TaskManager::GetVector(const Block &block, int &index, vec3_t value) {
    const BlockMember *m = block.GetMember(index);
    if (!m)
        return false;
    const scriptInterface_t *iface = Iface();
    switch (m->kind) {
    case SB_GET: {
        const int type = Script_Truncate(block.MemberFloat(index + 1));
        const char *name = block.MemberText(index + 2);
        index += 3;
        if (type != SB_VECTOR) {
            iface->DebugPrint(SCRIPT_LOG_ERROR, "Get() call tried to return a non-VECTOR parameter!\n");
            return false;
        }
        return iface->GetVector(entity, SB_VECTOR, name, value) != 0;
    }
    case SB_RANDOM: {
        const float min = block.MemberFloat(index + 1), max = block.MemberFloat(index + 2);
        index += 3;
        // One range but three separate draws, so the components generally differ.
        for (int i = 0; i < 3; i++)
            value[i] = iface->RandomFloat(min, max);
        return true;
    }
    case SB_TAG:
        return ReadTag(block, index, value);
    default:
        // The vector marker is known by its data: any member holding 14.0 stands for one.
        if (Script_Truncate(m->Float()) != SB_VECTOR)
            return false;
        index += 1;
        for (int i = 0; i < 3; i++)
            if (!GetFloat(block, index, value[i]))
                return false;
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// Task handlers: 0 when the arguments could be read, 1 when not (then nothing is called).

int TaskManager::DoSound(const Task &task) {
    // The block holds the channel first, while ScriptSound takes the sound first. A nonzero result
    // means the task is already finished; otherwise it stays open in its group until it is
    // reported under its id.
    int i = 0;
    const char *channel, *sound;
    if (!GetText(*task.block, i, channel) || !GetText(*task.block, i, sound))
        return 1;
    Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d sound(\"%s\", \"%s\"); [%d]", entity, channel, sound, int(task.startTime));
    if (Iface()->ScriptSound(task.id, entity, sound, channel))
        TaskDone(task.id);
    return 0;
}

int TaskManager::DoMove(const Task &task) {
    int i = 0;
    vec3_t position, angles;
    float duration;
    if (!GetVector(*task.block, i, position))
        return 1;
    // Angles are optional. With a plain position in members 0 to 3, member 4 is either the marker
    // of a second vector, which moves i to 8, or the duration. A duration such as 1000 fails as a
    // vector without moving i, and the same member is then read as the number.
    const bool hasAngles = GetVector(*task.block, i, angles);
    if (!GetFloat(*task.block, i, duration))
        return 1;
    if (hasAngles)
        Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d move( <%f %f %f>, <%f %f %f>, %d ); [%d]", entity, position[0],
                            position[1], position[2], angles[0], angles[1], angles[2], Script_Truncate(duration),
                            int(task.startTime));
    else
        Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d move( <%f %f %f>, %d ); [%d]", entity, position[0], position[1],
                            position[2], Script_Truncate(duration), int(task.startTime));
    // Null angles tell the game that none were given. Completion is not reported here, as the move
    // goes on after this call; the task id goes with it for that purpose.
    Iface()->Lerp2Pos(task.id, entity, position, hasAngles ? angles : nullptr, duration);
    return 0;
}

int TaskManager::DoRotate(const Task &task) {
    int i = 0;
    vec3_t angles;
    // The tag is read in place: i starts at 1, past the marker, and stands at the duration once
    // name and kind are read. Other forms of angles are left to GetVector.
    if (task.block->MemberKind(0) == SB_TAG) {
        i = 1;
        const char *name;
        float kind;
        if (!GetText(*task.block, i, name) || !GetFloat(*task.block, i, kind))
            return 1;
        if (!Iface()->GetTagValue(entity, name, Script_Truncate(kind), angles)) {
            Iface()->DebugPrint(SCRIPT_LOG_ERROR, "Unable to find tag \"%s\"!\n", name);
            return 1;
        }
    } else if (!GetVector(*task.block, i, angles)) {
        return 1;
    }
    float duration;
    if (!GetFloat(*task.block, i, duration))
        return 1;
    Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d rotate( <%f,%f,%f>, %d); [%d]", entity, angles[0], angles[1], angles[2],
                        Script_Truncate(duration), int(task.startTime));
    Iface()->Lerp2Angles(task.id, entity, angles, duration);
    return 0;
}

int TaskManager::DoSet(const Task &task) {
    int i = 0;
    const char *key, *value;
    // Both are read as text, so a value written as the number 5 reaches SetKey as "5.000000". The
    // task is not marked done here; its id is handed to SetKey.
    if (!GetText(*task.block, i, key) || !GetText(*task.block, i, value))
        return 1;
    Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d set( \"%s\", \"%s\" ); [%d]", entity, key, value, int(task.startTime));
    Iface()->SetKey(task.id, entity, key, value);
    return 0;
}

int TaskManager::DoPlay(const Task &task) {
    int i = 0;
    const char *type, *name;
    if (!GetText(*task.block, i, type) || !GetText(*task.block, i, name))
        return 1;
    Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d play( \"%s\", \"%s\" ); [%d]", entity, type, name, int(task.startTime));
    // As with a move, the id goes along and completion is not reported here.
    Iface()->Play(task.id, entity, type, name);
    return 0;
}

// A task of one text that is done once the game has acted on it. The debug line names the
// command; print and remove write theirs without the spaces inside the brackets.
int TaskManager::DoOneText(const Task &task, const char *command, bool tight,
                           void (*act)(TaskManager &self, const char *text)) {
    int i = 0;
    const char *text;
    if (!GetText(*task.block, i, text))
        return 1;
    if (tight)
        Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d %s(\"%s\"); [%d]", entity, command, text, int(task.startTime));
    else
        Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d %s( \"%s\" ); [%d]", entity, command, text, int(task.startTime));
    // The action is a plain function pointer, so the lambdas passed in cannot capture anything and
    // get the manager as self. The task is marked done right after it, which suits commands that
    // have no duration. An unreadable text skips both.
    act(*this, text);
    TaskDone(task.id);
    return 0;
}

int TaskManager::DoPrint(const Task &task) {
    // the text is shown, never taken for a format
    return DoOneText(task, "print", true, [](TaskManager &self, const char *text) { self.Iface()->ShowCenterText("%s", text); });
}
int TaskManager::DoRemove(const Task &task) {
    return DoOneText(task, "remove", true, [](TaskManager &self, const char *name) { self.Iface()->Remove(self.entity, name); });
}
int TaskManager::DoKill(const Task &task) {
    return DoOneText(task, "kill", false, [](TaskManager &self, const char *name) { self.Iface()->Kill(self.entity, name); });
}
int TaskManager::DoUse(const Task &task) {
    return DoOneText(task, "use", false, [](TaskManager &self, const char *name) { self.Iface()->Use(self.entity, name); });
}
int TaskManager::DoFree(const Task &task) {
    return DoOneText(task, "free", false, [](TaskManager &self, const char *name) { self.Iface()->FreeVariable(name); });
}
int TaskManager::DoSignal(const Task &task) {
    // Goes to the instance, not to the game interface; DoWaitSignal asks the same instance, so
    // scripts of different entities there can signal each other.
    return DoOneText(task, "signal", false, [](TaskManager &self, const char *name) { self.Instance()->Signal(name); });
}

int TaskManager::DoDeclare(const Task &task) {
    int i = 0;
    float type;
    const char *name;
    if (!GetFloat(*task.block, i, type) || !GetText(*task.block, i, name))
        return 1;
    Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d declare( %d, \"%s\" ); [%d]", entity, Script_Truncate(type), name,
                        int(task.startTime));
    Iface()->DeclareVariable(Script_Truncate(type), name);
    TaskDone(task.id);
    return 0;
}

// Camera commands of two numbers, and of a name and two numbers; the debug line names the command.
bool TaskManager::CameraNumbers(const Task &task, int &i, const char *command, void (*scriptInterface_t::*act)(float, float)) {
    // The index arrives just past the sub-command and is moved on by the reads. The last parameter
    // selects a function pointer stored in the interface, which is fetched and called only once
    // both numbers are read. Marking the task done is left to DoCamera.
    float a, b;
    if (!GetFloat(*task.block, i, a) || !GetFloat(*task.block, i, b))
        return false;
    Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d camera( %s, %f, %f); [%d]", entity, command, a, b, int(task.startTime));
    (Iface()->*act)(a, b);
    return true;
}
bool TaskManager::CameraOnName(const Task &task, int &i, const char *command,
                               void (*scriptInterface_t::*act)(const char *, float, float)) {
    const char *name;
    float a, b;
    if (!GetText(*task.block, i, name) || !GetFloat(*task.block, i, a) || !GetFloat(*task.block, i, b))
        return false;
    Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d camera( %s, \"%s\", %f, %f); [%d]", entity, command, name, a, b,
                        int(task.startTime));
    (Iface()->*act)(name, a, b);
    return true;
}

int TaskManager::DoCamera(const Task &task) {
    const Block &b = *task.block;
    const scriptInterface_t *iface = Iface();
    const int start = int(task.startTime);
    int i = 0;
    float sub;
    // The sub-command is member 0, and its arguments start at member 1. Each read moves i on, so
    // the order of the reads in a case is the order of the arguments in the block.
    if (!GetFloat(b, i, sub))
        return 1;
    vec3_t v1, v2;
    float f1, f2, f3;
    const char *text;
    switch (Script_Truncate(sub)) {
    case SB_CAM_PAN:
        if (!GetVector(b, i, v1) || !GetVector(b, i, v2) || !GetFloat(b, i, f1))
            return 1;
        iface->DebugPrint(SCRIPT_LOG_DEBUG, "%4d camera( PAN, <%f %f %f>, <%f %f %f>, %f); [%d]", entity, v1[0], v1[1],
                          v1[2], v2[0], v2[1], v2[2], f1, start);
        iface->CameraPan(v1, v2, f1);
        break;
    case SB_CAM_ZOOM:
        if (!CameraNumbers(task, i, "ZOOM", &scriptInterface_t::CameraZoom))
            return 1;
        break;
    case SB_CAM_MOVE:
        if (!GetVector(b, i, v1) || !GetFloat(b, i, f1))
            return 1;
        iface->DebugPrint(SCRIPT_LOG_DEBUG, "%4d camera( MOVE, <%f %f %f>, %f); [%d]", entity, v1[0], v1[1], v1[2], f1,
                          start);
        iface->CameraMove(v1, f1);
        break;
    case SB_CAM_FADE:
        // With plain arguments i goes from 1 to 5 after the first vector, 6 after its number, 10
        // after the second vector, then 11 and 12.
        if (!GetVector(b, i, v1) || !GetFloat(b, i, f1) || !GetVector(b, i, v2) || !GetFloat(b, i, f2) ||
            !GetFloat(b, i, f3))
            return 1;
        iface->DebugPrint(SCRIPT_LOG_DEBUG, "%4d camera( FADE, <%f %f %f>, %f, <%f %f %f>, %f, %f); [%d]", entity,
                          v1[0], v1[1], v1[2], f1, v2[0], v2[1], v2[2], f2, f3, start);
        iface->CameraFade(v1[0], v1[1], v1[2], f1, v2[0], v2[1], v2[2], f2, f3);
        break;
    case SB_CAM_PATH:
        if (!GetText(b, i, text))
            return 1;
        iface->DebugPrint(SCRIPT_LOG_DEBUG, "%4d camera( PATH, \"%s\"); [%d]", entity, text, start);
        iface->CameraPath(text);
        break;
    case SB_CAM_ENABLE:
        iface->DebugPrint(SCRIPT_LOG_DEBUG, "%4d camera( ENABLE ); [%d]", entity, start);
        iface->CameraEnable();
        break;
    case SB_CAM_DISABLE:
        iface->DebugPrint(SCRIPT_LOG_DEBUG, "%4d camera( DISABLE ); [%d]", entity, start);
        iface->CameraDisable();
        break;
    case SB_CAM_SHAKE:
        if (!GetFloat(b, i, f1) || !GetFloat(b, i, f2))
            return 1;
        iface->DebugPrint(SCRIPT_LOG_DEBUG, "%4d camera( SHAKE, %f, %f ); [%d]", entity, f1, f2, start);
        // The second argument is cut to a whole number, so 2.9 is passed as 2.
        iface->CameraShake(f1, Script_Truncate(f2));
        break;
    case SB_CAM_ROLL:
        if (!CameraNumbers(task, i, "ROLL", &scriptInterface_t::CameraRoll))
            return 1;
        break;
    case SB_CAM_TRACK:
        if (!CameraOnName(task, i, "TRACK", &scriptInterface_t::CameraTrack))
            return 1;
        break;
    case SB_CAM_DISTANCE:
        if (!CameraNumbers(task, i, "DISTANCE", &scriptInterface_t::CameraDistance))
            return 1;
        break;
    case SB_CAM_FOLLOW:
        if (!CameraOnName(task, i, "FOLLOW", &scriptInterface_t::CameraFollow))
            return 1;
        break;
    default:
        break;   // an unknown sub-command calls nothing and is done
    }
    // Reached by the sub-commands that could read their arguments; the early returns above skip
    // it, so a failed one is not counted as complete in its group.
    TaskDone(task.id);
    return 0;
}

// Has two forms: a string names a task group to wait for, anything else is a duration. Go calls it
// again on each update until it returns true, and the arguments are read afresh each time, so a
// random() duration is drawn anew on every try.
bool TaskManager::DoWait(const Task &task) {
    int i = 0;
    if (task.block->MemberKind(0) == SB_STRING) {
        const char *name;
        if (!GetText(*task.block, i, name))
            return false;
        if (StartedThisFrame(task))
            Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d wait(\"%s\"); [%d]", entity, name, int(task.startTime));
        TaskGroup *group = GetTaskGroup(name);
        // A group without tasks compares 0 with 0 and is finished at once. An unknown name keeps
        // waiting.
        return group && group->numCompleted == group->numTasks;
    }
    float duration;
    if (!GetFloat(*task.block, i, duration))
        return false;
    if (StartedThisFrame(task))
        Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d wait( %d ); [%d]", entity, Script_Truncate(duration), int(task.startTime));
    const float now = float(Iface()->LevelTime());
    const float end = float(task.startTime) + duration;
    // Strictly later than the end: a wait of 500 started at 1000 is still open at 1500 and ends in
    // the first frame after it. A wait of 0 therefore lasts until the level time moves on.
    return now > end;
}

bool TaskManager::DoWaitSignal(const Task &task) {
    int i = 0;
    const char *name;
    if (!GetText(*task.block, i, name))
        return false;
    if (StartedThisFrame(task))
        Iface()->DebugPrint(SCRIPT_LOG_DEBUG, "%4d waitsignal(\"%s\"); [%d]", entity, name, int(task.startTime));
    if (!Instance()->IsSignalled(name))
        return false;
    // The signal is used up by the task that saw it, so another task waiting for the same name
    // needs a new one.
    Instance()->ClearSignal(name);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Task groups.

TaskGroup *TaskManager::AddTaskGroup(const char *name) {
    auto it = groupsByName.find(name);
    if (it != groupsByName.end()) {
        it->second->Init();
        return it->second;
    }
    auto group = std::make_unique<TaskGroup>();
    // Groups and tasks draw from one counter, so that counter is saved once for both.
    group->id = TakeId();
    TaskGroup *g = group.get();
    taskGroups.push_back(std::move(group));
    groupsByName[name] = g;
    groupsById[g->id] = g;
    return g;
}

TaskGroup *TaskManager::GetTaskGroup(const char *name) {
    auto it = groupsByName.find(name);
    if (it == groupsByName.end()) {
        Iface()->DebugPrint(SCRIPT_LOG_WARNING, "Could not find task group \"%s\"\n", name);
        return nullptr;
    }
    return it->second;
}

TaskGroup *TaskManager::GetTaskGroup(int id) {
    auto it = groupsById.find(id);
    if (it == groupsById.end()) {
        Iface()->DebugPrint(SCRIPT_LOG_WARNING, "Could not find task group \"%d\"\n", id);
        return nullptr;
    }
    return it->second;
}

// Open groups form a stack through their parent links. Opening A and then B makes A the parent of
// B, and the next end makes A current again. An end closes the innermost open group; the id only
// has to name a known one. Returns 1 for an unknown id or an end with nothing open.
int TaskManager::MarkTaskGroup(int id, int operation) {
    TaskGroup *group = GetTaskGroup(id);
    if (!group)
        return 1;
    if (operation == TASK_GROUP_START) {
        group->Init();
        group->parent = currentGroup;
        currentGroup = group;
    } else if (operation == TASK_GROUP_END) {
        if (!currentGroup)
            return 1;
        currentGroup = currentGroup->parent;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Saved state.

void TaskManager::Save() const {
    const scriptInterface_t *iface = Iface();
    ScriptSave_WriteInt(iface, SaveChunkId("TMID"), nextId);
    ScriptSave_WriteInt(iface, SaveChunkId("TSK#"), int(tasks.size()));
    for (const auto &task : tasks) {
        ScriptSave_WriteInt(iface, SaveChunkId("TKID"), task->id);
        // Keeps the low 32 bits, which Load widens again as unsigned: a start of 3000000000 is
        // written as -1294967296 and comes back as 3000000000.
        ScriptSave_WriteInt(iface, SaveChunkId("TKTS"), int(uint32_t(uint64_t(task->startTime))));
        ScriptSave_WriteBlock(iface, *task->block);
    }
    ScriptSave_WriteInt(iface, SaveChunkId("TG#G"), int(taskGroups.size()));
    // Without groups neither the current group nor any names are written; Load stops at the same
    // point when the count is 0.
    if (taskGroups.empty())
        return;
    // All ids go first, in a pass of their own, because a group's parent may stand later in the
    // list than the group itself.
    for (const auto &group : taskGroups)
        ScriptSave_WriteInt(iface, SaveChunkId("TKG#"), group->id);
    for (const auto &group : taskGroups) {
        ScriptSave_WriteInt(iface, SaveChunkId("TKGP"), group->parent ? group->parent->id : -1);
        // Load reads as many entries as this number says, so numTasks has to equal the size of the
        // group's task map.
        ScriptSave_WriteInt(iface, SaveChunkId("TGNC"), group->numTasks);
        for (const auto &[taskId, completed] : group->tasks) {
            ScriptSave_WriteInt(iface, SaveChunkId("GMID"), taskId);
            ScriptSave_WriteByte(iface, SaveChunkId("GMDN"), completed ? 1 : 0);
        }
        ScriptSave_WriteInt(iface, SaveChunkId("TGDN"), group->numCompleted);
    }
    ScriptSave_WriteInt(iface, SaveChunkId("TGCG"), currentGroup ? currentGroup->id : -1);
    // Load expects one name for each group counted above, which holds as long as every group is
    // entered under a single name. The length includes the closing zero: a name of three letters
    // is written as 4.
    for (const auto &[name, group] : groupsByName) {
        ScriptSave_WriteInt(iface, SaveChunkId("TGNL"), int(name.size()) + 1);
        ScriptSave_WriteBytes(iface, SaveChunkId("TGNS"), name.c_str(), int(name.size()) + 1);
        ScriptSave_WriteInt(iface, SaveChunkId("TGNI"), group->id);
    }
}

// Expects Init to have run, as the interface comes from the sequencer. Any failed read returns
// false and leaves what was loaded before it in place.
bool TaskManager::Load() {
    const scriptInterface_t *iface = Iface();
    int count;
    if (!ScriptSave_ReadInt(iface, SaveChunkId("TMID"), &nextId) || !ScriptSave_ReadCount(iface, SaveChunkId("TSK#"), &count))
        return false;
    for (int i = 0; i < count; i++) {
        auto task = std::make_unique<Task>();
        int start;
        if (!ScriptSave_ReadInt(iface, SaveChunkId("TKID"), &task->id) || !ScriptSave_ReadInt(iface, SaveChunkId("TKTS"), &start))
            return false;
        task->startTime = int64_t(uint32_t(start));
        task->block = ScriptSave_ReadBlock(iface, savedMemberRule_t::TASK);
        if (!task->block)
            return false;
        // PushTask would give the task a new id and enter it in the open group; the saved id must
        // stay, since the group entries below refer to it. Adding each at the back restores the
        // saved order.
        AddTask(std::move(task), PUSH_BACK);
    }
    if (!ScriptSave_ReadCount(iface, SaveChunkId("TG#G"), &count))
        return false;
    if (count == 0)
        return true;
    // Groups already present stay untouched; only those added by this load are filled in below.
    const size_t first = taskGroups.size();
    for (int i = 0; i < count; i++) {
        auto group = std::make_unique<TaskGroup>();
        if (!ScriptSave_ReadInt(iface, SaveChunkId("TKG#"), &group->id))
            return false;
        // The group is owned through a pointer, so this address stays good while taskGroups grows.
        groupsById[group->id] = group.get();
        taskGroups.push_back(std::move(group));
    }
    for (size_t g = first; g < taskGroups.size(); g++) {
        TaskGroup *group = taskGroups[g].get();
        int parentId, entries;
        if (!ScriptSave_ReadInt(iface, SaveChunkId("TKGP"), &parentId) || !ScriptSave_ReadCount(iface, SaveChunkId("TGNC"), &entries))
            return false;
        auto parent = groupsById.find(parentId);
        // All saved ids are registered by now, so a parent listed later is found too. An id of -1
        // or an unknown one means no parent.
        group->parent = parentId == -1 || parent == groupsById.end() ? nullptr : parent->second;
        group->numTasks = entries;
        for (int e = 0; e < entries; e++) {
            int taskId;
            uint8_t completed;
            if (!ScriptSave_ReadInt(iface, SaveChunkId("GMID"), &taskId) || !ScriptSave_ReadByte(iface, SaveChunkId("GMDN"), &completed))
                return false;
            group->tasks[taskId] = completed != 0;
        }
        if (!ScriptSave_ReadInt(iface, SaveChunkId("TGDN"), &group->numCompleted))
            return false;
    }
    int currentId;
    if (!ScriptSave_ReadInt(iface, SaveChunkId("TGCG"), &currentId))
        return false;
    for (int i = 0; i < count; i++) {
        int length, id;
        char name[SCRIPT_SAVE_NAME_CHARS];
        if (!ScriptSave_ReadInt(iface, SaveChunkId("TGNL"), &length) ||
            !ScriptSave_ReadText(iface, SaveChunkId("TGNS"), length, name, sizeof name) ||
            !ScriptSave_ReadInt(iface, SaveChunkId("TGNI"), &id))
            return false;
        auto group = groupsById.find(id);
        // A name whose group id is unknown is read, to keep the position in the save, and then
        // dropped.
        if (group != groupsById.end())
            groupsByName[name] = group->second;
    }
    auto current = groupsById.find(currentId);
    currentGroup = currentId == -1 || current == groupsById.end() ? nullptr : current->second;
    return true;
}
