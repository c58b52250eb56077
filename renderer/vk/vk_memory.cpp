// Memory, buffers, images, the staging upload path and the pixel read-back.
#include "renderer/vk/vk_state.h"

#include <algorithm>
#include <cstring>
#include <system_error>

uint32_t vk_match_memory_type(const VkPhysicalDeviceMemoryProperties &memory, uint32_t typeBits,
                              VkMemoryPropertyFlags properties) {
    for (uint32_t i = 0; i < memory.memoryTypeCount && i < VK_MAX_MEMORY_TYPES; i++) {
        if ((typeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & properties) == properties)
            return i;
    }
    return VK_MEMORY_TYPE_NONE;
}

uint32_t vk_relaxed_memory_type(const VkPhysicalDeviceMemoryProperties &memory, uint32_t typeBits,
                                VkMemoryPropertyFlags properties, VkMemoryPropertyFlags *used) {
    const VkMemoryPropertyFlags tries[] = {
        properties,
        properties & ~VkMemoryPropertyFlags(VK_MEMORY_PROPERTY_HOST_COHERENT_BIT),
        properties & ~VkMemoryPropertyFlags(VK_MEMORY_PROPERTY_HOST_COHERENT_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT),
        properties & VkMemoryPropertyFlags(VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT),
        0,
    };
    for (VkMemoryPropertyFlags tried : tries) {
        const uint32_t index = vk_match_memory_type(memory, typeBits, tried);
        if (index != VK_MEMORY_TYPE_NONE) {
            *used = tried;
            return index;
        }
    }
    *used = 0;
    return VK_MEMORY_TYPE_NONE;
}

uint32_t find_memory_type(vkBackendState_t &vk, uint32_t typeBits, uint32_t properties) {
    vk.fn.vkGetPhysicalDeviceMemoryProperties(vk.physicalDevice, &vk.memory);
    VkMemoryPropertyFlags used = 0;
    const uint32_t index = vk_relaxed_memory_type(vk.memory, typeBits, properties, &used);
    if (index == VK_MEMORY_TYPE_NONE) {
        vk_fail(vk, "Vulkan: failed to find matching memory type (bits 0x%x props 0x%x)", typeBits, properties);
        return VK_MEMORY_TYPE_NONE;
    }
    if (used != properties)
        vk_printf(vk, VKP_WARNING, "find_memory_type: relaxed props 0x%x->0x%x for typeBits 0x%x\n", properties,
                  unsigned(used), typeBits);
    return index;
}

vkBufferSizes_t vk_buffer_sizes(const VkPhysicalDeviceMemoryProperties &memory) {
    vkBufferSizes_t sizes;
    sizes.geometry = VK_GEOMETRY_BUFFER_SIZE;
    sizes.stagingPrealloc = VK_STAGING_MIN_SIZE;
    const VkMemoryPropertyFlags mappableLocal = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    bool mappableFound = false;
    for (uint32_t i = 0; i < memory.memoryTypeCount && i < VK_MAX_MEMORY_TYPES; i++) {
        const VkMemoryType &type = memory.memoryTypes[i];
        // A heap index past the device's heaps names no heap; such a type has no size to give.
        if (type.heapIndex >= memory.memoryHeapCount || type.heapIndex >= VK_MAX_MEMORY_HEAPS)
            continue;
        const VkDeviceSize heap = memory.memoryHeaps[type.heapIndex].size;
        if (type.propertyFlags == VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT)
            sizes.deviceLocal = heap;
        else if ((type.propertyFlags & VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT) && heap > sizes.deviceLocal)
            sizes.deviceLocal = heap;
        if (!mappableFound && (type.propertyFlags & mappableLocal) == mappableLocal) {
            sizes.mappableLocal = heap;
            mappableFound = true;
        }
    }
    if (sizes.mappableLocal > VK_LARGE_MAPPABLE_HEAP) {
        sizes.geometry = VK_GEOMETRY_BUFFER_SIZE_LARGE;
        sizes.stagingPrealloc = VK_STAGING_PREALLOC_LARGE;
    }
    return sizes;
}

vkStatus_t vk_choose_buffer_sizes(vkBackendState_t &vk) {
    VkPhysicalDeviceMemoryProperties memory{};
    vk.fn.vkGetPhysicalDeviceMemoryProperties(vk.physicalDevice, &memory);
    const vkBufferSizes_t sizes = vk_buffer_sizes(memory);
    if (sizes.deviceLocal)
        vk_printf(vk, VKP_ALL, "...device memory size: %iMB\n", int((sizes.deviceLocal + (1u << 20) - 1) >> 20));
    vk.geometryBufferSize = sizes.geometry;
    vk.stagingPreallocSize = sizes.stagingPrealloc;
    return vkStatus_t::Ok;
}

