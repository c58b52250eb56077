// The sound maker: its lists refuse rows that would write outside the sound folder or make no
// sound, the sounds it makes read back through the engine's own WAV reader at the pitch and
// loudness their rows give, faded in and out, and the sample's lists hold every sound the
// sample's weapons.dat and the client game's level start name, each once.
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
        { "sound/a.wav saw 300 600 150 0.6\n", true, "a glide and a volume" },
        { "sound/a.wav square 300 600 150\n", true, "a glide without a volume" },
        { "sound/a.wav noise 0 250 0 1\n", true, "noise at full volume" },
        { "sound/c:a.wav tone 440 100\n", false, "a drive letter" },
        { "sound/a.wav tone 440 100 0\n", false, "a glide to no pitch" },
        { "sound/a.wav noise 0 100 300\n", false, "noise gliding to a pitch" },
        { "sound/a.wav tone 440 100 9000\n", false, "a glide past the top" },
        { "sound/a.wav tone 440 100 440 0\n", false, "silent" },
        { "sound/a.wav tone 440 100 440 2\n", false, "louder than full scale clips" },
        { "sound/a.wav tone 440 100 440 0.5.5\n", false, "not a number" },
        { "sound/a.wav tone 440 100 440 -0.5\n", false, "a negative volume" },
        { "sound/a.wav tone 440 100 440 0.5 7\n", false, "a column too many" },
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
    for (soundKind_t kind : { SOUND_TONE, SOUND_FALL, SOUND_RISE, SOUND_NOISE, SOUND_HUM, SOUND_VOICE, SOUND_SQUARE, SOUND_SAW }) {
        const int hz = kind == SOUND_NOISE ? 0 : 440;
        const soundRow_t row = { "sound/test.wav", kind, hz, 250, hz, 0 };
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

namespace {

// The samples of a made sound, as the engine's WAV reader hands them over.
std::vector<int> ReadBack(const soundRow_t &row) {
    const std::vector<uint8_t> wav = SoundGen_MakeWav(row);
    sndInfo_t info;
    const uint8_t *pcm = nullptr;
    std::vector<int> samples;
    if (!S_ParseWav(row.path.c_str(), wav.data(), int(wav.size()), &info, &pcm) || info.width != 2)
        return samples;
    for (int i = 0; i < info.samples; i++)
        samples.push_back(int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8)));
    return samples;
}

// Upward zero crossings in samples [from, to): the pitch there, in cycles.
int Cycles(const std::vector<int> &s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; i++)
        n += s[i - 1] < 0 && s[i] >= 0;
    return n;
}

} // namespace

TEST(SoundList, ASoundGlidesToItsEndPitchAtItsVolumeAndFadesAtBothEnds) {
    struct Case {
        soundKind_t kind;
        int hz, endHz;
        float volume;
        float fullness;   // the mean loudness against the peak: the wave's shape
    } cases[] = {
        { SOUND_TONE, 600, 300, 0.6f, 0.64f }, { SOUND_SQUARE, 300, 600, 0.4f, 1.0f }, { SOUND_SAW, 900, 450, 0.3f, 0.5f },
        { SOUND_TONE, 440, 440, 1.0f, 0.64f }, { SOUND_NOISE, 0, 0, 0.3f, 0 },
    };
    for (const Case &c : cases) {
        const soundRow_t row = { "sound/test.wav", c.kind, c.hz, 400, c.endHz, c.volume };
        const std::vector<int> s = ReadBack(row);
        ASSERT_EQ(s.size(), size_t(SOUNDGEN_RATE * 2 / 5)) << c.kind << ": 400 ms read back";
        int peak = 0;
        for (int v : s)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, int(32767 * c.volume * 0.6f)) << c.kind << " is heard at its volume";
        EXPECT_LE(peak, int(32767 * c.volume) + 1) << c.kind << " stays within its volume";
        // A millisecond in, and a millisecond before the end, it is still a whisper: no click.
        const size_t ms = SOUNDGEN_RATE / 1000;
        for (size_t i : { size_t(0), ms, s.size() - 1 - ms, s.size() - 1 })
            EXPECT_LT(std::abs(s[i]), peak / 4) << c.kind << " fades in and out (sample " << i << ")";
        if (c.kind == SOUND_NOISE)
            continue;
        double sum = 0;
        for (size_t i = s.size() / 10; i < s.size() * 9 / 10; i++)
            sum += std::abs(s[i]);
        EXPECT_NEAR(sum / double(s.size() * 8 / 10) / peak, c.fullness, 0.07) << c.kind << " has its wave's shape";
        // The first and last tenths at about the pitch the glide is at there (100, 40 ms long).
        const size_t tenth = s.size() / 10;
        const float first = float(Cycles(s, 0, tenth)), last = float(Cycles(s, s.size() - tenth, s.size()));
        const float wantFirst = (c.hz + (c.endHz - c.hz) * 0.05f) * 0.04f, wantLast = (c.endHz - (c.endHz - c.hz) * 0.05f) * 0.04f;
        EXPECT_NEAR(first, wantFirst, 2 + wantFirst * 0.1f) << c.kind << " starts at its pitch";
        EXPECT_NEAR(last, wantLast, 2 + wantLast * 0.1f) << c.kind << " ends at its end pitch";
    }
}

TEST(SampleSounds, TheListsHoldTheSoundsTheWeaponsAndTheLevelStartName) {
    std::set<std::string> listed, files;
    for (const soundRow_t &row : SampleRows()) {
        listed.insert(row.path);
        // The maker makes a sound named twice from its first row only: a second row would be a
        // sound that silently never sounds the way it says.
        EXPECT_TRUE(files.insert(SoundGen_FilePath(row.path)).second) << row.path << " is listed twice";
    }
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
