// The cinematic camera: its script operations and what each frame makes of them.
#include "cgame/cg_camera.h"
#include "cgame_fixture.h"
#include "game/g_pathanim.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Runs the camera's script operations and then steps the clock by hand to check what each frame
// makes of them. An operation records a start, a target and a duration; CG_UpdateCamera turns
// these into the view's origin, angles and field of view for the current cg.time. The camera, cg
// and the game's entities are globals shared by all tests, so the fixture sets them up anew before
// each one. Messages and server commands are captured in the two lists here instead of being sent.
std::vector<std::string> printed, serverCommands;

// Takes the place of the game's print import. The text is formatted at once, because the arguments
// are gone after the call.
__attribute__((format(printf, 1, 2))) void CapturePrint(const char *fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    printed.push_back(text);
}

__attribute__((format(printf, 2, 3))) void CaptureServerCommand(int clientNum, const char *fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // The client number goes in front, so a command to client 0 is stored as "0 cts".
    serverCommands.push_back(std::to_string(clientNum) + " " + text);
}

gentity entities[MAX_GENTITIES];
gameClient_t playerClient;

} // namespace

// Every test starts with the camera already enabled at time 1000, at the world's origin, looking
// along yaw 0 and with the bars on their way in.
class CameraTest : public CgameTest {
protected:
    void SetUp() override {
        CgameTest::SetUp();
        printed.clear();
        serverCommands.clear();
        // Set after the base SetUp, so the capturing functions are the ones in force during the
        // test.
        gameImports.PrintMessage = CapturePrint;
        gameImports.QueueServerCommand = CaptureServerCommand;
        memset(entities, 0, sizeof entities);
        memset(&playerClient, 0, sizeof playerClient);
        entities[0].isUsed = 1;
        entities[0].client = &playerClient;
        gameEntities = entities;
        // The entity searches need a count that covers the entities the tests spawn; the highest
        // number used is 17.
        gameExports.num_entities = 64;
        cg.refdef.width = 640;
        cg.refdef.height = 480;
        cg.time = 1000;
        cg.frametime = 50;
        VectorSet(cg.refdef.viewOrigin, 0, 0, 0);
        VectorSet(cg.refdefViewAngles, 0, 0, 0);
        // Comes last, so that the camera starts from the time, view size and entities set above.
        cam_enable();
    }
    // Moves the clock and runs one camera frame. cg.frametime is not derived from the gap; it
    // stays at the 50 ms of SetUp, which the follow and track tests count on.
    void At(int time) {
        cg.time = time;
        CG_UpdateCamera();
    }
    // Fills one entity slot and returns it, so a test can add a target, a group or a speed. The
    // name is stored as a pointer, so it has to outlive the test's use of it; string literals do.
    gentity *Spawn(int n, const char *targetname, float x, float y, float z) {
        gentity *e = &entities[n];
        e->isUsed = 1;
        e->targetname = const_cast<char *>(targetname);
        VectorSet(e->currentOrigin, x, y, z);
        return e;
    }
};

TEST_F(CameraTest, EnableAndDisable) {
    EXPECT_EQ(in_camera, 1);
    EXPECT_EQ(entities[0].contents, 0) << "the player lets everything pass while filmed";
    EXPECT_FLOAT_EQ(camera.barHeightTarget, 48) << "a tenth of the view height";
    EXPECT_TRUE(CG_CameraBarsAnimating());
    At(1500);
    EXPECT_FLOAT_EQ(camera.barAlpha, 0.5f) << "the bars fade in over a second";
    EXPECT_FLOAT_EQ(camera.barHeight, 24);
    At(2001);
    EXPECT_FALSE(CG_CameraBarsAnimating());
    EXPECT_FLOAT_EQ(camera.barHeight, 48);

    CG_CameraDisable();
    EXPECT_EQ(in_camera, 0);
    // Disabling gives the player back the contents that enabling had set to 0.
    EXPECT_EQ(entities[0].contents, 0x2010001);
    EXPECT_EQ(serverCommands, std::vector<std::string>{ "0 cts" }) << "the caption stops";
    EXPECT_FLOAT_EQ(camera.barAlpha, 1);
    // The way out starts from where the bars are, fully in at 48, which is why they count as
    // animating again.
    EXPECT_FLOAT_EQ(camera.barHeightStart, 48);
    EXPECT_TRUE(CG_CameraBarsAnimating());
}

TEST_F(CameraTest, ConsoleDisableAlsoClearsTheFadeAndTheLock) {
    const vec4_t black = { 0, 0, 0, 1 };
    // A fade without a duration holds at once, so there is an opaque black for the command to
    // clear.
    CG_CameraFade(black, black, 0);
    playerLocked = 1;
    CG_CameraDisable_f();
    EXPECT_FLOAT_EQ(camera.fadeColour[3], 0);
    EXPECT_EQ(playerLocked, 0);
}

