// renderer/vk/vk_state.h — the back end's own state, shared by its source files only.
#pragma once

#include "renderer/vk/vk_backend.h"
#include "renderer/vk/vk_funcs.h"
#include "renderer/vk/vk_present.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <set>
#include <thread>

enum { VK_FRAMES_IN_FLIGHT = 2 };

// Each frame slot's geometry buffer starts at geometryBufferSize and doubles when a frame needs
// more: 4 MiB, or 8 MiB where a large device-local heap can be mapped.
constexpr VkDeviceSize VK_GEOMETRY_BUFFER_SIZE = 4u << 20;
constexpr VkDeviceSize VK_GEOMETRY_BUFFER_SIZE_LARGE = 8u << 20;
// The staging buffer is at least this big, in whole MiB; on a large mappable heap 24 MiB of it
// is made at start-up, so a map's textures load without a reallocation.
constexpr VkDeviceSize VK_STAGING_MIN_SIZE = 2u << 20;
constexpr VkDeviceSize VK_STAGING_PREALLOC_LARGE = 24u << 20;
// A mappable device-local heap bigger than this counts as large.
constexpr VkDeviceSize VK_LARGE_MAPPABLE_HEAP = 0x7FFFFFF;

// Property sets of the back end's allocations.
constexpr VkMemoryPropertyFlags VK_MEMORY_MAPPED =
    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkMemoryPropertyFlags VK_MEMORY_LOCAL = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;

constexpr uint64_t VK_FRAME_FENCE_TIMEOUT = 10ull * 1000 * 1000 * 1000;
constexpr uint64_t VK_UPLOAD_FENCE_TIMEOUT = 5ull * 1000 * 1000 * 1000;
constexpr uint64_t VK_READBACK_FENCE_TIMEOUT = 1000ull * 1000 * 1000 * 1000;

struct vkBuffer_t {
    VkBuffer handle = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize size = 0;
    void *mapped = nullptr;
    bool coherent = true;
};

struct vkImage_t {
    VkImage handle = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkDescriptorSet descriptor = VK_NULL_HANDLE;
    uint32_t width = 0, height = 0, mipLevels = 1;
    VkFormat format = VK_FORMAT_R8G8B8A8_UNORM;   // the texels as the device holds them
};

// A render target image the back end draws into (colour copy, depth).
struct vkTarget_t {
    VkImage handle = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
};

// A picture's levels to be written into its mapped linear image by a level worker: the picture's
// own copy of its first level with room behind it for the levels below, and where each level
// lies. Plain memory writes only, so a job cannot fail.
struct vkLevelJob_t {
    vkImage_t image;                            // the format, size and level count
    std::vector<uint8_t> texels;                // a copy of the first level (unless handed), then room for the rest
    vkHandedPixels_t handed;                    // the caller's first level, handed over instead of copied
    std::vector<VkSubresourceLayout> layouts;   // one per level
    uint8_t *memory = nullptr;                  // the image's mapped memory
};

// Up to this many threads write pictures' levels, where the machine has at least the cores
// named; with fewer the main thread writes them itself. A picture waits for a free place while
// the jobs handed out and not done number the most in flight, which bounds the texels copied.
// A picture whose first level is smaller than the least job is written by the main thread at
// once: its copy and hand-over would cost about what its writes do.
constexpr unsigned VK_LEVEL_WORKERS_MAX = 3;
constexpr unsigned VK_LEVEL_WORKERS_MIN_CORES = 4;
constexpr uint32_t VK_LEVEL_JOBS_IN_FLIGHT = 8;
constexpr size_t VK_LEVEL_JOB_MIN_BYTES = 64u << 10;

struct vkLevelWorkers_t {
    bool started = false;                        // the threads were started (perhaps none)
    std::vector<std::thread> threads;
    // One count per job queued and one per thread at a stop. A wake by a semaphore never waits
    // for the woken thread to run, as a condition variable's signal may on a busy machine.
    std::counting_semaphore<> queued{ 0 };
    std::mutex lock;                             // guards everything below
    std::condition_variable done;
    std::deque<vkLevelJob_t> queue;
    std::vector<std::vector<uint8_t>> spare;    // finished jobs' texels, reused until the wait
    uint32_t pending = 0;                        // jobs handed out and not done
    ~vkLevelWorkers_t();
};

