// tests/engine/snd/snd_mp3_test.cpp — the MP3 reader: tones encoded by lame come back at their
// frequency and level, in the frame sizes of their MPEG version; read requests of any size give
// the same samples; damaged files fail or end early without a fault; the dither stays within
// one step; and the codec lookup finds MP3 files behind other names.
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/snd/snd_local.h"
#include "tests/engine/snd/mp3_fixture.h"
#include "tests/engine/snd/snd_fixture.h"

#include <mad.h>

#include <algorithm>
#include <cstdlib>

using namespace mp3test;

namespace {

// Joins byte pairs low byte first, so 0x34 0x12 becomes 0x1234; a trailing odd byte is dropped by
// the division. The result lives in one static vector that the next call overwrites, so a caller
// that needs two decodings at once must copy the first.
const std::vector<int16_t> &Decoded(const std::vector<uint8_t> &pcm) {
    static std::vector<int16_t> samples;
    samples.assign(pcm.size() / 2, 0);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = int16_t(uint16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8)));
    return samples;
}

// StartWithFiles turns developer prints on so that tests can search output() for the lookup's
// warnings. TearDown turns them off again before the base class cleans up, so the setting does not
// carry over into a later test.
class SndMp3Test : public SndTest {
protected:
    void TearDown() override {
        Cvar_Assign("developer", "0");
        SndTest::TearDown();
    }
    void StartWithFiles(std::vector<std::pair<std::string, std::vector<uint8_t>>> files) {
        StartWith(files);
        Cvar_Init();   // the developer prints carry the lookup's warnings
        Cvar_Assign("developer", "1");
    }
};

TEST_F(SndMp3Test, TonesDecodeAtTheirFrequencyAndLevel) {
    struct Case { int rate, channels; double hz; int samplesPerFrame; const char *why; } cases[] = {
        { 44100, 2, 1000, 1152, "MPEG-1 stereo: 1152 samples a frame" },
        { 22050, 1, 440,  576,  "MPEG-2 mono: 576 samples a frame (the low-sampling extension)" },
        { 32000, 1, 2500, 1152, "MPEG-1 mono" },
        { 11025, 1, 300,  576,  "MPEG-2.5 mono: 576 samples a frame as well" },
    };
    // The files are named after their rate alone, as in music/t44100.mp3, so a new case needs a
    // rate that no other row uses. They are encoded up front because StartWithFiles takes the
    // whole set in one call.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const Case &c : cases)
        files.push_back({"music/t" + std::to_string(c.rate) + ".mp3",
                         Encode(c.rate, c.channels, Tone(c.rate, c.channels, c.hz, c.rate, 10000))});
    StartWithFiles(files);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const std::string name = "music/t" + std::to_string(c.rate) + ".mp3";
        sndStream_t *stream = MP3_OpenStream(name.c_str());
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->info.rate, c.rate);
        EXPECT_EQ(stream->info.channels, c.channels);
        EXPECT_EQ(stream->info.width, 2);
        EXPECT_EQ(stream->info.samples % c.samplesPerFrame, 0);
        EXPECT_GE(stream->info.samples, c.rate) << "the whole second of tone is counted";
        // The upper bound catches a reader that assumes 1152 samples for every version. At 22050
        // Hz the limit is 22050 + 4 * 576 = 24354, while counting 1152 for each 576-sample frame
        // would report about twice the second, some 44100.
        EXPECT_LE(stream->info.samples, c.rate + 4 * c.samplesPerFrame)
            << "each frame counts its own samples, not more: a second plus the encoder's delay";
        MP3_Close(stream);

        sndInfo_t info;
        std::vector<uint8_t> pcm;
        ASSERT_TRUE(MP3_Load(name.c_str(), &info, &pcm));
        EXPECT_EQ(size_t(info.samples) * size_t(info.channels) * 2, pcm.size());
        const std::vector<int16_t> &s = Decoded(pcm);
        // The middle half second, away from the encoder's delay and the fade at the end.
        const int16_t *middle = s.data() + size_t(c.rate / 4) * c.channels;
        // The window starts a quarter second in and spans rate / 2 sample frames: at 44100 Hz that
        // is frames 11025 to 33075. The 2% margin allows 1000 Hz to measure as 980 to 1020.
        EXPECT_NEAR(Frequency(middle, c.rate / 2, c.channels, c.rate), c.hz, c.hz * 0.02);
        // A sine of peak 10000 has an RMS of 10000 / sqrt(2), about 7071. The margin of 700 is
        // roughly a tenth of that, room for lossy coding but not for a wrong scale.
        EXPECT_NEAR(Rms(middle, c.rate / 2, c.channels), 10000 / std::sqrt(2.0), 700);
        if (c.channels == 2) {
            for (int i = 0; i < 1000; i++)
                EXPECT_NEAR(middle[2 * i], middle[2 * i + 1], 300) << "both sides carry the tone";
        }
    }
}

