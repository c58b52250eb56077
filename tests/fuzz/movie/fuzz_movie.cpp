// tests/fuzz/movie/fuzz_movie.cpp — the movie player over hostile files. The first byte picks
// how the movie is played, the rest is the file:
//   bit 0     sound wanted (a running mixer that drains as the clock moves) or not;
//   bits 1-3  the clock's step between calls (10 .. 290 ms, crossing frames in any pattern);
//   bit 4     a rewind half way, as a looping slot does;
//   bit 5     the file is a RoQ cinematic: its signature checked as the cinematic slots check
//             it, then read by FFmpeg's RoQ demuxer (whose rewind reads the file anew).
// Every frame handed back must be the slot's own buffer; every feed of sound whole samples of
// mono or stereo that fit the conversion buffer.
#include "host/client/sp_movie.h"
#include "tests/fuzz/support/fuzz_root.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

std::string root;
int64_t mixerTime, streamEnd;
volatile int sink;   // what was read must not be optimised away

fmvSoundLink_t CheckingSound() {
    fmvSoundLink_t link;
    link.feedRawSamples = [](int stream, int samples, int rate, int width, int channels, const byte *data, float,
                             int) {
        if (stream != 0 || samples < 1 || rate < 1 || width != 2 || channels < 1 || channels > 2 || !data ||
            int64_t(samples) * channels > FMV_SAMPLE_BUFFER)
            __builtin_trap();
        // Reading every sample catches a feed that claims more than the buffer holds.
        int sum = 0;
        const int16_t *s = reinterpret_cast<const int16_t *>(data);
        for (int i = 0; i < samples * channels; i++)
            sum += s[i];
        sink = sum;
        streamEnd += int64_t(samples) * 22050 / rate;
    };
    link.updateFrame = [] {};
    link.rawStreamEnd = [](int) { return int(streamEnd); };
    link.restartRawStream = [](int) { streamEnd = mixerTime; };
    link.mixerTime = [] { return int(mixerTime); };
    link.mixerRate = [] { return 22050; };
    return link;
}

void Play(uint8_t mode, const uint8_t *file, size_t size) {
    int width = 0, height = 0;
    if (mode & 0x20) {
        if (!FMV_IsRoQHeader(file, int(size)) || !FMV_OpenRoQ(0, "video/fuzz.roq", &width, &height))
            return;
    } else if (!FMV_Open(0, "video/fuzz.bik", &width, &height)) {
        return;
    }
    if (width < 1 || height < 1 || width > FMV_MAX_SIDE || height > FMV_MAX_SIDE || (width & (width - 1)) ||
        (height & (height - 1)))
        __builtin_trap();
    const int noAudio = (mode & 1) ? 0 : 1;
    const int step = 10 + ((mode >> 1) & 7) * 40;
    mixerTime = streamEnd = 0;
    fmvSlotView_t view;
    for (int call = 0, now = 0; call < 64; call++, now += step) {
        const byte *frame = nullptr;
        const int playing = FMV_Advance(0, 0, now, noAudio, &frame);
        if (frame) {
            // The whole frame is there to be read.
            int sum = 0;
            for (size_t i = 0; i < size_t(width) * size_t(height) * 4; i += 61)
                sum += frame[i];
            sink = sum;
        }
        mixerTime += int64_t(step) * 22050 / 1000;
        if ((mode & 0x10) && call == 16)
            FMV_Rewind(0);
        else if (!playing)
            break;
    }
    if (!FMV_SlotView(0, &view) || view.framesDecoded < 0)
        __builtin_trap();
    FMV_Close(0);
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    root = Fuzz_StartFileSystem("movie");
    std::filesystem::create_directories(root + "/home/baseKV/video");
    FMV_SoundLink() = CheckingSound();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2 || size > (1u << 20))
        return 0;
    Fuzz_WriteOsFile(root + "/home/baseKV/video/" + ((data[0] & 0x20) ? "fuzz.roq" : "fuzz.bik"), data + 1, size - 1);
    Play(data[0], data + 1, size - 1);
    return 0;
}
