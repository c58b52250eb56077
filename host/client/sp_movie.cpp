// The movie player: FFmpeg's demuxer reads the file through the engine's file system, the video
// decoder's frames are scaled into the slot's RGBA buffer and the sound goes, as 16-bit samples,
// into the engine's raw-sample stream. Movies come from outside: every size, count and format
// the file states is checked before it is used, and a bad file ends its movie with a message.
#include "host/client/sp_movie.h"

#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd.h"
#include "host/sp/sp_game.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#define FMV_Log(...) SP_LogLine("I", "bink", __VA_ARGS__)

namespace {

// The largest source side a movie may state: beyond it the decoder's frames alone would take
// more memory than any movie of the game needs.
constexpr int FMV_MAX_SOURCE_SIDE = 4096;
constexpr size_t FMV_SCALER_MARGIN = 4096;

struct fmvSlot_t {
    bool active;
    char path[256];
    fileHandle_t file;
    int64_t fileLength, readPosition;
    int64_t stepRead;   // bytes the demuxer's current step has read
    AVFormatContext *format;
    AVIOContext *io;
    AVCodecContext *video, *audio;
    int videoStream, audioStream;
    AVFrame *videoFrame, *audioFrame;
    AVPacket *packet;
    SwsContext *scaler;
    double fps;
    int sourceWidth, sourceHeight, width, height;
    byte *rgba;
    int64_t framesDecoded;
    bool finished, audioStarted, rewindFailed;
    bool roq;   // opened with the RoQ demuxer
};

fmvSlot_t slots[FMV_MAX_SLOTS];
int16_t sampleBuffer[FMV_SAMPLE_BUFFER];

void ClearSlot(fmvSlot_t &s) {
    s = fmvSlot_t{};
    s.videoStream = s.audioStream = -1;
}

struct slotsCleared_t {
    slotsCleared_t() {
        for (fmvSlot_t &s : slots)
            ClearSlot(s);
    }
} slotsCleared;

fmvSlot_t *SlotOf(int handle) {
    if (handle < 0 || handle >= FMV_MAX_SLOTS || !slots[handle].active)
        return nullptr;
    return &slots[handle];
}

// ---- reading through the file system

int ReadPacket(void *opaque, uint8_t *buffer, int size) {
    fmvSlot_t &s = *static_cast<fmvSlot_t *>(opaque);
    if (s.stepRead >= FMV_MAX_READ_PER_STEP)
        return AVERROR_EOF;
    const int got = size > 0 ? FS_Read(buffer, size, s.file) : 0;
    if (got <= 0)
        return AVERROR_EOF;
    s.readPosition += got;
    s.stepRead += got;
    return got;
}

int64_t SeekPacket(void *opaque, int64_t offset, int whence) {
    fmvSlot_t &s = *static_cast<fmvSlot_t *>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return s.fileLength;
    int64_t target;
    if (whence == SEEK_SET)
        target = offset;
    else if (whence == SEEK_CUR)
        target = s.readPosition + offset;
    else if (whence == SEEK_END)
        target = s.fileLength + offset;
    else
        return AVERROR(EINVAL);
    // The demuxer's offsets come from the file: one outside it is refused, not handed on.
    if (target < 0 || target > s.fileLength || FS_Seek(s.file, long(target), FS_SEEK_SET) != 0)
        return AVERROR(EIO);
    s.readPosition = target;
    return target;
}

// The smallest power of two at least the side, at most the renderer's largest.
int PowerOfTwoAtLeast(int side) {
    int p = 1;
    while (p < side && p < FMV_MAX_SIDE)
        p <<= 1;
    return p;
}

AVCodecContext *OpenDecoder(const AVStream *stream) {
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    if (!ctx)
        return nullptr;
    ctx->max_pixels = int64_t(FMV_MAX_SOURCE_SIDE) * FMV_MAX_SOURCE_SIDE;
    if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0 || avcodec_open2(ctx, codec, nullptr) < 0)
        avcodec_free_context(&ctx);
    return ctx;
}

// ---- the picture