vkStatus_t vk_allocate(vkBackendState_t &vk, const VkMemoryRequirements &needs, uint32_t type, VkDeviceMemory *memory,
                       bool *coherent) {
    if (coherent)
        *coherent = (vk.memory.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    VkMemoryAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    info.allocationSize = needs.size;
    info.memoryTypeIndex = type;
    VkResult result = vk.fn.vkAllocateMemory(vk.device, &info, nullptr, memory);
    if (result < 0)
        *memory = VK_NULL_HANDLE;
    VK_CHECK(vk, result);
    return vkStatus_t::Ok;
}

// Host-visible buffers are mapped for their whole life. chooseType picks the memory type from
// the buffer's requirements, or records the failure and gives VK_MEMORY_TYPE_NONE.
template <typename chooseType_t>
static vkStatus_t vk_create_mapped_buffer(vkBackendState_t &vk, VkDeviceSize size, VkBufferUsageFlags usage,
                                          chooseType_t chooseType, vkBuffer_t *buffer) {
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkResult result = vk.fn.vkCreateBuffer(vk.device, &info, nullptr, &buffer->handle);
    if (result < 0)
        buffer->handle = VK_NULL_HANDLE;
    VK_CHECK(vk, result);
    buffer->size = size;

    VkMemoryRequirements needs;
    vk.fn.vkGetBufferMemoryRequirements(vk.device, buffer->handle, &needs);
    const uint32_t type = chooseType(needs.memoryTypeBits);
    if (type == VK_MEMORY_TYPE_NONE)
        return vkStatus_t::Failed;
    // The relaxed search may end at memory the CPU cannot see; mapping that is undefined, so it
    // stops here with a message instead.
    if (!(vk.memory.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT))
        return vk_fail(vk, "Vulkan: memory type %u for a mapped buffer is not host-visible (bits 0x%x)", type,
                       needs.memoryTypeBits);
    if (vkStatus_t s = vk_allocate(vk, needs, type, &buffer->memory, &buffer->coherent); s != vkStatus_t::Ok)
        return s;
    VK_CHECK(vk, vk.fn.vkBindBufferMemory(vk.device, buffer->handle, buffer->memory, 0));
    result = vk.fn.vkMapMemory(vk.device, buffer->memory, 0, VK_WHOLE_SIZE, 0, &buffer->mapped);
    if (result < 0)
        buffer->mapped = nullptr;
    VK_CHECK(vk, result);
    return vkStatus_t::Ok;
}

vkStatus_t vk_create_buffer(vkBackendState_t &vk, VkDeviceSize size, VkBufferUsageFlags usage, vkBuffer_t *buffer) {
    return vk_create_mapped_buffer(
        vk, size, usage, [&](uint32_t typeBits) { return find_memory_type(vk, typeBits, VK_MEMORY_MAPPED); }, buffer);
}

// A relaxed search may give non-coherent memory, where unflushed writes need not reach the device.
vkStatus_t vk_flush_buffer(vkBackendState_t &vk, const vkBuffer_t &buffer) {
    if (buffer.coherent || buffer.memory == VK_NULL_HANDLE)
        return vkStatus_t::Ok;
    VkMappedMemoryRange range{ VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE, nullptr, buffer.memory, 0, VK_WHOLE_SIZE };
    VK_CHECK(vk, vk.fn.vkFlushMappedMemoryRanges(vk.device, 1, &range));
    return vkStatus_t::Ok;
}

void vk_destroy_buffer(vkBackendState_t &vk, vkBuffer_t *buffer) {
    if (buffer->memory != VK_NULL_HANDLE) {
        if (buffer->mapped)
            vk.fn.vkUnmapMemory(vk.device, buffer->memory);
        vk.fn.vkFreeMemory(vk.device, buffer->memory, nullptr);
    }
    if (buffer->handle != VK_NULL_HANDLE)
        vk.fn.vkDestroyBuffer(vk.device, buffer->handle, nullptr);
    *buffer = vkBuffer_t{};
}

static vkStatus_t vk_new_image(vkBackendState_t &vk, VkFormat format, VkExtent2D extent, uint32_t levels,
                               VkImageUsageFlags usage, VkImageTiling tiling, VkImage *image) {
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = { extent.width, extent.height, 1 };
    info.mipLevels = levels;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = tiling;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // A linear image is written by the CPU before its first use, so its texels must survive
    // the first transition.
    info.initialLayout = tiling == VK_IMAGE_TILING_LINEAR ? VK_IMAGE_LAYOUT_PREINITIALIZED : VK_IMAGE_LAYOUT_UNDEFINED;
    VkResult result = vk.fn.vkCreateImage(vk.device, &info, nullptr, image);
    if (result < 0)
        *image = VK_NULL_HANDLE;
    VK_CHECK(vk, result);
    return vkStatus_t::Ok;
}

static vkStatus_t vk_new_view(vkBackendState_t &vk, VkImage image, VkFormat format, uint32_t levels,
                              VkImageAspectFlags aspect, VkImageView *view) {
    VkImageViewCreateInfo viewInfo{};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.image = image;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = format;
    viewInfo.subresourceRange = { aspect, 0, levels, 0, 1 };
    VkResult result = vk.fn.vkCreateImageView(vk.device, &viewInfo, nullptr, view);
    if (result < 0)
        *view = VK_NULL_HANDLE;
    VK_CHECK(vk, result);
    return vkStatus_t::Ok;
}

static vkStatus_t vk_create_image_object(vkBackendState_t &vk, VkFormat format, VkExtent2D extent, uint32_t levels,
                                         VkImageUsageFlags usage, VkImageAspectFlags aspect, VkImage *image,
                                         VkDeviceMemory *memory, VkImageView *view) {
    if (vkStatus_t s = vk_new_image(vk, format, extent, levels, usage, VK_IMAGE_TILING_OPTIMAL, image);
        s != vkStatus_t::Ok)
        return s;
    VkMemoryRequirements needs;
    vk.fn.vkGetImageMemoryRequirements(vk.device, *image, &needs);
    const uint32_t type = find_memory_type(vk, needs.memoryTypeBits, VK_MEMORY_LOCAL);
    if (type == VK_MEMORY_TYPE_NONE)
        return vkStatus_t::Failed;
    if (vkStatus_t s = vk_allocate(vk, needs, type, memory, nullptr); s != vkStatus_t::Ok)
        return s;
    VK_CHECK(vk, vk.fn.vkBindImageMemory(vk.device, *image, *memory, 0));
    return vk_new_view(vk, *image, format, levels, aspect, view);
}

vkStatus_t vk_create_target(vkBackendState_t &vk, VkFormat format, VkImageUsageFlags usage, VkImageAspectFlags aspect,
                            vkTarget_t *target) {
    return vk_create_image_object(vk, format, vk.extent, 1, usage, aspect, &target->handle, &target->memory,
                                  &target->view);
}

void vk_destroy_target(vkBackendState_t &vk, vkTarget_t *target) {
    if (target->view != VK_NULL_HANDLE)
        vk.fn.vkDestroyImageView(vk.device, target->view, nullptr);
    if (target->handle != VK_NULL_HANDLE)
        vk.fn.vkDestroyImage(vk.device, target->handle, nullptr);
    if (target->memory != VK_NULL_HANDLE)
        vk.fn.vkFreeMemory(vk.device, target->memory, nullptr);
    *target = vkTarget_t{};
}

vkStatus_t vk_create_staging_buffer(vkBackendState_t &vk, VkDeviceSize size) {
    const VkDeviceSize mib = 1u << 20;
    size = std::max(VK_STAGING_MIN_SIZE, (size + mib - 1) / mib * mib);
    vk_destroy_buffer(vk, &vk.staging);   // uploads wait for their fence, so the old one is idle
    return vk_create_buffer(vk, size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, &vk.staging);
}

vkStatus_t vk_begin_upload(vkBackendState_t &vk) {
    VK_CHECK(vk, vk.fn.vkResetCommandBuffer(vk.uploadCmd, 0));
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VK_CHECK(vk, vk.fn.vkBeginCommandBuffer(vk.uploadCmd, &begin));
    return vkStatus_t::Ok;
}

// Submits the upload commands and waits for them: uploads happen between frames, where
// waiting costs nothing the player sees.
vkStatus_t vk_finish_upload(vkBackendState_t &vk, const char *step) {
    if (vkStatus_t s = vk_wait_levels(vk); s != vkStatus_t::Ok)
        return s;
    VK_CHECK(vk, vk.fn.vkEndCommandBuffer(vk.uploadCmd));
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &vk.uploadCmd;
    {
        std::lock_guard<std::mutex> hold(vk.queueLock);
        VK_CHECK(vk, vk.fn.vkQueueSubmit(vk.queue, 1, &submit, vk.uploadFence));
    }
    VkResult result = vk.fn.vkWaitForFences(vk.device, 1, &vk.uploadFence, VK_TRUE, VK_UPLOAD_FENCE_TIMEOUT);
    if (result == VK_ERROR_DEVICE_LOST) {
        vk_note_device_lost(vk, step);
        return vkStatus_t::DeviceLost;
    }
    if (result != VK_SUCCESS)
        return vk_fail(vk, "vkWaitForFences() failed with %s at %s", vk_result_name(result).c_str(), step);
    VK_CHECK(vk, vk.fn.vkResetFences(vk.device, 1, &vk.uploadFence));
    return vkStatus_t::Ok;
}

static void vk_image_barrier(vkBackendState_t &vk, VkCommandBuffer cmd, VkImage image, uint32_t level, uint32_t levels,
                             VkImageLayout from, VkImageLayout to, VkAccessFlags srcAccess, VkAccessFlags dstAccess,
                             VkPipelineStageFlags srcStage, VkPipelineStageFlags dstStage) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = srcAccess;
    barrier.dstAccessMask = dstAccess;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = { VK_IMAGE_ASPECT_COLOR_BIT, level, levels, 0, 1 };
    vk.fn.vkCmdPipelineBarrier(cmd, srcStage, dstStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

// Each further level the 2x2 mean of the one above (a side of 1 stays 1), made on the CPU
// beside the decoding: a driver that draws blits with its rasteriser would spend a pass of its
// own on every level of every picture.
void vk_half_level(const uint8_t *src, uint32_t w, uint32_t h, uint8_t *dst) {
    const uint32_t dw = std::max(w / 2, 1u), dh = std::max(h / 2, 1u);
    if (w % 2 == 0 && h % 2 == 0) {
        // Every 2x2 block whole (the usual power-of-two level): the four texels' channels are
        // summed two at a time in 16-bit lanes of a word, the same sums and rounding as below.
        const uint32_t m = 0x00ff00ffu;
        for (uint32_t y = 0; y < dh; y++) {
            const uint8_t *row0 = src + size_t(2 * y) * w * 4, *row1 = row0 + size_t(w) * 4;
            uint8_t *out = dst + size_t(y) * dw * 4;
            for (uint32_t x = 0; x < dw; x++) {
                uint32_t t[4];
                memcpy(&t[0], row0 + size_t(x) * 8, 4);
                memcpy(&t[1], row0 + size_t(x) * 8 + 4, 4);
                memcpy(&t[2], row1 + size_t(x) * 8, 4);
                memcpy(&t[3], row1 + size_t(x) * 8 + 4, 4);
                const uint32_t even = (t[0] & m) + (t[1] & m) + (t[2] & m) + (t[3] & m) + 0x00020002u;
                const uint32_t odd =
                    ((t[0] >> 8) & m) + ((t[1] >> 8) & m) + ((t[2] >> 8) & m) + ((t[3] >> 8) & m) + 0x00020002u;
                const uint32_t mean = ((even >> 2) & m) | (((odd >> 2) & m) << 8);
                memcpy(out + size_t(x) * 4, &mean, 4);
            }
        }
        return;
    }
    for (uint32_t y = 0; y < dh; y++) {
        const uint8_t *row0 = src + size_t(std::min(2 * y, h - 1)) * w * 4;
        const uint8_t *row1 = src + size_t(std::min(2 * y + 1, h - 1)) * w * 4;
        for (uint32_t x = 0; x < dw; x++) {
            const size_t x0 = size_t(std::min(2 * x, w - 1)) * 4, x1 = size_t(std::min(2 * x + 1, w - 1)) * 4;
            for (int c = 0; c < 4; c++)
                dst[(size_t(y) * dw + x) * 4 + c] =
                    uint8_t((row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c] + 2) >> 2);
        }
    }
}

VkFormat vk_wanted_picture_format(const uint8_t *rgba, size_t texels, int textureBits) {
    if (textureBits != 16)
        return VK_FORMAT_R8G8B8A8_UNORM;
    bool opaque = true, twoLevel = true;
    for (size_t i = 0; i < texels; i++) {
        const uint8_t a = rgba[i * 4 + 3];
        opaque = opaque && a == 255;
        twoLevel = twoLevel && (a == 0 || a == 255);
    }
    return opaque ? VK_FORMAT_R5G6B5_UNORM_PACK16
                  : twoLevel ? VK_FORMAT_A1R5G5B5_UNORM_PACK16 : VK_FORMAT_R4G4B4A4_UNORM_PACK16;
}

uint32_t vk_texel_bytes(VkFormat format) {
    return format == VK_FORMAT_R8G8B8A8_UNORM ? 4 : 2;
}

// An 8-bit channel rounded to the nearest of bits' levels.
static uint16_t vk_narrow(uint8_t v, uint32_t bits) {
    const uint32_t top = (1u << bits) - 1;
    return uint16_t((v * top + 127) / 255);
}

void vk_pack_texels(VkFormat format, const uint8_t *rgba, size_t texels, uint8_t *out) {
    if (format == VK_FORMAT_R8G8B8A8_UNORM) {
        memcpy(out, rgba, texels * 4);
        return;
    }
    for (size_t i = 0; i < texels; i++) {
        const uint8_t *p = rgba + i * 4;
        uint16_t v;
        if (format == VK_FORMAT_R5G6B5_UNORM_PACK16)
            v = uint16_t(vk_narrow(p[0], 5) << 11 | vk_narrow(p[1], 6) << 5 | vk_narrow(p[2], 5));
        else if (format == VK_FORMAT_A1R5G5B5_UNORM_PACK16)
            v = uint16_t((p[3] >= 128 ? 0x8000 : 0) | vk_narrow(p[0], 5) << 10 | vk_narrow(p[1], 5) << 5 |
                         vk_narrow(p[2], 5));
        else if (format == VK_FORMAT_B4G4R4A4_UNORM_PACK16)
            v = uint16_t(vk_narrow(p[2], 4) << 12 | vk_narrow(p[1], 4) << 8 | vk_narrow(p[0], 4) << 4 |
                         vk_narrow(p[3], 4));
        else
            v = uint16_t(vk_narrow(p[0], 4) << 12 | vk_narrow(p[1], 4) << 8 | vk_narrow(p[2], 4) << 4 |
                         vk_narrow(p[3], 4));
        memcpy(out + i * 2, &v, 2);   // packed formats are host-endian 16-bit words
    }
}

VkFormat vk_compressed_picture_format(const uint8_t *rgba, size_t texels) {
    for (size_t i = 0; i < texels; i++)
        if (rgba[i * 4 + 3] != 255)
            return VK_FORMAT_BC3_UNORM_BLOCK;
    return VK_FORMAT_BC1_RGB_UNORM_BLOCK;
}

static bool vk_samples(vkBackendState_t &vk, VkFormat format, VkFormatFeatureFlags needed) {
    VkFormatProperties props{};
    vk.fn.vkGetPhysicalDeviceFormatProperties(vk.physicalDevice, format, &props);
    needed |= VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    return (props.optimalTilingFeatures & needed) == needed;
}

bool vk_samples_compressed(vkBackendState_t &vk) {
    return vk_samples(vk, VK_FORMAT_BC1_RGB_UNORM_BLOCK, VK_FORMAT_FEATURE_TRANSFER_DST_BIT) &&
           vk_samples(vk, VK_FORMAT_BC3_UNORM_BLOCK, VK_FORMAT_FEATURE_TRANSFER_DST_BIT);
}

// Compressed blocks, when asked for, where the device samples them; a 16-bit format serves a
// picture only where the device samples and filters it; four-bit channels have a second order
// of their bits, which some devices sample instead.
static VkFormat vk_picture_format(vkBackendState_t &vk, const uint8_t *rgba, size_t texels, int textureBits,
                                  bool compress) {
    if (compress && vk_samples_compressed(vk))
        return vk_compressed_picture_format(rgba, texels);
    const VkFormat wanted = vk_wanted_picture_format(rgba, texels, textureBits);
    if (wanted == VK_FORMAT_R8G8B8A8_UNORM)
        return wanted;
    auto samples = [&](VkFormat format) { return vk_samples(vk, format, 0); };
    if (samples(wanted))
        return wanted;
    if (wanted == VK_FORMAT_R4G4B4A4_UNORM_PACK16 && samples(VK_FORMAT_B4G4R4A4_UNORM_PACK16))
        return VK_FORMAT_B4G4R4A4_UNORM_PACK16;
    return VK_FORMAT_R8G8B8A8_UNORM;
}

static VkDeviceSize vk_level_texels(uint32_t width, uint32_t height, uint32_t level) {
    return VkDeviceSize(std::max(width >> level, 1u)) * std::max(height >> level, 1u);
}

static VkDeviceSize vk_image_level_bytes(const vkImage_t &image, uint32_t level) {
    return vk_level_bytes(image.format, std::max(image.width >> level, 1u), std::max(image.height >> level, 1u));
}

// Staged bytes of every level, each level's start kept at a multiple of 16.
static VkDeviceSize vk_staged_bytes(const vkImage_t &image) {
    VkDeviceSize bytes = 0;
    for (uint32_t level = 0; level < image.mipLevels; level++)
        bytes += (vk_image_level_bytes(image, level) + 15) & ~VkDeviceSize(15);
    return bytes;
}

vkPicturePath_t vk_picture_path(VkPhysicalDeviceType deviceType, VkFormatFeatureFlags linearFeatures,
                                VkResult linearImageResult, const VkImageFormatProperties &linearLimits,
                                uint32_t width, uint32_t height, uint32_t levels) {
    // Copies into the image stay possible: a movie frame's new pixels arrive through staging.
    const VkFormatFeatureFlags needed = VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT |
                                        VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT |
                                        VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
    if (deviceType != VK_PHYSICAL_DEVICE_TYPE_CPU || (linearFeatures & needed) != needed ||
        linearImageResult != VK_SUCCESS)
        return vkPicturePath_t::Staged;
    if (linearLimits.maxMipLevels < levels || linearLimits.maxArrayLayers < 1 ||
        linearLimits.maxExtent.width < width || linearLimits.maxExtent.height < height ||
        !(linearLimits.sampleCounts & VK_SAMPLE_COUNT_1_BIT))
        return vkPicturePath_t::Staged;
    return vkPicturePath_t::Direct;
}

// Rows of texels, or of 4 x 4 blocks for a block format.
static uint32_t vk_level_rows(VkFormat format, uint32_t height) {
    return vk_is_block_format(format) ? (height + 3) / 4 : height;
}

void vk_write_level(VkFormat format, const uint8_t *rgba, uint32_t width, uint32_t height,
                    const VkSubresourceLayout &layout, uint8_t *memory) {
    const uint32_t rows = vk_level_rows(format, height);
    const VkDeviceSize rowBytes = vk_level_bytes(format, width, height) / rows;
    const uint32_t texelRows = vk_is_block_format(format) ? 4 : 1;   // picture rows in one row
    // Rows back to back: the level in one go; padded apart: row by row, each to its place.
    const uint32_t rowsAtOnce = layout.rowPitch == rowBytes ? rows : 1;
    for (uint32_t row = 0; row < rows; row += rowsAtOnce) {
        const uint32_t top = row * texelRows, high = std::min(rowsAtOnce * texelRows, height - top);
        const uint8_t *texels = rgba + size_t(top) * width * 4;
        uint8_t *out = memory + layout.offset + row * layout.rowPitch;
        if (vk_is_block_format(format))
            vk_encode_blocks(format, texels, width, high, out);
        else
            vk_pack_texels(format, texels, size_t(width) * high, out);
    }
}

// Bytes of RGBA8 texels of the levels below the first: a third of the first at most.
static size_t vk_below_bytes(const vkImage_t &image) {
    size_t below = 0;
    for (uint32_t level = 1; level < image.mipLevels; level++)
        below += size_t(vk_level_texels(image.width, image.height, level)) * 4;
    return below;
}

// Calls emit(level, width, height, texels) for every level of the image, top first, with its
// RGBA8 texels. The levels below the first are made in memory of the caller's (image and staging
// memory may be slow to read), vk_below_bytes of it.
template <typename emit_t>
static void vk_each_level(const vkImage_t &image, const uint8_t *rgba, uint8_t *below, emit_t emit) {
    size_t made = 0;
    const uint8_t *above = rgba;
    for (uint32_t level = 0; level < image.mipLevels; level++) {
        const uint32_t w = std::max(image.width >> level, 1u), h = std::max(image.height >> level, 1u);
        const uint8_t *texels = rgba;
        if (level > 0) {
            uint8_t *dst = below + made;
            vk_half_level(above, std::max(image.width >> (level - 1), 1u), std::max(image.height >> (level - 1), 1u), dst);
            made += size_t(w) * h * 4;
            texels = dst;
        }
        emit(level, w, h, texels);
        above = texels;
    }
}

// The main thread's memory for the levels below the first: it lives as long as the back end
// and every byte of it is touched, so it counts in the program's peak.
static uint8_t *vk_mip_scratch(vkBackendState_t &vk, const vkImage_t &image) {
    const size_t below = vk_below_bytes(image);
    if (vk.mipScratch.size() < below)
        vk.mipScratch.resize(below);
    return vk.mipScratch.data();
}

// Every level of the picture at its place in the image's mapped memory.
static void vk_write_levels(const vkImage_t &image, const uint8_t *rgba, uint8_t *below,
                            const std::vector<VkSubresourceLayout> &layouts, uint8_t *memory) {
    vk_each_level(image, rgba, below, [&](uint32_t level, uint32_t w, uint32_t h, const uint8_t *texels) {
        vk_write_level(image.format, texels, w, h, layouts[level], memory);
    });
}

static void vk_level_worker(vkLevelWorkers_t &workers) {
    for (;;) {
        workers.queued.acquire();
        std::unique_lock<std::mutex> hold(workers.lock);
        // Each job's count finds its job or an earlier one left for it: only a stop's finds none.
        if (workers.queue.empty())
            return;   // stopping, with every job done
        vkLevelJob_t job = std::move(workers.queue.front());
        workers.queue.pop_front();
        hold.unlock();
        // The texels are the first level and then room for the levels below it, or, handed over,
        // only that room.
        const size_t top = job.handed.owner ? 0 : size_t(job.image.width) * job.image.height * 4;
        vk_write_levels(job.image, job.handed.owner ? job.handed.rgba : job.texels.data(), job.texels.data() + top,
                        job.layouts, job.memory);
        job.handed.owner.reset();   // the caller's pixels go here, off the lock
        hold.lock();
        workers.spare.push_back(std::move(job.texels));
        workers.pending--;
        hold.unlock();
        // Outside the lock: the main thread, woken, must not find it still held.
        workers.done.notify_all();
    }
}

// Starts the workers the first time a picture could use them; none on a machine of few cores.
static void vk_start_level_workers(vkLevelWorkers_t &workers) {
    workers.started = true;
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < VK_LEVEL_WORKERS_MIN_CORES)
        return;
    const unsigned count = std::min(VK_LEVEL_WORKERS_MAX, cores - 1);
    try {
        while (workers.threads.size() < count)
            workers.threads.emplace_back(vk_level_worker, std::ref(workers));
    } catch (const std::system_error &) {
        // A thread the system will not give: the ones started, or the main thread, do the work.
    }
}

