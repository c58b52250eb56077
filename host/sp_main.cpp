// The program's entry, kept in the host library so tests can run it in-process.
#include "host/sp_main.h"

#include "host/sp_entry.h"

int SP_Main(int argc, char **argv) {
    return SP_ProgramMain(argc, argv);
}
