// tests/engine/fs/fs_read_test.cpp — reading pak entries and loose files through handles and as
// whole files: independent handles, seeking inside deflated entries, the whole-file buffer.
#include "tests/engine/fs/fs_fixture.h"

#include <functional>

// The pak holds the same bytes deflated and stored, so data_ is the expected content for both.
// Start has already run when a test body begins.
class FsReadTest : public FsTest {
protected:
    // 1 MiB deflates to several raw blocks, so reads and seeks cross refills.
    static constexpr size_t kSize = 1 << 20;

    void SetUp() override {
        // The base class must go first: it creates the folder WritePak writes into and sets the
        // sink that captures output.
        FsTest::SetUp();
        data_ = FsSampleData(kSize, 7);
        PakWriter writer;
        writer.AddFile("video/big.bik", data_.data(), data_.size(), PAK_DEFLATE);
        writer.AddFile("video/stored.bik", data_.data(), data_.size(), PAK_STORE);
        writer.AddFile("empty.txt", "", 0, PAK_DEFLATE);
        WritePak("pak0.pk3", writer);
        Start();
    }

    std::vector<uint8_t> data_;
};

TEST_F(FsReadTest, HandlesOnOneEntryKeepTheirOwnPositions) {
    fileHandle_t a = 0, b = 0;
    ASSERT_EQ(FS_OpenFileInSearchPaths("video/big.bik", &a, qfalse), int(kSize));
    // The second handle goes through the other open function and an upper-case name, yet must
    // reach the same entry.
    ASSERT_EQ(FS_FOpenFileByMode("VIDEO/BIG.BIK", &b, FS_READ), int(kSize));
    ASSERT_NE(a, b);

    std::vector<uint8_t> gotA, gotB;
    std::vector<uint8_t> chunk(70001);
    // Uneven steps so the two streams are never at the same place.
    while (gotA.size() < kSize || gotB.size() < kSize) {
        // Handle a needs 15 reads of 70001 bytes for the 1048576, handle b needs 350 of 3001, so a
        // keeps returning 0 while b finishes.
        const int n = FS_Read(chunk.data(), 70001, a);
        gotA.insert(gotA.end(), chunk.begin(), chunk.begin() + n);
        const int m = FS_Read(chunk.data(), 3001, b);
        gotB.insert(gotB.end(), chunk.begin(), chunk.begin() + m);
        // If both streams stop early the loop would never reach kSize, so two empty reads end it
        // and the comparisons below report the loss.
        if (n == 0 && m == 0)
            break;
    }
    EXPECT_TRUE(gotA == data_);
    EXPECT_TRUE(gotB == data_);
    EXPECT_EQ(FS_Read(chunk.data(), 10, a), 0) << "nothing past the end";
    EXPECT_EQ(FS_Tell(a), int(kSize));
    FS_CloseHandle(a);
    FS_CloseHandle(b);
    EXPECT_EQ(FS_Read(chunk.data(), 10, a), 0) << "a closed handle reads nothing";
}

TEST_F(FsReadTest, SeeksAnywhereInDeflatedAndStoredEntries) {
    // The rows depend on their order, since each seek starts where the previous row's 64-byte read
    // ended. Row two: 1000 + 64 + 300000 = 301064. Row five: kSize - 100 + 64 - 5000 = kSize -
    // 5036. The position column is the place before that row's read.
    struct Case { long offset; int origin; int result; long position; const char *why; } cases[] = {
        {1000, FS_SEEK_SET, 0, 1000, "forward from the start"},
        {300000, FS_SEEK_CUR, 0, 301064, "forward across raw blocks (64 bytes were read after the last seek)"},
        {10, FS_SEEK_SET, 0, 10, "backward: the entry starts over"},
        {-100, FS_SEEK_END, 0, long(kSize) - 100, "from the end"},
        {-5000, FS_SEEK_CUR, 0, long(kSize) - 5036, "backward relative to where the last read left us"},
        {0, FS_SEEK_END, 0, long(kSize), "right at the end"},
        {1, FS_SEEK_END, -1, long(kSize), "past the end is refused and the position kept"},
        {-1, FS_SEEK_SET, -1, long(kSize), "before the start is refused"},
        {0, 7, -1, long(kSize), "an unknown origin is refused"},
        {0, FS_SEEK_SET, 0, 0, "back to the very start"},
    };
    for (const char *name : {"video/big.bik", "video/stored.bik"}) {
        fileHandle_t f = 0;
        const int size = FS_OpenFileInSearchPaths(name, &f, qfalse);
        ASSERT_EQ(size, int(kSize));
        for (const Case &c : cases) {
            EXPECT_EQ(FS_Seek(f, c.offset, c.origin), c.result) << name << ": " << c.why;
            EXPECT_EQ(FS_Tell(f), c.position) << name << ": " << c.why;
            uint8_t got[64];
            const int n = FS_Read(got, sizeof got, f);
            // Reads are cut at the end of the entry: at position kSize, 0 bytes are expected,
            // which also holds after the refused seeks that keep the position there.
            const int expected = int(std::min<long>(64, size - c.position));
            ASSERT_EQ(n, expected) << name << ": " << c.why;
            EXPECT_EQ(memcmp(got, data_.data() + c.position, size_t(n)), 0) << name << ": " << c.why;
        }
        FS_CloseHandle(f);
    }
}

