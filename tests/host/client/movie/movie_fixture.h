// tests/host/client/movie/movie_fixture.h — a data root whose pak holds movies encoded here, a
// recording sound system behind the movie player, and readers of the RGBA frames it gives.
#pragma once
#include "engine/common/cmd.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "host/client/sp_movie.h"
#include "tests/engine/fs/fs_fixture.h"
#include "tools/movie/movie_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace movietest {

// What the player handed the raw-sample stream, feed by feed.
struct feed_t {
    int stream, samples, rate, width, channels;
    std::vector<int16_t> data;
    float volume;
    int entity;
};

// A mixer that plays nothing: its time moves only when a test moves it, and the stream's end
// grows by what is fed, counted at the mixer's rate.
struct fakeMixer_t {
    std::vector<feed_t> feeds;
    int restarts = 0, updates = 0;
    int64_t time = 0, streamEnd = 0;
    int rate = 22050;

    int64_t SamplesFed() const {
        int64_t n = 0;
        for (const feed_t &f : feeds)
            n += f.samples;
        return n;
    }
};
inline fakeMixer_t &Mixer() {
    static fakeMixer_t mixer;
    return mixer;
}

inline fmvSoundLink_t RecordingSound() {
    fmvSoundLink_t link;
    link.feedRawSamples = [](int stream, int samples, int rate, int width, int channels, const byte *data,
                             float volume, int entity) {
        feed_t f{ stream, samples, rate, width, channels, {}, volume, entity };
        const int16_t *s = reinterpret_cast<const int16_t *>(data);
        f.data.assign(s, s + size_t(samples) * size_t(channels));
        Mixer().feeds.push_back(std::move(f));
        Mixer().streamEnd += int64_t(samples) * Mixer().rate / rate;
    };
    link.updateFrame = [] { ++Mixer().updates; };
    link.rawStreamEnd = [](int) { return int(Mixer().streamEnd); };
    link.restartRawStream = [](int) {
        ++Mixer().restarts;
        Mixer().streamEnd = Mixer().time;
    };
    link.mixerTime = [] { return int(Mixer().time); };
    link.mixerRate = [] { return Mixer().rate; };
    return link;
}

struct rgb_t {
    int r, g, b;
};
inline rgb_t PixelAt(const byte *rgba, int width, int x, int y) {
    const byte *p = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return rgb_t{ p[0], p[1], p[2] };
}
inline bool Near(rgb_t a, movieRgb_t b, int tolerance = 28) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
inline std::string Describe(rgb_t c) {
    return "(" + std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + ")";
}

// Colours far apart, one per frame in turn.
inline const movieRgb_t kColours[] = {
    { 220, 30, 30 }, { 30, 200, 40 }, { 30, 40, 220 }, { 230, 220, 30 }, { 200, 40, 200 },
    { 40, 210, 210 }, { 250, 250, 250 }, { 15, 15, 15 }, { 120, 70, 20 }, { 130, 130, 250 },
};
inline movieRgb_t ColourOf(int frame) { return kColours[frame % 10]; }

// A movie of the given size and length whose frame i is all ColourOf(i).
inline movieSpec_t ColourMovie(int width, int height, int frames, int fps = 10) {
    movieSpec_t spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.fpsNum = fps;
    spec.paint = [width, height](int frame, uint8_t *rgba) { Movie_Fill(rgba, width, height, ColourOf(frame)); };
    return spec;
}

// The same as a RoQ file, as the engine's cinematics are made: FFmpeg's RoQ encoder at the
// format's 30 frames a second, sides multiples of 16, and its DPCM sound at 22050 Hz.
inline movieSpec_t ColourRoQ(int width, int height, int frames, int channels = 0) {
    movieSpec_t spec = ColourMovie(width, height, frames, 30);
    spec.container = "roq";
    spec.videoCodec = "roqvideo";
    spec.audioCodec = "roq_dpcm";
    spec.audioChannels = channels;
    spec.audioRate = 22050;
    spec.audioFrameSamples = 735;   // one frame's worth at 30 frames a second
    return spec;
}

inline std::vector<uint8_t> Encode(const movieSpec_t &spec) {
    std::string error;
    std::vector<uint8_t> bytes = Movie_Encode(spec, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

}   // namespace movietest

class MovieTest : public FsTest {
protected:
    void SetUp() override {
        static bool engine;
        if (!engine) {
            engine = true;
            Cbuf_Init();
            Cmd_Init();
            Cvar_Init();
            Key_Init();
        }
        FsTest::SetUp();
        movietest::Mixer() = movietest::fakeMixer_t{};
        FMV_SoundLink() = movietest::RecordingSound();
    }

    void TearDown() override {
        for (int i = 0; i < FMV_MAX_SLOTS; i++)
            FMV_Close(i);
        FMV_SoundLink() = FMV_EngineSound();
        FsTest::TearDown();
    }

    // Packs the files (stored, as the game's paks keep movies) and starts the file system.
    void StartWith(const std::vector<std::pair<std::string, std::vector<uint8_t>>> &files,
                   pakMethod_t method = PAK_STORE) {
        PakWriter writer;
        for (const auto &[name, bytes] : files)
            writer.AddFile(name, bytes.data(), bytes.size(), method);
        WritePak("pak0.pk3", writer);
        Start();
    }

    // Advances the slot until the movie ends, the clock running at the given step; the number of
    // calls it took (bounded, so a movie that never ends fails the test instead of hanging it).
    static int PlayToEnd(int handle, int stepMsec = 100, int limit = 2000) {
        const byte *frame = nullptr;
        for (int i = 0; i < limit; i++)
            if (FMV_Advance(handle, 0, i * stepMsec, 0, &frame) == 0)
                return i + 1;
        return limit;
    }
};