void ScaleFrame(fmvSlot_t &s, bool *newFrame) {
    AVFrame *f = s.videoFrame;
    ++s.framesDecoded;
    // The scaler follows the frame as decoded: a stream whose frames change size or format on the
    // way is scaled from what each frame really holds.
    if (f->width < 1 || f->height < 1 || f->width > FMV_MAX_SOURCE_SIDE || f->height > FMV_MAX_SOURCE_SIDE ||
        f->format < 0)
        return;
    s.scaler = sws_getCachedContext(s.scaler, f->width, f->height, AVPixelFormat(f->format), s.width, s.height,
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler)
        return;
    uint8_t *dst[1] = { s.rgba };
    const int dstStride[1] = { s.width * 4 };
    if (sws_scale(s.scaler, f->data, f->linesize, 0, f->height, dst, dstStride) > 0)
        *newFrame = true;
}

void ReceiveVideo(fmvSlot_t &s, bool *newFrame) {
    while (avcodec_receive_frame(s.video, s.videoFrame) == 0) {
        ScaleFrame(s, newFrame);
        av_frame_unref(s.videoFrame);
    }
}

// ---- the sound

// One sample of any of FFmpeg's sample formats, as a float of -1 .. 1.
float SampleAsFloat(AVSampleFormat packed, const uint8_t *p) {
    switch (packed) {
    case AV_SAMPLE_FMT_U8: return float(int(*p) - 128) / 128.0f;
    case AV_SAMPLE_FMT_S16: { int16_t v; memcpy(&v, p, 2); return float(v) / 32768.0f; }
    case AV_SAMPLE_FMT_S32: { int32_t v; memcpy(&v, p, 4); return float(double(v) / 2147483648.0); }
    case AV_SAMPLE_FMT_S64: { int64_t v; memcpy(&v, p, 8); return float(double(v) / 9223372036854775808.0); }
    case AV_SAMPLE_FMT_FLT: { float v; memcpy(&v, p, 4); return v; }
    case AV_SAMPLE_FMT_DBL: { double v; memcpy(&v, p, 8); return float(v); }
    default: return 0.0f;
    }
}

int16_t ToSample16(AVSampleFormat packed, const uint8_t *p) {
    if (packed == AV_SAMPLE_FMT_S16) {   // already what the stream takes: no rounding on the way
        int16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    const float v = SampleAsFloat(packed, p) * 32767.0f;
    if (!(v > -32768.0f))   // NaN included
        return v != v ? 0 : -32768;
    return int16_t(std::min(v, 32767.0f));
}

void FeedAudioFrame(fmvSlot_t &s) {
    const AVFrame *f = s.audioFrame;
    const int channels = f->ch_layout.nb_channels;
    const int rate = f->sample_rate > 0 ? f->sample_rate : s.audio->sample_rate;
    const AVSampleFormat format = AVSampleFormat(f->format);
    const int bytes = av_get_bytes_per_sample(format);
    if (f->nb_samples < 1 || channels < 1 || rate < 1 || bytes < 1 || !f->extended_data)
        return;
    // The raw stream takes mono or stereo: more channels give their first two (front left and
    // right).
    const int outChannels = std::min(channels, 2);
    if (int64_t(f->nb_samples) * outChannels > FMV_SAMPLE_BUFFER)
        return;   // more than the conversion buffer holds: dropped
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    for (int i = 0; i < f->nb_samples; i++)
        for (int c = 0; c < outChannels; c++) {
            const uint8_t *p = planar ? f->extended_data[c] + size_t(i) * size_t(bytes)
                                      : f->extended_data[0] + (size_t(i) * size_t(channels) + size_t(c)) * size_t(bytes);
            sampleBuffer[size_t(i) * size_t(outChannels) + size_t(c)] = ToSample16(packed, p);
        }
    if (FMV_SoundLink().feedRawSamples)
        FMV_SoundLink().feedRawSamples(0, f->nb_samples, rate, 2, outChannels,
                                       reinterpret_cast<const byte *>(sampleBuffer), 1.0f, SND_ENTITY_NONE);
}

void DecodeAudio(fmvSlot_t &s) {
    if (avcodec_send_packet(s.audio, s.packet) < 0)
        return;   // a damaged packet: its sound is skipped
    while (avcodec_receive_frame(s.audio, s.audioFrame) == 0) {
        FeedAudioFrame(s);
        av_frame_unref(s.audioFrame);
    }
}

bool SoundAhead() {
    const fmvSoundLink_t &link = FMV_SoundLink();
    if (!link.rawStreamEnd || !link.mixerTime)
        return true;
    return int64_t(link.rawStreamEnd(0)) - int64_t(link.mixerTime()) >= FMV_AUDIO_LEAD;
}

bool MixerRunning() { return FMV_SoundLink().mixerRate && FMV_SoundLink().mixerRate() > 0; }

bool OpenSlot(int handle, const char *path, const AVInputFormat *forced, int *outWidth, int *outHeight);

// FFmpeg's RoQ demuxer cannot seek: a looping RoQ starts again by reading its file anew from the
// first chunk, the decoders and the slot's frame kept. False when the file no longer opens as the
// RoQ it was, its streams changed in number or kind.
bool RestartRoQDemuxer(fmvSlot_t &s) {
    avformat_close_input(&s.format);   // custom I/O: the context stays ours
    if (avio_seek(s.io, 0, SEEK_SET) != 0)
        return false;
    s.format = avformat_alloc_context();
    if (!s.format)
        return false;
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&s.format, nullptr, av_find_input_format("roq"), nullptr) < 0 ||
        avformat_find_stream_info(s.format, nullptr) < 0)
        return false;
    const auto kindOf = [&](int index) {
        return index >= 0 && unsigned(index) < s.format->nb_streams ? s.format->streams[index]->codecpar->codec_type
                                                                    : AVMEDIA_TYPE_UNKNOWN;
    };
    return kindOf(s.videoStream) == AVMEDIA_TYPE_VIDEO && (s.audioStream < 0 || kindOf(s.audioStream) == AVMEDIA_TYPE_AUDIO);
}

