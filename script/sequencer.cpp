// The sequencer's state and the parsing of compiled scripts into sequences.
#include "script/sequencer.h"
#include "script/script_instance.h"
#include "script/task_manager.h"
#include "shared/q_string.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {
int parseBlocksLeft;   // shared by every sequencer one script's parse reaches (affects, runs)
// The number of RunStream parses now under way across all sequencers; zero means the next one
// starts with a full block budget.
int parseDepth;

// Blocks that are commands for the task manager, queued as they come.
const int commandBlocks[] = {
    SB_SOUND,  SB_MOVE,   SB_ROTATE, SB_WAIT,    SB_SET,  SB_PRINT,  SB_USE,        SB_FLUSH, SB_KILL,
    SB_REMOVE, SB_CAMERA, SB_DO,     SB_DECLARE, SB_FREE, SB_SIGNAL, SB_WAITSIGNAL, SB_PLAY,
};
bool IsCommandBlock(int id) {
    return std::find(std::begin(commandBlocks), std::end(commandBlocks), id) != std::end(commandBlocks);
}
} // namespace

void Sequencer::Init(int owner, const scriptInterface_t *scriptIface, TaskManager *tm, VESPIR_Instance *inst) {
    entity = owner;
    iface = scriptIface;
    taskManager = tm;
    instance = inst;
}

// Needs Init to have run, since the deletion goes through the instance. The entity, interface,
// task manager and instance stay set, so the sequencer can take a new script afterwards.
void Sequencer::Free() {
    instance->DeleteSequences(std::vector<Sequence *>(sequences));   // the instance's Forget empties the list
    sequences.clear();
    sequencesById.clear();
    taskGroupSequences.clear();
    numCommands = 0;
    currentSequence = nullptr;
    currentTaskGroup = nullptr;
    currentStream = nullptr;
    lastIf = nullptr;
    elseWindow = 0;
    holders.clear();
}

void Sequencer::Abandon() {
    // With the list emptied first, Free hands the instance nothing to delete and just resets the
    // remaining state.
    sequences.clear();
    Free();
}

// Busy covers both commands still queued and tasks the task manager has under way, since a command
// taken from the queue no longer counts in numCommands.
bool Sequencer::IsBusy() const { return numCommands > 0 || (taskManager && taskManager->HasTasks()); }

// Fails when there is no current sequence, and the block is then destroyed. numCommands is the
// total over the sequencer's sequences, so it must move together with the count that PushCommand
// keeps.
bool Sequencer::QueueCommand(std::unique_ptr<Block> block, int position) {
    if (!currentSequence || !currentSequence->PushCommand(std::move(block), position))
        return false;
    numCommands++;
    return true;
}

std::unique_ptr<Block> Sequencer::NextCommand() {
    if (!currentSequence)
        return nullptr;
    // The parser queues at the front and commands are taken from the back, so they run in script
    // order: A, B, C are stored as C, B, A and A comes out first.
    std::unique_ptr<Block> block = currentSequence->PopCommand(POP_BACK);
    if (block)
        numCommands--;
    return block;
}

Sequence *Sequencer::SequenceById(int id) const {
    auto it = sequencesById.find(id);
    return it == sequencesById.end() ? nullptr : it->second;
}

Sequence *Sequencer::SequenceForTaskGroup(TaskGroup *group) const {
    auto it = taskGroupSequences.find(group);
    return it == taskGroupSequences.end() ? nullptr : it->second;
}

Sequence *Sequencer::AddSequence(Sequence *parent, Sequence *returnTo, int flags) {
    Sequence *sequence = instance->CreateSequence();
    sequencesById[sequence->id] = sequence;
    sequences.push_back(sequence);
    // The flags are assigned before SetParent, which adds the inherited bits; the other way round
    // would wipe them. A loop (1 + 2 = 3) inside a run (8 + 16 = 24) gains the dormant bit and
    // ends up with 19. The parent's child list is left to the caller.
    sequence->flags = flags;
    sequence->SetParent(parent);
    sequence->SetReturn(returnTo);
    return sequence;
}

