// tools/args/tool_args.h — the command line of our tools. "--help" (or "-h") prints the usage and
// ends with status 0; an option the tool does not know, or the wrong number of file names, prints
// the reason and the usage and ends with status 2. Anything starting with "-" is an option, never
// a file name, up to a "--" after which every word is a file name.
#pragma once
#include <vector>

struct toolFlag_t {
    const char *name;   // "--store"
    bool *set;          // set to true when the flag is given
};

struct toolCommandLine_t {
    const char *usage;                // the whole usage line: "usage: kvpak [--store] OUT.pk3 DIR"
    std::vector<toolFlag_t> flags;    // the flags the tool takes (none take a value)
    int files;                        // how many file names it takes
    bool orMore = false;              // then "files" is the least it takes ("LIST...")
};

// Fills *files with the file names in order. Returns -1 when the tool is to go on, else the
// status its main returns at once (the usage or the refusal already printed).
int Tool_ParseCommandLine(int argc, char **argv, const toolCommandLine_t &line, std::vector<const char *> *files);
