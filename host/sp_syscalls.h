// host/sp_syscalls.h — the client game's system calls.
#pragma once

int SP_CgameSyscall(int call, ...);   // every argument after the number is one machine word
