// The speed-run aids: the frame-time ring and the overbounce predictor on it (one pass at a time,
// then its worker thread against a feeding main thread), the strafe maths and its helper bar, and
// the list of removed voice lines.
//
// The worker shares only atomics with the main thread. The project's sanitizer build has no
// ThreadSanitizer variant; cgame/cg_overbounce.cpp needs nothing of the client game, so it builds
// alone under ThreadSanitizer with a driver that feeds the ring from the main thread while the
// worker runs (as WorkerRunsBesideTheFeedingThread does):
//   g++ -std=c++20 -g -fsanitize=thread -I. cgame/cg_overbounce.cpp driver.cpp -pthread
#include "screens_fixture.h"
#include "cgame/cg_speedrun.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(FrameTimeRing, PendingSamplesInRingOrder) {
    auto ring = std::make_unique<FrameTimeRing>();
    EXPECT_TRUE(ring->Pending().empty()) << "nothing written since the read position";
    for (int i = 0; i < FrameTimeRing::SIZE + 5; i++)
        ring->Push(float(i));
    EXPECT_EQ(ring->WritePosition(), 5) << "the write position wraps at the ring's size";
    ring->Advance(1240);
    const std::vector<float> pending = ring->Pending();
    ASSERT_EQ(pending.size(), 15u) << "from the read position across the wrap to the write position";
    EXPECT_EQ(pending.front(), 1240);
    EXPECT_EQ(pending[9], 1249);
    EXPECT_EQ(pending[10], 1250);
    EXPECT_EQ(pending.back(), 1254);
    ring->RecheckRecent();
    EXPECT_EQ(ring->ReadPosition(), (5 + 937) % FrameTimeRing::SIZE);
    EXPECT_EQ(ring->Pending().size(), 313u) << "an input change evaluates the 313 latest samples again";
}

class OverbounceTest : public ::testing::Test {
protected:
    std::unique_ptr<FrameTimeRing> ring = std::make_unique<FrameTimeRing>();
    OverbouncePrediction prediction{ *ring };

    void Push(int count, float dt) {
        for (int i = 0; i < count; i++)
            ring->Push(dt);
    }
};

// With gravity 800 and 50 ms steps a fall from rest drops 1, 3, 5, ... units a step (squares of
// the step count), so from 4.1 units it stands 0.1 above the floor after two steps: a bounce.
TEST_F(OverbounceTest, AStartCountsOnceBothSimulationsEnd) {
    prediction.Feed(4.1f, 800, 225);
    EXPECT_EQ(prediction.EvaluatePending(), 0);
    EXPECT_EQ(prediction.FirstRatio(), 0) << "no trial, no ratio";
    Push(12, 0.05f);
    EXPECT_EQ(prediction.EvaluatePending(), 0) << "the jump has not come down by the last sample";
    EXPECT_EQ(prediction.fallTrials(), 0u);
    Push(40, 0.05f);
    const int counted = prediction.EvaluatePending();
    EXPECT_GT(counted, 0) << "tried again with the samples written since";
    EXPECT_EQ(prediction.fallTrials(), uint64_t(counted));
    EXPECT_EQ(prediction.jumpTrials(), uint64_t(counted));
    EXPECT_DOUBLE_EQ(prediction.FirstRatio(), 1) << "every fall lands 0.1 above the floor";
    EXPECT_EQ(prediction.EvaluatePending(), 0) << "a counted start is not counted again";

    // 4.3 units leave 0.3 after two steps and -4.7 after three: a miss.
    prediction.Feed(4.3f, 800, 225);
    EXPECT_EQ(prediction.fallTrials(), 0u) << "a height change resets the counters";
    EXPECT_EQ(ring->Pending().size(), 313u);
    EXPECT_GT(prediction.EvaluatePending(), 0);
    EXPECT_DOUBLE_EQ(prediction.FirstRatio(), 0);
    const uint64_t falls = prediction.fallTrials();
    prediction.Feed(4.3f, 800, 300);
    EXPECT_EQ(prediction.fallTrials(), falls) << "a jump-velocity change keeps the fall counters";
    EXPECT_EQ(prediction.jumpTrials(), 0u) << "and resets the jump counters";
}

