// tests/engine/snd/snd_wav_test.cpp — the WAV reader on good and damaged files, and the
// conversion of its samples to the mixer's rate.
#include "engine/snd/snd_local.h"
#include "tests/engine/snd/snd_fixture.h"

using namespace sndtest;

namespace {

// Feeds S_ParseWav well-formed and damaged files built in memory, and S_ConvertToMixer small
// sounds whose results can be worked out by hand. The fixture redirects the console into one
// static string for the length of each test, and the damaged-file test searches that string for
// the file name. The string sits behind a function so that the print sink can reach it without
// capturing anything.
std::string &Printed() {
    static std::string text;
    return text;
}

class WavTest : public ::testing::Test {
protected:
    // The text outlives a single test, so it is emptied before the sink goes in; otherwise lines
    // from an earlier test would still be there.
    void SetUp() override {
        Printed().clear();
        previous_ = Com_SetPrintSink([](const char *text) { Printed() += text; });
    }
    // GoogleTest also calls this after a failed ASSERT in the test body, so the earlier sink comes
    // back on that path too.
    void TearDown() override { Com_SetPrintSink(previous_); }
    printSink_t previous_ = nullptr;
};

}   // namespace

TEST_F(WavTest, ReadsThePcmLayouts) {
    struct Case { uint32_t rate; int channels, bits; const char *why; } cases[] = {
        { 22050, 1, 16, "the common voice format" },
        { 44100, 2, 16, "music" },
        { 11025, 1, 8,  "old effects are 8-bit" },
        { 8000,  2, 8,  "8-bit stereo" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Six values divide evenly into one or two channels, giving 6 mono or 3 stereo frames. The
        // 16-bit set includes negative values and -32768, where a mistake in sign or byte order
        // would show.
        const std::vector<int> samples = c.bits == 8 ? std::vector<int>{1, 2, 3, 4, 5, 6} : std::vector<int>{-1, 2, -300, 4000, 5, -32768};
        // A LIST chunk of odd length before the format: the reader must skip it and its pad byte.
        const std::vector<uint8_t> file = Riff({Chunk("LIST", {'a', 'b', 'c'}),
                                                Chunk("fmt ", FmtPayload(1, c.channels, c.rate, c.channels * c.bits / 8, c.bits)),
                                                Chunk("data", PcmBytes(c.bits, samples))});
        sndInfo_t info;
        const uint8_t *pcm = nullptr;
        ASSERT_TRUE(S_ParseWav("good.wav", file.data(), int(file.size()), &info, &pcm));
        EXPECT_EQ(info.rate, int(c.rate));
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.width, c.bits / 8);
        // The parser counts samples per channel, so the six stereo values must be reported as 3.
        EXPECT_EQ(info.samples, int(samples.size()) / c.channels);
        const std::vector<uint8_t> expected = PcmBytes(c.bits, samples);
        // The samples must come back byte for byte as stored, still in the file's own width;
        // widening and resampling belong to S_ConvertToMixer.
        EXPECT_EQ(std::vector<uint8_t>(pcm, pcm + expected.size()), expected);
    }
}

