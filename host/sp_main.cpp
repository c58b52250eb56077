// The program's entry for now: start the engine core, run the command line, exit.
#include "host/sp_main.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"

#include <cstdio>

int SP_Main(int argc, char **argv) {
    try {
        Com_Init(argc, argv);
    } catch (const comError_t &error) {
        fprintf(stderr, "Error: %s\n", error.what());
        return 1;
    }
    // Frames run until "quit", or until nothing is left to run.
    while (!Com_QuitRequested() && Cbuf_Pending()) {
        try {
            Com_Frame();
        } catch (const comError_t &error) {
            if (error.level() == ERR_FATAL) {
                fprintf(stderr, "Error: %s\n", error.what());
                return 1;
            }
            Com_PrintMessage("Error: %s\n", error.what());
        }
    }
    return 0;
}
