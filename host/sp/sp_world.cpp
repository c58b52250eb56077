// The host's world: one flat list of linked entities over the map's collision model, scanned
// linearly by every query. There are at most a few hundred linked entities in a level, so a
// spatial partition would cost more than it saves.
#include "host/sp/sp_world.h"
#include "engine/cm/cm.h"
#include "host/sp/sp_game.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

gentity *hostWorldList[MAX_WORLD_LINKS];
int g_numLinked;
int portalStateCache[MAX_GENTITIES];
int entityClipHandles[MAX_GENTITIES];
entityAreaPair_t entityAreas[MAX_GENTITIES];

namespace {

const vec3_t vec3_zero = {0, 0, 0};

gentity *SP_EntityAt(const game_exports_t *exports, int num) {
    if (!exports || !exports->gentityBase || exports->gentitySize <= 0)
        return nullptr;
    return reinterpret_cast<gentity *>(reinterpret_cast<char *>(exports->gentityBase) +
                                       intptr_t(num) * exports->gentitySize);
}

bool SP_BoxesOverlap(const vec3_t mins1, const vec3_t maxs1, const vec3_t mins2, const vec3_t maxs2) {
    for (int i = 0; i < 3; i++)
        if (mins1[i] > maxs2[i] || maxs1[i] < mins2[i])
            return false;   // touching faces still overlap
    return true;
}

int SP_FindLink(const gentity *ent) {
    for (int i = 0; i < g_numLinked; i++)
        if (hostWorldList[i] == ent)
            return i;
    return -1;
}

// Appends a record unless it is listed already; a full list drops it silently.
void SP_AddLink(gentity *ent) {
    if (SP_FindLink(ent) >= 0 || g_numLinked >= MAX_WORLD_LINKS)
        return;
    hostWorldList[g_numLinked++] = ent;
}

void SP_SetAbsoluteBox(gentity *ent) {
    const float *angles = ent->currentAngles;
    if (ent->bmodel && (angles[0] != 0 || angles[1] != 0 || angles[2] != 0)) {
        // A turning brush may point any corner any way: a cube around its furthest corner.
        float sum = 0;
        for (int i = 0; i < 3; i++) {
            float m = std::max(std::fabs(ent->mins[i]), std::fabs(ent->maxs[i]));
            sum += m * m;
        }
        float r = std::sqrt(sum);
        for (int i = 0; i < 3; i++) {
            ent->absmin[i] = ent->currentOrigin[i] - r - 1;
            ent->absmax[i] = ent->currentOrigin[i] + r + 1;
        }
        return;
    }
    for (int i = 0; i < 3; i++) {
        ent->absmin[i] = ent->currentOrigin[i] + ent->mins[i] - 1;
        ent->absmax[i] = ent->currentOrigin[i] + ent->maxs[i] + 1;
    }
}

// The first area the box touches, and the last other one: a door in a doorway has both.
void SP_FindEntityAreas(int num, const gentity *ent) {
    int leaves[MAX_ENTITY_LEAVES];
    int count = CM_LeavesInBox(ent->absmin, ent->absmax, leaves, MAX_ENTITY_LEAVES);
    entityAreaPair_t pair = {-1, -1};
    for (int i = 0; i < count; i++) {
        int area = CM_LeafArea(leaves[i]);
        if (area == -1)
            continue;
        if (pair.area1 == -1)
            pair.area1 = area;
        else if (area != pair.area1)
            pair.area2 = area;
    }
    entityAreas[num] = pair;
}

// One dimension of the packed box, truncated and held to 1..255. The bounds are tested on the
// float, so a huge or undefined size never reaches the integer conversion.
int SP_PackDimension(float value) {
    if (!(value >= 1))
        return 1;
    if (value >= 255)
        return 255;
    return int(value);
}

int SP_PackedSize(const gentity *ent) {
    if (ent->bmodel)
        return SOLID_BMODEL;
    if (!(ent->contents & (CONTENTS_SOLID | CONTENTS_BODY)))
        return 0;
    int x = SP_PackDimension(ent->maxs[0]);
    int zd = SP_PackDimension(-ent->mins[2]);
    int zu = SP_PackDimension(ent->maxs[2] + 32);
    return zu << 16 | zd << 8 | x;
}

// The model an entity collides with, and its rotation; 0 or below when it has none.
clipHandle_t SP_ClipModelOf(const gentity *ent, int num, const float **angles) {
    if (ent->bmodel) {
        *angles = ent->currentAngles;
        if (ent->state.modelindex > 0)
            return CM_InlineModel(ent->state.modelindex);
        return num >= 0 ? entityClipHandles[num] : 0;
    }
    *angles = vec3_zero;
    return CM_MakeBoxModel(ent->mins, ent->maxs);
}

bool SP_ClusterSees(const vec3_t p1, const vec3_t p2, int *leaf1, int *leaf2) {
    *leaf1 = CM_LeafAtPoint(p1);
    *leaf2 = CM_LeafAtPoint(p2);
    const byte *row = CM_ClusterVisData(CM_LeafCluster(*leaf1));
    int cluster = CM_LeafCluster(*leaf2);
    return cluster >= 0 && (row[cluster >> 3] & (1 << (cluster & 7))) != 0;
}

} // namespace