Sequence *Sequencer::AddAffectSequence() { return AddSequence(nullptr, nullptr, SEQF_DORMANT); }

streamHolder_t *Sequencer::OpenStream() {
    // The holders are allocated one by one, so pointers to them stay valid when the vector grows.
    // Opening does not make the stream current; ParseSequence does that.
    holders.push_back(std::make_unique<streamHolder_t>());
    streamHolder_t *holder = holders.back().get();
    holder->previous = currentStream;
    return holder;
}

void Sequencer::CloseStream(streamHolder_t *holder) {
    currentStream = holder->previous;
    holder->stream->Free();
}

// Must be called while the dropped sequences still exist, because their command counts are read
// here. The subtraction comes before the erase, which would hide them from the loop.
void Sequencer::Forget(const std::unordered_set<const Sequence *> &gone) {
    // The commands of a dropped sequence leave the count, so a flushed entity is no longer busy.
    for (const Sequence *s : sequences)
        if (gone.count(s))
            numCommands = std::max(0, numCommands - s->numCommands);
    sequences.erase(std::remove_if(sequences.begin(), sequences.end(), [&](const Sequence *s) { return gone.count(s) != 0; }),
                    sequences.end());
    for (auto it = sequencesById.begin(); it != sequencesById.end();)
        it = gone.count(it->second) ? sequencesById.erase(it) : std::next(it);
    for (auto it = taskGroupSequences.begin(); it != taskGroupSequences.end();)
        it = gone.count(it->second) ? taskGroupSequences.erase(it) : std::next(it);
    if (gone.count(currentSequence))
        currentSequence = nullptr;
}

// Removes what a refused parse made, newest first; their queued commands leave the count.
void Sequencer::DiscardSequencesFrom(size_t first) {
    // A copy of the tail is passed because Forget erases from this list during the deletion. With
    // 5 sequences on entry and 8 now, the last three go.
    if (sequences.size() > first)
        instance->DeleteSequences(std::vector<Sequence *>(sequences.begin() + long(first), sequences.end()));
}

void Sequencer::DeleteDescendants(Sequence *sequence) {
    // The whole subtree is gathered before anything is deleted, since deletion drops links from
    // the child lists being walked. The starting sequence is marked as seen at once, so it is
    // never gathered itself, and a cycle cannot loop.
    std::vector<Sequence *> found, todo{sequence};
    std::set<Sequence *> seen{sequence};
    while (!todo.empty()) {
        Sequence *from = todo.back();
        todo.pop_back();
        for (Sequence *child : from->children)
            if (seen.insert(child).second) {
                found.push_back(child);
                todo.push_back(child);
            }
    }
    instance->DeleteSequences(found);
}

int Sequencer_RunStream(Sequencer *sequencer, const char *buffer, int length, const char *name) {
    return sequencer ? sequencer->RunStream(buffer, length, name) : 1;
}

bool Sequencer_IsBusy(const Sequencer *sequencer) { return sequencer && sequencer->IsBusy(); }

