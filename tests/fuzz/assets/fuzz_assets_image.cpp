// tests/fuzz/assets/fuzz_assets_image.cpp — the input as a picture: through each decoder, with
// the game's own cap on a side (IMAGE_MAX_SIDE). The JPEG and PNG decoders refuse bytes without
// their signature at once; the TGA reader has no signature to pass, so it reads everything.
#include "renderer/assets/image.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20))
        return 0;
    // One picture record for every input: its pixel buffer keeps its memory, as the renderer's
    // loads reuse theirs, so a small picture costs no fresh allocation.
    static imageRGBA_t img;
    std::string why;
    R_DecodeTGA("fuzz.tga", data, size, img, &why);
    R_DecodeJPEG("fuzz.jpg", data, size, img, &why);
    R_DecodePNG("fuzz.png", data, size, img, &why);
    return 0;
}