void SP_ClearWorld() {
    std::fill(std::begin(hostWorldList), std::end(hostWorldList), nullptr);
    g_numLinked = 0;
    std::fill(std::begin(portalStateCache), std::end(portalStateCache), 0);
    std::fill(std::begin(entityClipHandles), std::end(entityClipHandles), 0);
    std::fill(std::begin(entityAreas), std::end(entityAreas), entityAreaPair_t{-1, -1});
}

int SP_EntityNumber(const gentity *ent) {
    const game_exports_t *exports = SP_GameExports();
    // Without a record size there is no number to compute; nothing divides by it.
    if (!ent || !exports || !exports->gentityBase || exports->gentitySize <= 0)
        return -1;
    intptr_t offset = reinterpret_cast<intptr_t>(ent) - reinterpret_cast<intptr_t>(exports->gentityBase);
    if (offset < 0)
        return -1;
    intptr_t num = offset / exports->gentitySize;
    return num < MAX_GENTITIES ? int(num) : -1;
}

void SP_LinkIntoWorld(gentity *ent) {
    SP_SetAbsoluteBox(ent);
    int num = SP_EntityNumber(ent);
    if (ent->bmodel && num >= 0)
        SP_FindEntityAreas(num, ent);
    ent->state.solid = SP_PackedSize(ent);
    ent->linked = 1;
    SP_AddLink(ent);
}

void SP_UnlinkFromWorld(gentity *ent) {
    if (!ent->linked)
        return;
    ent->linked = 0;
    int index = SP_FindLink(ent);
    if (index < 0)
        return;   // flagged linked while the list was full
    hostWorldList[index] = hostWorldList[--g_numLinked];
    hostWorldList[g_numLinked] = nullptr;
}

void SP_AssignBrushModel(gentity *ent, const char *name) {
    if (!name || name[0] != '*') {
        ent->bmodel = 0;
        return;
    }
    long number = strtol(name + 1, nullptr, 10);
    ent->state.modelindex = int(std::clamp<long>(number, INT_MIN, INT_MAX));
    clipHandle_t handle = CM_InlineModel(ent->state.modelindex);
    CM_BoundsOfModel(handle, ent->mins, ent->maxs);
    ent->bmodel = 1;
    ent->contents = -1;
    int num = SP_EntityNumber(ent);
    if (num >= 0)
        entityClipHandles[num] = handle;
    SP_LinkIntoWorld(ent);
}

int SP_EntitiesTouchingBox(const vec3_t mins, const vec3_t maxs, gentity **list, int maxCount) {
    int count = 0;
    for (int i = 0; i < g_numLinked && count < maxCount; i++)
        if (SP_BoxesOverlap(hostWorldList[i]->absmin, hostWorldList[i]->absmax, mins, maxs))
            list[count++] = hostWorldList[i];
    return count;
}

qboolean SP_EntityTouchesBox(const vec3_t mins, const vec3_t maxs, const gentity *ent) {
    if (!SP_BoxesOverlap(ent->absmin, ent->absmax, mins, maxs))
        return qfalse;
    const float *angles;
    clipHandle_t model = SP_ClipModelOf(ent, SP_EntityNumber(ent), &angles);
    if (model <= 0)
        return qfalse;
    // The box is handed over centred on its middle: the engine turns the start point into the
    // model's frame but not a box's offset from it, so an off-centre box would be misplaced
    // against a turned model.
    vec3_t middle, halfMins, halfMaxs;
    for (int i = 0; i < 3; i++) {
        middle[i] = (mins[i] + maxs[i]) * 0.5f;
        halfMaxs[i] = maxs[i] - middle[i];
        halfMins[i] = -halfMaxs[i];
    }
    traceResult_t tr;
    CM_TraceTransformedBox(&tr, middle, middle, halfMins, halfMaxs, model, -1, ent->currentOrigin, angles, 0);
    return tr.startsolid ? qtrue : qfalse;
}

