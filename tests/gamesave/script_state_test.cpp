// A script caught in the middle of a wait, saved with the level and loaded into a fresh one, goes on
// where it stood: the interpreter's state and the declared variables travel in the level's chunks.
#include "tests/gamesave/save_fixture.h"
#include "script/q3_interface.h"
#include "script/script_variables.h"
#include "tools/script/script_writer.h"

#include <string>

namespace {

class ScriptSave : public SaveTest {
protected:
    // Looked up by name at each call, because a load rebuilds the entities.
    gentity *Relay() { return Spawned("relay"); }
    // Parameters count from 1, so Parm(1) reads the start of the block. A missing relay or an
    // unset block gives an empty string.
    std::string Parm(int n) {
        gentity *relay = Relay();
        return relay && relay->parms ? relay->parms + (n - 1) * PARM_SIZE : "";
    }
    void RunFrames(int ms) {
        // The end is fixed once, before level.time starts moving; 300 ms is six ticks of 50.
        for (const int end = level.time + ms; level.time + 50 <= end;)
            ge->RunLevelFrame(level.time + 50);
    }
    void StartWaitingScript() {
        Start(Ent("\"classname\" \"target_relay\" \"targetname\" \"relay\" \"origin\" \"64 0 16\""));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ScriptText_Compile(R"(
            DECLARE float TYPE_FLOAT str "steps"
            SET str "steps" str "1"
            SET str "parm1" str "before"
            WAIT float 1000
            SET str "parm1" str "after"
        )", &bytes, &error)) << error;
        // The compiled bytes are served as a file of the fake host; the script is started by the
        // same path without its extension.
        host.files["real_scripts/waiter.ZQT"] = std::string(bytes.begin(), bytes.end());
        gentity *relay = Relay();
        relay->script_targetname = G_PoolString("relay");
        Q3_AttachEntityScripts(relay);
        ASSERT_TRUE(Q3_StartScript(relay, "real_scripts/waiter"));
        // 300 ms is enough to run the first SET commands and well short of the 1000 ms wait, so
        // "after" cannot be there yet.
        RunFrames(300);
        ASSERT_EQ(Parm(1), "before");
    }
};

TEST_F(ScriptSave, AWaitingScriptGoesOnAfterALoad) {
    StartWaitingScript();
    const chunkStream stream = Save();
    Load(stream);

    gentity *relay = Relay();
    ASSERT_NE(relay, nullptr);
    EXPECT_NE(relay->sequencer, nullptr) << "the saved sequencer is bound to its entity again";
    EXPECT_NE(relay->taskManager, nullptr);
    EXPECT_TRUE(Q3_IsScriptBusy(relay));
    float steps = 0;
    EXPECT_TRUE(Q3_GetFloatVariable("steps", &steps)) << "the declared variable came back";
    EXPECT_EQ(steps, 1.0f);
    EXPECT_EQ(Parm(1), "before");
    // At most 1000 ms of the wait can be left, so 1500 ms runs past its end.
    RunFrames(1500);
    EXPECT_EQ(Parm(1), "after") << "the wait ran out in the loaded level and the script went on";
}

TEST_F(ScriptSave, DamagedScriptChunksAreADropErrorNotAHalfLoadedLevel) {
    StartWaitingScript();
    const chunkStream stream = Save();
    // The level loaded from a stream missing one chunk, and the error it gave.
    auto loadWithout = [&](const char (&id)[5]) {
        // One chunk is cut from a new copy at each call, so the second case does not also lack the
        // first one's chunk.
        chunkStream damaged = stream;
        const int at = ChunkOf(stream, id);
        EXPECT_GE(at, 0) << id;
        if (at >= 0)
            damaged.erase(damaged.begin() + at);
        try {
            Load(damaged);
        } catch (const fakeGameError &e) {
            EXPECT_EQ(e.level, ERR_DROP);
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(loadWithout("VESP"), "G_ReadLevel: the saved script state could not be read");
    EXPECT_EQ(loadWithout("FVAR"), "G_ReadLevel: the saved script variables could not be read");
}

} // namespace
