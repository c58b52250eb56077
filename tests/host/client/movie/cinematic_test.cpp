// The cinematic slots over the movie player: the movie commands, full-screen movies and the menu
// after them, holding, looping, in-game movies with their fades and skip key, placement by the
// flexible display, free slots, and movies that cannot be played.
#include "engine/common/common.h"
#include "host/client/cl_cin.h"
#include "host/client/cl_main.h"
#include "host/client/cl_scrn.h"
#include "host/client/sp_flex.h"
#include "host/client/sp_render.h"
#include "host/client/sp_uihost_hooks.h"
#include "tests/host/client/movie/movie_fixture.h"
#include "tests/support/fake_renderer.h"

#include <algorithm>

using namespace movietest;

namespace {

// The time the movie code sees, once SetUp has replaced its clock. It stands still unless a test
// moves it, so the frame due at any moment can be worked out exactly.
int nowMsec;
int soundStops;
// The menu names asked for, in order. A null name, which closes the menus, is recorded as
// "(none)".
std::vector<std::string> menus;
// Counts runs of the nextmap_probe command, which stands in for the map that waits behind a movie.
int nextMapRuns;

// The 8 bytes every RoQ file opens with: id 0x1084, size 0xffffffff, 30 frames a second.
const std::vector<uint8_t> &RoQHeader() {
    // The numbers are little-endian: 0x84 0x10 reads as 0x1084, and 0x1e 0x00 as 30.
    static const std::vector<uint8_t> header = { 0x84, 0x10, 0xff, 0xff, 0xff, 0xff, 0x1e, 0x00 };
    return header;
}

// A RoQ file whose chunks after the signature are overwritten with a pattern: sizes and counts
// that point anywhere.
std::vector<uint8_t> Garbled(std::vector<uint8_t> bytes) {
    // Starts at 8 so that the signature survives and the file gets as far as the chunk reader. The
    // pattern is a fixed formula, so the damage is the same in every run: byte 8 becomes 8 x 37 +
    // 11 = 307, which is 51 in eight bits.
    for (size_t i = 8; i < bytes.size(); i++)
        bytes[i] = uint8_t(i * 37 + 11);
    return bytes;
}

// The slots, cvars, client state and renderer table are global. SetUp puts a fake clock, shell and
// renderer in place and lays out the movie files; TearDown closes the slots and restores what it
// saved.
class CinematicTest : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        // Commands and cvars stay for the life of the process, so they are created once. Their
        // values are assigned again below for every test.
        static bool registered;
        if (!registered) {
            registered = true;
            CIN_RegisterCommands();
            Cvar_Get("cl_flexibleDisplay", "0", 0);
            Cvar_Get("cl_paused", "0", 0);
            Cvar_Get("nextmap", "", 0);
            Cvar_Get("r_inGameVideo", "1", 0);
            Cmd_AddCommand("nextmap_probe", [] { ++nextMapRuns; });
        }
        Cvar_Assign("cl_flexibleDisplay", "0");
        Cvar_Assign("cl_paused", "0");
        Cvar_Assign("cl_VidFadeUp", "0");
        Cvar_Assign("cl_VidFadeDown", "0");
        Cvar_Assign("nextmap", "");
        Cvar_Assign("r_inGameVideo", "1");
        Cvar_Assign("developer", "1");
        nowMsec = 10000;
        soundStops = nextMapRuns = 0;
        menus.clear();
        // The real clock is kept for TearDown. The replacement captures nothing, so it converts to
        // the plain function pointer expected here, and it reads nowMsec at every call.
        clock_ = CIN_Clock();
        CIN_Clock() = [] { return nowMsec; };
        neighbours_ = clShellNeighbours();
        // Reports the menu code as running, so that the calls to close or open a menu arrive at
        // the recorder below.
        clShellNeighbours().uiActive = [] { return 1; };
        clShellNeighbours().uiSetActiveMenu = [](const char *name) { menus.push_back(name ? name : "(none)"); };
        clShellNeighbours().stopAllSounds = [] { ++soundStops; };
        // From here on, renderer calls are written to fake_.calls as text, which the tests
        // compare.
        re = fake_.exports;
        cls.state = CA_DISCONNECTED;
        // The placement test works out its rectangles from this screen size.
        CL_ComputeScreenScales(1280, 720);

