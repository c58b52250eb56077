// The item, info-string, objective and tactical data files.
#include "tests/player/player_fixture.h"
#include "game/g_cmds.h"

#include <algorithm>

namespace {
// Puts small data files into the fake host, starts a level so that the game reads them, and checks
// the filled tables, the lookups by name and the warnings printed. A file has to be in the host
// before the level starts, since the start does the reading; removing one shows only after another
// start. Bad entries in a file are expected to give a warning and let the level go on, while code
// that asks for an unknown info string name gets an error.
class DataFileTest : public PlayerTest {
protected:
    // The text replaces the whole file of that name, so a test that still wants the usual item
    // rows puts playerdata::ItemsFile() in front of its own.
    void Load(const char *file, const std::string &text) {
        host.files[file] = text;
        StartLevel();
    }
};
} // namespace

TEST_F(DataFileTest, ItemKeysAndTheirWarnings) {
    // Only the first of the added blocks names an item. The keys of the other two land on the row
    // chosen last, so row 8 ends up with the tag from the second block and the type from the
    // third. The unknown key costs no more than its own line: the icon after it is still read.
    Load("ext_data/items.dat",
         playerdata::ItemsFile() +
             "{ itemname ITM_ZELK_PICKUP\n count 1000\n min -4 -5 -6\n max 7 8\n pickupsound \"\"\n}\n"
             "{ count 1001\n tag NO_SUCH_TAG\n}\n"
             "{ count -1\n type IT_NOPE\n bogus 1 2 3\n icon " + std::string(40, 'i') + "\n}\n");
    const itemEntry_t &row = itemList[8];
    EXPECT_STREQ(row.classname, "weapon_zelk");
    EXPECT_EQ(row.quantity, 1000) << "1000 is stored; 1001 and -1 keep it";
    EXPECT_EQ(row.itemTag, 3) << "an unknown tag gives 3";
    EXPECT_EQ(row.itemType, IT_BAD) << "an unknown type gives IT_BAD";
    EXPECT_STREQ(row.pickupSound, "sound/weapons/w_pkup.wav") << "an empty pickup sound keeps the default";
    EXPECT_FLOAT_EQ(row.mins[2], -6);
    EXPECT_FLOAT_EQ(row.maxs[1], 8);
    EXPECT_FLOAT_EQ(row.maxs[2], 16) << "the missing component keeps the default";
    EXPECT_EQ(std::string(row.icon), std::string(40, 'i')) << "too long is stored whole";
    EXPECT_EQ(itemList[24].itemType, IT_BAD) << "rows no block chose stay empty";
    for (const char *warning : { "WARNING: bad Count in external item data '1001'\n",
                                 "WARNING: bad Count in external item data '-1'\n",
                                 "WARNING: bad tagname in external item data 'NO_SUCH_TAG'\n",
                                 "WARNING: bad itemname in external item data 'IT_NOPE'\n",
                                 "bad parameter in external weapon data 'bogus'\n", "unexpected EOF\n",
                                 "WARNING: icon too long in external ITEMS.DAT" })
        EXPECT_EQ(Prints(warning), 1) << warning;
    const std::string base = playerdata::ItemsFile();
    // The base text's newlines give its number of lines, and the unknown key stands 12 lines
    // further on: six lines for the first block, three for the second, and the third line of the
    // last block.
    const int badKeyLine = int(std::count(base.begin(), base.end(), '\n')) + 12;
    EXPECT_EQ(Prints("(ext_data/items.dat, line " + std::to_string(badKeyLine) + ")"), 1)
        << "warnings name the file and the line";
}

TEST_F(DataFileTest, AnOpenBlockAtTheEndStopsTheReading) {
    // The file ends inside the block. The count read before that point is kept, and the level
    // starts with just a warning.
    Load("ext_data/items.dat", playerdata::ItemsFile() + "{ itemname ITM_MELEE\n count 5\n");
    EXPECT_EQ(itemList[22].quantity, 5);
    EXPECT_EQ(Prints("block without its closing brace at the end of ext_data/items.dat"), 1);
}

TEST_F(DataFileTest, InfoStrings) {
    // The file holds a backslash and an n, which the reader turns into a real line break. The
    // colour name matches in any letter case.
    Load("ext_data/infostrings.dat", "{ infoitem II_VOSKITE\n infostring \"a\\nb\"\n textcolor tc_Red\n}\n"
                                     "{ infoitem II_NOPE\n textcolor TC_BLUE\n colour 1\n}\n");
    EXPECT_STREQ(G_InfoStringText(5), "a\nb");
    EXPECT_FLOAT_EQ(G_InfoStringColour(5)[0], 1);
    EXPECT_FLOAT_EQ(G_InfoStringColour(5)[1], 0);
    // This name is not in the file just loaded, so the lookup does not depend on which rows were
    // read; it also ignores letter case.
    EXPECT_EQ(G_InfoStringIndex("ii_labyrinth"), 218);
    EXPECT_EQ(Prints("^3WARNING: bad infoItem name in external infostrings data 'II_NOPE'"), 1);
    EXPECT_EQ(Prints("^3WARNING: bad infoItem color in external infostrings data 'TC_BLUE'"), 1);
    EXPECT_EQ(Prints("^3WARNING: bad parameter in external weapon data 'colour'"), 1);
    try {
        G_InfoStringIndex("II_NOT_THERE");
        ADD_FAILURE() << "no error";
    } catch (const fakeGameError &e) {
        EXPECT_EQ(e.level, ERR_DROP);
        EXPECT_STREQ(e.what(), "Bad infostring_enum name 'II_NOT_THERE'\n");
    }
}

