// host/sp_world.h — the host's world of linked game entities: linking, brush models, traces,
// contents, visibility and area portals, served to the game through its import table.
#pragma once
#include "shared/g_public.h"

extern int g_numLinked;
void SP_ClearWorld();

void SP_AssignBrushModel(gentity *ent, const char *name);
void SP_TraceMove(traceResult_t *result, const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end,
                  int passEntityNum, int contentMask);
int SP_ContentsAt(const vec3_t point, int passEntityNum);
qboolean SP_InVisibleSet(const vec3_t p1, const vec3_t p2);
qboolean SP_InVisibleSetNoPortals(const vec3_t p1, const vec3_t p2);
void SP_SetAreaPortalState(gentity *ent, qboolean open);
qboolean SP_AreasLinked(int area1, int area2);
void SP_LinkEntity(gentity *ent);
void SP_UnlinkEntity(gentity *ent);
int SP_EntitiesTouchingBox(const vec3_t mins, const vec3_t maxs, gentity **list, int maxCount);
qboolean SP_EntityTouchesBox(const vec3_t mins, const vec3_t maxs, const gentity *ent);
