// Animation sets: the blocks of an animation.cfg, the frame times of a rate, the folder a set is
// named by, and the files a reader refuses.
#include "tests/npc/npc_core_fixture.h"

namespace {

// Feeds animation.cfg text from the fake host's files to G_ParseAnimFileSet and reads the frames
// back from animFileSets by the index it hands out. The parse gives 1 when the set is ready and 0
// when the file is missing or too long. Sets are kept one per folder in a table all callers share,
// and a level start empties them. A test that changes a file's text therefore starts the level
// again before it parses.
const animDef_t &Anim(int set, int anim) { return animFileSets[set].animations[anim]; }

} // namespace

TEST_F(NpcCoreTest, AnimationBlocks) {
    // The lerp columns are milliseconds a frame, 1000 / rate: 20 gives 50, and 15 gives 66.7,
    // stored as 67. The sign of the rate survives in frameLerp only; initialLerp is the size
    // alone. A rate of 0.000000001 would ask for 10^12 ms, more than an int holds, so it stops at
    // 1000000000.
    struct Case {
        const char *text;
        int anim, firstFrame, numFrames, loopFrames, frameLerp, initialLerp;
        const char *why;
    } cases[] = {
        { "BOTH_WALK1 5 8 0 20", BOTH_WALK1, 5, 8, 0, 50, 50, "20 fps: 50 ms a frame" },
        { "BOTH_WALK1 5 8 0 15", BOTH_WALK1, 5, 8, 0, 67, 67, "15 fps rounds up to 67" },
        { "BOTH_WALK1 5 8 -1 -15", BOTH_WALK1, 5, 8, -1, -67, 67, "a negative rate plays backwards" },
        { "BOTH_WALK1 5 8 0 0", BOTH_WALK1, 5, 8, 0, 1000, 1000, "no rate: a second a frame" },
        { "both_walk1 1 2 0 10", BOTH_WALK1, 1, 2, 0, 100, 100, "names ignore case" },
        { "// a comment\n/* and a block\n comment */ TORSO_WEAPONREADY1 3 1 0 10", TORSO_WEAPONREADY1, 3, 1, 0, 100, 100,
          "comments are skipped" },
        { "BOTH_WALK1 5 8 0 20", BOTH_RUN1, 0, 0, -1, 100, 100, "an animation the file leaves out has no frames" },
        { "BOTH_WALK 5 8 0 20\nBOTH_RUN1 1 1 0 10", BOTH_RUN1, 1, 1, 0, 100, 100,
          "a prefix of a name is no name; its numbers are passed over one by one" },
        { "LEGS_TURN1 7 3", LEGS_TURN1, 7, 3, 0, 1000, 1000, "a record cut short reads its missing numbers as 0" },
        { "BOTH_WALK1 5 8 0 0.000000001", BOTH_WALK1, 5, 8, 0, 1000000000, 1000000000,
          "a rate too small for any frame time is held at the slowest one" },
        { "BOTH_WALK1 99999999999 8 0 nan", BOTH_WALK1, 2147483647, 8, 0, 1000000000, 1000000000,
          "numbers beyond the int range stop at its edge" },
    };
    for (const Case &c : cases) {
        host.files["models/players/kvtest/animation.cfg"] = c.text;
        // Without a new start the folder's set from the previous case would be found again and the
        // new text not read. It also makes each case's set the first one, hence the index 0 below.
        StartLevel();
        host.prints.clear();
        // Neither a slot nor the -1 of a failed parse, so the 0 checked below must have been
        // written by the call.
        int index = -2;
        ASSERT_EQ(G_ParseAnimFileSet("kvtest/default", &index, 0), 1) << c.why;
        ASSERT_EQ(index, 0) << c.why;
        // The animation looked up is not always the one the text names: some rows check that
        // BOTH_RUN1 is left at its defaults or is still read after a bad token.
        const animDef_t &a = Anim(index, c.anim);
        EXPECT_EQ(a.firstFrame, c.firstFrame) << c.why;
        EXPECT_EQ(a.numFrames, c.numFrames) << c.why;
        EXPECT_EQ(a.loopFrames, c.loopFrames) << c.why;
        EXPECT_EQ(a.frameLerp, c.frameLerp) << c.why;
        EXPECT_EQ(a.initialLerp, c.initialLerp) << c.why;
    }
    EXPECT_EQ(Prints("^1WARNING: Unknown token BOTH_WALK in models/players/kvtest/animation.cfg"), 0)
        << "the last case printed nothing of the first";
}

