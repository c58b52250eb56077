// kvmovie: writes the sample data's intro movie, a couple of seconds of coloured frames with a
// tone, in a container FFmpeg reads whatever the file is called; with --opening, the campaign's
// opening cinematic instead, a second of other colours that a new game's first script plays.
//   usage: kvmovie [--opening] OUTPUT
#include "tools/args/tool_args.h"
#include "tools/movie/movie_writer.h"

#include <cstdio>

int main(int argc, char **argv) {
    std::vector<const char *> files;
    bool opening = false;
    if (int status = Tool_ParseCommandLine(argc, argv, { "usage: kvmovie [--opening] OUTPUT", { { "--opening", &opening } }, 1 },
                                           &files);
        status >= 0)
        return status;
    const char *output = files[0];
    movieSpec_t spec;
    spec.width = 320;
    spec.height = 240;
    spec.fpsNum = 10;
    // Two seconds: the menus open soon after a first start. The opening is one second, as a new
    // game's first map waits for it (the game is paused under an in-game movie).
    spec.frames = opening ? 10 : 20;
    // The intro: left a warm orange, right a deep teal. The opening: left a violet, right a
    // yellow-green. A screenshot during either is told from the menus (dark art), from the 3-D
    // view and from the other movie by these two regions.
    const movieRgb_t left = opening ? movieRgb_t{ 90, 20, 220 } : movieRgb_t{ 230, 110, 20 };
    const movieRgb_t right = opening ? movieRgb_t{ 110, 230, 20 } : movieRgb_t{ 10, 130, 160 };
    spec.paint = [&](int frame, uint8_t *rgba) {
        Movie_Split(rgba, spec.width, spec.height, left, right);
        // A white bar that walks across the foot of the picture, so the frames differ.
        const int barX = frame * (spec.width - 32) / (spec.frames - 1);
        for (int y = spec.height - 24; y < spec.height - 8; y++)
            for (int x = barX; x < barX + 32; x++)
                for (int c = 0; c < 4; c++)
                    rgba[(size_t(y) * size_t(spec.width) + size_t(x)) * 4 + size_t(c)] = 255;
    };
    spec.audioChannels = 2;
    spec.audioRate = 22050;
    spec.toneHz = opening ? 330 : 220;
    spec.toneAmplitude = 6000;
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
