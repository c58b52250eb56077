// Engine start from the command line: data folder, "+set" before the file system, the rest queued.
#include "engine_fixture.h"

#include <fstream>
#include <vector>

using enginetest::EngineTest;

TEST_F(EngineTest, CommandLineSetsRunBeforeTheFileSystemAndTheRestIsQueued) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("kv_com_init_" + std::to_string(getpid()));
    fs::path home = root / "home";
    fs::remove_all(root);
    fs::create_directories(root / "baseKV");

    // Registered before Com_Init with a flag that refuses an ordinary set, so the 1 read later
    // shows that "+set" at start-up gets past it.
    Cvar_Get("test_cmdline_init", "0", CVAR_INIT);
    std::vector<std::string> args = {"halvernsp", "--data-dir", root.string(), "+set", "fs_homepath", home.string(),
                                     "+set", "test_cmdline_words", "two words", "+set", "test_cmdline_init", "1",
                                     "+echo", "hello", "world", "+quit"};
    // These pointers lead into the strings of args, which must not change or go away while argv is
    // in use.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    Com_Init(int(argv.size()), argv.data());

    EXPECT_STREQ(Cvar_Find("fs_basepath")->string, root.c_str());
    EXPECT_STREQ(Cvar_Find("test_cmdline_words")->string, "two words") << "an argument with a blank stays one";
    EXPECT_EQ(Cvar_IntValue("test_cmdline_init"), 1) << "the command line may set start-up-only cvars";
    // The home path given by "+set" was in force when the file system started.
    EXPECT_GT(FS_WriteFile("probe.txt", "x", 1), 0);
    EXPECT_TRUE(fs::exists(home / "baseKV" / "probe.txt"));

    TakeOutput();
    EXPECT_TRUE(Cbuf_Pending()) << "the other commands wait for the first frame";
    EXPECT_FALSE(Com_QuitRequested());
    // One frame runs both queued commands. The words after "+echo" up to the next "+" form one
    // command, hence "hello world" on one line.
    Com_Frame();
    EXPECT_EQ(TakeOutput(), "hello world\n");
    EXPECT_TRUE(Com_QuitRequested());

    Com_ClearQuit();
    // The file system is shut down before its folder is deleted from under it.
    FS_Shutdown();
    fs::remove_all(root);

    std::vector<std::string> broken = {"halvernsp", "--data-dir"};
    std::vector<char *> brokenArgv = {broken[0].data(), broken[1].data()};
    EXPECT_THROW(Com_Init(2, brokenArgv.data()), comError_t) << "a folder option without its folder";
}
