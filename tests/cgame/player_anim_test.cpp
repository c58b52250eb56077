// A character's animation frames over time, the animation sounds of "animsounds.cfg" and when
// they play.
#include "cgame_fixture.h"

#include <cstring>

namespace {

// Animation set 3 is emptied and lent to the tests, with the count raised to 4 so that index 3 is
// inside the table. Tests define the animations they need in it; one left undefined has no frames.
// TearDown returns the shared set and count.
class PlayerAnimTest : public CgameTest {
protected:
    clientInfo_t ci{};
    lerpFrame_t lf{};
    animFileSet_t savedSet{};
    int savedCount = 0;

    void SetUp() override {
        CgameTest::SetUp();
        savedSet = animFileSets[3];
        savedCount = numAnimFileSets;
        memset(&animFileSets[3], 0, sizeof animFileSets[3]);
        numAnimFileSets = 4;
        ci.animFileIndex = 3;
        SetCvar("cg_animspeed", "1");
        SetCvar("cg_thirdPerson", "0");
        SetCvar("cg_debuganim", "0");
        cg.time = 1000;
        animSetSounds[3].loaded = 0;
    }
    void TearDown() override {
        animFileSets[3] = savedSet;
        numAnimFileSets = savedCount;
        CgameTest::TearDown();
    }
    animDef_t &Anim(int n) { return animFileSets[3].animations[n]; }
    // In order: first frame, number of frames, loop frame counted from the first (-1 for none),
    // milliseconds a frame, and milliseconds the first frame waits. A negative rate plays
    // backwards.
    void Define(int n, int first, int count, int loop, int lerp, int initial) {
        Anim(n) = { first, count, loop, lerp, initial };
    }
    // Sets the clock before running, as the frame is chosen from cg.time. The result tells whether
    // a new frame was taken. The default entity is not 0, because the player has its own timing
    // for the weapon raise.
    int RunAt(int time, int anim, int entity = 5) {
        cg.time = time;
        return CG_RunLerpFrame(&ci, &lf, anim, entity, 1);
    }
};

TEST_F(PlayerAnimTest, FramesStepAtTheAnimationsRateAndBlendBetween) {
    // Four frames from 10 at 100 ms a frame after a first frame of 50 ms, looping from the start.
    Define(BOTH_WALK1, 10, 4, 0, 100, 50);
    CG_ClearLerpFrame(&ci, &lf, BOTH_WALK1);
    EXPECT_EQ(lf.frame, 10);
    // The rows must stay in time order, since each call goes on from the lf the last one left.
    // backlerp is the share of the old frame: at 1100, between 1050 and 1150, half of the 100 ms
    // is left, so 0.5.
    struct Case { int time, frame, oldFrame; float backlerp; int newFrame; const char *why; } cases[] = {
        { 1000, 10, 10, 1.0f, 1, "the first frame waits for the first-frame time" },
        { 1025, 10, 10, 0.5f, 0, "half way to it" },
        { 1050, 11, 10, 1.0f, 1, "the second frame is due at the first-frame time plus one step" },
        { 1100, 11, 10, 0.5f, 0, "and blends over the step" },
        { 1150, 12, 11, 1.0f, 1, "third" },
        { 1250, 13, 12, 1.0f, 1, "fourth and last" },
        { 1350, 10, 13, 1.0f, 1, "past the end it loops to the loop frame" },
        { 1450, 11, 10, 1.0f, 1, "and goes on" },
    };
    for (const Case &c : cases) {
        const int took = RunAt(c.time, BOTH_WALK1);
        EXPECT_EQ(lf.frame, c.frame) << c.why;
        EXPECT_EQ(lf.oldFrame, c.oldFrame) << c.why;
        EXPECT_FLOAT_EQ(lf.backlerp, c.backlerp) << c.why;
        EXPECT_EQ(took, c.newFrame) << c.why;
    }
}

TEST_F(PlayerAnimTest, LoopsHoldsAndBackwardPlay) {
    struct Case { int loop, lerp; int frames[6]; const char *why; } cases[] = {
        { -1, 100, { 20, 21, 22, 22, 22, 22 }, "no loop holds the last frame" },
        { 1, 100, { 20, 21, 22, 21, 22, 21 }, "a loop from frame 1 repeats frames 1 and 2" },
        { 0, -100, { 22, 21, 20, 22, 21, 20 }, "a negative rate plays the frames backwards" },
        { 3, 100, { 20, 21, 22, 20, 21, 22 }, "a loop starting at the end loops the whole animation" },
    };
    for (const Case &c : cases) {
        Define(BOTH_RUN1, 20, 3, c.loop, c.lerp, 100);
        // A fresh lf and the clock set back to 1000 keep the last case's frame out of this one.
        // Samples follow at 1100 to 1600, and the first still shows the opening frame because the
        // first-frame time is 100.
        lf = {};
        cg.time = 1000;
        CG_ClearLerpFrame(&ci, &lf, BOTH_RUN1);
        for (int i = 0; i < 6; i++) {
            RunAt(1000 + 100 * (i + 1), BOTH_RUN1);
            EXPECT_EQ(lf.frame, c.frames[i]) << c.why << " step " << i;
        }
    }
}

// No frames and no time a frame leave nothing to count with; ten calls over 450 ms have to settle
// on the first frame rather than divide by either value.
TEST_F(PlayerAnimTest, AnEmptyAnimationOrARateOfZeroStaysOnItsFirstFrame) {
    Define(BOTH_STAND1, 7, 0, 0, 0, 0);
    CG_ClearLerpFrame(&ci, &lf, BOTH_STAND1);
    for (int t = 1000; t < 1500; t += 50)
        RunAt(t, BOTH_STAND1);
    EXPECT_EQ(lf.frame, 7);
}

TEST_F(PlayerAnimTest, ThePlayersWeaponRaiseStepsEvery50Ms) {
    Define(TORSO_RAISEWEAP1, 40, 10, -1, 200, 200);
    // At 1200 both reach frame 41. Fifty milliseconds later the player's next step is due, giving
    // 42, while entity 3 with the table's 200 ms waits until 1400.
    for (int entity : { 0, 3 }) {
        lf = {};
        cg.time = 1000;
        CG_ClearLerpFrame(&ci, &lf, TORSO_RAISEWEAP1);
        RunAt(1000, TORSO_RAISEWEAP1, entity);   // waits for the first-frame time
        RunAt(1200, TORSO_RAISEWEAP1, entity);   // the second frame, due 50 or 200 ms later
        RunAt(1250, TORSO_RAISEWEAP1, entity);
        EXPECT_EQ(lf.frame, entity == 0 ? 42 : 41) << "entity " << entity;
    }
}

TEST_F(PlayerAnimTest, AnimationSpeedZeroShowsFrameZero) {
    Define(BOTH_WALK1, 10, 4, 0, 100, 50);
    CG_ClearLerpFrame(&ci, &lf, BOTH_WALK1);
    SetCvar("cg_animspeed", "0");
    EXPECT_EQ(RunAt(1100, BOTH_WALK1), 0);
    EXPECT_EQ(lf.frame, 0);
    EXPECT_EQ(lf.oldFrame, 0);
}

TEST_F(PlayerAnimTest, ARestartOfTheSameAnimationStartsItAgain) {
    Define(BOTH_WALK1, 10, 4, 0, 100, 0);
    CG_ClearLerpFrame(&ci, &lf, BOTH_WALK1);
    // With a first-frame time of 0 the first call already moves on: 11 at 1000, 12 at 1100, 13 at
    // 1200.
    for (int t = 1000; t <= 1200; t += 100)
        RunAt(t, BOTH_WALK1);
    EXPECT_EQ(lf.frame, 13);
    // The toggle bit changes the number without naming another animation, which is how a repeat of
    // the one already playing is told from its going on.
    RunAt(1300, int(BOTH_WALK1) | ANIM_TOGGLEBIT);
    EXPECT_EQ(lf.frame, 11) << "counted from the restart; played on, it would have looped to 10";
}

TEST_F(PlayerAnimTest, BadAnimationNumbersAndSetsAreFatal) {
    EXPECT_EQ(FatalOf([&] { CG_SetLerpFrameAnimation(&ci, &lf, MAX_ANIMATIONS); }), "Bad animation number: 381");
    ci.animFileIndex = 32;
    EXPECT_EQ(FatalOf([&] { CG_SetLerpFrameAnimation(&ci, &lf, BOTH_STAND1); }), "Bad animFileIndex: 32");
    ci.animFileIndex = -1;
    EXPECT_EQ(FatalOf([&] { CG_SetLerpFrameAnimation(&ci, &lf, BOTH_STAND1); }), "Bad animFileIndex: -1");
}

// ---- animation sounds

class AnimSoundsTest : public PlayerAnimTest {
protected:
    // The first frames are 100, 200 and 300, so a key frame read back tells which animation it was
    // counted from.
    void SetUp() override {
        PlayerAnimTest::SetUp();
        Define(BOTH_WALK1, 100, 10, 0, 100, 100);
        Define(BOTH_RUN1, 200, 8, 0, 100, 100);
        Define(TORSO_WEAPONREADY1, 300, 4, 0, 100, 100);
    }
    // Clearing the loaded flag is what lets one test load several texts; with it set,
    // CG_LoadAnimSounds would keep the sounds it has.
    void Load(const std::string &text) {
        host.files["models/players/kvbody/animsounds.cfg"] = text;
        animSetSounds[3].loaded = 0;
        CG_LoadAnimSounds("kvbody", 3);
    }
    animSound_t &Lower(int i) { return animSetSounds[3].lower[i]; }
    animSound_t &Upper(int i) { return animSetSounds[3].upper[i]; }
    int Handle(const std::string &name) { return host.HandleOf(name); }
    std::vector<std::string> Prints() { return host.Texts(CG_PRINT_TEXT); }
};

// An entry reads: animation, offset from its first frame, sound name, lowest and highest variant,
// probability. Offset 2 of BOTH_WALK1 gives key frame 100 + 2 = 102. numRandom holds the index of
// the last variant, not their number: three give 2, one gives 0, none gives -1, and the limit of
// eight gives 7.
TEST_F(AnimSoundsTest, BlocksFillTheirTablesWithKeyFramesAndVariants) {
    Load("LOWERSOUNDS {\n"
         "  BOTH_WALK1 2 sound/step%d.wav 1 3 0\n"
         "  BOTH_RUN1 0 sound/run%d.wav 3 1 50\n"
         "  BOTH_WALK1 5 sound/scuff.wav 0 0 30\n"
         "  BOTH_RUN1 1 sound/many%02d.wav 1 12 0\n"
         "}\n"
         "UPPERSOUNDS { TORSO_WEAPONREADY1 1 sound/cock.wav 0 0 0 }\n");
    EXPECT_EQ(Lower(0).keyFrame, 102);
    EXPECT_EQ(Lower(0).numRandom, 2) << "1 to 3 registers three variants";
    EXPECT_EQ(Lower(0).soundIndex[0], Handle("sound/step1.wav"));
    EXPECT_EQ(Lower(0).soundIndex[2], Handle("sound/step3.wav"));
    EXPECT_EQ(Lower(0).soundIndex[3], -1);
    EXPECT_EQ(Lower(1).numRandom, -1) << "3 to 1 registers none";
    EXPECT_EQ(Lower(1).soundIndex[0], -1);
    EXPECT_EQ(Lower(2).numRandom, 0) << "0 0 registers the name itself";
    EXPECT_EQ(Lower(2).soundIndex[0], Handle("sound/scuff.wav"));
    EXPECT_EQ(Lower(2).probability, 30);
    EXPECT_EQ(Lower(3).numRandom, 7) << "twelve variants keep the first eight";
    EXPECT_EQ(Lower(3).soundIndex[7], Handle("sound/many08.wav"));
    EXPECT_EQ(Handle("sound/many09.wav"), 0);
    EXPECT_EQ(Upper(0).keyFrame, 301);
    EXPECT_EQ(Upper(0).soundIndex[0], Handle("sound/cock.wav"));
    EXPECT_EQ(Upper(1).soundIndex[0], -1);
}

// Just the %d is replaced by the variant number; the %s, %n and %x before it must come through as
// plain characters. Handed to a printf function as a format, they would read arguments that are
// not there.
TEST_F(AnimSoundsTest, ANameIsNeverUsedAsAFormat) {
    Load("LOWERSOUNDS { BOTH_WALK1 0 sound/%s%n%x_%d.wav 1 1 0 }");
    EXPECT_EQ(Lower(0).soundIndex[0], Handle("sound/%s%n%x_1.wav"));
}

TEST_F(AnimSoundsTest, UnknownNamesAndMissingAnimationsAreReportedAndSkipped) {
    host.missing.insert("sound/none.wav");
    Load("LOWERSOUNDS {\n"
         "  BOTH_FLY 1 sound/a.wav 0 0 0\n"            // not an animation: each token is reported
         "  BOTH_SWIM1 1 sound/b.wav 0 0 0\n"          // the model lacks it: its five tokens go
         "  BOTH_WALK1 4 sound/none.wav 0 0 0\n"
         "}");
    const std::vector<std::string> prints = Prints();
    auto has = [&](const std::string &text) {
        for (const std::string &p : prints)
            if (p == text)
                return true;
        return false;
    };
    EXPECT_TRUE(has("^3WARNING: Unknown token BOTH_FLY in animSound file kvbody\n"));
    EXPECT_TRUE(has("^3WARNING: Unknown token sound/a.wav in animSound file kvbody\n"));
    EXPECT_TRUE(has("^3WARNING: kvbody animsounds.cfg: anim BOTH_SWIM1 not used by this model\n"));
    EXPECT_FALSE(has("^3WARNING: Unknown token sound/b.wav in animSound file kvbody\n"));
    EXPECT_TRUE(has("^1ParseAnimationSndBlock: sound sound/none.wav does not exist (animsound.cfg kvbody)!\n"));
    // A missing sound still takes its table entry, with key frame 100 + 4 and handle 0, instead of
    // being skipped like the two above it.
    EXPECT_EQ(Lower(0).keyFrame, 104);
    EXPECT_EQ(Lower(0).soundIndex[0], 0);
}

TEST_F(AnimSoundsTest, AFullTableIsNotOverrun) {
    std::string text = "LOWERSOUNDS {\n";
    // Seventy entries go six past the 64 the table holds. i % 10 keeps the offsets within the ten
    // frames of BOTH_WALK1.
    for (int i = 0; i < 70; i++)
        text += "BOTH_WALK1 " + std::to_string(i % 10) + " sound/s" + std::to_string(i) + ".wav 0 0 0\n";
    text += "}\nUPPERSOUNDS { TORSO_WEAPONREADY1 0 sound/up.wav 0 0 0 }";
    Load(text);
    EXPECT_EQ(Lower(63).soundIndex[0], Handle("sound/s63.wav"));
    EXPECT_EQ(Handle("sound/s64.wav"), 0) << "the 65th sound is left out";
    EXPECT_EQ(Upper(0).soundIndex[0], Handle("sound/up.wav")) << "the next table is untouched";
}

TEST_F(AnimSoundsTest, LoadedOncePerLevelAndOversizedFilesAreRefused) {
    Load("LOWERSOUNDS { BOTH_WALK1 0 sound/a.wav 0 0 0 }");
    host.files["models/players/kvbody/animsounds.cfg"] = "LOWERSOUNDS { BOTH_WALK1 0 sound/b.wav 0 0 0 }";
    CG_LoadAnimSounds("kvbody", 3);
    EXPECT_EQ(Lower(0).soundIndex[0], Handle("sound/a.wav")) << "a loaded set is not read again";
    CG_ResetAnimSounds();
    CG_LoadAnimSounds("kvbody", 3);
    EXPECT_EQ(Lower(0).soundIndex[0], Handle("sound/b.wav")) << "the next level reads it again";

    // The 19999 spaces push the file over the limit while the entry itself stands at the front, so
    // a read that merely cut the file short would still have registered c.wav. The -1 also shows
    // that the earlier sounds are gone.
    Load("LOWERSOUNDS { BOTH_WALK1 0 sound/c.wav 0 0 0 }" + std::string(19999, ' '));
    EXPECT_EQ(Lower(0).soundIndex[0], -1);
    EXPECT_EQ(Prints().back(), "File models/players/kvbody/animsounds.cfg too long\n");
}

TEST_F(AnimSoundsTest, ThePlayerHearsItsOwnBodyOnlyInThirdPerson) {
    Load("LOWERSOUNDS { BOTH_WALK1 2 sound/step.wav 0 0 0 }");
    for (int third : { 0, 1 }) {
        SetCvar("cg_thirdPerson", third ? "1" : "0");
        for (int entity : { 0, 4 }) {
            host.Forget();
            CG_PlayAnimSound(animSetSounds[3].lower, 102, entity);
            const bool heard = host.Count(CG_S_PLAY_SOUND) == 1;
            EXPECT_EQ(heard, entity != 0 || third) << "entity " << entity << " third person " << third;
        }
    }
    host.Forget();
    CG_PlayAnimSound(animSetSounds[3].lower, 103, 4);
    EXPECT_EQ(host.Count(CG_S_PLAY_SOUND), 0) << "another frame plays nothing";
}

TEST_F(AnimSoundsTest, AProbabilityPlaysThatShareOfTheTime) {
    Load("LOWERSOUNDS { BOTH_WALK1 2 sound/step.wav 0 0 30 }");
    // srand makes the run of rand() repeatable. At 30 per cent, 1000 tries give about 300; the
    // limits of 240 and 360 are some four standard deviations (about 14.5 each) away, so they
    // leave room for another library's sequence.
    srand(7);
    host.Forget();
    for (int i = 0; i < 1000; i++)
        CG_PlayAnimSound(animSetSounds[3].lower, 102, 4);
    const int played = host.Count(CG_S_PLAY_SOUND);
    EXPECT_GT(played, 240);
    EXPECT_LT(played, 360);
}

} // namespace
