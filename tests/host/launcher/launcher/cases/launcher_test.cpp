// The launcher in-process: options, data root, decision table, exit codes and what it leaves
// for the engine.
#include "host/launcher/sp_launcher.h"
#include "tests/host/launcher/host_test_util.h"

#include <cstdlib>

using namespace hosttest;

namespace {

// What one launcher call leaves behind: the captured output with the return code, the arguments
// kept for the engine, and the result record. It owns copies of the arguments, so it stays valid
// after the argv it came from is gone.
struct LauncherRun {
    Captured io;
    std::vector<std::string> args;
    LauncherResult result;
};

// Builds an argv like the one main receives and runs the launcher on it. The strings are taken by
// value because argv points into them, and the kept entries are copied into the run before they go
// out of scope.
LauncherRun RunLauncher(std::vector<std::string> args) {
    std::vector<char *> argv;
    // The loop variable has to be a reference: with a copy, argv would point at strings that are
    // already destroyed.
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    LauncherRun run;
    // Leaves out the closing NULL, as argc does in main.
    int argc = int(args.size());
    // The launcher gets the addresses of both the count and the list and may change either, so
    // from here on the arguments are read through list and not through argv.
    char **list = argv.data();
    run.io = Capture([&] { return Launcher_Run(&argc, &list, &run.result); });
    for (int i = 0; i < argc; ++i)
        run.args.push_back(list[i]);
    // Taking options out shortens the list, so the terminator has to follow the new count and not
    // stay at the old end.
    EXPECT_EQ(list[argc], nullptr) << "the kept arguments end in a NULL entry";
    return run;
}

// A scratch HOME and no display, so nothing of the machine running the tests is looked at.
struct LauncherFixture : ::testing::Test {
    TempDir tmp;
    EnvGuard env;
    std::string complete, incomplete;
    void SetUp() override {
        // Without an option or another variable the data root lies under HOME, so this keeps
        // defaults inside the scratch folder.
        env.Set("HOME", tmp.path.c_str());
        env.Set("XDG_DATA_HOME", nullptr);
        env.Set("HALVERNSP_DATA_ROOT", nullptr);
        // With no display there is no graphical picker to open, which is what lets the table
        // expect code 4 instead of a dialog that waits.
        env.Set("DISPLAY", "");
        env.Set("WAYLAND_DISPLAY", "");
        complete = tmp / "complete";
        incomplete = tmp / "incomplete";
        MakePaks(complete + "/baseKV", { 1024, 1024, 1024, 1024 });
        // pak2 is one byte short of the smallest accepted size, so the folder looks full by name
        // but counts as missing pak2.
        MakePaks(incomplete + "/baseKV", { 1024, 1024, 1023, 1024 });
    }
};

TEST_F(LauncherFixture, DecisionTable) {
    // One launcher call and what has to come of it. Code -1 means the engine is to start; the
    // others are exit codes. The out and err texts are looked for anywhere in the output, so a row
    // gives only the part that matters to it.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::vector<std::string> kept;   // after argv[0]
        const char *out, *err;
        // -1 means neither window option was given, 0 is windowed and 1 is fullscreen.
        int fullscreen;
        const char *why;
    } cases[] = {
        { { "--data-dir", complete }, -1, {}, "data root: %C (retail data OK)\n", "", -1,
          "complete data starts the engine with nothing left over" },
        { { "+map", "test", "--data-dir=%C", "--windowed", "-x", "--version" }, -1, { "+map", "test", "-x", "--version" },
          "retail data OK", "", 0, "engine arguments stay in order; --version among others is the engine's" },
        { { "--fullscreen", "--data-dir", "%I", "--data-dir", "%C", "--windowed", "--fullscreen" }, -1, {},
          "retail data OK", "", 1, "a later option of the same kind wins" },
        { { "--data-dir", "%C", "--import-only" }, 0, {}, "retail data OK", "", -1, "import-only on complete data exits 0" },
        { { "--data-dir", "%C", "--import", "--no-import", "--import-only" }, -1, {}, "", "", -1,
          "forced and no-import together on complete data start the engine" },
        { { "--help" }, 0, {}, "Usage: prog [options] [engine args...]\n", "", -1, "usage names argument 0" },
        { { "--help", "--data-dir" }, 3, {}, "", "halvernsp: --data-dir needs a path\n", -1,
          "a broken option wins over help" },
        { { "--import-from" }, 3, {}, "", "halvernsp: --import-from needs a directory\n", -1, "import-from needs a value" },
        { { "--data-dir", "%P", "--no-import" }, 3, {},
          "Put them here:\n    %P/baseKV/\n", "--no-import was given but the retail data is missing from %P/baseKV (missing: pak2.pk3).\n",
          -1, "a 1023-byte pak is missing and no-import refuses" },
        { { "--data-dir", "%P" }, 4, {}, "No graphical file picker (zenity/kdialog) and no terminal to\nprompt on.",
          "", -1, "no display and no terminal: code 4 after the instructions" },
        { { "--data-dir", "%C", "--import-from", "%T/nowhere" }, 3, {}, "importing retail data from %T/nowhere",
          "halvernsp: --import-from path does not exist: %T/nowhere\n", -1, "import-from is tried even on complete data" },
    };
    for (const Case &c : cases) {
        // Fills the scratch paths into arguments and expected texts alike, as the table cannot
        // hold them as plain literals. Each key is two characters long and is replaced until no
        // more are found, which ends because the paths do not contain the keys.
        auto expand = [&](std::string s) {
            for (auto [key, value] : { std::pair{ "%C", complete }, { "%P", incomplete }, { "%T", tmp.path } })
                for (size_t at; (at = s.find(key)) != std::string::npos;)
                    s.replace(at, 2, value);
            return s;
        };
        // Argument 0 is added here, so the rows list only what follows it; the usage text has to
        // repeat this name.
        std::vector<std::string> args = { "prog" };
        for (const std::string &a : c.args)
            args.push_back(expand(a));
        LauncherRun run = RunLauncher(args);
        SCOPED_TRACE(c.why);
        EXPECT_EQ(run.io.result, c.code) << run.io.out << run.io.err;
        std::vector<std::string> kept = { "prog" };
        kept.insert(kept.end(), c.kept.begin(), c.kept.end());
        // The kept arguments matter only when the engine starts. In the second row 7 entries go in
        // and 5 come out: --data-dir and --windowed are taken, and prog, +map, test, -x and
        // --version stay in order.
        if (c.code == -1) {
            EXPECT_EQ(run.args, kept);
        }
        EXPECT_NE(run.io.out.find(expand(c.out)), std::string::npos) << run.io.out;
        EXPECT_NE(run.io.err.find(expand(c.err)), std::string::npos) << run.io.err;
        // The window choice is likewise checked only where an engine would read it.
        if (c.code == -1) {
            EXPECT_EQ(run.result.fullscreen, c.fullscreen);
        }
    }
}

