// renderer/vk/vk_backend.h — the Vulkan back end's core: device, swapchain, frames, uploads,
// the 2-D and 3-D pipelines and the screenshot read-back.
//
// Nothing here is linked against the Vulkan loader: every entry point is resolved through the
// vkGetInstanceProcAddr the caller hands in (the window layer's loader in the program, a wrapper
// in the tests), so a test can make any call report a chosen result.
//
// Results: every call that can fail returns a vkStatus_t. A lost device is a result of its own:
// it is reported once (print and callback), then every later call answers vkStatus_t::DeviceLost
// without touching the device, and Shutdown still works. Any other failure is vkStatus_t::Failed
// with the reason in Error(); the caller decides whether that ends the program.
#pragma once

#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class vkStatus_t { Ok, DeviceLost, Failed };

// Print levels of the renderer's print service: 0 always, 1 developer only, 2 warning, 3 error.
enum { VKP_ALL = 0, VKP_DEVELOPER = 1, VKP_WARNING = 2, VKP_ERROR = 3 };

// How pictures are sampled: linear or nearest within a level, and whether mip levels are used
// and blended between.
struct vkTextureFilter_t {
    bool linear = true;
    bool mipmaps = true;
    bool mipLinear = false;
    bool anisotropic = false;   // as sharp as the device allows at grazing angles (up to 16 samples)
    bool operator==(const vkTextureFilter_t &o) const {
        return linear == o.linear && mipmaps == o.mipmaps && mipLinear == o.mipLinear && anisotropic == o.anisotropic;
    }
};

struct vkBackendDesc_t {
    PFN_vkGetInstanceProcAddr getInstanceProcAddr = nullptr;
    std::vector<const char *> instanceExtensions;   // what the window layer needs for its surface
    std::function<bool(VkInstance, VkSurfaceKHR *)> makeSurface;
    uint32_t width = 0, height = 0;                   // render size in window pixels
    std::function<void(int level, const char *text)> print;    // optional
    std::function<void(const char *callText)> deviceLost;      // optional; once per back end
    // The folder of the driver's pipeline cache file between runs; empty: none is read or written.
    std::string pipelineCacheFolder;
    vkTextureFilter_t textureFilter;
};

// The pipeline cache file: this header, then exactly dataSize bytes the driver gave for its
// pipeline cache. All little-endian.
constexpr const char *VK_PIPELINE_CACHE_FILE = "vk_pipeline_cache.bin";
constexpr uint32_t VK_PIPELINE_CACHE_MAGIC = 0x564B5043;   // "CPKV"
constexpr uint32_t VK_PIPELINE_CACHE_VERSION = 1;
// Far above what a driver keeps for this game's pipelines: a file that states more is not
// read, so its size can never become an allocation.
constexpr uint32_t VK_PIPELINE_CACHE_MAX_BYTES = 128u << 20;
struct pipelineCacheHeader_t {
    uint32_t magic;
    uint32_t version;
    uint32_t dataSize;        // never 0 in a valid file
    uint32_t dataHash;        // vk_fnv1a of the blob
    uint32_t vendorID;        // the device and driver the blob was made by
    uint32_t deviceID;
    uint32_t driverVersion;
    uint8_t pipelineCacheUUID[VK_UUID_SIZE];
};
static_assert(sizeof(pipelineCacheHeader_t) == 44, "the pipeline cache file's header");

// FNV-1a, 32 bits.
uint32_t vk_fnv1a(const void *data, size_t length);

// What a pipeline cache file is good for on a device.
enum class vkCacheFile_t {
    Usable,           // the blob may seed the driver's cache
    Missing,          // no file, or one that cannot be read: ignored without a word
    Short,            // shorter than its header or its data: ignored without a word
    HeaderMismatch,   // another format, device or driver, or a length the header does not give
    HashMismatch,     // the blob is damaged
};
// Checks a header against the file's length and the device in use.
vkCacheFile_t vk_check_pipeline_cache_header(const pipelineCacheHeader_t &header, uint64_t fileLength,
                                             const VkPhysicalDeviceProperties &device);
// Checks a whole file held in memory; when usable, *blob and *blobSize give the driver's part.
vkCacheFile_t vk_check_pipeline_cache_file(const uint8_t *bytes, size_t length,
                                           const VkPhysicalDeviceProperties &device, const uint8_t **blob,
                                           uint32_t *blobSize);
