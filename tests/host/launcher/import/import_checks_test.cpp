// Completeness checks and path helpers of the import.
#include "host/launcher/sp_import.h"
#include "tests/host/launcher/host_test_util.h"

using namespace hosttest;

namespace {

// Builds small pak trees in a scratch folder, runs the import's checks and path helpers on them,
// and compares both the return value and the text left in the caller's buffer. The data-root and
// retail-folder tests walk tables of cases over trees made beforehand. The path tests cover string
// handling first, then the PATH search and folder creation on real files. HOME and PATH are
// changed through an EnvGuard, which restores them when the test ends.
TEST(ImportChecks, DataRootCompleteness) {
    TempDir tmp;
    MakePaks(tmp / "ok/baseKV", { 1024, 1024, 1024, 1024 });
    // MakePaks numbers files by position and skips a size of 0, so pak1 is one byte short of the
    // accepted 1024 and pak3 does not exist.
    MakePaks(tmp / "short/baseKV", { 1024, 1023, 1024, 0 });
    MakePaks(tmp / "retailcase/BaseKV", { 1024, 1024, 1024, 1024 });
    MakePaks(tmp / "linked/baseKV", { 1024, 1024, 1024 });
    ASSERT_EQ(symlink((tmp / "ok/baseKV/pak3.pk3").c_str(), (tmp / "linked/baseKV/pak3.pk3").c_str()), 0);
    MakePaks(tmp / "dirpak/baseKV", { 1024, 1024, 1024 });
    MakeDirs(tmp / "dirpak/baseKV/pak3.pk3");
    MakeDirs(tmp / "empty");
    struct Case {
        const char *root;
        int complete;
        const char *missing, *why;
    } cases[] = {
        { "ok", 1, "", "four paks of 1024 bytes" },
        { "short", 0, "pak1.pk3, pak3.pk3", "1023 bytes is missing, and so is an absent pak" },
        { "retailcase", 1, "", "the retail folder spelling counts" },
        { "linked", 1, "", "a link to a pak is followed" },
        { "dirpak", 0, "pak3.pk3", "a folder named like a pak is no pak" },
        { "empty", 0, "baseKV/ (pak0.pk3 .. pak3.pk3)", "no game folder at all" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Filled beforehand so that a complete root must clear the buffer itself; if it were left
        // alone, the comparison below would see junk.
        char missing[512] = "junk";
        EXPECT_EQ(Launcher_CheckDataRoot((tmp / c.root).c_str(), missing, sizeof(missing)), c.complete);
        EXPECT_STREQ(missing, c.missing);
    }
    // Twelve bytes hold eleven characters and the terminator, so the text is cut after "baseKV/
    // (pa".
    char small[12];
    Launcher_CheckDataRoot((tmp / "empty").c_str(), small, sizeof(small));
    EXPECT_STREQ(small, "baseKV/ (pa") << "the list is bounded by its buffer";
}

TEST(ImportChecks, RetailFolderAndItsDataFolder) {
    TempDir tmp;
    MakePaks(tmp / "both/BaseKV", { 1024, 1024, 1024, 1024 });
    MakePaks(tmp / "both/baseKV", { 1024 });
    MakePaks(tmp / "lower/baseKV", { 1024, 1024, 1024, 1024 });
    MakePaks(tmp / "flat", { 1024, 1024, 1024, 1024 });
    MakePaks(tmp / "partial/BaseKV", { 1024, 1024 });
    WriteSizedFile(tmp / "file", 2048);
    struct Case {
        const char *folder, *data;
        bool complete;
        const char *missing;
    } cases[] = {
        { "both", "both/BaseKV", true, "" },
        { "lower", "lower/baseKV", true, "" },
        { "flat", "flat", true, "" },
        { "partial", "partial/BaseKV", false, "pak2.pk3, pak3.pk3" },
        { "file", nullptr, false, "BaseKV/, pak0.pk3 .. pak3.pk3" },
        { "nowhere", nullptr, false, "BaseKV/, pak0.pk3 .. pak3.pk3" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        char data[4096] = "", missing[256];
        // Finding the data folder and judging it are separate: partial yields a folder here
        // although the next check reports two paks missing.
        EXPECT_EQ(Launcher_FindDataFolder((tmp / c.folder).c_str(), data, sizeof(data)), c.data != nullptr);
        if (c.data) {
            EXPECT_EQ(std::string(data), tmp / c.data);
        }
        EXPECT_EQ(Launcher_CheckRetailFolder((tmp / c.folder).c_str(), missing, sizeof(missing)), c.complete);
        EXPECT_STREQ(missing, c.missing);
    }
}

TEST(ImportPaths, ResolveJoinTrim) {
    EnvGuard env;
    env.Set("HOME", "/home/player");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    struct Resolve {
        std::string in;
        const char *out;   // null: fails
    } resolves[] = {
        { "~", "/home/player" },
        { "~/games/", "/home/player/games" },
        { "/", "/" },
        { "/data//", "/data" },
        { "~other/x", nullptr },   // relative: checked below
        { "", nullptr },
        { "/" + std::string(4095, 'a'), nullptr },
    };
    for (const Resolve &r : resolves) {
        SCOPED_TRACE(r.in);
        // The longest input is a slash and 4095 letters; it fits here whole, so its refusal comes
        // from the resolver and not from a cut by snprintf.
        char path[8192];
        snprintf(path, sizeof(path), "%s", r.in.c_str());
        bool ok = Launcher_ResolvePath(path, sizeof(path));
        // A tilde followed by a name counts as an ordinary relative path, so the expected result
        // needs the current folder and the table's null does not mean failure here.
        if (r.in == "~other/x") {
            EXPECT_TRUE(ok);
            EXPECT_EQ(std::string(path), std::string(cwd) + "/~other/x");
        } else {
            EXPECT_EQ(ok, r.out != nullptr);
            if (r.out) {
                EXPECT_STREQ(path, r.out);
            }
        }
    }
    env.Set("HOME", "");
    char tilde[64] = "~/x";
    EXPECT_FALSE(Launcher_ResolvePath(tilde, sizeof(tilde))) << "~ without HOME";

    char joined[4096];
    EXPECT_TRUE(Launcher_JoinPath(joined, sizeof(joined), "/a/", "b"));
    EXPECT_STREQ(joined, "/a/b");
    EXPECT_TRUE(Launcher_JoinPath(joined, sizeof(joined), "", "b"));
    EXPECT_STREQ(joined, "b");
    EXPECT_FALSE(Launcher_JoinPath(joined, sizeof(joined), "", ""));
    // 4090 letters, a slash and the 8 characters of pak0.pk3 make 4099, too many for 4096 bytes,
    // and the join fails instead of shortening the path.
    EXPECT_FALSE(Launcher_JoinPath(joined, sizeof(joined), std::string(4090, 'a').c_str(), "pak0.pk3"));

    struct Trim {
        const char *in, *out;
    } trims[] = {
        { "  /a b \n", "/a b" }, { "\"/x y\"", "/x y" }, { "'/x'", "/x" }, { "\"/x'", "\"/x'" }, { "\"", "\"" }, { "''", "" },
    };
    // The trimming works in place, hence the writable copy. Quotes go as a matching pair; a mixed
    // pair or a lone quote stays.
    for (const Trim &t : trims) {
        char text[64];
        snprintf(text, sizeof(text), "%s", t.in);
        Launcher_TrimAnswer(text);
        EXPECT_STREQ(text, t.out) << t.in;
    }
}

TEST(ImportPaths, FindOnPathAndMakeDirs) {
    TempDir tmp;
    EnvGuard env;
    FakeProgram(tmp / "bin", "zenity", "exit 0");
    WriteFile(tmp / "bin/kdialog", "not executable");
    // The search must get past a missing folder and the empty entry between the colons before it
    // reaches bin.
    env.Set("PATH", (tmp.path + "/nothing::" + tmp.path + "/bin").c_str());
    char found[4096];
    EXPECT_TRUE(Launcher_FindOnPath("zenity", found, sizeof(found)));
    EXPECT_EQ(std::string(found), tmp / "bin/zenity");
    if (geteuid() != 0) {   // root may execute anything, so this half only holds for users
        EXPECT_FALSE(Launcher_FindOnPath("kdialog", found, sizeof(found)));
    }
    EXPECT_TRUE(Launcher_MakeDirs((tmp / "x/y/z").c_str()));
    EXPECT_TRUE(Launcher_MakeDirs((tmp / "x/y/z").c_str())) << "an existing folder is fine";
    WriteFile(tmp / "plain", "");
    EXPECT_FALSE(Launcher_MakeDirs((tmp / "plain/sub").c_str()));
}

} // namespace
