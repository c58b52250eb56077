// engine/fs/fs_files.cpp — whole-file reads and writes, folder listings, renames and removals.
#include "engine/fs/fs_local.h"

#include "engine/common/common.h"
#include "engine/common/cvar.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <unordered_set>

namespace {

// Ignores case, so ".cfg" matches "AUTOEXEC.CFG". An empty suffix matches every name. The length
// test must come first: without it a name shorter than the suffix would give a start before the
// string.
bool HasSuffix(const std::string &name, const std::string &suffix) {
    return name.size() >= suffix.size() &&
           strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) == 0;
}

// Expects the size the lookup found and a block at least that long. A file that has shrunk since
// the lookup fails; one that has grown is read only up to the old size.
bool ReadLooseFile(const std::string &osPath, unsigned char *data, uint64_t size) {
    FILE *fp = fopen(osPath.c_str(), "rb");
    if (!fp) {
        Com_PrintMessage("^1FS_ReadWholeFile: cannot open %s: %s\n", osPath.c_str(), strerror(errno));
        return false;
    }
    const size_t got = fread(data, 1, size_t(size), fp);
    fs_bytesRead += got;
    fclose(fp);
    if (got != size) {
        Com_PrintMessage("^1FS_ReadWholeFile: %s ended after %zu of %llu bytes\n", osPath.c_str(), got,
                         (unsigned long long)size);
        return false;
    }
    return true;
}

// Names of the files directly in one folder of the search path that end with the suffix.
struct fileList_t {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;   // lower case: a pak does not tell "A" from "a"

    // The first spelling added wins and keeps its place, so the order of the calls decides
    // precedence: a name from an earlier search path hides the same name, in whatever case, from a
    // later one.
    void Add(const std::string &name) {
        if (seen.insert(FS_LowerCase(name.c_str())).second)
            names.push_back(name);
    }
};

// A folder that cannot be opened adds nothing and prints nothing, since a listed folder need not
// exist on every search path. stat follows links, so a link to a regular file is listed while
// subfolders are not.
void ListLooseFolder(const std::string &dir, const std::string &suffix, fileList_t *list) {
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> found;
    while (const dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        struct stat st;
        if (name == "." || name == ".." || !HasSuffix(name, suffix))
            continue;
        if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            found.push_back(name);
    }
    closedir(d);
    std::sort(found.begin(), found.end());   // the folder's own order is arbitrary
    // With both "A.cfg" and "a.cfg" in the folder, byte order puts the capital first, so Add keeps
    // the same one on every run.
    for (const std::string &name : found)
        list->Add(name);
}

// Goes through the whole entry list and cuts the folder off each match. For folder "maps" and
// suffix ".bsp", "maps/a.bsp" leaves "a.bsp" and is listed; "maps/old/b.bsp" leaves "old/b.bsp",
// whose slash shows it lies deeper.
void ListPakFolder(const fsPak_t &pak, const std::string &folder, const std::string &suffix, fileList_t *list) {
    const std::string prefix = folder.empty() ? std::string() : FS_LowerCase(folder.c_str()) + "/";
    for (const fsPakEntry_t &entry : pak.entries) {
        // "<=" also drops an entry named exactly "maps/", which would otherwise leave an empty
        // name that an empty suffix accepts.
        if (entry.name.size() <= prefix.size() ||
            strncasecmp(entry.name.c_str(), prefix.c_str(), prefix.size()) != 0)
            continue;
        const std::string rest = entry.name.substr(prefix.size());
        if (rest.find('/') == std::string::npos && HasSuffix(rest, suffix))
            list->Add(rest);
    }
}

}   // namespace

