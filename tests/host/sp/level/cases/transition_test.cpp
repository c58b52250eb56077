// Map transitions: the game asks, the host writes the level, and "kvsptrans" rebuilds the next
// map with a fresh library that finds the player's carried state.
#include "tests/host/sp/level/level_fixture.h"
#include "shared/snapshot.h"

using namespace levelfix;

namespace {

class Transition : public LevelTest {};

TEST_F(Transition, CarriesThePlayerIntoTheNextMap) {
    StartLevel("lvla");
    RunText("use hurt\n");   // the game's own command: the player loses 27 health
    ClearOutput();

    RunText("maptransition lvlb deck2\n");
    ASSERT_TRUE(g_spActive) << Output();
    EXPECT_STREQ(SP_CurrentMapName(), "lvlb");
    EXPECT_STREQ(g_transMap, "") << "the pending reload was consumed";
    EXPECT_FALSE(SP_IsLoading());

    const std::vector<std::string> expected = {
        "WriteLevel 0",    // the level is written before anything unloads
        "vmMain 1",        // the old library shuts down when the new one loads
        "ShutdownGame",
        "GetGameAPI",
        "dllEntry",
        "Init map=lvlb spawn=deck2 time=1000 kind=2 hub=0 entities=5 text=" + std::to_string(strlen(CM_GetEntityText())),
        "ClientConnect 0 first=0 kind=2",
        "ClientEnter 0 time=1000 kind=2 health=73",
        "RunLevelFrame 1000",
        "vmMain 0",
        "WriteLevel 1",    // the level-entry autosave
    };
    EXPECT_EQ(Recorded(), expected) << Output();
    EXPECT_TRUE(Printed("SP_FinishTransition: sg=2 (transGameFlag=1 hub=0)"));
    EXPECT_TRUE(Printed("SP_WriteEntryAutosave: wrote eAUTO level-entry autosave for lvlb")) << "a transition autosaves";

    static snapshot snap;
    int number, time;
    SP_LatestSnapshotNumber(&number, &time);
    ASSERT_EQ(number, 1);
    ASSERT_EQ(SP_CopySnapshot(1, &snap), 1);
    EXPECT_EQ(snap.serverTime, 1000) << "the new level starts at 1000";
    EXPECT_EQ(snap.ps.stats[STAT_HEALTH], 73) << "the carried health";
    EXPECT_EQ(snap.ps.origin[0], 100.0f) << "placed by the new map";
    EXPECT_STREQ(SP_ConfigString(0), "\\mapname\\lvlb\\sv_maxclients\\1");
    EXPECT_STREQ(SP_ConfigString(CS_AMBIENT_SET), "") << "a fresh level starts without the old configstrings";
}

TEST_F(Transition, LoadTransitionPassesTheHubFlag) {
    StartLevel("lvla");
    RunText("loadtransition lvlb\n");
    ASSERT_TRUE(g_spActive) << Output();
    EXPECT_TRUE(Printed("rec: Init map=lvlb spawn= time=1000 kind=2 hub=1")) << Output();
}

TEST_F(Transition, OverlappingRequestsAreIgnored) {
    StartLevel("lvla");
    // Both in one pass of the buffer: the second finds the first pending.
    Cbuf_AddText("maptransition lvlb\nmaptransition _holo1\n");
    Cbuf_Execute();
    EXPECT_TRUE(Printed("SP_MapTransition: 'lvlb' already pending -> ignoring overlapping '_holo1'")) << Output();
    RunText("");
    EXPECT_STREQ(SP_CurrentMapName(), "lvlb");

    ClearOutput();
    RunText("kvsptrans\n");
    EXPECT_TRUE(Printed("RUZI: redundant kvsptrans (transition already completed) -> no-op\n"));
    EXPECT_FALSE(Printed("rec: "));
    EXPECT_TRUE(g_spActive);
}

TEST_F(Transition, FailuresGoBackToTheMenu) {
    RunText("kvsptrans\n");
    EXPECT_TRUE(Printed("SP_FinishTransition: no pending map (g_transMap empty) -> abort"));
    EXPECT_TRUE(Printed("RUZI: returned to SP main menu"));

    StartLevel("lvla");
    Cvar_Assign("rec_apiversion", "7");   // the next load finds a library of another version
    RunText("maptransition lvlb\n");
    EXPECT_TRUE(Printed("SP_FinishTransition: game module failed to load -> abort")) << Output();
    EXPECT_TRUE(Printed("RUZI: SP_FinishTransition did not complete -> not activating; returning to menu"));
    EXPECT_FALSE(Printed("rec: Init"));
    EXPECT_FALSE(g_spActive);
    EXPECT_STREQ(g_transMap, "") << "the return to the menu drops the pending reload";

    // A transition to a map that is not there: the error goes on to the engine frame, but the
    // loading screen is down and the menu is up at once, not when the watchdog gives up.
    Cvar_Assign("rec_apiversion", "0");
    StartLevel("lvla");
    EXPECT_THROW(RunText("maptransition nosuch\n"), comError_t);
    EXPECT_FALSE(SP_IsLoading());
    EXPECT_FALSE(g_spActive);
    EXPECT_STREQ(g_transMap, "");
    EXPECT_TRUE(Printed("RUZI: returned to SP main menu"));
}

// A "wait" queued behind a load or a level change must not hold its reload back: the level
// would stay down until the watchdog gave it up and went back to the menu.
TEST_F(Transition, TheReloadRunsAheadOfAWaitQueuedBehindIt) {
    struct Case { const char *request; const char *map; } cases[] = {
        { "load auto", "lvla" },              // the level-entry autosave of the start
        { "maptransition lvlb deck2", "lvlb" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        StartLevel("lvla");
        Cbuf_AddText((std::string(c.request) + "\nwait 1000\necho queued after\n").c_str());
        Cbuf_Execute();   // the pass that asks for it
        EXPECT_STREQ(g_transMap, c.map) << "the reload waits for a later pass";
        Cbuf_Execute();   // the next: one engine frame runs two
        EXPECT_TRUE(g_spActive) << Output();
        EXPECT_STREQ(SP_CurrentMapName(), c.map);
        EXPECT_STREQ(g_transMap, "") << "the pending reload was consumed";
        EXPECT_FALSE(Printed("queued after")) << "what came after the wait still waits";
        Cbuf_Clear();
    }
}

TEST_F(Transition, StockRouteRunsSpmapFirst) {
    StartLevel("lvla");
    Cvar_Assign("sp_dropVX", "0");
    Cbuf_AddText("maptransition lvlb\n");
    Cbuf_Execute();
    EXPECT_STREQ(g_transMap, "lvlb");
    RunText("");
    EXPECT_TRUE(g_spActive);
    EXPECT_STREQ(SP_CurrentMapName(), "lvlb");
}

} // namespace