// Reads and checks the file at path; when usable, *blob holds the driver's part, else it is empty.
vkCacheFile_t vk_read_pipeline_cache_file(const char *path, const VkPhysicalDeviceProperties &device,
                                          std::vector<uint8_t> *blob);
// The message a rejected file is ignored with (developer level), or null.
const char *vk_pipeline_cache_message(vkCacheFile_t check);

// One texture: the caller keeps the pointer, the back end owns the object.
struct vkImage_t;

// A 2-D picture in the window's pixel space: origin top-left, y down.
struct vkPicture_t {
    float x, y, w, h;
    float s1, t1, s2, t2;
    float rgba[4];
    vkImage_t *image;   // nullptr draws the colour alone
};

// A vertex of 3-D geometry: position, texture and lightmap coordinates, a colour that scales both.
struct vkWorldVertex_t {
    float xyz[3];
    float st[2];
    float lightmap[2];
    uint8_t rgba[4];
};
static_assert(sizeof(vkWorldVertex_t) == 32, "the world pipeline's vertex layout");

// How a draw of 3-D geometry meets the frame: blending, depth and facing. The default is an
// opaque, depth-tested, depth-writing draw of both faces. Each distinct state is a pipeline of
// its own, made the first time a frame asks for it.
// Fragments a draw keeps by their alpha: every one, or those that pass the test; the rest leave
// no colour and no depth, so a grille or foliage shows its holes.
enum vkAlphaTest_t : uint8_t { VK_ALPHA_TEST_NONE, VK_ALPHA_TEST_GT0, VK_ALPHA_TEST_LT128, VK_ALPHA_TEST_GE128 };

// A draw's use of the depth buffer's stencil: none; marking the pixels it passes the depth test
// at (and nothing else: no colour, no depth); or drawing only over the marked pixels. The marks
// are cleared with the view's depth.
enum vkStencil_t : uint8_t { VK_STENCIL_NONE, VK_STENCIL_MARK, VK_STENCIL_INSIDE };

struct vkDrawState_t {
    bool blend = false;
    VkBlendFactor srcBlend = VK_BLEND_FACTOR_ONE, dstBlend = VK_BLEND_FACTOR_ZERO;
    bool depthTest = true, depthWrite = true;
    VkCullModeFlags cull = VK_CULL_MODE_NONE;   // counter-clockwise triangles face the viewer
    bool polygonOffset = false;                 // pulled towards the viewer, for decals
    bool wireframe = false;                     // lines, where the device draws them; else filled
    vkAlphaTest_t alphaTest = VK_ALPHA_TEST_NONE;
    // The picture is multiplied by a second one, its lightmap. The back end sets it from the
    // draw's own lightmap; a definition made ahead of the draws names it for the pipeline it wants.
    bool lightmap = false;
    vkStencil_t stencil = VK_STENCIL_NONE;
};

// Two states with the same key draw with the same pipeline.
uint32_t vk_draw_state_key(const vkDrawState_t &state);

// The depth format holds a stencil.
bool vk_format_has_stencil(VkFormat format);

// A rectangle of the frame in window pixels, origin top-left; an empty one is the whole frame.
struct vkViewport_t {
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
};

// 3-D indexed triangles. viewProj is column-major and maps to Vulkan's clip space
// (y down, depth 0 near .. 1 far); depth test is less-or-equal.
struct vkGeometry_t {
    const vkWorldVertex_t *vertices;
    uint32_t numVertices;
    const uint32_t *indices;
    uint32_t numIndices;
    vkImage_t *texture;    // nullptr: white
    vkImage_t *lightmap;   // nullptr: none, the picture alone
    float viewProj[16];
    vkDrawState_t state{};
    vkViewport_t viewport{};   // clip space maps to this rectangle, and nothing is drawn outside it
    // Within the viewport, the only part drawn; empty: all of it. The depth a new view clears is
    // the viewport's, whatever this holds.
    vkViewport_t scissor{};
    bool clearDepth = false;   // the rectangle's depth is cleared first: a new 3-D view begins
    // The vertex colour's red, green and blue are multiplied by this before the pictures: light
    // above full, which an 8-bit colour cannot hold. Alpha is never scaled.
    float colorScale = 1.0f;
};

