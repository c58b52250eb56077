// Golden traces of scripts running on the recording interface: what the interpreter asks of the
// world, frame by frame.
#include "tests/script/recording_interface.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// Scripts are handed to entities as source text through Run, and Frame then moves them forward at
// a chosen time. What the interpreter asks of the world lands as text in rec.calls, in order, and
// its messages are looked up with Logged, so a test compares exact strings. The world's side is
// played by the test: it fills tags, vectors and randoms before the frame that reads them, and
// reports moves finished with Complete. Entities 1 and 2 are attached before a test body starts.
// Table tests build their own RecordingInterface for each case, so calls, variables and messages
// do not carry over between cases.
class ScriptRun : public ::testing::Test {
protected:
    RecordingInterface rec;
    void SetUp() override {
        rec.Attach(1, "alpha");
        rec.Attach(2, "beta");
    }
    // The calls of one frame at the given time.
    Calls FrameCalls(int time) {
        // The length is taken before the frame runs, so the result leaves out calls recorded
        // earlier, whether by Run or by previous frames. An empty result therefore means a silent
        // frame, not an empty recording.
        const size_t from = rec.calls.size();
        rec.Frame(time);
        return rec.CallsSince(from);
    }
};

TEST_F(ScriptRun, WaitEndsInTheFirstFrameAfterItsDuration) {
    // Time is given in absolute values: the wait begins in the frame at 5000, so its 1000 are
    // counted from there.
    rec.levelTime = 5000;
    ASSERT_EQ(rec.Run(1, R"(
        PRINT str "one"
        WAIT float 1000
        PRINT str "two"
    )"), 0);
    // The print finishes within the frame, so the wait behind it starts in this same frame; the
    // start time of 5000 depends on that.
    EXPECT_EQ(FrameCalls(5000), (Calls{"ShowCenterText one"}));
    EXPECT_EQ(FrameCalls(6000), Calls{}) << "a wait of 1000 from 5000 is not over at 6000";
    // The elapsed time has to exceed the duration: 6000 - 5000 = 1000 is not enough, 6001 - 5000 =
    // 1001 is.
    EXPECT_EQ(FrameCalls(6001), (Calls{"ShowCenterText two"}));
    EXPECT_TRUE(rec.Logged("   1 wait( 1000 ); [5000]"));
}

// Run parses the script and turns its first command into a task, but leaves it unexecuted until an
// update. With two prints in the script there is still one task, because the second print stays in
// its sequence until the first is done.
TEST_F(ScriptRun, FirstCommandIsATaskWhenRunStreamReturns) {
    ASSERT_EQ(rec.Run(1, "PRINT str \"x\"\nPRINT str \"y\""), 0);
    TaskManager *tm = rec.sequencers[1]->GetTaskManager();
    ASSERT_EQ(tm->Tasks().size(), 1u);
    EXPECT_EQ(tm->Tasks().back()->block->id, SB_PRINT);
    EXPECT_TRUE(rec.calls.empty()) << "nothing runs before the first update";
}

// The body runs before the count is tested, which is why 0 and 1 give the same single print. For
// 3.9 the count becomes 3, so three body lines and then the line after the loop are expected.
TEST_F(ScriptRun, LoopCounts) {
    struct Case {
        const char *count;
        int prints;
        const char *why;
    } cases[] = {
        {"float 0", 1, "a count of 0 runs the body once"},
        {"float 1", 1, "1 runs it once"},
        {"float 2", 2, "2 twice"},
        {"float 3.9", 3, "the count is truncated"},
        {"random 2 9", 2, "a random count is drawn (the fake answers its minimum)"},
    };
    for (const Case &c : cases) {
        RecordingInterface r;
        r.Attach(1, "alpha");
        ASSERT_EQ(r.Run(1, std::string("LOOP ") + c.count + "\nPRINT str \"body\"\nEND\nPRINT str \"after\""), 0) << c.why;
        r.Frame(200);
        // This constructor makes the given number of copies of the text, one for each expected
        // pass; the print behind the loop is appended to prove that the loop was left.
        Calls expected(size_t(c.prints), "ShowCenterText body");
        expected.push_back("ShowCenterText after");
        // Prints are picked out because other requests to the interface, such as drawing a random
        // count, may be recorded among them.
        Calls printed;
        for (const std::string &call : r.calls)
            if (call.rfind("ShowCenterText", 0) == 0)
                printed.push_back(call);
        EXPECT_EQ(printed, expected) << c.why;
    }
}

// A loop has to put its commands back for the next pass, and in their old order. Three different
// prints are used because with two a reversed body and a rotated one would look the same; three
// passes give nine calls.
TEST_F(ScriptRun, KeptLoopBodyRunsInOrderEveryPass) {
    ASSERT_EQ(rec.Run(1, R"(
        LOOP float 3
          PRINT str "a"
          PRINT str "b"
          PRINT str "c"
        END
    )"), 0);
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"ShowCenterText a", "ShowCenterText b", "ShowCenterText c", "ShowCenterText a",
                                "ShowCenterText b", "ShowCenterText c", "ShowCenterText a", "ShowCenterText b",
                                "ShowCenterText c"}));
}

