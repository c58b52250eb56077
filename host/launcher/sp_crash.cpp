// Signals and the crash backtrace. Everything the handler reaches writes with write(2) from
// buffers on its own stack: no stdio, no allocation, no locks.
#include "host/launcher/sp_crash.h"
#include "engine/common/common.h"

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <initializer_list>
#include <sys/resource.h>
#include <unistd.h>

// Turns a fatal signal into a backtrace on standard error, one attempt at shutting the engine
// down, and an exit. Sys_PlatformSetup comes first: it installs part of the handlers and walks the
// stack once so that the unwinder is already loaded. Sys_InstallFatalSignals adds the rest once
// the engine has started. Log lines are built in a crashLine_t on the stack and handed to
// write(2), and the two flags below outlive a handler call to tell a first signal from a repeated
// one.
static volatile sig_atomic_t signalsSeen;
// Kept apart from signalsSeen, so a crash during a requested quit still gets its own shutdown
// attempt.
static volatile sig_atomic_t terminationRequests;
static fatalShutdown_t fatalShutdown;
static bool terminalConsole;

void Sys_SetFatalShutdown(fatalShutdown_t shutdown) { fatalShutdown = shutdown; }
// False until Sys_PlatformSetup has looked at standard input.
bool Sys_UseTerminalConsole() { return terminalConsole; }

// ---------------------------------------------------------------------------------------------
// A tiny formatter for the handler.

struct crashLine_t {
    char text[1024];
    // There is no constructor: the owner sets this to zero before the first put. The text is not
    // terminated, so it is always written by length.
    size_t length;

    void put(char c) {
        // Characters past the 1023rd are dropped, so an over-long line is cut and the buffer is
        // never overrun.
        if (length < sizeof(text) - 1)
            text[length++] = c;
    }
    void put(const char *s) {
        while (*s)
            put(*s++);
    }
    // Digits come out lowest first and are written backwards. The do loop makes zero print as one
    // digit. Base 10 needs at most 20 of the 32 places and base 16 needs 16. Value 7 with width 2
    // and pad '0' gives 07.
    void number(unsigned long long value, unsigned base, int width, char pad) {
        char digits[32];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value);
        while (width-- > n)
            put(pad);
        while (n)
            put(digits[--n]);
    }
};

// Each conversion takes one argument of the type it names, so a format that disagrees with its
// arguments would misread the later ones too.
static void FormatCrash(crashLine_t &line, const char *format, va_list args) {
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            line.put(*p);
            continue;
        }
        ++p;
        char pad = ' ';
        if (*p == '0') {
            pad = '0';
            ++p;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9')
            width = width * 10 + (*p++ - '0');
        bool isLong = false;
        while (*p == 'l') {
            isLong = true;
            ++p;
        }
        switch (*p) {
        case 'd': {
            long long v = isLong ? va_arg(args, long) : va_arg(args, int);
            // The sign goes out first and does not count towards the width: -5 under %02d gives
            // -05.
            if (v < 0) {
                line.put('-');
                v = -v;
            }
            line.number((unsigned long long)v, 10, width, pad);
            break;
        }
        case 'u':
            line.number(isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned), 10, width, pad);
            break;
        case 'x':
            line.number(isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned), 16, width, pad);
            break;
        case 'p':
            line.put("0x");
            line.number((uintptr_t)va_arg(args, void *), 16, width, pad);
            break;
        case 's': {
            const char *s = va_arg(args, const char *);
            line.put(s ? s : "(null)");
            break;
        }
        case '%':
            line.put('%');
            break;
        // A format that ends in a lone % stops here, because the loop's next step would go past
        // the terminator.
        case '\0':
            return;
        // An unknown conversion prints itself and takes no argument.
        default:
            line.put('%');
            line.put(*p);
        }
    }
}

