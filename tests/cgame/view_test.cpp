// The frame entry, the view rectangle, the field of view with the zoom, and the view commands.
#include "cgame_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The rectangle is the given percentage of the screen, centred. For 640 x 480 a size of 25 is
// raised to 30, which gives 192 x 144 and leaves (640 - 192) / 2 = 224 at the left and (480 - 144)
// / 2 = 168 at the top. The forced 4:3 case keeps the height of 1080 and takes 1080 x 4 / 3 = 1440
// as width, so 240 stay free on either side.
TEST_F(CgameTest, ViewRectangle) {
    struct Case {
        int width, height, size, forceAspect, pmType;
        int x, y, w, h;
        const char *assigned;
        const char *why;
    } cases[] = {
        { 640, 480, 25, 0, 0, 224, 168, 192, 144, "cg_viewsize 30", "too small a view is set back to 30" },
        { 640, 480, 120, 0, 0, 0, 0, 640, 480, "cg_viewsize 100", "too large a view is set back to 100" },
        { 640, 480, 50, 0, PM_HIDDEN, 0, 0, 640, 480, nullptr, "a frozen player always sees the whole screen" },
        { 1920, 1080, 100, 1, 0, 240, 0, 1440, 1080, nullptr, "a forced 4:3 view on a wide screen" },
        { 1920, 1080, 55, 0, 0, 432, 243, 1056, 594, nullptr, "sizes round down to even" },
    };
    for (const Case &c : cases) {
        cgLevel.glconfig.vidWidth = c.width;
        cgLevel.glconfig.vidHeight = c.height;
        host.cvars["cg_viewsize"] = std::to_string(c.size);
        host.cvars["cg_forceAspect"] = std::to_string(c.forceAspect);
        CG_RefreshCvars();
        // The view rectangle takes pm_type from the snapshot, so one has to be in place before
        // CG_ComputeViewRect() runs.
        cg.snap = &cg.activeSnapshots[0];
        cg.snap->ps.pm_type = c.pmType;
        // The call record is cleared after the cvars are refreshed, so the check on assignments
        // sees only what CG_ComputeViewRect() itself sends.
        host.Forget();
        CG_ComputeViewRect();
        EXPECT_EQ(cg.refdef.x, c.x) << c.why;
        EXPECT_EQ(cg.refdef.y, c.y) << c.why;
        EXPECT_EQ(cg.refdef.width, c.w) << c.why;
        EXPECT_EQ(cg.refdef.height, c.h) << c.why;
        EXPECT_EQ(host.Texts(CG_ASSIGN_CVAR),
                  c.assigned ? std::vector<std::string>{ c.assigned } : std::vector<std::string>{}) << c.why;
    }
}

TEST_F(CgameTest, FieldOfViewFollowsTheHorizontalOne) {
    cg.refdef.width = 640;
    cg.refdef.height = 480;
    // Width and height must be set first, because the vertical angle follows from their ratio:
    // half of 90 degrees has a tangent of 1, and 1 x 480 / 640 = 0.75 is the tangent of 36.87
    // degrees, half the result.
    CG_SetFovFromHorizontal(90);
    EXPECT_FLOAT_EQ(cg.refdef.fovX, 90);
    EXPECT_NEAR(cg.refdef.fovY, 73.7398, 1e-3) << "atan(480 / 640) x 2";
}

