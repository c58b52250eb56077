// engine/common/common.h — console output, the error service, memory, time and the checksum.
#pragma once
#include "shared/q_shared.h"

#include <exception>

// What Com_RaiseError throws. The engine frame catches it: a fatal error ends the program
// cleanly, a drop error goes back to the menu. It unwinds through the dlopen'd libraries.
class comError_t : public std::exception {
public:
    comError_t(int level, const char *message);
    int level() const { return level_; }
    const char *what() const noexcept override { return message_; }

private:
    int level_;
    char message_[MAX_STRING_CHARS * 4];
};

// Console output. Every line also reaches the print sink (the console window and the tests).
void Com_PrintMessage(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void Com_DevPrint(const char *fmt, ...) __attribute__((format(printf, 1, 2)));   // only with "developer"
[[noreturn]] void Com_RaiseError(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

typedef void (*printSink_t)(const char *text);
printSink_t Com_SetPrintSink(printSink_t sink);   // returns the previous sink
const char *Com_LastErrorText();                  // the text of the last error raised, "" before any

// Memory: the hunk holds level data and is cleared between levels; the zone holds the rest.
void *Hunk_Alloc(int size);     // zeroed; an error when the hunk is exhausted
void Hunk_Clear();
int Hunk_BytesUsed();
void *Hunk_AllocateTempMemory(int size);   // zeroed; freed by Hunk_FreeTempMemory
void Hunk_FreeTempMemory(void *ptr);
void *Z_Malloc(int size);       // zeroed
void *Z_MallocUncleared(int size);   // not zeroed, for a block its caller fills whole; freed by Z_Free
void Z_Free(void *ptr);
char *CopyString(const char *text);   // from the zone

// Time.
int Sys_ElapsedMsec();          // milliseconds since the engine's clock base
int Com_CurrentMsec();          // the engine frame's time
void Com_SetFrameMsec(int msec);   // set by the engine frame

// MD4 of a block, its four little-endian words folded by XOR.
unsigned Com_Md4BlockSum(const void *data, int length);
void Com_Md4Digest(const void *data, int length, unsigned char digest[16]);   // RFC 1320

// The quit request (engine/common/com_main.cpp). The engine's start and frame are the program's
// (host/launcher/sp_startup.h).
qboolean Com_QuitRequested();      // "quit" was run
void Com_RequestQuit();
void Com_ClearQuit();
