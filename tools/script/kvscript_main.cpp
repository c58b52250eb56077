// kvscript: the text form of a compiled script (see script_writer.h) into the compiled file.
// Usage: kvscript INPUT.txt OUTPUT.ZQT
#include "tools/args/tool_args.h"
#include "tools/script/script_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Reads the whole input, compiles it in memory and only then opens the output, so a script that
// fails to compile leaves an existing output file untouched. Errors go to stderr with exit code 1.
int main(int argc, char **argv) {
    std::vector<const char *> files;
    // A status of zero or more ends the run as its exit code; a negative one carries on.
    if (int status = Tool_ParseCommandLine(argc, argv, { "usage: kvscript INPUT.txt OUTPUT.ZQT", {}, 2 }, &files); status >= 0)
        return status;
    const char *input = files[0], *output = files[1];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        fprintf(stderr, "kvscript: cannot read %s\n", input);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ScriptText_Compile(text.str(), &bytes, &error)) {
        fprintf(stderr, "kvscript: %s: %s\n", input, error.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing here also catches a failed open or write.
    if (!out.flush()) {
        fprintf(stderr, "kvscript: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
