/*
 * Passes one job at a time to a lazily started worker and brings its result back. Hand stores the
 * job and wakes Run through the semaphore. Run calls it unlocked, then clears running, which
 * releases a wait in Hand, Collect or the destructor.
 */
#include "renderer/vk/vk_present.h"

#include <utility>

vkPresenter_t::~vkPresenter_t() {
    if (!thread.joinable())
        return;
    {
        std::unique_lock<std::mutex> hold(lock);
        finished.wait(hold, [&] { return !running; });
        stop = true;
    }
    // With no job running, this wake can only make Run see stop and return.
    wake.release();
    thread.join();
}

void vkPresenter_t::Hand(std::function<VkResult()> present) {
    std::unique_lock<std::mutex> hold(lock);
    finished.wait(hold, [&] { return !running; });
    job = std::move(present);
    handed = true;
    // Set here, not in Run, so a Collect straight after Hand waits even before the thread wakes.
    running = true;
    if (!thread.joinable())
        thread = std::thread(&vkPresenter_t::Run, this);
    hold.unlock();
    wake.release();
}

bool vkPresenter_t::Collect(VkResult *out) {
    std::unique_lock<std::mutex> hold(lock);
    finished.wait(hold, [&] { return !running; });
    if (!handed)
        return false;
    handed = false;
    *out = result;
    return true;
}

void vkPresenter_t::Run() {
    for (;;) {
        wake.acquire();
        std::function<VkResult()> present;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (stop)
                return;
            present = std::move(job);
        }
        const VkResult presented = present();
        {
            std::lock_guard<std::mutex> hold(lock);
            result = presented;
            running = false;
        }
        finished.notify_all();
    }
}