TEST_F(CameraTest, PanTakesTheWayItIsTold) {
    // From 350 to 10 the plain difference is -340, and the short way is that plus 360, so 20. The
    // direction's sign forces a rise or a fall; 0 takes the shorter turn.
    struct Case { float from, to, direction, delta; const char *why; } cases[] = {
        { 350, 10, 0, 20, "the short way over north" },
        { 350, 10, -1, -340, "told to turn down, it goes the long way" },
        { 350, 10, 1, 20, "told to turn up, the short way is up" },
        { 10, 350, 0, -20, "the short way back" },
        { 10, 350, 1, 340, "told to turn up, it goes the long way up" },
        { 90, 90, -1, 0, "no difference, no turn" },
    };
    for (const Case &c : cases) {
        VectorSet(camera.angles, 0, c.from, 0);
        cg.time = 1000;
        vec3_t target = { 0, c.to, 0 };
        const vec3_t direction = { 0, c.direction, 0 };
        CG_CameraPan(target, direction, 1000);
        EXPECT_FLOAT_EQ(camera.panDeltas[1], c.delta) << c.why;
        At(1500);
        // The view angle may reach or pass 360 on the way: 350 plus half of 20 is seen as 360. On
        // arrival the camera's own angle is wrapped, 370 to 10.
        EXPECT_NEAR(cg.refdefViewAngles[1], c.from + c.delta / 2, 1e-3) << c.why;
        At(2001);
        EXPECT_NEAR(camera.angles[1], c.to, 1e-3) << c.why;
        EXPECT_FALSE(camera.flags & CAM_PANNING) << c.why;
    }
}

TEST_F(CameraTest, PanTargetsAreWrappedForTheCaller) {
    vec3_t target = { -90, 370, 0 };
    const vec3_t direction = { 0, 0, 0 };
    CG_CameraPan(target, direction, 100);
    // The pan writes the wrapped angles back into the caller's array, so the target can't be const
    // and is changed after the call.
    EXPECT_FLOAT_EQ(target[0], 270);
    EXPECT_FLOAT_EQ(target[1], 10);
}

TEST_F(CameraTest, MoveZoomAndRoll) {
    const vec3_t destination = { 100, -200, 40 };
    CG_CameraMove(destination, 1000);
    CG_CameraZoom(30, 1000);
    CG_CameraRoll(30, 1000);
    // All three operations run together from 1000 to 2000. At 1250 the zoom has done a quarter of
    // its 60 degrees, 90 - 15 = 75. The steps have to be in order of time, since each frame builds
    // on the one before.
    struct Step { int time; float x, fov, roll, pitch; const char *why; } steps[] = {
        { 1000, 0, 90, 0, 0, "nothing has moved yet" },
        { 1250, 25, 75, 7.5f, 0, "a quarter of the way" },
        { 1500, 50, 60, 15, 0, "zoom to 30 from 90 shows 60 half way" },
        { 2001, 100, 30, 30, 0, "arrived; a roll changes only the roll" },
        { 3000, 100, 30, 30, 0, "and stays" },
    };
    for (const Step &s : steps) {
        At(s.time);
        EXPECT_NEAR(cg.refdef.viewOrigin[0], s.x, 1e-3) << s.why;
        EXPECT_NEAR(cg.refdef.fovX, s.fov, 1e-3) << s.why;
        EXPECT_NEAR(cg.refdefViewAngles[2], s.roll, 1e-3) << s.why;
        EXPECT_NEAR(cg.refdefViewAngles[0], s.pitch, 1e-3) << s.why;
    }
    EXPECT_FLOAT_EQ(camera.origin[1], -200);
    EXPECT_EQ(camera.flags & (CAM_MOVING | CAM_PANNING | CAM_ZOOMING), 0);
}

TEST_F(CameraTest, OperationsWithoutDurationAreImmediate) {
    const vec3_t destination = { 8, 9, 10 };
    CG_CameraMove(destination, 0);
    // No frame is run in between: the move itself writes the view's origin, so the change shows
    // even before the next update.
    EXPECT_FLOAT_EQ(cg.refdef.viewOrigin[2], 10);
    CG_CameraZoom(45, 0);
    EXPECT_FLOAT_EQ(camera.fov, 45);
    CG_CameraRoll(-20, 0);
    EXPECT_FLOAT_EQ(camera.angles[2], -20);
    vec3_t target = { 0, 45, 0 };
    const vec3_t direction = { 0, 0, 0 };
    CG_CameraPan(target, direction, 0);
    EXPECT_FLOAT_EQ(cg.refdefViewAngles[1], 45);
    EXPECT_EQ(camera.flags & (CAM_MOVING | CAM_PANNING | CAM_ZOOMING), 0);
}

