// engine/cm/cm.h — the collision model of the loaded map: traces, contents, leaves, clusters
// and areas over the brushes and curved surfaces of an IBSP version 46 map.
#pragma once
#include "shared/q_shared.h"
#include "shared/q_trace.h"
#include "shared/surfaceflags.h"   // the content and surface bits traces report

typedef int clipHandle_t;   // 0 the world, 1 .. count-1 an inline model, count the temporary box

// Loading. A bad map is a drop error naming the map and the lump. The checksum is the map
// file's Com_Md4BlockSum.
void CM_LoadMap(const char *name, qboolean clientLoad, int *checksum);        // through FS_ReadWholeFile
void CM_LoadMapFromMemory(const char *name, const void *data, int length, int *checksum);
void CM_ResetMap();
const char *CM_GetEntityText();   // "" with no map

// Models.
int CM_InlineModelCount();                    // model 0, the world, included
clipHandle_t CM_InlineModel(int index);       // a drop error when out of range
clipHandle_t CM_MakeBoxModel(const vec3_t mins, const vec3_t maxs);   // valid until the next call
void CM_BoundsOfModel(clipHandle_t model, vec3_t mins, vec3_t maxs);

// Traces. mins and maxs may be null (a point). A capsule trace sweeps the capsule that fits
// the box (radius of the smaller horizontal half-size, round top and bottom).
void CM_TraceBox(traceResult_t *results, const vec3_t start, const vec3_t end, const vec3_t mins,
                 const vec3_t maxs, clipHandle_t model, int brushMask, int capsule);
void CM_TraceTransformedBox(traceResult_t *results, const vec3_t start, const vec3_t end,
                            const vec3_t mins, const vec3_t maxs, clipHandle_t model, int brushMask,
                            const vec3_t origin, const vec3_t angles, int capsule);

// Contents: the OR of the content bits of every brush of the model holding the point.
int CM_ContentsAtPoint(const vec3_t point, clipHandle_t model);
int CM_ContentsAtTransformedPoint(const vec3_t point, clipHandle_t model, const vec3_t origin,
                                  const vec3_t angles);

// Leaves, clusters and visibility.
int CM_LeafAtPoint(const vec3_t point);
int CM_LeavesInBox(const vec3_t mins, const vec3_t maxs, int *list, int maxCount);   // count stored
int CM_LeafArea(int leaf);       // -1 when out of range
int CM_LeafCluster(int leaf);    // -1 when out of range
int CM_ClusterCount();
const byte *CM_ClusterVisData(int cluster);   // a row of one bit per cluster; all clear for cluster < 0

// Areas and area portals. A portal between two areas is open while its count of openings is
// above zero; connectivity is flooded again on every change.
int CM_AreaCount();
qboolean CM_AreasLinked(int area1, int area2);
void CM_AdjustAreaPortalState(int area1, int area2, qboolean open);
