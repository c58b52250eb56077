// The retail-data import. Plain POSIX file work on the main thread before the engine exists.
#include "host/launcher/sp_import.h"
#include "host/launcher/sp_identity.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glob.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Finds a retail installation and makes its four paks available under the data root, by per-file
// links, by a folder link when those fail, or by copies. Launcher_InteractiveImport drives it: it
// gathers candidates, offers a folder picker, then a file picker, and falls back to a terminal
// prompt when no picker works. A chosen folder goes to Launcher_ImportFolder and chosen files go
// to Launcher_CopyFiles. Success is judged by Launcher_CheckDataRoot on what is really in the data
// root afterwards, not by the steps having run.
const char *const sp_pakNames[SP_PAK_COUNT] = { "pak0.pk3", "pak1.pk3", "pak2.pk3", "pak3.pk3" };

static const char *const folderPickerTitle =
    "Ondresk: Korvath \xE2\x80\x94 select the retail game folder (Cancel = pick individual files)";
static const char *const filePickerTitle = "Select pak0.pk3 .. pak3.pk3";
static const char *const steamFlatpakId = "com.valvesoftware.Steam";

// ---------------------------------------------------------------------------------------------
// The system calls behind the file work, replaceable by tests.

static ssize_t SystemRead(int fd, void *buffer, size_t length) { return ::read(fd, buffer, length); }
static ssize_t SystemWrite(int fd, const void *buffer, size_t length) { return ::write(fd, buffer, length); }
static int SystemSymlink(const char *target, const char *link) { return ::symlink(target, link); }
static int SystemRename(const char *from, const char *to) { return ::rename(from, to); }

// Block reads and writes, link creation and renames of the import go through this table. The
// picker's pipe and the terminal prompt call read directly.
static launcherIo_t launcherIo = { SystemRead, SystemWrite, SystemSymlink, SystemRename };

launcherIo_t &Launcher_Io() { return launcherIo; }
void Launcher_ResetIo() { launcherIo = { SystemRead, SystemWrite, SystemSymlink, SystemRename }; }

// ---------------------------------------------------------------------------------------------
// Small helpers.

