// Stand-in bodies of the interpreter calls the game-side glue makes (q3_interp.h), until the
// interpreter itself joins the library. Each is
// weak and does the least its callers rely on: sequencers are bare handles that run nothing, a
// compiled script is accepted when its header is right, and the block walk reads the file layout
// directly. This one file is what the interpreter's own code replaces.
#include "script/q3_interp.h"
#include "shared/bg_public.h"
#include "shared/q_string.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#define KV_STANDIN __attribute__((weak))

namespace {

// One handle pair per entity slot: nothing to allocate, nothing to lose when a level is started
// again without the last one being shut down.
struct standinSequencer_t {
    int sequencer;
    int taskManager;
};
standinSequencer_t handles[MAX_GENTITIES];

bool instanceActive;

int32_t ReadInt(const unsigned char *p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    int32_t out;
    memcpy(&out, &v, 4);
    return out;
}

} // namespace

KV_STANDIN bool Q3_InterpCreate(const scriptInterface_t *iface) {
    instanceActive = iface != nullptr;
    return instanceActive;
}
KV_STANDIN void Q3_InterpRelease() { instanceActive = false; }
KV_STANDIN bool Q3_InterpActive() { return instanceActive; }

KV_STANDIN bool Q3_InterpCreateSequencer(int entity, Sequencer **sequencer, TaskManager **taskManager) {
    if (!instanceActive || entity < 0 || entity >= MAX_GENTITIES)
        return false;
    *sequencer = reinterpret_cast<Sequencer *>(&handles[entity].sequencer);
    *taskManager = reinterpret_cast<TaskManager *>(&handles[entity].taskManager);
    return true;
}
KV_STANDIN void Q3_InterpDeleteSequencer(Sequencer *sequencer) {}

KV_STANDIN int Q3_InterpRunScript(Sequencer *sequencer, const char *buffer, int length, const char *name) {
    return sequencer && buffer && length >= 8 && memcmp(buffer, "ZQT", 4) == 0 ? 0 : 1;
}
KV_STANDIN void Q3_InterpTaskDone(TaskManager *taskManager, int taskId) {}
KV_STANDIN void Q3_InterpUpdateTasks(TaskManager *taskManager) {}
KV_STANDIN bool Q3_InterpSequencerBusy(const Sequencer *sequencer) { return false; }

KV_STANDIN bool Q3_InterpWalkBlocks(const char *buffer, int length, const char *name,
                                    void (*visit)(const scriptBlockView_t &block, void *context), void *context) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer);
    if (!buffer || length < 8 || memcmp(buffer, "ZQT", 4) != 0)
        return false;
    int at = 8;
    while (length - at >= 9) {
        scriptBlockView_t view{};
        std::string texts[2];
        view.id = ReadInt(bytes + at);
        view.memberCount = ReadInt(bytes + at + 4);
        view.kinds[0] = view.kinds[1] = -1;
        if (view.memberCount < 0)
            return true;
        at += 9;
        for (int m = 0; m < view.memberCount; m++) {
            if (length - at < 8)
                return true;
            const int kind = ReadInt(bytes + at), size = ReadInt(bytes + at + 4);
            at += 8;
            if (size < 0 || size > length - at)
                return true;
            if (m < 2) {
                view.kinds[m] = kind;
                texts[m].assign(buffer + at, size_t(size));
                texts[m] = texts[m].c_str();   // a text ends at its first NUL
                if (size >= 4)
                    memcpy(&view.floats[m], buffer + at, 4);
            }
            at += size;
        }
        view.texts[0] = texts[0].c_str();
        view.texts[1] = texts[1].c_str();
        visit(view, context);
    }
    return true;
}
