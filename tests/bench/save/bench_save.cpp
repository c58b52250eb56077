// Writing and reading one save, in milliseconds. The save has the host's chunks (with the full
// 256 x 256 thumbnail) and the game chunks of a busy level: 600 entities of 1056 bytes, 40
// clients of 3364, 40 NPC records of 612 and 2000 pooled strings, about 1.2 MB in all. Writing
// is the chunk writer into "saves/current.sav" and the move to the final name; reading is the
// host's load (which checks every chunk first) and the game's reads of its chunks.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "host/sp/sp_commands.h"
#include "host/sp/sp_level.h"
#include "host/sp/sp_savefile.h"
#include "shared/save_layout.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct gameChunk_t {
    unsigned id;
    std::vector<byte> data;
};

std::vector<gameChunk_t> &GameChunks() {
    static std::vector<gameChunk_t> chunks;
    return chunks;
}

void Start() {
    static bool started = false;
    if (started)
        return;
    started = true;
    char pattern[] = "/tmp/kvbenchsave-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    static const std::string root = pattern;
    std::filesystem::create_directories(root + "/base/baseKV");
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    });
    Com_SetPrintSink([](const char *) {});
    Cbuf_Init();
    Cmd_Init();
    Cvar_Init();
    Cvar_Assign("fs_basepath", (root + "/base").c_str());
    Cvar_Assign("fs_homepath", (root + "/home").c_str());
    FS_InitFilesystem();
    Cvar_Assign("sp_dropVX", "1");
    for (int i = 0; i < 40; i++)
        Cvar_Get(("bench_user" + std::to_string(i)).c_str(), "a value of some length", CVAR_USERINFO);

    auto add = [](const char *id, size_t size, int seed) {
        gameChunk_t c{SaveChunkId(*reinterpret_cast<const char(*)[5]>(id)), std::vector<byte>(size)};
        for (size_t i = 0; i < size; i++)
            c.data[i] = byte(i * 31 + size_t(seed));
        GameChunks().push_back(std::move(c));
    };
    for (int i = 0; i < 600; i++)
        add("GENT", 1056, i);
    for (int i = 0; i < 40; i++) {
        add("GCLI", 3364, i);
        add("NPCI", 612, i);
    }
    for (int i = 0; i < 2000; i++)
        add("STRG", 24 + size_t(i % 40), i);
}

void WriteInt(const char *id, int value) {
    SP_WriteChunkRecord(SaveChunkId(*reinterpret_cast<const char(*)[5]>(id)), &value, 4);
}

void WriteText(const char *id, const char *text) {
    SP_WriteChunkRecord(SaveChunkId(*reinterpret_cast<const char(*)[5]>(id)), text, int(strlen(text)) + 1);
}

// The host's chunks in their order, then the game's, then the move to the final name.
void WriteSave() {
    static std::vector<byte> shot(262144, 0x40), comm(128), map(1024), parts(1296);
    memcpy(map.data(), "lvla", 4);
    SP_OpenSaveFile("saves/current.sav", 1);
    SP_WriteChunkRecord(SaveChunkId("COMM"), comm.data(), 128);
    SP_WriteChunkRecord(SaveChunkId("SHOT"), shot.data(), int(shot.size()));
    SP_WriteChunkRecord(SaveChunkId("MPCM"), map.data(), 1024);
    WriteInt("CVCN", 40);
    for (int i = 0; i < 40; i++) {
        WriteText("CVAR", ("bench_user" + std::to_string(i)).c_str());
        WriteText("VALU", "a value of some length");
    }
    WriteInt("GAME", 0);
    WriteInt("TIME", 123450);
    WriteInt("TIMR", 0);
    SP_WriteChunkRecord(SaveChunkId("PRTS"), parts.data(), 1296);
    WriteInt("CSCN", 300);
    for (int i = 0; i < 300; i++) {
        WriteInt("CSIN", i + 2);
        WriteText("CSDA", "models/players/crew/some_model_name.md3");
    }
    for (const gameChunk_t &c : GameChunks())
        SP_WriteSaveChunk(c.id, c.data.data(), int(c.data.size()));
    SP_CloseSaveFile();
    FS_Rename("saves/current.sav", "saves/bench.sav");
}

void BM_WriteSave(benchmark::State &state) {
    Start();
    for (auto _ : state)
        WriteSave();
}
BENCHMARK(BM_WriteSave)->Unit(benchmark::kMillisecond);

void BM_ReadSave(benchmark::State &state) {
    Start();
    WriteSave();
    static std::vector<byte> record(4096);
    for (auto _ : state) {
        SP_LoadGameFile("bench");
        for (const gameChunk_t &c : GameChunks())
            SP_ReadSaveChunk(c.id, record.data(), int(c.data.size()), nullptr);
        SP_CloseSaveFile();
        SP_ClearPendingTransition();
        SP_EndLoadingScreen();
        Cbuf_Clear();
    }
}
BENCHMARK(BM_ReadSave)->Unit(benchmark::kMillisecond);

} // namespace
