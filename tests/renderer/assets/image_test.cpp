// Pictures: TGA in every layout we read, PNG through libpng, JPEG through our own writer, the
// damaged-file tables, lookup by name through the file system, and the screenshot writers.
#include "renderer/assets/image.h"

#include "asset_fixture.h"

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <map>

namespace {

// The expected or source picture in these tests: four bytes a pixel, red, green, blue and alpha,
// with no padding between rows. at() does no range check and points into rgba, so the pointer is
// good only until rgba changes size.
struct Pic {
    int width, height;
    std::vector<uint8_t> rgba;   // top row first
    const uint8_t *at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Rows chosen so that runs of equal pixels cross row ends in file order (bottom row first).
Pic RunPicture() {
    // The four alphas differ (255, 128, 0, 17), so a lost or misplaced alpha shows. D also has
    // three different colour channels, 250, 240 and 230, so a swap of red and blue changes it.
    const uint8_t A[4] = {255, 0, 0, 255}, B[4] = {0, 255, 0, 128}, C[4] = {0, 0, 255, 0},
                  D[4] = {250, 240, 230, 17};
    // From the bottom row up this reads C C D D, D D C A, A A B B. The run-length writer makes of
    // it a run of 2 C, a run of 4 D across a row end, one raw C, a run of 3 A across the next row
    // end and a run of 2 B.
    const uint8_t *rows[3][4] = {{A, A, B, B}, {D, D, C, A}, {C, C, D, D}};
    Pic p{4, 3, {}};
    for (auto &row : rows)
        for (const uint8_t *px : row)
            p.rgba.insert(p.rgba.end(), px, px + 4);
    return p;
}

// Gives what a reader should return for a file that stores no alpha. It works on its own copy, so
// the caller's picture keeps its alpha for the other cases.
Pic Opaque(Pic p) {
    for (size_t i = 3; i < p.rgba.size(); i += 4)
        p.rgba[i] = 255;
    return p;
}

// Spreads red over green and blue, the same channel that the TGA and PNG writers store for a grey
// pixel. The comma joins both assignments into one loop body. In RunPicture() B and C both have
// red 0, so they become the same black.
Pic Grey(Pic p) {
    for (size_t i = 0; i < p.rgba.size(); i += 4)
        p.rgba[i + 1] = p.rgba[i + 2] = p.rgba[i], p.rgba[i + 3] = 255;
    return p;
}

// ---------------------------------------------------------------------------------------------
// A TGA writer for the fixtures: every type, depth and origin the reader accepts.

struct TgaLayout {
    // The low three bits of type choose colour-mapped (1), true colour (2) or grey (3), and adding
    // 8 asks for run-length packets, so 10 is run-length true colour. In descriptor, 0x20 puts the
    // top row first, 0x10 stores rows right to left, and the low four bits give the alpha depth.
    int type, bits, descriptor;
    // mapFirst is the index that the first stored map entry answers to. A mapBits of 0 stands for
    // 24.
    int mapFirst = 0, mapBits = 0;   // colour-mapped types
    std::string id;                  // image id field
    bool unusedMap = false;          // a true-colour picture that still carries a colour map
};

// Builds the file in order: 18-byte header, id, colour map, pixels. The pixels are first laid out
// in file order as small byte strings, so the plain and the run-length branch share the same
// handling of origin and depth.
std::vector<uint8_t> MakeTga(const Pic &p, const TgaLayout &l) {
    const int base = l.type & 7;
    // The colour map: each distinct colour once, in order of appearance.
    std::vector<std::vector<uint8_t>> map;
    // Keyed by all four channels, so two colours that differ in alpha alone get an entry each,
    // even when the map is written with 24 bits and drops the alpha.
    std::map<std::vector<uint8_t>, int> indexOf;
    if (base == 1 || l.unusedMap)
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            std::vector<uint8_t> c(p.rgba.begin() + long(i), p.rgba.begin() + long(i) + 4);
            if (!indexOf.count(c)) {
                indexOf[c] = int(map.size());
                map.push_back(c);
            }
        }
    const int mapBits = l.mapBits ? l.mapBits : 24;
    ByteWriter w;
    // The header tests patch these fields by offset: id length at 0, map type at 1, image type at
    // 2, first map entry at 3, map length at 5, map entry bits at 7, width at 12, height at 14 and
    // pixel bits at 16. Two-byte fields are low byte first.
    w.u8(unsigned(l.id.size())).u8(map.empty() ? 0 : 1).u8(unsigned(l.type));
    w.u16(unsigned(l.mapFirst)).u16(unsigned(map.size())).u8(map.empty() ? 0 : unsigned(mapBits));
    w.u16(0).u16(0).u16(unsigned(p.width)).u16(unsigned(p.height)).u8(unsigned(l.bits)).u8(unsigned(l.descriptor));
    for (char c : l.id)
        w.u8(uint8_t(c));
    for (const auto &c : map) {
        // TGA stores blue, green, red, and then alpha if there is one.
        w.u8(c[2]).u8(c[1]).u8(c[0]);
        if (mapBits == 32)
            w.u8(c[3]);
    }
    // Pixels in file order.
    std::vector<std::vector<uint8_t>> pixels;
    for (int row = 0; row < p.height; row++) {
        // Turns the file row into a picture row. With height 3 and no 0x20 bit, file row 0 is
        // picture row 2.
        int y = (l.descriptor & 0x20) ? row : p.height - 1 - row;
        for (int col = 0; col < p.width; col++) {
            int x = (l.descriptor & 0x10) ? p.width - 1 - col : col;
            const uint8_t *c = p.at(x, y);
            // The bytes of one pixel as stored. An index takes one byte and is shifted by
            // mapFirst: with mapFirst 3 and four colours the indexes run from 3 to 6, and a reader
            // must subtract 3 again. The map and mapFirst together must therefore stay within 256.
            std::vector<uint8_t> px;
            if (base == 1)
                px = {uint8_t(indexOf[std::vector<uint8_t>(c, c + 4)] + l.mapFirst)};
            else if (base == 3)
                px = {c[0]};
            else if (l.bits == 32)
                px = {c[2], c[1], c[0], c[3]};
            else
                px = {c[2], c[1], c[0]};
            pixels.push_back(px);
        }
    }
    if (!(l.type & 8)) {
        for (auto &px : pixels)
            w.raw(px);
        return w.bytes;
    }
    for (size_t i = 0; i < pixels.size();) {
        // Runs are sought over the whole pixel list without regard to rows, which is how packets
        // come to cross row ends. A packet holds at most 128 pixels, as its count has seven bits.
        size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
            run++;
        if (run > 1) {
            // The top bit marks a run and the rest is the length less one, so 4 equal pixels are
            // written as 0x83 and one pixel value.
            w.u8(0x80 | unsigned(run - 1)).raw(pixels[i]);
            i += run;
            continue;
        }
        // A raw packet grows until the next two pixels are equal, and leaves that pair to a run
        // packet. For C A C C it takes C and A, writes the count byte 1, and stops before the two
        // C.
        size_t raw = 1;
        while (i + raw < pixels.size() && raw < 128 &&
               !(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1]))
            raw++;
        w.u8(unsigned(raw - 1));
        for (size_t k = 0; k < raw; k++)
            w.raw(pixels[i + k]);
        i += raw;
    }
    return w.bytes;
}

