// tests/engine/snd/snd_music_test.cpp — music streamed from MP3 and WAV files: decoded ahead of
// the mixer frame by frame, resampled to the mixer's rate, the loop after the intro with no gap,
// and the "music" command.
#include "engine/common/cmd.h"
#include "engine/common/cvar.h"
#include "engine/snd/snd_local.h"
#include "tests/engine/snd/mp3_fixture.h"
#include "tests/engine/snd/snd_fixture.h"

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

using namespace mp3test;

namespace {

class SndMusicTest : public SndTest {
protected:
    void SetUp() override {
        SndTest::SetUp();
        StartWith({{"music/intro.mp3", Encode(44100, 2, Tone(44100, 2, 1000, 44100, 12000))},
                   {"music/loop.mp3", Encode(22050, 1, Tone(22050, 1, 300, 22050, 12000))},
                   {"music/short.wav", sndtest::ConstantWav(kRate, 500, 3000)},
                   {"music/broken.mp3", std::vector<uint8_t>(3000, 0x41)}});
    }

    // Mixed frames while the engine runs its frames: an update between every pull.
    static std::vector<int16_t> Play(int frames) {
        std::vector<int16_t> all;
        for (int done = 0; done < frames; done += 512) {
            S_UpdateFrame();
            const std::vector<int16_t> part = Pull(512);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }
};

TEST_F(SndMusicTest, Mp3MusicStreamsWithoutGapsIntoTheLoop) {
    S_PlayMusic("music/intro.mp3", "music/loop.mp3");
    const std::vector<int16_t> out = Play(kRate * 4);
    // The intro (44.1 kHz stereo) resampled to the mixer's 22050 Hz, then the mono loop.
    const int16_t *intro = out.data() + 2 * (kRate / 4);
    EXPECT_NEAR(Frequency(intro, kRate / 2, 2, kRate), 1000, 20);
    EXPECT_NEAR(Rms(intro, kRate / 2, 2), 12000 / std::sqrt(2.0), 900);
    const int16_t *loop = out.data() + 2 * (kRate + kRate / 4);
    EXPECT_NEAR(Frequency(loop, kRate / 2, 2, kRate), 300, 10);
    const int16_t *again = out.data() + 2 * (2 * kRate + kRate / 4 + 1152);
    EXPECT_NEAR(Frequency(again, kRate / 2, 2, kRate), 300, 10) << "the loop repeats";
    // The stream is always decoded ahead of the mixer: the only quiet stretches are the
    // encoder's padding where one file meets the next (about 50 ms), never a dry ring.
    int run = 0, longest = 0;
    for (size_t i = 2 * 2048; i < out.size(); i += 2) {
        run = std::abs(out[i]) < 100 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, kRate / 15);
}

TEST_F(SndMusicTest, TheMusicCommandStartsAndStopsTracks) {
    Cmd_ExecuteString("music music/short.wav");
    std::vector<int16_t> out = Play(2048);
    EXPECT_NEAR(out[2 * 100], 3000, 10);
    EXPECT_NEAR(out[2 * 1200], 3000, 10) << "one name repeats itself";

    Cmd_ExecuteString("music");
    EXPECT_NE(output().find("music <musicfile> [loopfile]"), std::string::npos);

    Cmd_ExecuteString("music music/short.wav music/missing.mp3");
    out = Play(2048);
    EXPECT_NEAR(out[2 * 1200], 3000, 10) << "a loop that will not open leaves the intro repeating";
    EXPECT_NE(output().find("couldn't open music/missing.mp3, the intro repeats"), std::string::npos) << output();

    Cmd_ExecuteString("stopsound");
    out = Play(1024);
    EXPECT_EQ(out[2 * 100], 0) << "stopsound ends the music";

    output().clear();
    S_PlayMusic("music/broken.mp3", nullptr);
    EXPECT_NE(output().find("couldn't open music/broken.mp3"), std::string::npos) << output();
    EXPECT_EQ(Play(1024)[200], 0);
}

TEST_F(SndMusicTest, HugeTracksAreReadAsTheyPlay) {
    // Half a gigabyte each, loose (sparse: they take no disk): a WAV of that much silence after
    // a tone, and four seconds of MP3 followed by padding. The start reads a piece; playing
    // reads about what it plays; the repeat of the intro reads its first piece again, no more.
    std::vector<uint8_t> tone = sndtest::ConstantWav(kRate, kRate, 3000);
    const uint32_t huge = 512u << 20;
    for (int i = 0; i < 4; i++)   // the data chunk states what the file really holds
        tone[40 + size_t(i)] = uint8_t((huge - 44) >> (8 * i));
    const std::vector<uint8_t> mp3 = Encode(44100, 2, Tone(44100, 2, 1000, 4 * 44100, 12000));
    struct Case { const char *name; std::vector<uint8_t> bytes; int seconds; } cases[] = {
        { "music/huge.wav", tone, 3 },
        { "music/huge.mp3", mp3, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteHomeFile(c.name, std::string(c.bytes.begin(), c.bytes.end()));
        ASSERT_EQ(truncate(HomePath(c.name).c_str(), off_t(huge)), 0);
        const uint64_t before = FS_BytesRead();
        S_PlayMusic(c.name, nullptr);
        EXPECT_LE(FS_BytesRead() - before, uint64_t(1) << 20) << "the start reads a piece and a second ahead";
        const std::vector<int16_t> out = Play(kRate * c.seconds);
        EXPECT_NE(out[2 * (kRate / 2)], 0) << "it plays";
        EXPECT_LE(FS_BytesRead() - before, uint64_t(2) << 20) << "playing reads what it plays";
        S_PlayMusic(nullptr, nullptr);
    }
}

TEST_F(SndMusicTest, AnMp3StreamEndsWhereItsFramesEnd) {
    // A second of music, then half a gigabyte of what is no MPEG audio: the stream reads a
    // bounded stretch past its last frame and ends there, instead of searching the whole file.
    const std::vector<uint8_t> mp3 = Encode(44100, 2, Tone(44100, 2, 1000, 44100, 12000));
    WriteHomeFile("music/padded.mp3", std::string(mp3.begin(), mp3.end()));
    ASSERT_EQ(truncate(HomePath("music/padded.mp3").c_str(), off_t(512) << 20), 0);
    const uint64_t before = FS_BytesRead();
    sndStream_t *stream = MP3_OpenStream("music/padded.mp3");
    ASSERT_NE(stream, nullptr);
    std::vector<uint8_t> piece(4608 * 4);
    int64_t decoded = 0;
    for (int got; (got = MP3_Read(stream, int(piece.size()), piece.data())) > 0;)
        decoded += got;
    MP3_Close(stream);
    EXPECT_GE(decoded, int64_t(44100) * 4);
    EXPECT_LE(FS_BytesRead() - before, uint64_t(32) << 20);
}

}   // namespace
