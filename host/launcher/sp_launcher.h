// host/launcher/sp_launcher.h — the desktop launcher that runs before the engine: its options, the data
// root, the retail-data check and import, and the engine command line built from what is left.
#pragma once
#include <string>

struct LauncherResult {
    char dataRoot[4096];   // absolute
    int fullscreen;        // -1 not chosen, 0 "--windowed", 1 "--fullscreen"
};

// -1: start the engine; 0, 2, 3 or 4: end the process with that code. Leaves the program
// name and the arguments it did not consume in argv, in order, followed by a NULL entry.
int Launcher_Run(int *argc, char ***argv, LauncherResult *result);

// "ahkv:[//]connect/<host>[?...]" to "connect <host>"; null for anything else. Caller frees.
char *Sys_ParseProtocolUri(const char *uri);

// The engine command line from the arguments left by the launcher and the fullscreen choice,
// whole: each "+" command of it is checked on its own at start-up (Com_SplitCommandLine).
std::string SP_BuildEngineCommandLine(int argc, char **argv, int fullscreen);
