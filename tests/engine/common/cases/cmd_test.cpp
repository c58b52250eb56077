// The command buffer (waits, insertion order, line splitting), the argument tokenizer and the
// guards against scripts that run themselves.
#include "engine_fixture.h"

#include <vector>

using enginetest::EngineTest;

namespace {
// Runs frames and returns what each one printed.
std::vector<std::string> RunFrames(int frames) {
    std::vector<std::string> printed;
    for (int i = 0; i < frames; i++) {
        // Clearing the capture before each pass keeps the frames apart: element i holds what pass
        // i printed, and output captured before the call is thrown away.
        enginetest::Captured().clear();
        Cbuf_Execute();
        printed.push_back(enginetest::Captured());
    }
    return printed;
}

// Runs as a command inside a pass while "echo next" still waits, so the inserted and appended
// texts have something to go before and after. The calls stand in the reverse of the order in
// which their texts must run.
void InsertAppendNow_f() {
    Cbuf_ExecuteText(EXEC_APPEND, "echo appended\n");
    // This text has no line break of its own, yet "inserted" and "next" must come out as two
    // commands, so the insertion has to keep them apart.
    Cbuf_ExecuteText(EXEC_INSERT, "echo inserted");
    Cbuf_ExecuteText(EXEC_NOW, "echo now");
}

// Each call runs the same name inside the call before it, so the nesting grows on the call stack
// and not in the buffer. Only a depth limit in the command layer ends it.
void RunsItselfNow_f() { Cbuf_ExecuteText(EXEC_NOW, "test_runs_itself_now"); }
// Queues its text from inside a running pass, the one place where "next pass" can be told from
// "later in this one".
void NextPass_f() { Cbuf_AddNextPassText("echo next pass\n"); }
}

TEST_F(EngineTest, WaitDelaysTheRestOfTheBufferByFrames) {
    // A wait of n met in pass p resumes in pass p + n. Pass 0 prints a and waits one; pass 1
    // prints b and meets "wait 3"; passes 2 and 3 print nothing; pass 1 + 3 = 4 runs both c and d.
    Cbuf_AddText("echo a; wait; echo b; wait 3\necho c;echo d\n");
    std::vector<std::string> frames = RunFrames(6);
    EXPECT_EQ(frames[0], "a\n") << "the first frame stops at the wait";
    EXPECT_EQ(frames[1], "b\n") << "a plain wait is one frame";
    EXPECT_EQ(frames[2], "");
    EXPECT_EQ(frames[3], "");
    EXPECT_EQ(frames[4], "c\nd\n") << "wait 3: the rest runs three frames later";
    EXPECT_EQ(frames[5], "");
    EXPECT_FALSE(Cbuf_Pending());

    // No command follows this wait, so the count alone keeps the buffer pending: it still does
    // after the pass that reads it, and no longer does two passes on.
    Cbuf_AddText("wait 2\n");
    EXPECT_TRUE(Cbuf_Pending());
    RunFrames(1);
    EXPECT_TRUE(Cbuf_Pending()) << "a counting wait keeps the buffer pending";
    RunFrames(2);
    EXPECT_FALSE(Cbuf_Pending());
}

TEST_F(EngineTest, NowRunsAtOnceInsertGoesFirstAppendGoesLast) {
    Cmd_AddCommand("test_insert_append_now", InsertAppendNow_f);
    // The handler runs with "echo next" left in the buffer. "now" prints before the handler
    // returns, "inserted" goes in front of "echo next" and "appended" behind it.
    Cbuf_AddText("test_insert_append_now; echo next\n");
    Cbuf_Execute();
    EXPECT_EQ(TakeOutput(), "now\ninserted\nnext\nappended\n");
    // The fixture's teardown restores the print sink and empties the buffer, no more, so a test
    // takes out the commands it added.
    Cmd_DeleteCommand("test_insert_append_now");

    // Text run at once that holds a wait: the rest waits in the buffer.
    Cbuf_ExecuteText(EXEC_NOW, "echo x; wait; echo y");
    // No Cbuf_Execute has run since the call: x was printed by Cbuf_ExecuteText itself, and y
    // needs the pass below.
    EXPECT_EQ(TakeOutput(), "x\n");
    EXPECT_TRUE(Cbuf_Pending());
    Cbuf_Execute();
    EXPECT_EQ(TakeOutput(), "y\n");

    EXPECT_THROW(Cbuf_ExecuteText(9, "echo never"), comError_t) << "an unknown 'when' is an error";
}