void SP_LogCrash(const char *level, const char *tag, const char *format, ...) {
    crashLine_t line;
    line.length = 0;
    line.put("[kvsp ");
    line.put(level);
    line.put('/');
    line.put(tag);
    line.put("] ");
    va_list args;
    va_start(args, format);
    FormatCrash(line, format, args);
    va_end(args);
    line.put('\n');
    // Standard error is unbuffered at this level: one write is one flushed line.
    size_t done = 0;
    // write may accept only part of the line, so the loop goes on from where it stopped. An
    // interruption is retried; another failure gives up the rest.
    while (done < line.length) {
        ssize_t n = write(STDERR_FILENO, line.text + done, line.length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
}

// ---------------------------------------------------------------------------------------------
// The backtrace.

_Unwind_Reason_Code SP_BacktraceStep(struct _Unwind_Context *context, void *collector) {
    backtraceCollector_t *c = static_cast<backtraceCollector_t *>(collector);
    uintptr_t ip = _Unwind_GetIP(context);
    // A frame without an address is skipped and the walk goes on.
    if (ip == 0)
        return _URC_NO_REASON;
    // Any result but _URC_NO_REASON stops the unwinder, which keeps a deep or endless stack within
    // the array.
    if (c->count >= SP_BACKTRACE_FRAMES)
        return _URC_END_OF_STACK;
    c->frames[c->count++] = reinterpret_cast<void *>(ip);
    return _URC_NO_REASON;
}

void SP_WriteCrashBacktrace(int signal) {
    backtraceCollector_t collector;
    collector.count = 0;
    _Unwind_Backtrace(SP_BacktraceStep, &collector);
    SP_LogCrash("E", "crash", "*** SIGNAL %d  (%d frames) ***", signal, collector.count);
    for (int i = 0; i < collector.count; ++i) {
        void *address = collector.frames[i];
        Dl_info info;
        memset(&info, 0, sizeof(info));
        bool found = dladdr(address, &info) != 0;
        const char *file = (found && info.dli_fname && info.dli_fname[0]) ? info.dli_fname : "?";
        // With a symbol the offset is from the function's start, otherwise from the module's load
        // address. A module loaded at 0x7000 with a frame at 0x7150 prints + 0x150, a figure that
        // stays the same wherever the module is loaded.
        if (found && info.dli_sname)
            SP_LogCrash("E", "crash", "  #%02d  %s + 0x%lx  [%s]", i, info.dli_sname,
                        (unsigned long)((uintptr_t)address - (uintptr_t)info.dli_saddr), file);
        else if (found && info.dli_fbase)
            SP_LogCrash("E", "crash", "  #%02d  %p  [%s + 0x%lx]", i, address, file,
                        (unsigned long)((uintptr_t)address - (uintptr_t)info.dli_fbase));
        else
            SP_LogCrash("E", "crash", "  #%02d  %p  ?", i, address);
    }
}

// ---------------------------------------------------------------------------------------------
// The handler and the platform set-up.

void Sys_OnFatalSignal(int signal) {
    SP_WriteCrashBacktrace(signal);
    bool second = signalsSeen != 0;
    // Set before the shutdown call, so a fault inside that call comes back as the second signal
    // and exits instead of starting another shutdown.
    signalsSeen = 1;
    if (second) {
        crashLine_t line;
        line.length = 0;
        line.put("DOUBLE SIGNAL FAULT: Received signal ");
        line.number((unsigned)signal, 10, 0, ' ');
        line.put(", exiting...\n");
        ssize_t ignored = write(STDERR_FILENO, line.text, line.length);
        (void)ignored;
    } else if (fatalShutdown) {
        fatalShutdown(signal);
    }
    // _exit runs no atexit handlers or static destructors, which could touch the state that just
    // crashed.
    _exit(signal == SIGTERM || signal == SIGINT ? 1 : 2);
}

void Sys_OnTerminationRequest(int signal) {
    // The first request only asks, as "quit" does: the frame loop ends after the frame it
    // interrupted and shuts everything down in order. A second one while the first waits (a
    // frame that never ends) ends the process at once.
    const bool second = terminationRequests != 0;
    terminationRequests = 1;
    crashLine_t line;
    line.length = 0;
    line.put("Received signal ");
    line.number((unsigned)signal, 10, 0, ' ');
    line.put(second ? " again, exiting at once\n" : ", quitting\n");
    ssize_t ignored = write(STDERR_FILENO, line.text, line.length);
    (void)ignored;
    if (second)
        _exit(1);
    Com_RequestQuit();
}

static void InstallHandler(int signal, void (*handler)(int) = Sys_OnFatalSignal) {
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = handler;
    // An empty mask also lets a different signal interrupt the handler.
    sigemptyset(&action.sa_mask);
    // A fault inside the handler must reach it again to be reported as a double fault.
    action.sa_flags = SA_NODEFER;
    sigaction(signal, &action, nullptr);
}

void Sys_InstallFatalSignals() {
    for (int signal : { SIGILL, SIGFPE, SIGSEGV })
        InstallHandler(signal);
    for (int signal : { SIGTERM, SIGINT })
        InstallHandler(signal, Sys_OnTerminationRequest);
}

// The limit is never lowered and never asks for more than the hard limit. A soft limit of 1024
// becomes 2048 under a hard limit of 4096, but 1500 under a hard limit of 1500.
unsigned long long SP_OpenFileLimitFor(unsigned long long soft, unsigned long long hard) {
    const unsigned long long target = SP_OPEN_FILE_TARGET;
    if (soft >= target)
        return soft;
    return hard < target ? hard : target;
}

void SP_RaiseOpenFileLimit() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= SP_OPEN_FILE_TARGET)
        return;
    limit.rlim_cur = SP_OpenFileLimitFor(limit.rlim_cur, limit.rlim_max);
    // A refusal is ignored, and the process goes on with the limit it had.
    setrlimit(RLIMIT_NOFILE, &limit);
}

void Sys_PlatformSetup() {
    for (int signal : { SIGHUP, SIGQUIT, SIGTRAP, SIGABRT, SIGBUS })
        InstallHandler(signal);
    fesetround(FE_TONEAREST);
    const char *term = getenv("TERM");
    // An unset TERM still counts as a usable terminal; only "raw" and "dumb" are turned down.
    terminalConsole = isatty(STDIN_FILENO) && (!term || (strcmp(term, "raw") != 0 && strcmp(term, "dumb") != 0));
    SP_RaiseOpenFileLimit();

    // The unwinder and the symbol lookup load what they need on first use; do that now, not
    // inside a handler.
    backtraceCollector_t warm;
    warm.count = 0;
    _Unwind_Backtrace(SP_BacktraceStep, &warm);
    Dl_info info;
    dladdr(reinterpret_cast<void *>(&Sys_PlatformSetup), &info);
}
