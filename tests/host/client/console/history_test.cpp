// The console's command history: the up and down arrows walk the lines run from the console, and
// the lines are kept in a file of the home path's game folder that is read back as untrusted.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "host/client/cl_conhistory.h"
#include "host/client/cl_console.h"
#include "host/client/sp_flex.h"
#include "host/client/sp_uihost_hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Every test runs the real console over its own temporary base and home folders, with the history
// file checked directly on disk.
class ConsoleHistory : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kvconhistory-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Only the base folder is made. The home folder is left out, so the console starts without
        // a history file and saving one has to work from there.
        std::filesystem::create_directories(root_ + "/base/baseKV");
        Cmd_Init();
        Cvar_Init();
        Key_Init();
        Cvar_Assign("fs_basepath", (root_ + "/base").c_str());
        Cvar_Assign("fs_homepath", (root_ + "/home").c_str());
        Cvar_Assign("fs_game", "baseKV");
        FS_InitFilesystem();
        Con_Startup();   // an empty input line, and the history of a home path that has none
        con_inputWidth = 200;
    }
    // Taken down in the reverse order of SetUp. The error code overload keeps a failed removal
    // from throwing.
    void TearDown() override {
        Con_Shutdown();
        FS_Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string HomeFile() const { return root_ + "/home/baseKV/" + conHistoryFile; }
    // Binary mode keeps carriage returns and zero bytes as given, and opening truncates, so each
    // call replaces the former file.
    void WriteHomeFile(const std::string &bytes) const {
        std::filesystem::create_directories(root_ + "/home/baseKV");
        std::ofstream(HomeFile(), std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string.
    std::string ReadHomeFile() const {
        std::ifstream in(HomeFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A line typed into the console and run with Enter.
    static void Run(const char *line) {
        // Without the cast, a byte above 127 would arrive as a negative number where char is
        // signed.
        for (const char *c = line; *c; c++)
            Con_TypeCharacter(static_cast<unsigned char>(*c));
        Con_KeyEvent(K_ENTER);
        // Drops what Enter left in the command buffer, so lines such as "map kvsample" are
        // recorded but not carried out here.
        Cbuf_Clear();
    }
    std::string root_;
};

TEST_F(ConsoleHistory, TheArrowsWalkTheLinesRunFromTheConsole) {
    Run("first");
    Run("second");
    Run("second");   // the same line twice in a row is kept once
    Run("");         // an empty line is not kept
    struct Step { int key; const char *line; const char *why; } steps[] = {
        { K_UPARROW, "second", "the newest line first" },
        { K_UPARROW, "first", "then the one before" },
        { K_KP_UPARROW, "first", "the oldest stays" },
        { K_DOWNARROW, "second", "back towards the newest" },
        { K_KP_DOWNARROW, "", "past the newest the line is empty" },
        { K_DOWNARROW, "", "and stays empty" },
        { K_UPARROW, "second", "up again from there" },
    };
    for (const Step &s : steps) {
        Con_KeyEvent(s.key);
        EXPECT_STREQ(Con_InputLine(), s.line) << s.why;
    }
    // A recalled line runs like a typed one and becomes the newest; the recall starts over.
    Con_KeyEvent(K_UPARROW);
    // The table above ended on "second", so the first of these two presses reaches "first" and
    // this one stays there, as the oldest line.
    Con_KeyEvent(K_UPARROW);
    Con_KeyEvent(K_ENTER);
    Cbuf_Clear();
    Con_KeyEvent(K_UPARROW);
    EXPECT_STREQ(Con_InputLine(), "first");
    // The history is now first, second, first. Only a repeat of the line directly before is
    // dropped, so the rerun "first" counts again.
    EXPECT_EQ(Con_HistoryCount(), 3);
}

TEST_F(ConsoleHistory, TheFileLivesInTheHomeGameFolderAndComesBackAtTheNextStart) {
    Run("set sensitivity 7");
    Run("map kvsample");
    // Read while the console is still up: the file is already current after Enter, oldest line
    // first, without waiting for Con_Shutdown.
    EXPECT_EQ(ReadHomeFile(), "set sensitivity 7\nmap kvsample\n");
    EXPECT_FALSE(std::filesystem::exists(root_ + "/base/baseKV/" + conHistoryFile)) << "never beside the paks";

    // Stands in for a new start of the program: the two lines found afterwards have to come from
    // the file.
    Con_ResetHistory();
    Con_Startup();
    EXPECT_EQ(Con_HistoryCount(), 2);
    EXPECT_STREQ(Con_HistoryOlder(), "map kvsample");
    EXPECT_STREQ(Con_HistoryOlder(), "set sensitivity 7");

    // Only the newest lines are kept, in the file as well.
    for (int i = 0; i < CON_HISTORY_LINES + 5; i++)
        Run(("echo " + std::to_string(i)).c_str());
    // Two restored lines plus CON_HISTORY_LINES + 5 new ones make seven too many. The restored two
    // and "echo 0" to "echo 4" fall out, which leaves "echo 5" as the oldest.
    EXPECT_EQ(Con_HistoryCount(), CON_HISTORY_LINES);
    const Lines kept = Con_ParseHistory(ReadHomeFile().data(), int(ReadHomeFile().size()));
    ASSERT_EQ(kept.size(), size_t(CON_HISTORY_LINES));
    EXPECT_EQ(kept.front(), "echo 5");
    EXPECT_EQ(kept.back(), "echo " + std::to_string(CON_HISTORY_LINES + 4));
}

TEST_F(ConsoleHistory, AMissingOrDamagedFileGivesTheLinesAConsoleCouldHold) {
    std::string many;
    for (int i = 0; i < 40; i++)
        many += "cmd" + std::to_string(i) + "\n";
    // A bad line is dropped whole, never cut or repaired, and its neighbours stay. The zero byte
    // case needs its explicit length to get past the inner zero: 19 bytes of text plus the
    // literal's own terminator, which forms a last line that is dropped by the same rule. In the
    // long line case CON_HISTORY_LINE_MAX characters still fit and one more does not.
    struct Case { std::string bytes; Lines lines; const char *why; } cases[] = {
        { "", {}, "an empty file" },
        { "one\r\ntwo\r\n", { "one", "two" }, "line ends of another system" },
        { "last line without an end", { "last line without an end" }, "no line end at the end" },
        { "\n\n\n", {}, "only line ends" },
        { std::string("ok\nnul\0inside\nfine\n", 20), { "ok", "fine" }, "a zero byte is no text" },
        { "a\tb\n\x1b[2Jclear\nplain\n", { "plain" }, "control characters are not typed" },
        { "caf\xc3\xa9\nbyte\xff\nascii\n", { "ascii" }, "bytes above ASCII are not typed either" },
        { std::string(CON_HISTORY_LINE_MAX, 'x') + "\n" + std::string(CON_HISTORY_LINE_MAX + 1, 'y') + "\nz\n",
          { std::string(CON_HISTORY_LINE_MAX, 'x'), "z" }, "a line longer than the input line is left out" },
        { many, {}, "more lines than kept: the newest" },
    };
    Lines newest;
    // Relies on CON_HISTORY_LINES being no more than the 40 lines in many; a larger value would
    // start this loop below zero.
    for (int i = 40 - CON_HISTORY_LINES; i < 40; i++)
        newest.push_back("cmd" + std::to_string(i));
    // Index 8 is the last entry of the table, so a case inserted ahead of it has to move this
    // number.
    cases[8].lines = newest;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        WriteHomeFile(c.bytes);
        // Reading replaces the history in memory and restarts the recall at the newest line;
        // otherwise lines of the case before would show up in the walk.
        Con_ReadHistoryFile();
        Lines walked;
        // The walk goes from newest to oldest, so inserting at the front restores file order. It
        // is bounded by the count because Con_HistoryOlder keeps returning the oldest line once it
        // gets there.
        for (int i = 0; i < Con_HistoryCount(); i++)
            walked.insert(walked.begin(), Con_HistoryOlder());
        EXPECT_EQ(walked, c.lines);
    }
    std::filesystem::remove(HomeFile());
    // The last case left a full history in memory, so a count of 0 shows that a missing file
    // empties it. Recall then gives an empty string, not null.
    Con_ReadHistoryFile();
    EXPECT_EQ(Con_HistoryCount(), 0) << "no file: no history";
    EXPECT_STREQ(Con_HistoryOlder(), "");
}

}  // namespace