// What a level change queues for the next pass runs then, ahead of the text queued behind it
// and of a wait that counts down, but never in the pass that asked for it.
TEST_F(EngineTest, NextPassTextRunsAheadOfTheBufferAndItsWaits) {
    Cmd_AddCommand("test_next_pass", NextPass_f);
    Cbuf_AddText("test_next_pass\necho same pass\nwait 5\necho after the wait\n");
    // Pass 0 queues the text, prints "same pass" and meets "wait 5", so the buffer resumes in pass
    // 0 + 5 = 5. Pass 1 prints the queued text without ending that wait, and pass 6 finds nothing
    // left.
    std::vector<std::string> frames = RunFrames(7);
    EXPECT_EQ(frames[0], "same pass\n") << "not in the pass that asked";
    EXPECT_EQ(frames[1], "next pass\n") << "the next pass, though a wait counts down";
    EXPECT_EQ(frames[5], "after the wait\n");
    EXPECT_FALSE(Cbuf_Pending());

    // Queued from outside a pass with the buffer empty: Cbuf_Pending has to count this text too,
    // and Cbuf_Clear has to drop it.
    Cbuf_AddNextPassText("echo dropped\n");
    EXPECT_TRUE(Cbuf_Pending());
    Cbuf_Clear();
    EXPECT_EQ(RunFrames(1)[0], "") << "clearing the buffer drops it too";
    Cmd_DeleteCommand("test_next_pass");
}

TEST_F(EngineTest, BufferSplitsOnLineBreaksAndSemicolonsOutsideQuotes) {
    struct Case { const char *text; const char *printed; const char *why; } cases[] = {
        {"echo a;echo b\n", "a\nb\n", "';' separates commands"},
        {"echo \"a;b\"; echo c\n", "a;b\nc\n", "a quoted ';' stays in its argument"},
        {"echo a // note; echo hidden\necho d\n", "a\nd\n", "a comment hides ';' to the line end"},
        {"echo \"x // y\"\n", "x // y\n", "no comment inside quotes"},
        {"echo e\r\necho f", "e\nf\n", "CR LF and a last line without a break"},
    };
    for (const Case &c : cases) {
        // Each case is queued and run in one pass before the next is added, so text left over from
        // one would spoil the output of the following one.
        Cbuf_AddText(c.text);
        Cbuf_Execute();
        EXPECT_EQ(TakeOutput(), c.printed) << c.why;
    }
}

