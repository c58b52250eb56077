// tests/fuzz/pipecache/fuzz_pipecache.cpp — the pipeline cache file as a start reads it, from a
// file, up to the blob it would give the driver. The file reader and the check of the same bytes
// in memory must agree, and a blob handed on must be exactly the file's data with its hash.
#include "renderer/vk/vk_backend.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The device the seeds were written for (tests/fuzz/run-pipecache.sh makes them).
VkPhysicalDeviceProperties Device() {
    VkPhysicalDeviceProperties p{};
    p.vendorID = 0x10005;
    p.deviceID = 0;
    p.driverVersion = 1;
    for (unsigned i = 0; i < VK_UUID_SIZE; i++)
        p.pipelineCacheUUID[i] = uint8_t(i);
    return p;
}

const std::string &FilePath() {
    static const std::string path = "/tmp/fuzz-pipecache-" + std::to_string(getpid()) + ".bin";
    return path;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const VkPhysicalDeviceProperties device = Device();
    FILE *f = fopen(FilePath().c_str(), "wb");
    if (!f)
        __builtin_trap();
    if (size > 0 && fwrite(data, 1, size, f) != size)
        __builtin_trap();
    fclose(f);

    std::vector<uint8_t> blob;
    const vkCacheFile_t fromFile = vk_read_pipeline_cache_file(FilePath().c_str(), device, &blob);
    const uint8_t *inMemory = nullptr;
    uint32_t inMemorySize = 0;
    const vkCacheFile_t fromMemory = vk_check_pipeline_cache_file(data, size, device, &inMemory, &inMemorySize);
    unlink(FilePath().c_str());

    if (fromFile != fromMemory)
        __builtin_trap();
    if (fromFile != vkCacheFile_t::Usable) {
        if (!blob.empty() || inMemory || inMemorySize)
            __builtin_trap();
        return 0;
    }
    pipelineCacheHeader_t header;
    memcpy(&header, data, sizeof(header));
    if (blob.empty() || blob.size() != header.dataSize || size != sizeof(header) + blob.size() ||
        inMemorySize != blob.size() || memcmp(inMemory, blob.data(), blob.size()) != 0 ||
        memcmp(data + sizeof(header), blob.data(), blob.size()) != 0 ||
        vk_fnv1a(blob.data(), blob.size()) != header.dataHash)
        __builtin_trap();
    return 0;
}
