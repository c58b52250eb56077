// tests/host/client/demo/demo_test.cpp — demos recorded from the host's snapshots come back as the
// states that went in; damaged files stop playback with a message; names are found by protocol
// and refused when they are not plain.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "host/client/cl_demo.h"
#include "host/client/cl_main.h"
#include "host/sp/sp_engineclient.h"
#include "host/sp/sp_snapshot.h"
#include "shared/snapshot.h"
#include "tests/engine/fs/fs_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The playback's level as the test sees it: which map it was asked for, in which connection
// state, and how often it was taken down.
struct FakeLevel {
    // The members are static because the level is handed over as two functions with no object
    // behind them. What they hold therefore outlives a case and a test, and Reset has to run
    // before counts are compared.
    static inline std::vector<std::string> started;
    static inline std::vector<int> statesAtStart;
    static inline int ended;
    // What Start reports back: 1 for a level that stood up, 0 for one that did not, which playback
    // must answer with a message.
    static inline int answer;
    static int Start(const char *map) {
        started.push_back(map);
        // The state is sampled inside the call because playback moves it on soon afterwards: it is
        // CA_LOADING here and CA_PRIMED once the demo command has returned.
        statesAtStart.push_back(SP_ClientConnectionState());
        return answer;
    }
    static void End() { ended++; }
    static void Reset() {
        started.clear();
        statesAtStart.clear();
        ended = 0;
        answer = 1;
    }
};

// A backslash-separated list of keys and values, stored as configstring 0. Playback takes the map
// to start from its mapname key, here walkmap.
const char kMapInfo[] = "\\mapname\\walkmap\\sv_maxclients\\1";

