// The sequencer at run time: the flow step every command passes, the entries from execution, the
// start of an affect, the flush, the condition of an if, and the sequencer's saved state.
#include "script/script_instance.h"
#include "script/script_save.h"
#include "script/sequencer.h"
#include "script/task_manager.h"
#include "shared/q_string.h"

#include <algorithm>
#include <set>

namespace {

// A body made only of flow blocks (an empty loop that runs for ever, for one) never becomes a
// task; the flow step gives up after this many steps instead of spinning inside one frame.
constexpr int FLOW_STEP_LIMIT = 4096;
// Affects that start affects on each other start commands recursively; past this depth the
// chain is cut instead of exhausting the stack.
constexpr int AFFECT_DEPTH_LIMIT = 32;
// Shared by all sequencers, because a chain of affects passes through different ones. StartAffect
// raises it around StartCommand and lowers it afterwards, so it is back at 0 when the outermost
// call returns.
int affectDepth = 0;

} // namespace

// The current sequence decides, so this must run before currentSequence changes. The next command
// is taken from the back, so a kept block pushed to the front runs last: taking and keeping A, B
// and C in turn leaves A, B, C for the next pass. Without the flag the block is freed with the
// parameter.
void Sequencer::KeepOrFree(std::unique_ptr<Block> block) {
    if (CurrentHas(SEQF_KEEP))
        QueueCommand(std::move(block), PUSH_FRONT);
}

// Only the flag comes from rule; the block still goes into the current sequence. Loop and if
// bodies pass their parent, since a parent that keeps its commands may run the whole body again
// and needs its block end. A null rule frees the block.
void Sequencer::KeepOrFreeBy(Sequence *rule, std::unique_ptr<Block> block) {
    if (rule && rule->HasFlag(SEQF_KEEP))
        QueueCommand(std::move(block), PUSH_FRONT);
}

// Up the return links to the first sequence with commands left. Links read from a save may
// form a cycle, so no sequence is visited twice.
void Sequencer::WalkBack() {
    // The current sequence is not tested itself, even if it still holds commands; the walk begins
    // at its returnTo. If no link leads to a sequence with commands, currentSequence ends as null.
    Sequence *sequence = currentSequence;
    std::set<const Sequence *> seen;
    while (sequence && sequence->returnTo) {
        if (sequence->returnTo == sequence || !seen.insert(sequence).second) {
            currentSequence = nullptr;
            return;
        }
        sequence = sequence->returnTo;
        if (sequence->numCommands > 0) {
            currentSequence = sequence;
            return;
        }
    }
    currentSequence = nullptr;
}

// A handler either returns false and leaves the command alone, or uses it up, puts the next
// command or null in its place and returns true. The loop then tests for null again before another
// handler reads it. The result is the first command that is a real task, or null.
std::unique_ptr<Block> Sequencer::StepFlow(std::unique_ptr<Block> command) {
    for (int steps = 0; command; steps++) {
        if (steps >= FLOW_STEP_LIMIT) {
            iface->DebugPrint(SCRIPT_LOG_ERROR, "Runaway loop detected!\n");
            QueueCommand(std::move(command), PUSH_BACK);   // it stays next; nothing is lost
            return nullptr;
        }
        // A block end means different things in different bodies: the flags of the current
        // sequence pick the handler, and this order settles it if a sequence carries several of
        // them.
        if (FlowAffect(command) || FlowFlush(command) || FlowLoop(command) || FlowRun(command) || FlowIf(command) ||
            FlowDo(command))
            continue;
        return command;
    }
    return nullptr;
}

bool Sequencer::FlowAffect(std::unique_ptr<Block> &command) {
    if (command->id == SB_AFFECT) {
        Sequencer *target = iface->SequencerByScriptName(command->MemberText(0));
        const int type = Script_Truncate(command->MemberFloat(1));
        const int id = Script_Truncate(command->MemberFloat(2));
        // The block is put away before the target starts, because the target may be this very
        // sequencer and StartAffect then changes currentSequence. NextCommand below reads from
        // whatever sequence is current after that. Without a target the script simply goes on.
        KeepOrFree(std::move(command));
        if (target)
            target->StartAffect(id, type);
        command = NextCommand();
        return true;
    }
    // After a resume the walk leads back to the interrupted sequence. After a replace the affect
    // has no return link, so nothing is current any more.
    if (command->id == SB_BLOCK_END && CurrentHas(SEQF_AFFECT)) {
        KeepOrFree(std::move(command));
        WalkBack();
        command = NextCommand();
        return true;
    }
    return false;
}