// ---------------------------------------------------------------------------------------------
// A PNG writer for the fixtures, over libpng's own write API.

struct PngLayout {
    // MakePng() gives each sample one or two whole bytes and does no packing, so it fits bit
    // depths 8 and 16 only.
    int colorType, bitDepth;
    bool interlace = false;
};

// The write callback of libpng. The io pointer is the output vector that MakePng() handed to
// png_set_write_fn, so that vector has to live until the last write.
void PngAppend(png_structp png, png_bytep data, png_size_t length) {
    auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Samples per pixel come from the picture's RGBA by the colour type; 16-bit samples repeat the
// 8-bit value in both bytes, so stripping to 8 bits must give the value back.
std::vector<uint8_t> MakePng(const Pic &p, const PngLayout &l) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngAppend, nullptr);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), l.bitDepth, l.colorType,
                 l.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // palette, colors and alphas grow together, so one index serves all three: palette is searched
    // with the full RGBA value, while libpng takes colour and transparency as separate tables. An
    // index is one byte, so a picture may have at most 256 distinct colours.
    std::vector<std::vector<uint8_t>> palette;
    if (l.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colors;
        std::vector<png_byte> alphas;
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            std::vector<uint8_t> c(p.rgba.begin() + long(i), p.rgba.begin() + long(i) + 4);
            if (std::find(palette.begin(), palette.end(), c) == palette.end()) {
                palette.push_back(c);
                colors.push_back({c[0], c[1], c[2]});
                alphas.push_back(c[3]);
            }
        }
        // Both tables must be set before png_write_info, which writes the chunks that stand ahead
        // of the picture data.
        png_set_PLTE(png, info, colors.data(), int(colors.size()));
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    // This is 7 for an Adam7 file and 1 otherwise. For each pass libpng wants every full row again
    // and picks out the pixels of that pass itself, hence the loop over passes around the loop
    // over rows.
    const int passes = png_set_interlace_handling(png);
    std::vector<std::vector<uint8_t>> rows(size_t(p.height));
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            const uint8_t *c = p.at(x, y);
            std::vector<uint8_t> samples;
            switch (l.colorType) {
            case PNG_COLOR_TYPE_GRAY: samples = {c[0]}; break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: samples = {c[0], c[3]}; break;
            case PNG_COLOR_TYPE_RGB: samples = {c[0], c[1], c[2]}; break;
            case PNG_COLOR_TYPE_RGB_ALPHA: samples = {c[0], c[1], c[2], c[3]}; break;
            case PNG_COLOR_TYPE_PALETTE:
                // The position in palette is the index written. The search always hits, because
                // palette was filled from the same pixels.
                samples = {uint8_t(std::find(palette.begin(), palette.end(), std::vector<uint8_t>(c, c + 4)) -
                                   palette.begin())};
                break;
            }
            for (uint8_t s : samples) {
                rows[size_t(y)].push_back(s);
                if (l.bitDepth == 16)
                    rows[size_t(y)].push_back(s);
            }
        }
    for (int pass = 0; pass < passes; pass++)
        for (auto &row : rows)
            png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A grey JPEG straight from libjpeg: our writer only makes colour ones.
