// The save and load menus: the listing and its order, the names that are never offered, the
// overwrite and delete confirmations and the thumbnail preview.
#include "tests/uimenus/menus_fixture.h"
#include "ui/ui_saveload.h"

#include <algorithm>

namespace {

// Drives the save and load menus over the fixture's saves folder: AddSave fills it, opening a menu
// reads it, and activated items or keys lead to commands that are compared as text. Items 110 to
// 121 are the rows, 9000 saves, 9001 loads, 9002 deletes, 13 and 14 answer yes and no, 10 and 11
// scroll up and down. Saves have to be added before the menu is opened; one added later appears
// when the folder is read again, as on the frame after saving. The open helpers clear the records,
// so a test sees the results of its own actions.
class SaveLoadTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        Start();
    }
    void OpenSave() {
        UI_SaveMenu(1);
        fake.ClearRecords();
        // This list belongs to the test fixture and not to the fake, so it is cleared on its own.
        timedCommands.clear();
    }
    void OpenLoad() {
        UI_LoadMenu(1);
        fake.ClearRecords();
        timedCommands.clear();
    }
    // The cast is right only for ids whose item really is a bitmap, with the common item part as
    // its first member. A save or load menu must be open.
    menuBitmap_t *Row(int r) { return reinterpret_cast<menuBitmap_t *>(ItemById(110 + r)); }
    // The descriptions the rows show, top to bottom, up to the first empty row.
    std::vector<std::string> Rows() {
        std::vector<std::string> shown;
        for (int r = 0; r < 12 && Row(r)->text; r++)
            shown.push_back(Row(r)->text);
        return shown;
    }
    // The mouse focus bit depends on where the cursor happens to be, so it is masked out. The
    // tests can then compare the remaining flags for equality, which also shows that no other flag
    // is set.
    unsigned Flags(int id) { return ItemById(id)->flags & ~MIF_HASMOUSEFOCUS; }
    std::string Field() { return UI_SaveCommentField().field.buffer; }
    // Hands each character to the key function of the field's menu; K_CHAR_FLAG marks it as typed
    // text and not a key. The field needs the focus first, or the text does not reach it.
    void Type(const std::string &text) {
        for (char c : text)
            UI_SaveCommentField().generic.parent->key(K_CHAR_FLAG | c);
    }
    // Goes through the menu's own cursor move, so whatever the menu does on a change of focus,
    // such as greying delete, happens here too.
    void FocusField() { Menu_MoveCursorTo(uis.activemenu, UI_SaveCommentField().generic.position); }
};

} // namespace

TEST_F(SaveLoadTest, SavesAreListedNewestFirstByTheMomentOfSaving) {
    AddSave("a", "New year", "01/02/27", "09:00:00");
    AddSave("b", "Old year", "12/31/26", "23:59:59");
    AddSave("c", "Same day later", "01/02/27", "10:30:00");
    AddSave("d", "Spring", "03/15/27", "08:00:00");
    // With two-digit years 99 counts as earlier than 26, so this save comes last although 99 is
    // the larger number.
    AddSave("e", "Last century", "12/31/99", "12:00:00");
    OpenLoad();
    EXPECT_EQ(Rows(), (std::vector<std::string>{ "Spring", "Same day later", "New year", "Old year", "Last century" }))
        << "a year later sorts above a later month of the year before, not below it as text would";
    // The times are items of their own, placed twelve positions after the description of the same
    // row.
    EXPECT_EQ(std::string(Row(0) ? reinterpret_cast<menuBitmap_t *>(uis.activemenu->items[ItemById(110)->position + 12])->text : ""),
              "08:00:00") << "the time beside its description";
}

