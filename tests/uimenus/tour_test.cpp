// The ship tour menu and the dialogs of saving, loading and leaving while the tour runs, driven
// by keys, buttons and frames as the engine drives them.
#include "tests/uimenus/menus_fixture.h"

namespace {

// The eleven items are back (103), the two character buttons (104 and 105), start (106), continue
// (204) and the six topics (220 to 225).
enum { TOUR_ITEMS = 11, ID_CONTINUE = 204, ID_NEW_TOUR = 106 };

// The tests work with an imitated host: the save list, the level files, the cvars and the command
// log are all set or read here, and no level is loaded.
class TourTest : public MenusTest {
protected:
    // Static because the ListFiles lambda captures nothing, as a plain function pointer must. It
    // outlives a test, so SetUp empties it.
    static inline std::vector<std::string> tourLevels;   // names the host lists in saves/hub/tour

    void SetUp() override {
        MenusTest::SetUp();
        tourLevels.clear();
        // Answers for one folder and one extension and reports no files for any other, so a search
        // in the wrong place finds nothing to wipe. The names are handed over as they stand, even
        // those without the extension.
        fake.table.ListFiles = [](const char *folder, const char *extension, char *buffer, int size) {
            if (strcmp(folder, "saves/hub/tour") || strcmp(extension, ".sav"))
                return 0;
            int count = 0, used = 0;
            for (const std::string &name : tourLevels) {
                // Names are packed one after the other, each with its ending zero: "deck02.sav"
                // takes 11 bytes, so the next name starts at offset 11. A name that no longer fits
                // ends the list whole, and is not cut or counted.
                if (used + int(name.size()) + 1 > size)
                    break;
                memcpy(buffer + used, name.c_str(), name.size() + 1);
                used += int(name.size()) + 1;
                count++;
            }
            return count;
        };
        Start();
        // Sets the clock to 1000 before a menu opens; the topic times in the tests below count
        // from there.
        Frame(1000);
    }
    // Drops the records made while opening, so a test sees what its own keys and frames cause.
    void OpenTour() {
        UI_TourMenu();
        fake.ClearRecords();
    }
    // Topic k is item 220 + k, with k from 0 to 5. The item must exist, as the result of ItemById
    // is used unchecked.
    int TopicColor(int topic) { return reinterpret_cast<menuBitmap_t *>(ItemById(220 + topic))->textColor; }
    // The topic drawn in the current-topic colour; -1 when none or more than one.
    int HighlightedTopic() {
        int found = -1;
        for (int k = 0; k < 6; k++)
            if (TopicColor(k) == CT_LTGOLD1)
                found = found < 0 ? k : -2;
        return found < 0 ? -1 : found;
    }
    // Answers in the order of the list and names a picture once, however often it was drawn. A
    // test can therefore compare the whole result to show that one picture and no other was drawn.
    std::vector<std::string> PicturesDrawn() {
        static const char *const pictures[] = {
            "hvt_bridge", "hvt_explore", "hvt_astrometric", "hvt_shuttle", "hvt_secrets",
            "hvt_lumidrome1", "hvt_lumidrome2", "hvt_lumidrome3", "hvt_lumidrome4",
        };
        std::vector<std::string> drawn;
        for (const char *p : pictures)
            if (!fake.DrawsOf(fake.Shader(std::string("menu/special/") + p + ".tga")).empty())
                drawn.push_back(p);
        return drawn;
    }
    int SoundsOn(const std::string &name, int channel) {
        int n = 0;
        // The channel must match too, so the same sound played elsewhere does not count.
        for (auto [sfx, ch] : fake.sounds)
            n += sfx == fake.Sound(name) && ch == channel;
        return n;
    }
    std::vector<std::string> TourCvarSets() {
        std::vector<std::string> sets;
        // True just when the text begins with this name. The "=" is part of the comparison, so a
        // cvar with a longer name does not match.
        for (const std::string &s : fake.cvarSets)
            if (s.rfind("cg_virtualHalvern=", 0) == 0)
                sets.push_back(s);
        return sets;
    }
};

} // namespace

