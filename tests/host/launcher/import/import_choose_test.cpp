// Choosing the retail installation: fake zenity and kdialog first on PATH, the terminal prompt
// on a pseudo-terminal, and the candidate scan under a scratch HOME.
#include "host/launcher/sp_import.h"
#include "tests/host/launcher/host_test_util.h"

using namespace hosttest;

namespace {

// Runs the import's choosing code against scripted pickers and typed terminal input, and checks
// result codes, messages and the folders chosen. Before each test the fixture builds a scratch
// home with one complete retail folder, puts its own bin first on PATH and pretends a display is
// present. Tests then write fake zenity or kdialog scripts into bin, or clear the display
// variables to do without a picker. Launcher_RunFolderPicker, the full interactive import, the
// terminal prompt and the candidate scan are each called directly. After each test the scratch
// folder is searched for staging leftovers.
struct ChooseFixture : ::testing::Test {
    // Declared before env and so destroyed after it: the environment is restored first, then the
    // folder goes. Both outlive TearDown, which still needs the tree.
    TempDir tmp;
    EnvGuard env;
    std::string bin, retail, root;
    void SetUp() override {
        bin = tmp / "bin";
        retail = tmp / "home/Ondresk Korvath";
        root = tmp / "root";
        MakeDirs(bin);
        MakePaks(retail + "/BaseKV", { 1024, 1024, 1024, 1024 });
        env.Set("HOME", (tmp / "home").c_str());
        // The system folders stay behind bin because the fake scripts call tools such as head, tr
        // and sleep.
        env.Set("PATH", (bin + ":/usr/bin:/bin").c_str());
        env.Set("DISPLAY", ":99");
        // Unset here, so a test that clears DISPLAY alone already has no display at all.
        env.Set("WAYLAND_DISPLAY", nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(Leftovers(tmp.path), std::vector<std::string>()) << "no staging folder or .tmp file";
    }
    // A picker that records its arguments, prints the answer and exits with the status.
    void Picker(const std::string &name, const std::string &answer, int status) {
        // Each argument goes on its own line and each run overwrites the record, so Args shows the
        // latest call. The answer is pasted between single quotes in the script and must not
        // contain one itself.
        FakeProgram(bin, name, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + tmp.path + "/" + name +
                                   ".args'\nprintf '%s' '" + answer + "'\nexit " + std::to_string(status));
    }
    std::string Args(const std::string &name) { return ReadFile(tmp / (name + ".args")); }
};

// The results checked here are 1 for an answer, 0 for a cancel and -1 when no picker could do the
// job. The first argument selects a folder with 1 and pak files with 0.
TEST_F(ChooseFixture, ZenityFirstThenKdialog) {
    char answer[4096];
    Picker("zenity", "  " + retail + "\n", 0);
    EXPECT_EQ(Launcher_RunFolderPicker(1, "/start", answer, sizeof(answer)), 1);
    EXPECT_EQ(std::string(answer), retail) << "the answer is trimmed";
    EXPECT_EQ(Args("zenity"), "--file-selection\n--directory\n"
                              "--title=Ondresk: Korvath \xE2\x80\x94 select the retail game folder (Cancel = pick individual files)\n"
                              "--filename=/start\n");

    Picker("zenity", "", 1);
    EXPECT_EQ(Launcher_RunFolderPicker(0, "", answer, sizeof(answer)), 0) << "status 1 is a cancel";
    // The separator argument is itself a newline, which is why the record shows a blank line after
    // it. The empty start folder has become "/".
    EXPECT_EQ(Args("zenity"), "--file-selection\n--multiple\n--separator=\n\n--title=Select pak0.pk3 .. pak3.pk3\n--filename=/\n");

    Picker("zenity", "", 5);
    EXPECT_EQ(Launcher_RunFolderPicker(1, "/s", answer, sizeof(answer)), -1) << "a broken zenity and no kdialog";
    // The zenity that exits with 5 is still in bin, so reaching this answer takes the fallback
    // from one program to the other.
    Picker("kdialog", "/k\n", 0);
    EXPECT_EQ(Launcher_RunFolderPicker(0, "/s", answer, sizeof(answer)), 1) << "kdialog after a broken zenity";
    EXPECT_STREQ(answer, "/k");
    EXPECT_EQ(Args("kdialog"), "--title\nSelect pak0.pk3 .. pak3.pk3\n--getopenfilename\n/s\n*.pk3\n--multiple\n--separate-output\n");

    // The shell kills itself and leaves no exit status to read; with zenity still broken, no
    // picker remains.
    FakeProgram(bin, "kdialog", "kill -9 $$");
    EXPECT_EQ(Launcher_RunFolderPicker(0, "/s", answer, sizeof(answer)), -1) << "a picker killed by a signal";

    env.Set("DISPLAY", "");
    env.Set("WAYLAND_DISPLAY", "");
    // A working zenity is back in place, so the -1 below comes from the missing display and not
    // from a failing program.
    Picker("zenity", "/x", 0);
    EXPECT_EQ(Launcher_RunFolderPicker(1, "/s", answer, sizeof(answer)), -1) << "no display, no picker";
}

TEST_F(ChooseFixture, OverlongOutputKeepsOnlyAPrefix) {
    // The output comes in pieces of whatever size the pipe hands over; whichever they are, the
    // answer kept must be the start of the output, never text from both sides of a dropped piece.
    std::string script = tmp / "chatty";
    // The pauses make the output arrive in separate pieces. 3000 and 6000 bytes exceed the
    // 8192-byte buffer, yet 3000 and the 3 of END would fit, so dropping the middle piece and
    // carrying on would join END to the first.
    FakeProgram(tmp.path, "chatty",
                "head -c 3000 /dev/zero | tr '\\0' a; sleep 0.1; head -c 6000 /dev/zero | tr '\\0' b; sleep 0.1; "
                "printf END; exit 0");
    const char *args[] = { "chatty", nullptr };
    char answer[8192];
    EXPECT_EQ(Launcher_CaptureOutput(script.c_str(), args, answer, sizeof(answer)), 1);
    std::string kept = answer, full = std::string(3000, 'a') + std::string(6000, 'b') + "END";
    EXPECT_LT(kept.size(), sizeof(answer));
    EXPECT_EQ(full.compare(0, kept.size(), kept), 0) << "a later piece was spliced on";
}

TEST_F(ChooseFixture, InteractiveImportPaths) {
    std::string picks = tmp / "picks";
    MakePaks(picks, { 1024, 1024, 1024, 1024 });
    std::string list;
    // The remainder by 4 runs through the four paks four times for the first 16 answers, so
    // repeated picks of the same pak must be accepted too.
    for (int n = 0; n < 17; ++n)   // 17 answers; the 17th, not a pak, is never looked at
        list += n == 16 ? "/etc/passwd\n" : "'" + picks + "/pak" + std::to_string(n % 4) + ".pk3'\n";
    struct Case {
        std::string zenityFolder;
        int folderStatus;
        std::string zenityFiles;
        int filesStatus;
        int code;
        const char *out, *err, *why;
    } cases[] = {
        { retail, 0, "", 1, 0, "\nImport complete: %R/baseKV\n", "", "the folder picker's answer is linked" },
        { "", 1, list, 0, 0, "\nFolder selection cancelled; select the individual game files instead.\n", "",
          "cancelled folder, 16 quoted files copied" },
        { picks + "/pak0.pk3", 0, "", 1, 2, "\nThat is not a folder; select the individual game files instead.\n", "",
          "a file as folder, then a cancel" },
        { tmp.path, 0, picks + "/pak0.pk3\n" + picks + "/notes.txt\n", 0, 3,
          "\nThat folder is not a complete retail install.\nSelect the individual game files instead.\n",
          "import: %P/notes.txt is not one of pak0.pk3 .. pak3.pk3\n", "a wrong folder, then a wrong file" },
        { "", 1, picks + "/pak0.pk3", 0, 3, "", "import: still missing: pak1.pk3, pak2.pk3, pak3.pk3\n",
          "one pak is not enough" },
        { "", 1, "\"\n\"", 0, 2, "No files were selected.\n", "", "an answer of blank lines only" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // A new root for each case, so paks imported by one case cannot complete the next.
        TempDir rootDir;
        std::string r = rootDir / "data";
        // The picker's mode is told by its arguments.
        FakeProgram(bin, "zenity",
                    "case \"$*\" in *--directory*) printf '%s' \"$FOLDER\"; exit $FOLDER_STATUS;; esac\n"
                    "printf '%s' \"$FILES\"; exit $FILES_STATUS");
        // The script inherits its answers through the environment, so they may contain single
        // quotes, as the list of 16 quoted paths does, without breaking the shell code.
        env.Set("FOLDER", c.zenityFolder.c_str());
        env.Set("FOLDER_STATUS", std::to_string(c.folderStatus).c_str());
        env.Set("FILES", c.zenityFiles.c_str());
        env.Set("FILES_STATUS", std::to_string(c.filesStatus).c_str());
        Captured io = Capture([&] { return Launcher_InteractiveImport(r.c_str()); });
        // %R stands for this case's root and %P for the folder of picks, both known only at run
        // time. Each is replaced until none is left, which ends because the generated paths
        // contain neither mark.
        auto expand = [&](std::string s) {
            for (auto [key, value] : { std::pair{ "%R", r }, { "%P", picks } })
                for (size_t at; (at = s.find(key)) != std::string::npos;)
                    s.replace(at, 2, value);
            return s;
        };
        EXPECT_EQ(io.result, c.code) << io.out << io.err;
        EXPECT_NE(io.out.find("Put them here:\n    " + r + "/baseKV/\n"), std::string::npos) << "instructions first";
        EXPECT_NE(io.out.find(expand(c.out)), std::string::npos) << io.out;
        EXPECT_NE(io.err.find(expand(c.err)), std::string::npos) << io.err;
        EXPECT_TRUE(Leftovers(rootDir.path).empty());
    }
}

TEST_F(ChooseFixture, NoPickerFallsToTheTerminal) {
    env.Set("DISPLAY", "");
    PseudoTerminal tty;
    // The terminal holds the typed line until the prompt reads it, so it can be written before the
    // import starts.
    tty.Type("q\n");
    Captured io = Capture([&] { return Launcher_InteractiveImport(root.c_str()); }, tty.slave);
    EXPECT_EQ(io.result, 2);
    EXPECT_NE(io.out.find("No graphical file picker found; using the terminal prompt.\n"
                          "Retail folders found on this machine:\n    [1] " + retail + "\n"), std::string::npos) << io.out;
}

TEST_F(ChooseFixture, TerminalPrompt) {
    std::string picks = tmp / "picks";
    MakePaks(picks, { 1024, 1024, 1024, 1024 });
    WriteFile(tmp / "notes.txt", "x");
    std::string many;
    // Twelve is exactly the limit: the twelfth bad answer must end the prompt with 3. If it asked
    // once more, it would meet the end of input and return 2.
    for (int i = 0; i < 12; ++i)
        many += tmp.path + "/missing" + std::to_string(i) + "\n";
    std::string tilde;
    for (int i = 0; i < 12; ++i)
        tilde += "~/x\n";
    struct Case {
        std::string typed;
        bool noHome;
        int code;
        std::vector<std::string> out;
        std::vector<std::string> absent;
        const char *why;
    } cases[] = {
        { "\n  \nQ\n", false, 2, {}, {}, "blank lines are not counted, Q cancels" },
        { "\x04", false, 2, {}, {}, "end of input cancels" },
        { "1\n", false, 0, { "    [1] " + retail + "\n" }, {}, "a number picks a candidate" },
        { "2\nquit\n", false, 2, { "No such file or folder: " + tmp.path + "/2\n\n" }, {},
          "a number past the list is a relative path" },
        { tmp.path + "/notes.txt\n" + picks + "/pak0.pk3\n" + picks + "/pak1.pk3\n" + picks + "/pak2.pk3\n\"" + picks +
              "/pak3.pk3\"\n",
          false, 0,
          { tmp.path + "/notes.txt is not one of the required game files.\n\n",
            "Imported pak0.pk3. Still missing: pak1.pk3, pak2.pk3, pak3.pk3\n\n" },
          {}, "files one by one until complete" },
        { tmp.path + "\n", false, 2,
          { "\nThat folder is not a complete retail install (missing: BaseKV/, pak0.pk3 .. pak3.pk3).\n"
            "Pick the folder that contains BaseKV/, or select the files.\n\n" },
          {}, "a folder that is no retail install" },
        { many, false, 3, { "Too many invalid selections.\n" }, {}, "twelve invalid answers" },
        { tilde, true, 3, { "That path could not be resolved.\n" }, { "Too many invalid selections." },
          "twelve unresolvable paths end without the line" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Set anew for each case, since a case without a home leaves HOME empty for the ones after
        // it.
        env.Set("HOME", c.noHome ? "" : (tmp / "home").c_str());
        TempDir rootDir;
        std::string r = rootDir / "data";
        // Stays empty in the case without a home; otherwise the fixture's retail folder is entry
        // 1, which the typed "1" picks.
        launcherCandidates_t candidates;
        if (!c.noHome)
            Launcher_FindCandidates(candidates);
        PseudoTerminal tty;
        tty.Type(c.typed + "\x04");   // the end of input, so a prompt that asks again cannot hang
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        // The typed "2" resolves against the current folder, so the expected message can name it
        // under tmp. The old folder is restored before the checks, so a failed one cannot leave
        // the process in a deleted folder.
        ASSERT_EQ(chdir(tmp.path.c_str()), 0);
        Captured io = Capture([&] { return Launcher_PromptTerminal(r.c_str(), candidates); }, tty.slave);
        ASSERT_EQ(chdir(cwd), 0);
        EXPECT_EQ(io.result, c.code) << io.out;
        for (const std::string &text : c.out)
            EXPECT_NE(io.out.find(text), std::string::npos) << io.out;
        for (const std::string &text : c.absent)
            EXPECT_EQ(io.out.find(text), std::string::npos) << io.out;
        EXPECT_TRUE(Leftovers(rootDir.path).empty());
    }
}

TEST_F(ChooseFixture, CandidatesAreFoundOnceEach) {
    std::string home = tmp / "home";
    MakePaks(home + "/Games/Ondresk Korvath/BaseKV", { 1024, 1024, 1024, 1024 });
    MakePaks(home + "/Games/Broken/BaseKV", { 1024 });
    // This library lies outside the home folder, so the scan can reach it through the path in
    // libraryfolders.vdf. The second, empty path there must add no candidate.
    std::string library = tmp / "library";
    MakePaks(library + "/steamapps/common/Ondresk Korvath/BaseKV", { 1024, 1024, 1024, 1024 });
    MakeDirs(home + "/.steam/steam/steamapps");
    WriteFile(home + "/.steam/steam/steamapps/libraryfolders.vdf",
              "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + library + "\"\n\t\t\"path\" \"\"\n\t}\n}\n");
    launcherCandidates_t list;
    Launcher_FindCandidates(list);
    // The comparison covers order as well as content, and the order decides which number the
    // terminal prompt gives each folder.
    EXPECT_EQ(list, (launcherCandidates_t{ retail, home + "/Games/Ondresk Korvath",
                                           library + "/steamapps/common/Ondresk Korvath" }))
        << "the fixed places first, a folder matched twice once, broken installs never";

    // The installs are still on disk, but without a home folder the scan must not find them.
    env.Set("HOME", "");
    launcherCandidates_t none;
    Launcher_FindCandidates(none);
    EXPECT_TRUE(none.empty());
}

} // namespace
