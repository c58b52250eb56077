// The in-game menu's screen: what Escape in play opens, its buttons by game state, the keys that
// walk it, and the suit panel that explains one part at a time.
#include "tests/uimenus/menus_fixture.h"

#include <algorithm>

namespace {

// Opens the real in-game menu by name and drives it with frames, keys, activations and the
// pointer. The results are read from uis, from the fake engine's records and from the suit panel's
// current topic and lines. The panel works on the time passed to Frame, so the timing tests pick
// their frame times to the millisecond.
class InGameMenuTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        Start();
    }
    void OpenInGame(const char *id = "") {
        UI_SetActiveMenu("ingame", id);
        // Tests count sounds and commands from here on, so whatever opening the menu recorded is
        // dropped.
        fake.ClearRecords();
    }
    menuItem_t *Focused() { return Menu_FocusedItem(uis.activemenu); }
    // The panel's next-advance time outlives the menu, also from one test to the next; a test
    // that counts on it starts far past any time an earlier one used.
    static int FreshTime() {
        static int base = 0;
        // The first call gives 10000000, the second 20000000, so each caller has ten million
        // milliseconds to itself; an int has room for 214 calls.
        return base += 10000000;
    }
    // The cast is unchecked: the id must belong to a text item.
    menuText_t *Label(int id) { return reinterpret_cast<menuText_t *>(ItemById(id)); }
    // The part picture is the item added right after its label.
    menuItem_t *PartPicture(int labelId) { return uis.activemenu->items[ItemById(labelId)->position + 1]; }
};

} // namespace

TEST_F(InGameMenuTest, EscapeInPlayOpensAMenuThatTakesTheKeys) {
    // Starts unpaused, so that the "1" checked below can only come from opening the menu.
    fake.cvars["cl_paused"] = "0";
    OpenInGame();
    ASSERT_NE(uis.activemenu, nullptr) << "the stand-in drew nothing and left the player stuck";
    EXPECT_EQ(uis.activemenu->titleId, 249);
    EXPECT_EQ(uis.menusp, 1) << "the stack starts empty";
    EXPECT_EQ(uis.inGame, 1);
    EXPECT_EQ(fake.inputFocus & KEYCATCH_UI, KEYCATCH_UI);
    EXPECT_EQ(fake.Cvar("cl_paused"), "1") << "the game pauses";
    EXPECT_EQ(Focused()->id, 124) << "the cursor starts on the first button";
    // The records were cleared on opening, so a frame has to be drawn before the suit can be found
    // in them.
    Frame(100);
    EXPECT_NE(fake.DrawsOf(fake.Shader("menu/suit/breakout_suit.tga")).size(), 0u) << "the suit is drawn";
    Key(K_ESCAPE);
    EXPECT_EQ(uis.activemenu, nullptr) << "Escape again goes back to the game";
    EXPECT_EQ(fake.Cvar("cl_paused"), "0");
}

TEST_F(InGameMenuTest, KeySequencesWalkTheButtons) {
    // The keys walk a ring of seven buttons: six steps forward from 124 reach 126, and a seventh,
    // or a single step back from 124, wraps round.
    struct Case { std::vector<int> keys; int focused; const char *why; } cases[] = {
        { {}, 124, "resume first" },
        { { K_DOWNARROW }, 125, "then save" },
        { { K_DOWNARROW, K_DOWNARROW, K_DOWNARROW }, 105, "settings after load" },
        { { K_TAB, K_TAB, K_TAB, K_TAB, K_TAB, K_TAB }, 126, "the screenshot button is the last a key reaches" },
        { { K_TAB, K_TAB, K_TAB, K_TAB, K_TAB, K_TAB, K_TAB }, 124, "the labels are mouse-only, so the cursor wraps to resume" },
        { { K_UPARROW }, 126, "up from the first wraps to the last button" },
    };
    for (const Case &c : cases) {
        // Opening again puts the cursor back on resume, from which every case counts its keys.
        OpenInGame();
        for (int key : c.keys)
            Key(key);
        ASSERT_NE(Focused(), nullptr) << c.why;
        EXPECT_EQ(Focused()->id, c.focused) << c.why;
    }
}

