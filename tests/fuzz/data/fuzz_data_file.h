// tests/fuzz/data/fuzz_data_file.h — the one file a data-file target serves: the input, under the
// name the reader being driven asks for. Both libraries' import slots are served from here.
#pragma once
#include "shared/q_shared.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// What the error slots throw: the reader gave up with an error, which the program catches too.
struct fuzzDataError_t : std::runtime_error {
    fuzzDataError_t() : std::runtime_error("reader error") {}
};

void FuzzData_Serve(const char *name, const uint8_t *data, size_t size);

// The import slots: only the served name exists. A whole file comes with a terminator after it,
// as the engine's loader gives it.
int FuzzData_LoadWholeFile(const char *name, void **buffer);
void FuzzData_FreeWholeFile(void *buffer);
int FuzzData_OpenFile(const char *name, fileHandle_t *handle, fsMode_t mode);
int FuzzData_ReadFromFile(void *buffer, int length, fileHandle_t handle);
void FuzzData_CloseFile(fileHandle_t handle);
void FuzzData_Print(const char *fmt, ...);
[[noreturn]] void FuzzData_RaiseError(int level, const char *fmt, ...);
