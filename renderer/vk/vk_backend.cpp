// The back end's public face: start-up in dependency order, shutdown in reverse.
#include "renderer/vk/vk_state.h"

#include <algorithm>
#include <utility>

// Puts one public class over a set of free functions that all work on the same heap-held
// vkBackendState_t, adding checks for an open frame, a lost device, or an image that is not in the
// back end's list. Init shuts down whatever ran before and then builds the device objects step by
// step. Shutdown tears them down and puts a new state object in place, so the pointer is never
// null and the accessors work before Init and after Shutdown. A frame runs from BeginFrame through
// the queued draws to EndFrame, and images are created or updated outside that span.
vkBackend_t::vkBackend_t() : vk(std::make_unique<vkBackendState_t>()) {}

vkBackend_t::~vkBackend_t() { Shutdown(); }

static vkStatus_t vk_backend_init(vkBackendState_t &vk) {
    if (vk.desc.width == 0 || vk.desc.height == 0)
        return vk_fail(vk, "Vulkan: render size %ux%u is empty", vk.desc.width, vk.desc.height);
    vk.renderWidth = vk.desc.width;
    vk.renderHeight = vk.desc.height;
    if (vkStatus_t s = vk_create_instance(vk); s != vkStatus_t::Ok)
        return s;
    if (!vk.desc.makeSurface || !vk.desc.makeSurface(vk.instance, &vk.surface)) {
        // The callback may have written to the handle before failing, and Shutdown destroys any
        // surface that is not null.
        vk.surface = VK_NULL_HANDLE;
        return vk_fail(vk, "Error creating Vulkan surface");
    }
    using step_t = vkStatus_t (*)(vkBackendState_t &);
    // The order matters: pipelines are built against the render pass and through the loaded cache,
    // and everything needs the device. The first step that fails ends start-up.
    static const step_t steps[] = {
        vk_create_device,    vk_choose_buffer_sizes, vk_create_render_pass, vk_load_pipeline_cache,
        vk_create_pipelines, vk_create_swapchain,    vk_create_frames,
    };
    for (step_t step : steps)
        if (vkStatus_t s = step(vk); s != vkStatus_t::Ok)
            return s;
    // A large mappable heap gets its staging buffer now; otherwise the first upload makes one
    // of its own size.
    if (vk.stagingPreallocSize == VK_STAGING_PREALLOC_LARGE)
        if (vkStatus_t s = vk_create_staging_buffer(vk, vk.stagingPreallocSize); s != vkStatus_t::Ok)
            return s;
    // Pictures and geometry without a texture sample this.
    vk.ready = true;
    const uint8_t white[4] = { 255, 255, 255, 255 };
    // One opaque white texel leaves the colour it is multiplied with unchanged, so untextured
    // draws need no pipeline of their own.
    vkStatus_t s = vk_create_image(vk, 1, 1, white, false, &vk.white);
    if (s == vkStatus_t::Ok)
        s = vk_flush_uploads(vk);
    // If the white image could not be made or sent, ready drops back to false and Running reports
    // a back end that did not start.
    vk.ready = s == vkStatus_t::Ok;
    return s;
}

vkStatus_t vkBackend_t::Init(const vkBackendDesc_t &desc) {
    // This must come before the assignments below: Shutdown replaces the object vk points to and
    // carries the old description, error and loss flag into the new one.
    Shutdown();
    vk->desc = desc;
    vk->error.clear();
    // A new device starts healthy; the text of the last loss stays until the next one.
    vk->deviceLost = false;
    vkStatus_t s = vk_backend_init(*vk);
    if (s == vkStatus_t::Ok)
        vk->deviceLost = false;
    return s;
}

void vkBackend_t::Shutdown() {
    vkBackendState_t &s = *vk;
    if (s.device != VK_NULL_HANDLE && s.deviceFuncsLoaded) {
        // On a lost device these return at once; in every other case nothing may be in use below.
        vk_wait_levels(s);
        // The level work has been waited for by now, so the workers stop before the uploads are
        // flushed and the images destroyed.
        vk_stop_level_workers(s);
        vk_flush_uploads(s);
        vk_device_wait_idle(s);
        for (vkImage_t *image : s.images)
            vk_destroy_image(s, image);
        s.images.clear();
        // This was a plain pointer to an image, so it is cleared along with the list rather than
        // left dangling.
        s.white = nullptr;
        vk_destroy_frames(s);
        vk_destroy_swapchain(s);
        vk_destroy_pipelines(s);
    }
    // A start-up that stopped at a missing entry point leaves some of these unresolved.
    if (s.device != VK_NULL_HANDLE && s.fn.vkDestroyDevice)
        s.fn.vkDestroyDevice(s.device, nullptr);
    // Vulkan wants the surface gone after the swapchain made from it and before the instance it
    // belongs to.
    if (s.surface != VK_NULL_HANDLE && s.fn.vkDestroySurfaceKHR)
        s.fn.vkDestroySurfaceKHR(s.instance, s.surface, nullptr);
    if (s.instance != VK_NULL_HANDLE && s.fn.vkDestroyInstance)
        s.fn.vkDestroyInstance(s.instance, nullptr);
    // The loss record and the last error stay readable after shutdown; the rest starts afresh.
    auto fresh = std::make_unique<vkBackendState_t>();
    fresh->desc = s.desc;
    fresh->error = s.error;
    fresh->deviceLost = s.deviceLost;
    std::copy(std::begin(s.deviceLostAt), std::end(s.deviceLostAt), std::begin(fresh->deviceLostAt));
    // This frees the old state, which s still refers to, so nothing may use s from here on.
    vk = std::move(fresh);
}

