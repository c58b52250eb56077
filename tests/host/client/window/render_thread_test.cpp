// The render thread's hand-off with a real thread: one list in flight at most, a submit that
// waits for the running list, a stop that lets it finish, and calls without a thread.
#include "host/client/sp_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using clock_t_ = std::chrono::steady_clock;

// What the thread body did, and a gate that holds a list in execution until opened.
std::mutex logLock;
std::vector<intptr_t> executed;
std::atomic<int> running, mostAtOnce, gateOpen, bodyEnded;

void RenderBody() {
    for (void *list = VKimp_RenderThreadWait(); list; list = VKimp_RenderThreadWait()) {
        const int now = ++running;
        if (now > mostAtOnce)
            mostAtOnce = now;
        while (!gateOpen)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
            std::lock_guard<std::mutex> lock(logLock);
            executed.push_back(reinterpret_cast<intptr_t>(list));
        }
        --running;
    }
    bodyEnded = 1;
}

void *List(intptr_t n) { return reinterpret_cast<void *>(n); }

class RenderThread : public ::testing::Test {
protected:
    void SetUp() override {
        executed.clear();
        running = mostAtOnce = bodyEnded = 0;
        gateOpen = 1;
        ASSERT_TRUE(VKimp_SpawnRenderThread(RenderBody));
    }
    void TearDown() override {
        gateOpen = 1;
        VKimp_StopRenderThread();
    }
    static std::vector<intptr_t> Executed() {
        std::lock_guard<std::mutex> lock(logLock);
        return executed;
    }
    // Opens the gate after a while, from another thread.
    static std::thread OpenGateAfter(int msec) {
        return std::thread([msec] {
            std::this_thread::sleep_for(std::chrono::milliseconds(msec));
            gateOpen = 1;
        });
    }
};

TEST_F(RenderThread, ListsRunInOrderOneAtATime) {
    for (intptr_t i = 2; i <= 40; i++)
        VKimp_SubmitToRenderThread(List(i));
    VKimp_WaitRenderIdle();
    std::vector<intptr_t> expected;
    for (intptr_t i = 2; i <= 40; i++)
        expected.push_back(i);
    EXPECT_EQ(Executed(), expected) << "every list, in the order submitted, and all done after the wait";
    EXPECT_EQ(mostAtOnce, 1);
}

TEST_F(RenderThread, ASubmitWaitsUntilTheThreadAsksForMoreWork) {
    gateOpen = 0;
    VKimp_SubmitToRenderThread(List(10));   // returns at once: nothing was in flight
    std::thread opener = OpenGateAfter(150);
    const auto start = clock_t_::now();
    VKimp_SubmitToRenderThread(List(11));
    const auto waited = clock_t_::now() - start;
    opener.join();
    EXPECT_GE(waited, std::chrono::milliseconds(100)) << "the second list waited for the first";
    EXPECT_EQ(Executed().front(), 10);
    VKimp_WaitRenderIdle();
    EXPECT_EQ(Executed(), (std::vector<intptr_t>{ 10, 11 }));
}

TEST_F(RenderThread, StopLetsTheRunningListFinishThenEndsTheThread) {
    gateOpen = 0;
    VKimp_SubmitToRenderThread(List(20));
    std::thread opener = OpenGateAfter(100);
    VKimp_StopRenderThread();
    opener.join();
    EXPECT_EQ(Executed(), (std::vector<intptr_t>{ 20 })) << "the list finished before the stop returned";
    EXPECT_EQ(bodyEnded, 1) << "the body saw the shutdown and returned";
    // Stopped: the front end's calls are harmless now.
    VKimp_WaitRenderIdle();
    VKimp_SubmitToRenderThread(List(21));
    VKimp_StopRenderThread();
    EXPECT_EQ(Executed().size(), 1u);
}

TEST_F(RenderThread, TheThreadCanBeStartedAgainAfterAStop) {
    VKimp_SubmitToRenderThread(List(30));
    VKimp_StopRenderThread();
    ASSERT_TRUE(VKimp_SpawnRenderThread(RenderBody));
    VKimp_SubmitToRenderThread(List(31));
    VKimp_WaitRenderIdle();
    EXPECT_EQ(Executed(), (std::vector<intptr_t>{ 30, 31 }));
}

}  // namespace
