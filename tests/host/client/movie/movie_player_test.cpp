// The movie player over movies encoded here: the frame the clock asks for, its RGBA content, the
// power-of-two frame sizes, the sound handed to the raw stream, rewinding, and damaged files.
#include "tests/host/client/movie/movie_fixture.h"

#include <algorithm>

#include <unistd.h>

using namespace movietest;

namespace {

// A plain TEST without the fixture: the check works on the name alone, so no pak, file system or
// mixer has to be set up.
TEST(MovieName, OnlyNamesEndingInBikAreMovies) {
    struct Case { const char *name; bool movie; const char *why; } cases[] = {
        { "video/kvlogo.bik", true, "the usual movie" },
        { "a.BIK", true, "five characters, the extension in upper case" },
        { ".bik", false, "the extension alone is no name" },
        { "video/end.roq", false, "RoQ files are not the player's" },
        { "video/kvlogo.bik.txt", false, "the extension must end the name" },
        { "", false, "empty" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(FMV_IsMovieName(c.name), c.movie) << c.why;
    // A null name gets the same answer as an empty one, so callers may pass a name they never
    // filled in.
    EXPECT_FALSE(FMV_IsMovieName(nullptr));
}

// Each side is rounded up by itself, so the frame need not keep the movie's proportions: 640 goes
// to 1024 while 480 goes to 512. For 1920x1080 both sides would round to 2048, and both are cut to
// 1024.
TEST_F(MovieTest, FrameSidesAreTheNextPowersOfTwoUpTo1024) {
    struct Case { int width, height, outWidth, outHeight; const char *why; } cases[] = {
        { 640, 480, 1024, 512, "the common movie size" },
        { 320, 240, 512, 256, "half of it" },
        { 1920, 1080, 1024, 1024, "larger than the renderer takes: cut to 1024" },
        { 64, 32, 64, 32, "already powers of two" },
        { 100, 30, 128, 32, "uneven sizes" },
    };
    // The files stay in the order of the cases, so one index picks the case, its file and, further
    // down, the slot it plays in. They are gathered first because StartWith writes the pak in one
    // go.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const Case &c : cases)
        files.push_back({ "video/m" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bik",
                          Encode(ColourMovie(c.width, c.height, 1)) });
    StartWith(files);
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case &c = cases[i];
        int w = 0, h = 0;
        // The movies stay open side by side in slots 0 to 4; TearDown closes them.
        ASSERT_TRUE(FMV_Open(int(i), files[i].first.c_str(), &w, &h)) << c.why;
        EXPECT_EQ(w, c.outWidth) << c.why;
        EXPECT_EQ(h, c.outHeight) << c.why;
        // The view gives the size stored in the file, while FMV_Open gives the size of the frames
        // handed out. A caller that needs the true proportions has to take them from the view.
        fmvSlotView_t view;
        ASSERT_TRUE(FMV_SlotView(int(i), &view));
        EXPECT_EQ(view.sourceWidth, c.width);
        EXPECT_EQ(view.sourceHeight, c.height);
        // The frame fills the whole buffer: the picture is scaled up, not padded.
        const byte *frame = nullptr;
        // The arguments after the slot are the start time, the present time and the no-sound flag.
        // With start and present equal, the first frame is due at once.
        FMV_Advance(int(i), 0, 0, 1, &frame);
        ASSERT_NE(frame, nullptr) << c.why;
        // Two points lie one pixel in from opposite corners. For 640x480 the far one is (1022,
        // 510), which a picture copied in unscaled would not reach.
        for (auto [x, y] : { std::pair{ 1, 1 }, std::pair{ w - 2, h - 2 }, std::pair{ w / 2, h / 2 } })
            EXPECT_TRUE(Near(PixelAt(frame, w, x, y), ColourOf(0))) << c.why << " at " << x << "," << y << " "
                                                                    << Describe(PixelAt(frame, w, x, y));
        // PixelAt leaves out the fourth byte, so alpha is looked at here, on the first pixel.
        EXPECT_EQ(frame[3], 255) << "opaque";
    }
}

// Low-resolution video halves each side of the frame and still fills it with the picture.
TEST_F(MovieTest, LowResolutionVideoHalvesEachSide) {
    // The halving comes after the rounding and the cut. 100x30 becomes 128x32 and then 64x16; 1920
    // is cut to 1024 and then gives 512, where halving the uncut 2048 would give 1024.
    struct Case { int width, height, outWidth, outHeight; const char *why; } cases[] = {
        { 640, 480, 512, 256, "the common movie size" },
        { 1920, 1080, 512, 512, "the 1024 cut, halved" },
        { 100, 30, 64, 16, "uneven sizes" },
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const Case &c : cases)
        files.push_back({ "video/lo" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bik",
                          Encode(ColourMovie(c.width, c.height, 1)) });
    StartWith(files);
    // The engine's cvars outlive the test: the setting goes back off however the test ends.
    struct loRes_t {
        // Set before the movies are opened, since FMV_Open is what reports the frame size. The
        // destructor also runs when a failed ASSERT leaves the test early, so later tests don't
        // inherit the setting.
        loRes_t() { Cvar_Assign("cl_VideoUsingLoRes", "1"); }
        ~loRes_t() { Cvar_Assign("cl_VideoUsingLoRes", "0"); }
    } loRes;
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case &c = cases[i];
        int w = 0, h = 0;
        ASSERT_TRUE(FMV_Open(int(i), files[i].first.c_str(), &w, &h)) << c.why;
        EXPECT_EQ(w, c.outWidth) << c.why;
        EXPECT_EQ(h, c.outHeight) << c.why;
        const byte *frame = nullptr;
        FMV_Advance(int(i), 0, 0, 1, &frame);
        ASSERT_NE(frame, nullptr) << c.why;
        EXPECT_TRUE(Near(PixelAt(frame, w, w / 2, h / 2), ColourOf(0))) << c.why << ": the frame is picture";
    }
    // Switched off by hand because the guard lives to the end of the test and the last check needs
    // full size now. The guard then just assigns the same value again.
    Cvar_Assign("cl_VideoUsingLoRes", "0");
    int w = 0, h = 0;
    // Slot 0 still holds a low-resolution movie from the loop; opening it again replaces that
    // movie and works out the size afresh.
    ASSERT_TRUE(FMV_Open(0, files[0].first.c_str(), &w, &h));
    EXPECT_EQ(w, 1024) << "off again: full size";
}

// The start time is 1000, not 0, so the player has to work with the time elapsed and not with the
// bare clock.
TEST_F(MovieTest, FramesFollowTheClock) {
    StartWith({ { "video/clock.bik", Encode(ColourMovie(48, 48, 8)) } });   // 10 fps, 0.8 s
    int w = 0, h = 0;
    ASSERT_TRUE(FMV_Open(3, "video/clock.bik", &w, &h));
    ASSERT_EQ(w, 64);
    fmvSlotView_t view;
    ASSERT_TRUE(FMV_SlotView(3, &view));
    EXPECT_DOUBLE_EQ(view.fps, 10.0);

    // Times are in milliseconds, and at 10 fps the frame due is (now - 1000) / 100 rounded down:
    // 1350 gives 350 ms and so frame 3, the fourth decoded. A colour of -1 means no new frame is
    // expected. The decoded count is a running total, so the steps depend on their order.
    struct Step { int now, result, colour; int64_t decoded; const char *why; } steps[] = {
        { 1000, 1, 0, 1, "the first call shows the first frame" },
        { 1099, 1, -1, 1, "99 ms later the frame stays: no new one" },
        { 1100, 1, 1, 2, "at 100 ms the second frame" },
        { 1350, 1, 3, 4, "a late call catches up, decoding every frame on the way, and shows the last" },
        { 1350, 1, -1, 4, "asked again at the same time: nothing new" },
        { 1700, 1, 7, 8, "the last frame" },
        { 5000, 0, -1, 8, "after the end the movie is finished" },
        { 6000, 0, -1, 8, "and stays so" },
    };
    for (const Step &s : steps) {
        // A pointer that is neither null nor usable: if the call left it alone, the null check
        // below would fail. So the player must clear it whenever it has no new frame.
        const byte *frame = reinterpret_cast<const byte *>(1);
        // The result says whether the movie is still running, not whether there is a new frame. At
        // 1099 it is 1 although the frame pointer comes back null.
        EXPECT_EQ(FMV_Advance(3, 1000, s.now, 1, &frame), s.result) << s.why;
        ASSERT_TRUE(FMV_SlotView(3, &view));
        EXPECT_EQ(view.framesDecoded, s.decoded) << s.why;
        // No picture to compare in these steps, so the loop goes on before anything reads through
        // the pointer.
        if (s.colour < 0) {
            EXPECT_EQ(frame, nullptr) << s.why;
            continue;
        }
        ASSERT_NE(frame, nullptr) << s.why;
        EXPECT_TRUE(Near(PixelAt(frame, w, 32, 32), ColourOf(s.colour))) << s.why << " "
                                                                         << Describe(PixelAt(frame, w, 32, 32));
    }
    // The view still holds what the last step read, at 6000.
    EXPECT_TRUE(view.finished);
}

// With reordered frames the decoder still holds some when the file runs out. They have to be
// drained before the movie counts as finished, or its last pictures would be lost.
TEST_F(MovieTest, FramesTheDecoderHoldsBackComeOutAtTheEnd) {
    movieSpec_t spec = ColourMovie(32, 32, 8);
    spec.bFrames = 2;   // the decoder gives each frame only after a later one came in
    StartWith({ { "video/reordered.bik", Encode(spec) } });
    int w = 0, h = 0;
    ASSERT_TRUE(FMV_Open(0, "video/reordered.bik", &w, &h));
    // A call without a new picture sets frame to null, so the latest picture is remembered apart
    // in last.
    const byte *frame = nullptr, *last = nullptr;
    // The clock runs to 2900 ms for a movie of 800 ms, which leaves calls after the end of the
    // file for the held frames. The condition also takes a frame that comes with a result of 0.
    for (int now = 0; now < 3000; now += 100)
        if (FMV_Advance(0, 0, now, 1, &frame) || frame)
            last = frame ? frame : last;
    fmvSlotView_t view;
    ASSERT_TRUE(FMV_SlotView(0, &view));
    EXPECT_EQ(view.framesDecoded, 8) << "every frame of the file";
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(Near(PixelAt(last, w, 16, 16), ColourOf(7))) << "the last shown is the last frame "
                                                             << Describe(PixelAt(last, w, 16, 16));
}

// The rate is a fraction, num over den, so 30000/1001 is about 29.97 and 1/1000 is 0.001 frames a
// second. Taken at its word, the last would keep one picture up for 1000 seconds.
TEST_F(MovieTest, AFrameRateNoMovieHasCountsAsUnknown) {
    struct Case { int num, den; double fps; const char *why; } cases[] = {
        { 25, 1, 25.0, "as stated" },
        { 30000, 1001, 30000.0 / 1001.0, "a fraction" },
        { 1, 1000, 15.0, "a frame every thousand seconds: 15 instead" },
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (size_t i = 0; i < std::size(cases); i++) {
        // ColourMovie sets the numerator alone, so both parts are given here.
        movieSpec_t spec = ColourMovie(16, 16, 2);
        spec.fpsNum = cases[i].num;
        spec.fpsDen = cases[i].den;
        files.push_back({ "video/rate" + std::to_string(i) + ".bik", Encode(spec) });
    }
    StartWith(files);
    for (size_t i = 0; i < std::size(cases); i++) {
        int w = 0, h = 0;
        // The same slot serves all three files; opening the next one closes the one before.
        ASSERT_TRUE(FMV_Open(0, files[i].first.c_str(), &w, &h)) << cases[i].why;
        fmvSlotView_t view;
        ASSERT_TRUE(FMV_SlotView(0, &view));
        EXPECT_NEAR(view.fps, cases[i].fps, 1e-6) << cases[i].why;
    }
}

// Movies of one colour can't show a picture that is mirrored or shifted sideways, so this one has
// two halves of different colours.
TEST_F(MovieTest, PicturesKeepTheirLayoutInTheScaledFrame) {
    movieSpec_t spec = ColourMovie(80, 60, 2);
    const movieRgb_t left = { 240, 120, 20 }, right = { 20, 120, 240 };
    // The painter holds left and right by reference, so Encode has to run while they are in scope.
    // The 80 and 60 repeat the size given to ColourMovie and must change with it.
    spec.paint = [&](int, uint8_t *rgba) { Movie_Split(rgba, 80, 60, left, right); };
    StartWith({ { "video/split.bik", Encode(spec) } });
    int w = 0, h = 0;
    ASSERT_TRUE(FMV_Open(0, "video/split.bik", &w, &h));
    ASSERT_EQ(w, 128);
    ASSERT_EQ(h, 64);
    const byte *frame = nullptr;
    FMV_Advance(0, 0, 0, 1, &frame);
    ASSERT_NE(frame, nullptr);
    // Scaling 80 to 128 puts source column 10 at 16 and column 70 at 112. Both are far from the
    // seam at 64, where scaling and compression mix the colours.
    EXPECT_TRUE(Near(PixelAt(frame, w, 16, 32), left)) << Describe(PixelAt(frame, w, 16, 32));
    EXPECT_TRUE(Near(PixelAt(frame, w, 112, 32), right)) << Describe(PixelAt(frame, w, 112, 32));
    EXPECT_TRUE(Near(PixelAt(frame, w, 16, 2), left)) << "rows stay the right way up";
}

// A rewind keeps the slot open and puts it back to its state before the first call, so looping
// needs no new FMV_Open.
TEST_F(MovieTest, RewindStartsAgainFromTheFirstFrame) {
    StartWith({ { "video/loop.bik", Encode(ColourMovie(32, 32, 4)) } });
    int w = 0, h = 0;
    ASSERT_TRUE(FMV_Open(0, "video/loop.bik", &w, &h));
    // The number of calls doesn't matter here; the finished flag below shows that the end was
    // reached.
    PlayToEnd(0);
    fmvSlotView_t view;
    ASSERT_TRUE(FMV_SlotView(0, &view));
    ASSERT_TRUE(view.finished);

    FMV_Rewind(0);
    ASSERT_TRUE(FMV_SlotView(0, &view));
    EXPECT_FALSE(view.finished);
    EXPECT_EQ(view.framesDecoded, 0);
    const byte *frame = nullptr;
    // The caller has to pass a new start time after a rewind. With the old start of 0, a clock at
    // 9000 would be far past the end of this 0.4 second movie.
    EXPECT_EQ(FMV_Advance(0, 9000, 9000, 1, &frame), 1) << "a fresh start time";
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(Near(PixelAt(frame, w, 16, 16), ColourOf(0))) << Describe(PixelAt(frame, w, 16, 16));
    EXPECT_EQ(FMV_Advance(0, 9000, 9100, 1, &frame), 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(Near(PixelAt(frame, w, 16, 16), ColourOf(1)));
}

// The sound of a movie reaches stream 0 with the file's rate and channels, every sample once.
TEST_F(MovieTest, TheSoundIsFedWithItsRateChannelsAndCount) {
    // Tolerances are in 16-bit units. One step of an 8-bit sample is 256 of them, so 300 allows
    // for a rounding step; float needs 2 at most, and 16-bit samples must come through exactly.
    struct Case { int rate, channels; const char *codec; int fedChannels; int tolerance; const char *why; } cases[] = {
        { 22050, 2, "pcm_s16le", 2, 0, "16-bit stereo goes through unchanged" },
        { 11025, 1, "pcm_f32le", 1, 2, "float samples are scaled to 16 bits" },
        { 44100, 2, "pcm_u8", 2, 300, "8-bit samples too" },
        { 22050, 6, "pcm_s16le", 2, 0, "more channels than the stream takes: the first two" },
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (size_t i = 0; i < std::size(cases); i++) {
        movieSpec_t spec = ColourMovie(32, 32, 10);   // one second
        spec.audioRate = cases[i].rate;
        spec.audioChannels = cases[i].channels;
        spec.audioCodec = cases[i].codec;
        // The height of the wave, and so the two levels, 8000 and -8000, that the count below
        // looks for.
        spec.toneAmplitude = 8000;
        files.push_back({ "video/sound" + std::to_string(i) + ".bik", Encode(spec) });
    }
    StartWith(files);
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case &c = cases[i];
        // SetUp clears the mixer once per test, so each case clears it again to count its feeds
        // and restarts from zero.
        Mixer() = fakeMixer_t{};
        int w = 0, h = 0;
        ASSERT_TRUE(FMV_Open(1, files[i].first.c_str(), &w, &h)) << c.why;
        fmvSlotView_t view;
        ASSERT_TRUE(FMV_SlotView(1, &view));
        EXPECT_TRUE(view.hasAudio);
        // PlayToEnd asks for sound. The fake mixer's time stands still here, so once the lead is
        // filled it is the picture's clock that brings in the rest.
        PlayToEnd(1);
        EXPECT_EQ(Mixer().restarts, 1) << "the stream starts again with the movie";
        EXPECT_EQ(Mixer().updates, 1);
        // A sample here covers all channels at one moment, so a second at 22050 Hz counts 22050 in
        // mono and stereo alike.
        EXPECT_EQ(Mixer().SamplesFed(), c.rate) << c.why << ": one second of sound";
        ASSERT_FALSE(Mixer().feeds.empty());
        // Each comparison adds 0 or 1. The levels lie 16000 apart, so no value can count for both,
        // and a value near neither leaves the sum short. For 22050 Hz stereo the sum must be
        // 44100.
        int plus = 0, minus = 0;
        for (const feed_t &f : Mixer().feeds) {
            EXPECT_EQ(f.stream, 0);
            EXPECT_EQ(f.rate, c.rate) << c.why;
            EXPECT_EQ(f.width, 2);
            EXPECT_EQ(f.channels, c.fedChannels) << c.why;
            EXPECT_FLOAT_EQ(f.volume, 1.0f);
            for (int16_t s : f.data) {
                plus += std::abs(s - 8000) <= c.tolerance;
                minus += std::abs(s + 8000) <= c.tolerance;
            }
        }
        // A square wave: every sample is one of its two levels, half of them each.
        EXPECT_EQ(int64_t(plus + minus), Mixer().SamplesFed() * c.fedChannels) << c.why;
        // The sum alone would also be right for a signal stuck at one level, so both levels must
        // turn up.
        EXPECT_GT(plus, 0);
        EXPECT_GT(minus, 0);
        FMV_Close(1);
    }
}

// The player reads for two reasons: a picture is due, or the sound queued beyond the mixer's time
// is shorter than FMV_AUDIO_LEAD. This test holds the first still to see the second work.
TEST_F(MovieTest, TheSoundIsKeptAheadOfTheMixerEvenWhenThePictureIsAhead) {
    movieSpec_t spec = ColourMovie(32, 32, 20);   // two seconds
    spec.audioChannels = 1;
    spec.audioRate = 22050;
    StartWith({ { "video/ahead.bik", Encode(spec) } });
    int w = 0, h = 0;
    ASSERT_TRUE(FMV_Open(0, "video/ahead.bik", &w, &h));
    const byte *frame = nullptr;
    // Start and present time stay 0 in all three calls, so no picture after the first falls due
    // and further reading can come from the sound alone.
    FMV_Advance(0, 0, 0, 0, &frame);
    EXPECT_GE(Mixer().streamEnd - Mixer().time, FMV_AUDIO_LEAD) << "the first call feeds the lead";
    // The file holds 44100 samples, so the bound is half of it.
    EXPECT_LT(Mixer().SamplesFed(), 22050) << "but not the whole file";
    const int64_t fed = Mixer().SamplesFed();
    FMV_Advance(0, 0, 0, 0, &frame);
    EXPECT_EQ(Mixer().SamplesFed(), fed) << "with the lead in place and the picture ahead, nothing is read";
    // Moving the mixer takes 11025 samples off the gap between its time and the end of the stream,
    // as if that much had been played.
    Mixer().time += 11025;   // half a second mixed
    FMV_Advance(0, 0, 0, 0, &frame);
    EXPECT_GE(Mixer().streamEnd - Mixer().time, FMV_AUDIO_LEAD) << "the mixer moved on: fed again";
}

// In these three cases there is no moving stream to keep ahead of. Waiting for a lead that can't
// fill would read the whole file in the first call.
TEST_F(MovieTest, WithoutSoundThePictureFollowsTheClockAlone) {
    movieSpec_t spec = ColourMovie(32, 32, 10);
    spec.audioChannels = 2;
    StartWith({ { "video/quiet.bik", Encode(spec) }, { "video/mute.bik", Encode(ColourMovie(32, 32, 10)) } });
    struct Case { const char *path; int noAudio, mixerRate; const char *why; } cases[] = {
        { "video/quiet.bik", 1, 22050, "the caller asked for no sound" },
        { "video/quiet.bik", 0, 0, "no mixer runs, so the sound cannot pace the reading" },
        { "video/mute.bik", 0, 22050, "a movie without an audio stream" },
    };
    for (const Case &c : cases) {
        Mixer() = fakeMixer_t{};
        // Set after the reset, which puts the rate back to 22050.
        Mixer().rate = c.mixerRate;
        int w = 0, h = 0;
        ASSERT_TRUE(FMV_Open(0, c.path, &w, &h));
        const byte *frame = nullptr;
        EXPECT_EQ(FMV_Advance(0, 0, 0, c.noAudio, &frame), 1);
        fmvSlotView_t view;
        ASSERT_TRUE(FMV_SlotView(0, &view));
        EXPECT_EQ(view.framesDecoded, 1) << c.why << ": only the frame the clock asks for";
        // Checked before PlayToEnd, which passes 0 for the no-sound flag and so asks for sound
        // even in the first case.
        EXPECT_TRUE(Mixer().feeds.empty()) << c.why;
        EXPECT_EQ(Mixer().restarts, 0) << c.why;
        // Calls at 0 to 900 ms cover frames 0 to 9 and return 1; the eleventh, at 1000 ms, returns
        // 0. The frame already taken above changes nothing, as the clock starts from 0 again.
        EXPECT_EQ(PlayToEnd(0), 11) << c.why << ": ten frames at 100 ms, then the end";
    }
}

// Movies come from outside: a damaged one is refused with its reason, or plays as far as it can,
// and never takes the program down.
TEST_F(MovieTest, AHugeMovieIsReadAsItPlays) {
    // A short movie followed by a long stretch of padding, as a compressed pak entry and as a
    // loose file (sparse: it takes no disk). Some containers send a demuxer that may seek
    // looking for an index or a duration from the end; in a pak each seek back inflates the
    // entry again. Neither may read more than a step's worth before the first frame.
    struct Case { const char *container; bool loose; } cases[] = {
        { "nut", false }, { "nut", true }, { "avi", false }, { "avi", true }, { "matroska", true },
    };
    for (const Case &c : cases) {
        // Names the case in the failures that carry no text of their own.
        SCOPED_TRACE(std::string(c.container) + (c.loose ? " loose" : " in a pak"));
        movieSpec_t spec = ColourMovie(48, 48, 8);
        spec.container = c.container;
        spec.audioChannels = 1;
        std::vector<uint8_t> movie = Encode(spec);
        // StartWith writes pak0.pk3 anew and starts the file system each round, so the one from
        // the round before has to be down first.
        FS_Shutdown();
        if (c.loose) {
            StartWith({});
            WriteHomeFile("video/huge.bik", std::string(movie.begin(), movie.end()));
            // Growing a file by truncate leaves a hole that reads as zeros. The movie at its front
            // is untouched and the file is 512 MiB long.
            ASSERT_EQ(truncate(HomePath("video/huge.bik").c_str(), off_t(512) << 20), 0);
        } else {
            // The new bytes are zeros, up to 64 MiB, and shrink to little when deflated. The
            // default method would store them as they are.
            movie.resize(64u << 20);
            StartWith({ { "video/huge.bik", movie } }, PAK_DEFLATE);
        }
        // The counter is a running total, so the starting value is taken before FMV_Open and what
        // opening reads counts against the limit too.
        const uint64_t before = FS_BytesRead();
        int w = 0, h = 0;
        ASSERT_TRUE(FMV_Open(2, "video/huge.bik", &w, &h));
        const byte *frame = nullptr;
        EXPECT_EQ(FMV_Advance(2, 0, 0, 0, &frame), 1);
        EXPECT_NE(frame, nullptr);
        EXPECT_LE(FS_BytesRead() - before, uint64_t(FMV_MAX_READ_PER_STEP)) << "read before the first frame";
        // The clock starts from 0 again with the first frame already shown, which does no harm:
        // the player decodes nothing until a later frame is due.
        PlayToEnd(2);
        fmvSlotView_t view;
        ASSERT_TRUE(FMV_SlotView(2, &view));
        EXPECT_TRUE(view.finished);
        EXPECT_EQ(view.framesDecoded, 8);
        // Counted from before the open, so the step allowed for the first frame is part of these
        // three.
        EXPECT_LE(FS_BytesRead() - before, uint64_t(3) * FMV_MAX_READ_PER_STEP)
            << "the padding after the last frame ends the movie after one step";
        // Closed before the next round shuts down the file system the movie is read from.
        FMV_Close(2);
    }
}

TEST_F(MovieTest, DamagedMoviesAreRefusedOrEndCleanly) {
    movieSpec_t spec = ColourMovie(64, 48, 20);
    spec.audioChannels = 2;
    const std::vector<uint8_t> good = Encode(spec);
    // Makes sure the pieces cut below are real damage: half the file still holds frames, and 64
    // bytes are a small part of it.
    ASSERT_GT(good.size(), 4000u);
    std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    std::vector<uint8_t> header(good.begin(), good.begin() + 64);
    std::vector<uint8_t> scrambled = good;
    // The first third stays whole so that the movie still opens, and the last third so that there
    // is something to find again after the damage.
    for (size_t i = scrambled.size() / 3; i < scrambled.size() * 2 / 3; i++)
        scrambled[i] = uint8_t(i * 2654435761u >> 13);
    // The bytes come from their index, so a failure repeats the same way in each run. Index 1, for
    // example, gives 40503 >> 7 = 316, stored as 60.
    std::vector<uint8_t> garbage(5000);
    for (size_t i = 0; i < garbage.size(); i++)
        garbage[i] = uint8_t(i * 40503u >> 7);
    // Sound and no picture: a WAV file of a second of silence.
    std::vector<uint8_t> wav;
    // WAV numbers are stored low byte first: 22050, which is 0x5622, goes out as 22 56 00 00.
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) wav.push_back(uint8_t(v >> (8 * i))); };
    auto put16 = [&](uint16_t v) { wav.push_back(uint8_t(v)); wav.push_back(uint8_t(v >> 8)); };
    const uint32_t pcmBytes = 22050 * 2;
    wav = { 'R', 'I', 'F', 'F' };
    // The RIFF size leaves out its own 8 bytes of tag and length. The 36 are 4 for WAVE, 24 for
    // the format chunk with its header and 8 for the header of the data chunk.
    put32(36 + pcmBytes);
    wav.insert(wav.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    // The format chunk has 16 bytes: PCM, one channel, the rate, bytes per second (22050 * 2 =
    // 44100), bytes per sample and bits per sample. They must agree, or the file could be refused
    // for a broken header and not for its lack of a picture.
    put32(16);
    put16(1);
    put16(1);
    put32(22050);
    put32(44100);
    put16(2);
    put16(16);
    wav.insert(wav.end(), { 'd', 'a', 't', 'a' });
    put32(pcmBytes);
    wav.resize(wav.size() + pcmBytes, 0);
    StartWith({ { "video/cut.bik", cut }, { "video/header.bik", header }, { "video/scrambled.bik", scrambled },
                { "video/garbage.bik", garbage }, { "video/empty.bik", {} },
                { "video/soundonly.bik", wav } });

    // The log column is a piece of the message expected on stderr. The row for header.bik doesn't
    // name the call that failed, so the refusal may come at any stage of opening.
    struct Case { const char *path; bool opens; const char *log; const char *why; } cases[] = {
        { "video/missing.bik", false, "open failed: video/missing.bik", "no such file" },
        { "video/empty.bik", false, "open failed: video/empty.bik", "a file of no bytes" },
        { "video/garbage.bik", false, "avformat_open_input failed: video/garbage.bik", "bytes of no known format" },
        { "video/header.bik", false, "failed: video/header.bik", "the container's first bytes alone" },
        { "video/soundonly.bik", false, "no video stream: video/soundonly.bik", "sound without a picture" },
        { "video/cut.bik", true, "", "the second half missing: plays what is there" },
        { "video/scrambled.bik", true, "", "the middle overwritten: plays through the damage" },
    };
    for (const Case &c : cases) {
        Mixer() = fakeMixer_t{};
        // Capturing spans opening and playing, and has to be ended before the next round begins it
        // again. So no ASSERT stands in between: it would leave the test with stderr still
        // captured.
        testing::internal::CaptureStderr();
        int w = -1, h = -1;
        const bool opened = FMV_Open(2, c.path, &w, &h);
        int calls = 0;
        // 500 calls at 100 ms make 50 seconds of clock for a movie of two.
        if (opened)
            calls = PlayToEnd(2, 100, 500);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(opened, c.opens) << c.why << "\n" << log;
        EXPECT_NE(log.find(c.log), std::string::npos) << c.why << "\n" << log;
        if (!opened) {
            // Searching backwards from position 0 can match at the very start alone, so the
            // player's tag must open the log, with no other output before it.
            EXPECT_EQ(log.rfind("[kvsp I/bink] ", 0), 0u) << c.why << ": the player says why\n" << log;
        }
        if (!opened) {
            fmvSlotView_t view;
            EXPECT_FALSE(FMV_SlotView(2, &view)) << c.why << ": the slot is left closed";
            const byte *frame = nullptr;
            // A caller that overlooks the failed open and goes on advancing is told that the movie
            // is over.
            EXPECT_EQ(FMV_Advance(2, 0, 0, 0, &frame), 0);
            EXPECT_EQ(frame, nullptr);
        } else {
            // PlayToEnd returns its limit when the movie never ends, so a smaller number shows
            // that the end came.
            EXPECT_LT(calls, 500) << c.why << ": the movie ends";
            // Whatever sound came through was whole samples of the stated shape.
            for (const feed_t &f : Mixer().feeds) {
                EXPECT_EQ(f.channels, 2);
                EXPECT_GT(f.samples, 0);
                // FMV_SAMPLE_BUFFER counts single values, so a feed's samples are multiplied by
                // its channels before the two are compared.
                EXPECT_LE(int64_t(f.samples) * f.channels, FMV_SAMPLE_BUFFER);
            }
        }
        FMV_Close(2);
    }
}

TEST_F(MovieTest, BadHandlesAndClosedSlotsAreIgnored) {
    StartWith({ { "video/a.bik", Encode(ColourMovie(16, 16, 2)) } });
    int w = 0, h = 0;
    // Handles run from 0 to FMV_MAX_SLOTS - 1; these two lie just outside either end.
    EXPECT_FALSE(FMV_Open(-1, "video/a.bik", &w, &h));
    EXPECT_FALSE(FMV_Open(FMV_MAX_SLOTS, "video/a.bik", &w, &h));
    // Not null to begin with, so the check shows that even a bad handle clears the caller's
    // pointer.
    const byte *frame = reinterpret_cast<const byte *>(1);
    EXPECT_EQ(FMV_Advance(FMV_MAX_SLOTS, 0, 0, 0, &frame), 0);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(FMV_Advance(5, 0, 0, 0, &frame), 0) << "a slot never opened";
    // These calls give nothing to check; the test passes if they return and the slots still open
    // and play below.
    FMV_Rewind(5);
    FMV_Stop(5);
    FMV_Stop(99);

    // Every slot plays its own movie; opening a slot again closes what it held.
    for (int i = 0; i < FMV_MAX_SLOTS; i++)
        ASSERT_TRUE(FMV_Open(i, "video/a.bik", &w, &h)) << i;
    ASSERT_TRUE(FMV_Open(0, "video/a.bik", &w, &h));
    for (int i = 0; i < FMV_MAX_SLOTS; i++) {
        // Runs after slot 0 was opened a second time, so it also shows that the other slots kept
        // their movies.
        EXPECT_EQ(FMV_Advance(i, 0, 0, 1, &frame), 1) << i;
        EXPECT_NE(frame, nullptr) << i;
    }
    // Stopping closes the slot, so it has no view any more, while its neighbour stays open.
    FMV_Stop(4);
    fmvSlotView_t view;
    EXPECT_FALSE(FMV_SlotView(4, &view));
    EXPECT_TRUE(FMV_SlotView(5, &view));
}

}   // namespace
