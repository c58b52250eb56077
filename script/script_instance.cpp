// The interpreter instance: ownership of sequences and sequencers, signals, and the saved state.
#include "script/script_instance.h"
#include "script/script_save.h"
#include "script/sequence.h"
#include "script/sequencer.h"
#include "script/task_manager.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

// Owns a script instance's sequences, sequencers and signals, and writes them to or restores them
// from a save. Sequences sit in an ordered list that defines ownership and save order, with a map
// beside it for lookup by id; both must change together. Each sequencer is created and destroyed
// with its own task manager. Deleting sequences first removes the links to them from sequencers
// and surviving sequences. Loading reads chunks in exactly the order they were written, with
// sequences before sequencers. An instance is ended through Release, which empties it before
// deleting it.
VESPIR_Instance *VESPIR_Instance::Create(const scriptInterface_t *iface) { return new VESPIR_Instance(iface); }

void VESPIR_Instance::Release() {
    Free();
    delete this;
}

// Frees none of the owned objects itself; Release calls Free beforehand.
VESPIR_Instance::~VESPIR_Instance() = default;

// Everything goes at once, so no link needs mending on the way.
void VESPIR_Instance::Free() {
    // The task manager is reached through its sequencer, so it is deleted first. The id counter is
    // not reset here.
    for (Sequencer *sequencer : sequencers) {
        sequencer->GetTaskManager()->Free();
        sequencer->Abandon();
        delete sequencer->GetTaskManager();
        delete sequencer;
    }
    sequencers.clear();
    signals.clear();
    for (Sequence *sequence : sequences)
        delete sequence;
    sequences.clear();
    sequencesById.clear();
}

Sequence *VESPIR_Instance::CreateSequence() {
    Sequence *sequence = new Sequence(this);
    sequence->id = nextSequenceId;
    // The counter stops at INT_MAX, since incrementing further would overflow a signed int.
    if (nextSequenceId < INT_MAX)
        nextSequenceId++;
    sequences.push_back(sequence);
    sequencesById.emplace(sequence->id, sequence);
    return sequence;
}

Sequence *VESPIR_Instance::FindSequence(int id) const {
    auto it = sequencesById.find(id);
    return it == sequencesById.end() ? nullptr : it->second;
}

void VESPIR_Instance::SetSequenceId(Sequence *sequence, int id) {
    auto it = sequencesById.find(sequence->id);
    // Ids can be shared, so the entry may belong to another sequence with the same id; it is
    // erased only if it points to this one.
    if (it != sequencesById.end() && it->second == sequence)
        sequencesById.erase(it);
    sequence->id = id;
    sequencesById.emplace(id, sequence);   // the first sequence of an id is the one found
}

void VESPIR_Instance::DeleteSequence(Sequence *sequence) { DeleteSequences({sequence}); }

// Every link to the sequences goes with them, in every sequence and every sequencer, so nothing
// is left pointing at freed memory (a flush, or links read from a save, would otherwise leave some).
void VESPIR_Instance::DeleteSequences(const std::vector<Sequence *> &doomed) {
    // Only sequences this instance owns are deleted, each once.
    const std::unordered_set<const Sequence *> owned(sequences.begin(), sequences.end());
    std::unordered_set<const Sequence *> gone;
    std::vector<Sequence *> victims;
    for (Sequence *s : doomed)
        if (owned.count(s) && gone.insert(s).second)
            victims.push_back(s);
    if (victims.empty())
        return;
    for (Sequencer *s : sequencers)
        s->Forget(gone);   // before Delete empties them: the sequencer counts their commands out
    for (Sequence *s : victims)
        s->Delete();
    sequences.erase(std::remove_if(sequences.begin(), sequences.end(), [&](const Sequence *s) { return gone.count(s) != 0; }),
                    sequences.end());
    // Say A and B both have id 7 and the map holds A. Deleting A erases the entry, and the pass
    // below enters B under 7. Entries still present are not replaced by emplace.
    bool lostId = false;
    for (auto it = sequencesById.begin(); it != sequencesById.end();) {
        if (gone.count(it->second)) {
            it = sequencesById.erase(it);
            lostId = true;
        } else {
            ++it;
        }
    }
    if (lostId)
        for (Sequence *s : sequences)
            sequencesById.emplace(s->id, s);   // another sequence of a lost id is found again
    for (Sequence *s : sequences)
        s->Forget(gone);
    // Memory is freed last, after the list, the map and the surviving sequences have dropped their
    // pointers.
    for (Sequence *s : victims)
        delete s;
}

void VESPIR_Instance::AllocateSequences(int count, const int *ids) {
    for (int i = 0; i < count; i++) {
        // Raising the counter first keeps later ids clear of the loaded ones. With the counter at
        // 1 and ids 5 and 3, the first sequence leaves it at 6; the second is created as 6,
        // renumbered to 3, and leaves it at 7.
        if (ids[i] > nextSequenceId)
            nextSequenceId = ids[i];
        SetSequenceId(CreateSequence(), ids[i]);
    }
}

Sequencer *VESPIR_Instance::CreateSequencer(int entity) {
    Sequencer *sequencer = new Sequencer;
    TaskManager *taskManager = new TaskManager;
    // The sequencer and its task manager refer to each other, so both objects must exist before
    // either is initialized.
    sequencer->Init(entity, iface, taskManager, this);
    taskManager->Init(sequencer);
    sequencers.push_back(sequencer);
    return sequencer;
}

void VESPIR_Instance::DeleteSequencer(Sequencer *sequencer) {
    auto it = std::find(sequencers.begin(), sequencers.end(), sequencer);
    if (it == sequencers.end())
        return;
    TaskManager *taskManager = sequencer->GetTaskManager();
    taskManager->Free();
    sequencer->Free();
    // The position is searched for again, because the earlier iterator would be invalid if freeing
    // the sequencer had changed the list.
    sequencers.erase(std::find(sequencers.begin(), sequencers.end(), sequencer));
    delete taskManager;
    delete sequencer;
}

