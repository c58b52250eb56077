// Path-animation files: the reader's checks, the table of loaded files, playback, and playback
// that goes on after a load.
#include "tests/gamesave/save_fixture.h"
#include "script/q3_interface.h"

namespace {

// Builds path-animation files in memory and checks how they are read, kept in a table and played
// back. TruvFile writes a 12-byte header and then 24 bytes for a frame; the stored number of
// frames can differ from the number the header claims, which is how truncated files are made. The
// counting hooks wrap the host's load and free calls to catch a buffer that is not handed back.
// The playback tests set an entity's file name and next step time, then move level.time forward by
// hand.
std::string TruvFile(float frames, int version = 1, int storedFrames = -1, const char *magic = "TRUV") {
    std::string data(magic, 4);
    data.append(reinterpret_cast<const char *>(&version), 4);
    data.append(reinterpret_cast<const char *>(&frames), 4);
    // A stored count of 0 or more avoids converting the claimed count, which matters for 3e9,
    // since an int cannot hold it.
    const int n = storedFrames < 0 ? int(frames) : storedFrames;
    for (int i = 0; i < n; i++) {
        // The first three floats are a move and the last three a turn, both relative: x grows by
        // 1, 2, 3 and the yaw by 5 each step.
        const float frame[6] = { 1.0f + float(i), 0, 10, 0, 5, 0 };
        data.append(reinterpret_cast<const char *>(frame), sizeof frame);
    }
    return data;
}

// Whole-file loads the game has not handed back yet.
int wholeFilesHeld;
int (*hostLoadWholeFile)(const char *, void **);
void (*hostFreeWholeFile)(void *);
int CountedLoad(const char *name, void **buffer) {
    const int length = hostLoadWholeFile(name, buffer);
    // Buffers are counted, not lengths, because an empty file has length 0 and still comes in a
    // buffer that must be freed.
    if (buffer && *buffer)
        wholeFilesHeld++;
    return length;
}
void CountedFree(void *buffer) {
    // Freeing null gives nothing back, so it must not lower the count.
    if (buffer)
        wholeFilesHeld--;
    hostFreeWholeFile(buffer);
}

} // namespace

TEST_F(SaveTest, PathAnimReaderHandsBackEveryFileItLoads) {
    Start("");
    // The hooks go in after Start, so files loaded by the level start are not counted.
    hostLoadWholeFile = gameImports.LoadWholeFile;
    hostFreeWholeFile = gameImports.FreeWholeFile;
    gameImports.LoadWholeFile = CountedLoad;
    gameImports.FreeWholeFile = CountedFree;
    struct Case { std::string data; bool loads; const char *why; } cases[] = {
        { "", false, "an empty file, which still comes in a buffer" },
        { "TRU", false, "shorter than its header" },
        { TruvFile(3, 1, 2), false, "frames missing at the end" },
        { TruvFile(2), true, "a good file" },
    };
    int n = 0;
    for (const Case &c : cases) {
        // A fresh name for each case makes the reader load the file instead of finding it in the
        // table.
        const std::string name = "held" + std::to_string(n++);
        wholeFilesHeld = 0;
        host.files["real_scripts/" + name + ".trv"] = c.data;
        EXPECT_EQ(G_OpenPathAnimFile(name.c_str()) != 0, c.loads) << c.why;
        EXPECT_EQ(wholeFilesHeld, 0) << c.why;
    }
    // The host's own functions are put back so that later tests do not run through the counters.
    gameImports.LoadWholeFile = hostLoadWholeFile;
    gameImports.FreeWholeFile = hostFreeWholeFile;
}

TEST_F(SaveTest, PathAnimReaderRefusesBadFiles) {
    Start("");
    struct Case { std::string data; const char *message; const char *why; } cases[] = {
        { TruvFile(2, 2), "^1Bad header data in .TRV file 'bad'\n", "version 2" },
        { TruvFile(0), "^1Bad header data in .TRV file 'bad'\n", "no frames" },
        { TruvFile(-1, 1, 0), "^1Bad header data in .TRV file 'bad'\n", "a negative count" },
        { TruvFile(1, 1, 1, "TRUX"), "^1Bad header data in .TRV file 'bad'\n", "a wrong magic" },
        { "TRU", "^1Bad header data in .TRV file 'bad'\n", "shorter than its header" },
        { TruvFile(3, 1, 2), "^1.TRV file 'bad' is shorter than its 3 frames\n", "frames missing at the end" },
        { TruvFile(1e9f, 1, 1), "^1.TRV file 'bad' is shorter than its 1000000000 frames\n", "a count no file holds" },
        { TruvFile(3e9f, 1, 1), "^1.TRV file 'bad' is shorter than its 3000000000 frames\n",
          "a count past what an int holds is named as stated, not wrapped" },
        { TruvFile(2.5f, 1, 1), "^1.TRV file 'bad' is shorter than its 2 frames\n", "a fractional count is named cut" },
    };
    // The same name serves for every case because a refused file is not kept in the table, so each
    // call reads the new text.
    for (const Case &c : cases) {
        host.prints.clear();
        host.files["real_scripts/bad.trv"] = c.data;
        EXPECT_EQ(G_OpenPathAnimFile("bad"), 0) << c.why;
        EXPECT_EQ(Prints(c.message), 1) << c.why;
    }
    EXPECT_EQ(G_OpenPathAnimFile("missing"), 0);
    EXPECT_EQ(Prints("^1Could not open .TRV file 'missing'\n"), 1);
    // The folder's 13 characters, 47 of name and 4 of extension make 64, leaving no room for the
    // terminating null.
    EXPECT_EQ(G_OpenPathAnimFile(std::string(47, 'n').c_str()), 0) << "a name the 64-byte path cannot hold";
    // 2.7 is cut to 2, and the two stored frames are then enough.
    host.files["real_scripts/frac.trv"] = TruvFile(2.7f, 1, 2);
    const int id = G_OpenPathAnimFile("frac");
    ASSERT_NE(id, 0) << "a fractional count is truncated";
    EXPECT_EQ(G_PathAnimFile(id)->numFrames, 2);
}