TEST_F(SaveLoadTest, TheTimeKeyOrdersByDateThenTime) {
    // Each date and time must give a larger key than the one in "after". Only the order is
    // checked, so the way a key is composed may change without touching these cases.
    struct Case { const char *date, *time; long long after; const char *why; } cases[] = {
        { "01/02/27", "00:00:00", UI_SaveTimeKey("12/31/26", "23:59:59"), "the next year is later" },
        { "02/01/27", "00:00:00", UI_SaveTimeKey("01/31/27", "23:59:59"), "the next month is later" },
        { "01/01/27", "00:00:01", UI_SaveTimeKey("01/01/27", "00:00:00"), "a second later is later" },
        { "01/01/00", "00:00:00", UI_SaveTimeKey("12/31/99", "23:59:59"), "00 follows 99" },
        { "01/01/27", "00:00:00", UI_SaveTimeKey("junk", "00:00:00"), "an unreadable date sorts last" },
    };
    for (const Case &c : cases)
        EXPECT_GT(UI_SaveTimeKey(c.date, c.time), c.after) << c.why;
    // Month 13 and hour 25 are out of range. Either part being unreadable turns the whole key into
    // -1.
    EXPECT_EQ(UI_SaveTimeKey("13/01/27", "00:00:00"), -1);
    EXPECT_EQ(UI_SaveTimeKey("01/01/27", "25:00:00"), -1);
}