TEST_F(WavTest, DamagedFilesAreRefusedNamingTheFile) {
    const std::vector<uint8_t> fmt = Chunk("fmt ", FmtPayload(1, 1, 22050, 2, 16));
    const std::vector<uint8_t> data = Chunk("data", PcmBytes(16, {1, 2, 3, 4}));
    const std::vector<uint8_t> good = Riff({fmt, data});
    // The vector is taken by value, so each cut works on its own copy and the good file stays
    // whole for the next case.
    auto cut = [](std::vector<uint8_t> v, size_t n) { v.resize(n); return v; };
    // The data chunk stays valid here, leaving the format fields as the only reason to refuse the
    // file.
    auto withFmt = [&](int format, int channels, uint32_t rate, int align, int bits) {
        return Riff({Chunk("fmt ", FmtPayload(format, channels, rate, align, bits)), data});
    };
    // The third argument of Chunk replaces the size written in the chunk header, so a header can
    // claim 4000 bytes over a payload of two samples. The cuts count from the file's end: the data
    // payload is 8 bytes, so removing 9 also takes the last byte of its header.
    struct Case { std::vector<uint8_t> bytes; const char *why; } cases[] = {
        { {}, "an empty file" },
        { cut(good, 11), "shorter than the RIFF header" },
        { [&] { auto v = good; v[8] = 'X'; return v; }(), "RIFF but not WAVE" },
        { Riff({data}), "no format chunk" },
        { Riff({fmt}), "no data chunk" },
        { Riff({fmt, Chunk("data", PcmBytes(16, {1, 2}), 4000)}), "the data chunk claims more than the file holds" },
        { Riff({Chunk("fmt ", FmtPayload(1, 1, 22050, 2, 16), 0x7fffffff), data}), "a format chunk size near 2 GiB" },
        { Riff({Chunk("fmt ", FmtPayload(1, 1, 22050, 2, 16), 0xffffffff), data}), "a chunk size that wraps an offset" },
        { Riff({Chunk("fmt ", {1, 0, 1, 0}), data}), "a format chunk too short to hold the format" },
        { cut(good, good.size() - 3), "truncated inside the data chunk" },
        { cut(good, good.size() - 9), "truncated inside the data chunk header" },
        { cut(good, 12 + 8 + 10), "truncated inside the format chunk" },
        { withFmt(3, 1, 22050, 4, 32), "float samples" },
        { withFmt(1, 0, 22050, 0, 16), "zero channels" },
        { withFmt(1, 6, 22050, 12, 16), "six channels" },
        { withFmt(1, 1, 0, 2, 16), "a rate of 0" },
        { withFmt(1, 1, 3000000, 2, 16), "an absurd rate" },
        { withFmt(1, 1, 22050, 3, 24), "24-bit samples" },
        { withFmt(1, 1, 22050, 2, 12), "12-bit samples" },
        { withFmt(1, 2, 22050, 2, 16), "a block size that does not fit the channels" },
        { Riff({fmt, Chunk("data", {})}), "no samples at all" },
        { Riff({fmt, Chunk("data", {7})}), "less than one whole frame" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared for each case, or the name printed for the previous file would satisfy the check
        // for this one.
        Printed().clear();
        // An exact-size heap copy, so any read past the end is caught by the address checker.
        std::vector<uint8_t> bytes = c.bytes;
        sndInfo_t info;
        const uint8_t *pcm = nullptr;
        // The empty file is passed as a null pointer with size 0, so the reader has to check the
        // size before it touches the bytes.
        EXPECT_FALSE(S_ParseWav("sound/broken.wav", bytes.empty() ? nullptr : bytes.data(), int(bytes.size()), &info, &pcm));
        EXPECT_NE(Printed().find("sound/broken.wav"), std::string::npos) << Printed();
    }
}

TEST_F(WavTest, ConversionResamplesToTheMixerRate) {
    // 11025 Hz to 22050 Hz: twice the frames, the new ones halfway between their neighbours.
    const std::vector<uint8_t> pcm16 = PcmBytes(16, {0, 1000, -1000, 3000});
    // Output frame 3 lies at source position 1.5, halfway between 1000 and -1000, and so gives 0.
    // Frame 7 lies at 3.5, past the last sample, and repeats 3000.
    sndInfo_t info{11025, 2, 1, 4};
    sfx_t sfx;
    ASSERT_TRUE(S_ConvertToMixer(info, pcm16.data(), 22050, &sfx));
    EXPECT_EQ(sfx.frames, 8);
    EXPECT_EQ(sfx.data, (std::vector<int16_t>{0, 500, 1000, 0, -1000, 1000, 3000, 3000}));

    // 8-bit samples are unsigned around 128; stereo keeps its sides; the duration is the
    // source's (441 frames at 44100 Hz are 10 ms).
    std::vector<int> stereo;
    for (int i = 0; i < 441; i++) {
        stereo.push_back(255);
        stereo.push_back(0);
    }
    const std::vector<uint8_t> pcm8 = PcmBytes(8, stereo);
    // The same sfx_t is used again, so the second conversion has to replace the first one's
    // samples and not add to them.
    info = sndInfo_t{44100, 1, 2, 441};
    ASSERT_TRUE(S_ConvertToMixer(info, pcm8.data(), 22050, &sfx));
    EXPECT_EQ(sfx.channels, 2);
    EXPECT_EQ(sfx.frames, 220);
    // Taken from the 220 output frames, the length would be 9.98 ms and truncate to 9, so this
    // tells the two ways of computing it apart.
    EXPECT_EQ(sfx.durationMsec, 10);
    EXPECT_EQ(sfx.data[0], 127 * 256);
    EXPECT_EQ(sfx.data[1], -128 * 256);

    // A single frame at a high rate still gives one frame, never zero.
    const std::vector<uint8_t> one = PcmBytes(16, {42});
    info = sndInfo_t{48000, 2, 1, 1};
    ASSERT_TRUE(S_ConvertToMixer(info, one.data(), 22050, &sfx));
    EXPECT_EQ(sfx.frames, 1);
    EXPECT_EQ(sfx.data[0], 42);
}
