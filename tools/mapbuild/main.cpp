// tools/mapbuild/main.cpp — kvmapbuild: description file in, IBSP map file out.
#include "tools/args/tool_args.h"
#include "tools/mapbuild/mapbuild.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char **argv) {
    std::vector<const char *> files;
    // No flags and exactly two file names are declared, so a status of -1 guarantees that files[0]
    // and files[1] exist below.
    if (int status = Tool_ParseCommandLine(argc, argv, { "usage: kvmapbuild <description.mapdesc> <map.bsp>", {}, 2 }, &files);
        status >= 0)
        return status;
    const char *input = files[0], *output = files[1];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        fprintf(stderr, "kvmapbuild: cannot read %s\n", input);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        // The whole map is built in memory before the output is opened, so a BuildError leaves an
        // existing map file as it was.
        std::vector<uint8_t> map = mapbuild::BuildMap(mapbuild::ParseDescription(text.str()));
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(map.data()), std::streamsize(map.size()));
        // A failed open puts the stream in the same failed state as a failed write, so one test
        // reports both.
        if (!out) {
            fprintf(stderr, "kvmapbuild: cannot write %s\n", output);
            return 1;
        }
    } catch (const mapbuild::BuildError &e) {
        fprintf(stderr, "kvmapbuild: %s: %s\n", input, e.what());
        return 1;
    }
    return 0;
}
