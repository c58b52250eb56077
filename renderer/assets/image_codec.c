/* renderer/assets/image_codec.c — JPEG (libjpeg) and PNG (libpng) over memory buffers.
 * Both libraries leave an error by longjmp out of their error hook, so everything that must
 * survive the jump is a plain pointer declared volatile and freed after it. */
#include "renderer/assets/image_codec.h"

#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <png.h>

/* A progressive JPEG may hold any number of scans and each one costs a pass over the whole
 * picture; real pictures have a dozen at most, a hostile one thousands. */
enum { JPEG_MAX_SCANS = 256 };

static void SetMessage(char *message, size_t size, const char *text) {
    if (size == 0)
        return;
    snprintf(message, size, "%s", text);
}

/* w * h * 4 without overflow, or 0 when a side is out of range. */
static size_t PixelBytes(long width, long height, int maxSide) {
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return 0;
    /* The product is taken in 64 bits and compared with SIZE_MAX / 4, so the times 4 cannot wrap
       either: with a 32-bit size_t the limit is 1073741823 pixels, far above 8192 * 8192 =
       67108864. */
    if ((uint64_t)width * (uint64_t)height > SIZE_MAX / 4)
        return 0;
    return (size_t)width * (size_t)height * 4;
}

/* ---------------------------------------------------------------------------------------------
 * JPEG */

typedef struct {
    struct jpeg_error_mgr pub;   /* first, so the library's pointer is ours too */
    jmp_buf jump;
    char *message;
    size_t messageSize;
} jpegErrorHook_t;

static void JpegErrorExit(j_common_ptr cinfo) {
    jpegErrorHook_t *hook = (jpegErrorHook_t *)cinfo->err;
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    SetMessage(hook->message, hook->messageSize, text);
    /* libjpeg requires that error_exit does not return, as its code goes on as if the error could
       not have happened. The jump lands in the setjmp of the decoding or encoding function that
       owns the hook. */
    longjmp(hook->jump, 1);
}

/* Warnings are counted by the library (num_warnings); printing them is the caller's business. */
static void JpegQuiet(j_common_ptr cinfo) { (void)cinfo; }

static void JpegProgress(j_common_ptr cinfo) {
    /* The library calls this as it works through the file. Scans up to number 256 pass and 257
       ends the decoding. The is_decompressor test guards the cast, since a compressor's struct has
       no input_scan_number. */
    if (cinfo->is_decompressor && ((j_decompress_ptr)cinfo)->input_scan_number > JPEG_MAX_SCANS) {
        jpegErrorHook_t *hook = (jpegErrorHook_t *)cinfo->err;
        SetMessage(hook->message, hook->messageSize, "too many progressive scans");
        longjmp(hook->jump, 1);
    }
}