// The text belongs to the current state: a later failure, BeginFrame, Init or Shutdown can
// invalidate the pointer, so copy it to keep it.
const char *vkBackend_t::Error() const { return vk->error.c_str(); }
bool vkBackend_t::DeviceLost() const { return vk->deviceLost; }
const char *vkBackend_t::DeviceLostAt() const { return vk->deviceLostAt; }

vkStatus_t vkBackend_t::CreateImage(uint32_t width, uint32_t height, const uint8_t *rgba, bool mipmaps,
                                    vkImage_t **image, int textureBits, bool compress) {
    vkHandedPixels_t borrowed;
    // The owner stays null, which marks these pixels as lent, so nothing here frees them.
    borrowed.rgba = rgba;
    return CreateImage(width, height, std::move(borrowed), mipmaps, image, textureBits, compress);
}

vkStatus_t vkBackend_t::CreateImage(uint32_t width, uint32_t height, vkHandedPixels_t rgba, bool mipmaps,
                                    vkImage_t **image, int textureBits, bool compress) {
    // The pixels were passed by value, so a refusal also releases them through their owner on
    // return.
    if (vk->inFrame)
        return vk_fail(*vk, "CreateImage: images are made between frames");
    const uint8_t *pixels = rgba.rgba;
    return vk_create_image(*vk, width, height, pixels, mipmaps, image, textureBits, compress, std::move(rgba));
}

bool vkBackend_t::SamplesCompressedPictures() const { return vk->ready && vk_samples_compressed(*vk); }

bool vkBackend_t::HasStencil() const { return vk->ready && vk_format_has_stencil(vk->depthFormat); }

void vkBackend_t::DestroyImage(vkImage_t *image) {
    auto it = std::find(vk->images.begin(), vk->images.end(), image);
    // The search compares addresses without reading through them, so null or an unknown pointer is
    // ignored. The white image is refused because untextured draws rely on it.
    if (!image || image == vk->white || it == vk->images.end())
        return;
    vk_flush_uploads(*vk);                 // its upload may still be waiting in the open batch
    vk_device_wait_idle(*vk);              // a frame in flight may still sample it
    vk->images.erase(it);
    vk_destroy_image(*vk, image);
}

void vkBackend_t::Resize(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0)
        return;
    vk->renderWidth = width;
    vk->renderHeight = height;
    // Nothing is rebuilt here, so several resizes between two frames cost one rebuild, and the
    // last size wins.
    vk->swapchainStale = true;
}

vkStatus_t vkBackend_t::BeginFrame() {
    vk->error.clear();
    return vk_begin_frame(*vk);
}

void vkBackend_t::QueuePicture(const vkPicture_t &picture) { vk_queue_picture(*vk, picture); }
void vkBackend_t::DrawGeometry(const vkGeometry_t &geometry) { vk_queue_geometry(*vk, geometry); }
vkStatus_t vkBackend_t::EndFrame() { return vk_end_frame(*vk); }
void vkBackend_t::PresentAside(bool on) { vk->presentAside = on; }

vkStatus_t vkBackend_t::ReadPixels(std::vector<uint8_t> *rgba, uint32_t *width, uint32_t *height) {
    return vk_read_pixels(*vk, rgba, width, height);
}

// After Resize this still gives the old extent until the swapchain is rebuilt, while Stats shows
// the new render size at once.
uint32_t vkBackend_t::SwapchainWidth() const { return vk->extent.width; }
uint32_t vkBackend_t::SwapchainHeight() const { return vk->extent.height; }
const VkPhysicalDeviceProperties &vkBackend_t::DeviceProperties() const { return vk->properties; }

