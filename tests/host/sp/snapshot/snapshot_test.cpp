// Configstrings, the game state, the server-command ring and the snapshot window, without a
// game: what the client game may ask for and what it is refused.
#include "tests/host/sp/level/level_fixture.h"
#include "shared/snapshot.h"
#include "shared/tr_types.h"

#include <cstring>
#include <string>

using namespace levelfix;

namespace {

// Drives the host's records directly and checks their limits: how long a configstring may be, when
// the packed game state is full, how far back server commands reach and which snapshots can still
// be copied. The fixture empties these records before each test, so sequence numbers start over
// from 0. The flag g_spActive decides whether storing a configstring also queues a server command.
// Fetching a command turns it into the current command line, which the tests then read through
// Cmd_Arg.
class HostRecords : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        SP_ClearConfigStrings();
        SP_ResetSnapshots();
        SP_ResetFrameState();
    }
    void TearDown() override {
        g_spActive = 0;
        LevelTest::TearDown();
    }
};

TEST_F(HostRecords, ConfigStringsAreBoundedAndAnnouncedOnlyWhileLive) {
    SP_StoreConfigString(7, std::string(1500, 'x').c_str());
    EXPECT_EQ(strlen(SP_ConfigString(7)), 1023u) << "kept to its first 1023 characters";
    SP_StoreConfigString(1024, "ignored");
    SP_StoreConfigString(-1, "ignored");
    SP_StoreConfigString(8, nullptr);
    EXPECT_STREQ(SP_ConfigString(8), "");
    EXPECT_EQ(SP_ServerCommandSequence(), 0) << "no \"cs\" while the level is being built";

    // The starting text makes writes visible: a size of 3 leaves two characters and a terminator,
    // a bad index still empties the buffer, and a size of 0 must leave the 'q' alone.
    char buffer[4] = "zzz";
    SP_FetchConfigString(7, buffer, 3);
    EXPECT_STREQ(buffer, "xx");
    SP_FetchConfigString(2000, buffer, 4);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'q';
    SP_FetchConfigString(7, buffer, 0);
    EXPECT_EQ(buffer[0], 'q') << "a size of 0 writes nothing";

    // From here a stored string is announced. Configstring 9 becomes command 1, with the words cs,
    // 9 and the text as one quoted argument.
    g_spActive = 1;
    SP_StoreConfigString(9, "live text");
    ASSERT_EQ(SP_ServerCommandSequence(), 1);
    ASSERT_EQ(SP_FetchServerCommand(1), 1);
    EXPECT_STREQ(Cmd_Arg(0), "cs");
    EXPECT_STREQ(Cmd_Arg(1), "9");
    EXPECT_STREQ(Cmd_Arg(2), "live text");
    static gameState gs;
    SP_CopyGameState(&gs);
    EXPECT_STREQ(gs.data + gs.offsets[9], "live text") << "fetching \"cs\" rebuilt the game state first";
}

TEST_F(HostRecords, GameStateStopsAtTheFirstStringThatDoesNotFit) {
    // 1 + 15 x 1024 bytes of texts with terminators; 701 more would pass 15999.
    for (int i = 10; i < 25; i++)
        SP_StoreConfigString(i, std::string(1023, char('a' + i - 10)).c_str());
    // The fifteen long strings end at 1 + 15 * 1024 = 15361. This one needs 701 bytes with its
    // terminator and would reach 16062, while "short" would need just 6 and is still left out.
    SP_StoreConfigString(25, std::string(700, 'z').c_str());
    SP_StoreConfigString(26, "short");
    SP_RebuildGameState();
    static gameState gs;
    SP_CopyGameState(&gs);
    // Offset 0 is the shared empty string, so the first real text starts at 1 and a string left
    // out reads as empty.
    EXPECT_EQ(gs.offsets[10], 1);
    EXPECT_EQ(gs.offsets[24], 1 + 14 * 1024);
    EXPECT_EQ(gs.data[gs.offsets[24]], 'o');
    EXPECT_EQ(gs.dataCount, 1 + 15 * 1024);
    EXPECT_EQ(gs.offsets[25], 0) << "does not fit";
    EXPECT_EQ(gs.offsets[26], 0) << "and nothing after it is taken, short or not";
    EXPECT_EQ(gs.data[0], 0);
}