std::vector<uint8_t> MakeGreyJpeg(int width, int height) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // With a null buffer jpeg_mem_dest allocates the output with malloc and may replace it as the
    // file grows. The pointer and length are final only after jpeg_finish_compress, and the caller
    // has to free the buffer.
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    // The component count and colour space must be set before jpeg_set_defaults, which derives the
    // other settings from them.
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Every row is the same flat 100, so at quality 100 the decoded value can be checked to within
    // 1.
    std::vector<uint8_t> row(size_t(width), 100);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + length);
    free(buffer);
    return out;
}

// Red grows to the right and green downwards, so a flipped or shifted picture does not match. Both
// sides must be at least 2 because of the division by side minus one. At width 5 the reds are 0,
// 63, 127, 191 and 255.
Pic Gradient(int width, int height) {
    Pic p{width, height, {}};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            p.rgba.insert(p.rgba.end(), {uint8_t(x * 255 / (width - 1)), uint8_t(y * 255 / (height - 1)), 128, 255});
    return p;
}

std::vector<uint8_t> GradientJpeg() {
    Pic p = Gradient(32, 24);
    // The rows have no padding, which is passed as a row size of 0. At four bytes a pixel the
    // writer gets RGBA, though JPEG keeps no alpha; Gradient() has alpha 255 throughout, so the
    // decoded picture can be compared with it directly.
    std::vector<uint8_t> file = R_EncodeJPEG(p.rgba.data(), p.width, p.height, 4, 0, 95);
    EXPECT_FALSE(file.empty());
    return file;
}

// The sizes are compared first, so the pixel loop cannot index past either array. The ASSERT
// macros leave this helper only, not the calling test, which goes on with its next case after a
// mismatch. A tolerance of 0 asks for exact bytes.
void ExpectPicture(const imageRGBA_t &img, const Pic &want, int tolerance, const std::string &why) {
    ASSERT_EQ(img.width, want.width) << why;
    ASSERT_EQ(img.height, want.height) << why;
    ASSERT_EQ(img.pixels.size(), want.rgba.size()) << why;
    for (size_t i = 0; i < want.rgba.size(); i++)
        ASSERT_NEAR(int(img.pixels[i]), int(want.rgba[i]), tolerance)
            << why << ": byte " << i << " (pixel " << i / 4 << ", channel " << i % 4 << ")";
}

// Every failure names the file it is about.
void ExpectRefused(bool ok, const std::string &why, const char *name, const std::string &context) {
    EXPECT_FALSE(ok) << context;
    EXPECT_NE(why.find(name), std::string::npos) << context << ": " << why;
}

} // namespace

TEST(TgaDecode, EveryLayoutGivesThePicture) {
    const Pic pic = RunPicture();
    // want is Opaque() where the file has no alpha, the plain picture where it has, and Grey() for
    // the one-channel types. In the descriptors, 0x28 is top row first with 8 alpha bits, and 0x18
    // is right to left with 8 alpha bits.
    struct Case { TgaLayout layout; Pic want; const char *why; } cases[] = {
        {{2, 24, 0x00}, Opaque(pic), "24-bit, bottom row first, as most tools write it"},
        {{2, 32, 0x28}, pic, "32-bit with its alpha, top row first"},
        {{2, 32, 0x18}, pic, "rows stored right to left"},
        {{2, 24, 0x20, 0, 0, "an image id", true}, Opaque(pic), "an id and an unused colour map are skipped"},
        {{10, 24, 0x00}, Opaque(pic), "run-length packets that cross row ends"},
        {{10, 32, 0x20}, pic, "run-length 32-bit, top row first"},
        {{10, 32, 0x38}, pic, "run-length 32-bit, top row first, right to left"},
        {{3, 8, 0x00}, Grey(pic), "8-bit grey"},
        {{11, 8, 0x20}, Grey(pic), "run-length grey"},
        {{1, 8, 0x00, 0, 24}, Opaque(pic), "indexes into a 24-bit colour map"},
        {{9, 8, 0x00, 3, 32}, pic, "run-length indexes into a 32-bit map whose first entry is 3"},
    };
    for (const Case &c : cases) {
        // Masking with 7 drops the run-length bit, so types 3 and 11 both take the grey source.
        const Pic source = (c.layout.type & 7) == 3 ? Grey(pic) : pic;
        std::vector<uint8_t> file = MakeTga(source, c.layout);
        imageRGBA_t img;
        std::string why;
        ASSERT_TRUE(R_DecodeTGA("t.tga", file.data(), file.size(), img, &why)) << c.why << ": " << why;
        ExpectPicture(img, c.want, 0, c.why);
    }
}

