// renderer/tr_diag.h — what the host asks of the renderer directly, beside the export table:
// whether the GPU device was lost, and the texts of the GPU report and the registration line.
#pragma once
#include <cstdint>

// The device-loss record. The flag is set by the first lost-device report of an episode and
// cleared by the host after its renderer restart (and by every back-end start-up); the text,
// the call that reported the loss, outlives both until the next episode replaces it.
int vk_query_device_lost();
void vk_clear_device_lost();
const char *vk_device_lost_call();   // "" before any loss

// Images made since registration began, for the registration line.
struct registrationStats_t {
    int clampPicmip;
    int clampMaxSize;
    uint32_t imageCount;
    uint32_t reducedCount;
    uint32_t uploadedBytes;
    uint32_t unclampedBytes;
    uint32_t biggestBytes;
    char biggestName[64];
};

// Both write into the buffer and return the length written; 0 (buffer untouched) for a null
// buffer or a size below 2. The report may only be asked for while the back end runs.
int vk_format_gpu_report(char *buffer, int size);
int vk_format_registration_stats(char *buffer, int size);
void vk_reset_registration_stats();