static void vk_join_level_workers(vkLevelWorkers_t &workers) {
    // A count for each thread, after the jobs': each thread ends once the queue is empty.
    if (!workers.threads.empty())
        workers.queued.release(std::ptrdiff_t(workers.threads.size()));
    for (std::thread &thread : workers.threads)
        thread.join();
    workers.threads.clear();
    workers.spare.clear();
    workers.started = false;
}

vkLevelWorkers_t::~vkLevelWorkers_t() { vk_join_level_workers(*this); }

void vk_stop_level_workers(vkBackendState_t &vk) { vk_join_level_workers(vk.levelWorkers); }

// Hands the picture's levels to a worker, with the texels the caller handed over or else a copy
// of them, to be written into the mapped memory; false, with nothing handed out, where there
// are no workers or the picture is small.
static bool vk_hand_out_levels(vkBackendState_t &vk, const vkImage_t &image, const uint8_t *rgba,
                               vkHandedPixels_t &&handed,
                               std::vector<VkSubresourceLayout> &&layouts, uint8_t *memory) {
    vkLevelWorkers_t &workers = vk.levelWorkers;
    const size_t top = size_t(image.width) * image.height * 4;
    if (top < VK_LEVEL_JOB_MIN_BYTES)
        return false;
    if (!workers.started)
        vk_start_level_workers(workers);
    if (workers.threads.empty())
        return false;
    std::vector<uint8_t> texels;
    {
        std::unique_lock<std::mutex> hold(workers.lock);
        workers.done.wait(hold, [&] { return workers.pending < VK_LEVEL_JOBS_IN_FLIGHT; });
        if (!workers.spare.empty()) {
            texels = std::move(workers.spare.back());
            workers.spare.pop_back();
        }
    }
    // The copy is made outside the lock: only this thread hands out jobs, so its place stays free.
    // Handed-over texels need none: the main thread's pass over them was most of its share.
    const size_t copied = handed.owner ? 0 : top;
    texels.resize(copied + vk_below_bytes(image));
    if (copied > 0)
        memcpy(texels.data(), rgba, copied);
    {
        std::lock_guard<std::mutex> hold(workers.lock);
        workers.queue.push_back(vkLevelJob_t{ image, std::move(texels), std::move(handed), std::move(layouts), memory });
        workers.pending++;
    }
    workers.queued.release();
    return true;
}

