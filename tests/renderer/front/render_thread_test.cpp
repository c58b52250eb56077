// The render thread (r_smp) on the real back end: the platform's hand-off rebuilt on std::thread
// behind import slots 58 to 62, recording which lists cross it, and the Vulkan present and
// submit calls recording the thread each frame reaches the screen on. Without an X display
// every case here skips.
#include "front_fixture.h"

#include "renderer/tr_local.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>

namespace front {
namespace {

// The hand-off the way the platform layer keeps it: the spawn returns once the thread waits for
// work, a submit or a wait returns only when no list is in flight, the stop lets the list in
// execution finish.
struct handoff_t {
    // Both condition variables wait on this mutex, because each wait tests pending and the
    // thread's own wait also tests shutdown.
    std::mutex lock;
    std::condition_variable work, idle;
    // Non-null from the hand-over until the thread comes back to FakeWait, so a list that waits
    // and a list that runs look the same; null means the thread is idle.
    void *pending = nullptr;
    bool shutdown = false;
    std::thread thread;
    void (*body)() = nullptr;
    bool refuseSpawn = false;
    // The main thread loses the processor right after a hand-over and gets it back only once
    // the thread has run the list: what a busy machine does now and then.
    bool mainStallsAfterSubmit = false;
    int spawns = 0, stops = 0;
    std::vector<void *> submitted, executed;   // in the order they crossed
    // Stays set after the thread is joined, so presents can still be counted against it until the
    // next spawn or SetUp.
    std::thread::id renderId;
};

handoff_t &Handoff() {
    static handoff_t h;
    return h;
}

// A marker that is not a list: FakeSpawn puts it in pending and the thread's first FakeWait clears
// it, so it reaches neither submitted nor executed.
void *const firstIdle = reinterpret_cast<void *>(uintptr_t(1));

qboolean FakeSpawn(void (*body)()) {
    handoff_t &h = Handoff();
    // Counted before the refusal, so a spawn that fails shows up too.
    h.spawns++;
    if (h.refuseSpawn)
        return qfalse;
    h.shutdown = false;
    // Set before the thread exists. With pending still null, the wait at the end could return
    // before the thread had reached FakeWait.
    h.pending = firstIdle;
    h.body = body;
    // The thread fetches body through Handoff(), so body has to be stored first. The previous
    // thread must have been joined by now, since assigning over a joinable std::thread terminates
    // the program.
    h.thread = std::thread([] { Handoff().body(); });
    h.renderId = h.thread.get_id();
    std::unique_lock<std::mutex> hold(h.lock);
    h.idle.wait(hold, [&] { return !h.pending; });
    return qtrue;
}

// Runs on the render thread. The call itself reports the previous list as finished, and the return
// hands over the next one, or null when the thread is to end.
void *FakeWait() {
    handoff_t &h = Handoff();
    std::unique_lock<std::mutex> hold(h.lock);
    h.pending = nullptr;
    h.idle.notify_all();
    h.work.wait(hold, [&] { return h.pending || h.shutdown; });
    // FakeStop raises shutdown only while pending is null, so leaving at this point loses no list.
    if (h.shutdown)
        return nullptr;
    h.executed.push_back(h.pending);
    return h.pending;
}

// Returns at once when no thread was spawned, as pending is then null.
void FakeWaitIdle() {
    handoff_t &h = Handoff();
    std::unique_lock<std::mutex> hold(h.lock);
    h.idle.wait(hold, [&] { return !h.pending; });
}

// The first wait keeps at most one list in flight: a second hand-over blocks until the thread has
// finished the first and called FakeWait again.
void FakeSubmit(void *list) {
    handoff_t &h = Handoff();
    std::unique_lock<std::mutex> hold(h.lock);
    h.idle.wait(hold, [&] { return !h.pending; });
    h.pending = list;
    h.submitted.push_back(list);
    h.work.notify_one();
    // Waiting releases the mutex, so the thread can take the list, run it and clear pending while
    // the main thread is held in this call.
    if (h.mainStallsAfterSubmit)
        h.idle.wait(hold, [&] { return !h.pending; });
}

// A stop with no thread to end is still counted in stops, but does nothing more.
void FakeStop() {
    handoff_t &h = Handoff();
    h.stops++;
    if (!h.thread.joinable())
        return;
    {
        std::unique_lock<std::mutex> hold(h.lock);
        h.idle.wait(hold, [&] { return !h.pending; });
        h.shutdown = true;
        h.work.notify_one();
    }
    // Joined only after the block above has released the mutex. The thread needs it to wake from
    // its wait, so a join under the lock would hang.
    h.thread.join();
}

// What the back end asks of the queue, and on which thread.
struct queueProbe_t {
    // Guards presents, which grows on whichever thread presents while PresentsOn counts it from
    // the main thread.
    std::mutex lock;
    std::vector<std::thread::id> presents;
    std::atomic<bool> slowNext{ false };     // the next present takes a while
    std::atomic<bool> slowStarted{ false }, slowDone{ false };
    std::atomic<bool> failSubmit{ false };   // submissions on the render thread fail
    std::atomic<bool> minimized{ false };
    // Where the two wrappers forward to; ProbeProcAddr fills these in when the back end looks the
    // names up.
    PFN_vkQueuePresentKHR realPresent = nullptr;
    PFN_vkQueueSubmit nextSubmit = nullptr;
};

queueProbe_t &Probe() {
    static queueProbe_t p;
    return p;
}

// Notes the thread before forwarding the present. The lock covers only that note, so a slow
// present does not hold up PresentsOn.
VKAPI_ATTR VkResult VKAPI_CALL ProbePresent(VkQueue queue, const VkPresentInfoKHR *info) {
    queueProbe_t &p = Probe();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.presents.push_back(std::this_thread::get_id());
    }
    // The exchange reads and clears the request in one step, so a single present is slowed and the
    // ones after it run at normal speed.
    const bool slow = p.slowNext.exchange(false);
    if (slow) {
        p.slowStarted = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const VkResult result = p.realPresent(queue, info);
    // Set after the real call has returned, so a test that finds it true knows the slow present is
    // over.
    if (slow)
        p.slowDone = true;
    return result;
}

// An injected failure returns before the real queue gets the work. Submissions from the main
// thread go through even with failSubmit set.
VKAPI_ATTR VkResult VKAPI_CALL ProbeSubmit(VkQueue queue, uint32_t count, const VkSubmitInfo *submits, VkFence fence) {
    if (Probe().failSubmit && std::this_thread::get_id() == Handoff().renderId)
        return VK_ERROR_OUT_OF_HOST_MEMORY;
    return Probe().nextSubmit(queue, count, submits, fence);
}

// Looks every name up as usual and swaps the result for two of them, keeping the real address for
// the wrapper to call. A name that is not found stays null.
void (*ProbeProcAddr(VkInstance_T *instance, const char *name))() {
    void (*f)() = ImportProcAddr(instance, name);
    if (f && strcmp(name, "vkQueuePresentKHR") == 0) {
        Probe().realPresent = reinterpret_cast<PFN_vkQueuePresentKHR>(f);
        return reinterpret_cast<void (*)()>(ProbePresent);
    }
    if (f && strcmp(name, "vkQueueSubmit") == 0) {
        Probe().nextSubmit = reinterpret_cast<PFN_vkQueueSubmit>(f);
        return reinterpret_cast<void (*)()>(ProbeSubmit);
    }
    return f;
}

class RenderThread : public FrontWindowTest {
protected:
    void SetUp() override {
        FrontWindowTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so it has to be checked before
        // going on.
        if (IsSkipped())
            return;
        // The hand-off and the probe are statics that outlive a case, so counts and switches of
        // the previous one are cleared. pending and shutdown are left alone because FakeSpawn sets
        // both.
        handoff_t &h = Handoff();
        h.refuseSpawn = false;
        h.mainStallsAfterSubmit = false;
        h.spawns = h.stops = 0;
        h.submitted.clear();
        h.executed.clear();
        h.renderId = std::thread::id();
        queueProbe_t &p = Probe();
        p.presents.clear();
        p.slowNext = p.slowStarted = p.slowDone = p.failSubmit = p.minimized = false;
        HomeFile("gfx/red.tga", SolidTga(4, 4, 255, 0, 0));
        HomeFile("gfx/blue.tga", SolidTga(4, 4, 0, 0, 255));
    }

