// The ship consoles' data files: each grammar's edge cases, the size limits, the language rule,
// and numbers outside the record ranges, which are skipped without touching any record.
#include "tests/uimenus/console_fixture.h"

namespace {

// Gives the tests short ways to put text into a data file and run it through its loader and
// parser. Loading comes first, because the parser takes no argument and works on the text the
// loader left behind. The results are then read from global records such as consolePages and
// libraryData.
class ConsoleDataTest : public ConsoleTest {
protected:
    // Index 0 selects SP_LOGS.DAT. A second call replaces the file and loads it again, as the
    // out-of-range test does for each of its cases.
    void Pages(const std::string &text) {
        fake.files["ext_data/sp_logs.dat"] = text;
        UI_LoadPagesFile(0);
        UI_ParseConsolePages();
    }
    // Index 0 selects the library file; index 1 is the astrometrics file, as in the size-limit
    // cases.
    void Library(const std::string &text) {
        fake.files["ext_data/sp_library.dat"] = text;
        UI_LoadLibraryFile(0);
        UI_ParseLibraryFile();
    }
    // A text that the file never gave can be a null pointer, and a std::string cannot be built
    // from null, so null becomes a printable word.
    std::string Str(const char *s) { return s ? s : "(null)"; }
};

} // namespace

// Deck n is stored at index n - 1: DECK3 is read back from vertrailDecks[2], and DECK17 would need
// index 16, one past the sixteen decks.
TEST_F(ConsoleDataTest, VertrailDecksReadTheirValuesFromOneLine) {
    // DECK3 has no sound. A parser that read past the line end for it would take the word DECK5 as
    // the sound and lose that deck.
    fake.files["ext_data/sp_vertrail.dat"] =
        "DECK3 \"Three\" \"Third deck\" \"go 3\"\n"
        "DECK5 \"Five\" \"\" \"go 5\" \"sound/five.wav\"\n"
        "DECK17 \"Seventeen\" \"\" \"go 17\" \"\"\n"
        "DECK0 \"Zero\" \"\" \"go 0\" \"\"\n"
        "DECK \"None\"\n"
        "junk DECK1 \"One\"";
    UI_LoadVertrailFile();
    UI_ParseVertrailFile();
    EXPECT_STREQ(vertrailDecks[2].label, "Three");
    EXPECT_STREQ(vertrailDecks[2].command, "go 3");
    EXPECT_EQ(vertrailDecks[2].sound, 0) << "a line with three values gives an empty sound";
    EXPECT_STREQ(vertrailDecks[4].label, "Five") << "the line after a short one is still parsed";
    EXPECT_NE(vertrailDecks[4].sound, 0);
    EXPECT_EQ(fake.Sound("sound/five.wav"), vertrailDecks[4].sound);
    EXPECT_STREQ(vertrailDecks[0].label, "One") << "an unknown token is skipped; the value at the end still counts";
    // These are decks 2, 4, 6 and 16, which no line names. Deck 16 would give away a DECK17 that
    // had been moved into the last record.
    for (int i : { 1, 3, 5, 15 })
        EXPECT_STREQ(vertrailDecks[i].label, "") << "deck " << i + 1;
    EXPECT_NE(fake.Printed().find("DECK17"), std::string::npos) << "a deck beyond 16 is reported";
    EXPECT_NE(fake.Printed().find("DECK0"), std::string::npos) << "and deck 0";
}

// The 3000 characters are one unquoted value. Cutting it must drop the surplus without shifting
// the values behind it, so the description is still d.
TEST_F(ConsoleDataTest, LongVertrailTextsAreCutToTheirRecord) {
    const std::string longText(3000, 'x');
    fake.files["ext_data/sp_vertrail.dat"] = "DECK1 " + longText + " \"d\" \"c\" \"\"\n";
    UI_LoadVertrailFile();
    UI_ParseVertrailFile();
    EXPECT_EQ(strlen(vertrailDecks[0].label), 1023u) << "a text keeps 1023 characters";
    EXPECT_STREQ(vertrailDecks[0].description, "d");
}