vkStatus_t vk_wait_levels(vkBackendState_t &vk) {
    vkLevelWorkers_t &workers = vk.levelWorkers;
    {
        std::unique_lock<std::mutex> hold(workers.lock);
        workers.done.wait(hold, [&] { return workers.pending == 0; });
        workers.spare.clear();   // the texels' copies count in the peak only while pictures are made
    }
    VkResult flushed = VK_SUCCESS;
    for (const vkWrittenMemory_t &written : vk.writtenMemory) {
        if (!written.coherent && flushed == VK_SUCCESS) {
            VkMappedMemoryRange range{ VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE, nullptr, written.memory, 0,
                                       VK_WHOLE_SIZE };
            flushed = vk.fn.vkFlushMappedMemoryRanges(vk.device, 1, &range);
        }
        vk.fn.vkUnmapMemory(vk.device, written.memory);
    }
    vk.writtenMemory.clear();
    VK_CHECK(vk, flushed);
    return vkStatus_t::Ok;
}

// The open batch's commands and staged bytes go to the device, and the staging buffer is free
// again once they are done.
vkStatus_t vk_flush_uploads(vkBackendState_t &vk) {
    if (vkStatus_t s = vk_wait_levels(vk); s != vkStatus_t::Ok)
        return s;
    if (!vk.uploadOpen)
        return vkStatus_t::Ok;
    vk.uploadOpen = false;
    const VkDeviceSize bytes = vk.stagingUsed;
    vk.stagingUsed = 0;
    if (vk.deviceLost)
        return vkStatus_t::DeviceLost;
    if (vkStatus_t s = vk_flush_buffer(vk, vk.staging); s != vkStatus_t::Ok)
        return s;
    vk.maxFlushBytes = std::max(vk.maxFlushBytes, uint32_t(std::min<VkDeviceSize>(bytes, UINT32_MAX)));
    vk.flushCount++;
    return vk_finish_upload(vk, "vk_flush_staging_buffer");
}

