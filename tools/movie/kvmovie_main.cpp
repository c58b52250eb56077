// kvmovie: writes a movie of the sample data: the intro (a couple of seconds of coloured frames
// with a tone, in a container FFmpeg reads whatever the file is called); with --opening the
// campaign's opening cinematic, a second of other colours that a new game's first script plays;
// or with --roq a RoQ cinematic for the engine's RoQ decoder (FFmpeg's RoQ encoder, 30 frames a
// second).
//   usage: kvmovie [--opening | --roq] OUTPUT
#include "tools/args/tool_args.h"
#include "tools/movie/movie_writer.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>

namespace {

// A white bar that walks across the foot of the picture, so the frames differ.
void PaintBar(const movieSpec_t &spec, int frame, uint8_t *rgba) {
    const int barX = frame * (spec.width - 32) / (spec.frames - 1);
    for (int y = spec.height - 24; y < spec.height - 8; y++)
        for (int x = barX; x < barX + 32; x++)
            for (int c = 0; c < 4; c++)
                rgba[(size_t(y) * size_t(spec.width) + size_t(x)) * 4 + size_t(c)] = 255;
}

// Two seconds: the menus open soon after a first start. The opening is one second, as a new
// game's first map waits for it (the game is paused under an in-game movie).
movieSpec_t Intro(bool opening) {
    movieSpec_t spec;
    spec.width = 320;
    spec.height = 240;
    spec.fpsNum = 10;
    spec.frames = opening ? 10 : 20;
    spec.audioChannels = 2;
    spec.audioRate = 22050;
    spec.toneHz = opening ? 330 : 220;
    spec.toneAmplitude = 6000;
    return spec;
}

// The RoQ's sides are powers of two (as the format's players expect) and multiples of 16 (as its
// encoder needs); its sound is the format's mono DPCM at 22050 Hz, one frame's samples a chunk.
movieSpec_t RoQ() {
    movieSpec_t spec;
    spec.width = 128;
    spec.height = 128;
    spec.fpsNum = 30;
    spec.frames = 60;
    spec.container = "roq";
    spec.videoCodec = "roqvideo";
    spec.audioCodec = "roq_dpcm";
    spec.audioChannels = 1;
    spec.audioRate = 22050;
    spec.audioFrameSamples = 735;
    spec.toneHz = 330;
    spec.toneAmplitude = 6000;
    return spec;
}

}   // namespace

int main(int argc, char **argv) {
    bool roq = false, opening = false;
    std::vector<const char *> files;
    if (int status = Tool_ParseCommandLine(argc, argv,
                                           { "usage: kvmovie [--opening | --roq] OUTPUT",
                                             { { "--opening", &opening }, { "--roq", &roq } },
                                             1 },
                                           &files);
        status >= 0)
        return status;
    if (roq && opening) {
        fprintf(stderr, "kvmovie: --opening and --roq make different movies; give one\n"
                        "usage: kvmovie [--opening | --roq] OUTPUT\n");
        return 2;
    }
    const char *output = files[0];
    // The reason of a failure is printed below; the library's notes on the encoders it runs are
    // no news to a build log.
    av_log_set_level(AV_LOG_ERROR);
    movieSpec_t spec = roq ? RoQ() : Intro(opening);
    // The intro: left a warm orange, right a deep teal; the opening: left a violet, right a
    // yellow-green; the RoQ: left a crimson, right a lime green. A screenshot during any is told
    // from the menus (dark art), the 3-D view and the other movies by these two regions.
    const movieRgb_t left = roq       ? movieRgb_t{ 200, 20, 70 }
                            : opening ? movieRgb_t{ 90, 20, 220 }
                                      : movieRgb_t{ 230, 110, 20 };
    const movieRgb_t right = roq       ? movieRgb_t{ 90, 210, 30 }
                             : opening ? movieRgb_t{ 110, 230, 20 }
                                       : movieRgb_t{ 10, 130, 160 };
    spec.paint = [&](int frame, uint8_t *rgba) {
        Movie_Split(rgba, spec.width, spec.height, left, right);
        PaintBar(spec, frame, rgba);
    };
    std::string error;
    const std::vector<uint8_t> bytes = Movie_Encode(spec, &error);
    if (bytes.empty()) {
        fprintf(stderr, "kvmovie: %s\n", error.c_str());
        return 1;
    }
    FILE *f = fopen(output, "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
        fprintf(stderr, "kvmovie: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
