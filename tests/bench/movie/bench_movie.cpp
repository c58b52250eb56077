// tests/bench/movie/bench_movie.cpp — frames a second of the movie player on a 640 x 480 movie
// with sound (mpeg4 and PCM, in a pak), scaled to its 1024 x 512 frame. The reference is FFmpeg
// alone on the same bytes in memory: demux, decode and the same scaling, no file system and no
// sound conversion. The player's figure should stay close to it.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "host/client/sp_movie.h"
#include "tools/movie/movie_writer.h"
#include "tools/pak/pak_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 60;
std::string root;
std::vector<uint8_t> movie;

bool MakeMovie() {
    movieSpec_t spec;
    spec.width = 640;
    spec.height = 480;
    spec.frames = kFrames;
    spec.fpsNum = 15;
    spec.audioChannels = 2;
    spec.audioRate = 44100;
    // A gradient that moves, so the encoder has real pictures to store.
    spec.paint = [&](int frame, uint8_t *rgba) {
        for (int y = 0; y < spec.height; y++)
            for (int x = 0; x < spec.width; x++) {
                uint8_t *p = rgba + (size_t(y) * size_t(spec.width) + size_t(x)) * 4;
                p[0] = uint8_t(x + frame * 4);
                p[1] = uint8_t(y * 2 - frame);
                p[2] = uint8_t((x ^ y) + frame);
                p[3] = 255;
            }
    };
    std::string error;
    movie = Movie_Encode(spec, &error);
    if (movie.empty()) {
        fprintf(stderr, "bench_movie: %s\n", error.c_str());
        return false;
    }
    char pattern[] = "/tmp/kvbench-movie-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    root = pattern;
    std::filesystem::create_directories(root + "/baseKV");
    PakWriter writer;
    writer.AddFile("video/bench.bik", movie.data(), movie.size(), PAK_STORE);
    if (!writer.WriteToFile(root + "/baseKV/pak0.pk3", &error))
        return false;
    Cvar_Assign("fs_basepath", root.c_str());
    Cvar_Assign("fs_homepath", root.c_str());
    FS_InitFilesystem();
    return true;
}

// A mixer that is always far behind: the player never reads ahead for the sound's sake, but
// converts and hands over every sample.
fmvSoundLink_t SinkSound() {
    fmvSoundLink_t link{};
    link.feedRawSamples = [](int, int, int, int, int, const byte *data, float, int) { benchmark::DoNotOptimize(data); };
    link.updateFrame = [] {};
    link.rawStreamEnd = [](int) { return 1 << 30; };
    link.restartRawStream = [](int) {};
    link.mixerTime = [] { return 0; };
    link.mixerRate = [] { return 44100; };
    return link;
}

void BM_Player(benchmark::State &state) {
    FMV_SoundLink() = SinkSound();
    int64_t frames = 0;
    for (auto _ : state) {
        int w = 0, h = 0;
        if (!FMV_Open(0, "video/bench.bik", &w, &h)) {
            state.SkipWithError("the movie did not open");
            return;
        }
        const byte *frame = nullptr;
        // Each call asks for the next frame, as the client frame does at the movie's own rate.
        for (int i = 0; FMV_Advance(0, 0, i * 1000 / 15, 0, &frame) == 1; i++)
            benchmark::DoNotOptimize(frame);
        fmvSlotView_t view{};
        FMV_SlotView(0, &view);
        frames += view.framesDecoded;
        FMV_Close(0);
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Player)->Unit(benchmark::kMillisecond)->UseRealTime();

struct memoryReader_t {
    const std::vector<uint8_t> *bytes;
    size_t at;
};

int ReadMemory(void *opaque, uint8_t *buffer, int size) {
    memoryReader_t &m = *static_cast<memoryReader_t *>(opaque);
    const size_t n = std::min(size_t(size), m.bytes->size() - m.at);
    if (n == 0)
        return AVERROR_EOF;
    memcpy(buffer, m.bytes->data() + m.at, n);
    m.at += n;
    return int(n);
}

// FFmpeg on its own: the same demux, decode and scale to 1024 x 512 RGBA, from memory.
void BM_FFmpegAlone(benchmark::State &state) {
    std::vector<uint8_t> rgba(1024 * 512 * 4 + 4096);
    int64_t frames = 0;
    for (auto _ : state) {
        memoryReader_t reader{ &movie, 0 };
        AVIOContext *io = avio_alloc_context(static_cast<uint8_t *>(av_malloc(32768)), 32768, 0, &reader, ReadMemory,
                                             nullptr, nullptr);
        AVFormatContext *format = avformat_alloc_context();
        format->pb = io;
        if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("FFmpeg did not open the movie");
            return;
        }
        const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec *codec = avcodec_find_decoder(format->streams[video]->codecpar->codec_id);
        AVCodecContext *ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, format->streams[video]->codecpar);
        avcodec_open2(ctx, codec, nullptr);
        SwsContext *scaler = nullptr;
        AVFrame *frame = av_frame_alloc();
        AVPacket *packet = av_packet_alloc();
        auto receive = [&] {
            while (avcodec_receive_frame(ctx, frame) == 0) {
                scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), 1024,
                                              512, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                uint8_t *dst[1] = { rgba.data() };
                const int stride[1] = { 1024 * 4 };
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, stride);
                ++frames;
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == video && avcodec_send_packet(ctx, packet) == 0)
                receive();
            av_packet_unref(packet);
        }
        avcodec_send_packet(ctx, nullptr);
        receive();
        benchmark::DoNotOptimize(rgba.data());
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        avcodec_free_context(&ctx);
        avformat_close_input(&format);
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FFmpegAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    Cbuf_Init();
    Cmd_Init();
    Cvar_Init();
    if (!MakeMovie())
        return 1;
    printf("bench_movie: %d frames of 640 x 480, %zu bytes\n", kFrames, movie.size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FS_Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
