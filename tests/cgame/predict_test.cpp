// Interpolation between snapshots, prediction through the shared movement, and the changes a
// new player state fires.
#include "cgame_fixture.h"
#include "bg/bg_pmove.h"
#include "shared/surfaceflags.h"

#include <cstring>
#include <vector>

namespace {

// A floor at height 0 under an endless room; the client game and the "server" below see the same.
void FloorTrace(traceResult_t *tr, const float *start, const float *end, const float *mins) {
    const float startBottom = start[2] + mins[2], endBottom = end[2] + mins[2];
    // A move that ends on or above the floor leaves tr untouched, so the caller must hand in a
    // result that already says no hit, as ServerTrace does.
    if (endBottom >= 0)
        return;
    // The hit is placed 1/8 unit above the floor: a bottom going from 10 to -10 gives (10 - 0.125)
    // / 20 = 0.49375. endBottom is below 0 here, so the divisor is positive whenever it is used
    // and the fraction stays under 1.
    float f = startBottom <= 0 ? 0 : (startBottom - 0.125f) / (startBottom - endBottom);
    // A start less than 1/8 unit above the floor makes the numerator negative; without the clamp
    // the move would end behind its start.
    if (f < 0)
        f = 0;
    tr->fraction = f;
    // Touching the floor at exactly 0 does not count as solid, only a start below it does.
    tr->startsolid = startBottom < 0;
    for (int i = 0; i < 3; i++)
        tr->endpos[i] = start[i] + f * (end[i] - start[i]);
    tr->plane.normal[2] = 1;
    tr->plane.dist = 0;
    tr->plane.type = 2;
    tr->entityNum = ENTITYNUM_WORLD;
}

void ServerTrace(traceResult_t *tr, const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end,
                 int, int) {
    memset(tr, 0, sizeof *tr);
    tr->fraction = 1;
    VectorCopy(end, tr->endpos);
    FloorTrace(tr, start, end, mins);
    // A hit from FloorTrace has a fraction below 1, so the fraction alone tells hit from miss. The
    // miss must be written out, because the memset leaves 0, which is a valid entity number.
    tr->entityNum = tr->fraction != 1.0f ? ENTITYNUM_WORLD : ENTITYNUM_NONE;
}

int NoContents(const vec3_t, int) { return 0; }

playerState Standing() {
    playerState ps{};
    ps.commandTime = 1000;
    // For a box reaching 24 below the origin this puts the bottom at exactly 0: a downward trace
    // gets fraction 0 without startsolid, so the player is on the ground from the first move.
    ps.origin[2] = 24;
    ps.gravity = 800;
    ps.speed = 250;
    ps.viewheight = 26;
    ps.stats[STAT_HEALTH] = 100;
    ps.groundEntityNum = ENTITYNUM_WORLD;
    return ps;
}

// Command n ends 50 * n ms after the commandTime of Standing, so Forward(1) is one step from 1000
// to 1050. The yaw is not 0, so angles taken from the command can be told from the snapshot's 0.
usercmd Forward(int n) {
    usercmd cmd{};
    cmd.serverTime = 1000 + 50 * n;
    cmd.forwardmove = 127;
    cmd.angles[1] = 2000;
    return cmd;
}

} // namespace

