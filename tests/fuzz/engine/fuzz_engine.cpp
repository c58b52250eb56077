// tests/fuzz/engine/fuzz_engine.cpp — the engine's readers of outside files. The first byte picks
// the reader, the rest is the file:
//   0  a config script, run the way the program runs one: "exec" through the command buffer, its
//      lines split into arguments, its commands (set, bind, vstr, wait, exec ...) executed;
//   1  a WAV sound, parsed and converted to the mixer's rates as a sound registration does, and
//      streamed from its file as music is: the stream must give exactly the parsed samples;
//   2  a pak archive, found by a file-system start-up, listed and every file in it read;
//   3  the ambient sound sets ("sound/sound.txt"), read as a level start reads them, their sounds
//      registered with the sound registry;
//   4  the console's history file, read as a start reads it and walked with the arrows; every
//      line it gives must be one the console's input line could hold.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd_local.h"
#include "host/client/cl_conhistory.h"
#include "host/sp/sp_ambient.h"
#include "tests/fuzz/support/fuzz_root.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

std::string root;

void Config(const uint8_t *data, size_t size) {
    Fuzz_WriteOsFile(root + "/home/baseKV/fuzz.cfg", data, size);
    try {
        Cbuf_AddText("exec fuzz.cfg\n");
        // A few frames, so what a "wait" put off runs too; a longer wait is dropped.
        for (int frame = 0; frame < 8 && Cbuf_Pending(); frame++)
            Cbuf_Execute();
    } catch (const comError_t &) {
    }
    Cbuf_Clear();
    Com_ClearQuit();
}

// The file as music streams it, to its end; null when it does not open.
const std::vector<uint8_t> *Streamed(const uint8_t *data, size_t size) {
    Fuzz_WriteOsFile(root + "/home/baseKV/sound/fuzz.wav", data, size);
    sndStream_t *stream = S_OpenWavStream("sound/fuzz.wav");
    if (!stream)
        return nullptr;
    static std::vector<uint8_t> all;
    all.clear();
    uint8_t piece[4099];   // not a whole number of frames: each read rounds down
    for (int got; (got = S_ReadWavStream(stream, int(sizeof piece), piece)) > 0;)
        all.insert(all.end(), piece, piece + got);
    S_CloseWavStream(stream);
    return &all;
}

void Wav(const uint8_t *data, size_t size) {
    sndInfo_t info;
    const uint8_t *samples = nullptr;
    const std::vector<uint8_t> *streamed = Streamed(data, size);
    if (!S_ParseWav("sound/fuzz.wav", data, int(size), &info, &samples)) {
        if (streamed && size <= 65536)   // a header the stream reads whole: the same verdict
            __builtin_trap();
        return;
    }
    // As S_LoadWav hands them on: the frames the header claims, copied out of the file.
    static std::vector<uint8_t> pcm;
    pcm.assign(samples, samples + size_t(info.samples) * size_t(info.channels) * size_t(info.width));
    if (size <= 65536 && (!streamed || *streamed != pcm))
        __builtin_trap();
    static sfx_t sfx;
    for (int rate : {22050, 44100})
        S_ConvertToMixer(info, pcm.data(), rate, &sfx);
}

