// The sound maker: its lists refuse rows that would write outside the sound folder or make no
// sound, the sounds it makes read back through the engine's own WAV reader, and the sample's
// lists hold every sound the sample's weapons.dat and the client game's level start name.
#include "engine/snd/snd_local.h"
#include "tools/soundgen/soundgen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace {

std::string SourceFile(const std::string &name) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every row of every sample list.
std::vector<soundRow_t> SampleRows() {
    std::vector<soundRow_t> rows;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(KV_SOURCE_DIR) + "/sample/sounds")) {
        if (entry.path().extension() != ".sounds")
            continue;
        const std::string name = "sample/sounds/" + entry.path().filename().string();
        std::string why;
        EXPECT_TRUE(SoundGen_ParseList(SourceFile(name), name, rows, &why)) << why;
    }
    return rows;
}

} // namespace

TEST(SoundList, ReadsRowsAndRefusesWhatMakesNoSoundOrLeavesTheFolder) {
    struct Case {
        const char *text;
        bool reads;
        const char *why;
    } cases[] = {
        { "sound/weapons/a/fire.wav fall 900 300\n", true, "a plain row" },
        { "// a comment\n\n   \nsound/a.wav tone 440 100 // trailing\n", true, "comments and blank lines are skipped" },
        { "sound/movers/b.mp3 hum 100 1000\n", true, "an .mp3 name is allowed; it is written as a WAV" },
        { "sound/x/explode.wav noise 0 700\n", true, "noise has no pitch" },
        { "../sound/a.wav tone 440 100\n", false, "a path that climbs out" },
        { "sound/../../etc/a.wav tone 440 100\n", false, "a path that climbs out after its folder" },
        { "/sound/a.wav tone 440 100\n", false, "an absolute path" },
        { "sound\\a.wav tone 440 100\n", false, "a backslash" },
        { "music/a.wav tone 440 100\n", false, "outside the sound folder" },
        { "sound/a.ogg tone 440 100\n", false, "a format the loader does not read" },
        { "sound/a.wav buzz 440 100\n", false, "an unknown kind" },
        { "sound/a.wav tone 0 100\n", false, "a tone without a pitch" },
        { "sound/a.wav noise 440 100\n", false, "noise with a pitch" },
        { "sound/a.wav tone 9000 100\n", false, "a pitch past the top" },
        { "sound/a.wav tone -5 100\n", false, "a negative pitch" },
        { "sound/a.wav tone 440 10\n", false, "too short to hear" },
        { "sound/a.wav tone 440 60000\n", false, "far too long" },
        { "sound/a.wav tone 440\n", false, "a column missing" },
        { "sound/a.wav tone 440 100 7\n", false, "a column too many" },
    };
    for (const Case &c : cases) {
        std::vector<soundRow_t> rows;
        std::string why;
        EXPECT_EQ(SoundGen_ParseList(c.text, "test.sounds", rows, &why), c.reads) << c.why;
        if (!c.reads) {
            EXPECT_NE(why.find("test.sounds:"), std::string::npos) << c.why << ": the error names the list and line";
        }
    }
    std::vector<soundRow_t> rows;
    std::string why;
    ASSERT_FALSE(SoundGen_ParseList("sound/a.wav tone 440 100\n\nsound/b.wav buzz 1 100\n", "l", rows, &why));
    EXPECT_EQ(why.substr(0, 4), "l:3:") << why;
}

TEST(SoundList, MadeSoundsReadBackThroughTheEnginesWavReader) {
    for (soundKind_t kind : { SOUND_TONE, SOUND_FALL, SOUND_RISE, SOUND_NOISE, SOUND_HUM, SOUND_VOICE }) {
        const soundRow_t row = { "sound/test.wav", kind, kind == SOUND_NOISE ? 0 : 440, 250 };
        const std::vector<uint8_t> wav = SoundGen_MakeWav(row);
        sndInfo_t info;
        const uint8_t *pcm = nullptr;
        ASSERT_TRUE(S_ParseWav(row.path.c_str(), wav.data(), int(wav.size()), &info, &pcm)) << kind;
        EXPECT_EQ(info.rate, SOUNDGEN_RATE);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.width, 2);
        EXPECT_EQ(info.samples, SOUNDGEN_RATE / 4) << "250 ms";
        // Something to hear: the loudest sample stands well above silence.
        int loudest = 0;
        for (int i = 0; i < info.samples; i++)
            loudest = std::max(loudest, std::abs(int(int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8)))));
        EXPECT_GT(loudest, 3000) << kind;
        EXPECT_EQ(SoundGen_MakeWav(row), wav) << "the same row makes the same bytes";
    }
    EXPECT_EQ(SoundGen_FilePath("sound/movers/b.mp3"), "sound/movers/b.wav");
    EXPECT_EQ(SoundGen_FilePath("sound/a.wav"), "sound/a.wav");
}

TEST(SampleSounds, TheListsHoldTheSoundsTheWeaponsAndTheLevelStartName) {
    std::set<std::string> listed;
    for (const soundRow_t &row : SampleRows())
        listed.insert(row.path);
    ASSERT_FALSE(listed.empty());
    // Every sound of the sample's weapons.dat.
    const std::string weapons = SourceFile("sample/pak0/ext_data/weapons.dat");
    const std::regex sound("\\b(sound/\\S+)");
    int named = 0;
    for (auto it = std::sregex_iterator(weapons.begin(), weapons.end(), sound); it != std::sregex_iterator(); ++it) {
        named++;
        EXPECT_TRUE(listed.count((*it)[1])) << "weapons.dat names " << (*it)[1] << ", which no list makes";
    }
    EXPECT_GE(named, 31) << "a firing sound for each weapon at least";
    // Every sound of the client game's media rows, { "name" } or { "name%i", first, last }.
    const std::string start = SourceFile("cgame/cg_start.cpp") + SourceFile("cgame/cg_weapons.cpp");
    const std::regex row("\"(sound/[^\"%]*)(%i)?([^\"]*\\.(wav|mp3))\"(?:\\s*,\\s*(\\d+)\\s*,\\s*(\\d+))?");
    named = 0;
    for (auto it = std::sregex_iterator(start.begin(), start.end(), row); it != std::sregex_iterator(); ++it) {
        const auto &m = *it;
        if (m[2].matched && !m[5].matched)
            continue;   // a pattern filled in elsewhere
        const int first = m[2].matched ? std::stoi(m[5]) : 0, last = m[2].matched ? std::stoi(m[6]) : 0;
        for (int n = first; n <= last; n++) {
            const std::string name = m[1].str() + (m[2].matched ? std::to_string(n) : "") + m[3].str();
            if (name.compare(0, 12, "sound/voice/") == 0)
                continue;   // the greetings are registered for the crew a level holds
            named++;
            EXPECT_TRUE(listed.count(name)) << "the client game registers " << name << ", which no list makes";
        }
    }
    EXPECT_GT(named, 60);
}