// A count of -1 has no end, so the interpreter cuts the loop off within a frame. That happens
// after 257 prints, and the loop itself is kept: the second frame gets a fresh allowance and
// brings the total to 2 * 257 = 514.
TEST_F(ScriptRun, EndlessLoopStopsAtTheRunawayLimitAndGoesOnNextFrame) {
    ASSERT_EQ(rec.Run(1, "LOOP float -1\nPRINT str \"x\"\nEND"), 0);
    rec.Frame(200);
    EXPECT_EQ(rec.calls.size(), 257u);
    EXPECT_TRUE(rec.Logged("1: Runaway loop detected!\n"));
    rec.Frame(300);
    EXPECT_EQ(rec.calls.size(), 514u);
}

TEST_F(ScriptRun, EmptyEndlessLoopDoesNotHangTheFrame) {
    // No task is ever made of an empty body; the flow step gives up instead of spinning.
    ASSERT_EQ(rec.Run(1, "LOOP float -1\nEND\nPRINT str \"never\""), 0);
    rec.Frame(200);
    // Giving up on the loop does not count as finishing it, so the print behind it must not run
    // either.
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(rec.Logged("Runaway loop detected!"));
}

// The interpreter hands a condition over as type, text, type, text and operator, and takes the
// branch by the answer. That answer is the recording interface's own: it tells "7" from "7.000"
// and "abc" from "ABC", while Q3_Evaluate compares an integer with a float as integers and ignores
// case in texts. The rows thus check the operands passed and the branch taken, not the game's
// comparison rules.
TEST_F(ScriptRun, IfElseChoosesItsBody) {
    struct Case {
        const char *condition;
        const char *printed;
        const char *evaluate;
    } cases[] = {
        {"float 2 gt float 1", "yes", "Evaluate 6 \"2.000\" 6 \"1.000\" 15"},
        {"float 1 gt float 2", "no", "Evaluate 6 \"1.000\" 6 \"2.000\" 15"},
        {"str \"abc\" eq name \"ABC\"", "no", "Evaluate 4 \"abc\" 7 \"ABC\" 17"},
        {"vec 1 2 3 eq vec 1 2 3", "yes", "Evaluate 14 \"1.000 2.000 3.000\" 14 \"1.000 2.000 3.000\" 17"},
        {"get TYPE_INT \"count\" eq float 7", "no", "Evaluate 5 \"7\" 6 \"7.000\" 17"},
        {"get TYPE_FLOAT \"count\" eq float 7.5", "yes", "Evaluate 6 \"7.500\" 6 \"7.500\" 17"},
    };
    for (const Case &c : cases) {
        RecordingInterface r;
        r.Attach(1, "alpha");
        // One stored value serves both get rows: read as TYPE_INT, 7.5 arrives as "7", and read as
        // TYPE_FLOAT it arrives as "7.500".
        r.floats["count"] = 7.5f;
        // Both bodies are present in each case, and the last print shows that control returns to
        // the enclosing sequence from either of them.
        ASSERT_EQ(r.Run(1, std::string("IF ") + c.condition + R"(
              PRINT str "yes"
            END
            ELSE
              PRINT str "no"
            END
            PRINT str "after"
        )"), 0) << c.condition;
        r.Frame(200);
        Calls shown;
        std::string evaluate;
        for (const std::string &call : r.calls) {
            if (call.rfind("ShowCenterText", 0) == 0)
                shown.push_back(call);
            if (call.rfind("Evaluate", 0) == 0)
                evaluate = call;
        }
        EXPECT_EQ(shown, (Calls{std::string("ShowCenterText ") + c.printed, "ShowCenterText after"})) << c.condition;
        EXPECT_EQ(evaluate, c.evaluate) << "integer gets are shown as integers, floats with three decimals";
    }
}

// The whole recording is compared, so the condition must be evaluated exactly once and the skipped
// body must leave no call behind.
TEST_F(ScriptRun, FalseIfWithoutElseGoesOnInItsSequence) {
    ASSERT_EQ(rec.Run(1, "IF float 1 eq float 2\nPRINT str \"inside\"\nEND\nPRINT str \"after\""), 0);
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"Evaluate 6 \"1.000\" 6 \"2.000\" 17", "ShowCenterText after"}));
}

