// tests/fuzz/assets/fuzz_assets_image.cpp — the input as a picture: through the decoder its
// signature picks, and always through the TGA reader, which has no signature to pass.
#include "renderer/assets/image.h"
#include "renderer/assets/image_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20))
        return 0;
    imageRGBA_t img;
    std::string why;
    R_DecodeTGA("fuzz.tga", data, size, img, &why);
    // The codecs with a smaller cap than the game's: a picture of the full 8192 x 8192 is only
    // slow, and a slow input hides the next fault.
    codecImage_t decoded;
    if (Codec_DecodePNG(data, size, 1024, &decoded))
        free(decoded.pixels);
    if (Codec_DecodeJPEG(data, size, 1024, &decoded))
        free(decoded.pixels);
    return 0;
}
