// The ship consoles as a player uses them: each opens at depth 1 over a paused game and leaves
// with the UI closed and the game running before its command is queued; their buttons and keys.
#include "tests/uimenus/console_fixture.h"

#include <algorithm>

namespace {

// Every console reached from a terminal in the world, the items it shows first, and the key
// that leaves it.
struct consoleCase_t {
    // Both go to UI_SetActiveMenu. For the lumidrome the menu name picks the mode; endholomenu
    // opens it under an id that names no console, as its row shows.
    const char *menu, *id;
    int firstItem;   // an item id the console shows
    int leaveKey;
};
// The lumidrome rows leave with the right mouse button, because Escape does nothing there. The
// library is not in the table, as it opens on an access screen without items.
const consoleCase_t consoles[] = {
    { "genericmenu", "vertrail", 10, K_ESCAPE },
    { "genericmenu", "lumidrome", 10, K_MOUSE2 },
    { "genericholomenu", "lumidrome", 44, K_MOUSE2 },
    { "endholomenu", "any", 44, K_MOUSE2 },
    { "genericmenu", "log1", 10, K_ESCAPE },
    { "genericmenu", "tavl1", 10, K_ESCAPE },
    { "genericmenu", "transporter", 10, K_ESCAPE },
    { "genericmenu", "dravexgame", 103, K_ESCAPE },
    { "genericmenu", "tactical", 103, K_ESCAPE },
    { "genericmenu", "engineeringStatus", 103, K_ESCAPE },
    { "genericmenu", "navigation", 103, K_ESCAPE },
};

} // namespace

// The consoles run one after another in a single test, so each must also leave the UI in a state
// from which the next can open at depth 1.
TEST_F(ConsoleTest, EveryConsoleOpensAtDepthOneAndLeavesTheGameRunning) {
    for (const consoleCase_t &c : consoles) {
        // Set back before each console, so the 1 found after opening can only come from that
        // console.
        fake.cvars["cl_paused"] = "0";
        UI_SetActiveMenu(c.menu, c.id);
        EXPECT_EQ(uis.menusp, 1) << c.id;
        EXPECT_EQ(fake.Cvar("cl_paused"), "1") << c.id << " pauses the game";
        EXPECT_EQ(uis.inGame, 1) << c.id;
        EXPECT_EQ(uis.cursorVisible, 1) << c.id;
        EXPECT_NE(ItemById(c.firstItem), nullptr) << c.id;
        EXPECT_TRUE(uis.activemenu->fullscreen && uis.activemenu->wrapAround) << c.id;
        EXPECT_EQ(uis.activemenu->descX, 100);
        EXPECT_EQ(uis.activemenu->descY, 444);
        Frame(1000);   // draws without fault
        Key(c.leaveKey);
        EXPECT_EQ(uis.menusp, 0) << c.id;
        EXPECT_EQ(uis.activemenu, nullptr) << c.id;
        EXPECT_EQ(fake.Cvar("cl_paused"), "0") << c.id << " leaves the game running";
        // Nothing was chosen before leaving, so no command may go out.
        EXPECT_TRUE(fake.commands.empty()) << c.id << " queues nothing on leaving";
    }
}

// The in-game menu is open first. A console stacked on it would stand at depth 2, and leaving it
// would bring the menu back instead of returning to play.
TEST_F(ConsoleTest, AConsoleOverAnOpenMenuEmptiesTheStack) {
    UI_SetActiveMenu("ingame", "");
    ASSERT_EQ(uis.menusp, 1);
    Use("transporter");
    EXPECT_EQ(uis.menusp, 1) << "the console sits alone at depth 1";
    Key(K_ESCAPE);
    EXPECT_EQ(uis.activemenu, nullptr) << "so leaving it closes the UI";
}

TEST_F(ConsoleTest, KeyTables) {
    struct Case { const char *id; int key; bool leaves; const char *why; } cases[] = {
        { "vertrail", K_ESCAPE, true, "default keys" },
        { "vertrail", K_MOUSE2, true, "default keys" },
        { "lumidrome", K_ESCAPE, false, "Escape does nothing in the lumidrome" },
        { "lumidrome", K_MOUSE2, true, "the right button still leaves it" },
        { "transporter", K_MOUSE2, true, "default keys" },
        { "log1", K_MOUSE2, true, "default keys" },
        { "tactical", K_ESCAPE, true, "default keys" },
        { "dravexgame", K_MOUSE2, true, "default keys" },
    };
    for (const Case &c : cases) {
        Use(c.id);
        Key(c.key);
        // The comparison works both ways, so a key that closes a console where it should do
        // nothing fails as well.
        EXPECT_EQ(uis.activemenu == nullptr, c.leaves) << c.id << ": " << c.why;
        // The lumidrome is still open after its Escape case, so the UI is closed by hand before
        // the next one.
        UI_CloseAllMenus();
    }
}

// ---- Vertrail --------------------------------------------------------------------------------

