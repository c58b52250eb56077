// host/sp/sp_world.h — the host's world of linked game entities: linking, brush models, traces,
// contents, visibility and area portals, served to the game through its import table.
#pragma once
#include "shared/g_public.h"

enum {
    MAX_WORLD_LINKS = 1024,        // entries of hostWorldList
    MAX_ENTITY_LEAVES = 128,       // leaves looked at for a brush entity's areas
};

// Where a brush entity sits: the one or two areas its box touches, -1 for none.
struct entityAreaPair_t {
    int area1;
    int area2;
};

// Linked records in link order; unlinking moves the last entry into the freed place.
extern gentity *hostWorldList[MAX_WORLD_LINKS];
extern int g_numLinked;
extern int portalStateCache[MAX_GENTITIES];            // last portal state forwarded per entity
extern int entityClipHandles[MAX_GENTITIES];           // inline-model handle per entity
extern entityAreaPair_t entityAreas[MAX_GENTITIES];    // areas of linked brush entities

// Empties the list and resets the per-entity tables; run at every level start and unload.
void SP_ClearWorld();

// The entity number of a record, or -1 when it is no entity (outside 0..1023 or no game bound).
int SP_EntityNumber(const gentity *ent);

// Import slots 28-38.
void SP_AssignBrushModel(gentity *ent, const char *name);
void SP_TraceMove(traceResult_t *result, const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end,
                  int passEntityNum, int contentMask);
int SP_ContentsAt(const vec3_t point, int passEntityNum);
qboolean SP_InVisibleSet(const vec3_t p1, const vec3_t p2);
qboolean SP_InVisibleSetNoPortals(const vec3_t p1, const vec3_t p2);
void SP_SetAreaPortalState(gentity *ent, qboolean open);
qboolean SP_AreasLinked(int area1, int area2);
void SP_LinkIntoWorld(gentity *ent);
void SP_UnlinkFromWorld(gentity *ent);
int SP_EntitiesTouchingBox(const vec3_t mins, const vec3_t maxs, gentity **list, int maxCount);
qboolean SP_EntityTouchesBox(const vec3_t mins, const vec3_t maxs, const gentity *ent);

// After the game has read a level back: puts every used brush or trigger entity into the list
// again with its box as saved, and finds the areas of the brush entities among them. Returns
// the number of entities re-linked.
int SP_RelinkAfterLoad();