// Memory of a picture whose levels were handed out: mapped until the jobs are done.
struct vkWrittenMemory_t {
    VkDeviceMemory memory;
    bool coherent;
};

struct vkPictureVertex_t {
    float xy[2];
    float st[2];
    uint8_t rgba[4];
};

// One draw of a frame, in the order the caller queued it.
struct vkDrawOp_t {
    bool world;
    vkImage_t *texture;
    vkImage_t *lightmap;
    VkDeviceSize vertexOffset;   // bytes from the start of the frame's vertex data
    uint32_t firstIndex, numIndices;
    float viewProj[16];
    vkDrawState_t state;
    vkViewport_t viewport;
    vkViewport_t scissor;
    bool clearDepth;
    float colorScale;
    VkPipeline pipeline;         // resolved from the state when the frame ends
};


struct vkFrame_t {
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;               // signalled when the slot's last submission ends
    VkSemaphore imageAvailable = VK_NULL_HANDLE;
    vkBuffer_t geometry;
    bool submitted = false;                       // the fence will be signalled
    bool imageAcquired = false;
    uint32_t imageIndex = 0;
};

struct vkBackendState_t {
    vkBackendDesc_t desc;
    vkFuncs_t fn;
    std::string error;

    bool deviceLost = false;
    char deviceLostAt[64] = "";

    VkInstance instance = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties properties{};
    VkPhysicalDeviceMemoryProperties memory{};
    VkDevice device = VK_NULL_HANDLE;
    int fillModeNonSolid = 0;                  // the device draws wireframe (line) polygons
    int samplerAnisotropy = 0;                 // the device filters anisotropically
    VkDeviceSize geometryBufferSize = 0;       // each frame slot's geometry buffer at start-up
    VkDeviceSize stagingPreallocSize = 0;      // only the large value makes a buffer at start-up
    uint32_t queueFamily = 0;
    VkQueue queue = VK_NULL_HANDLE;
    std::mutex queueLock;   // every submit, present and device wait: the presenter shares the queue
    bool deviceFuncsLoaded = false;   // every device entry point was found
    bool ready = false;               // start-up got as far as frames and uploads

    // Swapchain and what depends on its size.
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    VkSurfaceFormatKHR surfaceFormat{};
    VkExtent2D extent{};
    std::vector<VkImage> swapchainImages;
    std::vector<VkSemaphore> renderFinished;   // one per swapchain image: it is in use until presented
    VkFormat depthFormat = VK_FORMAT_UNDEFINED;
    vkTarget_t color, depth;                   // the frame is drawn here, then copied to the swapchain
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    bool swapchainStale = false;               // a resize or an out-of-date surface asks for a rebuild
    uint32_t renderWidth = 0, renderHeight = 0;

    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkDescriptorSetLayout imageLayout = VK_NULL_HANDLE;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
    VkPipelineLayout pictureLayout = VK_NULL_HANDLE, worldLayout = VK_NULL_HANDLE;
    VkPipeline picturePipeline = VK_NULL_HANDLE, worldPipeline = VK_NULL_HANDLE;
    std::map<uint32_t, VkPipeline> worldPipelines;   // by vk_draw_state_key; the default one included
    // Every world draw state defined or drawn, in the order first named: what a prewarm makes.
    std::vector<vkDrawState_t> pipelineDefs;
    std::set<uint32_t> pipelineDefKeys;
    uint32_t pipelinesMadeEarly = 0;   // by vk_make_defined_pipeline since the last prewarm
    VkPipelineCache pipelineCache = VK_NULL_HANDLE;   // every pipeline is made through it

    VkCommandPool commandPool = VK_NULL_HANDLE;
    std::array<vkFrame_t, VK_FRAMES_IN_FLIGHT> frames;
    uint32_t currentFrame = 0;
    bool inFrame = false;
    bool anyFrameDrawn = false;
    int lastSubmittedFrame = -1;
    // While a level loads its loading frames are presented by the presenter, so the load goes
    // on while the rasteriser draws them; the present is collected at the next frame's begin or
    // before the device is waited for.
    std::atomic<bool> presentAside{ false };
    vkPresenter_t presenter;

