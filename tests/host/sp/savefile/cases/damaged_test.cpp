// Damaged saves: every one is refused with a clear message and a drop back to the menu, the file
// closed, and nothing of it applied: settings, configstrings, thumbnail and the pending reload
// stay as they were.
#include "savegame_fixture.h"
#include "shared/save_layout.h"

#include <functional>
#include <unistd.h>

using namespace savefix;

namespace {

// Each case goes through Refusal, which plants known values, loads the bytes and, if the load
// throws, checks that those values survived. The returned text is what a test judges: empty means
// the load was accepted.
class DamagedSave : public SaveGameTest {
protected:
    // Loads the bytes as a save; the message of the refusal, or "" when it loaded.
    std::string Refusal(const std::string &bytes) {
        PutSave("bad", bytes);
        // The save holds "blue" and "cs seven hundred" for these two, so a load that applied part
        // of the file before refusing it would overwrite a sentinel and show up below.
        Cvar_Assign("kvs_user", "sentinel");
        SP_StoreConfigString(700, "sentinel");
        const byte *shotBefore = SP_LoadedSaveShot();
        try {
            SP_LoadGameFile("bad");
        } catch (const comError_t &error) {
            EXPECT_EQ(error.level(), ERR_DROP);
            EXPECT_FALSE(SP_SaveFileIsOpen());
            // An empty map name and an empty command buffer together show that no reload was left
            // waiting.
            EXPECT_STREQ(g_transMap, "");
            EXPECT_FALSE(Cbuf_Pending());
            EXPECT_EQ(Cvar_FindString("kvs_user"), "sentinel");
            EXPECT_STREQ(SP_ConfigString(700), "sentinel");
            EXPECT_EQ(SP_LoadedSaveShot(), shotBefore);
            return error.what();
        }
        // An accepted load leaves the file open, a transition pending and a reload command queued.
        // All three are cleared, because a load that finds a transition pending is ignored, and
        // the next call would then return "" for a file that was not looked at.
        SP_CloseSaveFile();
        SP_ClearPendingTransition();
        Cbuf_Clear();
        return "";
    }
};

// The list is taken by value, so the edit works on a copy and the caller's chunks can serve the
// next case unchanged.
std::vector<Chunk> With(std::vector<Chunk> chunks, const std::function<void(std::vector<Chunk> &)> &edit) {
    edit(chunks);
    return chunks;
}

// Finds the first chunk with the id, so for the repeated ones such as CVAR or CSDA it is the first
// of the run. A missing id fails the test and yields 0, which lets the caller go on with the first
// chunk.
size_t IndexOf(const std::vector<Chunk> &chunks, const std::string &id) {
    for (size_t i = 0; i < chunks.size(); i++)
        if (chunks[i].id == id)
            return i;
    ADD_FAILURE() << id << " not in the save";
    return 0;
}

// Stored bytes with one word replaced: the chunk's stored length, checksum or magic.
std::string PatchWord(std::string bytes, size_t at, uint32_t value) {
    bytes.replace(at, 4, PutWord(value));
    return bytes;
}

TEST_F(DamagedSave, EveryDamagedSaveIsRefusedAndNothingOfItApplied) {
    // A game chunk after the host's, as the game library appends them.
    std::vector<Chunk> good = Parse(WriteSave("slot1"));
    good.push_back(Make("GENT", std::string(1056, 'g')));
    const std::string bytes = Serialize(good);
    // This load is the control: if the save were refused before any damage was done, the refusals
    // below would prove nothing.
    ASSERT_EQ(Refusal(bytes), "") << "the undamaged save loads";

    std::vector<size_t> offsets;
    Parse(bytes, nullptr, &offsets);
    // Gives the offset of a chunk's id. From there the length is at +4, the checksum at +8 and the
    // data at +12, while -4 reaches back to the magic of the chunk before.
    auto at = [&](const std::string &id) { return offsets[IndexOf(good, id)]; };

    // The file cut at every boundary among the host's chunks: one of them is missing. (Whether
    // the game's own chunks may be absent is the game's to say.)
    for (size_t i = 1; i < IndexOf(good, "GENT"); i++)
        EXPECT_NE(Refusal(bytes.substr(0, offsets[i])), "") << "cut before chunk " << i << " " << good[i].id;

    const std::string cvarName = good[IndexOf(good, "CVAR")].data;
    // PatchWord leaves stored checksums as they were, while cases built with Serialize get fresh
    // ones. The latter are therefore whole chunks throughout, and can be refused only for their
    // order, counts or contents. The map name case keeps the full record size too, 10 + 1014 =
    // 1024 bytes, so its line breaks are what is wrong with it.
    struct Case { std::string file; const char *why; } cases[] = {
        {bytes.substr(0, at("SHOT") + 12 + 1000), "cut inside the thumbnail"},
        {bytes.substr(0, at("MPCM") + 6), "cut inside a chunk's head"},
        {bytes.substr(0, bytes.size() - 2), "cut inside the last magic"},
        {bytes + "xyz", "stray bytes after the last chunk"},
        {PatchWord(bytes, at("COMM") + 8, 0), "wrong checksum of COMM"},
        {PatchWord(bytes, at("SHOT") + 8, 0), "wrong checksum of SHOT"},
        {PatchWord(bytes, at("CVCN") + 8, 0), "wrong checksum of CVCN"},
        {PatchWord(bytes, at("CVAR") + 8, 0), "wrong checksum of a cvar name"},
        {PatchWord(bytes, at("CSDA") + 8, 0), "wrong checksum of a configstring"},
        {PatchWord(bytes, at("GENT") + 8, 0), "wrong checksum of a game chunk"},
        {PatchWord(bytes, at("SHOT") + 12 + 5000, 0xdeadbeef), "thumbnail bytes changed under their checksum"},
        {PatchWord(bytes, at("SHOT") - 4, 0), "wrong magic of COMM"},
        {PatchWord(bytes, bytes.size() - 4, 0x1234abce), "wrong magic of the last chunk"},
        {PatchWord(bytes, at("MPCM") + 4, 0xffffffffu), "a huge length"},
        {PatchWord(bytes, at("MPCM") + 4, 0x7fffffffu), "a length just within int"},
        {PatchWord(bytes, at("COMM") + 4, 129), "a length one past its chunk"},
        {Serialize(With(good, [](auto &c) { c[IndexOf(c, "CVCN")] = MakeInt("CVCN", 0x7fffffff); })),
         "more cvar pairs counted than stored"},
        {Serialize(With(good, [](auto &c) { c[IndexOf(c, "CSCN")] = MakeInt("CSCN", 1 << 30); })),
         "more configstrings counted than stored"},
        {Serialize(With(good, [](auto &c) { c.erase(c.begin() + long(IndexOf(c, "MPCM"))); })), "MPCM missing"},
        {Serialize(With(good, [](auto &c) { c.erase(c.begin() + long(IndexOf(c, "GAME"))); })), "GAME missing"},
        {Serialize(With(good, [](auto &c) { c.erase(c.begin() + long(IndexOf(c, "TIME"))); })), "TIME missing"},
        {Serialize(With(good, [](auto &c) { c.erase(c.begin() + long(IndexOf(c, "VALU"))); })), "a cvar value missing"},
        {Serialize(With(good, [](auto &c) { c.erase(c.begin() + long(IndexOf(c, "CSDA"))); })),
         "a configstring text missing"},
        {Serialize(With(good, [](auto &c) { c.insert(c.begin(), c[0]); })), "COMM repeated"},
        {Serialize(With(good, [](auto &c) { c.insert(c.begin() + 1, c[1]); })), "SHOT repeated"},
        {Serialize(With(good, [](auto &c) { c.insert(c.begin() + long(IndexOf(c, "VALU")), c[IndexOf(c, "VALU")]); })),
         "a cvar value repeated"},
        {Serialize(With(good, [](auto &c) { c[IndexOf(c, "MPCM")] = Make("MPCM", std::string("lvla\nquit\n") + std::string(1014, '\0')); })),
         "a map name that would run commands"},
        {"", "an empty file"},
    };
    for (const Case &c : cases) {
        // A file that loads returns "", in which the text is not found, so wrongly accepting a
        // case fails here as well.
        const std::string message = Refusal(c.file);
        EXPECT_NE(message.find("saves/bad.sav is damaged"), std::string::npos) << c.why << ": " << message;
    }
}

TEST_F(DamagedSave, TheGamesReadsStopAtADamagedChunkAndLeaveTheBufferAlone) {
    // The chunk is 24 bytes: length at 4, checksum at 8, data at 12 and magic at 20. The length
    // 0xfffffff0 plus the 16 bytes around the data would wrap to 0 in 32 bits, so a sum made in
    // that width would seem to fit.
    const std::string chunk = Serialize({Make("DATA", "12345678")});
    struct Case { std::string file; const char *why; } cases[] = {
        {PatchWord(chunk, 8, 1), "wrong checksum"},
        {PatchWord(chunk, 20, 0), "wrong magic"},
        {PatchWord(chunk, 4, 0xfffffff0u), "a length past the end of the file"},
        {chunk.substr(0, 5), "the file ends inside the head"},
        {chunk.substr(0, 18), "the file ends inside the data"},
        {Serialize({Make("OTHR", "x")}).substr(0, 14), "another id whose length runs past the end"},
    };
    for (const Case &c : cases) {
        for (int optional = 0; optional < 2; optional++) {
            PutSave("bad", c.file);
            ASSERT_TRUE(SP_OpenSaveFile("saves/bad.sav", 0));
            char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
            void *block = nullptr;
            bool refused = false;
            try {
                // The two rounds also differ in the caller's shape: the optional read asks for an
                // allocated block, the required one fills a buffer. Both outputs are checked after
                // either round.
                if (optional)
                    SP_ReadSaveChunkOptional(SaveChunkId("DATA"), nullptr, 0, &block);
                else
                    SP_ReadSaveChunk(SaveChunkId("DATA"), buffer, sizeof buffer, nullptr);
            } catch (const comError_t &error) {
                refused = error.level() == ERR_DROP;
            }
            // The optional read turns away at the foreign id, before the length matters, and the
            // file stays open. The required read has to skip that chunk and so runs into its bad
            // length. The case is recognised by the start of its text, so rewording that text
            // changes what is expected.
            const bool passesOptional = optional && std::string(c.why).rfind("another id", 0) == 0;
            EXPECT_EQ(refused, !passesOptional) << c.why << (optional ? " (optional)" : "");
            EXPECT_EQ(std::string(buffer, 8), "########") << c.why;
            EXPECT_EQ(block, nullptr) << c.why;
            EXPECT_EQ(SP_SaveFileIsOpen(), passesOptional ? 1 : 0) << c.why;
            SP_CloseSaveFile();
        }
    }
}

TEST_F(DamagedSave, AHugeChunkIsRefusedBeforeItIsRead) {
    // Half a gigabyte (sparse: it takes no disk) holding one chunk whose length fits the file:
    // the length alone refuses it, before a block of that size is allocated or any of it read.
    const uint32_t huge = 512u << 20;
    // Writes just the 12 bytes of the head and lets truncate extend the file with zeros. The
    // length is the file size less the chunk's overhead, so a check against the end of the file
    // passes and the size limit has to refuse it.
    auto putHugeSave = [&](const char *id) {
        PutSave("bad", PutWord(IdWord(id)) + PutWord(huge - SAVE_CHUNK_OVERHEAD_BYTES) + PutWord(0));
        ASSERT_EQ(truncate(SaveFile("bad").c_str(), off_t(huge)), 0);
    };

    putHugeSave("COMM");
    // The counter keeps running over the whole test, so the bytes of one load are the difference
    // between two readings.
    uint64_t before = FS_BytesRead();
    try {
        SP_LoadGameFile("bad");
        ADD_FAILURE() << "the load went on";
    } catch (const comError_t &error) {
        EXPECT_NE(std::string(error.what()).find("more than a chunk may hold"), std::string::npos) << error.what();
    }
    EXPECT_LE(FS_BytesRead() - before, uint64_t(SAVE_CHUNK_HEADER_BYTES)) << "the load read the chunk's head only";

    // The game's own reads, with a block allocated for them or into their buffer.
    for (int allocate = 0; allocate < 2; allocate++) {
        putHugeSave("DATA");
        ASSERT_TRUE(SP_OpenSaveFile("saves/bad.sav", 0));
        before = FS_BytesRead();
        void *block = nullptr;
        char buffer[8];
        EXPECT_THROW(SP_ReadSaveChunk(SaveChunkId("DATA"), allocate ? nullptr : buffer, allocate ? 0 : 8,
                                      allocate ? &block : nullptr),
                     comError_t);
        EXPECT_EQ(block, nullptr);
        EXPECT_LE(FS_BytesRead() - before, uint64_t(SAVE_CHUNK_HEADER_BYTES)) << "allocate " << allocate;
        SP_CloseSaveFile();
    }
}

} // namespace
