// Putting the retail data in place: per-file links through the staging folder, the folder-link
// fallback and the copies, with failures injected through the import's system-call table.
#include "host/launcher/sp_import.h"
#include "tests/host/launcher/host_test_util.h"

#include <cerrno>

using namespace hosttest;

namespace {

// Gives each test a fresh tree: a retail folder whose BaseKV holds the four paks, and a root with
// its baseKV game folder as paths only. SetUp creates neither root nor game, so a test that needs
// them makes them itself, and the others also exercise their creation. The source and target
// folder names differ in case, so a link target shows which of the two it names.
struct ImportFixture : ::testing::Test {
    TempDir tmp;
    std::string retail, data, root, game;
    void SetUp() override {
        retail = tmp / "Ondresk Korvath";
        data = retail + "/BaseKV";
        root = tmp / "root";
        game = root + "/baseKV";
        // The sizes go to pak0, pak1 and so on in order. 1024 bytes is just enough for a pak to
        // count as present; the copy test shows 1023 being refused.
        MakePaks(data, { 1024, 1024, 1024, 1024 });
    }
    void TearDown() override {
        // The call table and its injected functions outlive a test, and a failed ASSERT leaves the
        // test body early. Resetting here keeps a failing call from reaching the next test.
        Launcher_ResetIo();
        // Applies to the failure tests as well, so an error path that forgets its cleanup is
        // caught here even when its own checks pass. The folder still exists at this point because
        // tmp is destroyed after TearDown.
        EXPECT_EQ(Leftovers(tmp.path), std::vector<std::string>()) << "no staging folder, set-aside link or .tmp file";
    }
    // Compares the stored link text, not what it resolves to: game/pak2.pk3 has to name
    // data/pak2.pk3 directly, with no staging path left in it.
    void ExpectLinkedPaks() {
        for (int i = 0; i < 4; ++i) {
            std::string name = "/pak" + std::to_string(i) + ".pk3";
            EXPECT_EQ(LinkTarget(game + name), data + name);
        }
    }
};

// Fails the call whose path argument holds the marker; errno EIO.
static std::string failMarker;
// Matches the place where the link is made, not its target. A marker can therefore fail links
// inside the staging folder while a link elsewhere goes through to the real call.
static int FailingSymlink(const char *target, const char *link) {
    if (strstr(link, failMarker.c_str())) {
        errno = EIO;
        return -1;
    }
    return symlink(target, link);
}
// Looks at the source path only. Moving the staging folder away can fail while a rename that
// starts from another name, such as one putting an old link back, still works.
static int FailingRename(const char *from, const char *to) {
    if (strstr(from, failMarker.c_str())) {
        errno = EIO;
        return -1;
    }
    return rename(from, to);
}

TEST_F(ImportFixture, LinksGoInThroughStagingAndStayOnRepeat) {
    Captured first = Capture([&] { return Launcher_ImportFolder(root.c_str(), retail.c_str()); });
    EXPECT_EQ(first.result, 0) << first.err;
    EXPECT_EQ(first.out, "  " + game + ": real directory + per-file symlinks (no copy; saves stay here)\n");
    EXPECT_TRUE(IsDir(game));
    ExpectLinkedPaks();

    // lstat reads the link itself. stat would follow it to the retail pak, whose inode stays the
    // same even if the link had been deleted and made again.
    struct stat before, after;
    lstat((game + "/pak1.pk3").c_str(), &before);
    Captured second = Capture([&] { return Launcher_ImportFolder(root.c_str(), retail.c_str()); });
    EXPECT_EQ(second.result, 0);
    lstat((game + "/pak1.pk3").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino) << "an equal link is kept";
}

TEST_F(ImportFixture, RealGameFolderKeepsItsOwnFilesAndOtherLinksAreReplaced) {
    // One size means pak0 alone. Its 2048 bytes differ from the 1024 of the retail pak, so the
    // size read back tells whose file is in place.
    MakePaks(game, { 2048 });
    ASSERT_EQ(symlink("/elsewhere/pak1.pk3", (game + "/pak1.pk3").c_str()), 0);
    // Takes the data folder itself, whereas Launcher_ImportFolder is given the retail folder above
    // it.
    Captured io = Capture([&] { return Launcher_InstallLinks(root.c_str(), data.c_str()); });
    EXPECT_EQ(io.result, 0);
    EXPECT_FALSE(IsLink(game + "/pak0.pk3"));
    EXPECT_EQ(ReadFile(game + "/pak0.pk3").size(), 2048u);
    EXPECT_EQ(LinkTarget(game + "/pak1.pk3"), data + "/pak1.pk3");
}

TEST_F(ImportFixture, FolderLinkIsSwappedOrRestored) {
    std::string old = tmp / "old";
    MakeDirs(old);
    MakeDirs(root);
    ASSERT_EQ(symlink(old.c_str(), game.c_str()), 0);

    // The rename into place fails: the old link comes back.
    Launcher_Io().rename = FailingRename;
    // The marker is part of the staging folder's name, so the failure comes after staging is
    // filled, at the last step, when the old link has to be put back.
    failMarker = ".baseKV.tmp.";
    Captured failed = Capture([&] { return Launcher_InstallLinks(root.c_str(), data.c_str()); });
    EXPECT_EQ(failed.result, -1);
    // The check stops before the error text that follows the colon, so it does not depend on its
    // wording.
    EXPECT_NE(failed.err.find("import: cannot install " + game + ": "), std::string::npos) << failed.err;
    EXPECT_EQ(LinkTarget(game), old);

    // A link that cannot be made: staging goes, the old link stays.
    Launcher_ResetIo();
    Launcher_Io().symlink = FailingSymlink;
    // Both failing functions share this marker, so the table had to be reset before it changed.
    // With pak2 as the one failing link, staging may already hold others when it is removed.
    failMarker = "pak2.pk3";
    Captured linkFailed = Capture([&] { return Launcher_InstallLinks(root.c_str(), data.c_str()); });
    EXPECT_EQ(linkFailed.result, -1);
    EXPECT_NE(linkFailed.err.find("import: cannot link pak2.pk3 into " + root + "/.baseKV.tmp."), std::string::npos);
    EXPECT_EQ(LinkTarget(game), old);

    // And the swap itself.
    Launcher_ResetIo();
    // Both failures left the folder link as it was, so this run starts from the same state as they
    // did.
    Captured swapped = Capture([&] { return Launcher_InstallLinks(root.c_str(), data.c_str()); });
    EXPECT_EQ(swapped.result, 0);
    EXPECT_TRUE(IsDir(game));
    ExpectLinkedPaks();
}

TEST_F(ImportFixture, FailedPerFileLinksFallBackToAFolderLink) {
    Launcher_Io().symlink = FailingSymlink;
    // Links under root/.baseKV.tmp. fail, but the fallback link is root/baseKV, which does not
    // contain the marker, so it can be made.
    failMarker = ".baseKV.tmp.";
    Captured io = Capture([&] { return Launcher_ImportFolder(root.c_str(), retail.c_str()); });
    // The fallback counts as success; the warning is what tells the user that saves now land in
    // the retail folder.
    EXPECT_EQ(io.result, 0) << io.err;
    EXPECT_NE(io.out.find("  WARNING: per-file symlinks failed; falling back to a folder symlink\n"
                          "           (the engine will write saves/config into " + data + ")\n"), std::string::npos);
    EXPECT_EQ(LinkTarget(game), data);

    // No fallback over a real folder.
    std::string other = tmp / "other";
    MakePaks(other + "/baseKV", { 1024 });
    // A real game folder gets its links directly, without staging, so the marker names the final
    // path. pak0 is already there as a file, which leaves pak1 as a link that has to be made.
    failMarker = "/other/baseKV/pak1.pk3";
    // A folder link could take the place of the real folder only by removing the files in it, so
    // the import gives up with -1 instead.
    Captured refused = Capture([&] { return Launcher_ImportFolder(other.c_str(), retail.c_str()); });
    EXPECT_EQ(refused.result, -1);
    EXPECT_NE(refused.err.find("import: cannot fall back: " + other + "/baseKV is a real directory\n"), std::string::npos);

    Captured incomplete = Capture([&] { return Launcher_ImportFolder(root.c_str(), (tmp / "nowhere").c_str()); });
    EXPECT_EQ(incomplete.result, -1);
    EXPECT_NE(incomplete.err.find("is not a complete retail folder (missing: BaseKV/, pak0.pk3 .. pak3.pk3)"),
              std::string::npos);
}

// Reads at most 100 bytes a call: short reads in the middle of a file.
static ssize_t TrickleRead(int fd, void *buffer, size_t length) { return read(fd, buffer, length < 100 ? length : 100); }
static int readCalls;
// The 512-byte cap makes sure there is a second call: a 1024-byte pak gives 512 bytes first, then
// EIO with half the file already written.
static ssize_t FailSecondRead(int fd, void *buffer, size_t length) {
    if (++readCalls == 2) {
        errno = EIO;
        return -1;
    }
    return read(fd, buffer, length < 512 ? length : 512);
}
static ssize_t FullDisk(int, const void *, size_t) {
    errno = ENOSPC;
    return -1;
}

TEST_F(ImportFixture, CopiesArriveWholeOrNotAtAll) {
    std::string src = tmp / "picked";
    // pak1's 5000 bytes take 50 reads of 100, and pak3 is one byte below the smallest accepted
    // size.
    MakePaks(src, { 1024, 5000, 1024, 1023 });
    std::string p0 = src + "/pak0.pk3", p1 = src + "/pak1.pk3", p3 = src + "/pak3.pk3", readme = src + "/readme.txt";
    WriteFile(readme, "x");

    {
        SCOPED_TRACE("short reads are not the end of the file");
        Launcher_Io().read = TrickleRead;
        const char *files[] = { readme.c_str(), p1.c_str() };
        // A file with another name is skipped without failing the call, and one pak is enough for
        // a result of 0: completeness of the set is not judged here.
        Captured io = Capture([&] { return Launcher_CopyFiles(root.c_str(), files, 2); });
        EXPECT_EQ(io.result, 0) << io.err;
        EXPECT_EQ(io.out, "  skipping " + readme + " (not one of pak0.pk3 .. pak3.pk3)\n"
                          "  copying pak1.pk3\r  copied pak1.pk3 (0 MB)\n");
        EXPECT_EQ(ReadFile(game + "/pak1.pk3"), ReadFile(p1));
        Launcher_ResetIo();
    }
    // A null member leaves the real call in the table, so each entry breaks one side of the copy.
    struct Failure {
        ssize_t (*read)(int, void *, size_t);
        ssize_t (*write)(int, const void *, size_t);
        std::string error;
    } failures[] = {
        { FailSecondRead, nullptr, "\nimport: read failed on " + p0 + "\n" },
        { nullptr, FullDisk, "\nimport: write failed on " + game + "/pak0.pk3.tmp: " + strerror(ENOSPC) + "\n" },
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.error);
        // The read fails when the count reaches exactly 2, so it has to start from 0.
        readCalls = 0;
        if (f.read)
            Launcher_Io().read = f.read;
        if (f.write)
            Launcher_Io().write = f.write;
        const char *files[] = { p0.c_str() };
        Captured io = Capture([&] { return Launcher_CopyFiles(root.c_str(), files, 1); });
        Launcher_ResetIo();
        EXPECT_EQ(io.result, -1);
        // The message opens with a line break because the progress text before it ends in a
        // carriage return and would otherwise share its line.
        EXPECT_EQ(io.err, f.error);
        EXPECT_FALSE(Exists(game + "/pak0.pk3")) << "never a partial pak under the real name";
    }
    {
        SCOPED_TRACE("the rename into place fails");
        // A file cannot be renamed over a directory, so the copy itself succeeds and the last step
        // fails.
        MakeDirs(game + "/pak2.pk3/blocker");
        std::string p2 = src + "/pak2.pk3";
        const char *files[] = { p2.c_str() };
        Captured io = Capture([&] { return Launcher_CopyFiles(root.c_str(), files, 1); });
        EXPECT_EQ(io.result, -1);
        EXPECT_NE(io.err.find("\nimport: cannot rename " + game + "/pak2.pk3.tmp -> " + game + "/pak2.pk3: "), std::string::npos);
    }
    {
        SCOPED_TRACE("a source too small; earlier copies stay");
        // Each file is placed on its own: pak0 is finished before pak3 is refused, and the error
        // does not take it back.
        const char *files[] = { p0.c_str(), p3.c_str() };
        Captured io = Capture([&] { return Launcher_CopyFiles(root.c_str(), files, 2); });
        EXPECT_EQ(io.result, -1);
        EXPECT_EQ(io.err, "import: " + p3 + " is empty or too small to be a retail pak\n");
        EXPECT_EQ(ReadFile(game + "/pak0.pk3"), ReadFile(p0));
    }
}