// These conditions pass the parser, as Run returns 0, and fail when they are evaluated. A failure
// counts as false and does not stop the script: the body is skipped and the print behind it still
// runs. A null message marks a case where no log text is demanded.
TEST_F(ScriptRun, BadConditionsAreFalse) {
    struct Case {
        const char *condition;
        const char *message;
    } cases[] = {
        {"int 1 eq float 1", "Invalid parameter type on conditional"},
        {"float 1 float 1", "Invalid operator type found on conditional!"},
        {"tag \"nowhere\" 54 eq vec 0 0 0", "Unable to find tag \"nowhere\"!"},
        {"get 9 \"x\" eq float 1", "Invalid parameter type on conditional"},
        {"get TYPE_STRING \"missing\" eq str \"a\"", nullptr},
    };
    for (const Case &c : cases) {
        RecordingInterface r;
        r.Attach(1, "alpha");
        ASSERT_EQ(r.Run(1, std::string("IF ") + c.condition + "\nPRINT str \"inside\"\nEND\nPRINT str \"after\""), 0);
        r.Frame(200);
        // The print behind the IF has to be the last call, whatever was recorded while the
        // operands were being read.
        EXPECT_EQ(r.calls.back(), "ShowCenterText after") << c.condition;
        for (const std::string &call : r.calls)
            EXPECT_NE(call, "ShowCenterText inside") << c.condition;
        if (c.message) {
            EXPECT_TRUE(r.Logged(c.message)) << c.condition;
        }
    }
}

// After the target comes either a duration or a second vector, so the same command has two shapes.
// The first line has none and passes 500; the second passes <0 90 0> as angles and 250 as the
// duration. The three moves start in one frame, since a move does not hold up the command after
// it.
TEST_F(ScriptRun, MoveAnglesAreOptionalAndTheDurationIsLast) {
    ASSERT_EQ(rec.Run(1, R"(
        MOVE vec 1 2 3 float 500
        MOVE vec 1 2 3 vec 0 90 0 float 250
        MOVE get TYPE_VECTOR "spot" float 15
    )"), 0);
    // The vector is stored after Run and is still found, because a get is resolved when its
    // command executes, not when it is parsed. The GetVector call accordingly appears just before
    // the third move.
    rec.vectors["spot"] = {7, 8, 9};
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"Lerp2Pos 0 1 <1 2 3> none 500", "Lerp2Pos 1 1 <1 2 3> <0 90 0> 250",
                                "GetVector 1 14 spot", "Lerp2Pos 2 1 <7 8 9> none 15"}));
}

// A duration of 15, as in the test above, is read as a duration; 14 is the one that collides. The
// failed move counts as finished, so the script goes on to the print.
TEST_F(ScriptRun, ADurationOf14WhereAVectorMayStandIsTakenForAVector) {
    // The vector marker is known by its data value: the move reads 14.0 as the start of angles,
    // finds no duration after the three components and is not started.
    ASSERT_EQ(rec.Run(1, "MOVE vec 1 2 3 float 14 float 1 float 2 float 3\nPRINT str \"next\""), 0);
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"ShowCenterText next"}));
}

// A literal, a tag lookup and a get must all end up as the same kind of text: three components
// with six decimals, separated by blanks. The lookups are recorded before the SetKey that uses
// their result.
TEST_F(ScriptRun, VectorsReadAsTextKeepTheirComponentsInOrder) {
    ASSERT_EQ(rec.Run(1, R"(
        SET str "origin" vec 1 2 3
        SET str "angles" tag "hinge" 54
        SET str "spot" get TYPE_VECTOR "spot"
    )"), 0);
    rec.tags["hinge"] = {4, 5, 6};
    rec.vectors["spot"] = {7, 8, 9};
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"SetKey 0 1 origin 1.000000 2.000000 3.000000", "GetTagValue 1 hinge 54",
                                "SetKey 1 1 angles 4.000000 5.000000 6.000000", "GetVector 1 14 spot",
                                "SetKey 2 1 spot 7.000000 8.000000 9.000000"}));
}