TEST_F(DataFileTest, ObjectiveAndTacticalCounts) {
    // Each name and text carries its own number, so an entry shows which pair of the file it came
    // from.
    auto pairs = [](int n) {
        std::string text;
        for (int i = 0; i < n; i++)
            text += "name" + std::to_string(i) + " \"text " + std::to_string(i) + "\"\n";
        return text;
    };
    // The first 72 pairs fill the mission objectives and the special ones follow: pair 79 is
    // special entry 7, and pair 80 is entry 8. With 80 pairs, entry 8 has no text and reads "?".
    // The tactical table ends at 511, so the pair numbered 512 is dropped with a warning.
    struct Case { int objectives, tactical; bool objWarning, tacWarning; } cases[] = {
        { 80, 512, false, false },
        { 112, 513, true, true },
    };
    for (const Case &c : cases) {
        // The warnings are counted for each row, so earlier prints must not be left in the list.
        host.prints.clear();
        host.files["ext_data/objectives.dat"] = pairs(c.objectives);
        host.files["ext_data/tactical.dat"] = pairs(c.tactical);
        StartLevel();
        EXPECT_STREQ(objectiveTexts[71], "text 71");
        EXPECT_STREQ(extraObjectiveTexts[7], "text 79");
        EXPECT_STREQ(extraObjectiveTexts[8], c.objectives == 80 ? "?" : "text 80");
        EXPECT_STREQ(tacticalTexts[511], "text 511");
        // Scripts name an entry by its pair's name token, in any letter case.
        EXPECT_EQ(G_MissionObjectiveByName("NAME71"), 71);
        EXPECT_EQ(G_SpecialObjectiveByName("name79"), 7);
        EXPECT_EQ(G_SpecialObjectiveByName("name80"), c.objectives == 80 ? -1 : 8);
        EXPECT_EQ(G_MissionObjectiveByName("name79"), -1) << "a special objective is not a mission one";
        EXPECT_EQ(G_TacticalByName("Name511"), 511);
        EXPECT_EQ(G_TacticalByName("name512"), -1) << "the pair past the table names nothing";
        EXPECT_EQ(G_MissionObjectiveByName(""), -1);
        EXPECT_EQ(G_MissionObjectiveByName(nullptr), -1);
        EXPECT_EQ(Prints("Too many objectives"), c.objWarning ? 1 : 0);
        EXPECT_EQ(Prints("Too many tactical strings in ext_dat/tactical.dat\nShould be 512\n"), c.tacWarning ? 1 : 0);
    }
    // Without the files, the next level start has to reset both the texts and the names; stale
    // names would still find entries that now read "?".
    host.files.erase("ext_data/objectives.dat");
    host.files.erase("ext_data/tactical.dat");
    StartLevel();
    EXPECT_STREQ(objectiveTexts[0], "?");
    EXPECT_STREQ(tacticalTexts[0], "?");
    EXPECT_EQ(G_MissionObjectiveByName("name0"), -1) << "the names of the last level's file are gone";
    EXPECT_EQ(G_TacticalByName("name0"), -1);
}

// The rows' texts live in the level's memory, which each level start reuses: a level whose files
// are gone keeps nothing of the last one, and a class name spawned then is no item.
TEST_F(DataFileTest, ItemAndInfoRowsGoWithTheLevelThatReadThem) {
    Load("ext_data/infostrings.dat", "{ infoitem II_VOSKITE\n infostring \"voskite\"\n textcolor TC_RED\n}\n");
    // These two checks stop the test if the rows were never filled, since finding them empty later
    // would then prove nothing.
    ASSERT_STREQ(itemList[8].classname, "weapon_zelk");
    ASSERT_STREQ(G_InfoStringText(5), "voskite");
    host.files.erase("ext_data/items.dat");
    host.files.erase("ext_data/infostrings.dat");
    // The entity uses a class name that was an item a level ago, so a row left over from then
    // would turn it into one.
    StartLevel(Entity("\"classname\" \"weapon_zelk\" \"origin\" \"64 0 40\""));
    for (int row = 0; row < MAX_ITEM_ROWS; row++)
        EXPECT_EQ(itemList[row].classname, nullptr) << "row " << row;
    EXPECT_EQ(G_InfoStringText(5), nullptr);
    EXPECT_FLOAT_EQ(G_InfoStringColour(5)[0], 0);
    int items = 0;
    for (int i = 1; i < gameExports.num_entities; i++)
        items += gameEntities[i].isUsed && gameEntities[i].item;
    EXPECT_EQ(items, 0) << "no row names the class any more";
}