TEST_F(CgameTest, InterpolationFractions) {
    // The fraction is (time - 1000) / 50. At 1045 it is 0.9: x is 90, the yaw goes 20 degrees from
    // 350 through 360 and reaches 368, which is 8, and the bob cycle treats the target 4 as 260,
    // giving 250 + 0.9 * 10 = 259.
    struct Case { int time; float x, yaw; int bob; const char *why; } cases[] = {
        { 1000, 0, 350, 250, "at the first snapshot" },
        { 1025, 50, 0, 255, "half way; the yaw goes the short way round" },
        { 1045, 90, 8, 259, "the bob cycle runs past 256 before it wraps" },
    };
    for (const Case &c : cases) {
        host.snapshots.clear();
        snapshot &a = host.AddSnapshot(1, 1000);
        a.ps.bobCycle = 250;
        a.ps.viewangles[1] = 350;
        a.ps.pm_flags = 0x1000;   // angles from the snapshots, not the command
        snapshot &b = host.AddSnapshot(2, 1050);
        // The copy comes after the fields of a are set, so both snapshots carry the same pm_flags
        // and differ only in what is assigned below.
        b.ps = a.ps;
        b.ps.origin[0] = 100;
        b.ps.velocity[0] = 200;
        b.ps.bobCycle = 4;
        b.ps.viewangles[1] = 10;
        // The snapshot numbers start at 1 again in each case, so cg must forget the last number it
        // read; otherwise it would not ask the host for these.
        memset(&cg, 0, sizeof cg);
        cg.time = c.time;
        CG_ProcessSnapshots();
        CG_PredictLocalPlayer();
        const playerState &ps = cg.predictedPlayerState;
        EXPECT_FLOAT_EQ(ps.origin[0], c.x) << c.why;
        // The velocity runs from 0 to 200 while x runs from 0 to 100, so it is twice x at each
        // fraction.
        EXPECT_FLOAT_EQ(ps.velocity[0], c.x * 2) << c.why;
        EXPECT_NEAR(fmodf(ps.viewangles[1] + 360, 360), c.yaw, 1e-3) << c.why;
        EXPECT_EQ(ps.bobCycle, c.bob) << c.why;
    }
}

TEST_F(CgameTest, AtNormalSpeedTheViewFollowsTheSnapshotsNotTheCommands) {
    snapshot &a = host.AddSnapshot(1, 1000);
    a.ps = Standing();
    // Run through the movement, this forward command would change the origin, so an x still at 0
    // shows that nothing was predicted.
    host.userCommand = Forward(5);
    host.latestUserCommand = 5;
    cg.time = 1000;
    CG_ProcessSnapshots();
    CG_PredictLocalPlayer();
    EXPECT_EQ(cg.predictedPlayerState.origin[0], 0);
    EXPECT_NE(cg.predictedPlayerState.viewangles[1], 0) << "only the angles come from the newest command";
}

TEST_F(CgameTest, PredictionMatchesTheServersMoveBitForBit) {
    // The host keeps one user command and hands it back for every number asked; the client game
    // runs it once for each number after the snapshot's, as the server would run what it is given.
    host.trace = [](traceResult_t *tr, const float *start, const float *end, const float *mins, const float *,
                    int) { FloorTrace(tr, start, end, mins); };
    // Prediction through the shared movement needs a timescale other than normal; at normal speed
    // the origin comes from the snapshots, as the test above shows.
    SetCvar("timescale", "0.5");
    struct Case { int base, current; const char *why; } cases[] = {
        { 3, 4, "one command the snapshot has not seen" },
        { 3, 6, "three numbers: the host's one command three times, the repeats as 1 ms steps" },
        { 5, 5, "nothing unacknowledged: the snapshot's state as it stands" },
        { 6, 5, "a snapshot ahead of the counter predicts nothing either" },
    };
    for (const Case &c : cases) {
        host.snapshots.clear();
        snapshot &a = host.AddSnapshot(1, 1000);
        a.ps = Standing();
        a.commandNumber = c.base;
        host.userCommand = Forward(1);
        host.latestUserCommand = c.current;
        memset(&cg, 0, sizeof cg);
        cg.time = 1000;
        host.Forget();
        CG_ProcessSnapshots();
        CG_PredictLocalPlayer();

        std::vector<intptr_t> asked, expectedAsked;
        for (const fakeCgameCall &call : host.calls)
            if (call.call == CG_FETCH_USER_COMMAND)
                asked.push_back(call.words[0]);
        // For base 3 and current 6 this is 4, 5, 6; when current is not above base the list stays
        // empty, so a single fetch too many fails.
        for (int n = c.base + 1; n <= c.current; n++)
            expectedAsked.push_back(n);
        EXPECT_EQ(asked, expectedAsked) << c.why << ": every number after the snapshot's, in order";

        playerState server = Standing();
        pmove_t pmove{};
        pmove.ps = &server;
        pmove.tracemask = MASK_PLAYERSOLID;
        pmove.trace = ServerTrace;
        pmove.pointContents = NoContents;
        for (int n = c.base + 1; n <= c.current; n++) {
            // BG_PlayerMove gets pmove by pointer, so the command is filled in anew before each
            // run, just as the client fetches it anew for each number.
            pmove.cmd = Forward(1);
            pmove.useEvent = 0;
            BG_PlayerMove(&pmove);
        }
        if (c.current > c.base) {
            // More than 5 units (25 is the square) over both axes, since the yaw turns the move
            // away from x. Without this check two states that both stood still would pass as a
            // match.
            EXPECT_GT(server.origin[0] * server.origin[0] + server.origin[1] * server.origin[1], 25.0f)
                << c.why << ": it moved";
        }
        // Repeats of the command end at the same serverTime, so commandTime is 1050 after one run
        // or three.
        EXPECT_EQ(server.commandTime, c.current > c.base ? 1050 : 1000) << c.why;
        // The bytes are compared, not the values within a tolerance: the last bit of a float, or
        // -0 against 0, is already a difference. Client and server must therefore do the same
        // arithmetic in the same order.
        EXPECT_EQ(memcmp(&cg.predictedPlayerState, &server, sizeof server), 0) << c.why;
    }
}