TEST_F(TourTest, OpeningResetsTheCharacterAndGreysContinueWithoutATourSave) {
    struct Case { bool tourSave; const char *sex; bool continueGrey; const char *why; } cases[] = {
        { false, "female", true, "no tour save: continue is grey, and the character is male again" },
        { true, "female", false, "a tour save can be continued" },
    };
    for (const Case &c : cases) {
        // The save list is set before the menu opens, because the grey of the continue button is
        // checked right after opening.
        saves.clear();
        if (c.tourSave)
            AddSave("virtual", "tour", "01/02/26", "10:00:00");
        // Set to another value first in the first case, so "male" afterwards must come from
        // opening the menu.
        fake.cvars["sex"] = c.sex;
        OpenTour();
        ASSERT_EQ(ActiveItemCount(), TOUR_ITEMS) << c.why;
        EXPECT_EQ((ItemById(ID_CONTINUE)->flags & MIF_GRAYED) != 0, c.continueGrey) << c.why;
        EXPECT_EQ(fake.Cvar("sex"), "male") << c.why;
        EXPECT_EQ(fake.Cvar("headmodel"), "vessik/default") << c.why;
        // The blinking button marks the current character, here the first of the two.
        EXPECT_NE(ItemById(104)->flags & MIF_BLINK, 0u) << c.why;
        EXPECT_EQ(ItemById(105)->flags & MIF_BLINK, 0u) << c.why;
        EXPECT_EQ(HighlightedTopic(), 0) << c.why;
        UI_CloseAllMenus();
    }
}

TEST_F(TourTest, KeysWalkTheTourMenu) {
    // Focus starts on back (103); the grey continue button is passed over; wrap is on.
    struct Case { std::vector<int> keys; bool tourSave; const char *expect; const char *why; } cases[] = {
        { { K_ENTER }, false, "closed", "back leaves the menu" },
        { { K_DOWNARROW, K_DOWNARROW, K_ENTER }, false, "female", "the second character button" },
        { { K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_ENTER }, false, "new tour", "start without a save starts at once" },
        { { K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_ENTER }, true, "asked", "start with a save asks first" },
        { { K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_ENTER }, false, "topic 0", "grey continue is passed over" },
        { { K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_DOWNARROW, K_ENTER }, true, "continued", "continue loads the tour save" },
        { { K_UPARROW, K_ENTER }, false, "topic 5", "up from the first item wraps to the last topic" },
        { { K_ESCAPE }, false, "closed", "Escape leaves the menu" },
    };
    for (const Case &c : cases) {
        saves.clear();
        if (c.tourSave)
            AddSave("virtual", "tour", "01/02/26", "10:00:00");
        UI_CloseAllMenus();
        OpenTour();
        for (int key : c.keys)
            Key(key);
        std::string got;
        // The order of these tests matters. A started tour and a closed menu both leave the stack
        // empty, so the map command is looked for first. The topic is asked last, because a
        // freshly opened menu already highlights topic 0 and would hide the other outcomes.
        if (uis.menusp == 0 && Queued("map tour/deck02\n"))
            got = "new tour";
        else if (uis.menusp == 0)
            got = "closed";
        else if (Queued("load virtual\n"))
            got = "continued";
        else if (uis.activemenu && uis.activemenu->titleId == 832)
            got = "asked";
        else if (fake.Cvar("sex") == "female")
            got = "female";
        else if (HighlightedTopic() >= 0)
            got = "topic " + std::to_string(HighlightedTopic());
        EXPECT_EQ(got, c.expect) << c.why;
    }
}