TEST_F(InGameMenuTest, EnterActsOnTheFocusedButton) {
    struct Case { std::vector<int> keys; int title; const char *command; const char *why; } cases[] = {
        { { K_ENTER }, 0, "", "resume closes the menu" },
        { { K_DOWNARROW, K_ENTER }, 6, "", "save opens the save menu" },
        { { K_DOWNARROW, K_DOWNARROW, K_ENTER }, 8, "", "load opens the load menu" },
        { { K_UPARROW, K_ENTER }, 0, "wait; wait; wait; wait; screenshot\n", "the screenshot closes the menus first" },
        { { K_TAB, K_TAB, K_TAB, K_TAB, K_TAB, K_ENTER }, 4, "", "quit asks first" },
    };
    for (const Case &c : cases) {
        // An earlier case may have left the save or load menu open. The opening that follows also
        // clears the records, or the screenshot command of the fourth case would still be the
        // first one when the quit case looks.
        UI_CloseAllMenus();
        OpenInGame();
        for (int key : c.keys)
            Key(key);
        if (c.title) {
            ASSERT_NE(uis.activemenu, nullptr) << c.why;
            EXPECT_EQ(uis.activemenu->titleId, c.title) << c.why;
        } else {
            EXPECT_EQ(uis.activemenu, nullptr) << c.why;
        }
        EXPECT_EQ(fake.commands.empty() ? "" : fake.commands[0], std::string(c.command)) << c.why;
    }
}

TEST_F(InGameMenuTest, ButtonsFollowTheGameState) {
    // The two buttons grey differently: save keeps its highlight flag beside MIF_GRAYED, while
    // load is left with MIF_GRAYED alone. That is why whole flag words are compared and not just
    // the grey bit.
    struct Case { int allows; const char *tour; bool tourSave; unsigned saveFlags, loadFlags; int quitText; const char *why; } cases[] = {
        { 1, "0", false, MIF_HIGHLIGHT_IF_FOCUS, MIF_HIGHLIGHT_IF_FOCUS, 19, "a campaign game" },
        { 0, "0", false, MIF_HIGHLIGHT_IF_FOCUS | MIF_GRAYED, MIF_HIGHLIGHT_IF_FOCUS, 19, "the game refuses saving: only save greys" },
        { 1, "1", false, MIF_HIGHLIGHT_IF_FOCUS, MIF_GRAYED, 237, "the tour without its save cannot load" },
        { 1, "1", true, MIF_HIGHLIGHT_IF_FOCUS, MIF_HIGHLIGHT_IF_FOCUS, 237, "the tour with its save can" },
    };
    for (const Case &c : cases) {
        fake.gameAllowsAction = 1;
        fake.cvars["cg_virtualHalvern"] = c.tour;
        saves.clear();
        if (c.tourSave)
            saves["virtual"] = FakeSave{ "tour", "10:00:00", "01/01/27", "deck02", true };
        UI_SetActiveMenu("ingame", "");   // the stack itself asks the game too
        // The case's answer takes effect only now, after the menu has been allowed to open; the
        // direct call below sets the buttons up again from it.
        fake.gameAllowsAction = c.allows;
        UI_InGameMenu();
        // Whether the pointer happens to rest on the button is not part of the case, so that flag
        // is masked out.
        EXPECT_EQ(ItemById(125)->flags & ~MIF_HASMOUSEFOCUS, c.saveFlags) << c.why;
        EXPECT_EQ(ItemById(111)->flags & ~MIF_HASMOUSEFOCUS, c.loadFlags) << c.why;
        EXPECT_EQ(reinterpret_cast<menuBitmap_t *>(ItemById(108))->textId, c.quitText) << c.why;
        EXPECT_EQ(ItemById(124)->flags, unsigned(MIF_HIGHLIGHT_IF_FOCUS)) << c.why << ": resume is always live";
    }
}

TEST_F(InGameMenuTest, TheLumidromeVariantComesFromTheId) {
    // The whole id has to match, in either letter case: "HOLOS" is refused although it begins with
    // "HOLO". The empty id comes after two matches, so it also shows that an earlier 1 is reset.
    struct Case { const char *id; int variant; } cases[] = { { "HOLO", 1 }, { "holo", 1 }, { "", 0 }, { "HOLOS", 0 } };
    for (const Case &c : cases) {
        OpenInGame(c.id);
        EXPECT_EQ(uis.lumidromeVariant, c.variant) << c.id;
    }
}

