// script/script_instance.h — the interpreter: one instance per level owns every sequence and every
// sequencer (each with its task manager), hands out sequence ids, keeps the named signals, and
// writes and reads the whole interpreter state as one run of save chunks.
#pragma once
#include "script/script_interface.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Sequence;

constexpr double SCRIPT_STATE_VERSION = 1.33;

class VESPIR_Instance {
public:
    static VESPIR_Instance *Create(const scriptInterface_t *iface);
    void Release();   // Free, then destroys the instance
    void Free();

    const scriptInterface_t *Interface() const { return iface; }

    Sequence *CreateSequence();
    Sequence *FindSequence(int id) const;
    void DeleteSequence(Sequence *sequence);
    void DeleteSequences(const std::vector<Sequence *> &doomed);   // at once: one pass mends the links
    void AllocateSequences(int count, const int *ids);
    int NextSequenceId() const { return nextSequenceId; }
    int SequenceCount() const { return int(sequences.size()); }

    Sequencer *CreateSequencer(int entity);
    void DeleteSequencer(Sequencer *sequencer);
    const std::vector<Sequencer *> &Sequencers() const { return sequencers; }

    void Signal(const char *name);
    bool IsSignalled(const char *name) const;
    void ClearSignal(const char *name);
    const std::map<std::string, int> &Signals() const { return signals; }

    int WriteState();   // 1
    int ReadState();    // 1 success, 0 failure (with a level-1 message)

private:
    explicit VESPIR_Instance(const scriptInterface_t *iface) : iface(iface) {}
    ~VESPIR_Instance();

    int WriteSignals();
    int WriteSequences();
    int WriteSequenceIds();
    int WriteSequencers();
    int ReadSignals();
    int ReadSequencers();
    int ReadSequences();
    void SetSequenceId(Sequence *sequence, int id);

    const scriptInterface_t *iface;
    int nextSequenceId = 0;
    std::vector<Sequence *> sequences;    // owned, creation order
    std::map<int, Sequence *> sequencesById;
    std::vector<Sequencer *> sequencers;  // owned, creation order
    std::map<std::string, int> signals;
};
