// tools/pak/pak_writer.h — writes pak archives (zip files, stored or deflated entries) for the
// sample data and the tests. Archives are reproducible: entries keep the order they were added
// in and every entry carries the same fixed timestamp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum pakMethod_t {
    PAK_STORE = 0,
    PAK_DEFLATE = 8,
};

// Lies a test may have written into an entry's headers (local and central alike, so the archive
// still looks consistent), to see that a reader catches them.
struct pakEntryFault_t {
    bool setCrc = false;
    uint32_t crc = 0;
    bool setSize = false;
    uint32_t size = 0;   // the stated uncompressed size
};

// Where the parts of a built archive lie, so a test can damage one of them.
struct pakLayout_t {
    std::vector<size_t> localHeaders;   // one per entry, in order
    std::vector<size_t> entryData;      // where each entry's stored bytes begin
    size_t centralDirectory = 0;
    std::vector<size_t> centralRecords; // each entry's record in the central directory, in order
    size_t endRecord = 0;
};

class PakWriter {
public:
    // The data is compressed at once; the name is stored as given ('/' separators).
    void AddFile(const std::string &name, const void *data, size_t size, pakMethod_t method = PAK_DEFLATE,
                 const pakEntryFault_t &fault = {});
    bool AddFileFromDisk(const std::string &name, const std::string &osPath, pakMethod_t method, std::string *error);
    // Every regular file below the folder, named relative to it, in sorted order.
    bool AddFolder(const std::string &dir, pakMethod_t method, std::string *error);

    bool Build(std::vector<uint8_t> *archive, std::string *error, pakLayout_t *layout = nullptr) const;
    // Written beside the target and renamed over it, so a failed run never leaves half a pak.
    bool WriteToFile(const std::string &osPath, std::string *error) const;
    size_t EntryCount() const { return entries_.size(); }

private:
    struct entry_t {
        std::string name;
        pakMethod_t method;
        std::vector<uint8_t> stored;   // the bytes as they go into the archive
        uint32_t crc;
        uint64_t size;
        pakEntryFault_t fault;
    };
    std::vector<entry_t> entries_;
    std::string addError_;   // the first AddFile that failed; Build reports it
};
