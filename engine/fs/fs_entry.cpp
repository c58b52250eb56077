// engine/fs/fs_entry.cpp — the stream over one pak entry: its raw bytes read from the archive
// where the start-up scan found them, inflated here in large blocks, checked against the entry's
// stated size and CRC as they pass.
#include "engine/fs/fs_local.h"

#include "engine/common/common.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Large enough that inflate, not the call overhead, sets the pace.
constexpr size_t kRawBlock = 256 * 1024;
}

bool fsEntryReader_t::Open(const fsPak_t *pak, const fsPakEntry_t *entry, bool checkCrc) {
    Close();
    pak_ = pak;
    entry_ = entry;
    checkCrc_ = checkCrc;
    // The archive's directory and local headers were read and checked by the start-up scan; a
    // read goes straight to the entry's bytes (minizip would reread the directory each time).
    fd_ = open(pak->osPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        Com_PrintMessage("^1FS: cannot reopen %s to read %s\n", pak->osPath.c_str(), entry->name.c_str());
        return false;
    }
    if (!OpenRaw()) {
        Close();
        return false;
    }
    return true;
}

bool fsEntryReader_t::OpenRaw() {
    rawLeft_ = entry_->compressedSize;
    position_ = 0;
    crc_ = crc32(0, nullptr, 0);
    streamEnded_ = false;
    failed_ = false;
    if (entry_->method == Z_DEFLATED) {
        if (input_.empty())
            input_.resize(kRawBlock);
        stream_ = z_stream{};
        if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) {
            Fail("inflate cannot start");
            return false;
        }
        inflating_ = true;
    }
    // An empty entry has no read that reaches its end, so check it here.
    if (entry_->size == 0 && !Finish())
        return false;
    return true;
}

void fsEntryReader_t::Close() {
    if (inflating_) {
        inflateEnd(&stream_);
        inflating_ = false;
    }
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

int64_t fsEntryReader_t::Fail(const char *why) {
    if (!failed_ && entry_ && pak_)
        Com_PrintMessage("^1FS: %s in %s is damaged: %s\n", entry_->name.c_str(), pak_->osPath.c_str(), why);
    failed_ = true;
    return -1;
}

bool fsEntryReader_t::Refill() {
    if (rawLeft_ == 0)
        return false;
    const size_t want = size_t(std::min<uint64_t>(input_.size(), rawLeft_));
    const uint64_t at = entry_->dataOffset + entry_->compressedSize - rawLeft_;
    ssize_t got;
    do
        got = pread(fd_, input_.data(), want, off_t(at));
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    rawLeft_ -= uint64_t(got);
    stream_.next_in = input_.data();
    stream_.avail_in = unsigned(got);
    return true;
}

int64_t fsEntryReader_t::Read(void *buffer, int64_t length) {
    if (fd_ < 0 || failed_ || !entry_)
        return -1;
    if (length <= 0 || position_ >= entry_->size)
        return 0;
    const uint64_t want = std::min<uint64_t>(uint64_t(length), entry_->size - position_);
    unsigned char *out = static_cast<unsigned char *>(buffer);
    const int64_t got = entry_->method == Z_DEFLATED ? ReadDeflated(out, want) : ReadStored(out, want);
    if (got < 0)
        return got;
    if (checkCrc_)
        crc_ = crc32_z(crc_, out, size_t(got));
    position_ += uint64_t(got);
    fs_bytesRead += uint64_t(got);
    if (position_ == entry_->size && !Finish())
        return -1;
    return got;
}

int64_t fsEntryReader_t::ReadStored(unsigned char *out, uint64_t want) {
    uint64_t done = 0;
    while (done < want) {
        const size_t chunk = size_t(std::min<uint64_t>(want - done, 1u << 30));
        const ssize_t got = pread(fd_, out + done, chunk, off_t(entry_->dataOffset + position_ + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return Fail("the archive ends inside its data");
        done += uint64_t(got);
    }
    rawLeft_ -= done;
    return int64_t(done);
}

int64_t fsEntryReader_t::ReadDeflated(unsigned char *out, uint64_t want) {
    uint64_t done = 0;
    while (done < want) {
        if (streamEnded_)
            return Fail("it inflates to less than its stated size");
        if (stream_.avail_in == 0 && !Refill())
            return Fail("the archive ends inside its compressed data");
        stream_.next_out = out + done;
        stream_.avail_out = unsigned(std::min<uint64_t>(want - done, 1u << 30));
        const unsigned before = stream_.avail_out;
        const int ret = inflate(&stream_, Z_NO_FLUSH);
        done += before - stream_.avail_out;
        if (ret == Z_STREAM_END)
            streamEnded_ = true;
        else if (ret != Z_OK && ret != Z_BUF_ERROR)
            return Fail("its compressed data is corrupt");
    }
    return int64_t(done);
}

// At the stated end the compressed stream must end too: more output means the stated size lied.
bool fsEntryReader_t::CheckDeflateEnd() {
    unsigned char extra;
    while (!streamEnded_) {
        if (stream_.avail_in == 0 && !Refill())
            { Fail("the archive ends inside its compressed data"); return false; }
        stream_.next_out = &extra;
        stream_.avail_out = 1;
        const int ret = inflate(&stream_, Z_NO_FLUSH);
        if (stream_.avail_out == 0)
            { Fail("it inflates past its stated size"); return false; }
        if (ret == Z_STREAM_END)
            streamEnded_ = true;
        else if (ret != Z_OK && ret != Z_BUF_ERROR)
            { Fail("its compressed data is corrupt"); return false; }
    }
    return true;
}

bool fsEntryReader_t::Finish() {
    if (entry_->method == Z_DEFLATED && !CheckDeflateEnd())
        return false;
    if (checkCrc_ && crc_ != entry_->crc)
        { Fail("its data does not match its CRC"); return false; }
    return true;
}

bool fsEntryReader_t::SeekTo(uint64_t offset) {
    if (fd_ < 0 || !entry_ || offset > entry_->size)
        return false;
    if (offset < position_ || failed_) {
        // Inflate cannot run backwards: start the entry over and read on to the offset.
        if (inflating_) {
            inflateEnd(&stream_);
            inflating_ = false;
        }
        if (!OpenRaw())
            return false;
    }
    unsigned char scratch[16384];
    while (position_ < offset) {
        const int64_t got = Read(scratch, int64_t(std::min<uint64_t>(sizeof scratch, offset - position_)));
        if (got <= 0)
            return false;
    }
    return true;
}