        // The files cover both decoders and the ways to be refused. end.roq has no RoQ signature,
        // nut.roq is a movie of the other kind under a .roq name, and bare.roq ends after its
        // eight bytes. logo.roq runs for 40 / 30 = 1.33 s, short.bik for 5 / 10 = 0.5 s.
        movieSpec_t sound = ColourMovie(64, 48, 10);   // one second at 10 fps
        sound.audioChannels = 2;
        StartWith({ { "video/kvlogo.bik", Encode(sound) },
                    { "video/short.bik", Encode(ColourMovie(32, 32, 5)) },
                    { "video/other.BIK", Encode(ColourMovie(32, 32, 2)) },
                    { "video/garbage.bik", std::vector<uint8_t>(3000, 0x5a) },
                    { "video/end.roq", std::vector<uint8_t>(100, 1) },
                    { "video/logo.roq", Encode(ColourRoQ(32, 32, 40)) },   // 1.33 s
                    { "video/voice.roq", Encode(ColourRoQ(32, 32, 40, 1)) },
                    { "video/nut.roq", Encode(ColourMovie(32, 32, 2)) },
                    { "video/bare.roq", std::vector<uint8_t>(RoQHeader().begin(), RoQHeader().end()) },
                    { "video/garbled.roq", Garbled(Encode(ColourRoQ(32, 32, 4))) } });
    }

    void TearDown() override {
        // The movies are closed first, while the fake sound, clock and renderer they may call are
        // still in place.
        CIN_CloseAll();
        CIN_Clock() = clock_;
        clShellNeighbours() = neighbours_;
        re = render_export_t{};
        cls.state = CA_DISCONNECTED;
        MovieTest::TearDown();
    }

    // The client frame's part: the clock moves, the current movie advances, the screen draws it.
    void RunFor(int msec, int step = 50) {
        // Time moves before the movie advances, so RunFor(550) makes 11 calls, the last of them at
        // 550 ms. A msec that is no multiple of step is rounded up to the next full step.
        for (int t = 0; t < msec; t += step) {
            nowMsec += step;
            // A movie with sound reads ahead relative to the mixer, so the mixer has to move by
            // the same span: 50 ms at 22050 Hz would be 1102 samples. The 64-bit product leaves
            // room for large steps.
            Mixer().time += int64_t(step) * Mixer().rate / 1000;   // the mixer plays along
            CL_AdvanceMovie();
        }
    }

    // Fetches a fresh view, so the tests call it again after each step. The check is EXPECT
    // because an ASSERT cannot be used in a function that returns a value. Freed slots can be
    // looked at too; their name is empty.
    static cinSlotView_t Slot(int handle) {
        cinSlotView_t view;
        EXPECT_TRUE(CIN_SlotView(handle, &view));
        return view;
    }

    std::vector<std::string> CallsStartingWith(const std::string &prefix) const {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the very start, which makes it a test for the
        // prefix.
        for (const std::string &c : fake_.calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }

    // The renderer table is filled from this object, so TearDown empties re before the object is
    // destroyed.
    FakeRenderer fake_;
    clShellNeighbours_t neighbours_;
    int (*clock_)() = nullptr;
};

