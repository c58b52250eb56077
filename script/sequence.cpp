// Sequences: the command list of one body and its links.
#include "script/sequence.h"
#include "script/script_instance.h"
#include "script/script_save.h"

#include <algorithm>
#include <set>

// Links upward only; AddChild makes the link down, and callers do both. Of the parent's flags only
// keep and dormant pass on, so a loop inside a body that can run again can itself run again. A
// null parent clears the link and leaves the flags alone.
void Sequence::SetParent(Sequence *newParent) {
    parent = newParent;
    if (newParent)
        flags |= newParent->flags & (SEQF_KEEP | SEQF_DORMANT);   // bits are only added
}

void Sequence::AddChild(Sequence *child) {
    if (!child)
        return;
    // The child goes into the ordered list and also under the running number: the first child of a
    // fresh sequence gets index 0, the next 1. GetChildByIndex looks it up by that number.
    children.push_back(child);
    childIndex[numChildren] = child;
    numChildren++;
}

void Sequence::RemoveChild(Sequence *child) {
    if (!child)
        return;
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
    numChildren--;   // the child index keeps its entry
}

namespace {

// Links read from a save can form cycles: each walk visits a sequence once.
bool HasDescendant(const Sequence *from, const Sequence *wanted, std::set<const Sequence *> &seen) {
    for (const Sequence *child : from->children) {
        // Marking before the comparison and the descent is what ends the walk when links run in a
        // circle.
        if (!seen.insert(child).second)
            continue;
        if (child == wanted || HasDescendant(child, wanted, seen))
            return true;
    }
    return false;
}

void ClearFlagBelow(Sequence *from, int bits, std::set<const Sequence *> &seen) {
    for (Sequence *child : from->children) {
        if (!seen.insert(child).second)
            continue;
        child->flags &= ~bits;
        ClearFlagBelow(child, bits, seen);
    }
}

} // namespace

bool Sequence::HasChild(const Sequence *sequence) const {
    // Starting with this sequence marked means it is never reported as its own descendant, even
    // when a cycle leads back to it.
    std::set<const Sequence *> seen{this};
    return HasDescendant(this, sequence, seen);
}

Sequence *Sequence::GetChildByIndex(int index) const {
    if (index < 0)
        return nullptr;
    // find is used because operator[] would add a null entry for an unknown index.
    auto it = childIndex.find(index);
    return it == childIndex.end() ? nullptr : it->second;
}

// Takes ownership in every case: a block refused for its position is destroyed with the parameter.
// Only the two push positions are accepted, and a failed push leaves the count as it was.
bool Sequence::PushCommand(std::unique_ptr<Block> block, int position) {
    if (!block)
        return false;
    if (position == PUSH_FRONT)
        commands.push_front(std::move(block));
    else if (position == PUSH_BACK)
        commands.push_back(std::move(block));
    else
        return false;
    numCommands++;
    return true;
}

// Hands ownership to the caller. An empty list or a push position gives null and changes nothing.
std::unique_ptr<Block> Sequence::PopCommand(int position) {
    if (commands.empty() || (position != POP_FRONT && position != POP_BACK))
        return nullptr;
    std::unique_ptr<Block> block;
    if (position == POP_FRONT) {
        block = std::move(commands.front());
        commands.pop_front();
    } else {
        block = std::move(commands.back());
        commands.pop_back();
    }
    numCommands--;
    return block;
}

void Sequence::RemoveFlag(int bits, bool recursive) {
    flags &= ~bits;
    if (recursive) {
        std::set<const Sequence *> seen{this};
        ClearFlagBelow(this, bits, seen);
    }
}

// Unhooks the sequence and destroys its blocks but does not free the object. Children that have
// since been given another parent keep it. Return links held by other sequences are not touched
// here; Forget drops those.
void Sequence::Delete() {
    if (parent)
        parent->RemoveChild(this);
    parent = nullptr;
    for (Sequence *child : children)
        if (child->parent == this)
            child->parent = nullptr;
    commands.clear();
    numCommands = 0;
    children.clear();
}

// Pointers are only compared with the set, never followed. Remaining children keep their index
// numbers, so the index may have gaps afterwards.
void Sequence::Forget(const std::unordered_set<const Sequence *> &gone) {
    if (gone.count(parent))
        parent = nullptr;
    if (gone.count(returnTo))
        returnTo = nullptr;
    children.erase(std::remove_if(children.begin(), children.end(), [&](const Sequence *c) { return gone.count(c) != 0; }),
                   children.end());
    for (auto it = childIndex.begin(); it != childIndex.end();)
        it = gone.count(it->second) ? childIndex.erase(it) : std::next(it);
}

void Sequence::Save() const {
    const scriptInterface_t *iface = owner->Interface();
    // Links are stored as ids, with -1 for none. Load reads the chunks in this same order, so the
    // two must change together.
    ScriptSave_WriteInt(iface, SaveChunkId("SPID"), parent ? parent->id : -1);
    ScriptSave_WriteInt(iface, SaveChunkId("SRID"), returnTo ? returnTo->id : -1);
    ScriptSave_WriteInt(iface, SaveChunkId("SNCH"), numChildren);
    for (const Sequence *child : children)
        ScriptSave_WriteInt(iface, SaveChunkId("SCHD"), child->id);
    ScriptSave_WriteInt(iface, SaveChunkId("SFLG"), flags);
    ScriptSave_WriteInt(iface, SaveChunkId("SITR"), iterations);
    ScriptSave_WriteInt(iface, SaveChunkId("SNMC"), numCommands);
    for (const auto &block : commands)
        ScriptSave_WriteBlock(iface, *block);
}

bool Sequence::Load() {
    const scriptInterface_t *iface = owner->Interface();
    int parentId, returnId, childCount, commandCount;
    if (!ScriptSave_ReadInt(iface, SaveChunkId("SPID"), &parentId) || !ScriptSave_ReadInt(iface, SaveChunkId("SRID"), &returnId))
        return false;
    // Ids are turned into pointers at once, so the linked sequences must already exist in the
    // owner. An unknown child further down fails the load.
    parent = parentId == -1 ? nullptr : owner->FindSequence(parentId);
    returnTo = returnId == -1 ? nullptr : owner->FindSequence(returnId);
    if (!ScriptSave_ReadCount(iface, SaveChunkId("SNCH"), &childCount))
        return false;
    numChildren = childCount;
    for (int i = 0; i < childCount; i++) {
        int childId;
        if (!ScriptSave_ReadInt(iface, SaveChunkId("SCHD"), &childId))
            return false;
        Sequence *child = owner->FindSequence(childId);
        if (!child)
            return false;
        children.push_back(child);
        childIndex[i] = child;
    }
    if (!ScriptSave_ReadInt(iface, SaveChunkId("SFLG"), &flags) || !ScriptSave_ReadInt(iface, SaveChunkId("SITR"), &iterations) ||
        !ScriptSave_ReadCount(iface, SaveChunkId("SNMC"), &commandCount))
        return false;
    for (int i = 0; i < commandCount; i++) {
        std::unique_ptr<Block> block = ScriptSave_ReadBlock(iface, savedMemberRule_t::SEQUENCE);
        if (!block)
            return false;
        // Save walks the commands front to back, so pushing at the back restores their order.
        // PushCommand does the counting; the stored count only bounds the loop.
        PushCommand(std::move(block), PUSH_BACK);
    }
    return true;
}
