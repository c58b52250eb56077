// The welcome splash, the main menu, the quit menu and the logout and demo screens, driven by
// keys and frames as the engine drives them.
#include "tests/uimenus/menus_fixture.h"

namespace {

// The two counts are equal, so a count alone cannot tell these menus apart. The stack depth does:
// menusp is 0 on the main menu and 1 on the quit menu above it.
enum { MAIN_MENU_ITEMS = 22, QUIT_MENU_ITEMS = 22 };

// No menu is opened here, because several tests need to see the first opening of the main menu,
// which shows the splash.
class FrontEndTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        Start();
    }
};

} // namespace

TEST_F(FrontEndTest, FirstStartRunsTheSplashThenTheMainMenu) {
    UI_SetActiveMenu("main", nullptr);
    EXPECT_EQ(fake.Cvar("sv_killserver"), "1");
    EXPECT_EQ(ActiveItemCount(), 0) << "the splash has no items";
    EXPECT_EQ(uis.versionHidden, 1);
    ASSERT_FALSE(fake.sounds.empty());
    EXPECT_EQ(fake.sounds.front(), std::make_pair(fake.Sound("sound/voice/computer/menu/welcome.wav"), 10));

    Frame(0);   // the first frame, as the clock starts
    Frame(4000);
    EXPECT_EQ(ActiveItemCount(), 0) << "the splash lasts four seconds";
    Frame(4001);
    EXPECT_EQ(ActiveItemCount(), MAIN_MENU_ITEMS);
    EXPECT_EQ(uis.menusp, 0) << "the main menu is the floor of the stack";
    EXPECT_EQ(uis.versionHidden, 0);
    EXPECT_EQ(uis.cursorVisible, 1);
    EXPECT_EQ(fake.Cvar("cg_virtualHalvern"), "0");

    // Closing the menus does not bring the splash back; the same load remembers that it was shown.
    // Only the new UI_Init below does.
    UI_CloseAllMenus();
    UI_SetActiveMenu("main", nullptr);
    EXPECT_EQ(ActiveItemCount(), MAIN_MENU_ITEMS) << "the splash shows once per load";

    UI_Init(UI_API_VERSION, &fake.table);
    UI_SetActiveMenu("main", nullptr);
    EXPECT_EQ(ActiveItemCount(), 0) << "a new load shows it again";
}

TEST_F(FrontEndTest, TheWelcomeSplashLastsFourSecondsHoweverLongTheStartTook) {
    // A frameBeforeOpening of -1 draws no frame before the menu opens. The splash then counts from
    // its first frame, so 3000 gives 3000 + 4000 = 7000 as its last moment. Opened after a frame
    // at 500 it lasts until 4500, not until 600 + 4000.
    struct Case { int frameBeforeOpening; int firstFrame; int lastSplashFrame; const char *why; } cases[] = {
        { -1, 3000, 7000, "opened before any frame, it counts from its first frame, not from the clock's 0" },
        { -1, 9000, 13000, "even when the start took longer than the splash" },
        { 500, 600, 4500, "opened after a frame, it counts from that frame's time" },
    };
    for (const Case &c : cases) {
        // A new load for each case, since the splash shows once per load.
        UI_Init(UI_API_VERSION, &fake.table);
        if (c.frameBeforeOpening >= 0)
            Frame(c.frameBeforeOpening);
        UI_SetActiveMenu("main", nullptr);
        Frame(c.firstFrame);
        EXPECT_EQ(ActiveItemCount(), 0) << c.why;
        Frame(c.lastSplashFrame);
        EXPECT_EQ(ActiveItemCount(), 0) << c.why;
        Frame(c.lastSplashFrame + 1);
        EXPECT_EQ(ActiveItemCount(), MAIN_MENU_ITEMS) << c.why;
        // Pressed straight after the frame that ended the splash, so the main menu must already
        // take keys and have its first button selected.
        Key(K_ENTER);
        EXPECT_EQ(uis.activemenu->titleId, 7) << "so Enter after the splash presses new game: " << c.why;
    }
}