TEST_F(CinematicTest, NamesFindTheirMovies) {
    // The path is the name as it was asked for: video/LOGO.roq opens the file stored as logo.roq
    // and keeps its capitals. A bare name gets the folder in front and, when it has no extension,
    // .bik behind.
    struct Case { const char *name; int flags; const char *path; bool plays; const char *why; } cases[] = {
        { "kvlogo", CIN_system, "video/kvlogo.bik", true, "a bare name: the folder video and .bik" },
        { "kvlogo.bik", CIN_system, "video/kvlogo.bik", true, "the intro as the start-up names it" },
        { "video/other.BIK", CIN_system, "video/other.BIK", true, "a folder and the extension in upper case" },
        { "end.roq", CIN_system, "", false, "a .roq name without the RoQ signature" },
        { "nut.roq", CIN_system, "", false, "another kind of movie named .roq is not probed as that kind" },
        { "bare.roq", CIN_system, "", false, "the signature and nothing after it" },
        { "logo.roq", CIN_system, "video/logo.roq", true, "a RoQ file goes to the RoQ decoder" },
        { "video/LOGO.roq", CIN_inGame, "video/LOGO.roq", true, "a folder, in-game" },
        { "missing", CIN_system, "", false, "no such file" },
        { "garbage", CIN_system, "", false, "a file the player cannot open" },
    };
    for (const Case &c : cases) {
        // Cleared per row, so a failure prints the messages of that row alone.
        output().clear();
        const int handle = CIN_PlayCinematic(c.name, 0, 0, 640, 480, c.flags);
        EXPECT_EQ(handle >= 0, c.plays) << c.why << "\n" << output();
        if (handle >= 0) {
            EXPECT_STREQ(Slot(handle).name, c.path) << c.why;
            EXPECT_TRUE(Slot(handle).isMovie);
            EXPECT_EQ(Slot(handle).isRoQ, strstr(c.path, ".roq") != nullptr) << c.why;
            CIN_StopCinematic(handle);
        }
        // A slot is taken before the file is known to play, so a refusal has to give it back.
        // Looking at every slot would show one left behind.
        for (int i = 0; i < CIN_MAX_SLOTS; i++)
            EXPECT_STREQ(Slot(i).name, "") << c.why << ": every slot free again";
    }
    output().clear();
    EXPECT_EQ(CIN_PlayCinematic("end.roq", 0, 0, 640, 480, CIN_system), -1);
    EXPECT_NE(output().find("trFMV::play(), invalid RoQ ID"), std::string::npos) << output();
    EXPECT_EQ(CIN_PlayCinematic("nut.roq", 0, 0, 640, 480, CIN_system), -1);
    EXPECT_NE(output().find("trFMV::play(), invalid RoQ ID"), std::string::npos) << output();
    output().clear();
    EXPECT_EQ(CIN_PlayCinematic("bare.roq", 0, 0, 640, 480, CIN_inGame), -1);
    EXPECT_NE(output().find("CIN_PlayCinematic: RoQ open failed for video/bare.roq"), std::string::npos) << output();
    // A paused game with no movie to end it would stay stopped, so a failed open must leave
    // cl_paused at 0.
    EXPECT_EQ(Cvar_IntValue("cl_paused"), 0) << "a refused in-game RoQ leaves the game running";
    output().clear();
    const int roq = CIN_PlayCinematic("logo.roq", 0, 0, 640, 480, CIN_system);
    EXPECT_NE(output().find("trFMV::play(), playing video/logo.roq"), std::string::npos) << output();
    CIN_StopCinematic(roq);
    EXPECT_NE(output().find("trFMV::stop(), closing video/logo.roq"), std::string::npos) << output();
    EXPECT_EQ(CIN_PlayCinematic("missing", 0, 0, 640, 480, CIN_system), -1);
    EXPECT_NE(output().find("play(video/missing.bik), ROQSize<=0"), std::string::npos) << output();
    // Text the decoder may write about the bad file is captured and dropped, to keep it out of the
    // test's output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CIN_PlayCinematic("garbage", 0, 0, 640, 480, CIN_inGame), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(output().find("CIN_PlayCinematic: Bink_Open failed for video/garbage.bik"), std::string::npos);
    EXPECT_EQ(Cvar_IntValue("cl_paused"), 0) << "a refused in-game movie leaves the game running";
}

TEST_F(CinematicTest, TheIntroPlaysFullScreenThenTheMenuAndTheNextMapFollow) {
    Cvar_Assign("nextmap", "nextmap_probe");
    // Runs the command at once, without the command buffer. The next map does go through the
    // buffer and needs Cbuf_Execute further down.
    Cmd_ExecuteString("cinematic kvlogo.bik");
    ASSERT_GE(cl_cinematicHandle, 0);
    const int handle = cl_cinematicHandle;
    EXPECT_EQ(cls.state, CA_CINEMATIC);
    EXPECT_EQ(menus, std::vector<std::string>{ "(none)" }) << "the menus close";
    EXPECT_GE(soundStops, 1) << "the sounds before it stop";
    ASSERT_NE(Slot(handle).frame, nullptr) << "the command waits for the first frame";
    EXPECT_EQ(Slot(handle).drawWidth, 64);
    // The height of 48 is raised to 64, the next power of two, while the width of 64 already is
    // one. The frame is therefore 64 pixels wide in memory, the row length PixelAt is given below.
    EXPECT_EQ(Slot(handle).drawHeight, 64);

    RunFor(550);
    // Frame 5 at 550 ms, or a little later: the sound is read ahead of the mixer, and the
    // pictures between its packets with it.
    const rgb_t shown = PixelAt(Slot(handle).frame, 64, 32, 32);
    EXPECT_TRUE(Near(shown, ColourOf(5)) || Near(shown, ColourOf(6)) || Near(shown, ColourOf(7)) ||
                Near(shown, ColourOf(8)))
        << Describe(shown);
    EXPECT_EQ(cls.state, CA_CINEMATIC);
    // Brings the total to 1550 ms, well past the one second the movie lasts.
    RunFor(1000);
    EXPECT_EQ(cls.state, CA_DISCONNECTED) << "after the end the menu returns";
    EXPECT_EQ(cl_cinematicHandle, -1);
    EXPECT_STREQ(Slot(handle).name, "") << "the slot is free";
    EXPECT_EQ(Slot(handle).status, FMV_EOF);
    // The end of the movie put the nextmap command into the buffer; it runs here. The cvar is
    // emptied as well, so the next movie to end does not start the map again.
    Cbuf_Execute();
    EXPECT_EQ(nextMapRuns, 1) << "the map waiting for the movie starts";
    EXPECT_STREQ(Cvar_Find("nextmap")->string, "");
}

