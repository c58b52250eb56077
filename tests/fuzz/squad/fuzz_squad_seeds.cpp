// tests/fuzz/squad/fuzz_squad_seeds.cpp — writes squad files (checksum 77) into the corpus folder:
// no paths, one path of one point, and one chain of three points with its route tables. Whole
// files are large (143 KB a path), so the seeds are what the fuzzer mutates around.
// Usage: fuzz_squad_seeds CORPUS_DIR
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int POINTS = 128, PATH_SIZE = 11844, ROUTES_SIZE = 131072;

void PutInt(std::string &out, size_t at, int32_t v) { memcpy(&out[at], &v, 4); }
void PutFloat(std::string &out, size_t at, float v) { memcpy(&out[at], &v, 4); }

// A file of one chain of n points 16 units apart (n = 0: no path).
std::string Chain(int n) {
    const int paths = n > 0 ? 1 : 0;
    std::string out(20 + size_t(paths) * (PATH_SIZE + ROUTES_SIZE), '\0');
    PutInt(out, 0, 2);
    PutInt(out, 4, 77);
    PutInt(out, 8, 94752);
    PutInt(out, 12, 0x100000);
    PutInt(out, 16, paths);
    if (!paths)
        return out;
    const size_t rec = 20;
    memcpy(&out[rec], "member", 6);
    for (int i = 0; i < POINTS; i++) {
        const size_t pt = rec + 64 + size_t(i) * 84;
        for (int s = 0; s < 8; s++)
            PutInt(out, pt + 20 + 4 * s, -1);
        if (i >= n)
            continue;
        PutFloat(out, pt, 16.0f * i);
        PutInt(out, pt + 12, (i == 0 || i == n - 1 ? 2 : 0) | (i == n - 1 ? 4 : 0));
        int slot = 0;
        if (i > 0) {
            PutInt(out, pt + 20 + 4 * slot, i - 1);
            PutFloat(out, pt + 52 + 4 * slot++, 16);
        }
        if (i + 1 < n) {
            PutInt(out, pt + 20 + 4 * slot, i + 1);
            PutFloat(out, pt + 52 + 4 * slot, 16);
        }
    }
    PutInt(out, rec + 10816, n);
    const size_t routes = rec + PATH_SIZE;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const int hop = i == j ? -1 : (j > i ? i + 1 : i - 1);
            const float dist = i == j ? 16777216.0f : 16.0f * float(i > j ? i - j : j - i);
            PutInt(out, routes + (size_t(i) * POINTS + j) * 4, hop);
            PutFloat(out, routes + 65536 + (size_t(i) * POINTS + j) * 4, dist);
        }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> seeds = { Chain(0), Chain(1), Chain(3) };
    for (size_t i = 0; i < seeds.size(); i++) {
        const std::string name = std::string(argv[1]) + "/seed" + std::to_string(i) + ".sqd";
        FILE *f = fopen(name.c_str(), "wb");
        if (!f)
            return 1;
        fwrite(seeds[i].data(), 1, seeds[i].size(), f);
        fclose(f);
    }
    return 0;
}
