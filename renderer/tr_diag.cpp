// Device-loss record, the GPU report and the registration line. The loss record and the device
// values live outside the back end, so they outlive a renderer restart.
#include "renderer/tr_local.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

static std::atomic<int> vk_device_lost{ 0 };
static char vk_device_lost_at[64];
static VkPhysicalDeviceProperties vk_report_props;

int vk_query_device_lost() { return vk_device_lost.load(); }
void vk_clear_device_lost() { vk_device_lost.store(0); }
const char *vk_device_lost_call() { return vk_device_lost_at; }

void R_NoteDeviceLost(const char *callText) {
    // The back end prints the VKDIAG line itself, once per episode; here the host's copy is kept.
    if (vk_device_lost.load())
        return;
    Q_strncpyz(vk_device_lost_at, callText ? callText : "?", sizeof(vk_device_lost_at));
    vk_device_lost.store(1);
}

void R_BackendStarted(const VkPhysicalDeviceProperties &props) {
    vk_report_props = props;
    vk_device_lost.store(0);   // a new device starts healthy; the old text stays
}

void vk_reset_registration_stats() {
    registrationStats_t &s = tr.stats;
    s.imageCount = s.reducedCount = s.uploadedBytes = s.unclampedBytes = s.biggestBytes = 0;
    s.biggestName[0] = '\0';
}

// Appends to the text in the buffer, cut at the buffer's end.
static void R_Append(char *buffer, int size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
static void R_Append(char *buffer, int size, const char *fmt, ...) {
    const int used = int(strlen(buffer));
    if (used >= size - 1)
        return;
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer + used, size_t(size - used), fmt, args);
    va_end(args);
}

int vk_format_registration_stats(char *buffer, int size) {
    if (!buffer || size < 2)
        return 0;
    const registrationStats_t &s = tr.stats;
    const uint32_t saved = s.unclampedBytes > s.uploadedBytes ? s.unclampedBytes - s.uploadedBytes : 0;
    buffer[0] = '\0';
    R_Append(buffer, size,
             "registration   : %u images, %u MB uploaded (clamp %d/%d) -- %u of them reduced, saved %u MB vs "
             "unclamped, biggest %u KB (%s)\n",
             s.imageCount, s.uploadedBytes >> 20, s.clampPicmip, s.clampMaxSize, s.reducedCount, saved >> 20,
             s.biggestBytes >> 10, s.biggestName[0] ? s.biggestName : "(none)");
    return int(strlen(buffer));
}

int vk_format_gpu_report(char *buffer, int size) {
    if (!buffer || size < 2)
        return 0;
    // The back end's figures are its own while the render thread runs a list; a failure it met
    // is not raised here, since the report is what the host writes while it handles one.
    if (tr.config.smpActive && ri.WaitRenderIdle && !R_OnRenderThread())
        ri.WaitRenderIdle();
    buffer[0] = '\0';
    const VkPhysicalDeviceProperties &p = vk_report_props;
    const vkBackendStats_t stats = tr.backend ? tr.backend->Stats() : vkBackendStats_t{};
    R_Append(buffer, size,
             "GPU            : %s\n  vendor 0x%04X device 0x%04X  api %u.%u.%u  driver 0x%08X\n  maxImageDimension2D %u"
             "   colorSamples 0x%X depthSamples 0x%X\n  render %dx%d   MSAA %s\ndevice lost at : %s\n",
             p.deviceName, p.vendorID, p.deviceID, p.apiVersion >> 22, (p.apiVersion >> 12) & 0x3ff,
             p.apiVersion & 0xfff, p.driverVersion, p.limits.maxImageDimension2D,
             unsigned(p.limits.sampledImageColorSampleCounts), unsigned(p.limits.sampledImageDepthSampleCounts),
             int(stats.renderWidth), int(stats.renderHeight), "off",
             vk_device_lost_at[0] ? vk_device_lost_at : "(none recorded)");
    // This back end gives every image memory of its own, so it keeps no chunks to count.
    const int worldBytes = tr.world ? int(std::min<size_t>(tr.world->vertexBytes, INT32_MAX)) : 0;
    R_Append(buffer, size,
             "image chunks   : %u / %u  used %u MB (cap %u MB, chunk %u MB)\nworld VBO      : %d KB (static map "
             "geometry)\ndyn geometry   : %u KB per-frame tess buffer\nstaging buffer : %u KB\npipelines      : %u\n",
             0u, 56u, 0u, 0u, 0u, worldBytes / 1024, unsigned(stats.geometryBufferBytes >> 10),
             unsigned(stats.stagingBytes >> 10), stats.pipelineDefs);
    R_Append(buffer, size, "upload queue   : cap %u KB, %u flushes, max atom %u KB\n", 0u, stats.flushCount,
             stats.maxFlushBytes >> 10);
    char line[256];
    vk_format_registration_stats(line, sizeof(line));
    R_Append(buffer, size, "%s", line);
    R_Append(buffer, size, "memory heaps   :");
    const VkPhysicalDeviceMemoryProperties memory =
        tr.backend ? tr.backend->MemoryProperties() : VkPhysicalDeviceMemoryProperties{};
    for (uint32_t i = 0; i < memory.memoryHeapCount && i < VK_MAX_MEMORY_HEAPS && int(strlen(buffer)) < size - 32;
         i++)
        R_Append(buffer, size, " [%u]%uMB%s", i, unsigned(memory.memoryHeaps[i].size >> 20),
                 (memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) ? "(local)" : "");
    R_Append(buffer, size, "\n");
    return int(strlen(buffer));
}
