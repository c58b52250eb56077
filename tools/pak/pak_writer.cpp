// tools/pak/pak_writer.cpp — the zip container written by hand over zlib's raw deflate: local
// headers with the data, then the central directory and its end record.
#include "tools/pak/pak_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Builds a zip archive in memory and puts it on disk. Adding a file checksums and compresses it at
// once and keeps the result in entries_; Build only lays those bytes out, first a local header and
// data per entry, then the central directory pointing back at them, then the end record. A failure
// inside AddFile is kept in addError_ and stops every later Build. WriteToFile runs Build and
// swaps the result in through a temporary file.
constexpr uint32_t kLocalHeaderSig = 0x04034b50;
constexpr uint32_t kCentralHeaderSig = 0x02014b50;
constexpr uint32_t kEndRecordSig = 0x06054b50;
constexpr uint16_t kVersion = 20;        // deflate, no zip64
constexpr uint16_t kDosTime = 0;         // 00:00:00
// The day sits in the low five bits and the month above them, so 1 << 5 | 1 = 0x21, with year 0
// meaning 1980.
constexpr uint16_t kDosDate = 0x21;      // 1980-01-01: a fixed stamp keeps builds reproducible
constexpr uint64_t kZipLimit = 0xffffffffu;

// Writes the low 16 bits, low byte first, and drops the rest, so callers check the range
// beforehand.
void Put16(std::vector<uint8_t> *out, uint32_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

// Low half first: 0x04034b50 comes out as the bytes 50 4b 03 04, which begin with "PK".
void Put32(std::vector<uint8_t> *out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

bool Deflate(const uint8_t *data, size_t size, std::vector<uint8_t> *out) {
    z_stream zs{};
    // Negative window bits give raw deflate without zlib's header and checksum, the form a zip
    // entry holds.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // The bound is large enough for a single Z_FINISH call to complete, so any result but
    // Z_STREAM_END is a failure. Empty input still yields two bytes.
    out->resize(deflateBound(&zs, uLong(size)));
    zs.next_in = const_cast<Bytef *>(data);
    zs.avail_in = uInt(size);
    zs.next_out = out->data();
    zs.avail_out = uInt(out->size());
    const int ret = deflate(&zs, Z_FINISH);
    out->resize(zs.total_out);
    deflateEnd(&zs);
    return ret == Z_STREAM_END;
}

}   // namespace

// Returns nothing on failure: the entry is left out, the first reason is kept and Build reports
// it. The fault alters only what the headers state, never the checksum or bytes kept here.
void PakWriter::AddFile(const std::string &name, const void *data, size_t size, pakMethod_t method,
                        const pakEntryFault_t &fault) {
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    // Sizes go into 32-bit header fields, and Deflate hands the whole size to zlib as a 32-bit
    // count.
    if (size >= kZipLimit) {
        if (addError_.empty())
            addError_ = name + " is too large for a pak";
        return;
    }
    entry_t e;
    e.name = name;
    e.method = method;
    e.size = size;
    e.fault = fault;
    e.crc = uint32_t(crc32_z(crc32(0, nullptr, 0), bytes, size));
    if (method == PAK_DEFLATE) {
        if (!Deflate(bytes, size, &e.stored)) {
            if (addError_.empty())
                addError_ = "cannot compress " + name;
            return;
        }
    } else {
        e.stored.assign(bytes, bytes + size);
    }
    entries_.push_back(std::move(e));
}

// True means the file was read; a failure to compress it shows only in Build.
bool PakWriter::AddFileFromDisk(const std::string &name, const std::string &osPath, pakMethod_t method,
                                std::string *error) {
    std::ifstream in(osPath, std::ios::binary);
    if (!in) {
        *error = "cannot read " + osPath;
        return false;
    }
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = "cannot read " + osPath;
        return false;
    }
    AddFile(name, data.data(), data.size(), method);
    return true;
}

bool PakWriter::AddFolder(const std::string &dir, pakMethod_t method, std::string *error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        *error = dir + " is not a folder";
        return false;
    }
    std::vector<std::string> names;
    // The error_code overloads keep a failed listing from throwing; the loop ends and the check
    // below reports it.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            names.push_back(it->path().lexically_relative(dir).generic_string());
    }
    if (ec) {
        *error = "cannot list " + dir + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified, so sorting makes the same tree give the same archive. The
    // order is by bytes: "maps.txt" comes before "maps/a", as '.' is 0x2e and '/' is 0x2f.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        if (!AddFileFromDisk(name, (fs::path(dir) / name).string(), method, error))
            return false;
    }
    return true;
}