TEST_F(SaveLoadTest, HostileOrOverlongNamesAreNeverOffered) {
    // An offered name is later placed as it stands in a line such as "load kvath0\n", so a
    // character that could end or split that line rules the name out.
    struct Case { const char *name; bool offered; const char *why; } cases[] = {
        { "kvath0", true, "letters and digits" },
        { "my_save-2", true, "'_' and '-'" },
        { "x\nquit", false, "a line break would end the command and start another" },
        { "x;quit", false, "a ';' would too" },
        { "two words", false, "a blank would split the argument" },
        { "a\"b", false, "quotes" },
        { "../config", false, "a path" },
        { "", false, "nothing" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(UI_SaveNameOffered(c.name), c.offered) << c.why;
    // 63 characters and the terminator make 64 bytes.
    EXPECT_TRUE(UI_SaveNameOffered(std::string(63, 'a').c_str())) << "as long as the host keeps";
    EXPECT_FALSE(UI_SaveNameOffered(std::string(64, 'a').c_str())) << "longer than the host keeps";

    char command[SAVE_COMMAND_BUFFER];
    // "wipe " takes 5, the name 63, the line break and the terminator 1 each, so
    // SAVE_COMMAND_BUFFER must be at least 70.
    EXPECT_TRUE(UI_SaveCommand(command, sizeof command, "wipe", std::string(63, 'a').c_str()));
    EXPECT_EQ(std::string(command), "wipe " + std::string(63, 'a') + "\n") << "the longest name fits whole";
    // "load ", 14 characters, the line break and the terminator need 21 bytes, one too many. With
    // 13 characters the command fills the 20 exactly.
    char small[20];
    EXPECT_FALSE(UI_SaveCommand(small, sizeof small, "load", "fourteen_chars")) << "a command is built whole or not at all";
    EXPECT_TRUE(UI_SaveCommand(small, sizeof small, "load", "thirteen_char"));
}

TEST_F(SaveLoadTest, TheListingSkipsWhatItMustNotOffer) {
    AddSave("good", "Good", "01/01/27", "10:00:00");
    // "virtual" and "current" consist of allowed letters, so the listing has to leave them out by
    // name and not by their characters.
    AddSave("virtual", "Tour", "01/01/27", "11:00:00");
    AddSave("current", "Being written", "01/01/27", "12:00:00");
    AddSave("bad;quit", "Hostile", "01/01/27", "13:00:00");
    AddSave(std::string(64, 'l'), "Too long", "01/01/27", "14:00:00");
    listing.push_back("broken.sav");   // listed, but no readable comment record
    OpenLoad();
    EXPECT_EQ(Rows(), std::vector<std::string>{ "Good" });
    EXPECT_EQ(UI_SaveList().validCount, 1);
    // Activate pays no heed to flags, so the callbacks of empty rows run as well and have to cope
    // with having no save.
    for (int r = 0; r < 12; r++)
        Activate(110 + r);   // every row, shown or not
    // Comes last because loading closes the menus, after which no item could be found.
    Activate(9001);
    for (const std::string &c : fake.commands)
        EXPECT_EQ(c, "load good\n") << "only the offered save ever reaches a command";
}

TEST_F(SaveLoadTest, SavingWithoutASelectionTakesTheFirstFreeName) {
    AddSave("kvath0", "Zero", "01/01/27", "10:00:00");
    AddSave("kvath1", "One", "01/01/27", "10:01:00");
    // 0, 1 and 3 are taken, so the search has to stop in the gap at 2 and not go on after the
    // highest number.
    AddSave("kvath3", "Three", "01/01/27", "10:03:00");
    OpenSave();
    FocusField();
    Type("Before the bridge");
    Activate(9000);
    EXPECT_EQ(fake.commands, std::vector<std::string>{ "save kvath2\n" });
    EXPECT_EQ(saveComment, "Before the bridge") << "the field's text is the description";
    EXPECT_EQ(Field(), "") << "the field is emptied";
    EXPECT_EQ(uis.activemenu->titleId, 6) << "the save menu stays open";
}

TEST_F(SaveLoadTest, WithEveryDefaultNameTakenNothingIsOverwrittenUnasked) {
    // The names kvath0 to kvath99 go into saves but not into listing, so the menu shows no rows.
    // The search for a free name must therefore ask the host about each name instead of looking at
    // the rows.
    for (int i = 0; i < 100; i++)
        saves["kvath" + std::to_string(i)] = FakeSave{ "Taken", "10:00:00", "01/01/27", "sample", true };
    OpenSave();
    Activate(9000);
    EXPECT_TRUE(fake.commands.empty()) << "no save replaces another without the question";
    EXPECT_NE(fake.Printed().find("No free save name"), std::string::npos);
}

TEST_F(SaveLoadTest, OverwriteAsksFirst) {
    AddSave("kvath0", "Zero", "01/01/27", "10:00:00");
    AddSave("kvath1", "One", "01/01/27", "11:00:00");
    OpenSave();
    Activate(111);   // the second row: kvath0, the older
    EXPECT_EQ(Field(), "Zero") << "choosing a save puts its description in the field";
    EXPECT_EQ(Flags(9002), unsigned(MIF_HIGHLIGHT_IF_FOCUS)) << "and enables delete";
    EXPECT_EQ(Row(1)->textColor, CT_YELLOW) << "the chosen row is bright";

    // With a save chosen, the first activation only brings up the question; the command waits for
    // item 13.
    Activate(9000);
    EXPECT_TRUE(fake.commands.empty()) << "nothing is written yet";
    EXPECT_EQ(Flags(13), unsigned(MIF_HIGHLIGHT_IF_FOCUS)) << "the question shows yes";
    EXPECT_EQ(Flags(14), unsigned(MIF_HIGHLIGHT_IF_FOCUS)) << "and no";
    EXPECT_EQ(Flags(9002), unsigned(MIF_GRAYED));

    Activate(14);
    EXPECT_TRUE(fake.commands.empty()) << "no keeps the save";
    EXPECT_EQ(Flags(13), unsigned(MIF_HIDDEN));
    EXPECT_EQ(Flags(9002), unsigned(MIF_HIGHLIGHT_IF_FOCUS)) << "no enables delete again";

    // The answer no has kept the selection, so saving asks again about the same save. The text can
    // still be edited while the question is up, and yes uses it as it then stands.
    Activate(9000);
    FocusField();
    Key(K_END);   // the copied description leaves the cursor at its start
    Type(" again");
    Activate(13);
    EXPECT_EQ(fake.commands, std::vector<std::string>{ "save kvath0\n" }) << "yes overwrites the chosen save";
    EXPECT_EQ(saveComment, "Zero again");
    EXPECT_EQ(Flags(13), unsigned(MIF_HIDDEN));
    // -1 means that no save is chosen, so another save would look for a free name again.
    EXPECT_EQ(UI_SaveList().selected, -1);
}

TEST_F(SaveLoadTest, GivingTheFieldTheFocusGreysDelete) {
    AddSave("kvath0", "Zero", "01/01/27", "10:00:00");
    OpenSave();
    Activate(110);
    ASSERT_EQ(Flags(9002), unsigned(MIF_HIGHLIGHT_IF_FOCUS));
    // The row was chosen just before, so it is the move into the field alone that greys delete.
    FocusField();
    EXPECT_EQ(Flags(9002), unsigned(MIF_GRAYED));
}

TEST_F(SaveLoadTest, DeleteRunsAtOnceAndEmptiesTheField) {
    AddSave("kvath0", "Zero", "01/01/27", "10:00:00");
    AddSave("kvath1", "One", "01/01/27", "11:00:00");
    OpenLoad();
    // The button is grey at this point, but its callback is called all the same and has to refuse
    // by itself.
    Activate(9002);
    EXPECT_TRUE(fake.commands.empty()) << "delete does nothing without a chosen save";
    // The first row is kvath1, saved at 11:00 and so newer than kvath0.
    Activate(110);
    Activate(9002);
    ASSERT_EQ(timedCommands.size(), 1u);
    EXPECT_EQ(timedCommands[0], std::make_pair(0, std::string("wipe kvath1\n"))) << "executed at once, not queued";
    // The fake removes the save during the call, so the list read right after it is already short
    // by one. A queued command would leave the row standing.
    EXPECT_EQ(Rows(), std::vector<std::string>{ "Zero" }) << "the row is gone";
    EXPECT_EQ(Field(), "");
    EXPECT_EQ(Flags(9002), unsigned(MIF_GRAYED));
    EXPECT_NE(fake.Printed().find("N944"), std::string::npos);
}

TEST_F(SaveLoadTest, TheAutosaveLoadsButIsNotDeleted) {
    AddSave("auto", "Autosave - sample", "01/01/27", "10:00:00");
    OpenLoad();
    Activate(110);
    // The row can be chosen like any other, but choosing it does not make delete live.
    EXPECT_EQ(Flags(9002), unsigned(MIF_GRAYED));
    Key(K_ESCAPE);
    OpenLoad();
    Activate(110);
    // Loading uses the same selection, so the autosave must stay selectable although it cannot be
    // deleted.
    Activate(9001);
    EXPECT_EQ(uis.activemenu, nullptr) << "loading closes the menus first";
    EXPECT_EQ(fake.commands, std::vector<std::string>{ "load auto\n" });
}

TEST_F(SaveLoadTest, ArrowsShowWhenThereIsMoreToScroll) {
    for (int i = 0; i < 13; i++) {
        char date[16];
        // A higher number gets a later day in January, so "Save 12" sorts first and "Save 0" last.
        snprintf(date, sizeof date, "01/%02d/27", i + 1);
        AddSave("kvath" + std::to_string(i), "Save " + std::to_string(i), date, "10:00:00");
    }
    // The folder still lists thirteen names, which shows that the arrows go by the saves that can
    // be read and not by the files found.
    saves.erase("kvath12");   // listed 13, 12 valid
    OpenLoad();
    EXPECT_EQ(Flags(11), unsigned(MIF_HIDDEN)) << "twelve saves fit the rows";
    EXPECT_EQ(Flags(10), unsigned(MIF_HIDDEN));
    AddSave("kvath12", "Save 12", "01/13/27", "10:00:00");
    // AddSave has listed kvath12 a second time, since erasing its record left the old entry.
    // Dropping the new entry keeps each name listed once.
    listing.pop_back();
    OpenLoad();
    EXPECT_EQ(Rows().size(), 12u);
    EXPECT_EQ(Flags(11), unsigned(MIF_HIGHLIGHT_IF_FOCUS)) << "thirteen: the down arrow";
    EXPECT_EQ(Flags(10), unsigned(MIF_HIDDEN));
    // Thirteen saves in twelve rows leave a single step to scroll, so the down arrow disappears as
    // soon as the up arrow shows.
    Activate(11);
    EXPECT_EQ(Flags(10), unsigned(MIF_HIGHLIGHT_IF_FOCUS)) << "after one step down the up arrow";
    EXPECT_EQ(Flags(11), unsigned(MIF_HIDDEN));
    EXPECT_EQ(Rows().front(), "Save 11") << "newest first, scrolled by one";
    EXPECT_EQ(Rows().back(), "Save 0");
}

TEST_F(SaveLoadTest, TheThumbnailOfTheRowUnderTheCursorIsFetched) {
    AddSave("kvath0", "Zero", "01/01/27", "10:00:00", "deck01");
    AddSave("kvath1", "Number one", "01/01/27", "11:00:00", "deck02");
    // The record stays readable, so the row is shown, but the request for its picture fails.
    saves["kvath0"].hasShot = false;
    OpenLoad();
    Menu_MoveCursorTo(uis.activemenu, ItemById(110)->position);
    Frame(100);
    // The second frame with the cursor on the same row must not ask the host again.
    Frame(200);
    EXPECT_EQ(thumbnailRequests, std::vector<std::string>{ "kvath1" }) << "fetched once for the row, through the host";
    EXPECT_EQ(UI_SaveThumbnail()[0], byte(10)) << "the host's pixels";
    EXPECT_STREQ(UI_SavePreviewMapName(), "deck02");
    Menu_MoveCursorTo(uis.activemenu, ItemById(111)->position);
    Frame(300);
    EXPECT_EQ(thumbnailRequests.back(), "kvath0");
    EXPECT_EQ(UI_SaveThumbnail()[0], byte(0)) << "a missing thumbnail shows black";
    // The whole buffer is checked, because pixels of the row shown before must not remain in any
    // part of it.
    EXPECT_EQ(std::count(UI_SaveThumbnail(), UI_SaveThumbnail() + SAVE_SHOT_BYTES, 0), SAVE_SHOT_BYTES);
    EXPECT_STREQ(UI_SavePreviewMapName(), "deck01");
}

TEST_F(SaveLoadTest, TheSaveIsListedOnTheFrameAfterIt) {
    OpenSave();
    Frame(1000);
    // The fake records the save command without carrying it out, so the folder is still empty when
    // the activation returns.
    Activate(9000);
    EXPECT_EQ(fake.commands, std::vector<std::string>{ "save kvath0\n" });
    AddSave("kvath0", "sample", "01/01/27", "10:00:00");   // the host wrote it
    // The new save is in the folder now, but the menu shows the rows it read earlier until the
    // next frame runs.
    EXPECT_TRUE(Rows().empty());
    Frame(1016);
    EXPECT_EQ(Rows(), std::vector<std::string>{ "sample" });
}

TEST_F(SaveLoadTest, KeysReachTheButtonsAndTheField) {
    AddSave("kvath0", "Zero", "01/01/27", "10:00:00");
    OpenSave();
    // The steps build on each other, each starting from the focus the last one left. The -1 stands
    // for the comment field, which is recognised by its address and not by an id.
    struct Step { int key; int focused; const char *why; } steps[] = {
        { K_DOWNARROW, 9000, "from back to save" },
        { K_DOWNARROW, -1, "then the comment field" },
        { K_CHAR_FLAG | 'H', -1, "typing stays in the field" },
        { K_CHAR_FLAG | 'i', -1, "" },
        { K_ENTER, 110, "Enter leaves the field for the next live item: delete is grey, the arrows hidden" },
    };
    for (const Step &s : steps) {
        Key(s.key);
        const menuItem_t *focused = Menu_FocusedItem(uis.activemenu);
        if (s.focused == -1)
            EXPECT_EQ(focused, &UI_SaveCommentField().generic) << s.why;
        else
            EXPECT_EQ(focused->id, s.focused) << s.why;
    }
    // Both characters arrived in order, and the Enter that left the field added nothing to it.
    EXPECT_EQ(Field(), "Hi");
    Key(K_ESCAPE);
    EXPECT_EQ(uis.activemenu, nullptr) << "Escape leaves the menu";
}

TEST_F(SaveLoadTest, KeysWalkTheLoadMenu) {
    AddSave("kvath0", "Zero", "01/01/27", "10:00:00");
    AddSave("kvath1", "One", "01/01/27", "11:00:00");
    OpenLoad();
    // Going down skips delete while it is grey, but Enter on row 111 chooses a save and makes it
    // live. The way up therefore stops at 9002, which the way down did not.
    struct Step { int key; int focused; const char *why; } steps[] = {
        { K_DOWNARROW, 9001, "from back to load: the comment field only shows the text" },
        { K_DOWNARROW, 110, "delete is grey and the arrows hidden, so the first row" },
        { K_DOWNARROW, 111, "the second row" },
        { K_DOWNARROW, 111, "the empty rows take no cursor, and the menu does not wrap" },
        { K_ENTER, 111, "Enter chooses the save" },
        { K_UPARROW, 110, "" },
        { K_UPARROW, 9002, "choosing a save made delete live" },
        { K_UPARROW, 9001, "" },
    };
    for (const Step &s : steps) {
        Key(s.key);
        EXPECT_EQ(Menu_FocusedItem(uis.activemenu)->id, s.focused) << s.why;
    }
    EXPECT_EQ(Field(), "Zero");
    // The cursor is back on load, so Enter now loads the save chosen some steps earlier, not the
    // row last passed.
    Key(K_ENTER);
    EXPECT_EQ(fake.commands, std::vector<std::string>{ "load kvath0\n" });
    EXPECT_EQ(uis.activemenu, nullptr);
}
