// tests/host/sp/world/tests/world_fixture.cpp — the map of the world tests, built by the map builder.
#include "tests/host/sp/world/tests/world_fixture.h"
#include "host/sp/sp_game.h"
#include "tools/mapbuild/mapbuild.h"

#include <cstdio>

using namespace mapbuild;

namespace {

// Builds the map in memory, loads it with a game library for each test, and fills the entity
// records the tests use. The map bytes are made once and shared, while the map, library and entity
// array are set up anew each time. Box and Brush write a record and link it, and Trace then asks
// the host about the linked result.
std::vector<uint8_t> RoomsMap() {
    Description d;
    d.shaders.push_back({"wall", CONTENTS_SOLID, 0, true});
    d.shaders.push_back({"portal", CONTENTS_AREAPORTAL, 0, false});
    d.shaders.push_back({"water", CONTENTS_WATER, 0, false});

    Entity world;
    world.keys = {{"classname", "worldspawn"}};
    auto &w = world.brushes;
    w.push_back(BoxBrush({-512, -512, -16}, {512, 512, 0}, "wall"));                      // floor
    // The wall is built around the doorway from two sides and a piece above z 96. The portal brush
    // fills the remaining gap exactly, so the two rooms meet only through it.
    w.push_back(BoxBrush({rooms::wallX0, -512, 0}, {rooms::wallX1, -32, 256}, "wall"));   // dividing wall
    w.push_back(BoxBrush({rooms::wallX0, 32, 0}, {rooms::wallX1, 512, 256}, "wall"));
    w.push_back(BoxBrush({rooms::wallX0, -32, 96}, {rooms::wallX1, 32, 256}, "wall"));
    w.push_back(BoxBrush({rooms::wallX0, -32, 0}, {rooms::wallX1, 32, 96}, "portal"));
    d.entities.push_back(world);

    // Inline models are numbered by entity order after the world. Reordering these three blocks
    // would break the enum in the header.
    Entity door;   // *1, around its own origin
    door.keys = {{"classname", "func_door"}};
    door.brushes.push_back(BoxBrush({-8, -32, 0}, {8, 32, 96}, "wall"));
    d.entities.push_back(door);
    Entity block;   // *2
    block.keys = {{"classname", "func_static"}};
    block.brushes.push_back(BoxBrush({-16, -16, -16}, {16, 16, 16}, "wall"));
    d.entities.push_back(block);
    Entity water;   // *3
    water.keys = {{"classname", "func_water"}};
    water.brushes.push_back(BoxBrush({-16, -16, -16}, {16, 16, 16}, "water"));
    d.entities.push_back(water);

    // Each zone gives a cluster, an area and a box. Area 1 starts at x 0, so the whole doorway
    // slot, x 0 to 16, lies in it, and a door there reaches area 0 only at that border.
    d.zones = {{0, 0, {-512, -512, -16}, {-256, 512, 256}},
               {1, 0, {-256, -512, -16}, {0, 512, 256}},
               {2, 1, {0, -512, -16}, {512, 512, 256}}};
    d.hidden = {{0, 2}};
    return BuildMap(d);
}

} // namespace

void HostWorld::SetUp() {
    static const std::vector<uint8_t> map = RoomsMap();
    CM_LoadMapFromMemory("maps/rooms.bsp", map.data(), int(map.size()), nullptr);
    testing::internal::CaptureStderr();   // the loader's log line
    int loaded = SP_LoadGame(WORLD_GAME_LIBRARY);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(loaded, 1);
    exports = SP_GameExports();
    ASSERT_NE(exports, nullptr);
    ents.assign(MAX_GENTITIES, gentity{});
    // The host keeps this raw pointer, so the vector must not grow during a test.
    exports->gentityBase = ents.data();
    exports->num_entities = MAX_GENTITIES;
    // Entries from the previous test would refer to records that have just been replaced.
    SP_ClearWorld();
}

void HostWorld::TearDown() {
    SP_UnloadGame();
    CM_ResetMap();
}

gentity *HostWorld::Box(int num, vec3 origin, vec3 mins, vec3 maxs, int contents) {
    gentity &e = ents[num];
    e.isUsed = 1;
    e.contents = contents;
    VectorCopy(origin, e.currentOrigin);
    VectorCopy(mins, e.mins);
    VectorCopy(maxs, e.maxs);
    // Linking comes last because it works out the absolute box from the origin and size. Fields
    // not set here, such as owner or bmodel, keep their old values when a record is used again.
    SP_LinkIntoWorld(&e);
    return &e;
}

gentity *HostWorld::Brush(int num, int index, vec3 origin, vec3 angles) {
    gentity &e = ents[num];
    e.isUsed = 1;
    VectorCopy(origin, e.currentOrigin);
    VectorCopy(angles, e.currentAngles);
    char name[16];
    snprintf(name, sizeof name, "*%d", index);
    // This also links the entity, so the origin and angles must already be in place.
    SP_AssignBrushModel(&e, name);
    return &e;
}

traceResult_t Trace(vec3 start, vec3 end, int pass, int mask, const float *mins, const float *maxs) {
    traceResult_t tr;
    // Null mins and maxs trace a single point.
    SP_TraceMove(&tr, start.data(), mins, maxs, end.data(), pass, mask);
    return tr;
}
