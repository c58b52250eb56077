// tests/engine/fs/fs_search_test.cpp — what a name finds: loose files over paks, newer paks over
// older ones, the player's own configuration never from a pak, folder listings.
#include "tests/engine/fs/fs_fixture.h"

#include "engine/common/cmd.h"

#include <zlib.h>

#include <algorithm>

TEST_F(FsTest, SearchOrderPrefersHomeFilesThenNewerPaks) {
    // The paks are written in the order 0, 3, 1, so the expected order cannot come from the order
    // of creation.
    WriteTextPak("pak0.pk3", {{"scripts/a.txt", "pak0"}, {"scripts/b.txt", "pak0"}, {"scripts/c.txt", "pak0"}});
    WriteTextPak("pak3.pk3", {{"scripts/a.txt", "pak3"}, {"scripts/b.txt", "pak3"}});
    WriteTextPak("pak1.pk3", {{"scripts/b.txt", "pak1"}, {"Scripts/D.txt", "pak1"}});
    WriteHomeFile("scripts/a.txt", "home");
    Start();

    struct Case { const char *name, *expected, *why; } cases[] = {
        {"scripts/a.txt", "home", "a loose file of the home folder hides every pak"},
        {"scripts/b.txt", "pak3", "pak3 comes before pak1 and pak0"},
        {"scripts/c.txt", "pak0", "what only the oldest pak has is still found"},
        {"SCRIPTS/C.TXT", "pak0", "pak names are compared without regard to case"},
        {"scripts/d.txt", "pak1", "the stored name's case does not matter either"},
        {"scripts/e.txt", "<missing>", "a name nobody has"},
        {"scripts\\a.txt", "<missing>", "a backslash is never accepted as a separator"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadAll(c.name), c.expected) << c.why;

    // Index 0 is the pak searched first, so the listing runs from the newest name to the oldest.
    ASSERT_EQ(FS_LoadedPakCount(), 3);
    const char *order[] = {"pak3", "pak1", "pak0"};
    for (int i = 0; i < 3; i++) {
        fsPakInfo_t info;
        ASSERT_TRUE(FS_LoadedPakInfo(i, &info));
        EXPECT_STREQ(info.baseName, order[i]);
        EXPECT_STREQ(info.gameFolder, "baseKV");
    }
    // One past the last index returns false, here even with no place to put the result.
    EXPECT_FALSE(FS_LoadedPakInfo(3, nullptr));
}

TEST_F(FsTest, PlayerConfigurationIsNeverReadFromAPak) {
    WriteTextPak("pak0.pk3", {{"kvspconfig.cfg", "bind x quit"}, {"autoexec.cfg", "quit"}, {"default.cfg", "ok"}});
    Start();
    fileHandle_t f = 0;
    EXPECT_EQ(FS_OpenFileInSearchPaths("kvspconfig.cfg", &f, qfalse), -1);
    // A refused open leaves the handle at 0, the value callers test for.
    EXPECT_EQ(f, 0);
    EXPECT_EQ(ReadAll("kvspconfig.cfg"), "<missing>");
    EXPECT_EQ(ReadAll("autoexec.cfg"), "<missing>");
    EXPECT_EQ(ReadAll("default.cfg"), "ok") << "other configuration files come from paks as usual";

    // This copy appears after the refusals above, with the file system still running, so the pak
    // entry alone was refused and not the name.
    WriteHomeFile("kvspconfig.cfg", "seta name player");
    EXPECT_EQ(ReadAll("kvspconfig.cfg"), "seta name player") << "the home folder's copy is read";
}

TEST_F(FsTest, OpenWithoutHandleOnlyReportsExistence) {
    WriteTextPak("pak0.pk3", {{"a.txt", "12345"}});
    Start();
    // Without a handle pointer the open returns the size when the name is found, but 0 for a
    // missing one, where an open with a handle returns -1. FS_ReadWholeFile keeps -1 for missing
    // even without a buffer.
    EXPECT_EQ(FS_OpenFileInSearchPaths("a.txt", nullptr, qfalse), 5);
    EXPECT_EQ(FS_OpenFileInSearchPaths("b.txt", nullptr, qfalse), 0);
    EXPECT_EQ(FS_ReadWholeFile("a.txt", nullptr), 5);
    EXPECT_EQ(FS_ReadWholeFile("b.txt", nullptr), -1);
}

TEST_F(FsTest, CallsBeforeStartAreFatal) {
    // Written as try and catch because the level and the text of the error are checked as well as
    // its type, which EXPECT_THROW alone does not do. Start is left out on purpose of the test:
    // SetUp does not call it.
    try {
        FS_ReadWholeFile("a.txt", nullptr);
        FAIL() << "expected the fatal error";
    } catch (const comError_t &e) {
        EXPECT_EQ(e.level(), ERR_FATAL);
        EXPECT_STREQ(e.what(), "Filesystem call made without initialization");
    }
    EXPECT_THROW(FS_OpenFileInSearchPaths("a.txt", nullptr, qfalse), comError_t);
    EXPECT_THROW(FS_WriteFile("a.txt", "x", 1), comError_t);
}

TEST_F(FsTest, ListsFilesOfOneFolderOnce) {
    // Entries in a subfolder, in another folder or with another extension must stay out of the
    // ".sav" listing, while "A.SAV" matches the extension despite its case.
    WriteTextPak("pak0.pk3", {{"saves/b.sav", "x"}, {"saves/A.SAV", "x"}, {"saves/sub/c.sav", "x"},
                              {"saves/notes.txt", "x"}, {"other/d.sav", "x"}});
    WriteTextPak("pak1.pk3", {{"saves/b.sav", "x"}, {"saves/e.sav", "x"}});
    WriteHomeFile("saves/a.sav", "x");
    WriteHomeFile("saves/z.sav", "x");
    WriteHomeFile("saves/deeper/y.sav", "x");
    Start();

    char buffer[256];
    const int count = FS_ListFilesToBuffer("saves", ".sav", buffer, sizeof buffer);
    std::vector<std::string> names;
    // The names lie back to back, each with its own NUL, so the step is strlen(p) + 1. The
    // returned count ends the walk, as nothing else here marks the last name.
    for (const char *p = buffer; int(names.size()) < count; p += strlen(p) + 1)
        names.emplace_back(p);
    // Home files first, then the paks newest first; "A.SAV" is the home "a.sav" again.
    EXPECT_EQ(names, (std::vector<std::string>{"a.sav", "z.sav", "b.sav", "e.sav"}));

    EXPECT_EQ(FS_ListFilesToBuffer("saves/", ".sav", buffer, sizeof buffer), 4) << "a trailing slash is the same folder";
    // Each of these names takes 6 bytes with its NUL, so 12 bytes hold exactly two and the second
    // starts at offset 6. Five bytes cannot hold even one.
    EXPECT_EQ(FS_ListFilesToBuffer("saves", ".sav", buffer, 12), 2) << "only names that fit whole, with their NUL";
    EXPECT_STREQ(buffer + 6, "z.sav");
    EXPECT_EQ(FS_ListFilesToBuffer("saves", ".sav", buffer, 5), 0);
    // The fifth name is notes.txt; the subfolders and what lies in them are still left out.
    EXPECT_EQ(FS_ListFilesToBuffer("saves", "", buffer, sizeof buffer), 5) << "no extension lists every file";
    // A path that climbs with ".." lists nothing, although it would lead back to the same folder
    // on disk.
    EXPECT_EQ(FS_ListFilesToBuffer("../baseKV/saves", ".sav", buffer, sizeof buffer), 0);
}

TEST_F(FsTest, PakChecksumFoldsTheEntryCrcsThroughMd4) {
    // The entries' CRCs in directory order, each as four little-endian bytes: 6e2416f0 33ebbfe0
    // 64203224. Their MD4 (taken from an independent implementation) is
    // 7cc4437b313e350f0ea5de5ff1af2871, whose four little-endian words XOR-ed give 0x5a80f0b2.
    const char *texts[] = {"first entry", "second entry", "third"};
    // The same CRCs as numbers: the bytes 6e 24 16 f0 read in little-endian order are 0xf016246e.
    const uint32_t crcs[] = {0xf016246eu, 0xe0bfeb33u, 0x24322064u};
    // The MD4 words are 0x7b43c47c, 0x0f353e31, 0x5fdea50e and 0x7128aff1. XOR-ing them in turn
    // gives 0x7476fa4d, 0x2ba85f43 and then 0x5a80f0b2.
    const unsigned expected = 0x5a80f0b2u;
    PakWriter writer;
    for (int i = 0; i < 3; i++) {
        // One entry is stored and two are deflated. A zip CRC covers the uncompressed bytes, so
        // the method must not change the sum.
        writer.AddFile("f" + std::to_string(i), texts[i], strlen(texts[i]), i == 1 ? PAK_STORE : PAK_DEFLATE);
        ASSERT_EQ(uint32_t(crc32(0, reinterpret_cast<const Bytef *>(texts[i]), uInt(strlen(texts[i])))), crcs[i])
            << "the fixture's CRCs are what the sum above was taken over";
    }
    WritePak("pak0.pk3", writer);
    Start();

    fsPakInfo_t info;
    ASSERT_TRUE(FS_LoadedPakInfo(0, &info));
    EXPECT_EQ(info.checksum, expected);
    EXPECT_EQ(info.fileCount, 3);
    // The sum taken straight from the file by its path must equal the one recorded when the pak
    // was loaded.
    unsigned direct = 0;
    ASSERT_TRUE(FS_PakChecksum(PakPath("pak0.pk3").c_str(), &direct));
    EXPECT_EQ(direct, expected);
}

TEST_F(FsTest, PathAndDirCommandsShowTheSearchPath) {
    WriteTextPak("pak0.pk3", {{"saves/b.sav", "x"}});
    WriteHomeFile("saves/a.sav", "x");
    Start();
    // Cleared so that the text found below comes from the command and not from what Start printed.
    output().clear();
    Cmd_ExecuteString("path");
    EXPECT_NE(output().find(PakPath("pak0.pk3") + " (1 files)"), std::string::npos) << output();
    EXPECT_NE(output().find(home_ + "/baseKV\n"), std::string::npos) << output();
    output().clear();
    Cmd_ExecuteString("dir saves .sav");
    // The home folder's name comes before the pak's, one name on each line.
    EXPECT_NE(output().find("a.sav\nb.sav\n"), std::string::npos) << output();
}

// Maps and models name their sounds and skins with a leading '/'; a read finds the file under
// the name without it, in a pak or loose, and handles open the same way. Writes stay strict.
TEST_F(FsTest, ReadsFindNamesWithLeadingSlashes) {
    WriteTextPak("pak0.pk3", {{"sound/world/hum.wav", "pak"}});
    WriteHomeFile("models/map/crate.md3", "loose");
    Start();

    struct Case { const char *name, *expected, *why; } cases[] = {
        {"/sound/world/hum.wav", "pak", "a pak entry named with a leading slash"},
        {"//sound/world/hum.wav", "pak", "more than one slash"},
        {"/models/map/crate.md3", "loose", "a loose file of the home folder"},
        {"/", "<missing>", "a slash alone names no file"},
        {"/../victim.txt", "<missing>", "what follows the slash is still checked"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReadAll(c.name), c.expected) << c.why;
        fileHandle_t f = 0;
        // The one table drives both ways of reading: where ReadAll finds the file, the open must
        // return a size and a handle, and otherwise a negative result and handle 0.
        const bool found = std::string(c.expected) != "<missing>";
        EXPECT_EQ(FS_FOpenFileByMode(c.name, &f, FS_READ) >= 0, found) << c.why;
        EXPECT_EQ(f != 0, found) << c.why;
        if (f)
            FS_CloseHandle(f);
    }
    // The two write calls refuse differently, -1 from the whole-file write and 0 from the one that
    // returns a handle. The read after them shows the loose file was not touched.
    EXPECT_EQ(FS_WriteFile("/models/map/crate.md3", "x", 1), -1) << "a write keeps refusing an absolute name";
    EXPECT_EQ(FS_FOpenFileWrite("/saves/a.sav"), 0);
    EXPECT_EQ(ReadAll("models/map/crate.md3"), "loose");
}

TEST_F(FsTest, AModLiesOverTheBaseGameAndTheModListNamesTheFolders) {
    WriteTextPak("pak0.pk3", { { "default.cfg", "base default" }, { "shared.txt", "base shared" } });
    std::filesystem::create_directories(base_ + "/kvplus");
    {
        // WritePak puts its paks in baseKV, so a pak for another folder is written directly.
        PakWriter writer;
        writer.AddFile("shared.txt", "mod shared", 10);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(base_ + "/kvplus/pak0.pk3", &error)) << error;
    }
    // Just the first line becomes the description, without its carriage return.
    std::ofstream(base_ + "/kvplus/description.txt") << "More of the same\r\nsecond line\n";
    std::filesystem::create_directories(base_ + "/emptymod");   // no paks: not a mod
    std::filesystem::create_directories(home_ + "/homemod");
    {
        PakWriter writer;
        writer.AddFile("x.txt", "x", 1);
        std::string error;
        // The upper-case extension still makes the folder count as a mod, and it lies under the
        // home root, so both roots are searched.
        ASSERT_TRUE(writer.WriteToFile(home_ + "/homemod/zz.PK3", &error)) << error;
    }

    Start();
    char list[256];
    // The count is of mods, not strings: 2 mods give 4 strings, folder and description in turn.
    // baseKV has a pak too but is not listed.
    ASSERT_EQ(FS_ListFilesToBuffer("$modlist", "", list, sizeof list), 2);
    const char *p = list;
    std::vector<std::string> texts;
    for (int i = 0; i < 4; i++, p += strlen(p) + 1)
        texts.emplace_back(p);
    EXPECT_EQ(texts, (std::vector<std::string>{ "homemod", "homemod", "kvplus", "More of the same" }))
        << "the home path first; a folder without description.txt is described by its name";
    // The "homemod" pair takes 8 + 8 = 16 bytes, and the 4 left over cannot hold "kvplus".
    EXPECT_EQ(FS_ListFilesToBuffer("$modlist", "", list, 20), 1) << "a pair that does not fit is left out";

    EXPECT_EQ(ReadAll("shared.txt"), "base shared");
    Cvar_Assign("fs_game", "kvplus");
    // A changed fs_game is taken up by initialising again, here with no shutdown in between.
    FS_InitFilesystem();
    EXPECT_STREQ(FS_CurrentGameFolder(), "kvplus");
    EXPECT_EQ(ReadAll("shared.txt"), "mod shared") << "the mod's files come first";
    EXPECT_EQ(ReadAll("default.cfg"), "base default") << "and the base game's are under them";
    // The test never creates a kvplus folder under home, so it must come into being without the
    // caller's help.
    fileHandle_t f = FS_FOpenFileWrite("written.cfg");
    ASSERT_NE(f, 0);
    FS_Write("w", 1, f);
    FS_CloseHandle(f);
    EXPECT_TRUE(std::filesystem::exists(home_ + "/kvplus/written.cfg")) << "files are written to the mod's folder";
}
