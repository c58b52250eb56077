// tools/movie/movie_writer.h — encodes short movies in memory with FFmpeg's encoders: frames
// painted by the caller, an optional tone, any container and codecs the library carries.
// The tests build their movie fixtures with it and kvmovie writes the sample intro.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct movieRgb_t {
    uint8_t r, g, b;
};

struct movieSpec_t {
    int width = 64, height = 64;
    int fpsNum = 10, fpsDen = 1;   // frames per second as a fraction
    int frames = 10;
    std::string container = "nut";        // an FFmpeg muxer name: nut, avi, matroska ...
    std::string videoCodec = "mpeg4";     // an FFmpeg encoder name: mpeg4, ffv1 ...
    int bFrames = 0;                      // frames stored out of order, held back by the decoder
    // Fills one frame, rows of width RGBA pixels; the default paints every frame in one colour.
    std::function<void(int frame, uint8_t *rgba)> paint;
    // Audio: none when the channel count is 0. The tone is a square wave of this amplitude, so
    // its samples read back exactly (the first sample of every period is +amplitude).
    int audioRate = 22050, audioChannels = 0;
    std::string audioCodec = "pcm_s16le"; // pcm_s16le, pcm_f32le, pcm_u8 ...
    int toneHz = 441, toneAmplitude = 8000;
    int audioFrameSamples = 1024;         // samples per encoded audio frame
};

// The whole movie as the container writes it; empty with the reason in *error on failure.
std::vector<uint8_t> Movie_Encode(const movieSpec_t &spec, std::string *error);

// Paints every pixel of a frame in one colour.
void Movie_Fill(uint8_t *rgba, int width, int height, movieRgb_t colour);
// Left half one colour, right half another.
void Movie_Split(uint8_t *rgba, int width, int height, movieRgb_t left, movieRgb_t right);
