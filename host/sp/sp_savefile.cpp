// The save-file container: chunks written end to end, the host's own chunks at the head of every
// save, the game's chunks after them, and the small readers the menu lists saves with.
#include "host/sp/sp_savefile.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "host/sp/sp_commands.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_level.h"
#include "host/client/sp_render.h"
#include "host/sp/sp_snapshot.h"
#include "shared/q_string.h"
#include "shared/save_layout.h"
#include "shared/snapshot.h"
#include "shared/ui_public.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const unsigned ID_COMM = SaveChunkId("COMM");
const unsigned ID_SHOT = SaveChunkId("SHOT");
const unsigned ID_MPCM = SaveChunkId("MPCM");
const unsigned ID_CVCN = SaveChunkId("CVCN");
const unsigned ID_CVAR = SaveChunkId("CVAR");
const unsigned ID_VALU = SaveChunkId("VALU");
const unsigned ID_GAME = SaveChunkId("GAME");
const unsigned ID_CVSV = SaveChunkId("CVSV");
const unsigned ID_AMMO = SaveChunkId("AMMO");
const unsigned ID_ADPT = SaveChunkId("ADPT");
const unsigned ID_TIME = SaveChunkId("TIME");
const unsigned ID_TIMR = SaveChunkId("TIMR");
const unsigned ID_PRTS = SaveChunkId("PRTS");
const unsigned ID_CSCN = SaveChunkId("CSCN");
const unsigned ID_CSIN = SaveChunkId("CSIN");
const unsigned ID_CSDA = SaveChunkId("CSDA");

enum {
    MAP_CHUNK_BYTES = 1024,
    PARTS_CHUNK_BYTES = 1296,
    SAVE_PATH_BYTES = 96,
    MENU_PATH_BYTES = 128,
    CVAR_INFO_CHARS = 8191,
    CVAR_NAME_CHARS = 63,
    CVAR_VALUE_CHARS = 255,
    PLAYERSAVE_CHARS = 1023,
    CARRY_CHARS = 511,
    CONFIGSTRING_CHARS = 1023,
    MENU_SHOT_CHUNKS = 256,
    SAVE_USERINFO_FLAG = CVAR_USERINFO,   // the cvars a save carries: those with the flag value 2
};

// Names the engine keeps for its own settings: a save may set them only where they exist and
// travel with a save; it never creates them.
const char *const engineCvarPrefixes[] = {"r_",  "cg_", "cl_", "s_",  "snd_", "com_", "net_",
                                          "in_", "cm_", "vid_", "sv_", "ui_", "con_", "vm_"};

fileHandle_t saveFile;
int saveWriting;
int saveFileLength;          // of a file open for reading: no chunk may claim more than is left
char saveFilePath[MAX_QPATH];
bool saveWriteFailed;        // a write came back short: the file must not replace a save
long saveBytesWritten;

byte loadedShot[SAVE_SHOT_BYTES];
int shotLoaded;
char menuSaveComment[128];
saveComment_t menuCommentRecord;

struct freeDeleter_t {
    void operator()(void *p) const { free(p); }
};
typedef std::unique_ptr<byte, freeDeleter_t> block_t;

unsigned LoadLE32(const byte *p) { return unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24; }

void StoreLE32(byte *p, unsigned v) {
    p[0] = byte(v);
    p[1] = byte(v >> 8);
    p[2] = byte(v >> 16);
    p[3] = byte(v >> 24);
}

// "COMM" for the log; a damaged id shows as '?' where it is not a letter.
struct chunkName_t {
    char text[5];
    explicit chunkName_t(unsigned id) {
        for (int i = 0; i < 4; i++) {
            const char c = char(id >> (24 - 8 * i));
            text[i] = c >= 32 && c < 127 ? c : '?';
        }
        text[4] = 0;
    }
};

void WriteBytes(const void *data, int length) {
    if (length <= 0)
        return;
    const int written = FS_Write(data, length, saveFile);
    saveBytesWritten += written;
    if (written != length)
        saveWriteFailed = true;
}

