// exec: scripts from paks and loose files, refused whole when they cannot fit in the command
// buffer (before a byte is inflated), and chains of scripts that exec each other cut at a depth.
#include "engine_fixture.h"

#include "tools/pak/pak_writer.h"

#include <fstream>

using enginetest::EngineFilesTest;

namespace {

size_t Count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        n++;
    return n;
}

std::string Repeat(const std::string &line, size_t times) {
    std::string text;
    text.reserve(line.size() * times);
    for (size_t i = 0; i < times; i++)
        text += line;
    return text;
}

}   // namespace

TEST_F(EngineFilesTest, ExecOfAScriptTooLargeForTheBufferIsRefusedBeforeItIsRead) {
    const std::string small = "echo small ran\n";
    const std::string fits = Repeat("echo fits\n", 10000);         // 100 kB: fits the buffer
    const std::string big = Repeat("set test_exec_big 1\n", 60000);   // 1.2 MB: it cannot
    PakWriter writer;
    writer.AddFile("small.cfg", small.data(), small.size());
    writer.AddFile("fits.cfg", fits.data(), fits.size());
    writer.AddFile("big.cfg", big.data(), big.size());
    // A megabyte that does not deflate, said to inflate to 900 MB: believable for its size, but
    // reading it would allocate all of that before the buffer could refuse it.
    std::string noise(1u << 20, '\0');
    uint32_t state = 12345;
    for (char &ch : noise) {
        state = state * 1664525u + 1013904223u;
        ch = char(state >> 24);
    }
    pakEntryFault_t lie;
    lie.setSize = true;
    lie.size = 900u << 20;
    writer.AddFile("liar.cfg", noise.data(), noise.size(), PAK_DEFLATE, lie);
    std::string error;
    ASSERT_TRUE(writer.WriteToFile((root_ / "baseKV" / "pak0.pk3").string(), &error)) << error;
    std::ofstream(root_ / "baseKV" / "loose_big.cfg") << big;
    FS_Shutdown();
    FS_InitFilesystem();
    TakeOutput();

    struct Case { const char *script; bool runs; const char *why; } cases[] = {
        { "small", true, "a small script runs" },
        { "fits", true, "one under the buffer's size runs whole" },
        { "big", false, "a pak entry larger than the buffer" },
        { "liar", false, "the stated size decides: the entry is never inflated" },
        { "loose_big", false, "a loose file larger than the buffer" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Cbuf_AddText((std::string("exec ") + c.script + "\n").c_str());
        Cbuf_Execute();
        const std::string out = TakeOutput();
        const std::string name = std::string(c.script) + ".cfg";
        if (c.runs) {
            EXPECT_NE(out.find("execing " + name), std::string::npos) << out;
            EXPECT_EQ(out.find("do not fit"), std::string::npos) << out;
            continue;
        }
        EXPECT_NE(out.find("exec: " + name + " not run: its "), std::string::npos) << out;
        EXPECT_NE(out.find("do not fit in the command buffer"), std::string::npos) << out;
        EXPECT_EQ(out.find("overflow"), std::string::npos) << "refused before it reaches the buffer: " << out;
        EXPECT_EQ(out.find("inflates"), std::string::npos) << "and before it is read: " << out;
        EXPECT_EQ(Cvar_Find("test_exec_big"), nullptr);
        EXPECT_FALSE(Cbuf_Pending());
    }

    // What waits in the buffer counts: a script that fits an empty buffer may not fit a full one.
    Cbuf_AddText((Repeat("echo wait\n", 4000) + "exec fits\n").c_str());
    Cbuf_ExecuteText(EXEC_NOW, "exec fits");
    EXPECT_NE(TakeOutput().find("exec: fits.cfg not run"), std::string::npos);
    Cbuf_Clear();
}

TEST_F(EngineFilesTest, ScriptsThatExecEachOtherStopAtAFixedDepthWithOneMessage) {
    std::ofstream(root_ / "baseKV" / "loop.cfg") << "echo level\nexec loop\n";
    std::ofstream(root_ / "baseKV" / "ping.cfg") << "echo ping starts\nexec pong\necho back in ping\n";
    std::ofstream(root_ / "baseKV" / "pong.cfg") << "exec ping\n";
    std::ofstream(root_ / "baseKV" / "plain.cfg") << "exec leaf\nexec leaf\necho plain done\n";
    std::ofstream(root_ / "baseKV" / "leaf.cfg") << "echo leaf";   // no line break at its end

    struct Case { const char *script; const char *line; size_t runs; const char *why; } cases[] = {
        { "loop", "level\n", 16, "a script that execs itself" },
        { "ping", "ping starts\n", 8, "two scripts that exec each other" },
        { "ping", "back in ping\n", 8, "and each finishes once the chain is cut" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Cbuf_AddText((std::string("exec ") + c.script + "\necho after\n").c_str());
        Cbuf_Execute();
        const std::string out = TakeOutput();
        EXPECT_EQ(Count(out, c.line), c.runs) << out;
        EXPECT_EQ(Count(out, "more than 16 deep"), 1u) << "one message, not one per level: " << out;
        EXPECT_EQ(out.find("overflow"), std::string::npos) << out;
        EXPECT_NE(out.find("after\n"), std::string::npos) << "what follows the chain still runs";
        EXPECT_FALSE(Cbuf_Pending());
    }

    // Scripts that exec others side by side are not nested: each ends before the next begins.
    for (int i = 0; i < 20; i++)
        Cbuf_AddText("exec plain\n");
    Cbuf_Execute();
    const std::string out = TakeOutput();
    EXPECT_EQ(Count(out, "leaf\n"), 40u) << out;
    EXPECT_EQ(Count(out, "plain done\n"), 20u);
    EXPECT_EQ(out.find("deep"), std::string::npos) << out;
}
