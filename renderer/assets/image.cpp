// renderer/assets/image.cpp — picture decoding and the screenshot writers.
#include "renderer/assets/image.h"

#include "engine/common/common.h"
#include "renderer/assets/asset_files.h"
#include "renderer/assets/image_codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

namespace {

void SetWhy(std::string *why, const char *name, const char *reason) {
    if (why)
        *why = std::string(name ? name : "(unnamed)") + ": " + reason;
}

bool Fail(std::string *why, const char *name, const char *reason) {
    SetWhy(why, name, reason);
    return false;
}

// Takes the codec's malloc'd pixels into the picture.
bool TakeCodecImage(const char *name, codecImage_t &decoded, bool ok, imageRGBA_t &out, std::string *why) {
    // A failed codec call has already freed its own buffers and left no pixels behind, so only its
    // message is passed on and out keeps what it held.
    if (!ok)
        return Fail(why, name, decoded.message);
    const size_t bytes = size_t(decoded.width) * size_t(decoded.height) * 4;
    out.width = decoded.width;
    out.height = decoded.height;
    out.pixels.assign(decoded.pixels, decoded.pixels + bytes);
    // The pixels have been copied by assign, so the C buffer ends its life here; it came from
    // malloc in image_codec.c and needs free, not delete.
    free(decoded.pixels);
    // After a success the message is empty unless the codec patched over damage, so a caller that
    // prints a non-empty why also warns about a picture it still uses.
    if (why) {
        why->clear();
        if (decoded.damaged)
            SetWhy(why, name, decoded.message);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// TGA. The 18-byte header, then the image id, the colour map and the pixels (BGR or BGRA, or
// 8-bit grey or colour indexes), plain or run-length packed.

enum {
    TGA_HEADER = 18,
    TGA_MAPPED = 1, TGA_TRUECOLOR = 2, TGA_GREY = 3,
    TGA_RLE = 8,                       // added to the three types above
    TGA_RIGHT_TO_LEFT = 0x10, TGA_TOP_DOWN = 0x20,   // descriptor bits
};

struct tgaHeader_t {
    int idLength, colorMapType, imageType;
    int mapFirst, mapLength, mapEntryBits;
    int width, height, pixelBits, descriptor;
};

int U16(const byte *p) { return p[0] | (p[1] << 8); }

struct tgaReader_t {
    const byte *data;
    size_t length;
    size_t pos;
    // Hands out a pointer into the file itself, without copying, and moves on; a failed call moves
    // nothing. pos never exceeds length, so length - pos cannot wrap, whereas pos + count could
    // for a huge count.
    bool Take(size_t count, const byte **out) {
        if (count > length - pos)
            return false;
        *out = data + pos;
        pos += count;
        return true;
    }
};

// One source pixel into RGBA, by the file's pixel layout.
struct tgaPixelFormat_t {
    int bytes;                 // bytes a pixel in the file
    bool mapped, grey;
    const byte *map;           // colour map entries, mapBytes each
    int mapBytes, mapFirst, mapLength;
};

bool ConvertPixel(const tgaPixelFormat_t &f, const byte *src, byte *dst) {
    if (f.grey) {
        dst[0] = dst[1] = dst[2] = src[0];
        dst[3] = 255;
        return true;
    }
    if (f.mapped) {
        // The map may start at an index other than 0: with mapFirst 16 and mapLength 8, a stored
        // 20 means entry 4, while 10 gives -6 and 24 gives 8, both refused.
        int index = src[0] - f.mapFirst;
        if (index < 0 || index >= f.mapLength)
            return false;
        src = f.map + size_t(index) * size_t(f.mapBytes);
        dst[3] = f.mapBytes == 4 ? src[3] : 255;
    } else {
        dst[3] = f.bytes == 4 ? src[3] : 255;
    }
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
    return true;
}

} // namespace

// out is written only after the last pixel has decoded, so a failure leaves the caller's picture
// as it was.
bool R_DecodeTGA(const char *name, const void *data, size_t length, imageRGBA_t &out, std::string *why) {
    if (why)
        why->clear();
    if (!data || length < TGA_HEADER)
        return Fail(why, name, "shorter than a TGA header");
    const byte *h = static_cast<const byte *>(data);
    tgaHeader_t hd = {h[0], h[1], h[2], U16(h + 3), U16(h + 5), h[7], U16(h + 12), U16(h + 14), h[16], h[17]};

    const int baseType = hd.imageType & ~TGA_RLE;
    const bool rle = (hd.imageType & TGA_RLE) != 0;
    // Types 1, 2, 3, 9, 10 and 11 get through; 10, for instance, is 8 + 2, packed true-colour.
    // Types 0 and 8 have a base of 0, and a type with another bit set, such as 32, fails the mask.
    if ((hd.imageType & ~(TGA_RLE | 3)) != 0 || baseType == 0)
        return Fail(why, name, ("unsupported TGA image type " + std::to_string(hd.imageType)).c_str());
    if (hd.colorMapType > 1)
        return Fail(why, name, "bad TGA colour map type");
    if (hd.width <= 0 || hd.height <= 0 || hd.width > IMAGE_MAX_SIDE || hd.height > IMAGE_MAX_SIDE)
        return Fail(why, name, ("size " + std::to_string(hd.width) + "x" + std::to_string(hd.height) +
                                " is outside 1.." + std::to_string(IMAGE_MAX_SIDE)).c_str());

    tgaPixelFormat_t f = {};
    switch (baseType) {
    case TGA_TRUECOLOR:
        if (hd.pixelBits != 24 && hd.pixelBits != 32)
            return Fail(why, name, "only 24- and 32-bit true-colour TGA pictures are read");
        break;
    case TGA_GREY:
        if (hd.pixelBits != 8)
            return Fail(why, name, "only 8-bit grey TGA pictures are read");
        f.grey = true;
        break;
    case TGA_MAPPED:
        if (hd.colorMapType != 1 || hd.pixelBits != 8 || hd.mapLength == 0 ||
            (hd.mapEntryBits != 24 && hd.mapEntryBits != 32))
            return Fail(why, name, "only 8-bit indexes into a 24- or 32-bit colour map are read");
        f.mapped = true;
        break;
    }
    f.bytes = hd.pixelBits / 8;

    tgaReader_t r = {h, length, TGA_HEADER};
    const byte *skip;
    if (!r.Take(size_t(hd.idLength), &skip))
        return Fail(why, name, "file ends in the image id");
    if (hd.colorMapType == 1) {
        // A true-colour picture may carry a colour map it does not use: skip it all the same.
        const size_t mapBytes = size_t(hd.mapLength) * size_t((hd.mapEntryBits + 7) / 8);
        // Entry sizes round up to whole bytes: 256 entries of 15 bits take 256 * 2 = 512 bytes.
        // Such a map is stepped over in a true-colour or grey file; a mapped picture was held to
        // 24 or 32 bits above.
        if (!r.Take(mapBytes, &f.map))
            return Fail(why, name, "file ends in the colour map");
        f.mapBytes = (hd.mapEntryBits + 7) / 8;
        f.mapFirst = hd.mapFirst;
        f.mapLength = hd.mapLength;
    }

    // The fewest bytes that can hold this many pixels (full 128-pixel runs when packed): a
    // header that claims more than the file can hold is refused before its pixels are allocated.
    const size_t count = size_t(hd.width) * size_t(hd.height);
    // For 1000 pixels of 3 bytes the packed minimum is (1000 + 127) / 128 = 8 packets of 1 + 3
    // bytes, 32 in all, against 3000 unpacked. A packed file may pass this and still end early, so
    // the loop checks its reads again.
    const size_t fewest = rle ? (count + 127) / 128 * size_t(1 + f.bytes) : count * size_t(f.bytes);
    if (fewest > length - r.pos)
        return Fail(why, name, rle ? "file ends in the packed pixels" : "file ends in the pixels");

    // Decode in file order, each pixel straight to where the picture's origin puts it. The
    // buffer is uncleared: every pixel is written once before it is handed over, and a file that
    // ends early fails with the buffer dropped.
    const bool bottomUp = (hd.descriptor & TGA_TOP_DOWN) == 0;
    const bool mirrored = (hd.descriptor & TGA_RIGHT_TO_LEFT) != 0;
    const size_t width = size_t(hd.width);
    pictureBytes_t pixels(count * 4);
    size_t x = 0, y = 0;   // of the next pixel, in file order
    // In a bottom-up picture 4 pixels wide and 3 high, the first row of the file goes to byte 2 *
    // 4 * 4 = 32, the next to 16 and the last to 0.
    byte *row = &pixels[(bottomUp ? size_t(hd.height) - 1 : 0) * width * 4];
    size_t done = 0;
    while (done < count) {
        // An unpacked picture is a single run of all its pixels, so the loop body runs once.
        size_t run = count - done;
        bool repeat = false;
        if (rle) {
            const byte *packet;
            if (!r.Take(1, &packet))
                return Fail(why, name, "file ends in the packed pixels");
            // The top bit picks one repeated pixel over literal ones, and the low seven bits hold
            // the count less one: 0x83 is one pixel repeated 4 times, 0x03 is 4 pixels stored in a
            // row.
            repeat = (packet[0] & 0x80) != 0;
            // A packet that runs past the picture's last pixel is cut there.
            run = std::min<size_t>(run, size_t(packet[0] & 0x7f) + 1);
        }
        const byte *src;
        // A repeat packet carries one pixel whatever its run. The run is already cut to what the
        // picture lacks, so a long last packet needs only the bytes that are used.
        if (!r.Take(repeat ? size_t(f.bytes) : run * size_t(f.bytes), &src))
            return Fail(why, name, rle ? "file ends in the packed pixels" : "file ends in the pixels");
        for (size_t i = 0; i < run; i++, done++) {
            // Mirroring changes just the column: in a row 4 wide, pixels 0, 1, 2, 3 of the file
            // land in columns 3, 2, 1, 0.
            if (!ConvertPixel(f, repeat ? src : src + i * size_t(f.bytes), row + (mirrored ? width - 1 - x : x) * 4))
                return Fail(why, name, "colour index outside the colour map");
            // The position advances pixel by pixel, so a run may cross from one row into the next.
            // After the last pixel y equals the height and row is left alone, since its new
            // address would lie outside the buffer.
            if (++x == width && ++y < size_t(hd.height)) {
                x = 0;
                row = &pixels[(bottomUp ? size_t(hd.height) - 1 - y : y) * width * 4];
            }
        }
    }

    out.width = hd.width;
    out.height = hd.height;
    out.pixels = std::move(pixels);
    return true;
}

bool R_DecodeJPEG(const char *name, const void *data, size_t length, imageRGBA_t &out, std::string *why) {
    if (!data)
        return Fail(why, name, "no data");
    codecImage_t decoded;
    const bool ok = Codec_DecodeJPEG(static_cast<const byte *>(data), length, IMAGE_MAX_SIDE, &decoded);
    return TakeCodecImage(name, decoded, ok, out, why);
}

bool R_DecodePNG(const char *name, const void *data, size_t length, imageRGBA_t &out, std::string *why) {
    if (!data)
        return Fail(why, name, "no data");
    codecImage_t decoded;
    const bool ok = Codec_DecodePNG(static_cast<const byte *>(data), length, IMAGE_MAX_SIDE, &decoded);
    return TakeCodecImage(name, decoded, ok, out, why);
}

bool R_DecodeImage(const char *name, const void *data, size_t length, imageRGBA_t &out, std::string *why) {
    const byte *b = static_cast<const byte *>(data);
    static const byte pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b && length >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff)
        return R_DecodeJPEG(name, data, length, out, why);
    if (b && length >= 8 && memcmp(b, pngSignature, 8) == 0)
        return R_DecodePNG(name, data, length, out, why);
    return R_DecodeTGA(name, data, length, out, why);
}

bool R_ReadPictureFile(const char *name, pictureFile_t &file, bool crcLater) {
    // Resets the fields without freeing anything, so a file that still holds bytes must go through
    // R_FreePictureFile before it is used again. After a false return bytes is null.
    file = pictureFile_t{};
    if (!name || !name[0])
        return false;
    // The base buffer below has room for MAX_QPATH characters with the terminator, so a longer
    // name is refused rather than cut to one that could mean a different picture.
    if (strlen(name) >= MAX_QPATH) {
        Com_PrintMessage("^3WARNING: R_LoadImage: name too long: %.*s...\n", MAX_QPATH, name);
        return false;
    }
    char base[MAX_QPATH];
    COM_StripExtension(name, base, sizeof base);

    // The name as given first (".tga" when it has no extension), then the other kinds.
    std::vector<std::string> candidates;
    candidates.push_back(COM_GetExtension(name)[0] ? std::string(name) : std::string(base) + ".tga");
    for (const char *ext : {".tga", ".jpg", ".png"}) {
        std::string candidate = std::string(base) + ext;
        // The comparison ignores case, so a path is not tried twice: "a.jpg" gives a.jpg, a.tga,
        // a.png, and "a" gives a.tga, a.jpg, a.png.
        if (Q_stricmp(candidate.c_str(), candidates.front().c_str()) != 0)
            candidates.push_back(candidate);
    }

    for (const std::string &candidate : candidates) {
        void *buffer = nullptr;
        // Only the crcLater read is given the two CRC fields; after a plain read crcPending keeps
        // its false and R_PictureFileIntact answers true at once.
        const int length = crcLater ? R_ReadAssetFileCrcLater(candidate.c_str(), &buffer, &file.crc, &file.crcPending)
                                    : R_ReadAssetFile(candidate.c_str(), &buffer);
        if (length < 0 || !buffer)
            continue;
        file.name = candidate;
        file.bytes = buffer;
        file.length = size_t(length);
        return true;
    }
    return false;
}

bool R_PictureFileIntact(const pictureFile_t &file) {
    return !file.crcPending || crc32_z(0, static_cast<const Bytef *>(file.bytes), file.length) == file.crc;
}

void R_FreePictureFile(pictureFile_t &file) {
    // The name is left in place, because R_LoadImage still reports it after the bytes are gone.
    R_FreeAssetFile(file.bytes);
    file.bytes = nullptr;
    file.length = 0;
}

void R_WarnPicture(const std::string &why) {
    if (!why.empty())
        Com_PrintMessage("^3WARNING: R_LoadImage: %s\n", why.c_str());
}

bool R_LoadImage(const char *name, imageRGBA_t &out, std::string *foundName) {
    pictureFile_t file;
    if (!R_ReadPictureFile(name, file))
        return false;
    std::string why;
    const bool ok = R_DecodeImage(file.name.c_str(), file.bytes, file.length, out, &why);
    // The decoders fill a buffer of their own, so the file can go before the picture is used. The
    // warning is printed on success too, since a patched JPEG returns true with a message.
    R_FreePictureFile(file);
    R_WarnPicture(why);
    if (foundName)
        *foundName = file.name;
    // The first file found is the picture meant: a damaged one is not replaced by a namesake of
    // another kind.
    return ok;
}

std::vector<byte> R_EncodeJPEG(const byte *pixels, int width, int height, int bytesPerPixel,
                               size_t rowBytes, int quality) {
    unsigned char *file = nullptr;
    size_t fileLength = 0;
    char message[200] = "";
    if (!Codec_EncodeJPEG(pixels, width, height, bytesPerPixel, rowBytes, quality, &file, &fileLength,
                          message, sizeof message)) {
        Com_PrintMessage("^3WARNING: R_EncodeJPEG: %s\n", message);
        return {};
    }
    std::vector<byte> bytes(file, file + fileLength);
    free(file);
    return bytes;
}

// The picture checks both uncompressed writers share; false (with a message) for unusable input.
static bool R_UsableShot(const char *writer, const byte *pixels, int width, int height, int bytesPerPixel,
                         size_t *rowBytes) {
    if (!pixels || width <= 0 || height <= 0 || width > 0xffff || height > 0xffff ||
        (bytesPerPixel != 3 && bytesPerPixel != 4)) {
        Com_PrintMessage("^3WARNING: %s: bad picture %dx%d, %d bytes a pixel\n", writer, width, height,
                         bytesPerPixel);
        return false;
    }
    // The length is settled in the caller's variable, so a 0 has become the packed length before
    // the writers step through the rows: 640 pixels of 3 bytes give 1920.
    if (*rowBytes == 0)
        *rowBytes = size_t(width) * size_t(bytesPerPixel);
    if (*rowBytes < size_t(width) * size_t(bytesPerPixel)) {
        Com_PrintMessage("^3WARNING: %s: row length %zu is shorter than a row\n", writer, *rowBytes);
        return false;
    }
    return true;
}

std::vector<byte> R_EncodeBMP(const byte *pixels, int width, int height, int bytesPerPixel,
                              size_t rowBytes) {
    if (!R_UsableShot("R_EncodeBMP", pixels, width, height, bytesPerPixel, &rowBytes))
        return {};
    // Rounds a row up to a multiple of 4: 5 pixels need 15 bytes and take 16, 4 pixels need 12 and
    // take 12. The zero fill of the vector supplies the padding.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t offset = BMP_FILE_HEADER + BMP_INFO_HEADER;
    const size_t total = offset + stride * size_t(height);
    std::vector<byte> file(total, 0);
    auto put16 = [&](size_t at, uint32_t v) { file[at] = byte(v); file[at + 1] = byte(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xffff); put16(at + 2, v >> 16); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(total));
    put32(10, uint32_t(offset));
    put32(14, BMP_INFO_HEADER);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));   // positive: the last row of the picture comes first
    put16(26, 1);                  // planes
    put16(28, 24);                 // bits a pixel
    put32(34, uint32_t(stride * size_t(height)));
    put32(38, 2835);               // 72 dots an inch, both ways
    put32(42, 2835);
    for (int y = 0; y < height; y++) {
        // With 3 rows, file row 0 comes from picture row 2. src advances by bytesPerPixel, so the
        // alpha of a 4-byte pixel is stepped over.
        const byte *src = pixels + size_t(height - 1 - y) * rowBytes;
        byte *dst = file.data() + offset + size_t(y) * stride;
        for (int x = 0; x < width; x++, src += bytesPerPixel, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return file;
}

std::vector<byte> R_EncodeTGA(const byte *pixels, int width, int height, int bytesPerPixel,
                              size_t rowBytes) {
    if (!R_UsableShot("R_EncodeTGA", pixels, width, height, bytesPerPixel, &rowBytes))
        return {};
    // The vector starts zeroed, so the header bytes not set below say no image id, no colour map
    // and an origin of 0.
    std::vector<byte> file(TGA_HEADER + size_t(width) * size_t(height) * size_t(bytesPerPixel));
    file[2] = TGA_TRUECOLOR;
    file[12] = byte(width & 0xff);
    file[13] = byte(width >> 8);
    file[14] = byte(height & 0xff);
    file[15] = byte(height >> 8);
    file[16] = byte(bytesPerPixel * 8);
    // For RGBA this is 0x20 | 8 = 0x28. The top-down bit lets the rows be written in the order
    // given, and R_DecodeTGA reads it to keep the picture upright.
    file[17] = byte(TGA_TOP_DOWN | (bytesPerPixel == 4 ? 8 : 0));   // rows as given; 8 alpha bits
    byte *dst = file.data() + TGA_HEADER;
    for (int y = 0; y < height; y++) {
        const byte *src = pixels + size_t(y) * rowBytes;
        for (int x = 0; x < width; x++, src += bytesPerPixel, dst += bytesPerPixel) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            if (bytesPerPixel == 4)
                dst[3] = src[3];
        }
    }
    return file;
}