// The first number in calls such as ScriptSound and Play is the task id, the second the entity.
// Ids count on through commands whose calls do not show them: Use, Kill and Remove lie between
// SetKey 1 and Play 5, having used up 2, 3 and 4.
TEST_F(ScriptRun, TaskHandlersCallTheWorld) {
    ASSERT_EQ(rec.Run(1, R"(
        SOUND str "CHAN_VOICE" str "sound/one.wav"
        SET str "health" float 50
        USE str "door"
        KILL str "guard"
        REMOVE str "crate"
        PLAY str "PLAY_TRUV" str "walk"
        ROTATE vec 0 45 0 float 100
        ROTATE tag "hinge" 53 float 100
        PRINT random 1 2
    )"), 0);
    rec.tags["hinge"] = {1, 2, 3};
    // A queued value is handed out in place of the minimum the fake otherwise answers with, so the
    // print shows 1.250000 and not 1.
    rec.randoms = {1.25f};
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"ScriptSound 0 1 sound/one.wav CHAN_VOICE", "SetKey 1 1 health 50.000000", "Use 1 door",
                                "Kill 1 guard", "Remove 1 crate", "Play 5 1 PLAY_TRUV walk",
                                "Lerp2Angles 6 1 <0 45 0> 100", "GetTagValue 1 hinge 53",
                                "Lerp2Angles 7 1 <1 2 3> 100", "RandomFloat 1 2", "ShowCenterText 1.250000"}));
    // The log keeps the order of the script, channel before file, whereas the recorded ScriptSound
    // call has the file first.
    EXPECT_TRUE(rec.Logged("   1 sound(\"CHAN_VOICE\", \"sound/one.wav\"); [200]"));
    EXPECT_TRUE(rec.Logged("   1 rotate( <0.000000,45.000000,0.000000>, 100); [200]"));
}

// Script text must reach the screen unchanged. Used as a printf format, %s and %n would look for
// arguments that nobody passed.
TEST_F(ScriptRun, PrintedTextIsNeverAFormat) {
    ASSERT_EQ(rec.Run(1, "PRINT str \"100%s %n done\""), 0);
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"ShowCenterText 100%s %n done"}));
}

// The first number selects the sub-command and decides how the remaining values are read. CAM_FADE
// takes colour, alpha, colour, alpha and duration, which the call lists flat as 0 0 0 0 1 1 1 1
// 300. The shake's duration is truncated, from 1500.7 to 1500. Thirteen commands yield twelve
// camera calls, because 99 matches no sub-command.
TEST_F(ScriptRun, CameraSubCommands) {
    ASSERT_EQ(rec.Run(1, R"(
        CAMERA float CAM_ENABLE
        CAMERA float CAM_PAN vec 0 90 0 vec 1 1 -1 float 2000
        CAMERA float CAM_ZOOM float 60 float 500
        CAMERA float CAM_MOVE vec 10 20 30 float 1000
        CAMERA float CAM_FADE vec 0 0 0 float 0 vec 1 1 1 float 1 float 300
        CAMERA float CAM_PATH str "intro"
        CAMERA float CAM_SHAKE float 0.5 float 1500.7
        CAMERA float CAM_ROLL float 15 float 200
        CAMERA float CAM_TRACK str "track1" float 100 float 1
        CAMERA float CAM_DISTANCE float 128 float 0
        CAMERA float CAM_FOLLOW str "group" float 50 float 1
        CAMERA float 99
        CAMERA float CAM_DISABLE
        PRINT str "end"
    )"), 0);
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"CameraEnable", "CameraPan <0 90 0> <1 1 -1> 2000", "CameraZoom 60 500",
                                "CameraMove <10 20 30> 1000", "CameraFade 0 0 0 0 1 1 1 1 300", "CameraPath intro",
                                "CameraShake 0.5 1500", "CameraRoll 15 200", "CameraTrack track1 100 1",
                                "CameraDistance 128 0", "CameraFollow group 50 1", "CameraDisable",
                                "ShowCenterText end"}))
        << "an unknown sub-command calls nothing and finishes";
    EXPECT_TRUE(rec.Logged("   1 camera( FADE, <0.000000 0.000000 0.000000>, 0.000000, <1.000000 1.000000 1.000000>, "
                           "1.000000, 300.000000); [200]"));
}

