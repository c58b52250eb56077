// Named per-entity timers: every entity slot keeps its own dictionary from a timer name to the
// level time the timer ends, kept in name order and saved with the level in that order.
#include "npc/npc_local.h"
#include "shared/save_layout.h"

#include <map>
#include <string>

namespace {

constexpr unsigned ID_TIME = SaveChunkId("TIME");
constexpr unsigned ID_TSLN = SaveChunkId("TSLN");
constexpr unsigned ID_TSNM = SaveChunkId("TSNM");
constexpr unsigned ID_TDTA = SaveChunkId("TDTA");

enum { MAX_TIMER_NAME = 1023 };

// std::string orders by bytes, a shorter name before a longer one it begins.
std::map<std::string, int> timerSlots[MAX_GENTITIES];

std::map<std::string, int> *SlotOf(const gentity *ent) {
    if (!ent || !gameEntities)
        return nullptr;
    const ptrdiff_t n = ent - gameEntities;
    return n >= 0 && n < MAX_GENTITIES ? &timerSlots[n] : nullptr;
}

int ReadInt(unsigned id, int fallback, bool *found) {
    int value = fallback;
    *found = gameImports.ReadSaveChunk(id, &value, sizeof value, nullptr) == int(sizeof value);
    return *found ? value : fallback;
}

} // namespace

void Timer_Set(gentity *ent, const char *name, int ms) {
    if (auto *slot = SlotOf(ent); slot && name)
        (*slot)[name] = level.time + ms;
}

bool Timer_Done(gentity *ent, const char *name) {
    const int end = Timer_Get(ent, name);
    return end == -1 || end < level.time;
}

int Timer_Get(gentity *ent, const char *name) {
    auto *slot = SlotOf(ent);
    if (!slot || !name)
        return -1;
    const auto found = slot->find(name);
    return found == slot->end() ? -1 : found->second;
}

void Timer_ClearAll() {
    for (auto &slot : timerSlots)
        slot.clear();
}

void Timer_WriteAll() {
    for (const auto &slot : timerSlots) {
        const int count = int(slot.size());
        gameImports.WriteSaveChunk(ID_TIME, &count, sizeof count);
        for (const auto &[name, end] : slot) {
            const int length = int(name.size());
            gameImports.WriteSaveChunk(ID_TSLN, &length, sizeof length);
            gameImports.WriteSaveChunk(ID_TSNM, name.data(), length);
            gameImports.WriteSaveChunk(ID_TDTA, &end, sizeof end);
        }
    }
}

void Timer_ReadAll() {
    for (auto &slot : timerSlots) {
        bool found = false;
        const int count = ReadInt(ID_TIME, 0, &found);
        for (int t = 0; found && t < count; t++) {
            const int length = ReadInt(ID_TSLN, -1, &found);
            if (!found)
                break;   // the slot's entries end where the stream does
            if (length < 0 || length > MAX_TIMER_NAME) {
                // No writer makes such a name: its name and time are consumed, the entry dropped,
                // so the slots after it still line up.
                G_PrintToConsole("Timer_ReadAll: a timer name of %d bytes was skipped\n", length);
                gameImports.ReadSaveChunk(ID_TSNM, nullptr, 0, nullptr);
                ReadInt(ID_TDTA, 0, &found);
                continue;
            }
            char name[MAX_TIMER_NAME + 1] = {};
            // An empty name takes no buffer: a reader told length 0 may hand over the whole chunk.
            const int got = gameImports.ReadSaveChunk(ID_TSNM, length ? name : nullptr, length, nullptr);
            const int end = ReadInt(ID_TDTA, 0, &found);
            if (got != length)
                continue;
            slot[std::string(name, size_t(length))] = end;
        }
    }
}
