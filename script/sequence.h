// script/sequence.h — one body of a script: the commands of a top level, loop, if, else, task
// group, affect or run, linked to its parent and children and to the sequence that goes on when
// it runs out. Every sequence belongs to the interpreter instance.
#pragma once
#include "script/block_stream.h"

#include <deque>
#include <map>
#include <unordered_set>
#include <memory>
#include <vector>

class VESPIR_Instance;

enum sequenceFlag_t {
    SEQF_LOOP = 1,        // body of a loop: its end block counts down the iterations
    SEQF_KEEP = 2,        // used commands go back to the front so the body can run again
    SEQF_AFFECT = 4,
    SEQF_RUN = 8,
    SEQF_DORMANT = 16,    // parsed but not started; survives a flush of its sequencer
    SEQF_IF = 32,
    SEQF_TASKGROUP = 64,
};

enum commandPosition_t {
    POP_FRONT = 0,
    POP_BACK = 1,
    PUSH_FRONT = 2,
    PUSH_BACK = 3,
};

class Sequence {
public:
    explicit Sequence(VESPIR_Instance *owner) : owner(owner) {}

    VESPIR_Instance *owner;
    std::vector<Sequence *> children;
    std::map<int, Sequence *> childIndex;
    int numChildren = 0;
    Sequence *parent = nullptr;
    Sequence *returnTo = nullptr;
    std::deque<std::unique_ptr<Block>> commands;   // front: queued last; back: next to run
    int flags = 0;
    int iterations = 1;
    int id = 0;
    int numCommands = 0;

    void SetParent(Sequence *newParent);
    void AddChild(Sequence *child);
    void RemoveChild(Sequence *child);
    bool HasChild(const Sequence *sequence) const;   // any depth
    Sequence *GetChildByIndex(int index) const;
    bool PushCommand(std::unique_ptr<Block> block, int position);
    std::unique_ptr<Block> PopCommand(int position);
    void SetFlag(int bits) { flags |= bits; }
    bool HasFlag(int bits) const { return (flags & bits) != 0; }
    void RemoveFlag(int bits, bool recursive);
    void SetReturn(Sequence *sequence) { returnTo = sequence; }
    void Delete();

    void Save() const;
    bool Load();
    // Drops every link to the sequences that are going away.
    void Forget(const std::unordered_set<const Sequence *> &gone);
};
