// engine/fs/fs_main.cpp — start-up and shutdown of the file system: the search path, the pak
// directories with their checksums, safe names, and the "path" and "dir" commands.
#include "engine/fs/fs_local.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

std::vector<fsSearchPath_t> fs_searchPaths;
std::string fs_homeGameDir;
uint64_t fs_bytesRead = 0;
std::string fs_gameFolder;
const char *const kBaseGame = "baseKV";

namespace {

// Deflate never packs more than about 1032 bytes of output into one byte of input; an entry
// that claims more is lying, and believing it would make us allocate for a size that cannot come.
constexpr uint64_t kMaxDeflateRatio = 1032;

bool commandsAdded = false;

// Closes a minizip handle on every way out of the scan.
struct zipCloser_t {
    unzFile zip;
    ~zipCloser_t() {
        if (zip)
            unzClose(zip);
    }
};

// Why the current entry of the directory cannot be read, or empty when it can: its packing, its
// stated sizes and where its data lies are checked against the archive before anyone trusts them.
std::string CheckPakEntry(unzFile zip, const unz_file_info64 &info, uint64_t fileSize, uint64_t *dataOffset) {
    if ((info.flag & 1) || (info.compression_method != 0 && info.compression_method != Z_DEFLATED))
        return "it is encrypted or packed in a way we cannot read";
    const uint64_t packed = info.compressed_size;
    const uint64_t size = info.uncompressed_size;
    if (packed > fileSize)
        return "it runs past the end of the archive";
    if ((info.compression_method == 0 && packed != size) ||
        (info.compression_method == Z_DEFLATED && size > packed * kMaxDeflateRatio + 1024))
        return "its stated sizes cannot be true (" + std::to_string(packed) + " bytes said to hold " +
               std::to_string(size) + ")";
    if (size > uint64_t(INT_MAX - 1))
        return "it is too large to be read";
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
        return "its local header is missing or does not match the directory";
    const uint64_t dataStart = unzGetCurrentFileZStreamPos64(zip);
    unzCloseCurrentFile(zip);
    if (dataStart > fileSize || packed > fileSize - dataStart)
        return "it runs past the end of the archive";
    *dataOffset = dataStart;
    return std::string();
}

std::unique_ptr<fsPak_t> ScanPak(const std::string &osPath, std::string *why) {
    struct stat st;
    if (stat(osPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = "it cannot be read";
        return nullptr;
    }
    const uint64_t fileSize = uint64_t(st.st_size);
    zipCloser_t zip{unzOpen64(osPath.c_str())};
    if (!zip.zip) {
        *why = "it is not a readable zip archive (truncated, or its end record or directory is damaged)";
        return nullptr;
    }
    auto pak = std::make_unique<fsPak_t>();
    pak->osPath = osPath;
    std::vector<unsigned char> crcWords;
    char name[1024];
    int err = unzGoToFirstFile(zip.zip);
    for (; err == UNZ_OK; err = unzGoToNextFile(zip.zip)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip.zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            err = UNZ_BADZIPFILE;
            break;
        }
        if (info.size_filename == 0 || info.size_filename >= sizeof name) {
            Com_PrintMessage("^3FS: skipped an entry of %s: it has no usable name\n", osPath.c_str());
            continue;
        }
        name[info.size_filename] = '\0';
        if (name[info.size_filename - 1] == '/')   // a folder, not a file
            continue;
        // One entry with impossible sizes or offsets costs that entry, not the good ones beside it.
        uint64_t dataOffset = 0;
        const std::string damage = CheckPakEntry(zip.zip, info, fileSize, &dataOffset);
        if (!damage.empty()) {
            Com_PrintMessage("^3FS: skipped %s in %s: %s\n", name, osPath.c_str(), damage.c_str());
            continue;
        }
        fsPakEntry_t entry;
        entry.name = name;
        entry.dataOffset = dataOffset;
        entry.crc = uint32_t(info.crc);
        entry.compressedSize = info.compressed_size;
        entry.size = info.uncompressed_size;
        entry.method = int(info.compression_method);
        // The first entry of a name wins, as the first hit of a search does.
        pak->byName.emplace(FS_LowerCase(name), pak->entries.size());
        pak->entries.push_back(std::move(entry));
        for (int shift = 0; shift < 32; shift += 8)
            crcWords.push_back(static_cast<unsigned char>(info.crc >> shift));
    }
    if (err != UNZ_END_OF_LIST_OF_FILE) {
        *why = "its central directory is damaged";
        return nullptr;
    }
    static const unsigned char none = 0;
    pak->checksum = Com_Md4BlockSum(crcWords.empty() ? &none : crcWords.data(), int(crcWords.size()));
    return pak;
}

bool HasPakExtension(const char *name) {
    const size_t len = strlen(name);
    return len > 4 && strcasecmp(name + len - 4, ".pk3") == 0;
}

// Every pak of the folder, the last name first, so "pak3.pk3" overrides "pak0.pk3".
void AddPaksOfFolder(const std::string &dir, const std::string &gameFolder) {
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    while (const dirent *e = readdir(d)) {
        if (HasPakExtension(e->d_name))
            names.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const std::string osPath = dir + "/" + *it;
        std::string why;
        std::unique_ptr<fsPak_t> pak = ScanPak(osPath, &why);
        if (!pak) {
            Com_PrintMessage("^3FS: skipped the damaged pak %s: %s\n", osPath.c_str(), why.c_str());
            continue;
        }
        pak->baseName = it->substr(0, it->size() - 4);
        pak->gameFolder = gameFolder;
        fsSearchPath_t sp;
        sp.pak = std::move(pak);
        fs_searchPaths.push_back(std::move(sp));
    }
}

std::string CurrentDirectory() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

// The initial value a cvar was registered with, or the fallback when nothing registered it
// (a value set from the command line registers nothing).
std::string RegisteredDefault(const char *name, const std::string &fallback) {
    const cvar_t *var = Cvar_Find(name);
    if (var && !(var->flags & CVAR_USER_CREATED) && var->resetString && var->resetString[0])
        return var->resetString;
    return fallback;
}

void FS_Path_f() {
    Com_PrintMessage("Current search path:\n");
    for (const fsSearchPath_t &sp : fs_searchPaths) {
        if (sp.pak)
            Com_PrintMessage("%s (%d files)\n", sp.pak->osPath.c_str(), int(sp.pak->entries.size()));
        else
            Com_PrintMessage("%s\n", sp.dir.c_str());
    }
}

void FS_Dir_f() {
    if (Cmd_ArgCount() < 2 || Cmd_ArgCount() > 3) {
        Com_PrintMessage("usage: dir <directory> [extension]\n");
        return;
    }
    static char list[65536];
    const int count = FS_ListFilesToBuffer(Cmd_Arg(1), Cmd_Arg(2), list, sizeof list);
    Com_PrintMessage("Directory of %s %s\n---------------\n", Cmd_Arg(1), Cmd_Arg(2));
    const char *name = list;
    for (int i = 0; i < count; i++) {
        Com_PrintMessage("%s\n", name);
        name += strlen(name) + 1;
    }
}

}   // namespace