TEST_F(ConsoleTest, VertrailDecksStandInTwoColumnsWithGaps) {
    fake.files["ext_data/sp_vertrail.dat"] =
        "DECK1 \"One\" \"\" \"deck 1\" \"\"\nDECK2 \"Two\" \"\" \"deck 2\" \"\"\nDECK9 \"Nine\" \"\" \"deck 9\" \"\"\n";
    Use("vertrail");
    EXPECT_EQ(ActiveItemCount(), 5) << "go, exit and three decks";
    // A deck's item id is 10 plus its number. Decks 1 and 2 stand 34 apart, at 72 and 106, and
    // deck 9 is in the other column, 200 to the right.
    struct Case { int id, x, y; } cases[] = { { 11, 319, 72 }, { 12, 319, 106 }, { 19, 519, 80 } };
    for (const Case &c : cases) {
        ASSERT_NE(ItemById(c.id), nullptr) << c.id;
        EXPECT_EQ(ItemById(c.id)->x, c.x);
        EXPECT_EQ(ItemById(c.id)->y, c.y);
    }
    // Deck 3 has no line in the file, so no item has its id, and deck 9 does not move up into the
    // free place.
    EXPECT_EQ(ItemById(13), nullptr);
    fake.ClearRecords();
    Frame(100);
    std::vector<std::string> numbers;
    // Letting 3 through matters: if the decks were numbered by row, the third one would show 3
    // where 9 is expected, and the lists would differ.
    for (const FakeDrawnText &t : fake.FontTexts("gfx/2d/chars_big"))
        if (t.text == "1" || t.text == "2" || t.text == "9" || t.text == "3")
            numbers.push_back(t.text);
    EXPECT_EQ(numbers, (std::vector<std::string>{ "1", "2", "9" })) << "numbered by deck";
}

TEST_F(ConsoleTest, VertrailGoQueuesTheChosenDeckAfterClosing) {
    fake.files["ext_data/sp_vertrail.dat"] =
        "DECK3 \"Three\" \"\" \"deck 3\" \"sound/three.wav\"\nDECK5 \"Five\" \"\" \"deck 5;\" \"sound/five.wav\"\n";
    // Comes before the presses whose commands are checked, since it clears the list and puts a
    // recording slot into the table the UI calls.
    WatchQueue();
    Use("vertrail");
    EXPECT_TRUE(ItemById(100)->flags & MIF_GRAYED) << "no deck chosen: go is greyed";
    // The greyed button is made the current item by hand, so that Enter is really tried on it; the
    // result 0 means nothing was activated.
    uis.activemenu->cursor = ItemById(100)->position;
    EXPECT_EQ(Menu_HandleKeyDefault(uis.activemenu, K_ENTER), 0) << "and cannot be activated";
    Activate(13);
    Activate(15);
    // Deck 3 was chosen first, so choosing deck 5 has to turn it dark again and leave one deck
    // lit.
    EXPECT_EQ(Bitmap(13)->textColor, CT_BLACK);
    EXPECT_EQ(Bitmap(15)->textColor, CT_LTGOLD1);
    ASSERT_FALSE(fake.sounds.empty());
    // The pair is the sound and the channel it plays on; it must be the sound of the deck chosen
    // last.
    EXPECT_EQ(fake.sounds.back(), (std::pair<int, int>{ fake.Sound("sound/five.wav"), 10 }));
    EXPECT_FALSE(ItemById(100)->flags & MIF_GRAYED);
    Activate(100);
    ASSERT_EQ(QueuedWithPause().size(), 1u);
    // The semicolon of deck 5's command already ends it, so no line end is added.
    EXPECT_EQ(QueuedWithPause()[0], (std::pair<std::string, std::string>{ "deck 5;", "0" }))
        << "queued as stored, with the UI already closed and the game running";
    EXPECT_EQ(uis.activemenu, nullptr);
    // Go closed the console, so it is opened again for the other case, a command with neither a
    // semicolon nor a line end.
    Use("vertrail");
    Activate(13);
    Activate(100);
    EXPECT_EQ(QueuedWithPause().back().first, "deck 3\n")
        << "a command without a line end gets one, so the next command queued is not joined to it";
}

// ---- lumidrome -------------------------------------------------------------------------------

TEST_F(ConsoleTest, LumidromeModesShowTheirButtons) {
    // Exit is item 10, back is 44 and leave is 27. Shown is false for a hidden item and also for
    // one not in the menu, so the table says only what the player can see.
    struct Case { const char *menu; bool exit, back, leave; } cases[] = {
        { "genericmenu", true, false, false },
        { "genericholomenu", false, true, true },
        { "endholomenu", false, true, false },
    };
    for (const Case &c : cases) {
        UI_SetActiveMenu(c.menu, "lumidrome");
        EXPECT_EQ(Shown(10), c.exit) << c.menu;
        EXPECT_EQ(Shown(44), c.back) << c.menu;
        EXPECT_EQ(Shown(27), c.leave) << c.menu;
        UI_CloseAllMenus();
    }
}

