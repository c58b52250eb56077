// tests/fuzz/npc/fuzz_npc.cpp — the NPC definition reader and the animation.cfg reader, called as
// a level start and a spawn call them, with the input as the file they ask for. The first byte
// picks the reader:
//   0 "ext_data/NPCs.cfg": loaded, then the blocks of the text's first names parsed into an NPC
//   1 "models/players/fuzz/animation.cfg": read into a set, every animation of it touched
//   2 the named timers' save chunks: records of id (4 bytes), length (4) and data, read back as
//     a load reads them, then written out again
// After a parse every text the NPC records now point to is touched, so a pointer into the token
// buffer or past a pooled copy shows.
#include "game/g_local.h"
#include "npc/npc_local.h"
#include "shared/q_string.h"
#include "tests/fuzz/data/fuzz_data_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

volatile size_t sink;

void Touch(const char *text) {
    if (text)
        sink = sink + strlen(text);
}

cvar_t *AnyCvar(const char *, const char *, int) {
    static char zero[] = "0";
    static cvar_t off = {zero, 0, 0, 0, nullptr, nullptr, nullptr, 0, qfalse, nullptr, nullptr};
    return &off;
}

void ParseOne(const char *type) {
    static gentity npc;
    static npcInfo_t info;
    static gameClient_t client;
    memset(&npc, 0, sizeof npc);
    memset(&info, 0, sizeof info);
    memset(&client, 0, sizeof client);
    npc.NPC = &info;
    npc.client = &client;
    client.clientInfo.animFileIndex = -1;
    NPC_ParseDefinition(type, &npc);
    const clientAnimFields_t &body = BG_ClientAnimFields(&client);
    Touch(npc.fullName), Touch(client.clientInfo.customBasicSoundDir), Touch(client.clientInfo.customCombatSoundDir);
    Touch(client.clientInfo.customExtraSoundDir), Touch(client.clientInfo.customKralSoundDir);
    Touch(body.headModel), Touch(body.torsoModel), Touch(body.legsModel), Touch(client.clientInfo.modelName);
    if (client.clientInfo.animFileIndex >= numAnimFileSets || client.clientInfo.animFileIndex < -1)
        __builtin_trap();   // an index to a set that was never loaded
    if (info.defaultBehavior < 0 || info.defaultBehavior >= NUM_BSTATES)
        __builtin_trap();
}

void Definitions() {
    NPC_LoadDefinitions();
    NPC_PrecacheAnimationSet("random");
    // The first few names of the text, and the two built-in ones.
    const char *cursor = npcDefinitionText;
    for (int i = 0; i < 4; i++) {
        char name[64];
        Q_strncpyz(name, COM_Parse(&cursor), sizeof name);
        if (!name[0])
            break;
        NPC_PrecacheAnimationSet(name);
        ParseOne(name);
    }
    ParseOne("random");
    ParseOne("");
}

void Animations() {
    int index = -2;
    if (!G_ParseAnimFileSet("fuzz/default", &index, 0))
        return;
    if (index < 0 || index >= numAnimFileSets)
        __builtin_trap();
    long total = 0;
    for (const animDef_t &a : animFileSets[index].animations)
        total += long(a.firstFrame % 7) + a.numFrames % 5 + a.initialLerp % 3;
    sink = sink + size_t(total != 0);
    int again = -2;
    if (!G_ParseAnimFileSet("FUZZ", &again, 0) || again != index)
        __builtin_trap();   // one folder, one set
}

// The save chunks of selector 2, served as the host's reader serves them: a chunk of another id
// is skipped with nothing read, a caller's buffer gets at most its length (nothing for 0), a null
// buffer gets a block of its own, freed here.
const uint8_t *chunkData;
size_t chunkSize, chunkPos;

int ReadChunk(unsigned id, void *buffer, int length, void **allocated) {
    if (allocated)
        *allocated = nullptr;
    if (chunkSize - chunkPos < 8)
        return 0;
    unsigned storedId, storedLength;
    memcpy(&storedId, chunkData + chunkPos, 4);
    memcpy(&storedLength, chunkData + chunkPos + 4, 4);
    chunkPos += 8;
    const size_t n = std::min(size_t(storedLength), chunkSize - chunkPos);
    const uint8_t *stored = chunkData + chunkPos;
    chunkPos += n;
    if (storedId != id)
        return 0;
    if (buffer && length > 0)
        memcpy(buffer, stored, std::min(n, size_t(length)));
    else if (!buffer)
        free(malloc(n + 1));
    return int(n);
}

int DropChunk(unsigned, const void *data, int length) {
    if (length > 0)
        sink = sink + static_cast<const uint8_t *>(data)[length - 1];
    return 1;
}

void Timers(const uint8_t *data, size_t size) {
    chunkData = data;
    chunkSize = size;
    chunkPos = 0;
    Timer_ClearAll();
    Timer_ReadAll();
    Timer_WriteAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    gameImports.PrintMessage = FuzzData_Print;
    gameImports.RaiseError = FuzzData_RaiseError;
    gameImports.GetCvar = AnyCvar;
    gameImports.OpenFile = FuzzData_OpenFile;
    gameImports.ReadFromFile = FuzzData_ReadFromFile;
    gameImports.CloseFile = FuzzData_CloseFile;
    gameImports.LoadWholeFile = FuzzData_LoadWholeFile;
    gameImports.FreeWholeFile = FuzzData_FreeWholeFile;
    gameImports.ReadSaveChunk = ReadChunk;
    gameImports.WriteSaveChunk = DropChunk;
    gameImports.ListFiles = [](const char *, const char *, char *buffer, int size) {
        if (size > 0)
            buffer[0] = 0;
        return 0;
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    const int reader = data[0] % 3;
    if (reader == 2) {
        Timers(data + 1, size - 1);
        return 0;
    }
    FuzzData_Serve(reader == 0 ? "ext_data/NPCs.cfg" : "models/players/fuzz/animation.cfg", data + 1, size - 1);
    G_ResetAllocator();
    NPC_ResetAnimationSets();
    try {
        if (reader == 0)
            Definitions();
        else
            Animations();
    } catch (const fuzzDataError_t &) {
    }
    return 0;
}
