// tests/engine/snd/snd_device_test.cpp — start-up on SDL's audio device: the dummy driver
// pulls from the mixer on its own thread; a device that will not open leaves sound off
// without an error.
#include "tests/engine/snd/snd_fixture.h"
#include "engine/common/cmd.h"

using namespace sndtest;

namespace {

class SndDeviceTest : public SndTest {
protected:
    void SetUp() override {
        SndTest::SetUp();
        StartFiles({{"sound/tone.wav", ConstantWav(kRate, kRate, 1000)}});
        const char *driver = getenv("SDL_AUDIODRIVER");
        savedDriver_ = driver ? driver : "";
    }
    void TearDown() override {
        SndTest::TearDown();
        setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
        Cvar_Assign("s_useOpenAL", "0");
    }
    std::string savedDriver_;
};

}   // namespace

TEST_F(SndDeviceTest, TheDummyDevicePullsFromTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Cvar_Assign("s_useOpenAL", "0");
    output().clear();
    S_Init();
    ASSERT_TRUE(S_Started()) << output();
    EXPECT_EQ(output().find("OpenAL"), std::string::npos) << "the base mixer is the default";
    char backend[16];
    Cvar_StringValueToBuffer("s_backend", backend, sizeof(backend));
    EXPECT_STREQ(backend, "base");
    EXPECT_GT(S_MixerRate(), 0);

    // There is no 3-D sound hardware: asking for it says so and leaves it off, as the sound menu
    // expects, and turning it off keeps it off.
    output().clear();
    Cmd_ExecuteString("s_enable_a3d");
    EXPECT_EQ(Cvar_IntValue("s_usingA3D"), 0);
    EXPECT_NE(output().find("not available"), std::string::npos);
    Cmd_ExecuteString("s_disable_a3d");
    EXPECT_EQ(Cvar_IntValue("s_usingA3D"), 0);

    const sfxHandle_t tone = S_RegisterSoundFile("sound/tone.wav", qfalse);
    ASSERT_GT(tone, 0);
    EXPECT_TRUE(MixesWhileChanged(tone, 5)) << "the device's thread mixed";
    S_StopAllPlayback();
    S_Shutdown();
    EXPECT_FALSE(S_Started());
}

TEST_F(SndDeviceTest, ADeviceThatWillNotOpenLeavesSoundOff) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    output().clear();
    S_Init();   // no error is raised
    EXPECT_FALSE(S_Started());
    EXPECT_NE(output().find("Sound initialization failed."), std::string::npos) << output();
    EXPECT_EQ(S_MixerRate(), 0);

    // Every call stays harmless, and registration still hands out handles and lengths, which
    // the host's voice levels need whether or not anything is heard.
    const sfxHandle_t tone = S_RegisterSoundFile("sound/tone.wav", qfalse);
    EXPECT_GT(tone, 0);
    EXPECT_EQ(S_SoundDurationMsec(tone), 1000);
    const vec3_t at = {0, 0, 0};
    S_PlaySound(at, 1, 0, tone);
    S_PlayLocalSound(tone, 1);
    S_QueueLoopingSound(1, at, at, tone);
    S_PlayMusic("sound/tone.wav", nullptr);
    const int16_t raw[2] = {1, 2};
    S_FeedRawSamples(0, 1, 22050, 2, 2, reinterpret_cast<const byte *>(raw), 1.0f, -1);
    S_UpdateFrame();
    S_StopAllPlayback();
    EXPECT_TRUE(Playing().empty());
    int16_t out[4] = {5, 5, 5, 5};
    SND_MixPull(out, 2);
    EXPECT_EQ(out[0], 0) << "a pull while off gives silence";
}