// At opening the marked button is worked out from g_spskill alone: skill 0 with handicap 200, the
// very values button 40 sets, still marks 41. After a press the mark follows the button that was
// pressed.
TEST_F(ConsoleTest, LumidromeDifficultyButtons) {
    fake.cvars["g_spskill"] = "0";
    fake.cvars["handicap"] = "200";
    Use("lumidrome");
    EXPECT_TRUE(ItemById(41)->flags & MIF_BLINK) << "skill 0 marks button 41, whatever the handicap";
    EXPECT_FALSE(ItemById(40)->flags & MIF_BLINK);
    // This press writes the values that are already set, so the moved mark is what shows that it
    // acted.
    Activate(40);
    EXPECT_EQ(fake.Cvar("g_spskill"), "0");
    EXPECT_EQ(fake.Cvar("handicap"), "200");
    EXPECT_TRUE(ItemById(40)->flags & MIF_BLINK);
    EXPECT_FALSE(ItemById(41)->flags & MIF_BLINK);
    // From 0 and 200 to 2 and 100: one press changes both settings.
    Activate(43);
    EXPECT_EQ(fake.Cvar("g_spskill"), "2");
    EXPECT_EQ(fake.Cvar("handicap"), "100");
    EXPECT_EQ(Bitmap(43)->textColor, CT_WHITE);
    EXPECT_EQ(Bitmap(40)->textColor, CT_BLACK);
}

// Only program 2 has a variant command. The mode opened by genericholomenu runs the variant and
// the plain mode the plain command, so the same program gives "holo two" first and "run two"
// later.
TEST_F(ConsoleTest, LumidromeRunAndReturnCommands) {
    fake.files["ext_data/sp_lumidrome.dat"] =
        "RETURNBUTTON \"r\" \"r\" \"r\" \"endprogram\"\nMAP1 \"One\" \"\" \"run one\" \"\"\nMAP2 \"Two\" \"\" \"run two\" \"holo two\"\n";
    WatchQueue();
    UI_SetActiveMenu("genericholomenu", "lumidrome");
    // Program n is item 10 + n, and item 100 runs the chosen one.
    Activate(11);
    Activate(100);
    EXPECT_TRUE(fake.commands.empty()) << "program 1 has no variant command: run does nothing";
    EXPECT_NE(uis.activemenu, nullptr) << "and the console stays open";
    Activate(12);
    Activate(100);
    ASSERT_EQ(QueuedWithPause().size(), 1u);
    EXPECT_EQ(QueuedWithPause()[0], (std::pair<std::string, std::string>{ "holo two\n", "0" }));
    UI_SetActiveMenu("endholomenu", "x");
    // In this mode button 44 sends the fourth value of RETURNBUTTON.
    Activate(44);
    EXPECT_EQ(QueuedWithPause().back(), (std::pair<std::string, std::string>{ "endprogram\n", "0" }))
        << "the return command, after closing; a line end keeps it apart from the next command";
    Use("lumidrome");
    Activate(12);
    Activate(100);
    EXPECT_EQ(QueuedWithPause().back().first, "run two\n") << "mode 0 runs the plain command";
}

// ---- log and TAVL reader ---------------------------------------------------------------------

namespace {
// Writes page 1 with the given number of entries. Entry i carries its number in its label, text
// and heading, so a test can tell from a row which entry it shows.
std::string PageWithEntries(const char *keyword, int entries) {
    std::string text = std::string(keyword) + "1 \"Page\" MENUTYPE CARGO NAME \"Hold\"\n";
    for (int i = 1; i <= entries; i++)
        text += "BUTTON" + std::to_string(i) + " \"E" + std::to_string(i) + "\" TEXT" + std::to_string(i) + " \"Text " +
                std::to_string(i) + "\" HEADING" + std::to_string(i) + " \"H" + std::to_string(i) + "\"\n";
    return text;
}
} // namespace

// TAVL8 is the only page in the file and still keeps its number. The id tavl8 and the command
// ui_diseases must both find it as page 8.
TEST_F(ConsoleTest, TavlIdsAndCommandsOpenTheSamePage) {
    fake.files["ext_data/sp_tavl2s.dat"] = "TAVL8 \"Diseases\" BUTTON1 \"Plague\" TEXT1 \"Bad.\"";
    Use("tavl8");
    ASSERT_NE(Bitmap(11), nullptr);
    EXPECT_STREQ(Bitmap(11)->text, "Plague");
    EXPECT_EQ(Bitmap(10)->textId, 247) << "the TAVL exit text";
    UI_CloseAllMenus();
    fake.args = { "ui_diseases" };
    EXPECT_EQ(UI_RunCommand(), 1);
    ASSERT_NE(Bitmap(11), nullptr);
    EXPECT_STREQ(Bitmap(11)->text, "Plague");
}

TEST_F(ConsoleTest, LogListScrolls) {
    // The columns are the entries, the down arrow at opening, the entry in the first row after
    // pressing it, and the arrow after that. Twelve rows show at once, so 13 entries allow one
    // step: the first row goes from E1 to E2.
    struct Case { int entries; bool downAtOpening; int afterScrollFirst; bool downAfter; } cases[] = {
        { 13, true, 2, false },
        { 12, true, 1, false },   // more than 11 shows the arrow; pressing it cannot scroll and hides it
        { 5, false, 1, false },
    };
    for (const Case &c : cases) {
        fake.files["ext_data/sp_logs.dat"] = PageWithEntries("LOG", c.entries);
        Use("log1");
        EXPECT_EQ(Shown(3), c.downAtOpening) << c.entries;
        EXPECT_FALSE(Shown(2)) << c.entries;
        // The press is sent even where the arrow is hidden, as with 5 entries, and then the list
        // has to stay at E1.
        Activate(3);
        EXPECT_EQ(std::string(Bitmap(11)->text), "E" + std::to_string(c.afterScrollFirst)) << c.entries;
        EXPECT_EQ(Shown(3), c.downAfter) << c.entries;
        // The up arrow shows after the press even when the list could not move, as with 12 and 5
        // entries.
        EXPECT_TRUE(Shown(2)) << c.entries;
        UI_CloseAllMenus();
    }
}

