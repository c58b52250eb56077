// tests/pmove/pmove_fixture.cpp — the movement yard and the body that walks it.
#include "tests/pmove/pmove_fixture.h"
#include "engine/cm/cm.h"
#include "tools/mapbuild/mapbuild.h"

#include <cstring>

using namespace mapbuild;

namespace {

Brush Box(float x0, float y0, float z0, float x1, float y1, float z1, const char *shader) {
    return BoxBrush({x0, y0, z0}, {x1, y1, z1}, shader);
}

// Only the side at index 5 gets the other shader, so this depends on BoxBrush listing the top
// there. With another order the slick or no-damage surface would end up on a flank.
Brush Topped(float x0, float y0, float z0, float x1, float y1, float z1, const char *top) {
    Brush b = Box(x0, y0, z0, x1, y1, z1, "wall");
    b.sides[5].shader = top;
    return b;
}

std::vector<uint8_t> BuildYard() {
    using namespace yard;
    Description d;
    // The surface flags belong to the shader, so ice and pad are ordinary solids that differ only
    // in how landing and friction treat them. Water and ladder have contents that are not solid,
    // and bodies move through them.
    d.shaders = {{"wall", CONTENTS_SOLID, 0, true},          {"ice", CONTENTS_SOLID, SURF_SLICK, true},
                 {"pad", CONTENTS_SOLID, SURF_NODAMAGE, true}, {"water", CONTENTS_WATER, 0, false},
                 {"ladder", CONTENTS_LADDER, 0, false}};
    Entity world;
    world.keys = {{"classname", "worldspawn"}};
    auto &w = world.brushes;
    w.push_back(Box(-1024, -1024, -16, 1024, 1024, 0, "wall"));            // floor
    w.push_back(Box(-1024, -1024, ceiling, 1024, 1024, ceiling + 16, "wall"));
    w.push_back(Box(-1040, -1024, 0, -1024, 1024, ceiling, "wall"));
    w.push_back(Box(1024, -1024, 0, 1040, 1024, ceiling, "wall"));
    w.push_back(Box(-1024, -1040, 0, 1024, -1024, ceiling, "wall"));
    w.push_back(Box(-1024, 1024, 0, 1024, 1040, ceiling, "wall"));
    // The two blocks stand just at and just above the step height, 18 and 19, in separate lanes so
    // that a walker meets only one.
    w.push_back(Box(stepX0, step18LaneY, 0, stepX1, step18LaneY + 50, 18, "wall"));
    w.push_back(Box(stepX0, step19LaneY, 0, stepX1, step19LaneY + 50, 19, "wall"));
    // Both walls include the square from 300 to 316 in x and y, so the corner has no gap. Their
    // inner faces meet at 316, 316.
    w.push_back(Box(cornerX - 16, cornerY - 16, 0, cornerX, cornerY + 200, 128, "wall"));
    w.push_back(Box(cornerX - 16, cornerY - 16, 0, cornerX + 200, cornerY, 128, "wall"));
    w.push_back(Topped(iceX0, iceY0, 0, iceX1, iceY1, iceTop, "ice"));
    w.push_back(Topped(padX0, padY0, 0, padX1, padY1, padTop, "pad"));
    // These two walls run tankWall past the tank at both ends and so fill its corners; the next
    // two fit between them. The water ends at 80, leaving 8 of wall above the surface.
    w.push_back(Box(tankX0 - tankWall, tankY0 - tankWall, 0, tankX1 + tankWall, tankY0, tankTop, "wall"));
    w.push_back(Box(tankX0 - tankWall, tankY1, 0, tankX1 + tankWall, tankY1 + tankWall, tankTop, "wall"));
    w.push_back(Box(tankX0 - tankWall, tankY0, 0, tankX0, tankY1, tankTop, "wall"));
    w.push_back(Box(tankX1, tankY0, 0, tankX1 + tankWall, tankY1, tankTop, "wall"));
    w.push_back(Box(tankX0, tankY0, 0, tankX1, tankY1, waterTop, "water"));
    w.push_back(Box(ladderWallX, -100, 0, ladderWallX + 16, 100, 400, "wall"));
    w.push_back(Box(ladderX0, -100, 0, ladderWallX, 100, 400, "ladder"));
    d.entities.push_back(world);
    return BuildMap(d);
}

} // namespace

