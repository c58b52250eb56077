// Whole saves: the host's chunks in their order and layout, the description rules, the refusals,
// a write that fails, the load that brings the settings back, and the menu's readers.
#include "savegame_fixture.h"

#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace savefix;

namespace {

// The host's chunks of a save as the layout orders them, with the variable runs collapsed.
std::string HostOrder(const std::vector<Chunk> &chunks) {
    std::string order;
    std::string last;
    for (const Chunk &c : chunks) {
        // These ids may occur many times in a save, in numbers that depend on the level's state. A
        // repeat of any other id is kept in the result and so breaks the comparison.
        const bool run = c.id == "CVAR" || c.id == "VALU" || c.id == "CSIN" || c.id == "CSDA" || c.id == "AMMO" ||
                         c.id == "ADPT";
        // Skipped chunks do not change last, so a run of pairs is named by its first id alone:
        // CVCN CVAR VALU CVAR VALU GAME becomes "CVCN CVAR GAME ". That is why VALU and CSDA are
        // absent from the expected orders.
        if (run && (c.id == last || (c.id == "CVAR" && last == "VALU") || (c.id == "VALU" && last == "CVAR") ||
                    (c.id == "CSIN" && last == "CSDA") || (c.id == "CSDA" && last == "CSIN")))
            continue;
        order += c.id + " ";
        last = c.id;
    }
    return order;
}

int Int(const Chunk &c) { return int(Word(c.data, 0)); }
// Going through c_str cuts the data at its first zero byte. For a COMM record that leaves the
// description without its padding or the fields behind it.
std::string Text(const Chunk &c) { return std::string(c.data.c_str()); }

// The pointer leads into the caller's vector, so the vector has to outlive it. Null means the id
// is absent, which one test uses to show that a full save has no CVSV.
const Chunk *Find(const std::vector<Chunk> &chunks, const std::string &id) {
    for (const Chunk &c : chunks)
        if (c.id == id)
            return &c;
    return nullptr;
}

class SaveGame : public SaveGameTest {};

TEST_F(SaveGame, AFullSaveHoldsTheHostChunksInTheirLayout) {
    // The time is noted before saving, because both the printed line and the TIME chunk are
    // compared with it.
    const int savedTime = g_levelTime;
    ClearOutput();
    bool whole = false;
    const std::vector<Chunk> chunks = Parse(WriteSave("slot1"), &whole);
    ASSERT_TRUE(whole) << "the file is whole chunks, nothing between them";
    EXPECT_FALSE(std::filesystem::exists(HomeFile("saves/current.sav"))) << "moved to its final name";
    EXPECT_TRUE(Printed("save: wrote saves/slot1.sav (map lvla, t=" + std::to_string(savedTime) + ", eFULL)\n"));
    for (const Chunk &c : chunks) {
        // Parse keeps the checksum and magic as stored and does not judge them, so they are
        // compared here with values worked out afresh.
        EXPECT_EQ(c.checksum, Sum(c.data)) << c.id;
        EXPECT_EQ(c.magic, 0x1234abcdu) << c.id;
    }
    EXPECT_EQ(HostOrder(chunks), "COMM SHOT MPCM CVCN CVAR GAME TIME TIMR PRTS CSCN CSIN ");

    const Chunk &comm = chunks[0];
    // The record has fixed places: the description from 0, the time at 64, the date at 73 and the
    // map name at 84. Eight characters and a terminator lead from 64 to 73 and from 73 to 82,
    // where two zero bytes fill the gap up to 84.
    ASSERT_EQ(comm.data.size(), 128u);
    EXPECT_EQ(std::string(comm.data.c_str()), "lvla") << "no menu comment: the map names the save";
    EXPECT_TRUE(std::regex_match(comm.data.substr(64, 8), std::regex("\\d\\d:\\d\\d:\\d\\d")));
    EXPECT_TRUE(std::regex_match(comm.data.substr(73, 8), std::regex("\\d\\d/\\d\\d/\\d\\d")));
    EXPECT_EQ(comm.data.substr(82, 2), std::string(2, '\0'));
    EXPECT_EQ(std::string(comm.data.c_str() + 84), "lvla");
    EXPECT_EQ(chunks[1].data, std::string(262144, '\0')) << "no renderer: a zero thumbnail";
    EXPECT_EQ(chunks[2].data, "lvla" + std::string(1020, '\0'));

    // Cvar pairs: every cvar with the flag value 2, name and value with their terminators.
    int pairs = 0;
    bool carried = false;
    // The bound leaves out the last chunk, so that looking at chunk i + 1 stays inside the list.
    for (size_t i = 0; i + 1 < chunks.size(); i++)
        if (chunks[i].id == "CVAR") {
            ++pairs;
            ASSERT_EQ(chunks[i + 1].id, "VALU");
            EXPECT_EQ(chunks[i].data.back(), '\0');
            // The lengths 9 and 5 are given so that the terminators count: a string built from the
            // literal alone would stop before them and never equal the stored data.
            carried |= chunks[i].data == std::string("kvs_user\0", 9) && chunks[i + 1].data == std::string("blue\0", 5);
        }
    EXPECT_EQ(Int(*Find(chunks, "CVCN")), pairs);
    EXPECT_TRUE(carried);

    // GAME is 0 in a full save and 1 in an autosave that carries the player over.
    EXPECT_EQ(Int(*Find(chunks, "GAME")), 0);
    EXPECT_EQ(Int(*Find(chunks, "TIME")), savedTime);
    EXPECT_EQ(Int(*Find(chunks, "TIMR")), 0);
    EXPECT_EQ(Find(chunks, "PRTS")->data, std::string(1296, '\0'));

    // Configstrings: every non-empty one in index order, never index 1.
    int strings = 0, previous = -1;
    bool found700 = false;
    for (size_t i = 0; i + 1 < chunks.size(); i++)
        if (chunks[i].id == "CSIN") {
            ++strings;
            const int index = Int(chunks[i]);
            // The fixture stored "session only" at index 1, so the string is left out although it
            // is not empty.
            EXPECT_NE(index, 1);
            // Starting from -1 lets index 0 pass, and the strict comparison also rules out an
            // index that is stored twice.
            EXPECT_GT(index, previous);
            previous = index;
            EXPECT_EQ(chunks[i + 1].data, std::string(SP_ConfigString(index)) + std::string(1, '\0'));
            found700 |= index == 700;
        }
    EXPECT_EQ(Int(*Find(chunks, "CSCN")), strings);
    EXPECT_TRUE(found700);
}

TEST_F(SaveGame, TheAutosaveCarriesThePlayerAcrossAndIsNamedAfterTheMap) {
    // The level start wrote it.
    const std::vector<Chunk> chunks = Parse(ReadFile(SaveFile("auto")));
    // The carried values, CVSV, AMMO and ADPT, sit between GAME and TIME. HostOrder shows a run
    // just once, so the lengths of the AMMO and ADPT runs are counted separately below.
    EXPECT_EQ(HostOrder(chunks), "COMM SHOT MPCM CVCN CVAR GAME CVSV AMMO ADPT TIME TIMR PRTS CSCN CSIN ");
    EXPECT_EQ(Int(*Find(chunks, "GAME")), 1);
    int ammo = 0, adapt = 0;
    for (const Chunk &c : chunks) {
        ammo += c.id == "AMMO";
        adapt += c.id == "ADPT";
    }
    EXPECT_EQ(ammo, 4);
    EXPECT_EQ(adapt, 32);
    EXPECT_EQ(Text(chunks[0]), "Autosave - lvla");

    // A checkpoint written as a full save is still "Autosave - ", whatever the menu set.
    SP_SetSaveComment("Bridge fight");
    // The save command's path is used here instead of the level start's. The name "auto" still
    // decides the description, but the contents are those of a full save, without carried values.
    const std::vector<Chunk> checkpoint = Parse(WriteSave("auto"));
    EXPECT_EQ(Text(checkpoint[0]), "Autosave - lvla");
    EXPECT_EQ(Int(*Find(checkpoint, "GAME")), 0);
    EXPECT_EQ(Find(checkpoint, "CVSV"), nullptr);
}

TEST_F(SaveGame, TheMenuCommentDescribesLaterSaves) {
    SP_SetSaveComment("Bridge fight");
    EXPECT_EQ(Text(Parse(WriteSave("slot1"))[0]), "Bridge fight");
    // The time field begins at byte 64 of the record, so 63 characters and a terminator are what
    // fits: 200 letters are cut to 63.
    SP_SetSaveComment(std::string(200, 'c').c_str());
    EXPECT_EQ(Text(Parse(WriteSave("slot1"))[0]), std::string(63, 'c')) << "63 characters";
}

TEST_F(SaveGame, SavesAreRefusedOutsideAGameInACutsceneAndForNamesThatAreNotPlain) {
    ClearOutput();
    SP_SaveGame("../evil");
    SP_SaveGame("a\nquit");
    EXPECT_TRUE(Printed("save: refused the name '../evil'"));
    // This is where "saves/../evil.sav" would have landed.
    EXPECT_FALSE(std::filesystem::exists(HomeFile("evil.sav")));

    game_exports_t *ge = SP_GameExports();
    // The hook is replaced in the live export table, so it stays in force for the saves that
    // follow until it is set back to null. After that, the refusal of slot3 cannot come from the
    // cutscene.
    ge->SaveAllowed = [](int) -> qboolean { return qfalse; };
    ClearOutput();
    SP_SaveGame("slot2");
    EXPECT_TRUE(Printed("^1Cannot save during a cutscene.\n"));
    EXPECT_TRUE(Printed("save: manual save blocked during cutscene -- matches retail SV_CanSave\n"));
    EXPECT_FALSE(std::filesystem::exists(SaveFile("slot2")));
    // Cleared first, so that the 1 below can come only from the save refused in between.
    deferredCheckpoint = 0;
    SP_SaveGame("auto");
    EXPECT_EQ(deferredCheckpoint, 1) << "a checkpoint waits for the cutscene to end";
    // The hook still says no at this point. The second argument marks an autosave, which is
    // written all the same.
    SP_WriteSaveGame("auto", 1);
    EXPECT_EQ(deferredCheckpoint, 0) << "an autosave is not asked, and writing \"auto\" settles the checkpoint";
    EXPECT_TRUE(std::filesystem::exists(SaveFile("auto")));
    ge->SaveAllowed = nullptr;

    SP_ReturnToMenu();
    ClearOutput();
    SP_SaveGame("slot3");
    EXPECT_TRUE(Printed("save: not in a game\n"));
    EXPECT_FALSE(std::filesystem::exists(SaveFile("slot3")));
}

TEST_F(SaveGame, AFailedWriteLeavesThePreviousSaveAsItWas) {
    const std::string before = WriteSave("keep");
    // ReadFile returns an empty string for a file it cannot open. Without this check a save that
    // was missing from the start would compare equal afterwards.
    ASSERT_FALSE(before.empty());
    // Every write to the file in progress fails as on a full disk.
    ASSERT_EQ(symlink("/dev/full", HomeFile("saves/current.sav").c_str()), 0);
    // With this change a new save would differ from the old one, so an overwrite could not pass
    // for the previous file.
    SP_StoreConfigString(700, "a newer state");
    ClearOutput();
    SP_SaveGame("keep");
    EXPECT_EQ(ReadFile(SaveFile("keep")), before);
    EXPECT_TRUE(Printed("Save failed: saves/keep.sav could not be written completely; the previous save is kept."));
    // symlink_status asks about the link itself and does not follow it to /dev/full.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(HomeFile("saves/current.sav"))))
        << "the partial file is gone";
    EXPECT_FALSE(SP_SaveFileIsOpen());

    // A folder where the file in progress goes: it cannot even be opened.
    std::filesystem::create_directories(HomeFile("saves/current.sav"));
    ClearOutput();
    SP_SaveGame("keep");
    EXPECT_TRUE(Printed("save: open failed\n"));
    EXPECT_EQ(ReadFile(SaveFile("keep")), before);
}

// Every save is written as "saves/current.sav" and then moved; a transition writes
// "saves/__trans.sav". A save under one of those names would be lost to the next save of any
// slot, so they are refused, in any case, since the file system does not tell case apart.
TEST_F(SaveGame, TheNamesTheSavePathKeepsForItselfAreRefused) {
    // Mixed case shows that the comparison ignores it. The form with a star goes through the
    // command line as typed, while the message and the file check use the name without the star.
    for (const char *name : { "current", "CURRENT", "Current*", "__trans", "__Trans" }) {
        SCOPED_TRACE(name);
        ClearOutput();
        RunText(std::string("save ") + name + "\n");
        std::string plain(name);
        if (plain.back() == '*')
            plain.pop_back();
        EXPECT_TRUE(Printed("save: refused the name '" + plain + "': the save path keeps it for itself")) << Output();
        EXPECT_FALSE(Printed("save: wrote"));
        EXPECT_FALSE(std::filesystem::exists(SaveFile(plain)));
    }
    // A name that only begins like one is a name like any other.
    EXPECT_FALSE(WriteSave("currently").empty());
}

// The level-entry autosave that cannot be written says so, instead of claiming it was.
TEST_F(SaveGame, AFailedEntryAutosaveIsReportedAsFailed) {
    // Lambdas without captures convert to the plain function pointer, and they return nothing,
    // which ASSERT_EQ needs in the function that holds it.
    struct Case {
        void (*blockSave)();
        const char *why;
    } cases[] = {
        { [] { ASSERT_EQ(symlink("/dev/full", HomeFile("saves/current.sav").c_str()), 0); }, "a full disk" },
        { [] { std::filesystem::create_directories(HomeFile("saves/current.sav")); }, "a file that cannot be opened" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The level start in the fixture has already written an auto.sav, which would defeat the
        // check that none exists. The folder is then made again, because the symlink needs its
        // parent.
        std::filesystem::remove_all(HomeFile("saves"));
        std::filesystem::create_directories(HomeFile("saves"));
        c.blockSave();
        ClearOutput();
        RunText("map lvlb\n");
        ASSERT_TRUE(g_spActive) << "the level itself stands";
        EXPECT_FALSE(Printed("SP_WriteEntryAutosave: wrote")) << Output();
        EXPECT_TRUE(Printed("SP_WriteEntryAutosave: the level-entry autosave for lvlb was NOT written"));
        EXPECT_TRUE(Printed("^1The level-entry autosave for lvlb could not be written.\n"));
        EXPECT_FALSE(std::filesystem::exists(SaveFile("auto")));
        // Removes the blocked path after the last case too, so nothing that runs later in the test
        // meets it.
        std::filesystem::remove_all(HomeFile("saves"));
    }
}

TEST_F(SaveGame, LoadingBringsBackSettingsConfigstringsThumbnailAndTime) {
    re.RE_FetchSaveThumbnail = [](byte *buffer) {
        // The pattern repeats every 256 bytes and differs from the zeros stored when there is no
        // renderer. Byte 1000 is 7000 modulo 256, which is 88.
        for (int i = 0; i < 262144; i++)
            buffer[i] = byte(i * 7);
        return 1;
    };
    Frame(500);
    const int savedTime = g_levelTime;
    WriteSave("slot1");
    // With the hook gone, the thumbnail seen after the load has to come from the file.
    re.RE_FetchSaveThumbnail = nullptr;

    Cvar_Assign("kvs_user", "red");
    SP_StoreConfigString(700, "changed");
    // Index 701 is not in the save. It has to be empty after the load, so the saved strings
    // replace the whole set and are not laid over the current one.
    SP_StoreConfigString(701, "extra");
    ClearOutput();
    SP_LoadGameFile("slot1");
    EXPECT_TRUE(Printed("load: saves/slot1.sav -> map lvla t=" + std::to_string(savedTime) + " (deferred reload)\n"));
    EXPECT_EQ(Cvar_FindString("kvs_user"), "blue");
    EXPECT_STREQ(SP_ConfigString(700), "cs seven hundred");
    EXPECT_STREQ(SP_ConfigString(701), "");
    EXPECT_STREQ(g_transMap, "lvla");
    EXPECT_EQ(transGameFlag, 0);
    EXPECT_EQ(transIsAutosaveLoad, 0);
    EXPECT_EQ(g_levelTime, savedTime);
    EXPECT_TRUE(SP_IsLoading());
    EXPECT_TRUE(SP_SaveFileIsOpen()) << "left open for the game's chunks";
    const byte *shot = SP_LoadedSaveShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot[1000], byte(7000));
    std::vector<byte> menuShot(262144);
    // The menu's reader is called while the loaded save is still open, and the check after it
    // shows it delivers the same picture.
    EXPECT_EQ(SPUI_LoadSaveShot("slot1", menuShot.data()), 1);
    EXPECT_EQ(memcmp(menuShot.data(), shot, menuShot.size()), 0);

    // The queued reload rebuilds the level and continues from the saved time.
    RunText("");
    // The empty text adds no command, so what ran is the reload that the load had queued. The file
    // is closed by the time it has finished.
    EXPECT_TRUE(g_spActive) << Output();
    EXPECT_FALSE(SP_SaveFileIsOpen());
    EXPECT_EQ(g_levelTime, savedTime);
    EXPECT_STREQ(SP_ConfigString(700), "cs seven hundred") << "the new level starts from the saved configstrings";

    // An overlapping load while one is pending is ignored.
    strcpy(g_transMap, "lvlb");
    // A name in g_transMap is enough to count as a pending load. The second load then returns
    // before it opens anything.
    ClearOutput();
    SP_LoadGameFile("slot1");
    EXPECT_TRUE(Printed("SP_LoadGameFile: 'lvlb' already pending -> ignoring overlapping load 'slot1'\n"));
    EXPECT_FALSE(SP_SaveFileIsOpen());
}

TEST_F(SaveGame, LoadingAnAutosaveBringsBackTheCarryOverValues) {
    Cvar_Assign("playersave", "77 50 3");
    Cvar_Assign("playerammo0", std::string(600, 'a').c_str());
    Cvar_Assign("playerammo2", "12");
    Cvar_Assign("ombrixadapt31", "adapted");
    // The second argument makes this an autosave, the kind that stores these values. They are
    // blanked right afterwards, so what is read back later comes from the file.
    SP_WriteSaveGame("auto", 1);
    for (const char *name : {"playersave", "playerammo0", "playerammo2", "ombrixadapt31"})
        Cvar_Assign(name, "");

    SP_LoadGameFile("auto");
    EXPECT_EQ(transGameFlag, 1);
    EXPECT_EQ(transIsAutosaveLoad, 1);
    EXPECT_EQ(Cvar_FindString("playersave"), "77 50 3");
    // The value is 600 characters long before the save, so 89 of them are lost on the way through
    // the file.
    EXPECT_EQ(Cvar_FindString("playerammo0"), std::string(511, 'a')) << "511 characters kept";
    EXPECT_EQ(Cvar_FindString("playerammo2"), "12");
    EXPECT_EQ(Cvar_FindString("ombrixadapt31"), "adapted");
}

TEST_F(SaveGame, SavedCvarsApplyOnlyWhereTheyMay) {
    Cvar_Get("r_kvuser", "0", CVAR_USERINFO);
    Cvar_Get("kvs_noflag", "kept", 0);
    Cvar_Assign("kvs_noflag", "kept");
    Cvar_Get("cg_forceAspect", "1", CVAR_USERINFO);
    Cvar_Assign("cg_forceAspect", "1");
    // A real save serves as the template, so that everything around the cvar list is valid and the
    // list alone decides the outcome.
    std::vector<Chunk> chunks = Parse(WriteSave("slot1"));
    // Replace the saved cvars by a list of our own.
    std::vector<Chunk> edited;
    const std::pair<const char *, const char *> saved[] = {
        {"r_kvnever", "1"},      // an engine name that does not exist: never created
        {"kvs_newplain", "made"},// any other name that does not exist: created
        {"", "skipped"},         // an empty name: skipped
        {"r_kvuser", "7"},       // an engine name that travels with saves: applied
        {"kvs_noflag", "lost"},  // exists without the flag: left alone
        {"cg_forceAspect", "0"}, // never changed by a save
    };
    for (const Chunk &c : chunks) {
        if (c.id == "CVAR" || c.id == "VALU")
            continue;
        // The new count and its six pairs go in where the old count stood, and the old pairs are
        // dropped. Count and pairs have to agree, or the load refuses the file as damaged.
        if (c.id == "CVCN") {
            edited.push_back(MakeInt("CVCN", int(std::size(saved))));
            for (const auto &[name, value] : saved) {
                edited.push_back(MakeText("CVAR", name));
                edited.push_back(MakeText("VALU", value));
            }
            continue;
        }
        edited.push_back(c);
    }
    PutSave("edited", Serialize(edited));
    SP_LoadGameFile("edited");
    // The flags are asked for, because an empty string would not tell a missing cvar from one
    // without a value.
    EXPECT_EQ(Cvar_GetFlags("r_kvnever"), CVAR_NONEXISTENT);
    EXPECT_EQ(Cvar_FindString("kvs_newplain"), "made");
    EXPECT_EQ(Cvar_FindString("r_kvuser"), "7");
    EXPECT_EQ(Cvar_FindString("kvs_noflag"), "kept");
    EXPECT_EQ(Cvar_FindString("cg_forceAspect"), "1");
}

TEST_F(SaveGame, TheMenuReadsCommentsAndThumbnailsOnItsOwn) {
    SP_SetSaveComment("Listed");
    const std::vector<Chunk> chunks = Parse(WriteSave("slot1"));
    EXPECT_EQ(SPUI_SaveExists("slot1"), 1);
    EXPECT_EQ(SPUI_SaveExists("nosuch"), 0);
    EXPECT_EQ(SPUI_SaveExists("../home/baseKV/saves/slot1"), 0) << "plain names only";
    const char *comment = SPUI_SaveComment("slot1");
    ASSERT_NE(comment, nullptr);
    // The length is given because the record has zero bytes inside: the time, date and map name
    // behind the description are compared too.
    EXPECT_EQ(std::string(comment, 128), chunks[0].data);

    // The order matters: the short COMM comes last, so it is what "menu" still holds when the
    // comment and the thumbnail are read after the loop.
    struct Case { std::vector<Chunk> file; int exists; const char *why; } cases[] = {
        {{Make("SHOT", "x")}, 0, "the first chunk is not COMM"},
        {{Make("COMM", "")}, 0, "a COMM without data"},
        {{Make("COMM", "short")}, 1, "a short COMM is read as far as it goes"},
    };
    for (const Case &c : cases) {
        PutSave("menu", Serialize(c.file));
        EXPECT_EQ(SPUI_SaveExists("menu"), c.exists) << c.why;
    }
    comment = SPUI_SaveComment("menu");
    ASSERT_NE(comment, nullptr);
    // The record read before this one was full, so the zeros also show that nothing of slot1's
    // time, date or map name is left behind "short".
    EXPECT_EQ(std::string(comment, 128), "short" + std::string(123, '\0')) << "the rest of the record is zero";

    // Filled with ones, so that the zeros found later must have been written by the load.
    std::vector<byte> shot(262144, 1);
    EXPECT_EQ(SPUI_LoadSaveShot("menu", shot.data()), 0) << "no SHOT in the file";
    EXPECT_EQ(SPUI_LoadSaveShot("slot1", nullptr), 0);
    EXPECT_EQ(SPUI_LoadSaveShot("slot1", shot.data()), 1);
    EXPECT_EQ(shot, std::vector<byte>(262144, 0));
    std::string truncated = ReadFile(SaveFile("slot1"));
    // The COMM chunk takes 128 + 16 = 144 bytes. The 1000 after it are the 12 bytes of SHOT's head
    // and 988 of its 262144 data bytes.
    PutSave("menu", truncated.substr(0, 128 + 16 + 1000));
    EXPECT_EQ(SPUI_LoadSaveShot("menu", shot.data()), 0) << "a thumbnail cut short";
}

} // namespace
