// kvscript: the text form of a compiled script (see script_writer.h) into the compiled file.
// Usage: kvscript INPUT.txt OUTPUT.ZQT
#include "tools/script/script_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: kvscript INPUT.txt OUTPUT.ZQT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "kvscript: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ScriptText_Compile(text.str(), &bytes, &error)) {
        fprintf(stderr, "kvscript: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) {
        fprintf(stderr, "kvscript: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