TEST_F(NpcCoreTest, UnknownTokensAreEachReported) {
    // With the name unknown, nothing tells the parser that 5 and 8 belong to it, so each is tried
    // as a name and reported. The parse still succeeds.
    host.files["models/players/kvtest/animation.cfg"] = "BOTH_WALK 5 8\n";
    StartLevel();
    host.prints.clear();
    int index = -1;
    ASSERT_EQ(G_ParseAnimFileSet("kvtest", &index, 0), 1);
    EXPECT_EQ(Prints("^1WARNING: Unknown token BOTH_WALK in models/players/kvtest/animation.cfg"), 1);
    EXPECT_EQ(Prints("^1WARNING: Unknown token 5 in"), 1);
    EXPECT_EQ(Prints("^1WARNING: Unknown token 8 in"), 1);
}

TEST_F(NpcCoreTest, OneSetPerFolder) {
    host.files["models/players/vessik/animation.cfg"] = "BOTH_STAND1 1 1 0 10";
    host.files["models/players/other/animation.cfg"] = "BOTH_STAND1 2 1 0 10";
    StartLevel();
    int a = -1, b = -1, c = -1;
    ASSERT_EQ(G_ParseAnimFileSet("vessik/default", &a, 0), 1);
    // The name is cut at the slash and compared without case, so this call gets the set already
    // loaded for "vessik".
    ASSERT_EQ(G_ParseAnimFileSet("VESSIK/blue", &b, 0), 1);
    ASSERT_EQ(G_ParseAnimFileSet("other", &c, 0), 1);
    EXPECT_EQ(a, b) << "skins and case of one folder share its set";
    EXPECT_NE(a, c);
    EXPECT_EQ(numAnimFileSets, 2);
}

TEST_F(NpcCoreTest, FileLengthLimit) {
    std::string text = "BOTH_STAND1 4 1 0 10\n";
    // Blanks pad the text to exactly the longest length allowed without adding tokens; one more
    // blank makes the file that is refused.
    text.resize(ANIM_FILE_MAX_LENGTH, ' ');
    host.files["models/players/longest/animation.cfg"] = text;
    host.files["models/players/toolong/animation.cfg"] = text + " ";
    StartLevel();
    host.prints.clear();
    int index = -1;
    EXPECT_EQ(G_ParseAnimFileSet("longest", &index, 0), 1) << "19998 bytes are read";
    EXPECT_EQ(Anim(index, BOTH_STAND1).firstFrame, 4);
    EXPECT_EQ(G_ParseAnimFileSet("toolong", &index, 0), 0) << "19999 are refused";
    // The index held the slot of "longest" until now, so the refused parse itself wrote the -1.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Prints("File models/players/toolong/animation.cfg too long"), 1);
    EXPECT_EQ(G_ParseAnimFileSet("missing", &index, 0), 0);
    EXPECT_EQ(numAnimFileSets, 1) << "a refused file leaves its slot free";
}

TEST_F(NpcCoreTest, TheThirtyThirdFolderEndsTheLevel) {
    // One file more than there are slots, so that the last folder fails for want of room and not
    // for a missing file.
    for (int i = 0; i < MAX_ANIM_FILES + 1; i++)
        host.files["models/players/m" + std::to_string(i) + "/animation.cfg"] = "BOTH_STAND1 0 1 0 10";
    StartLevel();
    int index = -1;
    for (int i = 0; i < MAX_ANIM_FILES; i++)
        ASSERT_EQ(G_ParseAnimFileSet(("m" + std::to_string(i)).c_str(), &index, 0), 1);
    // A fatal game error reaches the test as a fakeGameError exception; ADD_FAILURE is reached
    // only if the call returns.
    try {
        G_ParseAnimFileSet("m32", &index, 0);
        ADD_FAILURE() << "no room for a 33rd set";
    } catch (const fakeGameError &e) {
        EXPECT_NE(std::string(e.what()).find("G_ParseAnimFileSet: MAX_ANIM_FILES"), std::string::npos);
    }
}

TEST_F(NpcCoreTest, ANewLevelReadsItsSetsAgain) {
    host.files["models/players/kvtest/animation.cfg"] = "BOTH_STAND1 7 1 0 10";
    StartLevel();
    int index = -1;
    ASSERT_EQ(G_ParseAnimFileSet("kvtest", &index, 0), 1);
    // If the second parse merely found the old name in the table, it would hand back a set whose
    // animations have no frames.
    StartLevel();
    ASSERT_EQ(G_ParseAnimFileSet("kvtest", &index, 0), 1);
    EXPECT_EQ(Anim(index, BOTH_STAND1).firstFrame, 7);
    EXPECT_EQ(Anim(index, BOTH_STAND1).numFrames, 1) << "the level start emptied the frames, so the set is read again";
}