// MAP n fills lumidromePrograms[n - 1], so MAP16 goes to index 15, the last one, and MAP99 lies
// outside the records.
TEST_F(ConsoleDataTest, LumidromeReturnButtonAndPrograms) {
    fake.files["ext_data/sp_lumidrome.dat"] =
        "RETURNBUTTON \"a\" \"b\" \"dropped\" \"endholo\"\nMAP2 \"Two\" \"Second\" \"run two\" \"variant two\"\nMAP16 \"Last\"\nMAP99 \"x\" \"y\" \"z\" \"w\"\n";
    UI_LoadLumidromeFile();
    UI_ParseLumidromeFile();
    EXPECT_STREQ(lumidromeReturn.text1, "a");
    EXPECT_STREQ(lumidromeReturn.command, "endholo") << "the third value is dropped";
    EXPECT_STREQ(lumidromePrograms[1].variantCommand, "variant two");
    EXPECT_STREQ(lumidromePrograms[15].label, "Last");
    EXPECT_STREQ(lumidromePrograms[15].command, "") << "a missing value at the end of the buffer is empty";
}

// LOG opens a page, and the keywords after it fill that page and the entry named by the last
// BUTTON. Keywords match by prefix, so of two that begin alike the longer must be tested first:
// MODELYAW 45 taken as MODELY would set the wrong field.
TEST_F(ConsoleDataTest, PageKeywordsInTheirTestOrder) {
    Pages("LOG2 \"Title\" MENUTYPE PERSONALLOGBOOK NAME \"Name\" CHRONOVAL47 \"47.1\"\n"
          "BUTTON1 \"A\" HEADING1 \"HA\" TEXT1 \"TA\" STARTTEXTY 90 MODELYAW 45 MODELY 7 MODELX 3 MODELDISTANCE 80\n"
          "MODELORIGINY 5 MODELPITCH 10 MODELROLL 20 MODEL \"models/a.md3\"\n"
          "LOG3 \"Other\" STARTTEXTY 33 BUTTON1 \"B\" MENUTYPE SOMETHING\n");
    // LOG2 is page index 1, as page n goes to index n - 1.
    const consolePage_t &p = consolePages[1];
    EXPECT_EQ(Str(p.title), "Title");
    EXPECT_EQ(p.type, PAGE_PERSONALLOG) << "PERSONALLOGBOOK matches by prefix";
    EXPECT_EQ(Str(p.chronoval), "47.1") << "CHRONOVAL takes any suffix";
    EXPECT_EQ(Str(p.labels[0]), "A");
    EXPECT_EQ(Str(p.headings[0]), "HA");
    EXPECT_EQ(Str(p.texts[0]), "TA");
    EXPECT_EQ(p.modelYaw[0], 45) << "MODELYAW is tested before MODELY";
    EXPECT_EQ(p.modelY[0], 7);
    EXPECT_EQ(p.modelX[0], 3);
    EXPECT_EQ(p.modelDistance[0], 80);
    EXPECT_EQ(p.modelOriginY[0], 5);
    EXPECT_EQ(p.modelPitch[0], 10);
    EXPECT_EQ(p.modelRoll[0], 20);
    EXPECT_EQ(Str(p.modelPaths[0]), "models/a.md3");
    // The file has one MODEL line. The fake LoadModel returns the number of names after adding
    // this one, so the first handle is 1.
    ASSERT_EQ(loadedModels.size(), 1u);
    EXPECT_EQ(p.models[0], 1) << "the model is loaded at once";
    EXPECT_EQ(p.entryCount, 1);
    // STARTTEXTY 90 follows BUTTON1 and so belongs to entry 0. The entry index is not reset by the
    // next LOG, which is why the 33 given before LOG3's own BUTTON1 also lands on entry 0, but of
    // page index 2.
    EXPECT_EQ(p.startHeights[0], 90);
    EXPECT_EQ(consolePages[2].startHeights[0], 33)
        << "a STARTTEXTY before the new page's first BUTTON sets the entry that was current on the previous page";
    EXPECT_EQ(consolePages[2].type, 0) << "an unknown MENUTYPE word leaves the type";
}

