// The font file reader.
#include "renderer/assets/font_file.h"

#include <cstdint>
#include <cstring>

namespace {

// Walks a font file front to back, one field at a time, into a local record that is copied out at
// the end. The reader keeps no end pointer, so the length check in R_ParseFontFile must come
// first, and the order of the reads is the file's layout.
struct fontReader_t {
    const unsigned char *at;
    int32_t Int() {
        // Built byte by byte, low byte first, whatever the machine's own order: 34 12 00 00 in hex
        // gives 0x1234.
        const uint32_t v = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        at += 4;
        return int32_t(v);
    }
    float Float() {
        const uint32_t bits = uint32_t(Int());
        float f;
        // Copies the bit pattern; a cast would convert the number instead.
        memcpy(&f, &bits, sizeof f);
        return f;
    }
    // A name field, ended within its size whatever the file holds.
    void Name(char *out, size_t size) {
        memcpy(out, at, size);
        out[size - 1] = '\0';
        at += size;
    }
};

} // namespace

bool R_ParseFontFile(const void *data, size_t length, fontInfo_t *out, std::string *why) {
    if (!data || length != size_t(FONT_FILE_BYTES)) {
        *why = "is " + std::to_string(length) + " bytes; a font file has " + std::to_string(FONT_FILE_BYTES);
        return false;
    }
    fontReader_t in{ static_cast<const unsigned char *>(data) };
    fontInfo_t font{};
    for (glyphInfo_t &g : font.glyphs) {
        g.height = in.Int();
        g.top = in.Int();
        g.bottom = in.Int();
        g.pitch = in.Int();
        g.xSkip = in.Int();
        g.imageWidth = in.Int();
        g.imageHeight = in.Int();
        g.s = in.Float();
        g.t = in.Float();
        g.s2 = in.Float();
        g.t2 = in.Float();
        // Still read, to step over its four bytes.
        in.Int();   // the handle of the program that wrote the file means nothing here
        g.glyph = 0;
        in.Name(g.shaderName, sizeof g.shaderName);
    }
    font.glyphScale = in.Float();
    in.Name(font.name, sizeof font.name);
    *out = font;
    return true;
}
