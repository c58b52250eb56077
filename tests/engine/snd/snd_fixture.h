// tests/engine/snd/snd_fixture.h — WAV files built byte by byte, and a sound system started
// without a device over a data root of our own paks, so tests pull mixed samples themselves.
#pragma once
#include "engine/common/cvar.h"
#include "engine/snd/snd.h"
#include "engine/snd/snd_mix.h"
#include "tests/engine/fs/fs_fixture.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sndtest {

inline void PutU16(std::vector<uint8_t> &out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void PutU32(std::vector<uint8_t> &out, uint32_t v) {
    PutU16(out, v & 0xffff);
    PutU16(out, v >> 16);
}

// One RIFF chunk; the stated size may lie.
inline std::vector<uint8_t> Chunk(const char *id, const std::vector<uint8_t> &payload, int64_t statedSize = -1) {
    std::vector<uint8_t> out(id, id + 4);
    PutU32(out, statedSize < 0 ? uint32_t(payload.size()) : uint32_t(statedSize));
    out.insert(out.end(), payload.begin(), payload.end());
    if (statedSize < 0 && payload.size() % 2)
        out.push_back(0);
    return out;
}

inline std::vector<uint8_t> FmtPayload(int format, int channels, uint32_t rate, int blockAlign, int bits) {
    std::vector<uint8_t> p;
    PutU16(p, unsigned(format));
    PutU16(p, unsigned(channels));
    PutU32(p, rate);
    PutU32(p, rate * uint32_t(blockAlign));
    PutU16(p, unsigned(blockAlign));
    PutU16(p, unsigned(bits));
    return p;
}

inline std::vector<uint8_t> Riff(std::initializer_list<std::vector<uint8_t>> chunks) {
    std::vector<uint8_t> body{'W', 'A', 'V', 'E'};
    for (const auto &c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    PutU32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Interleaved samples as stored: signed for 16 bits, 0..255 for 8 bits.
inline std::vector<uint8_t> PcmBytes(int bits, const std::vector<int> &samples) {
    std::vector<uint8_t> out;
    for (int s : samples) {
        if (bits == 8)
            out.push_back(uint8_t(s));
        else
            PutU16(out, unsigned(uint16_t(int16_t(s))));
    }
    return out;
}

inline std::vector<uint8_t> Wav(uint32_t rate, int channels, int bits, const std::vector<int> &samples) {
    return Riff({Chunk("fmt ", FmtPayload(1, channels, rate, channels * bits / 8, bits)),
                 Chunk("data", PcmBytes(bits, samples))});
}

// A 16-bit mono sound holding one value throughout: the mixer's output is then that value
// times the gain, frame by frame.
inline std::vector<uint8_t> ConstantWav(uint32_t rate, int frames, int value) {
    return Wav(rate, 1, 16, std::vector<int>(size_t(frames), value));
}

}   // namespace sndtest

class SndTest : public FsTest {
protected:
    static constexpr int kRate = 22050;

    void TearDown() override {
        S_Shutdown();
        FsTest::TearDown();
    }

    // Writes the files into pak0.pk3, starts the file system and the sound system at kRate,
    // with every volume at full so sample values read straight.
    void StartWith(const std::vector<std::pair<std::string, std::vector<uint8_t>>> &files) {
        StartFiles(files);
        SND_StartWithoutDevice(kRate);
        Cvar_Assign("s_volume", "1");
        Cvar_Assign("s_musicvolume", "1");
        Cvar_Assign("s_volumeVoice", "1");
        Cvar_Assign("s_language", "");
        static const vec3_t axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        static const vec3_t origin = {0, 0, 0};
        S_PlaceListener(0, origin, axis, 0);
    }

    void StartFiles(const std::vector<std::pair<std::string, std::vector<uint8_t>>> &files) {
        PakWriter writer;
        for (const auto &[name, bytes] : files)
            writer.AddFile(name, bytes.data(), bytes.size());
        WritePak("pak0.pk3", writer);
        Start();
    }

    // Stereo frames, left and right in turn.
    static std::vector<int16_t> Pull(int frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        SND_MixPull(out.data(), frames);
        return out;
    }

    // While an output's own thread pulls, the main thread keeps changing what it mixes (sounds
    // started, loops queued and placed) until the mixer's time has moved or the seconds pass;
    // the output's lock keeps the two apart (the address checker would see a torn channel
    // table). True when the thread mixed.
    static bool MixesWhileChanged(sfxHandle_t sfx, int seconds) {
        const int start = S_MixerTime();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (int frame = 0; S_MixerTime() == start && std::chrono::steady_clock::now() < deadline; frame++) {
            const vec3_t at = {float(frame % 500), 0, 0}, still = {0, 0, 0};
            S_PlaySound(at, 1 + frame % 50, frame % 4, sfx);
            S_QueueLoopingSound(2, at, still, sfx);
            S_UpdateFrame();
            S_ResetLoopingSounds(qtrue);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return S_MixerTime() != start;
    }

    static std::vector<sndPlayingView_t> Playing() {
        std::vector<sndPlayingView_t> views(128);
        views.resize(size_t(SND_ListPlaying(views.data(), int(views.size()))));
        return views;
    }
};