// TASK stores a body under a name, DO starts it, and WAIT with a text instead of a number holds
// the script until that group is done. The interpreter does not time the moves itself: at 300
// their duration of 100 has passed, yet the wait goes on until the world has reported them.
TEST_F(ScriptRun, TaskGroupWaitsForTheWorld) {
    ASSERT_EQ(rec.Run(1, R"(
        TASK str "walk"
          MOVE vec 1 0 0 float 100
          MOVE vec 2 0 0 float 100
          MOVE vec 3 0 0 float 100
        END
        DO str "walk"
        WAIT str "walk"
        PRINT str "arrived"
    )"), 0);
    EXPECT_EQ(FrameCalls(200), (Calls{"Lerp2Pos 1 1 <1 0 0> none 100", "Lerp2Pos 2 1 <2 0 0> none 100",
                                      "Lerp2Pos 3 1 <3 0 0> none 100"}))
        << "the body's commands start one after another in one frame";
    // The arguments are the task id, as seen in the Lerp2Pos calls, and the entity. Task 3 is
    // reported before task 2 because the order of completion must not matter.
    rec.Complete(1, 1);
    rec.Complete(3, 1);
    EXPECT_EQ(FrameCalls(300), Calls{}) << "two of three reported";
    rec.Complete(2, 1);
    EXPECT_EQ(FrameCalls(400), (Calls{"ShowCenterText arrived"}));
}

// Declaring a group does not run it, so no move is recorded. With nothing outstanding in the
// group, the wait ends in the same frame it starts.
TEST_F(ScriptRun, WaitForAGroupNeverStartedIsOverAtOnce) {
    ASSERT_EQ(rec.Run(1, "TASK str \"g\"\nMOVE vec 1 0 0 float 1\nEND\nWAIT str \"g\"\nPRINT str \"over\""), 0);
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"ShowCenterText over"}));
}

