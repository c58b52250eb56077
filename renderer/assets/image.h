// renderer/assets/image.h — the renderer's pictures: TGA, JPEG and PNG decoded to RGBA8, and
// the screenshot writers (JPEG, TGA).
//
// Every decoder takes the file's bytes and its name (for messages) and treats the bytes as
// hostile. A bad file never stops the renderer: the decoders return false with a message that
// names the file, and the loaders print it as a warning and return false, so the caller puts
// its default image in the picture's place.
#pragma once
#include "shared/q_shared.h"

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// No side of a picture may exceed this; 8192 x 8192 x 4 bytes is the most a picture may cost.
enum { IMAGE_MAX_SIDE = 8192 };

// Bytes a decoder writes every one of: a resize leaves them unset instead of clearing what the
// decoding overwrites at once. A decoder fills such a buffer of its own and hands it over only
// once every byte is written, so no error path leaves an unset byte to be read.
template <class T>
struct unclearedAllocator_t : std::allocator<T> {
    template <class U> struct rebind { using other = unclearedAllocator_t<U>; };
    unclearedAllocator_t() = default;
    template <class U> unclearedAllocator_t(const unclearedAllocator_t<U> &) noexcept {}
    template <class U> void construct(U *at) noexcept { ::new (static_cast<void *>(at)) U; }
    template <class U, class... Args> void construct(U *at, Args &&...args) {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }
};
using pictureBytes_t = std::vector<byte, unclearedAllocator_t<byte>>;

// A decoded picture: width * height pixels of 4 bytes R, G, B, A, top row first.
struct imageRGBA_t {
    int width = 0;
    int height = 0;
    pictureBytes_t pixels;
};

// The decoders. true and the picture, or false and *why (when given) naming the file. A JPEG
// whose data libjpeg had to patch over (cut short, say) still decodes, with a warning in *why.
bool R_DecodeTGA(const char *name, const void *data, size_t length, imageRGBA_t &out, std::string *why);
bool R_DecodeJPEG(const char *name, const void *data, size_t length, imageRGBA_t &out, std::string *why);
bool R_DecodePNG(const char *name, const void *data, size_t length, imageRGBA_t &out, std::string *why);

// Picks the decoder by the file's signature, not its name: the game's data names pictures
// ".tga" whose file is a JPEG. Bytes without a JPEG or PNG signature are read as TGA.
bool R_DecodeImage(const char *name, const void *data, size_t length, imageRGBA_t &out, std::string *why);

// Loads a picture by its game path through the file system. The extension given (or ".tga"
// when there is none) is tried first, then ".tga", ".jpg" and ".png" in that order.
// A missing picture returns false silently; a damaged one prints a warning naming the file and
// returns false. *foundName (when given) receives the path that was read.
bool R_LoadImage(const char *name, imageRGBA_t &out, std::string *foundName = nullptr);

// R_LoadImage in its two steps, for a loader that decodes elsewhere than it reads: the first
// file the name finds (in R_LoadImage's order), read whole through the file system, then freed.
// The decoding is R_DecodeImage's on the file's bytes under the file's name.
struct pictureFile_t {
    std::string name;            // the path that was read
    void *bytes = nullptr;
    size_t length = 0;
    bool crcPending = false;     // read with crcLater: the pak entry's CRC the bytes still owe
    unsigned crc = 0;
};
// false when no file is found. With crcLater a pak entry's CRC is left for R_PictureFileIntact,
// which a decoding thread may call; a file that fails it is to be read again without crcLater,
// which refuses the damaged entry as ever and goes on to the next kind of file.
bool R_ReadPictureFile(const char *name, pictureFile_t &file, bool crcLater = false);
bool R_PictureFileIntact(const pictureFile_t &file);
void R_FreePictureFile(pictureFile_t &file);
void R_WarnPicture(const std::string &why);   // a decoder's message as R_LoadImage prints it; none when empty

// Screenshot writers. Pixels are bytesPerPixel (3 RGB or 4 RGBA) bytes each, top row first,
// rowBytes apart (0: rows are packed). The file's bytes come back; empty when the input is
// unusable (a message is printed).
std::vector<byte> R_EncodeJPEG(const byte *pixels, int width, int height, int bytesPerPixel,
                               size_t rowBytes, int quality);
// Uncompressed TGA: 24-bit from RGB, 32-bit with its alpha from RGBA, stored top row first.
std::vector<byte> R_EncodeTGA(const byte *pixels, int width, int height, int bytesPerPixel,
                              size_t rowBytes);
// Uncompressed 24-bit BMP: bottom row first, each row padded to 4 bytes; an alpha is dropped.
// A bitmap for the clipboard is the file without its first BMP_FILE_HEADER bytes.
enum { BMP_FILE_HEADER = 14, BMP_INFO_HEADER = 40 };
std::vector<byte> R_EncodeBMP(const byte *pixels, int width, int height, int bytesPerPixel,
                              size_t rowBytes);