TEST_F(OverbounceTest, WorkerRunsBesideTheFeedingThread) {
    prediction.Start();
    prediction.Start();
    EXPECT_TRUE(prediction.Running()) << "a second start keeps the one worker";
    prediction.Feed(4.1f, 800, 225);
    // The main thread writes frame times while the worker copies and evaluates them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (prediction.fallTrials() < 100 && std::chrono::steady_clock::now() < deadline) {
        Push(10, 0.05f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(prediction.fallTrials(), 100u);
    EXPECT_DOUBLE_EQ(prediction.FirstRatio(), 1);
    prediction.Stop();
    EXPECT_FALSE(prediction.Running());
    prediction.Start();
    EXPECT_TRUE(prediction.Running()) << "stop then start runs a new worker";
    prediction.StopNoThrow();
    EXPECT_FALSE(prediction.Running());
}

TEST(StrafeAngles, OneCaseByHandAndAStandingStart) {
    float v[3] = { 400, 0, 0 }, w[3] = { 0, 1, 0 };
    CG_ComputeStrafeAngles(v, w, 320, 1, 0.05f);
    // The wish direction lies to the left of the velocity: the cross product is negative.
    EXPECT_FLOAT_EQ(strafeAngles.speed, 400);
    EXPECT_NEAR(strafeAngles.minimum, -std::acos(0.76f), 1e-5) << "(1 - a t) s / |v| = 304 / 400";
    EXPECT_NEAR(strafeAngles.maximum, -std::acos(0.8f), 1e-5) << "s / |v| = 320 / 400";
    EXPECT_NEAR(strafeAngles.optimal, -std::acos(-0.02f), 1e-5) << "-0.5 s a t / |v| = -8 / 400";
    EXPECT_NEAR(strafeAngles.current, -float(M_PI) / 2, 1e-5);

    w[1] = -1;
    CG_ComputeStrafeAngles(v, w, 320, 1, 0.05f);
    EXPECT_NEAR(strafeAngles.maximum, std::acos(0.8f), 1e-5) << "the other side mirrors the angles";

    float still[3] = { 0, 0, 0 };
    CG_ComputeStrafeAngles(still, w, 320, 1, 0.05f);
    for (float a : { strafeAngles.minimum, strafeAngles.maximum, strafeAngles.optimal, strafeAngles.current })
        EXPECT_FALSE(std::isnan(a)) << "a standing start draws no NaN rectangles";
}

class StrafeHelperTest : public ScreensTest {};

TEST_F(StrafeHelperTest, BarsFromTheAngles) {
    strafeAngles = { 321.4f, 0.5f, 0.2f, 0.1f, 0.3f };
    strafeHelperSettings_t settings{ 0, 1, 1, 20, 10, 2, 0, 5 };
    CG_DrawStrafeHelper(settings, 640, 480);
    const std::vector<screenDraw_t> fills = screen.Of("fill");
    ASSERT_EQ(fills.size(), 3u);
    const float unit = 320 / float(M_PI);
    const float y = (480 - 20) * 0.5f + 10;
    EXPECT_NEAR(fills[0].x, 0.2f * unit + 319.5f, 1e-3) << "the bar starts at the smaller angle";
    EXPECT_NEAR(fills[0].w, 0.3f * unit, 1e-3);
    EXPECT_FLOAT_EQ(fills[0].y, y);
    EXPECT_FLOAT_EQ(fills[0].colour[3], 0.375f);
    EXPECT_NEAR(fills[1].x, 0.1f * unit + 319, 1e-3) << "the minimum marker";
    EXPECT_NEAR(fills[2].x, 0.3f * unit + 319, 1e-3) << "the current-angle marker";
    EXPECT_FLOAT_EQ(fills[2].y, y + 10);
    const std::vector<screenDraw_t> texts = screen.Of("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "321");
    EXPECT_EQ(texts[0].style, 17) << "size 2: medium, centred";
    EXPECT_EQ(texts[0].y, int(y + 20 + 5));

    settings.centre = 1;
    screen.Forget();
    CG_DrawStrafeHelper(settings, 640, 480);
    EXPECT_NEAR(screen.Of("fill")[2].x, 319, 1e-3) << "centred on the current angle";
}

// The list file as the game's whole-file loader serves it.
std::string listFile;
bool listFileExists;
int listFrees;
int LoadList(const char *name, void **buffer) {
    if (!listFileExists || strcmp(name, "speedrun/sounds_to_remove.txt") != 0) {
        *buffer = nullptr;
        return -1;
    }
    char *copy = static_cast<char *>(malloc(listFile.size() + 1));
    memcpy(copy, listFile.data(), listFile.size());
    copy[listFile.size()] = 0;
    *buffer = copy;
    return int(listFile.size());
}
void FreeList(void *buffer) {
    listFrees++;
    free(buffer);
}

TEST(RemovedSounds, ListLinesBecomeWavPaths) {
    gameImports.LoadWholeFile = LoadList;
    gameImports.FreeWholeFile = FreeList;
    listFileExists = true;
    listFrees = 0;
    static const char text[] = "sound/voice/a.mp3\nsound/voice/b.mp3\r\n\nsound/voice/c\nsound/v.2/d\n"
                               "Sound/Voice/E.mp3\nsound/voice/f.wav\nsound/voice/a.mp3\n"
                               "sound/voice/g.mp3\0sound/voice/h.mp3";
    listFile.assign(text, sizeof text - 1);
    CG_LoadRemovedSounds();
    EXPECT_EQ(listFrees, 1);
    struct Case { const char *path; bool removed; const char *why; } cases[] = {
        { "sound/voice/a.wav", true, "an mp3 line removes the wav of the same path" },
        { "sound/voice/b.wav", true, "a carriage return before the newline still gives the wav name" },
        { ".wav", true, "an empty line in the middle" },
        { "sound/voice/c.wav", true, "a line without an extension gets one" },
        { "sound/v.2/d.wav", true, "a dot in a folder is not an extension" },
        { "sound/voice/e.wav", false, "lines are compared exactly, capitals and all" },
        { "sound/voice/f.wav", true, "a wav line stays" },
        { "sound/voice/h.wav", false, "a zero byte does not end the file early, but its line is not a path" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CG_IsRemovedSound(c.path), c.removed) << c.why;
    EXPECT_EQ(CG_RemovedSoundCount(), 8) << "duplicates count once";

    listFileExists = false;
    CG_LoadRemovedSounds();
    EXPECT_EQ(CG_RemovedSoundCount(), 0) << "a missing list removes nothing";
    EXPECT_FALSE(CG_IsRemovedSound("sound/voice/a.wav"));
    EXPECT_FALSE(CG_IsRemovedSound(nullptr));
    gameImports.LoadWholeFile = nullptr;
    gameImports.FreeWholeFile = nullptr;
}

} // namespace

namespace {

TEST(OverbounceHud, MadeOnFirstFeedAndStoppedAtShutdown) {
    float fall = -1, jump = -1;
    CG_FeedOverbouncePrediction(4.1f, 800, 225, &fall, &jump);
    EXPECT_EQ(fall, 0) << "no trial yet";
    EXPECT_EQ(jump, 0);
    CG_StopOverbouncePrediction();
    EXPECT_EQ(OverbouncePrediction_FirstRatio(), 0) << "no predictor after the stop";
    OverbouncePrediction_Stop();   // nothing to stop
}

} // namespace