// Opens the stream, takes back the commands of running tasks, notes the state and parses the
// script into a new top sequence. FinishStream starts the first command from inside the parse. On
// failure the noted state is put back. The interrupted sequence becomes the new top's return, so
// the old script can go on after it.
int Sequencer::RunStream(const char *buffer, int length, const char *name) {
    // A damaged file is refused before anything of the entity is touched.
    streamHolder_t *const entryStream = currentStream;
    const size_t entryHolders = holders.size();
    streamHolder_t *holder = OpenStream();
    if (!holder->stream->Open(buffer, length, name)) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "invalid stream: %s\n", holder->stream->Error());
        // OpenStream left currentStream alone, so dropping the holder is all the undoing needed.
        holders.resize(entryHolders);
        return 1;
    }

    // Read before the tasks are reclaimed, because the failure path must know whether a command
    // was running on entry and has to be started again.
    const bool reclaimed = taskManager->HasTasks();
    ReclaimTasks();
    Sequence *const entrySequence = currentSequence;
    // New sequences are appended, so this size separates the older ones from those of this parse.
    // Both marks are taken after ReclaimTasks, so the commands it gave back belong to the state
    // that is restored.
    const size_t entrySequences = sequences.size();
    const int entryCommands = numCommands;
    // Without this reset an else at the start of the script could attach to an if parsed earlier.
    elseWindow = 0;
    lastIf = nullptr;

    Sequence *top = AddSequence(nullptr, currentSequence, 0);
    // Only the outermost call refills the budget. A RunStream reached while another is still
    // parsing draws on what is left.
    if (parseDepth++ == 0)
        parseBlocksLeft = SEQUENCER_MAX_PARSE_BLOCKS;
    const bool ok = ParseSequence(top, holder, 0);
    parseDepth--;
    // A script that cannot be parsed whole is refused whole: nothing of it stays queued, and the
    // script that was running goes on with the commands its pending tasks gave back.
    if (!ok) {
        DiscardSequencesFrom(entrySequences);
        numCommands = entryCommands;
        currentSequence = entrySequence;
        // The pointer is only looked up in the list, not followed, because the sequence may have
        // been deleted meanwhile.
        if (currentSequence && !std::count(sequences.begin(), sequences.end(), currentSequence))
            currentSequence = nullptr;
        if (reclaimed && currentSequence)
            StartCommand(taskManager, NextCommand());
    }
    currentStream = entryStream;
    elseWindow = 0;
    lastIf = nullptr;
    // Frees this parse's holders, including those opened for run files, so no pointer to them may
    // be kept beyond this point.
    holders.resize(entryHolders);
    return ok ? 0 : 1;
}

bool Sequencer::ParseSequence(Sequence *sequence, streamHolder_t *holder, int depth) {
    // The top level has depth 0, so bodies at depths 1 to 64 are accepted and one at 65 refuses
    // the script.
    if (depth > SEQUENCER_MAX_NESTING) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "'%s' : bodies nest deeper than %d\n", holder->stream->Name(),
                          SEQUENCER_MAX_NESTING);
        return false;
    }
    currentStream = holder;
    currentSequence = sequence;
    while (holder->stream->HasData()) {
        // The budget of 65536 allows exactly that many blocks; the next one takes it to -1 and
        // fails.
        if (--parseBlocksLeft < 0) {
            iface->DebugPrint(SCRIPT_LOG_ERROR, "'%s' : the script and the files it runs hold more than %d blocks\n",
                              holder->stream->Name(), SEQUENCER_MAX_PARSE_BLOCKS);
            return false;
        }
        auto block = std::make_unique<Block>();
        holder->stream->ReadBlock(block.get());
        // Counted down before the block is handled: the 2 set by ParseIf is 1 for the very next
        // block, where an else is still valid, and 0 for the one after.
        if (elseWindow)
            elseWindow--;
        const parseStep_t step = ParseBlock(std::move(block), holder, depth);
        if (step != PARSE_NEXT)
            return step == PARSE_BODY_ENDED;
    }
    // Reached only when the data runs out before an end block has closed this body.
    return FinishStream(holder, depth);
}

