// The program's entry for now: start the engine core, run the command line, exit.
#include "host/sp_main.h"

int SP_Main(int argc, char **argv) {
    return 0;
}