void SP_TraceMove(traceResult_t *result, const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end,
                  int passEntityNum, int contentMask) {
    CM_TraceBox(result, start, end, mins, maxs, 0, contentMask, 0);
    if (result->fraction == 1.0f) {
        result->entityNum = ENTITYNUM_NONE;
    } else {
        result->entityNum = ENTITYNUM_WORLD;
        if (result->fraction == 0.0f)
            return;   // stuck in the world: no entity can be nearer
    }
    if (!mins)
        mins = vec3_zero;
    if (!maxs)
        maxs = vec3_zero;
    vec3_t moveMins, moveMaxs;
    for (int i = 0; i < 3; i++) {
        moveMins[i] = std::min(start[i], end[i]) + mins[i] - 1;
        moveMaxs[i] = std::max(start[i], end[i]) + maxs[i] + 1;
    }

    const game_exports_t *exports = SP_GameExports();
    const gentity *passEnt = nullptr, *passOwner = nullptr;
    if (exports && passEntityNum >= 0 && passEntityNum < exports->num_entities) {
        passEnt = SP_EntityAt(exports, passEntityNum);
        passOwner = passEnt ? passEnt->owner : nullptr;
    }

    for (int i = 0; i < g_numLinked; i++) {
        const gentity *touch = hostWorldList[i];
        int num = SP_EntityNumber(touch);
        if (num < 0 || num == passEntityNum)
            continue;
        if (passEnt && (touch->owner == passEnt || (passOwner && (touch == passOwner || touch->owner == passOwner))))
            continue;   // a shot never hits its shooter, nor the shooter its shots, nor shots of one owner each other
        if (!(touch->contents & contentMask) || !SP_BoxesOverlap(touch->absmin, touch->absmax, moveMins, moveMaxs))
            continue;
        const float *angles;
        clipHandle_t model = SP_ClipModelOf(touch, num, &angles);
        if (model <= 0)
            continue;
        traceResult_t tr;
        CM_TraceTransformedBox(&tr, start, end, mins, maxs, model, contentMask, touch->currentOrigin, angles, 0);
        if (tr.startsolid)
            result->startsolid = qtrue;
        if (tr.allsolid)
            result->allsolid = qtrue;
        // Strictly nearer only: on a tie the world, then the earlier list entry, keeps the hit.
        if (tr.fraction < result->fraction) {
            qboolean startsolid = result->startsolid | tr.startsolid;
            *result = tr;
            result->entityNum = num;
            result->startsolid = startsolid;
        }
    }
}

int SP_ContentsAt(const vec3_t point, int passEntityNum) {
    int contents = CM_ContentsAtPoint(point, 0);
    for (int i = 0; i < g_numLinked; i++) {
        const gentity *touch = hostWorldList[i];
        if (!touch->bmodel || touch->state.modelindex <= 0 || SP_EntityNumber(touch) == passEntityNum)
            continue;
        if (!SP_BoxesOverlap(touch->absmin, touch->absmax, point, point))
            continue;
        clipHandle_t model = CM_InlineModel(touch->state.modelindex);
        if (model > 0)
            contents |= CM_ContentsAtTransformedPoint(point, model, touch->currentOrigin, touch->currentAngles);
    }
    return contents;
}

qboolean SP_InVisibleSet(const vec3_t p1, const vec3_t p2) {
    int leaf1, leaf2;
    if (!SP_ClusterSees(p1, p2, &leaf1, &leaf2))
        return qfalse;
    return CM_AreasLinked(CM_LeafArea(leaf1), CM_LeafArea(leaf2)) ? qtrue : qfalse;
}

qboolean SP_InVisibleSetNoPortals(const vec3_t p1, const vec3_t p2) {
    int leaf1, leaf2;
    return SP_ClusterSees(p1, p2, &leaf1, &leaf2) ? qtrue : qfalse;
}

void SP_SetAreaPortalState(gentity *ent, qboolean open) {
    int num = SP_EntityNumber(ent);
    if (num < 0 || entityAreas[num].area2 == -1 || portalStateCache[num] == open)
        return;
    // The engine counts openings per portal; the cache keeps each entity to one step each way.
    portalStateCache[num] = open;
    CM_AdjustAreaPortalState(entityAreas[num].area1, entityAreas[num].area2, open);
}

qboolean SP_AreasLinked(int area1, int area2) { return CM_AreasLinked(area1, area2); }

int SP_RelinkAfterLoad() {
    const game_exports_t *exports = SP_GameExports();
    if (!exports)
        return 0;
    int last = std::min(exports->num_entities, int(MAX_GENTITIES));
    int relinked = 0;
    for (int num = 1; num < last; num++) {
        gentity *ent = SP_EntityAt(exports, num);
        if (!ent || !ent->isUsed)
            continue;
        if (ent->state.solid != SOLID_BMODEL && !(ent->contents & CONTENTS_TRIGGER))
            continue;
        ent->linked = 1;
        SP_AddLink(ent);
        // The level start cleared every entity's areas, and the box read back is not linked
        // again; without this a door restored from a save could never open its area portal.
        if (ent->bmodel)
            SP_FindEntityAreas(num, ent);
        relinked++;
    }
    return relinked;
}