bool Sequencer::FlowFlush(std::unique_ptr<Block> &command) {
    if (command->id != SB_FLUSH)
        return false;
    // Tasks still queued go back into the current sequence here, at the end that is read next, so
    // they run before the commands that follow the flush.
    DropOtherSequences(currentSequence);
    KeepOrFree(std::move(command));
    command = NextCommand();
    return true;
}

bool Sequencer::FlowLoop(std::unique_ptr<Block> &command) {
    if (command->id == SB_LOOP) {
        int count, idMember;
        // A random count takes three members (marker, low, high), which puts the sequence id at
        // member 3; a plain count takes one, which puts it at member 1.
        if (command->MemberKind(0) == SB_RANDOM) {
            count = Script_Truncate(iface->RandomFloat(command->MemberFloat(1), command->MemberFloat(2)));
            idMember = 3;
        } else {
            count = Script_Truncate(command->MemberFloat(0));
            idMember = 1;
        }
        Sequence *loop = SequenceById(Script_Truncate(command->MemberFloat(idMember)));
        if (!loop) {
            iface->DebugPrint(SCRIPT_LOG_ERROR, "Unable to find 'loop' sequence!\n");
            command.reset();
            return true;
        }
        if (!loop->parent) {
            command.reset();
            return true;
        }
        // The count is tested only at the block end, so the body runs before it matters. A count
        // of 3 goes 2, 1, 0 over three passes; 0 and 1 both give one pass; a negative count is not
        // lowered and repeats without end.
        loop->iterations = count;
        KeepOrFree(std::move(command));
        currentSequence = loop;
        command = NextCommand();
        return true;
    }
    if (command->id == SB_BLOCK_END && CurrentHas(SEQF_LOOP)) {
        Sequence *loop = currentSequence;
        if (loop->iterations > 0)
            loop->iterations--;
        if (loop->iterations != 0) {
            // Pushed whatever the keep flag says: without its block end the next pass would have
            // nothing to count it down.
            QueueCommand(std::move(command), PUSH_FRONT);   // the body runs again
            command = NextCommand();
            return true;
        }
        if (!loop->returnTo) {
            command.reset();
            return true;
        }
        KeepOrFreeBy(loop->parent, std::move(command));
        WalkBack();
        command = NextCommand();
        return true;
    }
    return false;
}

bool Sequencer::FlowRun(std::unique_ptr<Block> &command) {
    if (command->id == SB_RUN) {
        iface->DebugPrint(SCRIPT_LOG_DEBUG, "%4d run( \"%s\" ); [%d]", entity, command->MemberText(0), iface->LevelTime());
        const int id = Script_Truncate(command->MemberFloat(1));
        // Must come before currentSequence changes, or a kept run command would land in the
        // sequence it starts. It also leaves command null, so the early return below ends the flow
        // step.
        KeepOrFree(std::move(command));
        currentSequence = SequenceById(id);
        if (!currentSequence) {
            iface->DebugPrint(SCRIPT_LOG_ERROR, "Unable to find 'run' sequence!\n");
            return true;
        }
        command = NextCommand();
        return true;
    }
    if (command->id == SB_BLOCK_END && CurrentHas(SEQF_RUN)) {
        KeepOrFree(std::move(command));
        WalkBack();
        command = NextCommand();
        return true;
    }
    return false;
}