TEST(TgaDecode, TruncatedFilesAreRefusedAtEveryLength) {
    const Pic pic = RunPicture();
    struct Case { TgaLayout layout; const char *why; } cases[] = {
        {{2, 24, 0x00, 0, 0, "id", true}, "plain pixels after an id and a colour map"},
        {{10, 32, 0x20}, "run-length packets"},
        {{9, 8, 0x00, 0, 32}, "run-length colour indexes"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> file = MakeTga(pic, c.layout);
        // A refused file leaves the picture as it was: no half-decoded pixels, and none unset.
        imageRGBA_t earlier;
        // A valid picture of 2 by 1 pixels, 8 bytes of value 7. Its size and content differ from
        // the file's, so a decoder that sets the size or the pixels before it has read everything
        // is caught.
        earlier.width = 2;
        earlier.height = 1;
        earlier.pixels.assign(8, 7);
        // Runs from an empty file up to one that lacks just its last byte, so the header, id,
        // colour map and pixel data are each cut at every position.
        for (size_t cut = 0; cut < file.size(); cut++) {
            imageRGBA_t img = earlier;
            std::string why;
            bool ok = R_DecodeTGA("cut.tga", file.data(), cut, img, &why);
            ExpectRefused(ok, why, "cut.tga", std::string(c.why) + ", cut at " + std::to_string(cut));
            EXPECT_EQ(img.width, 2);
            EXPECT_EQ(img.height, 1);
            EXPECT_EQ(img.pixels, earlier.pixels) << c.why << ", cut at " << cut;
        }
        // A TGA 2.0 footer, or any other trailing bytes, is no damage.
        file.insert(file.end(), 26, 'x');
        // The 26 added bytes are as long as a TGA 2.0 footer but do not form one. The call also
        // passes no string for the reason, which must be allowed.
        imageRGBA_t img;
        EXPECT_TRUE(R_DecodeTGA("long.tga", file.data(), file.size(), img, nullptr)) << c.why;
    }
}

TEST(TgaDecode, PacketRunningPastThePictureIsCut) {
    // One colour: a single run packet of 12 pixels, then claimed to be 128.
    Pic flat{4, 3, {}};
    for (int i = 0; i < 12; i++)
        flat.rgba.insert(flat.rgba.end(), {9, 8, 7, 255});
    std::vector<uint8_t> file = MakeTga(flat, {10, 24, 0});
    // Without an id or a colour map the first packet byte sits right after the 18-byte header. 12
    // equal pixels give 0x80 | 11, which is 0x8b. The check makes sure that the patch below hits a
    // packet byte and not something else.
    ASSERT_EQ(file[18], 0x80 | 11);
    // 0xff claims 128 pixels, 116 more than the picture has room for.
    file[18] = 0xff;
    imageRGBA_t img;
    std::string why;
    ASSERT_TRUE(R_DecodeTGA("run.tga", file.data(), file.size(), img, &why)) << why;
    ExpectPicture(img, flat, 0, "the run stops at the last pixel");
}

TEST(TgaDecode, LyingHeadersAreRefused) {
    const Pic pic = RunPicture();
    const std::vector<uint8_t> plain = MakeTga(pic, {2, 24, 0});
    const std::vector<uint8_t> mapped = MakeTga(pic, {1, 8, 0, 0, 24});
    // Each case overwrites a few header bytes at offset at, in a file that is otherwise valid.
    // Two-byte values are low byte first, so 0x01, 0x20 is 0x2001, or 8193. message is a piece of
    // the expected reason.
    struct Case { const std::vector<uint8_t> *file; size_t at; std::vector<uint8_t> bytes; const char *message; const char *why; } cases[] = {
        {&plain, 12, {0, 0}, "size", "width 0"},
        {&plain, 14, {0, 0}, "size", "height 0"},
        {&plain, 12, {0x01, 0x20}, "size", "width 8193: over the cap before any allocation"},
        {&plain, 12, {0xff, 0xff}, "size", "width 65535"},
        {&plain, 2, {4}, "type", "image type 4 does not exist"},
        {&plain, 2, {32}, "type", "a packed type we do not read"},
        {&plain, 16, {16}, "24- and 32-bit", "16-bit true colour"},
        {&plain, 1, {2}, "colour map type", "colour map type 2"},
        {&plain, 0, {200}, "image id", "an image id longer than the file"},
        {&mapped, 7, {16}, "colour map", "16-bit colour map entries"},
        {&mapped, 5, {0, 0}, "colour map", "a colour-mapped picture with an empty map"},
        {&mapped, 3, {200, 0}, "colour index", "indexes below the map's first entry"},
        {&mapped, 5, {0xff, 0xff}, "colour map", "a colour map longer than the file"},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, so that the file has one false field at a time. The copy
        // below replaces bytes and does not make the file longer.
        std::vector<uint8_t> file = *c.file;
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + long(c.at));
        imageRGBA_t img;
        std::string why;
        bool ok = R_DecodeTGA("lie.tga", file.data(), file.size(), img, &why);
        ExpectRefused(ok, why, "lie.tga", c.why);
        // Checks that the intended test refused the file. Without it a case would still pass if
        // the file failed later for another reason, such as running out of data.
        EXPECT_NE(why.find(c.message), std::string::npos) << c.why << ": " << why;
    }
}

