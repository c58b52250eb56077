// tests/engine/fs/fs_write_test.cpp — writing only inside the home path's game folder: writes,
// appends, renames and removals, and names from outside that must touch nothing.
#include "tests/engine/fs/fs_fixture.h"

#include <set>

#include <signal.h>
#include <sys/resource.h>

namespace {
// While it lives, no file of this process may grow past the limit: a write beyond it fails as
// on a full disk, after the bytes before it went out.
class fileSizeLimit_t {
public:
    explicit fileSizeLimit_t(rlim_t bytes) {
        previousSignal_ = signal(SIGXFSZ, SIG_IGN);   // the write fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Only the soft limit is lowered, so the destructor can raise it again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~fileSizeLimit_t() {
        // The limit is lifted before the signal handler returns; the other way round, a write in
        // between could still end the process.
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
};

// Every path below dir, folders as well as files. Two of these sets are equal only if nothing was
// added, removed or renamed; contents are not compared.
std::set<std::string> TreeOf(const std::string &dir) {
    std::set<std::string> paths;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
        paths.insert(e.path().string());
    return paths;
}
}   // namespace

TEST_F(FsTest, SaveFilesAreWrittenRenamedAndRemovedInTheHomeFolder) {
    Start();
    // The save path of the host: write "current", append to it, then give it its final name.
    fileHandle_t f = FS_FOpenFileWrite("saves/current.sav");
    // Handle 0 means the open failed, so the test stops here rather than writing to it.
    ASSERT_NE(f, 0);
    EXPECT_EQ(FS_Write("COMM", 4, f), 4);
    EXPECT_EQ(FS_Tell(f), 4);
    char back[4];
    EXPECT_EQ(FS_Read(back, 4, f), 0) << "a file opened for writing is not read";
    FS_CloseHandle(f);
    ASSERT_EQ(FS_FOpenFileByMode("saves/current.sav", &f, FS_APPEND), 0);
    EXPECT_EQ(FS_Write("GAME", 4, f), 4);
    FS_CloseHandle(f);
    // The older save is 13 bytes against the 8 of "COMMGAME", so any leftover of it would show in
    // the comparison after the rename.
    WriteHomeFile("saves/quik.sav", "an older save");
    EXPECT_TRUE(FS_Rename("saves/current.sav", "saves/quik.sav"));
    EXPECT_EQ(ReadAll("saves/quik.sav"), "COMMGAME") << "the rename replaces the older save";
    EXPECT_EQ(ReadAll("saves/current.sav"), "<missing>");

    EXPECT_EQ(FS_WriteFile("halvern-gpucrash.txt", "log", 3), 3);
    EXPECT_EQ(ReadAll("halvern-gpucrash.txt"), "log");
    // An empty write returns 0, the count written, while failure is -1. The next line checks that
    // the file exists even so.
    EXPECT_EQ(FS_WriteFile("a/b/c/deep.txt", "", 0), 0) << "folders are made as needed";
    EXPECT_TRUE(std::filesystem::is_regular_file(HomePath("a/b/c/deep.txt")));

    EXPECT_TRUE(FS_HomeRemove("saves/quik.sav"));
    EXPECT_FALSE(std::filesystem::exists(HomePath("saves/quik.sav")));
    EXPECT_FALSE(FS_HomeRemove("saves/quik.sav")) << "removing what is not there fails";
    EXPECT_FALSE(FS_Rename("saves/none.sav", "saves/other.sav"));
    EXPECT_FALSE(std::filesystem::exists(HomePath("saves/other.sav")));
}

TEST_F(FsTest, AppendModeKeepsWhatIsThere) {
    Start();
    fileHandle_t f = 0;
    // The first round finds no file and has to create it; the second has to add to what the first
    // left.
    for (const char *piece : {"camera 1\n", "camera 2\n"}) {
        ASSERT_EQ(FS_FOpenFileByMode("cameras.map", &f, FS_APPEND_SYNC), 0);
        FS_Write(piece, int(strlen(piece)), f);
        FS_CloseHandle(f);
    }
    EXPECT_EQ(ReadAll("cameras.map"), "camera 1\ncamera 2\n");
    // f still holds the handle from the last round, so finding 0 afterwards shows that the failed
    // open cleared it.
    EXPECT_EQ(FS_FOpenFileByMode("cameras.map", &f, fsMode_t(9)), -1);
    EXPECT_EQ(f, 0);
}

TEST_F(FsTest, NamesThatLeaveTheGameFolderTouchNothing) {
    Start();
    WriteHomeFile("saves/good.sav", "keep");
    std::ofstream(root_ + "/victim.txt") << "outside";
    // Taken after both files are in place and over the whole root, so a stray file outside the
    // home folder is noticed too.
    const std::set<std::string> before = TreeOf(root_);
    // The absolute path lies under root_, where TreeOf would see the file if it were created.
    const std::string absolute = root_ + "/abs.txt";

    // In the second case the first ".." only cancels "saves"; the other two climb above the game
    // folder. A check that looks just at the start of a name would miss it.
    struct Case { std::string name; const char *why; } cases[] = {
        {"../evil.txt", "up out of the game folder"},
        {"saves/../../../victim.txt", "up through a folder"},
        {"..", "the parent itself"},
        {absolute, "an absolute path"},
        {"c:evil.txt", "a drive letter"},
        {"saves\\evil.txt", "a backslash"},
        {"", "no name at all"},
    };
    for (const Case &c : cases) {
        const char *name = c.name.c_str();
        EXPECT_FALSE(FS_IsSafeName(name)) << c.why;
        EXPECT_EQ(FS_FOpenFileWrite(name), 0) << c.why;
        // A value no call here should leave behind: f becomes 0 only if the refused open writes to
        // it.
        fileHandle_t f = 1234;
        EXPECT_EQ(FS_FOpenFileByMode(name, &f, FS_APPEND), -1) << c.why;
        EXPECT_EQ(f, 0) << c.why;
        EXPECT_EQ(FS_FOpenFileByMode(name, &f, FS_WRITE), -1) << c.why;
        EXPECT_EQ(FS_WriteFile(name, "x", 1), -1) << c.why;
        // The bad name is tried as target and then as source, since a rename has to check both of
        // its names.
        EXPECT_FALSE(FS_Rename("saves/good.sav", name)) << c.why;
        EXPECT_FALSE(FS_Rename(name, "saves/good.sav")) << c.why;
        EXPECT_FALSE(FS_HomeRemove(name)) << c.why;
        EXPECT_EQ(FS_OpenFileInSearchPaths(name, &f, qfalse), -1) << c.why;
        EXPECT_EQ(FS_ReadWholeFile(name, nullptr), -1) << c.why;
        EXPECT_EQ(TreeOf(root_), before) << c.why << ": nothing may be created, moved or removed";
    }
    EXPECT_NE(output().find("refused \"../evil.txt\""), std::string::npos) << "the refusal is said, with the name";
    // The tree comparison sees only paths, so the content of the good save is checked separately.
    EXPECT_EQ(ReadAll("saves/good.sav"), "keep");
    // Ordinary names must pass, or a check that refuses everything would satisfy the cases above.
    EXPECT_TRUE(FS_IsSafeName("saves/auto.sav"));
    EXPECT_TRUE(FS_IsSafeName("levelshots/kv_bridge.tga"));
}

// A file written anew replaces the old one only when all of it reached the disk; a write that
// fails part way (a full disk) leaves the old file as it was and says so.
TEST_F(FsTest, AFileWrittenAnewReplacesTheOldOneOnlyWhenComplete) {
    Start();
    const std::string old = "seta old_setting \"1\"\n";
    std::string settings;
    // Each line is 22 bytes plus the digits of its number, 50890 bytes in all, far past the 4096
    // byte limit used below. The failure therefore comes part way through the file, not at its
    // first byte.
    for (int i = 0; i < 2000; i++)
        settings += "seta setting_" + std::to_string(i) + " \"value\"\n";
    enum how_t { BY_HANDLE, WHOLE_FILE };
    struct Case { how_t how; bool diskFull; const char *why; } cases[] = {
        { BY_HANDLE, false, "written through a handle, the new file replaces the old" },
        { WHOLE_FILE, false, "written whole, the same" },
        { BY_HANDLE, true, "a handle whose writes fail keeps the old file" },
        { WHOLE_FILE, true, "a whole-file write that fails keeps the old file" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Put back for each case, because a successful one replaces it. The output is cleared as
        // well, so a message from an earlier case cannot satisfy the search.
        WriteHomeFile("kvspconfig.cfg", old);
        output().clear();
        {
            // The limit exists only in the failing cases and ends with this block, before the
            // results are examined.
            std::unique_ptr<fileSizeLimit_t> full(c.diskFull ? new fileSizeLimit_t(4096) : nullptr);
            if (c.how == BY_HANDLE) {
                const fileHandle_t f = FS_FOpenFileWrite("kvspconfig.cfg");
                ASSERT_NE(f, 0);
                // Line by line, as the configuration writer does.
                for (size_t at = 0; at < settings.size();) {
                    // The end includes the newline. Every line of settings has one, so find always
                    // succeeds; npos + 1 would be 0 and send the loop back to the start.
                    const size_t end = settings.find('\n', at) + 1;
                    // The result is ignored on purpose of the case: a failed write has to be
                    // remembered by the handle and acted on when it is closed.
                    FS_Write(settings.data() + at, int(end - at), f);
                    at = end;
                }
                EXPECT_EQ(ReadAll("kvspconfig.cfg"), old) << "until it is closed the old file stands";
                // Closing decides whether the new file takes the old one's place. No result is
                // read here, so the failure is checked through the printed message and the kept
                // file.
                FS_CloseHandle(f);
            } else {
                const bool written = FS_WriteFile("kvspconfig.cfg", settings.data(), int(settings.size())) ==
                                     int(settings.size());
                EXPECT_EQ(written, !c.diskFull) << "the caller hears of the failure";
            }
        }
        EXPECT_EQ(ReadAll("kvspconfig.cfg"), c.diskFull ? old : settings);
        EXPECT_FALSE(std::filesystem::exists(HomePath("kvspconfig.cfg.tmp"))) << "no half file is left behind";
        if (c.diskFull) {
            EXPECT_NE(output().find("kvspconfig.cfg was not written completely"), std::string::npos) << output();
            EXPECT_NE(output().find("the previous file is kept"), std::string::npos) << output();
        }
    }

    // A link is kept and the file it points at replaced; a device is written in place.
    const std::string elsewhere = root_ + "/elsewhere.cfg";
    std::ofstream(elsewhere) << old;
    // create_symlink fails if the name already exists, so the regular file goes first.
    std::filesystem::remove(HomePath("kvspconfig.cfg"));
    std::filesystem::create_symlink(elsewhere, HomePath("kvspconfig.cfg"));
    ASSERT_EQ(FS_WriteFile("kvspconfig.cfg", settings.data(), int(settings.size())), int(settings.size()));
    // is_symlink looks at the link itself. Renaming a new file over the name would have left a
    // regular file here, while ReadAll below follows the link to its target.
    EXPECT_TRUE(std::filesystem::is_symlink(HomePath("kvspconfig.cfg")));
    EXPECT_EQ(ReadAll("kvspconfig.cfg"), settings);
    std::filesystem::remove(HomePath("kvspconfig.cfg"));
    // On Linux every write to /dev/full fails for lack of space, so -1 shows that the data really
    // went to the device and that its error was noticed.
    std::filesystem::create_symlink("/dev/full", HomePath("kvspconfig.cfg"));
    EXPECT_EQ(FS_WriteFile("kvspconfig.cfg", settings.data(), int(settings.size())), -1) << "a full disk is said";
    EXPECT_TRUE(std::filesystem::is_symlink(HomePath("kvspconfig.cfg")));
}