TEST_F(CameraTest, Fade) {
    const vec4_t clear = { 0, 0, 0, 0 }, red = { 1, 0, 0, 1 };
    CG_CameraFade(clear, red, 2000);
    // The fade runs from 1000 to 3000. At 3000 the colour has reached its target but the fading
    // flag is still set; it drops 1 ms later.
    struct Step { int time; float r, a; bool fading; const char *why; } steps[] = {
        { 1500, 0.25f, 0.25f, true, "a quarter through" },
        { 3000, 1, 1, true, "the last moment still blends" },
        { 3001, 1, 1, false, "then the target holds" },
    };
    for (const Step &s : steps) {
        cg.time = s.time;
        CG_UpdateFade();
        EXPECT_FLOAT_EQ(camera.fadeColour[0], s.r) << s.why;
        EXPECT_FLOAT_EQ(camera.fadeColour[3], s.a) << s.why;
        EXPECT_EQ(bool(camera.flags & CAM_FADING), s.fading) << s.why;
    }
    CG_CameraFade(red, clear, 0);
    EXPECT_FLOAT_EQ(camera.fadeColour[3], 0) << "without a duration the target shows at once";
}

TEST_F(CameraTest, ShakeIsCappedAndDiesDown) {
    // Two functions share this name: the one taking an intensity and a duration starts a shake,
    // the one taking origin and angles applies it to a view.
    CG_CameraShake(20.0f, 1000);
    EXPECT_FLOAT_EQ(camera.shakeIntensity, 16);
    cg.time = 1500;
    vec3_t origin = { 0, 0, 0 }, angles = { 0, 0, 0 };
    srand(7);
    CG_CameraShake(origin, angles);
    // The same seed again lets the test replay the random numbers the shake just used. That works
    // only if the shake draws exactly three for the origin and then three for the angles.
    srand(7);
    const float amplitude = (1 - (90 + 90) * 0.5f / 90 * 0.5f) * 16;   // at a field of view of 90 it falls linearly
    EXPECT_FLOAT_EQ(amplitude, 8);
    // The masked random number is scaled to the range -1 to 1 and multiplied by the amplitude, so
    // each axis is off by at most 8 here.
    for (int k = 0; k < 3; k++)
        EXPECT_FLOAT_EQ(origin[k], (float(rand() & 0x7fff) / 32767 - 0.5f) * 2 * amplitude) << "origin first";
    for (int k = 0; k < 3; k++)
        EXPECT_FLOAT_EQ(angles[k], (float(rand() & 0x7fff) / 32767 - 0.5f) * 2 * amplitude) << "then the angles";

    // The clock goes back so that a second shake starts at 1000. At 1250 a quarter has passed,
    // which leaves 10 * 0.75 = 7.5.
    cg.time = 1000;
    CG_CameraShake(10.0f, 1000);
    cg.time = 1250;
    srand(3);
    VectorClear(origin);
    CG_CameraShake(origin, angles);
    srand(3);
    EXPECT_FLOAT_EQ(origin[0], (float(rand() & 0x7fff) / 32767 - 0.5f) * 2 * 7.5f) << "three quarters of the intensity a quarter in";

    cg.time = 2001;
    VectorClear(origin);
    CG_CameraShake(origin, angles);
    EXPECT_FLOAT_EQ(origin[0], 0);
    EXPECT_EQ(camera.shakeDuration, 0) << "a finished shake is cleared";
}

