// The client game's system calls.
#include "host/sp_syscalls.h"

int SP_CgameSyscall(int call, ...) { return 0; }
