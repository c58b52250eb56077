// tests/engine/snd/snd_register_test.cpp — sounds by name through the file system: stable
// handles, the default sound for missing and broken files, the codec lookup by extension and
// the German voice folder.
#include "tests/engine/snd/snd_fixture.h"

using namespace sndtest;

namespace {

// Each file holds a different value, so the sound that was loaded can be told by playing it.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Files() {
    return {
        {"sound/beep.wav", ConstantWav(22050, 2205, 1000)},
        {"sound/other.wav", ConstantWav(22050, 100, 2000)},
        {"sound/broken.wav", {'R', 'I', 'F', 'F', 0, 0}},
        {"music/theme.wav", ConstantWav(22050, 100, 3000)},
        {"sound/voice/crew/hello.wav", ConstantWav(22050, 100, 4000)},
        {"sound/vox_d/crew/hello.wav", ConstantWav(22050, 100, 5000)},
        {"sound/voice/crew/english_only.wav", ConstantWav(22050, 100, 6000)},
        {"sound/voice/a_rather_long_folder_name_here/hello_there.wav", ConstantWav(22050, 100, 7000)},
        {"sound/vox_d/a_rather_long_folder_name_here/hello_there.wav", ConstantWav(22050, 100, 8000)},
    };
}

class SndRegisterTest : public SndTest {
protected:
    void SetUp() override {
        SndTest::SetUp();
        StartWith(Files());
    }

    // The value a sound holds, by playing it alone and reading the first frame.
    static int ValueOf(sfxHandle_t sfx) {
        S_StopAllPlayback();
        S_PlayLocalSound(sfx, 1);
        const int value = Pull(1)[0];
        S_StopAllPlayback();
        return value;
    }
};

}   // namespace

TEST_F(SndRegisterTest, HandlesAreStableAndMissingOrBrokenFilesGiveTheDefault) {
    const sfxHandle_t beep = S_RegisterSoundFile("sound/beep.wav", qfalse);
    const sfxHandle_t other = S_RegisterSoundFile("sound/other.wav", qfalse);
    EXPECT_GT(beep, 0);
    EXPECT_GT(other, 0);
    EXPECT_NE(beep, other);
    EXPECT_EQ(S_RegisterSoundFile("SOUND/Beep.WAV", qfalse), beep) << "names compare without regard to case";
    EXPECT_EQ(S_RegisterSoundFile("sound/beep.wav", qtrue), beep);
    EXPECT_EQ(S_SoundDurationMsec(beep), 100);

    output().clear();
    EXPECT_EQ(S_RegisterSoundFile("sound/missing.wav", qfalse), 0);
    EXPECT_NE(output().find("sound/missing.wav"), std::string::npos) << output();
    output().clear();
    EXPECT_EQ(S_RegisterSoundFile("sound/broken.wav", qfalse), 0);
    EXPECT_NE(output().find("sound/broken.wav"), std::string::npos) << output();
    EXPECT_EQ(S_RegisterSoundFile("", qfalse), 0);
    EXPECT_EQ(S_RegisterSoundFile(nullptr, qfalse), 0);
    EXPECT_EQ(S_RegisterSoundFile(std::string(70, 'a').c_str(), qfalse), 0);

    // The default sound is silent, and so are handles never handed out.
    EXPECT_EQ(S_SoundDurationMsec(0), 0);
    EXPECT_EQ(S_SoundDurationMsec(9999), 0);
    EXPECT_EQ(S_SoundDurationMsec(-1), 0);
    S_PlaySound(nullptr, 1, 0, 0);
    S_PlaySound(nullptr, 1, 0, 9999);
    EXPECT_TRUE(Playing().empty());
    EXPECT_EQ(S_RegisterSoundFile("sound/beep.wav", qfalse), beep) << "failures do not disturb the table";
}

TEST_F(SndRegisterTest, TheCodecLookupTriesOtherExtensions) {
    struct Case { const char *name; int value; const char *why; } cases[] = {
        { "sound/other",      2000, "a name without extension is found as .wav" },
        { "music/theme.mp3",  3000, "an .mp3 name missing as MP3 plays the .wav" },
        { "music/theme.WAV",  3000, "the extension compares without regard to case" },
        { "music/none.mp3",   0,    "nothing under either extension" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ValueOf(S_RegisterSoundFile(c.name, qfalse)), c.value);
    }
}

TEST_F(SndRegisterTest, GermanVoicesComeFromTheirOwnFolder) {
    struct Case { const char *language, *name; int value; const char *why; } cases[] = {
        { "deutsch", "sound/voice/crew/hello.wav",        5000, "the German folder first, in any case of the setting" },
        { "DEUTSCH", "sound/voice/crew/english_only.wav", 6000, "a voice missing in German falls back to the English" },
        { "ENGLISH", "sound/voice/crew/hello.wav",        4000, "other languages keep the voice folder" },
        // Fault kept on purpose: the German name is cut at 53 characters, so a longer voice
        // path never finds its German file.
        { "DEUTSCH", "sound/voice/a_rather_long_folder_name_here/hello_there.wav", 7000,
          "a name over 53 characters misses its German file" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case registers afresh: the table keeps the first load of a name.
        S_Shutdown();
        SND_StartWithoutDevice(kRate);
        Cvar_Assign("s_language", c.language);
        EXPECT_EQ(ValueOf(S_RegisterSoundFile(c.name, qfalse)), c.value);
    }
    // The redirect is by exact case of the folder.
    S_Shutdown();
    SND_StartWithoutDevice(kRate);
    Cvar_Assign("s_language", "DEUTSCH");
    EXPECT_EQ(ValueOf(S_RegisterSoundFile("SOUND/VOICE/crew/hello.wav", qfalse)), 4000);
}