TEST_F(CgameTest, TooManyUnacknowledgedCommandsKeepThePreviousPrediction) {
    SetCvar("timescale", "0.5");
    host.AddSnapshot(1, 1000).ps = Standing();
    host.latestUserCommand = 64;
    cg.time = 1000;
    // This must come before the two assignments below: it makes the snapshot current, and the
    // prediction call is then the only step that could overwrite the planted 77.
    CG_ProcessSnapshots();
    cg.validPPS = 1;
    cg.predictedPlayerState.origin[0] = 77;
    CG_PredictLocalPlayer();
    EXPECT_EQ(cg.predictedPlayerState.origin[0], 77);
    // With 64 numbers outstanding the prediction gives up before it fetches a command, not part of
    // the way through them.
    EXPECT_EQ(host.Count(CG_FETCH_USER_COMMAND), 0);
    EXPECT_EQ(cg.predictedErrorTime, 0) << "no error is recorded";
}

TEST_F(CgameTest, PushTriggersLaunchOnlyTheLiving) {
    struct Case { int health; float vz; const char *why; } cases[] = {
        { 100, 700, "standing in the trigger takes its launch velocity" },
        { 0, 0, "the dead are not pushed" },
    };
    host.trace = [](traceResult_t *tr, const float *start, const float *end, const float *mins, const float *,
                    int clip) {
        // The answer depends on clip, so the same move still meets the floor in its other traces.
        // Only startsolid is set, since being inside the trigger is what counts, not a hit on the
        // way.
        if (clip == 101)   // the trigger's brush holds every point
            tr->startsolid = qtrue;
        else
            FloorTrace(tr, start, end, mins);
    };
    SetCvar("timescale", "0.5");
    for (const Case &c : cases) {
        host.snapshots.clear();
        snapshot &a = host.AddSnapshot(1, 1000);
        a.ps = Standing();
        a.ps.stats[STAT_HEALTH] = c.health;
        a.numEntities = 1;
        a.entities[0].number = 3;
        a.entities[0].eType = ET_PUSH_TRIGGER;
        a.entities[0].solid = 0xffffff;
        a.entities[0].modelindex = 1;
        // For a push trigger origin2 carries the launch velocity, which ends up in the player's
        // velocity.
        a.entities[0].origin2[2] = 700;
        host.userCommand = usercmd{};
        // An otherwise empty command 50 ms ahead gives exactly one move without input.
        host.userCommand.serverTime = 1050;
        host.latestUserCommand = 1;
        memset(&cg, 0, sizeof cg);
        cg.time = 1000;
        CG_ProcessSnapshots();
        CG_PredictLocalPlayer();
        // Exactly 700 means the launch is set after the move: gravity 800 over 50 ms would have
        // left 660.
        EXPECT_EQ(cg.predictedPlayerState.velocity[2], c.vz) << c.why;
    }
}

