// The movie writer: one video stream and an optional audio stream, encoded frame by frame and
// muxed into a buffer in memory.
#include "tools/movie/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // The call fills the text even for a code it does not know, with a generic message, so its
    // result needs no check.
    av_strerror(code, text, sizeof text);
    return text;
}

// Everything the encoding holds, freed on every way out.
struct encoder_t {
    // All pointers start null and the library's free calls accept null, so an opening that stops
    // halfway can simply return. The streams belong to the format context and go with it, which is
    // why the destructor does not free them.
    AVFormatContext *format = nullptr;
    AVCodecContext *video = nullptr, *audio = nullptr;
    AVStream *videoStream = nullptr, *audioStream = nullptr;
    AVFrame *frame = nullptr, *audioFrame = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *scaler = nullptr;

    ~encoder_t() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&audioFrame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            // Freeing the format context does not release its output buffer, so a buffer still
            // open after a failed encode is closed and freed first. Movie_Encode sets pb to null
            // once it has taken the bytes, which keeps this from closing it twice.
            if (format->pb) {
                uint8_t *buffer = nullptr;
                avio_close_dyn_buf(format->pb, &buffer);
                av_free(buffer);
                format->pb = nullptr;
            }
            avformat_free_context(format);
        }
    }
};

// Sends one frame (null flushes) and writes every packet the encoder gives back.
bool Drain(encoder_t &e, AVCodecContext *codec, AVStream *stream, AVFrame *frame, std::string *error) {
    int ret = avcodec_send_frame(codec, frame);
    if (ret < 0) {
        *error = "send_frame: " + AvError(ret);
        return false;
    }
    for (;;) {
        ret = avcodec_receive_packet(codec, e.packet);
        // Both codes end the loop successfully: EAGAIN means the encoder wants another frame
        // before it gives more, EOF that a flush has emptied it. One frame may thus yield no
        // packet, or several.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0) {
            *error = "receive_packet: " + AvError(ret);
            return false;
        }
        // The encoder counts in its own ticks, the stream in those the muxer settled on when the
        // header was written. With 1/10 s frames and a stream in milliseconds, timestamp 3 becomes
        // 300.
        av_packet_rescale_ts(e.packet, codec->time_base, stream->time_base);
        e.packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same one
        // serves the next round. It may hold packets back to order sound and picture by time.
        ret = av_interleaved_write_frame(e.format, e.packet);
        if (ret < 0) {
            *error = "write_frame: " + AvError(ret);
            return false;
        }
    }
}

bool OpenVideo(encoder_t &e, const movieSpec_t &spec, std::string *error) {
    const AVCodec *codec = avcodec_find_encoder_by_name(spec.videoCodec.c_str());
    if (!codec) {
        *error = "no encoder " + spec.videoCodec;
        return false;
    }
    e.videoStream = avformat_new_stream(e.format, nullptr);
    e.video = avcodec_alloc_context3(codec);
    if (!e.videoStream || !e.video) {
        *error = "alloc failed";
        return false;
    }
    e.video->width = spec.width;
    e.video->height = spec.height;
    // One tick is one frame, the inverse of the rate, which lets Movie_Encode use the frame index
    // as the timestamp.
    e.video->time_base = AVRational{ spec.fpsDen, spec.fpsNum };
    e.video->framerate = AVRational{ spec.fpsNum, spec.fpsDen };
    // The encoder's first listed pixel format is taken, and the scaler below converts the RGBA
    // picture to it.
    e.video->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    e.video->gop_size = 5;
    e.video->max_b_frames = spec.bFrames;
    e.video->bit_rate = 4000000;
    e.video->bit_rate_tolerance = 8000000;
    e.video->qmin = e.video->qmax = 2;   // flat colours come back close to what was painted
    // Must be set before the encoder opens: containers of this kind want the codec's headers once
    // in the file header, not in the packets.
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int ret = avcodec_open2(e.video, codec, nullptr);
    if (ret < 0) {
        *error = "video open: " + AvError(ret);
        return false;
    }
    // Copied after opening, since only then does the context hold the headers the encoder
    // produced.
    avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
    // Only a wish: the muxer may choose another time base when it writes the header, hence the
    // rescaling in Drain.
    e.videoStream->time_base = e.video->time_base;
    e.videoStream->avg_frame_rate = e.video->framerate;

    e.frame = av_frame_alloc();
    if (!e.frame) {
        *error = "alloc failed";
        return false;
    }
    e.frame->format = e.video->pix_fmt;
    e.frame->width = spec.width;
    e.frame->height = spec.height;
    if (av_frame_get_buffer(e.frame, 0) < 0) {
        *error = "frame buffer";
        return false;
    }
    // Source and target have the same size, so this converts pixel formats and does not resize the
    // picture.
    e.scaler = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGBA, spec.width, spec.height, e.video->pix_fmt,
                              SWS_POINT, nullptr, nullptr, nullptr);
    if (!e.scaler) {
        *error = "no scaler";
        return false;
    }
    return true;
}