// What the back end holds, for the diagnostics report.
struct vkBackendStats_t {
    uint64_t geometryBufferBytes = 0;   // one frame slot's geometry buffer, as made at start-up
    uint64_t stagingBytes = 0;          // 0 before the first upload
    uint32_t pipelines = 0;
    uint32_t pipelineDefs = 0;          // world draw states known, made or not yet made
    uint32_t flushCount = 0;            // uploads that submitted staged bytes
    uint32_t maxFlushBytes = 0;         // the most one of them submitted
    uint32_t renderWidth = 0, renderHeight = 0;
};

// What one recorded frame asked of the device, for the frame-cost report. Draws and pipeline
// binds are counted in every frame; the pixels only in a frame the caller asks to be counted,
// since they take a pass over every triangle.
struct vkFrameCounts_t {
    uint32_t draws = 0;            // indexed draws recorded
    uint32_t pipelineBinds = 0;    // pipeline changes between them
    uint32_t renderPasses = 0;
    bool pixelsCounted = false;
    double opaquePixels = 0;       // rasterised area of draws without blending, in frame pixels
    double blendedPixels = 0;      // the same for blended draws and the 2-D pictures
    uint32_t frameWidth = 0, frameHeight = 0;
};

// Whether the rasteriser leaves out a triangle for its facing under this cull mode, from the sum
// x0 y1 - x1 y0 + x1 y2 - x2 y1 + x2 y0 - x0 y2 of its corners in frame (or normalised device)
// coordinates, y down. The device's rule: a = -1/2 of that sum, positive for a counter-clockwise
// triangle, the front face.
inline bool vk_facing_culled(double shoelace, VkCullModeFlags cull) {
    const bool front = -0.5 * shoelace > 0;
    return (front && (cull & VK_CULL_MODE_FRONT_BIT)) || (!front && (cull & VK_CULL_MODE_BACK_BIT));
}

// The frame pixels a draw's triangles cover as the rasteriser sees them: each triangle is taken
// to clip space, cut at the sides, the near and the far plane, mapped to the viewport and, unless
// culled by its facing (counter-clockwise faces the viewer), its area is added. Depth and alpha
// tests are not applied: this is the shading work asked for, before anything is rejected. A
// scissor (frame pixels, empty for none) cuts the triangles further.
double vk_rasterised_area(const float viewProj[16], float viewportX, float viewportY, float viewportWidth,
                          float viewportHeight, VkCullModeFlags cull, const vkWorldVertex_t *vertices,
                          uint32_t numVertices, const uint32_t *indices, uint32_t numIndices,
                          const vkViewport_t &scissor = {});
// The smallest rectangle of whole frame pixels holding every triangle as cut by the clip volume
// and mapped to the viewport, whatever its facing; empty (width 0) when none is left. The points
// are xyz triples stride bytes apart.
vkViewport_t vk_clipped_bounds(const float viewProj[16], const vkViewport_t &viewport, const float *xyz,
                               size_t stride, uint32_t numPoints, const uint32_t *indices, uint32_t numIndices);

// No memory type fits.
constexpr uint32_t VK_MEMORY_TYPE_NONE = UINT32_MAX;

// The format a picture asks for at textureBits: 16 gives R5G6B5 when every texel is opaque,
// A1R5G5B5 when every alpha is 0 or 255, else R4G4B4A4; other depths give R8G8B8A8.
VkFormat vk_wanted_picture_format(const uint8_t *rgba, size_t texels, int textureBits);
uint32_t vk_texel_bytes(VkFormat format);
// RGBA8 texels written in one of the formats vk_wanted_picture_format gives, or B4G4R4A4.
void vk_pack_texels(VkFormat format, const uint8_t *rgba, size_t texels, uint8_t *out);
// The next mip level of a w x h RGBA8 level: each texel the rounded mean of a 2x2 block, a side
// of 1 staying 1 (an odd side's last texel is counted twice). dst holds max(w/2,1) x max(h/2,1).
void vk_half_level(const uint8_t *src, uint32_t w, uint32_t h, uint8_t *dst);