TEST_F(ImportFixture, CopyReplacesAFolderLinkAndReportsProgress) {
    MakeDirs(root);
    // Writing through this link would put the copy into the retail folder, over its own pak0.
    ASSERT_EQ(symlink(data.c_str(), game.c_str()), 0);
    // A sparse 40 MiB pak: past one progress report.
    std::string big = tmp / "big/pak0.pk3";
    MakeDirs(tmp / "big");
    WriteFile(big, "");
    // Extends the file to 41,943,040 bytes without writing them, which gives one report at 32 MB
    // before the end at 40.
    ASSERT_EQ(truncate(big.c_str(), 40LL << 20), 0);
    const char *files[] = { big.c_str() };
    Captured io = Capture([&] { return Launcher_CopyFiles(root.c_str(), files, 1); });
    EXPECT_EQ(io.result, 0) << io.err;
    EXPECT_EQ(io.out, "  replacing the " + game + " symlink with a real directory for the copies\n"
                      "  copying pak0.pk3\r  copying pak0.pk3: 32 / 40 MB\r  copied pak0.pk3 (40 MB)\n");
    EXPECT_TRUE(IsDir(game));
    EXPECT_FALSE(Exists(data + "/pak0.pk3.tmp")) << "the copy never went through the old link";
    struct stat st;
    ASSERT_EQ(stat((game + "/pak0.pk3").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 40LL << 20);
}

} // namespace
