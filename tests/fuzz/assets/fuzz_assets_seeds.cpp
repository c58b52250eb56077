// tests/fuzz/assets/fuzz_assets_seeds.cpp — writes the seed corpora: pictures of each kind and
// layout into the first folder, a small model into the second, and into the third the shader
// scripts of the sample data (found below SAMPLE_DIR) and scripts and skins written here, each
// behind the byte that picks its reader in fuzz_assets_script.
// Usage: fuzz_assets_seeds IMAGE_DIR MD3_DIR SCRIPT_DIR SAMPLE_DIR
#include "renderer/assets/image.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Builds small pictures, models and texts in memory and writes them as starting inputs for the
// fuzz targets. The TGA and model bytes are laid out by hand, the PNG and progressive JPEG come
// from libpng and libjpeg, and two more pictures come from the renderer's own encoders. Whatever
// the source, the result ends up in Write, and script and skin texts first get a selector byte
// from Selected. main carries on after a failed write and reports the failure through its exit
// code.
typedef std::vector<unsigned char> bytes_t;

// Nothing here creates folders, so the target folder must exist already or fopen fails.
bool Write(const std::string &path, const bytes_t &data) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose stands first so that it runs even after a short write, and its result counts because
    // buffered bytes may only reach the disk at that point.
    return fclose(f) == 0 && ok;
}

// Four bytes per pixel, row by row from y = 0. For the 5 x 3 picture main asks for, the largest
// value from a product is 160, so nothing wraps, and alpha varies from pixel to pixel.
std::vector<byte> Picture(int w, int h) {
    std::vector<byte> p;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            p.insert(p.end(), {byte(x * 40), byte(y * 40), byte(x < 2 ? 255 : 0), byte(x * y * 20)});
    return p;
}

// 4 x 4 TGA pictures: packed 32-bit, packed colour-mapped, plain grey.
bytes_t Tga(int type, int bits) {
    // The 18-byte TGA header: the picture type is at byte 2, the width and height start at bytes
    // 12 and 14, and the bits per pixel are at byte 16.
    bytes_t t = {0, 0, byte(type), 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, byte(bits), 0x28};
    // The low three bits give the kind of picture and bit 3 marks run-length packing, so type 9 is
    // a packed colour-mapped picture and takes this branch as type 1 would.
    if ((type & 7) == 1) {
        t[1] = 1, t[5] = 4, t[7] = 24;   // four colours
        for (int i = 0; i < 12; i++)
            t.push_back(byte(i * 20));
    }
    const int bpp = bits / 8;
    // Four groups of four pixels fill the 4 x 4 picture, so each packet covers exactly one row.
    for (int run = 0; run < 4; run++) {
        if (type & 8) {
            // The high bit marks a repeat packet and the low seven bits hold the count less one.
            // 0x83 therefore repeats one pixel four times, and 0x03 announces four pixels stored
            // one after another; the even groups are the stored ones.
            t.push_back(byte(run % 2 ? 0x83 : 0x03));   // a run of 4, then four raw pixels
            // One pixel follows a repeat packet and four follow a raw one. Masking with 3 keeps
            // each byte a valid index into the four-colour map.
            for (int i = 0; i < (run % 2 ? 1 : 4); i++)
                for (int b = 0; b < bpp; b++)
                    t.push_back(byte((run * 4 + i + b) & 3));
        } else {
            for (int i = 0; i < 4 * bpp; i++)
                t.push_back(byte(run * 30 + i));
        }
    }
    return t;
}

