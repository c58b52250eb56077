// script/task_manager.h — the executing half of an entity's script state. Each command the
// sequencer hands on becomes a task; once per frame the game updates the task manager, which runs
// tasks until a wait blocks or the list is empty. Commands that take time in the world are started
// and handed back at once; the world reports their real completion by task id, and only the task
// groups (named sets of tasks a script can wait for) listen to those reports.
#pragma once
#include "script/block_stream.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VESPIR_Instance;

struct Task {
    int id = 0;
    int64_t startTime = 0;   // level time when Go first took it; 0 = not started
    std::unique_ptr<Block> block;
};

enum taskGroupOperation_t {
    TASK_GROUP_START = 2,
    TASK_GROUP_END = 3,
};

class TaskGroup {
public:
    std::map<int, bool> tasks;   // task id -> completed
    TaskGroup *parent = nullptr;
    int numTasks = 0;
    int numCompleted = 0;
    int id = 0;

    void Init() {
        tasks.clear();
        parent = nullptr;
        numTasks = 0;
        numCompleted = 0;
    }
    void AddTask(int taskId) {
        tasks[taskId] = false;
        numTasks++;
    }
    bool MarkTaskComplete(int taskId);
};

constexpr int TASK_RUNAWAY_LIMIT = 256;

class TaskManager {
public:
    int Init(Sequencer *owner);   // 0, or 1 without a sequencer
    void Free();

    int Update();                 // TaskManager_Update: one frame of this entity's script
    int PushTask(std::unique_ptr<Block> block, int position);
    int AddTask(std::unique_ptr<Task> task, int position);
    std::unique_ptr<Task> PopTask(int position);
    void TaskDone(int taskId);    // TaskManager_TaskDone: the world reports a task complete

    TaskGroup *AddTaskGroup(const char *name);
    TaskGroup *GetTaskGroup(const char *name);
    TaskGroup *GetTaskGroup(int id);
    int MarkTaskGroup(int id, int operation);

    bool HasTasks() const { return !tasks.empty(); }
    int NumTasks() const { return numTasks; }
    const std::deque<std::unique_ptr<Task>> &Tasks() const { return tasks; }
    const std::vector<std::unique_ptr<TaskGroup>> &TaskGroups() const { return taskGroups; }
    TaskGroup *CurrentTaskGroup() const { return currentGroup; }
    int NextId() const { return nextId; }

    void Save() const;
    bool Load();

    // Typed reads of argument values; index moves past the members used.
    bool GetFloat(const Block &block, int &index, float &value);
    bool GetText(const Block &block, int &index, const char *&value);
    bool GetVector(const Block &block, int &index, vec3_t value);

private:
    friend class Sequencer;

    int Go();
    int ReturnCommand(std::unique_ptr<Task> task);
    const scriptInterface_t *Iface() const;
    VESPIR_Instance *Instance() const;
    bool StartedThisFrame(const Task &task) const;
    bool GetAsText(const Block &block, int &index, const char *&value);
    bool ReadTag(const Block &block, int &index, vec3_t value);
    const char *VectorText(const vec3_t v);

    int DoSound(const Task &task);
    int DoMove(const Task &task);
    int DoRotate(const Task &task);
    int DoSet(const Task &task);
    int DoPlay(const Task &task);
    int DoOneText(const Task &task, const char *command, bool tight, void (*act)(TaskManager &self, const char *text));
    int DoPrint(const Task &task);
    int DoRemove(const Task &task);
    int DoKill(const Task &task);
    int DoUse(const Task &task);
    int DoDeclare(const Task &task);
    int DoFree(const Task &task);
    int DoSignal(const Task &task);
    int DoCamera(const Task &task);
    bool CameraNumbers(const Task &task, int &i, const char *command, void (*scriptInterface_t::*act)(float, float));
    bool CameraOnName(const Task &task, int &i, const char *command,
                      void (*scriptInterface_t::*act)(const char *, float, float));
    bool DoWait(const Task &task);         // done?
    bool DoWaitSignal(const Task &task);   // done?

    Sequencer *sequencer = nullptr;
    int entity = -1;
    TaskGroup *currentGroup = nullptr;
    std::vector<std::unique_ptr<TaskGroup>> taskGroups;
    std::deque<std::unique_ptr<Task>> tasks;   // Go takes from the back
    int numTasks = 0;
    int nextId = 0;
    int TakeId();   // the next id, wrapping at the top of the range
    int runaway = 0;
    std::map<std::string, TaskGroup *> groupsByName;
    std::map<int, TaskGroup *> groupsById;
    char numberText[128] = "";   // numbers read as text are formatted here, shared by all text reads
};

int TaskManager_Update(TaskManager *taskManager);
void TaskManager_TaskDone(TaskManager *taskManager, int taskId);
