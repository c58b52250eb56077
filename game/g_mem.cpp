// The level pool: one fixed block handed out by bumping an offset and emptied whole per level.
#include "game/g_local.h"

namespace {
alignas(32) byte pool[POOL_SIZE];
int poolUsed;
cvar_t *g_debugalloc;
} // namespace

void *G_Alloc(unsigned size) {
    const unsigned rounded = (size + 31) & ~31u;
    if (g_debugalloc && g_debugalloc->integer)
        G_PrintToConsole("G_Alloc of %i bytes (%i left)\n", int(size), POOL_SIZE - poolUsed - int(rounded));
    // The fit test uses the requested size; a block rounded past the end is still inside the pool.
    if (size_t(poolUsed) + size > size_t(POOL_SIZE))
        G_DropError("G_Alloc: failed on allocation of %u bytes\n", size);
    void *block = pool + poolUsed;
    poolUsed += int(rounded);
    return block;
}

void G_ResetAllocator() {
    poolUsed = 0;
    g_debugalloc = gameImports.GetCvar("g_debugalloc", "0", 0);
}

void G_PrintMemoryStatus() {
    G_PrintToConsole("Game memory status: %i out of %i bytes allocated\n", poolUsed, POOL_SIZE);
}

int G_PoolUsed() { return poolUsed; }
