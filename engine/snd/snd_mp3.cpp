// engine/snd/snd_mp3.cpp — the MP3 reader over libmad. A file is read twice: a scan of its frame
// headers first, so the sound's length is known before any sample is decoded, then the frames
// themselves. The file is hostile: every header must agree with the first one, the decoded size
// is bounded, and libmad only ever sees bytes inside our input buffer.
#include "engine/common/common.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd_local.h"

#include <mad.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kInputSize = 131072;
// A file that claims more decoded audio than this (about 25 minutes of 44.1 kHz stereo) is
// refused: the size would overflow, and a small file of tiny frames could ask for gigabytes.
constexpr int64_t kMaxDecodedBytes = 256 << 20;
// What a read goes through without finding a frame: a tag with cover art before the music fits;
// past it the rest of the file is no music, and reading on would hold up the game.
constexpr int64_t kMaxBytesWithoutFrame = 16 << 20;

// MT19937 with its original seeding (each word 69069 times the one before), shared by every
// stream and never reseeded, so the dither never repeats a pattern between sounds.
struct twister_t {
    uint32_t mt[624];
    int index = 625;

    uint32_t Next() {
        static const uint32_t mag01[2] = {0, 0x9908b0df};
        if (index >= 624) {
            if (index == 625) {
                mt[0] = 4357;
                for (int i = 1; i < 624; i++)
                    mt[i] = 69069u * mt[i - 1];
            }
            int k = 0;
            for (; k < 624 - 397; k++) {
                const uint32_t y = (mt[k] & 0x80000000u) | (mt[k + 1] & 0x7fffffffu);
                mt[k] = mt[k + 397] ^ (y >> 1) ^ mag01[y & 1];
            }
            for (; k < 623; k++) {
                const uint32_t y = (mt[k] & 0x80000000u) | (mt[k + 1] & 0x7fffffffu);
                mt[k] = mt[k + (397 - 624)] ^ (y >> 1) ^ mag01[y & 1];
            }
            const uint32_t y = (mt[623] & 0x80000000u) | (mt[0] & 0x7fffffffu);
            mt[623] = mt[396] ^ (y >> 1) ^ mag01[y & 1];
            index = 0;
        }
        uint32_t y = mt[index++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }
};
twister_t dither;

struct mp3State_t {
    uint8_t input[kInputSize + MAD_BUFFER_GUARD];   // the guard stays zero: libmad may look ahead
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    uint8_t *out = nullptr;   // the caller's buffer
    int written = 0, wanted = 0;
    std::vector<uint8_t> leftover;   // decoded bytes of the last frame that did not fit
    int leftoverLength = 0;
    int64_t readSinceFrame = 0;
};

bool Warn(const char *name, const char *why) {
    Com_PrintMessage("^3WARNING: %s: %s\n", name, why);
    return false;
}

// Moves what libmad has not decoded yet to the front and reads behind it. The bytes read, 0 at
// the end of the file.
int Refill(sndStream_t *stream, mad_stream *mad, uint8_t *buffer) {
    if (!stream)
        return -1;
    int rest = 0;
    if (mad->next_frame) {
        rest = int(mad->bufend - mad->next_frame);
        memmove(buffer, mad->next_frame, size_t(rest));
    }
    const int read = rest < kInputSize ? FS_Read(buffer + rest, kInputSize - rest, stream->file) : 0;
    if (read <= 0)
        return 0;
    mad_stream_buffer(mad, buffer, static_cast<unsigned long>(rest + read));
    return read;
}

int SamplesPerFrame(const mad_header &header) { return (header.flags & MAD_FLAG_LSF_EXT) ? 576 : 1152; }
int ChannelsOf(const mad_header &header) { return header.mode == MAD_MODE_SINGLE_CHANNEL ? 1 : 2; }

// A load counts every frame, so its size is known before a sample is decoded. A stream checks
// only the frames of the first piece it reads (the samples it counts are theirs) and reads the
// rest as it plays: a long track never holds up its start, nor the loop at each repeat.
enum scan_t { SCAN_FIRST_PIECE, SCAN_WHOLE_FILE };

bool Scan(sndStream_t *stream, const char *name, scan_t scan) {
    static uint8_t buffer[kInputSize + MAD_BUFFER_GUARD];
    mad_stream mad;
    mad_header header;
    mad_stream_init(&mad);
    mad_header_init(&header);
    bool ok = true, any = false;
    int64_t samples = 0, size = 0, readSinceHeader = 0;
    if ((readSinceHeader = Refill(stream, &mad, buffer)) > 0) {
        for (;;) {
            if (mad_header_decode(&header, &mad) != 0) {
                if (mad.error == MAD_ERROR_BUFLEN) {
                    if (scan == SCAN_FIRST_PIECE && any)
                        break;
                    const int read = readSinceHeader <= kMaxBytesWithoutFrame ? Refill(stream, &mad, buffer) : 0;
                    readSinceHeader += read;
                    if (read > 0)
                        continue;
                    break;
                }
                if (MAD_RECOVERABLE(mad.error))
                    continue;
                ok = Warn(name, "damaged MPEG audio stream");
                break;
            }
            if (header.layer != MAD_LAYER_III) {
                ok = Warn(name, "not MPEG layer III");
                break;
            }
            if (!any) {
                any = true;
                stream->info.rate = int(header.samplerate);
                stream->info.width = 2;
                stream->info.channels = ChannelsOf(header);
            } else if (int(header.samplerate) != stream->info.rate || ChannelsOf(header) != stream->info.channels) {
                ok = Warn(name, "the sample rate or channel count changes");
                break;
            }
            readSinceHeader = 0;
            samples += SamplesPerFrame(header);
            size += int64_t(SamplesPerFrame(header)) * stream->info.channels * 2;
            if (size > kMaxDecodedBytes) {
                ok = Warn(name, "too long");
                break;
            }
        }
    }
    mad_header_finish(&header);
    mad_stream_finish(&mad);
    // A file without a single frame would otherwise open as a stream of rate 0.
    if (ok && !any)
        ok = Warn(name, "no MPEG audio frames");
    if (!ok)
        return false;
    stream->info.samples = int(samples);
    FS_Seek(stream->file, 0, FS_SEEK_SET);
    return true;
}

void Convert(const mad_pcm &pcm, int from, int count, uint8_t *out) {
    for (int i = from; i < from + count; i++) {
        for (int c = 0; c < pcm.channels; c++) {
            const int16_t v = MP3_DitherSample(pcm.samples[c][i]);
            *out++ = uint8_t(uint16_t(v) & 0xff);
            *out++ = uint8_t(uint16_t(v) >> 8);
        }
    }
}

// 1 while the request wants more, 0 when it is filled or the stream ended, -1 on an error.
int DecodeFrame(sndStream_t *stream, mp3State_t *s) {
    for (;;) {
        if (mad_frame_decode(&s->frame, &s->stream) == 0)
            break;
        if (s->stream.error == MAD_ERROR_BUFLEN) {
            if (s->readSinceFrame > kMaxBytesWithoutFrame)
                return 0;   // the music ends here
            const int read = Refill(stream, &s->stream, s->input);
            if (read <= 0)
                return read;
            s->readSinceFrame += read;
            continue;
        }
        if (MAD_RECOVERABLE(s->stream.error))
            continue;
        return -1;
    }
    s->readSinceFrame = 0;
    if (s->frame.header.layer != MAD_LAYER_III)
        return -1;
    mad_synth_frame(&s->synth, &s->frame);
    const mad_pcm &pcm = s->synth.pcm;
    if (int(pcm.samplerate) != stream->info.rate || int(pcm.channels) != stream->info.channels)
        return -1;

    const int frameBytes = stream->info.channels * 2;
    const int fit = std::min<int>(pcm.length, (s->wanted - s->written) / frameBytes);
    Convert(pcm, 0, fit, s->out + s->written);
    s->written += fit * frameBytes;
    if (fit == pcm.length)
        return s->written < s->wanted ? 1 : 0;

    const int rest = int(pcm.length) - fit;
    if (size_t(rest * frameBytes) > s->leftover.size())
        s->leftover.resize(size_t(pcm.length) * size_t(frameBytes));
    Convert(pcm, fit, rest, s->leftover.data());
    s->leftoverLength = rest * frameBytes;
    return 0;
}

}   // namespace

