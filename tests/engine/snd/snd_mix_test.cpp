// tests/engine/snd/snd_mix_test.cpp — the mixer pulled by hand: volumes, sounds ending,
// channel replacement and stealing, placement around the listener, loops, music and the raw
// stream, all checked on sample values.
#include "engine/common/cmd.h"
#include "engine/snd/snd_local.h"
#include "tests/engine/snd/snd_fixture.h"

#include <cmath>

using namespace sndtest;

namespace {

constexpr int kValue = 10000;

class SndMixTest : public SndTest {
protected:
    void SetUp() override {
        SndTest::SetUp();
        StartWith({
            {"sound/tone.wav", ConstantWav(kRate, kRate, kValue)},        // one second
            {"sound/short.wav", ConstantWav(kRate, 100, kValue)},
            {"sound/hum.wav", Wav(kRate, 1, 16, {1000, 2000, 3000})},    // a three-frame loop
            {"sound/stereo.wav", Wav(kRate, 2, 16, {1000, -2000, 1000, -2000})},
            {"music/intro.wav", ConstantWav(kRate, 300, 4000)},
            {"music/loop.wav", ConstantWav(kRate, 200, 8000)},
        });
        tone_ = S_RegisterSoundFile("sound/tone.wav", qfalse);
        short_ = S_RegisterSoundFile("sound/short.wav", qfalse);
        hum_ = S_RegisterSoundFile("sound/hum.wav", qfalse);
        ASSERT_GT(tone_, 0);
        ASSERT_GT(short_, 0);
        ASSERT_GT(hum_, 0);
    }

    // Left and right of the first frame of a tone placed at the point, heard from the origin.
    std::pair<int, int> ToneAt(float x, float y, float z, int channel = 0) {
        S_StopAllPlayback();
        const vec3_t at = {x, y, z};
        S_PlaySound(at, 7, channel, tone_);
        const std::vector<int16_t> out = Pull(1);
        return {out[0], out[1]};
    }

    sfxHandle_t tone_ = 0, short_ = 0, hum_ = 0;
};

}   // namespace

TEST_F(SndMixTest, VolumesScaleTheSamples) {
    struct Case { const char *volume, *voice; int channel, callerVolume; double expected; const char *why; } cases[] = {
        { "1",   "1",   1, 255, 1.0,          "full volume gives the sample itself" },
        { "1",   "1",   1, 128, 128.0 / 255,  "the caller's volume 0..255" },
        { "0.5", "1",   1, 255, 0.5,          "s_volume scales everything" },
        { "1",   "0.25", 3, 255, 0.25,        "the voice volume scales the voice channel" },
        { "1",   "0.25", 4, 255, 0.25,        "and the attenuated voice channel" },
        { "1",   "0.25", 2, 255, 1.0,         "but not the others" },
        { "0",   "1",   1, 255, 0.0,          "s_volume 0 is silence" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Cvar_Assign("s_volume", c.volume);
        Cvar_Assign("s_volumeVoice", c.voice);
        S_StopAllPlayback();
        S_PlaySoundWithVolume(nullptr, 0, c.channel, tone_, c.callerVolume);   // entity 0 is the listener
        const std::vector<int16_t> out = Pull(4);
        EXPECT_NEAR(out[0], kValue * c.expected, 40);
        EXPECT_EQ(out[0], out[1]);
        EXPECT_EQ(out[6], out[0]) << "a constant sound gives constant frames";
    }

    // A volume change reaches a sound that is already playing at the next frame update.
    Cvar_Assign("s_volume", "1");
    Cvar_Assign("s_volumeVoice", "1");
    S_StopAllPlayback();
    S_PlayLocalSound(tone_, 1);
    EXPECT_NEAR(Pull(1)[0], kValue, 40);
    Cvar_Assign("s_volume", "0.5");
    S_UpdateFrame();
    EXPECT_NEAR(Pull(1)[0], kValue / 2, 40);
}

TEST_F(SndMixTest, SoundsEndAndSumAndClip) {
    // Two sounds add; the short one ends after its 100 frames and frees its channel.
    S_PlayLocalSound(short_, 1);
    S_PlayLocalSound(tone_, 2);
    std::vector<int16_t> out = Pull(150);
    EXPECT_EQ(out[0], 2 * kValue);
    EXPECT_EQ(out[2 * 99], 2 * kValue);
    EXPECT_EQ(out[2 * 100], kValue);
    EXPECT_EQ(Playing().size(), 1u);

    // Four full tones exceed 16 bits and are clipped, not wrapped.
    for (int ch = 3; ch < 6; ch++)
        S_PlayLocalSound(tone_, ch);
    out = Pull(1);
    EXPECT_EQ(out[0], 32767);

    // A stereo sound keeps its two sides.
    S_StopAllPlayback();
    S_PlayLocalSound(S_RegisterSoundFile("sound/stereo.wav", qfalse), 1);
    out = Pull(1);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -2000);

    // Stopping everything (here by its console command) silences at once.
    S_PlayLocalSound(tone_, 1);
    Cmd_ExecuteString("stopsound");
    out = Pull(8);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 16);
    EXPECT_TRUE(Playing().empty());
}