// A signal is set simply by being in the map; the stored 1 is not examined.
void VESPIR_Instance::Signal(const char *name) { signals[name] = 1; }
bool VESPIR_Instance::IsSignalled(const char *name) const { return signals.count(name) != 0; }
void VESPIR_Instance::ClearSignal(const char *name) { signals.erase(name); }

// ---------------------------------------------------------------------------------------------
// Saved state.

int VESPIR_Instance::WriteState() {
    ScriptSave_WriteDouble(iface, SaveChunkId("VESP"), SCRIPT_STATE_VERSION);
    WriteSignals();
    WriteSequences();
    WriteSequencers();
    ScriptSave_WriteDouble(iface, SaveChunkId("IEND"), SCRIPT_STATE_VERSION);
    return 1;
}

int VESPIR_Instance::WriteSignals() {
    ScriptSave_WriteInt(iface, SaveChunkId("ISIG"), int(signals.size()));
    for (const auto &[name, value] : signals) {
        // The length counts the closing NUL, so "abc" is written as 4 bytes.
        ScriptSave_WriteInt(iface, SaveChunkId("SIG#"), int(name.size()) + 1);
        ScriptSave_WriteBytes(iface, SaveChunkId("SIGN"), name.c_str(), int(name.size()) + 1);
    }
    return 1;
}

int VESPIR_Instance::WriteSequences() {
    // The ids go ahead of the sequence bodies, which lets loading create every sequence before it
    // fills the first one.
    WriteSequenceIds();
    for (const Sequence *s : sequences)
        s->Save();
    return 1;
}

int VESPIR_Instance::WriteSequenceIds() {
    ScriptSave_WriteInt(iface, SaveChunkId("#SEQ"), int(sequences.size()));
    std::vector<unsigned char> table(sequences.size() * 4);
    for (size_t i = 0; i < sequences.size(); i++) {
        const uint32_t id = uint32_t(sequences[i]->id);
        // Bytes are laid out lowest first whatever the machine's byte order: id 258 becomes 2, 1,
        // 0, 0.
        for (int b = 0; b < 4; b++)
            table[i * 4 + size_t(b)] = byte(id >> (8 * b));
    }
    ScriptSave_WriteBytes(iface, SaveChunkId("SQTB"), table.data(), int(table.size()));
    return 1;
}

int VESPIR_Instance::WriteSequencers() {
    ScriptSave_WriteInt(iface, SaveChunkId("#SQR"), int(sequencers.size()));
    for (const Sequencer *s : sequencers)
        s->Save();
    return 1;
}

// The current contents are dropped before the version is checked, so even a refused save leaves
// the former state gone. A failure further on returns 0 and keeps what was read up to then.
int VESPIR_Instance::ReadState() {
    Free();
    double version = 0;
    if (!ScriptSave_ReadDouble(iface, SaveChunkId("VESP"), &version) || version != SCRIPT_STATE_VERSION) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "save game data contains outdated VESPIR version information!\n");
        return 0;
    }
    if (!ReadSignals()) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "failed to load signals from save game!\n");
        return 0;
    }
    if (!ReadSequences()) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "failed to load sequences from save game!\n");
        return 0;
    }
    if (!ReadSequencers()) {
        iface->DebugPrint(SCRIPT_LOG_ERROR, "failed to load sequencers from save game!\n");
        return 0;
    }
    double end;
    ScriptSave_ReadDouble(iface, SaveChunkId("IEND"), &end);   // its value is not compared
    return 1;
}

int VESPIR_Instance::ReadSignals() {
    int count;
    if (!ScriptSave_ReadCount(iface, SaveChunkId("ISIG"), &count))
        return 0;
    for (int i = 0; i < count; i++) {
        int length;
        char name[SCRIPT_SAVE_NAME_CHARS];
        if (!ScriptSave_ReadInt(iface, SaveChunkId("SIG#"), &length) ||
            !ScriptSave_ReadText(iface, SaveChunkId("SIGN"), length, name, sizeof name))
            return 0;
        Signal(name);
    }
    return 1;
}

int VESPIR_Instance::ReadSequences() {
    int count;
    if (!ScriptSave_ReadCount(iface, SaveChunkId("#SEQ"), &count))
        return 0;
    std::vector<unsigned char> table;
    if (!ScriptSave_ReadBytes(iface, SaveChunkId("SQTB"), count * 4, &table))
        return 0;
    std::vector<int> ids(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
        ids[size_t(i)] = int(uint32_t(table[size_t(i) * 4]) | uint32_t(table[size_t(i) * 4 + 1]) << 8 |
                             uint32_t(table[size_t(i) * 4 + 2]) << 16 | uint32_t(table[size_t(i) * 4 + 3]) << 24);
    // With all sequences created up front, FindSequence already knows every id of the table while
    // the bodies load. They are loaded in table order, the order in which WriteSequences saved
    // them.
    AllocateSequences(count, ids.data());
    for (int id : ids) {
        Sequence *sequence = FindSequence(id);
        if (!sequence || !sequence->Load())
            return 0;
    }
    return 1;
}

int VESPIR_Instance::ReadSequencers() {
    int count;
    if (!ScriptSave_ReadCount(iface, SaveChunkId("#SQR"), &count))
        return 0;
    for (int i = 0; i < count; i++) {
        // No entity is known yet, so -1 is passed. The sequencer is in the list before it loads,
        // so Free will find it even if loading fails.
        Sequencer *sequencer = CreateSequencer(-1);
        if (!sequencer->Load())
            return 0;
    }
    return 1;
}
