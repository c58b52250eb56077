// renderer/assets/image_codec.h — the JPEG and PNG codecs behind image.h, in plain C.
// libjpeg and libpng report errors by longjmp; keeping every call to them in C means no C++
// object with a destructor ever lies between their setjmp and longjmp.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Outcome of a decode. On success *pixels is a malloc'd block of width * height * 4 bytes,
// RGBA, top row first, which the caller frees with free(). On failure *pixels is null and the
// message says why (without the file name, which the caller adds).
typedef struct {
    unsigned char *pixels;
    int width;
    int height;
    int damaged;          // decoded, but the codec had to patch over damaged data
    char message[200];
} codecImage_t;

// Decodes a JPEG or PNG held in memory. maxSide caps both sides before any pixel memory is
// taken. Returns 1 on success.
int Codec_DecodeJPEG(const unsigned char *data, size_t length, int maxSide, codecImage_t *out);
int Codec_DecodePNG(const unsigned char *data, size_t length, int maxSide, codecImage_t *out);

// Compresses rows of 3 (RGB) or 4 (RGBA, alpha dropped) bytes a pixel, top row first, rowBytes
// apart, at the given quality (1..100). On success *file is a malloc'd block of *fileLength
// bytes for the caller to free() and 1 is returned; on failure 0 and the message.
int Codec_EncodeJPEG(const unsigned char *pixels, int width, int height, int bytesPerPixel,
                     size_t rowBytes, int quality, unsigned char **file, size_t *fileLength,
                     char *message, size_t messageSize);

#ifdef __cplusplus
}
#endif