// A page needs a text for its first entry. BUTTON1 has no TEXT1 here, so the console closes itself
// while opening, and that must set the game running again too.
TEST_F(ConsoleTest, ALogPageWithoutFirstTextClosesAtOnce) {
    fake.files["ext_data/sp_logs.dat"] = "LOG1 \"Empty\" BUTTON1 \"A\"";
    Use("log1");
    EXPECT_EQ(uis.activemenu, nullptr);
    EXPECT_EQ(fake.Cvar("cl_paused"), "0");
    // No number, a number beyond the pages and a letter: none may lead to a record out of range.
    for (const char *id : { "log", "log99", "logx" }) {
        Use(id);   // names no page of the file: page 1
        EXPECT_EQ(uis.activemenu, nullptr) << id;
    }
}

TEST_F(ConsoleTest, ChoosingTheCurrentEntryDoesNotRestartItsText) {
    fake.files["ext_data/sp_logs.dat"] = PageWithEntries("LOG", 3);
    Use("log1");
    Activate(12);
    EXPECT_STREQ(typedLines[0], "Text 2");
    // Record 0 belongs to the reveal itself and the shown lines start at record 1, so a changed
    // value here means the reveal began again.
    const float next = typedText[0].value;
    // Moves the clock on, so that a restarted reveal would have to hold a later time.
    uis.realtime += 1000;
    Activate(12);
    EXPECT_EQ(typedText[0].value, next) << "the same entry keeps its reveal";
    EXPECT_EQ(Bitmap(12)->textColor, CT_VLTGOLD1);
}

// The chosen entry stays lit as the list scrolls under it; while it is out of view no row is lit,
// and the arrows beside the list keep their colours.
TEST_F(ConsoleTest, TheChosenLogEntryStaysLitAsTheListScrolls) {
    // Twenty entries in twelve rows leave eight scroll steps, enough to push a chosen entry out of
    // view at either end.
    fake.files["ext_data/sp_logs.dat"] = PageWithEntries("LOG", 20);
    Use("log1");
    const int upColor = Bitmap(2)->textColor, downColor = Bitmap(3)->textColor;
    // The steps build on each other. Scrolled by one, row 22 is entry 13; at 0 it lies below the
    // list, and at 1 it is back. Row 13 is then entry 4, which moves to row 12, to row 11 and out
    // of view as the list goes to 2, 3 and 4.
    struct Step { int activate; std::vector<int> lit; const char *why; } steps[] = {
        { 3, {}, "scrolled down by one" },
        { 22, { 22 }, "the last row chosen" },
        { 2, {}, "scrolled up: the entry is below the list" },
        { 3, { 22 }, "scrolled down: back in the last row" },
        { 13, { 13 }, "the third row chosen, the last goes dark" },
        { 3, { 12 }, "scrolled down: the entry moves up a row" },
        { 3, { 11 }, "and up to the first row" },
        { 3, {}, "scrolled down: the entry is above the list" },
        { 2, { 11 }, "scrolled up: back in the first row" },
    };
    for (const Step &step : steps) {
        Activate(step.activate);
        std::vector<int> lit;
        // Ids 11 to 22 are the twelve rows. Collecting all lit ones catches a second row left lit
        // as well as a missing one.
        for (int id = 11; id < 23; id++)
            if (Bitmap(id)->textColor == CT_VLTGOLD1)
                lit.push_back(id);
        EXPECT_EQ(lit, step.lit) << step.why;
        EXPECT_EQ(Bitmap(2)->textColor, upColor) << step.why;
        EXPECT_EQ(Bitmap(3)->textColor, downColor) << step.why;
    }
}

TEST_F(ConsoleTest, TypedTextRevealsOneLineEvery25ms) {
    std::string text;
    for (int i = 0; i < 30; i++)
        text += "L" + std::to_string(i) + "/n";
    fake.files["ext_data/sp_logs.dat"] = "LOG1 \"x\" BUTTON1 \"a\" TEXT1 \"" + text + "\" STARTTEXTY 100";
    Use("log1");
    fake.ClearRecords();
    int shown = 0;
    // Forty frames of 26 ms make 1040 ms, more than the 750 ms that thirty lines need. A frame
    // longer than 25 ms lets each one reveal the next line.
    for (int t = 1; t <= 40; t++) {
        Frame(uis.realtime + 26);
        shown = 0;
        // Counted anew in each frame, so the value after the loop is that of the last frame.
        // Record 0 is the reveal and not a line.
        for (int k = 1; k < TYPED_RECORDS; k++)
            shown += typedText[k].kind == MG_TEXT;
    }
    EXPECT_EQ(shown, 25) << "at most 25 lines show";
    EXPECT_EQ(typedText[0].kind, 0) << "the reveal has ended";
    // The first line stands at STARTTEXTY and the next 12 below it: 100, then 112.
    EXPECT_EQ(typedText[1].y, 100);
    EXPECT_EQ(typedText[2].y, 112);
    int clicks = 0;
    // The channel separates the clicks from other sounds played meanwhile. With 25 lines shown and
    // the first one silent, 24 remain.
    for (auto &s : fake.sounds)
        clicks += s.second == UI_CHANNEL_TYPING;
    EXPECT_EQ(clicks, 24) << "one click per line after the first";
}

