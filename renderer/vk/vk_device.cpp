// Instance, device choice, logical device and the swapchain with its render targets.
#include "renderer/vk/vk_state.h"

#include <algorithm>
#include <cstring>

// Brings Vulkan up from nothing to a framebuffer that can be drawn into, keeping every handle in
// the shared vkBackendState_t. The calls build on each other: vk_create_instance fills the
// entrypoints, vk_create_device needs the instance and vk.surface and settles the formats, and
// vk_create_swapchain needs those formats and vk.renderPass. Drawing goes to one colour and one
// depth target; the swapchain's own images are only copied into. When the window changes,
// vk_rebuild_swapchain waits for the device, drops what depends on the size and creates it again,
// handing over the old swapchain. Failures travel back as vkStatus_t.
static vkStatus_t vk_load(vkBackendState_t &vk, VkInstance instance, const char *name, PFN_vkVoidFunction *slot) {
    *slot = vk.desc.getInstanceProcAddr(instance, name);
    if (!*slot)
        return vk_fail(vk, "Failed to find entrypoint %s", name);
    return vkStatus_t::Ok;
}

// Makes a loader bound to one instance handle. The lambda captures by reference and names vk
// directly, so it only works where a local called vk is in scope. The entrypoint arrives as a
// generic function pointer and is cast to the slot's own type; a failed lookup leaves the slot
// null.
#define VK_LOAD_FROM(instance) \
    [&](const char *name, auto &slot) { \
        PFN_vkVoidFunction f = nullptr; \
        vkStatus_t s = vk_load(vk, (instance), name, &f); \
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(f); \
        return s; \
    }

// Works in three stages, because a lookup with a null instance only finds the global functions:
// those come first, then vkCreateInstance, then everything looked up through the new instance. The
// caller's extension list is passed on as it is, so it has to name the surface extensions the
// window needs.
vkStatus_t vk_create_instance(vkBackendState_t &vk) {
    if (!vk.desc.getInstanceProcAddr)
        return vk_fail(vk, "Vulkan: no vkGetInstanceProcAddr was given");
    auto load = VK_LOAD_FROM(VK_NULL_HANDLE);
#define VK_LOAD_FUNC(name) if (load(#name, vk.fn.name) != vkStatus_t::Ok) return vkStatus_t::Failed;
    VK_GLOBAL_FUNCS(VK_LOAD_FUNC)

    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "halvernsp";
    app.pEngineName = "halvernsp";
    app.apiVersion = VK_API_VERSION_1_0;

    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = uint32_t(vk.desc.instanceExtensions.size());
    info.ppEnabledExtensionNames = vk.desc.instanceExtensions.data();
    VkResult result = vk.fn.vkCreateInstance(&info, nullptr, &vk.instance);
    if (result != VK_SUCCESS) {
        // The handle's value can't be relied on after a failed call, so it is put back to null for
        // later code that tests it.
        vk.instance = VK_NULL_HANDLE;
        return vk_fail(vk, "Vulkan: instance creation failed with %s", vk_result_name(result).c_str());
    }

    auto loadInstance = VK_LOAD_FROM(vk.instance);
#undef VK_LOAD_FUNC
#define VK_LOAD_FUNC(name) if (loadInstance(#name, vk.fn.name) != vkStatus_t::Ok) return vkStatus_t::Failed;
    VK_INSTANCE_FUNCS(VK_LOAD_FUNC)
#undef VK_LOAD_FUNC
    return vkStatus_t::Ok;
}

// How much we want a device of each type: a discrete GPU first, the software driver last.
static int vk_device_rank(VkPhysicalDeviceType type) {
    // An unlisted type still ranks 0, above the -1 that vk_create_device starts from, so it is
    // chosen when nothing better is usable.
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
    }
}