// How a picture's levels reach its image: through the staging buffer and a copy command, or
// written by the CPU straight into a linear image in memory it sees. Direct only on a CPU
// device, where linear and optimal images are the same memory to the rasteriser, and only where
// the format in linear tiling is sampled, filtered and copied into (a movie frame's new pixels
// still come through staging), and a linear image of the picture's size and levels can be made
// (linearImageResult and linearLimits: the device's answer for that format, 2-D, linear tiling,
// sampled and copied into).
enum class vkPicturePath_t { Staged, Direct };
vkPicturePath_t vk_picture_path(VkPhysicalDeviceType deviceType, VkFormatFeatureFlags linearFeatures,
                                VkResult linearImageResult, const VkImageFormatProperties &linearLimits,
                                uint32_t width, uint32_t height, uint32_t levels);
// One level's RGBA8 texels in the format, written to memory at layout.offset with each row
// (of texels, or of 4 x 4 blocks) layout.rowPitch bytes after the one before; what lies
// between rows is left as it was.
void vk_write_level(VkFormat format, const uint8_t *rgba, uint32_t width, uint32_t height,
                    const VkSubresourceLayout &layout, uint8_t *memory);

// Block-compressed pictures (vk_blocks.cpp): BC1 (opaque, 8 bytes a 4 x 4 block) and BC3 (with
// alpha, 16 bytes). A block's texels are RGBA8, row after row.
bool vk_is_block_format(VkFormat format);
// The bytes a level of width x height takes in the format, whole blocks for a block format.
VkDeviceSize vk_level_bytes(VkFormat format, uint32_t width, uint32_t height);
void vk_encode_bc1_block(const uint8_t rgba[64], uint8_t out[8]);
void vk_encode_bc3_block(const uint8_t rgba[64], uint8_t out[16]);
// A whole level of RGBA8 texels, top row first, as blocks row after row.
void vk_encode_blocks(VkFormat format, const uint8_t *rgba, uint32_t width, uint32_t height, uint8_t *out);
// The format a picture takes when compressed: BC1 when every texel is opaque, else BC3.
VkFormat vk_compressed_picture_format(const uint8_t *rgba, size_t texels);

// The first memory type allowed by typeBits whose flags hold every bit of properties, or
// VK_MEMORY_TYPE_NONE.
uint32_t vk_match_memory_type(const VkPhysicalDeviceMemoryProperties &memory, uint32_t typeBits,
                              VkMemoryPropertyFlags properties);

// The search every allocation makes: the asked properties, else the first of these relaxed sets
// that some allowed type holds: without host-coherent, without host-coherent and host-cached,
// only device-local, none at all. *used gets the set that matched; VK_MEMORY_TYPE_NONE when
// typeBits names no type of the device.
uint32_t vk_relaxed_memory_type(const VkPhysicalDeviceMemoryProperties &memory, uint32_t typeBits,
                                VkMemoryPropertyFlags properties, VkMemoryPropertyFlags *used);

// What a device's memory layout makes of the per-frame geometry buffers and the staging buffer.
struct vkBufferSizes_t {
    uint64_t deviceLocal = 0;      // the device-local heap, as the start-up line reports it
    uint64_t mappableLocal = 0;    // the heap of the first device-local, host-coherent type
    uint64_t geometry = 0;         // each per-frame geometry buffer
    uint64_t stagingPrealloc = 0;  // the staging buffer made at start-up when large
};
vkBufferSizes_t vk_buffer_sizes(const VkPhysicalDeviceMemoryProperties &memory);

// The swapchain width for a chosen width: older PowerVR drivers corrupt the scan-out of a width
// that is not a multiple of 32, so theirs is rounded down, but never below minWidth nor to 0.
uint32_t vk_swapchain_width(const VkPhysicalDeviceProperties &device, uint32_t width, uint32_t minWidth);

// The enumerator name of a result, or "code %i" for one without a name.
std::string vk_result_name(VkResult result);

struct vkBackendState_t;

// Pixels handed to the back end with what frees them: it lets go of them once it has written
// them, on whichever thread wrote them. Without an owner they are only lent: the caller keeps
// them, and the back end copies what it needs past the call.
struct vkHandedPixels_t {
    const uint8_t *rgba = nullptr;
    std::unique_ptr<void, void (*)(void *)> owner{ nullptr, nullptr };
};

class vkBackend_t {
public:
    vkBackend_t();
    ~vkBackend_t();
    vkBackend_t(const vkBackend_t &) = delete;
    vkBackend_t &operator=(const vkBackend_t &) = delete;