TEST_F(FrontEndTest, KeysThatEndTheWelcomeSplash) {
    struct Case { int key; bool ends; const char *why; } cases[] = {
        { K_ESCAPE, true, "Escape opens the main menu at once" },
        { K_ENTER, true, "so does Enter" },
        { K_SPACE, true, "and Space" },
        { K_MOUSE1, true, "and the mouse button" },
        { 'a', false, "other keys only sound" },
    };
    for (const Case &c : cases) {
        UI_Init(UI_API_VERSION, &fake.table);
        UI_SetActiveMenu("main", nullptr);
        // No frame is drawn, so the key alone must end the splash.
        Key(c.key);
        EXPECT_EQ(ActiveItemCount(), c.ends ? MAIN_MENU_ITEMS : 0) << c.why;
    }
}

TEST_F(FrontEndTest, WithoutTheFirstRunSetUpDoneTheSetUpOpensFirst) {
    enum { SETUP_ITEMS = 5 };
    // These three texts are the language names, and their order gives the indexes used below: 0 is
    // ENGLISH, 1 is DEUTSCH, 2 is FRANCAIS.
    SetNormalTexts({ { 375, "ENGLISH" }, { 376, "DEUTSCH" }, { 776, "FRANCAIS" } });
    fake.cvars["ui_initialsetup"] = "0";
    fake.cvars["g_language"] = "deutsch";
    fake.cvars["s_language"] = "martian";
    fake.cvars["k_language"] = "";
    fake.cvars["r_gamma"] = "1";
    UI_Init(UI_API_VERSION, &fake.table);
    // Written again so that it is 0 when the menu opens, whatever UI_Init did with it.
    fake.cvars["ui_initialsetup"] = "0";
    OpenMainMenu();   // Escape leaves the splash; the set-up does not let it go further
    ASSERT_EQ(ActiveItemCount(), SETUP_ITEMS) << "the set-up opens in place of the main menu";
    EXPECT_EQ(uis.menusp, 0);
    // The cast relies on the common item part being the first member of the spin control. It fits
    // items 1 to 3 only: 0 is the gamma slider and 4 is the done button.
    auto spin = [&](int index) { return reinterpret_cast<menuSpin_t *>(uis.activemenu->items[index]); };
    auto *gamma = reinterpret_cast<menuSlider_t *>(uis.activemenu->items[0]);
    // The slider holds ten times the gamma: 1 shows as 10, and 12 is written back as "1.2".
    EXPECT_FLOAT_EQ(gamma->curvalue, 10);
    EXPECT_EQ(spin(1)->curvalue, 1) << "the text language found without regard to case";
    EXPECT_EQ(spin(2)->curvalue, 0) << "a voice language not in the list starts at the first";
    EXPECT_EQ(spin(3)->curvalue, 0) << "an empty keyboard language starts at the first";

    Key(K_ESCAPE);
    EXPECT_EQ(ActiveItemCount(), SETUP_ITEMS) << "Escape cannot skip the set-up";
    EXPECT_EQ(fake.Cvar("ui_initialsetup"), "0");

    gamma->curvalue = 12;
    // Setting curvalue and calling the callback stands in for the player moving the control.
    gamma->generic.callback(&gamma->generic, MEV_ACTIVATED);
    EXPECT_EQ(fake.Cvar("r_gamma"), "1.2");

    // The value is an index into the control's own list, and the name is written as the list
    // spells it. The keyboard list is longer than the other two, as it has an entry 4.
    struct Case { int item, value; const char *cvar, *written; } cases[] = {
        { 1, 2, "g_language", "FRANCAIS" },
        { 2, 1, "s_language", "DEUTSCH" },
        { 3, 4, "k_language", "ITALIANO" },
    };
    for (const Case &c : cases) {
        spin(c.item)->curvalue = c.value;
        spin(c.item)->generic.callback(&spin(c.item)->generic, MEV_ACTIVATED);
        EXPECT_EQ(fake.Cvar(c.cvar), c.written) << c.cvar;
    }
    // The new text language's files are read at once, so the set-up's own texts change.
    std::string french = fake.files["ext_data/sp_normaltext.dat"];
    // The quotes are part of the search, so only the whole text "N827" matches, and the
    // replacement brings its own. If the text were not found, replace would throw.
    french.replace(french.find("\"N827\""), 6, "\"REGLAGES\"");
    // The language set by the first case above becomes part of the file name. The file is added
    // only after that case ran, so the old text must still be in use until the callback runs
    // again.
    fake.files["ext_data/sp_normaltext_FRANCAIS.dat"] = french;
    EXPECT_STREQ(UI_NormalText(827), "N827");
    spin(1)->generic.callback(&spin(1)->generic, MEV_ACTIVATED);
    EXPECT_STREQ(UI_NormalText(827), "REGLAGES");

    // Done: without hardware gamma the new gamma needs a video restart.
    fake.commands.clear();
    // The done button is the last of the five items. It records that the set-up is complete, which
    // lets the main menu open in its place.
    menuItem_t *done = uis.activemenu->items[4];
    done->callback(done, MEV_ACTIVATED);
    EXPECT_EQ(fake.Cvar("ui_initialsetup"), "1");
    EXPECT_TRUE(Queued("vid_restart\n"));
    EXPECT_EQ(ActiveItemCount(), MAIN_MENU_ITEMS);
}

