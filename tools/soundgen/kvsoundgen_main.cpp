// tools/soundgen/kvsoundgen_main.cpp — kvsoundgen OUT_DIR STAMP LIST...: makes every sound the
// lists name under OUT_DIR, then touches STAMP so the build knows the set is complete. A sound
// named by two rows (two lists may share one) is made once, from its first row.
#include "tools/args/tool_args.h"
#include "tools/soundgen/soundgen.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

int main(int argc, char **argv) {
    std::vector<const char *> names;
    if (int status = Tool_ParseCommandLine(argc, argv, { "usage: kvsoundgen OUT_DIR STAMP LIST...", {}, 3, true }, &names);
        status >= 0)
        return status;
    const std::filesystem::path out = names[0];
    std::vector<soundRow_t> rows;
    for (size_t i = 2; i < names.size(); i++) {
        std::ifstream in(names[i], std::ios::binary);
        if (!in) {
            fprintf(stderr, "kvsoundgen: cannot read %s\n", names[i]);
            return 1;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        if (!SoundGen_ParseList(text, names[i], rows, &why)) {
            fprintf(stderr, "kvsoundgen: %s\n", why.c_str());
            return 1;
        }
    }
    std::set<std::string> made;
    for (const soundRow_t &row : rows) {
        const std::string file = SoundGen_FilePath(row.path);
        if (!made.insert(file).second)
            continue;
        const std::filesystem::path path = out / file;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        const std::vector<uint8_t> wav = SoundGen_MakeWav(row);
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char *>(wav.data()), std::streamsize(wav.size()));
        if (!f) {
            fprintf(stderr, "kvsoundgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    std::ofstream stamp(names[1], std::ios::binary);
    if (!stamp) {
        fprintf(stderr, "kvsoundgen: cannot write %s\n", names[1]);
        return 1;
    }
    printf("kvsoundgen: %zu sounds\n", made.size());
    return 0;
}
