// renderer/vk/vk_present.h — presenting a frame on a thread of its own. A software device
// rasterises the frame only once it is submitted and then hands it to the window system by
// copies; the thread that ended the frame goes on meanwhile, and learns how the present went
// when it next collects it.
#pragma once

#include <vulkan/vulkan.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <semaphore>
#include <thread>

class vkPresenter_t {
public:
    vkPresenter_t() = default;
    vkPresenter_t(const vkPresenter_t &) = delete;
    vkPresenter_t &operator=(const vkPresenter_t &) = delete;
    ~vkPresenter_t();   // waits for the present handed over, then ends the thread

    // Runs present on the presenting thread (started at the first call). One present at a time:
    // one still running is waited for first; the caller collects it before, or its result is lost.
    void Hand(std::function<VkResult()> present);
    // Waits for the present handed over and gives its result; false (result untouched) when
    // none was handed over since the last collect.
    bool Collect(VkResult *result);

private:
    void Run();

    std::thread thread;
    // A wake by a semaphore never waits for the woken thread to run, as a condition variable's
    // signal may on a busy machine.
    std::binary_semaphore wake{ 0 };
    std::mutex lock;   // guards everything below
    std::condition_variable finished;
    std::function<VkResult()> job;
    bool handed = false;    // a present was handed over and is not collected
    bool running = false;   // the thread has a job or is about to take it
    bool stop = false;
    VkResult result = VK_SUCCESS;
};