// Logs why the open failed and leaves the slot closed.
bool Fail(int handle, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
bool Fail(int handle, const char *fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    FMV_Log("%s", text);
    FMV_Close(handle);
    return false;
}

} // namespace

fmvSoundLink_t FMV_EngineSound() {
    fmvSoundLink_t link;
    link.feedRawSamples = S_FeedRawSamples;
    link.updateFrame = S_UpdateFrame;
    link.rawStreamEnd = S_RawStreamEnd;
    link.restartRawStream = S_RestartRawStream;
    link.mixerTime = S_MixerTime;
    link.mixerRate = S_MixerRate;
    return link;
}

fmvSoundLink_t &FMV_SoundLink() {
    static fmvSoundLink_t link = FMV_EngineSound();
    return link;
}

bool FMV_IsMovieName(const char *name) {
    const size_t length = name ? strlen(name) : 0;
    return length > 4 && Q_stricmp(name + length - 4, ".bik") == 0;
}

bool FMV_IsRoQHeader(const byte *data, int length) {
    if (!data || length < FMV_ROQ_HEADER_SIZE)
        return false;
    const int id = data[0] | data[1] << 8;
    const uint32_t size = uint32_t(data[2]) | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16 | uint32_t(data[5]) << 24;
    return id == FMV_ROQ_SIGNATURE_ID && size == 0xffffffffu;
}

bool FMV_Open(int handle, const char *path, int *outWidth, int *outHeight) {
    return OpenSlot(handle, path, nullptr, outWidth, outHeight);
}

bool FMV_OpenRoQ(int handle, const char *path, int *outWidth, int *outHeight) {
    // Named by the caller: the file is read as RoQ or not at all, never probed as another kind.
    const AVInputFormat *roq = av_find_input_format("roq");
    if (!roq) {
        FMV_Log("no RoQ demuxer in this FFmpeg: %s", path ? path : "");
        return false;
    }
    return OpenSlot(handle, path, roq, outWidth, outHeight);
}

