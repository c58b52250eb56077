// The loading screen.
#include "tests/uimenus/menus_fixture.h"

namespace {

// Draws the connecting screen for a chosen connection state and reads back what reached the fake
// engine: checklist lines by font, circles by shader, and the message texts from the charset. The
// five step names are set before Start, and their ids do not follow the order on screen: 304 is
// the second step and 302 the third. SetUp also empties the loading line and the message, so that
// only a test that sets them sees them.
class LoadingTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        SetNormalTexts({ { 301, "Alpha" }, { 304, "Bravo" }, { 302, "Charlie" }, { 303, "Delta" }, { 305, "Echo" } });
        Start();
        UI_SetConnectingText("");
        UI_SetConnectingMessage("");
    }
    std::vector<std::string> Checklist() {
        std::vector<std::string> lines;
        for (const FakeDrawnText &t : fake.FontTexts("gfx/2d/chars_medium"))
            lines.push_back(t.text);
        return lines;
    }
    size_t Circles(const char *name) { return fake.DrawsOf(fake.Shader(name)).size(); }
};

} // namespace

TEST_F(LoadingTest, TheChecklistFollowsTheConnectionState) {
    UI_SetConnectingText("maps");
    // Each listed step gets an outline circle, and each finished one a filled circle as well. In
    // states 3 to 7 the filled count is the state less 3: state 7 lists five steps with four
    // filled.
    struct Case { int state; std::vector<std::string> lines; size_t filled; const char *why; } cases[] = {
        { 3, { "Alpha...maps" }, 0, "engine state 3 is step 1 in progress with the loading line" },
        { 4, { "Alpha...", "Bravo...maps" }, 1, "then step 2 carries the line" },
        { 5, { "Alpha...", "Bravo...", "Charlie..." }, 2, "the third step shows an empty circle" },
        { 7, { "Alpha...", "Bravo...", "Charlie...", "Delta...", "Echo..." }, 4, "step 5 in progress is spaced out" },
        { 9, { "Alpha...", "Bravo...", "Charlie...", "Delta...", "Echo..." }, 5, "past the last state all are finished" },
        { 1, { "Alpha...", "Bravo...", "Charlie...", "Delta...", "Echo..." }, 5, "so are the states below loading" },
    };
    for (const Case &c : cases) {
        connectionState = c.state;
        // Without this the lines and circles of the previous case would be counted again.
        fake.ClearRecords();
        UI_DrawConnectingScreen(nullptr, "");
        std::vector<std::string> lines = Checklist();
        // Spaces draw no glyph: "Echo . . ." reads back as "Echo...".
        EXPECT_EQ(lines, c.lines) << c.why;
        EXPECT_EQ(Circles("menu/objectives/circle.tga"), c.filled) << c.why;
        EXPECT_EQ(Circles("menu/objectives/circle_out.tga"), c.lines.size()) << c.why;
    }
}

TEST_F(LoadingTest, TheMessageShowsItsFirstLineUntilStepThree) {
    UI_SetConnectingMessage("first line\nsecond line");
    struct Case { int state; bool shown; const char *why; } cases[] = {
        { 3, true, "shown while connecting" },
        { 5, false, "with state 4 (engine 5) the message is gone" },
    };
    for (const Case &c : cases) {
        connectionState = c.state;
        fake.ClearRecords();
        // The info string alternates keys and values between backslashes, so the motd here is
        // "hello".
        UI_DrawConnectingScreen(nullptr, "\\motd\\hello");
        std::vector<std::string> texts;
        for (const FakeDrawnText &t : fake.CharsetTexts())
            texts.push_back(t.text);
        std::vector<std::string> expected = { "hello" };   // the motd comes first
        // The message is cut at its newline, and its blank leaves no glyph to read back, so "first
        // line" becomes "firstline".
        if (c.shown)
            expected.push_back("firstline");
        EXPECT_EQ(texts, expected) << c.why;
    }
}

TEST_F(LoadingTest, NoMotdDrawsNothingAndNoLevelShotMeansTheConnectBackground) {
    connectionState = 3;
    // The info string has no motd key and SetUp left the message empty, so no charset text is
    // expected.
    UI_DrawConnectingScreen(nullptr, "\\other\\x");
    EXPECT_EQ(fake.DrawsOf(fake.Shader("gfx/2d/conback.tga")).size(), 1u);
    EXPECT_TRUE(fake.CharsetTexts().empty());
}
