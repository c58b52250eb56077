// The chunk container on its own: what one chunk looks like on disk, and how the game's reads
// behave for every shape of caller (own buffer larger, smaller or of unknown size, allocated
// block, optional and required ids).
#include "host/sp/sp_savefile.h"
#include "save_bytes.h"
#include "shared/save_layout.h"
#include "tests/host/sp/level/level_fixture.h"

#include <filesystem>

using namespace levelfix;
using namespace savebytes;

namespace {

std::string HomeFile(const std::string &name) { return DataRoot() + "/home/baseKV/" + name; }

class SaveContainer : public LevelTest {
protected:
    // An ASSERT that fails returns from the test body at once, so a file it left open is closed
    // here, before the level is torn down.
    void TearDown() override {
        SP_CloseSaveFile();
        LevelTest::TearDown();
    }

    // Writes the chunks through the host's writer and returns the file's bytes.
    std::string WriteThroughHost(const std::vector<Chunk> &chunks) {
        EXPECT_TRUE(SP_OpenSaveFile("saves/container.sav", 1));
        // Id and data are all that is handed over. The checksum and magic held in the Chunk stay
        // unused, so those found in the file are the host's own.
        for (const Chunk &c : chunks)
            EXPECT_EQ(SP_WriteSaveChunk(IdWord(c.id), c.data.data(), int(c.data.size())), 1);
        SP_CloseSaveFile();
        return ReadFile(HomeFile("saves/container.sav"));
    }