TEST(PngDecode, EveryColourTypeComesOutAsRgba) {
    const Pic pic = RunPicture();
    // The grey with alpha case builds its expected picture by putting the original alphas back,
    // because Grey() sets them to 255. In the interlaced cases a picture of 4 by 3 leaves the
    // second and third Adam7 passes empty, as they start at column 4 and row 4.
    struct Case { PngLayout layout; Pic want; const char *why; } cases[] = {
        {{PNG_COLOR_TYPE_RGB_ALPHA, 8}, pic, "8-bit RGBA as it is"},
        {{PNG_COLOR_TYPE_RGB, 8}, Opaque(pic), "RGB gets an opaque alpha"},
        {{PNG_COLOR_TYPE_GRAY, 8}, Grey(pic), "grey spreads to three channels"},
        {{PNG_COLOR_TYPE_GRAY_ALPHA, 16, true}, [&] { Pic g = Grey(pic); for (size_t i = 3; i < g.rgba.size(); i += 4) g.rgba[i] = pic.rgba[i]; return g; }(),
         "16-bit grey with alpha, interlaced"},
        {{PNG_COLOR_TYPE_PALETTE, 8}, pic, "palette with transparency"},
        {{PNG_COLOR_TYPE_RGB_ALPHA, 16, true}, pic, "16-bit RGBA, interlaced"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> file = MakePng(c.layout.colorType == PNG_COLOR_TYPE_GRAY ? Grey(pic) : pic, c.layout);
        imageRGBA_t img;
        std::string why;
        ASSERT_TRUE(R_DecodePNG("p.png", file.data(), file.size(), img, &why)) << c.why << ": " << why;
        ExpectPicture(img, c.want, 0, c.why);
    }
}

TEST(PngDecode, TruncatedAndLyingFilesAreRefused) {
    const std::vector<uint8_t> good = MakePng(Gradient(40, 30), {PNG_COLOR_TYPE_RGB_ALPHA, 8});
    // The picture data ends 12 bytes (the IEND chunk) before the file does.
    const size_t dataEnd = good.size() - 12;
    // The signature is 8 bytes and the header chunk 25, so 7 cuts the signature, 8 leaves nothing
    // else, 20 cuts the header and 33 ends right after it. dataEnd - 5 takes away the last chunk's
    // 4 checksum bytes and one byte of its data.
    for (size_t cut : {size_t(0), size_t(7), size_t(8), size_t(20), size_t(33), dataEnd / 2, dataEnd - 5}) {
        imageRGBA_t img;
        std::string why;
        bool ok = R_DecodePNG("cut.png", good.data(), cut, img, &why);
        ExpectRefused(ok, why, "cut.png", "cut at " + std::to_string(cut));
    }

    // Header fields changed with a valid checksum, so only our limits or libpng's checks stop them.
    auto withHeader = [&](uint32_t width, uint32_t height, bool fixCrc) {
        std::vector<uint8_t> f = good;
        // Width starts at byte 16, after the signature and the chunk's length and type, and height
        // at byte 20. PNG stores numbers high byte first.
        for (int i = 0; i < 4; i++) {
            f[16 + i] = uint8_t(width >> (24 - 8 * i));
            f[20 + i] = uint8_t(height >> (24 - 8 * i));
        }
        if (fixCrc) {
            // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12,
            // and is stored at offset 29.
            uint32_t crc = uint32_t(crc32(0, f.data() + 12, 17));
            for (int i = 0; i < 4; i++)
                f[29 + i] = uint8_t(crc >> (24 - 8 * i));
        }
        return f;
    };
    // The checksum case has a plausible width of 41 and leaves the old checksum in place, so the
    // mismatch is there to be noticed. The height of 3000 is meant to pass the size limits and
    // fail when the rows run out.
    struct Case { std::vector<uint8_t> file; const char *why; } cases[] = {
        {withHeader(9000, 30, true), "width over our cap"},
        {withHeader(40, 0x7fffffff, true), "height far over the cap"},
        {withHeader(0, 30, true), "width 0"},
        {withHeader(41, 30, false), "header checksum wrong"},
        {withHeader(40, 3000, true), "taller than its picture data"},
    };
    for (const Case &c : cases) {
        imageRGBA_t img;
        std::string why;
        bool ok = R_DecodePNG("lie.png", c.file.data(), c.file.size(), img, &why);
        ExpectRefused(ok, why, "lie.png", c.why);
    }
}

TEST(JpegDecode, ColourAndGreyPictures) {
    imageRGBA_t img;
    std::string why;
    std::vector<uint8_t> colour = GradientJpeg();
    ASSERT_TRUE(R_DecodeJPEG("c.jpg", colour.data(), colour.size(), img, &why)) << why;
    // A decode can succeed and still leave a warning in why, so an intact file has to leave it
    // empty.
    EXPECT_TRUE(why.empty()) << why;
    ExpectPicture(img, Gradient(32, 24), 12, "colour gradient through our writer");

    // 9 by 5 is no multiple of the 8-pixel JPEG block, so the decoder has to drop the filled-up
    // part of the blocks.
    std::vector<uint8_t> grey = MakeGreyJpeg(9, 5);
    ASSERT_TRUE(R_DecodeJPEG("g.jpg", grey.data(), grey.size(), img, &why)) << why;
    Pic want{9, 5, {}};
    for (int i = 0; i < 45; i++)
        want.rgba.insert(want.rgba.end(), {100, 100, 100, 255});
    ExpectPicture(img, want, 1, "grey spreads to three channels");
}

TEST(JpegDecode, TruncatedAndLyingFiles) {
    const std::vector<uint8_t> good = GradientJpeg();
    // Cut inside the headers: no picture at all.
    for (size_t cut : {size_t(0), size_t(2), size_t(3), size_t(20), size_t(150)}) {
        imageRGBA_t img;
        std::string why;
        bool ok = R_DecodeJPEG("cut.jpg", good.data(), cut, img, &why);
        ExpectRefused(ok, why, "cut.jpg", "cut at " + std::to_string(cut));
    }
    // Cut inside the picture data: libjpeg patches the rest grey, and we say so.
    {
        // The return value is true here although data is missing, unlike TGA and PNG, where a cut
        // picture is refused. The text in why is the only sign of the damage.
        imageRGBA_t img;
        std::string why;
        ASSERT_TRUE(R_DecodeJPEG("short.jpg", good.data(), good.size() - 100, img, &why));
        EXPECT_EQ(img.width, 32);
        EXPECT_NE(why.find("short.jpg"), std::string::npos) << "a patched picture carries a warning: " << why;
    }
    // A frame header that claims a size over the cap.
    size_t sof = 0;
    for (size_t i = 0; i + 1 < good.size(); i++)
        if (good[i] == 0xff && good[i + 1] == 0xc0) {
            sof = i;
            break;
        }
    ASSERT_NE(sof, 0u);
    // From the marker on, the height is at +5, the width at +7 and the component count at +9, with
    // the high byte first: 0x23, 0x28 is 9000. The last case puts a start and an end marker at the
    // front of the file, so the image closes before any frame header.
    struct Case { size_t at; std::vector<uint8_t> bytes; const char *why; } cases[] = {
        {sof + 7, {0x23, 0x28}, "width 9000"},
        {sof + 5, {0xff, 0xff}, "height 65535"},
        {sof + 7, {0, 0}, "width 0"},
        {sof + 9, {7}, "seven colour components"},
        {0, {0xff, 0xd8, 0xff, 0xd9}, "an image that ends at once"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> f = good;
        std::copy(c.bytes.begin(), c.bytes.end(), f.begin() + long(c.at));
        imageRGBA_t img;
        std::string why;
        bool ok = R_DecodeJPEG("lie.jpg", f.data(), f.size(), img, &why);
        ExpectRefused(ok, why, "lie.jpg", c.why);
    }
}

TEST(ImageDecode, KindComesFromTheBytesNotTheName) {
    const Pic pic = RunPicture();
    // Each name carries the extension of another format, so a decoder chosen by name would be
    // handed bytes it cannot read.
    struct Case { std::vector<uint8_t> file; const char *name; const char *why; } cases[] = {
        {GradientJpeg(), "named.tga", "the game's data names JPEG files .tga"},
        {MakePng(pic, {PNG_COLOR_TYPE_RGB_ALPHA, 8}), "named.jpg", "a PNG under another name"},
        {MakeTga(pic, {2, 32, 0x20}), "named.png", "bytes without a signature are TGA"},
    };
    for (const Case &c : cases) {
        imageRGBA_t img;
        std::string why;
        EXPECT_TRUE(R_DecodeImage(c.name, c.file.data(), c.file.size(), img, &why)) << c.why << ": " << why;
        EXPECT_GT(img.width, 0) << c.why;
    }
}

class ImageLoad : public AssetFsTest {};

TEST_F(ImageLoad, TriesTheNamedKindThenTheOthers) {
    const Pic pic = RunPicture();
    // c.tga is 4 pixels wide and c.png 5, so the width in the table shows which of the two was
    // really decoded, besides the name reported in found.
    WriteFile("gfx/a.jpg", GradientJpeg());
    WriteFile("gfx/b.tga", MakePng(pic, {PNG_COLOR_TYPE_RGB_ALPHA, 8}));
    WriteFile("gfx/c.tga", MakeTga(pic, {2, 24, 0}));
    WriteFile("gfx/c.png", MakePng(Gradient(5, 5), {PNG_COLOR_TYPE_RGB, 8}));
    WriteFile("gfx/d.png", MakePng(Gradient(6, 6), {PNG_COLOR_TYPE_RGB, 8}));
    Start();
    struct Case { const char *asked, *found; int width; const char *why; } cases[] = {
        {"gfx/a.tga", "gfx/a.jpg", 32, "a .tga name whose file is a .jpg"},
        {"gfx/b", "gfx/b.tga", 4, "no extension tries .tga first; its PNG bytes decode"},
        {"gfx/c.png", "gfx/c.png", 5, "the named kind before .tga"},
        {"gfx/c.jpg", "gfx/c.tga", 4, "then .tga before .png"},
        {"gfx/d.tga", "gfx/d.png", 6, "the last kind tried"},
    };
    for (const Case &c : cases) {
        imageRGBA_t img;
        std::string found;
        ASSERT_TRUE(R_LoadImage(c.asked, img, &found)) << c.why;
        EXPECT_EQ(found, c.found) << c.why;
        EXPECT_EQ(img.width, c.width) << c.why;
    }
    // Start() clears the captured text, so anything here would come from the loads. Trying a kind
    // whose file does not exist must print nothing.
    EXPECT_EQ(print_.text(), "");
}

TEST_F(ImageLoad, MissingIsSilentAndDamagedWarns) {
    // Five bytes are too few for a TGA header. The good JPEG beside it would load if the reader
    // went on to the next kind, so the refusal below shows that it stops at a damaged file.
    WriteFile("gfx/bad.tga", {1, 2, 3, 4, 5});
    WriteFile("gfx/bad.jpg", GradientJpeg());
    Start();
    imageRGBA_t img;
    EXPECT_FALSE(R_LoadImage("gfx/missing.tga", img));
    // This has to come before the damaged file is loaded, because the captured text is not cleared
    // in between.
    EXPECT_EQ(print_.text(), "") << "a missing picture is the caller's to report";
    EXPECT_FALSE(R_LoadImage("gfx/bad.tga", img)) << "the damaged file found first is the picture meant";
    EXPECT_NE(print_.text().find("WARNING"), std::string::npos) << print_.text();
    EXPECT_NE(print_.text().find("gfx/bad.tga"), std::string::npos) << print_.text();
    EXPECT_FALSE(R_LoadImage(std::string(70, 'x').c_str(), img)) << "a name too long for the game's paths";
}

// A 3x2 picture as a BMP: 24 bits, bottom row first, blue-green-red, rows padded to 4 bytes; the
// same bytes whether the picture came with an alpha or with padded rows.
TEST(ImageWrite, BmpIsBottomUpPaddedAndOpaque) {
    const uint8_t top[3][4] = { { 255, 0, 0, 10 }, { 0, 255, 0, 20 }, { 0, 0, 255, 30 } };
    const uint8_t bottom[3][4] = { { 1, 2, 3, 40 }, { 4, 5, 6, 50 }, { 7, 8, 9, 60 } };
    // Reads a low-byte-first number. Each byte is widened to uint32_t before the shift, so a high
    // top byte does not run into the sign of an int.
    auto u32 = [](const std::vector<uint8_t> &f, size_t at) {
        return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
    };
    std::vector<uint8_t> first;
    for (int bpp : { 3, 4 }) {
        SCOPED_TRACE(bpp);
        // The source rows are 5 bytes longer than their pixels, 14 or 17 bytes in all, and the gap
        // is filled with 0xee. A writer that ignores the row size, or copies the gap as padding,
        // gives wrong bytes below.
        const size_t rowBytes = size_t(3 * bpp + 5);
        std::vector<uint8_t> rows(rowBytes * 2, 0xee);
        for (int x = 0; x < 3; x++) {
            memcpy(&rows[size_t(x * bpp)], top[x], size_t(bpp));
            memcpy(&rows[rowBytes + size_t(x * bpp)], bottom[x], size_t(bpp));
        }
        const std::vector<uint8_t> bmp = R_EncodeBMP(rows.data(), 3, 2, bpp, rowBytes);
        // Three pixels of 3 bytes make 9, padded to 12 for each of the two lines. This is an
        // ASSERT because the checks below index into the file.
        ASSERT_EQ(bmp.size(), size_t(BMP_FILE_HEADER + BMP_INFO_HEADER + 2 * 12));
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(u32(bmp, 2), bmp.size());
        EXPECT_EQ(u32(bmp, 10), uint32_t(BMP_FILE_HEADER + BMP_INFO_HEADER)) << "where the pixels start";
        EXPECT_EQ(u32(bmp, 14), uint32_t(BMP_INFO_HEADER));
        EXPECT_EQ(u32(bmp, 18), 3u);
        // A positive height is what marks a BMP as stored bottom row first.
        EXPECT_EQ(u32(bmp, 22), 2u);
        EXPECT_EQ(bmp[28], 24);
        EXPECT_EQ(u32(bmp, 30), 0u) << "uncompressed";
        const uint8_t *pixels = bmp.data() + BMP_FILE_HEADER + BMP_INFO_HEADER;
        // The bottom row's pixels 1 2 3, 4 5 6 and 7 8 9 with red and blue swapped, then three
        // zero bytes of padding.
        const uint8_t firstLine[12] = { 3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0 };
        const uint8_t secondLine[12] = { 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0 };
        EXPECT_EQ(memcmp(pixels, firstLine, 12), 0) << "the bottom row first, padded";
        EXPECT_EQ(memcmp(pixels + 12, secondLine, 12), 0);
        // The pass with 3 bytes a pixel stores its file, and the pass with 4 must give the same
        // one.
        if (first.empty())
            first = bmp;
        else
            EXPECT_EQ(bmp, first) << "the alpha is dropped";
    }
    PrintCapture print;
    const uint8_t px[16] = {};
    EXPECT_TRUE(R_EncodeBMP(nullptr, 2, 2, 3, 0).empty());
    EXPECT_TRUE(R_EncodeBMP(px, 2, 0, 3, 0).empty());
    EXPECT_TRUE(R_EncodeBMP(px, 2, 2, 2, 0).empty()) << "two bytes a pixel";
    // Two pixels of 3 bytes need 6 bytes a row, and 5 are given.
    EXPECT_TRUE(R_EncodeBMP(px, 2, 2, 3, 5).empty()) << "rows shorter than their pixels";
    // Looks for one warning in the text of all four calls together, so it does not show that each
    // of them printed its own.
    EXPECT_NE(print.text().find("WARNING: R_EncodeBMP"), std::string::npos) << print.text();
}

TEST(ImageWrite, TgaAndJpegRoundTrip) {
    const Pic pic = RunPicture();
    // Rows padded by 3 bytes, as a read-back with a row pitch gives them.
    for (int bpp : {3, 4}) {
        // 15 bytes a row for three-byte pixels and 19 for four-byte ones. The 0xee filling turns
        // up in the result if the row size is not respected.
        const size_t rowBytes = size_t(pic.width * bpp + 3);
        std::vector<uint8_t> rows(rowBytes * size_t(pic.height), 0xee);
        for (int y = 0; y < pic.height; y++)
            for (int x = 0; x < pic.width; x++)
                memcpy(&rows[size_t(y) * rowBytes + size_t(x * bpp)], pic.at(x, y), size_t(bpp));
        const Pic want = bpp == 4 ? pic : Opaque(pic);

        std::vector<uint8_t> tga = R_EncodeTGA(rows.data(), pic.width, pic.height, bpp, rowBytes);
        imageRGBA_t img;
        std::string why;
        ASSERT_TRUE(R_DecodeTGA("shot.tga", tga.data(), tga.size(), img, &why)) << why;
        ExpectPicture(img, want, 0, "TGA from " + std::to_string(bpp) + " bytes a pixel");
        // The file's depth follows the input: 24 bits without an alpha, 32 with one.
        EXPECT_EQ(tga[16], bpp * 8);
    }
    // 33 by 17 goes one pixel past a multiple of 16 each way, so the last blocks are mostly
    // filling.
    Pic g = Gradient(33, 17);
    std::vector<uint8_t> jpg = R_EncodeJPEG(g.rgba.data(), g.width, g.height, 4, 0, 100);
    imageRGBA_t img;
    std::string why;
    ASSERT_TRUE(R_DecodeJPEG("shot.jpg", jpg.data(), jpg.size(), img, &why)) << why;
    ExpectPicture(img, g, 6, "JPEG at quality 100, odd sizes");

    PrintCapture print;
    const uint8_t px[16] = {};
    EXPECT_TRUE(R_EncodeJPEG(px, 2, 2, 2, 0, 90).empty()) << "two bytes a pixel";
    // Two pixels of 4 bytes need 8 bytes a row, and 7 are given.
    EXPECT_TRUE(R_EncodeJPEG(px, 2, 2, 4, 7, 90).empty()) << "rows shorter than their pixels";
    EXPECT_TRUE(R_EncodeTGA(nullptr, 2, 2, 4, 0).empty());
    EXPECT_TRUE(R_EncodeTGA(px, 0, 2, 4, 0).empty());
    EXPECT_NE(print.text().find("WARNING"), std::string::npos);
}
