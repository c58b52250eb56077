// A new game through "map": the calling order on the game library, the first snapshot, the
// configstrings and the first ticks, and the ways a start fails back to the menu.
#include "tests/host/sp/level/level_fixture.h"
#include "shared/snapshot.h"

#include <cstring>

using namespace levelfix;

namespace {

std::vector<std::string> Starting(const std::vector<std::string> &lines, const std::string &prefix) {
    std::vector<std::string> out;
    for (const std::string &l : lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

class LevelStart : public LevelTest {};

TEST_F(LevelStart, MapCommandBuildsTheLevelInTheFixedOrder) {
    RunText("map lvla\n");
    ASSERT_TRUE(g_spActive) << Output();
    EXPECT_FALSE(SP_IsLoading()) << "the loading screen goes once the level is live";

    // GetGameAPI and dllEntry before Init; Init before connect, enter and the first frame; the
    // client game's init last. The first frame runs at the start time itself.
    const std::vector<std::string> expected = {
        "GetGameAPI",
        "dllEntry",
        "Init map=lvla spawn= time=1000 kind=0 hub=0 entities=5 text=" + std::to_string(strlen(CM_GetEntityText())),
        "ClientConnect 0 first=1 kind=0",
        "ClientEnter 0 time=1000 kind=0 health=100",
        "RunLevelFrame 1000",
        "vmMain 0",
        "WriteLevel 1",    // the level-entry autosave
    };
    EXPECT_EQ(Recorded(), expected) << Output();
    EXPECT_TRUE(Printed("spmap: SP map 'lvla' loaded \xE2\x80\x94 switching to SP render mode\n"));
    EXPECT_TRUE(Printed("SP_WriteEntryAutosave: wrote eAUTO level-entry autosave for lvla"));
    EXPECT_EQ(SP_ClientConnectionState(), CA_ACTIVE) << "sp_dropVX 1 activates the client";

    // The first snapshot: number 1, the start time, the player where the map puts him, and every
    // used entity except the unsent one and the stray record beyond the game's count.
    int number = -1, time = -1;
    SP_LatestSnapshotNumber(&number, &time);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(time, 1000);
    static snapshot snap;
    ASSERT_EQ(SP_CopySnapshot(1, &snap), 1);
    EXPECT_EQ(SP_CopySnapshot(0, &snap), 0);
    EXPECT_EQ(snap.serverTime, 1000);
    EXPECT_EQ(snap.commandNumber, 1);
    EXPECT_EQ(snap.ps.origin[0], -64.0f);
    EXPECT_EQ(snap.ps.origin[1], 32.0f);
    EXPECT_EQ(snap.ps.stats[STAT_HEALTH], 100);
    ASSERT_EQ(snap.numEntities, 4) << "player, world, start and light; not the hidden target";
    const int sent[] = { 0, 1, 2, 4 };
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(snap.entities[i].number, sent[i]);

    // Configstrings: the host's map string and the game's own, gathered in the game state;
    // storing them during the start queued no "cs" command.
    EXPECT_STREQ(SP_ConfigString(0), "\\mapname\\lvla\\sv_maxclients\\1");
    EXPECT_STREQ(SP_ConfigString(CS_MUSIC), "music/rec");
    EXPECT_EQ(SP_ServerCommandSequence(), 0);
    static gameState gs;
    SP_CopyGameState(&gs);
    EXPECT_STREQ(gs.data + gs.offsets[0], "\\mapname\\lvla\\sv_maxclients\\1");
    EXPECT_STREQ(gs.data + gs.offsets[CS_MUSIC], "music/rec");
    EXPECT_EQ(gs.offsets[1], 0) << "an empty configstring points at the empty string";

    // Twenty ticks, 50 ms apart, each a move, a frame and a snapshot.
    ClearOutput();
    Frame(1000);   // the long gap since the start: exactly two ticks
    for (int i = 0; i < 18; i++)
        Frame(50);
    const auto frames = Starting(Recorded(), "RunLevelFrame");
    ASSERT_EQ(frames.size(), 20u);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(frames[size_t(i)], "RunLevelFrame " + std::to_string(1050 + 50 * i));
    EXPECT_EQ(Starting(Recorded(), "ClientMove").size(), 20u);
    EXPECT_EQ(g_levelTime, 2000);
    EXPECT_EQ(SP_LatestCommandNumber(), 21);
    SP_LatestSnapshotNumber(&number, &time);
    EXPECT_EQ(number, 21);
    EXPECT_EQ(time, 2000);
    ASSERT_EQ(SP_CopySnapshot(21, &snap), 1);
    EXPECT_EQ(snap.ps.commandTime, 2000) << "the tick's command reached the game before the snapshot";
    EXPECT_EQ(snap.entities[1].pos.trTime, 2000);
    EXPECT_EQ(SP_CopySnapshot(17, &snap), 0) << "four behind the newest is gone";
    EXPECT_EQ(SP_CopySnapshot(18, &snap), 1);

    // The game stored a configstring at 1500, while live: a "cs" command whose fetch refreshes
    // the game state before the client game copies it.
    ASSERT_EQ(SP_ServerCommandSequence(), 1);
    ASSERT_EQ(SP_FetchServerCommand(1), 1);
    EXPECT_STREQ(Cmd_Arg(0), "cs");
    EXPECT_STREQ(Cmd_Arg(1), "5");
    EXPECT_STREQ(Cmd_Arg(2), "ambient/rec");
    SP_CopyGameState(&gs);
    EXPECT_STREQ(gs.data + gs.offsets[CS_AMBIENT_SET], "ambient/rec");
}

TEST_F(LevelStart, FailedStartsReturnToTheMenu) {
    struct Case {
        const char *command, *deny, *version, *message;
        bool initRan;
        const char *why;
    } cases[] = {
        { "ruzi\n", "0", "0", "couldn't load maps/ombrix1.bsp", false, "no argument starts ombrix1" },
        { "map nosuch\n", "0", "0", "couldn't load maps/nosuch.bsp", false, "a missing map through \"map\"" },
        { "ruzi nosuch\n", "0", "0", "couldn't load maps/nosuch.bsp", false, "and through \"ruzi\"" },
        { "map lvla\n", "0", "5", "spmap: failed to load libkvgame.so\n", false, "another API version never runs" },
        { "map lvla\n", "1", "0", "spmap: StartClient failed\n", true, "a denied connect ends a new game" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ClearOutput();
        Cvar_Assign("rec_deny", c.deny);
        Cvar_Assign("rec_apiversion", c.version);
        try {
            RunText(c.command);
        } catch (const comError_t &error) {
            // A missing map is a drop error, which goes on to the engine frame; the host has
            // already left the loading screen for the menu by then.
            Output() += error.what();
        }
        EXPECT_TRUE(Printed(c.message)) << Output();
        EXPECT_FALSE(g_spActive);
        EXPECT_FALSE(SP_IsLoading());
        EXPECT_EQ(SP_GameExports(), nullptr) << "the library is gone";
        EXPECT_EQ(Printed("rec: Init"), c.initRan);
        EXPECT_FALSE(Printed("rec: vmMain 0"));
        EXPECT_TRUE(Printed("RUZI: returned to SP main menu (load aborted/stuck)\n"));
    }
}

TEST_F(LevelStart, MapNamesThatAreNotPlainAreRefused) {
    for (const char *command : { "map \"../lvla\"\n", "map \"lvla;quit\"\n", "ruzi \"maps/../lvla\"\n",
                                 "map /lvla\n", "map \"lvla//x\"\n" }) {
        SCOPED_TRACE(command);
        ClearOutput();
        RunText(command);
        EXPECT_TRUE(Printed("refused the name")) << Output();
        EXPECT_FALSE(Printed("rec: GetGameAPI"));
        EXPECT_FALSE(SP_IsLoading());
    }
}

TEST_F(LevelStart, UnderscoreMapsGetNoEntryAutosave) {
    RunText("map _holo1\n");
    ASSERT_TRUE(g_spActive) << Output();
    EXPECT_FALSE(Printed("SP_WriteEntryAutosave"));
}

TEST_F(LevelStart, SecondStartReplacesTheLiveLevel) {
    StartLevel();
    RunText("map lvlb\n");
    ASSERT_TRUE(g_spActive);
    EXPECT_TRUE(Printed("rec: ShutdownGame")) << "the live game shuts down before the next load";
    EXPECT_TRUE(Printed("SP_SpawnServer: prior world resident -> reclaiming hunk/GPU before respawn (C1)"));
    EXPECT_EQ(g_levelTime, 1000);
    int number, time;
    SP_LatestSnapshotNumber(&number, &time);
    EXPECT_EQ(number, 1) << "the snapshot ring starts over";
    EXPECT_EQ(time, 1000);
}

} // namespace