uint32_t MP3_DitherNext() { return dither.Next(); }

int16_t MP3_DitherSample(int32_t sample) {
    const uint32_t r1 = dither.Next(), r2 = dither.Next();
    int64_t value = int64_t(sample) + (int64_t(r1 / 2) - int64_t(r2 / 2)) / 262144 + 4096;
    value = std::clamp<int64_t>(value, -268435456, 268435455);
    return int16_t(value >> 13);
}

namespace {

sndStream_t *OpenMp3(const char *name, scan_t scan) {
    fileHandle_t file = 0;
    const int length = FS_FOpenFileByMode(name, &file, FS_READ);
    if (length < 0 || !file) {
        Com_DevPrint("Can't read sound file %s\n", name);
        return nullptr;
    }
    auto *stream = new sndStream_t;
    stream->file = file;
    stream->length = length;
    if (length <= 0 || !Scan(stream, name, scan)) {
        FS_CloseHandle(file);
        delete stream;
        return nullptr;
    }
    auto *s = new mp3State_t;
    memset(s->input, 0, sizeof(s->input));
    mad_stream_init(&s->stream);
    mad_frame_init(&s->frame);
    mad_synth_init(&s->synth);
    stream->state = s;
    if (Refill(stream, &s->stream, s->input) <= 0) {
        MP3_Close(stream);
        return nullptr;
    }
    return stream;
}

}   // namespace