vkStatus_t vkBackend_t::UpdateImage(vkImage_t *image, const uint8_t *rgba) {
    if (vk->inFrame)
        return vk_fail(*vk, "UpdateImage: images are changed between frames");
    // Unlike DestroyImage, which ignores an unknown pointer, this reports it as a failure.
    if (std::find(vk->images.begin(), vk->images.end(), image) == vk->images.end())
        return vk_fail(*vk, "UpdateImage: not an image of this back end");
    return vk_update_image(*vk, image, rgba);
}

uint32_t vkBackend_t::ImageWidth(const vkImage_t *image) const { return image ? image->width : 0; }
uint32_t vkBackend_t::ImageHeight(const vkImage_t *image) const { return image ? image->height : 0; }

VkPhysicalDeviceMemoryProperties vkBackend_t::MemoryProperties() const {
    // Zeroed first, so without a device the caller sees no heaps and no memory types.
    VkPhysicalDeviceMemoryProperties memory{};
    if (vk->physicalDevice != VK_NULL_HANDLE && vk->fn.vkGetPhysicalDeviceMemoryProperties)
        vk->fn.vkGetPhysicalDeviceMemoryProperties(vk->physicalDevice, &memory);
    return memory;
}

vkBackendStats_t vkBackend_t::Stats() const {
    vkBackendStats_t s;
    s.geometryBufferBytes = vk->geometryBufferSize;
    s.stagingBytes = vk->staging.size;
    // The comparison adds 1 when the picture pipeline exists: 12 world pipelines and that one give
    // 13.
    s.pipelines = uint32_t(vk->worldPipelines.size()) + (vk->picturePipeline != VK_NULL_HANDLE);
    s.pipelineDefs = uint32_t(vk->pipelineDefs.size());
    s.flushCount = vk->flushCount;
    s.maxFlushBytes = vk->maxFlushBytes;
    s.renderWidth = vk->renderWidth;
    s.renderHeight = vk->renderHeight;
    return s;
}

void vkBackend_t::CountPixelsNextFrame() { vk->countPixelsNext = true; }
vkFrameCounts_t vkBackend_t::LastFrameCounts() const { return vk->lastCounts; }

bool vkBackend_t::Running() const { return vk->ready; }

vkStatus_t vkBackend_t::SetTextureFilter(const vkTextureFilter_t &filter) {
    if (vk->desc.textureFilter == filter)
        return vkStatus_t::Ok;
    vk->desc.textureFilter = filter;   // what a back end started later, or again, samples with
    // Before start-up there is no sampler to replace, so storing the filter is enough.
    if (!vk->ready || vk->deviceLost)
        return vk->deviceLost ? vkStatus_t::DeviceLost : vkStatus_t::Ok;
    if (vk->inFrame)
        return vk_fail(*vk, "SetTextureFilter: the filter changes between frames");
    // The frames in flight still sample through the old sampler.
    if (vkStatus_t s = WaitIdle(); s != vkStatus_t::Ok)
        return s;
    // The new sampler is made before the old one is given up, so a failure here leaves the images
    // with a working sampler.
    VkSampler sampler = VK_NULL_HANDLE;
    if (vkStatus_t s = vk_create_sampler(*vk, filter, &sampler); s != vkStatus_t::Ok)
        return s;
    std::swap(vk->sampler, sampler);
    for (vkImage_t *image : vk->images)
        if (image->descriptor != VK_NULL_HANDLE)
            vk_write_image_descriptor(*vk, image);
    // After the swap this holds the old sampler. It can go only now that the descriptors have been
    // rewritten to the new one.
    if (sampler != VK_NULL_HANDLE)
        vk->fn.vkDestroySampler(vk->device, sampler, nullptr);
    return vkStatus_t::Ok;
}

vkStatus_t vkBackend_t::WaitIdle() {
    if (vk->deviceLost)
        return vkStatus_t::DeviceLost;
    if (!vk->ready)
        return vkStatus_t::Ok;
    // Level work comes first, then the flush, then the idle wait, because waiting for the device
    // covers only work already submitted.
    if (vkStatus_t s = vk_wait_levels(*vk); s != vkStatus_t::Ok)
        return s;
    if (vkStatus_t s = vk_flush_uploads(*vk); s != vkStatus_t::Ok)
        return s;
    return vk_check_result(*vk, vk_device_wait_idle(*vk), "qvkDeviceWaitIdle( vk.device )");
}

void vkBackend_t::DefinePipeline(const vkDrawState_t &state) { vk_define_pipeline(*vk, state); }

// False can also mean that a frame is open, so it does not prove that every defined pipeline is
// made.
bool vkBackend_t::MakeDefinedPipeline() { return !vk->inFrame && vk_make_defined_pipeline(*vk); }

vkStatus_t vkBackend_t::PrewarmPipelines() {
    if (vk->inFrame)
        return vk_fail(*vk, "PrewarmPipelines: pipelines are prewarmed between frames");
    return vk_prewarm_pipelines(*vk);
}
