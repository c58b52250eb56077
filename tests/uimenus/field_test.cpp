// The text-entry field: typing in both modes, editing keys and the clipboard.
#include "tests/uimenus/menus_fixture.h"

namespace {

class FieldTest : public MenusTest {
protected:
    menuField_t field{};
    void SetUp() override {
        MenusTest::SetUp();
        Start();
        field.widthInChars = 10;
    }
    // The cursor is set after the clear, so each case starts at its own position. A maxchars of 0
    // gives the field no maximum of its own.
    void Set(const std::string &text, int cursor, int maxchars = 0) {
        TextField_Clear(&field);
        snprintf(field.buffer, sizeof field.buffer, "%s", text.c_str());
        field.cursor = cursor;
        field.maxchars = maxchars;
    }
    // The cast keeps characters above 127 from reaching the field as negative numbers where char
    // is signed.
    void Type(const std::string &text) {
        for (char c : text)
            TextField_CharEvent(&field, (unsigned char)c);
    }
};

} // namespace

TEST_F(FieldTest, TypingInsertsOrReplacesByTheEnginesFlag) {
    // The flag reads opposite to its name: 1 inserts and 0 replaces. In a full field of eight the
    // cursor rests on cell 7, so typing "xy" there writes x and then y over it, giving "abcdefgy".
    // The Z after \x01 and \x05 also ends the escape; a letter from A to F would be read as part
    // of the number.
    struct Case { int overstrike; std::string text; int cursor, maxchars; std::string typed; std::string result; int cursorAfter; const char *why; } cases[] = {
        { 1, "", 0, 8, "abcdefghij", "abcdefgh", 7, "inserting stops at the maximum; the cursor stays on the last cell" },
        { 0, "abcdefgh", 7, 8, "xy", "abcdefgy", 7, "replacing keeps overwriting the last cell" },
        { 0, "abc", 1, 0, "X", "aXc", 2, "replacing the second of three moves on to the third" },
        { 1, "abc", 1, 0, "X", "aXbc", 2, "inserting grows the text" },
        { 1, "abc", 0, 0, "\b", "abc", 0, "backspace at the start changes nothing" },
        { 1, "abc", 2, 0, "\b", "ac", 1, "backspace removes the character before the cursor" },
        { 1, "abc", 2, 0, "\x03", "", 0, "control-C clears" },
        { 1, "abc", 2, 0, "\x01Z", "Zabc", 1, "control-A goes to the start" },
        { 1, "abc", 0, 0, "\x05Z", "abcZ", 4, "control-E goes to the end" },
    };
    for (const Case &c : cases) {
        // The mode is a global that outlives the field, so each case sets it.
        overstrike = c.overstrike;
        Set(c.text, c.cursor, c.maxchars);
        Type(c.typed);
        EXPECT_EQ(std::string(field.buffer), c.result) << c.why;
        EXPECT_EQ(field.cursor, c.cursorAfter) << c.why;
    }
}

TEST_F(FieldTest, PasteTakesAtMostSixtyThreeCharacters) {
    clipboard = std::string(100, 'p');
    Set("", 0);
    // 22 is control-V, the code of 'V' (86) less 64.
    TextField_CharEvent(&field, 22);
    EXPECT_EQ(std::string(field.buffer), std::string(63, 'p'));
    heldKeys[K_SHIFT] = true;
    // Emptied again, so that the 63 characters can only come from the second paste.
    Set("", 0);
    TextField_KeyDown(&field, K_INS);
    EXPECT_EQ(strlen(field.buffer), 63u) << "shift-insert pastes too";
}

TEST_F(FieldTest, EditingKeys) {
    // In "abc" the cursor runs from 0 to 3, where 3 is the place after the last character.
    struct Case { int key; bool ctrl; int cursor; std::string result; int cursorAfter; const char *why; } cases[] = {
        { K_DEL, false, 1, "ac", 1, "delete removes the character at the cursor" },
        { K_DEL, false, 3, "abc", 3, "and nothing at the end" },
        { K_LEFTARROW, false, 0, "abc", 0, "left stops at the start" },
        { K_RIGHTARROW, false, 3, "abc", 3, "right stops at the end" },
        { K_HOME, false, 2, "abc", 0, "home" },
        { K_END, false, 0, "abc", 3, "end" },
        { 'a', true, 2, "abc", 0, "control-a" },
        { 'e', true, 0, "abc", 3, "control-e" },
    };
    for (const Case &c : cases) {
        // Set for each case, as a control key left held would turn the next plain key into a
        // shortcut.
        heldKeys[K_CTRL] = c.ctrl;
        Set("abc", c.cursor);
        TextField_KeyDown(&field, c.key);
        EXPECT_EQ(std::string(field.buffer), c.result) << c.why;
        EXPECT_EQ(field.cursor, c.cursorAfter) << c.why;
    }
    // Without shift, insert switches the typing mode instead of pasting. Starting from a known 1
    // makes the first press give 0.
    overstrike = 1;
    TextField_KeyDown(&field, K_INS);
    EXPECT_EQ(overstrike, 0);
    TextField_KeyDown(&field, K_INS);
    EXPECT_EQ(overstrike, 1) << "insert twice leaves the mode as it was";
}
