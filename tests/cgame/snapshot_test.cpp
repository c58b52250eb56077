// The snapshot pair around cg.time and the server commands.
#include "cgame_fixture.h"

#include <functional>

TEST_F(CgameTest, SnapshotRing) {
    // Each case gives what the host holds and where the client stands, then the pair expected
    // around the frame time and the exact requests made on the way. The order of the requests
    // matters, since it shows which snapshots were skipped, read twice or left alone.
    struct Case {
        std::vector<std::pair<int, int>> held;   // number, server time
        int lastRead, time;
        int snapTime, nextTime;                  // -1: none
        std::vector<intptr_t> asked;             // snapshot numbers asked for
        const char *fatal;
        const char *why;
    } cases[] = {
        { {}, 0, 1000, -1, -1, {}, nullptr, "nothing yet: the frame draws nothing and raises nothing" },
        { { { 1, 1000 }, { 2, 1050 } }, 0, 1025, 1000, 1050, { 1, 2 }, nullptr, "the next snapshot brackets the time" },
        { { { 1, 1000 }, { 2, 1050 }, { 3, 1100 } }, 0, 1060, 1050, 1100, { 1, 2, 3 }, nullptr,
          "a snapshot whose time has come becomes the current one" },
        { { { 7, 1000 }, { 8, 1050 }, { 9, 1100 }, { 10, 1150 } }, 4, 1010, 1000, 1050, { 5, 6, 7, 8 }, nullptr,
          "snapshots the host dropped are skipped" },
        { { { 1, 1000 }, { 2, 900 } }, 0, 1000, 900, -1, { 1, 2, 2 }, nullptr,
          "a next snapshot from the past restarts from it" },
        { { { 1, 1000 } }, 0, 900, -1, -1, { 1 }, "CG_ProcessSnapshots: cg.snap->serverTime > cg.time",
          "the first snapshot is newer than the frame" },
    };
    for (const Case &c : cases) {
        host.snapshots.clear();
        // Clearing the list does not reset the host's newest number, and the case without
        // snapshots adds none that would.
        host.latestSnapshot = 0;
        for (auto [n, t] : c.held)
            host.AddSnapshot(n, t);
        memset(&cg, 0, sizeof cg);
        // Reading goes on from the number after this one: with 4, the host is asked for 5 and 6 in
        // vain, then 7 becomes the current and 8 the next. 9 and 10 stay unread because 1050 is
        // still ahead of 1010.
        cg.processedSnapshotNum = c.lastRead;
        cg.latestSnapshotNum = c.lastRead;
        cg.time = c.time;
        host.Forget();
        // In the case that goes back to 900, snapshot 2 is asked for twice: once as the next one,
        // and again as the first after the restart.
        const std::string error = FatalOf([] { CG_ProcessSnapshots(); });
        EXPECT_EQ(error, c.fatal ? c.fatal : "(no error)") << c.why;
        std::vector<intptr_t> asked;
        for (const fakeCgameCall &call : host.calls)
            if (call.call == CG_GET_SNAPSHOT)
                asked.push_back(call.words[0]);
        EXPECT_EQ(asked, c.asked) << c.why;
        // The fatal error breaks the call off half way, so the pair it leaves behind is not
        // checked.
        if (c.fatal)
            continue;
        EXPECT_EQ(cg.snap ? cg.snap->serverTime : -1, c.snapTime) << c.why;
        EXPECT_EQ(cg.nextSnap ? cg.nextSnap->serverTime : -1, c.nextTime) << c.why;
    }
}

TEST_F(CgameTest, SnapshotNumberGoingBackIsFatal) {
    host.AddSnapshot(3, 1000);
    // The host's newest is 3, below the 5 already seen.
    cg.latestSnapshotNum = 5;
    EXPECT_EQ(FatalOf([] { CG_ProcessSnapshots(); }), "CG_ProcessSnapshots: n < cg.latestSnapshotNum");
}

TEST_F(CgameTest, EntitiesInterpolateUnlessTheyTeleported) {
    snapshot &a = host.AddSnapshot(1, 1000);
    a.numEntities = 2;
    a.entities[0].number = 5;
    a.entities[1].number = 6;
    snapshot &b = host.AddSnapshot(2, 1050);
    b = a;
    // The copy above has overwritten the time, and with 1000 in both snapshots there would be no
    // interval to interpolate over.
    b.serverTime = 1050;
    // Teleporting is told by the bit changing between two snapshots, not by its being set; the
    // first snapshot has it clear.
    b.entities[1].eFlags = ES_TELEPORTED;
    b.ps.eFlags = ES_TELEPORTED;
    cg.time = 1000;
    CG_ProcessSnapshots();
    EXPECT_EQ(cg_entities[5].interpolate, 1);
    EXPECT_EQ(cg_entities[6].interpolate, 0) << "its teleport bit toggled";
    EXPECT_EQ(cg.nextFrameTeleport, 1) << "so did the player's";
}

