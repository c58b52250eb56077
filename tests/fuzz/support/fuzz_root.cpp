// tests/fuzz/support/fuzz_root.cpp — the scratch data root shared by the fuzz targets.
#include "tests/fuzz/support/fuzz_root.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

std::string scratchRoot;

void RemoveRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchRoot, ignored);
}

// A memory-backed folder keeps each input's file off the disk: on a disk the rewrite of a file
// flushes it, which costs far more than the reader it feeds.
std::string ScratchParent() {
    if (access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    const char *tmp = getenv("TMPDIR");
    return tmp && tmp[0] ? tmp : "/tmp";
}

} // namespace

void Fuzz_SilenceConsole() {
    if (!freopen("/dev/null", "w", stdout))
        abort();
    Com_SetPrintSink([](const char *) {});
}

std::string Fuzz_StartFileSystem(const char *tag) {
    Fuzz_SilenceConsole();
    std::string pattern = ScratchParent() + "/kvfuzz" + tag + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        abort();
    scratchRoot = pattern;
    atexit(RemoveRoot);
    std::filesystem::create_directories(scratchRoot + "/base/baseKV");
    std::filesystem::create_directories(scratchRoot + "/home/baseKV");
    Cbuf_Init();
    Cmd_Init();
    Cvar_Init();
    Cvar_Assign("fs_basepath", (scratchRoot + "/base").c_str());
    Cvar_Assign("fs_homepath", (scratchRoot + "/home").c_str());
    FS_InitFilesystem();
    return scratchRoot;
}

void Fuzz_WriteOsFile(const std::string &osPath, const void *data, size_t size) {
    FILE *f = fopen(osPath.c_str(), "wb");
    if (!f)
        abort();
    const bool ok = fwrite(data, 1, size, f) == size;
    if (fclose(f) != 0 || !ok)
        abort();
}
