// Sequences on their own: the command list's two ends, the child index, and inherited flags.
#include "script/script_instance.h"
#include "script/sequence.h"
#include "tests/script/recording_interface.h"
#include "tools/script/script_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A block with an id and no members, enough to follow its place in a list. The caller owns it
// until PushCommand takes it over.
std::unique_ptr<Block> Numbered(int id) {
    auto b = std::make_unique<Block>();
    b->Create(id);
    return b;
}

TEST(Sequence, CommandEndsAndPositions) {
    RecordingInterface rec;
    Sequence *s = rec.instance->CreateSequence();
    // The list goes 1, then 2 1, then 2 1 3. Popping back, front, back therefore gives 3, 2, 1.
    EXPECT_TRUE(s->PushCommand(Numbered(1), PUSH_FRONT));
    EXPECT_TRUE(s->PushCommand(Numbered(2), PUSH_FRONT));
    EXPECT_TRUE(s->PushCommand(Numbered(3), PUSH_BACK));
    EXPECT_FALSE(s->PushCommand(Numbered(4), POP_BACK)) << "only 2 and 3 push";
    EXPECT_EQ(s->numCommands, 3);
    EXPECT_EQ(s->PopCommand(PUSH_FRONT), nullptr) << "only 0 and 1 pop";
    EXPECT_EQ(s->PopCommand(POP_BACK)->id, 3);
    EXPECT_EQ(s->PopCommand(POP_FRONT)->id, 2);
    EXPECT_EQ(s->PopCommand(POP_BACK)->id, 1);
    EXPECT_EQ(s->PopCommand(POP_BACK), nullptr);
    EXPECT_EQ(s->numCommands, 0);
    EXPECT_EQ(s->iterations, 1) << "a new sequence";
}

TEST(Sequence, KeptCommandsComeBackToTheirFirstOrder) {
    RecordingInterface rec;
    Sequence *s = rec.instance->CreateSequence();
    // Pushing at the front leaves 4 3 2 1, so popping at the back yields script order, 1 first.
    for (int id = 1; id <= 4; id++)
        s->PushCommand(Numbered(id), PUSH_FRONT);
    // Each round moves the command just run to the front: 1 4 3 2 after the first. Four rounds for
    // four commands bring back 4 3 2 1, which is how a kept loop body can be run again.
    for (int round = 0; round < 4; round++)
        s->PushCommand(s->PopCommand(POP_BACK), PUSH_FRONT);
    std::vector<int> order;
    while (auto b = s->PopCommand(POP_BACK))
        order.push_back(b->id);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Sequence, ChildIndexAndInheritedFlags) {
    RecordingInterface rec;
    Sequence *parent = rec.instance->CreateSequence();
    Sequence *a = rec.instance->CreateSequence();
    Sequence *b = rec.instance->CreateSequence();
    Sequence *c = rec.instance->CreateSequence();
    // SEQF_LOOP is set as well to show that it does not pass to the child.
    parent->SetFlag(SEQF_KEEP | SEQF_LOOP);
    a->SetParent(parent);
    EXPECT_EQ(a->flags, SEQF_KEEP) << "only the keep and dormant bits are taken on";
    a->SetParent(nullptr);
    EXPECT_TRUE(a->HasFlag(SEQF_KEEP)) << "and never given back";
    parent->AddChild(a);
    parent->AddChild(b);
    parent->RemoveChild(a);
    EXPECT_EQ(parent->GetChildByIndex(0), a) << "the index keeps the entry of a removed child";
    parent->AddChild(c);
    // After a and b take indexes 0 and 1, removing a leaves a count of 1. Adding c raises it to 2,
    // so c lands on index 1, where b was. Index lookups and the child list can thus disagree after
    // a removal.
    EXPECT_EQ(parent->GetChildByIndex(1), c) << "the new child overwrites index = count - 1";
    EXPECT_EQ(parent->GetChildByIndex(-1), nullptr);
    EXPECT_EQ(parent->GetChildByIndex(2), nullptr);
    b->AddChild(a);
    EXPECT_TRUE(parent->HasChild(a)) << "a grandchild counts";
    a->AddChild(parent);   // a cycle, as a damaged save could make
    // The links now run b, a, parent, b. The search for a sequence outside that ring must still
    // end.
    EXPECT_FALSE(b->HasChild(rec.instance->CreateSequence()));
    parent->SetFlag(SEQF_DORMANT);
    b->SetFlag(SEQF_DORMANT);
    // With true the flag is also removed from children. b is reached although the index no longer
    // lists it.
    parent->RemoveFlag(SEQF_DORMANT, true);
    EXPECT_FALSE(b->HasFlag(SEQF_DORMANT));
}

TEST(ScriptWriterTool, CommandLineWritesWhatTheLibraryWrites) {
    const std::string dir = testing::TempDir();
    const std::string in = dir + "/kvscript_in.txt", out = dir + "/kvscript_out.ZQT";
    const std::string text = "SET str \"k\" str \"v\"\nWAIT float 5\n";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // tool starts.
    std::ofstream(in) << text;
    ASSERT_EQ(std::system((std::string(KV_BINARY_DIR) + "/bin/kvscript " + in + " " + out).c_str()), 0);
    std::ifstream written(out, std::ios::binary);
    std::stringstream bytes;
    bytes << written.rdbuf();
    const std::vector<uint8_t> expected = CompileScript(text);
    EXPECT_EQ(bytes.str(), std::string(expected.begin(), expected.end()));
    std::ofstream(in) << "NOSUCH\n";
    // An unknown word must give a failing exit status; the expected error output is thrown away.
    EXPECT_NE(std::system((std::string(KV_BINARY_DIR) + "/bin/kvscript " + in + " " + out + " 2>/dev/null").c_str()), 0);
}

} // namespace
