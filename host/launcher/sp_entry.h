// host/launcher/sp_entry.h — the program's entry: the SDL check, "--version", the launcher, the engine
// start and its frames until "quit".
#pragma once

int SP_ProgramMain(int argc, char **argv);

// After the engine's start: the fatal-signal handlers, whose first signal shuts the client and
// the server down (reason "Received signal N") before the process ends.
void SP_InstallCrashHandling();
// After the engine's orderly shutdown: a signal still reports and ends the process, but shuts
// nothing down again, since what the shutdown would touch (cvars, the client, the server) is gone.
void SP_EndCrashHandling();

// With exactly one argument "--version" or "-v": prints the banner and ends the process with 0.
void Sys_PrintVersionAndExit(int argc, char **argv);