TEST_F(TourTest, ANewTourWipesTheLevelSavesAndStartsOnDeckTwo) {
    // The console treats ";" as the end of a command, so "x;quit" would turn one wipe into a wipe
    // and a quit. The name of 17 characters must come through uncut, while the one without ".sav"
    // and the one of 70 letters give no command.
    tourLevels = { "deck02.sav", "deck03.sav", "x;quit.sav", "exactly17chars_xx.sav", "noextension",
                   std::string(70, 'a') + ".sav" };
    OpenTour();
    // There is no tour save in this test, so the start button acts without asking.
    Activate(ID_NEW_TOUR);
    EXPECT_EQ(uis.menusp, 0) << "the menus close";
    // The whole log is compared, so a missing, additional or misplaced command fails. The wipes
    // must precede the map command, or the new tour could meet the old level saves.
    EXPECT_EQ(fake.commands, (std::vector<std::string>{ "wipe hub/tour/deck02\n", "wipe hub/tour/deck03\n",
                                                        "wipe hub/tour/exactly17chars_xx\n", "map tour/deck02\n" }))
        << "every plain level save is wiped by a whole command, one a name could stretch into two is not, "
           "and the map comes last";
    EXPECT_EQ(TourCvarSets(), (std::vector<std::string>{ "cg_virtualHalvern=0", "cg_virtualHalvern=1" }))
        << "0 then 1, so the tour cvar always changes";
    EXPECT_NE(fake.Printed().find("x;quit.sav"), std::string::npos) << "a refused name is reported";
}

TEST_F(TourTest, WithATourSaveTheStartButtonAsksFirst) {
    AddSave("virtual", "tour", "01/02/26", "10:00:00");
    tourLevels = { "deck05.sav" };
    struct Case { int key; const char *why; } cases[] = { { K_ENTER, "yes" }, { K_TAB, "no" }, { K_ESCAPE, "Escape" } };
    for (const Case &c : cases) {
        UI_CloseAllMenus();
        OpenTour();
        // Kept so that no and Escape can be shown to return to this same menu and not to a newly
        // opened one.
        menu_t *tour = uis.activemenu;
        Activate(ID_NEW_TOUR);
        ASSERT_EQ(uis.activemenu->titleId, 832) << c.why;
        EXPECT_TRUE(fake.commands.empty()) << c.why << ": nothing happens before the answer";
        Key(c.key);
        // Yes has the focus at first; Tab moves it to no, and Enter then presses that. Escape
        // needs no second key.
        if (c.key == K_TAB)
            Key(K_ENTER);
        if (c.key == K_ENTER) {
            EXPECT_EQ(uis.menusp, 0) << c.why;
            EXPECT_TRUE(Queued("wipe hub/tour/deck05\n")) << c.why;
            EXPECT_TRUE(Queued("map tour/deck02\n")) << c.why;
            EXPECT_EQ(saves.count("virtual"), 1u) << "the tour save itself stays until the tour is saved again";
        } else {
            EXPECT_EQ(uis.activemenu, tour) << c.why << " returns to the tour menu";
            EXPECT_TRUE(fake.commands.empty()) << c.why;
        }
    }
}

TEST_F(TourTest, ContinueEntersTheTourAndLoadsItsSave) {
    AddSave("virtual", "tour", "01/02/26", "10:00:00");
    // The cvar already has the value the tour needs, so writing 1 alone would change nothing. That
    // is the case in which the 0 before it matters.
    fake.cvars["cg_virtualHalvern"] = "1";
    OpenTour();
    Activate(ID_CONTINUE);
    EXPECT_EQ(TourCvarSets(), (std::vector<std::string>{ "cg_virtualHalvern=0", "cg_virtualHalvern=1" }));
    EXPECT_EQ(fake.commands, std::vector<std::string>{ "load virtual\n" });
}

