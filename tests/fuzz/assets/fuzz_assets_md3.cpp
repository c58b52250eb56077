// tests/fuzz/assets/fuzz_assets_md3.cpp — the input as an MD3 model and, when it loads, every
// surface and tag interpolated, also between frames the model does not have.
#include "renderer/assets/md3.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 22))
        return 0;
    md3Model_t model;
    if (!MD3_Parse("fuzz.md3", data, size, model, nullptr))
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
