// The tone maker: rows read strictly (a row that is not a tone names its line, a path that could
// leave the data root is refused), and what it renders read back by the engine's own WAV reader
// as the 16-bit mono sound the row describes, faded in and out.
#include "engine/snd/snd_local.h"
#include "tools/tones/tones.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Checks the tone maker in two halves that are not chained: the parse tests feed literal row text
// to Parse, and the render tests fill a Tone by hand and pass it to Render. Rendered bytes then go
// through S_ParseWav, whose header values and sample pointer are measured. Each test builds its
// own data, so they can run in any order.
TEST(TonesParse, ReadsRowsAndSkipsCommentsAndBlankLines) {
    std::vector<tones::Tone> rows;
    std::string why;
    ASSERT_TRUE(tones::Parse("# voices\n\nsound/a/death1.wav saw 300 150 600 0.6  # falls\n"
                             "sound/a/gasp.wav noise 100 100 250\n",
                             &rows, &why))
        << why;
    // Four lines go in and two rows come out. The check is fatal because the lines below index
    // both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].path, "sound/a/death1.wav");
    EXPECT_EQ(rows[0].shape, tones::SHAPE_SAW);
    EXPECT_FLOAT_EQ(rows[0].startHz, 300);
    EXPECT_FLOAT_EQ(rows[0].endHz, 150);
    EXPECT_EQ(rows[0].milliseconds, 600);
    // The row goes on with "# falls". Were that not cut off, its words would count as extra
    // fields, which the parser refuses.
    EXPECT_FLOAT_EQ(rows[0].volume, 0.6f);
    EXPECT_EQ(rows[1].shape, tones::SHAPE_NOISE);
    EXPECT_FLOAT_EQ(rows[1].volume, 0.5f) << "the volume is optional";
}

TEST(TonesParse, RefusesRowsThatAreNoTone) {
    // The fields are path, shape, start pitch, end pitch, milliseconds and an optional volume.
    // Each row breaks one rule, so a failure points at that rule.
    struct Case {
        const char *row, *why;
    } cases[] = {
        { "/etc/a.wav sine 100 100 100", "an absolute path would write outside the data root" },
        { "sound/../../a.wav sine 100 100 100", "\"..\" would climb out of it" },
        { "c:sound/a.wav sine 100 100 100", "a drive letter is no path inside an archive" },
        { "sound\\a.wav sine 100 100 100", "nor is a backslash" },
        { "sound/a.mp3 sine 100 100 100", "the maker writes WAV files only" },
        { "sound/a.wav hum 100 100 100", "an unknown shape" },
        { "sound/a.wav sine 100 100", "the length is missing" },
        { "sound/a.wav sine 0 100 100", "a pitch of nothing" },
        { "sound/a.wav sine 100 20000 100", "a pitch past half the sample rate folds back" },
        { "sound/a.wav sine 100 100 5", "too short to fade in and out" },
        { "sound/a.wav sine 100 100 100000", "too long for a voice" },
        { "sound/a.wav sine 100 100 100 2", "louder than full scale clips" },
        { "sound/a.wav sine 100 100 100 0.5 extra", "a word too many" },
    };
    for (const Case &c : cases) {
        std::vector<tones::Tone> rows;
        std::string why;
        EXPECT_FALSE(tones::Parse(std::string("# first\n") + c.row + "\n", &rows, &why)) << c.why;
        EXPECT_EQ(why.rfind("line 2: ", 0), 0u) << c.why << ": " << why;
    }
}

TEST(TonesRender, TheEngineReadsTheSoundTheRowDescribes) {
    for (tones::shape_t shape : { tones::SHAPE_SINE, tones::SHAPE_SQUARE, tones::SHAPE_SAW, tones::SHAPE_NOISE }) {
        tones::Tone tone;
        tone.path = "sound/t.wav";
        tone.shape = shape;
        tone.startHz = 440;
        tone.endHz = 220;
        tone.milliseconds = 200;
        tone.volume = 0.5f;
        const std::vector<uint8_t> bytes = tones::Render(tone);
        sndInfo_t info;
        const uint8_t *pcm = nullptr;
        ASSERT_TRUE(S_ParseWav("t.wav", bytes.data(), int(bytes.size()), &info, &pcm)) << shape;
        EXPECT_EQ(info.rate, tones::RATE);
        EXPECT_EQ(info.width, 2);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.samples, tones::RATE / 5) << "200 ms";
        ASSERT_NE(pcm, nullptr);
        int peak = 0;
        for (int i = 0; i < info.samples; i++) {
            int16_t s;
            // Copying two bytes avoids reading an int16_t through a byte pointer that may not be
            // aligned for it.
            memcpy(&s, pcm + 2 * i, 2);
            peak = std::max(peak, std::abs(int(s)));
        }
        EXPECT_GT(peak, 32767 / 4) << shape << " is heard";
        // Volume 0.5 allows 32767 / 2 = 16383, and the extra 1 leaves room for rounding up.
        EXPECT_LE(peak, 32767 / 2 + 1) << shape << " stays within its volume";
        // 10 ms of fade at each end: a millisecond in, and a millisecond before the end, the
        // sound is still a whisper of its peak.
        const int ms = tones::RATE / 1000;
        for (int i : { 0, ms, info.samples - 1 - ms, info.samples - 1 }) {
            int16_t s;
            memcpy(&s, pcm + 2 * i, 2);
            // A straight 10 ms ramp would be at a tenth of full level after 1 ms, so a limit of a
            // fifth leaves some room.
            EXPECT_LT(std::abs(int(s)), peak / 5) << shape << " fades in and out, so it does not click (sample " << i << ")";
        }
    }
}

TEST(TonesRender, TheSameRowMakesTheSameBytes) {
    tones::Tone tone;
    // Noise is the shape that would differ between runs if its random source were not seeded the
    // same way each time.
    tone.shape = tones::SHAPE_NOISE;
    EXPECT_EQ(tones::Render(tone), tones::Render(tone)) << "a build makes the same data every time";
}

} // namespace