// One block of a body: a command is queued, the start of a body parses that body, and its end
// closes it.
Sequencer::parseStep_t Sequencer::ParseBlock(std::unique_ptr<Block> block, streamHolder_t *holder, int depth) {
    using bodyParser_t = bool (Sequencer::*)(std::unique_ptr<Block>, streamHolder_t *, int);
    static const struct {
        int id;
        bodyParser_t parse;
    } bodies[] = {
        { SB_AFFECT, &Sequencer::ParseAffect }, { SB_LOOP, &Sequencer::ParseLoop }, { SB_RUN, &Sequencer::ParseRun },
        { SB_IF, &Sequencer::ParseIf },         { SB_TASK, &Sequencer::ParseTask }, { SB_ELSE, &Sequencer::ParseElse },
    };
    const int id = block->id;
    if (IsCommandBlock(id)) {
        QueueCommand(std::move(block), PUSH_FRONT);
        return PARSE_NEXT;
    }
    if (id == SB_BLOCK_END) {
        EndBody(std::move(block), holder);
        return PARSE_BODY_ENDED;
    }
    // Checked ahead of the table, so an else in the wrong place never reaches ParseElse and makes
    // no sequence.
    if (id == SB_ELSE && elseWindow == 0) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "Invalid 'else' found!\n");
        return PARSE_FAILED;
    }
    // Each body parser takes the block over and reads on through the body's end. A false from any
    // of them travels up through all the levels and refuses the whole script.
    for (const auto &body : bodies)
        if (body.id == id)
            return (this->*body.parse)(std::move(block), holder, depth) ? PARSE_NEXT : PARSE_FAILED;
    iface->DebugPrint(SCRIPT_LOG_ERROR, "'%d' : invalid block ID", id);
    return PARSE_FAILED;
}

// A body's end is queued with its commands, and parsing returns to the stream and sequence the
// body came from.
void Sequencer::EndBody(std::unique_ptr<Block> block, streamHolder_t *holder) {
    // Queued while the body is still current, so the end becomes the body's own last command.
    // After the step to returnTo it would land in the enclosing sequence.
    QueueCommand(std::move(block), PUSH_FRONT);
    if (CurrentHas(SEQF_RUN | SEQF_AFFECT))
        currentStream = holder->previous;
    if (CurrentHas(SEQF_TASKGROUP)) {
        currentStream = holder->previous;
        // Undoes the nesting made by ParseTask, so a task defined next gets the enclosing group as
        // its parent.
        if (currentTaskGroup)
            currentTaskGroup = currentTaskGroup->parent;
    }
    if (currentSequence)
        currentSequence = currentSequence->returnTo;
}

// The stream has ended: a run's file closes with an end of its own; the outermost script starts
// its first command.
bool Sequencer::FinishStream(streamHolder_t *holder, int depth) {
    // A run file needs no end block of its own, so this is checked before the depth test, which
    // would otherwise refuse every run. The step back to the calling sequence is left to ParseRun.
    if (CurrentHas(SEQF_RUN)) {
        auto end = std::make_unique<Block>();
        end->Create(SB_BLOCK_END);
        QueueCommand(std::move(end), PUSH_FRONT);
        return true;
    }
    // A loop, if, else, task or affect body that the file ends inside has lost its end: the
    // script is damaged and is refused rather than run with a body that never closes.
    if (depth > 0) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "'%s' : the script ends inside a body\n", holder->stream->Name());
        return false;
    }
    // A stream opened while another was current has a previous one and only queues its commands.
    if (!holder->previous && numCommands > 0)
        StartCommand(taskManager, NextCommand());
    CloseStream(holder);
    return true;
}

bool Sequencer::ParseLoop(std::unique_ptr<Block> block, streamHolder_t *holder, int depth) {
    Sequence *loop = AddSequence(currentSequence, currentSequence, SEQF_LOOP | SEQF_KEEP);
    if (currentSequence)
        currentSequence->AddChild(loop);
    // With a random count, member 0 only marks the kind and members 1 and 2 are the bounds. The
    // number is drawn once here, at parse time.
    if (block->MemberKind(0) == SB_RANDOM)
        loop->iterations = Script_Truncate(iface->RandomFloat(block->MemberFloat(1), block->MemberFloat(2)));
    else
        loop->iterations = Script_Truncate(block->MemberFloat(0));
    // The body's id, added as the block's last member, ties the command to its sequence;
    // SequenceById turns it back into a pointer. The block is queued before the body is parsed
    // because ParseSequence makes the loop current.
    block->AddFloat(SB_FLOAT, float(loop->id));
    QueueCommand(std::move(block), PUSH_FRONT);
    return ParseSequence(loop, holder, depth + 1);
}

