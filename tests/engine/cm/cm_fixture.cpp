// tests/engine/cm/cm_fixture.cpp — the test room: steps, a ledge, a corner, special surfaces,
// liquids, a ladder, a ramp, patches, inline models and two areas joined by one portal.
#include "tests/engine/cm/cm_fixture.h"

using namespace mapbuild;

namespace {

// Brushes and patches name their shader by string, so each name used below needs an entry added
// here. The brush or patch gets its contents and surface flags only through that name.
void shader(Description &d, const char *name, int contents, int flags = 0, bool draw = true) {
    Shader s;
    s.name = name;
    s.contents = contents;
    s.surfaceFlags = flags;
    s.draw = draw;
    d.shaders.push_back(s);
}

Brush box(float x0, float y0, float z0, float x1, float y1, float z1, const char *shader) {
    return BoxBrush({x0, y0, z0}, {x1, y1, z1}, shader);
}

// A box whose top side has its own shader.
Brush topped(float x0, float y0, float z0, float x1, float y1, float z1, const char *side, const char *top) {
    // Side 5 is the top, the last of the six sides. The other five keep the side shader, so the
    // surface flags of the top shader apply only to a hit from above.
    Brush b = box(x0, y0, z0, x1, y1, z1, side);
    b.sides[5].shader = top;
    return b;
}

// Only the middle column takes middleZ. The surface is a quadratic curve that passes through its
// edge columns but only halfway to the middle one: edges at 0 and a middle of 64 give a crest at
// 32.
Patch patch3(float x0, float y0, float x1, float y1, float z, float middleZ) {
    Patch p;
    p.shader = "curve";
    p.width = p.height = 3;
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++) {
            float x = x0 + (x1 - x0) * col / 2, y = y0 + (y1 - y0) * row / 2;
            // Points go in row by row with x changing fastest, nine in all to match width times
            // height.
            p.points.push_back({x, y, col == 1 ? middleZ : z});
        }
    return p;
}

} // namespace

