// tests/fuzz/movie/fuzz_movie_seeds.cpp — writes the seeds of fuzz_movie into a folder, each
// behind the byte that picks how it is played: small movies of a few containers, video codecs
// and sample formats, RoQ cinematics among them, encoded by FFmpeg's own encoders, and a cut
// copy of each.
// Usage: fuzz_movie_seeds FOLDER
#include "tools/movie/movie_writer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool Write(const std::string &path, uint8_t mode, const std::vector<uint8_t> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(&mode, 1, 1, f) == 1 && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

}   // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_movie_seeds FOLDER\n");
        return 2;
    }
    struct Seed { const char *container, *video, *audio; int channels, width, height; uint8_t roq = 0; } seeds[] = {
        { "nut", "mpeg4", "pcm_s16le", 2, 16, 16 },
        { "avi", "mpeg4", "pcm_u8", 1, 24, 8 },
        { "matroska", "ffv1", "pcm_f32le", 2, 8, 8 },
        { "nut", "ffv1", "pcm_s16le", 0, 5, 3 },
        { "roq", "roqvideo", "roq_dpcm", 1, 16, 16, 0x20 },   // the RoQ decoder's, at 30 frames a second
        { "roq", "roqvideo", "roq_dpcm", 2, 32, 16, 0x20 },
    };
    int n = 0;
    for (const Seed &s : seeds) {
        movieSpec_t spec;
        spec.container = s.container;
        spec.videoCodec = s.video;
        spec.audioCodec = s.audio;
        spec.audioChannels = s.channels;
        spec.audioRate = s.roq ? 22050 : 8000;
        spec.audioFrameSamples = s.roq ? 735 : 400;
        spec.fpsNum = s.roq ? 30 : 10;
        spec.width = s.width;
        spec.height = s.height;
        spec.frames = 3;
        std::string error;
        const std::vector<uint8_t> bytes = Movie_Encode(spec, &error);
        if (bytes.empty()) {
            fprintf(stderr, "fuzz_movie_seeds: %s/%s: %s\n", s.container, s.video, error.c_str());
            return 1;
        }
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() * 2 / 3));
        const std::string base = std::string(argv[1]) + "/seed" + std::to_string(n++);
        if (!Write(base + "-sound", 0x13 | s.roq, bytes) || !Write(base + "-quiet", 0x04 | s.roq, bytes) ||
            !Write(base + "-cut", 0x1f | s.roq, cut)) {
            fprintf(stderr, "fuzz_movie_seeds: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
