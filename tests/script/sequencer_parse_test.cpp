// Parsing compiled scripts into sequences: what is refused, with which message, and that a refused
// script leaves the entity as it was.
#include "tests/script/recording_interface.h"
#include "tools/script/script_writer.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// Each test gets its own interface with entity 1 already attached as "alpha", so no script or
// message carries over from another test.
class ScriptParse : public ::testing::Test {
protected:
    RecordingInterface rec;
    Sequencer *alpha = nullptr;
    void SetUp() override { alpha = rec.Attach(1, "alpha"); }
};

TEST_F(ScriptParse, RefusedScripts) {
    // message is looked for in the log, so a case can leave out the level or the script name; why
    // appears only when a check fails.
    struct Case {
        const char *text;
        const char *message;
        const char *why;
    } cases[] = {
        {"IF float 1 eq float 1\nEND\nPRINT str \"x\"\nELSE\nEND", "1: Invalid 'else' found!\n",
         "an else separated from its if's body"},
        {"ELSE\nEND", "1: Invalid 'else' found!\n", "an else with no if"},
        {"PRINT str \"a\"\n24", "1: '24' : invalid block ID", "id 24 is no block"},
        {"28", "1: '28' : invalid block ID", "nor 28"},
        {"36", "1: '36' : invalid block ID", "a marker is no block"},
        {"18", "1: '18' : invalid block ID", "below the block ids"},
        {"49", "1: '49' : invalid block ID", "above them"},
        {"RUN str \"nothere.txt\"", "1: 'nothere.txt' : could not open file\n", "a run of a missing file"},
        {"LOOP float 2\nPRINT str \"x\"", "1: 'scripts/test' : the script ends inside a body\n",
         "a loop body without its end"},
        {"IF float 1 eq float 1\nPRINT str \"x\"", "the script ends inside a body", "an if body without its end"},
        {"TASK str \"g\"\nPRINT str \"x\"", "the script ends inside a body", "a task body without its end"},
        {"LOOP float 1\nIF float 1 eq float 1\n24\nEND\nEND", "'24' : invalid block ID", "a bad block deep inside"},
    };
    for (const Case &c : cases) {
        // A separate interface per case, so messages and sequences of an earlier case cannot
        // satisfy this one.
        RecordingInterface r;
        Sequencer *s = r.Attach(1, "alpha");
        // Run gives 1 for a refused script and 0 for an accepted one.
        EXPECT_EQ(r.Run(1, c.text, "scripts/test"), 1) << c.why;
        EXPECT_TRUE(r.Logged(c.message)) << c.why;
        EXPECT_FALSE(s->IsBusy()) << c.why << ": nothing of a refused script stays queued";
        // Sequences created before the error was met must go too. In the last case the loop and
        // the if body already exist when block 24 is reached.
        EXPECT_EQ(r.instance->SequenceCount(), 0) << c.why;
    }
}

TEST_F(ScriptParse, DamagedFileIsRefusedWithItsName) {
    ScriptWriter w;
    ScriptText_Parse("PRINT str \"a\"\nPRINT str \"b\"", &w, nullptr);
    // The stated size is set to 1000, which does not match this short script, while the blocks
    // themselves stay well formed.
    w.StatedSize(1000);
    const std::vector<uint8_t> bytes = w.Build();
    // The bytes are already compiled, so they go straight to the parser; Run would take script
    // text.
    EXPECT_EQ(Sequencer_RunStream(alpha, reinterpret_cast<const char *>(bytes.data()), int(bytes.size()), "real_scripts/broken"), 1);
    ASSERT_FALSE(rec.Errors().empty());
    // rfind from position 0 tests for a prefix: the message must begin with the level and the file
    // name, and what follows is left open.
    EXPECT_EQ(rec.Errors()[0].rfind("1: invalid stream: real_scripts/broken", 0), 0u) << rec.Errors()[0];
    EXPECT_FALSE(alpha->IsBusy()) << "no block of the damaged file was queued";
    // No data at all is refused like damaged data.
    EXPECT_EQ(Sequencer_RunStream(alpha, nullptr, 0, "none"), 1);
}