bool Sequencer::FlowIf(std::unique_ptr<Block> &command) {
    if (command->id == SB_IF) {
        const bool hasElse = (command->flags & SCRIPT_BLOCK_HAS_ELSE) != 0;
        // The sequence ids are read from the end because the operands vary in length. With six
        // members and an else, success is member 4 and failure member 5; without an else the last
        // member is success and failureId is not used.
        const int last = command->MemberCount() - 1;
        const int successId = Script_Truncate(command->MemberFloat(hasElse ? last - 1 : last));
        const int failureId = Script_Truncate(command->MemberFloat(last));
        Sequence *next = nullptr;
        if (TestCondition(*command)) {
            next = SequenceById(successId);
            if (!next) {
                iface->DebugPrint(SCRIPT_LOG_ERROR, "Unable to find conditional success sequence!\n");
                command.reset();
                return true;
            }
        } else if (hasElse) {
            next = SequenceById(failureId);
            if (!next) {
                iface->DebugPrint(SCRIPT_LOG_ERROR, "Unable to find conditional failure sequence!\n");
                command.reset();
                return true;
            }
        }
        KeepOrFree(std::move(command));
        // A false condition without an else leaves next null, and the current sequence carries on
        // with its following command.
        if (next)
            currentSequence = next;
        command = NextCommand();
        return true;
    }
    if (command->id == SB_BLOCK_END && CurrentHas(SEQF_IF)) {
        Sequence *body = currentSequence;
        if (!body->returnTo) {
            command.reset();
            return true;
        }
        KeepOrFreeBy(body->parent, std::move(command));
        WalkBack();
        command = NextCommand();
        return true;
    }
    return false;
}

bool Sequencer::FlowDo(std::unique_ptr<Block> &command) {
    if (command->id == SB_DO) {
        TaskGroup *group = taskManager->GetTaskGroup(command->MemberText(0));
        if (!group) {
            iface->DebugPrint(SCRIPT_LOG_ERROR, "VESPIR Unable to find task group \"%s\"!\n", command->MemberText(0));
            command.reset();
            return true;
        }
        Sequence *body = SequenceForTaskGroup(group);
        if (!body) {
            iface->DebugPrint(SCRIPT_LOG_ERROR, "VESPIR Unable to find task 'group' sequence!\n");
            command.reset();
            return true;
        }
        KeepOrFree(std::move(command));
        // The return link is set at run time, since the same group body can be started from
        // different sequences. It has to be read from currentSequence before that is replaced.
        body->SetReturn(currentSequence);
        currentSequence = body;
        currentTaskGroup = group;
        // From here on PushTask enters new tasks in this group, which is what a later wait on its
        // name counts.
        taskManager->MarkTaskGroup(group->id, TASK_GROUP_START);
        command = NextCommand();
        return true;
    }
    if (command->id == SB_BLOCK_END && CurrentHas(SEQF_TASKGROUP)) {
        Sequence *body = currentSequence;
        KeepOrFree(std::move(command));
        if (currentTaskGroup) {
            taskManager->MarkTaskGroup(currentTaskGroup->id, TASK_GROUP_END);
            // The parent was set by MarkTaskGroup when the group was opened, so nested groups
            // close back to the one around them.
            currentTaskGroup = currentTaskGroup->parent;
        }
        WalkBack();
        // Cleared only after WalkBack, which still needs the link; body remembers the sequence
        // because WalkBack changes currentSequence.
        body->SetReturn(nullptr);
        command = NextCommand();
        return true;
    }
    return false;
}

// The new task goes to the back, the end TaskManager::Go takes from, so it runs ahead of tasks
// already queued. CommandDone pushes to the front instead, behind them.
int Sequencer::StartCommand(TaskManager *tm, std::unique_ptr<Block> block) {
    std::unique_ptr<Block> command = StepFlow(std::move(block));
    if (command)
        tm->PushTask(std::move(command), PUSH_BACK);
    return 0;
}

// Called by the task manager when a task has been carried out: puts the finished block away, then
// fetches the next real command as a new task. With no current sequence the block is freed and
// nothing follows.
int Sequencer::CommandDone(TaskManager *tm, std::unique_ptr<Block> block, int status) {
    if (status != 0) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "command could not be called back\n");
        return 1;
    }
    if (!currentSequence)
        return 0;
    KeepOrFree(std::move(block));
    // Tested after KeepOrFree, since a kept block counts as a command again. An emptied sequence
    // hands over to the one it returns to, one link up.
    if (currentSequence->numCommands <= 0) {
        currentSequence = currentSequence->returnTo;
        if (!currentSequence)
            return 0;
    }
    std::unique_ptr<Block> command = StepFlow(NextCommand());
    if (command)
        tm->PushTask(std::move(command), PUSH_FRONT);
    return 0;
}

