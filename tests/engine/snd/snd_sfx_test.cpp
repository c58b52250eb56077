// tests/engine/snd/snd_sfx_test.cpp — the conversion of decoded sounds to the mixer's rate gives
// the very samples of the plain per-frame formula, for every rate, width and channel count.
#include "engine/snd/snd_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Runs S_ConvertToMixer over a table of formats and compares each result with a slower conversion
// written here independently. For each case Pcm makes the source bytes, both conversions read the
// same buffer, and the test compares channel count, frame count and then the samples in order.
// Both source widths are brought to the signed 16-bit range first, so an 8-bit 0 becomes -32768
// and 255 becomes 32512.
int ReferenceSample(const uint8_t *pcm, int width, size_t index) {
    if (width == 1)
        return (int(pcm[index]) - 128) * 256;
    // The two bytes are joined low byte first, whatever the host's byte order or the buffer's
    // alignment; the cast to int16_t then turns 0x8000 into -32768.
    const uint8_t *p = pcm + index * 2;
    return int(int16_t(uint16_t(p[0] | (p[1] << 8))));
}

// The conversion written the plain way: each output frame's source position found by dividing,
// and the blend between its two source frames by a signed 64-bit division.
std::vector<int16_t> ReferenceConversion(const sndInfo_t &info, const uint8_t *pcm, int mixRate) {
    // The frame count rounds down but is at least one: 3 samples from 48000 to 11025 Hz give 33075
    // / 48000 = 0, raised to 1.
    const int64_t frames = std::max<int64_t>(1, int64_t(info.samples) * mixRate / info.rate);
    std::vector<int16_t> out(size_t(frames) * size_t(info.channels));
    for (int64_t j = 0; j < frames; j++) {
        const int64_t exact = j * info.rate;
        const int64_t i0 = std::min<int64_t>(exact / mixRate, info.samples - 1);
        // The last source frame has no right neighbour, so it blends with itself and its value is
        // held to the end. A one-sample sound uses frame 0 for both.
        const int64_t i1 = std::min<int64_t>(i0 + 1, info.samples - 1);
        // What is left of the division, from 0 to mixRate - 1, is the weight of the second frame
        // in units of 1 / mixRate.
        const int64_t fraction = exact - i0 * mixRate;
        for (int c = 0; c < info.channels; c++) {
            const int a = ReferenceSample(pcm, info.width, size_t(i0) * info.channels + c);
            const int b = ReferenceSample(pcm, info.width, size_t(i1) * info.channels + c);
            // The product needs 64 bits: a swing of 65535 times a fraction of 44099 already
            // exceeds a 32-bit int. The division truncates toward zero, so going from 0 to -1 at
            // the halfway point gives 0, where an arithmetic shift would give -1.
            out[size_t(j) * info.channels + c] = int16_t(a + int((b - a) * fraction / mixRate));
        }
    }
    return out;
}

enum pattern_t { NOISE, EXTREMES };

// Noise covers every blend; extremes swing between the widest neighbours (the largest products).
std::vector<uint8_t> Pcm(pattern_t pattern, int width, int channels, int samples, unsigned seed) {
    std::vector<uint8_t> bytes(size_t(width) * size_t(channels) * size_t(samples));
    // Seeding for each buffer makes a case's noise independent of the cases that ran before it.
    srand(seed);
    // Dividing by the channel count makes the extremes alternate by frame, not by sample, so both
    // sides of a stereo sound swing between the frames that get blended.
    for (size_t i = 0; i < bytes.size(); i++) {
        if (pattern == NOISE)
            bytes[i] = uint8_t(rand() & 0xff);
        else if (width == 1)
            bytes[i] = (i / size_t(channels)) % 2 ? 0x00 : 0xff;
        else   // little-endian 0x7fff then 0x8000
            bytes[i] = ((i / 2 / size_t(channels)) % 2) ? (i % 2 ? 0x80 : 0x00) : (i % 2 ? 0x7f : 0xff);
    }
    return bytes;
}

}   // namespace