// The cases put the value bad, a start height or a model behind a number that is out of range. The
// records of all pages are then searched, because a wrong index could write to a page or entry
// other than the one named.
TEST_F(ConsoleDataTest, PageNumbersOutOfRangeAreSkipped) {
    struct Case { const char *text; const char *why; } cases[] = {
        { "LOG61 \"x\" BUTTON1 \"bad\" TEXT1 \"bad\"", "a page beyond 60" },
        { "LOG0 \"x\" BUTTON1 \"bad\" TEXT1 \"bad\"", "page 0" },
        { "LOG-3 \"x\" BUTTON1 \"bad\"", "a negative page" },
        { "LOG1 \"x\" BUTTON31 \"bad\" STARTTEXTY 5 MODEL \"m\"", "an entry beyond 30, with the values after it" },
        { "LOG1 \"x\" TEXT0 \"bad\" HEADING99999999999 \"bad\"", "text and heading numbers out of range" },
    };
    for (const Case &c : cases) {
        Pages(c.text);
        for (const consolePage_t &p : consolePages) {
            for (int e = 0; e < PAGE_ENTRIES; e++) {
                EXPECT_FALSE(p.labels[e] && !strcmp(p.labels[e], "bad")) << c.why;
                EXPECT_FALSE(p.texts[e] && !strcmp(p.texts[e], "bad")) << c.why;
                // After the refused BUTTON31, STARTTEXTY 5 must not fall back to an entry chosen
                // earlier, so all heights have to stay 0.
                EXPECT_EQ(p.startHeights[e], 0) << c.why;
            }
        }
        // The MODEL value behind BUTTON31 must not be loaded either.
        EXPECT_TRUE(loadedModels.empty()) << c.why;
        EXPECT_NE(fake.Printed().find("skipped"), std::string::npos) << c.why;
        // Without this, the skipped message printed for one case would also satisfy the next one.
        fake.ClearRecords();
    }
}

// The forty lines all name entry 1, which is in range, so no range check stops them. Only the
// limit on the count keeps it at 30 and not 40.
TEST_F(ConsoleDataTest, EntryCountStaysWithinThePageArrays) {
    std::string text = "LOG1 \"x\"\n";
    for (int i = 0; i < 40; i++)
        text += "BUTTON1 \"again\"\n";
    Pages(text);
    EXPECT_EQ(consolePages[0].entryCount, PAGE_ENTRIES) << "repeated BUTTON lines count up to the 30 entries only";
}

TEST_F(ConsoleDataTest, PageFileSizeLimits) {
    const std::string head = "LOG1 \"x\" BUTTON1 \"a\" TEXT1 \"t\"", tail = "NAME \"abZ";
    // Spaces fill the gap between head and tail so that the total comes out at the limit and the Z
    // of the tail is the last byte.
    const std::string exact = head + std::string(size_t(PAGES_FILE_SIZE) - head.size() - tail.size(), ' ') + tail;
    ASSERT_EQ(exact.size(), size_t(PAGES_FILE_SIZE));
    Pages(exact);
    // The name has no closing quote and so runs to the end of the text; getting ab and not abZ
    // shows where reading stops.
    EXPECT_EQ(Str(consolePages[0].name), "ab") << "a file of exactly the accepted size is read; its last byte is not";
    fake.files["ext_data/sp_logs.dat"] = exact + "!";
    try {
        UI_LoadPagesFile(0);
        FAIL() << "a file one byte larger is refused";
    } catch (const FakeUIError &e) {
        EXPECT_EQ(e.level, ERR_FATAL);
        // The message gives both figures, the limit and the size found, here 110000 + 1.
        EXPECT_EQ(std::string(e.what()), "UI_LogMenu_Cache : SP_LOGS.DAT is too big! MAX: 110000, current length:110001\n");
    }
    fake.files.erase("ext_data/sp_logs.dat");
    EXPECT_THROW(UI_LoadPagesFile(0), FakeUIError) << "a missing file";
    // Three loads have run by now, two of them ending in an error, and no file may be left open
    // after any of them.
    EXPECT_EQ(fake.openFiles, 0) << "every file read is freed";
}