// A device can serve us when one queue family draws and presents to our surface and it has
// the swapchain extension and some surface format.
static bool vk_device_usable(vkBackendState_t &vk, VkPhysicalDevice pd, uint32_t *family) {
    // Vulkan lists are read in two calls, one for the length and one for the entries. The second
    // call rewrites count with the number actually written, which is why the search stops at
    // begin() + count.
    uint32_t count = 0;
    vk.fn.vkEnumerateDeviceExtensionProperties(pd, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vk.fn.vkEnumerateDeviceExtensionProperties(pd, nullptr, &count, extensions.data());
    bool swapchain = std::any_of(extensions.begin(), extensions.begin() + count, [](const VkExtensionProperties &e) {
        return strcmp(e.extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME) == 0;
    });
    if (!swapchain)
        return false;

    uint32_t formats = 0;
    VkResult result = vk.fn.vkGetPhysicalDeviceSurfaceFormatsKHR(pd, vk.surface, &formats, nullptr);
    // A failed query only rules out this device; the search goes on with the others.
    if (result != VK_SUCCESS) {
        vk_printf(vk, VKP_ERROR, "vkGetPhysicalDeviceSurfaceFormatsKHR returned %s\n", vk_result_name(result).c_str());
        return false;
    }
    if (formats == 0)
        return false;

    vk.fn.vkGetPhysicalDeviceQueueFamilyProperties(pd, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vk.fn.vkGetPhysicalDeviceQueueFamilyProperties(pd, &count, families.data());
    for (uint32_t i = 0; i < count; i++) {
        VkBool32 present = VK_FALSE;
        if (vk.fn.vkGetPhysicalDeviceSurfaceSupportKHR(pd, i, vk.surface, &present) != VK_SUCCESS)
            continue;
        // One family must do both jobs, since a single queue is created and the swapchain images
        // are exclusive to it. The family is written only when the answer is true, and the first
        // match wins.
        if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && present) {
            *family = i;
            return true;
        }
    }
    return false;
}

static vkStatus_t vk_choose_formats(vkBackendState_t &vk) {
    uint32_t count = 0;
    VK_CHECK(vk, vk.fn.vkGetPhysicalDeviceSurfaceFormatsKHR(vk.physicalDevice, vk.surface, &count, nullptr));
    std::vector<VkSurfaceFormatKHR> formats(count);
    VK_CHECK(vk, vk.fn.vkGetPhysicalDeviceSurfaceFormatsKHR(vk.physicalDevice, vk.surface, &count, formats.data()));
    formats.resize(count);
    if (formats.empty())
        return vk_fail(vk, "Vulkan: the surface offers no format");

    // Plain 8-bit UNORM, so the colours we write are the colours a screenshot reads back.
    vk.surfaceFormat = formats[0];
    // A lone undefined entry is the surface's way of saying it has no preference, so a format can
    // be picked freely.
    if (formats.size() == 1 && formats[0].format == VK_FORMAT_UNDEFINED) {
        vk.surfaceFormat = { VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR };
    } else {
        // The outer loop runs over the wanted formats, so BGRA wins over RGBA whatever order the
        // surface lists them in. With neither present, the surface's first format stays, and the
        // check below accepts it only if it is one of the four 8-bit layouts.
        for (VkFormat wanted : { VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM }) {
            auto it = std::find_if(formats.begin(), formats.end(), [&](const VkSurfaceFormatKHR &f) {
                return f.format == wanted && f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
            });
            if (it != formats.end()) {
                vk.surfaceFormat = *it;
                break;
            }
        }
    }
    if (vk.surfaceFormat.format != VK_FORMAT_B8G8R8A8_UNORM && vk.surfaceFormat.format != VK_FORMAT_R8G8B8A8_UNORM &&
        vk.surfaceFormat.format != VK_FORMAT_B8G8R8A8_SRGB && vk.surfaceFormat.format != VK_FORMAT_R8G8B8A8_SRGB)
        return vk_fail(vk, "Vulkan: the surface offers no 8-bit RGBA or BGRA format (first is %d)",
                       int(vk.surfaceFormat.format));

    // A depth with a stencil first: the sky is drawn over the pixels a stencil marks. 24-bit depth
    // steps as finely as float depth beyond the nearest units, at half the size of float with a stencil.
    for (VkFormat depth : { VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D32_SFLOAT, VK_FORMAT_D32_SFLOAT_S8_UINT,
                            VK_FORMAT_D16_UNORM }) {
        VkFormatProperties props;
        vk.fn.vkGetPhysicalDeviceFormatProperties(vk.physicalDevice, depth, &props);
        // The first format usable as an attachment with optimal tiling wins. If none is,
        // vk.depthFormat is left untouched, so the failure test below relies on it being
        // VK_FORMAT_UNDEFINED on entry.
        if (props.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) {
            vk.depthFormat = depth;
            break;
        }
    }
    if (vk.depthFormat == VK_FORMAT_UNDEFINED)
        return vk_fail(vk, "Vulkan: the device has no depth format");

    return vkStatus_t::Ok;
}

// Picks the best usable device, creates it with one queue, loads its functions and then chooses
// the formats. vk.surface must be set beforehand, as both the usability test and the formats ask
// about it.
vkStatus_t vk_create_device(vkBackendState_t &vk) {
    uint32_t count = 0;
    VkResult result = vk.fn.vkEnumeratePhysicalDevices(vk.instance, &count, nullptr);
    if (result != VK_SUCCESS)
        return vk_fail(vk, "vkEnumeratePhysicalDevices returned %s", vk_result_name(result).c_str());
    std::vector<VkPhysicalDevice> devices(count);
    VK_CHECK(vk, vk.fn.vkEnumeratePhysicalDevices(vk.instance, &count, devices.data()));
    devices.resize(count);

    int bestRank = -1;
    for (VkPhysicalDevice pd : devices) {
        uint32_t family;
        if (!vk_device_usable(vk, pd, &family))
            continue;
        VkPhysicalDeviceProperties props;
        vk.fn.vkGetPhysicalDeviceProperties(pd, &props);
        int rank = vk_device_rank(props.deviceType);
        // Strictly greater, so the first of equals is kept: an integrated GPU (3) gives way to a
        // discrete one (4), but a second discrete one changes nothing. Family and properties are
        // stored along with the device so that the three always match.
        if (rank > bestRank) {
            bestRank = rank;
            vk.physicalDevice = pd;
            vk.queueFamily = family;
            vk.properties = props;
        }
    }
    if (vk.physicalDevice == VK_NULL_HANDLE)
        return vk_fail(vk, "Vulkan: no device can draw to this window (%u found)", count);
    vk.fn.vkGetPhysicalDeviceMemoryProperties(vk.physicalDevice, &vk.memory);
    vk_printf(vk, VKP_ALL, "...using %s\n", vk.properties.deviceName);

    float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = vk.queueFamily;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    const char *extensions[] = { VK_KHR_SWAPCHAIN_EXTENSION_NAME };
    // Without non-solid fill only the wireframe debug view is lost, so such a device still serves.
    VkPhysicalDeviceFeatures supported{};
    vk.fn.vkGetPhysicalDeviceFeatures(vk.physicalDevice, &supported);
    vk.fillModeNonSolid = supported.fillModeNonSolid ? 1 : 0;
    if (!vk.fillModeNonSolid)
        vk_printf(vk, VKP_ALL, "...fillModeNonSolid not supported (wireframe debug disabled)\n");
    vk.samplerAnisotropy = supported.samplerAnisotropy ? 1 : 0;
    VkPhysicalDeviceFeatures features{};
    // Only features the device reports are switched on, because asking for an unsupported one
    // makes vkCreateDevice fail.
    features.fillModeNonSolid = vk.fillModeNonSolid ? VK_TRUE : VK_FALSE;
    features.samplerAnisotropy = supported.samplerAnisotropy;
    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queueInfo;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = extensions;
    info.pEnabledFeatures = &features;
    result = vk.fn.vkCreateDevice(vk.physicalDevice, &info, nullptr, &vk.device);
    if (result != VK_SUCCESS) {
        vk.device = VK_NULL_HANDLE;
        return vk_fail(vk, "vkCreateDevice returned %s", vk_result_name(result).c_str());
    }

    // These are looked up through the instance too, so calls go by way of the loader.
    // deviceFuncsLoaded is set only after the whole list has resolved; an early return leaves the
    // device created but the flag unset.
    auto load = VK_LOAD_FROM(vk.instance);
#define VK_LOAD_FUNC(name) if (load(#name, vk.fn.name) != vkStatus_t::Ok) return vkStatus_t::Failed;
    VK_DEVICE_FUNCS(VK_LOAD_FUNC)
#undef VK_LOAD_FUNC
    vk.deviceFuncsLoaded = true;
    vk.fn.vkGetDeviceQueue(vk.device, vk.queueFamily, 0, &vk.queue);
    return vk_choose_formats(vk);
}

// Rounds the width down to a multiple of 32 for the one vendor, up to and including the given
// driver version; everyone else gets the width back. With a least width of 1, 1080 becomes 1056.
// If the result would be 0 (a width of 20) or fall below minWidth, the width stays as it was.
uint32_t vk_swapchain_width(const VkPhysicalDeviceProperties &device, uint32_t width, uint32_t minWidth) {
    const uint32_t powerVR = 0x1010, lastRoundingDriver = 0x582557;
    if (device.vendorID != powerVR || device.driverVersion > lastRoundingDriver || width % 32 == 0)
        return width;
    const uint32_t rounded = width & ~31u;
    return rounded >= minWidth && rounded != 0 ? rounded : width;
}

bool vk_format_has_stencil(VkFormat format) {
    return format == VK_FORMAT_D24_UNORM_S8_UINT || format == VK_FORMAT_D32_SFLOAT_S8_UINT;
}

// An image view of a combined format has to name both aspects to serve as a depth and stencil
// attachment, while naming stencil for a depth-only format is invalid.
static VkImageAspectFlags vk_depth_aspect(VkFormat format) {
    if (vk_format_has_stencil(format))
        return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    return VK_IMAGE_ASPECT_DEPTH_BIT;
}

// Creates the swapchain and everything sized by it. The semaphores, targets and framebuffer are
// overwritten without being freed, so on a rebuild they must already be gone; the previous
// swapchain, however, is expected to be still in vk.swapchain.
vkStatus_t vk_create_swapchain(vkBackendState_t &vk) {
    VkSurfaceCapabilitiesKHR caps;
    VK_CHECK(vk, vk.fn.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(vk.physicalDevice, vk.surface, &caps));

    VkExtent2D extent = caps.currentExtent;
    // This special width means the surface takes its size from the swapchain, so the render size
    // is used, held within the surface's limits.
    if (extent.width == 0xFFFFFFFFu) {
        extent.width = std::clamp(vk.renderWidth, caps.minImageExtent.width, caps.maxImageExtent.width);
        extent.height = std::clamp(vk.renderHeight, caps.minImageExtent.height, caps.maxImageExtent.height);
    }
    VkPhysicalDeviceProperties device;
    vk.fn.vkGetPhysicalDeviceProperties(vk.physicalDevice, &device);
    if (uint32_t width = vk_swapchain_width(device, extent.width, caps.minImageExtent.width); width != extent.width) {
        vk_printf(vk, VKP_WARNING,
                  "PowerVR: rounding swapchain width %u -> %u (driver needs a multiple of 32 to avoid scanout "
                  "corruption)\n",
                  extent.width, width);
        extent.width = width;
    }
    if (extent.width == 0 || extent.height == 0) {
        // A minimised window has no drawable area: frames skip the swapchain until it comes back.
        if (vk.swapchain != VK_NULL_HANDLE)
            vk.fn.vkDestroySwapchainKHR(vk.device, vk.swapchain, nullptr);
        vk.swapchain = VK_NULL_HANDLE;
        vk.extent = {};
        // Success without a swapchain: callers have to test vk.swapchain before using it. The
        // stale flag stays up so that a later frame can try again.
        vk.swapchainStale = true;
        return vkStatus_t::Ok;
    }
    const VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if ((caps.supportedUsageFlags & usage) != usage)
        return vk_fail(vk, "Vulkan: the window's images cannot be copied into (usage 0x%x)",
                       unsigned(caps.supportedUsageFlags));

    // One image more than the least, so that acquiring need not wait on the driver. A maximum of 0
    // means no limit: a least of 2 gives 3 images, or 2 if the maximum is 2.
    uint32_t imageCount = std::max(caps.minImageCount + 1, 2u);
    if (caps.maxImageCount > 0)
        imageCount = std::min(imageCount, caps.maxImageCount);

    VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    // Without opaque, x & -x keeps the lowest supported bit, as exactly one may be passed: 1010 in
    // binary gives 0010.
    if (!(caps.supportedCompositeAlpha & alpha))
        alpha = VkCompositeAlphaFlagBitsKHR(caps.supportedCompositeAlpha & -caps.supportedCompositeAlpha);

    VkSwapchainKHR old = vk.swapchain;
    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = vk.surface;
    info.minImageCount = imageCount;
    info.imageFormat = vk.surfaceFormat.format;
    info.imageColorSpace = vk.surfaceFormat.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = usage;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps.currentTransform;
    info.compositeAlpha = alpha;
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;   // the one mode every driver has
    info.clipped = VK_TRUE;
    info.oldSwapchain = old;
    VkResult result = vk.fn.vkCreateSwapchainKHR(vk.device, &info, nullptr, &vk.swapchain);
    // Passing the old swapchain retires it even when creation fails, so it is destroyed before the
    // result is looked at.
    if (old != VK_NULL_HANDLE)
        vk.fn.vkDestroySwapchainKHR(vk.device, old, nullptr);
    // Errors are negative and other success codes positive, so only a real failure clears the
    // handle.
    if (result < 0)
        vk.swapchain = VK_NULL_HANDLE;
    VK_CHECK(vk, result);
    vk.extent = extent;

    uint32_t count = 0;
    // The driver may make more images than were asked for, so the count is read back, and the
    // semaphores below follow it, one for each image.
    VK_CHECK(vk, vk.fn.vkGetSwapchainImagesKHR(vk.device, vk.swapchain, &count, nullptr));
    vk.swapchainImages.resize(count);
    VK_CHECK(vk, vk.fn.vkGetSwapchainImagesKHR(vk.device, vk.swapchain, &count, vk.swapchainImages.data()));
    vk.swapchainImages.resize(count);

    VkSemaphoreCreateInfo semaphoreInfo{};
    semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    // Filled with nulls first, so if a creation fails partway the cleanup can skip those never
    // made.
    vk.renderFinished.assign(count, VK_NULL_HANDLE);
    for (VkSemaphore &s : vk.renderFinished)
        VK_CHECK(vk, vk.fn.vkCreateSemaphore(vk.device, &semaphoreInfo, nullptr, &s));

    if (vkStatus_t s = vk_create_target(vk, vk.surfaceFormat.format,
                                        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                                        VK_IMAGE_ASPECT_COLOR_BIT, &vk.color);
        s != vkStatus_t::Ok)
        return s;
    if (vkStatus_t s = vk_create_target(vk, vk.depthFormat, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
                                        vk_depth_aspect(vk.depthFormat), &vk.depth);
        s != vkStatus_t::Ok)
        return s;

    // The order has to match the attachments of vk.renderPass: colour first, depth second.
    VkImageView attachments[] = { vk.color.view, vk.depth.view };
    VkFramebufferCreateInfo fb{};
    fb.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    fb.renderPass = vk.renderPass;
    fb.attachmentCount = 2;
    fb.pAttachments = attachments;
    fb.width = extent.width;
    fb.height = extent.height;
    fb.layers = 1;
    VK_CHECK(vk, vk.fn.vkCreateFramebuffer(vk.device, &fb, nullptr, &vk.framebuffer));
    vk.swapchainStale = false;
    vk.anyFrameDrawn = false;   // the new colour copy holds nothing yet
    return vkStatus_t::Ok;
}

// Everything sized by the swapchain, but not the swapchain itself: a rebuild hands it on as
// the old swapchain.
static void vk_destroy_swapchain_targets(vkBackendState_t &vk) {
    // The framebuffer goes before the targets, since it refers to their views.
    if (vk.framebuffer != VK_NULL_HANDLE)
        vk.fn.vkDestroyFramebuffer(vk.device, vk.framebuffer, nullptr);
    vk.framebuffer = VK_NULL_HANDLE;
    vk_destroy_target(vk, &vk.depth);
    vk_destroy_target(vk, &vk.color);
    for (VkSemaphore s : vk.renderFinished)
        if (s != VK_NULL_HANDLE)
            vk.fn.vkDestroySemaphore(vk.device, s, nullptr);
    vk.renderFinished.clear();
    vk.swapchainImages.clear();
}

// For final teardown, where no swapchain follows. Without a device nothing here can have been
// created, so it returns at once. The swapchain handle and extent are reset, so a second call
// doesn't destroy it twice.
void vk_destroy_swapchain(vkBackendState_t &vk) {
    if (vk.device == VK_NULL_HANDLE)
        return;
    vk_destroy_swapchain_targets(vk);
    if (vk.swapchain != VK_NULL_HANDLE)
        vk.fn.vkDestroySwapchainKHR(vk.device, vk.swapchain, nullptr);
    vk.swapchain = VK_NULL_HANDLE;
    vk.extent = {};
}

// The wait comes first because the GPU may still be using the targets and semaphores about to be
// destroyed. The reason is printed with brackets after it, so pass a function's name. With a
// minimised window this still succeeds, leaving no swapchain.
vkStatus_t vk_rebuild_swapchain(vkBackendState_t &vk, const char *reason) {
    vk_printf(vk, VKP_WARNING, "%s(): restarting swapchain...\n", reason);
    VK_CHECK(vk, vk_device_wait_idle(vk));
    vk_destroy_swapchain_targets(vk);
    if (vkStatus_t s = vk_create_swapchain(vk); s != vkStatus_t::Ok)
        return s;
    // What the frames since the last prewarm made for the first time goes into the file too.
    return vk_prewarm_pipelines(vk);
}