TEST_F(TourTest, TheTopicsCycleByThemselves) {
    OpenTour();   // at 1000: topic 0 until 5000
    // Each change waits until the clock has passed its time; the lumidrome topic shows its four
    // pictures a second each, and only the changes to topics 0..4 sound.
    struct Step { int at; int topic; const char *picture; int sounds; const char *why; } steps[] = {
        { 5000, 0, "hvt_bridge", 0, "four seconds on the first topic" },
        { 5001, 1, "hvt_explore", 1, "then the next, with a click" },
        { 9002, 2, "hvt_astrometric", 1, "" },
        { 13003, 3, "hvt_shuttle", 1, "" },
        { 17004, 4, "hvt_secrets", 1, "" },
        { 21004, 4, "hvt_secrets", 0, "not before its time has passed" },
        { 21005, 5, "hvt_lumidrome1", 0, "the lumidrome topic comes in silence" },
        { 22006, 5, "hvt_lumidrome2", 0, "its pictures a second each" },
        { 23007, 5, "hvt_lumidrome3", 0, "" },
        { 24008, 5, "hvt_lumidrome4", 0, "" },
        { 25008, 5, "hvt_lumidrome4", 0, "" },
        { 25009, 0, "hvt_bridge", 1, "and back to the first" },
    };
    for (const Step &s : steps) {
        // The records are cleared before each frame, so the picture and the click belong to this
        // step alone. The frames must run in the order of the table, since the times build on each
        // other.
        fake.ClearRecords();
        Frame(s.at);
        EXPECT_EQ(HighlightedTopic(), s.topic) << "at " << s.at << ": " << s.why;
        EXPECT_EQ(PicturesDrawn(), std::vector<std::string>{ s.picture }) << "at " << s.at << ": " << s.why;
        EXPECT_EQ(SoundsOn("sound/interface/button3.wav", 8), s.sounds) << "at " << s.at << ": " << s.why;
    }
}

TEST_F(TourTest, AChosenTopicHoldsAndTheLumidromeTopicStartsWithItsFirstPicture) {
    OpenTour();
    // Moves the clock on before the choice, so the second for the first picture runs from 2000 to
    // 3000 and not from the opening of the menu.
    Frame(2000);
    Activate(225);
    fake.ClearRecords();
    Frame(3000);
    EXPECT_EQ(PicturesDrawn(), std::vector<std::string>{ "hvt_lumidrome1" }) << "a second on the first picture";
    Frame(3001);
    EXPECT_EQ(PicturesDrawn().back(), "hvt_lumidrome2");
    // Chosen at 3001, while topic 5 is changing its pictures. The new topic gets its own full
    // time, until 7001, and the highlight moves at once without a frame.
    Activate(222);
    EXPECT_EQ(HighlightedTopic(), 2);
    Frame(7001);
    EXPECT_EQ(HighlightedTopic(), 2) << "a chosen topic holds four seconds";
    Frame(7002);
    EXPECT_EQ(HighlightedTopic(), 3);
}

TEST_F(TourTest, TheSaveDialogsAnswersByMode) {
    // Yes is focused first, no one Tab on.
    struct Case { int mode; bool yes; std::vector<std::string> commands; int menusAfter; bool logout; const char *why; } cases[] = {
        { 0, true, { "save virtual\n", "disconnect\n" }, 1, false, "leaving: save, then end the game" },
        { 0, false, { "disconnect\n" }, 1, false, "leaving without saving" },
        { 1, true, { "save virtual\n" }, 2, true, "quitting: save, then the logout screen" },
        { 1, false, {}, 2, true, "quitting without saving" },
        { 2, true, { "save virtual\n" }, 0, false, "the save key: save and back to the game" },
        { 2, false, {}, 0, false, "no simply closes the menus" },
    };
    for (const Case &c : cases) {
        UI_CloseAllMenus();
        fake.ClearRecords();
        UI_TourSaveDialog(c.mode);
        ASSERT_EQ(ActiveItemCount(), 2) << c.why;
        EXPECT_EQ(uis.activemenu->titleId, 9) << c.why;
        if (!c.yes)
            Key(K_TAB);
        Key(K_ENTER);
        // The order counts in mode 0: the save has to be queued before the disconnect, as there is
        // no game left to save afterwards.
        EXPECT_EQ(fake.commands, c.commands) << c.why;
        EXPECT_EQ(uis.menusp, c.menusAfter) << c.why;
        EXPECT_EQ(uis.versionHidden, c.logout ? 1 : 0) << c.why << ": the logout screen hides the version line";
        // Reset by hand, so the logout screen of one case does not make the next one look as if it
        // had opened it too.
        uis.versionHidden = 0;
    }
}