static bool IsDirectory(const char *path) {
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder and a dangling one does not.
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static bool IsRegularFile(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

static bool IsSymlink(const char *path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

static bool Exists(const char *path) {   // a dangling link exists too
    struct stat st;
    return lstat(path, &st) == 0;
}

static const char *BaseName(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static bool CopyBounded(char *out, size_t size, const char *text) {
    size_t length = strlen(text);
    // A path that does not fit is refused, not cut, since a shortened path could name another
    // file.
    if (length >= size || length >= LAUNCHER_PATH_SIZE)
        return false;
    memcpy(out, text, length + 1);
    return true;
}

// Appends a name to a ", "-separated list; what does not fit is cut at the buffer's end.
static void AppendToList(char *list, size_t size, const char *name) {
    if (size == 0)
        return;
    size_t used = strlen(list);
    // The separator is written only after a first entry: pak0.pk3 and then pak2.pk3 give
    // "pak0.pk3, pak2.pk3".
    snprintf(list + used, size - used, "%s%s", used ? ", " : "", name);
}

static bool IsTerminal() { return isatty(STDIN_FILENO) == 1; }

// ---------------------------------------------------------------------------------------------
// Completeness.

bool Launcher_PakPresent(const char *path) {
    // Follows links, so a pak link whose target has gone counts as absent. The size floor turns
    // down empty or cut-off files.
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= LAUNCHER_MIN_PAK_SIZE;
}

bool Launcher_IsPakName(const char *baseName) {
    for (const char *name : sp_pakNames)
        if (strcmp(baseName, name) == 0)
            return true;
    return false;
}

// Fills the list with the paks absent from the folder; true when none is.
static bool CheckPaks(const char *folder, char *missing, size_t missingSize) {
    if (missingSize)
        missing[0] = '\0';
    bool complete = true;
    for (const char *name : sp_pakNames) {
        char path[LAUNCHER_PATH_SIZE];
        if (!Launcher_JoinPath(path, sizeof(path), folder, name) || !Launcher_PakPresent(path)) {
            AppendToList(missing, missingSize, name);
            complete = false;
        }
    }
    return complete;
}

// Looks for the port's spelling of the folder first and the retail spelling second. The first one
// that is a folder decides the result, even if it is incomplete and the other is not.
int Launcher_CheckDataRoot(const char *root, char *missing, size_t missingSize) {
    char game[LAUNCHER_PATH_SIZE];
    bool found = Launcher_JoinPath(game, sizeof(game), root, SP_BASEGAME) && IsDirectory(game);
    if (!found)
        found = Launcher_JoinPath(game, sizeof(game), root, SP_RETAIL_BASEGAME) && IsDirectory(game);
    if (!found) {
        if (missingSize)
            snprintf(missing, missingSize, "%s", "baseKV/ (pak0.pk3 .. pak3.pk3)");
        return 0;
    }
    return CheckPaks(game, missing, missingSize) ? 1 : 0;
}

// Accepts the installation folder or the data folder itself. The second case is recognised by
// pak0.pk3 lying directly inside, whatever its size; completeness is for
// Launcher_CheckRetailFolder to judge.
bool Launcher_FindDataFolder(const char *folder, char *dataFolder, size_t size) {
    char path[LAUNCHER_PATH_SIZE];
    for (const char *name : { SP_RETAIL_BASEGAME, SP_BASEGAME })
        if (Launcher_JoinPath(path, sizeof(path), folder, name) && IsDirectory(path))
            return CopyBounded(dataFolder, size, path);
    if (IsDirectory(folder) && Launcher_JoinPath(path, sizeof(path), folder, "pak0.pk3") &&
        IsRegularFile(path))
        return CopyBounded(dataFolder, size, folder);
    return false;
}

bool Launcher_CheckRetailFolder(const char *folder, char *missing, size_t missingSize) {
    char data[LAUNCHER_PATH_SIZE];
    if (!Launcher_FindDataFolder(folder, data, sizeof(data))) {
        if (missingSize)
            snprintf(missing, missingSize, "%s", "BaseKV/, pak0.pk3 .. pak3.pk3");
        return false;
    }
    return CheckPaks(data, missing, missingSize);
}

// ---------------------------------------------------------------------------------------------
// Paths.

bool Launcher_ResolvePath(char *path, size_t size) {
    // Twice the allowed size, so a result that snprintf had to cut is still longer than the limit
    // and is refused below.
    char result[LAUNCHER_PATH_SIZE * 2];
    if (!path[0])
        return false;
    if (path[0] == '~' && (path[1] == '\0' || path[1] == '/')) {
        const char *home = getenv("HOME");
        if (!home || !home[0])
            return false;
        snprintf(result, sizeof(result), "%s%s", home, path + 1);
    } else if (path[0] != '/') {
        char cwd[LAUNCHER_PATH_SIZE];
        if (!getcwd(cwd, sizeof(cwd)))
            return false;
        snprintf(result, sizeof(result), "%s/%s", cwd, path);
    } else {
        snprintf(result, sizeof(result), "%s", path);
    }
    size_t length = strlen(result);
    // "/games/kv//" becomes "/games/kv", while "/" keeps its one slash. Candidates are compared as
    // text, so they need this common form.
    while (length > 1 && result[length - 1] == '/')
        result[--length] = '\0';
    if (length == 0 || length >= LAUNCHER_PATH_SIZE || length >= size)
        return false;
    memcpy(path, result, length + 1);
    return true;
}

bool Launcher_JoinPath(char *out, size_t size, const char *folder, const char *name) {
    size_t folderLength = strlen(folder);
    // An empty folder gets no separator, so joining it with "a" gives "a" and not "/a".
    const char *separator = (folderLength == 0 || folder[folderLength - 1] == '/') ? "" : "/";
    // Measured before writing: "/data" and "pak0.pk3" give 5 + 1 + 8 = 14 characters. On failure
    // the output is left as it was and errno is not set.
    size_t length = folderLength + strlen(separator) + strlen(name);
    if (length == 0 || length >= LAUNCHER_PATH_SIZE || length >= size)
        return false;
    snprintf(out, size, "%s%s%s", folder, separator, name);
    return true;
}

bool Launcher_MakeDirs(const char *path) {
    char work[LAUNCHER_PATH_SIZE];
    if (!CopyBounded(work, sizeof(work), path) || !work[0])
        return false;
    // Cuts the path at each slash in turn: "/a/b/c" creates "/a" and "/a/b" here and "/a/b/c"
    // after the loop. Starting at the second character keeps the leading slash from producing an
    // empty name.
    for (char *p = work + 1; *p; ++p) {
        if (*p != '/')
            continue;
        *p = '\0';
        if (mkdir(work, 0755) != 0 && errno != EEXIST)
            return false;
        *p = '/';
    }
    if (mkdir(work, 0755) != 0 && errno != EEXIST)
        return false;
    // EEXIST is also what mkdir reports for a plain file of that name, so the end result is
    // checked.
    return IsDirectory(work);
}

void Launcher_TrimAnswer(char *text) {
    size_t start = 0, end = strlen(text);
    while (start < end && isspace((unsigned char)text[start]))
        ++start;
    while (end > start && isspace((unsigned char)text[end - 1]))
        --end;
    // Takes off one matching pair of quotes, as left by a pasted or dragged path. Blanks inside
    // the quotes stay, and a lone quote character is kept because it has no partner.
    if (end - start > 1 && (text[start] == '"' || text[start] == '\'') && text[end - 1] == text[start]) {
        ++start;
        --end;
    }
    // The two ranges can overlap, which memcpy does not allow.
    memmove(text, text + start, end - start);
    text[end - start] = '\0';
}

bool Launcher_FindOnPath(const char *name, char *found, size_t size) {
    const char *path = getenv("PATH");
    if (!path || !path[0])
        path = "/usr/local/bin:/usr/bin:/bin";
    // An empty entry in the search path is skipped and does not stand for the current folder.
    while (*path) {
        const char *colon = strchr(path, ':');
        size_t length = colon ? size_t(colon - path) : strlen(path);
        std::string folder(path, length);
        char candidate[LAUNCHER_PATH_SIZE];
        // The regular-file test is needed because a folder with search permission also passes
        // access with X_OK.
        if (!folder.empty() && Launcher_JoinPath(candidate, sizeof(candidate), folder.c_str(), name) &&
            IsRegularFile(candidate) && access(candidate, X_OK) == 0)
            return CopyBounded(found, size, candidate);
        path += length;
        if (*path == ':')
            ++path;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Links.

// An equal link and any file that is not a link are kept; another link is replaced.
static int LinkFile(const char *link, const char *target) {
    struct stat st;
    if (lstat(link, &st) == 0) {
        // A real pak already in the folder, perhaps an earlier copy, is left alone and counts as
        // success. Whether it is large enough is found out by the later check of the data root.
        if (!S_ISLNK(st.st_mode))
            return 0;
        char current[LAUNCHER_PATH_SIZE];
        ssize_t n = readlink(link, current, sizeof(current) - 1);
        if (n >= 0) {
            // readlink does not terminate what it writes, which is why one byte was held back.
            current[n] = '\0';
            if (strcmp(current, target) == 0)
                return 0;
        }
        if (unlink(link) != 0)
            return -1;
    }
    return launcherIo.symlink(target, link);
}

// An equal link is kept, another link is replaced, anything else fails.
static int LinkFolder(const char *link, const char *target) {
    struct stat st;
    if (lstat(link, &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            // The caller prints errno, and lstat succeeded, so the reason has to be set by hand.
            errno = EEXIST;
            return -1;
        }
        char current[LAUNCHER_PATH_SIZE];
        ssize_t n = readlink(link, current, sizeof(current) - 1);
        if (n >= 0) {
            current[n] = '\0';
            if (strcmp(current, target) == 0)
                return 0;
        }
        if (unlink(link) != 0)
            return -1;
    }
    return launcherIo.symlink(target, link);
}

static void RemoveStaging(const char *staging) {
    for (const char *name : sp_pakNames) {
        char path[LAUNCHER_PATH_SIZE];
        if (Launcher_JoinPath(path, sizeof(path), staging, name))
            unlink(path);
    }
    // rmdir removes only an empty folder, so anything besides the four pak names survives and
    // keeps the folder in place.
    rmdir(staging);
}

// "<fixed part><pid>", refused when the fixed part leaves no room for the number.
static bool PidName(char *out, size_t size, const char *first, const char *second) {
    if (strlen(first) + strlen(second) > 4079)
        return false;
    // The process number keeps two imports running at once from using the same temporary name.
    snprintf(out, size, "%s%s%ld", first, second, (long)getpid());
    return true;
}

// An existing real folder gets its links in place, so saves in it are untouched. Otherwise the
// links are made in a staging folder beside it and renamed into position, so the game folder
// appears complete or not at all. Returns 0 on success and -1 on failure.
int Launcher_InstallLinks(const char *root, const char *dataFolder) {
    char game[LAUNCHER_PATH_SIZE], staging[LAUNCHER_PATH_SIZE];
    if (!Launcher_JoinPath(game, sizeof(game), root, SP_BASEGAME))
        return -1;

    struct stat st;
    bool gameExists = lstat(game, &st) == 0;
    bool gameIsLink = gameExists && S_ISLNK(st.st_mode);
    bool useStaging = !gameExists || gameIsLink;
    const char *work = game;
    if (useStaging) {
        if (!PidName(staging, sizeof(staging), root, "/.baseKV.tmp."))
            return -1;
        // Clears what an interrupted import with the same process number may have left; mkdir
        // would fail on it.
        RemoveStaging(staging);
        if (mkdir(staging, 0755) != 0) {
            fprintf(stderr, "import: cannot create %s: %s\n", staging, strerror(errno));
            return -1;
        }
        work = staging;
    } else if (!S_ISDIR(st.st_mode)) {
        return -1;
    }

    printf("  %s: real directory + per-file symlinks (no copy; saves stay here)\n", game);
    for (const char *name : sp_pakNames) {
        char link[LAUNCHER_PATH_SIZE], target[LAUNCHER_PATH_SIZE];
        bool ok = Launcher_JoinPath(link, sizeof(link), work, name) &&
                  Launcher_JoinPath(target, sizeof(target), dataFolder, name);
        // Launcher_JoinPath leaves errno alone, so the message below would otherwise print an
        // unrelated reason.
        if (!ok)
            errno = ENAMETOOLONG;
        if (!ok || LinkFile(link, target) != 0) {
            fprintf(stderr, "import: cannot link %s into %s: %s\n", name, work, strerror(errno));
            // A real game folder keeps the links made before the failure; only a staging folder is
            // taken down.
            if (useStaging)
                RemoveStaging(staging);
            return -1;
        }
    }
    if (!useStaging)
        return 0;

    // With nothing at the destination, one rename finishes the work.
    if (!gameIsLink) {
        if (launcherIo.rename(staging, game) != 0) {
            fprintf(stderr, "import: cannot install %s: %s\n", game, strerror(errno));
            RemoveStaging(staging);
            return -1;
        }
        return 0;
    }

    // The old folder link is set aside, not removed, so a failed swap can put it back.
    char aside[LAUNCHER_PATH_SIZE];
    if (!PidName(aside, sizeof(aside), game, ".old.")) {
        RemoveStaging(staging);
        return -1;
    }
    // A leftover under this name could block the rename or be mistaken for the link set aside now.
    unlink(aside);
    // A folder cannot be renamed over a link, so the link has to move first.
    if (launcherIo.rename(game, aside) != 0) {
        fprintf(stderr, "import: cannot move %s aside: %s\n", game, strerror(errno));
        RemoveStaging(staging);
        return -1;
    }
    if (launcherIo.rename(staging, game) != 0) {
        fprintf(stderr, "import: cannot install %s: %s\n", game, strerror(errno));
        // Puts the old folder link back, so a failed swap leaves the data root as it was before
        // the import.
        launcherIo.rename(aside, game);
        RemoveStaging(staging);
        return -1;
    }
    // Removes the link alone; the retail folder it pointed to is not touched.
    unlink(aside);
    return 0;
}

int Launcher_ImportFolder(const char *root, const char *retailFolder) {
    char missing[512], data[LAUNCHER_PATH_SIZE];
    if (!Launcher_CheckRetailFolder(retailFolder, missing, sizeof(missing))) {
        fprintf(stderr, "import: %s is not a complete retail folder (missing: %s)\n", retailFolder, missing);
        return -1;
    }
    // The check above reports only completeness, so the data folder's path is looked up again
    // here.
    if (!Launcher_FindDataFolder(retailFolder, data, sizeof(data)))
        return -1;
    if (!Launcher_MakeDirs(root)) {
        fprintf(stderr, "import: cannot create data root %s: %s\n", root, strerror(errno));
        return -1;
    }
    // A folder link is the second choice because the engine then writes its saves and
    // configuration through it into the retail folder.
    if (Launcher_InstallLinks(root, data) != 0) {
        printf("  WARNING: per-file symlinks failed; falling back to a folder symlink\n"
               "           (the engine will write saves/config into %s)\n", data);
        char game[LAUNCHER_PATH_SIZE];
        if (!Launcher_JoinPath(game, sizeof(game), root, SP_BASEGAME))
            return -1;
        // A real folder may hold saves, so it is never replaced by a link. A dangling link passes
        // this test and is replaced.
        if (Exists(game) && !IsSymlink(game)) {
            fprintf(stderr, "import: cannot fall back: %s is a real directory\n", game);
            return -1;
        }
        if (LinkFolder(game, data) != 0) {
            fprintf(stderr, "import: cannot create symlink %s: %s\n", game, strerror(errno));
            return -1;
        }
    }
    // Needed although the linking succeeded: a file already in a real game folder is kept, and if
    // it is too small the root is still incomplete.
    if (!Launcher_CheckDataRoot(root, missing, sizeof(missing))) {
        fprintf(stderr, "import: data root still incomplete after import (missing: %s)\n", missing);
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Copies.

// Reads until the block is full, the file ends or an error comes: a short read in the middle
// of a file is not its end.
static ssize_t ReadBlock(int fd, char *buffer, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        ssize_t n = launcherIo.read(fd, buffer + filled, size - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        filled += size_t(n);
    }
    // Anything less than a full block means the end of the file, and CopyOne relies on that.
    return ssize_t(filled);
}

static bool WriteBlock(int fd, const char *buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = launcherIo.write(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of nothing sets no error, so one is supplied for the message the caller
            // prints.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Writes to "<name>.tmp" and renames at the end, so a pak under its real name is never half
// written and an older one survives a failed copy. The buffer must hold LAUNCHER_COPY_BLOCK bytes.
static int CopyOne(const char *source, const char *game, char *buffer) {
    const char *name = BaseName(source);
    char target[LAUNCHER_PATH_SIZE], temp[LAUNCHER_PATH_SIZE];
    if (!Launcher_JoinPath(target, sizeof(target), game, name) ||
        snprintf(temp, sizeof(temp), "%s.tmp", target) >= int(sizeof(temp) - 1)) {
        fprintf(stderr, "import: cannot create %s: %s\n", target, strerror(ENAMETOOLONG));
        return -1;
    }
    int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        fprintf(stderr, "import: cannot open %s: %s\n", source, strerror(errno));
        return -1;
    }
    int out = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        fprintf(stderr, "import: cannot create %s: %s\n", temp, strerror(errno));
        close(in);
        return -1;
    }
    struct stat st;
    // -1 means the size is unknown, and the progress line then leaves out the total.
    long long total = (fstat(in, &st) == 0 && st.st_size > 0) ? (long long)st.st_size : -1;

    printf("  copying %s", name);
    // The line has no newline yet, so it would otherwise sit in the output buffer during the copy.
    fflush(stdout);
    long long copied = 0, reported = 0;
    bool failed = false;
    for (;;) {
        ssize_t n = ReadBlock(in, buffer, LAUNCHER_COPY_BLOCK);
        if (n < 0) {
            fprintf(stderr, "\nimport: read failed on %s\n", source);
            failed = true;
            break;
        }
        if (n > 0 && !WriteBlock(out, buffer, size_t(n))) {
            fprintf(stderr, "\nimport: write failed on %s: %s\n", temp, strerror(errno));
            failed = true;
            break;
        }
        copied += n;
        // Reports by distance since the last report, not per block. The shift by 20 turns bytes
        // into megabytes: 5242880 prints as 5.
        if (copied - reported >= LAUNCHER_COPY_REPORT) {
            reported = copied;
            if (total >= 0)
                printf("\r  copying %s: %lld / %lld MB", name, copied >> 20, total >> 20);
            else
                printf("\r  copying %s: %lld MB", name, copied >> 20);
            fflush(stdout);
        }
        // A file whose size is an exact multiple of the block takes one more pass, which reads 0
        // bytes and ends here.
        if (n < LAUNCHER_COPY_BLOCK)
            break;
    }
    close(in);
    // Some file systems report a failed write only on close, so the copy is not accepted before
    // this succeeds.
    if (close(out) != 0 && !failed) {
        fprintf(stderr, "\nimport: write failed on %s: %s\n", temp, strerror(errno));
        failed = true;
    }
    if (failed) {
        unlink(temp);
        return -1;
    }
    if (launcherIo.rename(temp, target) != 0) {
        fprintf(stderr, "\nimport: cannot rename %s -> %s: %s\n", temp, target, strerror(errno));
        unlink(temp);
        return -1;
    }
    printf("\r  copied %s (%lld MB)\n", name, copied >> 20);
    fflush(stdout);
    return 0;
}

// Copies the files in order and stops at the first failure; those already copied stay. A result of
// 0 does not mean that the set is complete, since other names are skipped and the list may be
// short, so the callers check the data root afterwards.
int Launcher_CopyFiles(const char *root, const char *const *files, int count) {
    char game[LAUNCHER_PATH_SIZE];
    if (!Launcher_MakeDirs(root)) {
        fprintf(stderr, "import: cannot create data root %s: %s\n", root, strerror(errno));
        return -1;
    }
    if (!Launcher_JoinPath(game, sizeof(game), root, SP_BASEGAME))
        return -1;
    struct stat st;
    if (lstat(game, &st) == 0) {
        // Copying through a folder link would write into the folder it points to, so the link
        // gives way to a real folder. Only the link is removed.
        if (S_ISLNK(st.st_mode)) {
            printf("  replacing the %s symlink with a real directory for the copies\n", game);
            if (unlink(game) != 0) {
                fprintf(stderr, "import: cannot remove %s: %s\n", game, strerror(errno));
                return -1;
            }
        } else if (!S_ISDIR(st.st_mode)) {
            fprintf(stderr, "import: %s exists and is not a directory\n", game);
            return -1;
        }
    }
    // An existing folder is fine: by now anything else under that name has been removed or
    // refused.
    if (mkdir(game, 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "import: cannot create %s: %s\n", game, strerror(errno));
        return -1;
    }

    std::unique_ptr<char[]> buffer;
    for (int i = 0; i < count; ++i) {
        const char *source = files[i];
        if (!Launcher_IsPakName(BaseName(source))) {
            printf("  skipping %s (not one of pak0.pk3 .. pak3.pk3)\n", source);
            continue;
        }
        if (!Launcher_PakPresent(source)) {
            fprintf(stderr, "import: %s is empty or too small to be a retail pak\n", source);
            return -1;
        }
        // Allocated at the first file that needs copying and then shared by the rest.
        if (!buffer) {
            buffer.reset(new (std::nothrow) char[LAUNCHER_COPY_BLOCK]);
            if (!buffer) {
                fprintf(stderr, "import: out of memory\n");
                return -1;
            }
        }
        if (CopyOne(source, game, buffer.get()) != 0)
            return -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Candidates.

bool Launcher_AddCandidate(launcherCandidates_t &list, const char *path) {
    // The list does not grow past its limit. A false result also covers a duplicate, an unusable
    // path and an incomplete folder, and the search treats them alike.
    if (list.size() >= LAUNCHER_MAX_CANDIDATES)
        return false;
    char resolved[LAUNCHER_PATH_SIZE], missing[256];
    if (!CopyBounded(resolved, sizeof(resolved), path) || !Launcher_ResolvePath(resolved, sizeof(resolved)))
        return false;
    if (!Launcher_CheckRetailFolder(resolved, missing, sizeof(missing)))
        return false;
    // Compares resolved text, so one folder reached by two different links is listed twice.
    for (const std::string &known : list)
        if (known == resolved)
            return false;
    list.push_back(resolved);
    return true;
}

static void AddGlob(launcherCandidates_t &list, const std::string &pattern) {
    glob_t matches;
    if (glob(pattern.c_str(), GLOB_ONLYDIR, nullptr, &matches) == 0)
        for (size_t i = 0; i < matches.gl_pathc; ++i)
            if (IsDirectory(matches.gl_pathv[i]))
                Launcher_AddCandidate(list, matches.gl_pathv[i]);
    globfree(&matches);
}

// Each "path" key of a Steam library list names a library folder.
static void AddSteamLibraries(launcherCandidates_t &list, const std::string &listFile) {
    FILE *f = fopen(listFile.c_str(), "r");
    if (!f)
        return;
    char line[2048];
    while (fgets(line, sizeof(line), f)) {
        const char *key = strstr(line, "\"path\"");
        if (!key)
            continue;
        const char *p = key + 6;
        while (*p && isspace((unsigned char)*p))
            ++p;
        if (*p != '"')
            continue;
        const char *end = strchr(++p, '"');
        // An empty value would turn the pattern into a search from the file system's root.
        if (!end || end == p)
            continue;
        AddGlob(list, std::string(p, end) + "/steamapps/common/*");
    }
    fclose(f);
}

// Goes from exact folder names to broad patterns. The order shows: the first hit is where the
// folder picker starts and is number 1 in the terminal prompt. Without HOME nothing is searched.
void Launcher_FindCandidates(launcherCandidates_t &list) {
    const char *homeEnv = getenv("HOME");
    if (!homeEnv || !homeEnv[0])
        return;
    std::string home = homeEnv;
    for (const char *place : { "/Ondresk Korvath", "/Games/Ondresk Korvath", "/.local/share/Ondresk Korvath" })
        Launcher_AddCandidate(list, (home + place).c_str());
    for (const char *pattern : { "/GOG Games/*", "/Games/*", "/.steam/steam/steamapps/common/*",
                                 "/.local/share/Steam/steamapps/common/*" })
        AddGlob(list, home + pattern);
    AddGlob(list, home + "/.var/app/" + steamFlatpakId + "/.local/share/Steam/steamapps/common/*");
    AddSteamLibraries(list, home + "/.steam/steam/steamapps/libraryfolders.vdf");
    AddSteamLibraries(list, home + "/.local/share/Steam/steamapps/libraryfolders.vdf");
}

// ---------------------------------------------------------------------------------------------
// Pickers.

int Launcher_CaptureOutput(const char *program, const char *const *args, char *answer, size_t capacity) {
    int fds[2];
    // Close-on-exec removes both pipe ends from the new program; the copy that dup2 puts on
    // standard output does not inherit the flag and stays open.
    if (capacity == 0 || pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        dup2(fds[1], STDOUT_FILENO);
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        execv(program, const_cast<char *const *>(args));
        // Reached only if execv fails. The parent sees 127, neither 0 nor 1, and reports a
        // failure, not a cancelled choice.
        _exit(127);
    }
    // While the parent held this end open, the read loop would never see the end of the output.
    close(fds[1]);

    size_t kept = 0;
    bool dropping = false;
    char piece[4096];
    for (;;) {
        ssize_t n = read(fds[0], piece, sizeof(piece));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Once a piece is dropped nothing later is kept, so the answer is never text from
        // both sides of a hole.
        if (!dropping && kept + size_t(n) < capacity) {
            memcpy(answer + kept, piece, size_t(n));
            kept += size_t(n);
        } else {
            dropping = true;
        }
    }
    answer[kept] = '\0';
    close(fds[0]);

    int status = 0;
    // Waiting also clears the finished child from the process table. A signal can interrupt the
    // wait, which then starts again.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (WIFSIGNALED(status) || !WIFEXITED(status))
        return -1;
    if (WEXITSTATUS(status) == 1)
        return 0;
    if (WEXITSTATUS(status) != 0)
        return -1;
    Launcher_TrimAnswer(answer);
    return answer[0] ? 1 : 0;
}

static bool HasDisplay() {
    const char *x = getenv("DISPLAY"), *wayland = getenv("WAYLAND_DISPLAY");
    return (x && x[0]) || (wayland && wayland[0]);
}

// Mode 1 picks a folder; any other mode picks several files, one path per line. Returns as
// Launcher_CaptureOutput does, with -1 also meaning that there is no display or no usable picker.
int Launcher_RunFolderPicker(int mode, const char *start, char *answer, size_t capacity) {
    if (!HasDisplay())
        return -1;
    char program[LAUNCHER_PATH_SIZE];
    if (Launcher_FindOnPath("zenity", program, sizeof(program))) {
        // The argument arrays keep only pointers into these strings, so the strings must outlive
        // the call.
        std::string filename = std::string("--filename=") + std::string(start[0] ? start : "/").substr(0, 4095);
        std::string title = std::string("--title=") + (mode == 1 ? folderPickerTitle : filePickerTitle);
        const char *folderArgs[] = { "zenity", "--file-selection", "--directory", title.c_str(), filename.c_str(), nullptr };
        const char *fileArgs[] = { "zenity", "--file-selection", "--multiple", "--separator=\n", title.c_str(),
                                   filename.c_str(), nullptr };
        int result = Launcher_CaptureOutput(program, mode == 1 ? folderArgs : fileArgs, answer, capacity);
        // A cancelled dialog is an answer too, so the second program is not opened after it. Only
        // a failure moves on.
        if (result == 0 || result == 1)
            return result;
    }
    if (Launcher_FindOnPath("kdialog", program, sizeof(program))) {
        const char *folderArgs[] = { "kdialog", "--title", folderPickerTitle, "--getexistingdirectory", start, nullptr };
        const char *fileArgs[] = { "kdialog", "--title", filePickerTitle, "--getopenfilename", start, "*.pk3",
                                   "--multiple", "--separate-output", nullptr };
        int result = Launcher_CaptureOutput(program, mode == 1 ? folderArgs : fileArgs, answer, capacity);
        return result < 0 ? -1 : result;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// The terminal prompt.

// One line from standard input, read a byte at a time so nothing after it is consumed; the
// rest of an over-long line is dropped. False at the end of input.
static bool ReadLine(char *line, size_t size) {
    size_t length = 0;
    bool any = false;
    for (;;) {
        char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Tells an empty line, which returns true, from the end of input, which returns false. A
        // last line without a newline still counts.
        any = true;
        if (c == '\n')
            break;
        if (length + 1 < size)
            line[length++] = c;
    }
    line[length] = '\0';
    return any;
}

// Accepts digits alone, from 1 to the count. "2" with three candidates picks the second; "2games",
// or "7" with three candidates, is left to be read as a path.
static bool IsCandidateNumber(const char *text, int count, int *number) {
    if (!isdigit((unsigned char)text[0]))
        return false;
    long value = 0;
    for (const char *p = text; *p; ++p) {
        // Stops before another digit could overflow the value.
        if (!isdigit((unsigned char)*p) || value > LAUNCHER_MAX_CANDIDATES)
            return false;
        value = value * 10 + (*p - '0');
    }
    if (value < 1 || value > count)
        return false;
    *number = int(value);
    return true;
}

// Repeats until an import succeeds, the user cancels, input ends or the twelfth failed answer.
// Blank lines and a pak that was copied while others are still missing do not count as failures,
// so the paks can be given one at a time.
int Launcher_PromptTerminal(const char *root, const launcherCandidates_t &candidates) {
    int invalid = 0;
    for (;;) {
        printf("Retail folders found on this machine:\n");
        if (candidates.empty())
            printf("    (none)\n");
        for (size_t i = 0; i < candidates.size(); ++i)
            printf("    [%d] %s\n", int(i + 1), candidates[i].c_str());
        printf("\nEnter a number, the path to the retail folder, the path to one\n"
               "game file (pak0.pk3 .. pak3.pk3), or 'q' to cancel:\n> ");
        fflush(stdout);

        char line[LAUNCHER_PATH_SIZE];
        // Without this exit a closed standard input would make the loop spin for ever.
        if (!ReadLine(line, sizeof(line)))
            return LAUNCHER_EXIT_CANCELLED;
        Launcher_TrimAnswer(line);
        if (!line[0])
            continue;
        if (!strcmp(line, "q") || !strcmp(line, "Q") || !strcmp(line, "quit"))
            return LAUNCHER_EXIT_CANCELLED;
        int number;
        // The number is replaced by its path, so both kinds of answer go through the same steps
        // below.
        if (IsCandidateNumber(line, int(candidates.size()), &number))
            snprintf(line, sizeof(line), "%s", candidates[number - 1].c_str());

        if (!Launcher_ResolvePath(line, sizeof(line))) {
            printf("That path could not be resolved.\n");
            if (++invalid > 11)
                return LAUNCHER_EXIT_INVALID;
            continue;
        }
        char missing[512];
        if (IsDirectory(line)) {
            if (Launcher_ImportFolder(root, line) == 0)
                return LAUNCHER_EXIT_OK;
            // Asks again only to choose the message: a complete folder that failed to import
            // points to trouble in the data root.
            if (Launcher_CheckRetailFolder(line, missing, sizeof(missing)))
                printf("\nCould not link the game data from that folder (check permissions on %s).\n\n", root);
            else
                printf("\nThat folder is not a complete retail install (missing: %s).\n"
                       "Pick the folder that contains BaseKV/, or select the files.\n\n", missing);
        } else if (!IsRegularFile(line)) {
            printf("No such file or folder: %s\n\n", line);
        } else if (!Launcher_IsPakName(BaseName(line))) {
            printf("%s is not one of the required game files.\n\n", line);
        } else {
            const char *files[] = { line };
            if (Launcher_CopyFiles(root, files, 1) != 0) {
                printf("Could not import %s.\n\n", line);
            } else {
                if (Launcher_CheckDataRoot(root, missing, sizeof(missing)))
                    return LAUNCHER_EXIT_OK;
                printf("Imported %s. Still missing: %s\n\n", BaseName(line), missing);
                continue;
            }
        }
        if (++invalid > 11) {
            printf("Too many invalid selections.\n");
            return LAUNCHER_EXIT_INVALID;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The interactive import.

void Launcher_PrintInstructions(const char *root) {
    printf("\n"
           "Ondresk: Halvern - Korvath needs the data from your retail copy:\n"
           "\n"
           "    pak0.pk3  pak1.pk3  pak2.pk3  pak3.pk3   (in the game's BaseKV folder)\n"
           "\n"
           "Put them here:\n"
           "    %s/baseKV/\n"
           "\n"
           "or point the engine at an existing retail install:\n"
           "    halvernsp --import-from \"/path/to/Ondresk Korvath\"\n"
           "\n"
           "Nothing is downloaded and no retail data is shipped with the port.\n", root);
}

static int FilePickerStep(const char *root, const launcherCandidates_t &candidates);

// Each result of the folder picker has its own way on: no picker leads to the terminal, while a
// cancelled dialog or an unsuitable folder leads to the file picker. Returns one of the
// LAUNCHER_EXIT codes.
int Launcher_InteractiveImport(const char *root) {
    launcherCandidates_t candidates;
    Launcher_FindCandidates(candidates);
    const char *home = getenv("HOME");
    std::string start = !candidates.empty() ? candidates[0] : (home ? home : "/");

    Launcher_PrintInstructions(root);
    char missing[512];
    // Run for its list alone; the import goes ahead whatever the result.
    if (!Launcher_CheckDataRoot(root, missing, sizeof(missing)) && missing[0])
        printf("\nStill missing: %s\n", missing);
    printf("\n");
    fflush(stdout);

    int result;
    std::unique_ptr<char[]> answer(new char[LAUNCHER_PATH_SIZE]);
    int picked = Launcher_RunFolderPicker(1, start.c_str(), answer.get(), LAUNCHER_PATH_SIZE);
    if (picked < 0) {
        // With no terminal on standard input nobody could answer the prompt, so the printed
        // instructions are all that is left.
        if (!IsTerminal()) {
            printf("No graphical file picker (zenity/kdialog) and no terminal to\n"
                   "prompt on. Follow the instructions above, then run again.\n");
            fflush(stdout);
            return LAUNCHER_EXIT_NO_PICKER;
        }
        printf("No graphical file picker found; using the terminal prompt.\n");
        result = Launcher_PromptTerminal(root, candidates);
    } else if (picked == 0) {
        printf("\nFolder selection cancelled; select the individual game files instead.\n");
        result = FilePickerStep(root, candidates);
    } else if (!IsDirectory(answer.get())) {
        printf("\nThat is not a folder; select the individual game files instead.\n");
        result = FilePickerStep(root, candidates);
    } else if (Launcher_ImportFolder(root, answer.get()) == 0) {
        result = LAUNCHER_EXIT_OK;
    } else {
        printf("\nThat folder is not a complete retail install.\nSelect the individual game files instead.\n");
        result = FilePickerStep(root, candidates);
    }
    if (result == LAUNCHER_EXIT_OK)
        printf("\nImport complete: %s/baseKV\n", root);
    fflush(stdout);
    return result;
}

static int FilePickerStep(const char *root, const launcherCandidates_t &candidates) {
    const char *home = getenv("HOME");
    const char *start = (home && home[0]) ? home : "/";
    // Larger than the folder answer's buffer because it may hold several paths.
    enum { ANSWER_SIZE = 16384 };
    std::unique_ptr<char[]> answer(new char[ANSWER_SIZE]);
    fflush(stdout);
    int picked = Launcher_RunFolderPicker(0, start, answer.get(), ANSWER_SIZE);
    if (picked == 0)
        return LAUNCHER_EXIT_CANCELLED;
    if (picked < 0) {
        if (!IsTerminal())
            return LAUNCHER_EXIT_NO_PICKER;
        return Launcher_PromptTerminal(root, candidates);
    }

    std::vector<std::string> files;
    // Cuts the answer in place at each line end. Empty pieces, such as the one after a final
    // newline or between \r and \n, are skipped, and pieces beyond the limit are not read.
    for (char *piece = answer.get(); piece && files.size() < LAUNCHER_MAX_PICKED_FILES;) {
        char *end = strpbrk(piece, "\r\n");
        if (end)
            *end = '\0';
        Launcher_TrimAnswer(piece);
        if (piece[0])
            files.push_back(piece);
        piece = end ? end + 1 : nullptr;
    }
    if (files.empty()) {
        printf("No files were selected.\n");
        return LAUNCHER_EXIT_CANCELLED;
    }
    std::vector<const char *> paths;
    for (const std::string &file : files) {
        // Stricter than Launcher_CopyFiles, which skips foreign names: here one wrong name refuses
        // the whole selection before anything is copied.
        if (!Launcher_IsPakName(BaseName(file.c_str()))) {
            fprintf(stderr, "import: %s is not one of pak0.pk3 .. pak3.pk3\n", file.c_str());
            return LAUNCHER_EXIT_INVALID;
        }
        // The pointer belongs to a string in files, so files must not change until the copy is
        // done.
        paths.push_back(file.c_str());
    }
    if (Launcher_CopyFiles(root, paths.data(), int(paths.size())) != 0)
        return LAUNCHER_EXIT_INVALID;
    char missing[512];
    // The selection may hold fewer than four paks and still succeed, provided the others are
    // already in the data root.
    if (!Launcher_CheckDataRoot(root, missing, sizeof(missing))) {
        fprintf(stderr, "import: still missing: %s\n", missing);
        return LAUNCHER_EXIT_INVALID;
    }
    return LAUNCHER_EXIT_OK;
}
