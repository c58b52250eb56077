// engine/common/com_main.cpp — the engine's quit request. "quit" only asks: the program's frame
// loop (host/launcher/sp_entry.cpp) ends after the frame that ran it and shuts down in order.
#include "engine/common/common.h"

#include <csignal>

namespace {
// A termination request asks from inside a signal handler.
volatile sig_atomic_t quitRequested = 0;
}

qboolean Com_QuitRequested() { return quitRequested ? qtrue : qfalse; }
void Com_RequestQuit() { quitRequested = 1; }
void Com_ClearQuit() { quitRequested = 0; }