TEST_F(ScriptParse, RefusedScriptLeavesTheRunningOneAndLetsTheNextStart) {
    ASSERT_EQ(rec.Run(1, "WAIT float 100\nPRINT str \"old\""), 0);
    rec.Frame(200);
    // Refused while the old script is in its wait. "half" comes before the bad block, so it would
    // appear if blocks were run or kept before the whole script had been accepted.
    EXPECT_EQ(rec.Run(1, "PRINT str \"half\"\n24"), 1);
    // 250 is still within the wait of 100 that began by frame 200; 400 is well past it, so "old"
    // must have been shown by then.
    rec.Frame(250);
    rec.Frame(400);
    EXPECT_EQ(rec.calls, (Calls{"ShowCenterText old"})) << "the refused script ran nothing";
    ASSERT_EQ(rec.Run(1, "PRINT str \"next\""), 0);
    rec.Frame(500);
    EXPECT_EQ(rec.calls, (Calls{"ShowCenterText old", "ShowCenterText next"})) << "a later script starts at once";
}

TEST_F(ScriptParse, RunThatRunsItselfIsRefused) {
    // The file is stored as "loop" but runs "loop.scr", and both must lead to the same entry for
    // the recursion to happen.
    rec.AddFile("loop", "PRINT str \"x\"\nRUN str \"loop.scr\"");
    EXPECT_EQ(rec.Run(1, "RUN str \"loop\""), 1);
    // Files that are run are parsed along with the script naming them, so the endless chain is met
    // while loading and needs a depth limit there.
    EXPECT_TRUE(rec.Logged("nest deeper than 64"));
    EXPECT_FALSE(alpha->IsBusy());
    EXPECT_EQ(rec.instance->SequenceCount(), 0);
}

TEST_F(ScriptParse, DeepNestingIsRefused) {
    std::string deep, shallow;
    // Each pass wraps another loop around the text so far, giving 70 levels against a limit of 64.
    // The second text stays below it with 30.
    for (int i = 0; i < 70; i++)
        deep = "LOOP float 1\n" + deep + "END\n";
    for (int i = 0; i < 30; i++)
        shallow = "LOOP float 1\n" + shallow + "END\n";
    EXPECT_EQ(rec.Run(1, deep), 1);
    EXPECT_TRUE(rec.Logged("bodies nest deeper than 64"));
    // Run on the same entity after the refusal, so it also shows that no nesting depth was left
    // over from the refused script.
    EXPECT_EQ(rec.Run(1, shallow + "PRINT str \"ok\""), 0);
    rec.Frame(200);
    EXPECT_EQ(rec.calls, (Calls{"ShowCenterText ok"}));
}

TEST_F(ScriptParse, LongRunNameIsCutToItsBuffer) {
    const std::string name(3000, 'r');
    EXPECT_EQ(rec.Run(1, "RUN str \"" + name + ".txt\""), 1);
    ASSERT_EQ(rec.calls.size(), 1u);
    // One character of the buffer is kept for the closing NUL. The ".txt" lies beyond the cut and
    // so never reaches the file request.
    EXPECT_EQ(rec.calls[0], "LoadScriptFile " + std::string(SEQUENCER_MAX_RUN_NAME - 1, 'r'));
}

