// The memory-type choice, on made-up devices: no GPU needed.
#include "renderer/vk/vk_backend.h"

#include <gtest/gtest.h>

namespace {

constexpr VkMemoryPropertyFlags LOCAL = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
constexpr VkMemoryPropertyFlags VISIBLE = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
constexpr VkMemoryPropertyFlags COHERENT = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkMemoryPropertyFlags CACHED = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
constexpr uint32_t NONE = VK_MEMORY_TYPE_NONE;

VkPhysicalDeviceMemoryProperties Layout(std::initializer_list<VkMemoryPropertyFlags> types) {
    VkPhysicalDeviceMemoryProperties memory{};
    for (VkMemoryPropertyFlags flags : types)
        memory.memoryTypes[memory.memoryTypeCount++].propertyFlags = flags;
    memory.memoryHeapCount = 1;
    return memory;
}

TEST(VkMemoryType, FirstAllowedTypeHoldingEveryAskedFlag) {
    // A discrete-GPU-like layout: local, visible+coherent, visible+coherent+cached, local+visible+coherent.
    const VkPhysicalDeviceMemoryProperties memory =
        Layout({ LOCAL, VISIBLE | COHERENT, VISIBLE | COHERENT | CACHED, LOCAL | VISIBLE | COHERENT });

    struct Case { uint32_t typeBits; VkMemoryPropertyFlags props; uint32_t index; const char *why; } cases[] = {
        { 0xF, LOCAL, 0, "the first match wins" },
        { 0xE, LOCAL, 3, "types outside typeBits are passed over" },
        { 0xF, VISIBLE | COHERENT, 1, "a type may hold more flags than asked" },
        { 0xF, VISIBLE | CACHED, 2, "every asked flag must be there" },
        { 0x3, VISIBLE | CACHED, NONE, "no allowed type has them all" },
        { 0x30, 0, NONE, "type bits past the device's types name nothing" },
        { 0x0, 0, NONE, "no type allowed at all" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(vk_match_memory_type(memory, c.typeBits, c.props), c.index) << c.why;
}

TEST(VkMemoryType, RelaxesTheAskedPropertiesInOrder) {
    struct Case {
        VkPhysicalDeviceMemoryProperties memory;
        uint32_t typeBits;
        VkMemoryPropertyFlags props;
        uint32_t index;
        VkMemoryPropertyFlags used;
        const char *why;
    } cases[] = {
        { Layout({ LOCAL, VISIBLE | COHERENT }), 0x3, VISIBLE | COHERENT, 1, VISIBLE | COHERENT,
          "an exact match is not relaxed" },
        { Layout({ LOCAL, VISIBLE }), 0x3, VISIBLE | COHERENT, 1, VISIBLE,
          "the only host-visible type is not coherent: 0x6 -> 0x2" },
        { Layout({ LOCAL, VISIBLE | COHERENT }), 0x3, VISIBLE | COHERENT | CACHED, 1, VISIBLE,
          "coherent and cached go together before device-local alone: 0xE -> 0x2" },
        { Layout({ VISIBLE, LOCAL }), 0x3, LOCAL | VISIBLE | COHERENT, 1, LOCAL,
          "then only the device-local bit is kept: 0x7 -> 0x1" },
        { Layout({ VISIBLE | COHERENT, LOCAL }), 0x1, LOCAL, 0, 0,
          "no allowed device-local type: any allowed type, 0x1 -> 0x0" },
        { Layout({ LOCAL, VISIBLE }), 0x4, LOCAL, NONE, 0, "type bits that name no type of the device" },
        { Layout({ LOCAL, VISIBLE }), 0x0, 0, NONE, 0, "no type bits at all" },
    };
    for (const Case &c : cases) {
        VkMemoryPropertyFlags used = 0xFF;
        EXPECT_EQ(vk_relaxed_memory_type(c.memory, c.typeBits, c.props, &used), c.index) << c.why;
        EXPECT_EQ(used, c.used) << c.why;
    }
}

}   // namespace