int BytesLeft() {
    const int position = FS_Tell(saveFile);
    return position < 0 || position > saveFileLength ? 0 : saveFileLength - position;
}

// A damaged save ends the load: the file is closed and the error returns to the menu, so nothing
// more is read from it and no half-read chunk is used.
[[noreturn]] void SaveFileDamaged(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void SaveFileDamaged(const char *fmt, ...) {
    char why[512];
    va_list args;
    va_start(args, fmt);
    Q_vsnprintf(why, sizeof why, fmt, args);
    va_end(args);
    char path[MAX_QPATH];
    Q_strncpyz(path, saveFilePath, sizeof path);
    SP_CloseSaveFile();
    SP_LogInfo("savegame: %s is damaged: %s -> load stopped\n", path, why);
    Com_RaiseError(ERR_DROP, "SP_ReadSaveChunk: %s is damaged (%s); the load was stopped", path, why);
}

// Reads the next chunk. present tells a chunk that was read from one that is not there (the end
// of the file, or another id); the return value is the stored length as the game sees it.
int ReadChunk(unsigned id, void *buffer, int length, void **allocated, bool optional, bool *present) {
    if (present)
        *present = false;
    if (!saveFile || saveWriting)
        return 0;
    const chunkName_t name(id);
    byte head[8];
    const int got = FS_Read(head, 8, saveFile);
    if (got == 0)
        return 0;
    if (got != 8)
        SaveFileDamaged("the file ends inside the head of a chunk where %s was expected", name.text);
    const unsigned storedId = LoadLE32(head);
    const unsigned storedLength = LoadLE32(head + 4);

    if (storedId != id) {
        if (optional) {
            FS_Seek(saveFile, -8, FS_SEEK_CUR);
            return 0;
        }
        SP_LogInfo("savegame: chunk ID mismatch got %08x want %08lx (consuming %u + resyncing)\n", storedId,
                   static_cast<unsigned long>(id), storedLength);
        if (uint64_t(storedLength) + 8 > uint64_t(BytesLeft()))
            SaveFileDamaged("chunk %s states %u bytes, more than the file holds", chunkName_t(storedId).text,
                            storedLength);
        FS_Seek(saveFile, long(storedLength) + 8, FS_SEEK_CUR);
        return 0;
    }
    if (length != 0 && storedLength != unsigned(length))
        SP_LogInfo("savegame: chunk %08x len %u != requested %d\n", id, storedLength, length);

    // The stated length is the file's word: no block is made larger than what is left of it,
    // nor larger than a chunk may be.
    if (uint64_t(storedLength) + 8 > uint64_t(BytesLeft()))
        SaveFileDamaged("chunk %s states %u bytes, more than the file holds", name.text, storedLength);
    if (storedLength > unsigned(SAVE_CHUNK_MAX_BYTES))
        SaveFileDamaged("chunk %s states %u bytes, more than a chunk may hold", name.text, storedLength);
    byte sum[4];
    if (FS_Read(sum, 4, saveFile) != 4)
        SaveFileDamaged("chunk %s has no checksum", name.text);
    block_t block(static_cast<byte *>(malloc(storedLength ? storedLength : 1)));
    if (!block)
        SaveFileDamaged("chunk %s of %u bytes does not fit in memory", name.text, storedLength);
    if (storedLength && FS_Read(block.get(), int(storedLength), saveFile) != int(storedLength))
        SaveFileDamaged("chunk %s ends early", name.text);
    byte magicBytes[4];
    if (FS_Read(magicBytes, 4, saveFile) != 4)
        SaveFileDamaged("chunk %s has no closing magic", name.text);

    // The whole stored chunk is checked, also the part beyond what the caller takes.
    if (Com_Md4BlockSum(block.get(), int(storedLength)) != LoadLE32(sum)) {
        SP_LogInfo("savegame: checksum FAIL chunk %08x\n", id);
        SaveFileDamaged("chunk %s fails its checksum", name.text);
    }
    const unsigned magic = LoadLE32(magicBytes);
    if (magic != SAVE_CHUNK_MAGIC) {
        SP_LogInfo("savegame: bad magic chunk %08x (%08x)\n", id, magic);
        SaveFileDamaged("chunk %s has a bad closing magic", name.text);
    }

    if (buffer) {
        // The length is all the reader knows of the caller's buffer: with 0 it knows nothing, so
        // nothing is copied rather than a stored length trusted.
        if (length > 0)
            memcpy(buffer, block.get(), storedLength < unsigned(length) ? storedLength : unsigned(length));
        else if (storedLength)
            SP_LogInfo("savegame: chunk %08x (%u bytes) asked for without a buffer size -> not copied\n", id,
                       storedLength);
    } else if (allocated) {
        *allocated = block.release();
    }
    if (present)
        *present = true;
    return int(storedLength > unsigned(INT32_MAX) ? INT32_MAX : storedLength);
}

int SP_ReadHostChunk(unsigned id, void *buffer, int length, void **allocated, int optional) {
    return ReadChunk(id, buffer, length, allocated, optional != 0, nullptr);
}

// Walks every chunk of the open file and checks its frame, checksum and magic, so a damaged save
// is refused before any of it is used; the file is left at its start.
bool ScanSaveFile(char *why, int whySize) {
    std::vector<byte> data;
    int position = 0;
    while (position < saveFileLength) {
        const int left = saveFileLength - position;
        byte head[SAVE_CHUNK_HEADER_BYTES];
        if (left < SAVE_CHUNK_OVERHEAD_BYTES || FS_Read(head, sizeof head, saveFile) != int(sizeof head)) {
            Com_sprintf(why, whySize, "the file ends inside a chunk at byte %d", position);
            return false;
        }
        const chunkName_t name(LoadLE32(head));
        const unsigned length = LoadLE32(head + 4);
        if (uint64_t(length) > uint64_t(left - SAVE_CHUNK_OVERHEAD_BYTES)) {
            Com_sprintf(why, whySize, "chunk %s at byte %d states %u bytes, more than the file holds", name.text,
                        position, length);
            return false;
        }
        if (length > unsigned(SAVE_CHUNK_MAX_BYTES)) {
            Com_sprintf(why, whySize, "chunk %s at byte %d states %u bytes, more than a chunk may hold", name.text,
                        position, length);
            return false;
        }
        data.resize(length + 4);
        if (FS_Read(data.data(), int(length + 4), saveFile) != int(length + 4)) {
            Com_sprintf(why, whySize, "chunk %s at byte %d ends early", name.text, position);
            return false;
        }
        if (Com_Md4BlockSum(data.data(), int(length)) != LoadLE32(head + 8)) {
            Com_sprintf(why, whySize, "chunk %s at byte %d fails its checksum", name.text, position);
            return false;
        }
        if (LoadLE32(data.data() + length) != SAVE_CHUNK_MAGIC) {
            Com_sprintf(why, whySize, "chunk %s at byte %d has a bad closing magic", name.text, position);
            return false;
        }
        position += int(length) + SAVE_CHUNK_OVERHEAD_BYTES;
    }
    return FS_Seek(saveFile, 0, FS_SEEK_SET) == 0;
}

// ---------------------------------------------------------------------------------------------
// Writing a save.

void WriteIntChunk(unsigned id, int value) {
    byte data[4];
    StoreLE32(data, unsigned(value));
    SP_WriteChunkRecord(id, data, 4);
}

void WriteTextChunk(unsigned id, const char *text) { SP_WriteChunkRecord(id, text, int(strlen(text)) + 1); }

void WriteCvarValueChunk(unsigned id, const char *cvarName) {
    char value[PLAYERSAVE_CHARS + 1];
    Cvar_StringValueToBuffer(cvarName, value, sizeof value);
    WriteTextChunk(id, value);
}

void FillComment(saveComment_t &comment, const char *name, const char *map) {
    memset(&comment, 0, sizeof comment);
    if (!strcmp(name, "auto"))
        Com_sprintf(comment.description, sizeof comment.description, "Autosave - %s", map);
    else
        Q_strncpyz(comment.description, menuSaveComment[0] ? menuSaveComment : map, sizeof comment.description);
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local)) {
        strftime(comment.time, sizeof comment.time, "%H:%M:%S", &local);
        // month/day/two-digit year, the form the save menus read
        snprintf(comment.date, sizeof comment.date, "%02d/%02d/%02d", (local.tm_mon + 1) % 100u,
                 local.tm_mday % 100u, local.tm_year % 100u);
    }
    Q_strncpyz(comment.mapName, map, sizeof comment.mapName);
}