TEST_F(EngineTest, SplitLineGroupsQuotesAndStopsAtComments) {
    struct Case { const char *line; std::vector<std::string> args; const char *why; } cases[] = {
        {"set name \"two words\" tail", {"set", "name", "two words", "tail"}, "quotes group"},
        {"bind x \"\"", {"bind", "x", ""}, "an empty quoted argument counts"},
        {"echo a//comment", {"echo", "a"}, "'//' ends the line, even inside a word"},
        {"  \t ", {}, "blanks only"},
        {"say \"unclosed quote", {"say", "unclosed quote"}, "an unclosed quote runs to the end"},
        {"a\"b c\"", {"a", "b c"}, "a quote starts a new argument"},
    };
    for (const Case &c : cases) {
        Cmd_SplitLine(c.line);
        // A wrong count ends the test here, before the loop compares arguments that may not exist.
        // For the line of blanks the count is 0 and the loop does not run.
        ASSERT_EQ(Cmd_ArgCount(), int(c.args.size())) << c.why;
        for (size_t i = 0; i < c.args.size(); i++)
            EXPECT_EQ(Cmd_Arg(int(i)), c.args[i]) << c.why;
    }

    Cmd_SplitLine("cmd one  two \"three four\"");
    // The line has four arguments, 0 to 3, so -1 and 4 are the nearest indexes outside. Both give
    // an empty string and not null, which lets callers compare without a check.
    EXPECT_STREQ(Cmd_Arg(-1), "");
    EXPECT_STREQ(Cmd_Arg(4), "") << "out of range";
    // Joining starts at argument 1, after the command's name, and does not put quotes back: "three
    // four" can no longer be told from two arguments.
    EXPECT_STREQ(Cmd_Args(), "one two three four") << "joined by single blanks";
    EXPECT_STREQ(Cmd_ArgsFrom(2), "two three four");
    EXPECT_STREQ(Cmd_ArgsFrom(9), "");
    // Eight bytes hold seven characters and the terminator, and "one two" is exactly seven, so the
    // joined text is cut there.
    char cut[8];
    Cmd_JoinArgsToBuffer(cut, sizeof(cut));
    EXPECT_STREQ(cut, "one two");

    std::string many;
    for (int i = 0; i < MAX_STRING_TOKENS + 10; i++)
        many += "t ";
    Cmd_SplitLine(many.c_str());
    EXPECT_EQ(Cmd_ArgCount(), MAX_STRING_TOKENS) << "the argument count is bounded";
}

TEST_F(EngineTest, CommandsCvarsFallbacksAndUnknownCommands) {
    // A lambda without captures converts to a plain function pointer, so the counter has to be
    // static. It is set to 0 again because a static keeps its value when the test is repeated in
    // one process.
    static int fallbackCalls = 0;
    fallbackCalls = 0;
    // Returning qfalse hands the command back, and that is what lets the unknown name below still
    // reach the "Unknown command" message.
    cmdFallback_t hook = []() -> qboolean {
        fallbackCalls++;
        return !Q_stricmp(Cmd_Arg(0), "test_game_command") ? qtrue : qfalse;
    };
    Cmd_AddFallback(hook);
    Cmd_ExecuteString("test_game_command arg");
    EXPECT_EQ(fallbackCalls, 1);
    EXPECT_EQ(TakeOutput(), "") << "the hook handled it";
    Cmd_ExecuteString("no_such_command_here");
    EXPECT_EQ(TakeOutput(), "Unknown command \"no_such_command_here\"\n");
    Cmd_RemoveFallback(hook);

    Cvar_Get("test_cmd_cvar", "1", 0);
    Cmd_ExecuteString("TEST_CMD_CVAR 42");
    EXPECT_EQ(Cvar_IntValue("test_cmd_cvar"), 42) << "a cvar name is a command that sets it";
    Cmd_ExecuteString("test_cmd_cvar");
    EXPECT_NE(TakeOutput().find("\"test_cmd_cvar\" is:\"42^7\" default:\"1^7\""), std::string::npos);

    EXPECT_TRUE(Cmd_Exists("ECHO")) << "command names ignore case";
    // A second registration with another handler is refused with a message and leaves the first in
    // force; the echo below would print nothing if the null handler had replaced it.
    Cmd_AddCommand("echo", nullptr);
    EXPECT_NE(TakeOutput().find("already defined"), std::string::npos);
    Cmd_ExecuteString("echo still the stock echo");
    EXPECT_EQ(TakeOutput(), "still the stock echo\n");

    // A module that starts again registers its commands again with the same handler.
    static int runs = 0;
    // The lambda becomes a pointer once and that pointer is passed twice, so the two registrations
    // carry equal handlers.
    xcommand_t count = [] { ++runs; };
    Cmd_AddCommand("test_cmd_again", count);
    Cmd_AddCommand("test_cmd_again", count);
    EXPECT_EQ(TakeOutput(), "") << "the same handler again is no clash";
    Cmd_ExecuteString("test_cmd_again");
    EXPECT_EQ(runs, 1);
    Cmd_DeleteCommand("test_cmd_again");
}