TEST_F(ConsoleTest, WrappingStaysInsideTheLineBuffers) {
    // The lines column counts breaks, not lines: "ab/ncd" has two lines and gives 1, and an empty
    // text gives 0.
    struct Case { std::string text; int width; int lines; const char *first; const char *why; } cases[] = {
        { "ab/ncd", 360, 1, "ab", "a /n pair breaks the line and is not shown" },
        { "", 360, 0, "", "an empty text is one empty line" },
        { std::string(2000, 'w'), 100000, 0, nullptr, "a line longer than its buffer is cut to 511 characters" },
        { std::string(600, 'w'), 40, 26, nullptr, "a word wider than the line is broken; after 26 breaks the rest drops" },
        { std::string(100, '/') + std::string(200, 'n'), 360, 0, nullptr, "slashes and letters" },
    };
    for (const Case &c : cases) {
        UI_WrapConsoleText(c.text.c_str(), c.width);
        // A row with 0 lines and no first line leaves the count open, and only the buffer limits
        // are checked for it.
        if (c.lines || c.first) {
            EXPECT_EQ(typedLineCount, c.lines) << c.why;
        }
        EXPECT_LE(typedLineCount, TYPED_LINE_BUFFERS) << c.why;
        // All buffers are checked, not just those in use, because an overlong line would run on
        // into the next one. A length below TYPED_LINE_CHARS leaves room for the ending zero.
        for (int i = 0; i < TYPED_LINE_BUFFERS; i++)
            EXPECT_LT(strlen(typedLines[i]), size_t(TYPED_LINE_CHARS)) << c.why;
        if (c.first) {
            EXPECT_STREQ(typedLines[0], c.first) << c.why;
        }
    }
    // At width 30 the two words do not fit on one line. The space where the line breaks belongs to
    // neither of them.
    UI_WrapConsoleText("aaaa bbbb", 30);
    EXPECT_STREQ(typedLines[0], "aaaa") << "a line ends at its last space";
    EXPECT_STREQ(typedLines[1], "bbbb");
}

// Entry 1 gives no MODELYAW, and a yaw of 0 means turning with the clock. Entry 2 gives 90 and has
// to stand still.
TEST_F(ConsoleTest, TavlEntryModelTurnsUnlessGivenAYaw) {
    fake.files["ext_data/sp_tavl2s.dat"] =
        "TAVL1 \"x\" MENUTYPE WEAPONLIBRARY BUTTON1 \"a\" TEXT1 \"t\" MODEL \"models/gun.md3\"\n"
        "BUTTON2 \"b\" TEXT2 \"u\" MODELYAW 90 MODEL \"models/gun.md3\"";
    Use("tavl1");
    Frame(1500);
    ASSERT_EQ(sceneEntities.size(), 1u);
    // Copied now, because the next frame empties the scene list and fills it again.
    const float turned = sceneEntities[0].axis[0][1];
    EXPECT_EQ(sceneEntities[0].origin[0], 50) << "distance 0 means 50";
    EXPECT_EQ(sceneEntities[0].origin[2], 2) << "origin height 0 means 2";
    Frame(2500);
    EXPECT_NE(sceneEntities[0].axis[0][1], turned) << "yaw 0 turns with the clock";
    Activate(12);
    Frame(3000);
    const float still = sceneEntities[0].axis[0][1];
    Frame(4000);
    EXPECT_EQ(sceneEntities[0].axis[0][1], still) << "yaw 90 stands still";
    // With yaw alone the first axis is (cos, sin, 0), so 90 degrees gives a second element of 1,
    // within rounding.
    EXPECT_NEAR(still, 1.0f, 1e-5);
}

// ---- transporter -------------------------------------------------------------------------------

