// The image registry: pictures by game path over the asset decoders, their upload sizes, and
// the registration statistics every created image adds to.
#include "renderer/tr_local.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

std::string R_ImageKey(const char *name) {
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(tolower(c)); });
    return key;
}

uint32_t R_ImageUploadBytes(int w, int h, bool mipmap) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    uint32_t bytes = uint32_t(4u * uint32_t(w) * uint32_t(h));
    while (mipmap && (w > 1 || h > 1)) {
        w = std::max(w >> 1, 1);
        h = std::max(h >> 1, 1);
        bytes += uint32_t(4u * uint32_t(w) * uint32_t(h));
    }
    return bytes;
}

static int R_PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n && p < IMAGE_MAX_SIDE)
        p <<= 1;
    return p;
}

// Point-samples the picture to the upload size; a picture already that size is used as it is.
static std::vector<byte> R_Resample(const byte *rgba, int w, int h, int outW, int outH) {
    std::vector<byte> out(size_t(outW) * size_t(outH) * 4);
    for (int y = 0; y < outH; y++) {
        const int sy = int(int64_t(y) * h / outH);
        for (int x = 0; x < outW; x++) {
            const int sx = int((int64_t(x) * w) / outW);
            memcpy(&out[(size_t(y) * outW + x) * 4], &rgba[(size_t(std::min(sy, h - 1)) * w + sx) * 4], 4);
        }
    }
    return out;
}

static byte gammaTable[256];
static bool gammaIdentity = true;

void R_SetGammaTable(float gamma) {
    // Out of range or not a number: the nearest sensible curve, as the setting's slider allows.
    gamma = std::isfinite(gamma) ? std::clamp(gamma, 0.5f, 3.0f) : 1.0f;
    gammaIdentity = gamma == 1.0f;
    for (int i = 0; i < 256; i++) {
        const float v = gammaIdentity ? float(i) : 255.0f * std::pow(float(i) / 255.0f, 1.0f / gamma) + 0.5f;
        gammaTable[i] = byte(std::clamp(int(v), 0, 255));
    }
}

byte R_Gamma(byte value) { return gammaIdentity ? value : gammaTable[value]; }

static void R_CountImage(const image_t &image) {
    registrationStats_t &s = tr.stats;
    const uint32_t bytes = R_ImageUploadBytes(image.uploadWidth, image.uploadHeight, image.flags & IMG_MIPMAP);
    s.imageCount++;
    s.uploadedBytes += bytes;
    s.unclampedBytes += bytes;   // nothing here clamps, so nothing is ever reduced
    if (bytes > s.biggestBytes) {
        s.biggestBytes = bytes;
        Q_strncpyz(s.biggestName, image.name.c_str(), sizeof(s.biggestName));
    }
}

// A buffer of pixels as the back end keeps it: alive until the back end lets go of it.
template <class bytes_t>
static vkHandedPixels_t R_HandOver(bytes_t &&pixels) {
    using held_t = std::decay_t<bytes_t>;
    auto *held = new held_t(std::move(pixels));
    vkHandedPixels_t handed;
    handed.rgba = held->data();
    handed.owner = std::unique_ptr<void, void (*)(void *)>(held, [](void *bytes) { delete static_cast<held_t *>(bytes); });
    return handed;
}