// libpng calls this with each piece of output it produces; the pointer given to png_set_write_fn
// comes back through png_get_io_ptr.
void PngAppend(png_structp png, png_bytep data, png_size_t length) {
    auto *out = static_cast<bytes_t *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

bytes_t Png(int colorType, bool interlace) {
    bytes_t out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngAppend, nullptr);
    png_set_IHDR(png, info, 6, 5, 8, colorType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
    const png_byte alpha[2] = {128, 255};
    // The palette and its alpha values have to be set before png_write_info, which writes them out
    // ahead of the pixels. The first colour is half transparent and the second opaque.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, 2);
        png_set_tRNS(png, info, alpha, 2, nullptr);
    }
    png_write_info(png, info);
    const int channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
    std::vector<png_byte> row(6 * size_t(channels));
    // Gives 7 for an Adam7 picture and 1 otherwise. All five full rows are handed over in every
    // pass and libpng picks the pixels that belong to it, so the row contents must depend on y
    // alone and not on the pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; pass++)
        for (int y = 0; y < 5; y++) {
            for (size_t i = 0; i < row.size(); i++)
                row[i] = png_byte(colorType == PNG_COLOR_TYPE_PALETTE ? (i + size_t(y)) & 1 : i * 30 + size_t(y));
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A progressive JPEG: our writer makes only baseline ones.
bytes_t ProgressiveJpeg() {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // errors through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    // With a null buffer and zero length, libjpeg allocates the memory and enlarges it as needed;
    // the final pointer and size are set by jpeg_finish_compress, and the caller has to free the
    // buffer.
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = 16;
    cinfo.image_height = 8;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the progressive scan
    // script goes on top of the defaults and must be in place before compression starts.
    jpeg_set_defaults(&cinfo);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(16 * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (size_t i = 0; i < row.size(); i++)
            row[i] = JSAMPLE(i * 5 + cinfo.next_scanline * 20);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied out before the free, since the vector does not take over libjpeg's buffer.
    bytes_t out(buffer, buffer + length);
    free(buffer);
    return out;
}

// Appends values to a byte buffer in little-endian order on any host, so the model builders can
// write a file front to back. Offsets are computed ahead of time or filled in later with put.
struct Writer {
    bytes_t b;
    void i32(int v) {
        for (int i = 0; i < 4; i++)
            b.push_back(byte(unsigned(v) >> (8 * i)));
    }
    void f32(float f) {
        int v;
        memcpy(&v, &f, 4);
        i32(v);
    }
    void i16(int v) {
        b.push_back(byte(v & 0xff));
        b.push_back(byte((v >> 8) & 0xff));
    }
    // Writes exactly width bytes, padding with zeros. A text as long as the field gets no
    // terminator, which is what the four-letter file marks need.
    void str(const char *s, size_t width) {
        for (size_t i = 0; i < width; i++)
            b.push_back(i < strlen(s) ? byte(s[i]) : 0);
    }
    // Overwrites four bytes already written; at + 4 must not go beyond the current size.
    void put(size_t at, int v) {
        for (int i = 0; i < 4; i++)
            b[at + i] = byte(unsigned(v) >> (8 * i));
    }
};

// Two frames, one tag, one surface of four vertices and two triangles.
bytes_t Md3() {
    // The file header is 108 bytes, a frame 56 and a tag 112. With two frames the tags start at
    // 220 and the surface at 444.
    const int frames = 2, verts = 4;
    Writer w;
    w.str("IDP3", 4), w.i32(15), w.str("seed", 64), w.i32(0);
    w.i32(frames), w.i32(1), w.i32(1), w.i32(0);
    w.i32(108), w.i32(108 + 56 * frames), w.i32(108 + 56 * frames + 112 * frames), w.i32(0);
    for (int f = 0; f < frames; f++) {
        for (float v : {-1.f, -1.f, -1.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 2.f})
            w.f32(v);
        w.str("frame", 16);
    }
    for (int f = 0; f < frames; f++) {
        w.str("tag_weapon", 64);
        for (float v : {0.f, float(f), 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f})
            w.f32(v);
    }
    // These offsets count from the start of the surface, whose header is 108 bytes: triangles at
    // 176, texture coordinates at 200, vertices at 232 and the end at 296. Changing a count or a
    // record size means keeping these sums in step with the writes below.
    const int shaders = 108, triangles = shaders + 68, st = triangles + 24, xyz = st + 8 * verts,
              end = xyz + 8 * verts * frames;
    w.str("IDP3", 4), w.str("surface", 64), w.i32(0), w.i32(frames), w.i32(1), w.i32(verts), w.i32(2);
    w.i32(triangles), w.i32(shaders), w.i32(st), w.i32(xyz), w.i32(end);
    w.str("models/seed/skin", 64), w.i32(0);
    for (int i : {0, 1, 2, 2, 3, 0})
        w.i32(i);
    for (int v = 0; v < verts; v++)
        w.f32(float(v & 1)), w.f32(float(v >> 1));
    // The y coordinate and the normal change with the frame, as the tag's origin does above, so
    // interpolating between the two frames has something to blend.
    for (int f = 0; f < frames; f++)
        for (int v = 0; v < verts; v++)
            w.i16(64 * v), w.i16(-64 * f), w.i16(32), w.i16(f * 0x4040);
    // The end offset at byte 104 was written as 0 and is filled in now that the size is known.
    w.put(104, int(w.b.size()));
    return w.b;
}

// A skeletal model of two frames and two bones: four vertices, each on one bone, and a tag.
bytes_t Mdr() {
    // Each frame is 56 bytes plus 48 for each bone's 3 x 4 matrix, so 152 here, and the detail
    // level starts at 408.
    const int frames = 2, bones = 2, verts = 4, frameSize = 56 + 48 * bones, lods = 104 + frameSize * frames;
    // A vertex takes 24 bytes plus 20 for its single weight. The surface is 168 + 176 + 24 + 4 =
    // 372 bytes long, which puts the tag at 408 + 12 + 372 = 792.
    const int surfaceEnd = 168 + verts * (24 + 20) + 2 * 12 + 4, tags = lods + 12 + surfaceEnd;
    Writer w;
    w.str("RDM5", 4), w.i32(2), w.str("seed", 64);
    w.i32(frames), w.i32(bones), w.i32(104), w.i32(1), w.i32(lods), w.i32(1), w.i32(tags), w.i32(tags + 36);
    for (int f = 0; f < frames; f++) {
        for (float v : {-1.f, -1.f, -1.f, 4.f, 1.f, 1.f, 0.f, 0.f, 0.f, 4.f})
            w.f32(v);
        w.str("frame", 16);
        // The matrices are identity apart from the y shift f * b, so only bone 1 moves, and only
        // in the second frame.
        for (int b = 0; b < bones; b++)
            for (float v : {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, float(f * b), 0.f, 0.f, 1.f, 0.f})
                w.f32(v);
    }
    w.i32(1), w.i32(12), w.i32(12 + surfaceEnd);
    // The last value is negative because it leads from the surface back to the start of the file,
    // 420 bytes earlier.
    w.i32(0), w.str("surface", 64), w.str("models/seed/skin", 64), w.i32(0), w.i32(-(lods + 12));
    const int triangles = 168 + verts * (24 + 20);
    w.i32(verts), w.i32(168), w.i32(2), w.i32(triangles), w.i32(1), w.i32(triangles + 24), w.i32(surfaceEnd);
    for (int v = 0; v < verts; v++) {
        for (float x : {0.f, 0.f, 1.f, float(v & 1), float(v >> 1)})
            w.f32(x);
        // One weight of 1 on bone v & 1: the odd vertices follow the moving bone and the even ones
        // stay still.
        w.i32(1), w.i32(v & 1), w.f32(1);
        for (float x : {float(v), 0.f, 0.f})
            w.f32(x);
    }
    for (int i : {0, 1, 2, 2, 3, 0})
        w.i32(i);
    w.i32(0);
    w.i32(1), w.str("tag_weapon", 32);
    return w.b;
}

// A script that names every kind of keyword once: the parse reaches each of its branches from
// the first run on.
const char everyKeyword[] = R"(textures/seed/wall
{
	qer_editorimage textures/seed/wall.tga
	q3map_lightimage textures/seed/glow.tga
	surfaceparm metalsteps
	surfaceparm nomarks
	cull twosided
	sort 6
	nopicmip
	nomipmaps
	polygonOffset
	deformVertexes wave 64 sin 0 2 0 0.5
	deformVertexes bulge 3 4 1
	deformVertexes move 0 0 3 triangle 0 1 0 0.2
	portal
	entityMergable
	tessSize 64
	light 300
	{
		map $lightmap
		rgbGen identity
	}
	{
		animMap 4 textures/seed/a.tga textures/seed/b.tga textures/seed/c.tga
		blendFunc GL_DST_COLOR GL_ONE_MINUS_SRC_ALPHA
		rgbGen wave square 0.5 0.5 0 1
		alphaGen const 0.4
		tcGen environment
		tcMod scroll 0.1 -0.2
		tcMod rotate 30
		tcMod turb 0 0.1 0 0.5
		tcMod stretch sawtooth 1 0.2 0 1
		tcMod transform 1 0 0 1 0.5 0.5
		depthWrite
		depthFunc equal
		alphaFunc GE128
	}
	{
		videoMap seed.roq
		rgbGen oneMinusEntity
		alphaGen portal 512
		tcGen vector ( 0.01 0 0 ) ( 0 0.01 0 )
		tcMod entityTranslate
		detail
	}
	{ map textures/seed/d.tga
		alphaGen lightingSpecular
		tcGen lightmap }
}
textures/seed/sky
{
	surfaceparm sky
	surfaceparm noimpact
	skyParms env/seed 512 -
	{
		clampMap textures/seed/clouds.jpg
		blendFunc add
		rgbGen const ( 0.5 0.25 1 )
		tcMod scale 2 2
	}
}
textures/seed/fog
{
	surfaceparm fog
	surfaceparm trans
	fogParms ( 0.2 0.3 0.4 ) 256
	deformVertexes autosprite2
}
textures/seed/flame
{
	deformVertexes autosprite
	deformVertexes normal 0.5 2
	deformVertexes text3
	{
		clampMap textures/seed/flame.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		alphaFunc GT0
		rgbGen identityLighting
	}
}
textures/seed/broken
{
	{
		map textures/seed/x.tga
		blendFunc filter
	unknownKeyword 1 2 3
}
)";

// Besides plain pairs it holds a tag without a shader, an empty line, spaces around the names, a
// CRLF ending and a line with no comma.
const char skin[] = "body,models/seed/body\n"
                    "head,models/seed/head.tga\n"
                    "tag_weapon,\n"
                    "\n"
                    "  legs , models/seed/legs  \r\n"
                    "broken line without a comma\n";

// The selector is the raw byte 0 or 1, whose lowest bit the fuzz target tests. The
// length-and-character constructor keeps a zero byte, which a C string would lose.
std::string Selected(char selector, const std::string &text) { return std::string(1, selector) + text; }

bool WriteText(const std::string &path, const std::string &text) {
    return Write(path, bytes_t(text.begin(), text.end()));
}

// The same text with every LF made the given line end, as other editors save it.
std::string WithLineEnds(const std::string &text, const char *end) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string(end) : std::string(1, c);
    return out;
}

// The sample data's own shader scripts.
bool WriteSampleScripts(const std::string &sample, const std::string &dir) {
    bool ok = true;
    int n = 0;
    std::error_code error;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(sample, error)) {
        if (entry.path().extension() != ".shader")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Numbering the copies keeps scripts of the same name from different folders apart. The
        // write comes before && ok, so one failure does not stop the rest.
        ok = WriteText(dir + "/sample" + std::to_string(n++) + ".shader", Selected(0, text)) && ok;
    }
    // A folder that cannot be opened sets the error, and a sample tree without a single script
    // counts as a failure too, so a wrong path does not go unnoticed.
    return ok && !error && n > 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s IMAGE_DIR MD3_DIR SCRIPT_DIR SAMPLE_DIR\n", argv[0]);
        return 2;
    }
    const std::string images = argv[1], models = argv[2], scripts = argv[3], sample = argv[4];
    const std::vector<byte> pic = Picture(5, 3);
    const struct { const char *name; bytes_t data; } seeds[] = {
        {"rle32.tga", Tga(10, 32)},
        {"rlemapped.tga", Tga(9, 8)},
        {"grey.tga", Tga(3, 8)},
        {"plain24.tga", Tga(2, 24)},
        {"shot.tga", R_EncodeTGA(pic.data(), 5, 3, 4, 0)},
        {"rgba.png", Png(PNG_COLOR_TYPE_RGB_ALPHA, false)},
        {"palette.png", Png(PNG_COLOR_TYPE_PALETTE, true)},
        {"grey.png", Png(PNG_COLOR_TYPE_GRAY, false)},
        {"baseline.jpg", R_EncodeJPEG(pic.data(), 5, 3, 4, 0, 80)},
        {"progressive.jpg", ProgressiveJpeg()},
    };
    bool ok = true;
    // An encoder that returned nothing counts as a failure and its file is not written.
    for (const auto &seed : seeds)
        ok = !seed.data.empty() && Write(images + "/" + seed.name, seed.data) && ok;
    ok = Write(models + "/seed.md3", Md3()) && ok;
    ok = Write(models + "/seed.mdr", Mdr()) && ok;
    ok = WriteText(scripts + "/every.shader", Selected(0, everyKeyword)) && ok;
    // The same script with CR and with CRLF endings, so the fuzzer starts out with each line-end
    // convention.
    ok = WriteText(scripts + "/every-cr.shader", Selected(0, WithLineEnds(everyKeyword, "\r"))) && ok;
    ok = WriteText(scripts + "/every-crlf.shader", Selected(0, WithLineEnds(everyKeyword, "\r\n"))) && ok;
    ok = WriteText(scripts + "/seed.skin", Selected(1, skin)) && ok;
    ok = WriteSampleScripts(sample, scripts) && ok;
    if (!ok)
        fprintf(stderr, "fuzz_assets_seeds: could not write every seed\n");
    return ok ? 0 : 1;
}