bool OpenAudio(encoder_t &e, const movieSpec_t &spec, std::string *error) {
    const AVCodec *codec = avcodec_find_encoder_by_name(spec.audioCodec.c_str());
    if (!codec) {
        *error = "no encoder " + spec.audioCodec;
        return false;
    }
    e.audioStream = avformat_new_stream(e.format, nullptr);
    e.audio = avcodec_alloc_context3(codec);
    if (!e.audioStream || !e.audio) {
        *error = "alloc failed";
        return false;
    }
    e.audio->sample_rate = spec.audioRate;
    e.audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&e.audio->ch_layout, spec.audioChannels);
    // One tick is one sample, so an audio frame's timestamp is the index of its first sample.
    e.audio->time_base = AVRational{ 1, spec.audioRate };
    e.audio->bit_rate = 128000;
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int ret = avcodec_open2(e.audio, codec, nullptr);
    if (ret < 0) {
        *error = "audio open: " + AvError(ret);
        return false;
    }
    avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
    e.audioStream->time_base = e.audio->time_base;
    // Only the empty frame is made here; WriteAudio gives it a buffer for each piece, as the
    // sample count can vary.
    e.audioFrame = av_frame_alloc();
    if (!e.audioFrame) {
        *error = "alloc failed";
        return false;
    }
    return true;
}

// One sample of the square wave as the encoder's format wants it, written at out.
void PutSample(AVSampleFormat format, uint8_t *out, double value) {
    // Planar formats are mapped to their packed twins, so one case serves both; WriteAudio works
    // out where the sample goes.
    switch (av_get_packed_sample_fmt(format)) {
    // The value is on the signed 16-bit scale and each case rescales it. An amplitude of 6000
    // gives 151 and 104 here, and about 0.183 either way as a float.
    case AV_SAMPLE_FMT_U8: *out = uint8_t(std::clamp(128.0 + value / 256.0, 0.0, 255.0)); break;
    case AV_SAMPLE_FMT_S16: { const int16_t v = int16_t(value); memcpy(out, &v, 2); break; }
    case AV_SAMPLE_FMT_S32: { const int32_t v = int32_t(value * 65536.0); memcpy(out, &v, 4); break; }
    case AV_SAMPLE_FMT_FLT: { const float v = float(value / 32768.0); memcpy(out, &v, 4); break; }
    case AV_SAMPLE_FMT_DBL: { const double v = value / 32768.0; memcpy(out, &v, 8); break; }
    default: break;
    }
}

// Makes count samples starting at sample number first and sends them to the audio encoder through
// Drain.
bool WriteAudio(encoder_t &e, const movieSpec_t &spec, int64_t first, int count, std::string *error) {
    AVFrame *f = e.audioFrame;
    // Drops the last piece's buffer and resets every field, so format, rate, count and layout must
    // be set again before a new buffer is requested.
    av_frame_unref(f);
    f->format = e.audio->sample_fmt;
    f->sample_rate = spec.audioRate;
    f->nb_samples = count;
    av_channel_layout_copy(&f->ch_layout, &e.audio->ch_layout);
    if (av_frame_get_buffer(f, 0) < 0) {
        *error = "audio buffer";
        return false;
    }
    const AVSampleFormat format = AVSampleFormat(f->format);
    const int bytes = av_get_bytes_per_sample(format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    // Whole samples per wave: 22050 / 220 gives 100, so 50 high and 50 low. The inner limit avoids
    // dividing by zero, the outer one leaves a sample for each half.
    const int period = std::max(2, spec.audioRate / std::max(1, spec.toneHz));
    for (int i = 0; i < count; i++) {
        // The phase comes from the position in the whole track, so the wave runs on unbroken from
        // one piece to the next.
        const int64_t t = first + i;
        const double value = (t % period) < period / 2 ? spec.toneAmplitude : -spec.toneAmplitude;
        for (int c = 0; c < spec.audioChannels; c++) {
            // Planar sound has a plane for each channel; packed sound interleaves them. In 16-bit
            // packed stereo, sample 3 of channel 1 lies at byte (3 * 2 + 1) * 2 = 14.
            uint8_t *out = planar ? f->data[c] + size_t(i) * size_t(bytes)
                                  : f->data[0] + (size_t(i) * size_t(spec.audioChannels) + size_t(c)) * size_t(bytes);
            PutSample(format, out, value);
        }
    }
    f->pts = first;
    return Drain(e, e.audio, e.audioStream, f, error);
}

} // namespace

