// shared/q_math.h — vector helpers shared by the engine and the libraries.
#pragma once
#include "shared/q_shared.h"

#include <cmath>

#define VectorCopy(a, b) ((b)[0] = (a)[0], (b)[1] = (a)[1], (b)[2] = (a)[2])
#define VectorSet(v, x, y, z) ((v)[0] = (x), (v)[1] = (y), (v)[2] = (z))
#define VectorClear(a) ((a)[0] = (a)[1] = (a)[2] = 0)
#define VectorAdd(a, b, c) ((c)[0] = (a)[0] + (b)[0], (c)[1] = (a)[1] + (b)[1], (c)[2] = (a)[2] + (b)[2])
#define VectorSubtract(a, b, c) ((c)[0] = (a)[0] - (b)[0], (c)[1] = (a)[1] - (b)[1], (c)[2] = (a)[2] - (b)[2])
#define VectorScale(v, s, o) ((o)[0] = (v)[0] * (s), (o)[1] = (v)[1] * (s), (o)[2] = (v)[2] * (s))
#define VectorMA(v, s, b, o) ((o)[0] = (v)[0] + (b)[0] * (s), (o)[1] = (v)[1] + (b)[1] * (s), (o)[2] = (v)[2] + (b)[2] * (s))
#define DotProduct(a, b) ((a)[0] * (b)[0] + (a)[1] * (b)[1] + (a)[2] * (b)[2])

// One implementation for the server game, the client game and the movement both run: the
// client's prediction must reach the same bits as the server, so neither side keeps its own.
void AngleVectors(const vec3_t angles, vec3_t forward, vec3_t right, vec3_t up);   // any may be null
float VectorLength(const vec3_t v);
float VectorNormalize(vec3_t v);   // the length before; a zero vector stays zero
void CrossProduct(const vec3_t a, const vec3_t b, vec3_t out);
float YawOfVector(const vec3_t v);                    // degrees 0..360, 0 for a vertical vector
void VectorToAngles(const vec3_t v, vec3_t angles);   // pitch (negated), yaw, 0
float AngleNormalize180(float angle);                 // in 16-bit angle steps, -180 .. 180
float LerpAngle(float from, float to, float frac);    // the short way round
