// The client game's entry points.
#include "cgame/cg_syscalls.h"
#include "shared/cg_public.h"

cgSyscall_t cg_syscall;

void dllEntry(int (*syscall)(int, ...)) {
    cg_syscall = syscall;
}

int vmMain(int command, int arg0, int arg1, int arg2, int arg3, int arg4, int arg5, int arg6, int arg7) {
    return 0;
}
