// tools/pak/kvpak_main.cpp — kvpak [--store] OUT.pk3 DIR: packs the tree under DIR into a pak.
#include "tools/args/tool_args.h"
#include "tools/pak/pak_writer.h"

#include <cstdio>
#include <string>

// Packs one folder into one pak: a PakWriter collects the files in memory, then writes the
// archive, and the first step that fails prints its reason and exits with 1.
int main(int argc, char **argv) {
    bool store = false;
    std::vector<const char *> files;
    // A status of zero or more ends the run as the exit code; a negative one lets packing go on.
    if (int status = Tool_ParseCommandLine(argc, argv, { "usage: kvpak [--store] OUT.pk3 DIR", { { "--store", &store } }, 2 }, &files);
        status >= 0)
        return status;
    const pakMethod_t method = store ? PAK_STORE : PAK_DEFLATE;
    const char *out = files[0];
    const char *dir = files[1];
    PakWriter writer;
    std::string error;
    if (!writer.AddFolder(dir, method, &error) || !writer.WriteToFile(out, &error)) {
        fprintf(stderr, "kvpak: %s\n", error.c_str());
        return 1;
    }
    printf("kvpak: %s: %zu files\n", out, writer.EntryCount());
    return 0;
}