// Each loader must name its own menu and file in both errors, so the messages are compared whole,
// down to the line end.
TEST_F(ConsoleDataTest, MissingAndOversizedFilesNameTheirFile) {
    // The loaders are held as plain function pointers. The library loader needs an index, so it
    // goes through a lambda without captures.
    struct Case { const char *file; size_t limit; void (*load)(); const char *missing; const char *tooBig; } cases[] = {
        { "ext_data/sp_vertrail.dat", 10000, UI_LoadVertrailFile, "UI_VertrailMenu_Cache : SP_VERTRAIL.DAT file not found!\n",
          "UI_VertrailMenu_Cache : SP_VERTRAIL.DAT too big!\n" },
        { "ext_data/sp_lumidrome.dat", 5000, UI_LoadLumidromeFile, "UI_LumidromeMenu_Cache : SP_LUMIDROME.DAT file not found!\n",
          "UI_LumidromeMenu_Cache : SP_LUMIDROME.DAT too big!\n" },
        { "ext_data/sp_transporter.dat", 5000, UI_LoadTransporterFile,
          "UI_TransporterMenu_Cache : SP_TRANSPORTER.DAT file not found!\n", "UI_TransporterMenu_Cache : SP_TRANSPORTER.DAT too big!\n" },
        { "ext_data/sp_astrometrics.dat", 50000, [] { UI_LoadLibraryFile(1); },
          "UI_LibraryMenu_Cache : SP_ASTROMETRICS.DAT file not found!\n",
          "UI_LibraryMenu_Cache : SP_ASTROMETRICS.DAT too big! Max:50000  Current Length:50001\n" },
    };
    for (const Case &c : cases) {
        // One byte past the limit is enough, 10001 for SP_VERTRAIL.DAT. The size is refused before
        // parsing, so blanks will do as content.
        fake.files[c.file] = std::string(c.limit + 1, ' ');
        try {
            c.load();
            // ADD_FAILURE reports and goes on, where FAIL would end the test and leave the later
            // files untried.
            ADD_FAILURE() << c.file << " too big";
        } catch (const FakeUIError &e) {
            EXPECT_EQ(std::string(e.what()), c.tooBig);
        }
        fake.files.erase(c.file);
        try {
            c.load();
            ADD_FAILURE() << c.file << " missing";
        } catch (const FakeUIError &e) {
            EXPECT_EQ(std::string(e.what()), c.missing);
        }
    }
}

// The language is put into the file name before the extension, and that name is tried ahead of the
// plain one.
TEST_F(ConsoleDataTest, ALocalizedTransporterFileIsReadFirst) {
    fake.cvars["g_language"] = "DEUTSCH";
    fake.files["ext_data/sp_transporter_DEUTSCH.dat"] = "SITE1 \"Frachtraum\" \"beam fracht\"";
    UI_LoadTransporterFile();
    UI_ParseTransporterFile();
    EXPECT_EQ(Str(transporterSites[0].name), "Frachtraum");
    EXPECT_EQ(Str(transporterSites[0].command), "beam fracht");
    // g_language stays set, so the second load looks for the localized file again and falls back
    // to the plain one, whose site is Cargo bay.
    fake.files.erase("ext_data/sp_transporter_DEUTSCH.dat");
    UI_LoadTransporterFile();
    UI_ParseTransporterFile();
    EXPECT_EQ(Str(transporterSites[0].name), "Cargo bay") << "without it, the plain file";
}

// Site n is stored at index n - 1, up to site 20 at index 19. SITE21 is refused, and the sites
// behind it on the same line must still be read.
TEST_F(ConsoleDataTest, TransporterSitesOutOfRangeAndAtTheEnd) {
    fake.files["ext_data/sp_transporter.dat"] = "SITE21 \"far\" \"cmd\" SITE20 \"last\" \"c20\" SITE2 \"two\"";
    UI_LoadTransporterFile();
    UI_ParseTransporterFile();
    EXPECT_EQ(Str(transporterSites[19].name), "last");
    EXPECT_EQ(Str(transporterSites[1].name), "two");
    // The pointer stays null here, unlike the lumidrome's missing command, which is an empty
    // string, so code using it has to test the pointer first.
    EXPECT_EQ(transporterSites[1].command, nullptr) << "a site whose command ends the buffer has none";
}