sndStream_t *MP3_OpenStream(const char *name) { return OpenMp3(name, SCAN_FIRST_PIECE); }

int MP3_Read(sndStream_t *stream, int bytes, void *buffer) {
    if (!stream || !stream->state || !buffer || bytes <= 0)
        return 0;
    auto *s = static_cast<mp3State_t *>(stream->state);
    const int frameBytes = stream->info.channels * 2;
    bytes -= bytes % frameBytes;
    s->out = static_cast<uint8_t *>(buffer);
    s->written = 0;
    s->wanted = bytes;
    if (bytes == 0)
        return 0;

    if (s->leftoverLength > bytes) {
        memcpy(s->out, s->leftover.data(), size_t(bytes));
        memmove(s->leftover.data(), s->leftover.data() + bytes, size_t(s->leftoverLength - bytes));
        s->leftoverLength -= bytes;
        return bytes;
    }
    if (s->leftoverLength > 0) {
        memcpy(s->out, s->leftover.data(), size_t(s->leftoverLength));
        s->written = s->leftoverLength;
        s->leftoverLength = 0;
    }
    int result = s->written < s->wanted ? 1 : 0;
    while (result == 1)
        result = DecodeFrame(stream, s);
    return result < 0 ? 0 : s->written;
}

void MP3_Close(sndStream_t *stream) {
    if (!stream)
        return;
    if (auto *s = static_cast<mp3State_t *>(stream->state)) {
        mad_synth_finish(&s->synth);
        mad_frame_finish(&s->frame);
        mad_stream_finish(&s->stream);
        delete s;
    }
    FS_CloseHandle(stream->file);
    delete stream;
}

bool MP3_Load(const char *name, sndInfo_t *info, std::vector<uint8_t> *pcm) {
    sndStream_t *stream = OpenMp3(name, SCAN_WHOLE_FILE);
    if (!stream)
        return false;
    *info = stream->info;
    const int size = info->samples * info->channels * info->width;
    pcm->assign(size_t(size), 0);
    const int read = MP3_Read(stream, size, pcm->data());
    MP3_Close(stream);
    if (read <= 0) {
        pcm->clear();
        return Warn(name, "no samples could be decoded");
    }
    pcm->resize(size_t(read));
    info->samples = read / (info->channels * info->width);
    return true;
}