// Changes no entry, so it can be called repeatedly. On failure *archive may hold a partial archive
// and *layout is untouched.
bool PakWriter::Build(std::vector<uint8_t> *archive, std::string *error, pakLayout_t *layout) const {
    if (!addError_.empty()) {
        *error = addError_;
        return false;
    }
    // The end record holds the entry count in 16 bits.
    if (entries_.size() > 0xffff) {
        *error = "too many entries for a pak";
        return false;
    }
    pakLayout_t where;
    std::vector<uint8_t> &out = *archive;
    out.clear();
    std::vector<uint32_t> offsets;
    for (const entry_t &e : entries_) {
        // Checked before the entry is written: 64 more than covers the 30 fixed bytes of a local
        // header, so every offset taken below fits 32 bits.
        if (e.name.empty() || e.name.size() > 0xffff || out.size() + e.stored.size() + 64 + e.name.size() > kZipLimit) {
            *error = "cannot store " + e.name + " in a pak";
            return false;
        }
        const uint32_t crc = e.fault.setCrc ? e.fault.crc : e.crc;
        const uint32_t size = e.fault.setSize ? e.fault.size : uint32_t(e.size);
        offsets.push_back(uint32_t(out.size()));
        where.localHeaders.push_back(out.size());
        Put32(&out, kLocalHeaderSig);
        Put16(&out, kVersion);
        Put16(&out, 0);   // flags
        Put16(&out, e.method);
        Put16(&out, kDosTime);
        Put16(&out, kDosDate);
        Put32(&out, crc);
        // The compressed size is the true one even for a faulty entry, so the data can still be
        // stepped over.
        Put32(&out, uint32_t(e.stored.size()));
        Put32(&out, size);
        Put16(&out, uint32_t(e.name.size()));
        Put16(&out, 0);   // extra field
        out.insert(out.end(), e.name.begin(), e.name.end());
        where.entryData.push_back(out.size());
        out.insert(out.end(), e.stored.begin(), e.stored.end());
    }
    where.centralDirectory = out.size();
    for (size_t i = 0; i < entries_.size(); i++) {
        const entry_t &e = entries_[i];
        where.centralRecords.push_back(out.size());
        Put32(&out, kCentralHeaderSig);
        Put16(&out, kVersion);   // made by
        Put16(&out, kVersion);   // needed
        Put16(&out, 0);
        Put16(&out, e.method);
        Put16(&out, kDosTime);
        Put16(&out, kDosDate);
        Put32(&out, e.fault.setCrc ? e.fault.crc : e.crc);
        Put32(&out, uint32_t(e.stored.size()));
        Put32(&out, e.fault.setSize ? e.fault.size : uint32_t(e.size));
        Put16(&out, uint32_t(e.name.size()));
        Put16(&out, 0);   // extra field
        Put16(&out, 0);   // comment
        Put16(&out, 0);   // disk
        Put16(&out, 0);   // internal attributes
        Put32(&out, 0);   // external attributes
        // Ties the record to its local header; offsets runs parallel to entries_.
        Put32(&out, offsets[i]);
        out.insert(out.end(), e.name.begin(), e.name.end());
    }
    // The loop over local entries did not count the central directory, whose offset and size must
    // fit 32 bits too.
    if (out.size() > kZipLimit) {
        *error = "the pak grows too large";
        return false;
    }
    where.endRecord = out.size();
    Put32(&out, kEndRecordSig);
    Put16(&out, 0);
    Put16(&out, 0);
    // Entries on this disk, then entries in total: equal, as the archive is a single part.
    Put16(&out, uint32_t(entries_.size()));
    Put16(&out, uint32_t(entries_.size()));
    Put32(&out, uint32_t(where.endRecord - where.centralDirectory));
    Put32(&out, uint32_t(where.centralDirectory));
    Put16(&out, 0);   // comment
    if (layout)
        *layout = std::move(where);
    return true;
}

bool PakWriter::WriteToFile(const std::string &osPath, std::string *error) const {
    std::vector<uint8_t> archive;
    if (!Build(&archive, error))
        return false;
    const std::string temp = osPath + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(archive.data()), std::streamsize(archive.size()));
        // Closing flushes the last buffered bytes, so the check after it also catches a disk that
        // fills up at the end.
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            *error = "cannot write " + temp;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, osPath, ec);
    if (ec) {
        std::remove(temp.c_str());
        *error = "cannot rename " + temp + " to " + osPath + ": " + ec.message();
        return false;
    }
    return true;
}