// The cvars that travel with a save: every one with the flag value 2, as name and value pairs of
// the engine's info string.
void WriteCvarChunks() {
    char info[CVAR_INFO_CHARS + 1];
    Q_strncpyz(info, Cvar_BuildBigInfoString(SAVE_USERINFO_FLAG), sizeof info);
    int slashes = 0;
    for (const char *p = info; *p; ++p)
        slashes += *p == '\\';
    const int pairs = slashes / 2;
    WriteIntChunk(ID_CVCN, pairs);
    const char *p = info;
    for (int i = 0; i < pairs; i++) {
        std::string field[2];
        for (std::string &f : field) {
            if (*p == '\\')
                ++p;
            while (*p && *p != '\\')
                f += *p++;
        }
        WriteTextChunk(ID_CVAR, field[0].substr(0, CVAR_NAME_CHARS).c_str());
        WriteTextChunk(ID_VALU, field[1].substr(0, CVAR_VALUE_CHARS).c_str());
    }
}

void WriteCarryOverChunks() {
    char cvarName[32];
    WriteCvarValueChunk(ID_CVSV, "playersave");
    for (int i = 0; i < 4; i++) {
        Com_sprintf(cvarName, sizeof cvarName, "playerammo%d", i);
        WriteCvarValueChunk(ID_AMMO, cvarName);
    }
    for (int i = 0; i < 32; i++) {
        Com_sprintf(cvarName, sizeof cvarName, "ombrixadapt%d", i);
        WriteCvarValueChunk(ID_ADPT, cvarName);
    }
}

