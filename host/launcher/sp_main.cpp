// The program's entry, kept in the host library so tests can run it in-process.
#include "host/launcher/sp_main.h"

#include "host/launcher/sp_entry.h"

int SP_Main(int argc, char **argv) {
    return SP_ProgramMain(argc, argv);
}