TEST_F(SndMixTest, ChannelsOfAnEntityReplaceAndTheOldestIsStolen) {
    S_PlaySound(nullptr, 5, 2, tone_);
    S_PlaySound(nullptr, 5, 2, short_);
    ASSERT_EQ(Playing().size(), 1u) << "the same entity and channel replace";
    EXPECT_EQ(Playing()[0].sfx, short_);
    S_PlaySound(nullptr, 5, 3, tone_);
    S_PlaySound(nullptr, 6, 2, tone_);
    EXPECT_EQ(Playing().size(), 3u) << "another channel or another entity plays beside it";
    S_PlaySound(nullptr, 5, CHAN_AUTO, tone_);
    S_PlaySound(nullptr, 5, CHAN_AUTO, tone_);
    EXPECT_EQ(Playing().size(), 5u) << "CHAN_AUTO never replaces";

    // Full: the oldest sound goes, but not one of the listener's own while others remain.
    S_StopAllPlayback();
    S_PlayLocalSound(tone_, 1);   // the listener's, oldest of all
    for (int i = 1; i < SND_MAX_CHANNELS; i++)
        S_PlaySound(nullptr, 100 + i, CHAN_AUTO, tone_);
    ASSERT_EQ(Playing().size(), size_t(SND_MAX_CHANNELS));
    S_PlaySound(nullptr, 500, CHAN_AUTO, short_);
    std::vector<sndPlayingView_t> now = Playing();
    ASSERT_EQ(now.size(), size_t(SND_MAX_CHANNELS));
    auto has = [&](int entity) {
        return std::any_of(now.begin(), now.end(), [&](const sndPlayingView_t &v) { return v.entity == entity; });
    };
    EXPECT_TRUE(has(0)) << "the listener's sound is spared";
    EXPECT_FALSE(has(101)) << "the oldest other sound was stolen";
    EXPECT_TRUE(has(102));
    EXPECT_TRUE(has(500));
}

TEST_F(SndMixTest, SoundsArePlacedAroundTheListener) {
    // The listener looks along +x; its left is +y.
    const auto [aheadL, aheadR] = ToneAt(60, 0, 0);
    EXPECT_EQ(aheadL, kValue) << "close and ahead: full in both ears";
    EXPECT_EQ(aheadR, kValue);
    const auto [rightL, rightR] = ToneAt(0, -60, 0);
    EXPECT_EQ(rightR, kValue);
    EXPECT_LT(rightL, rightR / 2) << "to the right: the left ear hears less";
    const auto [leftL, leftR] = ToneAt(0, 60, 0);
    EXPECT_EQ(leftL, rightR);
    EXPECT_EQ(leftR, rightL) << "the left mirrors the right";

    // Distance: full up to 80 units, half at 705, silence beyond 1330.
    struct Case { float distance; double level; } cases[] = {{80, 1.0}, {392.5f, 0.75}, {705, 0.5}, {1330, 0.0}, {5000, 0.0}};
    int previous = kValue + 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        const auto [l, r] = ToneAt(c.distance, 0, 0);
        EXPECT_NEAR(l, kValue * c.level, 50);
        EXPECT_EQ(l, r);
        EXPECT_LE(l, previous);
        previous = l;
    }
    EXPECT_EQ(ToneAt(5000, 0, 0, CHAN_VOICE).first, kValue) << "speech on the voice channel carries at any distance";
    EXPECT_EQ(ToneAt(5000, 0, 0, CHAN_VOICE_ATTEN).first, 0) << "the attenuated voice fades like the rest";

    // The pan follows the listener's axis: turned to face +y, a sound at +x is on the right.
    const vec3_t origin = {0, 0, 0};
    const vec3_t turned[3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    S_PlaceListener(0, origin, turned, 0);
    const auto [turnedL, turnedR] = ToneAt(60, 0, 0);
    EXPECT_EQ(turnedR, kValue);
    EXPECT_EQ(turnedL, rightL);
}