bool FS_CreateParentFolders(const std::string &osPath, const char *caller) {
    const std::filesystem::path parent = std::filesystem::path(osPath).parent_path();
    std::error_code ec;
    // An error that is_directory leaves in ec does not count: create_directories sets or clears it
    // again.
    if (parent.empty() || std::filesystem::is_directory(parent, ec))
        return true;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
        Com_PrintMessage("^1%s: cannot create the folder %s: %s\n", caller, parent.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

namespace {

// FS_ReadWholeFile, with a pak entry's CRC checked here or (crc given) handed to the caller.
int ReadWholeFile(const char *name, void **buffer, unsigned *crc, qboolean *crcPending) {
    FS_RequireInit();
    // The outputs are reset before the first return below, so a caller that gets -1 holds a null
    // buffer and no pending CRC. *crc is written only when *crcPending becomes qtrue.
    if (buffer)
        *buffer = nullptr;
    if (crcPending)
        *crcPending = qfalse;
    // The check below has to run on the mapped name, because that is the one FS_FindFile looks up.
    name = FS_ReadLookupName(name);
    if (!FS_IsSafeName(name)) {
        Com_PrintMessage("^1FS_ReadWholeFile: refused \"%s\": a file name must stay inside the game folder\n",
                         name ? name : "");
        return -1;
    }
    fsFound_t found;
    if (!FS_FindFile(name, &found))
        return -1;
    // The length comes from the lookup alone. No data is read, so a damaged pak entry still
    // reports its stated size here.
    if (!buffer)
        return int(found.size);

    // One byte more for the NUL that lets text parsers run off the end safely. Not cleared: a
    // read that does not fill every byte frees the block unseen.
    unsigned char *data = static_cast<unsigned char *>(Z_MallocUncleared(int(found.size + 1)));
    // Both pointers are needed to hand the CRC over; with either one null the reader checks it
    // here.
    const bool crcLater = crc && crcPending;
    bool ok;
    if (found.entry) {
        fsEntryReader_t reader;
        // An empty entry passes too: Open has already checked its end, and Read returns 0, which
        // equals the size.
        ok = reader.Open(found.pak, found.entry, !crcLater) &&
             reader.Read(data, int64_t(found.size)) == int64_t(found.size);
        if (ok && crcLater) {
            *crc = found.entry->crc;
            *crcPending = qtrue;
        }
    } else {
        ok = ReadLooseFile(found.osPath, data, found.size);
    }
    if (!ok) {
        Z_Free(data);
        return -1;
    }
    // The block is size + 1 bytes long, so this is its last byte. An empty file therefore returns
    // 0 with a non-null buffer, which tells it from a missing one.
    data[found.size] = '\0';
    *buffer = data;
    return int(found.size);
}

} // namespace

int FS_ReadWholeFile(const char *name, void **buffer) { return ReadWholeFile(name, buffer, nullptr, nullptr); }

int FS_ReadWholeFileCrcLater(const char *name, void **buffer, unsigned *crc, qboolean *crcPending) {
    return ReadWholeFile(name, buffer, crc, crcPending);
}

void FS_FreeFile(void *buffer) {
    if (buffer)
        Z_Free(buffer);
}

// The temporary file lies in the target's own folder, which keeps the later rename within one file
// system. Its name is fixed, so a leftover from an interrupted write is overwritten by the next.
std::string FS_ReplacementPath(const std::string &osPath) { return osPath + ".tmp"; }

// Picks the path that the finished file is renamed onto. Renaming onto a symbolic link would
// replace the link itself, so a link is resolved and the file behind it is replaced. A link that
// does not resolve stays as it is and is then itself replaced.
std::string FS_ReplacementTarget(const std::string &osPath) {
    std::string target = osPath;
    struct stat st;
    if (lstat(osPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(osPath.c_str(), resolved))
            target = resolved;
    }
    // An empty result means that something other than a regular file, such as a device or a pipe,
    // is there; the caller then writes to it directly. A path that does not exist yet fails stat
    // and is returned.
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return std::string();
    return target;
}

// Takes over fp, which must be open on FS_ReplacementPath(osPath), and closes it on every path.
// With complete false the temporary file is only thrown away.
bool FS_FinishReplacement(FILE *fp, bool complete, const std::string &osPath, const char *caller) {
    const std::string temp = FS_ReplacementPath(osPath);
    // A full disk shows up at a write, the flush or the close; any of them keeps the old file.
    int error = 0;
    // fflush hands the stdio buffer to the system and fsync puts it on disk, both before the
    // rename. Otherwise a crash could leave the final name on a file whose data never arrived.
    if (complete && (fflush(fp) != 0 || fsync(fileno(fp)) != 0))
        error = errno;
    if (fclose(fp) != 0 && !error)
        error = errno;
    // rename swaps the file in one step: whoever opens the name gets the whole old file or the
    // whole new one.
    if (complete && !error && rename(temp.c_str(), osPath.c_str()) != 0)
        error = errno;
    if (complete && !error)
        return true;
    unlink(temp.c_str());
    Com_PrintMessage("^1%s: %s was not written completely (%s); the previous file is kept\n", caller,
                     osPath.c_str(), complete ? strerror(error) : "a write failed");
    return false;
}

int FS_WriteFile(const char *name, const void *buffer, int size) {
    std::string osPath;
    if (!FS_LoosePath(name, "FS_WriteFile", &osPath))
        return -1;
    // A null buffer with size 0 is valid and writes an empty file.
    if (size < 0 || (!buffer && size > 0)) {
        Com_PrintMessage("^1FS_WriteFile: nothing valid to write to %s\n", name);
        return -1;
    }
    if (!FS_CreateParentFolders(osPath, "FS_WriteFile"))
        return -1;
    const std::string target = FS_ReplacementTarget(osPath);
    FILE *fp = fopen(target.empty() ? osPath.c_str() : FS_ReplacementPath(target).c_str(), "wb");
    if (!fp) {
        Com_PrintMessage("^1FS_WriteFile: cannot create %s: %s\n", osPath.c_str(), strerror(errno));
        return -1;
    }
    const size_t written = size > 0 ? fwrite(buffer, 1, size_t(size), fp) : 0;
    if (!target.empty())
        return FS_FinishReplacement(fp, written == size_t(size), target, "FS_WriteFile") ? size : -1;
    // fclose stands first so that the stream is closed even when the count is already short.
    if (fclose(fp) != 0 || written != size_t(size)) {
        Com_PrintMessage("^1FS_WriteFile: %s was not written completely: %s\n", osPath.c_str(), strerror(errno));
        return -1;
    }
    return size;
}

namespace {

// The first line of a mod folder's description.txt, or the folder's name.
std::string ModDescription(const std::string &dir, const std::string &name) {
    FILE *f = fopen((dir + "/description.txt").c_str(), "rb");
    if (!f)
        return name;
    char line[256] = "";
    // Takes at most 255 characters of the line. An empty file leaves the text empty, so the folder
    // name is returned.
    const bool read = fgets(line, sizeof line, f) != nullptr;
    fclose(f);
    std::string text = read ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // The cast matters where char is signed: bytes above 127, as in UTF-8 text, would be negative
    // and turn into blanks.
    for (char &c : text)
        if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    return text.empty() ? name : text;
}

bool HoldsPaks(const std::string &dir) {
    DIR *d = opendir(dir.c_str());
    if (!d)
        return false;
    bool found = false;
    while (const dirent *e = readdir(d)) {
        const size_t n = strlen(e->d_name);
        // "n > 4" leaves out a file named just ".pk3". Only names are looked at; no archive is
        // opened.
        if (n > 4 && !strcasecmp(e->d_name + n - 4, ".pk3")) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

// "$modlist": one pair of zero-ended strings a game folder other than the base game that holds
// pak archives, in the home and base paths (each name once): folder name, then description.
int ListMods(char *buffer, int size) {
    std::vector<std::pair<std::string, std::string>> mods;
    std::unordered_set<std::string> seen;
    // The home path comes first, so where both roots hold the mod with paks, the description is
    // the home folder's.
    for (const char *cvarName : { "fs_homepath", "fs_basepath" }) {
        const cvar_t *root = Cvar_Find(cvarName);
        if (!root || !root->string[0])
            continue;
        DIR *d = opendir(root->string);
        if (!d)
            continue;
        std::vector<std::string> names;
        while (const dirent *e = readdir(d))
            names.emplace_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        for (const std::string &name : names) {
            const std::string dir = std::string(root->string) + "/" + name;
            if (name[0] == '.' || !Q_stricmp(name.c_str(), kBaseGame) || !FS_IsSafeName(name.c_str()) ||
                !seen.insert(FS_LowerCase(name.c_str())).second || !HoldsPaks(dir))
                continue;
            mods.emplace_back(name, ModDescription(dir, name));
        }
    }
    int count = 0;
    size_t used = 0;
    for (const auto &[name, description] : mods) {
        // "mymod" with "My Mod" needs 5 + 1 + 6 + 1 = 13 bytes.
        const size_t need = name.size() + 1 + description.size() + 1;
        if (used + need > size_t(size))
            break;   // a pair that does not fit whole is left out
        memcpy(buffer + used, name.c_str(), name.size() + 1);
        memcpy(buffer + used + name.size() + 1, description.c_str(), description.size() + 1);
        used += need;
        count++;
    }
    return count;
}

} // namespace

namespace {

// The names of a folder's files with the extension on the whole search path, each once; false
// (with the reason said) for a folder outside the game folder.
bool CollectFiles(const char *caller, const char *path, const char *extension, fileList_t *list) {
    // A null path, "" and "/" all mean the game folder itself, and "maps//" becomes "maps". The
    // empty name skips the safety check below.
    std::string folder = path ? path : "";
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty() && !FS_IsSafeName(folder.c_str())) {
        Com_PrintMessage("^1%s: refused \"%s\": a folder must stay inside the game folder\n", caller,
                         folder.c_str());
        return false;
    }
    const std::string suffix = extension ? extension : "";
    // Walking in search order gives the list its precedence, because fileList_t keeps the first of
    // equal names.
    for (const fsSearchPath_t &sp : fs_searchPaths) {
        if (sp.pak)
            ListPakFolder(*sp.pak, folder, suffix, list);
        else
            ListLooseFolder(folder.empty() ? sp.dir : sp.dir + "/" + folder, suffix, list);
    }
    return true;
}

} // namespace

int FS_ListFilesToBuffer(const char *path, const char *extension, char *buffer, int size) {
    FS_RequireInit();
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    // Tested before CollectFiles because this is a keyword, not a folder; the extension plays no
    // part in it.
    if (path && !strcmp(path, "$modlist"))
        return ListMods(buffer, size);
    fileList_t list;
    if (!CollectFiles("FS_ListFilesToBuffer", path, extension, &list))
        return 0;

    int count = 0;
    size_t used = 0;
    for (const std::string &name : list.names) {
        // With "a.cfg" and "b.cfg" and a size of 10, the first takes 6 bytes and the second would
        // reach 12, so the count is 1. Names lie end to end with no closing mark: the caller must
        // go by the count.
        if (used + name.size() + 1 > size_t(size))
            break;   // what does not fit whole is left out, never cut
        memcpy(buffer + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
        count++;
    }
    return count;
}

char **FS_ListFiles(const char *path, const char *extension, int *count) {
    FS_RequireInit();
    fileList_t list;
    if (count)
        *count = 0;
    if (!CollectFiles("FS_ListFiles", path, extension, &list) || list.names.empty())
        return nullptr;
    // One block: the pointers, their null end, then the names.
    size_t bytes = (list.names.size() + 1) * sizeof(char *);
    for (const std::string &name : list.names)
        bytes += name.size() + 1;
    // Z_Malloc is given an int, so a larger total is refused, with *count still 0.
    if (bytes > size_t(INT_MAX))
        return nullptr;
    char **names = static_cast<char **>(Z_Malloc(int(bytes)));
    // The names start right after the null pointer. With 8-byte pointers, two names of five
    // letters take 3 * 8 + 6 + 6 = 36 bytes and the text begins at byte 24.
    char *text = reinterpret_cast<char *>(names + list.names.size() + 1);
    for (size_t i = 0; i < list.names.size(); i++) {
        names[i] = text;
        memcpy(text, list.names[i].c_str(), list.names[i].size() + 1);
        text += list.names[i].size() + 1;
    }
    names[list.names.size()] = nullptr;
    if (count)
        *count = int(list.names.size());
    return names;
}

// One call frees pointers and names together, so a name still needed must be copied first and none
// may be freed alone.
void FS_FreeFileList(char **list) {
    if (list)
        Z_Free(list);
}

qboolean FS_FileIsInPak(const char *name) {
    if (!FS_Initialized() || !name || !FS_IsSafeName(name))
        return qfalse;
    fsFound_t found;
    return FS_FindFile(FS_ReadLookupName(name), &found) && found.pak ? qtrue : qfalse;
}

qboolean FS_Rename(const char *from, const char *to) {
    std::string fromPath;
    std::string toPath;
    if (!FS_LoosePath(from, "FS_Rename", &fromPath) || !FS_LoosePath(to, "FS_Rename", &toPath))
        return qfalse;
    struct stat st;
    // lstat looks at a link itself, so a dangling link can still be renamed. Testing the source
    // first keeps a failed call from creating folders for the target.
    if (lstat(fromPath.c_str(), &st) != 0) {
        Com_PrintMessage("^1FS_Rename: %s: %s\n", fromPath.c_str(), strerror(errno));
        return qfalse;
    }
    if (!FS_CreateParentFolders(toPath, "FS_Rename"))
        return qfalse;
    // An existing file at the target is replaced without a message.
    if (rename(fromPath.c_str(), toPath.c_str()) != 0) {
        Com_PrintMessage("^1FS_Rename: %s -> %s: %s\n", fromPath.c_str(), toPath.c_str(), strerror(errno));
        return qfalse;
    }
    return qtrue;
}

// Only the loose file goes. If a pak holds the same name, later reads find that copy.
qboolean FS_HomeRemove(const char *name) {
    std::string osPath;
    if (!FS_LoosePath(name, "FS_HomeRemove", &osPath))
        return qfalse;
    if (unlink(osPath.c_str()) != 0) {
        Com_DevPrint("FS_HomeRemove: %s: %s\n", osPath.c_str(), strerror(errno));
        return qfalse;
    }
    return qtrue;
}