namespace {

bool OpenSlot(int handle, const char *path, const AVInputFormat *forced, int *outWidth, int *outHeight) {
    if (handle < 0 || handle >= FMV_MAX_SLOTS || !path)
        return false;
    // Our own lines say why a movie failed; the library's chatter about the same damage stays
    // out of the log.
    av_log_set_level(AV_LOG_FATAL);
    if (slots[handle].active)
        FMV_Close(handle);
    fmvSlot_t &s = slots[handle];
    ClearSlot(s);
    Q_strncpyz(s.path, path, sizeof s.path);

    const int length = FS_OpenFileInSearchPaths(s.path, &s.file, qtrue);
    if (length <= 0 || !s.file)
        return Fail(handle, "open failed: %s", s.path);
    s.fileLength = length;

    uint8_t *ioBuffer = static_cast<uint8_t *>(av_malloc(FMV_IO_BUFFER));
    if (!ioBuffer)
        return Fail(handle, "alloc failed");
    s.io = avio_alloc_context(ioBuffer, FMV_IO_BUFFER, 0, &s, ReadPacket, nullptr, SeekPacket);
    if (!s.io) {
        av_free(ioBuffer);
        return Fail(handle, "alloc failed");
    }
    s.format = avformat_alloc_context();
    if (!s.format)
        return Fail(handle, "alloc failed");
    // The demuxer reads the movie front to back as it plays: told the file can seek, some
    // formats search it from its end for an index or a duration, which reads all of a large
    // file (and in a compressed pak, every seek back inflates the entry from its start again).
    s.io->seekable = 0;
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (forced) {
        // Checked here as well as by the caller: a file changed between the two reads is not
        // handed to a demuxer that trusts its first chunk.
        byte head[FMV_ROQ_HEADER_SIZE];
        if (FS_Read(head, sizeof head, s.file) != int(sizeof head) || !FMV_IsRoQHeader(head, sizeof head) ||
            FS_Seek(s.file, 0, FS_SEEK_SET) != 0)
            return Fail(handle, "not a RoQ file: %s", s.path);
        s.roq = true;
    }
    if (avformat_open_input(&s.format, nullptr, forced, nullptr) < 0)   // frees the context on failure
        return Fail(handle, "avformat_open_input failed: %s", s.path);
    if (avformat_find_stream_info(s.format, nullptr) < 0)
        return Fail(handle, "find_stream_info failed: %s", s.path);

    for (unsigned i = 0; i < s.format->nb_streams; i++) {
        const AVMediaType type = s.format->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && s.videoStream < 0)
            s.videoStream = int(i);
        else if (type == AVMEDIA_TYPE_AUDIO && s.audioStream < 0)
            s.audioStream = int(i);
    }
    if (s.videoStream < 0)
        return Fail(handle, "no video stream: %s", s.path);
    AVStream *video = s.format->streams[s.videoStream];
    if (!avcodec_find_decoder(video->codecpar->codec_id))
        return Fail(handle, "no video decoder");
    s.video = OpenDecoder(video);
    if (!s.video)
        return Fail(handle, "video open2 failed");
    s.sourceWidth = s.video->width;
    s.sourceHeight = s.video->height;
    if (s.sourceWidth < 1 || s.sourceHeight < 1 || s.sourceWidth > FMV_MAX_SOURCE_SIDE ||
        s.sourceHeight > FMV_MAX_SOURCE_SIDE)
        return Fail(handle, "bad frame size %dx%d: %s", s.sourceWidth, s.sourceHeight, s.path);

    // A rate the file states as zero or negative counts as unknown, and so does one no movie
    // has: below one frame a second the picture would seem to hang, above a thousand race.
    const AVRational rate = av_guess_frame_rate(s.format, video, nullptr);
    const double stated = (rate.num > 0 && rate.den > 0) ? double(rate.num) / double(rate.den) : 0.0;
    s.fps = (stated >= double(FMV_MIN_FPS) && stated <= double(FMV_MAX_FPS)) ? stated : double(FMV_DEFAULT_FPS);

    if (s.audioStream >= 0)
        s.audio = OpenDecoder(s.format->streams[s.audioStream]);   // without it the movie plays silently

    s.width = PowerOfTwoAtLeast(s.sourceWidth);
    s.height = PowerOfTwoAtLeast(s.sourceHeight);
    // Low-resolution video: frames at half the side, a quarter of the scaling and upload work.
    if (Cvar_Get("cl_VideoUsingLoRes", "0", CVAR_ARCHIVE)->integer) {
        s.width = std::max(s.width / 2, 1);
        s.height = std::max(s.height / 2, 1);
    }
    // The scaler's vector code writes whole blocks of pixels, past the end of a row narrower
    // than its block: the rows are tight for the renderer, so the buffer ends in a margin.
    s.rgba = static_cast<byte *>(av_mallocz(size_t(s.width) * size_t(s.height) * 4 + FMV_SCALER_MARGIN));
    // A decoder that learns its pixel format only from the first frame gets its scaler there.
    if (s.video->pix_fmt != AV_PIX_FMT_NONE)
        s.scaler = sws_getContext(s.sourceWidth, s.sourceHeight, s.video->pix_fmt, s.width, s.height,
                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    s.videoFrame = av_frame_alloc();
    s.audioFrame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.rgba || (!s.scaler && s.video->pix_fmt != AV_PIX_FMT_NONE) || !s.videoFrame || !s.audioFrame ||
        !s.packet)
        return Fail(handle, "alloc failed");

