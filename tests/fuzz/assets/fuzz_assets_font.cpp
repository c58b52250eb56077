// tests/fuzz/assets/fuzz_assets_font.cpp — the input as a renderer font file; when it reads, every
// name it gives ends inside its field.
#include "renderer/assets/font_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    auto font = std::make_unique<fontInfo_t>();
    std::string why;
    if (!R_ParseFontFile(data, size, font.get(), &why))
        return 0;
    for (const glyphInfo_t &g : font->glyphs)
        if (strlen(g.shaderName) >= sizeof g.shaderName)
            abort();
    if (strlen(font->name) >= sizeof font->name)
        abort();
    return 0;
}