// Entity order matters: the world comes first, and the entities with brushes after it become
// inline models *1, *2 and *3 in the order they are added. The player start has no brushes and
// takes no number.
Description TestRoomDescription() {
    Description d;
    shader(d, "wall", CONTENTS_SOLID);
    shader(d, "ice", CONTENTS_SOLID, SURF_SLICK);
    shader(d, "pad", CONTENTS_SOLID, SURF_NODAMAGE);
    shader(d, "sky", CONTENTS_SOLID, SURF_NOIMPACT);
    shader(d, "water", CONTENTS_WATER, 0, false);
    shader(d, "lava", CONTENTS_LAVA, 0, false);
    shader(d, "slime", CONTENTS_SLIME, 0, false);
    shader(d, "ladder", CONTENTS_LADDER, 0, false);
    shader(d, "portal", CONTENTS_AREAPORTAL, 0, false);
    shader(d, "trigger", CONTENTS_TRIGGER, 0, false);
    shader(d, "curve", CONTENTS_SOLID);

    Entity world;
    world.keys = {{"classname", "worldspawn"}, {"message", "test room"}};
    auto &w = world.brushes;
    w.push_back(box(-1024, -1024, -16, 1400, 1024, 0, "wall"));        // floor
    w.push_back(box(-1024, -1024, 512, 1400, 1024, 528, "sky"));       // ceiling
    w.push_back(box(-1040, -1024, 0, -1024, 1024, 512, "wall"));       // outer walls
    w.push_back(box(1400, -1024, 0, 1416, 1024, 512, "wall"));
    w.push_back(box(-1024, -1040, 0, 1400, -1024, 512, "wall"));
    w.push_back(box(-1024, 1024, 0, 1400, 1040, 512, "wall"));
    for (int i = 0; i < 3; i++)
        w.push_back(box(room::stepX0, room::stepLaneY[i], 0, room::stepX1, room::stepLaneY[i] + 50, room::stepHeight[i], "wall"));
    w.push_back(box(-600, -600, 0, -400, -400, room::ledgeTop, "wall"));
    // The two walls overlap in the 16 by 16 square at (300, 300), which leaves an inner corner
    // open toward +x and +y.
    w.push_back(box(300, 300, 0, 316, 500, 128, "wall"));               // the corner's two walls
    w.push_back(box(300, 300, 0, 500, 316, 128, "wall"));
    w.push_back(topped(-300, 200, 0, -200, 300, 8, "wall", "ice"));
    w.push_back(topped(-300, -300, 0, -200, -200, 4, "wall", "pad"));
    // Tank with a lip: walls to tankTop, water to waterTop.
    w.push_back(box(384, -616, 0, 616, -600, room::tankTop, "wall"));
    w.push_back(box(384, -400, 0, 616, -384, room::tankTop, "wall"));
    w.push_back(box(384, -600, 0, 400, -400, room::tankTop, "wall"));
    w.push_back(box(600, -600, 0, 616, -400, room::tankTop, "wall"));
    // The water fills the tank from wall to wall but stops at 80, 8 below the rim at 88.
    w.push_back(box(400, -600, 0, 600, -400, room::waterTop, "water"));
    w.push_back(box(700, 0, 0, 800, 100, 32, "lava"));
    w.push_back(box(700, 200, 0, 800, 300, 32, "slime"));
    w.push_back(box(-700, 700, 0, -684, 800, 256, "wall"));            // ladder wall
    // The ladder is a slab 8 thick on the +x face of its wall. It is not solid, so a trace meets
    // it only when the mask includes CONTENTS_LADDER.
    w.push_back(box(-684, 700, 0, -676, 800, 256, "ladder"));
    // Ramp rising 45 degrees toward +x: z <= x + 900 for x in -900 .. -700.
    Brush ramp;
    // Each side is a normal, a distance and a shader, and the solid lies where normal · point <=
    // distance. The last normal is not unit length and its distance is on the same scale: z - x <=
    // 900 gives height 0 at x -900 and 200 at x -700.
    ramp.sides = {{{0, 0, -1}, 0, "wall"},     {{-1, 0, 0}, 900, "wall"}, {{1, 0, 0}, -700, "wall"},
                  {{0, -1, 0}, 200, "wall"},   {{0, 1, 0}, 0, "wall"},    {{-1, 0, 1}, 900, "wall"}};
    w.push_back(ramp);
    // The dividing wall at x 900 .. 916 with a doorway closed by an area portal.
    w.push_back(box(900, -1024, 0, 916, -32, 512, "wall"));
    w.push_back(box(900, 32, 0, 916, 1024, 512, "wall"));
    w.push_back(box(900, -32, 96, 916, 32, 512, "wall"));
    // Fills the opening the three wall pieces leave, 64 wide and 96 high, through the full
    // thickness of the wall.
    w.push_back(box(900, -32, 0, 916, 32, 96, "portal"));
    world.patches.push_back(patch3(1000, 200, 1200, 400, room::flatPatchZ, room::flatPatchZ));
    // The middle control height is doubled because the curve reaches only half of it.
    world.patches.push_back(patch3(1000, -400, 1200, -200, 0, 2 * room::humpPeak));
    // This stores a copy, so brushes and patches must be added to world before this line.
    d.entities.push_back(world);

    Entity start;
    // A player box reaching 24 below its origin stands exactly on the floor at z 0.
    start.keys = {{"classname", "info_player_start"}, {"origin", "-128 0 24"}};
    d.entities.push_back(start);
    Entity door;   // *1, built around its own origin so it can turn
    door.keys = {{"classname", "func_door"}};
    // The hinge is the edge at x 0: turned 90 degrees about z, the door spans y 0 to 64.
    door.brushes.push_back(box(0, -4, 0, 64, 4, 96, "wall"));
    d.entities.push_back(door);
    Entity plat;   // *2
    plat.keys = {{"classname", "func_plat"}};
    // The top lies at z 0, so the height the model is placed at is the height of its surface.
    plat.brushes.push_back(box(-64, -64, -8, 64, 64, 0, "wall"));
    d.entities.push_back(plat);
    Entity trigger;   // *3
    trigger.keys = {{"classname", "trigger_multiple"}};
    trigger.brushes.push_back(box(-32, -32, 0, 32, 32, 64, "trigger"));
    d.entities.push_back(trigger);

    // Clusters 0 (x < 0), 1 (0 .. 900) and 2 (beyond the wall); 0 and 2 cannot see each other.
    d.zones = {{0, 0, {-1024, -1024, -16}, {0, 1024, 528}},
               {1, 0, {0, -1024, -16}, {900, 1024, 528}},
               {2, 1, {900, -1024, -16}, {1400, 1024, 528}}};
    // Hiding is set per pair of clusters, apart from areas: 1 and 2 lie in different areas, yet
    // are not hidden from each other.
    d.hidden = {{0, 2}};
    return d;
}

// The map is built on the first call and kept. Callers get their own copy, so changing it does not
// affect later tests.
std::vector<uint8_t> TestRoomMap() {
    static std::vector<uint8_t> map = BuildMap(TestRoomDescription());
    return map;
}

void CmRoom::SetUp() {
    // These bytes are freed when SetUp returns, so the loader must be finished with them by then.
    std::vector<uint8_t> map = TestRoomMap();
    CM_LoadMapFromMemory("maps/testroom.bsp", map.data(), int(map.size()), nullptr);
}

void CmRoom::TearDown() { CM_ResetMap(); }

traceResult_t Trace(const vec3_t start, const vec3_t end, const vec3_t mins, const vec3_t maxs, int mask,
                    clipHandle_t model, int capsule) {
    traceResult_t tr;
    // CM_TraceBox takes the model before the mask, the reverse of this helper's own order.
    CM_TraceBox(&tr, start, end, mins, maxs, model, mask, capsule);
    return tr;
}