TEST_F(LauncherFixture, DataRootComesFromOptionThenEnvironment) {
    std::string xdg = tmp / "xdg", home = tmp / "home";
    MakePaks(xdg + "/halvernsp/baseKV", { 1024, 1024, 1024, 1024 });
    MakePaks(home + "/.local/share/halvernsp/baseKV", { 1024, 1024, 1024, 1024 });
    // The three variables as the launcher finds them, the extra arguments, and the root it has to
    // pick. The first row sets every source at once, and each later one removes whatever won
    // before or tests how a path is written.
    struct Case {
        const char *dataRootEnv, *xdgEnv, *homeEnv;
        std::vector<std::string> args;
        std::string root;
        const char *why;
    } cases[] = {
        { complete.c_str(), xdg.c_str(), home.c_str(), { "--data-dir", incomplete }, incomplete, "the option first" },
        { complete.c_str(), xdg.c_str(), home.c_str(), {}, complete, "then HALVERNSP_DATA_ROOT" },
        { "", xdg.c_str(), home.c_str(), {}, xdg + "/halvernsp", "an empty variable does not count" },
        { nullptr, nullptr, home.c_str(), {}, home + "/.local/share/halvernsp", "HOME last" },
        { nullptr, nullptr, home.c_str(), { "--data-dir=~/.local/share/halvernsp/" }, home + "/.local/share/halvernsp",
          "~/ is HOME and trailing slashes go" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The variables are set again for each row, so nothing carries over from the row before.
        env.Set("HALVERNSP_DATA_ROOT", c.dataRootEnv);
        env.Set("XDG_DATA_HOME", c.xdgEnv);
        env.Set("HOME", c.homeEnv);
        // --no-import keeps a run from trying to fetch data. The first row names an incomplete
        // root, yet the record still has to report it; the return code is not looked at.
        std::vector<std::string> args = { "prog", "--no-import", "--import-only" };
        args.insert(args.end(), c.args.begin(), c.args.end());
        LauncherRun run = RunLauncher(args);
        EXPECT_EQ(std::string(run.result.dataRoot), c.root);
    }

    // A relative root is taken from the working folder.
    char cwd[4096];
    // The working folder belongs to the whole process, so it is saved here and put back right
    // after the run, before the checks.
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(tmp.path.c_str()), 0);
    LauncherRun relative = RunLauncher({ "prog", "--data-dir", "complete" });
    ASSERT_EQ(chdir(cwd), 0);
    // The record holds the absolute path, so it stays right after the working folder has changed
    // back.
    EXPECT_EQ(std::string(relative.result.dataRoot), complete);
    EXPECT_EQ(relative.io.result, -1);

    env.Set("HALVERNSP_DATA_ROOT", nullptr);
    env.Set("XDG_DATA_HOME", nullptr);
    // With HOME gone as well no source is left, and the launcher stops with code 3 instead of
    // making up a folder.
    env.Set("HOME", nullptr);
    LauncherRun none = RunLauncher({ "prog" });
    EXPECT_EQ(none.io.result, 3);
    EXPECT_EQ(none.io.err,
              "halvernsp: cannot determine the data root: set HALVERNSP_DATA_ROOT or HOME/XDG_DATA_HOME, or pass --data-dir.\n"
              "halvernsp: no usable data root. Pass --data-dir <path> or set HALVERNSP_DATA_ROOT.\n");
}