// Topic 1 is opened twice. The second MAINTOPIC1 replaces the title and sets the subtopic count to
// 0 but leaves the subtopic's values alone, which is why they can still be checked afterwards.
TEST_F(ConsoleDataTest, LibraryKeywordsAndCounts) {
    Library("MAINTOPIC1 \"A\" MAINDESC \"desc\" SUBTOPIC1 \"s1\" SUBDESC \"d1\" TEXTWIDTH 200 TEXT \"words\"\n"
            "STARTTEXTY 140 MODELLEGS \"legs\" MODELHEAD \"head\" MODELTORSO \"torso\" MODELYAW 30 MODELY 4\n"
            "SHADERXPOS 10 SHADERYPOS 20 SHADERXLENGTH 30 SHADERYLENGTH 40 SHADER \"pics/a.tga\" COMMAND \"cmd\"\n"
            "SOUND \"sound/narr.wav\" MODEL \"models/b.md3\"\n"
            "MAINTOPIC1 \"A again\" MAINTOPIC26 \"far\" SUBTOPIC26 \"bad\" TEXT \"bad\"\n");
    const librarySubtopic_t &s = libraryData.topics[0].subtopics[0];
    // The refused MAINTOPIC26 adds nothing to the count.
    EXPECT_EQ(libraryData.topicCount, 2) << "two MAINTOPIC lines with the same number count as two topics";
    EXPECT_EQ(Str(libraryData.topics[0].title), "A again");
    EXPECT_EQ(libraryData.subtopicCounts[0], 0) << "a MAINTOPIC line restarts its subtopic count";
    EXPECT_EQ(s.textWidth, 200) << "TEXTWIDTH is tested before TEXT";
    EXPECT_EQ(Str(s.text), "words");
    EXPECT_EQ(s.startHeight, 140);
    EXPECT_EQ(Str(s.legsModel), "legs");
    EXPECT_EQ(Str(s.headModel), "head");
    EXPECT_EQ(Str(s.torsoModel), "torso");
    EXPECT_EQ(s.modelYaw, 30);
    EXPECT_EQ(s.modelY, 4);
    // 10 + 20 + 30 + 40 = 100.
    EXPECT_EQ(s.pictureX + s.pictureY + s.pictureWidth + s.pictureHeight, 100);
    EXPECT_EQ(s.pictureShader, fake.Shader("pics/a.tga"));
    EXPECT_EQ(Str(s.command), "cmd");
    EXPECT_EQ(Str(s.modelPath), "models/b.md3");
    EXPECT_NE(fake.Sound("sound/null.wav"), 0) << "the null sound is registered after parsing";
    for (const libraryTopic_t &t : libraryData.topics)
        for (const librarySubtopic_t &sub : t.subtopics)
            EXPECT_FALSE(sub.text && !strcmp(sub.text, "bad")) << "topic and subtopic 26 are skipped";
}

// Which sounds are registered depends on each topic's subtopic count, taken from its first
// subtopic on, and not on the numbers in the file.
TEST_F(ConsoleDataTest, LibrarySoundsOfCountedSubtopicsAreRegistered) {
    Library("MAINTOPIC1 \"A\" SUBTOPIC1 \"s\" SOUND \"sound/one.wav\" MAINTOPIC2 \"B\" SUBTOPIC2 \"t\" SOUND \"sound/two.wav\"");
    EXPECT_NE(libraryData.topics[0].subtopics[0].sound, 0);
    EXPECT_EQ(libraryData.topics[0].subtopics[0].sound, fake.Sound("sound/one.wav"));
    // Topic 2 has a single subtopic line, so its count is 1 and covers index 0 only, while
    // SUBTOPIC2 is stored at index 1.
    EXPECT_EQ(libraryData.subtopicCounts[1], 1);
    EXPECT_EQ(libraryData.topics[1].subtopics[0].sound, 0)
        << "subtopic 2 of topic 2 is not among its first counted subtopics, so its sound waits";
}