static vkStatus_t vk_open_batch(vkBackendState_t &vk) {
    if (vk.uploadOpen)
        return vkStatus_t::Ok;
    if (vkStatus_t s = vk_begin_upload(vk); s != vkStatus_t::Ok)
        return s;
    vk.uploadOpen = true;
    return vkStatus_t::Ok;
}

// Every level of the image, staged at the batch's end, copied in one command of the open batch;
// the image ends ready for the fragment shader once the batch is flushed. A batch ends when the
// next picture does not fit the staging buffer, or before anything that needs the pictures (a
// frame, a read-back, a picture's change or end).
static vkStatus_t vk_stage_image(vkBackendState_t &vk, const vkImage_t &image, const uint8_t *rgba) {
    const VkDeviceSize bytes = vk_staged_bytes(image);
    if (vk.uploadOpen && vk.stagingUsed + bytes > vk.staging.size)
        if (vkStatus_t s = vk_flush_uploads(vk); s != vkStatus_t::Ok)
            return s;
    if (vk.staging.size < bytes)
        if (vkStatus_t s = vk_create_staging_buffer(vk, bytes); s != vkStatus_t::Ok)
            return s;
    if (vkStatus_t s = vk_open_batch(vk); s != vkStatus_t::Ok)
        return s;
    uint8_t *staged = static_cast<uint8_t *>(vk.staging.mapped) + vk.stagingUsed;
    std::vector<VkBufferImageCopy> &copies = vk.levelCopies;
    copies.resize(image.mipLevels);
    VkDeviceSize at = 0;
    vk_each_level(image, rgba, vk_mip_scratch(vk, image), [&](uint32_t level, uint32_t w, uint32_t h, const uint8_t *texels) {
        VkSubresourceLayout packed{};
        packed.offset = at;
        packed.rowPitch = vk_level_bytes(image.format, w, h) / vk_level_rows(image.format, h);
        vk_write_level(image.format, texels, w, h, packed, staged);
        VkBufferImageCopy &copy = copies[level];
        copy = VkBufferImageCopy{};
        copy.bufferOffset = vk.stagingUsed + at;
        copy.imageSubresource = { VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1 };
        copy.imageExtent = { w, h, 1 };
        at += (vk_image_level_bytes(image, level) + 15) & ~VkDeviceSize(15);
    });
    vk.stagingUsed += bytes;

    VkCommandBuffer cmd = vk.uploadCmd;
    vk_image_barrier(vk, cmd, image.handle, 0, image.mipLevels, VK_IMAGE_LAYOUT_UNDEFINED,
                     VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT,
                     VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    vk.fn.vkCmdCopyBufferToImage(cmd, vk.staging.handle, image.handle, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                 image.mipLevels, copies.data());
    vk_image_barrier(vk, cmd, image.handle, 0, image.mipLevels, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                     VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT,
                     VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    return vkStatus_t::Ok;
}

// The path this device gives a picture of the image's format, size and levels.
static vkPicturePath_t vk_image_path(vkBackendState_t &vk, const vkImage_t &image, VkImageUsageFlags usage) {
    if (vk.properties.deviceType != VK_PHYSICAL_DEVICE_TYPE_CPU)
        return vkPicturePath_t::Staged;
    VkFormatProperties features{};
    vk.fn.vkGetPhysicalDeviceFormatProperties(vk.physicalDevice, image.format, &features);
    VkImageFormatProperties limits{};
    const VkResult result = vk.fn.vkGetPhysicalDeviceImageFormatProperties(
        vk.physicalDevice, image.format, VK_IMAGE_TYPE_2D, VK_IMAGE_TILING_LINEAR, usage, 0, &limits);
    return vk_picture_path(vk.properties.deviceType, features.linearTilingFeatures, result, limits, image.width,
                           image.height, image.mipLevels);
}

// A linear image in memory the CPU sees, with its view. Ok with *placed false, and nothing
// left made, when the device gives such an image no host-visible memory.
static vkStatus_t vk_create_direct_image(vkBackendState_t &vk, vkImage_t *image, VkImageUsageFlags usage,
                                         bool *coherent, bool *placed) {
    *placed = false;
    if (vkStatus_t s = vk_new_image(vk, image->format, { image->width, image->height }, image->mipLevels, usage,
                                    VK_IMAGE_TILING_LINEAR, &image->handle);
        s != vkStatus_t::Ok)
        return s;
    VkMemoryRequirements needs;
    vk.fn.vkGetImageMemoryRequirements(vk.device, image->handle, &needs);
    uint32_t type = vk_match_memory_type(vk.memory, needs.memoryTypeBits, VK_MEMORY_MAPPED);
    if (type == VK_MEMORY_TYPE_NONE)
        type = vk_match_memory_type(vk.memory, needs.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT);
    if (type == VK_MEMORY_TYPE_NONE) {
        vk.fn.vkDestroyImage(vk.device, image->handle, nullptr);
        image->handle = VK_NULL_HANDLE;
        return vkStatus_t::Ok;
    }
    if (vkStatus_t s = vk_allocate(vk, needs, type, &image->memory, coherent); s != vkStatus_t::Ok)
        return s;
    VK_CHECK(vk, vk.fn.vkBindImageMemory(vk.device, image->handle, image->memory, 0));
    if (vkStatus_t s = vk_new_view(vk, image->handle, image->format, image->mipLevels, VK_IMAGE_ASPECT_COLOR_BIT,
                                   &image->view);
        s != vkStatus_t::Ok)
        return s;
    *placed = true;
    return vkStatus_t::Ok;
}

// Every level written by the CPU where the device says it lies, through one mapping, by a level
// worker where there are any (the mapping then stays until vk_wait_levels); the image's move to
// the shader's layout is recorded in the open batch, so it is ready once the batch is flushed, as
// a staged one is.
static vkStatus_t vk_write_direct_image(vkBackendState_t &vk, const vkImage_t &image, const uint8_t *rgba,
                                        vkHandedPixels_t &&handed, bool coherent) {
    void *mapped = nullptr;
    VkResult result = vk.fn.vkMapMemory(vk.device, image.memory, 0, VK_WHOLE_SIZE, 0, &mapped);
    VK_CHECK(vk, result);
    uint8_t *memory = static_cast<uint8_t *>(mapped);
    std::vector<VkSubresourceLayout> layouts(image.mipLevels);
    for (uint32_t level = 0; level < image.mipLevels; level++) {
        const VkImageSubresource part{ VK_IMAGE_ASPECT_COLOR_BIT, level, 0 };
        vk.fn.vkGetImageSubresourceLayout(vk.device, image.handle, &part, &layouts[level]);
    }
    if (vk_hand_out_levels(vk, image, rgba, std::move(handed), std::move(layouts), memory)) {
        vk.writtenMemory.push_back({ image.memory, coherent });
    } else {
        vk_write_levels(image, rgba, vk_mip_scratch(vk, image), layouts, memory);
        VkResult flushed = VK_SUCCESS;
        if (!coherent) {
            VkMappedMemoryRange range{ VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE, nullptr, image.memory, 0,
                                       VK_WHOLE_SIZE };
            flushed = vk.fn.vkFlushMappedMemoryRanges(vk.device, 1, &range);
        }
        vk.fn.vkUnmapMemory(vk.device, image.memory);
        VK_CHECK(vk, flushed);
    }
    if (vkStatus_t s = vk_open_batch(vk); s != vkStatus_t::Ok)
        return s;
    vk_image_barrier(vk, vk.uploadCmd, image.handle, 0, image.mipLevels, VK_IMAGE_LAYOUT_PREINITIALIZED,
                     VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_HOST_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT,
                     VK_PIPELINE_STAGE_HOST_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    return vkStatus_t::Ok;
}

vkStatus_t vk_update_image(vkBackendState_t &vk, vkImage_t *image, const uint8_t *rgba) {
    if (vk.deviceLost)
        return vkStatus_t::DeviceLost;
    if (!vk.ready || !image || !rgba)
        return vk_fail(vk, "vk_update_image: no image to update");
    if (vkStatus_t s = vk_wait_levels(vk); s != vkStatus_t::Ok)
        return s;
    VK_CHECK(vk, vk_device_wait_idle(vk));
    if (vkStatus_t s = vk_stage_image(vk, *image, rgba); s != vkStatus_t::Ok)
        return s;
    return vk_flush_uploads(vk);
}

void vk_write_image_descriptor(vkBackendState_t &vk, vkImage_t *image) {
    VkDescriptorImageInfo info{ vk.sampler, image->view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL };
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = image->descriptor;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &info;
    vk.fn.vkUpdateDescriptorSets(vk.device, 1, &write, 0, nullptr);
}

// On a CPU device a picture is written straight into its image, where the device allows it;
// everywhere else, and for a picture it does not allow, it goes through the staging buffer.
static vkStatus_t vk_make_picture(vkBackendState_t &vk, vkImage_t *image, const uint8_t *rgba,
                                  vkHandedPixels_t &&handed) {
    const VkImageUsageFlags usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (vk_image_path(vk, *image, usage) == vkPicturePath_t::Direct) {
        bool coherent = true, placed = false;
        if (vkStatus_t s = vk_create_direct_image(vk, image, usage, &coherent, &placed); s != vkStatus_t::Ok)
            return s;
        if (placed)
            return vk_write_direct_image(vk, *image, rgba, std::move(handed), coherent);
    }
    if (vkStatus_t s = vk_create_image_object(vk, image->format, { image->width, image->height },
                                              image->mipLevels, usage, VK_IMAGE_ASPECT_COLOR_BIT, &image->handle,
                                              &image->memory, &image->view);
        s != vkStatus_t::Ok)
        return s;
    return vk_stage_image(vk, *image, rgba);
}

static vkStatus_t vk_fill_image(vkBackendState_t &vk, vkImage_t *image, const uint8_t *rgba, bool mipmaps,
                                int textureBits, bool compress, vkHandedPixels_t &&handed) {
    image->format = vk_picture_format(vk, rgba, size_t(image->width) * image->height, textureBits, compress);
    if (mipmaps)
        for (uint32_t side = std::max(image->width, image->height); side > 1; side >>= 1)
            image->mipLevels++;
    if (vkStatus_t s = vk_make_picture(vk, image, rgba, std::move(handed)); s != vkStatus_t::Ok)
        return s;

    VkDescriptorSetAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    alloc.descriptorPool = vk.descriptorPool;
    alloc.descriptorSetCount = 1;
    alloc.pSetLayouts = &vk.imageLayout;
    VkResult result = vk.fn.vkAllocateDescriptorSets(vk.device, &alloc, &image->descriptor);
    if (result < 0)
        image->descriptor = VK_NULL_HANDLE;
    VK_CHECK(vk, result);
    vk_write_image_descriptor(vk, image);
    return vkStatus_t::Ok;
}

vkStatus_t vk_create_image(vkBackendState_t &vk, uint32_t width, uint32_t height, const uint8_t *rgba, bool mipmaps,
                           vkImage_t **out, int textureBits, bool compress, vkHandedPixels_t handed) {
    *out = nullptr;
    if (vk.deviceLost)
        return vkStatus_t::DeviceLost;
    if (!vk.ready)
        return vk_fail(vk, "vk_create_image: the back end is not running");
    const uint32_t limit = vk.properties.limits.maxImageDimension2D;
    if (!rgba || width == 0 || height == 0 || width > limit || height > limit)
        return vk_fail(vk, "vk_create_image: bad image %ux%u (largest side %u)", width, height, limit);

    auto *image = new vkImage_t;
    image->width = width;
    image->height = height;
    vkStatus_t s = vk_fill_image(vk, image, rgba, mipmaps, textureBits, compress, std::move(handed));
    if (s != vkStatus_t::Ok) {
        vk_destroy_image(vk, image);
        return s;
    }
    vk.images.push_back(image);
    *out = image;
    return vkStatus_t::Ok;
}

void vk_destroy_image(vkBackendState_t &vk, vkImage_t *image) {
    vk_wait_levels(vk);   // a worker may still be writing its levels; a failed flush changes nothing here
    if (image->descriptor != VK_NULL_HANDLE)
        vk.fn.vkFreeDescriptorSets(vk.device, vk.descriptorPool, 1, &image->descriptor);
    if (image->view != VK_NULL_HANDLE)
        vk.fn.vkDestroyImageView(vk.device, image->view, nullptr);
    if (image->handle != VK_NULL_HANDLE)
        vk.fn.vkDestroyImage(vk.device, image->handle, nullptr);
    if (image->memory != VK_NULL_HANDLE)
        vk.fn.vkFreeMemory(vk.device, image->memory, nullptr);
    delete image;
}

// The read-back buffer prefers cached memory: the CPU reads every byte of it.
static vkStatus_t vk_ensure_readback(vkBackendState_t &vk, VkDeviceSize bytes) {
    if (vk.readback.size >= bytes)
        return vkStatus_t::Ok;
    vk_destroy_buffer(vk, &vk.readback);
    // Its own search, never relaxed: host-visible is a must, cached only a wish.
    auto chooseType = [&](uint32_t typeBits) {
        const VkMemoryPropertyFlags cached = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
        const VkMemoryPropertyFlags visible = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        vk.fn.vkGetPhysicalDeviceMemoryProperties(vk.physicalDevice, &vk.memory);
        uint32_t type = vk_match_memory_type(vk.memory, typeBits, cached);
        if (type == VK_MEMORY_TYPE_NONE)
            type = vk_match_memory_type(vk.memory, typeBits, visible);
        if (type == VK_MEMORY_TYPE_NONE)
            vk_fail(vk, "Vulkan: failed to find matching memory type (bits 0x%x props 0x%x)", typeBits,
                    unsigned(visible));
        return type;
    };
    return vk_create_mapped_buffer(vk, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, chooseType, &vk.readback);
}

vkStatus_t vk_read_pixels(vkBackendState_t &vk, std::vector<uint8_t> *rgba, uint32_t *width, uint32_t *height) {
    *width = vk.extent.width;
    *height = vk.extent.height;
    const size_t pixels = size_t(*width) * *height;
    if (vk.deviceLost) {
        rgba->assign(pixels * 4, 0);
        return vkStatus_t::DeviceLost;
    }
    if (!vk.ready || !vk.anyFrameDrawn || vk.lastSubmittedFrame < 0 || vk.inFrame)
        return vk_fail(vk, "vk_read_pixels: no finished frame to read");

    VkResult result = vk.fn.vkWaitForFences(vk.device, 1, &vk.frames[vk.lastSubmittedFrame].fence, VK_TRUE,
                                            VK_READBACK_FENCE_TIMEOUT);
    if (result == VK_ERROR_DEVICE_LOST) {
        vk_printf(vk, VKP_WARNING, "Vulkan: %s returned %s in %s -- skipping pixel readback\n", "vkWaitForFences",
                  vk_result_name(result).c_str(), "vk_read_pixels");
        vk_note_device_lost(vk, "vk_read_pixels/vkWaitForFences");
        rgba->assign(pixels * 4, 0);
        return vkStatus_t::DeviceLost;
    }
    if (result != VK_SUCCESS)
        return vk_fail(vk, "%s: vkWaitForFences returned %s", "vk_read_pixels", vk_result_name(result).c_str());

    if (vkStatus_t s = vk_ensure_readback(vk, pixels * 4); s != vkStatus_t::Ok)
        return s;
    if (vkStatus_t s = vk_flush_uploads(vk); s != vkStatus_t::Ok)   // the read-back takes the upload commands
        return s;
    if (vkStatus_t s = vk_begin_upload(vk); s != vkStatus_t::Ok)
        return s;
    // The frame's render pass left the colour copy ready to be read by transfers.
    VkBufferImageCopy copy{};
    copy.imageSubresource = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1 };
    copy.imageExtent = { *width, *height, 1 };
    vk.fn.vkCmdCopyImageToBuffer(vk.uploadCmd, vk.color.handle, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                 vk.readback.handle, 1, &copy);
    VkMemoryBarrier toHost{ VK_STRUCTURE_TYPE_MEMORY_BARRIER, nullptr, VK_ACCESS_TRANSFER_WRITE_BIT,
                            VK_ACCESS_HOST_READ_BIT };
    vk.fn.vkCmdPipelineBarrier(vk.uploadCmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                               &toHost, 0, nullptr, 0, nullptr);
    if (vkStatus_t s = vk_finish_upload(vk, "vk_read_pixels"); s != vkStatus_t::Ok) {
        if (s == vkStatus_t::DeviceLost)
            rgba->assign(pixels * 4, 0);
        return s;
    }
    if (!vk.readback.coherent) {
        VkMappedMemoryRange range{ VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE, nullptr, vk.readback.memory, 0,
                                   VK_WHOLE_SIZE };
        VK_CHECK(vk, vk.fn.vkInvalidateMappedMemoryRanges(vk.device, 1, &range));
    }

    rgba->resize(pixels * 4);
    const uint8_t *src = static_cast<const uint8_t *>(vk.readback.mapped);
    const bool bgra = vk.surfaceFormat.format == VK_FORMAT_B8G8R8A8_UNORM ||
                      vk.surfaceFormat.format == VK_FORMAT_B8G8R8A8_SRGB;
    uint8_t *dst = rgba->data();
    for (size_t i = 0; i < pixels; i++, src += 4, dst += 4) {
        dst[0] = bgra ? src[2] : src[0];
        dst[1] = src[1];
        dst[2] = bgra ? src[0] : src[2];
        dst[3] = src[3];
    }
    return vkStatus_t::Ok;
}
