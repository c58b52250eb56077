// engine/common/com_print.cpp — console output and the error service.
#include "engine/common/common.h"
#include "engine/common/common_local.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

cvar_t *com_developer = nullptr;

namespace {
// The render thread and the sound code print too; one lock keeps lines whole.
std::mutex printLock;
printSink_t printSink = nullptr;
char lastError[MAX_STRING_CHARS * 4];
thread_local int printDepth = 0;   // a sink that prints must not loop back into itself

void PrintText(const char *text) {
    std::lock_guard<std::mutex> hold(printLock);
    fputs(text, stdout);
    fflush(stdout);
    if (printSink && printDepth == 0) {
        printDepth++;
        printSink(text);
        printDepth--;
    }
}
}

comError_t::comError_t(int level, const char *message) : level_(level) {
    Q_strncpyz(message_, message, sizeof(message_));
}

printSink_t Com_SetPrintSink(printSink_t sink) {
    std::lock_guard<std::mutex> hold(printLock);
    printSink_t previous = printSink;
    printSink = sink;
    return previous;
}

void Com_PrintMessage(const char *fmt, ...) {
    char text[MAX_STRING_CHARS * 8];
    va_list args;
    va_start(args, fmt);
    Q_vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    PrintText(text);
}

void Com_DevPrint(const char *fmt, ...) {
    const cvar_t *developer = com_developer;
    if (!developer || developer->integer == 0)
        return;
    char text[MAX_STRING_CHARS * 8];
    va_list args;
    va_start(args, fmt);
    Q_vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    PrintText(text);
}

void Com_RaiseError(int level, const char *fmt, ...) {
    char text[MAX_STRING_CHARS * 4];
    va_list args;
    va_start(args, fmt);
    Q_vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    Q_strncpyz(lastError, text, sizeof(lastError));
    // Only the two levels exist; anything else is treated as the graver one.
    throw comError_t(level == ERR_DROP ? ERR_DROP : ERR_FATAL, text);
}

const char *Com_LastErrorText() { return lastError; }