// While a group's body runs, its commands are registered with that group. Starting inner from
// within outer must set outer aside and bring it back afterwards, or the second move would be
// counted for the wrong group.
TEST_F(ScriptRun, NestedGroupsStack) {
    ASSERT_EQ(rec.Run(1, R"(
        TASK str "inner"
          MOVE vec 1 0 0 float 1
        END
        TASK str "outer"
          DO str "inner"
          MOVE vec 2 0 0 float 1
        END
        DO str "outer"
        WAIT str "outer"
        PRINT str "outer done"
    )"), 0);
    rec.Frame(200);
    ASSERT_EQ(rec.pending.size(), 2u);
    const TaskManager *tm = rec.sequencers[1]->GetTaskManager();
    // Groups are indexed in the order the script declares them, so 1 is outer. The raw pointer is
    // for looking only; the manager keeps ownership.
    const TaskGroup *outer = tm->TaskGroups()[1].get();
    EXPECT_EQ(outer->numTasks, 1) << "after the inner body ends, the outer group registers again";
    // The second pending move belongs to outer. Reporting it alone ends the wait while inner's
    // move is still pending, so waiting for a group does not include the groups it started.
    rec.Complete(rec.pending[1].taskId, 1);
    EXPECT_EQ(FrameCalls(300), (Calls{"ShowCenterText outer done"}));
}

TEST_F(ScriptRun, SignalsAreConsumedByTheFirstWaiter) {
    // Gamma needs a number above beta's so that it updates after the signal is raised within the
    // same frame, while alpha, with a lower number, has already had its turn.
    rec.Attach(3, "gamma");
    ASSERT_EQ(rec.Run(1, "WAITSIGNAL str \"go\"\nPRINT str \"alpha got it\""), 0);
    ASSERT_EQ(rec.Run(3, "WAITSIGNAL str \"go\"\nPRINT str \"gamma got it\""), 0);
    ASSERT_EQ(rec.Run(2, "WAIT float 50\nSIGNAL str \"go\"\nSIGNAL str \"go\""), 0);
    EXPECT_EQ(FrameCalls(200), Calls{});
    // Entities update in number order: beta raises the signal (twice: still one signal) after
    // alpha has looked, so gamma is the first to see it and consumes it.
    EXPECT_EQ(FrameCalls(300), (Calls{"ShowCenterText gamma got it"}));
    EXPECT_TRUE(rec.instance->Signals().empty());
    EXPECT_EQ(FrameCalls(400), Calls{}) << "alpha waits until the signal is raised again";
    // Signals can also be raised from outside a script, between frames. They are kept by name, so
    // raising one twice leaves a single entry, and one waiter uses it up.
    rec.instance->Signal("go");
    rec.instance->Signal("go");
    EXPECT_EQ(rec.instance->Signals().size(), 1u);
    EXPECT_EQ(FrameCalls(500), (Calls{"ShowCenterText alpha got it"}));
}

// AFFECT gives its body to another entity's sequencer. Alpha updates before beta, so alpha's own
// next print comes first and beta runs the body later in the same frame.
TEST_F(ScriptRun, AffectReplaceDropsWhatTheTargetWasDoing) {
    ASSERT_EQ(rec.Run(2, "WAIT float 1000\nPRINT str \"beta old\""), 0);
    rec.Frame(200);
    ASSERT_EQ(rec.Run(1, R"(
        AFFECT str "beta" float AFFECT_REPLACE
          PRINT str "beta affected"
        END
        PRINT str "alpha goes on"
    )"), 0);
    EXPECT_EQ(FrameCalls(300), (Calls{"ShowCenterText alpha goes on", "ShowCenterText beta affected"}));
    // Beta's old wait began at 200 and would have ended after 1200, so at 5000 its print would
    // show if anything of the old script were left.
    EXPECT_EQ(FrameCalls(5000), Calls{}) << "the target has nothing left to run";
    EXPECT_FALSE(rec.sequencers[2]->IsBusy());
}

// The interrupted wait is started anew instead of being continued. It first began at 200 and would
// have been over by 1250, but it is taken up again at 300 and so lasts until after 1300. The
// target is written "BETA" though it was attached as "beta": the name is matched without regard to
// case.
TEST_F(ScriptRun, AffectResumeReturnsToWhatTheTargetWasDoing) {
    ASSERT_EQ(rec.Run(2, "WAIT float 1000\nPRINT str \"beta old\""), 0);
    rec.Frame(200);
    ASSERT_EQ(rec.Run(1, "AFFECT str \"BETA\" float AFFECT_RESUME\nPRINT str \"beta affected\"\nEND"), 0);
    EXPECT_EQ(FrameCalls(300), (Calls{"ShowCenterText beta affected"}));
    EXPECT_EQ(FrameCalls(1250), Calls{}) << "the reclaimed wait starts again from the frame it is taken";
    EXPECT_EQ(FrameCalls(1301), (Calls{"ShowCenterText beta old"}));
}

// A missing target must not end the script or let the body run on the calling entity. The body is
// still parsed, then removed, which leaves the script's own sequence as the single one.
TEST_F(ScriptRun, AffectOnAnUnknownTargetSkipsItsBody) {
    ASSERT_EQ(rec.Run(1, "AFFECT str \"nobody\" float AFFECT_REPLACE\nPRINT str \"lost\"\nEND\nPRINT str \"kept\""), 0);
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"ShowCenterText kept"}));
    EXPECT_TRUE(rec.Logged("2: 'nobody' : invalid affect() target\n"));
    EXPECT_EQ(rec.instance->SequenceCount(), 1) << "the throwaway body is gone";
}

// A new script normally goes ahead of the running one, which resumes afterwards. FLUSH discards
// what was there before but not the rest of its own script, so "new" is printed in both cases.
TEST_F(ScriptRun, FlushDropsTheScriptThatWasRunning) {
    struct Case {
        const char *second;
        Calls later;
    } cases[] = {
        {"PRINT str \"new\"", {"ShowCenterText new", "ShowCenterText old"}},
        {"FLUSH\nPRINT str \"new\"", {"ShowCenterText new"}},
    };
    for (const Case &c : cases) {
        RecordingInterface r;
        r.Attach(1, "alpha");
        ASSERT_EQ(r.Run(1, "WAIT float 100\nPRINT str \"old\""), 0);
        r.Frame(200);
        ASSERT_EQ(r.Run(1, c.second), 0);
        // At 250 the old wait, begun at 200, is not over, so the new script has the frame to
        // itself; 1000 is late enough for "old" to appear if it survived.
        r.Frame(250);
        r.Frame(1000);
        EXPECT_EQ(r.calls, c.later) << c.second;
    }
}