// Gives each test an active connection, empty configstrings and a fake level, so that recording
// and playback run through the console commands without a real map.
class DemoTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        Cmd_Init();
        Cvar_Init();
        Start();
        // This number ends up in file names: a demo that has no .kvdemo file is looked for as
        // .dm_26.
        Cvar_Get("com_protocol", "26", 0);
        Cvar_Get("com_legacyprotocol", "24", 0);
        Cvar_Assign("g_synchronousClients", "1");
        CL_RegisterDemoCommands();
        SP_UseNullClient();
        // The record command is refused while the client is disconnected, so the tests start from
        // an active connection.
        SP_SetClientConnectionState(CA_ACTIVE);
        // Strings left by an earlier test would otherwise get into the game state that the next
        // recording opens with.
        SP_ClearConfigStrings();
        FakeLevel::Reset();
        // CL_DemoLevel gives access to one shared pair of functions. The pair is kept here and put
        // back in TearDown, so the fake does not leak into other tests.
        savedLevel_ = CL_DemoLevel();
        CL_DemoLevel() = clDemoLevel_t{ FakeLevel::Start, FakeLevel::End };
    }
    void TearDown() override {
        // Playback stops while the fake is still installed, so a level taken down at this point is
        // the fake one and not whatever savedLevel_ holds.
        CL_StopDemoPlayback();
        CL_StopDemos();
        CL_DemoLevel() = savedLevel_;
        SP_UseNullClient();
        FsTest::TearDown();
    }
    clDemoLevel_t savedLevel_{};
    static void Run(const char *line) { Cmd_ExecuteString(line); }

    // A walk: the player moves along x and turns, a door appears, moves and goes away.
    static std::unique_ptr<snapshot> Walk(int step) {
        // Walk depends on nothing but the step, so a test calls it again for the expected values
        // instead of keeping what it recorded. Step 3, for example, has server time 1150, origin x
        // -368.5, view angle 9.75 and first stat 97.
        auto snap = std::make_unique<snapshot>();
        // Every byte is cleared, so two calls with the same step agree also in the fields that are
        // not set below.
        memset(snap.get(), 0, sizeof *snap);
        snap->serverTime = 1000 + 50 * step;
        snap->commandNumber = step;
        snap->ps.commandTime = snap->serverTime;
        snap->ps.origin[0] = -400.0f + 10.5f * float(step);
        snap->ps.origin[2] = 24.0f;
        snap->ps.viewangles[1] = float(step) * 3.25f;
        snap->ps.stats[0] = 100 - step;
        // A negative count, to show that the sign survives the trip through the file.
        snap->ps.ammo[1] = -1;
        int n = 0;
        snap->entities[n].number = 0;
        snap->entities[n].pos.trBase[0] = snap->ps.origin[0];
        n++;
        // The door exists in steps 2 to 5, so eight steps hold 2, 2, 3, 3, 3, 3, 2 and 2 entities.
        // That covers an entity that is new, one that changes and one that is removed.
        if (step >= 2 && step < 6) {
            snap->entities[n].number = 40;
            snap->entities[n].eType = 4;
            snap->entities[n].pos.trType = 2;
            // The trajectory began 120 before the snapshot: 1030 in step 3, where the server time
            // is 1150. The playback test checks that this distance is kept when the times move to
            // another clock.
            snap->entities[n].pos.trTime = snap->serverTime - 120;
            snap->entities[n].pos.trBase[2] = 8.0f * float(step);
            // The event is set in step 3 alone, so the recording has to carry both its appearance
            // and its return to zero.
            snap->entities[n].event = step == 3 ? 0x105 : 0;
            n++;
        }
        // The entities go in by rising number, 0, 40 and 1022. Keep that order when adding one,
        // because the demo reader rejects a snapshot whose entity numbers go down.
        snap->entities[n].number = 1022;
        snap->entities[n].modelindex = 1;
        n++;
        snap->numEntities = n;
        return snap;
    }

    // Records the walk into demos/<name>.kvdemo; the file's bytes.
    std::vector<byte> RecordWalk(const char *name, int steps) {
        // Both strings are stored before the recording starts, so that they are part of the game
        // state at the head of the file.
        SP_StoreConfigString(0, kMapInfo);
        SP_StoreConfigString(CS_MUSIC, "music/walk");
        std::string line = std::string("record ") + name;
        Run(line.c_str());
        // An EXPECT and not an ASSERT, because the fatal form needs a function that returns void.
        // After a failure here the function still runs on and returns whatever it finds.
        EXPECT_TRUE(CL_DemoRecording()) << output();
        for (int step = 0; step < steps; step++)
            CL_DemoSnapshotBuilt(*Walk(step));
        // Stopping writes the 8-byte end marker that the damage cases cut off again, so the file
        // must not be read back before this.
        Run("stoprecord");
        std::ifstream in(HomePath(std::string("demos/") + name + ".kvdemo"), std::ios::binary);
        return std::vector<byte>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void WriteDemo(const std::string &path, const std::vector<byte> &bytes) {
        // A test may write a demo without having recorded one, in which case the demos folder does
        // not exist yet.
        std::filesystem::create_directories(std::filesystem::path(HomePath(path)).parent_path());
        std::ofstream out(HomePath(path), std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Plays a demo to its end; the number of snapshots decoded.
    static int PlayToEnd(const char *line) {
        // The command reads the game state itself, so a file that fails there has already stopped
        // and the loop below is not entered.
        Run(line);
        int frames = 0;
        // The limit of 1000 turns keeps a playback that fails to end from hanging the test; the
        // caller then sees CL_DemoPlaying still true.
        while (CL_DemoPlaying() && frames++ < 1000)
            CL_DemoFrame();
        // The count stays readable after the playback has ended, which lets the damage cases check
        // how many snapshots were good.
        return CL_DemoPlayback().snapshots;
    }
};

TEST_F(DemoTest, ARecordedWalkPlaysBackAsTheStatesThatWentIn) {
    RecordWalk("walk", 8);
    EXPECT_NE(output().find("recording to demos/walk.kvdemo."), std::string::npos) << output();
    EXPECT_NE(output().find("Stopped demo."), std::string::npos);

    Run("demo walk");
    ASSERT_TRUE(CL_DemoPlaying()) << output();
    EXPECT_NE(output().find("Demo file: demos/walk.kvdemo"), std::string::npos);
    // Checked before the first frame: the configstrings are in place as soon as the demo command
    // returns.
    EXPECT_EQ(CL_DemoPlayback().configStrings[CS_MUSIC], "music/walk");
    for (int step = 0; step < 8; step++) {
        // One call decodes one snapshot, so after step 0 the count is 1 and after step 7 it is 8.
        CL_DemoFrame();
        ASSERT_TRUE(CL_DemoPlayback().haveGameState);
        const demoState_t &played = CL_DemoPlayback();
        ASSERT_EQ(played.snapshots, step + 1);
        netPlayerState ps;
        // Static keeps this large table off the stack. Entries from earlier steps stay in it, so
        // only the first count of them may be compared.
        static netEntityState entities[MAX_NET_ENTITIES];
        // Playback holds its state in the network structures. The expected snapshot is converted
        // to the same form, which makes a byte comparison possible.
        int count = CL_NetStatesFromSnapshot(*Walk(step), &ps, entities);
        EXPECT_EQ(memcmp(&played.ps, &ps, sizeof ps), 0) << "step " << step;
        EXPECT_EQ(played.serverTime, 1000 + 50 * step);
        int present = 0;
        // The flags are indexed by entity number, while the expected entities lie packed from 0.
        // Counting the flags finds an entity that should have gone: in step 6 the door must be out
        // and the sum back at 2.
        for (int n = 0; n < MAX_NET_ENTITIES; n++)
            present += played.present[n];
        EXPECT_EQ(present, count) << "step " << step << ": the door comes and goes";
        for (int i = 0; i < count; i++) {
            ASSERT_TRUE(played.present[entities[i].number]);
            EXPECT_EQ(memcmp(&played.entities[entities[i].number], &entities[i], sizeof entities[i]), 0)
                << "step " << step << " entity " << entities[i].number;
        }
    }
    // The ninth call finds no snapshot but the end marker.
    CL_DemoFrame();
    EXPECT_FALSE(CL_DemoPlaying()) << "the end marker ends the playback";
    EXPECT_NE(output().find("Demo walk: ended after 8 snapshots"), std::string::npos) << output();
}

// A block of a hand-made demo: header and a message made by the test.
void PutBlock(std::vector<byte> *file, int sequence, const std::vector<byte> &message, int length) {
    // The header is eight bytes, the sequence and then the length, each with its lowest byte
    // first: a length of 300 becomes 2c 01 00 00. The length is a parameter of its own so that a
    // test can state a wrong one, or -1 for the end marker.
    for (int v : {sequence, length})
        for (int i = 0; i < 4; i++)
            file->push_back(byte(unsigned(v) >> (8 * i)));
    file->insert(file->end(), message.begin(), message.end());
}

// Runs the given writer on a full-size message buffer and returns just the bytes it wrote.
template <typename F> std::vector<byte> Message(F write) {
    std::vector<byte> buffer(MAX_MSGLEN);
    msg_t msg;
    MSG_Init(&msg, buffer.data(), MAX_MSGLEN);
    msg.legacy = qtrue;
    write(&msg);
    buffer.resize(size_t(msg.cursize));
    return buffer;
}

// Each case is a file with one thing wrong. Playing it must stop with the message for that fault,
// keep the count of the snapshots before it, and leave no level standing.
TEST_F(DemoTest, DamagedDemosStopWithAMessageAndKeepWhatWasGood) {
    const std::vector<byte> good = RecordWalk("good", 4);
    ASSERT_GT(good.size(), 40u);
    // The smallest game state that playback accepts: configstring 0 names the map and the rest are
    // empty.
    const std::vector<byte> gameState = Message([](msg_t *m) {
        std::string mapOnly[DEMO_CONFIGSTRINGS];
        mapOnly[0] = kMapInfo;
        CL_WriteDemoGameState(m, mapOnly, 0);
    });
    // The offset of the second block (the first snapshot) in the good file.
    int first = 8 + int(good[4] | good[5] << 8 | good[6] << 16 | good[7] << 24);

    struct Case {
        const char *why;
        std::vector<byte> file;
        const char *message;
        // The snapshots that must have been decoded before the stop; -1 leaves the count
        // unchecked.
        int snapshots;
    };
    std::vector<Case> cases;
    // Eight of the 20 bytes are the end marker and the other 12 come from the data before it, so
    // the number of good snapshots is left open.
    cases.push_back({ "cut inside the third block", std::vector<byte>(good.begin(), good.end() - 20),
                      "the file ends inside", -1 });
    // Exactly the end marker goes. All four snapshots are whole and must still be counted.
    cases.push_back({ "cut before the end marker", std::vector<byte>(good.begin(), good.end() - 8),
                      "the file ends without its end marker", 4 });
    // Overwrites the length of the first snapshot's block. It lies at first + 4 because the
    // sequence number takes the four bytes before it.
    auto withLength = [&](int length) {
        std::vector<byte> f(good);
        for (int i = 0; i < 4; i++)
            f[size_t(first + 4 + i)] = byte(unsigned(length) >> (8 * i));
        return f;
    };
    cases.push_back({ "a huge length", withLength(0x7fffffff), "out of range", 0 });
    cases.push_back({ "a negative length", withLength(-5), "a message length of -5 is out of range", 0 });
    // The smallest length that is too large, which pins the limit at MAX_MSGLEN itself.
    cases.push_back({ "one byte beyond a message", withLength(MAX_MSGLEN + 1), "out of range", 0 });
    // The whole file's size passes as a message length, but less than that is left behind the
    // header, so this reaches the check against the end of the file.
    cases.push_back({ "a length beyond the file", withLength(int(good.size())), "the file ends inside a message", 0 });
    {
        std::vector<byte> f;
        PutBlock(&f, 0, Message([](msg_t *m) {
            MSG_WriteByte(m, svc_gamestate);
            MSG_WriteByte(m, svc_configstring);
            MSG_WriteShort(m, 5000);
            MSG_WriteString(m, "x");
            MSG_WriteByte(m, 0);
        }), -1);
        // The block went in with a length of -1. Now that the message is built, the size without
        // the 8-byte header is written over bytes 4 to 7.
        int length = int(f.size()) - 8;
        for (int i = 0; i < 4; i++)
            f[size_t(4 + i)] = byte(unsigned(length) >> (8 * i));
        cases.push_back({ "a configstring beyond the table", f, "configstring index 5000 is out of range", 0 });
    }
    // Wraps one hand-written message between a good game state and an end marker, so the only
    // thing that can stop the playback is the message itself.
    auto snapshotDemo = [&](auto write) {
        std::vector<byte> f;
        PutBlock(&f, 0, gameState, int(gameState.size()));
        std::vector<byte> m = Message(write);
        PutBlock(&f, 1, m, int(m.size()));
        PutBlock(&f, 2, {}, -1);
        return f;
    };
    cases.push_back({ "an entity's delta cut short", snapshotDemo([](msg_t *m) {
        MSG_WriteByte(m, svc_snapshot);
        MSG_WriteLong(m, 1);
        MSG_WriteLong(m, 1);
        netPlayerState ps{};
        MSG_WritePlayerDelta(m, nullptr, &ps);
        // The entity is written bit by bit because MSG_WriteDeltaEntity would produce a complete
        // delta. The message ends right after the five set bits, and the reader has to notice that
        // it ran out.
        MSG_WriteBits(m, 7, GENTITYNUM_BITS);
        MSG_WriteBits(m, 0, 1);
        MSG_WriteBits(m, 1, 1);
        MSG_WriteBits(m, 31, 5);   // an explicit mask should follow
    }), "a snapshot runs past its message", 0 });
    cases.push_back({ "entities out of order", snapshotDemo([](msg_t *m) {
        MSG_WriteByte(m, svc_snapshot);
        MSG_WriteLong(m, 1);
        MSG_WriteLong(m, 1);
        netPlayerState ps{};
        MSG_WritePlayerDelta(m, nullptr, &ps);
        netEntityState e{};
        e.number = 9;
        MSG_WriteDeltaEntity(m, nullptr, &e, qtrue);
        e.number = 3;
        MSG_WriteDeltaEntity(m, nullptr, &e, qtrue);
    }), "entity 3 is out of order", 0 });
    cases.push_back({ "a snapshot cut short", snapshotDemo([](msg_t *m) {
        MSG_WriteByte(m, svc_snapshot);
        MSG_WriteLong(m, 1);
    }), "a snapshot runs past its message", 0 });
    cases.push_back({ "an unknown operation", snapshotDemo([](msg_t *m) { MSG_WriteByte(m, 77); }),
                      "unknown operation 77", 0 });
    {
        std::vector<byte> m = Message([](msg_t *msg) { MSG_WriteByte(msg, svc_snapshot); });
        std::vector<byte> f;
        PutBlock(&f, 0, m, int(m.size()));
        cases.push_back({ "a snapshot before the game state", f, "a snapshot comes before the game state", 0 });
    }
    // With no block at all the reader is in the same position as after a lost end marker, so the
    // message is the same.
    cases.push_back({ "an empty file", {}, "the file ends without its end marker", 0 });

    for (const Case &c : cases) {
        // Output and level counts start afresh, so a message from the case before cannot satisfy
        // this one.
        output().clear();
        FakeLevel::Reset();
        WriteDemo("demos/damaged.kvdemo", c.file);
        int snapshots = PlayToEnd("demo damaged");
        EXPECT_FALSE(CL_DemoPlaying()) << c.why;
        // Decoding a bad block ends the playback but may leave its level standing; this call takes
        // it down. Some files fail before a level starts, so the check compares the two counts, 0
        // with 0 or 1 with 1.
        CL_DemoEndFinishedPlayback();
        EXPECT_EQ(FakeLevel::ended, int(FakeLevel::started.size())) << c.why << ": a level stood up for it goes";
        EXPECT_NE(output().find("Demo damaged is damaged: "), std::string::npos) << c.why << "\n" << output();
        EXPECT_NE(output().find(c.message), std::string::npos) << c.why << "\n" << output();
        if (c.snapshots >= 0) {
            EXPECT_EQ(snapshots, c.snapshots) << c.why;
        }
    }
}

TEST_F(DemoTest, AHugeDemoIsReadABlockAtATime) {
    // A file of half a gigabyte (sparse: it takes no disk) must cost a message, not the file.
    const std::vector<byte> good = RecordWalk("good", 4);
    const int first = 8 + int(good[4] | good[5] << 8 | good[6] << 16 | good[7] << 24);
    // 512 shifted by 20 is 536870912 bytes. The length stated in the second case is 256 less, so
    // it would fit in the file and is refused by the message limit alone.
    const off_t huge = off_t(512) << 20;
    struct Case {
        const char *why;
        int secondLength;   // the stated length of the first snapshot's block; 0 keeps it
        const char *message;
        // The most bytes that playback may read. For the refused length that is the game state
        // block, first bytes long, and the 8-byte header behind it.
        size_t mostRead;
    } cases[] = {
        { "a whole demo with a huge tail after its end marker", 0, "Demo huge: ended after 4 snapshots", good.size() },
        { "a block that states almost the whole file", 0x1fffff00, "a message length of 536870656 is out of range",
          size_t(first) + 8 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        output().clear();
        std::vector<byte> file(good);
        if (c.secondLength)
            for (int i = 0; i < 4; i++)
                file[size_t(first + 4 + i)] = byte(unsigned(c.secondLength) >> (8 * i));
        WriteDemo("demos/huge.kvdemo", file);
        // Extending the file with truncate adds zeros after the end marker without writing them
        // out.
        ASSERT_EQ(truncate(HomePath("demos/huge.kvdemo").c_str(), huge), 0);
        // The counter is a running total, so the cost of one playback is the difference between
        // two readings.
        const uint64_t before = FS_BytesRead();
        PlayToEnd("demo huge");
        EXPECT_FALSE(CL_DemoPlaying());
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_LE(FS_BytesRead() - before, c.mostRead) << "playback reads the blocks it plays, nothing more";
    }
}

TEST_F(DemoTest, NamesAreFoundByProtocolAndRefusedWhenNotPlain) {
    RecordWalk("intro", 2);
    std::vector<byte> legacy;
    {
        std::ifstream in(HomePath("demos/intro.kvdemo"), std::ios::binary);
        legacy.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    output().clear();
    Run("demo intro");
    EXPECT_NE(output().find("Demo file: demos/intro.kvdemo"), std::string::npos) << output();
    // The demo is let go before its file is renamed for the next lookup.
    CL_StopDemos();

    // Only a protocol-26 file: that one is played.
    std::filesystem::rename(HomePath("demos/intro.kvdemo"), HomePath("demos/intro.dm_26"));
    output().clear();
    Run("demo intro");
    EXPECT_NE(output().find("Demo file: demos/intro.dm_26"), std::string::npos) << output();
    CL_StopDemos();

    // A protocol nobody speaks: said so, then the base name is searched.
    output().clear();
    Run("demo intro.dm_68");
    EXPECT_NE(output().find("Protocol 68 not supported for demos"), std::string::npos) << output();
    EXPECT_NE(output().find("Demo file: demos/intro.dm_26"), std::string::npos) << output();
    CL_StopDemos();

    // Neither file: one "Not found" naming the protocol-26 path, then the drop.
    std::filesystem::remove(HomePath("demos/intro.dm_26"));
    output().clear();
    // A drop arrives as a thrown comError_t. Without the ADD_FAILURE behind the command, one that
    // simply returned would pass unnoticed.
    try {
        Run("demo intro");
        ADD_FAILURE() << "a missing demo did not drop";
    } catch (const comError_t &e) {
        EXPECT_EQ(e.level(), int(ERR_DROP));
        EXPECT_STREQ(e.what(), "couldn't open demos/intro.dm_26");
    }
    EXPECT_NE(output().find("Not found: demos/intro.dm_26\n"), std::string::npos) << output();

    // Names that would leave the demos folder, or overrun the demo name, never reach a path.
    const char *unsafe[] = {"../../escape", "/tmp/abs", "c:evil", "back\\slash", "a/../../b",
                            "name-that-is-far-too-long-for-the-demo-name-field-of-sixty-four-chars",
                            // fits the demo name, but not the path with the folder and extension
                            "a-name-of-sixty-characters-that-the-demos-folder-path-cuts-x"};
    // Both commands must refuse each name by printing and returning. There is no try block here,
    // so a drop such as a missing file causes would fail the test.
    for (const char *name : unsafe) {
        SP_SetClientConnectionState(CA_ACTIVE);   // the failed playbacks above left the client disconnected
        output().clear();
        Run((std::string("record ") + name).c_str());
        EXPECT_FALSE(CL_DemoRecording()) << name;
        EXPECT_NE(output().find("is not a plain demo name"), std::string::npos) << name << ": " << output();
        output().clear();
        Run((std::string("demo ") + name).c_str());
        EXPECT_FALSE(CL_DemoPlaying()) << name;
        EXPECT_NE(output().find("is not a plain demo name"), std::string::npos) << name << ": " << output();
    }
    EXPECT_FALSE(std::filesystem::exists(root_ + "/escape.kvdemo"));
}

// No snapshot is recorded, yet each record leaves a file. The first one stays on disk, which makes
// the second take the next number.
TEST_F(DemoTest, RecordingWithoutANameTakesTheNextAutomaticName) {
    Run("record");
    Run("stoprecord");
    Run("record");
    Run("stoprecord");
    EXPECT_TRUE(std::filesystem::exists(HomePath("demos/demo0000.kvdemo")));
    EXPECT_TRUE(std::filesystem::exists(HomePath("demos/demo0001.kvdemo")));
}

TEST_F(DemoTest, RecordRefusesOutsideALevelAndTwice) {
    struct Case {
        // The setup is empty for an active client with no recording, "outside" for a disconnected
        // one, and "recording" for one that is already recording.
        const char *setup, *line, *message;
    } cases[] = {
        { "", "record a b", "record <demoname>\n" },
        { "outside", "record a", "You must be in a level to record.\n" },
        { "recording", "record b", "Already recording.\n" },
        { "", "stoprecord", "Not recording a demo.\n" },
        { "", "demo", "demo <demoname>\n" },
    };
    for (const Case &c : cases) {
        // Ends the recording that the "recording" case leaves open; otherwise the stoprecord case
        // would find one to stop.
        CL_StopDemos();
        SP_SetClientConnectionState(std::string(c.setup) == "outside" ? CA_DISCONNECTED : CA_ACTIVE);
        if (std::string(c.setup) == "recording")
            Run("record a");
        output().clear();
        Run(c.line);
        EXPECT_NE(output().find(c.message), std::string::npos) << c.line << ": " << output();
    }
}

// The client as the program has it: its own connection state, and "disconnect" drops it.
class DemoPlaybackTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // This replaces the null client that the base SetUp chose. The connection state belongs to
        // the client, so CA_ACTIVE has to be set again below.
        CL_InstallClient();
        Cvar_Get("cl_running", "1", 0);
        SP_SetClientConnectionState(CA_ACTIVE);
    }
};

// Follows the connection through a whole playback: loading when the level starts, primed when the
// command returns, active from the first snapshot and disconnected after the level is taken down.
TEST_F(DemoPlaybackTest, PlaybackStandsTheRecordedMapUpDrawsItsSnapshotsAndEndsAtTheMenu) {
    RecordWalk("walk", 8);
    // The console is opened first, so that its closing can be seen.
    Key_SetInputFocus(KEYCATCH_CONSOLE);
    Run("demo walk");
    ASSERT_TRUE(CL_DemoPlaying()) << output();
    ASSERT_EQ(FakeLevel::started.size(), 1u) << output();
    EXPECT_EQ(FakeLevel::started[0], "walkmap") << "the map of the demo's game state";
    EXPECT_EQ(FakeLevel::statesAtStart[0], int(CA_LOADING)) << "the game state was in: the client loads";
    EXPECT_EQ(SP_ClientConnectionState(), int(CA_PRIMED)) << "waiting for the first snapshot";
    EXPECT_EQ(Key_GetInputFocus() & KEYCATCH_CONSOLE, 0) << "the console closes for the playback";

    // Each snapshot the level builds becomes the demo's, in the level's own time.
    auto snap = std::make_unique<snapshot>();
    for (int step = 0; step < 8; step++) {
        memset(snap.get(), 0, sizeof *snap);
        // The level's clock runs 89000 ahead of the recording. In step 3 a recorded command time
        // of 1150 must come out as 90150, and the door's trajectory time of 1030 as 90030.
        snap->serverTime = 90000 + 50 * step;
        snap->ps.moveState = 3;   // a field the network layout does not carry
        snap->numEntities = 1;
        snap->entities[0].number = 7;   // the level's own entity, which the demo does not have
        CL_DemoPlaySnapshot(snap.get());
        if (step == 0) {
            EXPECT_EQ(SP_ClientConnectionState(), int(CA_ACTIVE)) << "the first snapshot makes the client active";
        }
        const std::unique_ptr<snapshot> recorded = Walk(step);
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(snap->serverTime, 90000 + 50 * step) << "the level keeps its clock";
        EXPECT_EQ(snap->ps.commandTime, snap->serverTime) << "recorded at its snapshot's time, so now at the level's";
        EXPECT_EQ(snap->ps.origin[0], recorded->ps.origin[0]);
        EXPECT_EQ(snap->ps.viewangles[1], recorded->ps.viewangles[1]);
        EXPECT_EQ(snap->ps.stats[0], recorded->ps.stats[0]);
        EXPECT_EQ(snap->ps.ammo[1], -1);
        EXPECT_EQ(snap->ps.moveState, 3) << "what the demo does not carry stays the level's";
        ASSERT_EQ(snap->numEntities, recorded->numEntities) << "the demo's entities, not the level's";
        for (int i = 0; i < snap->numEntities; i++) {
            const entityState &got = snap->entities[i], &want = recorded->entities[i];
            EXPECT_EQ(got.number, want.number);
            EXPECT_EQ(got.eType, want.eType);
            EXPECT_EQ(got.event, want.event);
            EXPECT_EQ(got.modelindex, want.modelindex);
            EXPECT_EQ(got.pos.trBase[2], want.pos.trBase[2]);
            // The door is the one entity to which Walk gives a trajectory time, so the shift is
            // checked on it alone.
            if (want.number == 40) {
                EXPECT_EQ(got.pos.trTime, snap->serverTime - 120) << "a trajectory keeps its place in time";
            }
        }
    }
    // The ninth call meets the end marker. snap still holds step 7 on the way in, and the call
    // must not wipe it.
    CL_DemoPlaySnapshot(snap.get());
    EXPECT_FALSE(CL_DemoPlaying()) << "the end marker ends the playback";
    EXPECT_EQ(snap->ps.origin[0], Walk(7)->ps.origin[0]) << "the last snapshot stays until the level goes";
    EXPECT_EQ(FakeLevel::ended, 0) << "the level is not taken down inside its own frame";

    // Ending is split in two: the snapshot call only stops the playback, and this later call takes
    // the level down and disconnects. A second call finds nothing left to do.
    CL_DemoEndFinishedPlayback();
    EXPECT_EQ(FakeLevel::ended, 1);
    EXPECT_EQ(SP_ClientConnectionState(), int(CA_DISCONNECTED)) << "back to the menu";
    CL_DemoEndFinishedPlayback();
    EXPECT_EQ(FakeLevel::ended, 1) << "taken down once";
}

TEST_F(DemoPlaybackTest, APlaybackEndsWithItsConnectionANewOneOrANewGame) {
    RecordWalk("walk", 8);
    struct Case {
        const char *why;
        void (*end)();
        bool playing;
        int state;   // 0: the new level's to set
    } cases[] = {
        { "disconnect (a key during playback does this)", [] { CL_DropConnection(1); }, false, CA_DISCONNECTED },
        { "another demo", [] { Cmd_ExecuteString("demo walk"); }, true, CA_PRIMED },
        { "a new game or a loaded one", [] { CL_StopDemoPlayback(); }, false, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The "another demo" case leaves its second playback running, so it is stopped before the
        // next case begins.
        CL_StopDemoPlayback();
        Run("demo walk");
        auto snap = std::make_unique<snapshot>();
        // One snapshot brings the client to CA_ACTIVE. The CA_PRIMED expected after "another demo"
        // therefore shows that the second playback began anew.
        CL_DemoPlaySnapshot(snap.get());
        ASSERT_TRUE(CL_DemoPlaying());
        // Reset comes after the start, so that the count covers just the level that c.end() gives
        // up. With "another demo" it must be 1 and not 2, because the new level stays.
        FakeLevel::Reset();
        c.end();
        CL_DemoEndFinishedPlayback();
        EXPECT_EQ(FakeLevel::ended, 1) << "the first playback's level went, once";
        EXPECT_EQ(CL_DemoPlaying(), c.playing);
        if (c.state) {
            EXPECT_EQ(SP_ClientConnectionState(), c.state);
        }
    }
}

// The files here are well formed; what fails is the map named in the game state, or the start of
// its level.
TEST_F(DemoPlaybackTest, ADemoWhoseLevelCannotStandEndsWithAMessage) {
    struct Case {
        const char *why;
        const char *serverInfo;
        int answer;
        const char *message;
        size_t starts;
        // A level whose start failed is still taken down once, while a map that was never asked
        // for gives nothing to take down.
        int ends;
    } cases[] = {
        { "no map in the game state", "\\sv_maxclients\\1", 1, "Demo bad names no map to play in", 0, 0 },
        { "a map name that leaves the maps folder", "\\mapname\\..\\..\\x", 1, "Demo bad names no map", 0, 0 },
        { "a map that does not load", kMapInfo, 0, "Demo bad: the level walkmap did not start", 1, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<byte> file;
        std::vector<byte> gameState = Message([&](msg_t *m) {
            std::string strings[DEMO_CONFIGSTRINGS];
            strings[0] = c.serverInfo;
            CL_WriteDemoGameState(m, strings, 0);
        });
        PutBlock(&file, 0, gameState, int(gameState.size()));
        PutBlock(&file, 1, {}, -1);
        WriteDemo("demos/bad.kvdemo", file);
        SP_SetClientConnectionState(CA_ACTIVE);
        FakeLevel::Reset();
        // Set after Reset, which puts the answer back to 1.
        FakeLevel::answer = c.answer;
        output().clear();
        Run("demo bad");
        // No frame is run and no finishing call is made: the failure, the end of the level and the
        // disconnect all happen inside the demo command.
        EXPECT_FALSE(CL_DemoPlaying());
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_EQ(FakeLevel::started.size(), c.starts);
        EXPECT_EQ(FakeLevel::ended, c.ends);
        EXPECT_EQ(SP_ClientConnectionState(), int(CA_DISCONNECTED));
    }
}

} // namespace
