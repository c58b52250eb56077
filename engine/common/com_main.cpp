// engine/common/com_main.cpp — the engine's quit request. "quit" only asks: the program's frame
// loop (host/launcher/sp_entry.cpp) ends after the frame that ran it and shuts down in order.
#include "engine/common/common.h"

namespace {
bool quitRequested = false;
}

qboolean Com_QuitRequested() { return quitRequested ? qtrue : qfalse; }
void Com_RequestQuit() { quitRequested = true; }
void Com_ClearQuit() { quitRequested = false; }