TEST_F(InGameMenuTest, TheSuitPanelAdvancesEveryFiveSeconds) {
    const int t0 = FreshTime();
    Frame(t0 + 20000);   // a while in the game
    OpenInGame();
    EXPECT_EQ(UI_SuitPanel_Topic(), 0) << "nothing shown before the first frame";
    Frame(t0 + 20100);
    EXPECT_EQ(UI_SuitPanel_Topic(), 11) << "the next-advance time had passed: topic 11 at once";
    EXPECT_EQ(Label(322)->color, CT_YELLOW);
    EXPECT_EQ(PartPicture(322)->flags & MIF_HIDDEN, 0u);
    const std::pair<int, int> click{ fake.Sound("sound/interface/button3.wav"), int(UI_CHANNEL_KEYS) };
    EXPECT_EQ(std::count(fake.sounds.begin(), fake.sounds.end(), click), 1) << "one click with each change";
    // The topic appeared at t0 + 20100, so its five seconds end at t0 + 25100. The change needs a
    // time past that point, not equal to it, hence one millisecond more in the next frame.
    Frame(t0 + 25100);
    EXPECT_EQ(UI_SuitPanel_Topic(), 11) << "not before five seconds have passed";
    Frame(t0 + 25101);
    EXPECT_EQ(UI_SuitPanel_Topic(), 12);
    EXPECT_EQ(Label(322)->color, CT_DKBROWN1) << "the previous label dims";
    EXPECT_NE(PartPicture(322)->flags & MIF_HIDDEN, 0u) << "and its part is hidden";
    int t = t0 + 25101;
    // Steps of 5001 pass each deadline by one millisecond. Five frames, from t0 + 30102 to t0 +
    // 50106, show topics 13 to 17, and the sixth, at t0 + 55107, wraps to 10.
    for (int topic = 13; topic <= 17; topic++)
        Frame(t += 5001);
    EXPECT_EQ(UI_SuitPanel_Topic(), 17);
    Frame(t += 5001);
    EXPECT_EQ(UI_SuitPanel_Topic(), 10) << "after 17 comes 10";
}

TEST_F(InGameMenuTest, AChosenTopicIsHeldForTenSeconds) {
    OpenInGame();
    Frame(1000);
    // Choosing at time 1000 replaces whatever advance time an earlier test left, so no fresh time
    // is needed here. The hold runs to 11000: the frame at 10999 keeps topic 13 and the one at
    // 11001 moves on.
    Activate(324);
    EXPECT_EQ(UI_SuitPanel_Topic(), 13);
    EXPECT_EQ(Label(324)->color, CT_YELLOW);
    Frame(1000 + 9999);
    EXPECT_EQ(UI_SuitPanel_Topic(), 13) << "held";
    Frame(1000 + 10001);
    EXPECT_EQ(UI_SuitPanel_Topic(), 14) << "then the cycle goes on";
}

TEST_F(InGameMenuTest, DescriptionsWrapIntoEightLinesAtMost) {
    // Tiny-font widths of the fake font are 4 + c % 4, plus 1 per character.
    const std::string word(40, 'a');   // 'a' is 97: 5 + 1 = 6 units, 240 in all: wider than a line
    // With 'a' at 6 units, 26 letters (156 units) stay on a line and a 27th (162) overflows, so 40
    // letters split into 26 and 14. A 'b' is 7 units, so 20 of them take 140 and a second such
    // word cannot join them. The last text has 360 letters, enough for 14 lines, of which the
    // first 208 letters are kept.
    struct Case { std::string text; std::vector<std::string> lines; const char *why; } cases[] = {
        { "short text", { "short text" }, "a text that fits is one line" },
        { std::string(20, 'b') + " " + std::string(20, 'b'), { std::string(20, 'b'), std::string(20, 'b') },
          "a line that grows too wide breaks at its last blank, the blank dropped" },
        { word, { word.substr(0, 26), word.substr(26) }, "a word wider than a line is cut where it overflows" },
        { std::string(12 * 30, 'a'), std::vector<std::string>(8, std::string(26, 'a')), "no more than eight lines are kept" },
    };
    for (const Case &c : cases) {
        SetNormalTexts({ { 262, c.text } });
        // Runs again after the text is replaced, so that the panel opened next shows this case's
        // description.
        UI_Init(UI_API_VERSION, &fake.table);
        OpenInGame();
        Activate(321);
        std::vector<std::string> lines;
        // An empty line marks the end of the text; the bound keeps the index within the eight
        // lines.
        for (int i = 0; i < 8 && UI_SuitPanel_Line(i)[0]; i++)
            lines.push_back(UI_SuitPanel_Line(i));
        EXPECT_EQ(lines, c.lines) << c.why;
    }
}

TEST_F(InGameMenuTest, ALabelIsChosenWithThePointer) {
    OpenInGame();
    // Over "ENERGY PACK" (324, at 466, 242); labels take no keys, only the pointer.
    uis.cursorx = 468;
    uis.cursory = 245;
    // Setting the cursor position does not move the focus by itself; this call finds the item
    // under it.
    Menu_PointerHover(uis.activemenu);
    ASSERT_EQ(Focused()->id, 324);
    Key(K_ENTER);
    // No frame runs in this test, so the panel cannot advance by itself and a topic other than 0
    // could only come from the key.
    EXPECT_EQ(UI_SuitPanel_Topic(), 0) << "Enter does not act on a mouse-only label";
    Key(K_MOUSE1);
    EXPECT_EQ(UI_SuitPanel_Topic(), 13);
    EXPECT_STREQ(UI_SuitPanel_Line(0), "N265") << "its description fills the panel";
}