    // Uploads and read-back share one command buffer and fence. Pictures are uploaded in
    // batches: the command buffer records while uploadOpen, their bytes fill the staging buffer
    // up to stagingUsed, and one submission and wait ends the batch.
    VkCommandBuffer uploadCmd = VK_NULL_HANDLE;
    VkFence uploadFence = VK_NULL_HANDLE;
    vkBuffer_t staging;
    vkBuffer_t readback;
    bool uploadOpen = false;
    VkDeviceSize stagingUsed = 0;
    std::vector<uint8_t> mipScratch;               // the levels below the first, as they are made
    std::vector<VkBufferImageCopy> levelCopies;
    vkLevelWorkers_t levelWorkers;
    std::vector<vkWrittenMemory_t> writtenMemory;

    uint32_t flushCount = 0, maxFlushBytes = 0;   // staged uploads, for the diagnostics

    std::vector<vkImage_t *> images;
    vkImage_t *white = nullptr;

    // The frame being queued, and what it asked of the device.
    bool countPixels = false;        // the frame being queued counts its pixels
    bool countPixelsNext = false;    // asked for the next frame begun
    vkFrameCounts_t counts;
    vkFrameCounts_t lastCounts;
    std::vector<uint8_t> vertexData;
    std::vector<uint32_t> indexData;
    std::vector<vkDrawOp_t> ops;
};