TEST_F(FrontEndTest, EscapeYesAndTheLogoutScreenEndInQuit) {
    // A 0 in key or frame means that the step presses no key or draws no frame. No frame comes
    // before the logout screen opens, so its three seconds run from 0: 2999 still shows it and
    // 3001 quits.
    struct Step { int key; int frame; const char *expect; const char *why; } steps[] = {
        { K_ESCAPE, 0, "quit menu", "Escape on the main menu opens the quit menu" },
        { 'y', 0, "logout", "y confirms" },
        { 0, 2999, "logout", "the logout screen shows for three seconds" },
        { 0, 3001, "quit", "then the program quits" },
    };
    OpenMainMenu();
    for (const Step &s : steps) {
        if (s.key)
            Key(s.key);
        if (s.frame)
            Frame(s.frame);
        const std::string expect = s.expect;
        if (expect == "quit menu") {
            EXPECT_EQ(ActiveItemCount(), QUIT_MENU_ITEMS) << s.why;
            EXPECT_EQ(uis.menusp, 1) << s.why;
        } else if (expect == "logout") {
            // The logout screen has no items, so a count of 0 together with no quit command
            // identifies it.
            EXPECT_EQ(ActiveItemCount(), 0) << s.why;
            EXPECT_FALSE(Queued("quit\n")) << s.why;
        } else {
            EXPECT_TRUE(Queued("quit\n")) << s.why;
        }
    }
}

TEST_F(FrontEndTest, AKeyOnTheLogoutScreenQuitsOnTheNextFrame) {
    OpenMainMenu();
    Frame(100);
    Key(K_ESCAPE);
    // The capital letter confirms as well as the small one.
    Key('Y');
    Key(K_ENTER);
    EXPECT_FALSE(Queued("quit\n")) << "not at the key itself";
    // Only 16 ms after the keys, far short of three seconds, so the quit can only come from Enter.
    Frame(116);
    EXPECT_TRUE(Queued("quit\n"));
}

TEST_F(FrontEndTest, TheQuitButtonAndNoKeys) {
    // Five steps down from the first bar reach the sixth. The depth is the stack level afterwards:
    // 1 with the quit menu open, 0 back on the main menu.
    struct Case { std::vector<int> keys; int depth; const char *why; } cases[] = {
        { { K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_ENTER }, 1, "the sixth bar is quit" },
        { { K_ESCAPE, 'n' }, 0, "n on the quit menu goes back" },
        { { K_ESCAPE, K_ESCAPE }, 0, "so does Escape" },
    };
    OpenMainMenu();
    for (const Case &c : cases) {
        // Each case starts again from the main menu with its first bar selected. The splash does
        // not return, as it was already shown in this load.
        UI_CloseAllMenus();
        UI_SetActiveMenu("main", nullptr);
        for (int key : c.keys)
            Key(key);
        EXPECT_EQ(uis.menusp, c.depth) << c.why;
        if (c.depth) {
            EXPECT_EQ(ActiveItemCount(), QUIT_MENU_ITEMS) << c.why;
        }
    }
}

