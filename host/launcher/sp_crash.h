// host/launcher/sp_crash.h — the platform set-up and the fatal-signal handler with its backtrace.
#pragma once
#include <unwind.h>

enum { SP_BACKTRACE_FRAMES = 40, SP_OPEN_FILE_TARGET = 2048 };

void Sys_PlatformSetup();            // handlers for SIGHUP, SIGQUIT, SIGTRAP, SIGABRT, SIGBUS; FPU; file limit
// After start-up: the fatal-signal handler for SIGILL, SIGFPE and SIGSEGV; SIGTERM and SIGINT
// are termination requests, which quit through the engine's own path (Com_RequestQuit).
void Sys_InstallFatalSignals();
void Sys_OnFatalSignal(int signal);
void Sys_OnTerminationRequest(int signal);
bool Sys_UseTerminalConsole();       // chosen by the platform set-up

// What the engine does after the backtrace of the first signal (shut the client and server
// down with the reason). Runs inside the handler; null does nothing.
typedef void (*fatalShutdown_t)(int signal);
void Sys_SetFatalShutdown(fatalShutdown_t shutdown);

struct backtraceCollector_t {
    void *frames[SP_BACKTRACE_FRAMES];
    int count;
};
_Unwind_Reason_Code SP_BacktraceStep(struct _Unwind_Context *context, void *collector);
void SP_WriteCrashBacktrace(int signal);

// A crash-log line on standard error, safe inside a signal handler. Understands %d, %u, %s,
// %p, %x, %lx, %02d and %%.
void SP_LogCrash(const char *level, const char *tag, const char *format, ...) __attribute__((format(printf, 3, 4)));

// The soft open-file limit the platform set-up asks for, given the current limits.
unsigned long long SP_OpenFileLimitFor(unsigned long long soft, unsigned long long hard);
void SP_RaiseOpenFileLimit();
