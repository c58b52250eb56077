// The made-up device: a few entry points that describe it or record what was asked, and one
// generic stand-in for every other one, which hands out fresh handles and answers success.
#include "fake_vulkan.h"

#include "renderer/vk/vk_backend.h"
#include "renderer/vk/vk_funcs.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// The one device every entry point reads from and records into. Tests set its fields before the
// calls and look at the records afterwards.
fakeVulkan_t fakeVk;

namespace {

// Starts above zero, so no handle equals VK_NULL_HANDLE, and above the fixed physical device 0x10.
// Reset leaves it alone, so handles from before a reset are not handed out again.
uint64_t nextHandle = 0x1000;

// The result is a number dressed as a pointer and must not be dereferenced; Key turns it back into
// the number for use in the maps.
template <typename T> T *NewHandle() { return reinterpret_cast<T *>(uintptr_t(nextHandle++)); }
template <typename T> uint64_t Key(T handle) { return uint64_t(reinterpret_cast<uintptr_t>(handle)); }

// A pointer to a handle is an out-parameter: it gets a fresh handle. Everything else is input.
template <typename T> void FillOut(T) {}
// Chosen for a pointer to a non-const handle, such as VkImage *. A const array of handles does not
// match and falls to the empty overload. The class test passes the opaque handle structs but
// leaves a void ** untouched.
template <typename T> void FillOut(T **out) {
    if constexpr (std::is_class_v<T>)
        if (out)
            *out = NewHandle<T>();
}

template <typename F> struct generic_t;
template <typename R, typename... A> struct generic_t<R (*)(A...)> {
    static R VKAPI_CALL Call(A... args) {
        (FillOut(args), ...);
        // VkResult answers success; another non-void type gets its zero value, such as 0 for a
        // number or null for a pointer.
        if constexpr (std::is_same_v<R, VkResult>)
            return VK_SUCCESS;
        else if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

// Copies a list into a two-call enumeration's (count, array) pair.
template <typename T> VkResult Enumerate(const std::vector<T> &items, uint32_t *count, T *out) {
    if (!out) {
        *count = uint32_t(items.size());
        return VK_SUCCESS;
    }
    const uint32_t n = std::min<uint32_t>(*count, uint32_t(items.size()));
    std::copy(items.begin(), items.begin() + n, out);
    *count = n;
    return n < items.size() ? VK_INCOMPLETE : VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL EnumeratePhysicalDevices(VkInstance, uint32_t *count, VkPhysicalDevice *devices) {
    // The same handle on each call, unlike the handles from NewHandle, since an application
    // enumerates once for the count and once for the array.
    static const std::vector<VkPhysicalDevice> one{ reinterpret_cast<VkPhysicalDevice>(uintptr_t(0x10)) };
    return Enumerate(one, count, devices);
}

// These three copy the settings at the moment of the call, so a test has to change them before the
// back end asks.
VKAPI_ATTR void VKAPI_CALL GetProperties(VkPhysicalDevice, VkPhysicalDeviceProperties *p) { *p = fakeVk.properties; }
VKAPI_ATTR void VKAPI_CALL GetFeatures(VkPhysicalDevice, VkPhysicalDeviceFeatures *f) { *f = fakeVk.features; }
VKAPI_ATTR void VKAPI_CALL GetMemory(VkPhysicalDevice, VkPhysicalDeviceMemoryProperties *m) { *m = fakeVk.memory; }

// One family with one queue serves both graphics and transfers. The result of Enumerate is dropped
// because this query returns void.
VKAPI_ATTR void VKAPI_CALL GetQueueFamilies(VkPhysicalDevice, uint32_t *count, VkQueueFamilyProperties *props) {
    VkQueueFamilyProperties family{};
    family.queueFlags = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_TRANSFER_BIT;
    family.queueCount = 1;
    Enumerate(std::vector<VkQueueFamilyProperties>{ family }, count, props);
}

VKAPI_ATTR void VKAPI_CALL GetFormatProperties(VkPhysicalDevice, VkFormat format, VkFormatProperties *props) {
    const auto &refused = fakeVk.unsupportedFormats;
    // A format counts as known unless the test listed it as unsupported, and a known one gets
    // every optimal and buffer feature bit. Linear tiling follows its own setting, so it can be
    // limited separately.
    const bool known = std::find(refused.begin(), refused.end(), format) == refused.end();
    props->optimalTilingFeatures = props->bufferFeatures = known ? ~0u : 0u;
    props->linearTilingFeatures = known ? fakeVk.linearFeatures : 0u;
}

VKAPI_ATTR VkResult VKAPI_CALL GetImageFormatProperties(VkPhysicalDevice, VkFormat, VkImageType, VkImageTiling tiling,
                                                        VkImageUsageFlags, VkImageCreateFlags,
                                                        VkImageFormatProperties *props) {
    *props = fakeVk.linearLimits;
    // The limits are filled in for both tilings, but only a linear request can be refused through
    // linearImageResult.
    return tiling == VK_IMAGE_TILING_LINEAR ? fakeVk.linearImageResult : VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL EnumerateDeviceExtensions(VkPhysicalDevice, const char *, uint32_t *count,
                                                         VkExtensionProperties *props) {
    // The swapchain extension is the only one on offer, so a check for a further one finds it
    // absent.
    VkExtensionProperties swapchain{};
    strcpy(swapchain.extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    return Enumerate(std::vector<VkExtensionProperties>{ swapchain }, count, props);
}

VKAPI_ATTR VkResult VKAPI_CALL CreateDevice(VkPhysicalDevice, const VkDeviceCreateInfo *info,
                                            const VkAllocationCallbacks *, VkDevice *device) {
    // Keeps what was really requested; a null pointer means no features in Vulkan and is stored as
    // all off.
    fakeVk.enabled = info->pEnabledFeatures ? *info->pEnabledFeatures : VkPhysicalDeviceFeatures{};
    *device = NewHandle<VkDevice_T>();
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL SurfaceSupport(VkPhysicalDevice, uint32_t, VkSurfaceKHR, VkBool32 *supported) {
    *supported = VK_TRUE;
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL SurfaceCaps(VkPhysicalDevice, VkSurfaceKHR, VkSurfaceCapabilitiesKHR *caps) {
    *caps = fakeVk.surface;
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL SurfaceFormats(VkPhysicalDevice, VkSurfaceKHR, uint32_t *count,
                                              VkSurfaceFormatKHR *formats) {
    const std::vector<VkSurfaceFormatKHR> one{ { VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR } };
    return Enumerate(one, count, formats);
}

VKAPI_ATTR VkResult VKAPI_CALL CreateSwapchain(VkDevice, const VkSwapchainCreateInfoKHR *info,
                                               const VkAllocationCallbacks *, VkSwapchainKHR *swapchain) {
    // One extent per creation, in order, so the record shows both how often the swapchain was
    // rebuilt and at what size.
    fakeVk.swapchains.push_back(info->imageExtent);
    *swapchain = NewHandle<VkSwapchainKHR_T>();
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL SwapchainImages(VkDevice, VkSwapchainKHR, uint32_t *count, VkImage *images) {
    // Each call makes two new handles, those of a count query included. They are not entered in
    // imageIndex, so a lookup there does not find swapchain images.
    const std::vector<VkImage> two{ NewHandle<VkImage_T>(), NewHandle<VkImage_T>() };
    return Enumerate(two, count, images);
}

// Records the image and, for linear tiling, works out the memory layout of every level, which
// ImageRequirements and SubresourceLayout later answer from.
VKAPI_ATTR VkResult VKAPI_CALL CreateImage(VkDevice, const VkImageCreateInfo *info, const VkAllocationCallbacks *,
                                           VkImage *image) {
    fakeVk.imagesMade++;
    fakeVk.imageFormats.push_back(info->format);
    *image = NewHandle<VkImage_T>();
    fakeImage_t made{ info->format, info->extent, info->mipLevels, info->tiling, info->initialLayout };
    if (info->tiling == VK_IMAGE_TILING_LINEAR) {
        // Levels one after another at multiples of 256, each row padded by linearRowPadding.
        VkDeviceSize at = 0;
        for (uint32_t level = 0; level < info->mipLevels; level++) {
            // Halves per level but stays at least 1: an extent of 8 by 2 gives 4 by 1 and then 2
            // by 1.
            const uint32_t w = std::max(info->extent.width >> level, 1u), h = std::max(info->extent.height >> level, 1u);
            const bool blocks = vk_is_block_format(info->format);
            // Block formats store one row for four lines of pixels, rounded up: a height of 10
            // gives 3 rows and a height of 2 gives 1.
            const uint32_t rows = blocks ? (h + 3) / 4 : h;
            VkSubresourceLayout layout{};
            layout.offset = at;
            // The padding lets a test make the pitch wider than the pixels, so code that copies a
            // level as one tight piece gives a wrong picture.
            layout.rowPitch = vk_level_bytes(info->format, w, h) / rows + fakeVk.linearRowPadding;
            layout.size = layout.rowPitch * rows;
            made.layouts.push_back(layout);
            // Rounds the end of the level up to the next multiple of 256. A level of 64 bytes at
            // offset 1280 ends at 1344, and the next one starts at 1536.
            at = (at + layout.size + 255) & ~VkDeviceSize(255);
        }
    }
    // Taken before the push, so the size is the index the image is about to get. An index stays
    // valid when the vector grows, where a pointer would not.
    fakeVk.imageIndex[Key(*image)] = fakeVk.images.size();
    fakeVk.images.push_back(made);
    return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL DestroyImage(VkDevice, VkImage image, const VkAllocationCallbacks *) {
    // Looked up with find because Vulkan allows destroying a null handle, which has no entry. The
    // record is only marked, so the other indices and the history stay intact.
    const auto found = fakeVk.imageIndex.find(Key(image));
    if (found != fakeVk.imageIndex.end())
        fakeVk.images[found->second].destroyed = true;
}

// An optimal image has a fixed size whatever its extent. A linear one needs the bytes up to the
// end of its last level, without the rounding after it. An image that is not recorded makes at()
// throw.
VKAPI_ATTR void VKAPI_CALL ImageRequirements(VkDevice, VkImage image, VkMemoryRequirements *needs) {
    const fakeImage_t &made = fakeVk.images.at(fakeVk.imageIndex.at(Key(image)));
    if (made.tiling != VK_IMAGE_TILING_LINEAR) {
        *needs = { 65536, 256, fakeVk.imageTypeBits };
        return;
    }
    const VkSubresourceLayout &last = made.layouts.back();
    *needs = { last.offset + last.size, 256, fakeVk.linearImageTypeBits };
}

// Only linear images have layouts, so asking for an optimal image or for a level past the last one
// throws from at().
VKAPI_ATTR void VKAPI_CALL SubresourceLayout(VkDevice, VkImage image, const VkImageSubresource *part,
                                             VkSubresourceLayout *layout) {
    *layout = fakeVk.images.at(fakeVk.imageIndex.at(Key(image))).layouts.at(part->mipLevel);
}

VKAPI_ATTR VkResult VKAPI_CALL BindImageMemory(VkDevice, VkImage image, VkDeviceMemory memory, VkDeviceSize) {
    // Noted for every bind, so the memory type chosen for each image can be checked in order.
    // Memory that did not come from AllocateMemory throws.
    fakeVk.imageMemoryTypes.push_back(fakeVk.allocationTypes.at(Key(memory)));
    const auto found = fakeVk.imageIndex.find(Key(image));
    if (found != fakeVk.imageIndex.end())
        fakeVk.images[found->second].memory = memory;
    return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL PipelineBarrier(VkCommandBuffer, VkPipelineStageFlags, VkPipelineStageFlags,
                                           VkDependencyFlags, uint32_t, const VkMemoryBarrier *, uint32_t,
                                           const VkBufferMemoryBarrier *, uint32_t count,
                                           const VkImageMemoryBarrier *barriers) {
    // Keeps the layout change of each image barrier in recording order; memory and buffer barriers
    // are not recorded.
    for (uint32_t i = 0; i < count; i++)
        fakeVk.imageTransitions.emplace_back(barriers[i].oldLayout, barriers[i].newLayout);
}

VKAPI_ATTR VkResult VKAPI_CALL CreateBuffer(VkDevice, const VkBufferCreateInfo *info, const VkAllocationCallbacks *,
                                            VkBuffer *buffer) {
    *buffer = NewHandle<VkBuffer_T>();
    fakeVk.bufferIndex[Key(*buffer)] = fakeVk.buffers.size();
    fakeBuffer_t made{ info->size, info->usage };
    // The number of images created up to now, which lets a test tell whether a buffer was made
    // before or after a given image.
    made.imagesBefore = fakeVk.imagesMade;
    fakeVk.buffers.push_back(made);
    return VK_SUCCESS;
}

// Reports exactly the size asked for at creation, so the size of an allocation can be compared
// with it.
VKAPI_ATTR void VKAPI_CALL BufferRequirements(VkDevice, VkBuffer buffer, VkMemoryRequirements *needs) {
    *needs = { fakeVk.buffers.at(fakeVk.bufferIndex.at(Key(buffer))).size, 256, fakeVk.bufferTypeBits };
}

VKAPI_ATTR VkResult VKAPI_CALL BindBufferMemory(VkDevice, VkBuffer buffer, VkDeviceMemory memory, VkDeviceSize) {
    // Stores the type index on the buffer itself, for a test to check which kind of memory each
    // use ended up in.
    fakeVk.buffers.at(fakeVk.bufferIndex.at(Key(buffer))).memoryType = fakeVk.allocationTypes.at(Key(memory));
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL AllocateMemory(VkDevice, const VkMemoryAllocateInfo *info,
                                              const VkAllocationCallbacks *, VkDeviceMemory *memory) {
    // Checked before a handle is made, so a refused request leaves no trace in the records.
    if (info->memoryTypeIndex >= fakeVk.memory.memoryTypeCount)
        return VK_ERROR_OUT_OF_DEVICE_MEMORY;   // the device refuses a type it does not have
    *memory = NewHandle<VkDeviceMemory_T>();
    fakeVk.allocationTypes[Key(*memory)] = info->memoryTypeIndex;
    // Gives the allocation real storage, because the back end writes through the pointer it gets
    // from MapMemory.
    fakeVk.allocations[Key(*memory)].resize(size_t(info->allocationSize));
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL MapMemory(VkDevice, VkDeviceMemory memory, VkDeviceSize, VkDeviceSize,
                                         VkMemoryMapFlags, void **data) {
    *data = fakeVk.allocations.at(Key(memory)).data();
    fakeVk.mapped[Key(memory)] = true;
    return VK_SUCCESS;
}

// The entry is erased rather than set to false, because QueueSubmit tests for mapping by the
// presence of the key.
VKAPI_ATTR void VKAPI_CALL UnmapMemory(VkDevice, VkDeviceMemory memory) { fakeVk.mapped.erase(Key(memory)); }

// In Vulkan, freeing memory also unmaps it, so both entries go. The type stays in allocationTypes.
VKAPI_ATTR void VKAPI_CALL FreeMemory(VkDevice, VkDeviceMemory memory, const VkAllocationCallbacks *) {
    fakeVk.allocations.erase(Key(memory));
    fakeVk.mapped.erase(Key(memory));
}

VKAPI_ATTR VkResult VKAPI_CALL AllocateCommandBuffers(VkDevice, const VkCommandBufferAllocateInfo *info,
                                                      VkCommandBuffer *buffers) {
    // Not left to the generic call, which fills a single handle; a caller that asks for several
    // buffers needs each slot set.
    for (uint32_t i = 0; i < info->commandBufferCount; i++)
        buffers[i] = NewHandle<VkCommandBuffer_T>();
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL CreatePipelines(VkDevice, VkPipelineCache cache, uint32_t count,
                                               const VkGraphicsPipelineCreateInfo *infos,
                                               const VkAllocationCallbacks *, VkPipeline *pipelines) {
    for (uint32_t i = 0; i < count; i++) {
        fakeVk.pipelineModes.push_back(infos[i].pRasterizationState->polygonMode);
        // Adds 1 for each pipeline created with a cache and 0 without, so the count can be
        // compared with the number of pipelineModes.
        fakeVk.pipelinesWithCache += cache != VK_NULL_HANDLE;
        pipelines[i] = NewHandle<VkPipeline_T>();
    }
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL CreatePipelineCache(VkDevice, const VkPipelineCacheCreateInfo *info,
                                                   const VkAllocationCallbacks *, VkPipelineCache *cache) {
    const uint8_t *data = static_cast<const uint8_t *>(info->pInitialData);
    // The seed is recorded before the refusal, so a rejected attempt is visible too. An empty seed
    // adds an empty entry, even when its pointer is null.
    fakeVk.pipelineCacheSeeds.emplace_back(data, data + info->initialDataSize);
    // Only a cache with initial data is refused, so a second attempt without data succeeds.
    if (info->initialDataSize > 0 && fakeVk.refuseCacheData)
        return VK_ERROR_INITIALIZATION_FAILED;
    *cache = NewHandle<VkPipelineCache_T>();
    return VK_SUCCESS;
}

// The same two-call pattern as Enumerate, but counted in bytes: with 10 bytes stored and room for
// 4, it copies 4, sets the size to 4 and returns VK_INCOMPLETE.
VKAPI_ATTR VkResult VKAPI_CALL GetPipelineCacheData(VkDevice, VkPipelineCache, size_t *size, void *data) {
    if (!data) {
        *size = fakeVk.pipelineCacheData.size();
        return VK_SUCCESS;
    }
    const size_t n = std::min(*size, fakeVk.pipelineCacheData.size());
    memcpy(data, fakeVk.pipelineCacheData.data(), n);
    *size = n;
    return n < fakeVk.pipelineCacheData.size() ? VK_INCOMPLETE : VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL FlushRanges(VkDevice, uint32_t, const VkMappedMemoryRange *) {
    fakeVk.flushes++;
    return VK_SUCCESS;
}

// Takes a picture of the linear images as the queue would find them: how many are still mapped and
// what bytes their memory holds.
VKAPI_ATTR VkResult VKAPI_CALL QueueSubmit(VkQueue, uint32_t, const VkSubmitInfo *, VkFence) {
    fakeVk.submits++;
    uint32_t mappedLinear = 0;
    // The bytes describe the latest submission only, while linearMappedAtSubmit below gains one
    // number per submission.
    fakeVk.linearBytesAtSubmit.clear();
    for (const fakeImage_t &image : fakeVk.images) {
        // Destroyed images are passed over because their memory may already be freed, and an image
        // not yet bound has none; at() would throw for either.
        if (image.destroyed || image.tiling != VK_IMAGE_TILING_LINEAR || image.memory == VK_NULL_HANDLE)
            continue;
        mappedLinear += fakeVk.mapped.count(Key(image.memory)) != 0;
        fakeVk.linearBytesAtSubmit[Key(image.memory)] = fakeVk.allocations.at(Key(image.memory));
    }
    fakeVk.linearMappedAtSubmit.push_back(mappedLinear);
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL QueuePresent(VkQueue, const VkPresentInfoKHR *) {
    // Lets a test check which thread presents. The result comes from fakeVk, so a test can also
    // have the present report something other than success.
    fakeVk.presentThreads.push_back(std::this_thread::get_id());
    return fakeVk.presentResult;
}

VKAPI_ATTR void VKAPI_CALL CopyBufferToImage(VkCommandBuffer, VkBuffer, VkImage, VkImageLayout, uint32_t regions,
                                             const VkBufferImageCopy *copies) {
    // One entry per command, holding a copy of its regions, because the caller's array need not
    // outlive the call.
    fakeVk.imageCopies.emplace_back(copies, copies + regions);
}

VKAPI_ATTR void VKAPI_CALL BlitImage(VkCommandBuffer, VkImage, VkImageLayout, VkImage, VkImageLayout, uint32_t,
                                     const VkImageBlit *, VkFilter) {
    fakeVk.blits++;
}

struct entry_t {
    const char *name;
    PFN_vkVoidFunction fn;
};

// The cast drops the signature, so the compiler does not check a table row against its name. The
// function must have exactly the type the caller casts back to.
template <typename F> PFN_vkVoidFunction Fn(F f) { return reinterpret_cast<PFN_vkVoidFunction>(f); }

// The entry points with behaviour of their own. They are searched before the generic table, so a
// name in both gets the function from this one.
const entry_t specialEntries[] = {
    { "vkEnumeratePhysicalDevices", Fn(EnumeratePhysicalDevices) },
    { "vkGetPhysicalDeviceProperties", Fn(GetProperties) },
    { "vkGetPhysicalDeviceFeatures", Fn(GetFeatures) },
    { "vkGetPhysicalDeviceMemoryProperties", Fn(GetMemory) },
    { "vkGetPhysicalDeviceQueueFamilyProperties", Fn(GetQueueFamilies) },
    { "vkGetPhysicalDeviceFormatProperties", Fn(GetFormatProperties) },
    { "vkEnumerateDeviceExtensionProperties", Fn(EnumerateDeviceExtensions) },
    { "vkCreateDevice", Fn(CreateDevice) },
    { "vkGetPhysicalDeviceSurfaceSupportKHR", Fn(SurfaceSupport) },
    { "vkGetPhysicalDeviceSurfaceCapabilitiesKHR", Fn(SurfaceCaps) },
    { "vkGetPhysicalDeviceSurfaceFormatsKHR", Fn(SurfaceFormats) },
    { "vkCreateSwapchainKHR", Fn(CreateSwapchain) },
    { "vkGetSwapchainImagesKHR", Fn(SwapchainImages) },
    { "vkCreateImage", Fn(CreateImage) },
    { "vkDestroyImage", Fn(DestroyImage) },
    { "vkGetImageSubresourceLayout", Fn(SubresourceLayout) },
    { "vkGetPhysicalDeviceImageFormatProperties", Fn(GetImageFormatProperties) },
    { "vkCmdPipelineBarrier", Fn(PipelineBarrier) },
    { "vkGetImageMemoryRequirements", Fn(ImageRequirements) },
    { "vkBindImageMemory", Fn(BindImageMemory) },
    { "vkCreateBuffer", Fn(CreateBuffer) },
    { "vkGetBufferMemoryRequirements", Fn(BufferRequirements) },
    { "vkBindBufferMemory", Fn(BindBufferMemory) },
    { "vkAllocateMemory", Fn(AllocateMemory) },
    { "vkMapMemory", Fn(MapMemory) },
    { "vkUnmapMemory", Fn(UnmapMemory) },
    { "vkFreeMemory", Fn(FreeMemory) },
    { "vkAllocateCommandBuffers", Fn(AllocateCommandBuffers) },
    { "vkCreateGraphicsPipelines", Fn(CreatePipelines) },
    { "vkFlushMappedMemoryRanges", Fn(FlushRanges) },
    { "vkQueueSubmit", Fn(QueueSubmit) },
    { "vkQueuePresentKHR", Fn(QueuePresent) },
    { "vkCmdCopyBufferToImage", Fn(CopyBufferToImage) },
    { "vkCmdBlitImage", Fn(BlitImage) },
    { "vkCreatePipelineCache", Fn(CreatePipelineCache) },
    { "vkGetPipelineCacheData", Fn(GetPipelineCacheData) },
};

const entry_t genericEntries[] = {
#define FAKE_GENERIC(name) { #name, Fn(&generic_t<PFN_##name>::Call) },
    VK_GLOBAL_FUNCS(FAKE_GENERIC) VK_INSTANCE_FUNCS(FAKE_GENERIC) VK_DEVICE_FUNCS(FAKE_GENERIC)
#undef FAKE_GENERIC
};

}   // namespace

// Wipes settings and records, then describes a device that can do everything the fields cover.
// Call it first and change single settings afterwards, since it overwrites them.
void fakeVulkan_t::Reset() {
    *this = fakeVulkan_t{};
    properties.apiVersion = VK_API_VERSION_1_0;
    properties.deviceType = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
    strcpy(properties.deviceName, "fake device");
    properties.limits.maxImageDimension2D = 4096;
    // VkPhysicalDeviceFeatures consists of VkBool32 members only and robustBufferAccess is the
    // first, so the struct can be filled like an array.
    VkBool32 *all = &features.robustBufferAccess;
    std::fill(all, all + sizeof(features) / sizeof(VkBool32), VK_TRUE);
    // Type 0 is device-local on heap 0 with 256 MiB; type 1 is visible to the host on heap 1 with
    // 1 GiB. No type is both, so data for device-local memory has to be copied there.
    SetMemory({ VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT },
              { 256u << 20, 1u << 30 }, { 0, 1 });
    linearFeatures = ~0u;
    linearLimits.maxExtent = { 4096, 4096, 1 };
    // A full chain for 4096 pixels: twelve halvings down to 1 make 13 levels.
    linearLimits.maxMipLevels = 13;
    linearLimits.maxArrayLayers = 1;
    linearLimits.sampleCounts = VK_SAMPLE_COUNT_1_BIT;
    // maxImageCount stays 0 from the wipe, which in Vulkan means no upper limit.
    surface.minImageCount = 2;
    surface.currentExtent = { 800, 600 };
    surface.minImageExtent = { 1, 1 };
    surface.maxImageExtent = { 4096, 4096 };
    surface.maxImageArrayLayers = 1;
    surface.supportedTransforms = surface.currentTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    surface.supportedCompositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    surface.supportedUsageFlags = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
}

// Replaces the whole memory description. heapOf needs one entry for each type, holding an index
// into heaps, and heap 0 is the only one marked device-local.
void fakeVulkan_t::SetMemory(const std::vector<VkMemoryPropertyFlags> &types, const std::vector<VkDeviceSize> &heaps,
                             const std::vector<uint32_t> &heapOf) {
    memory = VkPhysicalDeviceMemoryProperties{};
    memory.memoryTypeCount = uint32_t(types.size());
    for (size_t i = 0; i < types.size(); i++)
        memory.memoryTypes[i] = { types[i], heapOf[i] };
    memory.memoryHeapCount = uint32_t(heaps.size());
    for (size_t i = 0; i < heaps.size(); i++)
        memory.memoryHeaps[i] = { heaps[i], VkMemoryHeapFlags(i == 0 ? VK_MEMORY_HEAP_DEVICE_LOCAL_BIT : 0) };
    // Sets one bit per type, so two types give binary 11, which is 3. This overwrites narrower
    // masks, so a test must set those after this call. The shift needs fewer than 32 types.
    bufferTypeBits = imageTypeBits = linearImageTypeBits = (1u << types.size()) - 1;
}

// The usage must match exactly: a buffer made with a further flag is not found by one of its flags
// alone. The result holds copies in creation order.
std::vector<fakeBuffer_t> fakeVulkan_t::BuffersWith(VkBufferUsageFlags usage) const {
    std::vector<fakeBuffer_t> found;
    for (const fakeBuffer_t &b : buffers)
        if (b.usage == usage)
            found.push_back(b);
    return found;
}

// The instance is ignored, so names resolve even with a null one. An unknown name gives null, as a
// real loader does for a function it lacks.
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL FakeGetInstanceProcAddr(VkInstance, const char *name) {
    for (const entry_t &e : specialEntries)
        if (strcmp(e.name, name) == 0)
            return e.fn;
    for (const entry_t &e : genericEntries)
        if (strcmp(e.name, name) == 0)
            return e.fn;
    return nullptr;
}