// vk_result.cpp
void vk_printf(vkBackendState_t &vk, int level, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
vkStatus_t vk_fail(vkBackendState_t &vk, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void vk_note_device_lost(vkBackendState_t &vk, const char *callText);
vkStatus_t vk_check_result(vkBackendState_t &vk, VkResult result, const char *callText);

// Runs a Vulkan call through vk_check_result with its own text, and leaves the calling function
// with the status unless it succeeded.
#define VK_CHECK(vk, call) \
    do { \
        vkStatus_t vkStatus_ = vk_check_result((vk), (call), #call); \
        if (vkStatus_ != vkStatus_t::Ok) return vkStatus_; \
    } while (0)

// vk_device.cpp
vkStatus_t vk_create_instance(vkBackendState_t &vk);
vkStatus_t vk_create_device(vkBackendState_t &vk);
vkStatus_t vk_create_swapchain(vkBackendState_t &vk);
void vk_destroy_swapchain(vkBackendState_t &vk);
vkStatus_t vk_rebuild_swapchain(vkBackendState_t &vk, const char *reason);

// vk_memory.cpp
// The memory type of an allocation, relaxing the properties when the device has no exact match
// (with a warning); VK_MEMORY_TYPE_NONE, with the failure recorded, when typeBits names no type.
uint32_t find_memory_type(vkBackendState_t &vk, uint32_t typeBits, uint32_t properties);
// Geometry and staging sizes from the device's memory layout; before the frames are made.
vkStatus_t vk_choose_buffer_sizes(vkBackendState_t &vk);
vkStatus_t vk_allocate(vkBackendState_t &vk, const VkMemoryRequirements &needs, uint32_t type,
                       VkDeviceMemory *memory, bool *coherent);
vkStatus_t vk_create_buffer(vkBackendState_t &vk, VkDeviceSize size, VkBufferUsageFlags usage,
                            vkBuffer_t *buffer);
void vk_destroy_buffer(vkBackendState_t &vk, vkBuffer_t *buffer);
// Makes the CPU's writes visible to the device when the buffer's memory is not host-coherent.
vkStatus_t vk_flush_buffer(vkBackendState_t &vk, const vkBuffer_t &buffer);
vkStatus_t vk_create_target(vkBackendState_t &vk, VkFormat format, VkImageUsageFlags usage,
                            VkImageAspectFlags aspect, vkTarget_t *target);
void vk_destroy_target(vkBackendState_t &vk, vkTarget_t *target);
vkStatus_t vk_create_staging_buffer(vkBackendState_t &vk, VkDeviceSize size);
// textureBits 16 asks for 16-bit texels where the device samples them; anything else keeps RGBA8.
// compress asks for BC1 or BC3 blocks where the device samples both, before textureBits.
// handed, when given, holds rgba: a level worker keeps it until its levels are written, rather
// than a copy of it.
vkStatus_t vk_create_image(vkBackendState_t &vk, uint32_t width, uint32_t height,
                           const uint8_t *rgba, bool mipmaps, vkImage_t **out, int textureBits = 32, bool compress = false,
                           vkHandedPixels_t handed = {});
// The device samples, filters and takes copies into BC1 and BC3 pictures.
bool vk_samples_compressed(vkBackendState_t &vk);
vkStatus_t vk_update_image(vkBackendState_t &vk, vkImage_t *image, const uint8_t *rgba);
void vk_destroy_image(vkBackendState_t &vk, vkImage_t *image);
vkStatus_t vk_begin_upload(vkBackendState_t &vk);
vkStatus_t vk_finish_upload(vkBackendState_t &vk, const char *step);
// Submits the open batch of picture uploads and waits for it; nothing to do without one.
vkStatus_t vk_flush_uploads(vkBackendState_t &vk);
vkStatus_t vk_read_pixels(vkBackendState_t &vk, std::vector<uint8_t> *rgba, uint32_t *width,
                          uint32_t *height);
// Waits until every picture's levels handed to the level workers are written, then flushes and
// unmaps their memory: called before anything that needs those bytes or that memory (a submit,
// a picture's change or end, a read-back, shutdown).
vkStatus_t vk_wait_levels(vkBackendState_t &vk);
// Stops the level workers once their jobs are done; they start again when next needed.
void vk_stop_level_workers(vkBackendState_t &vk);

// vk_pipeline.cpp
vkStatus_t vk_create_render_pass(vkBackendState_t &vk);
vkStatus_t vk_create_pipelines(vkBackendState_t &vk);
void vk_destroy_pipelines(vkBackendState_t &vk);
// The world pipeline of a draw state, made on first use.
vkStatus_t vk_world_pipeline(vkBackendState_t &vk, const vkDrawState_t &state, VkPipeline *pipeline);
vkStatus_t vk_create_sampler(vkBackendState_t &vk, const vkTextureFilter_t &filter, VkSampler *sampler);
// Points the image's descriptor at its view through the current sampler.
void vk_write_image_descriptor(vkBackendState_t &vk, vkImage_t *image);

// Adds a world draw state to the definitions unless one of its key is there.
void vk_define_pipeline(vkBackendState_t &vk, const vkDrawState_t &state);
bool vk_make_defined_pipeline(vkBackendState_t &vk);
// Makes every definition's pipeline not made yet and saves the pipeline cache; stops without a
// save at a lost device.
vkStatus_t vk_prewarm_pipelines(vkBackendState_t &vk);

// vk_pipecache.cpp
// Creates vk.pipelineCache, seeded from the cache file when it suits this device.
vkStatus_t vk_load_pipeline_cache(vkBackendState_t &vk);
// Writes the driver's cache data to the file through a temporary file; silent on failure.
void vk_save_pipeline_cache(vkBackendState_t &vk);
void vk_destroy_pipeline_cache(vkBackendState_t &vk);
// The cache file's path, or "" when there is no folder or the path would not fit.
std::string vk_pipeline_cache_path(const vkBackendState_t &vk);

// vk_frame.cpp
vkStatus_t vk_create_frames(vkBackendState_t &vk);
void vk_destroy_frames(vkBackendState_t &vk);
vkStatus_t vk_begin_frame(vkBackendState_t &vk);
void vk_queue_picture(vkBackendState_t &vk, const vkPicture_t &picture);
void vk_queue_geometry(vkBackendState_t &vk, const vkGeometry_t &geometry);
vkStatus_t vk_end_frame(vkBackendState_t &vk);
// The loading frame handed to the presenter: how its present went. A window that changed asks
// for a rebuild at the next frame's begin.
vkStatus_t vk_collect_present(vkBackendState_t &vk);
// Collects the present handed over, then waits until the device has finished all work.
VkResult vk_device_wait_idle(vkBackendState_t &vk);
