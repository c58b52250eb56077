// tools/mapbuild/main.cpp — kvmapbuild: description file in, IBSP map file out.
#include "tools/mapbuild/mapbuild.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: kvmapbuild <description.mapdesc> <map.bsp>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "kvmapbuild: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        std::vector<uint8_t> map = mapbuild::BuildMap(mapbuild::ParseDescription(text.str()));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(map.data()), std::streamsize(map.size()));
        if (!out) {
            fprintf(stderr, "kvmapbuild: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const mapbuild::BuildError &e) {
        fprintf(stderr, "kvmapbuild: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
