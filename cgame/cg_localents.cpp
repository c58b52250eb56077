// Local entities: explosion models and sprites, debris, smoke and short lights that live only in
// the client game. One fixed pool with a free list and an active list ordered by age, so a busy
// scene recycles its oldest visual instead of failing or allocating. Their per-frame drawing is
// in cg_localents_draw.cpp; this file needs nothing of the world or of movement, so whatever links
// the client game's entry and reset links without them.
#include "cgame/cg_local.h"

#include <cstring>

namespace {
localEntity localEntities[MAX_LOCAL_ENTITIES];
localEntity activeLocalEntities;   // sentinel: next is the oldest, prev the newest
localEntity *freeLocalEntities;
} // namespace

localEntity *CG_ActiveLocalEntities() { return &activeLocalEntities; }

void CG_LocalEntityPoolInit() {
    memset(localEntities, 0, sizeof localEntities);
    activeLocalEntities = localEntity{};
    activeLocalEntities.next = activeLocalEntities.prev = &activeLocalEntities;
    freeLocalEntities = localEntities;
    for (int i = 0; i < MAX_LOCAL_ENTITIES - 1; i++)
        localEntities[i].next = &localEntities[i + 1];
}

void CG_FreeLocalEntity(localEntity *le) {
    if (!le->prev)
        cgi_FatalError("CG_FreeLocalEntity: not active");   // straight to the host, so the pool links without the entry module
    le->prev->next = le->next;
    le->next->prev = le->prev;
    le->prev = nullptr;   // unlinked, so freeing it twice is caught
    le->next = freeLocalEntities;
    freeLocalEntities = le;
}

localEntity *CG_NewLocalEntity() {
    // The server game's effects (a breakable breaking in the level's first tick) can come before
    // the client game has set its pool up.
    if (!activeLocalEntities.next)
        CG_LocalEntityPoolInit();
    if (!freeLocalEntities)
        CG_FreeLocalEntity(activeLocalEntities.next);
    localEntity *le = freeLocalEntities;
    freeLocalEntities = le->next;
    memset(le, 0, sizeof *le);
    le->next = &activeLocalEntities;
    le->prev = activeLocalEntities.prev;
    activeLocalEntities.prev->next = le;
    activeLocalEntities.prev = le;
    le->traceSkip = -1;
    return le;
}

localEntity *CG_OldestLocalEntity() {
    return activeLocalEntities.next != &activeLocalEntities ? activeLocalEntities.next : nullptr;
}

int CG_ActiveLocalEntityCount() {
    int n = 0;
    for (const localEntity *le = activeLocalEntities.next; le && le != &activeLocalEntities; le = le->next)
        n++;
    return n;
}

void CG_InitLocalEntities() { CG_LocalEntityPoolInit(); }
