// engine/fs/fs_local.h — what the file system's own sources share: the search path, the pak
// directories read at start-up and the stream that reads one pak entry.
#pragma once
#include "engine/fs/fs.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <unzip.h>
#include <zlib.h>

// One file inside a pak, as its central directory states it. Sizes were checked against the
// archive at start-up, so a reader may trust them as bounds (not as truth: the data may still lie).
struct fsPakEntry_t {
    std::string name;            // as stored in the archive
    uint64_t dataOffset;         // where its stored or compressed bytes start in the archive
    uint32_t crc;
    uint64_t compressedSize;
    uint64_t size;               // the stated uncompressed size; reads never go past it
    int method;                  // 0 stored, Z_DEFLATED
};

struct fsPak_t {
    std::string osPath;
    std::string baseName;        // "pak3"
    std::string gameFolder;
    unsigned checksum = 0;
    std::vector<fsPakEntry_t> entries;
    std::unordered_map<std::string, size_t> byName;   // lower-case name -> entry
};

// One entry of the search path: a folder of loose files or a pak.
struct fsSearchPath_t {
    std::string dir;                 // the folder of loose files; empty for a pak
    std::unique_ptr<fsPak_t> pak;
};

// Reads one pak entry through its own handle on the archive, so any number of readers may be open
// on the same archive, each at its own position. The raw entry bytes are read where the scan found
// them and inflated here, so we see where the compressed stream really ends and can check it
// against the stated size and CRC.
class fsEntryReader_t {
public:
    fsEntryReader_t() = default;
    fsEntryReader_t(const fsEntryReader_t &) = delete;
    fsEntryReader_t &operator=(const fsEntryReader_t &) = delete;
    ~fsEntryReader_t() { Close(); }

    // false (with a message) when it fails. Without checkCrc every check but the CRC's is made:
    // for a whole-file read whose CRC is taken elsewhere (FS_ReadWholeFileCrcLater).
    bool Open(const fsPak_t *pak, const fsPakEntry_t *entry, bool checkCrc = true);
    void Close();
    // Bytes read, never past the stated size; -1 when the entry turns out damaged (message printed).
    int64_t Read(void *buffer, int64_t length);
    bool SeekTo(uint64_t offset);   // offset within 0 .. size
    uint64_t Position() const { return position_; }
    uint64_t Size() const { return entry_ ? entry_->size : 0; }

private:
    bool OpenRaw();
    bool Refill();
    int64_t ReadStored(unsigned char *out, uint64_t want);
    int64_t ReadDeflated(unsigned char *out, uint64_t want);
    bool CheckDeflateEnd();
    bool Finish();
    int64_t Fail(const char *why);

    const fsPak_t *pak_ = nullptr;
    const fsPakEntry_t *entry_ = nullptr;
    z_stream stream_{};
    bool inflating_ = false;
    bool streamEnded_ = false;
    bool failed_ = false;
    bool checkCrc_ = true;
    std::vector<unsigned char> input_;
    uint64_t rawLeft_ = 0;     // compressed bytes minizip still has for us
    int fd_ = -1;              // the archive
    uint64_t position_ = 0;
    uint32_t crc_ = 0;
};

// Shared state of the file system (fs_main.cpp).
extern std::vector<fsSearchPath_t> fs_searchPaths;
extern std::string fs_homeGameDir;    // "<fs_homepath>/<game>"; empty when there is no home path
extern std::string fs_gameFolder;
extern const char *const kBaseGame;   // the base game's folder, under every mod
extern uint64_t fs_bytesRead;         // FS_BytesRead

void FS_RequireInit();                                   // the fatal error when there is no search path
bool FS_IsPakOnlyHidden(const char *name);               // names never read from a pak
std::string FS_LowerCase(const char *text);
// Maps and models name files with a leading '/' ("/sound/x.wav"); a read finds them under the
// name without it. Writes keep their strict names.
const char *FS_ReadLookupName(const char *name);
bool FS_LoosePath(const char *name, const char *caller, std::string *osPath);   // safe name -> home path
bool FS_CreateParentFolders(const std::string &osPath, const char *caller);

// A file written anew goes to "<name>.tmp" beside it and replaces the old one only once all of
// it is written and flushed to the disk, so a full disk or a crash never leaves half a file.
std::string FS_ReplacementPath(const std::string &osPath);
// The file a write anew replaces: through a symbolic link the file it points at, so the link
// stays; empty when osPath is a device or a pipe, which cannot be replaced and is written in place.
std::string FS_ReplacementTarget(const std::string &osPath);
// Ends the write of the replacement: flushed, closed and renamed over osPath when everything
// was written (complete), else removed, the old file kept and the failure said. fp is closed.
bool FS_FinishReplacement(FILE *fp, bool complete, const std::string &osPath, const char *caller);

// Where a name is found on the search path: a loose file or a pak entry.
struct fsFound_t {
    std::string osPath;                  // the loose file, when found loose
    const fsPak_t *pak = nullptr;
    const fsPakEntry_t *entry = nullptr;
    uint64_t size = 0;
};
bool FS_FindFile(const char *name, fsFound_t *found);   // name already known safe
void FS_CloseAllHandles();