TEST_F(SndMp3Test, ReadsOfAnySizeGiveTheSameSamples) {
    StartWithFiles({{"music/s.mp3", Encode(44100, 2, Tone(44100, 2, 700, 20000, 8000))}});
    sndInfo_t info;
    std::vector<uint8_t> whole;
    ASSERT_TRUE(MP3_Load("music/s.mp3", &info, &whole));
    // This has to be a copy, not a reference: the later Decoded(chunked) refills the same static
    // vector, and the comparison would then hold the samples against themselves.
    const std::vector<int16_t> reference = Decoded(whole);

    sndStream_t *stream = MP3_OpenStream("music/s.mp3");
    ASSERT_NE(stream, nullptr);
    std::vector<uint8_t> chunked(4608);
    EXPECT_EQ(MP3_Read(stream, 4608, chunked.data()), 4608) << "one MPEG-1 stereo frame is 4608 bytes";
    // The buffer gets room for the full 1001 bytes asked for, though 1000 are expected, and is
    // trimmed to 4608 + 1000 = 5608 afterwards so that the next piece joins without a stray byte.
    chunked.resize(4608 + 1001);
    EXPECT_EQ(MP3_Read(stream, 1001, chunked.data() + 4608), 1000) << "requests are whole sample frames";
    chunked.resize(5608);
    EXPECT_EQ(MP3_Read(stream, 3, chunked.data()), 0) << "less than a sample frame gives nothing";
    // Odd sizes cross frame edges, so the leftover of one frame serves the next request.
    std::vector<uint8_t> piece(7000);
    // A stereo 16-bit sample frame is 4 bytes, so 333 gives 332, 17 gives 16 and 1 gives 0.
    // Together with the earlier reads these take 22660 bytes, well short of the 80000 that 20000
    // frames of tone fill, so no read here may come up short because of the end.
    for (int size : {1, 333, 5000, 4608, 17, 6999, 100}) {
        const int got = MP3_Read(stream, size, piece.data());
        EXPECT_EQ(got, size - size % 4);
        chunked.insert(chunked.end(), piece.begin(), piece.begin() + got);
    }
    for (int got; (got = MP3_Read(stream, 3000, piece.data())) > 0;)
        chunked.insert(chunked.end(), piece.begin(), piece.begin() + got);
    MP3_Close(stream);

    // The sizes must match before the loop below, which indexes the reference by positions in the
    // chunked samples; a mismatch ends the test here.
    ASSERT_EQ(chunked.size(), whole.size());
    const std::vector<int16_t> &pieces = Decoded(chunked);
    int worst = 0;
    for (size_t i = 0; i < pieces.size(); i++)
        worst = std::max(worst, std::abs(pieces[i] - reference[i]));
    // Either read may sit one step from the undithered value, so the same sample can come out as
    // -1 in one and +1 in the other, a difference of 2. Anything larger means samples were lost,
    // repeated or shifted at a request's edge.
    EXPECT_LE(worst, 2) << "only the dither differs between the two reads";
}

