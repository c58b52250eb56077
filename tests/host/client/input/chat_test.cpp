// The chat line under the real input routing: opened by the console's "messagemode" commands
// (from a key binding), it takes typed text, Enter sends it, Escape leaves it; either way the
// focus is free again, so Escape opens the in-game menu next.
#include "host/client/cl_chat.h"
#include "host/client/cl_console.h"
#include "input_fixture.h"

using namespace inputtest;
using Log = std::vector<std::string>;

namespace {

// The sender hook is a plain function pointer with no room for a context, so the sent lines live
// in a function-local static rather than in the fixture. SetUp clears it, and the table-driven
// tests clear it again for every case.
std::vector<std::string> &Sent() {
    static std::vector<std::string> lines;
    return lines;
}
void RecordSent(const char *line) { Sent().push_back(line); }

class Chat : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        if (!Cmd_Exists("messagemode2"))
            Con_Startup();   // the console owns the chat commands
        clShellNeighbours().chatKeyEvent = Chat_KeyEvent;
        clShellNeighbours().chatTypeCharacter = Chat_TypeCharacter;
        savedSender_ = Chat_Sender();
        Chat_Sender() = RecordSent;
        Sent().clear();
        Key_StoreBinding('t', "messagemode2");
        Key_StoreBinding('y', "messagemode");
        // If a key typed into the chat line ran its binding, a "+probe" entry in the log would
        // give it away.
        Key_StoreBinding('a', "+probe");
    }
    void TearDown() override {
        Chat_Close();
        Chat_Sender() = savedSender_;
        InputTest::TearDown();
    }
    // Characters and keys arrive as separate events. Type sends characters without key events, Tap
    // sends key events without characters, and the tests combine them as needed. The cast keeps
    // bytes above 127 from turning negative.
    void Type(const char *text) {
        for (const char *c = text; *c; c++)
            CL_RouteCharacter(static_cast<unsigned char>(*c));
    }
    void Tap(int key) {
        Press(key);
        Release(key);
    }

private:
    void (*savedSender_)(const char *) = nullptr;
};

TEST_F(Chat, ABoundKeyOpensTheLineAndEnterSendsItThenEscapeOpensTheMenu) {
    struct Case { int key; const char *prompt, *sent; } cases[] = {
        { 't', "say_team:", "say_team \"hello there\"" },
        { 'y', "say:", "say \"hello there\"" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prompt);
        Setup(0, CA_ACTIVE);
        Sent().clear();
        Tap(c.key);
        // The tap merely queues the bound command. The chat line opens when Take runs the command
        // buffer, so the focus can't be checked before this.
        Take();
        ASSERT_EQ(Key_GetInputFocus(), KEYCATCH_MESSAGE) << "the binding opened the chat line";
        EXPECT_STREQ(Chat_Prompt(), c.prompt);
        // The text ends in one "a" too many, which the backspace below removes. The tap of 'a' in
        // between adds no text, because a key event carries no character; had it inserted one,
        // "hello therea" would be left.
        Type("hello therea");
        Tap('a');   // typed keys are text: no binding runs
        Tap(K_BACKSPACE);
        EXPECT_STREQ(Chat_Field(), "hello there");
        // 97 is the code of 'a' and 0 the default time of Release.
        EXPECT_EQ(Take(), Log{ "-probe 97 0" }) << "the press fired nothing; only the release runs, as every release does";
        Tap(K_ENTER);
        EXPECT_EQ(Sent(), Log{ c.sent });
        EXPECT_EQ(Key_GetInputFocus(), 0) << "the line closed";
        Tap(K_ESCAPE);
        EXPECT_EQ(Take(), Log{ "ui menu ingame" });
    }
}

TEST_F(Chat, EscapeLeavesTheLineUnsentAndTheNextEscapeOpensTheMenu) {
    Setup(0, CA_ACTIVE);
    Tap('t');
    Take();
    Type("never sent");
    Tap(K_ESCAPE);
    EXPECT_EQ(Take(), Log{}) << "the first Escape belongs to the chat line";
    EXPECT_EQ(Key_GetInputFocus(), 0);
    EXPECT_EQ(Sent(), Log{});
    Tap(K_ESCAPE);
    EXPECT_EQ(Take(), Log{ "ui menu ingame" });

    // Opened again, the line starts empty.
    Tap('t');
    Take();
    EXPECT_STREQ(Chat_Field(), "");
}

TEST_F(Chat, TheFieldTakesPrintableTextOnly) {
    // The long row types 20 characters more than fit, and exactly those 20 are lost; the text
    // already entered stays and can still be sent.
    struct Case { std::string typed, field, sent; const char *why; } cases[] = {
        { "a\"; quit", "a; quit", "say \"a; quit\"", "a quote would end the argument: it is dropped" },
        { "x\ty\x1bz", "xyz", "say \"xyz\"", "control characters are not text" },
        { std::string(CHAT_MAX_TEXT + 20, 'w'), std::string(CHAT_MAX_TEXT, 'w'),
          "say \"" + std::string(CHAT_MAX_TEXT, 'w') + "\"", "the line stops taking text at its length" },
        { "", "", "", "an empty line sends nothing" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Setup(0, CA_ACTIVE);
        Sent().clear();
        Tap('y');
        Take();
        Type(c.typed.c_str());
        EXPECT_EQ(Chat_Field(), c.field);
        // The keypad's Enter has to send just as the main Enter does in the test above.
        Tap(K_KP_ENTER);
        // An empty expectation stands for no call of the sender at all, not for a call with an
        // empty line.
        EXPECT_EQ(Sent(), c.sent.empty() ? Log{} : Log{ c.sent });
        EXPECT_EQ(Key_GetInputFocus(), 0);
    }
}

TEST_F(Chat, TellingAPlayerOpensNothingWithoutAnotherPlayer) {
    for (const char *command : { "messagemode3", "messagemode4" }) {
        SCOPED_TRACE(command);
        Setup(0, CA_ACTIVE);
        Key_StoreBinding('g', command);
        Tap('g');
        Take();
        EXPECT_EQ(Key_GetInputFocus(), 0);
        Tap(K_ESCAPE);
        EXPECT_EQ(Take(), Log{ "ui menu ingame" });
    }
}

}  // namespace