TEST_F(CinematicTest, HoldingKeepsTheLastFrameAndLoopingStartsAgain) {
    // The number after the name picks what happens at the end: 1 holds the last frame and 2 loops.
    // Five frames at 10 a second end at 500 ms, and as they count from zero the last one is
    // ColourOf(4).
    Cmd_ExecuteString("cinematic short 1");
    int handle = cl_cinematicHandle;
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(Slot(handle).holdAtEnd);
    RunFor(2000);
    EXPECT_EQ(Slot(handle).status, FMV_IDLE) << "holding";
    EXPECT_EQ(cls.state, CA_CINEMATIC);
    ASSERT_NE(Slot(handle).frame, nullptr);
    EXPECT_TRUE(Near(PixelAt(Slot(handle).frame, 32, 16, 16), ColourOf(4))) << "the last frame stays";

    Cmd_ExecuteString("cinematic short 2");   // stops the held one first
    // The new movie may sit in another slot, so the handle is read again.
    handle = cl_cinematicHandle;
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(Slot(handle).looping);
    // 450 ms lies between 400 and 500, the span of frame 4.
    RunFor(450);
    EXPECT_TRUE(Near(PixelAt(Slot(handle).frame, 32, 16, 16), ColourOf(4)));
    RunFor(50);   // the end, at 500 ms: rewound with the clock reset
    EXPECT_EQ(Slot(handle).status, FMV_PLAY);
    // The start time moves to the moment of the rewind. Frames are counted from there: 50 ms later
    // is frame 0 and 150 ms later frame 1.
    EXPECT_EQ(Slot(handle).startTime, nowMsec);
    RunFor(50);
    EXPECT_TRUE(Near(PixelAt(Slot(handle).frame, 32, 16, 16), ColourOf(0))) << "from the first frame again";
    RunFor(100);
    EXPECT_TRUE(Near(PixelAt(Slot(handle).frame, 32, 16, 16), ColourOf(1)));
    EXPECT_EQ(cls.state, CA_CINEMATIC);
}

TEST_F(CinematicTest, AnInGameMovieFadesDownOnItsLastFrameThenGivesTheGameBack) {
    Cvar_Assign("cl_VidFadeDown", "1");
    // An in-game movie runs over a live game: the state stays CA_ACTIVE to the end and the game is
    // held by cl_paused.
    cls.state = CA_ACTIVE;
    Cmd_ExecuteString("inGameCinematic short");
    const int handle = cl_cinematicHandle;
    ASSERT_GE(handle, 0);
    EXPECT_EQ(Cvar_IntValue("cl_paused"), 1);
    EXPECT_TRUE(SCR_InGameMovieShowing());
    EXPECT_TRUE(menus.empty()) << "an in-game movie leaves the menus alone";
    RunFor(550);   // the end of the five frames
    EXPECT_EQ(Slot(handle).status, FMV_IDLE);
    // The start is read from the slot, as the fade begins in the frame that notices the end and
    // not exactly at 500 ms.
    const int fadeStart = Slot(handle).fadeDownStart;
    EXPECT_GT(fadeStart, 0);

    // The darkness is the time since the start over 1000 ms: 500 gives 0.5 and 999 gives 0.999. At
    // 0 nothing would show, so no colour is queued at all, which the null pointer stands for.
    struct Step { int at; const char *alpha; const char *why; } steps[] = {
        { 0, nullptr, "the fade has only begun" },
        { 500, "(0 0 0 0.5)", "half way" },
        { 999, "(0 0 0 0.999)", "all but black" },
    };
    for (const Step &s : steps) {
        // The clock is set directly, so each step is measured from the start of the fade and not
        // from the step before.
        nowMsec = fadeStart + s.at;
        CL_AdvanceMovie();
        ASSERT_TRUE(SCR_InGameMovieShowing()) << s.why;
        fake_.calls.clear();
        SCR_DrawMovieFrame();
        ASSERT_EQ(CallsStartingWith("RE_StretchRaw(").size(), 1u) << s.why << ": the last frame stays";
        // The second bracket belongs to a colour printed as a vector, so this picks out the calls
        // that set one.
        const std::vector<std::string> colours = CallsStartingWith("RE_QueueColor((");
        if (!s.alpha)
            EXPECT_TRUE(colours.empty()) << s.why;
        else
            EXPECT_EQ(colours, std::vector<std::string>{ std::string("RE_QueueColor(") + s.alpha + ")" }) << s.why;
    }
    // 1000 ms is the first moment at which the fade is over. Only then is the slot given up and
    // the pause lifted, in a frame that also ends the drawing.
    nowMsec = fadeStart + 1000;
    CL_AdvanceMovie();
    EXPECT_FALSE(SCR_InGameMovieShowing()) << "a second after the end it is over";
    EXPECT_EQ(cl_cinematicHandle, -1);
    EXPECT_EQ(Cvar_IntValue("cl_paused"), 0);
    EXPECT_EQ(cls.state, CA_ACTIVE);
}

