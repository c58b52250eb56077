// The text tables and the language rule.
#include "tests/ui/ui_fixture.h"

#include <cstring>

TEST_F(UITest, LanguageRule) {
    // A translated file carries the language between the base name and the extension, as in
    // sp_buttontext_DEUTSCH.dat. Its first label differs from the generated "B1", so the label
    // shows which file was read.
    fake.files["ext_data/sp_buttontext_DEUTSCH.dat"] = "\"Los\" \"Beginnen\"\n";
    struct Case { const char *language; bool germanPresent; const char *label; const char *why; } cases[] = {
        { "DEUTSCH", true, "Los", "the translated file is read when it exists" },
        { "DEUTSCH", false, "B1", "otherwise the base file" },
        { "english", true, "B1", "English in any case never tries a translation" },
        { "", true, "B1", "no language" },
    };
    for (const Case &c : cases) {
        fake.cvars["g_language"] = c.language;
        if (!c.germanPresent)
            fake.files.erase("ext_data/sp_buttontext_DEUTSCH.dat");
        Start();
        EXPECT_STREQ(menuButtonText[1].label, c.label) << c.why;
        EXPECT_EQ(fake.openFiles, 0) << c.why;
    }
    char name[LANGUAGE_NAME_SIZE];
    fake.cvars["g_language"] = "ENGLISH";
    // The base name and the extension are passed separately so that a language can go between
    // them; for English they are simply joined with a dot.
    UI_LanguageFileName("ext_data/sp_vertrail", "dat", name);
    EXPECT_STREQ(name, "ext_data/sp_vertrail.dat");
}

TEST_F(UITest, ButtonTexts) {
    // Ids are given in file order from 1, one for each line that holds text. A slash takes the
    // place of a missing label or description, and the blank third line uses up no id, so
    // "Description only" is text 3.
    fake.files["ext_data/sp_buttontext.dat"] =
        "\"Start\" \"Begin a new game\"\n"
        "\"Label only\"\n"
        "\n"
        "   / \"Description only\"\n"
        "\"Both\" /\n";
    Start();
    struct Case { int id; const char *label, *description; const char *why; } cases[] = {
        { 1, "Start", "Begin a new game", "a label and a description" },
        { 2, "Label only", nullptr, "no description leaves it null" },
        { 3, nullptr, "Description only", "a slash is no label; blank lines are skipped" },
        { 4, "Both", nullptr, "a slash is no description" },
        { 5, "?", "?", "texts not in the file" },
        { 250, "?", "?", "up to the last entry" },
    };
    for (const Case &c : cases) {
        // EXPECT_STREQ treats a null pointer as equal only to another null pointer, so an absent
        // text is told apart from an empty one.
        EXPECT_STREQ(menuButtonText[c.id].label, c.label) << c.why;
        EXPECT_STREQ(menuButtonText[c.id].description, c.description) << c.why;
    }
    EXPECT_EQ(menuButtonText[0].label, nullptr);
}

TEST_F(UITest, TooManyButtonTextsAreCut) {
    fake.files["ext_data/sp_buttontext.dat"] = FakeButtonTextFile(260);
    // UI_Init is called directly because Start ends by clearing the fake's records, and the
    // printed warning is wanted here. The file has ten entries more than the table takes: the last
    // valid one must be intact, and the rest only cause the message.
    UI_Init(UI_API_VERSION, &fake.table);
    EXPECT_STREQ(menuButtonText[250].label, "B250");
    EXPECT_STREQ(menuButtonText[250].description, "D250");
    EXPECT_EQ(fake.Printed(), "^1UI_ParseButtonText : too many values!\n");
}

TEST_F(UITest, NormalTexts) {
    // Ten generated texts are followed by blank lines and an indented string, which must become
    // text 11. Ids from 12 to the end of the table then read "?".
    fake.files["ext_data/sp_normaltext.dat"] = FakeNormalTextFile(10) + "\n\n   \"N11 after blanks\"\n";
    Start();
    EXPECT_STREQ(menuNormalText[1], "N1");
    EXPECT_STREQ(menuNormalText[10], "N10");
    EXPECT_STREQ(menuNormalText[11], "N11 after blanks");
    EXPECT_STREQ(menuNormalText[12], "?");
    EXPECT_STREQ(menuNormalText[1074], "?");
    EXPECT_EQ(menuNormalText[0], nullptr);
    // This goes through the function and not the array, since the function checks the range and an
    // index of 5000 would read past the table.
    EXPECT_EQ(UI_NormalText(5000), nullptr) << "an id past the table is no text";

    // The file holds 26 texts more than there are ids, and the last id must still get its own
    // text.
    fake.files["ext_data/sp_normaltext.dat"] = FakeNormalTextFile(1100);
    Start();
    EXPECT_STREQ(menuNormalText[1074], "N1074");
}

// Each oversized file is a single character over its limit, so these rows pin the limit itself.
TEST_F(UITest, TextFileFailuresAreFatal) {
    struct Case { const char *file; std::string contents; bool present; const char *message; } cases[] = {
        { "ext_data/sp_buttontext.dat", "", false, "UI_LoadButtonText : SP_BUTTONTEXT.DAT file not found!\n" },
        { "ext_data/sp_buttontext.dat", std::string(14001, ' '), true, "UI_LoadButtonText : SP_BUTTONTEXT.DAT too big!\n" },
        { "ext_data/sp_normaltext.dat", "", false, "UI_LoadMenuText : SP_NORMALTEXT.DAT file not found!\n" },
        { "ext_data/sp_normaltext.dat", std::string(55001, ' '), true,
          "UI_LoadMenuText : SP_NORMALTEXT.DAT size (55001) > max (55000)!\n" },
    };
    for (const Case &c : cases) {
        // SetUp is run again by hand to restore the good files. Without it the file broken by one
        // row would still be broken in the next, and the wrong message could appear.
        SetUp();
        if (c.present)
            fake.files[c.file] = c.contents;
        else
            fake.files.erase(c.file);
        try {
            UI_Init(UI_API_VERSION, &fake.table);
            ADD_FAILURE() << c.message;
        } catch (const FakeUIError &e) {
            EXPECT_EQ(e.level, ERR_FATAL);
            EXPECT_STREQ(e.what(), c.message);
        }
        // The error leaves the loader through an exception, so the file must be closed before the
        // error is raised.
        EXPECT_EQ(fake.openFiles, 0) << c.message;
    }
}

TEST_F(UITest, TextFilesOfTheBufferSizeStayTerminated) {
    // The largest accepted files end in a string without its closing quote: it must end at the
    // buffer's terminator, not run past it.
    std::string buttons = FakeButtonTextFile(3) + "\"";
    // Three good entries and an opening quote are padded to exactly the buffer size, which makes
    // text 4 a string that runs to the last byte. A file of this size is still accepted.
    buttons.resize(BUTTON_TEXT_BUFFER, 'b');
    std::string normal = FakeNormalTextFile(3) + "\"";
    normal.resize(NORMAL_TEXT_BUFFER, 'n');
    fake.files["ext_data/sp_buttontext.dat"] = buttons;
    fake.files["ext_data/sp_normaltext.dat"] = normal;
    Start();
    // Strings are as long as one token can be.
    EXPECT_EQ(strlen(menuButtonText[4].label), size_t(MAX_TOKEN_CHARS - 1));
    EXPECT_STREQ(menuNormalText[3], "N3");
    EXPECT_EQ(strlen(menuNormalText[4]), size_t(MAX_TOKEN_CHARS - 1));
}