TEST_F(ScriptParse, TheScriptIsFiledIntoSequences) {
    ASSERT_EQ(rec.Run(1, R"(
        LOOP float 2
          IF float 1 eq float 1
            PRINT str "a"
          END
          ELSE
            PRINT str "b"
          END
        END
        TASK str "g"
          PRINT str "c"
        END
        WAIT float 10
    )"), 0);
    // Top, loop, if, else and task bodies.
    ASSERT_EQ(alpha->Sequences().size(), 5u);
    // The sequences are listed in the order in which their bodies open in the script.
    const Sequence *top = alpha->Sequences()[0];
    const Sequence *loop = alpha->Sequences()[1];
    const Sequence *ifBody = alpha->Sequences()[2];
    const Sequence *elseBody = alpha->Sequences()[3];
    const Sequence *task = alpha->Sequences()[4];
    EXPECT_EQ(loop->flags, SEQF_LOOP | SEQF_KEEP);
    EXPECT_EQ(ifBody->flags, SEQF_IF | SEQF_KEEP) << "children take on a kept parent's bit";
    EXPECT_EQ(elseBody->parent, loop);
    EXPECT_EQ(task->flags, SEQF_TASKGROUP | SEQF_KEEP);
    // The if body is a child of the loop, not of the top level, so this holds because HasChild
    // looks at grandchildren too.
    EXPECT_TRUE(top->HasChild(ifBody));
    EXPECT_EQ(loop->iterations, 2);
    // The if block carries its success and failure ids and the else bit.
    const Block *found = nullptr;
    // The if is searched for by id because the loop also keeps other commands, such as its end
    // block.
    for (const auto &command : loop->commands)
        if (command->id == SB_IF)
            found = command.get();
    ASSERT_NE(found, nullptr) << "the loop keeps its if";
    const Block &ifBlock = *found;
    EXPECT_EQ(ifBlock.flags & SCRIPT_BLOCK_HAS_ELSE, SCRIPT_BLOCK_HAS_ELSE);
    // The two body ids are the last members, success before failure, so they are counted from the
    // end: the length of the condition before them varies. They are stored as floats like other
    // numbers.
    EXPECT_EQ(ifBlock.MemberFloat(ifBlock.MemberCount() - 2), float(ifBody->id));
    EXPECT_EQ(ifBlock.MemberFloat(ifBlock.MemberCount() - 1), float(elseBody->id));
}

TEST_F(ScriptParse, AffectBodyIsParsedOnItsTarget) {
    Sequencer *beta = rec.Attach(2, "beta");
    // The wait keeps alpha from reaching the affect, so what is found on beta was put there by
    // parsing alone.
    ASSERT_EQ(rec.Run(1, "WAIT float 5\nAFFECT str \"beta\" float AFFECT_RESUME\nPRINT str \"x\"\nEND"), 0);
    ASSERT_EQ(beta->Sequences().size(), 1u);
    const Sequence *affect = beta->Sequences()[0];
    // The dormant bit marks a body that is parsed but not yet started.
    EXPECT_EQ(affect->flags, SEQF_AFFECT | SEQF_DORMANT);
    // The body has nowhere to return to yet, since it has not interrupted anything on beta.
    EXPECT_EQ(affect->returnTo, nullptr);
    EXPECT_EQ(affect->numCommands, 2) << "its print and end block";
    EXPECT_EQ(beta->CurrentSequence(), nullptr) << "the target is where it was";
}

} // namespace

namespace {

TEST(ScriptParseLimits, FilesThatRunEachOtherWithoutEndAreCutOff) {
    struct Case {
        bool chain;
        const char *message;
    } cases[] = {
        {false, "nest deeper than 64"},              // a file that runs itself
        {true, "hold more than 65536 blocks"},       // twenty files, each running the next twice
    };
    for (const Case &c : cases) {
        RecordingInterface rec;
        Sequencer *s = rec.Attach(1, "alpha");
        if (c.chain) {
            // Doubling at each of twenty files would give 2^20, over a million, leaf prints at a
            // depth of about twenty. The depth limit cannot stop that, so the count of blocks has
            // to.
            for (int i = 0; i < 20; i++) {
                const std::string next = "f" + std::to_string(i + 1);
                rec.AddFile("f" + std::to_string(i), "RUN str \"" + next + "\"\nRUN str \"" + next + "\"");
            }
            rec.AddFile("f20", "PRINT str \"leaf\"");
        } else {
            // The first run is followed to the bottom before the second is looked at, so here the
            // depth limit is met long before the block limit.
            rec.AddFile("f0", "RUN str \"f0\"\nRUN str \"f0\"");
        }
        EXPECT_EQ(rec.Run(1, "RUN str \"f0\""), 1) << c.message;
        EXPECT_TRUE(rec.Logged(c.message)) << c.message;
        EXPECT_FALSE(s->IsBusy());
        // However many sequences were built before the limit was met, none may remain.
        EXPECT_EQ(rec.instance->SequenceCount(), 0);
    }
}

} // namespace
