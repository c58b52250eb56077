// Local entities: explosion models and sprites, debris, smoke and short lights that live only in
// the client game. One fixed pool with a free list and an active list ordered by age, so a busy
// scene recycles its oldest visual instead of failing or allocating. Their per-frame drawing is
// in cg_localents_draw.cpp; this file needs nothing of the world or of movement, so whatever links
// the client game's entry and reset links without them.
#include "cgame/cg_local.h"
#include "cgame/cg_pool.h"

namespace {
cgPool_t<localEntity, MAX_LOCAL_ENTITIES> pool;
} // namespace

localEntity *CG_ActiveLocalEntities() { return &pool.active; }

void CG_LocalEntityPoolInit() { pool.Init(); }

void CG_FreeLocalEntity(localEntity *le) { pool.Free(le); }

localEntity *CG_NewLocalEntity() {
    // The server game's effects (a breakable breaking in the level's first tick) can come before
    // the client game has set its pool up.
    if (!pool.active.next)
        CG_LocalEntityPoolInit();
    if (!pool.free)
        CG_FreeLocalEntity(pool.active.next);
    localEntity *le = pool.Take();
    le->traceSkip = -1;
    return le;
}

localEntity *CG_OldestLocalEntity() { return pool.Oldest(); }

int CG_ActiveLocalEntityCount() { return pool.Count(); }

void CG_InitLocalEntities() { CG_LocalEntityPoolInit(); }