TEST_F(EngineTest, ScriptsThatRunThemselvesAreStoppedWithAClearError) {
    // The cvar's text is the very command that runs it, so each round puts the same command back
    // and the pass would never run out of text. The guard has to end the pass and drop what is
    // left.
    Cvar_Assign("test_loop", "vstr test_loop");
    Cbuf_AddText("vstr test_loop\n");
    Cbuf_Execute();
    EXPECT_NE(TakeOutput().find("a script runs itself"), std::string::npos);
    EXPECT_FALSE(Cbuf_Pending()) << "the buffer was cleared";

    Cmd_AddCommand("test_runs_itself_now", RunsItselfNow_f);
    Cmd_ExecuteString("test_runs_itself_now");
    EXPECT_NE(TakeOutput().find("deep"), std::string::npos);
    Cmd_DeleteCommand("test_runs_itself_now");

    // 204,800 characters in one call, more than the buffer takes. Keeping the part that fits could
    // leave half a command to run, so nothing is kept.
    std::string huge(200 * 1024, 'x');
    Cbuf_AddText(huge.c_str());
    EXPECT_NE(TakeOutput().find("Cbuf_AddText: overflow"), std::string::npos);
    EXPECT_FALSE(Cbuf_Pending()) << "the text that did not fit was dropped whole";
}

TEST_F(EngineTest, StockCommands) {
    Cvar_Assign("test_vstr_text", "echo from vstr");
    Cbuf_AddText("vstr test_vstr_text; echo after\n");
    Cbuf_Execute();
    EXPECT_EQ(TakeOutput(), "from vstr\nafter\n") << "vstr runs the cvar's text in place";

    // The cvar does not exist yet and an absent cvar reads as 0, so the first toggle gives 1 and
    // the second goes back to 0.
    Cmd_ExecuteString("toggle test_toggle");
    EXPECT_EQ(Cvar_IntValue("test_toggle"), 1);
    Cmd_ExecuteString("toggle test_toggle");
    EXPECT_EQ(Cvar_IntValue("test_toggle"), 0);
    // The first call finds no listed value in the cvar and takes a; the second steps from a to b.
    Cmd_ExecuteString("toggle test_toggle_list a b c");
    Cmd_ExecuteString("toggle test_toggle_list a b c");
    char text[8];
    Cvar_StringValueToBuffer("test_toggle_list", text, sizeof(text));
    EXPECT_STREQ(text, "b") << "stepping through the listed values";

    Cvar_Get("test_reset", "default", 0);
    Cvar_Assign("test_reset", "changed");
    Cmd_ExecuteString("reset test_reset");
    Cvar_StringValueToBuffer("test_reset", text, sizeof(text));
    EXPECT_STREQ(text, "default");

    EXPECT_FALSE(Com_QuitRequested());
    TakeOutput();
    // quit raises a request that the program's loop reads later; the process goes on, so the pass
    // itself must leave the rest of the line alone.
    Cbuf_AddText("quit; echo never\n");
    Cbuf_Execute();
    EXPECT_TRUE(Com_QuitRequested());
    EXPECT_EQ(TakeOutput(), "") << "nothing runs after quit";
    // The quit request outlives the pass, so it is withdrawn along with any text left behind the
    // quit.
    Com_ClearQuit();
    Cbuf_Clear();

    TakeOutput();
    Cmd_ExecuteString("cmdlist");
    std::string listed = TakeOutput();
    EXPECT_NE(listed.find("exec\n"), std::string::npos);
    EXPECT_NE(listed.find("bindlist\n"), std::string::npos);
}