TEST_F(FsReadTest, WholeFileBufferEndsWithANul) {
    void *buffer = nullptr;
    ASSERT_EQ(FS_ReadWholeFile("video/big.bik", &buffer), int(kSize));
    EXPECT_EQ(memcmp(buffer, data_.data(), kSize), 0);
    // The returned length leaves the terminator out, so index kSize is one past the data but still
    // inside the buffer.
    EXPECT_EQ(static_cast<char *>(buffer)[kSize], '\0');
    FS_FreeFile(buffer);

    ASSERT_EQ(FS_ReadWholeFile("empty.txt", &buffer), 0);
    // An empty file returns 0 with a real buffer, so callers must tell it from a missing one by
    // the length -1, and still free it.
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(static_cast<char *>(buffer)[0], '\0');
    FS_FreeFile(buffer);

    // Any non-null value will do here; it shows that the failed read overwrites the pointer
    // instead of leaving it alone.
    buffer = &buffer;
    EXPECT_EQ(FS_ReadWholeFile("missing.txt", &buffer), -1);
    EXPECT_EQ(buffer, nullptr) << "a missing file leaves no stale pointer";
}

TEST_F(FsReadTest, LooseFilesReadAndSeekLikePakEntries) {
    // Written after Start, so loose files are found without starting the file system again.
    WriteHomeFile("notes.txt", "0123456789");
    fileHandle_t f = 0;
    ASSERT_EQ(FS_FOpenFileByMode("notes.txt", &f, FS_READ), 10);
    // Zeroed and one byte larger than the read, so the three bytes form a terminated string for
    // EXPECT_STREQ.
    char got[4] = {};
    EXPECT_EQ(FS_Seek(f, -3, FS_SEEK_END), 0);
    EXPECT_EQ(FS_Read(got, 3, f), 3);
    EXPECT_STREQ(got, "789");
    EXPECT_EQ(FS_Write("x", 1, f), 0) << "a file opened for reading is not written";
    FS_CloseHandle(f);
    std::filesystem::create_directories(HomePath("folder.txt"));
    EXPECT_EQ(FS_OpenFileInSearchPaths("folder.txt", &f, qfalse), -1) << "a folder is not a file";
}

TEST_F(FsReadTest, BytesReadCountWhatEveryReadTookFromTheFiles) {
    WriteHomeFile("loose.txt", std::string(5000, 'x'));
    fileHandle_t f = 0;
    std::vector<uint8_t> chunk(4096);
    // The count is of bytes delivered, not of compressed bytes: 100 from the deflated entry adds
    // 100. Opening happens inside the measured step too, so it must add nothing. The lambdas share
    // f and chunk by reference.
    struct Case { const char *why; std::function<void()> read; uint64_t counted; } cases[] = {
        { "a whole loose file", [] { EXPECT_EQ(ReadAll("loose.txt").size(), 5000u); }, 5000 },
        { "a whole pak entry", [] { EXPECT_EQ(ReadAll("video/stored.bik").size(), kSize); }, kSize },
        { "a read from a loose file", [&] {
              FS_OpenFileInSearchPaths("loose.txt", &f, qtrue);
              FS_Read(chunk.data(), 4096, f);
          }, 4096 },
        { "a read from a deflated entry", [&] {
              FS_OpenFileInSearchPaths("video/big.bik", &f, qtrue);
              FS_Read(chunk.data(), 100, f);
          }, 100 },
        { "a seek inside a deflated entry inflates up to its target", [&] {
              FS_OpenFileInSearchPaths("video/big.bik", &f, qtrue);
              FS_Seek(f, 300000, FS_SEEK_SET);
          }, 300000 },
        { "a stated size only reads nothing", [] { EXPECT_EQ(FS_ReadWholeFile("video/big.bik", nullptr), int(kSize)); },
          0 },
    };
    for (const Case &c : cases) {
        // The counter keeps running across cases, so each one is measured as a difference.
        const uint64_t before = FS_BytesRead();
        c.read();
        EXPECT_EQ(FS_BytesRead() - before, c.counted) << c.why;
        FS_CloseHandle(f);
        // Three cases open nothing; without the reset they would close the previous case's handle
        // a second time.
        f = 0;
    }
}