void Movie_Fill(uint8_t *rgba, int width, int height, movieRgb_t colour) {
    for (size_t i = 0; i < size_t(width) * size_t(height); i++) {
        rgba[i * 4 + 0] = colour.r;
        rgba[i * 4 + 1] = colour.g;
        rgba[i * 4 + 2] = colour.b;
        rgba[i * 4 + 3] = 255;
    }
}

void Movie_Split(uint8_t *rgba, int width, int height, movieRgb_t left, movieRgb_t right) {
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // With an odd width the middle column goes right: at width 5, columns 0 and 1 are
            // left, 2 to 4 right.
            const movieRgb_t c = x < width / 2 ? left : right;
            uint8_t *p = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
}

// An empty result means failure, with the reason in *error; a null error is allowed.
std::vector<uint8_t> Movie_Encode(const movieSpec_t &spec, std::string *error) {
    std::string ignored;
    if (!error)
        error = &ignored;
    if (spec.width < 1 || spec.height < 1 || spec.frames < 1 || spec.fpsNum < 1 || spec.fpsDen < 1) {
        *error = "bad movie description";
        return {};
    }
    encoder_t e;
    if (avformat_alloc_output_context2(&e.format, nullptr, spec.container.c_str(), nullptr) < 0 || !e.format) {
        *error = "no muxer " + spec.container;
        return {};
    }
    // The streams must exist before the header is written. Without audio channels e.audio stays
    // null, which the flush at the end tests.
    if (!OpenVideo(e, spec, error) || (spec.audioChannels > 0 && !OpenAudio(e, spec, error)))
        return {};
    e.packet = av_packet_alloc();
    if (!e.packet || avio_open_dyn_buf(&e.format->pb) < 0) {
        *error = "alloc failed";
        return {};
    }
    int ret = avformat_write_header(e.format, nullptr);
    if (ret < 0) {
        *error = "write_header: " + AvError(ret);
        return {};
    }

    // One canvas serves all frames, so a painter finds the previous picture in it and must
    // overwrite whatever should not remain.
    std::vector<uint8_t> rgba(size_t(spec.width) * size_t(spec.height) * 4);
    // Multiplied in 64 bits before dividing, to keep precision: 20 frames at 10 a second and 22050
    // Hz make 44100 samples.
    const int64_t totalSamples =
        spec.audioChannels > 0 ? int64_t(spec.frames) * spec.audioRate * spec.fpsDen / spec.fpsNum : 0;
    int64_t samplesWritten = 0;
    for (int i = 0; i < spec.frames; i++) {
        if (spec.paint)
            spec.paint(i, rgba.data());
        else
            Movie_Fill(rgba.data(), spec.width, spec.height, movieRgb_t{ 128, 128, 128 });
        // The encoder may still hold a reference to the last picture; this gives the frame a
        // buffer of its own before it is overwritten.
        if (av_frame_make_writable(e.frame) < 0) {
            *error = "frame not writable";
            return {};
        }
        const uint8_t *src[1] = { rgba.data() };
        const int srcStride[1] = { spec.width * 4 };
        sws_scale(e.scaler, src, srcStride, 0, spec.height, e.frame->data, e.frame->linesize);
        e.frame->pts = i;
        if (!Drain(e, e.video, e.videoStream, e.frame, error))
            return {};
        // The sound up to the end of this frame, in pieces the size of an audio frame.
        const int64_t until = std::min(totalSamples, int64_t(i + 1) * spec.audioRate * spec.fpsDen / spec.fpsNum);
        // The target is computed from the start of the movie, so rounding never adds up over
        // frames. At 30 frames a second and 22050 Hz it advances by 735 samples a frame; without
        // sound it stays 0 and the loop is skipped.
        while (samplesWritten < until) {
            const int count = int(std::min<int64_t>(spec.audioFrameSamples, until - samplesWritten));
            if (!WriteAudio(e, spec, samplesWritten, count, error))
                return {};
            samplesWritten += count;
        }
    }
    // Encoders can hold frames back, so both are flushed before the trailer; after that they
    // accept no more frames.
    if (!Drain(e, e.video, e.videoStream, nullptr, error) ||
        (e.audio && !Drain(e, e.audio, e.audioStream, nullptr, error)))
        return {};
    ret = av_write_trailer(e.format);
    if (ret < 0) {
        *error = "write_trailer: " + AvError(ret);
        return {};
    }
    uint8_t *buffer = nullptr;
    // Closing hands over the finished bytes, which are copied into the vector and then freed with
    // the library's own call.
    const int size = avio_close_dyn_buf(e.format->pb, &buffer);
    e.format->pb = nullptr;
    std::vector<uint8_t> out(buffer, buffer + std::max(size, 0));
    av_free(buffer);
    return out;
}
