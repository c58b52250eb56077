// The program's entry: everything it does lives in the host library so tests can drive it.
#include "host/launcher/sp_main.h"

int main(int argc, char **argv) {
    return SP_Main(argc, argv);
}