TEST(SfxConversion, MatchesThePlainFormulaSampleForSample) {
    struct Case { int rate, mixRate, width, channels, samples; pattern_t pattern; const char *why; } cases[] = {
        { 22050, 44100, 2, 1, 5000,  NOISE,    "the sample sounds at the default mixer rate" },
        { 22050, 44100, 2, 1, 5000,  EXTREMES, "the widest swings between neighbours" },
        { 44100, 44100, 2, 2, 3001,  NOISE,    "the same rate is a straight copy" },
        { 22050, 22050, 1, 1, 777,   NOISE,    "the same rate widens 8-bit samples" },
        { 11025, 44100, 1, 1, 1234,  NOISE,    "8-bit effects four times up" },
        { 11025, 44100, 2, 2, 999,   EXTREMES, "stereo four times up at full swing" },
        { 11025, 22050, 1, 2, 1500,  NOISE,    "8-bit stereo twice up" },
        { 22050, 44100, 1, 1, 2000,  EXTREMES, "8-bit twice up at full swing" },
        { 11025, 44100, 2, 1, 1,     NOISE,    "a one-sample sound four times up" },
        { 22050, 48000, 2, 2, 4321,  NOISE,    "a ratio that is not a whole number" },
        { 22050, 48000, 1, 2, 4321,  EXTREMES, "8-bit stereo at full swing, ratio not whole" },
        { 48000, 44100, 2, 1, 6000,  NOISE,    "down, by a ratio just below one" },
        { 48000, 44100, 2, 2, 6000,  EXTREMES, "down, stereo at full swing" },
        { 44100, 11025, 2, 2, 4001,  NOISE,    "down by a whole factor" },
        { 32000, 22050, 1, 1, 2500,  NOISE,    "down, 8-bit" },
        { 8000,  44100, 2, 1, 301,   NOISE,    "a small rate far up" },
        { 44100, 44099, 2, 1, 3000,  NOISE,    "the fraction creeps one step a frame" },
        { 22050, 44100, 2, 1, 1,     NOISE,    "a one-sample sound" },
        { 22050, 44100, 1, 2, 1,     NOISE,    "a one-sample 8-bit stereo sound" },
        { 48000, 22050, 2, 1, 1,     NOISE,    "a one-sample sound that would give no frame still gives one" },
        { 48000, 11025, 2, 2, 3,     NOISE,    "three samples down to the one frame" },
        { 22050, 1 << 24, 2, 1, 3,   EXTREMES, "a mixer rate beyond any device still divides exactly" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const sndInfo_t info{c.rate, c.width, c.channels, c.samples};
        const std::vector<uint8_t> pcm = Pcm(c.pattern, c.width, c.channels, c.samples, unsigned(c.rate + c.samples));
        sfx_t sfx;
        ASSERT_TRUE(S_ConvertToMixer(info, pcm.data(), c.mixRate, &sfx));
        const std::vector<int16_t> expected = ReferenceConversion(info, pcm.data(), c.mixRate);
        EXPECT_EQ(sfx.channels, c.channels);
        EXPECT_EQ(sfx.frames, int(expected.size()) / c.channels);
        // This has to stop the test on a mismatch, because the loop below indexes sfx.data by the
        // expected size.
        ASSERT_EQ(sfx.data.size(), expected.size());
        // Counting up to the first mismatch gives one failure line per case instead of thousands;
        // reaching the full size means that every sample agreed.
        size_t differ = 0;
        while (differ < expected.size() && sfx.data[differ] == expected[differ])
            differ++;
        EXPECT_EQ(differ, expected.size()) << "first differing sample " << differ << ": "
                                           << (differ < expected.size() ? sfx.data[differ] : 0) << " against "
                                           << (differ < expected.size() ? expected[differ] : 0);
    }
}