TEST_F(FrontEndTest, TheQuitMenusNumbersAndSensorSweepRunOnTheirClocks) {
    OpenMainMenu();
    Key(K_ESCAPE);
    ASSERT_EQ(ActiveItemCount(), QUIT_MENU_ITEMS);
    const int reveal = fake.Sound("sound/interface/button4.wav");
    const int ping = fake.Sound("sound/interface/sensorping.wav");
    // An unknown sound would give 0, and the counts below would then look for the wrong thing.
    ASSERT_GT(ping, 0);
    // Counts one sound on one channel, starting at a given record, so each stretch of time is
    // measured by itself.
    auto count = [&](int sfx, int channel, size_t from) {
        int n = 0;
        for (size_t i = from; i < fake.sounds.size(); i++)
            n += fake.sounds[i] == std::make_pair(sfx, channel);
        return n;
    };
    // Frames every 10 ms: new numbers at once, then four groups 50 ms apart, then 6 s of rest.
    const int start = uis.realtime;
    size_t mark = fake.sounds.size();
    // The four groups need about 200 ms, so 400 ms leaves room for them to finish before the rest
    // is measured.
    for (int t = 0; t <= 400; t += 10)
        Frame(start + t);
    EXPECT_EQ(count(reveal, 11, mark), 4) << "four groups of numbers revealed, one sound each";
    mark = fake.sounds.size();
    for (int t = 410; t <= 6000; t += 10)
        Frame(start + t);
    EXPECT_EQ(count(reveal, 11, mark), 0) << "the numbers rest for six seconds";
    EXPECT_GE(count(ping, 1, 0), 1) << "the sweep pings as it passes the middle";
    // The sweep crosses 77..550 in 7-unit steps every 75 ms: about 5.1 s a pass, a ping at each
    // wrap and while it passes the middle.
    mark = fake.sounds.size();
    for (int t = 6010; t <= 12000; t += 10)
        Frame(start + t);
    EXPECT_GE(count(reveal, 11, mark), 4) << "the numbers came back";
    // The stretch of 5990 ms is longer than one pass of 5.1 s and shorter than two. It therefore
    // holds at least one wrap and one crossing of the middle, and at most two of each, which gives
    // the limits 2 and 4.
    const int pings = count(ping, 1, mark);
    EXPECT_GE(pings, 2);
    EXPECT_LE(pings, 4);
}

TEST_F(FrontEndTest, ConfirmingQuitDependsOnTheMode) {
    // The logout and demo screens both have no items, so here the count only sets them apart from
    // the tour's dialog. The next test checks the demo pictures themselves.
    struct Case { const char *restrict, *tour; int lumidrome; const char *opened; int items; const char *why; } cases[] = {
        { "0", "0", 0, "", 0, "normally the logout screen" },
        { "1", "0", 0, "", 0, "the demo screens in the restricted mode" },
        { "0", "1", 0, "", 2, "the tour's save dialog (yes and no) in the ship tour" },
        { "0", "1", 1, "", 0, "but not in the lumidrome variant" },
    };
    OpenMainMenu();
    for (const Case &c : cases) {
        openedMenus.clear();
        UI_CloseAllMenus();
        UI_SetActiveMenu("main", nullptr);
        // Set after the main menu opens, because opening it puts cg_virtualHalvern back to "0".
        fake.cvars["fs_restrict"] = c.restrict;
        fake.cvars["cg_virtualHalvern"] = c.tour;
        // The variant is shared state and would carry over into the next case if it were not set
        // each time.
        uis.lumidromeVariant = c.lumidrome;
        Key(K_ESCAPE);
        Key('y');
        EXPECT_EQ(openedMenus.empty() ? "" : openedMenus.back(), std::string(c.opened)) << c.why;
        EXPECT_EQ(ActiveItemCount(), c.items) << c.why;
    }
}