TEST_F(CgameTest, ZoomInHoldAndReturn) {
    Start();
    cg.refdef.width = 640;
    cg.refdef.height = 480;
    // The zoom runs between 80 and 5 degrees, a span of 75. The first press gives 80 - 0.3 x 75 =
    // 57.5, and the other 70% is spread over 1050 ms, so at 525 ms 65% is done: 80 - 48.75 =
    // 31.25. The way back is linear over 100 ms: 5 + 75 / 2 = 42.5 at 50 ms. Each step builds on
    // the state left by the one before, so the order matters.
    struct Step { const char *command; int time; float fov; const char *why; } steps[] = {
        { "+zoom", 10000, 57.5f, "the zoom jumps 30% of the way at once" },
        { nullptr, 10525, 31.25f, "then closes in steadily" },
        { nullptr, 11050, 5, "fully in after 1050 ms" },
        { nullptr, 11500, 5, "and no further" },
        { "-zoom", 11600, 5, "releasing holds the reached value" },
        { nullptr, 13000, 5, "held" },
        { "+zoom", 13000, 5, "the next press starts the way back" },
        { nullptr, 13050, 42.5f, "half way back after 50 ms" },
        { nullptr, 13100, 80, "back after 100 ms" },
        { nullptr, 14000, 80, "and stays" },
    };
    for (const Step &s : steps) {
        cg.time = s.time;
        if (s.command)
            Command(s.command);
        // The command only changes the zoom state. The angle for the current cg.time comes from
        // this call, which also plays the zoom sounds.
        CG_ComputeFov();
        EXPECT_NEAR(cg.refdef.fovX, s.fov, 1e-3) << s.why << " at " << s.time;
    }
    int start = 0, end = 0, loop = 0;
    for (const fakeCgameCall &c : host.calls) {
        if (c.call != CG_S_PLAY_SOUND)
            continue;
        EXPECT_EQ(c.words[1], ENTITYNUM_WORLD);
        // Word 3 is the sound handle and word 2 the channel. The start and end sounds play on
        // channel 0 and the loop on channel 1, so a sound on the wrong channel is not counted.
        start += c.words[3] == cgLevel.media.zoomStartSound && c.words[2] == 0;
        end += c.words[3] == cgLevel.media.zoomEndSound && c.words[2] == 0;
        loop += c.words[3] == cgLevel.media.zoomLoopSound && c.words[2] == 1;
    }
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 1);
    // While the view closes in, the angle is computed at 10000, 10525 and 11050, each more than
    // 300 ms after the last. That allows two loop sounds, or three if the moment of arrival counts
    // too. A fourth would mean that the loop goes on after the zoom is done.
    EXPECT_GE(loop, 2) << "the loop plays at most every 300 ms while the view closes in";
    EXPECT_LE(loop, 3);
}

TEST_F(CgameTest, FieldOfViewComesFromTheCvarWithinLimits) {
    struct Case { const char *fov; float fovX; const char *why; } cases[] = {
        { "80", 80, "the default" },
        { "110", 110, "a wide view as set" },
        { "200", 160, "at most 160 degrees" },
        { "0.5", 1, "at least one degree" },
    };
    cg.refdef.width = 640;
    cg.refdef.height = 480;
    cg.time = 100000;   // long after any zoom
    for (const Case &c : cases) {
        SetCvar("cg_fov", c.fov);
        CG_ComputeFov();
        EXPECT_FLOAT_EQ(cg.refdef.fovX, c.fovX) << c.why;
        // The expected value is built from the limited angle, not from the cvar, so the limits
        // must apply before the vertical angle is derived. For 80 degrees: tan(40) x 480 / 640 =
        // 0.629, whose arc tangent doubled is about 64.4 degrees.
        EXPECT_NEAR(cg.refdef.fovY, 2 * atan(tan(c.fovX * M_PI / 360) * 480 / 640) * 180 / M_PI, 1e-3) << c.why;
    }
}

TEST_F(CgameTest, FrozenPlayersSeeEightyDegrees) {
    SetCvar("cg_fov", "120");
    cg.refdef.width = 640;
    cg.refdef.height = 480;
    // Here the player type is read from the predicted state, while the view rectangle reads it
    // from the snapshot. The cvar asks for 120, so a result of 80 shows that the type wins.
    cg.predictedPlayerState.pm_type = PM_HIDDEN;
    cg.time = 100000;
    CG_ComputeFov();
    EXPECT_FLOAT_EQ(cg.refdef.fovX, 80);
}

class CgameFrameTest : public CgameTest {
protected:
    void SetUp() override {
        CgameTest::SetUp();
        Start();
        // Gives the frames a snapshot to find, of a living player. Tests that need another state
        // edit it before their first Frame().
        host.AddSnapshot(1, 1000).ps.stats[STAT_HEALTH] = 100;
    }
};