TEST_F(CameraTest, FollowFramesTheGroup) {
    for (int i = 1; i <= 17; i++) {
        // A shot takes at most 16 subjects. The seventeenth stands far off at y 5000, so counting
        // it would visibly pull the centre away from 0.
        Spawn(i, nullptr, 100, i <= 16 ? 0 : 5000, 0);
        entities[i].cameraGroup = const_cast<char *>("crew");
    }
    CG_CameraFollow("crew", 0, 0);
    EXPECT_FLOAT_EQ(camera.followSpeed, 100) << "speed 0 means the default";
    At(1000);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], "^1ERROR: Too many subjects in shot composition crew");
    EXPECT_FLOAT_EQ(camera.groupCentre[1], 0) << "the seventeenth subject is left out";
    EXPECT_NEAR(cg.refdefViewAngles[1], 0, 1e-3) << "the first frame snaps onto the group";

    for (int i = 1; i <= 17; i++)
        entities[i].currentOrigin[1] = 100;   // the group steps to 45 degrees
    At(1050);
    // The camera is at the origin and the group now at 100, 100, so the full turn is 45 degrees;
    // one frame covers half of it.
    EXPECT_NEAR(cg.refdefViewAngles[1], 45 * 0.5f, 1e-3) << "half way at 50 ms a frame and speed 100";
    EXPECT_FLOAT_EQ(camera.groupMovement, 100 * 100 * 100 / 50.0f);

    CG_CameraFollow("none", 0, 0);
    EXPECT_FALSE(camera.flags & CAM_FOLLOWING);
    // An unknown group is accepted here. The error comes when a frame looks for its members, so
    // the older messages are cleared first and one more frame is run.
    CG_CameraFollow("nobody", 0, 1);
    printed.clear();
    At(1100);
    EXPECT_EQ(printed, std::vector<std::string>{ "^1ERROR: Camera Focus unable to locate cameragroup: nobody\n" });
}

TEST_F(CameraTest, TrackJumpsOrFlies) {
    // Waypoints are chained by name: the target of the first is the targetname of the second.
    Spawn(5, "wp1", 100, 0, 0)->target = const_cast<char *>("wp2");
    Spawn(6, "wp2", 100, 100, 0);
    CG_CameraTrack("wp1", 20, 0);
    EXPECT_FLOAT_EQ(camera.origin[0], 100) << "lerp 0 jumps to the first waypoint";
    EXPECT_FLOAT_EQ(camera.trackDirection[1], 1) << "and looks on towards the next";
    EXPECT_FLOAT_EQ(camera.trackDefaultSpeed, 2);

    // Back at the origin, so that the second track starts 100 units away from its first waypoint
    // and the direction has to be along x.
    VectorClear(camera.origin);
    CG_CameraTrack("wp1", 20, 1);
    EXPECT_FLOAT_EQ(camera.origin[0], 0);
    EXPECT_FLOAT_EQ(camera.trackDirection[0], 1);
    cg.time = 900;   // the first check comes later
    // Pushes the waypoint check past the coming frame, so that frame only moves the camera: 50 *
    // 20 / 100 = 10 units.
    camera.nextWaypointCheck = 2000;
    At(1000);
    EXPECT_FLOAT_EQ(cg.refdef.viewOrigin[0], 50 * 20 / 100.0f) << "lerp 1 flies at the given speed";

    CG_CameraTrack("nowhere", 1, 0);
    EXPECT_EQ(printed.back(), "^1ERROR: nowhere camera track target not found\n");
    EXPECT_FALSE(camera.flags & CAM_TRACKING);
}

TEST_F(CameraTest, TrackPassesOnAtAWaypoint) {
    Spawn(5, "wp1", 100, 0, 0)->target = const_cast<char *>("wp2");
    gentity *next = Spawn(6, "wp2", 100, 100, 0);
    next->speed = 50;
    next->radius = 64;
    // The jump puts the camera right on the first waypoint, so the first frame's check already
    // finds it reached and moves on to entity 6.
    CG_CameraTrack("wp1", 20, 0);
    At(1000);
    EXPECT_EQ(camera.waypoint, 6) << "close enough to the first, it takes the next";
    EXPECT_FLOAT_EQ(camera.trackSpeed, 5) << "the waypoint's speed / 10";
    EXPECT_FLOAT_EQ(camera.distance, 64);
    EXPECT_EQ(camera.nextWaypointCheck, 1100);
    At(1050);
    EXPECT_EQ(camera.waypoint, 6) << "checks wait 100 ms";
}

TEST_F(CameraTest, DistanceSnapsOntoTheLineFromTheGroup) {
    Spawn(5, "wp1", 0, 500, 0);
    Spawn(7, nullptr, 0, 0, 0)->cameraGroup = const_cast<char *>("g");
    // The camera is 300 from the group's centre at the origin, and the waypoint lies off to the
    // side. Asking for 100 with lerp 0 must bring it to 100, 0, 0 in one frame, without a drift
    // towards the waypoint.
    VectorSet(camera.origin, 300, 0, 0);
    CG_CameraFollow("g", 100, 1);
    CG_CameraTrack("wp1", 10, 1);
    CG_CameraDistance(100, 0);
    At(1000);
    EXPECT_NEAR(camera.origin[0], 100, 1e-3) << "the distance from the centre, on the line through the camera";
    EXPECT_NEAR(camera.origin[1], 0, 1e-3);
    // The lerp of 0 holds for the one snap; afterwards it reads 1.
    EXPECT_EQ(camera.distanceLerp, 1);
}