// Returns 1 when the sequence is unknown or the chain is too deep, and changes nothing then.
// Running tasks are taken back before currentSequence changes, so that they return to the sequence
// they interrupt.
int Sequencer::StartAffect(int sequenceId, int affectType) {
    Sequence *affect = SequenceById(sequenceId);
    if (!affect)
        return 1;
    if (affectDepth >= AFFECT_DEPTH_LIMIT) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "%4d affects start each other too deep; the chain is cut\n", entity);
        return 1;
    }
    if (affectType == SB_AFFECT_RESUME) {
        ReclaimTasks();
        affect->SetReturn(currentSequence);
    } else if (affectType == SB_AFFECT_REPLACE) {
        ReclaimTasks();
        // The old current sequence may be deleted by this call; currentSequence is set to the
        // affect before anything reads it again.
        DropOtherSequences(affect);
    } else {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "unknown affect type found");
        return 0;
    }
    affect->RemoveFlag(SEQF_DORMANT, true);
    currentSequence = affect;
    // StartCommand can reach another affect command and so come back into StartAffect, here or on
    // another sequencer. With a limit of 32, the call that finds the depth at 32 is refused.
    affectDepth++;
    StartCommand(taskManager, NextCommand());
    affectDepth--;
    return 0;
}

// Only the block survives; the task's id and start time are lost. A wait that was half over
// therefore starts its full time again when it is next made a task.
void Sequencer::ReclaimTasks() {
    while (taskManager && taskManager->HasTasks()) {
        std::unique_ptr<Task> task = taskManager->PopTask(POP_BACK);
        QueueCommand(std::move(task->block), PUSH_BACK);   // with no current sequence the block goes
    }
}

// Unlinks the children so that none points at a sequence about to go; it deletes nothing itself. A
// list and a set of visited sequences replace recursion, so a cycle of children ends too.
void Sequencer::RemoveSequence(Sequence *sequence, bool unregister, bool recursive) {
    std::set<Sequence *> seen;
    std::vector<Sequence *> todo{sequence};
    while (!todo.empty()) {
        Sequence *s = todo.back();
        todo.pop_back();
        if (!seen.insert(s).second)
            continue;
        if (unregister) {
            sequencesById.erase(s->id);
            sequences.erase(std::remove(sequences.begin(), sequences.end(), s), sequences.end());
        }
        for (int i = 0; i < s->numChildren; i++) {
            Sequence *child = s->GetChildByIndex(i);
            if (!child) {
                iface->DebugPrint(SCRIPT_LOG_WARNING, "Unable to find child sequence on RemoveSequence call!\n");
                continue;
            }
            child->parent = nullptr;
            child->returnTo = nullptr;
            if (recursive)
                todo.push_back(child);
        }
        if (!recursive)
            break;
    }
}

// Keeps the given sequence with all its descendants and deletes the rest, apart from those the
// flag test spares. A null argument does nothing.
void Sequencer::DropOtherSequences(Sequence *kept) {
    if (!kept)
        return;
    ReclaimTasks();
    std::set<const Sequence *> keep{kept};
    std::vector<const Sequence *> todo{kept};
    while (!todo.empty()) {
        const Sequence *s = todo.back();
        todo.pop_back();
        for (const Sequence *child : s->children)
            if (keep.insert(child).second)
                todo.push_back(child);
    }
    std::vector<Sequence *> doomed;
    for (Sequence *s : sequences) {
        if (keep.count(s) || s->HasFlag(SEQF_DORMANT | SEQF_TASKGROUP))
            continue;
        sequencesById.erase(s->id);
        // Unregistering is off because erasing from sequences would break the loop running over
        // it. Deletion waits until after the loop, as a doomed sequence may be the child of one
        // handled later, which still writes to it.
        RemoveSequence(s, false, false);
        doomed.push_back(s);
    }
    instance->DeleteSequences(doomed);
    // Both links may point at sequences just deleted.
    kept->parent = nullptr;
    kept->returnTo = nullptr;
}