// rgba is the caller's to keep, or else held by handed, which may then go to the back end.
static image_t *R_MakeImage(const char *name, const byte *rgba, vkHandedPixels_t handed, int width,
                            int height, int flags) {
    // The back end's uploads share its state with the list the render thread may be executing.
    R_WaitRenderThreadIdle();
    if (!tr.backend || width < 1 || height < 1 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE)
        return nullptr;
    auto image = std::make_unique<image_t>();
    image->name = name;
    image->flags = flags;
    image->width = width;
    image->height = height;
    int w = width, h = height;
    if (!(flags & IMG_NOSCALE)) {
        const int upW = R_PowerOfTwoAtLeast(w), upH = R_PowerOfTwoAtLeast(h);
        const bool roundDown = R_CvarInt("r_roundImagesDown") != 0;
        w = (roundDown && upW > w) ? upW / 2 : upW;
        h = (roundDown && upH > h) ? upH / 2 : upH;
        if (flags & IMG_PICMIP) {
            const int picmip = std::clamp(R_CvarInt("r_picmip"), 0, 16);
            if (tr.world || R_CvarInt("r_nomip") == 0) {
                w >>= picmip;
                h >>= picmip;
            }
        }
    }
    const int largest = std::max(tr.config.maxTextureSize, 1);
    while (w > largest || h > largest) {
        w = std::max(w >> 1, 1);
        h = std::max(h >> 1, 1);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    image->uploadWidth = w;
    image->uploadHeight = h;

    std::vector<byte> scaled;
    const byte *pixels = rgba;
    if (w != width || h != height) {
        scaled = R_Resample(rgba, width, height, w, h);
        pixels = scaled.data();
    }
    if (!gammaIdentity && !(flags & IMG_NOGAMMA)) {
        if (scaled.empty())
            scaled.assign(rgba, rgba + size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < scaled.size(); i += 4)
            for (size_t k = 0; k < 3; k++)
                scaled[i + k] = gammaTable[scaled[i + k]];
        pixels = scaled.data();
    }
    // Compressed: the world's pictures (mipmapped and subject to picmip), never the lightmaps,
    // menu pictures or movie frames, whose detail shows.
    const bool compress = tr.compressPictures && (flags & IMG_MIPMAP) && (flags & IMG_PICMIP) && !(flags & IMG_NOSCALE);
    // Pixels made here are handed over too: they would be freed on return anyway. The caller's
    // own, not handed, are only lent.
    if (!scaled.empty())
        handed = R_HandOver(std::move(scaled));
    else if (!handed.owner)
        handed.rgba = pixels;
    const vkStatus_t made = tr.backend->CreateImage(uint32_t(w), uint32_t(h), std::move(handed), flags & IMG_MIPMAP,
                                                    &image->vk, R_CvarInt("r_texturebits"), compress);
    if (made == vkStatus_t::Failed)
        R_Error(ERR_FATAL, "%s", tr.backend->Error());
    R_CountImage(*image);
    image_t *kept = image.get();
    tr.images.push_back(std::move(image));
    return kept;
}

image_t *R_CreateImage(const char *name, const byte *rgba, int width, int height, int flags) {
    return R_MakeImage(name, rgba, vkHandedPixels_t{}, width, height, flags);
}

image_t *R_CreateImage(const char *name, imageRGBA_t &&picture, int flags) {
    const byte *rgba = picture.pixels.data();
    const int width = picture.width, height = picture.height;
    return R_MakeImage(name, rgba, R_HandOver(std::move(picture.pixels)), width, height, flags);
}

// The time the pictures found since the last report took: read and decoded, then made into
// images (scaled, mipmapped and handed to the back end).
static pictureTimes_t pictureTimes;

static double R_Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

pictureTimes_t R_TakePictureTimes() {
    const pictureTimes_t times = pictureTimes;
    pictureTimes = pictureTimes_t{};
    return times;
}

void R_AddUploadTime(double seconds) { pictureTimes.uploadSeconds += seconds; }

image_t *R_FindImageFile(const char *name, int flags) {
    if (!name || !name[0])
        return nullptr;
    const std::string key = R_ImageKey(name);
    if (auto it = tr.imagesByName.find(key); it != tr.imagesByName.end())
        return it->second;
    imageRGBA_t picture;
    bool loaded = false;
    double seconds = 0;
    if (!R_TakePrefetchedPicture(key, picture, &loaded, &seconds)) {
        const double start = R_Seconds();
        loaded = R_LoadImage(name, picture);
        seconds = R_Seconds() - start;
    }
    const double decoded = R_Seconds();
    pictureTimes.decodeSeconds += seconds;
    if (!loaded)
        return nullptr;
    pictureTimes.count++;
    image_t *image = R_CreateImage(name, std::move(picture), flags);
    pictureTimes.uploadSeconds += R_Seconds() - decoded;
    if (image)
        tr.imagesByName[key] = image;
    return image;
}

void R_InitImages() {
    // r_ext_compress_textures is latched: the choice holds until the pictures are made again.
    tr.compressPictures = false;
    if (R_CvarInt("r_ext_compress_textures") != 0) {
        tr.compressPictures = tr.backend && tr.backend->SamplesCompressedPictures();
        R_Printf(PRINT_ALL, tr.compressPictures
                                ? "...uploading world pictures compressed (BC1, and BC3 with alpha)\n"
                                : "...the device samples no BC1 and BC3 pictures: world pictures uploaded uncompressed\n");
    }
    const char *gamma = R_CvarString("r_gamma");
    R_SetGammaTable(gamma[0] ? float(atof(gamma)) : 1.0f);
    // The default picture: a grey field with a bright frame, so a missing texture is obvious.
    enum { SIZE = 16 };
    byte pixels[SIZE * SIZE * 4];
    for (int y = 0; y < SIZE; y++)
        for (int x = 0; x < SIZE; x++) {
            const bool edge = x == 0 || y == 0 || x == SIZE - 1 || y == SIZE - 1;
            byte *p = &pixels[(y * SIZE + x) * 4];
            p[0] = p[1] = p[2] = edge ? 255 : 32;
            p[3] = 255;
        }
    tr.defaultImage = R_CreateImage("*default", pixels, SIZE, SIZE, IMG_MIPMAP);
    memset(pixels, 255, sizeof(pixels));
    tr.whiteImage = R_CreateImage("*white", pixels, 8, 8, 0);
    tr.dlightImage = R_DlightImage();
}

void R_DeleteImages() {
    if (tr.backend)
        for (const auto &image : tr.images)
            if (image->vk)
                tr.backend->DestroyImage(image->vk);
    tr.images.clear();
    tr.imagesByName.clear();
    tr.defaultImage = tr.whiteImage = tr.dlightImage = nullptr;
    std::fill(std::begin(tr.scratch), std::end(tr.scratch), nullptr);
}
