// shared/cg_public.h — the client game's entry points inside the game library.
#pragma once
#include "shared/q_shared.h"

typedef int (*cgSyscall_t)(int call, ...);

void dllEntry(int (*syscall)(int, ...));
int vmMain(int command, int arg0, int arg1, int arg2, int arg3, int arg4, int arg5, int arg6, int arg7);