TEST_F(FrontEndTest, TheDemoScreensEndInTheLogoutScreen) {
    fake.cvars["fs_restrict"] = "1";
    OpenMainMenu();
    Key(K_ESCAPE);
    Key('y');
    Frame(100);
    EXPECT_EQ(fake.DrawsOf(fake.Shader("menu/demo_screens/screen1.tga")).size(), 1u);
    Key(K_SPACE);
    // Space takes effect with this frame. The records are then cleared, so the frame at 300 must
    // show the second picture by itself.
    Frame(200);
    fake.ClearRecords();
    Frame(300);
    EXPECT_EQ(fake.DrawsOf(fake.Shader("menu/demo_screens/screen2.tga")).size(), 1u) << "Space ends a screen";
    Key(K_ESCAPE);
    fake.ClearRecords();
    Frame(400);
    EXPECT_EQ(fake.Sound("sound/voice/computer/menu/logout.wav") != 0, true);
    EXPECT_FALSE(fake.sounds.empty());
    // Logging out began by the frame at 400, so at 3500 its three seconds have passed.
    Frame(3500);
    EXPECT_TRUE(Queued("quit\n")) << "Escape on the second screen goes straight to logging out";
}

TEST_F(FrontEndTest, DemoTextsWrapAtSpaces) {
    // Small-font glyphs are 6 + c % 4 wide and each adds 2: "a" is 9, a space 8.
    std::string longText;
    // Each word is 7 * 9 = 63 wide, plus 8 for its space. Eight words take 8 * 71 = 568, and a
    // ninth would reach 568 + 63 = 631. The twenty words therefore break into lines of 8, 8 and 4.
    for (int i = 0; i < 20; i++)
        longText += "aaaaaaa ";   // 71 units a word with its space
    SetNormalTexts({ { 780, longText }, { 781, "-dash" } });
    fake.cvars["fs_restrict"] = "1";
    UI_Init(UI_API_VERSION, &fake.table);
    fake.cvars["ui_initialsetup"] = "1";
    OpenMainMenu();
    Key(K_ESCAPE);
    Key('y');
    fake.ClearRecords();
    Frame(100);
    std::vector<FakeDrawnText> texts = fake.FontTexts("gfx/2d/chars_medium");
    std::vector<std::string> lines;
    // The demo texts are picked out by their yellow (1, 1, 0), which leaves out other text drawn
    // in the same font.
    for (const FakeDrawnText &t : texts)
        if (t.color[0] == 1 && t.color[1] == 1 && t.color[2] == 0)
            lines.push_back(t.text);
    // Spaces draw no glyph, so a drawn line reads back without them.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(8 * 7, 'a')) << "eight words and their spaces are 568; the ninth passes 600";
    EXPECT_EQ(lines[1], std::string(8 * 7, 'a'));
    EXPECT_EQ(lines[2], std::string(4 * 7, 'a')) << "the end of the text ends a line";
    EXPECT_EQ(lines[3], "-dash");
    // Holds the x positions of the same yellow lines in the same order, so index 3 is the "-dash"
    // line here too. It starts at 10 instead of 26, 16 units further left.
    std::vector<float> ys;
    for (const FakeDrawnText &t : texts)
        if (t.color[0] == 1 && t.color[1] == 1 && t.color[2] == 0)
            ys.push_back(t.x);
    EXPECT_EQ(ys[3], 10.0f) << "a line beginning with - starts further left";
    EXPECT_EQ(ys[0], 26.0f);
}

