// shared/q_trace.h — the result of a collision trace, shared by the engine, the host and the
// game library.
#pragma once
#include "shared/q_shared.h"

enum { ENTITYNUM_NONE = 1023, ENTITYNUM_WORLD = 1022 };

struct cplane_t {
    vec3_t normal;
    float dist;
    byte type;       // axial plane: 0, 1 or 2 for x, y, z; 3 otherwise
    byte signbits;   // bit i set when normal[i] is negative
    byte pad[2];
};
static_assert(sizeof(cplane_t) == 20, "plane record of the trace");

struct traceResult_t {
    qboolean allsolid;     // the whole move is inside a solid
    qboolean startsolid;   // the start point is inside a solid
    float fraction;        // 1.0 = nothing hit
    vec3_t endpos;
    cplane_t plane;        // the surface hit
    int surfaceFlags;
    int contents;          // of the brush hit
    int entityNum;         // ENTITYNUM_WORLD, ENTITYNUM_NONE or an entity number
};
static_assert(sizeof(traceResult_t) == 56, "trace record shared with the game library");
static_assert(offsetof(traceResult_t, plane) == 24 && offsetof(traceResult_t, entityNum) == 52,
              "trace record field offsets");