void WriteConfigStringChunks() {
    int count = 0;
    for (int i = 0; i < MAX_CONFIGSTRINGS; i++)
        count += i != 1 && SP_ConfigString(i)[0];
    WriteIntChunk(ID_CSCN, count);
    for (int i = 0; i < MAX_CONFIGSTRINGS; i++) {
        // Configstring 1 belongs to the running session, never to a save.
        if (i == 1 || !SP_ConfigString(i)[0])
            continue;
        WriteIntChunk(ID_CSIN, i);
        WriteTextChunk(ID_CSDA, SP_ConfigString(i));
    }
}

void WriteHostChunks(const char *name, int isAutosave, int savedTime) {
    const char *map = SP_CurrentMapName();
    static byte shot[SAVE_SHOT_BYTES];
    if (!SP_R_FetchSaveShot(shot))
        memset(shot, 0, sizeof shot);

    saveComment_t comment;
    FillComment(comment, name, map);
    SP_WriteChunkRecord(ID_COMM, &comment, sizeof comment);
    SP_WriteChunkRecord(ID_SHOT, shot, sizeof shot);
    char mapChunk[MAP_CHUNK_BYTES] = {};
    Q_strncpyz(mapChunk, map, sizeof mapChunk);
    SP_WriteChunkRecord(ID_MPCM, mapChunk, sizeof mapChunk);
    WriteCvarChunks();
    WriteIntChunk(ID_GAME, isAutosave ? 1 : 0);
    if (isAutosave)
        WriteCarryOverChunks();
    WriteIntChunk(ID_TIME, savedTime);
    WriteIntChunk(ID_TIMR, 0);
    static const byte parts[PARTS_CHUNK_BYTES] = {};
    SP_WriteChunkRecord(ID_PRTS, parts, sizeof parts);
    WriteConfigStringChunks();
}