    // Instance, surface, device, swapchain, pipelines and the white image. On failure what was
    // made is kept for Shutdown, which the destructor also runs.
    vkStatus_t Init(const vkBackendDesc_t &desc);
    // Waits for the device (unless it is lost) and destroys everything in reverse order.
    void Shutdown();

    const char *Error() const;          // the last failure's message
    bool DeviceLost() const;
    const char *DeviceLostAt() const;   // the call that first reported the loss, at most 63 chars

    // Textures: RGBA8 pixels, top row first. Mipmaps are made by blits when the format allows.
    // textureBits 16 holds them in 16-bit texels where the device samples those.
    // compress asks for BC1 or BC3 blocks, where the device samples both; else textureBits holds.
    vkStatus_t CreateImage(uint32_t width, uint32_t height, const uint8_t *rgba, bool mipmaps,
                           vkImage_t **image, int textureBits = 32, bool compress = false);
    // The same from pixels handed over: the back end may keep them until it has written them
    // rather than copy them, so the caller lets go of them at once.
    vkStatus_t CreateImage(uint32_t width, uint32_t height, vkHandedPixels_t rgba, bool mipmaps,
                           vkImage_t **image, int textureBits = 32, bool compress = false);
    // The device samples, filters and takes copies into BC1 and BC3 pictures.
    bool SamplesCompressedPictures() const;
    // The depth buffer holds a stencil (vkStencil_t draws need it).
    bool HasStencil() const;
    void DestroyImage(vkImage_t *image);   // waits for the device first
    // New pixels of the image's own size (a movie frame); waits for the device first, since a
    // frame in flight may still sample the old ones.
    vkStatus_t UpdateImage(vkImage_t *image, const uint8_t *rgba);
    // Samples every image, made and to come, the new way; waits for the device first.
    vkStatus_t SetTextureFilter(const vkTextureFilter_t &filter);
    uint32_t ImageWidth(const vkImage_t *image) const;
    uint32_t ImageHeight(const vkImage_t *image) const;

    // The window changed size: the swapchain is rebuilt at the next frame begin.
    void Resize(uint32_t width, uint32_t height);

    // Waits for the frame slot, acquires the next swapchain image. Between BeginFrame and
    // EndFrame the draws are queued in order and recorded at EndFrame.
    vkStatus_t BeginFrame();
    void QueuePicture(const vkPicture_t &picture);
    void DrawGeometry(const vkGeometry_t &geometry);
    // Records, submits and presents the frame; moves on to the other frame slot.
    vkStatus_t EndFrame();
    // While on, EndFrame hands the present to a thread of its own and returns once the frame is
    // submitted; how it went is known at the next BeginFrame or wait for the device. For the
    // loading frames of a level, whose load goes on while they are drawn.
    void PresentAside(bool on);

    // The last drawn frame as RGBA8, top row first. A lost device gives zeros of the last size.
    vkStatus_t ReadPixels(std::vector<uint8_t> *rgba, uint32_t *width, uint32_t *height);

    uint32_t SwapchainWidth() const;
    uint32_t SwapchainHeight() const;
    const VkPhysicalDeviceProperties &DeviceProperties() const;
    // Asked of the device at each call, so a report shows the heaps as they are now.
    VkPhysicalDeviceMemoryProperties MemoryProperties() const;
    vkBackendStats_t Stats() const;
    // The next frame recorded counts its pixels too; LastFrameCounts is the last frame recorded.
    void CountPixelsNextFrame();
    vkFrameCounts_t LastFrameCounts() const;
    bool Running() const;   // Init succeeded and Shutdown has not run since
    // Sends the pictures made since the last frame, then waits until the device has finished
    // all work; a lost device is recorded, not an error.
    vkStatus_t WaitIdle();

    // Names a draw state that draws are going to ask for; its pipeline is made by the next
    // prewarm or by the first draw, whichever comes first.
    void DefinePipeline(const vkDrawState_t &state);
    // Makes one defined pipeline not made yet, if there is one, and says whether it did; the
    // next prewarm counts it among its own. Between frames, on the thread that draws them.
    bool MakeDefinedPipeline();
    // Makes every defined pipeline not made yet, then saves the driver's pipeline cache. Between
    // frames, with the device idle.
    vkStatus_t PrewarmPipelines();

private:
    std::unique_ptr<vkBackendState_t> vk;
};
