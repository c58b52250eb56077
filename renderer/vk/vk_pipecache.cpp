// The driver's pipeline cache kept between runs in one file of the home folder. The file is
// outside data: anything in it that does not fit this device and driver exactly only costs the
// speed-up, and it is replaced whole at the next save.
#include "renderer/vk/vk_state.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

uint32_t vk_fnv1a(const void *data, size_t length) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    uint32_t hash = 0x811C9DC5u;
    for (size_t i = 0; i < length; i++) {
        hash ^= p[i];
        hash *= 0x01000193u;
    }
    return hash;
}

vkCacheFile_t vk_check_pipeline_cache_header(const pipelineCacheHeader_t &h, uint64_t fileLength,
                                             const VkPhysicalDeviceProperties &device) {
    if (fileLength < sizeof(pipelineCacheHeader_t))
        return vkCacheFile_t::Short;
    const bool same = h.magic == VK_PIPELINE_CACHE_MAGIC && h.version == VK_PIPELINE_CACHE_VERSION &&
                      h.dataSize != 0 && h.dataSize <= VK_PIPELINE_CACHE_MAX_BYTES &&
                      fileLength == uint64_t(h.dataSize) + sizeof(pipelineCacheHeader_t) &&
                      h.vendorID == device.vendorID && h.deviceID == device.deviceID &&
                      h.driverVersion == device.driverVersion &&
                      memcmp(h.pipelineCacheUUID, device.pipelineCacheUUID, VK_UUID_SIZE) == 0;
    return same ? vkCacheFile_t::Usable : vkCacheFile_t::HeaderMismatch;
}

vkCacheFile_t vk_check_pipeline_cache_file(const uint8_t *bytes, size_t length,
                                           const VkPhysicalDeviceProperties &device, const uint8_t **blob,
                                           uint32_t *blobSize) {
    *blob = nullptr;
    *blobSize = 0;
    if (!bytes || length < sizeof(pipelineCacheHeader_t))
        return vkCacheFile_t::Short;
    pipelineCacheHeader_t header;
    memcpy(&header, bytes, sizeof(header));
    if (vkCacheFile_t c = vk_check_pipeline_cache_header(header, length, device); c != vkCacheFile_t::Usable)
        return c;
    const uint8_t *data = bytes + sizeof(header);
    if (vk_fnv1a(data, header.dataSize) != header.dataHash)
        return vkCacheFile_t::HashMismatch;
    *blob = data;
    *blobSize = header.dataSize;
    return vkCacheFile_t::Usable;
}

const char *vk_pipeline_cache_message(vkCacheFile_t check) {
    switch (check) {
    case vkCacheFile_t::HeaderMismatch:
        return "Vulkan: pipeline cache header mismatch, ignoring\n";
    case vkCacheFile_t::HashMismatch:
        return "Vulkan: pipeline cache hash mismatch, ignoring\n";
    default:
        return nullptr;
    }
}

std::string vk_pipeline_cache_path(const vkBackendState_t &vk) {
    if (vk.desc.pipelineCacheFolder.empty())
        return std::string();
    char path[4096];
    const int n = snprintf(path, sizeof(path), "%s/%s", vk.desc.pipelineCacheFolder.c_str(), VK_PIPELINE_CACHE_FILE);
    // A cut-off path would name some other file.
    if (n < 0 || size_t(n) >= sizeof(path))
        return std::string();
    return path;
}

vkCacheFile_t vk_read_pipeline_cache_file(const char *path, const VkPhysicalDeviceProperties &device,
                                          std::vector<uint8_t> *blob) {
    blob->clear();
    FILE *f = path && path[0] ? fopen(path, "rb") : nullptr;
    if (!f)
        return vkCacheFile_t::Missing;
    long length = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        length = ftell(f);
    pipelineCacheHeader_t header;
    if (length < long(sizeof(header)) || fseek(f, 0, SEEK_SET) != 0 || fread(&header, sizeof(header), 1, f) != 1) {
        fclose(f);
        return length < 0 ? vkCacheFile_t::Missing : vkCacheFile_t::Short;
    }
    // The length is checked against the header before anything of that size is allocated.
    vkCacheFile_t check = vk_check_pipeline_cache_header(header, uint64_t(length), device);
    if (check == vkCacheFile_t::Usable) {
        blob->resize(header.dataSize);
        if (fread(blob->data(), 1, blob->size(), f) != blob->size())
            check = vkCacheFile_t::Short;
        else if (vk_fnv1a(blob->data(), blob->size()) != header.dataHash)
            check = vkCacheFile_t::HashMismatch;
    }
    fclose(f);
    if (check != vkCacheFile_t::Usable)
        blob->clear();
    return check;
}

