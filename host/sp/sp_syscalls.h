// host/sp/sp_syscalls.h — the client game's system calls: the dispatcher handed to dllEntry and the
// handler of the console commands the client game registers.
#pragma once
#include "shared/q_shared.h"

#include <cstdint>

// Every argument after the call number is one machine word (intptr_t); a float travels as its
// 32-bit pattern in the low half. Numbers outside 0..70 give 0.
int SP_CgameSyscall(int call, ...);

// Runs a console command the client game registered: the client game first, then the game.
void SP_RouteCgameCommand();

// A client command line for the running game (its client 0), split into arguments as it is;
// nothing when no game takes client commands.
void SP_GameClientCommand(const char *line);

// Machine words per call: how many arguments the dispatcher reads for that number.
int SP_CgameCallWords(int call);

// The 256 x 256 RGBA thumbnail of the loaded save, or null before any save was loaded (the
// save-file module, host/sp/sp_savefile.cpp).
const byte *SP_LoadedSaveShot();
