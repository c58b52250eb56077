// The presenting thread: a present handed over runs there while the caller goes on, one at a
// time, and its result is given once to the caller that collects it.
#include "renderer/vk/vk_present.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

TEST(VkPresenter, APresentRunsAsideWhileTheCallerGoesOnAndItsResultIsCollectedOnce) {
    vkPresenter_t presenter;
    VkResult result = VK_NOT_READY;
    EXPECT_FALSE(presenter.Collect(&result)) << "nothing was handed over";
    EXPECT_EQ(result, VK_NOT_READY);

    // The present waits for the caller to let it go, which the caller can do only after Hand
    // returned: a present run by Hand itself would wait out the minute and say so.
    std::binary_semaphore release{ 0 };
    bool released = false;
    std::thread::id ranOn;
    presenter.Hand([&] {
        released = release.try_acquire_for(std::chrono::minutes(1));
        ranOn = std::this_thread::get_id();
        return VK_ERROR_OUT_OF_DATE_KHR;
    });
    release.release();
    ASSERT_TRUE(presenter.Collect(&result));
    EXPECT_TRUE(released) << "Hand returned before the present was done";
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(result, VK_ERROR_OUT_OF_DATE_KHR);
    EXPECT_FALSE(presenter.Collect(&result)) << "a result is given once";
}

TEST(VkPresenter, PresentsRunOneAtATimeInTheOrderHandedAndTheLastIsDoneAtTheEnd) {
    std::vector<int> order;
    int running = 0, mostAtOnce = 0;
    {
        vkPresenter_t presenter;
        for (int i = 0; i < 3; i++)
            presenter.Hand([&, i] {
                mostAtOnce = std::max(mostAtOnce, ++running);
                std::this_thread::yield();
                order.push_back(i);
                running--;
                return VK_SUCCESS;
            });
    }   // the last one handed over, never collected, is run before the presenter ends
    EXPECT_EQ(order, (std::vector<int>{ 0, 1, 2 }));
    EXPECT_EQ(mostAtOnce, 1);
}

}   // namespace
