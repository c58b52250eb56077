// The fake host's world slots over the collision model: brushes from the built map, entities as
// boxes at their current origins, as the single-player host clips them.
#include "tests/support/fake_game_world.h"
#include "engine/cm/cm.h"
#include "shared/g_public.h"

#include <cstring>

namespace {

// The game's entity array as the host sees it: found through the entity being handed over.
gentity *entityBase;
// One more than the highest entity number linked so far, which bounds every scan below. It only
// grows until a world is built or destroyed.
int entityCount;

void Remember(gentity *ent) {
    // Every entity handed to the world lies in the game's array; entity 0 starts it.
    gentity *base = ent - ent->state.number;
    entityBase = base;
    if (ent->state.number + 1 > entityCount)
        entityCount = ent->state.number + 1;
}

void Link(gentity *ent) {
    Remember(ent);
    ent->linked = 1;
    for (int i = 0; i < 3; i++) {
        // The box is widened by one unit on each side, so entities that merely touch still find
        // each other: origin 100 with mins -16 gives absmin 83. The bounds are computed only here,
        // so a moved entity must be linked again before box queries see its new place.
        ent->absmin[i] = ent->currentOrigin[i] + ent->mins[i] - 1;
        ent->absmax[i] = ent->currentOrigin[i] + ent->maxs[i] + 1;
    }
}

// Only the flag changes; the entity stays within the scanned range, and the scans skip it by that
// flag.
void Unlink(gentity *ent) { ent->linked = 0; }

// The comparisons are strict, so boxes that share just a face count as overlapping.
bool Overlaps(const vec3_t mins, const vec3_t maxs, const gentity *e) {
    for (int i = 0; i < 3; i++)
        if (e->absmin[i] > maxs[i] || e->absmax[i] < mins[i])
            return false;
    return true;
}

int Touching(const vec3_t mins, const vec3_t maxs, gentity **list, int maxCount) {
    int n = 0;
    // Stops when the list is full, so with more matches than maxCount the lowest entity numbers
    // are kept.
    for (int i = 0; entityBase && i < entityCount && n < maxCount; i++) {
        gentity *e = &entityBase[i];
        if (e->isUsed && e->linked && Overlaps(mins, maxs, e))
            list[n++] = e;
    }
    return n;
}

qboolean TouchesBox(const vec3_t mins, const vec3_t maxs, const gentity *ent) { return Overlaps(mins, maxs, ent); }

void Trace(traceResult_t *tr, const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end, int pass,
           int mask) {
    // The world is traced first, and its result is what each entity has to beat.
    CM_TraceBox(tr, start, end, mins, maxs, 0, mask, 0);
    tr->entityNum = tr->fraction < 1 ? ENTITYNUM_WORLD : ENTITYNUM_NONE;
    for (int i = 0; entityBase && i < entityCount; i++) {
        gentity *e = &entityBase[i];
        // The passed entity does not block itself, nor do entities it owns, and contents outside
        // the mask are ignored.
        if (!e->isUsed || !e->linked || i == pass || !(e->contents & mask) || (e->owner && e->owner->state.number == pass))
            continue;
        const clipHandle_t box = CM_MakeBoxModel(e->mins, e->maxs);
        traceResult_t t;
        const vec3_t angles = { 0, 0, 0 };
        CM_TraceTransformedBox(&t, start, end, mins, maxs, box, mask, e->currentOrigin, angles, 0);
        // The nearest hit wins: after a world hit at 0.8, an entity at 0.5 replaces it and a later
        // one at 0.6 does not. An entity the move starts inside replaces the result whatever its
        // fraction.
        if (t.allsolid || t.startsolid || t.fraction < tr->fraction) {
            // Saved before the overwrite, since a start inside something found earlier must
            // survive a nearer hit elsewhere.
            const bool startsolid = tr->startsolid || t.startsolid;
            *tr = t;
            tr->startsolid = startsolid;
            tr->entityNum = i;
        }
    }
}

int Contents(const vec3_t point, int pass) {
    int contents = CM_ContentsAtPoint(point, 0);
    for (int i = 0; entityBase && i < entityCount; i++) {
        gentity *e = &entityBase[i];
        // The point serves as both corners of a zero-sized box and is tested against the widened
        // bounds from Link.
        if (e->isUsed && e->linked && i != pass && Overlaps(point, point, e))
            contents |= e->contents;
    }
    return contents;
}

} // namespace

FakeGameWorld::FakeGameWorld(FakeGameHost &host, const mapbuild::Description &map) {
    // The entity state is shared by the whole file, so anything left from an earlier world is
    // dropped before the slots are handed over.
    entityBase = nullptr;
    entityCount = 0;
    std::vector<uint8_t> data = mapbuild::BuildMap(map);
    CM_LoadMapFromMemory("maps/test.bsp", data.data(), int(data.size()), nullptr);
    host.imports.TraceMove = Trace;
    host.imports.ContentsAt = Contents;
    host.imports.LinkIntoWorld = Link;
    host.imports.UnlinkFromWorld = Unlink;
    host.imports.EntitiesTouchingBox = Touching;
    host.imports.EntityTouchesBox = TouchesBox;
}

FakeGameWorld::~FakeGameWorld() {
    CM_ResetMap();
    // With no base the scans find nothing, so no pointer into a finished game's entity array is
    // followed.
    entityBase = nullptr;
    entityCount = 0;
}

// Six slabs, each 16 units thick, enclose a space 512 units high. With size 1024 the first wall
// covers x from -1040 to -1024, so its inner face meets the edge of the floor.
mapbuild::Description FakeGameWorld::FlatRoom(float size) {
    mapbuild::Description d;
    mapbuild::Shader wall;
    wall.name = "wall";
    mapbuild::Shader sky;
    sky.name = "sky";
    sky.surfaceFlags = 0x10;
    d.shaders = { wall, sky };
    mapbuild::Entity world;
    world.keys = { { "classname", "worldspawn" } };
    world.brushes.push_back(mapbuild::BoxBrush({ -size, -size, -16 }, { size, size, 0 }, "wall"));
    world.brushes.push_back(mapbuild::BoxBrush({ -size, -size, 512 }, { size, size, 528 }, "sky"));
    world.brushes.push_back(mapbuild::BoxBrush({ -size - 16, -size, 0 }, { -size, size, 512 }, "wall"));
    world.brushes.push_back(mapbuild::BoxBrush({ size, -size, 0 }, { size + 16, size, 512 }, "wall"));
    world.brushes.push_back(mapbuild::BoxBrush({ -size, -size - 16, 0 }, { size, -size, 512 }, "wall"));
    world.brushes.push_back(mapbuild::BoxBrush({ -size, size, 0 }, { size, size + 16, 512 }, "wall"));
    d.entities.push_back(world);
    return d;
}
