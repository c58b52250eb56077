// tests/fuzz/save/fuzz_save.cpp — the input is a save file under "saves/fuzz.sav" of a fresh
// home path. The menu's readers list it, the host loads it, and the game's reads walk what the
// load left open; then the same file is read chunk by chunk without the host's load in front.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "host/sp/sp_commands.h"
#include "host/sp/sp_level.h"
#include "host/sp/sp_savefile.h"
#include "shared/save_layout.h"
#include "shared/ui_public.h"
#include "tests/fuzz/support/fuzz_root.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const unsigned gameIds[] = {SaveChunkId("GENT"), SaveChunkId("GCLI"), SaveChunkId("LVLS"), SaveChunkId("STRG"),
                            SaveChunkId("COMM"), SaveChunkId("SHOT"), SaveChunkId("CVAR"), SaveChunkId("CSDA")};

// Reads on as the game would: fixed records into its own buffers, texts into allocated blocks.
void ReadLikeTheGame() {
    byte record[64];
    for (int i = 0; i < 24 && SP_SaveFileIsOpen(); i++) {
        const unsigned id = gameIds[i % (sizeof gameIds / sizeof gameIds[0])];
        void *block = nullptr;
        switch (i % 4) {
        case 0: SP_ReadSaveChunk(id, record, sizeof record, nullptr); break;
        case 1: SP_ReadSaveChunkOptional(id, record, 8, nullptr); break;
        case 2: SP_ReadSaveChunk(id, nullptr, 0, &block); break;
        default: SP_ReadSaveChunkOptional(id, nullptr, 0, &block); break;
        }
        free(block);
    }
}

void Settle() {
    SP_CloseSaveFile();
    SP_ClearPendingTransition();
    SP_EndLoadingScreen();
    Cbuf_Clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    Fuzz_StartFileSystem("save");
    Cvar_Assign("sp_dropVX", "1");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 22))
        return 0;
    if (FS_WriteFile("saves/fuzz.sav", data, int(size)) != int(size))
        return 0;

    static std::vector<byte> shot(SAVE_SHOT_BYTES);
    SPUI_SaveExists("fuzz");
    SPUI_SaveComment("fuzz");
    SPUI_LoadSaveShot("fuzz", shot.data());

    try {
        SP_LoadGameFile("fuzz");
        ReadLikeTheGame();
    } catch (const comError_t &) {
    }
    Settle();

    try {
        if (SP_OpenSaveFile("saves/fuzz.sav", 0))
            ReadLikeTheGame();
    } catch (const comError_t &) {
    }
    Settle();
    return 0;
}
