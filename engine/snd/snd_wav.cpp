// engine/snd/snd_wav.cpp — the RIFF/WAVE reader: uncompressed PCM, 8 or 16 bits, mono or
// stereo. The file is hostile: every size is checked against the bytes that are really there.
#include "engine/common/common.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd_local.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Rates outside this range are a damaged header, not a recording.
constexpr uint32_t kMinRate = 4000;
constexpr uint32_t kMaxRate = 192000;

uint16_t ReadU16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t *p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

bool Reject(const char *name, const char *why) {
    Com_PrintMessage("^3WARNING: %s: %s\n", name, why);
    return false;
}

}   // namespace

namespace {

// Where a file's format and samples are: found in its first headLength bytes, every chunk
// size checked against the whole file's length.
struct wavLayout_t {
    const uint8_t *fmt = nullptr;
    uint32_t fmtSize = 0;
    size_t dataOffset = 0;
    uint32_t dataSize = 0;
};

bool FindWavChunks(const char *name, const uint8_t *head, size_t headLength, uint64_t fileLength, wavLayout_t *out) {
    if (!head || headLength < 12 || memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "WAVE", 4) != 0)
        return Reject(name, "not a RIFF/WAVE file");

    // The RIFF size is often wrong in files that play fine, so the chunks are walked up to the
    // real end of the file instead.
    bool data = false;
    uint64_t offset = 12;
    while (offset + 8 <= fileLength && !(out->fmt && data)) {
        if (offset + 8 > headLength)
            return Reject(name, "its samples do not begin near the start of the file");
        const uint8_t *chunk = head + offset;
        const uint32_t size = ReadU32(chunk + 4);
        if (size > fileLength - offset - 8)
            return Reject(name, "a chunk runs past the end of the file");
        if (!out->fmt && memcmp(chunk, "fmt ", 4) == 0) {
            if (offset + 8 + std::min<uint32_t>(size, 16) > headLength)
                return Reject(name, "its samples do not begin near the start of the file");
            out->fmt = chunk + 8;
            out->fmtSize = size;
        } else if (!data && memcmp(chunk, "data", 4) == 0) {
            data = true;
            out->dataOffset = size_t(offset + 8);
            out->dataSize = size;
        }
        offset += 8 + uint64_t(size) + (size & 1);   // chunks are padded to an even length
    }
    if (!out->fmt)
        return Reject(name, "no format chunk");
    if (!data)
        return Reject(name, "no data chunk");
    return true;
}

bool ReadWavFormat(const char *name, const wavLayout_t &layout, sndInfo_t *info) {
    if (layout.fmtSize < 16)
        return Reject(name, "format chunk too short");
    const uint8_t *fmt = layout.fmt;
    const uint16_t format = ReadU16(fmt);
    const uint16_t channels = ReadU16(fmt + 2);
    const uint32_t rate = ReadU32(fmt + 4);
    const uint16_t blockAlign = ReadU16(fmt + 12);
    const uint16_t bits = ReadU16(fmt + 14);
    if (format != 1)
        return Reject(name, "not uncompressed PCM");
    if (channels != 1 && channels != 2)
        return Reject(name, "only mono and stereo are played");
    if (bits != 8 && bits != 16)
        return Reject(name, "only 8- and 16-bit samples are played");
    if (rate < kMinRate || rate > kMaxRate)
        return Reject(name, "sample rate out of range");
    if (blockAlign != channels * (bits / 8))
        return Reject(name, "block size does not match the format");

    const uint32_t frames = layout.dataSize / blockAlign;   // a partial last frame is dropped
    if (frames == 0)
        return Reject(name, "no samples");

    info->rate = int(rate);
    info->width = bits / 8;
    info->channels = channels;
    info->samples = int(frames);
    return true;
}

}   // namespace

bool S_ParseWav(const char *name, const uint8_t *file, int length, sndInfo_t *info, const uint8_t **pcm) {
    wavLayout_t layout;
    const size_t total = file && length > 0 ? size_t(length) : 0;
    if (!FindWavChunks(name, file, total, total, &layout) || !ReadWavFormat(name, layout, info))
        return false;
    *pcm = file + layout.dataOffset;
    return true;
}

bool S_LoadWav(const char *name, sndInfo_t *info, std::vector<uint8_t> *pcm) {
    void *buffer = nullptr;
    const int length = FS_ReadWholeFile(name, &buffer);
    if (length < 0 || !buffer)
        return false;   // missing: the lookup says so
    const uint8_t *samples = nullptr;
    const bool ok = S_ParseWav(name, static_cast<const uint8_t *>(buffer), length, info, &samples);
    if (ok)
        pcm->assign(samples, samples + size_t(info->samples) * size_t(info->channels) * size_t(info->width));
    FS_FreeFile(buffer);
    return ok;
}

// A WAV stream reads its samples from the file as the music plays, so a track of any length
// costs its header and one piece at a time; the header must lie in the file's first piece.
namespace {
constexpr int kStreamHeadBytes = 65536;
struct wavStream_t {
    uint32_t left = 0;   // bytes of whole sample frames still to read
};
}   // namespace

sndStream_t *S_OpenWavStream(const char *name) {
    fileHandle_t file = 0;
    const int length = FS_FOpenFileByMode(name, &file, FS_READ);
    if (length < 0 || !file)
        return nullptr;   // missing: the lookup says so
    std::vector<uint8_t> head(size_t(std::min(length, kStreamHeadBytes)));
    wavLayout_t layout;
    sndInfo_t info;
    if (FS_Read(head.data(), int(head.size()), file) != int(head.size()) ||
        !FindWavChunks(name, head.data(), head.size(), uint64_t(length), &layout) ||
        !ReadWavFormat(name, layout, &info) || FS_Seek(file, long(layout.dataOffset), FS_SEEK_SET) != 0) {
        FS_CloseHandle(file);
        return nullptr;
    }
    auto *state = new wavStream_t;
    state->left = uint32_t(info.samples) * uint32_t(info.channels * info.width);
    auto *stream = new sndStream_t;
    stream->file = file;
    stream->info = info;
    stream->length = int(state->left);
    stream->state = state;
    return stream;
}

int S_ReadWavStream(sndStream_t *stream, int bytes, void *buffer) {
    if (!stream || !stream->state || !buffer || bytes <= 0)
        return 0;
    auto *s = static_cast<wavStream_t *>(stream->state);
    const int frameBytes = stream->info.channels * stream->info.width;
    const int want = int(std::min<uint32_t>(uint32_t(bytes - bytes % frameBytes), s->left));
    const int got = want > 0 ? FS_Read(buffer, want, stream->file) : 0;
    if (got < want)
        s->left = 0;   // the file ended early (a damaged pak entry): what came is played
    else
        s->left -= uint32_t(got);
    return got - got % frameBytes;
}

void S_CloseWavStream(sndStream_t *stream) {
    if (!stream)
        return;
    delete static_cast<wavStream_t *>(stream->state);
    FS_CloseHandle(stream->file);
    delete stream;
}