TEST_F(CameraTest, OverlaysDrawBarsAndFade) {
    cg.refdef.x = 0;
    cg.refdef.y = 0;
    At(2001);   // bars fully in
    const vec4_t black = { 0, 0, 0, 0.5f };
    CG_CameraFade(black, black, 0);
    // Drops the calls recorded while setting up, so only the overlays' own pictures are compared.
    host.Forget();
    CG_CameraDrawOverlays();
    std::vector<std::vector<float>> pics;
    for (const fakeCgameCall &c : host.calls)
        if (c.call == CG_R_DRAW_PIC)
            pics.push_back({ c.Float(0), c.Float(1), c.Float(2), c.Float(3) });
    // The lower bar starts at 480 - 48 = 432. The order counts too: the fade comes last and covers
    // the whole view, bars included.
    const std::vector<std::vector<float>> expected = {
        { 0, 0, 640, 48 }, { 0, 432, 640, 48 }, { 0, 0, 640, 480 } };
    EXPECT_EQ(pics, expected);
}

TEST_F(CameraTest, OriginIsReportedOnlyWhileActive) {
    vec3_t out;
    camera.origin[0] = 12;
    EXPECT_EQ(CG_CameraOrigin(out), 1);
    EXPECT_FLOAT_EQ(out[0], 12);
    // After the state is cleared the camera no longer counts as active, so the function returns 0.
    CG_ClearCameraState();
    EXPECT_EQ(CG_CameraOrigin(out), 0);
}

namespace {
// Holds the file that LoadPath hands out. The loader gets a pointer into this vector, so it must
// not be changed while a path is in use, and FreePath has nothing to release.
std::vector<unsigned char> pathFile;

int LoadPath(const char *name, void **buffer) {
    // Any other name gets length 0, which is how a missing file looks to the caller. The full name
    // also checks the folder and ending put around "swoop".
    if (strcmp(name, "real_scripts/swoop.trv") != 0)
        return 0;
    *buffer = pathFile.data();
    return int(pathFile.size());
}
void FreePath(void *) {}
} // namespace

TEST_F(CameraTest, PathAnimationStepsEvery100ms) {
    pathFile.assign({ 'T', 'R', 'U', 'V', 1, 0, 0, 0 });
    const float count = 2;
    // Each step has three floats of movement and three of turning, both relative to the step
    // before: x goes 0, 10, 20 and yaw 0, 10, 30.
    const float frames[2][6] = { { 10, 0, 0, 0, 10, 0 }, { 10, 0, 0, 0, 20, 0 } };
    pathFile.insert(pathFile.end(), reinterpret_cast<const unsigned char *>(&count),
                    reinterpret_cast<const unsigned char *>(&count) + 4);
    pathFile.insert(pathFile.end(), reinterpret_cast<const unsigned char *>(frames),
                    reinterpret_cast<const unsigned char *>(frames) + sizeof frames);
    gameImports.LoadWholeFile = LoadPath;
    gameImports.FreeWholeFile = FreePath;
    // Files read earlier are forgotten before the test and again at its end, since their data
    // belongs to this test's own loader.
    G_ClearPathAnimFiles();

    CG_CameraPlayPathAnim("nothing");
    EXPECT_EQ(printed.back(), "^1TRUV camera playback failed\n");
    EXPECT_EQ(camera.flags & (CAM_MOVING | CAM_PANNING | CAM_PATH), CAM_MOVING | CAM_PANNING)
        << "a failed path leaves the move and pan flags set";

    CG_CameraPlayPathAnim("swoop");
    EXPECT_TRUE(camera.flags & CAM_PATH);
    // CAM_PATH drops as soon as the last step has been started, at 1100. That step then finishes
    // as an ordinary move and pan: at 1150 yaw is 10 plus half of 20, and by 1201 it is 30.
    struct Step { int time; float x, yaw; bool playing; const char *why; } steps[] = {
        { 1000, 0, 0, true, "the first step starts" },
        { 1050, 5, 5, true, "half way through it" },
        { 1100, 10, 10, false, "the second and last step starts from the first's end" },
        { 1150, 15, 20, false, "half way through the second" },
        { 1201, 20, 30, false, "done" },
    };
    for (const Step &s : steps) {
        At(s.time);
        EXPECT_NEAR(cg.refdef.viewOrigin[0], s.x, 1e-3) << s.why;
        EXPECT_NEAR(cg.refdefViewAngles[1], s.yaw, 1e-3) << s.why;
        EXPECT_EQ(bool(camera.flags & CAM_PATH), s.playing) << s.why;
    }
    G_ClearPathAnimFiles();
}
