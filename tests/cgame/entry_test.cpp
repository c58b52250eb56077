// The entry points, the cvar table and the small entry handlers.
#include "cgame_fixture.h"

#include <cstdint>

TEST_F(CgameTest, UnknownVmMainCommandsAnswerMinusOne) {
    for (int command : { 6, -1, 100 })
        EXPECT_EQ(vmMain(command, 0, 0, 0, 0, 0, 0, 0, 0), -1) << command;
}

TEST_F(CgameTest, CvarsRegisterInTableOrderWithTheirDefaultsAndFlags) {
    const std::vector<std::string> names = host.Texts(CG_REGISTER_CVAR);
    ASSERT_EQ(names.size(), 64u);
    struct Row { int row; const char *name, *value; int flags; } rows[] = {
        { 0, "cg_forceAspect", "0", 0x1 },   { 3, "cg_fov", "80", 0x1 },
        { 21, "gun_frame", "0", 0x200 },     { 36, "cg_errordecay", "100", 0x0 },
        { 47, "cl_paused", "0", 0x40 },      { 51, "g_language", "", 0x401 },
        { 52, "cg_virtualhalvern", "0", 0x400 }, { 63, "cg_strafeHelperY", "50", 0x1 },
    };
    for (const Row &r : rows) {
        const fakeCgameCall &c = host.calls[size_t(r.row)];
        EXPECT_EQ(c.text, r.name);
        EXPECT_STREQ(reinterpret_cast<const char *>(c.words[2]), r.value) << r.name;
        EXPECT_EQ(c.words[3], r.flags) << r.name;
    }
}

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
    cg.crosshairClientNum = 7;
    cg.crosshairClientTime = 1000;
    for (const Case &c : cases) {
        cg.time = c.now;
        EXPECT_EQ(vmMain(CG_CROSSHAIR_ENTITY, 0, 0, 0, 0, 0, 0, 0, 0), c.expected) << c.why;
    }
}

TEST_F(CgameTest, CameraOriginArrivesThroughBothHalvesOfTheAddress) {
    auto *out = new float[3]{ 7, 7, 7 };
    const uintptr_t address = reinterpret_cast<uintptr_t>(out);
    const int low = int(uint32_t(address)), high = int(uint32_t(address >> 32));
    EXPECT_EQ(vmMain(CG_CAMERA_ORIGIN, low, high, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(out[0], 7) << "nothing is written while the camera is off";
    in_camera = 1;
    EXPECT_EQ(vmMain(CG_CAMERA_ORIGIN, low, high, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(out[0], 0);
    delete[] out;
}

TEST_F(CgameTest, ConsoleCommandsMatchWithoutCase) {
    SetCvar("cg_viewsize", "80");
    EXPECT_EQ(Command("SizeUp"), 1);
    EXPECT_EQ(host.cvars["cg_viewsize"], "90");
    EXPECT_EQ(Command("sizedown"), 1);
    EXPECT_EQ(host.cvars["cg_viewsize"], "70") << "the shadow keeps 80 until the next refresh";
    EXPECT_EQ(Command("notacommand"), 0);
}

TEST_F(CgameTest, TargetCommandNamesTheEntityUnderTheCrosshair) {
    cg.time = 1000;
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
    host.soundLength = 2500;
    EXPECT_FLOAT_EQ(cgi_SoundLengthMsec(3), 2500.0f);
}
