// Named timers: done and pending by the level clock, and their save chunks in name order.
#include "tests/npc/npc_core_fixture.h"
#include "shared/save_layout.h"
#include "tests/support/fake_game_save.h"

namespace {

int IntOf(const std::vector<byte> &data) {
    int value = 0;
    memcpy(&value, data.data(), std::min(data.size(), sizeof value));
    return value;
}

} // namespace

class NpcTimerTest : public NpcCoreTest {
protected:
    std::unique_ptr<FakeGameSave> save;
    void SetUp() override {
        NpcCoreTest::SetUp();
        save = std::make_unique<FakeGameSave>(host);
        gameImports.ReadSaveChunk = host.imports.ReadSaveChunk;
        StartLevel();
    }
    gentity *Slot(int n) { return &gameEntities[n]; }
};

TEST_F(NpcTimerTest, DoneByTheLevelClock) {
    struct Case {
        int setAt, duration, askAt;
        bool done;
        const char *why;
    } cases[] = {
        { 1000, 500, 1500, false, "not done when the end time is now" },
        { 1000, 500, 1501, true, "done a millisecond later" },
        { 1000, 0, 1000, false, "a timer of no duration is not done in the same millisecond" },
        { 1000, -10, 1000, true, "a timer already past is done" },
    };
    for (const Case &c : cases) {
        level.time = c.setAt;
        Timer_Set(Slot(5), "charge", c.duration);
        level.time = c.askAt;
        EXPECT_EQ(Timer_Done(Slot(5), "charge"), c.done) << c.why;
        EXPECT_EQ(Timer_Get(Slot(5), "charge"), c.setAt + c.duration) << c.why;
    }
    EXPECT_TRUE(Timer_Done(Slot(5), "never set"));
    EXPECT_EQ(Timer_Get(Slot(5), "never set"), -1);
    EXPECT_TRUE(Timer_Done(Slot(6), "charge")) << "each slot has its own timers";
    EXPECT_TRUE(Timer_Done(nullptr, "charge"));
    gentity outside{};
    Timer_Set(&outside, "charge", 100);   // no slot, nothing stored
    EXPECT_EQ(Timer_Get(&outside, "charge"), -1);
}

TEST_F(NpcTimerTest, NoTimersSaveOneEmptyChunkASlot) {
    Timer_ClearAll();
    host.chunks.clear();
    Timer_WriteAll();
    ASSERT_EQ(host.chunks.size(), size_t(MAX_GENTITIES));
    for (const auto &[id, data] : host.chunks) {
        EXPECT_EQ(id, SaveChunkId("TIME"));
        EXPECT_EQ(IntOf(data), 0);
    }
}

TEST_F(NpcTimerTest, SavedInNameOrderAndReadBack) {
    Timer_ClearAll();
    level.time = 2000;
    Timer_Set(Slot(3), "b", 100);
    Timer_Set(Slot(3), "ab", 200);
    Timer_Set(Slot(900), "roar", 5000);
    gentity *npc = G_Spawn();
    const int freed = npc->state.number;
    Timer_Set(npc, "left behind", 300);
    G_ReleaseEntity(npc);

    host.chunks.clear();
    Timer_WriteAll();
    const int slot3 = save->Find("TIME", 3);
    ASSERT_GE(slot3, 0);
    EXPECT_EQ(IntOf(host.chunks[size_t(slot3)].second), 2);
    const int firstName = slot3 + 2;   // after the count and the first name's length
    EXPECT_EQ(std::string(host.chunks[size_t(firstName)].second.begin(), host.chunks[size_t(firstName)].second.end()), "ab")
        << "\"ab\" sorts before \"b\"";

    Timer_ClearAll();
    save->Rewind();
    Timer_ReadAll();
    EXPECT_TRUE(save->log.empty());
    EXPECT_EQ(Timer_Get(Slot(3), "ab"), 2200);
    EXPECT_EQ(Timer_Get(Slot(3), "b"), 2100);
    EXPECT_EQ(Timer_Get(Slot(900), "roar"), 7000) << "end times come back as stored, on the level clock";
    EXPECT_EQ(Timer_Get(Slot(freed), "left behind"), 2300) << "a freed entity's timers come back to its slot";
    EXPECT_EQ(save->host.nextChunk, host.chunks.size()) << "every chunk was read";
}

TEST_F(NpcTimerTest, AnOverlongStoredNameIsSkippedWithoutLosingTheRest) {
    Timer_ClearAll();
    host.chunks.clear();
    auto add = [&](const char (&id)[5], const void *data, size_t n) {
        const byte *p = static_cast<const byte *>(data);
        host.chunks.emplace_back(SaveChunkId(id), std::vector<byte>(p, p + n));
    };
    for (int slot = 0; slot < MAX_GENTITIES; slot++) {
        const int count = slot == 1 ? 2 : 0;
        add("TIME", &count, 4);
        if (slot != 1)
            continue;
        const std::string huge(5000, 'x');
        const int hugeLength = int(huge.size()), end = 42, okLength = 2, okEnd = 77;
        add("TSLN", &hugeLength, 4);
        add("TSNM", huge.data(), huge.size());
        add("TDTA", &end, 4);
        add("TSLN", &okLength, 4);
        add("TSNM", "ok", 2);
        add("TDTA", &okEnd, 4);
    }
    save->Rewind();
    Timer_ReadAll();
    EXPECT_EQ(Timer_Get(Slot(1), "ok"), 77);
    EXPECT_EQ(Prints("Timer_ReadAll: a timer name of 5000 bytes was skipped"), 1);
    EXPECT_EQ(host.nextChunk, host.chunks.size()) << "the slots after the damage still line up";
    EXPECT_TRUE(save->log.empty());
}