TEST_F(FrontEndTest, AButtonPressedDuringTheIntroActsAtOnce) {
    OpenMainMenu();
    Frame(10);
    // A nonzero introTime means that the intro is still running. Without this check the test could
    // pass on a menu that had already settled.
    ASSERT_NE(uis.activemenu->introTime, 0.0f);
    Key(K_ENTER);
    EXPECT_EQ(uis.menusp, 1);
    EXPECT_EQ(uis.activemenu->titleId, 7) << "the new-game menu is open";
}

TEST_F(FrontEndTest, TheIntroEndsAfterItsThreePhases) {
    OpenMainMenu();
    // With no frame drawn yet the clock is 0, and the frames then begin at 1, since an introTime
    // of 0 stands for a finished intro.
    const int start = uis.realtime ? uis.realtime : 1;
    for (int t = start; t <= start + 2200; t += 50)
        Frame(t);
    EXPECT_EQ(uis.activemenu->introTime, 0.0f);
    // The count runs over all sounds since the start, so a label or end cap that sounded twice
    // would break it too.
    EXPECT_EQ(std::count(fake.sounds.begin(), fake.sounds.end(),
                         std::make_pair(fake.Sound("sound/interface/button7.wav"), int(UI_CHANNEL_KEYS))),
              16) << "a sound with each end cap and each label";
}

TEST_F(FrontEndTest, AHotSpotHoldsItsRowForTenSeconds) {
    OpenMainMenu();
    // A row's highlight shows only in its text colour: yellow for the active row, dark gold for
    // the others. The id must belong to a bitmap item.
    auto rowOf = [&](int id) { return reinterpret_cast<menuBitmap_t *>(ItemById(id))->textColor; };
    // Sets the clock to 1, so the hold that starts with the activation ends after 1 + 10000 and
    // the frame at 10002 is the first past it.
    Frame(1);
    Activate(206);   // shows row 15
    EXPECT_EQ(rowOf(206), CT_YELLOW);
    EXPECT_EQ(rowOf(201), CT_DKGOLD1);
    Frame(9000);
    EXPECT_EQ(rowOf(206), CT_YELLOW) << "the automatic cycle waits";
    Frame(10002);
    EXPECT_EQ(rowOf(206), CT_DKGOLD1);
    EXPECT_EQ(rowOf(213), CT_YELLOW) << "and then goes on with the next row, 16";
}

TEST_F(FrontEndTest, MainMenuButtonsOpenTheirMenus) {
    // The tour menu draws its own title; its continue button (204) tells it apart.
    struct Case { int id; int title; int items; int itemId; const char *why; } cases[] = {
        { 123, 11, 27, 922, "crew biographies" },
        { 122, 5, 6, 105, "space map" },
        { 103, 0, 11, 204, "ship tour" },
    };
    OpenMainMenu();
    for (const Case &c : cases) {
        UI_CloseAllMenus();
        UI_SetActiveMenu("main", nullptr);
        // Kept so that the check after the button can tell that another menu took its place before
        // anything is read from it.
        menu_t *mainMenu = uis.activemenu;
        Activate(c.id);
        ASSERT_NE(uis.activemenu, mainMenu) << c.why;
        EXPECT_EQ(uis.activemenu->titleId, c.title) << c.why;
        EXPECT_EQ(ActiveItemCount(), c.items) << c.why;
        EXPECT_NE(ItemById(c.itemId), nullptr) << c.why;
        Key(K_ESCAPE);
        // The main menu is the floor, not on the stack: the host opens it again once the menus close.
        EXPECT_EQ(uis.menusp, 0) << c.why << ": Escape leaves it";
    }
    UI_CloseAllMenus();
    UI_SetActiveMenu("main", nullptr);
    Activate(107);
    ASSERT_NE(uis.activemenu, nullptr);
    EXPECT_EQ(uis.activemenu->titleId, 1036) << "mods opens the mods menu";
    UI_CloseAllMenus();
    UI_SetActiveMenu("main", nullptr);
    Activate(120);
    ASSERT_NE(uis.activemenu, nullptr);
    EXPECT_EQ(uis.activemenu->titleId, 8) << "load opens the load menu";
    // Ids are looked up in the active menu, so 103 here is an item of the load menu, not the tour
    // button of the main menu.
    EXPECT_EQ(ItemById(103)->flags & MIF_HIDDEN, 0u);
    openedMenus.clear();
    menuItem_t settingsButton{};
    settingsButton.id = 105;   // the in-game menu's settings button
    // The event handler is called directly with an otherwise empty item, as it goes by the id.
    // This button skips the transition that the main menu's own settings button, 104, goes
    // through.
    UI_MainMenuEvent(&settingsButton, MEV_ACTIVATED);
    EXPECT_EQ(openedMenus, std::vector<std::string>{ "Settings()" }) << "105 opens the settings at once";
}