    void TearDown() override {
        // Cleared before the base teardown, so that work still submitted on the thread during it
        // does not fail on purpose.
        Probe().failSubmit = false;
        FrontWindowTest::TearDown();
        // A case that broke off can leave the thread running, and a joinable std::thread that is
        // destroyed or assigned over terminates the program.
        if (Handoff().thread.joinable())
            FakeStop();
    }

    // Starts the renderer with the probes in place. With threadSlots false the five thread slots
    // stay as Imports() delivers them. The ASSERT leaves only this function, not the calling test.
    void StartWith(const char *smp, bool threadSlots = true) {
        Cvar_Assign("r_smp", smp);
        render_import_t imports = Imports();
        imports.InstanceProcAddr = ProbeProcAddr;
        // A lambda without captures converts to the plain function pointer the slot takes, which
        // is why the switch lives in the static probe.
        imports.IsMinimized = []() -> qboolean { return Probe().minimized ? qtrue : qfalse; };
        if (threadSlots) {
            imports.SpawnRenderThread = FakeSpawn;
            imports.RenderThreadWait = FakeWait;
            imports.WaitRenderIdle = FakeWaitIdle;
            imports.SubmitToRenderThread = FakeSubmit;
            imports.StopRenderThread = FakeStop;
        }
        re = R_GetRenderInterface(REF_API_VERSION, &imports);
        ASSERT_NE(re, nullptr);
        // Emptied first, so the smpActive a test reads comes from this registration and not from
        // an earlier one.
        config_ = glConfig{};
        re->RE_StartRegistration(&config_);
        started_ = true;
        red_ = re->RE_RegisterShaderUnmipped("gfx/red");
    }

