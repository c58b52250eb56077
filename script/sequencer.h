// script/sequencer.h — the deciding half of an entity's script state. The sequencer parses compiled
// scripts into a tree of sequences, carries out the flow blocks itself (affect, flush, loop, run,
// if and else, do, the ends of bodies) and hands every other command to its task manager.
#pragma once
#include "script/block_stream.h"
#include "script/sequence.h"

#include <map>
#include <unordered_set>
#include <memory>
#include <vector>

class TaskGroup;
class TaskManager;
class VESPIR_Instance;

// Nested bodies, runs of other files and affects on other entities are parsed recursively; a
// script that nests deeper (or runs itself) is refused instead of exhausting the stack.
constexpr int SEQUENCER_MAX_NESTING = 64;
constexpr int SEQUENCER_MAX_RUN_NAME = 1024;   // a run name is cut to this buffer (with its NUL)
// A script and the files it runs are read whole at once; a file that runs itself more than once
// would read without end, so one run reads at most this many blocks.
constexpr int SEQUENCER_MAX_PARSE_BLOCKS = 1 << 16;

// A stream being parsed. An affect body is parsed by its target through a holder that shares the
// source's stream, so both read on from one position.
struct streamHolder_t {
    BlockStream own;
    BlockStream *stream = &own;
    streamHolder_t *previous = nullptr;   // only ever compared with null, never followed

    streamHolder_t() = default;
    streamHolder_t(const streamHolder_t &) = delete;
    streamHolder_t &operator=(const streamHolder_t &) = delete;
};

class Sequencer {
public:
    void Init(int entity, const scriptInterface_t *iface, TaskManager *taskManager, VESPIR_Instance *instance);
    void Free();

    // Runs a compiled script on the entity: 0 success, 1 failure. A script that cannot be parsed
    // whole is refused and leaves the entity as it was.
    int RunStream(const char *buffer, int length, const char *name = "script");
    bool IsBusy() const;

    int StartCommand(TaskManager *tm, std::unique_ptr<Block> block);
    int CommandDone(TaskManager *tm, std::unique_ptr<Block> block, int status);
    int StartAffect(int sequenceId, int affectType);
    void ReclaimTasks();

    void Save() const;
    bool Load();

    int Entity() const { return entity; }
    TaskManager *GetTaskManager() const { return taskManager; }
    VESPIR_Instance *Instance() const { return instance; }
    const scriptInterface_t *Interface() const { return iface; }
    Sequence *CurrentSequence() const { return currentSequence; }
    int NumCommands() const { return numCommands; }
    const std::vector<Sequence *> &Sequences() const { return sequences; }
    Sequence *SequenceById(int id) const;
    Sequence *SequenceForTaskGroup(TaskGroup *group) const;

    // The instance calls this for every sequence it deletes, so no pointer to it stays behind.
    void Forget(const std::unordered_set<const Sequence *> &gone);
    // Lets go of every sequence without deleting any: the instance is freeing them all itself.
    void Abandon();

private:
    bool QueueCommand(std::unique_ptr<Block> block, int position);
    std::unique_ptr<Block> NextCommand();
    Sequence *AddSequence(Sequence *parent, Sequence *returnTo, int flags);
    Sequence *AddAffectSequence();
    streamHolder_t *OpenStream();
    void CloseStream(streamHolder_t *holder);
    void DiscardSequencesFrom(size_t first);
    void DeleteDescendants(Sequence *sequence);
    bool CurrentHas(int bits) const { return currentSequence && currentSequence->HasFlag(bits); }
    void RemoveSequence(Sequence *sequence, bool unregister, bool recursive);
    void DropOtherSequences(Sequence *kept);

    bool ParseSequence(Sequence *sequence, streamHolder_t *holder, int depth);
    enum parseStep_t { PARSE_NEXT, PARSE_BODY_ENDED, PARSE_FAILED };
    parseStep_t ParseBlock(std::unique_ptr<Block> block, streamHolder_t *holder, int depth);
    void EndBody(std::unique_ptr<Block> block, streamHolder_t *holder);
    bool FinishStream(streamHolder_t *holder, int depth);
    bool ParseLoop(std::unique_ptr<Block> block, streamHolder_t *holder, int depth);
    bool ParseIf(std::unique_ptr<Block> block, streamHolder_t *holder, int depth);
    bool ParseElse(std::unique_ptr<Block> block, streamHolder_t *holder, int depth);
    bool ParseTask(std::unique_ptr<Block> block, streamHolder_t *holder, int depth);
    bool ParseRun(std::unique_ptr<Block> block, streamHolder_t *holder, int depth);
    bool ParseAffect(std::unique_ptr<Block> block, streamHolder_t *holder, int depth);
    int ParseAffectBody(streamHolder_t *holder, bool keep, int depth);   // the affect sequence's id, -1 on failure

    std::unique_ptr<Block> StepFlow(std::unique_ptr<Block> command);
    void KeepOrFree(std::unique_ptr<Block> block);
    void KeepOrFreeBy(Sequence *rule, std::unique_ptr<Block> block);
    void WalkBack();
    bool TestCondition(const Block &block);
    bool ReadOperand(const Block &block, int &index, char (&number)[128], const char *&text, int &type);

    bool FlowAffect(std::unique_ptr<Block> &command);
    bool FlowFlush(std::unique_ptr<Block> &command);
    bool FlowLoop(std::unique_ptr<Block> &command);
    bool FlowRun(std::unique_ptr<Block> &command);
    bool FlowIf(std::unique_ptr<Block> &command);
    bool FlowDo(std::unique_ptr<Block> &command);

    VESPIR_Instance *instance = nullptr;
    int entity = -1;
    TaskManager *taskManager = nullptr;
    const scriptInterface_t *iface = nullptr;
    int numCommands = 0;
    std::map<int, Sequence *> sequencesById;
    std::vector<Sequence *> sequences;
    std::map<TaskGroup *, Sequence *> taskGroupSequences;
    Sequence *currentSequence = nullptr;
    TaskGroup *currentTaskGroup = nullptr;
    streamHolder_t *currentStream = nullptr;
    int elseWindow = 0;
    Block *lastIf = nullptr;   // owned by the sequence it was queued in

    // The holders opened while one script is read; freed when the parse is over.
    std::vector<std::unique_ptr<streamHolder_t>> holders;
};

int Sequencer_RunStream(Sequencer *sequencer, const char *buffer, int length, const char *name = "script");
bool Sequencer_IsBusy(const Sequencer *sequencer);