TEST_F(HostRecords, ServerCommandWindow) {
    // With 300 commands queued the oldest one held is 300 - 255 = 45, so 44 has already been
    // overwritten.
    for (int i = 1; i <= 300; i++)
        SP_QueueServerCommand(0, "print \"%d\"", i);
    struct Case { int number, result; const char *why; } cases[] = {
        { 0, 0, "numbers start at 1" },
        { 301, 0, "not queued yet" },
        { 44, 0, "overwritten: older than the sequence minus 255" },
        { 45, 1, "the oldest still held" },
        { 300, 1, "the newest" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SP_FetchServerCommand(c.number), c.result);
        if (c.result) {
            EXPECT_EQ(std::string(Cmd_Arg(1)), std::to_string(c.number));
        }
    }
    SP_QueueServerCommand(0, "%s", std::string(2000, 'y').c_str());
    ASSERT_EQ(SP_FetchServerCommand(301), 1);
    EXPECT_EQ(strlen(Cmd_Arg(0)), 1023u);
}

TEST_F(HostRecords, SnapshotWindowAndNumbers) {
    static snapshot snap;
    int number = -1, time = -1;
    g_levelTime = 1000;
    // Both outputs start at -1, so the 0 and the 1000 prove that the call wrote them.
    SP_LatestSnapshotNumber(&number, &time);
    EXPECT_EQ(number, 0) << "none yet";
    EXPECT_EQ(time, 1000) << "the level time stands in";
    EXPECT_EQ(SP_CopySnapshot(0, &snap), 0);
    // Snapshot n is built at 1000 + 50 * (n - 1). The clock moves on once more after the sixth, to
    // 1300, yet the latest snapshot keeps its own time of 1250.
    for (int i = 0; i < 6; i++) {
        SP_BuildSnapshot();
        g_levelTime += 50;
    }
    SP_LatestSnapshotNumber(&number, &time);
    EXPECT_EQ(number, 6);
    EXPECT_EQ(time, 1250);
    EXPECT_EQ(firstSnapshotTime, 1000);
    // Four snapshots stay available: with 6 the newest, 3 can still be copied and 2 cannot.
    struct Case { int number, result; } cases[] = { { 7, 0 }, { 6, 1 }, { 3, 1 }, { 2, 0 }, { 1, 0 }, { -1, 0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(SP_CopySnapshot(c.number, &snap), c.result);
        if (c.result) {
            EXPECT_EQ(snap.serverTime, 1000 + 50 * (c.number - 1));
        }
    }
}

TEST_F(HostRecords, VideoDescription) {
    static glConfig config;
    SP_FillGlConfig();
    SP_CopyGlConfig(&config);
    EXPECT_STREQ(config.rendererString, "ruzi-headless");
    EXPECT_STREQ(config.vendorString, "ruzi");
    EXPECT_STREQ(config.versionString, "1.0");
    EXPECT_EQ(config.vidWidth, 640) << "no window: 640 x 480";
    EXPECT_EQ(config.vidHeight, 480);
    EXPECT_FLOAT_EQ(config.windowAspect, 640.0f / 480.0f);

    SP_EngineClient().videoSize = [](int *w, int *h) {
        *w = 1920;
        *h = 1080;
    };
    // The description is filled again because the new size is picked up by the fill, and the copy
    // hands out what was filled last.
    SP_FillGlConfig();
    SP_CopyGlConfig(&config);
    EXPECT_EQ(config.vidWidth, 1920);
    EXPECT_FLOAT_EQ(config.windowAspect, 1920.0f / 1080.0f);
}

} // namespace