// Reads every file below the folder the listing shows, through both ways the engine reads.
void ReadFolder(const std::string &folder, int depth, int *budget) {
    static char list[1 << 16];
    const int count = FS_ListFilesToBuffer(folder.c_str(), "", list, int(sizeof list));
    std::vector<std::string> names;
    for (const char *name = list; int(names.size()) < count; name += strlen(name) + 1)
        names.push_back(name);
    for (const std::string &name : names) {
        if (--*budget < 0)
            return;
        const std::string path = folder.empty() ? name : folder + "/" + name;
        // The read that leaves the CRC to its caller agrees with the one that takes it.
        void *later = nullptr;
        unsigned crc = 0;
        qboolean pending = qfalse;
        const int laterLength = FS_ReadWholeFileCrcLater(path.c_str(), &later, &crc, &pending);
        const bool laterIntact = laterLength >= 0 && later &&
                                 (!pending || crc32(0, static_cast<const Bytef *>(later), uInt(laterLength)) == crc);
        void *buffer = nullptr;
        const int length = FS_ReadWholeFile(path.c_str(), &buffer);
        if ((length >= 0 && buffer) != laterIntact ||
            (laterIntact && (length != laterLength || memcmp(buffer, later, size_t(length)) != 0)))
            __builtin_trap();
        FS_FreeFile(later);
        if (length >= 0 && buffer) {
            FS_FreeFile(buffer);
            fileHandle_t f = 0;
            if (FS_FOpenFileByMode(path.c_str(), &f, FS_READ) >= 0 && f) {
                char chunk[700];
                FS_Seek(f, 3, FS_SEEK_SET);
                while (FS_Read(chunk, sizeof chunk, f) > 0) {
                }
                FS_CloseHandle(f);
            }
        } else if (depth < 4 && !name.empty() && name != "." && name != "..") {
            ReadFolder(path, depth + 1, budget);
        }
    }
}

void Pak(const uint8_t *data, size_t size) {
    Fuzz_WriteOsFile(root + "/base/baseKV/pak0.pk3", data, size);
    // A config input may have tried to move the roots; a start-up reads them afresh.
    Cvar_Assign("fs_basepath", (root + "/base").c_str());
    Cvar_Assign("fs_homepath", (root + "/home").c_str());
    Cvar_Assign("fs_game", "baseKV");
    try {
        FS_InitFilesystem();
        fsPakInfo_t info;
        for (int i = 0; FS_LoadedPakInfo(i, &info); i++) {
            unsigned checksum;
            FS_PakChecksum(info.osPath, &checksum);
        }
        int budget = 64;
        ReadFolder("", 0, &budget);
    } catch (const comError_t &) {
    }
}

void AmbientSets(const uint8_t *data, size_t size) {
    Fuzz_WriteOsFile(root + "/home/baseKV/sound/sound.txt", data, size);
    try {
        AS_ParseSets();
        for (int stage = -1; stage < 3; stage++)
            AS_BrushModelSound("default", stage);
    } catch (const comError_t &) {
    }
}

void History(const uint8_t *data, size_t size) {
    Fuzz_WriteOsFile(root + "/home/baseKV/" + conHistoryFile, data, size);
    Con_ReadHistoryFile();
    if (Con_HistoryCount() > CON_HISTORY_LINES)
        __builtin_trap();
    for (int i = 0; i <= Con_HistoryCount(); i++) {
        const std::string line = Con_HistoryOlder();
        if (line.size() > CON_HISTORY_LINE_MAX)
            __builtin_trap();
        for (char c : line)
            if (c < 32 || c >= 127)
                __builtin_trap();
    }
    while (Con_HistoryNewer()[0]) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    root = Fuzz_StartFileSystem("engine");
    Key_Init();
    std::filesystem::create_directories(root + "/home/baseKV/sound");
    // The registry without a device, as a start-up with no audio has it: names are looked up and
    // decoded, nothing plays. It holds a few thousand names, then refuses more.
    S_SfxInit(22050);
    // The cvars the inputs set pile up from input to input (nothing removes one), and a listing
    // sorts them all to print them where nobody reads: the listings only cost time here.
    for (const char *listing : {"cvarlist", "cmdlist", "bindlist"})
        Cmd_DeleteCommand(listing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    switch (data[0] % 5) {
    case 0: Config(data + 1, size - 1); break;
    case 1: Wav(data + 1, size - 1); break;
    case 2: Pak(data + 1, size - 1); break;
    case 3: AmbientSets(data + 1, size - 1); break;
    default: History(data + 1, size - 1); break;
    }
    return 0;
}
