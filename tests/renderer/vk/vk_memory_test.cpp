// The memory-type choice, on made-up devices: no GPU needed.
#include "renderer/vk/vk_backend.h"

#include <gtest/gtest.h>

namespace {

constexpr VkMemoryPropertyFlags LOCAL = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
constexpr VkMemoryPropertyFlags VISIBLE = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
constexpr VkMemoryPropertyFlags COHERENT = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkMemoryPropertyFlags CACHED = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;

TEST(VkMemoryType, FirstAllowedTypeHoldingEveryAskedFlag) {
    // A discrete-GPU-like layout: local, visible+coherent, visible+coherent+cached, local+visible+coherent.
    VkPhysicalDeviceMemoryProperties memory{};
    const VkMemoryPropertyFlags types[] = { LOCAL, VISIBLE | COHERENT, VISIBLE | COHERENT | CACHED,
                                            LOCAL | VISIBLE | COHERENT };
    memory.memoryTypeCount = 4;
    for (uint32_t i = 0; i < 4; i++)
        memory.memoryTypes[i].propertyFlags = types[i];

    struct Case { uint32_t typeBits; VkMemoryPropertyFlags props; bool found; uint32_t index; const char *why; } cases[] = {
        { 0xF, LOCAL, true, 0, "the first match wins" },
        { 0xE, LOCAL, true, 3, "types outside typeBits are passed over" },
        { 0xF, VISIBLE | COHERENT, true, 1, "a type may hold more flags than asked" },
        { 0xF, VISIBLE | CACHED, true, 2, "every asked flag must be there" },
        { 0x3, VISIBLE | CACHED, false, 0, "no allowed type has them all" },
        { 0x30, 0, false, 0, "type bits past the device's types name nothing" },
        { 0x0, 0, false, 0, "no type allowed at all" },
    };
    for (const Case &c : cases) {
        uint32_t index = 99;
        EXPECT_EQ(vk_find_memory_type(memory, c.typeBits, c.props, &index), c.found) << c.why;
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.why;
        }
    }
}

}   // namespace
