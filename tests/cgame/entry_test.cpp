// The entry points, the cvar table and the small entry handlers.
#include "cgame_fixture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// -1 is also what the crosshair query answers when no entity is remembered, so a caller cannot
// tell the two apart by the value alone.
TEST_F(CgameTest, UnknownVmMainCommandsAnswerMinusOne) {
    for (int command : { 6, -1, 100 })
        EXPECT_EQ(vmMain(command, 0, 0, 0, 0, 0, 0, 0, 0), -1) << command;
}

// SetUp has already run dllEntry, so the registrations are in the host's call list before the body
// starts.
TEST_F(CgameTest, CvarsRegisterOnceWithTheDefaultsAndFlagsThatMatter) {
    // Looked up by name: a cvar added to the table changes none of these.
    struct Row { const char *name, *value; int flags; const char *why; } rows[] = {
        { "cg_fov", "80", CVAR_ARCHIVE, "the field of view is the player's, kept in the configuration" },
        { "cg_viewsize", "100", CVAR_ARCHIVE, "the whole screen unless the player shrinks it" },
        { "cg_forceAspect", "0", CVAR_ARCHIVE, "the screen's own shape unless asked" },
        { "cg_drawCrosshair", "1", CVAR_ARCHIVE, "a crosshair by default" },
        { "cg_thirdPerson", "0", 0, "first person; the view mode is never written to the configuration" },
        { "timescale", "1", 0, "normal speed; a slow motion is never kept" },
        { "cl_paused", "0", CVAR_ROM, "the host owns the pause: the player cannot set it" },
        { "skippingCinematic", "0", CVAR_ROM, "nor the cinematic skip" },
        { "gun_frame", "0", CVAR_CHEAT, "posing the gun is a cheat" },
        { "cg_gunX", "0", CVAR_CHEAT, "and so is moving it" },
        { "cg_errordecay", "100", 0, "prediction errors fade over 100 ms" },
        { "g_language", "", CVAR_ARCHIVE | CVAR_NORESTART, "the language is kept and survives restarts" },
        { "cg_virtualhalvern", "0", CVAR_NORESTART, "the simulation mode survives restarts, unsaved" },
    };
    for (const Row &r : rows) {
        int seen = 0;
        for (const fakeCgameCall &c : host.calls) {
            if (c.call != CG_REGISTER_CVAR || c.text != r.name)
                continue;
            seen++;
            // The host records each argument as an integer, so the default's address is cast back
            // to a string here and compared by content.
            EXPECT_STREQ(reinterpret_cast<const char *>(c.words[2]), r.value) << r.name << ": " << r.why;
            EXPECT_EQ(c.words[3], r.flags) << r.name << ": " << r.why;
        }
        // A name missing from the table never enters the checks above and would pass in silence;
        // the count catches that as well as a double registration.
        EXPECT_EQ(seen, 1) << r.name << " is registered once";
    }
    std::vector<std::string> names = host.Texts(CG_REGISTER_CVAR);
    std::sort(names.begin(), names.end());
    // adjacent_find only compares neighbours, so the names have to be sorted first. This covers
    // the whole table, not just the rows above.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "no cvar has two shadows";
}

TEST_F(CgameTest, ThePlayersCvarValuesWinOverTheDefaults) {
    host.cvars["cg_fov"] = "95";
    host.cvars["cg_viewsize"] = "50";
    // SetUp registered the cvars once with an empty configuration. Running the entry again with
    // values already in the host stands for a player who has saved settings.
    dllEntry(FakeCgameHost::Syscall);
    EXPECT_EQ(host.cvars["cg_fov"], "95") << "registration does not put the default back";
    cg.refdef.width = 640;
    cg.refdef.height = 480;
    cg.time = 100000;
    CG_ComputeFov();
    EXPECT_FLOAT_EQ(cg.refdef.fovX, 95) << "the view uses the player's field of view";
    cgLevel.glconfig.vidWidth = 640;
    cgLevel.glconfig.vidHeight = 480;
    cg.snap = &cg.activeSnapshots[0];
    CG_ComputeViewRect();
    // Half of the 640 pixel screen, from a view size of 50 percent.
    EXPECT_EQ(cg.refdef.width, 320) << "and the player's view size";
}

