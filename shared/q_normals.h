// shared/q_normals.h — the 162 unit directions a surface normal travels as: one small number in
// an entity's event parameter instead of three floats. The server's shots and the client game
// share the one table, so a direction comes back as the nearest of them.
#pragma once
#include "shared/q_shared.h"

constexpr int NUM_NORMAL_DIRECTIONS = 162;

void Vec3_FromNormalIndex(int index, vec3_t out);   // straight up for an index outside the table
int Vec3_ToNormalIndex(const vec3_t normal);        // the table's direction nearest the vector