// The map is built once for the whole process but loaded again for each test, because TearDown
// resets it.
void LoadYard() {
    static const std::vector<uint8_t> map = BuildYard();
    CM_LoadMapFromMemory("maps/yard.bsp", map.data(), int(map.size()), nullptr);
}

// The movement code passes the box before the end point, while CM_TraceBox wants the end point
// first, so the arguments are reordered here. passEntityNum is ignored, as the yard holds nothing
// but the world.
void YardTrace(traceResult_t *results, const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end,
               int passEntityNum, int contentMask) {
    CM_TraceBox(results, start, end, mins, maxs, 0, contentMask, 0);
    if (results->fraction < 1 || results->startsolid)
        results->entityNum = ENTITYNUM_WORLD;   // as the host reports the world
}

int YardContents(const vec3_t point, int passEntityNum) { return CM_ContentsAtPoint(point, 0); }

void PmoveYard::SetUp() {
    // The imports go in first, so that the cvar registration after it has a host to register with.
    GetGameAPI(&host.imports);
    G_RegisterGameCvars();
    LoadYard();
}

void PmoveYard::TearDown() { CM_ResetMap(); }

Mover::Mover(float x, float y, float z) {
    VectorSet(ps.origin, x, y, z);
    ps.speed = 250;
    ps.gravity = 800;
    ps.friction = 6;
    // Zero would name entity 0 as the ground. Starting as airborne also lets tests loop until a
    // landing is found.
    ps.groundEntityNum = ENTITYNUM_NONE;
    ps.stats[STAT_HEALTH] = 100;
    ps.viewheight = 28;
    ps.clientNum = 1;   // not the player: no slow-motion stretch, no HUD strafe feed
    // The length of a step is the command time minus this. Left at 0, the first 50 ms step would
    // look like a gap of 1050 ms.
    ps.commandTime = time;
}

void Mover::Step(int forward, int right, int up, int msec, int buttons, float pitch, float yaw) {
    // Only ps carries over from step to step; all of pm is rebuilt, so its results describe the
    // latest step alone.
    memset(&pm, 0, sizeof(pm));
    pm.ps = &ps;
    time += msec;
    pm.cmd.serverTime = time;
    pm.cmd.forwardmove = (signed char)forward;
    pm.cmd.rightmove = (signed char)right;
    pm.cmd.upmove = (signed char)up;
    pm.cmd.buttons = buttons;
    pm.cmd.weapon = (byte)ps.weapon;
    // A full turn is 65536 units and the mask wraps negative angles: 90 degrees gives 16384, and
    // -45 gives -8192, which becomes 57344.
    pm.cmd.angles[0] = int(pitch * 65536 / 360) & 65535;
    pm.cmd.angles[1] = int(yaw * 65536 / 360) & 65535;
    pm.tracemask = CONTENTS_SOLID | CONTENTS_PLAYERCLIP;
    pm.trace = YardTrace;
    pm.pointContents = YardContents;
    pm.gent = gent;
    int before = ps.eventSequence;
    BG_PlayerMove(&pm);
    // The events sit in a ring of MAX_PS_EVENTS entries. If one step raises more than that, the
    // oldest are already overwritten, so collection starts at the oldest one still held.
    int from = ps.eventSequence - before > MAX_PS_EVENTS ? ps.eventSequence - MAX_PS_EVENTS : before;
    for (int i = from; i < ps.eventSequence; i++)
        events.push_back(ps.events[i & (MAX_PS_EVENTS - 1)]);
}

void Mover::Run(int steps, int forward, int right, int up, int buttons, float pitch, float yaw) {
    for (int i = 0; i < steps; i++)
        Step(forward, right, up, 50, buttons, pitch, yaw);
}

// The search covers everything since the Mover was made, not just the last step.
bool Mover::Saw(int event) const {
    for (int e : events)
        if (e == event)
            return true;
    return false;
}

// A trace of no length tests the box where it stands. The box is the one the last Step left in pm,
// so before any step it is a mere point.
bool Mover::InSolid() const {
    traceResult_t tr;
    CM_TraceBox(&tr, ps.origin, ps.origin, pm.mins, pm.maxs, 0, CONTENTS_SOLID, 0);
    return tr.startsolid || tr.allsolid;
}