TEST_F(CgameFrameTest, OneFrameRefreshesEveryCvarFirstThenCallsTheHostInOrder) {
    // The shadows registered at load, in registration order.
    std::vector<intptr_t> registered;
    for (const fakeCgameCall &c : host.calls)
        if (c.call == CG_REGISTER_CVAR)
            registered.push_back(c.words[0]);
    // Without this check two empty lists would compare as equal below and the test would pass
    // without showing anything.
    ASSERT_FALSE(registered.empty());

    host.cvars["cg_fov"] = "100";   // changed by the player between two frames
    // Must follow the loop above, which still reads the registrations made at load from the same
    // record.
    host.Forget();
    Frame(1000);
    std::vector<intptr_t> refreshed;
    std::vector<int> rest;
    for (const fakeCgameCall &c : host.calls) {
        // A refresh counts as an early one only while no other call has been seen. One that comes
        // later lands in rest, where the count below finds it.
        if (c.call == CG_REFRESH_CVAR && rest.empty())
            refreshed.push_back(c.words[0]);
        else
            rest.push_back(c.call);
    }
    EXPECT_EQ(refreshed, registered) << "every shadow is refreshed once, in order, before anything else";
    EXPECT_EQ(std::count(rest.begin(), rest.end(), int(CG_REFRESH_CVAR)), 0) << "and only there";
    EXPECT_FLOAT_EQ(cg.refdef.fovX, 100) << "so a change shows in the very next frame";
    const std::vector<int> expected = {
        CG_S_CLEAR_LOOP_SOUNDS, CG_R_EMPTY_SCENE, CG_LATEST_SNAPSHOT_NUMBER, CG_GET_SNAPSHOT,
        CG_SET_USER_COMMAND_VALUES, CG_LATEST_COMMAND_NUMBER, CG_FETCH_USER_COMMAND, CG_AS_REFRESH_SET,
        CG_S_SET_LISTENER, CG_R_DRAW_SCENE,
    };
    EXPECT_EQ(rest, expected);
}

TEST_F(CgameFrameTest, WithoutASnapshotTheFrameStopsAfterAsking) {
    // Both the stored snapshots and the latest number are taken back, so the frame asks, gets
    // nothing and returns before it sets the listener.
    host.snapshots.clear();
    host.latestSnapshot = 0;
    host.Forget();
    Frame(1000);
    EXPECT_EQ(host.Count(CG_S_SET_LISTENER), 0);
    EXPECT_EQ(cg.snap, nullptr);
}

TEST_F(CgameFrameTest, FrameTimeIsClampedAndTheRightEyeDoesNotAdvanceIt) {
    // The steps share one clock. 1300 - 1000 = 300 is cut to 100. The right eye (2) at the same
    // 1300 would give 0 if it were counted, yet the value stays at 100. The left eye at 1320 then
    // gives 1320 - 1300 = 20.
    struct Step { int time, stereo, frametime; const char *why; } steps[] = {
        { 1000, 0, 100, "the first frame counts from time 0, clamped" },
        { 1300, 0, 100, "a long frame counts as 100 ms" },
        { 1300, 2, 100, "the right eye keeps the left eye's frame time" },
        { 1320, 1, 20, "the next left eye counts from the last left eye" },
    };
    for (const Step &s : steps) {
        Frame(s.time, s.stereo);
        EXPECT_EQ(cg.frametime, s.frametime) << s.why;
    }
}

TEST_F(CgameFrameTest, PanoramaShotsTurnTheView) {
    host.cvars["pano"] = "3";
    host.cvars["panoNumShots"] = "10";
    Frame(1000);
    // Shot 3 of 10 turns the view by 3 x 360 / 10 = 108 degrees, in the negative direction. The
    // cvars are set on the host alone, because the frame refreshes the shadows before it uses
    // them.
    EXPECT_FLOAT_EQ(cg.refdefViewAngles[1], -108);
    EXPECT_EQ(cg.levelShot, 0) << "the level-shot flag is only up while the frame is drawn";
}

TEST_F(CgameFrameTest, ViewPlacement) {
    // The eye is at 24 + 26 = 50. Behind the player the camera is 8 higher and drops those 8 units
    // over about 552, which is 0.83 degrees. Overhead it is at 24 + 75 = 99 and the forward axis
    // has z = -sin(40) = -0.64279, while the pitch in refdefViewAngles stays 0: only the axes are
    // turned there.
    struct Case { const char *thirdPerson; float x, z, pitch, forwardZ; const char *why; } cases[] = {
        { "0", 0, 50, 0, 0, "first person: at eye height, looking along x" },
        { "1", -40, 58, 0.83048f, -0.01449f, "behind: 40 back, 8 over the eyes, looking at a point ahead" },
        { "2", 0, 99, 0, -0.64279f, "overhead: 75 over the body, looking down at 40 degrees" },
    };
    // A reference into the host's own snapshot, so these changes are in place when the first frame
    // fetches it.
    snapshot &s = *host.snapshots[1];
    s.ps.origin[2] = 24;
    s.ps.viewheight = 26;
    s.ps.pm_flags = 0x1000;
    for (const Case &c : cases) {
        host.cvars["cg_thirdPerson"] = c.thirdPerson;
        Frame(1000);
        EXPECT_NEAR(cg.refdef.viewOrigin[0], c.x, 1e-3) << c.why;
        EXPECT_NEAR(cg.refdef.viewOrigin[2], c.z, 1e-3) << c.why;
        EXPECT_NEAR(cg.refdefViewAngles[0], c.pitch, 1e-3) << c.why;
        EXPECT_NEAR(cg.refdef.viewAxis[0][2], c.forwardZ, 1e-4) << c.why;
    }
}