// The written file replaces a save only when every byte of it reached the disk.
bool WrittenFileIsComplete(const char *path, long expected) {
    return !saveWriteFailed && FS_ReadWholeFile(path, nullptr) == expected;
}

// ---------------------------------------------------------------------------------------------
// Loading a save: every host chunk is read and checked first, then applied, so a refused save
// leaves the running settings as they were.

struct hostChunks_t {
    char map[MAP_CHUNK_BYTES] = {};
    std::vector<byte> shot = std::vector<byte>(SAVE_SHOT_BYTES);
    std::vector<std::pair<std::string, std::string>> cvars;
    int gameFlag = 0;
    std::string playerSave;
    std::string ammo[4];
    std::string adapt[32];
    int levelTime = 0;
    std::vector<std::pair<int, std::string>> configStrings;
};

void ReadRequired(unsigned id, void *buffer, int length) {
    bool present;
    ReadChunk(id, buffer, length, nullptr, true, &present);
    if (!present)
        SaveFileDamaged("chunk %s is missing", chunkName_t(id).text);
}

int ReadRequiredInt(unsigned id) {
    byte data[4] = {};
    ReadRequired(id, data, sizeof data);
    return int(LoadLE32(data));
}

// A text chunk of any stored length, kept to the given number of characters.
std::string ReadRequiredText(unsigned id, size_t keep) {
    bool present;
    void *block = nullptr;
    const int length = ReadChunk(id, nullptr, 0, &block, true, &present);
    if (!present)
        SaveFileDamaged("chunk %s is missing", chunkName_t(id).text);
    block_t owned(static_cast<byte *>(block));
    const char *text = reinterpret_cast<const char *>(owned.get());
    const size_t size = strnlen(text, size_t(length));
    return std::string(text, size < keep ? size : keep);
}

void ReadHostChunks(hostChunks_t &h) {
    saveComment_t comment;
    ReadRequired(ID_COMM, &comment, sizeof comment);
    ReadRequired(ID_SHOT, h.shot.data(), SAVE_SHOT_BYTES);
    ReadRequired(ID_MPCM, h.map, sizeof h.map);
    h.map[sizeof h.map - 1] = 0;
    const int pairs = ReadRequiredInt(ID_CVCN);
    for (int i = 0; i < pairs; i++) {
        std::string name = ReadRequiredText(ID_CVAR, CVAR_NAME_CHARS);
        std::string value = ReadRequiredText(ID_VALU, CVAR_VALUE_CHARS);
        h.cvars.emplace_back(std::move(name), std::move(value));
    }
    h.gameFlag = ReadRequiredInt(ID_GAME);
    if (h.gameFlag) {
        h.playerSave = ReadRequiredText(ID_CVSV, PLAYERSAVE_CHARS);
        for (std::string &a : h.ammo)
            a = ReadRequiredText(ID_AMMO, CARRY_CHARS);
        for (std::string &a : h.adapt)
            a = ReadRequiredText(ID_ADPT, CARRY_CHARS);
    }
    h.levelTime = ReadRequiredInt(ID_TIME);
    ReadRequiredInt(ID_TIMR);
    void *parts = nullptr;
    SP_ReadSaveChunkOptional(ID_PRTS, nullptr, 0, &parts);
    free(parts);
    const int count = ReadRequiredInt(ID_CSCN);
    for (int i = 0; i < count; i++) {
        const int index = ReadRequiredInt(ID_CSIN);
        std::string text = ReadRequiredText(ID_CSDA, CONFIGSTRING_CHARS);
        if (index >= 0 && index < MAX_CONFIGSTRINGS)
            h.configStrings.emplace_back(index, std::move(text));
    }
}