    // One frame with a red 50 by 50 square in the top left corner, which is why the pixel checks
    // look for red at 10, 10.
    void Frame() {
        re->RE_BeginFrame(0);
        re->RE_QueueStretchPic(0, 0, 50, 50, 0, 0, 1, 1, red_);
        re->RE_FinishFrame(nullptr, nullptr);
    }

    size_t PresentsOn(std::thread::id thread) {
        std::lock_guard<std::mutex> hold(Probe().lock);
        return size_t(std::count(Probe().presents.begin(), Probe().presents.end(), thread));
    }

    // Counts exact matches of both level and whole text, so the same message at another level does
    // not count.
    int PrintedAt(int level, const char *text) {
        int n = 0;
        for (const printed_t &p : Host().printed)
            n += p.level == level && p.text == text;
        return n;
    }

    glConfig config_{};
    int red_ = 0;
    const std::thread::id main_ = std::this_thread::get_id();
};

TEST_F(RenderThread, WithoutSmpOneListAndEveryFrameOnTheMainThread) {
    StartWith("0");
    EXPECT_EQ(config_.smpActive, 0);
    EXPECT_EQ(Handoff().spawns, 0);
    EXPECT_NE(tr.frameData[0], nullptr);
    EXPECT_EQ(tr.frameData[1], nullptr) << "one list without r_smp";
    for (int i = 0; i < 3; i++)
        Frame();
    EXPECT_EQ(PresentsOn(main_), 3u);
    EXPECT_TRUE(Handoff().submitted.empty());
    EXPECT_EQ(PrintedWith("Render thread enabled"), 0);
    EXPECT_EQ(PrintedWith("r_smp:"), 0);
}

TEST_F(RenderThread, AnyNonzeroSmpRunsEachListOnceOnTheThreadInOrder) {
    // The second value shows that the flag is tested for being nonzero, not for being positive.
    for (const char *smp : { "1", "-1" }) {
        SCOPED_TRACE(smp);
        Host().printed.clear();
        Handoff().submitted.clear();
        Handoff().executed.clear();
        Probe().presents.clear();
        StartWith(smp);
        EXPECT_EQ(config_.smpActive, 1) << "begin registration hands the flag over";
        EXPECT_EQ(PrintedAt(PRINT_ALL, "Render thread enabled (r_smp)\n"), 1) << AllPrinted();
        ASSERT_NE(tr.frameData[1], nullptr);

        for (int i = 0; i < 5; i++)
            Frame();
        // The thread appends to executed and to the presents, so it must be idle before either is
        // compared.
        FakeWaitIdle();
        // A reference, not a copy: the size checks further down see the lists handed over later.
        const std::vector<void *> &s = Handoff().submitted;
        ASSERT_EQ(s.size(), 5u);
        EXPECT_EQ(Handoff().executed, s) << "every list handed over is run once, in order";
        // Frames 0, 2 and 4 use list 0, frames 1 and 3 use list 1, so the next frame is built in
        // list 1.
        for (size_t i = 0; i < s.size(); i++)
            EXPECT_EQ(s[i], tr.frameData[i % 2].get()) << "the lists take turns, frame " << i;
        EXPECT_EQ(PresentsOn(Handoff().renderId), 5u);
        EXPECT_EQ(PresentsOn(main_), 0u);

        // A capture: that frame runs here once the thread is idle, in the list it was built in.
        re->RE_BeginFrame(0);
        re->RE_QueueStretchPic(0, 0, 50, 50, 0, 0, 1, 1, red_);
        const probe_t probes[] = { { 10, 10, 255, 0, 0, "the picture of the captured frame" },
                                   { 100, 100, 0, 0, 0, "nothing else drawn" } };
        ExpectPixels(Screenshot(smp[0] == '-' ? "smp_minus" : "smp_one"), probes, std::size(probes));
        EXPECT_EQ(PresentsOn(main_), 1u);
        EXPECT_EQ(s.size(), 5u);
        Frame();
        FakeWaitIdle();
        ASSERT_EQ(s.size(), 6u);
        // The sixth hand-over has index 5. It uses list 1, the one the captured frame was built
        // in, because that frame ran without a hand-over.
        EXPECT_EQ(s[5], tr.frameData[1].get()) << "the captured frame did not switch the lists";
        EXPECT_EQ(PresentsOn(Handoff().renderId), 6u);

        re->RE_Shutdown(1);
        started_ = false;
        EXPECT_FALSE(Handoff().thread.joinable()) << "shutdown ends the thread";
    }
    // One spawn for each of the two values.
    EXPECT_EQ(Handoff().spawns, 2);
}

TEST_F(RenderThread, WithoutAThreadTheFramesStayOnTheMainThread) {
    struct Case {
        bool refuse, slots;
        const char *why;
    } cases[] = {
        { true, true, "the spawn fails" },
        { false, false, "the platform offers no thread" },
    };
    // Both cases must end in the same warning and the same single-threaded drawing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Host().printed.clear();
        Probe().presents.clear();
        Handoff().refuseSpawn = c.refuse;
        StartWith("1", c.slots);
        EXPECT_EQ(config_.smpActive, 0);
        EXPECT_EQ(PrintedAt(PRINT_WARNING, "r_smp: failed to spawn render thread; running single-threaded\n"), 1)
            << AllPrinted();
        EXPECT_EQ(PrintedWith("Render thread enabled"), 0);
        Frame();
        Frame();
        EXPECT_EQ(PresentsOn(main_), 2u);
        EXPECT_TRUE(Handoff().submitted.empty());
        re->RE_BeginFrame(0);
        re->RE_QueueStretchPic(0, 0, 50, 50, 0, 0, 1, 1, red_);
        const probe_t probes[] = { { 10, 10, 255, 0, 0, "drawn single-threaded" } };
        ExpectPixels(Screenshot("smp_nothread"), probes, std::size(probes));
        re->RE_Shutdown(1);
        started_ = false;
    }
}

TEST_F(RenderThread, ASmpChangeWaitsForTheRestart) {
    StartWith("0");
    Cvar_SetChecked("r_smp", "1", qfalse);   // latched: the running renderer keeps its one list
    Frame();
    EXPECT_EQ(PresentsOn(main_), 1u);
    EXPECT_EQ(Handoff().spawns, 0);

    // Asked for while the second list is missing, the thread is refused.
    Cvar_Assign("r_smp", "1");
    Host().printed.clear();
    // Called directly: the cvar now reads 1, but the renderer was started with 0 and has only
    // tr.frameData[0].
    R_StartRenderThread();
    EXPECT_EQ(PrintedAt(PRINT_WARNING, "r_smp: second command buffer not allocated; run vid_restart\n"), 1)
        << AllPrinted();
    EXPECT_EQ(tr.config.smpActive, 0);
    EXPECT_EQ(Handoff().spawns, 0);

    re->RE_Shutdown(1);
    config_ = glConfig{};
    // The restart reads the new value, allocates both lists and can therefore start the thread.
    re->RE_StartRegistration(&config_);
    EXPECT_EQ(config_.smpActive, 1);
    EXPECT_EQ(PrintedWith("Render thread enabled (r_smp)\n"), 1);
    Frame();
    FakeWaitIdle();
    EXPECT_EQ(PresentsOn(Handoff().renderId), 1u);
}

TEST_F(RenderThread, MinimisedFramesAreDroppedAndTheListsKeepTheirRoles) {
    StartWith("1");
    Frame();
    Frame();
    FakeWaitIdle();
    // The list the next frame will be built in. Dropped frames must leave it current and empty.
    const commandList_t *current = tr.cmds;
    const size_t presents = PresentsOn(Handoff().renderId);

    Probe().minimized = true;
    re->RE_RequestSaveThumbnail();
    for (int i = 0; i < 3; i++)
        Frame();
    EXPECT_EQ(Handoff().submitted.size(), 2u) << "nothing is handed over";
    EXPECT_EQ(tr.cmds, current);
    EXPECT_TRUE(tr.cmds->commands.empty());
    EXPECT_EQ(tr.captureMask, 0) << "the capture asked for is dropped";

    Probe().minimized = false;
    Frame();
    FakeWaitIdle();
    EXPECT_EQ(Handoff().submitted.size(), 3u);
    // The first visible frame goes out in the list that was current before minimising, so the
    // three dropped frames caused no switch.
    EXPECT_EQ(Handoff().submitted.back(), current);
    EXPECT_EQ(PresentsOn(Handoff().renderId), presents + 1);
    EXPECT_EQ(PresentsOn(main_), 0u);
}

TEST_F(RenderThread, ShutdownWaitsForTheListInFlightAndKeepsTheBackEndForCodeZero) {
    StartWith("1");
    Frame();
    // The first list must be finished before slowNext is set, or its present could take the delay
    // meant for the second.
    FakeWaitIdle();
    Probe().slowNext = true;
    Frame();
    // Spins until the thread is inside the slow present, so the shutdown is certain to meet a list
    // in execution.
    while (!Probe().slowStarted)
        std::this_thread::yield();
    re->RE_Shutdown(0);
    EXPECT_TRUE(Probe().slowDone) << "the list in execution finished before shutdown went on";
    EXPECT_EQ(Handoff().stops, 1);
    EXPECT_FALSE(Handoff().thread.joinable());
    EXPECT_EQ(tr.config.smpActive, 0);
    EXPECT_EQ(Host().keptHookCalls, 1);
    ASSERT_NE(tr.backend, nullptr);
    EXPECT_TRUE(tr.backend->Running()) << "code 0 keeps the back end";

    config_ = glConfig{};
    re->RE_StartRegistration(&config_);
    EXPECT_EQ(config_.smpActive, 1) << "a restart starts a new thread";
    EXPECT_EQ(Handoff().spawns, 2);
    Frame();
    FakeWaitIdle();
    // Two lists before the shutdown and one after the restart; executed is not cleared in between.
    EXPECT_EQ(Handoff().executed.size(), 3u);
}

TEST_F(RenderThread, SyncPointsWaitForTheListInExecution) {
    StartWith("1");
    byte thumb[256 * 256 * 4];
    const byte movie[4 * 4 * 4] = {};
    // Each step has to wait for the thread before it returns, even where the step itself fails, as
    // with the missing world.
    struct Case {
        const char *what;
        std::function<void()> step;
    } cases[] = {
        { "loading a world", [&] { EXPECT_THROW(re->RE_LoadWorldMap("maps/none.bsp"), std::runtime_error); } },
        { "a new shader and its image", [&] { EXPECT_NE(re->RE_RegisterShaderMipped("gfx/blue"), 0); } },
        { "a movie frame", [&] { re->RE_StretchRaw(0, 0, 64, 64, 4, 4, movie, 0, qtrue); } },
        { "a font", [&] { re->RE_RegisterFont("fonts/none", 12, nullptr); } },
        { "the end of registration", [&] { re->RE_FinishRegistration(); } },
        { "a thumbnail frame", [&] {
             re->RE_RequestSaveThumbnail();
             Frame();
             EXPECT_EQ(re->RE_FetchSaveThumbnail(thumb), 1);
         } },
        { "the GPU report", [&] {
             char report[4096];
             EXPECT_GT(vk_format_gpu_report(report, sizeof(report)), 0);
         } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeWaitIdle();   // so the slow present is the next list's
        Probe().slowStarted = Probe().slowDone = false;
        Probe().slowNext = true;
        Frame();
        while (!Probe().slowStarted)
            std::this_thread::yield();
        c.step();
        // The present sleeps for 300 ms before it sets slowDone, so a step that returned without
        // waiting would find it still false.
        EXPECT_TRUE(Probe().slowDone) << "returned while the thread still executed its list";
        re->RE_FinishFrame(nullptr, nullptr);   // whatever the step queued
    }
    EXPECT_EQ(PresentsOn(main_), 1u) << "only the thumbnail frame ran here";
}

// However the two threads are scheduled, the failure of a list comes up at the hand-over after
// it, never at its own: the frame that handed it cannot know yet whether it failed.
TEST_F(RenderThread, ABackEndFailureOnTheThreadIsRaisedOnTheMainThread) {
    for (bool mainStalls : { false, true }) {
        SCOPED_TRACE(mainStalls ? "the list ran before its hand-over returned" : "the list still runs");
        StartWith("1");
        // With the stall, FakeSubmit returns after the list has already failed, and that same
        // Frame must still not throw.
        Handoff().mainStallsAfterSubmit = mainStalls;
        Frame();
        FakeWaitIdle();
        Probe().failSubmit = true;
        EXPECT_NO_THROW(Frame()) << "handed over; its submission fails on the thread";
        try {
            Frame();
            ADD_FAILURE() << "the next hand-over raises the failure";
        } catch (const std::runtime_error &e) {
            const std::string what = e.what();
            // rfind with position 0 matches only at the start, so this checks that the message
            // begins with the error level and a colon.
            EXPECT_EQ(what.rfind(std::to_string(ERR_FATAL) + ":", 0), 0u) << what;
            EXPECT_NE(what.find("vkQueueSubmit"), std::string::npos) << what;
        }
        const size_t drawn = PresentsOn(Handoff().renderId);
        // Submissions work again from this point, so the unchanged present count below is the
        // renderer's doing and not the probe's.
        Probe().failSubmit = false;
        Frame();   // the engine ends the program now; until then the thread draws nothing more
        FakeWaitIdle();
        EXPECT_EQ(PresentsOn(Handoff().renderId), drawn);
        re->RE_Shutdown(1);
        started_ = false;
        EXPECT_FALSE(Handoff().thread.joinable());
    }
}

}   // namespace
}   // namespace front
