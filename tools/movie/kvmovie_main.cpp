// kvmovie: writes the sample data's intro movie, a couple of seconds of coloured frames with a
// tone, in a container FFmpeg reads whatever the file is called.
//   usage: kvmovie OUTPUT
#include "tools/args/tool_args.h"
#include "tools/movie/movie_writer.h"

#include <cstdio>

int main(int argc, char **argv) {
    std::vector<const char *> files;
    if (int status = Tool_ParseCommandLine(argc, argv, { "usage: kvmovie OUTPUT", {}, 1 }, &files); status >= 0)
        return status;
    const char *output = files[0];
    movieSpec_t spec;
    spec.width = 320;
    spec.height = 240;
    spec.fpsNum = 10;
    spec.frames = 20;   // two seconds: the menus open soon after a first start
    // Left a warm orange, right a deep teal: a screenshot during the movie is told from the
    // menus (dark art) and from the 3-D view by these two regions.
    spec.paint = [&](int frame, uint8_t *rgba) {
        const movieRgb_t left = { 230, 110, 20 }, right = { 10, 130, 160 };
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
    spec.toneHz = 220;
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
