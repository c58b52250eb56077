// The host frame on a live level: real time into fixed 50 ms ticks, the interpolated draw time,
// pausing, and the voice levels.
#include "tests/host/sp/level/level_fixture.h"
#include "tests/support/fake_sound.h"

#include <cstdio>
#include <vector>

using namespace levelfix;

namespace {

int CountRecorded(const char *prefix) {
    int n = 0;
    for (const std::string &line : Recorded())
        n += line.rfind(prefix, 0) == 0;
    return n;
}

// The time the last draw asked the client game for.
int LastDrawTime() {
    int t = -1;
    for (const std::string &line : Recorded())
        sscanf(line.c_str(), "vmMain 3 %d", &t);
    return t;
}

// The button bits of each tick's command, in order, as the game received them.
std::vector<int> TickButtons() {
    std::vector<int> bits;
    for (const std::string &line : Recorded()) {
        int time = 0, buttons = 0;
        if (sscanf(line.c_str(), "ClientMove %d buttons %d", &time, &buttons) == 2)
            bits.push_back(buttons);
    }
    return bits;
}

// The engine client's newest command, which the test sets before each frame.
usercmd clientCommand;
const usercmd *ClientCommand() { return &clientCommand; }

class HostFrame : public LevelTest {};

TEST_F(HostFrame, ElapsedTimeBecomesTicks) {
    struct Case { int msec, ticks, left; const char *why; } cases[] = {
        { 0, 0, 1, "no time passed still counts 1 ms, not a tick" },
        { 16, 0, 16, "less than a tick" },
        { 50, 1, 0, "exactly one tick" },
        { 120, 2, 0, "capped at 100 ms: two ticks, the game runs slower than real time" },
        { 400, 2, 0, "a long stall runs exactly two" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        StartLevel();   // the accumulator stands at 0
        const int before = g_levelTime;
        Frame(c.msec);
        EXPECT_EQ(CountRecorded("RunLevelFrame"), c.ticks);
        EXPECT_EQ(CountRecorded("ClientMove"), c.ticks);
        EXPECT_EQ(g_levelTime, before + 50 * c.ticks);
        EXPECT_EQ(drawAccumulator, c.left);
    }
}

TEST_F(HostFrame, SteadyFrameRatesTickOnTheirBeat) {
    struct Case { int msec, frames; const char *pattern; } cases[] = {
        { 30, 10, "0101101011" },   // every second or third frame
        { 16, 8, "00010010" },
        { 120, 4, "2222" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msec);
        StartLevel();
        std::string pattern;
        for (int i = 0; i < c.frames; i++) {
            ClearOutput();
            Frame(c.msec);
            pattern += char('0' + CountRecorded("RunLevelFrame"));
        }
        EXPECT_EQ(pattern, c.pattern);
    }
}

TEST_F(HostFrame, DrawTimeLiesBetweenTheLastTwoTicks) {
    StartLevel();
    const int tick = g_levelTime;   // accumulator 0
    struct Step { int msec, drawn; } steps[] = {
        { 16, tick - 34 },       // 16 ms into the tick that follows the last one: 50 - 16 behind
        { 14, tick - 20 },
        { 30, tick + 10 },       // 60 ms: one tick, 10 ms into the next
        { 39, tick + 49 },
    };
    for (const Step &s : steps) {
        ClearOutput();
        Frame(s.msec);
        EXPECT_EQ(LastDrawTime(), s.drawn);
        EXPECT_LT(LastDrawTime(), g_levelTime) << "never at or past the newest tick";
    }

    // Right after a start the draw would be 49 ms behind the first snapshot: it waits there.
    RunText("map lvlb\n");
    ClearOutput();
    Frame(1);
    EXPECT_EQ(g_levelTime, 1000);
    EXPECT_EQ(LastDrawTime(), 1000);
}

TEST_F(HostFrame, PausedFramesRunNoTickAndArmTheThumbnailOnce) {
    static int thumbnails;
    thumbnails = 0;
    StartLevel();
    re.RE_RequestSaveThumbnail = [] { thumbnails++; };
    Frame(30);
    const int time = g_levelTime, drawn = LastDrawTime();
    Cvar_Assign("cl_paused", "1");
    for (int i = 0; i < 3; i++) {
        ClearOutput();
        Frame(50);
        EXPECT_EQ(CountRecorded("RunLevelFrame"), 0);
        EXPECT_EQ(LastDrawTime(), drawn) << "the same time drawn again";
    }
    EXPECT_EQ(g_levelTime, time);
    EXPECT_EQ(thumbnails, 1);
    EXPECT_EQ(SP_TakeMenuSuppression(), 1);
    EXPECT_EQ(SP_TakeMenuSuppression(), 0) << "for one field only";

    Cvar_Assign("cl_paused", "0");
    Frame(50);
    EXPECT_EQ(g_levelTime, time + 50) << "ticks again";
    Key_SetInputFocus(KEYCATCH_UI);   // a menu pauses as well, and a new pause arms again
    Frame(50);
    Key_SetInputFocus(0);
    EXPECT_EQ(g_levelTime, time + 50);
    EXPECT_EQ(thumbnails, 2);
}

// The first paused frame stops all playback, music included; the level's music must come back
// when play goes on, after a menu, the console or an in-game movie alike.
TEST_F(HostFrame, TheLevelsMusicResumesAfterAPause) {
    StartLevel();
    FakeSound sound;
    const spSoundInterface_t kept = sp_sound;
    sp_sound = sound.entryPoints;
    SP_S_StartMusic("music/intro.mp3", "music/loop.mp3");
    sound.calls.clear();
    const char *const played = "S_PlayMusic(music/intro.mp3,music/loop.mp3)";

    struct Pause { const char *why; void (*begin)(); void (*end)(); } pauses[] = {
        { "an in-game movie", [] { Cvar_Assign("cl_paused", "1"); }, [] { Cvar_Assign("cl_paused", "0"); } },
        { "the in-game menu", [] { Key_SetInputFocus(KEYCATCH_UI); }, [] { Key_SetInputFocus(0); } },
        { "the console", [] { Key_SetInputFocus(KEYCATCH_CONSOLE); }, [] { Key_SetInputFocus(0); } },
    };
    for (const Pause &p : pauses) {
        SCOPED_TRACE(p.why);
        Frame(30);
        p.begin();
        Frame(30);
        Frame(30);
        EXPECT_EQ(sound.Calls().find("S_PlayMusic"), std::string::npos) << "nothing plays while paused";
        p.end();
        Frame(30);
        Frame(30);
        EXPECT_EQ(sound.Calls().find("S_PlayMusic"), sound.Calls().rfind(played)) << "once, as the level asked";
        EXPECT_NE(sound.Calls().find(played), std::string::npos) << sound.Calls();
        sound.calls.clear();
    }

    // Back at the menu the level is gone: a later pause and its end bring back no old music.
    SP_ReturnToMenu();
    sound.calls.clear();
    StartLevel();
    Cvar_Assign("cl_paused", "1");
    Frame(30);
    Cvar_Assign("cl_paused", "0");
    Frame(30);
    EXPECT_EQ(sound.Calls().find("S_PlayMusic"), std::string::npos) << sound.Calls();
    sp_sound = kept;
}

// At 16 ms a frame ticks fall on frames 4 and 7 ("00010010" above), so most frames' commands are
// never the one a tick runs: what the buttons did in them must still reach the next tick.
TEST_F(HostFrame, ButtonsHeldBetweenTicksReachTheNextTick) {
    struct Frame_ { int msec, buttons; };
    struct Case { std::vector<Frame_> frames; std::vector<int> ticks; const char *why; } cases[] = {
        { { { 16, 1 }, { 16, 0 }, { 16, 0 }, { 16, 0 } }, { 1 },
          "a click of one frame between ticks fires at the next tick" },
        { { { 16, 0 }, { 16, 1 }, { 16, 0 }, { 16, 0 }, { 16, 0 }, { 16, 0 }, { 16, 0 } }, { 1, 0 },
          "it reaches one tick only: the tick after sees the button up" },
        { { { 16, 0 }, { 16, 0 }, { 16, 0 }, { 16, 0 }, { 16, 1 }, { 16, 0 }, { 16, 0 } }, { 0, 1 },
          "a click right after a tick waits for the next one" },
        { { { 16, 1 }, { 16, 1 }, { 16, 1 }, { 16, 1 }, { 16, 1 }, { 16, 1 }, { 16, 0 } }, { 1, 1 },
          "released in the frame of a tick after six frames held: held for both ticks they span" },
        { { { 16, 0x20 }, { 16, 0x1 }, { 16, 0 }, { 16, 0x80 } }, { 0xa1 },
          "each button pressed since the last tick counts" },
        { { { 16, 1 }, { 100, 0 } }, { 1, 0 },
          "a long frame's two ticks: the click goes to the first, the second sees it released" },
        { { { 16, 1 }, { 100, 1 }, { 16, 0 }, { 16, 0 }, { 16, 1 } }, { 1, 1, 1 },
          "a held button stays held for every tick of a frame" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        StartLevel();   // the accumulator stands at 0
        SP_EngineClient().newestUserCommand = ClientCommand;
        for (const Frame_ &f : c.frames) {
            clientCommand.buttons = f.buttons;
            Frame(f.msec);
        }
        EXPECT_EQ(TickButtons(), c.ticks);
        clientCommand = usercmd{};
    }
}

TEST_F(HostFrame, AClickBeforeAPauseDoesNotFireAfterIt) {
    StartLevel();
    SP_EngineClient().newestUserCommand = ClientCommand;
    clientCommand.buttons = 1;
    Frame(16);
    clientCommand.buttons = 0;
    Cvar_Assign("cl_paused", "1");
    Frame(16);
    Cvar_Assign("cl_paused", "0");
    Frame(50);
    EXPECT_EQ(TickButtons(), std::vector<int>{ 0 });
    clientCommand = usercmd{};
}

TEST_F(HostFrame, VoiceLevelsFollowTheTalkTime) {
    StartLevel();
    ASSERT_EQ(g_levelTime, 1100);
    SP_StartTalking(5, 100);   // until 1200
    SP_StartTalking(6, 100);
    EXPECT_EQ(sp_voiceLevels[5], 1) << "the mouth moves at once";
    SP_StartTalking(1024, 100);   // no such entity: nothing happens

    g_levelTime = 1150;   // 1150 / 80 = 14
    SP_UpdateVoiceLevels();
    EXPECT_EQ(sp_voiceLevels[5], 4);
    EXPECT_EQ(sp_voiceLevels[6], 6) << "each entity has its own seed";
    EXPECT_EQ(sp_voiceLevels[7], 0) << "not talking";
    g_levelTime = 1200;
    SP_UpdateVoiceLevels();
    EXPECT_EQ(sp_voiceLevels[5], 0) << "talking until exactly now is silent";
    g_levelTime = 1100;
}

} // namespace