TEST_F(CinematicTest, AFadeUpDarkensTheFirstSecond) {
    Cvar_Assign("cl_VidFadeUp", "1");
    // The clock does not move during the command, so this is also the moment at which the movie
    // starts.
    const int start = nowMsec;
    Cmd_ExecuteString("inGameCinematic kvlogo");
    ASSERT_GE(cl_cinematicHandle, 0);
    // Darkness falls from 1 as 1 - time / 1000: at 250 ms it is 0.75, and from 1000 ms on no
    // colour is queued.
    struct Step { int at; const char *colour; } steps[] = {
        { 0, "RE_QueueColor((0 0 0 1))" }, { 250, "RE_QueueColor((0 0 0 0.75))" }, { 1000, nullptr },
    };
    for (const Step &s : steps) {
        // Only the clock moves and the movie is not advanced, so the fade is worked out while
        // drawing.
        nowMsec = start + s.at;
        fake_.calls.clear();
        SCR_DrawMovieFrame();
        const std::vector<std::string> colours = CallsStartingWith("RE_QueueColor((");
        if (s.colour)
            EXPECT_EQ(colours, std::vector<std::string>{ s.colour }) << s.at;
        else
            EXPECT_TRUE(colours.empty()) << s.at;
    }
}

// The result tells the caller whether the key was used up. During an in-game movie it is 1 even
// when it comes too early to end the movie, so the key does not reach the game behind it.
TEST_F(CinematicTest, AKeySkipsAnInGameMovieOnlyAfterItsFirstMoments) {
    EXPECT_EQ(CL_SkipInGameMovie(), 0) << "no movie: the key is not taken";
    Cmd_ExecuteString("inGameCinematic kvlogo");
    const int start = nowMsec;
    ASSERT_GE(cl_cinematicHandle, 0);
    nowMsec = start + 500;
    EXPECT_EQ(CL_SkipInGameMovie(), 1) << "swallowed";
    EXPECT_TRUE(SCR_InGameMovieShowing()) << "but the movie goes on";
    // The movie lasts one second, but nothing has advanced it, so at 1500 ms it still shows and
    // the key is what ends it.
    nowMsec = start + 1500;
    EXPECT_EQ(CL_SkipInGameMovie(), 1);
    EXPECT_FALSE(SCR_InGameMovieShowing()) << "later the key ends it";
    EXPECT_EQ(Cvar_IntValue("cl_paused"), 0);
    EXPECT_EQ(CL_SkipInGameMovie(), 0);

    Cmd_ExecuteString("cinematic kvlogo");
    EXPECT_EQ(CL_SkipInGameMovie(), 0) << "a full-screen movie is left by the input routing, not here";
}

TEST_F(CinematicTest, FullScreenMoviesArePlacedByTheViewMode) {
    // A 4:3 picture 720 high is 720 x 4 / 3 = 960 wide, which leaves (1280 - 960) / 2 = 160 for
    // each side bar. The other modes use the whole 1280 by 720.
    struct Case { const char *mode; const char *extents; const char *why; } cases[] = {
        { "0", "0,0,1280,720", "mode 0 stretches" },
        { "2", "160,0,960,720", "mode 2 keeps 4:3 between side bars" },
        { "3", "160,0,960,720", "mode 3, the last that keeps 4:3" },
        { "4", "0,0,1280,720", "mode 4, the first that fills the screen" },
        { "5", "0,0,1280,720", "mode 5 fills the screen" },
    };
    for (const Case &c : cases) {
        Cvar_Assign("cl_flexibleDisplay", c.mode);
        Cmd_ExecuteString("cinematic kvlogo");
        ASSERT_GE(cl_cinematicHandle, 0);
        fake_.calls.clear();
        SCR_DrawMovieFrame();
        // After the rectangle come the frame's size, its pixels, the slot and the flag for a
        // changed frame. It is 1 here because this frame has not been drawn before.
        const std::string expected = std::string("RE_StretchRaw(") + c.extents + ",64,64,pixels," +
                                     std::to_string(cl_cinematicHandle) + ",1)";
        EXPECT_EQ(CallsStartingWith("RE_StretchRaw("), std::vector<std::string>{ expected }) << c.why;
        fake_.calls.clear();
        // Drawn again without advancing the movie: the rectangle is the same, but the flag has to
        // be 0.
        SCR_DrawMovieFrame();
        ASSERT_EQ(CallsStartingWith("RE_StretchRaw(").size(), 1u);
        EXPECT_EQ(CallsStartingWith("RE_StretchRaw(")[0].back(), ')');
        EXPECT_NE(CallsStartingWith("RE_StretchRaw(")[0].find(",0)"), std::string::npos)
            << c.why << ": an unchanged frame is not uploaded again";
        // Stopped so that the next row places its movie from the start under its own mode.
        SCR_StopMovie();
    }
}

