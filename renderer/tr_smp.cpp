// The render thread (r_smp): the back end executes a finished frame's command list on a thread
// of its own while the main thread builds the next frame into the other list. The thread and
// its hand-off (one mutex, a work and an idle condition, one list in flight) are the platform
// layer's; the renderer reaches them only through import slots 58 to 62 and holds no lock.
#include "renderer/tr_local.h"

#include <atomic>
#include <exception>
#include <string>

namespace {

thread_local bool onRenderThread;

// A failure the render thread met inside a list. Only the render thread writes the level, text
// and list number, and only while the state is clear; the main thread reads them once it sees
// the state set. Until the thread is started again it runs no further list: the back end
// stopped half way through a frame.
enum { THREAD_HEALTHY, THREAD_FAILED, THREAD_FAILURE_RAISED };
std::atomic<int> threadState{ THREAD_HEALTHY };
int threadErrorLevel = ERR_FATAL;
std::string threadErrorText;
uint64_t threadErrorList = 0;   // which list failed, counted from 1 since the thread started

// Lists counted from 1 since the thread started: handed over by the main thread, taken by the
// render thread. The hand-off passes them one at a time in order, so the two counts name the
// same lists.
uint64_t listsHanded = 0;     // main thread only
uint64_t listsTaken = 0;      // render thread only
uint64_t listsFinished = 0;   // main thread only: lists a wait of the hand-off saw finish

// Thrown by R_Error on the render thread: the engine's error service unwinds the main thread's
// frame, and an exception that left the thread's body would end the program.
struct renderThreadAbort_t {};

void R_KeepThreadError(int level, const char *text) {
    if (threadState.load() != THREAD_HEALTHY)
        return;   // the first failure is the one worth reporting
    threadErrorLevel = level;
    threadErrorText = text;
    threadErrorList = listsTaken;
    threadState.store(THREAD_FAILED);
}

// The main thread's side: the failure not yet raised, if any, of a list known to have finished.
// A list still in flight may fail or not depending on how the threads were scheduled; its
// failure waits for the next wait of the hand-off, so it always comes up at the same point.
bool R_TakeThreadError(int *level, std::string *text) {
    if (threadState.load() != THREAD_FAILED || threadErrorList > listsFinished)
        return false;
    *level = threadErrorLevel;
    *text = threadErrorText;
    threadState.store(THREAD_FAILURE_RAISED);
    return true;
}

}   // namespace

bool R_OnRenderThread() { return onRenderThread; }

void R_InitFrameData(bool twoBuffers) {
    tr.frameData[0].reset();
    tr.frameData[1].reset();
    tr.frameData[0] = std::make_unique<commandList_t>();
    if (twoBuffers)
        tr.frameData[1] = std::make_unique<commandList_t>();
    tr.frameIndex = 0;
    tr.cmds = tr.frameData[0].get();
    tr.cmds->Clear();
}

void RB_RenderThreadLoop() {
    onRenderThread = true;
    for (;;) {
        void *list = ri.RenderThreadWait ? ri.RenderThreadWait() : nullptr;
        if (!list)
            break;
        listsTaken++;
        if (threadState.load() != THREAD_HEALTHY)
            continue;   // handed after a failure: only the main thread's error handling follows
        try {
            RB_RunCommandList(list);
        } catch (const renderThreadAbort_t &) {
            // R_Error kept the message.
        } catch (const std::exception &e) {
            R_KeepThreadError(ERR_FATAL, e.what());
        } catch (...) {
            R_KeepThreadError(ERR_FATAL, "RB_RenderThreadLoop: the back end failed");
        }
    }
    onRenderThread = false;
}

void R_RenderThreadFailed(int level, const char *text) {
    R_KeepThreadError(level, text);
    throw renderThreadAbort_t{};
}

void R_RaiseRenderThreadError() {
    int level = ERR_FATAL;
    std::string text;
    if (!onRenderThread && R_TakeThreadError(&level, &text))
        R_Error(level, "%s", text.c_str());
}

void R_StartRenderThread() {
    tr.config.smpActive = 0;
    threadState.store(THREAD_HEALTHY);
    listsHanded = listsTaken = listsFinished = 0;
    if (R_CvarInt("r_smp") == 0)
        return;
    if (!tr.frameData[1]) {
        R_Printf(PRINT_WARNING, "r_smp: second command buffer not allocated; run vid_restart\n");
        return;
    }
    if (!ri.SpawnRenderThread || !ri.SpawnRenderThread(RB_RenderThreadLoop)) {
        R_Printf(PRINT_WARNING, "r_smp: failed to spawn render thread; running single-threaded\n");
        return;
    }
    tr.config.smpActive = 1;
    R_Printf(PRINT_ALL, "Render thread enabled (r_smp)\n");
}

void R_StopRenderThread() {
    if (!tr.config.smpActive)
        return;
    if (ri.StopRenderThread)
        ri.StopRenderThread();
    tr.config.smpActive = 0;
    listsFinished = listsHanded;
    // Shutdown goes on whatever the thread met; what it met is still worth a line.
    int level = ERR_FATAL;
    std::string text;
    if (R_TakeThreadError(&level, &text))
        R_Printf(PRINT_ERROR, "render thread: %s\n", text.c_str());
    threadState.store(THREAD_HEALTHY);
}

void R_WaitRenderThreadIdle() {
    // The thread never waits for itself: whatever it reaches from inside a list runs at once.
    if (!tr.config.smpActive || !ri.WaitRenderIdle || onRenderThread)
        return;
    ri.WaitRenderIdle();
    listsFinished = listsHanded;
    R_RaiseRenderThreadError();
}

void R_HandToRenderThread(void *list) {
    // The hand-off waits for the list before first, so that one has finished when it returns.
    ri.SubmitToRenderThread(list);
    listsFinished = listsHanded;
    listsHanded++;
}

void R_DrainRenderCommands() {
    if (tr.config.smpActive) {
        // What is queued stays in the current list and runs with the rest of its frame.
        R_WaitRenderThreadIdle();
        return;
    }
    // Each list here is a whole frame with its present; an empty one would only show black.
    if (tr.cmds && !tr.cmds->commands.empty())
        R_SubmitCommandList();
}