TEST_F(SndMixTest, EntitySoundsFollowTheirEntity) {
    const vec3_t near = {10, 0, 0}, far = {705, 0, 0};
    S_MoveEntitySound(9, near);
    S_PlaySound(nullptr, 9, 1, tone_);
    EXPECT_EQ(Pull(1)[0], kValue);
    S_MoveEntitySound(9, far);
    S_UpdateFrame();
    EXPECT_NEAR(Pull(1)[0], kValue / 2, 50) << "placed anew at the frame update";

    // A sound given an origin stays there when its entity moves.
    S_StopAllPlayback();
    S_PlaySound(near, 9, 1, tone_);
    S_UpdateFrame();
    EXPECT_EQ(Pull(1)[0], kValue);

    // The listener's own entity is never placed.
    S_StopAllPlayback();
    S_MoveEntitySound(0, far);
    S_PlaySound(nullptr, 0, 1, tone_);
    S_UpdateFrame();
    EXPECT_EQ(Pull(1)[0], kValue);
}

TEST_F(SndMixTest, LoopsPlayWhileQueuedAndMerge) {
    const vec3_t here = {0, 0, 0}, still = {0, 0, 0};
    S_QueueLoopingSound(3, here, still, hum_);
    EXPECT_EQ(Pull(1)[0], 0) << "a queued loop sounds from the next frame update";
    S_UpdateFrame();
    // The loop is phased by the mixer's clock: frame t plays sample t mod 3.
    const int start = S_MixerTime();
    std::vector<int16_t> out = Pull(7);
    const int hum[3] = {1000, 2000, 3000};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(out[2 * i], hum[(start + i) % 3]) << i;

    // Re-queued every frame it runs on without a break or a jump.
    S_ResetLoopingSounds(qtrue);
    S_QueueLoopingSound(3, here, still, hum_);
    EXPECT_EQ(Pull(1)[0], hum[(start + 7) % 3]) << "between the reset and the update it keeps sounding";
    S_UpdateFrame();
    EXPECT_EQ(Pull(1)[0], hum[(start + 8) % 3]);

    // Two entities with the same loop are one wave with their placements added (clamped).
    const vec3_t half = {705, 0, 0}, halfOther = {0, 705, 0};
    S_ResetLoopingSounds(qfalse);
    S_QueueLoopingSound(3, half, still, hum_);
    S_UpdateFrame();
    const int t = S_MixerTime();
    const int one = Pull(1)[0];
    EXPECT_NEAR(one, hum[t % 3] / 2, 20);
    S_QueueLoopingSound(4, half, still, hum_);
    S_UpdateFrame();
    EXPECT_NEAR(Pull(1)[0], 2 * (hum[(t + 1) % 3] / 2), 20);
    S_QueueLoopingSound(5, here, still, hum_);
    S_QueueLoopingSound(6, halfOther, still, hum_);
    S_UpdateFrame();
    EXPECT_EQ(Pull(1)[0], hum[(t + 2) % 3]) << "the sum never exceeds full level";

    // No longer queued, it stops at the next update.
    S_ResetLoopingSounds(qfalse);
    S_UpdateFrame();
    EXPECT_EQ(Pull(1)[0], 0);
}