TEST_F(CgameTest, DamageKick) {
    // From 40 health up the damage is scaled by 40 / health, then held between 5 and 10: 3 at
    // health 100 is 1.2 and becomes 5, while 25 at health 100 is exactly 10. Yaw and pitch both
    // 255 mean a hit without a direction.
    struct Case { int health, damage, yaw, pitch; float value, kickPitch, kickRoll; const char *why; } cases[] = {
        { 100, 3, 255, 255, 5, -5, 0, "a light hit still kicks by 5, straight up" },
        { 80, 50, 255, 255, 10, -10, 0, "50 at health 80 is 25, held to 10" },
        { 30, 7, 255, 255, 7, -7, 0, "below 40 health the damage counts in full" },
        { 100, 25, 0, 0, 10, 10, 0, "hit from straight ahead pitches the view down" },
    };
    for (const Case &c : cases) {
        memset(&cg, 0, sizeof cg);
        cg.snap = &cg.activeSnapshots[0];
        cg.snap->serverTime = 2000;
        cg.snap->ps.stats[STAT_HEALTH] = c.health;
        // The frame time differs from the snapshot's 2000 so that the checks tell the clocks
        // apart: damageTime is the snapshot's time, v_dmg_time the frame's plus 500.
        cg.time = 2010;
        const vec3_t level = { 0, 0, 0 };
        // The hit's direction is measured against the view axes, which the memset has zeroed; with
        // zero axes a hit from ahead would have no pitch.
        CG_AnglesToAxis(level, cg.refdef.viewAxis);
        playerState before{}, after{};
        after.damageEvent = 1;
        after.damageCount = c.damage;
        after.damageYaw = c.yaw;
        after.damagePitch = c.pitch;
        // The new state goes first. damageEvent differs between the two, 1 against 0, and it is
        // this change that brings the kick.
        CG_PlayerStateTransition(&after, &before);
        EXPECT_FLOAT_EQ(cg.damageValue, c.value) << c.why;
        EXPECT_NEAR(cg.v_dmg_pitch, c.kickPitch, 1e-4) << c.why;
        EXPECT_NEAR(cg.v_dmg_roll, c.kickRoll, 1e-4) << c.why;
        EXPECT_EQ(cg.damageTime, 2000) << c.why;
        EXPECT_EQ(cg.v_dmg_time, 2510) << c.why;
    }
}

TEST_F(CgameTest, TracesClipAgainstTheSolidEntitiesOfTheSnapshot) {
    // Static, because gameEntities still points here after the test body has returned.
    static gentity entities[MAX_GENTITIES];
    memset(entities, 0, sizeof entities);
    gameEntities = entities;
    CG_LinkServerEntities();
    struct Case { int type; int entityNum; float fraction; const char *why; } cases[] = {
        { ET_GENERAL, 4, 0.5f, "a solid body stops the trace" },
        { ET_PUSH_TRIGGER, ENTITYNUM_NONE, 1, "triggers never block a move" },
    };
    // One byte each for the half width, the depth below the origin and the height above it plus
    // 32, giving a box from (-15, -15, -24) to (15, 15, 32).
    const int packed = 15 | (24 << 8) | ((32 + 32) << 16);
    // Only the trace against clip 99 meets anything, and entityNum is not set here, so the 4
    // expected below has to be filled in by CG_TraceMove.
    host.trace = [](traceResult_t *tr, const float *, const float *, const float *, const float *, int clip) {
        if (clip == 99)
            tr->fraction = 0.5f;
    };
    for (const Case &c : cases) {
        host.snapshots.clear();
        snapshot &a = host.AddSnapshot(1, 1000);
        a.numEntities = 1;
        a.entities[0].number = 4;
        a.entities[0].eType = c.type;
        a.entities[0].solid = packed;
        entities[4].state.solid = packed;
        memset(&cg, 0, sizeof cg);
        cg.time = 1000;
        CG_ProcessSnapshots();
        // CG_TraceMove tests the entities gathered by this call, which in turn reads the snapshot
        // made current by CG_ProcessSnapshots; the three must run in this order.
        CG_CollectSolidEntities();
        const vec3_t start = { 0, 0, 0 }, end = { 100, 0, 0 }, mins = { -1, -1, -1 }, maxs = { 1, 1, 1 };
        traceResult_t tr;
        CG_TraceMove(&tr, start, mins, maxs, end, 0, 1);
        EXPECT_EQ(tr.entityNum, c.entityNum) << c.why;
        EXPECT_FLOAT_EQ(tr.fraction, c.fraction) << c.why;
    }
    EXPECT_EQ(std::vector<float>(host.boxMins, host.boxMins + 3), (std::vector<float>{ -15, -15, -24 }));
    EXPECT_EQ(std::vector<float>(host.boxMaxs, host.boxMaxs + 3), (std::vector<float>{ 15, 15, 32 }));
}