// Turns one operand into text and a type, and moves index past its members: one for a text or
// number, four for a vector with its marker, three for get, random and tag. The text may point
// into number or into the block, so it lasts only as long as they do.
bool Sequencer::ReadOperand(const Block &block, int &index, char (&number)[128], const char *&text, int &type) {
    const int kind = block.MemberKind(index);
    text = number;
    number[0] = 0;
    switch (kind) {
    case SB_TEXT:
    case SB_STRING:
    case SB_NAME:
        text = block.MemberText(index);
        type = kind;
        index += 1;
        return true;
    case SB_FLOAT:
        // Three decimals are all the comparison gets to see: 0.1234 and 0.1229 both become 0.123.
        Com_sprintf(number, sizeof number, "%.3f", block.MemberFloat(index));
        type = SB_FLOAT;
        index += 1;
        return true;
    case SB_VECTOR:
        Com_sprintf(number, sizeof number, "%.3f %.3f %.3f", block.MemberFloat(index + 1), block.MemberFloat(index + 2),
                    block.MemberFloat(index + 3));
        type = SB_VECTOR;
        index += 4;
        return true;
    case SB_GET: {
        type = Script_Truncate(block.MemberFloat(index + 1));
        const char *name = block.MemberText(index + 2);
        index += 3;
        float f = 0;
        vec3_t v = {0, 0, 0};
        switch (type) {
        case SB_STRING: {
            const char *value = nullptr;
            if (!iface->GetString(entity, SB_STRING, name, &value))
                return false;
            text = value ? value : "";
            return true;
        }
        case SB_INT:
            if (!iface->GetFloat(entity, SB_INT, name, &f))
                return false;
            Com_sprintf(number, sizeof number, "%d", Script_Truncate(f));
            return true;
        case SB_FLOAT:
            if (!iface->GetFloat(entity, SB_FLOAT, name, &f))
                return false;
            Com_sprintf(number, sizeof number, "%.3f", f);
            return true;
        case SB_VECTOR:
            if (!iface->GetVector(entity, SB_VECTOR, name, v))
                return false;
            Com_sprintf(number, sizeof number, "%.3f %.3f %.3f", v[0], v[1], v[2]);
            return true;
        default:
            // A get() of a type no comparison knows gives no text: the condition is false.
            iface->DebugPrint(SCRIPT_LOG_ERROR, "Invalid parameter type on conditional");
            return false;
        }
    }
    case SB_RANDOM:
        Com_sprintf(number, sizeof number, "%.3f", iface->RandomFloat(block.MemberFloat(index + 1), block.MemberFloat(index + 2)));
        type = SB_FLOAT;
        index += 3;
        return true;
    case SB_TAG: {
        vec3_t v = {0, 0, 0};
        const char *name = block.MemberText(index + 1);
        if (!iface->GetTagValue(entity, name, Script_Truncate(block.MemberFloat(index + 2)), v)) {
            iface->DebugPrint(SCRIPT_LOG_ERROR, "Unable to find tag \"%s\"!\n", name);
            return false;
        }
        Com_sprintf(number, sizeof number, "%.3f %.3f %.3f", v[0], v[1], v[2]);
        type = SB_VECTOR;
        index += 3;
        return true;
    }
    default:
        iface->DebugPrint(SCRIPT_LOG_ERROR, "Invalid parameter type on conditional");
        return false;
    }
}

