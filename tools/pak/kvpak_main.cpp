// tools/pak/kvpak_main.cpp — kvpak [--store] OUT.pk3 DIR: packs the tree under DIR into a pak.
#include "tools/pak/pak_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv) {
    pakMethod_t method = PAK_DEFLATE;
    int arg = 1;
    if (arg < argc && strcmp(argv[arg], "--store") == 0) {
        method = PAK_STORE;
        arg++;
    }
    if (argc - arg != 2) {
        fprintf(stderr, "usage: kvpak [--store] OUT.pk3 DIR\n");
        return 2;
    }
    const char *out = argv[arg];
    const char *dir = argv[arg + 1];
    PakWriter writer;
    std::string error;
    if (!writer.AddFolder(dir, method, &error) || !writer.WriteToFile(out, &error)) {
        fprintf(stderr, "kvpak: %s\n", error.c_str());
        return 1;
    }
    printf("kvpak: %s: %zu files\n", out, writer.EntryCount());
    return 0;
}