// Surfaces with the same file get the same handle, so the file is decoded once for all of them.
// Stopping that handle therefore ends the video on every surface that uses it.
TEST_F(CinematicTest, SurfaceVideosShareSlotsAndUploadTheirFrames) {
    const int a = CIN_PlayCinematic("short", 0, 0, 64, 64, CIN_shader | CIN_loop);
    const int b = CIN_PlayCinematic("short", 0, 0, 64, 64, CIN_shader | CIN_loop);
    ASSERT_GE(a, 0);
    EXPECT_EQ(a, b) << "one file, one slot";
    EXPECT_EQ(CIN_AdvanceCinematic(a), FMV_PLAY);
    fake_.calls.clear();
    // The upload clears the mark for a new frame. That is why the same call a few lines on passes
    // 0.
    CIN_UploadFrame(a);
    char expected[64];
    snprintf(expected, sizeof expected, "RE_UploadCinematic(32,32,32,32,%d,1)", a);
    EXPECT_EQ(fake_.Calls(), expected) << "at its own size, never resampled";
    fake_.calls.clear();
    CIN_UploadFrame(a);
    snprintf(expected, sizeof expected, "RE_UploadCinematic(32,32,32,32,%d,0)", a);
    EXPECT_EQ(fake_.Calls(), expected) << "nothing new: not dirty";
    // CIN_MAX_SLOTS is one past the last slot. Handles outside the range are answered as a
    // finished movie and not used as an index.
    EXPECT_EQ(CIN_AdvanceCinematic(CIN_MAX_SLOTS), FMV_EOF);
    EXPECT_EQ(CIN_AdvanceCinematic(-1), FMV_EOF);
}

TEST_F(CinematicTest, StoppedSlotsAreFreeAgainAndSixteenIsTheLimit) {
    // More movies than slots, one after another, each stopped early.
    for (int i = 0; i < 3 * CIN_MAX_SLOTS; i++) {
        Cmd_ExecuteString("inGameCinematic kvlogo");
        ASSERT_GE(cl_cinematicHandle, 0) << i;
        RunFor(100);
        SCR_StopMovie();
    }
    // Sixteen playing at once take every slot; the next drops to the menu.
    for (int i = 0; i < CIN_MAX_SLOTS; i++)
        ASSERT_GE(CIN_PlayCinematic("kvlogo", 0, 0, 64, 64, CIN_inGame), 0) << i;
    // In-game movies are not shared as surface videos are, so one file has filled all sixteen
    // slots. The engine's error arrives as an exception and the call does not return; reaching the
    // line after it is the failure. TearDown closes the sixteen.
    try {
        CIN_PlayCinematic("kvlogo", 0, 0, 64, 64, CIN_inGame);
        ADD_FAILURE() << "no error";
    } catch (const comError_t &error) {
        EXPECT_STREQ(error.what(), "CIN_HandleForVideo: none free");
    }
}

TEST_F(CinematicTest, TheSoundOfAMovieReachesTheRawStream) {
    // Forgets sound and mixer time from before, so that the sum covers this movie alone.
    Mixer() = fakeMixer_t{};
    Cmd_ExecuteString("cinematic kvlogo");
    RunFor(1500);
    EXPECT_EQ(Mixer().SamplesFed(), 22050) << "one second of the movie's sound";
    for (const feed_t &f : Mixer().feeds)
        EXPECT_EQ(f.channels, 2);
    Mixer() = fakeMixer_t{};
    const int silent = CIN_PlayCinematic("kvlogo", 0, 0, 64, 64, CIN_inGame | CIN_silent);
    ASSERT_GE(silent, 0);
    // 30 steps of 50 ms make 1500 ms, longer than the movie, so sound from any part of it would
    // have been fed by then.
    for (int i = 0; i < 30; i++) {
        nowMsec += 50;
        CIN_AdvanceSlot(silent);
    }
    EXPECT_EQ(Mixer().SamplesFed(), 0) << "a silent slot feeds nothing";
}