TEST_F(CgameTest, SlowedDownTransitionsFireNoPlayerStateChanges) {
    // At normal speed the drop in view height from 26 to 10 is noticed as the second snapshot
    // becomes current, and duckTime takes the frame's 1060, not the snapshot's 1050. Slowed down,
    // it stays at the 0 the memset left.
    struct Case { const char *timescale; int duckTime; } cases[] = { { "1", 1060 }, { "0.5", 0 } };
    for (const Case &c : cases) {
        host.snapshots.clear();
        host.AddSnapshot(1, 1000).ps.viewheight = 26;
        host.AddSnapshot(2, 1050).ps.viewheight = 10;
        memset(&cg, 0, sizeof cg);
        SetCvar("timescale", c.timescale);
        // The first call makes snapshot 1 current, so that the second has an old and a new player
        // state to compare.
        cg.time = 1000;
        CG_ProcessSnapshots();
        cg.time = 1060;
        CG_ProcessSnapshots();
        EXPECT_EQ(cg.snap->serverTime, 1050);
        EXPECT_EQ(cg.duckTime, c.duckTime) << c.timescale;
    }
}

TEST_F(CgameTest, ServerCommands) {
    host.configStrings[CS_SOUNDS + 34] = "sound/door.wav";
    host.configStrings[CS_SOUNDS + 35] = "*pain.wav";
    host.configStrings[CS_MODELS + 5] = "models/crate.md3";
    // The config strings have to be in place first, and the calls made while starting are dropped
    // by the Forget in the loop.
    Start();
    struct Case {
        std::vector<std::string> args;
        std::function<void()> check;
        const char *why;
    } cases[] = {
        { { "print", "hello" }, [&] { EXPECT_EQ(host.Texts(CG_PRINT_TEXT), std::vector<std::string>{ "hello" }); },
          "print passes the text" },
        { { "chat", "hi" },
          [&] {
              // The assertion leaves only this lambda when it fails, so the remaining cases still
              // run.
              ASSERT_EQ(host.Count(CG_S_PLAY_LOCAL_SOUND), 1);
              for (const fakeCgameCall &call : host.calls) {
                  if (call.call == CG_S_PLAY_LOCAL_SOUND) {
                      EXPECT_EQ(call.words, (std::vector<intptr_t>{ cgLevel.media.communicatorSound, 8 }));
                  }
              }
              EXPECT_EQ(host.Texts(CG_PRINT_TEXT), std::vector<std::string>{ "hi\n" });
          },
          "chat beeps, then prints a line" },
        { { "cs", "300" },
          [&] { EXPECT_EQ(host.Texts(CG_S_REGISTER_SFX), std::vector<std::string>{ "sound/door.wav" }); },
          "config string 300 is sound index 34" },
        { { "cs", "301" }, [&] { EXPECT_EQ(host.Count(CG_S_REGISTER_SFX), 0); }, "a '*' sound is not registered" },
        { { "cs", "15" }, [&] { EXPECT_EQ(host.Texts(CG_R_LOAD_MODEL), std::vector<std::string>{ "models/crate.md3" }); },
          "config string 15 is model index 5" },
        { { "cs", "2" }, [&] { EXPECT_EQ(host.Count(CG_S_START_MUSIC), 1); }, "the music restarts" },
        { { "clientLevelShot" }, [&] { EXPECT_EQ(cg.levelShot, 1); }, "the level shot is asked for" },
        { { "vmsg", "x" }, [&] { EXPECT_EQ(host.Count(CG_PRINT_TEXT), 0); }, "vmsg is ignored" },
        { { "Print", "x" },
          [&] { EXPECT_EQ(host.Texts(CG_PRINT_TEXT), std::vector<std::string>{ "Unknown client game command: Print\n" }); },
          "names are compared with their case" },
    };
    for (const Case &c : cases) {
        // CG_RunServerCommands runs up to the number given, so taking the one after the last
        // executed runs exactly one command for each case.
        const int n = cgLevel.serverCommandSequence + 1;
        host.serverCommands[n] = c.args;
        host.Forget();
        CG_RunServerCommands(n);
        SCOPED_TRACE(c.why);
        c.check();
    }
}

// Starting at 10, the client has 11 and 12 to run. The host has no 11, which is passed over
// without an error, and the sequence still ends at 12, so 11 is not asked for again later.
TEST_F(CgameTest, ServerCommandsTheHostNoLongerHoldsAreSkipped) {
    Start(10);
    host.Forget();   // the level start's own messages
    host.serverCommands[12] = { "print", "twelve" };
    CG_RunServerCommands(12);
    EXPECT_EQ(host.Texts(CG_PRINT_TEXT), std::vector<std::string>{ "twelve" });
    EXPECT_EQ(cgLevel.serverCommandSequence, 12);
}

// The mode is a plain global that lasts as long as the key is held: 2 on the press and back to 0
// on the release.
TEST_F(CgameTest, AnalysisCommandsSetTheModeTheServerGameReads) {
    Command("+analysis");
    EXPECT_EQ(cgAnalysisMode, 2);
    Command("-analysis");
    EXPECT_EQ(cgAnalysisMode, 0);
}
