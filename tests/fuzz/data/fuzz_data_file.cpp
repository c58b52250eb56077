// tests/fuzz/data/fuzz_data_file.cpp — the served file of the data-file targets.
#include "tests/fuzz/data/fuzz_data_file.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string servedName;
// Borrowed, not copied: the caller's bytes must stay alive until the last read.
const uint8_t *servedData;
size_t servedSize;
size_t readPosition;
bool open;

} // namespace

void FuzzData_Serve(const char *name, const uint8_t *data, size_t size) {
    servedName = name;
    servedData = data;
    servedSize = size;
    // A reader that threw midway may have left its file open; without this the next input would
    // hit the abort in the open call.
    open = false;
}

int FuzzData_LoadWholeFile(const char *name, void **buffer) {
    *buffer = nullptr;
    if (!name || servedName != name)
        return -1;
    // The block is just one byte longer than the file, so an empty file still gets a valid buffer
    // holding only the terminator.
    char *copy = static_cast<char *>(malloc(servedSize + 1));
    if (servedSize)
        memcpy(copy, servedData, servedSize);
    copy[servedSize] = '\0';
    *buffer = copy;
    return int(servedSize);
}

void FuzzData_FreeWholeFile(void *buffer) { free(buffer); }

int FuzzData_OpenFile(const char *name, fileHandle_t *handle, fsMode_t mode) {
    *handle = 0;
    if (!name || mode != FS_READ || servedName != name)
        return -1;
    // An abort can't be swallowed by the targets' catch, as a thrown error would be.
    if (open)
        abort();   // a reader that never closed the file it opened
    open = true;
    readPosition = 0;
    *handle = 1;
    return int(servedSize);
}

int FuzzData_ReadFromFile(void *buffer, int length, fileHandle_t handle) {
    if (handle != 1 || !open || length <= 0)
        return 0;
    // The position never passes the size, so the subtraction can't wrap. With 10 bytes served and
    // 8 read, a request for 4 yields 2 and the next one 0.
    const size_t n = std::min(size_t(length), servedSize - readPosition);
    memcpy(buffer, servedData + readPosition, n);
    readPosition += n;
    return int(n);
}

void FuzzData_CloseFile(fileHandle_t handle) {
    if (handle == 1)
        open = false;
}

void FuzzData_Print(const char *, ...) {}

// Throwing unwinds out of the reader, which keeps the promise not to return.
void FuzzData_RaiseError(int, const char *, ...) { throw fuzzDataError_t(); }
