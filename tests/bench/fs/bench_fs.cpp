// tests/bench/fs/bench_fs.cpp — how fast whole entries come out of a 64 MiB deflated pak.
// The figure to compare is `unzip -p` on the same archive: both are bound by zlib's inflate.
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "tools/pak/pak_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 16;
constexpr size_t kEntrySize = 4 << 20;   // 16 x 4 MiB = 64 MiB

std::string root;
std::vector<std::string> names;

// Text-like data from a fixed vocabulary with stray bytes: it deflates to about a third, and
// inflate has real work to do on every block.
std::vector<uint8_t> SampleData(size_t size, uint32_t seed) {
    static const char *const words[] = {"halvern ", "korvath ", "ship ", "deck ", "crew ", "zeltor ",
                                        "corridor ", "\n", "42 ", "ombrix ", "lumidrome ", "tactical "};
    std::vector<uint8_t> data;
    data.reserve(size + 16);
    uint32_t state = seed * 2654435761u + 1;
    while (data.size() < size) {
        state = state * 1664525u + 1013904223u;
        const char *w = words[(state >> 16) % (sizeof words / sizeof words[0])];
        if ((state & 0xff) < 8)
            data.push_back(uint8_t(state >> 8));
        data.insert(data.end(), w, w + strlen(w));
    }
    data.resize(size);
    return data;
}

bool MakePak() {
    char pattern[] = "/tmp/kvbench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    root = pattern;
    std::filesystem::create_directories(root + "/baseKV");
    PakWriter writer;
    for (int i = 0; i < kEntries; i++) {
        names.push_back("data/block" + std::to_string(i) + ".bin");
        const std::vector<uint8_t> data = SampleData(kEntrySize, uint32_t(i));
        writer.AddFile(names.back(), data.data(), data.size(), PAK_DEFLATE);
    }
    std::string error;
    if (!writer.WriteToFile(root + "/baseKV/pak0.pk3", &error)) {
        fprintf(stderr, "bench_fs: %s\n", error.c_str());
        return false;
    }
    Cvar_Assign("fs_basepath", root.c_str());
    Cvar_Assign("fs_homepath", root.c_str());
    FS_InitFilesystem();
    return FS_LoadedPakCount() == 1;
}

void BM_ReadWholeFile(benchmark::State &state) {
    for (auto _ : state) {
        for (const std::string &name : names) {
            void *buffer = nullptr;
            const int length = FS_ReadWholeFile(name.c_str(), &buffer);
            if (length != int(kEntrySize)) {
                state.SkipWithError("an entry did not read");
                return;
            }
            benchmark::DoNotOptimize(buffer);
            FS_FreeFile(buffer);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntries * int64_t(kEntrySize));
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same entries through a handle in 64 KiB reads, as the movie player reads.
void BM_StreamRead(benchmark::State &state) {
    std::vector<char> chunk(64 * 1024);
    for (auto _ : state) {
        for (const std::string &name : names) {
            fileHandle_t f = 0;
            FS_OpenFileInSearchPaths(name.c_str(), &f, qfalse);
            while (FS_Read(chunk.data(), int(chunk.size()), f) > 0)
                benchmark::DoNotOptimize(chunk.data());
            FS_CloseHandle(f);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kEntries * int64_t(kEntrySize));
}
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (!MakePak())
        return 1;
    printf("bench_fs: the archive is %s/baseKV/pak0.pk3 (kept while the run lasts)\n", root.c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FS_Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