    void OpenForReading(const std::string &bytes) {
        // The folder has to be made first: an ofstream creates no directories, and WriteFile does
        // not report a file it could not open.
        std::filesystem::create_directories(HomeFile("saves"));
        WriteFile(HomeFile("saves/container.sav"), bytes);
        ASSERT_TRUE(SP_OpenSaveFile("saves/container.sav", 0));
    }
};

TEST_F(SaveContainer, ChunksAreWrittenByteForByteToTheLayout) {
    // These 14 characters make the first chunk 12 + 14 + 4 = 30 bytes long, so the second starts
    // at offset 30 and the whole file is 46 bytes.
    const std::string comm = "hello, halvern";
    const std::string bytes = WriteThroughHost({Make("COMM", comm), Make("EMPT", "")});

    // Read back independently: the id is stored little-endian, so "COMM" reads "MMOC".
    ASSERT_EQ(bytes.size(), 16 + comm.size() + 16) << "a chunk of length 0 takes 16 bytes";
    EXPECT_EQ(bytes.substr(0, 4), "MMOC");
    EXPECT_EQ(Word(bytes, 4), comm.size());
    EXPECT_EQ(Word(bytes, 8), Com_Md4BlockSum(comm.data(), int(comm.size()))) << "the checksum covers the data only";
    EXPECT_EQ(bytes.substr(12, comm.size()), comm);
    EXPECT_EQ(bytes.substr(12 + comm.size(), 4), std::string("\xcd\xab\x34\x12", 4));
    const size_t second = 16 + comm.size();
    EXPECT_EQ(bytes.substr(second, 4), "TPME");
    EXPECT_EQ(Word(bytes, second + 4), 0u);
    EXPECT_EQ(Word(bytes, second + 8), Com_Md4BlockSum("", 0));
    EXPECT_EQ(Word(bytes, second + 12), 0x1234abcdu);
}

TEST_F(SaveContainer, TheGameWritesOnlyWhileASaveIsBeingWritten) {
    EXPECT_EQ(SP_WriteSaveChunk(SaveChunkId("NONE"), "x", 1), 1) << "no file open: nothing, but 1";
    ASSERT_TRUE(SP_OpenSaveFile("saves/container.sav", 1));
    // The ignored writes return 1 just as the real one does, so the return value cannot tell them
    // apart. The ids found in the file afterwards can: DATA alone.
    SP_SetSaveFileWriting(0);
    EXPECT_EQ(SP_WriteSaveChunk(SaveChunkId("NONE"), "x", 1), 1);
    SP_SetSaveFileWriting(1);
    EXPECT_EQ(SP_WriteSaveChunk(SaveChunkId("DATA"), "y", 1), 1);
    SP_CloseSaveFile();
    EXPECT_EQ(Ids(Parse(ReadFile(HomeFile("saves/container.sav")))), "DATA ");

    // And a file open for writing gives nothing to a reader.
    ASSERT_TRUE(SP_OpenSaveFile("saves/container.sav", 1));
    char buffer[4];
    EXPECT_EQ(SP_ReadSaveChunk(SaveChunkId("DATA"), buffer, 1, nullptr), 0);
}

TEST_F(SaveContainer, ReadsFitEveryCallerShape) {
    const std::string eight = "ABCDEFGH";
    // There is one LONG for each of the five LONG reads below. A read added or removed there needs
    // the same change here, or the LAST read meets the wrong chunk.
    OpenForReading(Serialize({Make("LONG", eight), Make("LONG", eight), Make("LONG", eight), Make("LONG", eight),
                              Make("LONG", eight), Make("LAST", "z")}));
    const unsigned id = SaveChunkId("LONG");

    char larger[16];
    memset(larger, '#', sizeof larger);
    ClearOutput();
    EXPECT_EQ(SP_ReadSaveChunk(id, larger, sizeof larger, nullptr), 8);
    EXPECT_EQ(std::string(larger, 16), eight + "########") << "only the stored bytes land";
    // The message prints the id as a hex word with the first letter on top: 4c 4f 4e 47 is L O N
    // G.
    EXPECT_TRUE(Printed("savegame: chunk 4c4f4e47 len 8 != requested 16\n"));

    // The read is told 4, so the other four bytes are guards that must keep their '#'.
    char smaller[4 + 4];
    memset(smaller, '#', sizeof smaller);
    EXPECT_EQ(SP_ReadSaveChunk(id, smaller, 4, nullptr), 8) << "the stored length comes back";
    EXPECT_EQ(std::string(smaller, 8), "ABCD####") << "never past the caller's length";

    void *block = nullptr;
    // A null buffer with length 0 and a place for the block asks the reader to allocate. The block
    // then belongs to the caller, who releases it with free.
    EXPECT_EQ(SP_ReadSaveChunk(id, nullptr, 0, &block), 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(static_cast<char *>(block), 8), eight);
    free(block);

    EXPECT_EQ(SP_ReadSaveChunk(id, nullptr, 0, nullptr), 8) << "a block nobody takes is freed";

    char unknownSize[2] = {'#', '#'};
    EXPECT_EQ(SP_ReadSaveChunk(id, unknownSize, 0, nullptr), 8);
    EXPECT_EQ(std::string(unknownSize, 2), "##") << "a buffer of unknown size receives nothing";

    char last = 0;
    EXPECT_EQ(SP_ReadSaveChunk(SaveChunkId("LAST"), &last, 1, nullptr), 1) << "each read left the file at the next chunk";
    EXPECT_EQ(last, 'z');
    EXPECT_EQ(SP_ReadSaveChunk(SaveChunkId("MORE"), &last, 1, nullptr), 0) << "the end of the file";
}

TEST_F(SaveContainer, AnotherIdIsLeftByTheOptionalReadAndSkippedByTheRequiredOne) {
    // The first NEXT has to outlive the optional read and be returned by the required read after
    // it. The second is there to be met, and consumed, by the request for WANT.
    OpenForReading(Serialize({Make("NEXT", "1234"), Make("NEXT", "5678"), Make("TAIL", "t")}));
    char buffer[4] = {'#', '#', '#', '#'};

    ClearOutput();
    EXPECT_EQ(SP_ReadSaveChunkOptional(SaveChunkId("PRTS"), buffer, 4, nullptr), 0);
    EXPECT_EQ(std::string(buffer, 4), "####");
    EXPECT_FALSE(Printed("savegame:")) << "an absent optional chunk is no news";
    EXPECT_EQ(SP_ReadSaveChunk(SaveChunkId("NEXT"), buffer, 4, nullptr), 4) << "and the next chunk is still there";
    EXPECT_EQ(std::string(buffer, 4), "1234");

    // A whole chunk with another id is no damage: the required read returns 0 without throwing,
    // after stepping over the 4 data bytes and the magic.
    EXPECT_EQ(SP_ReadSaveChunk(SaveChunkId("WANT"), buffer, 4, nullptr), 0);
    EXPECT_EQ(std::string(buffer, 4), "1234") << "a missing chunk leaves the buffer alone";
    EXPECT_TRUE(Printed("savegame: chunk ID mismatch got 4e455854 want 57414e54 (consuming 4 + resyncing)\n"));
    EXPECT_EQ(SP_ReadSaveChunk(SaveChunkId("TAIL"), buffer, 1, nullptr), 1) << "the mismatched chunk was consumed";
}

} // namespace