bool Sequencer::ParseIf(std::unique_ptr<Block> block, streamHolder_t *holder, int depth) {
    Sequence *body = AddSequence(currentSequence, currentSequence, SEQF_IF);
    if (currentSequence)
        currentSequence->AddChild(body);
    block->AddFloat(SB_FLOAT, float(body->id));
    // Moving the unique_ptr passes on ownership but leaves the block where it is, so this pointer
    // stays good while the block sits in the queue.
    Block *ifBlock = block.get();
    if (!QueueCommand(std::move(block), PUSH_FRONT))
        ifBlock = nullptr;
    if (!ParseSequence(body, holder, depth + 1))
        return false;
    // Set only after the body is parsed, because an if nested inside it overwrites both fields.
    lastIf = ifBlock;
    elseWindow = 2;   // an else is accepted only as the very next block after the body
    return true;
}

bool Sequencer::ParseElse(std::unique_ptr<Block> block, streamHolder_t *holder, int depth) {
    Sequence *body = AddSequence(currentSequence, currentSequence, SEQF_IF);
    if (currentSequence)
        currentSequence->AddChild(body);
    if (!lastIf) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "Invalid 'else' found!\n");
        return false;
    }
    // The else adds no command of its own: its body's id is appended to the if block, after the id
    // of the if body, and the flag says that it is there.
    lastIf->AddFloat(SB_FLOAT, float(body->id));
    lastIf->flags |= SCRIPT_BLOCK_HAS_ELSE;
    block.reset();
    const bool ok = ParseSequence(body, holder, depth + 1);
    // Closes the window that an if inside the else body may have left open, so a second else in a
    // row is refused.
    elseWindow = 0;
    lastIf = nullptr;
    return ok;
}

// The task block is not queued: it only defines a named group and its body. The group is linked to
// the enclosing one so that EndBody can step back, and the map lets SequenceForTaskGroup find the
// body from the group.
bool Sequencer::ParseTask(std::unique_ptr<Block> block, streamHolder_t *holder, int depth) {
    Sequence *body = AddSequence(currentSequence, currentSequence, SEQF_TASKGROUP | SEQF_KEEP);
    if (currentSequence)
        currentSequence->AddChild(body);
    TaskGroup *group = taskManager->AddTaskGroup(block->MemberText(0));
    if (!group) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "error : unable to allocate a new task group");
        return false;
    }
    group->parent = currentTaskGroup;
    currentTaskGroup = group;
    taskGroupSequences[group] = body;
    block.reset();
    return ParseSequence(body, holder, depth + 1);
}

bool Sequencer::ParseRun(std::unique_ptr<Block> block, streamHolder_t *holder, int depth) {
    // The name is cut before its last "." into a buffer of its own; a longer name is cut to fit.
    char name[SEQUENCER_MAX_RUN_NAME];
    Q_strncpyz(name, block->MemberText(0), sizeof name);
    // A name such as "maps/intro.x" is loaded as "maps/intro".
    if (char *dot = strrchr(name, '.'))
        *dot = 0;
    char *buffer = nullptr;
    const int length = iface->LoadScriptFile(name, &buffer);
    if (length <= 0 || !buffer) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "'%s' : could not open file\n", block->MemberText(0));
        return false;
    }
    if (depth + 1 > SEQUENCER_MAX_NESTING) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "'%s' : runs nest deeper than %d\n", name, SEQUENCER_MAX_NESTING);
        return false;
    }
    streamHolder_t *runHolder = OpenStream();
    // After a failure the holder stays in the list until RunStream or ParseAffectBody cuts the
    // list back to its size on entry.
    if (!runHolder->stream->Open(buffer, length, name)) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "invalid stream: %s\n", runHolder->stream->Error());
        return false;
    }
    Sequence *run = AddSequence(currentSequence, currentSequence, SEQF_RUN | SEQF_DORMANT);
    if (currentSequence)
        currentSequence->AddChild(run);
    if (!ParseSequence(run, runHolder, depth + 1))
        return false;
    // The file's end is queued by FinishStream, which does not step back as EndBody does. The
    // calling sequence must be current again before the run command is queued, or the command
    // would land inside the run's own body.
    currentSequence = run->returnTo;
    block->AddFloat(SB_FLOAT, float(run->id));
    QueueCommand(std::move(block), PUSH_FRONT);
    return true;
}

