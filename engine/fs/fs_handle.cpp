// engine/fs/fs_handle.cpp — file handles: opening on the search path or in the home folder,
// reading, writing, seeking. Every handle owns its stream, so handles never disturb each other.
#include "engine/fs/fs_local.h"

#include "engine/common/common.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Keeps open files in one fixed table and gives callers the slot's index as the handle. Reads
// resolve a name over the search path with FS_FindFile and end up with either a loose stream or a
// pak entry reader, while writes and appends go through OpenHomeFile to the home folder. Reading,
// writing, seeking and telling then look up the slot with HandleOf and branch on which stream it
// holds. A file written anew takes its final name only when its handle is closed, so callers must
// close what they open.
constexpr int kMaxFileHandles = 64;   // handle 0 means none

// A used slot holds exactly one of file and entry; the functions below test entry first and
// otherwise use file without a null check.
struct fsHandle_t {
    bool used = false;
    std::string name;
    FILE *file = nullptr;                      // a loose file
    bool writing = false;
    bool sync = false;                         // flush after every write
    std::string replaces;                      // written anew: the file the replacement goes over
    // Stays set until the handle is closed; Release then has the replacement discarded and the old
    // file kept.
    bool writeFailed = false;
    std::unique_ptr<fsEntryReader_t> entry;    // a pak entry
};

fsHandle_t handles[kMaxFileHandles];

// Gives the lowest free slot without marking it used. The caller sets used once its stream is
// open, so a failed open has nothing to undo. Slots 1 to 63 can be open at once.
fileHandle_t FreeHandle(const char *caller, const char *name) {
    for (int i = 1; i < kMaxFileHandles; i++) {
        if (!handles[i].used)
            return i;
    }
    Com_PrintMessage("^1%s: too many open files to open %s\n", caller, name);
    return 0;
}

fsHandle_t *HandleOf(fileHandle_t f, const char *caller) {
    if (f <= 0 || f >= kMaxFileHandles || !handles[f].used) {
        Com_DevPrint("%s: %d is not an open file\n", caller, f);
        return nullptr;
    }
    return &handles[f];
}

// A failed fclose matters only after writing, as buffered bytes may be lost then. The final
// assignment frees the slot and destroys the pak reader, which closes itself.
void Release(fsHandle_t &h) {
    if (h.file && !h.replaces.empty())
        FS_FinishReplacement(h.file, !h.writeFailed, h.replaces, "FS_CloseHandle");
    else if (h.file && fclose(h.file) != 0 && h.writing)
        Com_PrintMessage("^1FS_CloseHandle: %s was not written completely: %s\n", h.name.c_str(), strerror(errno));
    h = fsHandle_t{};
}

// "wb" writes a replacement beside the file; "ab" adds to the file itself.
fileHandle_t OpenHomeFile(const char *name, const char *mode, const char *caller, bool sync) {
    std::string osPath;
    if (!FS_LoosePath(name, caller, &osPath))
        return 0;
    const fileHandle_t f = FreeHandle(caller, name);
    // The slot and the folders are secured before fopen, because "wb" creates or truncates a file
    // at once.
    if (!f || !FS_CreateParentFolders(osPath, caller))
        return 0;
    // An empty target means writing in place: for appends, and for devices or pipes. Release then
    // uses a plain fclose instead of the rename.
    const std::string target = mode[0] == 'w' ? FS_ReplacementTarget(osPath) : std::string();
    FILE *fp = fopen(target.empty() ? osPath.c_str() : FS_ReplacementPath(target).c_str(), mode);
    if (!fp) {
        Com_PrintMessage("^1%s: cannot open %s: %s\n", caller, osPath.c_str(), strerror(errno));
        return 0;
    }
    fsHandle_t &h = handles[f];
    h.replaces = target;
    h.used = true;
    h.name = name;
    h.file = fp;
    h.writing = true;
    h.sync = sync;
    return f;
}

}   // namespace