int Codec_DecodeJPEG(const unsigned char *data, size_t length, int maxSide, codecImage_t *out) {
    struct jpeg_decompress_struct cinfo;
    struct jpeg_progress_mgr progress;
    jpegErrorHook_t hook;
    unsigned char *volatile pixels = NULL;
    unsigned char *volatile row = NULL;

    memset(out, 0, sizeof(*out));
    /* The upper bound keeps the length whole in the later cast to unsigned long, which has 32 bits
       on Windows. */
    if (length < 4 || length > 0x7fffffffu) {
        SetMessage(out->message, sizeof(out->message), "not a JPEG file");
        return 0;
    }
    /* With cinfo zeroed its memory manager pointer is null, and jpeg_destroy_decompress then has
       nothing to release, so a jump out of jpeg_create_decompress can still run the clean-up
       below. */
    memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&hook.pub);
    hook.pub.error_exit = JpegErrorExit;
    hook.pub.output_message = JpegQuiet;
    hook.message = out->message;
    hook.messageSize = sizeof(out->message);
    /* Errors inside libjpeg come back here with the message already written by the hook. pixels
       and row may still be null, which free accepts. The jump has to be armed before the first
       library call that can fail. */
    if (setjmp(hook.jump)) {
        jpeg_destroy_decompress(&cinfo);
        free(pixels);
        free(row);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    /* This and the progress hook have to follow jpeg_create_decompress: it makes the memory
       manager and clears most of cinfo, so a progress pointer set earlier would be lost. */
    cinfo.mem->max_memory_to_use = 512L * 1024 * 1024;
    progress.progress_monitor = JpegProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, (unsigned long)length);
    jpeg_read_header(&cinfo, TRUE);

    /* The size is judged on the header alone, before jpeg_start_decompress allocates its working
       buffers. */
    size_t bytes = PixelBytes((long)cinfo.image_width, (long)cinfo.image_height, maxSide);
    if (!bytes) {
        snprintf(out->message, sizeof(out->message), "size %ux%u is outside 1..%d",
                 (unsigned)cinfo.image_width, (unsigned)cinfo.image_height, maxSide);
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    cinfo.out_color_space = JCS_RGB;   /* grey and YCbCr both come out as RGB */
    jpeg_start_decompress(&cinfo);
    /* The copy loop reads 3 bytes a pixel, and the pixel buffer is sized from image_width and
       image_height, so another component count or a scaled output would not match the buffers. */
    if (cinfo.output_components != 3 || cinfo.output_width != cinfo.image_width ||
        cinfo.output_height != cinfo.image_height) {
        SetMessage(out->message, sizeof(out->message), "unexpected output format");
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    pixels = (unsigned char *)malloc(bytes);
    row = (unsigned char *)malloc((size_t)cinfo.output_width * 3);
    if (!pixels || !row) {
        SetMessage(out->message, sizeof(out->message), "out of memory");
        jpeg_destroy_decompress(&cinfo);
        free(pixels);
        free(row);
        return 0;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            break;   /* a suspending source cannot happen over memory; stop rather than spin */
        unsigned char *dst = pixels + (size_t)y * cinfo.output_width * 4;
        for (unsigned x = 0; x < cinfo.output_width; x++) {
            dst[x * 4 + 0] = row[x * 3 + 0];
            dst[x * 4 + 1] = row[x * 3 + 1];
            dst[x * 4 + 2] = row[x * 3 + 2];
            dst[x * 4 + 3] = 255;
        }
    }
    /* Only the break above leads here short of the full height. It is handled before
       jpeg_finish_decompress, which raises an error when rows are still unread. */
    if (cinfo.output_scanline < cinfo.output_height) {
        SetMessage(out->message, sizeof(out->message), "picture data stops early");
        jpeg_destroy_decompress(&cinfo);
        free(pixels);
        free(row);
        return 0;
    }
    jpeg_finish_decompress(&cinfo);
    /* Read after the finish, because that call reads on to the end of the image and may add
       warnings. A file cut short in its picture data ends up here: libjpeg supplies an end marker
       and counts a warning. */
    out->damaged = hook.pub.num_warnings > 0;
    if (out->damaged)
        (*cinfo.err->format_message)((j_common_ptr)&cinfo, out->message);
    out->width = (int)cinfo.output_width;
    out->height = (int)cinfo.output_height;
    out->pixels = pixels;
    jpeg_destroy_decompress(&cinfo);
    free(row);
    return 1;
}

/* Where jpeg_mem_dest grows its output. It lives on the heap, set up before setjmp, so its
 * fields are still good after a jump. */
typedef struct {
    unsigned char *data;
    unsigned long length;
} jpegOutput_t;

/* What one encoding works on, read through a pointer so that nothing the setjmp below must
 * keep lives in a register across the jump. */
typedef struct {
    const unsigned char *pixels;
    int width, height, bytesPerPixel;
    size_t rowBytes;
    int quality;
} jpegJob_t;

static int EncodeJPEG(const jpegJob_t *job, unsigned char **file, size_t *fileLength, char *message,
                      size_t messageSize) {
    struct jpeg_compress_struct cinfo;
    jpegErrorHook_t hook;
    jpegOutput_t *output;
    unsigned char *volatile row = NULL;

    output = (jpegOutput_t *)calloc(1, sizeof(*output));
    if (!output) {
        SetMessage(message, messageSize, "out of memory");
        return 0;
    }

    memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&hook.pub);
    hook.pub.error_exit = JpegErrorExit;
    hook.pub.output_message = JpegQuiet;
    hook.message = message;
    hook.messageSize = messageSize;
    if (setjmp(hook.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(output->data);
        free(output);
        free(row);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    row = (unsigned char *)malloc((size_t)job->width * 3);
    if (!row) {
        SetMessage(message, messageSize, "out of memory");
        jpeg_destroy_compress(&cinfo);
        /* jpeg_mem_dest has not run yet, so output->data is still null and only the struct itself
           needs freeing. */
        free(output);
        return 0;
    }
    jpeg_mem_dest(&cinfo, &output->data, &output->length);
    cinfo.image_width = (JDIMENSION)job->width;
    cinfo.image_height = (JDIMENSION)job->height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    /* The order matters: the defaults depend on in_color_space, and they set a quality of their
       own that jpeg_set_quality then replaces. Its TRUE keeps the quantisation values within the 8
       bits that baseline JPEG allows. */
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned char *src = job->pixels + (size_t)cinfo.next_scanline * job->rowBytes;
        for (int x = 0; x < job->width; x++) {
            row[x * 3 + 0] = src[x * job->bytesPerPixel + 0];
            row[x * 3 + 1] = src[x * job->bytesPerPixel + 1];
            row[x * 3 + 2] = src[x * job->bytesPerPixel + 2];
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    /* Writes the end of the file and stores the final buffer and size in output, so both are read
       only after this. jpeg_destroy_compress does not free that buffer, which passes to the
       caller. */
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    free(row);
    *file = output->data;
    *fileLength = output->length;
    free(output);
    return 1;
}

int Codec_EncodeJPEG(const unsigned char *pixels, int width, int height, int bytesPerPixel,
                     size_t rowBytes, int quality, unsigned char **file, size_t *fileLength,
                     char *message, size_t messageSize) {
    *file = NULL;
    *fileLength = 0;
    /* libjpeg itself takes no side above 65500. *file is null by now, so a refusal leaves the
       caller nothing to free. */
    if (!pixels || width <= 0 || height <= 0 || width > 65500 || height > 65500 ||
        (bytesPerPixel != 3 && bytesPerPixel != 4)) {
        SetMessage(message, messageSize, "bad picture for JPEG");
        return 0;
    }
    jpegJob_t job = {pixels, width, height, bytesPerPixel, rowBytes, quality};
    /* 0 means packed rows: 100 pixels of 3 bytes give 300. A stated length may be larger, for
       padded rows, but a shorter one would make rows overlap and is refused below. */
    if (job.rowBytes == 0)
        job.rowBytes = (size_t)width * (size_t)bytesPerPixel;
    if (job.rowBytes < (size_t)width * (size_t)bytesPerPixel) {
        SetMessage(message, messageSize, "row length shorter than a row of pixels");
        return 0;
    }
    if (job.quality < 1)
        job.quality = 1;
    if (job.quality > 100)
        job.quality = 100;
    return EncodeJPEG(&job, file, fileLength, message, messageSize);
}

/* ---------------------------------------------------------------------------------------------
 * PNG */

typedef struct {
    const unsigned char *data;
    size_t length;
    size_t position;
    char *message;
    size_t messageSize;
} pngSource_t;

static void PngError(png_structp png, png_const_charp text) {
    pngSource_t *source = (pngSource_t *)png_get_error_ptr(png);
    SetMessage(source->message, source->messageSize, text);
    png_longjmp(png, 1);
}

static void PngWarning(png_structp png, png_const_charp text) {
    (void)png;
    (void)text;
}

static void PngRead(png_structp png, png_bytep dest, png_size_t count) {
    pngSource_t *source = (pngSource_t *)png_get_io_ptr(png);
    /* position never passes length, so the subtraction cannot wrap. png_error does not return, so
       the copy runs only when all count bytes are there. */
    if (count > source->length - source->position)
        png_error(png, "file ends early");
    memcpy(dest, source->data + source->position, count);
    source->position += count;
}

int Codec_DecodePNG(const unsigned char *data, size_t length, int maxSide, codecImage_t *out) {
    pngSource_t source;
    png_structp png;
    png_infop info = NULL;
    unsigned char *volatile pixels = NULL;
    png_bytep *volatile rows = NULL;

    memset(out, 0, sizeof(*out));
    if (length < 8 || png_sig_cmp(data, 0, 8) != 0) {
        SetMessage(out->message, sizeof(out->message), "not a PNG file");
        return 0;
    }
    source.data = data;
    source.length = length;
    source.position = 0;
    source.message = out->message;
    source.messageSize = sizeof(out->message);
    /* source goes in as the error pointer here and as the read pointer in png_set_read_fn, so
       PngError and PngRead share it. It is filled in first because the creation itself can already
       report an error. */
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngError, PngWarning);
    if (!png) {
        SetMessage(out->message, sizeof(out->message), "out of memory");
        return 0;
    }
    info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, NULL, NULL);
        SetMessage(out->message, sizeof(out->message), "out of memory");
        return 0;
    }
    /* png and info are set before this point and not changed until they are destroyed, so they
       hold after a jump without volatile; pixels and rows are assigned later and need it. */
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, NULL);
        free(pixels);
        free(rows);
        return 0;
    }
    png_set_read_fn(png, &source, PngRead);
    /* With these limits png_read_info raises an error for a header with a larger side, before
       memory for the picture is asked for. */
    png_set_user_limits(png, (png_uint_32)maxSide, (png_uint_32)maxSide);
    /* Text and other side chunks are never used; cap what one of them may make us allocate. */
    png_set_chunk_malloc_max(png, 8u * 1024 * 1024);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, NULL, NULL, NULL);
    size_t bytes = PixelBytes((long)width, (long)height, maxSide);
    if (!bytes) {
        snprintf(out->message, sizeof(out->message), "size %ux%u is outside 1..%d", (unsigned)width,
                 (unsigned)height, maxSide);
        png_destroy_read_struct(&png, &info, NULL);
        return 0;
    }
    /* Every layout the format allows comes out as 8-bit RGBA. */
    png_set_expand(png);
    /* The expansion turns a palette into RGB, small greys into 8 bits and tRNS into alpha; this
       call brings 16-bit channels down to 8. A 16-bit grey pixel thus goes from 2 bytes to 1, then
       to 3 as RGB and 4 with the filler. */
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    /* The filler is added just where no alpha arises otherwise: with a tRNS chunk the expansion
       already makes one. */
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    /* Applies the conversions to info, so that png_get_rowbytes reports the converted row. libpng
       writes that many bytes through each row pointer, so a length other than width * 4 would not
       fit the layout of pixels. */
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t)width * 4) {
        SetMessage(out->message, sizeof(out->message), "unexpected output format");
        png_destroy_read_struct(&png, &info, NULL);
        return 0;
    }
    pixels = (unsigned char *)malloc(bytes);
    rows = (png_bytep *)malloc(sizeof(png_bytep) * height);
    if (!pixels || !rows) {
        SetMessage(out->message, sizeof(out->message), "out of memory");
        png_destroy_read_struct(&png, &info, NULL);
        free(pixels);
        free(rows);
        return 0;
    }
    for (png_uint_32 y = 0; y < height; y++)
        rows[y] = pixels + (size_t)y * width * 4;
    /* Writes straight into pixels through the row table. Unlike a JPEG, a file that ends in its
       picture data fails as a whole: the error from PngRead jumps to the clean-up and both buffers
       are freed. */
    png_read_image(png, rows);
    /* What follows the picture data (text, time stamps) is never needed: stop here, so damage
     * after the last picture chunk costs nothing. */
    png_destroy_read_struct(&png, &info, NULL);
    free(rows);
    out->width = (int)width;
    out->height = (int)height;
    out->pixels = pixels;
    return 1;
}
