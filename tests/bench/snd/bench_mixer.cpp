// tests/bench/snd/bench_mixer.cpp — the mixer's cost for one second of 44.1 kHz stereo output
// with 32 spatialised sounds playing (each a 16-bit mono tone longer than the second, so every
// channel mixes throughout), and with one, for scale.
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd.h"
#include "engine/snd/snd_mix.h"
#include "tools/pak/pak_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

void Put32(std::vector<uint8_t> &v, uint32_t x) {
    for (int i = 0; i < 4; i++)
        v.push_back(uint8_t(x >> (8 * i)));
}

// A mono 16-bit PCM file of a tone.
std::vector<uint8_t> ToneWav(int frames, float hz) {
    std::vector<uint8_t> w = { 'R', 'I', 'F', 'F' };
    Put32(w, uint32_t(36 + frames * 2));
    for (char c : std::string("WAVEfmt "))
        w.push_back(uint8_t(c));
    Put32(w, 16);
    w.insert(w.end(), { 1, 0, 1, 0 });
    Put32(w, kRate);
    Put32(w, kRate * 2);
    w.insert(w.end(), { 2, 0, 16, 0 });
    for (char c : std::string("data"))
        w.push_back(uint8_t(c));
    Put32(w, uint32_t(frames * 2));
    for (int i = 0; i < frames; i++) {
        const int16_t s = int16_t(12000 * std::sin(2 * M_PI * hz * i / kRate));
        w.push_back(uint8_t(s & 0xff));
        w.push_back(uint8_t((s >> 8) & 0xff));
    }
    return w;
}

bool Start() {
    char pattern[] = "/tmp/kvbench-mixer-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    const std::string root = pattern;
    std::filesystem::create_directories(root + "/baseKV");
    PakWriter writer;
    const std::vector<uint8_t> tone = ToneWav(kRate * 3, 440);
    writer.AddFile("sound/tone.wav", tone.data(), tone.size(), PAK_STORE);
    std::string error;
    if (!writer.WriteToFile(root + "/baseKV/pak0.pk3", &error)) {
        fprintf(stderr, "bench_mixer: %s\n", error.c_str());
        return false;
    }
    Cvar_Assign("fs_basepath", root.c_str());
    Cvar_Assign("fs_homepath", root.c_str());
    FS_InitFilesystem();
    SND_StartWithoutDevice(kRate);
    static const vec3_t axis[3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    static const vec3_t origin = { 0, 0, 0 };
    S_PlaceListener(0, origin, axis, 0);
    return true;
}

void BM_MixOneSecond(benchmark::State &state) {
    const int sounds = int(state.range(0));
    const sfxHandle_t tone = S_RegisterSoundFile("sound/tone.wav", qfalse);
    if (tone <= 0) {
        state.SkipWithError("the tone did not load");
        return;
    }
    std::vector<int16_t> out(size_t(kRate) * 2);
    for (auto _ : state) {
        state.PauseTiming();
        S_StopAllPlayback();
        // Each on its own entity, spread around the listener so every channel is spatialised.
        for (int i = 0; i < sounds; i++) {
            const float a = float(i) * 0.4f;
            const vec3_t at = { 300 * std::cos(a), 300 * std::sin(a), float(i % 5) * 20 };
            S_PlaySound(at, 1 + i, 1, tone);
        }
        S_UpdateFrame();
        state.ResumeTiming();
        // Pulled in device-sized pieces, as the audio callback pulls.
        for (int done = 0; done < kRate; done += 1024)
            SND_MixPull(out.data() + size_t(done) * 2, std::min(1024, kRate - done));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["sounds"] = sounds;
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    S_Shutdown();
    return 0;
}