bool FS_FindFile(const char *name, fsFound_t *found) {
    const bool pakHidden = FS_IsPakOnlyHidden(name);
    std::string lower;
    for (const fsSearchPath_t &sp : fs_searchPaths) {
        if (!sp.pak) {
            const std::string osPath = sp.dir + "/" + name;
            struct stat st;
            if (stat(osPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            // Sizes are handed out as int. A file that is too large ends the search instead of
            // letting a later pak supply another file of that name.
            if (uint64_t(st.st_size) > uint64_t(INT_MAX - 1)) {
                Com_PrintMessage("^1FS: %s is too large to be read\n", osPath.c_str());
                return false;
            }
            found->osPath = osPath;
            found->size = uint64_t(st.st_size);
            return true;
        }
        // Hides the name in paks only; a loose copy was already accepted above.
        if (pakHidden)
            continue;
        // Pak keys are lower case, so "Maps/A.bsp" finds "maps/a.bsp"; loose names keep the
        // caller's case. The lowering is done once, at the first pak reached.
        if (lower.empty())
            lower = FS_LowerCase(name);
        const auto it = sp.pak->byName.find(lower);
        if (it == sp.pak->byName.end())
            continue;
        // These pointers refer into fs_searchPaths and hold only until that list is cleared.
        found->pak = sp.pak.get();
        found->entry = &sp.pak->entries[it->second];
        found->size = found->entry->size;
        return true;
    }
    return false;
}

// With a null handle this only asks for the size and opens nothing; a missing file then gives 0,
// just like an empty one. With a handle, missing is -1 and an empty file is 0.
int FS_OpenFileInSearchPaths(const char *name, fileHandle_t *handle, qboolean uniqueFile) {
    FS_RequireInit();
    if (handle)
        *handle = 0;
    const int missing = handle ? -1 : 0;
    // Must come before the safety check, which refuses a leading '/': "/sound/x.wav" is checked
    // and searched as "sound/x.wav".
    name = FS_ReadLookupName(name);
    if (!FS_IsSafeName(name)) {
        Com_PrintMessage("^1FS_OpenFileInSearchPaths: refused \"%s\": a file name must stay inside the game folder\n",
                         name ? name : "");
        return missing;
    }
    fsFound_t found;
    if (!FS_FindFile(name, &found))
        return missing;
    if (!handle)
        return int(found.size);

    const fileHandle_t f = FreeHandle("FS_OpenFileInSearchPaths", name);
    if (!f)
        return -1;
    fsHandle_t &h = handles[f];
    if (found.entry) {
        auto reader = std::make_unique<fsEntryReader_t>();
        if (!reader->Open(found.pak, found.entry))
            return -1;
        h.entry = std::move(reader);
    } else {
        h.file = fopen(found.osPath.c_str(), "rb");
        if (!h.file) {
            Com_PrintMessage("^1FS_OpenFileInSearchPaths: cannot open %s: %s\n", found.osPath.c_str(), strerror(errno));
            return -1;
        }
    }
    h.used = true;
    h.name = name;
    *handle = f;
    return int(found.size);
}

fileHandle_t FS_FOpenFileWrite(const char *name) {
    return OpenHomeFile(name, "wb", "FS_FOpenFileWrite", false);
}

// FS_READ returns the file's size, whereas the writing modes return 0 on success and -1 on
// failure. Without a handle pointer they open nothing, since nobody could close the file.
int FS_FOpenFileByMode(const char *name, fileHandle_t *handle, fsMode_t mode) {
    fileHandle_t f = 0;
    switch (mode) {
    case FS_READ:
        return FS_OpenFileInSearchPaths(name, handle, qtrue);
    case FS_WRITE:
        f = handle ? FS_FOpenFileWrite(name) : 0;
        break;
    case FS_APPEND:
    case FS_APPEND_SYNC:
        f = handle ? OpenHomeFile(name, "ab", "FS_FOpenFileByMode", mode == FS_APPEND_SYNC) : 0;
        break;
    default:
        Com_PrintMessage("^1FS_FOpenFileByMode: bad mode %d for %s\n", int(mode), name ? name : "");
        break;
    }
    if (handle)
        *handle = f;
    return f ? 0 : -1;
}

int FS_Read(void *buffer, int length, fileHandle_t handle) {
    fsHandle_t *h = HandleOf(handle, "FS_Read");
    if (!h || !buffer || length <= 0)
        return 0;
    if (h->writing) {
        Com_PrintMessage("^1FS_Read: %s is open for writing\n", h->name.c_str());
        return 0;
    }
    if (h->entry) {
        const int64_t got = h->entry->Read(buffer, length);
        // A damaged entry gives 0, which callers cannot tell from the end of the file.
        return got < 0 ? 0 : int(got);
    }
    const size_t got = fread(buffer, 1, size_t(length), h->file);
    fs_bytesRead += got;
    return int(got);
}

int FS_Write(const void *buffer, int length, fileHandle_t handle) {
    fsHandle_t *h = HandleOf(handle, "FS_Write");
    if (!h || !buffer || length <= 0)
        return 0;
    if (!h->writing) {
        Com_PrintMessage("^1FS_Write: %s is open for reading\n", h->name.c_str());
        return 0;
    }
    const size_t written = fwrite(buffer, 1, size_t(length), h->file);
    if (written != size_t(length)) {
        // Only the first failure is reported, so a full disk does not print a message for every
        // later write.
        if (!h->writeFailed)
            Com_PrintMessage("^1FS_Write: %s: %s\n", h->name.c_str(), strerror(errno));
        h->writeFailed = true;
    }
    if (h->sync && fflush(h->file) != 0)
        h->writeFailed = true;
    return int(written);
}

int FS_Seek(fileHandle_t handle, long offset, int origin) {
    fsHandle_t *h = HandleOf(handle, "FS_Seek");
    if (!h)
        return -1;
    if (origin != FS_SEEK_CUR && origin != FS_SEEK_END && origin != FS_SEEK_SET) {
        Com_PrintMessage("^1FS_Seek: bad origin %d for %s\n", origin, h->name.c_str());
        return -1;
    }
    if (h->entry) {
        const int64_t base = origin == FS_SEEK_CUR   ? int64_t(h->entry->Position())
                             : origin == FS_SEEK_END ? int64_t(h->entry->Size())
                                                     : 0;
        // Entries are below 2 GiB, so an offset beyond that in either direction can only miss.
        if (offset > INT_MAX || offset < -int64_t(INT_MAX))
            return -1;
        // The range check above keeps this sum from overflowing. In a 100-byte entry, FS_SEEK_END
        // with -10 gives 90; an offset of 0 gives 100, the end, which is allowed, and 1 gives 101,
        // which is refused.
        const int64_t target = base + int64_t(offset);
        if (target < 0 || uint64_t(target) > h->entry->Size())
            return -1;
        return h->entry->SeekTo(uint64_t(target)) ? 0 : -1;
    }
    const int whence = origin == FS_SEEK_CUR ? SEEK_CUR : origin == FS_SEEK_END ? SEEK_END : SEEK_SET;
    return fseek(h->file, offset, whence) == 0 ? 0 : -1;
}

int FS_Tell(fileHandle_t handle) {
    fsHandle_t *h = HandleOf(handle, "FS_Tell");
    if (!h)
        return -1;
    if (h->entry)
        return int(h->entry->Position());
    const long pos = ftell(h->file);
    // A failed ftell gives -1 and passes through as it is; a position too large for int gives the
    // same result.
    return pos > INT_MAX ? -1 : int(pos);
}

// Handle 0 is accepted silently, so the result of a failed open can be closed without a test.
void FS_CloseHandle(fileHandle_t handle) {
    if (handle == 0)
        return;
    if (fsHandle_t *h = HandleOf(handle, "FS_CloseHandle"))
        Release(*h);
}

// FS_Shutdown calls this before it clears the search path, while the paks that open readers were
// given still exist. Unfinished replacements are completed here too, unless a write failed.
void FS_CloseAllHandles() {
    for (fsHandle_t &h : handles) {
        if (h.used)
            Release(h);
    }
}