TEST_F(CgameFrameTest, DamageFlashFadesOverHalfASecond) {
    cgLevel.media.ombrixEyeFlareShader = 55;
    cg.damageValue = 10;
    // At time 1000 the flash is 250 ms old, half of its 500 ms, so the radius is 10 x 3 x 0.5 =
    // 15. The later value of 400 makes it 600 ms old, past its end.
    cg.damageTime = 750;
    host.Forget();
    Frame(1000);
    ASSERT_EQ(host.sceneEntities.size(), 1u);
    // Refers into the host's list, which the next Forget() empties, so the flash must be checked
    // before that.
    const refEntity &flash = host.sceneEntities[0];
    EXPECT_EQ(flash.reType, SHAPE_SPRITE);
    EXPECT_EQ(flash.renderFlags, RF_FIRST_PERSON);
    EXPECT_EQ(flash.customShader, 55);
    EXPECT_FLOAT_EQ(flash.shapeParams[3], 15) << "radius: damage x 3, half faded";
    EXPECT_EQ(flash.shaderRGBA[0], 90);
    EXPECT_EQ(flash.shaderRGBA[1], 25);
    EXPECT_EQ(flash.shaderRGBA[3], 255);
    EXPECT_FLOAT_EQ(flash.origin[0], 8) << "8 units in front of the eye";
    cg.damageTime = 400;
    host.Forget();
    Frame(1000);
    EXPECT_TRUE(host.sceneEntities.empty()) << "gone after 500 ms";
}

TEST_F(CgameTest, LumidromeSaves) {
    // The map name starts with an underscore and is shown with a minus sign. The mapname cvar is
    // changed before the save is queued, and the restoring command is queued behind the save in
    // the same text, so it runs only after it. In the last case the semicolon would split that
    // text into two commands, so nothing is printed, assigned or queued.
    struct Case { const char *map, *line; std::vector<std::string> printed, assigned, queued; const char *why; } cases[] = {
        { "lab", "savelumidrome slot1", { "Map 'lab' is not a lumidrome map.\n" }, {}, {}, "an ordinary map" },
        { "_sim1", "savelumidrome slot1", {}, { "mapname -sim1" }, { "save slot1; restore_lumidrome_mapname" },
          "a simulation room saves under its shown name" },
        { "_sim1", "savelumidrome a;quit", {}, {}, {}, "a name that would run a second command is refused" },
    };
    for (const Case &c : cases) {
        host.configStrings[0] = std::string("\\mapname\\") + c.map;
        // The command reads the map name from the client's copy of the game state, so the changed
        // config string has to be copied over first.
        cgi_CopyGameState(&cgLevel.gameStateCopy);
        host.Forget();
        Command(c.line);
        EXPECT_EQ(host.Texts(CG_PRINT_TEXT), c.printed) << c.why;
        EXPECT_EQ(host.Texts(CG_ASSIGN_CVAR), c.assigned) << c.why;
        EXPECT_EQ(host.Texts(CG_QUEUE_COMMAND_TEXT), c.queued) << c.why;
    }
}

TEST_F(CgameTest, TestModelNeedsAModel) {
    host.missing = { "models/none.md3" };
    Command("testmodel models/none.md3");
    EXPECT_EQ(host.Texts(CG_PRINT_TEXT), std::vector<std::string>{ "Can't register model\n" });
    Command("testgun models/gun.md3");
    EXPECT_NE(cg.testModelEntity.model, 0);
    EXPECT_EQ(cg.testGun, 1);
    // 13 is 0xd, the same flags the first-person weapon is drawn with.
    EXPECT_EQ(cg.testModelEntity.renderFlags, 13);
}
