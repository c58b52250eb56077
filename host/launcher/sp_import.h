// host/launcher/sp_import.h — bringing the retail game data into the data root before the engine starts:
// the completeness checks, the search for retail installations, the desktop pickers and the
// terminal prompt, and the link or copy into "<root>/baseKV". Progress goes to standard output,
// "import:" failures to standard error.
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include <sys/types.h>

enum {
    LAUNCHER_PATH_SIZE = 4096,      // every path here is at most 4095 characters
    LAUNCHER_MAX_CANDIDATES = 64,
    LAUNCHER_MAX_PICKED_FILES = 16,
    LAUNCHER_COPY_BLOCK = 1048576,
    LAUNCHER_COPY_REPORT = 33554432,
    LAUNCHER_MIN_PAK_SIZE = 1024,
};

// Exit codes of the import path.
enum launcherExit_t {
    LAUNCHER_EXIT_OK = 0,
    LAUNCHER_EXIT_CANCELLED = 2,
    LAUNCHER_EXIT_INVALID = 3,
    LAUNCHER_EXIT_NO_PICKER = 4,
};

// Completeness.
bool Launcher_PakPresent(const char *path);   // a regular file (links followed) of at least 1024 bytes
bool Launcher_IsPakName(const char *baseName);
int  Launcher_CheckDataRoot(const char *root, char *missing, size_t missingSize);   // 1 complete
bool Launcher_CheckRetailFolder(const char *folder, char *missing, size_t missingSize);
bool Launcher_FindDataFolder(const char *folder, char *dataFolder, size_t size);

// Path helpers; paths longer than 4095 characters fail.
bool Launcher_ResolvePath(char *path, size_t size);   // in place: "~", relative, trailing "/"
bool Launcher_JoinPath(char *out, size_t size, const char *folder, const char *name);
bool Launcher_MakeDirs(const char *path);
void Launcher_TrimAnswer(char *text);
bool Launcher_FindOnPath(const char *name, char *found, size_t size);

// Putting the data in place.
int Launcher_InstallLinks(const char *root, const char *dataFolder);   // 0 ok, -1 failed
int Launcher_ImportFolder(const char *root, const char *retailFolder);
int Launcher_CopyFiles(const char *root, const char *const *files, int count);

// Finding and choosing a retail installation.
typedef std::vector<std::string> launcherCandidates_t;
bool Launcher_AddCandidate(launcherCandidates_t &list, const char *path);
void Launcher_FindCandidates(launcherCandidates_t &list);   // under HOME, when set
int  Launcher_CaptureOutput(const char *program, const char *const *args, char *answer, size_t capacity);
int  Launcher_RunFolderPicker(int mode, const char *start, char *answer, size_t capacity);
int  Launcher_PromptTerminal(const char *root, const launcherCandidates_t &candidates);
void Launcher_PrintInstructions(const char *root);
int  Launcher_InteractiveImport(const char *root);   // 0 complete, else 2, 3 or 4

// The system calls the import makes on files, so tests can fail one of them on purpose.
struct launcherIo_t {
    ssize_t (*read)(int fd, void *buffer, size_t length);
    ssize_t (*write)(int fd, const void *buffer, size_t length);
    int (*symlink)(const char *target, const char *link);
    int (*rename)(const char *from, const char *to);
};
launcherIo_t &Launcher_Io();
void Launcher_ResetIo();
