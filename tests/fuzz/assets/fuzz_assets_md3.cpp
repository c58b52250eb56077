// tests/fuzz/assets/fuzz_assets_md3.cpp — the input as an MD3 model, and as an MDR model (its
// mark put in front when it lacks one, so the fuzzer need not find it), and, when one loads, every
// surface and tag interpolated, also between frames the model does not have.
#include "renderer/assets/md3.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 22))
        return 0;
    md3Model_t model;
    bool loaded = MD3_Parse("fuzz.md3", data, size, model, nullptr);
    if (!loaded) {
        static std::vector<uint8_t> marked;
        const bool hasMark = size >= 4 && memcmp(data, "RDM5", 4) == 0;
        marked.assign(reinterpret_cast<const uint8_t *>("RDM5"), reinterpret_cast<const uint8_t *>("RDM5") + (hasMark ? 0 : 4));
        marked.insert(marked.end(), data, data + size);
        loaded = MDR_Parse("fuzz.mdr", marked.data(), marked.size(), model, nullptr);
    }
    if (!loaded)
        return 0;
    const int frames[][2] = {{0, model.numFrames - 1}, {model.numFrames, -1}};
    std::vector<float> xyz, normal;
    for (const md3Surface_t &s : model.surfaces) {
        xyz.resize(size_t(s.numVerts) * 3);
        normal.resize(size_t(s.numVerts) * 3);
        for (const auto &f : frames)
            MD3_LerpSurface(model, s, f[0], f[1], 0.25f, xyz.data(), normal.data());
    }
    vec3_t origin, axis[3];
    for (const md3Tag_t &t : model.tags)
        for (const auto &f : frames)
            MD3_LerpTag(model, t.name.c_str(), f[0], f[1], 0.5f, origin, axis);
    return 0;
}