// Calls the launcher directly because RunLauncher always passes a record.
TEST_F(LauncherFixture, NullResultRecordIsRefused) {
    int argc = 1;
    // A writable array, since argv entries are char * and a string literal does not convert to
    // that.
    char name[] = "prog";
    char *list[] = { name, nullptr };
    char **argv = list;
    EXPECT_EQ(Launcher_Run(&argc, &argv, nullptr), 3);
}

// Needs a file system that tells upper and lower case apart; elsewhere BaseKV would already answer
// to baseKV and there would be nothing to link.
TEST_F(LauncherFixture, RetailCaseFolderIsBridged) {
    std::string root = tmp / "bridged";
    // Without its pak0 the folder is no data folder, so the bridge is not upgraded right away.
    MakePaks(root + "/BaseKV", { 0, 1024, 1024, 1024 });
    // --no-import turns the missing pak into a plain refusal, so the run ends right after the
    // bridge has been made and checked.
    LauncherRun run = RunLauncher({ "prog", "--data-dir", root, "--no-import" });
    EXPECT_EQ(run.io.result, 3);
    EXPECT_NE(run.io.out.find("  linked " + root + "/baseKV -> " + root + "/BaseKV (retail BaseKV / engine baseKV case bridge)\n"),
              std::string::npos) << run.io.out;
    EXPECT_EQ(LinkTarget(root + "/baseKV"), root + "/BaseKV");
    // Naming pak0 alone proves the other three were found under baseKV, which exists only as the
    // new link.
    EXPECT_NE(run.io.err.find("(missing: pak0.pk3)"), std::string::npos) << "checked through the link";
}

TEST_F(LauncherFixture, OldFolderLinkBecomesRealFolder) {
    std::string retail = tmp / "retail", root = tmp / "root";
    MakePaks(retail + "/BaseKV", { 1024, 1024, 1024, 1024 });
    MakeDirs(root);
    // The older layout: the whole game folder is one link, so anything the engine saves would land
    // in the retail folder.
    ASSERT_EQ(symlink((retail + "/BaseKV").c_str(), (root + "/baseKV").c_str()), 0);
    // No option asks for the upgrade. It happens on an ordinary start with complete data, and the
    // engine still starts afterwards.
    LauncherRun run = RunLauncher({ "prog", "--data-dir", root });
    EXPECT_EQ(run.io.result, -1);
    EXPECT_NE(run.io.out.find("  upgrading " + root + "/baseKV from a folder symlink to a real directory\n"
                              "  (per-file symlinks; saves/config now stay in " + root + ")\n"), std::string::npos);
    EXPECT_TRUE(IsDir(root + "/baseKV"));
    // The new link names the retail file itself and does not lead through the folder link that was
    // replaced.
    EXPECT_EQ(LinkTarget(root + "/baseKV/pak2.pk3"), retail + "/BaseKV/pak2.pk3");
    EXPECT_TRUE(Leftovers(root).empty());
}

TEST_F(LauncherFixture, ImportFromFolderAndSinglePak) {
    std::string retail = tmp / "Ondresk Korvath", root = tmp / "new root";
    MakePaks(retail + "/BaseKV", { 1024, 1024, 1024, 1024 });
    // The root does not exist yet, so the import has to create it. Both paths contain a blank and
    // must come through in one piece, here in the form with an equals sign.
    LauncherRun run = RunLauncher({ "prog", "--data-dir", root, "--import-from=" + retail, "--import-only" });
    EXPECT_EQ(run.io.result, 0) << run.io.err;
    EXPECT_NE(run.io.out.find("importing retail data from " + retail + " into " + root + "\n"), std::string::npos);
    EXPECT_NE(run.io.out.find("import complete: " + root + "/baseKV\n"), std::string::npos);

    std::string partial = tmp / "partial";
    MakePaks(tmp / "loose", { 1024 });
    // The value may also be a single pak file. It is put in place, but the root then lacks the
    // other three, so the run ends with code 3.
    LauncherRun one = RunLauncher({ "prog", "--data-dir", partial, "--import-from", tmp / "loose/pak0.pk3" });
    EXPECT_EQ(one.io.result, 3);
    EXPECT_NE(one.io.err.find("halvernsp: import incomplete (missing: pak1.pk3, pak2.pk3, pak3.pk3)\n"), std::string::npos);
    // An incomplete import keeps what did arrive, so a later one needs to supply just the rest.
    EXPECT_EQ(ReadFile(partial + "/baseKV/pak0.pk3").size(), 1024u);
    EXPECT_TRUE(Leftovers(partial).empty());
}