TEST_F(ConsoleTest, TransporterEnergizesTheChosenSite) {
    // Site 1 has a command, site 11 lies beyond the ones the console shows, and site 2 ends the
    // file without a command.
    fake.files["ext_data/sp_transporter.dat"] = "SITE1 \"Bay\" \"beam bay\"\nSITE11 \"Hidden\" \"x\"\nSITE2 \"Nowhere\"";
    // Text 1068 must be loaded before the console opens. SITE differs from the names Bay and
    // Nowhere in the file, so the check shows which of them becomes the label.
    SetNormalTexts({ { 1068, "SITE" } });
    UI_LoadMenuText();
    WatchQueue();
    Use("transporter");
    EXPECT_EQ(ActiveItemCount(), 4) << "exit, energize and two sites; site 11 is never shown";
    EXPECT_STREQ(Bitmap(11)->text, "SITE");
    EXPECT_STREQ(Bitmap(12)->text, "SITE") << "every site shows the same label";
    EXPECT_TRUE(ItemById(100)->flags & MIF_GRAYED);
    Activate(12);
    Activate(100);
    EXPECT_TRUE(fake.commands.empty()) << "a site without a command: energize does nothing";
    EXPECT_NE(uis.activemenu, nullptr);
    Activate(11);
    // The choice has moved from site 2 to site 1, so site 2 has to go dark.
    EXPECT_EQ(Bitmap(12)->textColor, CT_BLACK);
    Activate(100);
    ASSERT_EQ(QueuedWithPause().size(), 1u);
    EXPECT_EQ(QueuedWithPause()[0], (std::pair<std::string, std::string>{ "beam bay\n", "0" }));
}

// ---- library ---------------------------------------------------------------------------------

namespace {
// Writes topic 1 with subtopics numbered from 1. Each gets a description, because a subtopic
// without one is hidden.
std::string TopicWithSubtopics(int count) {
    std::string text = "MAINTOPIC1 \"Ships\" MAINDESC \"All ships\"\n";
    for (int i = 1; i <= count; i++)
        text += "SUBTOPIC" + std::to_string(i) + " \"S" + std::to_string(i) + "\" SUBDESC \"D" + std::to_string(i) +
                "\" TEXT \"Text " + std::to_string(i) + "\"\n";
    return text;
}
} // namespace

TEST_F(ConsoleTest, LibraryOpensThroughItsAccessScreen) {
    // The access screen is timed by uis.realtime: opened at 5000, it is still up at 5500 and gives
    // way at 6000.
    uis.realtime = 5000;
    Use("library");
    EXPECT_EQ(uis.menusp, 1);
    EXPECT_EQ(ActiveItemCount(), 0) << "the access screen has no items";
    EXPECT_EQ(uis.cursorVisible, 0);
    Frame(5500);
    EXPECT_EQ(ActiveItemCount(), 0);
    Frame(6000);
    EXPECT_EQ(uis.menusp, 1) << "after a second the console takes its place";
    ASSERT_NE(Bitmap(11), nullptr);
    EXPECT_STREQ(Bitmap(11)->text, "Ships");
    UI_CloseAllMenus();
    // This one opens at 6000, so its second is long over at 9000. If Escape left the change of
    // menus pending, the console would appear in that frame.
    Use("astrometrics");
    Key(K_ESCAPE);
    Frame(9000);
    EXPECT_EQ(uis.activemenu, nullptr) << "Escape on the access screen: the console does not open";
}

TEST_F(ConsoleTest, LibrarySubtopicsScrollAndHide) {
    // Subtopic 11 has no description but still counts and takes a row. With eight rows, items 15
    // to 22, eleven subtopics allow three scroll steps: the first shows S2 to S9, and the third
    // brings number 11 into the last row.
    fake.files["ext_data/sp_library.dat"] = TopicWithSubtopics(10) + "SUBTOPIC11 \"NoDesc\"\n";
    // Opens the console directly, without the access screen, so its items are there at once.
    UI_LibraryMenu(0);
    EXPECT_TRUE(Shown(5));
    EXPECT_FALSE(Shown(4));
    Activate(5);
    EXPECT_STREQ(Bitmap(15)->text, "S2");
    EXPECT_STREQ(Bitmap(22)->text, "S9");
    Activate(5);
    Activate(5);
    EXPECT_STREQ(Bitmap(22)->text, "NoDesc");
    EXPECT_TRUE(Bitmap(22)->generic.flags & MIF_HIDDEN) << "a subtopic without a description is hidden";
    EXPECT_FALSE(Shown(5));
}

TEST_F(ConsoleTest, LibraryNarrationAndTextDefaults) {
    fake.files["ext_data/sp_library.dat"] =
        "MAINTOPIC1 \"T\" SUBTOPIC1 \"a\" SUBDESC \"d\" TEXT \"x\" SOUND \"sound/a.wav\"\n"
        "SUBTOPIC2 \"b\" SUBDESC \"d\" TEXT \"y\" SOUND \"sound/b.wav\" STARTTEXTY 200";
    UI_LibraryMenu(0);
    EXPECT_EQ(typedText[1].y, 120) << "no STARTTEXTY: the text starts at 120";
    ASSERT_FALSE(fake.sounds.empty());
    EXPECT_EQ(fake.sounds.back(), (std::pair<int, int>{ fake.Sound("sound/a.wav"), 11 }));
    // Item 6 switches the narration. Turning it off plays the null sound on channel 11, where the
    // narration runs, since a new sound replaces the one playing on its channel.
    Activate(6);
    EXPECT_EQ(Bitmap(6)->textId, 213);
    EXPECT_EQ(fake.sounds.back(), (std::pair<int, int>{ fake.Sound("sound/null.wav"), 11 })) << "cuts the narration";
    fake.ClearRecords();
    Activate(6);
    EXPECT_EQ(Bitmap(6)->textId, 212);
    EXPECT_TRUE(fake.sounds.empty()) << "turning it on replays nothing";
    // Item 16 is the second subtopic. Its sound is heard because the narration is on again, and
    // its STARTTEXTY of 200 replaces the default.
    Activate(16);
    EXPECT_EQ(typedText[1].y, 200);
    EXPECT_EQ(fake.sounds.back(), (std::pair<int, int>{ fake.Sound("sound/b.wav"), 11 }));
}

