// tests/fuzz/support/fuzz_root.h — a scratch data root for targets that read through the file
// system: "<root>/base/baseKV" for paks, "<root>/home/baseKV" for loose files.
#pragma once
#include <cstddef>
#include <string>

// The console prints every line to the standard output and flushes it: under a fuzzer that is a
// system call a line, and a log that grows by every warning the input provokes. This sends the
// standard output (not the fuzzer's own, which is the error output) to /dev/null.
void Fuzz_SilenceConsole();

// Makes a fresh root (on /dev/shm when it can be written, else the temporary folder), starts the
// console with prints dropped, the commands, the cvars and the file system over it, and removes
// the root when the program exits. The console is silenced as above. Returns the root.
std::string Fuzz_StartFileSystem(const char *tag);

// Writes the bytes to the path (absolute) in one go; aborts when it cannot, since a target that
// cannot write its input would go on testing nothing.
void Fuzz_WriteOsFile(const std::string &osPath, const void *data, size_t size);
