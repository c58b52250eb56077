// The tools' command line: "--help" answers with the usage, an unknown option or a wrong count of
// names is refused with the usage, and no option is ever taken for a file name; then each built
// tool run for real with both, in an empty folder that must stay empty.
#include "tools/args/tool_args.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <string>
#include <vector>

namespace {

// Checks the command-line parser at two levels. Parse feeds a list of words to
// Tool_ParseCommandLine inside the test process and packs the status, the flag and the names into
// a Parsed, which the two table tests compare row by row. A status of -1 lets the tool go on, 0
// means help was answered and 2 that the line was refused. The last test starts the real binaries
// through the shell and reads their captured output with Slurp, so it needs them built under
// KV_BINARY_DIR.
struct Parsed {
    int status;
    bool store;
    std::vector<std::string> files;
};

// The words come by value, so the program name can go in front as argv[0] without touching the
// caller's table row. With orMore the count of two names becomes a least instead of an exact
// number.
Parsed Parse(std::vector<std::string> words, bool orMore = false) {
    words.insert(words.begin(), "/some/where/kvtool");
    std::vector<char *> argv;
    // The pointers lead into the strings' own buffers, so words must not grow or shrink between
    // here and the parse.
    for (std::string &w : words)
        argv.push_back(w.data());
    Parsed p{ 0, false, {} };
    std::vector<const char *> files;
    const toolCommandLine_t line = { "usage: kvtool [--store] IN OUT", { { "--store", &p.store } }, 2, orMore };
    // Keeps the usage text of refused lines out of the test log. Both captures must be ended
    // before the next Parse, as gtest allows one capture a stream at a time.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    p.status = Tool_ParseCommandLine(int(argv.size()), argv.data(), line, &files);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // Owned copies leave the function: a name that points into words would dangle after the
    // return.
    for (const char *f : files)
        p.files.push_back(f);
    return p;
}

} // namespace

TEST(ToolArgs, OptionsAndFileNames) {
    struct Case {
        std::vector<std::string> words;
        int status;
        bool store;
        std::vector<std::string> files;
        const char *why;
    } cases[] = {
        { { "a", "b" }, -1, false, { "a", "b" }, "two names: the tool goes on" },
        { { "--store", "a", "b" }, -1, true, { "a", "b" }, "a known flag is taken" },
        { { "a", "--store", "b" }, -1, true, { "a", "b" }, "wherever it stands" },
        { { "--help" }, 0, false, {}, "--help answers and ends well" },
        { { "-h" }, 0, false, {}, "so does -h" },
        { { "a", "b", "--help" }, 0, false, {}, "even after names" },
        { { "--bogus", "a", "b" }, 2, false, {}, "an unknown option is refused" },
        { { "a", "-x", "b" }, 2, false, {}, "a short one too, not taken for a name" },
        { { "-", "a" }, 2, false, {}, "a lone dash is no file name" },
        { { "a" }, 2, false, {}, "too few names" },
        { { "a", "b", "c" }, 2, false, {}, "too many names" },
        { {}, 2, false, {}, "none at all" },
        { { "--", "--help", "-b" }, -1, false, { "--help", "-b" }, "after -- every word is a name" },
    };
    for (const Case &c : cases) {
        const Parsed p = Parse(c.words);
        EXPECT_EQ(p.status, c.status) << c.why;
        // Flag and names count only where the tool goes on; in rows with status 0 or 2 those
        // columns are fillers.
        if (c.status < 0) {
            EXPECT_EQ(p.store, c.store) << c.why;
            EXPECT_EQ(p.files, c.files) << c.why;
        }
    }
}

TEST(ToolArgs, ALineOfNamesTakesItsLeastOrMore) {
    struct Case {
        std::vector<std::string> words;
        int status;
        const char *why;
    } cases[] = {
        { { "a", "b" }, -1, "the least it takes" },
        { { "a", "b", "c", "d" }, -1, "and more" },
        { { "a" }, 2, "still not fewer" },
        { { "a", "b", "-c" }, 2, "and no option among the names" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Parse(c.words, true).status, c.status) << c.why;
}

namespace {

// A file that cannot be opened reads as an empty string, so the searches in it fail as ordinary
// expectations.
std::string Slurp(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ToolArgs, EveryBuiltToolAnswersHelpAndRefusesUnknownOptions) {
    char pattern[] = "/tmp/kvtools-XXXXXX";
    // mkdtemp writes the real name over the six X's, so pattern has to be a writable array and
    // root can be made only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The output files go to root and the tools run in work, one level down, so the captures do
    // not spoil the check for an empty folder.
    const std::filesystem::path root = pattern, work = root / "work";
    std::filesystem::create_directories(work);
    for (const char *tool : { "kvmapbuild", "kvmovie", "kvpak", "kvsampleart", "kvscript", "kvsoundgen" }) {
        const std::string binary = std::string(KV_BINARY_DIR) + "/bin/" + tool;
        // Each run overwrites out and err, so what a run printed has to be read before the next
        // one.
        auto run = [&](const std::string &args) {
            const std::string command = "cd '" + work.string() + "' && '" + binary + "' " + args + " >'" +
                                        (root / "out").string() + "' 2>'" + (root / "err").string() + "'";
            const int status = system(command.c_str());
            // system gives a wait status, not the exit code: on Linux an exit with 2 arrives as
            // 512 and WEXITSTATUS takes the 2 out.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        };
        EXPECT_EQ(run("--help"), 0) << tool;
        EXPECT_NE(Slurp(root / "out").find(std::string("usage: ") + tool), std::string::npos) << tool << ": usage on stdout";
        EXPECT_NE(run("--bogus"), 0) << tool;
        EXPECT_NE(Slurp(root / "err").find("--bogus"), std::string::npos) << tool << ": names what it refused";
        EXPECT_NE(Slurp(root / "err").find(std::string("usage: ") + tool), std::string::npos) << tool << ": with its usage";
        EXPECT_NE(run("--bogus a b c"), 0) << tool << ": also among names";
        EXPECT_NE(run(""), 0) << tool << ": no names at all";
        EXPECT_TRUE(std::filesystem::is_empty(work)) << tool << " wrote a file for an option";
    }
    std::filesystem::remove_all(root);
}