    FMV_Log("open %s  %dx%d -> %dx%d  %.2ffps  audio=%d", s.path, s.sourceWidth, s.sourceHeight, s.width, s.height,
            s.fps, s.audio ? 1 : 0);
    s.active = true;
    *outWidth = s.width;
    *outHeight = s.height;
    return true;
}

}   // namespace

int FMV_Advance(int handle, int startTime, int now, int noAudio, const byte **frame) {
    *frame = nullptr;
    fmvSlot_t *slot = SlotOf(handle);
    if (!slot || slot->finished)
        return 0;
    fmvSlot_t &s = *slot;
    const double wanted = std::floor(double(int64_t(now) - int64_t(startTime)) * s.fps / 1000.0);
    const int64_t target = int64_t(std::clamp(wanted, 0.0, 1e15));
    // Without a running mixer the stream never drains, so the sound could not pace the reading.
    const bool wantAudio = s.audio && !noAudio && MixerRunning();
    if (wantAudio && !s.audioStarted) {
        if (FMV_SoundLink().updateFrame)
            FMV_SoundLink().updateFrame();
        if (FMV_SoundLink().restartRawStream)
            FMV_SoundLink().restartRawStream(0);
        s.audioStarted = true;
    }

    bool newFrame = false;
    for (int packets = 0; packets < FMV_PACKETS_PER_CALL; packets++) {
        if (s.framesDecoded > target && (!wantAudio || SoundAhead()))
            break;
        s.stepRead = 0;
        if (av_read_frame(s.format, s.packet) < 0) {
            // The end (or a read error): what the decoder still holds comes out first.
            if (avcodec_send_packet(s.video, nullptr) == 0)
                ReceiveVideo(s, &newFrame);
            s.finished = true;
            break;
        }
        if (s.packet->stream_index == s.videoStream) {
            if (avcodec_send_packet(s.video, s.packet) == 0)   // a damaged packet is skipped
                ReceiveVideo(s, &newFrame);
        } else if (s.packet->stream_index == s.audioStream && wantAudio) {
            DecodeAudio(s);
        }
        av_packet_unref(s.packet);
    }
    if (newFrame)
        *frame = s.rgba;
    return s.finished ? 0 : 1;
}

void FMV_Rewind(int handle) {
    fmvSlot_t *slot = SlotOf(handle);
    if (!slot)
        return;
    fmvSlot_t &s = *slot;
    s.stepRead = 0;
    const bool back = s.roq ? RestartRoQDemuxer(s) : av_seek_frame(s.format, s.videoStream, 0, AVSEEK_FLAG_BACKWARD) >= 0;
    if (!back) {
        // The movie stays at its end; said once, as a looping slot asks again every frame.
        if (!s.rewindFailed)
            FMV_Log("rewind failed: %s", s.path);
        s.rewindFailed = true;
        return;
    }
    avcodec_flush_buffers(s.video);
    if (s.audio)
        avcodec_flush_buffers(s.audio);
    s.framesDecoded = 0;
    s.finished = false;
    s.audioStarted = false;
}

void FMV_Stop(int handle) {
    if (SlotOf(handle))
        FMV_Close(handle);
}

void FMV_Close(int handle) {
    if (handle < 0 || handle >= FMV_MAX_SLOTS)
        return;
    fmvSlot_t &s = slots[handle];
    sws_freeContext(s.scaler);
    av_frame_free(&s.videoFrame);
    av_frame_free(&s.audioFrame);
    av_packet_free(&s.packet);
    avcodec_free_context(&s.video);
    avcodec_free_context(&s.audio);
    if (s.format)
        avformat_close_input(&s.format);   // custom I/O: the context stays ours
    if (s.io) {
        av_freep(&s.io->buffer);
        avio_context_free(&s.io);
    }
    av_free(s.rgba);
    if (s.file)
        FS_CloseHandle(s.file);
    ClearSlot(s);
}

bool FMV_SlotView(int handle, fmvSlotView_t *view) {
    const fmvSlot_t *s = SlotOf(handle);
    if (!s)
        return false;
    *view = fmvSlotView_t{ s->active, s->finished, s->audio != nullptr, s->sourceWidth, s->sourceHeight,
                           s->width,  s->height,   s->fps,             s->framesDecoded };
    return true;
}