std::string FS_LowerCase(const char *text) {
    std::string lower(text);
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

uint64_t FS_BytesRead() { return fs_bytesRead; }

bool FS_IsPakOnlyHidden(const char *name) {
    // The player's configuration and autoexec are theirs: a pak may never supply them.
    return strcmp(name, "kvspconfig.cfg") == 0 || strcmp(name, "autoexec.cfg") == 0;
}

void FS_RequireInit() {
    if (fs_searchPaths.empty())
        Com_RaiseError(ERR_FATAL, "Filesystem call made without initialization");
}

qboolean FS_IsSafeName(const char *name) {
    if (!name || !name[0] || name[0] == '/')
        return qfalse;
    if (strstr(name, "..") || strchr(name, ':') || strchr(name, '\\'))
        return qfalse;
    return qtrue;
}

const char *FS_ReadLookupName(const char *name) {
    if (name)
        while (*name == '/')
            name++;
    return name;
}

bool FS_LoosePath(const char *name, const char *caller, std::string *osPath) {
    FS_RequireInit();
    if (!FS_IsSafeName(name)) {
        Com_PrintMessage("^1%s: refused \"%s\": a file name must stay inside the game folder\n", caller,
                         name ? name : "");
        return false;
    }
    if (fs_homeGameDir.empty()) {
        Com_PrintMessage("^1%s: there is no home path to write %s to\n", caller, name);
        return false;
    }
    *osPath = fs_homeGameDir + "/" + name;
    return true;
}

void FS_InitFilesystem() {
    if (FS_Initialized())
        FS_Shutdown();
    // The launcher registers the roots with the data root before the first start; the working
    // folder is only the fallback of a start without one. Registering again with another
    // initial value would change nothing but warn on every start.
    const cvar_t *basePath = Cvar_Get("fs_basepath", RegisteredDefault("fs_basepath", CurrentDirectory()).c_str(),
                                      CVAR_INIT | CVAR_PROTECTED);
    const cvar_t *homePath = Cvar_Get("fs_homepath", RegisteredDefault("fs_homepath", basePath->string).c_str(),
                                      CVAR_INIT | CVAR_PROTECTED);
    const cvar_t *game = Cvar_Get("fs_game", kBaseGame, CVAR_INIT | CVAR_SYSTEMINFO);

    fs_gameFolder = game->string;
    // fs_game comes from the command line and becomes a folder name: one plain name only.
    if (fs_gameFolder.empty() || !FS_IsSafeName(game->string) || strchr(game->string, '/')) {
        if (!fs_gameFolder.empty())
            Com_PrintMessage("^3FS_InitFilesystem: refused the game folder \"%s\"; using %s\n", game->string,
                             kBaseGame);
        fs_gameFolder = kBaseGame;
    }

    Com_PrintMessage("----- FS_InitFilesystem -----\n");
    // A mod lies over the base game: its own files are found first, the base game's after them.
    // Files are written to the mod's folder.
    fs_homeGameDir.clear();
    auto addGameFolder = [&](const std::string &folder) {
        if (homePath->string[0]) {
            fsSearchPath_t sp;
            sp.dir = std::string(homePath->string) + "/" + folder;
            fs_searchPaths.push_back(std::move(sp));
        }
        if (basePath->string[0])
            AddPaksOfFolder(std::string(basePath->string) + "/" + folder, folder);
    };
    if (homePath->string[0])
        fs_homeGameDir = std::string(homePath->string) + "/" + fs_gameFolder;
    addGameFolder(fs_gameFolder);
    if (Q_stricmp(fs_gameFolder.c_str(), kBaseGame) != 0)
        addGameFolder(kBaseGame);

    int files = 0;
    for (const fsSearchPath_t &sp : fs_searchPaths)
        files += sp.pak ? int(sp.pak->entries.size()) : 0;
    FS_Path_f();
    Com_PrintMessage("%d files in pk3 files\n", files);

    if (!commandsAdded) {
        Cmd_AddCommand("path", FS_Path_f);
        Cmd_AddCommand("dir", FS_Dir_f);
        commandsAdded = true;
    }
}

void FS_Shutdown() {
    FS_CloseAllHandles();
    fs_searchPaths.clear();
    fs_homeGameDir.clear();
    if (commandsAdded) {
        Cmd_DeleteCommand("path");
        Cmd_DeleteCommand("dir");
        commandsAdded = false;
    }
}

qboolean FS_Initialized() {
    return fs_searchPaths.empty() ? qfalse : qtrue;
}

qboolean FS_GameFolderOnDisk(int index, char *osPath, int size) {
    std::vector<std::string> folders;
    const std::string game = FS_CurrentGameFolder();
    for (const std::string &folder : { game, std::string(kBaseGame) }) {
        for (const char *root : { "fs_homepath", "fs_basepath" }) {
            const cvar_t *path = Cvar_Find(root);
            if (!path || !path->string[0])
                continue;
            const std::string dir = std::string(path->string) + "/" + folder;
            if (std::find(folders.begin(), folders.end(), dir) == folders.end())
                folders.push_back(dir);
        }
        if (!Q_stricmp(game.c_str(), kBaseGame))
            break;
    }
    if (index < 0 || size_t(index) >= folders.size() || size <= 0)
        return qfalse;
    // A folder whose path does not fit is given empty, never cut to name another.
    const std::string &dir = folders[size_t(index)];
    Q_strncpyz(osPath, dir.size() < size_t(size) ? dir.c_str() : "", size);
    return qtrue;
}

const char *FS_CurrentGameFolder() {
    return fs_gameFolder.empty() ? kBaseGame : fs_gameFolder.c_str();
}

int FS_LoadedPakCount() {
    int count = 0;
    for (const fsSearchPath_t &sp : fs_searchPaths)
        count += sp.pak ? 1 : 0;
    return count;
}

qboolean FS_LoadedPakInfo(int index, fsPakInfo_t *info) {
    if (!info || index < 0)
        return qfalse;
    for (const fsSearchPath_t &sp : fs_searchPaths) {
        if (!sp.pak || index-- > 0)
            continue;
        snprintf(info->osPath, sizeof info->osPath, "%s", sp.pak->osPath.c_str());
        snprintf(info->baseName, sizeof info->baseName, "%s", sp.pak->baseName.c_str());
        snprintf(info->gameFolder, sizeof info->gameFolder, "%s", sp.pak->gameFolder.c_str());
        info->checksum = sp.pak->checksum;
        info->fileCount = int(sp.pak->entries.size());
        return qtrue;
    }
    return qfalse;
}

qboolean FS_PakChecksum(const char *osPath, unsigned *checksum) {
    if (!osPath || !checksum)
        return qfalse;
    std::string why;
    std::unique_ptr<fsPak_t> pak = ScanPak(osPath, &why);
    if (!pak) {
        Com_PrintMessage("^3FS_PakChecksum: %s: %s\n", osPath, why.c_str());
        return qfalse;
    }
    *checksum = pak->checksum;
    return qtrue;
}