TEST_F(ScriptRun, RunStreamOnABusyEntityRunsTheNewScriptFirst) {
    ASSERT_EQ(rec.Run(1, "WAIT float 100\nPRINT str \"first\""), 0);
    rec.Frame(200);
    ASSERT_EQ(rec.Run(1, "PRINT str \"second\""), 0);
    rec.Frame(250);
    // 400 lies beyond the end of the wait whether its 100 are counted from 200 or from 250, so the
    // result does not hang on how the wait is resumed.
    rec.Frame(400);
    EXPECT_EQ(rec.calls, (Calls{"ShowCenterText second", "ShowCenterText first"}));
}

// Files are registered without an extension. Cutting at the last dot turns "scripts/sub.txt" into
// "scripts/sub" and "a.b.c" into "a.b", so a dot inside the name survives. Both files are loaded
// before the first print, yet the prints keep the order of the RUN lines.
TEST_F(ScriptRun, RunParsesAnotherFileInPlace) {
    rec.AddFile("scripts/sub", "PRINT str \"in sub\"");
    rec.AddFile("a.b", "PRINT str \"in a.b\"");
    ASSERT_EQ(rec.Run(1, R"(
        RUN str "scripts/sub.txt"
        RUN str "a.b.c"
        PRINT str "after"
    )"), 0);
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"LoadScriptFile scripts/sub", "LoadScriptFile a.b", "ShowCenterText in sub",
                                "ShowCenterText in a.b", "ShowCenterText after"}))
        << "the run name is cut before its last dot";
    EXPECT_TRUE(rec.Logged("   1 run( \"scripts/sub.txt\" ); [100]")) << "the first command runs as the script starts";
    EXPECT_TRUE(rec.Logged("   1 run( \"a.b.c\" ); [200]"));
}

// Declared but unset variables have defaults: a string prints as NULL and a vector as three zeros.
// SET passes the text "5", which reads back from a float variable as the number 5 and satisfies
// the comparison.
TEST_F(ScriptRun, VariablesThroughTheInterface) {
    ASSERT_EQ(rec.Run(1, R"(
        DECLARE float TYPE_FLOAT str "x"
        DECLARE float TYPE_STRING str "who"
        DECLARE float TYPE_VECTOR str "where"
        PRINT get TYPE_STRING "who"
        PRINT get TYPE_VECTOR "where"
        SET str "x" str "5"
        PRINT get TYPE_FLOAT "x"
        IF get TYPE_FLOAT "x" eq float 5
          PRINT str "five"
        END
        FREE str "x"
        PRINT get TYPE_FLOAT "x"
        PRINT str "end"
    )"), 0);
    rec.Frame(200);
    Calls shown;
    for (const std::string &call : rec.calls)
        if (call.rfind("ShowCenterText", 0) == 0)
            shown.push_back(call);
    // Between "five" and "end" no print appears for the freed variable: the failed get cancels
    // that command, and the script carries on.
    EXPECT_EQ(shown, (Calls{"ShowCenterText NULL", "ShowCenterText 0.000000 0.000000 0.000000",
                            "ShowCenterText 5.000000", "ShowCenterText five", "ShowCenterText end"}));
    EXPECT_TRUE(rec.Logged("1: Get() parameter \"x\" could not be found!\n")) << "a freed variable is gone";
}

// Tasks are taken from the back of the list, so a block pushed there is met before the script's
// own wait. SB_ELSE is used because it is a block type that is not run as a task.
TEST_F(ScriptRun, UnknownTaskStopsTheScript) {
    ASSERT_EQ(rec.Run(1, "WAIT float 10\nPRINT str \"after\""), 0);
    TaskManager *tm = rec.sequencers[1]->GetTaskManager();
    auto odd = std::make_unique<Block>();
    odd->Create(SB_ELSE);
    // The move hands the block to the manager, which deletes it after failing to recognise it; odd
    // is empty from here on.
    tm->PushTask(std::move(odd), PUSH_BACK);
    rec.Frame(200);
    EXPECT_TRUE(rec.Logged("1: Found unknown task type!\n"));
    ASSERT_EQ(tm->Tasks().size(), 1u) << "the unknown task is deleted and ends the update";
    EXPECT_EQ(tm->Tasks().back()->block->id, SB_WAIT);
    EXPECT_EQ(tm->Tasks().back()->startTime, 0) << "the wait was not reached in that update";
}

} // namespace