TEST_F(SndMixTest, MusicPlaysTheIntroThenRepeatsTheLoop) {
    Cvar_Assign("s_musicvolume", "0.5");
    S_PlayMusic("music/intro.wav", "music/loop.wav");
    S_UpdateFrame();
    const std::vector<int16_t> out = Pull(300 + 200 + 200 + 10);
    EXPECT_NEAR(out[0], 2000, 10);
    EXPECT_NEAR(out[2 * 299], 2000, 10);
    EXPECT_NEAR(out[2 * 300], 4000, 10);
    EXPECT_NEAR(out[2 * 699], 4000, 10);
    EXPECT_NEAR(out[2 * 700], 4000, 10) << "the loop starts over";

    // Without a loop file the intro repeats; without an intro the music stops.
    S_PlayMusic("music/intro.wav", "");
    S_UpdateFrame();
    EXPECT_NEAR(Pull(301)[2 * 300], 2000, 10);
    S_PlayMusic(nullptr, nullptr);
    EXPECT_EQ(Pull(1)[0], 0);
    S_PlayMusic("music/missing.wav", "music/loop.wav");
    EXPECT_EQ(Pull(1)[0], 0);
}

TEST_F(SndMixTest, RawStreamsFollowTheMixerClock) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 100; i++) {
        samples.push_back(int16_t(i * 10));
        samples.push_back(int16_t(-i * 10));
    }
    S_RestartRawStream(0);
    const int now = S_MixerTime();
    EXPECT_EQ(S_RawStreamEnd(0), now);
    S_FeedRawSamples(0, 100, kRate, 2, 2, reinterpret_cast<const byte *>(samples.data()), 1.0f, -1);
    EXPECT_EQ(S_RawStreamEnd(0), now + 100);
    std::vector<int16_t> out = Pull(101);
    EXPECT_EQ(out[2 * 42], 420);
    EXPECT_EQ(out[2 * 42 + 1], -420);
    EXPECT_EQ(out[2 * 100], 0) << "past its end the stream is silent";
    EXPECT_EQ(S_MixerTime(), now + 101);

    // Half the rate: every source frame lasts two mixer frames; feeds join without a gap.
    // The stream ran dry, so it starts again from now.
    const int later = S_MixerTime();
    S_FeedRawSamples(0, 50, kRate / 2, 2, 2, reinterpret_cast<const byte *>(samples.data()), 1.0f, -1);
    S_FeedRawSamples(0, 50, kRate / 2, 2, 2, reinterpret_cast<const byte *>(samples.data() + 100), 1.0f, -1);
    EXPECT_EQ(S_RawStreamEnd(0), later + 200);
    out = Pull(200);
    EXPECT_EQ(out[2 * 20], 100);
    EXPECT_EQ(out[2 * 21], 100);
    EXPECT_EQ(out[2 * 100], 500);
    EXPECT_EQ(out[2 * 199], 990);

    // The stream's volume and s_volume scale it; feeds that make no sense are ignored.
    const int16_t mono[4] = {8000, 8000, 8000, 8000};
    Cvar_Assign("s_volume", "0.5");
    S_FeedRawSamples(0, 4, kRate, 2, 1, reinterpret_cast<const byte *>(mono), 0.5f, -1);
    EXPECT_NEAR(Pull(1)[1], 2000, 20);
    const int end = S_RawStreamEnd(0);
    S_FeedRawSamples(0, 4, kRate, 3, 1, reinterpret_cast<const byte *>(mono), 1.0f, -1);
    S_FeedRawSamples(0, 4, 0, 2, 1, reinterpret_cast<const byte *>(mono), 1.0f, -1);
    S_FeedRawSamples(5, 4, kRate, 2, 1, reinterpret_cast<const byte *>(mono), 1.0f, -1);
    S_FeedRawSamples(0, 4, kRate, 2, 1, nullptr, 1.0f, -1);
    EXPECT_EQ(S_RawStreamEnd(0), end);

    // A feed larger than the ring keeps only what the ring holds.
    std::vector<int16_t> flood(size_t(SND_RAW_FRAMES) * 2 + 1000, 1);
    S_RestartRawStream(0);
    S_FeedRawSamples(0, SND_RAW_FRAMES + 1000, kRate, 2, 1, reinterpret_cast<const byte *>(flood.data()), 1.0f, -1);
    EXPECT_EQ(S_RawStreamEnd(0), S_MixerTime() + SND_RAW_FRAMES);
}
