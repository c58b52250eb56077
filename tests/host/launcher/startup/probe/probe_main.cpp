// The program entry as a test binary of its own.
#include "host/launcher/sp_entry.h"

int main(int argc, char **argv) { return SP_ProgramMain(argc, argv); }