TEST(EngineCommandLine, FromTheKeptArguments) {
    // The arguments after prog, the window choice and the exact line. Ordinary words are each
    // followed by a blank, while a connect from a URI ends the line without one. So +map and "my
    // map" give +map "my map" with a blank at the end.
    struct Case {
        std::vector<std::string> args;
        // -1 adds nothing; 0 or 1 adds a +set r_fullscreen with that value after the other words.
        int fullscreen;
        std::string line;
        const char *why;
    } cases[] = {
        { {}, -1, "", "nothing to hand on" },
        { { "+map", "test", "--uri", "ahkv://connect/example.org:29070?pass=x", "+quit" }, -1,
          "+map test +connect example.org:29070", "the URI becomes a connect; query and later arguments go" },
        { { "+map", "my map" }, -1, "+map \"my map\" ", "a blank means quotes" },
        { { "+echo", "a;quit", "" }, -1, "+echo \"a;quit\" \"\" ", "a ';' is quoted and an empty word kept" },
        { { "+echo", "x\";quit;\"", "a\nquit" }, -1, "+echo \"x;quit;\" \"a quit\" ",
          "a quote of its own is dropped, a line break becomes a blank" },
        { { "+set", "x", "y", "--uri" }, 1, "+set x y +set r_fullscreen 1 ", "a last --uri only ends the scan" },
        { { "--uri", "http://x" }, 0, "+set r_fullscreen 0 ", "a refused URI adds nothing" },
        { { "+echo", std::string(2000, 'a'), "+quit" }, -1, "+echo " + std::string(2000, 'a') + " +quit ",
          "a long line is handed on whole" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The list points into the strings of the case, which live until the end of the loop.
        std::vector<char *> argv = { const_cast<char *>("prog") };
        for (const std::string &a : c.args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        std::string line;
        Capture([&] {
            // The size includes the closing null entry, so one is taken off. A row without
            // arguments passes a count of 1, for prog alone.
            line = SP_BuildEngineCommandLine(int(argv.size() - 1), argv.data(), c.fullscreen);
            return 0;
        });
        // The whole line is compared, so a fixed buffer that cut the 2000-letter word or lost the
        // +quit behind it would show up here.
        EXPECT_EQ(line, c.line);
    }
}

TEST(ProtocolUri, OnlyConnectWithAPlainHost) {
    // A null command means the URI is refused; the message is looked for in the normal output. The
    // rows show that the two slashes are optional, that the scheme has to be in lower case, and
    // that a bracketed IPv6 address with a port is accepted. A host with a bad character is
    // refused whole, not cut at that character.
    struct Case {
        const char *uri, *command, *message;
    } cases[] = {
        { "ahkv:connect/a.b", "connect a.b", "Sys_ParseProtocolUri: connect/a.b\n" },
        { "ahkv://connect/[::1]:29070", "connect [::1]:29070", "" },
        { "AHKV://connect/a", nullptr, "Sys_ParseProtocolUri: unsupported protocol.\n" },
        { "ahkv://join/a", nullptr, "Sys_ParseProtocolUri: unsupported command.\n" },
        { "ahkv://connect/", nullptr, "Sys_ParseProtocolUri: missing argument.\n" },
        { "ahkv://connect/?x", nullptr, "Sys_ParseProtocolUri: missing argument.\n" },
        { "ahkv://connect/a;quit", nullptr, "Sys_ParseProtocolUri: hostname contains unsupported character.\n" },
        { "ahkv://connect/a b", nullptr, "hostname contains unsupported character" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uri);
        char *command = nullptr;
        Captured io = Capture([&] {
            command = Sys_ParseProtocolUri(c.uri);
            return 0;
        });
        // Null is turned into a marker text on both sides, because a std::string cannot be built
        // from a null pointer.
        EXPECT_EQ(command ? std::string(command) : std::string("(null)"), c.command ? c.command : "(null)");
        EXPECT_NE(io.out.find(c.message), std::string::npos) << io.out;
        // The command is allocated for the caller, who has to free it; a refused URI gives null,
        // which free accepts.
        free(command);
    }
}

} // namespace
