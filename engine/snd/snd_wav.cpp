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

bool S_ParseWav(const char *name, const uint8_t *file, int length, sndInfo_t *info, const uint8_t **pcm) {
    if (!file || length < 12 || memcmp(file, "RIFF", 4) != 0 || memcmp(file + 8, "WAVE", 4) != 0)
        return Reject(name, "not a RIFF/WAVE file");

    // The RIFF size is often wrong in files that play fine, so the chunks are walked up to the
    // real end of the file instead.
    const uint8_t *fmt = nullptr, *data = nullptr;
    uint32_t fmtSize = 0, dataSize = 0;
    size_t offset = 12;
    const size_t total = size_t(length);
    while (offset + 8 <= total && !(fmt && data)) {
        const uint8_t *chunk = file + offset;
        const uint32_t size = ReadU32(chunk + 4);
        if (size > total - offset - 8)
            return Reject(name, "a chunk runs past the end of the file");
        if (!fmt && memcmp(chunk, "fmt ", 4) == 0) {
            fmt = chunk + 8;
            fmtSize = size;
        } else if (!data && memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;
        }
        offset += 8 + size_t(size) + (size & 1);   // chunks are padded to an even length
    }
    if (!fmt)
        return Reject(name, "no format chunk");
    if (!data)
        return Reject(name, "no data chunk");
    if (fmtSize < 16)
        return Reject(name, "format chunk too short");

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

    const uint32_t frames = dataSize / blockAlign;   // a partial last frame is dropped
    if (frames == 0)
        return Reject(name, "no samples");

    info->rate = int(rate);
    info->width = bits / 8;
    info->channels = channels;
    info->samples = int(frames);
    *pcm = data;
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

// A WAV stream is the whole file decoded at open; music WAVs are short enough, and the mixer
// reads it through the same calls as a compressed stream.
namespace {
struct wavStream_t {
    std::vector<uint8_t> pcm;
    size_t position = 0;
};
}   // namespace

sndStream_t *S_OpenWavStream(const char *name) {
    auto state = std::make_unique<wavStream_t>();
    sndInfo_t info;
    if (!S_LoadWav(name, &info, &state->pcm))
        return nullptr;
    auto *stream = new sndStream_t;
    stream->info = info;
    stream->length = int(state->pcm.size());
    stream->state = state.release();
    return stream;
}

int S_ReadWavStream(sndStream_t *stream, int bytes, void *buffer) {
    if (!stream || !stream->state || !buffer || bytes <= 0)
        return 0;
    auto *s = static_cast<wavStream_t *>(stream->state);
    const int frameBytes = stream->info.channels * stream->info.width;
    const size_t n = std::min(size_t(bytes - bytes % frameBytes), s->pcm.size() - s->position);
    memcpy(buffer, s->pcm.data() + s->position, n);
    s->position += n;
    return int(n);
}

void S_CloseWavStream(sndStream_t *stream) {
    if (!stream)
        return;
    delete static_cast<wavStream_t *>(stream->state);
    delete stream;
}
