// tests/renderer/vk/fake_vulkan.h — a made-up Vulkan device behind a vkGetInstanceProcAddr, so the
// back end starts and draws without a GPU or a display. Every entry point the back end resolves
// answers success; the device's properties, features, memory layout and surface are whatever a
// test puts into fakeVk, and what the back end asks of the device is recorded there.
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <map>
#include <thread>
#include <vector>

struct fakeBuffer_t {
    VkDeviceSize size;
    VkBufferUsageFlags usage;
    uint32_t memoryType = UINT32_MAX;   // set when memory is bound
    uint32_t imagesBefore = 0;          // images made before this buffer
};

// An image as it was made, with the memory bound to it and, for a linear one, where each of its
// levels lies in that memory.
struct fakeImage_t {
    VkFormat format;
    VkExtent3D extent;
    uint32_t levels;
    VkImageTiling tiling;
    VkImageLayout initialLayout;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    std::vector<VkSubresourceLayout> layouts;
    bool destroyed = false;
};

struct fakeVulkan_t {
    // The device. Reset() gives a plain one: one device-local heap of 256 MiB behind a
    // device-local type and a host-visible, host-coherent type, every feature, an 800x600 surface.
    VkPhysicalDeviceProperties properties{};
    VkPhysicalDeviceFeatures features{};
    VkPhysicalDeviceMemoryProperties memory{};
    uint32_t bufferTypeBits = 0, imageTypeBits = 0;   // what memory requirements report
    VkSurfaceCapabilitiesKHR surface{};

    // What the back end did, in order.
    std::vector<fakeBuffer_t> buffers;                 // every buffer made, destroyed ones included
    std::vector<uint32_t> imageMemoryTypes;            // the type of every image allocation
    std::vector<VkExtent2D> swapchains;                // the extent of every swapchain made
    std::vector<VkPolygonMode> pipelineModes;          // the fill mode of every pipeline made
    VkPhysicalDeviceFeatures enabled{};                // the features the device was made with
    uint32_t imagesMade = 0;                           // vkCreateImage calls so far
    std::vector<VkFormat> imageFormats;                // the format of every image made
    std::vector<VkFormat> unsupportedFormats;          // formats the device reports no features for
    uint32_t flushes = 0;                              // vkFlushMappedMemoryRanges calls
    uint32_t submits = 0;                              // vkQueueSubmit calls
    std::vector<std::thread::id> presentThreads;       // the thread of every vkQueuePresentKHR call
    VkResult presentResult = VK_SUCCESS;               // what vkQueuePresentKHR answers
    uint32_t blits = 0;                                // vkCmdBlitImage calls
    std::vector<std::vector<VkBufferImageCopy>> imageCopies;   // the regions of every copy into an image
    std::vector<fakeImage_t> images;                   // every image made, in order
    std::map<uint64_t, size_t> imageIndex;             // handle to index into images
    // The layout changes of every image barrier recorded, in order.
    std::vector<std::pair<VkImageLayout, VkImageLayout>> imageTransitions;

    // Linear images: the format's linear features (Reset: all of them for a known format), the
    // answer to the image format query and its limits, the memory types their requirements
    // report (Reset: every type), and the bytes between rows beyond a row's texels.
    VkFormatFeatureFlags linearFeatures = 0;
    VkResult linearImageResult = VK_SUCCESS;
    VkImageFormatProperties linearLimits{};
    uint32_t linearImageTypeBits = 0;
    VkDeviceSize linearRowPadding = 0;

    // The driver's pipeline cache: what vkGetPipelineCacheData hands out, the initial data of
    // every cache made (empty: made without), and a driver that refuses any initial data.
    std::vector<uint8_t> pipelineCacheData;
    std::vector<std::vector<uint8_t>> pipelineCacheSeeds;
    bool refuseCacheData = false;
    uint32_t pipelinesWithCache = 0;                   // pipelines made through a pipeline cache

    void Reset();
    // Replaces the memory layout: one type per entry, each on heap heapOf[i].
    void SetMemory(const std::vector<VkMemoryPropertyFlags> &types, const std::vector<VkDeviceSize> &heaps,
                   const std::vector<uint32_t> &heapOf);
    // Buffers of one usage, in the order they were made.
    std::vector<fakeBuffer_t> BuffersWith(VkBufferUsageFlags usage) const;

    // Host memory behind the mapped allocations, by handle.
    std::map<uint64_t, std::vector<uint8_t>> allocations;
    std::map<uint64_t, uint32_t> allocationTypes;
    std::map<uint64_t, size_t> bufferIndex;   // handle to index into buffers
    std::map<uint64_t, bool> mapped;          // allocations mapped now, by handle
    // At each vkQueueSubmit: how many live linear images still had their memory mapped, and the
    // bytes of every live linear image's memory as the device would read them (the last submit's).
    std::vector<uint32_t> linearMappedAtSubmit;
    std::map<uint64_t, std::vector<uint8_t>> linearBytesAtSubmit;
};

extern fakeVulkan_t fakeVk;

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL FakeGetInstanceProcAddr(VkInstance instance, const char *name);
