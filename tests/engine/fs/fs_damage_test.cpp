// tests/engine/fs/fs_damage_test.cpp — damaged paks: skipped at start-up with their name, or the
// damaged entry fails to read with a message; the good pak beside them keeps working.
#include "tests/engine/fs/fs_fixture.h"

#include <zlib.h>

namespace {

constexpr size_t kEntrySize = 200000;

enum damage_t {
    TRUNCATED,            // the archive lost its tail
    BAD_DIRECTORY,        // the central directory's record signature is broken
    STORED_SIZE_LIES,     // a stored entry claims more bytes than it holds
    DIRECTORY_SIZES_LIE,  // the directory claims sizes the local header and the archive deny
    STATES_MORE,          // deflated data inflates to less than its stated size
    STATES_LESS,          // deflated data inflates past its stated size (CRC of the stated part)
    CRC_MISMATCH,         // data and CRC disagree
    CORRUPT_DATA,         // the compressed bytes themselves are broken
};

void Poke32(std::vector<uint8_t> *bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        (*bytes)[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}   // namespace

TEST_F(FsTest, DamagedPaksAreSkippedOrFailToReadWithAMessage) {
    struct Case { damage_t damage; bool loaded; const char *message; const char *why; } cases[] = {
        {TRUNCATED, false, "skipped the damaged pak", "no end record: not an archive"},
        {BAD_DIRECTORY, false, "skipped the damaged pak", "a directory that cannot be walked"},
        {STORED_SIZE_LIES, false, "cannot be true", "stored sizes must agree"},
        {DIRECTORY_SIZES_LIE, false, "skipped the damaged pak", "the directory disagrees with the archive"},
        {STATES_MORE, true, "inflates to less than its stated size", "found at read time"},
        {STATES_LESS, true, "inflates past its stated size", "the stream must end at the stated size"},
        {CRC_MISMATCH, true, "does not match its CRC", "the CRC is checked at the end of the entry"},
        {CORRUPT_DATA, true, "is damaged", "inflate refuses the data"},
    };
    const std::vector<uint8_t> data = FsSampleData(kEntrySize, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        WriteTextPak("pak0.pk3", {{"good.txt", "still here"}, {"maps/m.bsp", "pak0 copy"}});

        PakWriter writer;
        pakEntryFault_t fault;
        const pakMethod_t method = c.damage == STORED_SIZE_LIES ? PAK_STORE : PAK_DEFLATE;
        size_t stated = kEntrySize;
        if (c.damage == STORED_SIZE_LIES || c.damage == STATES_MORE)
            stated = kEntrySize + 1000;
        if (c.damage == STATES_LESS) {
            stated = kEntrySize - 1000;
            fault.setCrc = true;
            fault.crc = uint32_t(crc32(0, data.data(), uInt(stated)));
        }
        if (stated != kEntrySize) {
            fault.setSize = true;
            fault.size = uint32_t(stated);
        }
        if (c.damage == CRC_MISMATCH) {
            fault.setCrc = true;
            fault.crc = 0x12345678;
        }
        writer.AddFile("maps/m.bsp", data.data(), data.size(), method, fault);
        std::vector<uint8_t> bytes;
        std::string error;
        pakLayout_t layout;
        ASSERT_TRUE(writer.Build(&bytes, &error, &layout)) << error;
        switch (c.damage) {
        case TRUNCATED: bytes.resize(bytes.size() / 2); break;
        case BAD_DIRECTORY: bytes[layout.centralDirectory] = 'X'; break;
        case DIRECTORY_SIZES_LIE:
            Poke32(&bytes, layout.centralDirectory + 20, 0x7fff0000);   // compressed size
            Poke32(&bytes, layout.centralDirectory + 24, 0x7fff0000);   // uncompressed size
            break;
        case CORRUPT_DATA:
            for (size_t i = 1000; i < 1100; i++)
                bytes[layout.entryData[0] + i] ^= 0x5a;
            break;
        default: break;
        }
        std::ofstream(PakPath("pak1.pk3"), std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));

        output().clear();
        Start();
        EXPECT_EQ(FS_LoadedPakCount(), c.loaded ? 2 : 1);
        if (!c.loaded) {
            EXPECT_NE(output().find(c.message), std::string::npos) << output();
            EXPECT_NE(output().find("pak1.pk3"), std::string::npos) << "the message names the pak: " << output();
            EXPECT_EQ(ReadAll("maps/m.bsp"), "pak0 copy") << "the older pak takes over";
        } else {
            EXPECT_EQ(ReadAll("maps/m.bsp"), "<missing>") << "a damaged entry never reads as good";
            EXPECT_NE(output().find(c.message), std::string::npos) << output();
            EXPECT_NE(output().find("maps/m.bsp in "), std::string::npos) << output();

            // Streamed, the entry never yields more than its stated size, and the damage is said.
            fileHandle_t f = 0;
            ASSERT_EQ(FS_OpenFileInSearchPaths("maps/m.bsp", &f, qfalse), int(stated));
            std::vector<uint8_t> buffer(kEntrySize + 5000);
            int total = 0;
            for (int n; (n = FS_Read(buffer.data(), 65536, f)) > 0;)
                total += n;
            EXPECT_LT(total, int(stated));
            FS_CloseHandle(f);
        }
        EXPECT_EQ(ReadAll("good.txt"), "still here");
        FS_Shutdown();
    }
}

TEST_F(FsTest, ArchiveThatIsNoZipAtAllIsSkipped) {
    std::ofstream(PakPath("pak2.pk3")) << "this is not a zip file";
    std::ofstream(PakPath("pak3.pk3"));   // empty
    WriteTextPak("pak0.pk3", {{"good.txt", "still here"}});
    Start();
    EXPECT_EQ(FS_LoadedPakCount(), 1);
    EXPECT_NE(output().find("pak2.pk3"), std::string::npos);
    EXPECT_NE(output().find("pak3.pk3"), std::string::npos);
    EXPECT_EQ(ReadAll("good.txt"), "still here");
}