TEST_F(FrontEndTest, TheSettingsOpenAfterTheTransitionAndAtOnceLater) {
    OpenMainMenu();
    for (int t = 1; t <= 3000; t += 100)
        Frame(t);   // past the intro
    // Puts the clock at exactly 3000, so the 350 ms of transition end at 3350. The settings open
    // on the first frame after that.
    Frame(3000);
    Activate(104);
    EXPECT_EQ(ItemById(201)->flags, unsigned(MIF_HIDDEN));
    Frame(3300);
    EXPECT_TRUE(openedMenus.empty()) << "350 ms of transition";
    // Cleared so that the chart is looked for only in the frame at 3350.
    fake.ClearRecords();
    Frame(3350);
    EXPECT_EQ(fake.DrawsOf(fake.Shader("menu/special/quadrants.tga")).size(), 0u) << "the chart gives way to the panel";
    EXPECT_TRUE(openedMenus.empty());
    Frame(3351);
    EXPECT_EQ(openedMenus, std::vector<std::string>{ "Settings()" });

    openedMenus.clear();
    UI_CloseAllMenus();
    UI_SetActiveMenu("main", nullptr);
    // The clock goes on from where it was, and the reopened menu gets three seconds to finish its
    // intro again.
    for (int t = 4000; t <= 7000; t += 100)
        Frame(t);
    Frame(7000);
    Activate(104);
    // Only 16 ms after the button, far less than the first time's 350 ms.
    Frame(7016);
    EXPECT_EQ(openedMenus, std::vector<std::string>{ "Settings()" }) << "the second time on the next frame";
}

TEST_F(FrontEndTest, QuadrantLabelsPutTheCommonWordFirstInTheThirdLanguage) {
    SetNormalTexts({ { 375, "ENGLISH" }, { 376, "GERMAN" }, { 776, "FRENCH" } });
    // 38 is the quadrant's name and 42 the word that the labels share. The language is matched
    // against the three names without regard to case, so "French" finds the third.
    struct Case { const char *language; int first, second; const char *why; } cases[] = {
        { "english", 38, 42, "the name first" },
        { "French", 42, 38, "the third language puts the common word first" },
        { "ORVESHI", 38, 42, "no match counts as the first language" },
    };
    for (const Case &c : cases) {
        // OpenMainMenu expects the splash and leaves it by Escape, so each case needs a new load
        // to bring the splash back.
        UI_Init(UI_API_VERSION, &fake.table);
        fake.cvars["ui_initialsetup"] = "1";
        fake.cvars["g_language"] = c.language;
        OpenMainMenu();
        auto *label = reinterpret_cast<menuBitmap_t *>(ItemById(209));
        EXPECT_EQ(label->textId, c.first) << c.why;
        EXPECT_EQ(label->textId2, c.second) << c.why;
    }
}

TEST_F(FrontEndTest, TheStudioSplashReturnsToTheQuitMenu) {
    OpenMainMenu();
    Frame(10);
    Key(K_ESCAPE);
    // Opens the splash at 10 on top of the quit menu, so it is level 2 of the stack. It lasts ten
    // seconds, and the frame at 10011 is the first past them.
    Activate(310);
    EXPECT_EQ(uis.menusp, 2);
    EXPECT_EQ(uis.versionHidden, 1);
    Frame(10011);
    EXPECT_EQ(uis.menusp, 1);
    EXPECT_EQ(ActiveItemCount(), QUIT_MENU_ITEMS);
    EXPECT_EQ(uis.versionHidden, 0);
}