// Exit and Escape both close the UI before they queue the subtopic's command. Only exit puts the
// player's model back, with the names chosen by the sex setting.
TEST_F(ConsoleTest, LibraryExitQueuesAfterClosingAndRestoresThePlayerModel) {
    fake.files["ext_data/sp_library.dat"] =
        "MAINTOPIC1 \"T\" SUBTOPIC1 \"a\" SUBDESC \"d\" SUBTOPIC2 \"b\" SUBDESC \"d\" MODELLEGS \"odd/default\" "
        "MODELTORSO \"odd/default\" MODELX 200 MODELY 50 COMMAND \"set seen 1\"";
    // Legs and torso are expected to get the same name, so there is no column for the torso.
    struct Case { const char *sex, *legs, *head; } cases[] = {
        { "male", "dravex/default", "vessik/default" },
        { "female", "dravexfemale/default", "teovanna/default" },
    };
    for (const Case &c : cases) {
        fake.cvars["sex"] = c.sex;
        // Clears the list for each round, so exactly one command is expected in both.
        WatchQueue();
        UI_LibraryMenu(0);
        Activate(16);
        EXPECT_EQ(fake.Cvar("legsmodel"), "odd/default");
        EXPECT_EQ(fake.Cvar("torsomodel"), "odd/default");
        Frame(100);   // draws the character
        Activate(10);
        EXPECT_EQ(uis.activemenu, nullptr);
        ASSERT_EQ(QueuedWithPause().size(), 1u);
        EXPECT_EQ(QueuedWithPause()[0], (std::pair<std::string, std::string>{ "set seen 1\n", "0" }));
        EXPECT_EQ(fake.Cvar("legsmodel"), c.legs) << c.sex;
        EXPECT_EQ(fake.Cvar("torsomodel"), c.legs) << c.sex;
        EXPECT_EQ(fake.Cvar("headmodel"), c.head) << c.sex;
    }
    WatchQueue();
    UI_LibraryMenu(0);
    Activate(16);
    // Set by hand, so the 0 recorded with the command must come from closing the console.
    fake.cvars["cl_paused"] = "1";
    Key(K_ESCAPE);
    EXPECT_EQ(uis.activemenu, nullptr);
    ASSERT_EQ(QueuedWithPause().size(), 1u);
    EXPECT_EQ(QueuedWithPause()[0].second, "0") << "Escape also closes before it queues the command";
    EXPECT_EQ(fake.Cvar("legsmodel"), "odd/default") << "Escape keeps the subtopic's model";
}

// ---- Dravex mini-game ------------------------------------------------------------------------

TEST_F(ConsoleTest, DravexStartSwitchesTheTourOnAndUsesTheTrigger) {
    WatchQueue();
    Use("dravexgame");
    // Item 106 starts the game. It sets the variable and also queues the use command, while item
    // 103 below only leaves.
    Activate(106);
    EXPECT_EQ(fake.Cvar("cg_virtualHalvern"), "1");
    ASSERT_EQ(QueuedWithPause().size(), 1u);
    EXPECT_EQ(QueuedWithPause()[0], (std::pair<std::string, std::string>{ "use _lumidrome_minigame\n", "0" }));
    // The start above has set the variable, so the list is emptied and the search covers just the
    // second visit.
    fake.cvarSets.clear();
    Use("dravexgame");
    Activate(103);
    EXPECT_EQ(uis.activemenu, nullptr);
    // The entries begin with the variable's name, so a match at position 0 finds it whatever value
    // was set.
    EXPECT_TRUE(std::none_of(fake.cvarSets.begin(), fake.cvarSets.end(),
                             [](const std::string &s) { return s.rfind("cg_virtualHalvern", 0) == 0; }));
}

// ---- status consoles -------------------------------------------------------------------------

TEST_F(ConsoleTest, TacticalTogglesFlip) {
    Use("tactical");
    EXPECT_EQ(ActiveItemCount(), 10);
    // The state is read from two colours: on is CT_VDKPURPLE1 with focus CT_DKPURPLE1, off is
    // CT_DKPURPLE1 with focus CT_LTPURPLE1.
    menuBitmap_t *t = Bitmap(104);
    EXPECT_EQ(t->color, CT_VDKPURPLE1) << "on at opening";
    Activate(104);
    EXPECT_EQ(t->color, CT_DKPURPLE1);
    EXPECT_EQ(t->focusColor, CT_LTPURPLE1);
    Activate(104);
    EXPECT_EQ(t->color, CT_VDKPURPLE1) << "twice: on again";
    EXPECT_EQ(t->focusColor, CT_DKPURPLE1);
    Activate(106);
    EXPECT_NE(uis.activemenu, nullptr) << "the panel buttons do nothing";
    // Left off when the console closes, so finding it on after reopening shows a reset and not a
    // kept state.
    Activate(104);
    UI_CloseAllMenus();
    Use("tactical");
    EXPECT_EQ(Bitmap(104)->color, CT_VDKPURPLE1) << "toggles return to their opening state";
}

