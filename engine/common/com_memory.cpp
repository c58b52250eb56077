// engine/common/com_memory.cpp — the hunk (level data, cleared between levels), the zone and time.
// Each block is its own heap allocation, so the address sanitizer guards every one of them; the
// hunk keeps a budget so a runaway level load fails with a clear error instead of eating the machine.
#include "engine/common/common.h"
#include "engine/common/cvar.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
std::vector<void *> hunkBlocks;
long long hunkUsed = 0;
int frameMsec = 0;

long long HunkBudget() {
    static cvar_t *megs = Cvar_Get("com_hunkMegs", "256", CVAR_LATCH | CVAR_ARCHIVE);
    long long budget = megs->integer > 0 ? megs->integer : 256;
    return budget * 1024 * 1024;
}
}

void *Hunk_Alloc(int size) {
    if (size < 0)
        Com_RaiseError(ERR_FATAL, "Hunk_Alloc: bad size %i", size);
    if (hunkUsed + size > HunkBudget())
        Com_RaiseError(ERR_DROP, "Hunk_Alloc failed on %i bytes: the hunk holds %lld of %lld", size, hunkUsed,
                       HunkBudget());
    void *block = calloc(1, size_t(size) + 1);   // + 1: a zero-size request still gets its own address
    if (!block)
        Com_RaiseError(ERR_FATAL, "Hunk_Alloc: out of memory on %i bytes", size);
    hunkBlocks.push_back(block);
    hunkUsed += size;
    return block;
}

void Hunk_Clear() {
    for (void *block : hunkBlocks)
        free(block);
    hunkBlocks.clear();
    hunkUsed = 0;
}

int Hunk_BytesUsed() { return int(hunkUsed > 0x7fffffff ? 0x7fffffff : hunkUsed); }

void *Hunk_AllocateTempMemory(int size) { return Z_Malloc(size); }
void Hunk_FreeTempMemory(void *ptr) { Z_Free(ptr); }

void *Z_Malloc(int size) {
    if (size < 0)
        Com_RaiseError(ERR_FATAL, "Z_Malloc: bad size %i", size);
    void *block = calloc(1, size_t(size) + 1);
    if (!block)
        Com_RaiseError(ERR_FATAL, "Z_Malloc: out of memory on %i bytes", size);
    return block;
}

void *Z_MallocUncleared(int size) {
    if (size < 0)
        Com_RaiseError(ERR_FATAL, "Z_MallocUncleared: bad size %i", size);
    void *block = malloc(size_t(size) + 1);
    if (!block)
        Com_RaiseError(ERR_FATAL, "Z_MallocUncleared: out of memory on %i bytes", size);
    return block;
}

void Z_Free(void *ptr) { free(ptr); }

char *CopyString(const char *text) {
    if (!text)
        text = "";
    size_t length = strlen(text);
    char *copy = static_cast<char *>(Z_Malloc(int(length)));
    memcpy(copy, text, length + 1);
    return copy;
}

int Sys_ElapsedMsec() {
    using clock = std::chrono::steady_clock;
    static const clock::time_point base = clock::now();   // the first call fixes the time base
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - base).count());
}

int Com_CurrentMsec() { return frameMsec; }
void Com_SetFrameMsec(int msec) { frameMsec = msec; }
