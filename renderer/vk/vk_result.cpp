// Result checks: a lost device is recorded and survived, every other failure becomes a message.
#include "renderer/vk/vk_state.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Searches the table in order; a code not listed comes back as its number, so -1000011001 gives
// "code -1000011001".
std::string vk_result_name(VkResult result) {
    static const struct { VkResult result; const char *name; } names[] = {
        { VK_SUCCESS, "VK_SUCCESS" },
        { VK_NOT_READY, "VK_NOT_READY" },
        { VK_TIMEOUT, "VK_TIMEOUT" },
        { VK_EVENT_SET, "VK_EVENT_SET" },
        { VK_EVENT_RESET, "VK_EVENT_RESET" },
        { VK_INCOMPLETE, "VK_INCOMPLETE" },
        { VK_SUBOPTIMAL_KHR, "VK_SUBOPTIMAL_KHR" },
        { VK_ERROR_OUT_OF_HOST_MEMORY, "VK_ERROR_OUT_OF_HOST_MEMORY" },
        { VK_ERROR_OUT_OF_DEVICE_MEMORY, "VK_ERROR_OUT_OF_DEVICE_MEMORY" },
        { VK_ERROR_INITIALIZATION_FAILED, "VK_ERROR_INITIALIZATION_FAILED" },
        { VK_ERROR_DEVICE_LOST, "VK_ERROR_DEVICE_LOST" },
        { VK_ERROR_MEMORY_MAP_FAILED, "VK_ERROR_MEMORY_MAP_FAILED" },
        { VK_ERROR_LAYER_NOT_PRESENT, "VK_ERROR_LAYER_NOT_PRESENT" },
        { VK_ERROR_EXTENSION_NOT_PRESENT, "VK_ERROR_EXTENSION_NOT_PRESENT" },
        { VK_ERROR_FEATURE_NOT_PRESENT, "VK_ERROR_FEATURE_NOT_PRESENT" },
        { VK_ERROR_INCOMPATIBLE_DRIVER, "VK_ERROR_INCOMPATIBLE_DRIVER" },
        { VK_ERROR_TOO_MANY_OBJECTS, "VK_ERROR_TOO_MANY_OBJECTS" },
        { VK_ERROR_FORMAT_NOT_SUPPORTED, "VK_ERROR_FORMAT_NOT_SUPPORTED" },
        { VK_ERROR_FRAGMENTED_POOL, "VK_ERROR_FRAGMENTED_POOL" },
        { VK_ERROR_UNKNOWN, "VK_ERROR_UNKNOWN" },
        { VK_ERROR_OUT_OF_POOL_MEMORY, "VK_ERROR_OUT_OF_POOL_MEMORY" },
        { VK_ERROR_SURFACE_LOST_KHR, "VK_ERROR_SURFACE_LOST_KHR" },
        { VK_ERROR_NATIVE_WINDOW_IN_USE_KHR, "VK_ERROR_NATIVE_WINDOW_IN_USE_KHR" },
        { VK_ERROR_OUT_OF_DATE_KHR, "VK_ERROR_OUT_OF_DATE_KHR" },
        { VK_ERROR_INCOMPATIBLE_DISPLAY_KHR, "VK_ERROR_INCOMPATIBLE_DISPLAY_KHR" },
    };
    for (const auto &n : names)
        if (n.result == result)
            return n.name;
    return "code " + std::to_string(int(result));
}

// Without a print callback the message is dropped before any formatting. Text beyond 1023
// characters is cut.
void vk_printf(vkBackendState_t &vk, int level, const char *fmt, ...) {
    if (!vk.desc.print)
        return;
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    vk.desc.print(level, text);
}

// Replaces any earlier error text and returns Failed, so a caller can record and return in one
// statement. Formatting into a local buffer first lets an argument point into vk.error itself.
vkStatus_t vk_fail(vkBackendState_t &vk, const char *fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    vk.error = text;
    return vkStatus_t::Failed;
}

void vk_note_device_lost(vkBackendState_t &vk, const char *callText) {
    if (vk.deviceLost)
        return;   // one report per episode: the first call is the one worth naming
    // Set before the callbacks below, so a loss noted again from inside them returns at once
    // instead of recursing.
    vk.deviceLost = true;
    // The field keeps at most 63 characters of the call text, while the callback gets it whole.
    snprintf(vk.deviceLostAt, sizeof(vk.deviceLostAt), "%s", callText);
    vk_printf(vk, VKP_WARNING, "VKDIAG: VK_ERROR_DEVICE_LOST at %s -- entering device-loss recovery\n",
              callText);
    if (vk.desc.deviceLost)
        vk.desc.deviceLost(callText);
}

vkStatus_t vk_check_result(vkBackendState_t &vk, VkResult result, const char *callText) {
    // Vulkan's non-error codes are zero or positive, so VK_TIMEOUT (2) and VK_SUBOPTIMAL_KHR also
    // pass as Ok. A caller that must tell them from success has to look at the VkResult itself.
    if (result >= 0)
        return vkStatus_t::Ok;
    // Leaves vk.error as it was. Later losses still return DeviceLost, though only the first is
    // reported.
    if (result == VK_ERROR_DEVICE_LOST) {
        vk_note_device_lost(vk, callText);
        return vkStatus_t::DeviceLost;
    }
    // The temporary name string lives until the end of this statement, so its c_str() stays valid
    // while vk_fail formats it.
    return vk_fail(vk, "Vulkan: %s returned %s", callText, vk_result_name(result).c_str());
}