TEST_F(SaveTest, PathAnimTableFindsLoadedFilesAndHoldsSixteen) {
    Start("");
    for (int i = 0; i < 17; i++)
        host.files["real_scripts/f" + std::to_string(i) + ".trv"] = TruvFile(1);
    // Ids are the table position plus one, which leaves 0 free to mean failure.
    EXPECT_EQ(G_OpenPathAnimFile("f0"), 1);
    host.files.erase("real_scripts/f0.trv");
    EXPECT_EQ(G_OpenPathAnimFile("F0"), 1) << "found again in any letter case, without reading the file";
    for (int i = 1; i < 16; i++)
        EXPECT_EQ(G_OpenPathAnimFile(("f" + std::to_string(i)).c_str()), i + 1);
    // This file is well formed, so the full table is the only reason to refuse it.
    EXPECT_EQ(G_OpenPathAnimFile("f16"), 0);
    EXPECT_EQ(Prints("^1MAX_TRUVS count exceeded.  Skipping load of .TRV 'f16'\n"), 1);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(G_OpenPathAnimFile(("f" + std::to_string(i)).c_str()), i + 1) << "every loaded file is still found";
}

TEST_F(SaveTest, PlaybackStepsABrushEntityAndGoesOnAfterALoad) {
    Start(Ent("\"classname\" \"target_relay\" \"targetname\" \"cart\" \"origin\" \"0 0 16\""));
    host.files["real_scripts/ride.trv"] = TruvFile(3);
    gentity *cart = Spawned("cart");
    const int number = int(cart - gameEntities);
    ASSERT_NE(G_OpenPathAnimFile("ride"), 0);
    cart->truv = G_PoolString("ride");
    cart->truvFrame = 0;
    // The step is due when level.time reaches this value, so the first call acts at once.
    cart->truvNextTime = level.time = 2000;
    // pos1 gathers the moves and pos2 the turns, each step adding to what is there.
    VectorSet(cart->pos1, 0, 0, 16);
    VectorClear(cart->pos2);

    G_RunPathAnimation(cart);
    EXPECT_EQ(cart->state.pos.trType, TRJ_STRAIGHT);
    // trDelta is in units per second, so 1 unit in 0.1 s gives 10.
    EXPECT_FLOAT_EQ(cart->state.pos.trDelta[0], 10) << "one unit in 100 ms";
    EXPECT_FLOAT_EQ(cart->pos1[0], 1);
    EXPECT_EQ(cart->truvNextTime, 2100);
    level.time = 2050;
    G_RunPathAnimation(cart);
    EXPECT_EQ(cart->truvFrame, 1) << "nothing before the next step is due";

    // Saved at 2050, in the middle of a step, with the next one due at 2100.
    const chunkStream stream = Save();
    Load(stream);
    cart = &gameEntities[number];
    EXPECT_STREQ(cart->truv, "ride");
    level.time = 2100;
    G_RunPathAnimation(cart);
    EXPECT_EQ(cart->truvFrame, 2) << "the file is found again by name";
    EXPECT_FLOAT_EQ(cart->state.pos.trBase[0], 1);
    // The second frame moves 2 units, so the end of the step is 1 + 2 = 3, while the step itself
    // starts from 1.
    EXPECT_FLOAT_EQ(cart->pos1[0], 3);
    level.time = 2200;
    G_RunPathAnimation(cart);
    EXPECT_EQ(cart->truvNextTime, 0) << "after the third step the playback ends";
    EXPECT_FLOAT_EQ(cart->state.pos.trDelta[0], 0);
    EXPECT_FLOAT_EQ(cart->state.pos.trBase[0], 3) << "resting where the last step began";
    // Three turns of 5 add up to 15.
    EXPECT_FLOAT_EQ(cart->pos2[1], 15);
}

TEST_F(SaveTest, PlaybackMovesThePlayerStepByStep) {
    Start("");
    host.files["real_scripts/walk.trv"] = TruvFile(2);
    gentity *player = &gameEntities[0];
    player->truv = G_PoolString("walk");
    player->truvNextTime = level.time;
    // The expected values are relative to the spawn position and yaw, so both are noted before the
    // step.
    const float x = player->state.pos.trBase[0], yaw = player->state.apos.trBase[1];
    G_RunPathAnimation(player);
    EXPECT_EQ(player->state.pos.trType, TRJ_STILL_LERP);
    // The player is moved directly, so the player state and the entity's own position must show
    // the same step.
    EXPECT_FLOAT_EQ(player->client->ps.origin[0], x + 1);
    EXPECT_FLOAT_EQ(player->currentOrigin[0], x + 1);
    EXPECT_FLOAT_EQ(player->client->ps.viewangles[1], yaw + 5);
    EXPECT_FLOAT_EQ(player->state.angles[1], yaw + 5);
}
