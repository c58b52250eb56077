// tests/engine/fs/fs_damage_test.cpp — damaged paks: skipped at start-up with their name, an
// entry with impossible sizes or offsets skipped on its own, or the damaged entry fails to read
// with a message; the good entries and the good pak beside them keep working.
#include "tests/engine/fs/fs_fixture.h"

#include <zlib.h>

namespace {

constexpr size_t kEntrySize = 200000;

enum damage_t {
    TRUNCATED,            // the archive lost its tail
    BAD_DIRECTORY,        // the central directory's record signature is broken
    STORED_SIZE_LIES,     // a stored entry claims more bytes than it holds
    DIRECTORY_SIZES_LIE,  // the directory claims sizes the local header and the archive deny
    ABSURD_RATIO,         // a few kilobytes said to inflate to most of 2 GiB
    HEADER_OUTSIDE,       // the directory puts the local header past the end of the archive
    HEADER_MISSING,       // the directory points at bytes that are no local header
    STATES_MORE,          // deflated data inflates to less than its stated size
    STATES_LESS,          // deflated data inflates past its stated size (CRC of the stated part)
    CRC_MISMATCH,         // data and CRC disagree
    STORED_CRC_MISMATCH,  // a stored entry's data and CRC disagree
    CORRUPT_DATA,         // the compressed bytes themselves are broken
};

void Poke32(std::vector<uint8_t> *bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        (*bytes)[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// What becomes of the damaged pak.
enum outcome_t {
    PAK_SKIPPED,     // nothing in it can be trusted
    ENTRY_SKIPPED,   // the entry is left out at start-up, the rest of the pak is loaded
    READ_FAILS,      // the damage shows only when the entry is read
};

}   // namespace

TEST_F(FsTest, DamagedPaksAreSkippedOrFailToReadWithAMessage) {
    struct Case { damage_t damage; outcome_t outcome; const char *message; const char *why; } cases[] = {
        {TRUNCATED, PAK_SKIPPED, "skipped the damaged pak", "no end record: not an archive"},
        {BAD_DIRECTORY, PAK_SKIPPED, "skipped the damaged pak", "a directory that cannot be walked"},
        {STORED_SIZE_LIES, ENTRY_SKIPPED, "its stated sizes cannot be true", "stored sizes must agree"},
        {DIRECTORY_SIZES_LIE, ENTRY_SKIPPED, "runs past the end of the archive",
         "the directory disagrees with the archive"},
        {ABSURD_RATIO, ENTRY_SKIPPED, "its stated sizes cannot be true", "deflate packs no more than about 1:1032"},
        {HEADER_OUTSIDE, ENTRY_SKIPPED, "local header is missing", "an offset outside the file"},
        {HEADER_MISSING, ENTRY_SKIPPED, "local header is missing", "an offset to the wrong bytes"},
        {STATES_MORE, READ_FAILS, "inflates to less than its stated size", "found at read time"},
        {STATES_LESS, READ_FAILS, "inflates past its stated size", "the stream must end at the stated size"},
        {CRC_MISMATCH, READ_FAILS, "does not match its CRC", "the CRC is checked at the end of the entry"},
        {STORED_CRC_MISMATCH, READ_FAILS, "does not match its CRC", "stored bytes are checked as well"},
        {CORRUPT_DATA, READ_FAILS, "is damaged", "inflate refuses the data"},
    };
    const std::vector<uint8_t> data = FsSampleData(kEntrySize, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        WriteTextPak("pak0.pk3", {{"good.txt", "still here"}, {"maps/m.bsp", "pak0 copy"}});

        PakWriter writer;
        pakEntryFault_t fault;
        const pakMethod_t method =
            c.damage == STORED_SIZE_LIES || c.damage == STORED_CRC_MISMATCH ? PAK_STORE : PAK_DEFLATE;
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
        if (c.damage == CRC_MISMATCH || c.damage == STORED_CRC_MISMATCH) {
            fault.setCrc = true;
            fault.crc = 0x12345678;
        }
        // Good entries before and after the damaged one: the scan must go on past it.
        writer.AddFile("before.txt", "pak1 before", 11);
        writer.AddFile("maps/m.bsp", data.data(), data.size(), method, fault);
        writer.AddFile("after.txt", "pak1 after", 10);
        std::vector<uint8_t> bytes;
        std::string error;
        pakLayout_t layout;
        ASSERT_TRUE(writer.Build(&bytes, &error, &layout)) << error;
        switch (c.damage) {
        case TRUNCATED: bytes.resize(bytes.size() / 2); break;
        case BAD_DIRECTORY: bytes[layout.centralDirectory] = 'X'; break;
        case DIRECTORY_SIZES_LIE:
            Poke32(&bytes, layout.centralRecords[1] + 20, 0x7fff0000);   // compressed size
            Poke32(&bytes, layout.centralRecords[1] + 24, 0x7fff0000);   // uncompressed size
            break;
        case ABSURD_RATIO: Poke32(&bytes, layout.centralRecords[1] + 24, 0x7ff00000); break;
        case HEADER_OUTSIDE: Poke32(&bytes, layout.centralRecords[1] + 42, 0x7ff00000); break;
        case HEADER_MISSING: Poke32(&bytes, layout.centralRecords[1] + 42, uint32_t(layout.entryData[1] + 64)); break;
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
        EXPECT_EQ(FS_LoadedPakCount(), c.outcome == PAK_SKIPPED ? 1 : 2);
        if (c.outcome != READ_FAILS) {
            EXPECT_NE(output().find(c.message), std::string::npos) << output();
            EXPECT_NE(output().find("pak1.pk3"), std::string::npos) << "the message names the pak: " << output();
            EXPECT_EQ(ReadAll("maps/m.bsp"), "pak0 copy") << "the older pak takes over";
        }
        if (c.outcome == ENTRY_SKIPPED) {
            EXPECT_NE(output().find("skipped maps/m.bsp in "), std::string::npos)
                << "the message names the entry: " << output();
            EXPECT_EQ(output().find("skipped the damaged pak"), std::string::npos) << output();
            EXPECT_EQ(ReadAll("before.txt"), "pak1 before") << "the good entries stay";
            EXPECT_EQ(ReadAll("after.txt"), "pak1 after") << "the good entries stay";
        } else if (c.outcome == READ_FAILS) {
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

// A read that leaves the CRC to its caller still refuses every other damage, and hands back the
// CRC that the bytes of a damaged entry fail, so the caller's check finds what ours would.
TEST_F(FsTest, AReadWithItsCrcLeftForLaterKeepsEveryOtherCheck) {
    struct Case { const char *name; pakMethod_t method; bool badCrc; bool corrupt; bool reads; const char *why; } cases[] = {
        {"intact.bin", PAK_DEFLATE, false, false, true, "an intact entry reads, its CRC owed and matching"},
        {"crc.bin", PAK_DEFLATE, true, false, true, "a CRC mismatch is left for the caller to find"},
        {"storedcrc.bin", PAK_STORE, true, false, true, "a stored entry's too"},
        {"corrupt.bin", PAK_DEFLATE, false, true, false, "broken compressed data is still refused here"},
    };
    const std::vector<uint8_t> data = FsSampleData(kEntrySize, 5);
    PakWriter writer;
    for (const Case &c : cases) {
        pakEntryFault_t fault;
        fault.setCrc = c.badCrc;
        fault.crc = 0x12345678;
        writer.AddFile(c.name, data.data(), data.size(), c.method, fault);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    pakLayout_t layout;
    ASSERT_TRUE(writer.Build(&bytes, &error, &layout)) << error;
    for (size_t i = 1000; i < 1100; i++)
        bytes[layout.entryData[3] + i] ^= 0x5a;
    std::ofstream(PakPath("pak0.pk3"), std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    WriteHomeFile("loose.txt", "loose");
    Start();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        output().clear();
        void *buffer = nullptr;
        unsigned crc = 0;
        qboolean pending = qfalse;
        const int length = FS_ReadWholeFileCrcLater(c.name, &buffer, &crc, &pending);
        if (!c.reads) {
            EXPECT_EQ(length, -1);
            EXPECT_EQ(buffer, nullptr);
            EXPECT_NE(output().find("is damaged"), std::string::npos) << output();
            continue;
        }
        ASSERT_EQ(length, int(kEntrySize));
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(memcmp(buffer, data.data(), data.size()), 0);
        EXPECT_EQ(pending, qtrue);
        EXPECT_EQ(uint32_t(crc32(0, static_cast<const Bytef *>(buffer), uInt(length))) == crc, !c.badCrc);
        EXPECT_EQ(output(), "") << "nothing is said until the CRC is taken";
        FS_FreeFile(buffer);

        // The ordinary read of the same entry takes the CRC itself, as before.
        EXPECT_EQ(FS_ReadWholeFile(c.name, &buffer), c.badCrc ? -1 : int(kEntrySize));
        EXPECT_EQ(output().find("does not match its CRC") != std::string::npos, c.badCrc) << output();
        FS_FreeFile(buffer);
    }

    void *buffer = nullptr;
    unsigned crc = 0;
    qboolean pending = qtrue;
    EXPECT_EQ(FS_ReadWholeFileCrcLater("loose.txt", &buffer, &crc, &pending), 5);
    EXPECT_EQ(pending, qfalse) << "a loose file has no CRC to owe";
    FS_FreeFile(buffer);
}