TEST_F(TourTest, TheConsoleKeysInTheTourOpenTheTourDialogs) {
    // A key of 0 means that no key is pressed: those cases check just which menu the command
    // opens.
    struct Case { const char *command; const char *tour; int lumidrome; int key; const char *queued; int title; const char *why; } cases[] = {
        { "ui_teamOrders", "1", 0, K_ENTER, "save virtual\n", 9, "the save key saves the tour" },
        { "levelselect", "1", 0, K_ENTER, "load virtual\n", 9, "the load key loads the tour" },
        { "levelselect", "1", 0, K_ESCAPE, "", 9, "Escape answers nothing" },
        { "ui_teamOrders", "1", 1, 0, "", 6, "in a lumidrome program the save menu opens" },
        { "levelselect", "1", 1, 0, "", 8, "and the load menu" },
    };
    for (const Case &c : cases) {
        UI_CloseAllMenus();
        // Hidden first, so the check below shows that the command itself brings the pointer back.
        uis.cursorVisible = 0;
        fake.ClearRecords();
        fake.cvars["cg_virtualHalvern"] = c.tour;
        uis.lumidromeVariant = c.lumidrome;
        fake.args = { c.command };
        // The command name is passed through the faked arguments, as if typed at the console; an
        // answer of 1 means the UI took it.
        EXPECT_EQ(UI_RunCommand(), 1) << c.why;
        ASSERT_NE(uis.activemenu, nullptr) << c.why;
        EXPECT_EQ(uis.activemenu->titleId, c.title) << c.why;
        EXPECT_EQ(uis.cursorVisible, 1) << c.why << ": the pointer is shown";
        if (c.key)
            Key(c.key);
        // An empty log is compared as an empty text, so cases that must queue nothing share this
        // line. Just the first command is looked at.
        EXPECT_EQ(fake.commands.empty() ? "" : fake.commands[0], std::string(c.queued)) << c.why;
    }
}

TEST_F(TourTest, TheLeaveDialogOffersToSaveOnlyInTheTour) {
    // An empty afterYes means that yes queues nothing yet and a further question is expected; the
    // loop below uses it to choose that path.
    struct Case { const char *tour; int lumidrome; std::vector<std::string> afterYes; int title; const char *why; } cases[] = {
        { "0", 0, { "disconnect\n" }, 9, "outside the tour yes ends the game" },
        { "1", 0, {}, 9, "in the tour yes asks about saving first" },
        { "1", 1, { "disconnect\n" }, 9, "a lumidrome program leaves as outside the tour" },
    };
    for (const Case &c : cases) {
        UI_CloseAllMenus();
        fake.ClearRecords();
        fake.cvars["cg_virtualHalvern"] = c.tour;
        uis.lumidromeVariant = c.lumidrome;
        UI_LeaveGameDialog();
        ASSERT_EQ(ActiveItemCount(), 3) << c.why << ": yes, no and back";
        menu_t *leave = uis.activemenu;
        Key(K_ENTER);
        EXPECT_EQ(fake.commands, c.afterYes) << c.why;
        // In the tour, yes opens the save dialog of two buttons in place of the leave dialog. A
        // second Enter says yes there, and both commands then come in the order save, disconnect.
        if (c.afterYes.empty()) {
            EXPECT_NE(uis.activemenu, leave) << c.why;
            ASSERT_EQ(ActiveItemCount(), 2) << c.why;
            Key(K_ENTER);
            EXPECT_EQ(fake.commands, (std::vector<std::string>{ "save virtual\n", "disconnect\n" })) << c.why;
        }
    }
    // No and back both return.
    for (int presses : { 1, 2 }) {
        UI_CloseAllMenus();
        menu_t below{};
        // Puts a known menu under the dialog, so popping the dialog can be told from closing all
        // menus.
        UI_PushMenu(&below);
        UI_LeaveGameDialog();
        for (int i = 0; i < presses; i++)
            Key(K_TAB);
        Key(K_ENTER);
        EXPECT_EQ(uis.activemenu, &below) << (presses == 1 ? "no" : "back") << " pops the dialog";
    }
}