std::vector<uint8_t> Repeat(std::vector<uint8_t> bytes, int times) {
    std::vector<uint8_t> out;
    for (int i = 0; i < times; i++)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

TEST_F(SndMp3Test, DamagedFilesFailOrEndEarly) {
    const std::vector<uint8_t> good = Encode(44100, 2, Tone(44100, 2, 500, 44100, 9000));
    std::vector<uint8_t> garbage(20000);
    // A fixed seed makes the same garbage on each run, so the result cannot vary by chance. The
    // 32-bit product wraps by design, and the top byte is used because the low bits of such a
    // generator repeat after short cycles.
    uint32_t state = 12345;
    for (uint8_t &b : garbage)
        b = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    // A layer II header (MPEG-1, 128 kbps, 44.1 kHz) followed by its frame of zeros.
    std::vector<uint8_t> layer2{0xFF, 0xFD, 0x94, 0x00};
    layer2.resize(417);
    // A header whose bit rate is the forbidden value, then a good file.
    std::vector<uint8_t> badRate{0xFF, 0xFB, 0xF0, 0x00};
    badRate.insert(badRate.end(), good.begin(), good.end());
    std::vector<uint8_t> mixed = good;
    const std::vector<uint8_t> other = Encode(22050, 1, Tone(22050, 1, 500, 22050, 9000));
    mixed.insert(mixed.end(), other.begin(), other.end());
    // XOR with a nonzero value changes every byte it touches. Starting at 200 leaves the opening
    // of the file as encoded, and the step of 97 spreads the damage through the rest.
    std::vector<uint8_t> torn = good;
    for (size_t i = 200; i < torn.size(); i += 97)
        torn[i] ^= 0x5A;   // damaged frame bodies under good headers

    // PLAYS asks only that the load succeeds, that the byte count agrees with the info and that
    // the length stays within bounds; it does not compare samples. SHORTER adds an upper limit
    // well below the full length.
    enum Outcome { FAILS, SHORTER, PLAYS };
    struct Case { std::string name; std::vector<uint8_t> bytes; Outcome outcome; const char *why; } cases[] = {
        { "empty",   {},                                              FAILS,   "an empty file fails to open" },
        { "four",    {0xFF, 0xFB, 0x90},                              FAILS,   "a header cut short holds no frame" },
        { "garbage", garbage,                                         FAILS,   "bytes that are no MPEG audio" },
        { "layer2",  Repeat(layer2, 20),                              FAILS,   "only layer III is played" },
        { "mixed",   mixed,                                           FAILS,   "the sample rate changes half way" },
        { "half",    std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)), SHORTER,
          "a file cut in half plays its first half" },
        { "badrate", badRate,                                         PLAYS,   "a bad header before the first frame is skipped" },
        { "torn",    torn,                                            PLAYS,   "damaged frame bodies decode to something, or end it" },
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files{{"sound/good.mp3", good}};
    for (const Case &c : cases)
        files.push_back({"sound/" + c.name + ".mp3", c.bytes});
    StartWithFiles(files);

    sndInfo_t info;
    std::vector<uint8_t> pcm;
    ASSERT_TRUE(MP3_Load("sound/good.mp3", &info, &pcm));
    // The undamaged length is saved now because the loop reuses pcm for each case.
    const size_t full = pcm.size();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const std::string name = "sound/" + c.name + ".mp3";
        // Both are cleared per case: otherwise a warning from an earlier load, or samples left
        // from a good one, could decide the checks below.
        output().clear();
        pcm.clear();
        const bool loaded = MP3_Load(name.c_str(), &info, &pcm);
        if (c.outcome == FAILS) {
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(pcm.empty());
            EXPECT_EQ(MP3_OpenStream(name.c_str()), nullptr) << "nor does it open as a stream";
            if (!c.bytes.empty()) {
                EXPECT_NE(output().find(name), std::string::npos) << "the warning names the file: " << output();
            }
        } else {
            ASSERT_TRUE(loaded);
            EXPECT_EQ(pcm.size(), size_t(info.samples) * size_t(info.channels) * 2);
            // The slack is two MPEG-1 stereo frames, 2 * 1152 * 4 = 9216 bytes, since skipping or
            // resyncing may shift the count slightly.
            EXPECT_LE(pcm.size(), full + 4608 * 2);
            if (c.outcome == SHORTER) {
                EXPECT_LT(pcm.size(), full * 3 / 4);
            }
        }
    }

    // A failed open leaves no file handle behind: more failures than there are handles, and
    // a good file still opens.
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(MP3_OpenStream("sound/empty.mp3"), nullptr);
        EXPECT_EQ(MP3_OpenStream("sound/layer2.mp3"), nullptr);
    }
    sndStream_t *stream = MP3_OpenStream("sound/good.mp3");
    EXPECT_NE(stream, nullptr);
    MP3_Close(stream);
}

