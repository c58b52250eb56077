// A door saved halfway through its move: after the load it goes on to the end of its move and
// plays its loop sound by the handle the fresh level's sound sets give, not by the old one.
#include "tests/game/mover_fixture.h"
#include "tests/support/fake_game_save.h"

namespace {

// "doorset" as a later start of the program hands it out: its stages from laterBase on, or no
// loop stage at all when laterBase is negative.
int laterBase = 41;
bool setsRead = true;   // false: the client game has not read the sound sets yet
int LaterSoundSets(int call, ...) {
    if (call != CG_AS_BRUSH_MODEL_SOUND || !setsRead)
        return call == CG_AS_BRUSH_MODEL_SOUND ? -1 : 0;
    va_list args;
    va_start(args, call);
    const char *name = reinterpret_cast<const char *>(va_arg(args, intptr_t));
    const int stage = int(va_arg(args, intptr_t));
    va_end(args);
    if (strcmp(name, "doorset") != 0 || (laterBase < 0 && stage == MOVER_SOUND_LOOP))
        return -1;
    return (laterBase < 0 ? 51 : laterBase) + stage;
}

gentity *Door() { return G_FindByField(nullptr, &gentity::targetname, "door"); }

} // namespace

class MoverLoopSaveTest : public MoverTest {
protected:
    FakeGameSave save{ host };
    std::string text;

    void Level(const char *soundSet) {
        map = FakeGameWorld::FlatRoom(512);
        std::vector<std::pair<std::string, std::string>> keys = {
            { "classname", "func_door" }, { "angle", "90" }, { "speed", "100" }, { "wait", "3" },
            { "lip", "8" },               { "targetname", "door" },
        };
        if (soundSet[0])
            keys.push_back({ "soundSet", soundSet });
        Brush(keys, { 2, -48, 0 }, { 14, 48, 112 });
        StartLevel();
        Begin();
    }
    void TearDown() override {
        setsRead = true;
        laterBase = 41;
        MoverTest::TearDown();
    }
    // The door used and saved halfway through its opening, as a stream of chunks.
    using chunkStream = std::vector<std::pair<unsigned, std::vector<byte>>>;
    chunkStream SavedMoving() {
        dllEntry(moverfixture::SoundSetCall);
        Level("doorset");
        RunTo(1500);
        GEntity_UseFunc(Door(), nullptr, nullptr);
        RunTo(1800);
        save.Clear();
        ge->WriteLevel(qfalse);
        return host.chunks;
    }
    void LoadFresh(const chunkStream &stream) {
        ge->ShutdownGame();
        dllEntry(LaterSoundSets);
        StartLevel("", 1000);
        host.chunks = stream;
        save.Rewind();
        ge->ReadLevel(qfalse, qfalse);
    }
};

TEST_F(MoverLoopSaveTest, ALoadBeforeTheSoundSetsAreReadGetsTheLoopOnceTheyAre) {
    const chunkStream stream = SavedMoving();
    setsRead = false;   // the program's first load: the level is read before the sets
    LoadFresh(stream);
    gentity *door = Door();
    ASSERT_TRUE(door);
    ASSERT_EQ(door->moverState, MOVER_TO_POS2);
    EXPECT_EQ(door->state.loopSound, 0) << "no set to ask yet";
    setsRead = true;
    G_RestoreMoverLoopSounds();
    EXPECT_EQ(door->state.loopSound, 42) << "the loop comes back once the sets are read";
    RunTo(level.time + 1500);
    EXPECT_EQ(door->state.loopSound, 0) << "and ends with the move";
    G_RestoreMoverLoopSounds();
    EXPECT_EQ(door->state.loopSound, 0) << "a later reading of the sets does not start it again";
    ge->ShutdownGame();
}

TEST_F(MoverLoopSaveTest, ADoorThatStoppedBeforeTheSetsAreReadStaysSilent) {
    const chunkStream stream = SavedMoving();
    setsRead = false;
    LoadFresh(stream);
    RunTo(level.time + 1500);
    ASSERT_EQ(Door()->moverState, MOVER_AT_POS2);
    setsRead = true;
    G_RestoreMoverLoopSounds();
    EXPECT_EQ(Door()->state.loopSound, 0);
    ge->ShutdownGame();
}

TEST_F(MoverLoopSaveTest, MovingDoorLoadsWithItsLoopSoundLookedUpAgain) {
    struct Case { int laterBase, after; const char *why; } cases[] = {
        { 41, 42, "the loop is asked of the set again: the fresh handle, not the saved one" },
        { -1, 0, "a set that lost its loop stage leaves the door silent" },
    };
    for (const Case &c : cases) {
        dllEntry(moverfixture::SoundSetCall);
        laterBase = c.laterBase;
        Level("doorset");
        RunTo(1500);
        gentity *door = Door();
        ASSERT_TRUE(door) << c.why;
        GEntity_UseFunc(door, nullptr, nullptr);
        RunTo(1800);
        ASSERT_EQ(door->moverState, MOVER_TO_POS2) << c.why;
        EXPECT_EQ(door->state.loopSound, 12) << c.why;
        const float halfway = door->currentOrigin[1];
        save.Clear();
        ge->WriteLevel(qfalse);
        const auto stream = host.chunks;

        LoadFresh(stream);
        door = Door();
        ASSERT_TRUE(door) << c.why;
        EXPECT_EQ(door->moverState, MOVER_TO_POS2) << c.why;
        EXPECT_EQ(door->state.loopSound, c.after) << c.why;

        // The move goes on from where it was saved to the open position.
        RunTo(level.time + 100);
        EXPECT_GT(door->currentOrigin[1], halfway) << c.why;
        RunTo(level.time + 1500);
        EXPECT_EQ(door->moverState, MOVER_AT_POS2) << c.why;
        EXPECT_EQ(door->state.loopSound, 0) << "the loop ends with the move: " << c.why;
        ge->ShutdownGame();
    }
}