// Loading rewrites the host's cvar itself: 2 becomes 0, while 1 is left as it was.
TEST_F(CgameTest, OverheadThirdPersonDoesNotSurviveALoad) {
    struct Case { const char *archived, *after; } cases[] = { { "2", "0" }, { "1", "1" } };
    for (const Case &c : cases) {
        host.cvars["cg_thirdPerson"] = c.archived;
        dllEntry(FakeCgameHost::Syscall);
        EXPECT_EQ(host.cvars["cg_thirdPerson"], c.after) << c.archived;
    }
}

TEST_F(CgameTest, CrosshairEntityLastsOneSecond) {
    struct Case { int now, expected; const char *why; } cases[] = {
        { 1500, 7, "seen half a second ago" },
        { 2000, 7, "exactly a second ago still counts" },
        { 2001, -1, "a moment later it is forgotten" },
    };
    // Set once for all the rows, so a query that answers 7 must leave the remembered number and
    // time alone for the next one.
    cg.crosshairClientNum = 7;
    cg.crosshairClientTime = 1000;
    for (const Case &c : cases) {
        cg.time = c.now;
        EXPECT_EQ(vmMain(CG_CROSSHAIR_ENTITY, 0, 0, 0, 0, 0, 0, 0, 0), c.expected) << c.why;
    }
}

TEST_F(CgameTest, CameraOriginArrivesThroughBothHalvesOfTheAddress) {
    // The sevens differ from the camera's origin of 0, so a write shows at once.
    auto *out = new float[3]{ 7, 7, 7 };
    const uintptr_t address = reinterpret_cast<uintptr_t>(out);
    // vmMain takes ints, so a 64-bit address travels as two: 0x512345678 becomes low 0x12345678
    // and high 5. A low half above 0x7fffffff arrives negative, and the receiver has to treat it
    // as unsigned before joining the halves, or its sign would spill into the high one.
    const int low = int(uint32_t(address)), high = int(uint32_t(address >> 32));
    EXPECT_EQ(vmMain(CG_CAMERA_ORIGIN, low, high, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(out[0], 7) << "nothing is written while the camera is off";
    in_camera = 1;
    EXPECT_EQ(vmMain(CG_CAMERA_ORIGIN, low, high, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(out[0], 0);
    delete[] out;
}

TEST_F(CgameTest, ConsoleCommandsMatchWithoutCase) {
    // SetCvar refreshes the module's shadows but Command does not, so both commands below step by
    // ten from 80: up to 90, then down to 70 rather than back to 80.
    SetCvar("cg_viewsize", "80");
    EXPECT_EQ(Command("SizeUp"), 1);
    EXPECT_EQ(host.cvars["cg_viewsize"], "90");
    EXPECT_EQ(Command("sizedown"), 1);
    EXPECT_EQ(host.cvars["cg_viewsize"], "70") << "the shadow keeps 80 until the next refresh";
    EXPECT_EQ(Command("notacommand"), 0);
}

TEST_F(CgameTest, TargetCommandNamesTheEntityUnderTheCrosshair) {
    cg.time = 1000;
    // The sighting is as old as the clock, well within the second for which it counts, so only the
    // entity number decides between the two cases.
    cg.crosshairClientTime = 1000;
    cg.crosshairClientNum = 0;
    Command("tcmd 5");
    EXPECT_EQ(host.Count(CG_QUEUE_COMMAND_TEXT), 0) << "the player itself is no target";
    cg.crosshairClientNum = 12;
    Command("tcmd 4567");
    EXPECT_EQ(host.Texts(CG_QUEUE_COMMAND_TEXT), std::vector<std::string>{ "gc 12 456" })
        << "the argument is cut to three characters";
}

TEST_F(CgameTest, SoundLengthComesBackAsAFloat) {
    // The length stays in milliseconds on its way out: 2500 is not turned into 2.5 seconds.
    host.soundLength = 2500;
    EXPECT_FLOAT_EQ(cgi_SoundLengthMsec(3), 2500.0f);
}
