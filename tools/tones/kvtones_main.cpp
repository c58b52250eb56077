// kvtones: writes the sounds of a tones file (see tones.h) under a folder, then touches a stamp.
//   usage: kvtones ROWS OUT_DIR STAMP
#include "tools/tones/tones.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

// Reads and checks the whole rows file before writing anything, so a bad row leaves the output
// folder as it was. Each tone is then rendered in memory and written under OUT_DIR, and the stamp
// is opened last, so a failed run does not touch it.
int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: kvtones ROWS OUT_DIR STAMP\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "kvtones: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<tones::Tone> rows;
    std::string why;
    if (!tones::Parse(text.str(), &rows, &why)) {
        fprintf(stderr, "kvtones: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    for (const tones::Tone &tone : rows) {
        const std::filesystem::path path = std::filesystem::path(argv[2]) / tone.path;
        // The error code keeps this call from throwing; a folder that could not be made shows up
        // as a failed write below.
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        const std::vector<uint8_t> bytes = tones::Render(tone);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        // Flushing pushes out buffered bytes before the check, and a failed open is caught here
        // too.
        if (!out.flush()) {
            fprintf(stderr, "kvtones: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    std::ofstream stamp(argv[3], std::ios::trunc);
    return stamp ? 0 : 1;
}