// Uses the plain TEST form because the dither function needs neither files nor a running sound
// system.
TEST(Mp3Dither, StaysWithinOneStepAndClips) {
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 100000; i++) {
        const int v = MP3_DitherSample(0);
        ASSERT_GE(v, -1);
        ASSERT_LE(v, 1);
        // Maps -1, 0 and 1 to slots 0, 1 and 2. The two ASSERTs above keep the index inside the
        // array.
        seen[v + 1]++;
    }
    EXPECT_GT(seen[0], 1000) << "the dither reaches -1";
    EXPECT_GT(seen[2], 1000) << "and +1";
    // MAD_F_ONE is 1.0 in libmad's fixed point, with 28 fraction bits, so twice that still fits in
    // an int32_t. Half scale is 0.5 * 32768 = 16384.
    struct Case { int32_t sample; int16_t out; const char *why; } cases[] = {
        { 2 * MAD_F_ONE,   32767,  "above full scale clips to the top" },
        { -2 * MAD_F_ONE,  -32768, "below clips to the bottom" },
        { MAD_F_ONE / 2,   16384,  "half scale, within a step" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The clipped cases get no tolerance: dither must not pull a sample back from the limit or
        // wrap it past. Each value is tried many times because the dither changes from call to
        // call.
        for (int i = 0; i < 1000; i++)
            EXPECT_NEAR(MP3_DitherSample(c.sample), c.out, c.out == 16384 ? 1 : 0);
    }
}

TEST_F(SndMp3Test, SilenceDecodesToTheDitherOnly) {
    StartWithFiles({{"sound/quiet.mp3", Encode(44100, 2, std::vector<int16_t>(2 * 20000, 0))}});
    sndInfo_t info;
    std::vector<uint8_t> pcm;
    ASSERT_TRUE(MP3_Load("sound/quiet.mp3", &info, &pcm));
    for (int16_t v : Decoded(pcm))
        ASSERT_LE(std::abs(v), 1);
}

TEST_F(SndMp3Test, TheLookupFindsMp3FilesBehindOtherNames) {
    // The MP3 holds about 22050 samples and the WAV exactly 100, so the sample count alone tells
    // which file was loaded.
    const std::vector<uint8_t> mp3 = Encode(22050, 1, Tone(22050, 1, 440, 22050, 6000));
    StartWithFiles({{"sound/only.mp3", mp3},
                    {"sound/both.mp3", mp3},
                    {"sound/both.wav", sndtest::ConstantWav(22050, 100, 2000)}});
    sndInfo_t info;
    std::vector<uint8_t> pcm;
    ASSERT_TRUE(S_CodecLoadSound("sound/both", &info, &pcm));
    EXPECT_EQ(info.samples, 100) << "without an extension .wav comes before .mp3";

    output().clear();
    ASSERT_TRUE(S_CodecLoadSound("sound/only.wav", &info, &pcm));
    // The lower bound, 22050 - 1152 = 20898, allows two missing MPEG-2 frames of 576 and still
    // rules out the 100-sample WAV.
    EXPECT_GE(info.samples, 22050 - 1152);
    EXPECT_NE(output().find("WARNING: sound/only.wav not present, using sound/only.mp3 instead"), std::string::npos)
        << output();

    const sfxHandle_t sfx = S_RegisterSoundFile("sound/only.mp3", qfalse);
    EXPECT_GT(sfx, 0);
    // At 22050 Hz, 80 ms is 1764 samples, just over three frames of 576, which covers the
    // encoder's padding around the second of tone.
    EXPECT_NEAR(S_SoundDurationMsec(sfx), 1000, 80);

    // No sound/only.wav exists, so the search without an extension has to go on to the MP3 codec;
    // the extension check proves which codec opened the stream.
    sndStream_t *stream = S_CodecOpenStream("sound/only");
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->codec->extension, "mp3");
    S_CodecCloseStream(stream);
    output().clear();
    EXPECT_EQ(S_CodecOpenStream("sound/none.mp3"), nullptr);
    EXPECT_NE(output().find("WARNING: Failed to open sound sound/none.mp3!"), std::string::npos) << output();
}

}   // namespace
