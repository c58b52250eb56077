// Compiled scripts run on entities by the interpreter itself: the glue starts them, the level's
// frames update their task managers, and the world's task reports let them go on.
#include "tests/script/glue/script_fixture.h"
#include "tools/script/script_writer.h"
#include "script/task_manager.h"

#include <cstdio>
#include <cstring>

namespace {

// Script text is compiled to bytes and placed in the host's files, and the glue then loads it like
// a shipped script. Tests call StartWithLift first, because Parm and the checks read through the
// lift pointer.
class InterpTest : public ScriptTest {
protected:
    gentity *lift = nullptr;

    // The brush is described before the level starts, since the lift is then looked up by
    // targetname among the spawned entities.
    void StartWithLift() {
        Brush({ { "classname", "func_static" }, { "targetname", "lift" } }, { 100, 100, 0 }, { 132, 132, 16 });
        StartScripted();
        lift = Scripted(G_FindByField(nullptr, &gentity::targetname, "lift"), "lift");
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(lift->taskManager, nullptr) << "attaching gave the lift a real task manager";
    }
    void WriteScript(const char *path, const std::string &text) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ScriptText_Compile(text, &bytes, &error)) << error;
        host.files[path] = std::string(bytes.begin(), bytes.end());
    }
    // The parms lie in one block of PARM_SIZE slots and are numbered from 1, so parm2 starts
    // PARM_SIZE bytes in. An entity without the block yields an empty string.
    std::string Parm(int n) const { return lift->parms ? lift->parms + (n - 1) * PARM_SIZE : ""; }
};

TEST_F(InterpTest, AScriptSetsWaitsMovesTheLiftAndGoesOnWhenItArrives) {
    StartWithLift();
    const float x = lift->currentOrigin[0], y = lift->currentOrigin[1], z = lift->currentOrigin[2];
    char text[512];
    // The wait ends at 200 ms and the move takes 500 more, so the lift arrives at about 700. The
    // checks at 100, 400 and 1100 ms fall before the move, during it and after it.
    snprintf(text, sizeof text,
             "SET str \"parm1\" str \"started\"\n"
             "WAIT float 200\n"
             "TASK str \"up\"\n"
             "  MOVE vec %g %g %g float 500\n"
             "END\n"
             "DO str \"up\"\n"
             "WAIT str \"up\"\n"
             "SET str \"parm2\" str \"arrived\"\n",
             x, y, z + 64);
    WriteScript("real_scripts/lift.ZQT", text);
    ASSERT_TRUE(Q3_StartScript(lift, "real_scripts/lift"));
    EXPECT_TRUE(Q3_IsScriptBusy(lift));

    const int start = level.time;
    RunTo(start + 100);
    EXPECT_EQ(Parm(1), "started") << "the SET ran through the key table";
    EXPECT_EQ(lift->moverState, 0) << "the wait holds the move back";
    EXPECT_EQ(lift->taskIDs[TASK_SLOT_MOVE], -1);

    RunTo(start + 400);
    // The id is kept now because arrival sets the slot back to -1, and the done count below needs
    // it.
    const int moveTask = lift->taskIDs[TASK_SLOT_MOVE];
    EXPECT_GE(moveTask, 0) << "the move waits in its slot";
    EXPECT_EQ(lift->moverState, 2) << "Q3_Lerp2Pos set the lift going";
    EXPECT_EQ(Parm(2), "") << "the script waits for its task group";

    RunTo(start + 1100);
    EXPECT_NEAR(lift->currentOrigin[2], z + 64, 0.01);
    EXPECT_EQ(lift->taskIDs[TASK_SLOT_MOVE], -1) << "arrival empties the slot";
    EXPECT_EQ(DoneCount(lift, moveTask), 1) << "and reports the task once";
    EXPECT_EQ(Parm(2), "arrived") << "the report completed the group the script waited for";
    EXPECT_FALSE(static_cast<TaskManager *>(lift->taskManager)->HasTasks()) << "the script ran to its end";
}

TEST_F(InterpTest, ADamagedScriptIsRefusedAndTheRunningOneGoesOn) {
    StartWithLift();
    WriteScript("real_scripts/slow.ZQT", "WAIT float 300\nSET str \"parm1\" str \"done\"\n");
    // The truncate line makes the compiler helper cut the output short, so the file is damaged
    // although its text is valid.
    WriteScript("real_scripts/broken.ZQT", "SET str \"parm1\" str \"broken\"\nWAIT float 1\ntruncate 30\n");
    ASSERT_TRUE(Q3_StartScript(lift, "real_scripts/slow"));
    const int start = level.time;
    RunTo(start + 100);
    // At 100 ms the first script is still in its 300 ms wait, so the refusal happens while its
    // tasks are pending.
    EXPECT_FALSE(Q3_StartScript(lift, "real_scripts/broken")) << "a file cut short is refused";
    // The wait ends at 300 ms, which leaves 200 ms for the SET that follows it.
    RunTo(start + 500);
    EXPECT_EQ(Parm(1), "done") << "nothing of the broken file ran and the first script finished";
}

} // namespace