TEST_F(FrontEndTest, TheStarChartIsDrawnInItsOwnColoursInTheIntroAndAfter) {
    OpenMainMenu();
    const int chart = fake.Shader("menu/special/quadrants.tga");
    ASSERT_NE(chart, 0);
    const int start = uis.realtime ? uis.realtime : 1;
    // The intro is over by 2200 ms, so the first time falls inside it and the second well after
    // it.
    for (int t : { start + 10, start + 3000 }) {
        fake.ClearRecords();
        Frame(t);
        const std::vector<FakeDrawCall> draws = fake.DrawsOf(chart);
        // Must hold before draws[0] is read.
        ASSERT_EQ(draws.size(), 1u) << "at " << t - start << " ms";
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(draws[0].color[i], 1.0f) << "the frame's footer colour must not tint the chart, at "
                                               << t - start << " ms";
    }
}

TEST_F(FrontEndTest, TheModsMenuListsTheFoldersAndSwitchesToTheChosenOne) {
    // Static, because the lambda given to the function table below cannot capture anything. It is
    // cleared first, so a repeated run does not add to an old list.
    static std::string modList;
    // "$modlist" pairs: folder, description. A name too long for its field is not offered (cut,
    // it would name another folder); a long description is cut.
    modList.clear();
    for (const std::string &text : { std::string("kvplus"), std::string("More of the same"),
                                     std::string("averyveryverylongname"), std::string("Long"),
                                     std::string("exactly15charsx"), std::string(60, 'd') }) {
        // Every string ends with its own zero byte, so the six strings read back as three pairs.
        modList += text;
        modList.push_back('\0');
    }
    fake.table.ListFiles = [](const char *folder, const char *extension, char *buffer, int size) {
        // Any other listing is answered with no files, so only the request for mods sees this
        // data.
        if (strcmp(folder, "$modlist") || extension[0])
            return 0;
        memcpy(buffer, modList.data(), std::min(modList.size(), size_t(size)));
        // The number of pairs, not of strings.
        return 3;
    };
    SetNormalTexts({ { 1038, "The base game" } });
    UI_Init(UI_API_VERSION, &fake.table);
    fake.cvars["ui_initialsetup"] = "1";
    OpenMainMenu();
    Activate(107);
    auto *list = reinterpret_cast<menuScrollList_t *>(ItemById(12));
    ASSERT_NE(list, nullptr);
    // The base game comes first, then the two folders that fit. The name of 21 characters is
    // dropped and the one of 15 is kept, right after kvplus with no gap, so it is row 2.
    ASSERT_EQ(list->numitems, 3);
    EXPECT_STREQ(list->itemnames[0], "The base game");
    EXPECT_STREQ(list->itemnames[1], "More of the same");
    EXPECT_EQ(strlen(list->itemnames[2]), 47u) << "descriptions are cut to 47 characters";
    EXPECT_NE(fake.Printed().find("3 mods parsed\n"), std::string::npos);

    // Row 0 is the base game, which is chosen by an empty folder name.
    struct Case { int row; const char *folder; } cases[] = { { 2, "exactly15charsx" }, { 0, "" } };
    for (const Case &c : cases) {
        // Choosing a mod closes the menu, so each case opens it again.
        UI_CloseAllMenus();
        UI_SetActiveMenu("main", nullptr);
        Activate(107);
        fake.commands.clear();
        // The row is set directly, and the button below reads it from the list.
        reinterpret_cast<menuScrollList_t *>(ItemById(12))->curvalue = c.row;
        Activate(11);
        EXPECT_EQ(fake.Cvar("fs_game"), c.folder);
        EXPECT_TRUE(Queued("vid_restart;"));
        EXPECT_TRUE(!uis.activemenu || uis.activemenu->titleId != 1036) << "the menu closes";
    }
}
