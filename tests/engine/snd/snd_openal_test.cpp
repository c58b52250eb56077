// tests/engine/snd/snd_openal_test.cpp — the OpenAL output chosen by s_useOpenAL: on OpenAL
// Soft's loopback device the frames it renders are the mixer's (placed sounds, movie streams);
// on its null device its own thread keeps the mixer going; a library or device that will not
// open leaves the base mixer's output in charge.
#include "tests/engine/snd/snd_fixture.h"

#include <cstdlib>
#include <functional>

using namespace sndtest;

namespace {

constexpr int kBufferedFrames = 4 * 1024;   // what the output queues at its start

class SndOpenALTest : public SndTest {
protected:
    void SetUp() override {
        SndTest::SetUp();
        StartFiles({{"sound/tone.wav", ConstantWav(kRate, kRate, 1000)}});
        setup_ = SND_OpenALSetup();
        for (const char *name : {"SDL_AUDIODRIVER", "ALSOFT_DRIVERS"}) {
            const char *value = getenv(name);
            saved_.emplace_back(name, value ? value : "");
        }
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Cvar_Get("s_khz", "44", CVAR_ARCHIVE | CVAR_LATCH);
        Cvar_Assign("s_khz", "22");
        Cvar_Get("s_useOpenAL", "0", CVAR_ARCHIVE | CVAR_LATCH);
        Cvar_Assign("s_useOpenAL", "1");
    }
    void TearDown() override {
        SndTest::TearDown();
        SND_OpenALSetup() = setup_;
        for (const auto &[name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
        Cvar_Assign("s_useOpenAL", "0");
        Cvar_Assign("s_khz", "44");
    }

    // Starts the sound system on OpenAL Soft's loopback device, every volume at full.
    void StartLoopback() {
        SND_OpenALSetup().loopback = true;
        output().clear();
        S_Init();
        ASSERT_TRUE(S_Started()) << output();
        Cvar_Assign("s_volume", "1");
        Cvar_Assign("s_musicvolume", "1");
        static const vec3_t axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        static const vec3_t origin = {0, 0, 0};
        S_PlaceListener(0, origin, axis, 0);
    }

    static std::vector<int16_t> Render(int frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        EXPECT_TRUE(SND_OpenALRender(out.data(), frames));
        return out;
    }

    static std::string Backend() {
        char backend[16];
        Cvar_StringValueToBuffer("s_backend", backend, sizeof(backend));
        return backend;
    }

    sndOpenALSetup_t setup_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

}   // namespace

TEST_F(SndOpenALTest, TheLoopbackDevicePlaysWhatTheMixerMixed) {
    StartLoopback();
    EXPECT_EQ(Backend(), "OpenAL");
    EXPECT_NE(output().find("OpenAL: "), std::string::npos) << output();
    EXPECT_EQ(output().find("SDL audio"), std::string::npos) << "the SDL device stays closed";
    EXPECT_EQ(S_MixerTime(), 0) << "the queue was filled with silence before the mixer ran";

    const sfxHandle_t tone = S_RegisterSoundFile("sound/tone.wav", qfalse);
    ASSERT_GT(tone, 0);
    std::vector<int16_t> rawTone(2 * 4096);
    for (size_t i = 0; i < rawTone.size(); i += 2) {
        rawTone[i] = 3000;        // left
        rawTone[i + 1] = -2000;   // right
    }
    struct Case { const char *what; std::function<void()> play; int left, right; } cases[] = {
        { "a local sound, at full level in both ears", [&] { S_PlayLocalSound(tone, 1); }, 1000, 1000 },
        { "a sound to the listener's right, placed by the mixer",
          [&] { const vec3_t right = {0, -40, 0}; S_PlaySound(right, 5, 1, tone); }, 400, 1000 },
        { "a movie's stream, left and right kept apart",
          [&] { S_FeedRawSamples(0, 4096, kRate, 2, 2, reinterpret_cast<const byte *>(rawTone.data()), 1.0f, -1); },
          3000, -2000 },
    };
    for (const Case &c : cases) {
        S_StopAllPlayback();
        Render(2 * kBufferedFrames);   // what was queued before, played out
        c.play();
        S_UpdateFrame();
        // The sound is heard once the buffers queued before it have played (the device's own
        // latency adds about one more); from then on each 1024 frames hold it throughout.
        const int before = S_MixerTime();
        int silentBuffers = 0;
        std::vector<int16_t> heard = Render(1024);
        while (std::abs(heard[0]) < 100 && silentBuffers < 8) {
            heard = Render(1024);
            silentBuffers++;
        }
        EXPECT_GE(silentBuffers, 3) << c.what << ": the queue plays out first";
        EXPECT_LE(silentBuffers, 5) << c.what;
        EXPECT_EQ(S_MixerTime(), before + (silentBuffers + 1) * 1024) << c.what << ": each played buffer is mixed again";
        // OpenAL Soft dithers its 16-bit output: a sample or two of noise.
        for (size_t i = 0; i < heard.size(); i += 2) {
            ASSERT_NEAR(heard[i], c.left, 3) << c.what << " at frame " << i / 2;
            ASSERT_NEAR(heard[i + 1], c.right, 3) << c.what << " at frame " << i / 2;
        }
    }
    S_Shutdown();
    EXPECT_FALSE(S_Started());
    EXPECT_FALSE(SND_OpenALRender(std::vector<int16_t>(2).data(), 1)) << "closed with the sound system";
}

TEST_F(SndOpenALTest, TheNullDeviceKeepsTheMixerGoingOnItsOwnThread) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    output().clear();
    S_Init();
    ASSERT_TRUE(S_Started()) << output();
    EXPECT_EQ(Backend(), "OpenAL") << output();
    const sfxHandle_t tone = S_RegisterSoundFile("sound/tone.wav", qfalse);
    EXPECT_TRUE(MixesWhileChanged(tone, 10)) << "the feeding thread mixed";
    S_Shutdown();
    EXPECT_FALSE(S_Started());
}

TEST_F(SndOpenALTest, AnOpenALThatWillNotStartLeavesTheBaseMixer) {
    struct Case { const char *library, *device, *reason; } cases[] = {
        { "libkv-no-such-openal.so.1", nullptr, "cannot load libkv-no-such-openal.so.1" },
        { "libopenal.so.1", "no such device", "no device opens" },
    };
    for (const Case &c : cases) {
        SND_OpenALSetup().library = c.library;
        SND_OpenALSetup().device = c.device;
        output().clear();
        S_Init();
        EXPECT_TRUE(S_Started()) << c.reason;
        EXPECT_EQ(Backend(), "base") << c.reason;
        EXPECT_NE(output().find(c.reason), std::string::npos) << output();
        EXPECT_NE(output().find("s_useOpenAL: OpenAL did not start, using the base mixer"), std::string::npos);
        EXPECT_NE(output().find("SDL audio: dummy"), std::string::npos) << output();
        EXPECT_FALSE(SND_OpenALRender(std::vector<int16_t>(2).data(), 1));
        S_Shutdown();
    }
}