// The members run operand, operator, operand. For a get() compared with a number, the get takes
// members 0 to 2, the operator is 3 and the number 4. Each operand has its own buffer so the
// second cannot overwrite the first. Anything unreadable makes the condition false, which selects
// the else branch if there is one.
bool Sequencer::TestCondition(const Block &block) {
    char number1[128], number2[128];
    const char *text1, *text2;
    int type1, type2, index = 0;
    if (!ReadOperand(block, index, number1, text1, type1))
        return false;
    const int op = block.MemberKind(index);
    // Relies on the comparison operators having consecutive ids from SB_GREATER to SB_NOT_EQUAL.
    if (op < SB_GREATER || op > SB_NOT_EQUAL) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "Invalid operator type found on conditional!\n");
        return false;
    }
    index++;
    if (!ReadOperand(block, index, number2, text2, type2))
        return false;
    return iface->Evaluate(type1, text1, type2, text2, op) != 0;
}

// Pointers are written as ids, with -1 for none. The order of the chunks is the format: Load reads
// them in the same order, so both must change together.
void Sequencer::Save() const {
    ScriptSave_WriteInt(iface, SaveChunkId("SQRE"), entity);
    ScriptSave_WriteInt(iface, SaveChunkId("SQR#"), int(sequences.size()));
    for (const Sequence *s : sequences)
        ScriptSave_WriteInt(iface, SaveChunkId("SQRI"), s->id);
    taskManager->Save();
    ScriptSave_WriteInt(iface, SaveChunkId("SQT#"), int(taskGroupSequences.size()));
    for (const auto &[group, sequence] : taskGroupSequences) {
        ScriptSave_WriteInt(iface, SaveChunkId("STID"), group->id);
        ScriptSave_WriteInt(iface, SaveChunkId("SSID"), sequence->id);
    }
    ScriptSave_WriteInt(iface, SaveChunkId("SQCT"), currentTaskGroup ? currentTaskGroup->id : -1);
    ScriptSave_WriteInt(iface, SaveChunkId("SQ#C"), numCommands);
    ScriptSave_WriteInt(iface, SaveChunkId("SQCS"), currentSequence ? currentSequence->id : -1);
}

// The instance must already hold its sequences, because only their ids are stored here and an
// unknown one fails the load. On false, whatever was read so far stays in place.
bool Sequencer::Load() {
    if (!ScriptSave_ReadInt(iface, SaveChunkId("SQRE"), &entity))
        return false;
    iface->BindEntityScript(entity, this, taskManager);
    int count;
    if (!ScriptSave_ReadCount(iface, SaveChunkId("SQR#"), &count))
        return false;
    for (int i = 0; i < count; i++) {
        int id;
        if (!ScriptSave_ReadInt(iface, SaveChunkId("SQRI"), &id))
            return false;
        Sequence *sequence = instance->FindSequence(id);
        if (!sequence)
            return false;
        if (std::find(sequences.begin(), sequences.end(), sequence) == sequences.end())
            sequences.push_back(sequence);
        sequencesById[id] = sequence;
    }
    // Init comes after the entity has been read, since it copies it, and before the task manager's
    // Load, which reaches the interface through its sequencer.
    taskManager->Init(this);
    if (!taskManager->Load())
        return false;
    if (!ScriptSave_ReadCount(iface, SaveChunkId("SQT#"), &count))
        return false;
    for (int i = 0; i < count; i++) {
        int groupId, sequenceId;
        if (!ScriptSave_ReadInt(iface, SaveChunkId("STID"), &groupId) || !ScriptSave_ReadInt(iface, SaveChunkId("SSID"), &sequenceId))
            return false;
        TaskGroup *group = taskManager->GetTaskGroup(groupId);
        Sequence *sequence = instance->FindSequence(sequenceId);
        // Groups can be looked up only now that the task manager has loaded them. A pair with an
        // unknown half is skipped and does not fail the load.
        if (group && sequence)
            taskGroupSequences[group] = sequence;
    }
    int groupId, sequenceId;
    if (!ScriptSave_ReadInt(iface, SaveChunkId("SQCT"), &groupId) || !ScriptSave_ReadInt(iface, SaveChunkId("SQ#C"), &numCommands) ||
        !ScriptSave_ReadInt(iface, SaveChunkId("SQCS"), &sequenceId))
        return false;
    currentTaskGroup = groupId == -1 ? nullptr : taskManager->GetTaskGroup(groupId);
    currentSequence = sequenceId == -1 ? nullptr : SequenceById(sequenceId);
    return true;
}