TEST_F(ConsoleTest, NavigationSlidersHoldOneValueAtATime) {
    Use("navigation");
    menuSlider_t *speed = reinterpret_cast<menuSlider_t *>(uis.activemenu->items[1]);
    menuSlider_t *heading = reinterpret_cast<menuSlider_t *>(uis.activemenu->items[2]);
    // The casts above hold only if the item really is a slider, so the test stops here if it is
    // not.
    ASSERT_EQ(speed->generic.type, unsigned(MIT_SLIDER));
    // Writing curvalue directly runs no callback, so the test calls it as the menu would. The
    // callback of the moved slider has to clear the other one and swap their colours.
    speed->curvalue = 12;
    heading->curvalue = 20;
    speed->generic.callback(&speed->generic, MEV_ACTIVATED);
    EXPECT_EQ(heading->curvalue, 0);
    EXPECT_EQ(speed->color, CT_DKPURPLE1);
    EXPECT_EQ(heading->color, CT_VDKPURPLE1);
    heading->curvalue = 9;
    heading->generic.callback(&heading->generic, MEV_ACTIVATED);
    EXPECT_EQ(speed->curvalue, 0);
    EXPECT_EQ(heading->color, CT_DKPURPLE1);
    menuFieldItem_t *field = reinterpret_cast<menuFieldItem_t *>(uis.activemenu->items[3]);
    Menu_MoveCursorTo(uis.activemenu, 3);
    // K_CHAR_FLAG marks the key as a typed character, which is what a text field takes in.
    for (char c : std::string("1234567"))
        Key(K_CHAR_FLAG | c);
    EXPECT_STREQ(field->field.buffer, "1234567") << "typing edits the field and does nothing else";
    EXPECT_TRUE(fake.commands.empty());
    Key(K_ESCAPE);
    // The item pointers taken earlier are read again after this, so the test relies on the console
    // using the same item records at each opening.
    Use("navigation");
    EXPECT_EQ(heading->curvalue, 9) << "the sliders keep their values between openings";
    EXPECT_STREQ(field->field.buffer, "1234567") << "as do the fields";
}

TEST_F(ConsoleTest, OperationsSlidersResetAtEveryOpening) {
    Use("ui_ops_unused");   // not a console id: nothing opens
    EXPECT_EQ(uis.activemenu, nullptr);
    fake.args = { "ui_ops" };
    UI_RunCommand();
    // Collected by type and in item order, so the test does not depend on where the sliders stand
    // among the other items.
    std::vector<menuSlider_t *> sliders;
    for (int i = 0; i < uis.activemenu->nitems; i++)
        if (uis.activemenu->items[i]->type == MIT_SLIDER)
            sliders.push_back(reinterpret_cast<menuSlider_t *>(uis.activemenu->items[i]));
    ASSERT_EQ(sliders.size(), 6u);
    sliders[0]->curvalue = 30;
    // A slider may have no callback, so it is called only if there is one; void() gives both
    // branches the same type.
    sliders[0]->generic.callback ? sliders[0]->generic.callback(&sliders[0]->generic, MEV_ACTIVATED) : void();
    EXPECT_EQ(sliders[1]->curvalue, 28) << "moving one slider changes only that one";
    Key(K_ESCAPE);
    UI_RunCommand();
    // Read from the reopened menu and not through the old pointers. The first slider was left at
    // 30 and must be back at its opening value of 8.
    std::vector<float> values;
    for (int i = 0; i < uis.activemenu->nitems; i++)
        if (uis.activemenu->items[i]->type == MIT_SLIDER)
            values.push_back(reinterpret_cast<menuSlider_t *>(uis.activemenu->items[i])->curvalue);
    EXPECT_EQ(values, (std::vector<float>{ 8, 28, 18, 15, 20, 25 }));
    Activate(104);
    EXPECT_EQ(Bitmap(104)->color, CT_VDKPURPLE1) << "an operations toggle off at opening turns on";
}

// The UI's clock stands still during play. An access screen that took its start from the last menu
// frame, 5000, would find its second over in the first frame at 65016 and never be seen.
TEST_F(ConsoleTest, LibraryAccessScreenOpenedFromPlayLastsItsSecond) {
    // The menus' last frame, then a minute of play in which only the engine's clock ran.
    fake.engineMsec = 20000;
    Frame(5000);
    fake.engineMsec = 80000;
    Use("library");
    struct Step { int at; bool console; const char *why; } steps[] = {
        { 16, false, "the first frame shows the access screen" },
        { 999, false, "for a second" },
        { 1000, true, "then the console takes its place" },
    };
    for (const Step &s : steps) {
        fake.engineMsec = 80000 + s.at;
        // The UI's clock runs 15000 behind the engine's, 5000 against 20000 above, so 80016 on the
        // engine's clock goes with 65016 here.
        Frame(65000 + s.at);
        // The access screen has no items, so item 11 exists only once the console is open.
        EXPECT_EQ(Bitmap(11) != nullptr, s.console) << s.why;
    }
}
