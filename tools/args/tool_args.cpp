// The tools' shared command line: see tool_args.h.
#include "tools/args/tool_args.h"

#include <cstdio>
#include <cstring>

namespace {

// Returns the refusal status so a caller can end with "return Refuse(...)". The word is printed
// straight after the reason, so a reason that takes a word ends in a space and the others pass "".
int Refuse(const toolCommandLine_t &line, const char *program, const char *reason, const char *word) {
    fprintf(stderr, "%s: %s%s\n%s\n", program, reason, word, line.usage);
    return 2;
}

} // namespace

int Tool_ParseCommandLine(int argc, char **argv, const toolCommandLine_t &line, std::vector<const char *> *files) {
    const char *program = argc > 0 && argv[0] ? argv[0] : "tool";
    if (const char *slash = strrchr(program, '/'))
        program = slash + 1;
    files->clear();
    bool optionsEnded = false;
    for (int i = 1; i < argc; i++) {
        const char *word = argv[i];
        // An empty argument counts as a file name, since its first character is the terminating
        // zero, while a lone "-" is matched as an option.
        if (optionsEnded || word[0] != '-') {
            files->push_back(word);
            continue;
        }
        if (strcmp(word, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        // Help ends the parse at once, before the file names are counted, but an unknown option
        // standing earlier is refused first.
        if (strcmp(word, "--help") == 0 || strcmp(word, "-h") == 0) {
            printf("%s\n", line.usage);
            return 0;
        }
        bool known = false;
        for (const toolFlag_t &flag : line.flags)
            if (strcmp(word, flag.name) == 0) {
                *flag.set = true;
                known = true;
            }
        if (!known)
            return Refuse(line, program, "unknown option ", word);
    }
    if (int(files->size()) < line.files)
        return Refuse(line, program, "too few file names", "");
    if (int(files->size()) > line.files && !line.orMore)
        return Refuse(line, program, "too many file names", "");
    return -1;
}