// The last attempt, the only one whose failure stops the start.
static vkStatus_t vk_create_empty_pipeline_cache(vkBackendState_t &vk, const VkPipelineCacheCreateInfo &ci) {
    const VkResult result = vk.fn.vkCreatePipelineCache(vk.device, &ci, nullptr, &vk.pipelineCache);
    if (result != VK_SUCCESS)
        vk.pipelineCache = VK_NULL_HANDLE;
    return vk_check_result(vk, result, "qvkCreatePipelineCache( vk.device, &ci, NULL, &vk.pipelineCache )");
}

vkStatus_t vk_load_pipeline_cache(vkBackendState_t &vk) {
    std::vector<uint8_t> blob;
    const std::string path = vk_pipeline_cache_path(vk);
    const vkCacheFile_t check = vk_read_pipeline_cache_file(path.c_str(), vk.properties, &blob);
    if (const char *message = vk_pipeline_cache_message(check))
        vk_printf(vk, VKP_DEVELOPER, "%s", message);
    VkPipelineCacheCreateInfo ci{};
    ci.sType = VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO;
    if (!blob.empty()) {
        ci.initialDataSize = blob.size();
        ci.pInitialData = blob.data();
        if (vk.fn.vkCreatePipelineCache(vk.device, &ci, nullptr, &vk.pipelineCache) == VK_SUCCESS) {
            vk_printf(vk, VKP_DEVELOPER, "Vulkan: seeded pipeline cache from disk (%u bytes)\n",
                      uint32_t(blob.size()));
            return vkStatus_t::Ok;
        }
        // The driver would not take the data: an empty cache, and this attempt counts.
        vk.pipelineCache = VK_NULL_HANDLE;
        ci.initialDataSize = 0;
        ci.pInitialData = nullptr;
        return vk_create_empty_pipeline_cache(vk, ci);
    }
    if (vk.fn.vkCreatePipelineCache(vk.device, &ci, nullptr, &vk.pipelineCache) == VK_SUCCESS)
        return vkStatus_t::Ok;
    return vk_create_empty_pipeline_cache(vk, ci);
}

void vk_save_pipeline_cache(vkBackendState_t &vk) {
    const std::string path = vk_pipeline_cache_path(vk);
    if (vk.pipelineCache == VK_NULL_HANDLE || !vk.fn.vkGetPipelineCacheData || path.empty())
        return;
    size_t size = 0;
    if (vk.fn.vkGetPipelineCacheData(vk.device, vk.pipelineCache, &size, nullptr) != VK_SUCCESS || size == 0)
        return;
    std::vector<uint8_t> data(size);
    // VK_INCOMPLETE too: the cache grew in between, and a part of it is not worth keeping.
    if (vk.fn.vkGetPipelineCacheData(vk.device, vk.pipelineCache, &size, data.data()) != VK_SUCCESS || size == 0 ||
        size > data.size() || size > UINT32_MAX)
        return;
    data.resize(size);

    VkPhysicalDeviceProperties device{};
    vk.fn.vkGetPhysicalDeviceProperties(vk.physicalDevice, &device);
    pipelineCacheHeader_t header{};
    header.magic = VK_PIPELINE_CACHE_MAGIC;
    header.version = VK_PIPELINE_CACHE_VERSION;
    header.dataSize = uint32_t(size);
    header.dataHash = vk_fnv1a(data.data(), size);
    header.vendorID = device.vendorID;
    header.deviceID = device.deviceID;
    header.driverVersion = device.driverVersion;
    memcpy(header.pipelineCacheUUID, device.pipelineCacheUUID, VK_UUID_SIZE);

    // Written whole beside the old file and renamed over it, so a run that stops half-way, or a
    // full disk, leaves the old file as it was and no temporary file behind.
    const std::string temp = path + ".tmp";
    FILE *f = fopen(temp.c_str(), "wb");
    if (!f)
        return;
    bool complete = fwrite(&header, sizeof(header), 1, f) == 1 && fwrite(data.data(), 1, size, f) == size;
    // A full disk may show only at the flush or the close.
    complete = fflush(f) == 0 && complete;
    complete = fclose(f) == 0 && complete;
    if (!complete || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return;
    }
    vk_printf(vk, VKP_DEVELOPER, "Vulkan: saved pipeline cache (%u bytes)\n", uint32_t(size));
}

void vk_destroy_pipeline_cache(vkBackendState_t &vk) {
    if (vk.pipelineCache != VK_NULL_HANDLE && vk.device != VK_NULL_HANDLE)
        vk.fn.vkDestroyPipelineCache(vk.device, vk.pipelineCache, nullptr);
    vk.pipelineCache = VK_NULL_HANDLE;
}