bool HasEngineCvarPrefix(const std::string &name) {
    for (const char *prefix : engineCvarPrefixes)
        if (!strncmp(name.c_str(), prefix, strlen(prefix)))
            return true;
    return false;
}

void ApplySavedCvar(const std::string &name, const std::string &value) {
    if (name.empty())
        return;
    const int flags = Cvar_GetFlags(name.c_str());
    const bool exists = flags != CVAR_NONEXISTENT;
    const bool travels = exists && (flags & SAVE_USERINFO_FLAG);
    if (HasEngineCvarPrefix(name) ? travels : (!exists || travels))
        Cvar_Assign(name.c_str(), value.c_str());
}

void ApplyHostChunks(const hostChunks_t &h) {
    memcpy(loadedShot, h.shot.data(), SAVE_SHOT_BYTES);
    shotLoaded = 1;

    char forceAspect[16];
    Cvar_StringValueToBuffer("cg_forceAspect", forceAspect, sizeof forceAspect);
    for (const auto &[name, value] : h.cvars)
        ApplySavedCvar(name, value);
    // A save never changes the player's aspect setting.
    if (forceAspect[0])
        Cvar_Assign("cg_forceAspect", forceAspect);

    if (h.gameFlag) {
        char cvarName[32];
        Cvar_Assign("playersave", h.playerSave.c_str());
        for (int i = 0; i < 4; i++) {
            Com_sprintf(cvarName, sizeof cvarName, "playerammo%d", i);
            Cvar_Assign(cvarName, h.ammo[i].c_str());
        }
        for (int i = 0; i < 32; i++) {
            Com_sprintf(cvarName, sizeof cvarName, "ombrixadapt%d", i);
            Cvar_Assign(cvarName, h.adapt[i].c_str());
        }
    }

    SP_ClearConfigStrings();
    for (const auto &[index, text] : h.configStrings)
        SP_StoreConfigString(index, text.c_str());
}

// ---------------------------------------------------------------------------------------------
// The menu's readers open a save on their own, beside any save file the host has open.

struct menuFile_t {
    fileHandle_t f = 0;
    explicit menuFile_t(const char *name) {
        char path[MENU_PATH_BYTES];
        if (!name || !SP_IsPlainName(name))
            return;
        Com_sprintf(path, sizeof path, "saves/%s.sav", name);
        if (FS_OpenFileInSearchPaths(path, &f, qtrue) < 0)
            f = 0;
    }
    ~menuFile_t() { FS_CloseHandle(f); }
    bool ReadHead(unsigned *id, unsigned *length) {
        byte head[SAVE_CHUNK_HEADER_BYTES];
        if (!f || FS_Read(head, sizeof head, f) != int(sizeof head))
            return false;
        *id = LoadLE32(head);
        *length = LoadLE32(head + 4);
        return true;
    }
};

