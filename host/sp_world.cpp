// The least of the host world: enough for a game library to load and spawn a level.
#include "host/sp_world.h"
#include "shared/q_string.h"

#include <cstdarg>

// Answers the world calls without keeping a list: linking and unlinking only set the entity's
// linked flag, traces run to their end unhindered, two points always see each other, areas count
// as joined, and box queries find nothing.
int g_numLinked;

void SP_ClearWorld() { g_numLinked = 0; }

void SP_AssignBrushModel(gentity *ent, const char *name) {}

void SP_TraceMove(traceResult_t *result, const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end,
                  int passEntityNum, int contentMask) {
    *result = traceResult_t{};
    // A fraction of 1 with the end point and ENTITYNUM_NONE reports a whole move that struck
    // nothing; the other fields stay zero from the reset above.
    result->fraction = 1.0f;
    VectorCopy(end, result->endpos);
    result->entityNum = ENTITYNUM_NONE;
}

int SP_ContentsAt(const vec3_t point, int passEntityNum) { return 0; }
qboolean SP_InVisibleSet(const vec3_t p1, const vec3_t p2) { return qtrue; }
qboolean SP_InVisibleSetNoPortals(const vec3_t p1, const vec3_t p2) { return qtrue; }
void SP_SetAreaPortalState(gentity *ent, qboolean open) {}
qboolean SP_AreasLinked(int area1, int area2) { return qtrue; }
void SP_LinkEntity(gentity *ent) { ent->linked = 1; }
void SP_UnlinkEntity(gentity *ent) { ent->linked = 0; }
int SP_EntitiesTouchingBox(const vec3_t mins, const vec3_t maxs, gentity **list, int maxCount) { return 0; }
qboolean SP_EntityTouchesBox(const vec3_t mins, const vec3_t maxs, const gentity *ent) { return qfalse; }