TEST_F(CinematicTest, CommandsWithoutANameSayHowToUseThem) {
    output().clear();
    Cmd_ExecuteString("inGameCinematic");
    EXPECT_NE(output().find("inGameCinematic <videoname>"), std::string::npos);
    EXPECT_EQ(cl_cinematicHandle, -1);
}

}   // namespace

namespace {

// Goes through the drawing of the whole screen and the client's disconnect, where the other tests
// call the movie functions directly.
TEST_F(CinematicTest, TheScreenDrawsTheClientsMovieAndADisconnectEndsIt) {
    struct Case { int state; const char *command; const char *why; } cases[] = {
        { CA_DISCONNECTED, "cinematic kvlogo", "a full-screen movie in the cinematic state" },
        { CA_ACTIVE, "inGameCinematic kvlogo", "an in-game movie over the game's frame" },
    };
    for (const Case &c : cases) {
        cls.state = c.state;
        Cmd_ExecuteString(c.command);
        ASSERT_GE(cl_cinematicHandle, 0) << c.why;
        const int handle = cl_cinematicHandle;
        fake_.calls.clear();
        SCR_DrawScreenField(0);
        EXPECT_EQ(CallsStartingWith("RE_StretchRaw(").size(), 1u) << c.why << "\n" << fake_.Calls();

        CL_DropConnection(1);
        EXPECT_EQ(cl_cinematicHandle, -1) << c.why << ": the disconnect stops the movie";
        EXPECT_STREQ(Slot(handle).name, "");
        EXPECT_EQ(Cvar_IntValue("cl_paused"), 0);
        // The disconnect may change the state, so it is set back. A missing picture can then be
        // put down to the movie being gone and not to another state.
        cls.state = c.state;
        fake_.calls.clear();
        SCR_DrawScreenField(0);
        EXPECT_TRUE(CallsStartingWith("RE_StretchRaw(").empty()) << c.why;
    }
}

}   // namespace