// The first chunk is a COMM with data: the file is a save the menu can list.
bool ReadMenuComment(const char *name, saveComment_t *comment) {
    menuFile_t file(name);
    unsigned id, length;
    if (!file.ReadHead(&id, &length) || id != ID_COMM || length == 0)
        return false;
    const int want = length < sizeof(saveComment_t) ? int(length) : int(sizeof(saveComment_t));
    memset(comment, 0, sizeof *comment);
    return FS_Read(comment, want, file.f) == want;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void SP_WriteChunkRecord(unsigned chunkId, const void *data, int length) {
    if (length < 0 || !data)
        length = 0;
    byte head[SAVE_CHUNK_HEADER_BYTES];
    StoreLE32(head, chunkId);
    StoreLE32(head + 4, unsigned(length));
    StoreLE32(head + 8, Com_Md4BlockSum(length ? data : "", length));
    byte magic[4];
    StoreLE32(magic, SAVE_CHUNK_MAGIC);
    WriteBytes(head, sizeof head);
    WriteBytes(data, length);
    WriteBytes(magic, sizeof magic);
}

int SP_WriteSaveChunk(unsigned chunkId, const void *data, int length) {
    if (saveFile && saveWriting)
        SP_WriteChunkRecord(chunkId, data, length);
    return 1;
}

int SP_ReadSaveChunk(unsigned chunkId, void *buffer, int length, void **allocated) {
    return SP_ReadHostChunk(chunkId, buffer, length, allocated, 0);
}

int SP_ReadSaveChunkOptional(unsigned chunkId, void *buffer, int length, void **allocated) {
    return SP_ReadHostChunk(chunkId, buffer, length, allocated, 1);
}

int SP_OpenSaveFile(const char *path, int forWriting) {
    SP_CloseSaveFile();
    if (!path)
        return 0;
    if (forWriting) {
        saveFile = FS_FOpenFileWrite(path);
    } else {
        saveFileLength = FS_OpenFileInSearchPaths(path, &saveFile, qtrue);
        if (saveFileLength < 0)
            saveFile = 0;
    }
    if (!saveFile)
        return 0;
    saveWriting = forWriting ? 1 : 0;
    saveWriteFailed = false;
    saveBytesWritten = 0;
    Q_strncpyz(saveFilePath, path, sizeof saveFilePath);
    return 1;
}

int SP_SaveFileIsOpen() { return saveFile != 0; }

void SP_SetSaveFileWriting(int writing) { saveWriting = writing; }

void SP_CloseSaveFile() {
    if (saveFile)
        FS_CloseHandle(saveFile);
    saveFile = 0;
    saveWriting = 0;
    saveFileLength = 0;
}

// Names the save path keeps for itself: every save is written as "current" first, and a map
// transition writes "__trans". A save under either name would be lost to the next save or
// transition. The file system does not tell case apart in names, so neither does this test.
static const char *const reservedSaveNames[] = { "current", "__trans" };

bool SP_IsReservedSaveName(const char *name) {
    for (const char *reserved : reservedSaveNames)
        if (name && !Q_stricmp(name, reserved))
            return true;
    return false;
}

int SP_WriteSaveGame(const char *name, int isAutosave) {
    game_exports_t *ge = SP_GameExports();
    if (!ge || !g_spActive || !name || !name[0]) {
        SP_LogInfo("save: not in a game\n");
        return 0;
    }
    if (!isAutosave && !SP_GameSaveAllowed(0)) {
        if (!strcmp(name, "auto")) {
            deferredCheckpoint = 1;
            SP_LogInfo("save: eFULL autosave checkpoint DEFERRED (in cutscene) -> will write when in_camera clears\n");
        } else {
            Com_PrintMessage("^1Cannot save during a cutscene.\n");
            SP_LogInfo("save: manual save blocked during cutscene -- matches retail SV_CanSave\n");
        }
        return 0;
    }
    // The name becomes a path: only a plain name gets that far.
    if (!SP_CheckPlainName("save", name))
        return 0;
    if (SP_IsReservedSaveName(name)) {
        Com_PrintMessage("^3save: refused the name '%s': the save path keeps it for itself\n", name);
        return 0;
    }
    if (!strcmp(name, "auto"))
        deferredCheckpoint = 0;

    const char tempPath[] = "saves/current.sav";
    const int savedTime = g_levelTime;
    if (!SP_OpenSaveFile(tempPath, 1)) {
        SP_LogInfo("save: open failed\n");
        Com_PrintMessage("^1Save failed: %s could not be opened; the previous save is kept.\n", tempPath);
        return 0;
    }
    WriteHostChunks(name, isAutosave, savedTime);
    if (ge->WriteLevel)
        ge->WriteLevel(isAutosave ? qtrue : qfalse);
    const long written = saveBytesWritten;
    SP_CloseSaveFile();

    char path[SAVE_PATH_BYTES];
    Com_sprintf(path, sizeof path, "saves/%s.sav", name);
    // The save under its final name is only ever replaced by a complete file.
    if (!WrittenFileIsComplete(tempPath, written)) {
        FS_HomeRemove(tempPath);
        SP_LogInfo("save: write failed for %s -> previous save kept\n", path);
        Com_PrintMessage("^1Save failed: %s could not be written completely; the previous save is kept.\n", path);
        return 0;
    }
    if (!FS_Rename(tempPath, path)) {
        SP_LogInfo("save: could not move %s to %s -> previous save kept\n", tempPath, path);
        Com_PrintMessage("^1Save failed: %s could not be replaced; the previous save is kept.\n", path);
        return 0;
    }
    SP_LogInfo("save: wrote %s (map %s, t=%d, %s)\n", path, SP_CurrentMapName(), savedTime,
               isAutosave ? "eAUTO" : "eFULL");
    return 1;
}

void SP_SaveGame(const char *name) { SP_WriteSaveGame(name, 0); }

void SP_LoadGameFile(const char *name) {
    if (!name || !name[0])
        return;
    if (g_transMap[0]) {
        SP_LogInfo("SP_LoadGameFile: '%s' already pending -> ignoring overlapping load '%s'\n", g_transMap, name);
        return;
    }
    if (!SP_CheckPlainName("load", name))
        return;
    char path[SAVE_PATH_BYTES];
    Com_sprintf(path, sizeof path, "saves/%s.sav", name);
    if (!SP_OpenSaveFile(path, 0)) {
        SP_LogInfo("load: open failed %s\n", path);
        return;
    }
    char why[256];
    if (!ScanSaveFile(why, sizeof why))
        SaveFileDamaged("%s", why);

    hostChunks_t h;
    ReadHostChunks(h);
    // The map goes into command text and a path below.
    if (!SP_IsPlainName(h.map))
        SaveFileDamaged("its map name is not a plain name");
    ApplyHostChunks(h);

    Q_strncpyz(g_transMap, h.map, sizeof g_transMap);
    transSpawn[0] = 0;
    g_levelTime = h.levelTime;
    transHub = 0;
    transGameFlag = h.gameFlag;
    transIsAutosaveLoad = h.gameFlag ? 1 : 0;
    SP_BeginLoadingScreen(g_transMap);

    SP_QueueReload();
    SP_LogInfo("load: %s -> map %s t=%d (deferred reload)\n", path, g_transMap, g_levelTime);
}

void SP_SetSaveComment(const char *text) { Q_strncpyz(menuSaveComment, text ? text : "", sizeof menuSaveComment); }

const byte *SP_LoadedSaveShot() { return shotLoaded ? loadedShot : nullptr; }

int SPUI_SaveExists(const char *name) {
    saveComment_t comment;
    return ReadMenuComment(name, &comment) ? 1 : 0;
}

const char *SPUI_SaveComment(const char *name) {
    if (!ReadMenuComment(name, &menuCommentRecord))
        return nullptr;
    return reinterpret_cast<const char *>(&menuCommentRecord);
}

int SPUI_LoadSaveShot(const char *name, byte *buffer) {
    if (!name || !name[0] || !buffer)
        return 0;
    menuFile_t file(name);
    byte skip[1024];
    for (int chunk = 0; chunk < MENU_SHOT_CHUNKS; chunk++) {
        unsigned id, length;
        if (!file.ReadHead(&id, &length))
            return 0;
        if (id == ID_SHOT) {
            if (length == 0 || length > unsigned(INT32_MAX))
                return 0;
            const int want = length < unsigned(SAVE_SHOT_BYTES) ? int(length) : SAVE_SHOT_BYTES;
            return FS_Read(buffer, want, file.f) == want ? 1 : 0;
        }
        for (unsigned left = length; left > 0;) {
            const int step = left < sizeof skip ? int(left) : int(sizeof skip);
            if (FS_Read(skip, step, file.f) != step)
                return 0;
            left -= unsigned(step);
        }
        if (FS_Read(skip, 4, file.f) != 4)
            return 0;
    }
    return 0;
}
