// renderer/vk/vk_funcs.h — the Vulkan entry points the back end uses, resolved at run time.
// Every one goes through the caller's vkGetInstanceProcAddr (device ones too, with the
// instance), so one wrapper in front of it sees every call the back end makes.
#pragma once

#include <vulkan/vulkan.h>

// Resolved with a null instance, before one exists.
#define VK_GLOBAL_FUNCS(X) \
    X(vkCreateInstance)

// These need a live instance, since they act on the instance itself, on a physical device or on a
// surface. The KHR names belong to the surface extension, so their pointers are usable only if the
// instance was created with it enabled.
#define VK_INSTANCE_FUNCS(X) \
    X(vkDestroyInstance) \
    X(vkEnumeratePhysicalDevices) \
    X(vkGetPhysicalDeviceProperties) \
    X(vkGetPhysicalDeviceFeatures) \
    X(vkGetPhysicalDeviceQueueFamilyProperties) \
    X(vkGetPhysicalDeviceMemoryProperties) \
    X(vkGetPhysicalDeviceFormatProperties) \
    X(vkGetPhysicalDeviceImageFormatProperties) \
    X(vkEnumerateDeviceExtensionProperties) \
    X(vkCreateDevice) \
    X(vkDestroySurfaceKHR) \
    X(vkGetPhysicalDeviceSurfaceSupportKHR) \
    X(vkGetPhysicalDeviceSurfaceCapabilitiesKHR) \
    X(vkGetPhysicalDeviceSurfaceFormatsKHR)

// These act on a device, queue or command buffer. Fetched through the instance, each pointer finds
// its driver from the handle passed in, so one table does not depend on which device was made. The
// swapchain names also need the swapchain extension enabled on that device.
#define VK_DEVICE_FUNCS(X) \
    X(vkDestroyDevice) X(vkGetDeviceQueue) X(vkDeviceWaitIdle) X(vkQueueSubmit) \
    X(vkCreateSwapchainKHR) X(vkDestroySwapchainKHR) X(vkGetSwapchainImagesKHR) \
    X(vkAcquireNextImageKHR) X(vkQueuePresentKHR) \
    X(vkCreateImage) X(vkDestroyImage) X(vkGetImageMemoryRequirements) X(vkBindImageMemory) \
    X(vkGetImageSubresourceLayout) \
    X(vkCreateImageView) X(vkDestroyImageView) \
    X(vkCreateBuffer) X(vkDestroyBuffer) X(vkGetBufferMemoryRequirements) X(vkBindBufferMemory) \
    X(vkAllocateMemory) X(vkFreeMemory) X(vkMapMemory) X(vkUnmapMemory) \
    X(vkInvalidateMappedMemoryRanges) X(vkFlushMappedMemoryRanges) \
    X(vkCreateSampler) X(vkDestroySampler) \
    X(vkCreateRenderPass) X(vkDestroyRenderPass) X(vkCreateFramebuffer) X(vkDestroyFramebuffer) \
    X(vkCreateShaderModule) X(vkDestroyShaderModule) \
    X(vkCreatePipelineLayout) X(vkDestroyPipelineLayout) \
    X(vkCreateGraphicsPipelines) X(vkDestroyPipeline) \
    X(vkCreatePipelineCache) X(vkDestroyPipelineCache) X(vkGetPipelineCacheData) \
    X(vkCreateDescriptorSetLayout) X(vkDestroyDescriptorSetLayout) \
    X(vkCreateDescriptorPool) X(vkDestroyDescriptorPool) \
    X(vkAllocateDescriptorSets) X(vkFreeDescriptorSets) X(vkUpdateDescriptorSets) \
    X(vkCreateCommandPool) X(vkDestroyCommandPool) \
    X(vkAllocateCommandBuffers) X(vkFreeCommandBuffers) \
    X(vkBeginCommandBuffer) X(vkEndCommandBuffer) X(vkResetCommandBuffer) \
    X(vkCreateFence) X(vkDestroyFence) X(vkWaitForFences) X(vkResetFences) \
    X(vkCreateSemaphore) X(vkDestroySemaphore) \
    X(vkCmdBeginRenderPass) X(vkCmdEndRenderPass) X(vkCmdBindPipeline) \
    X(vkCmdBindDescriptorSets) X(vkCmdBindVertexBuffers) X(vkCmdBindIndexBuffer) \
    X(vkCmdDrawIndexed) X(vkCmdPushConstants) X(vkCmdSetViewport) X(vkCmdSetScissor) \
    X(vkCmdPipelineBarrier) X(vkCmdCopyBufferToImage) X(vkCmdCopyImageToBuffer) \
    X(vkCmdCopyImage) X(vkCmdBlitImage) X(vkCmdClearAttachments)

// One pointer for each listed name, null until resolved, so a call made before that jumps through
// null. Adding a name to a list adds its member here.
struct vkFuncs_t {
// The lists have no separators, so the semicolon is part of the macro: X(vkCreateImage) becomes
// PFN_vkCreateImage vkCreateImage = nullptr; and a name without a PFN_ type in the Vulkan headers
// fails to compile.
#define VK_DECLARE_FUNC(name) PFN_##name name = nullptr;
    // A name may stand in only one of the three lists, as a second entry would declare the same
    // member twice.
    VK_GLOBAL_FUNCS(VK_DECLARE_FUNC)
    VK_INSTANCE_FUNCS(VK_DECLARE_FUNC)
    VK_DEVICE_FUNCS(VK_DECLARE_FUNC)
#undef VK_DECLARE_FUNC
};