bool Sequencer::ParseAffect(std::unique_ptr<Block> block, streamHolder_t *holder, int depth) {
    Sequencer *target = iface->SequencerByScriptName(block->MemberText(0));
    if (target) {
        // The target parses the body from this same stream and keeps the sequence, while the
        // affect command stays in the source's queue with the sequence's id. The keep flag is
        // passed on because the affect sequence has no parent to inherit it from.
        const int id = target->ParseAffectBody(holder, CurrentHas(SEQF_KEEP), depth + 1);
        if (id < 0)
            return false;
        block->AddFloat(SB_FLOAT, float(id));
        QueueCommand(std::move(block), PUSH_FRONT);
        return true;
    }
    iface->DebugPrint(SCRIPT_LOG_WARNING, "'%s' : invalid affect() target\n", block->MemberText(0));
    // The body is still read, into a throwaway sequence that is dropped with all it holds.
    Sequence *const saved = currentSequence;
    Sequence *throwaway = instance->CreateSequence();
    const bool ok = ParseSequence(throwaway, holder, depth + 1);
    // Nested bodies belong to the instance, not to the throwaway, so they are deleted while its
    // child links still lead to them.
    DeleteDescendants(throwaway);
    // The throwaway has no return sequence, so its end block leaves no sequence current.
    currentSequence = saved;
    instance->DeleteSequence(throwaway);
    return ok;
}

// Runs on the target sequencer, which may be in the middle of a parse of its own, for instance
// when two entities affect each other. Its parse position and else state are therefore saved and
// put back whatever the result.
int Sequencer::ParseAffectBody(streamHolder_t *holder, bool keep, int depth) {
    Sequence *const savedSequence = currentSequence;
    streamHolder_t *const savedStream = currentStream;
    const size_t entrySequences = sequences.size();
    const size_t entryHolders = holders.size();
    const int entryCommands = numCommands;
    const int savedElseWindow = elseWindow;
    Block *const savedLastIf = lastIf;

    Sequence *affect = AddAffectSequence();
    affect->flags = SEQF_AFFECT | SEQF_DORMANT | (keep ? SEQF_KEEP : 0);
    // This link serves only the parse: EndBody follows it back to the target's own sequence. It is
    // cleared on success.
    affect->SetReturn(currentSequence);
    // Lives on the stack and borrows the source's stream, so once the body's end is read the
    // source carries on with the block after it. currentStream can still point here after a failed
    // parse and must be restored before returning.
    streamHolder_t shared;
    shared.stream = holder->stream;
    shared.previous = currentStream;
    const bool ok = ParseSequence(affect, &shared, depth);
    currentStream = savedStream;
    elseWindow = savedElseWindow;
    lastIf = savedLastIf;
    holders.resize(entryHolders);
    if (!ok) {
        // Removes what the target gained from this body and restores its count. The saved sequence
        // is made current again only if it is still in the list.
        DiscardSequencesFrom(entrySequences);
        numCommands = entryCommands;
        currentSequence = savedSequence;
        if (currentSequence && !std::count(sequences.begin(), sequences.end(), currentSequence))
            currentSequence = nullptr;
        return -1;
    }
    currentSequence = savedSequence;
    affect->SetReturn(nullptr);
    return affect->id;
}