namespace {

TEST_F(CinematicTest, ARoQPlaysItsFramesThenTheMenuReturns) {
    Cmd_ExecuteString("cinematic logo.roq");
    const int handle = cl_cinematicHandle;
    ASSERT_GE(handle, 0) << output();
    EXPECT_EQ(cls.state, CA_CINEMATIC);
    ASSERT_NE(Slot(handle).frame, nullptr) << "the command waits for the first frame";
    EXPECT_EQ(Slot(handle).drawWidth, 32);
    EXPECT_TRUE(Near(PixelAt(Slot(handle).frame, 32, 16, 16), ColourOf(0)))
        << Describe(PixelAt(Slot(handle).frame, 32, 16, 16));
    // Frame 2 covers 66.7 to 100 ms, and 80 ms lies inside it. The steps are 10 ms because the
    // usual 50 would pass over whole frames of 33 ms.
    RunFor(80, 10);   // frame 2 at 66 ms
    EXPECT_TRUE(Near(PixelAt(Slot(handle).frame, 32, 16, 16), ColourOf(2)))
        << Describe(PixelAt(Slot(handle).frame, 32, 16, 16));
    // The total is now 1080 ms, short of the 1333 ms the forty frames take; the next 500 go past
    // the end.
    RunFor(1000);
    EXPECT_EQ(cls.state, CA_CINEMATIC);
    RunFor(500);
    EXPECT_EQ(cls.state, CA_DISCONNECTED) << "forty frames at 30 a second, then the menu";
    EXPECT_EQ(cl_cinematicHandle, -1);
}

TEST_F(CinematicTest, ARoQsSoundReachesTheRawStream) {
    Cmd_ExecuteString("cinematic voice.roq");
    ASSERT_GE(cl_cinematicHandle, 0) << output();
    RunFor(1500);
    EXPECT_EQ(cl_cinematicHandle, -1) << "played to its end";
    // 1.33 s of a square wave at 22050 Hz, mono, as the RoQ's DPCM carries it.
    EXPECT_EQ(Mixer().SamplesFed(), 40 * 735);
    // The sound coding loses detail, so samples are not compared one by one. It is enough that
    // more than half, 14700, are louder than 4000; silence would give none.
    int loud = 0;
    for (const feed_t &f : Mixer().feeds) {
        EXPECT_EQ(f.rate, 22050);
        EXPECT_EQ(f.channels, 1);
        for (int16_t v : f.data)
            loud += std::abs(v) > 4000;
    }
    EXPECT_GT(loud, 40 * 735 / 2) << "the tone, not silence";
}

TEST_F(CinematicTest, ALoopingRoQSaysItStartedAgain) {
    const int handle = CIN_PlayCinematic("logo.roq", 0, 0, 64, 64, CIN_shader | CIN_loop | CIN_silent);
    ASSERT_GE(handle, 0);
    std::vector<int> statuses;
    // Stops at the first report of a restart. The limit of 100 steps, 2000 ms, ends the loop even
    // if none comes.
    for (int i = 0; i < 100 && (statuses.empty() || statuses.back() != FMV_LOOPED); i++) {
        nowMsec += 20;
        statuses.push_back(CIN_AdvanceCinematic(handle));
    }
    ASSERT_EQ(statuses.back(), FMV_LOOPED) << "the end of the fortieth frame, at 1.33 s";
    // 66 steps of 20 ms are 1320 ms, just short of the 1333 ms the movie lasts, so a restart
    // before that would have cut frames off.
    EXPECT_GE(statuses.size(), 66u);
    // The restart is told once, in the return value. The slot itself is already playing again.
    EXPECT_EQ(Slot(handle).status, FMV_PLAY);
    nowMsec += 10;
    EXPECT_EQ(CIN_AdvanceCinematic(handle), FMV_PLAY) << "and it plays on";
    EXPECT_TRUE(Near(PixelAt(Slot(handle).frame, 32, 16, 16), ColourOf(0)))
        << "from its first frame again: " << Describe(PixelAt(Slot(handle).frame, 32, 16, 16));
    // 60 ms after the restart lie between 33 and 67 ms, which is frame 1. Time carried over from
    // the first run would show up as a later frame.
    nowMsec += 50;
    CIN_AdvanceCinematic(handle);
    EXPECT_TRUE(Near(PixelAt(Slot(handle).frame, 32, 16, 16), ColourOf(1)))
        << Describe(PixelAt(Slot(handle).frame, 32, 16, 16));
}

// Two outcomes are accepted: the file is refused when opened, or it opens and ends within 100
// steps. In both the game must not stay paused.
TEST_F(CinematicTest, ADamagedRoQEndsWithoutHarm) {
    testing::internal::CaptureStderr();
    const int handle = CIN_PlayCinematic("garbled.roq", 0, 0, 64, 64, CIN_inGame);
    if (handle >= 0) {
        for (int i = 0; i < 100 && SCR_InGameMovieShowing(); i++) {
            nowMsec += 50;
            CIN_AdvanceSlot(handle);
        }
        EXPECT_EQ(Slot(handle).status, FMV_EOF) << "a damaged RoQ ends";
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Cvar_IntValue("cl_paused"), 0) << "and gives the game back";
}

TEST_F(CinematicTest, SurfaceVideosPlayOnlyWithInGameVideoOn) {
    struct Case { const char *setting, *name; int flags; bool moves; const char *why; } cases[] = {
        { "1", "short", CIN_shader | CIN_loop, true, "a surface video plays" },
        { "1", "logo.roq", CIN_shader | CIN_loop, true, "a RoQ surface video plays" },
        { "0", "short", CIN_shader | CIN_loop, false, "switched off: its first frame stays" },
        { "0", "logo.roq", CIN_shader | CIN_loop, false, "a RoQ as well" },
        { "0", "short", CIN_system, true, "a full-screen movie plays whatever the setting" },
        { "0", "short", CIN_inGame, true, "and an in-game one" },
    };
    for (const Case &c : cases) {
        Cvar_Assign("r_inGameVideo", c.setting);
        Mixer() = fakeMixer_t{};
        const int handle = CIN_PlayCinematic(c.name, 0, 0, 64, 64, c.flags);
        ASSERT_GE(handle, 0) << c.why;
        // Even with the setting at 0 the first call has to produce a frame, as that picture is
        // what the surface goes on showing.
        CIN_AdvanceCinematic(handle);
        ASSERT_NE(Slot(handle).frame, nullptr) << c.why;
        EXPECT_TRUE(Near(PixelAt(Slot(handle).frame, 32, 16, 16), ColourOf(0))) << c.why;
        // Five steps of 40 ms make 200 ms: frame 2 at 10 a second and frame 6 at 30. Either way a
        // video that plays has left its first frame.
        for (int i = 0; i < 5; i++) {
            nowMsec += 40;
            CIN_AdvanceCinematic(handle);
        }
        EXPECT_EQ(!Near(PixelAt(Slot(handle).frame, 32, 16, 16), ColourOf(0)), c.moves) << c.why;
        EXPECT_EQ(Slot(handle).stillFrame, !c.moves) << c.why;
        CIN_StopCinematic(handle);
        // The full-screen and in-game rows change the client state and the pause, so both are set
        // back before the next row.
        cls.state = CA_DISCONNECTED;
        Cvar_Assign("cl_paused", "0");
    }
}

}   // namespace
