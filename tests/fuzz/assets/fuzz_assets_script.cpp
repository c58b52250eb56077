// tests/fuzz/assets/fuzz_assets_script.cpp — the renderer's text readers. The first byte picks
// the reader, the rest is the file: even, a shader script; odd, a ".skin" file. The text is
// handed over as the file system reads it, without a terminator, so a read past its end shows.
#include "renderer/assets/shader_script.h"
#include "renderer/assets/skin.h"
#include "tests/fuzz/support/fuzz_root.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Script(const char *text, size_t length) {
    shaderLibrary_t library;
    ShaderScript_ParseText(library, "scripts/fuzz.shader", text, length);
    // A second script with the same names: every one of them is a later definition, skipped.
    ShaderScript_ParseText(library, "scripts/fuzz2.shader", text, length);
    for (const auto &[key, material] : library.materials) {
        if (ShaderScript_Find(library, material.name.c_str()) != &material)
            __builtin_trap();   // a material the library cannot find under its own name
        for (const shaderStage_t &stage : material.stages)
            for (const std::string &image : stage.images)
                ShaderScript_Implicit(image.c_str(), LIGHTMAP_2D);
    }
}

void Skin(const char *text, size_t length) {
    skinFile_t skin;
    Skin_ParseText("models/fuzz/default.skin", text, length, skin);
    for (const skinSurface_t &s : skin.surfaces)
        Skin_ShaderForSurface(skin, s.surface.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    Fuzz_SilenceConsole();   // every skipped keyword is a warning line
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    // A copy of exactly the text's bytes, so the sanitizer sees the first byte past the end.
    std::vector<char> text(data + 1, data + size);
    if (data[0] & 1)
        Skin(text.data(), text.size());
    else
        Script(text.data(), text.size());
    return 0;
}
