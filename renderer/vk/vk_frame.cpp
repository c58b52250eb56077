// Frames: two slots in flight, the queued draws, recording, submission and present.
#include "renderer/vk/vk_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// Makes one command pool, the slots' command buffers plus one for uploads, and per slot a fence, a
// semaphore and a geometry buffer. An early return leaves what was already made in vk, for
// vk_destroy_frames to release; that function tests its handles for null, so a half-made set can
// be handed to it.
vkStatus_t vk_create_frames(vkBackendState_t &vk) {
    VkCommandPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // vk_record_frame resets one slot's command buffer while the other slot's may still be
    // running. Without this flag Vulkan allows resetting just the whole pool.
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool.queueFamilyIndex = vk.queueFamily;
    VK_CHECK(vk, vk.fn.vkCreateCommandPool(vk.device, &pool, nullptr, &vk.commandPool));

    VkCommandBuffer buffers[VK_FRAMES_IN_FLIGHT + 1];
    VkCommandBufferAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.commandPool = vk.commandPool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = VK_FRAMES_IN_FLIGHT + 1;
    VK_CHECK(vk, vk.fn.vkAllocateCommandBuffers(vk.device, &alloc, buffers));
    // The buffer after the last slot's belongs to uploads, so upload commands can be recorded
    // while the slots' buffers are in flight.
    vk.uploadCmd = buffers[VK_FRAMES_IN_FLIGHT];

    // The fences start unsignalled. Waiting on a slot that was not yet submitted would run into
    // the timeout, which is why vk_begin_frame looks at frame.submitted before it waits.
    VkFenceCreateInfo fence{};
    fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    VK_CHECK(vk, vk.fn.vkCreateFence(vk.device, &fence, nullptr, &vk.uploadFence));
    VkSemaphoreCreateInfo semaphore{};
    semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    for (uint32_t i = 0; i < VK_FRAMES_IN_FLIGHT; i++) {
        vkFrame_t &frame = vk.frames[i];
        frame.cmd = buffers[i];
        VK_CHECK(vk, vk.fn.vkCreateFence(vk.device, &fence, nullptr, &frame.fence));
        VK_CHECK(vk, vk.fn.vkCreateSemaphore(vk.device, &semaphore, nullptr, &frame.imageAvailable));
        // One buffer holds a frame's vertices with its indexes behind them, hence both usages.
        // This is the starting size; vk_fill_geometry replaces the buffer when a frame needs more.
        if (vkStatus_t s = vk_create_buffer(vk, vk.geometryBufferSize,
                                            VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT,
                                            &frame.geometry);
            s != vkStatus_t::Ok)
            return s;
    }
    return vkStatus_t::Ok;
}

// Nothing here waits for the GPU, and Vulkan forbids destroying objects still in use, so the
// device must have finished with the frames before this is called. Without a device it does
// nothing.
void vk_destroy_frames(vkBackendState_t &vk) {
    if (vk.device == VK_NULL_HANDLE)
        return;
    for (vkFrame_t &frame : vk.frames) {
        vk_destroy_buffer(vk, &frame.geometry);
        if (frame.imageAvailable != VK_NULL_HANDLE)
            vk.fn.vkDestroySemaphore(vk.device, frame.imageAvailable, nullptr);
        if (frame.fence != VK_NULL_HANDLE)
            vk.fn.vkDestroyFence(vk.device, frame.fence, nullptr);
        // A fresh slot also drops the submitted and imageAcquired flags, so slots created again
        // later do not wait for a fence or reuse an image that no longer exists.
        frame = vkFrame_t{};
    }
    vk_destroy_buffer(vk, &vk.readback);
    vk_destroy_buffer(vk, &vk.staging);
    if (vk.uploadFence != VK_NULL_HANDLE)
        vk.fn.vkDestroyFence(vk.device, vk.uploadFence, nullptr);
    vk.uploadFence = VK_NULL_HANDLE;
    // Destroying the pool frees its command buffers.
    if (vk.commandPool != VK_NULL_HANDLE)
        vk.fn.vkDestroyCommandPool(vk.device, vk.commandPool, nullptr);
    vk.commandPool = VK_NULL_HANDLE;
    vk.uploadCmd = VK_NULL_HANDLE;
}

// Asks for the next swapchain image with no time limit, to be signalled on the slot's semaphore.
// Just a lost device becomes an error status; other results go back through result, because
// vk_acquire_image treats a changed window differently from a real failure.
static vkStatus_t vk_acquire(vkBackendState_t &vk, vkFrame_t &frame, VkResult *result) {
    *result = vk.fn.vkAcquireNextImageKHR(vk.device, vk.swapchain, UINT64_MAX, frame.imageAvailable, VK_NULL_HANDLE,
                                          &frame.imageIndex);
    if (*result == VK_ERROR_DEVICE_LOST) {
        vk_note_device_lost(vk, "vkAcquireNextImageKHR");
        return vkStatus_t::DeviceLost;
    }
    return vkStatus_t::Ok;
}

// Acquires an image, rebuilding the swapchain and trying a second time if the window changed. Ok
// does not promise an image: the rebuild may leave no swapchain, and then frame.imageAcquired
// stays false and the frame is drawn without being shown.
static vkStatus_t vk_acquire_image(vkBackendState_t &vk, vkFrame_t &frame) {
    VkResult result;
    if (vkStatus_t s = vk_acquire(vk, frame, &result); s != vkStatus_t::Ok)
        return s;
    if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_ERROR_SURFACE_LOST_KHR) {
        // Once is a window that changed under us; twice in a row is a surface we cannot use.
        if (vkStatus_t s = vk_rebuild_swapchain(vk, "vk_begin_frame"); s != vkStatus_t::Ok)
            return s;
        if (vk.swapchain == VK_NULL_HANDLE)
            return vkStatus_t::Ok;
        if (vkStatus_t s = vk_acquire(vk, frame, &result); s != vkStatus_t::Ok)
            return s;
        if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_ERROR_SURFACE_LOST_KHR)
            return vk_fail(vk, "vkAcquireNextImageKHR returned %s", vk_result_name(result).c_str());
    }
    // A suboptimal image counts as acquired: the semaphore will be signalled and the image is
    // ours, so it has to be drawn to and presented. vk_presented deals with the mismatch
    // afterwards.
    if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR)
        return vk_fail(vk, "vkAcquireNextImageKHR returned %s", vk_result_name(result).c_str());
    frame.imageAcquired = !vk.deviceLost;
    return vkStatus_t::Ok;
}

// Opens a frame: empties the queues, collects the last present, flushes uploads, waits until the
// slot's previous work is done, then gets a swapchain image. An error after inFrame is set leaves
// the frame open, so vk_end_frame still has to be called before the next begin.
vkStatus_t vk_begin_frame(vkBackendState_t &vk) {
    // A lost device passes this test even when the back end is not ready, so the caller gets
    // DeviceLost below instead of a general failure.
    if (!vk.ready && !vk.deviceLost)
        return vk_fail(vk, "vk_begin_frame: the back end is not running");
    if (vk.inFrame)
        return vk_fail(vk, "vk_begin_frame: the previous frame was not ended");
    vk.inFrame = true;
    vk.vertexData.clear();
    vk.indexData.clear();
    vk.ops.clear();
    // The request is latched here and cleared, so pixel counting covers one whole frame and cannot
    // switch on halfway through the queued draws.
    vk.countPixels = vk.countPixelsNext;
    vk.countPixelsNext = false;
    vk.counts = vkFrameCounts_t{};
    if (vk.deviceLost)
        return vkStatus_t::DeviceLost;
    // The swapchain is the presenter's until its present is done.
    if (vkStatus_t s = vk_collect_present(vk); s != vkStatus_t::Ok)
        return s;
    // The frame may sample every picture made since the last one.
    if (vkStatus_t s = vk_flush_uploads(vk); s != vkStatus_t::Ok)
        return s;

    vkFrame_t &frame = vk.frames[vk.currentFrame];
    // A slot that was not submitted has nothing pending on its fence. Once the wait succeeds the
    // GPU is done with the slot's command buffer and geometry buffer, and both may be rewritten.
    if (frame.submitted) {
        VkResult result = vk.fn.vkWaitForFences(vk.device, 1, &frame.fence, VK_TRUE, VK_FRAME_FENCE_TIMEOUT);
        if (result == VK_ERROR_DEVICE_LOST) {
            vk_printf(vk, VKP_WARNING, "Vulkan: %s returned %s\n", "vkWaitForFences", vk_result_name(result).c_str());
            vk_note_device_lost(vk, "vk_begin_frame/vkWaitForFences");
            return vkStatus_t::DeviceLost;
        }
        // A timeout lands here too, since VK_TIMEOUT is not VK_SUCCESS. The slot stays marked as
        // submitted, so a later begin waits again rather than overwriting buffers in use.
        if (result != VK_SUCCESS)
            return vk_fail(vk, "Vulkan: %s returned %s", "vkWaitForFences", vk_result_name(result).c_str());
        frame.submitted = false;
    }
    if (vk.swapchainStale || vk.swapchain == VK_NULL_HANDLE)
        if (vkStatus_t s = vk_rebuild_swapchain(vk, "vk_begin_frame"); s != vkStatus_t::Ok)
            return s;
    // The slot may still hold an image from a frame that ended before it was submitted. That image
    // is kept: acquiring again would hand Vulkan a semaphore that already has a signal pending.
    if (vk.swapchain == VK_NULL_HANDLE || frame.imageAcquired)
        return vkStatus_t::Ok;
    return vk_acquire_image(vk, frame);
}

// One polygon cut by the clip-space plane a.c >= 0 (a holds the plane's x, y, z, w factors).
static int vk_clip_polygon(const float (*in)[4], int n, const float a[4], float (*out)[4]) {
    // Walks the edges p to q around the polygon, writing p if it is inside and then the crossing
    // point if the edge passes through the plane. The corners keep their order, so the winding
    // survives the cut. in is still read while out is written, so the two must be different
    // arrays.
    int m = 0;
    for (int i = 0; i < n; i++) {
        const float *p = in[i], *q = in[(i + 1) % n];
        const float dp = a[0] * p[0] + a[1] * p[1] + a[2] * p[2] + a[3] * p[3];
        const float dq = a[0] * q[0] + a[1] * q[1] + a[2] * q[2] + a[3] * q[3];
        // A corner exactly on the plane counts as inside.
        if (dp >= 0)
            memcpy(out[m++], p, sizeof(float[4]));
        if ((dp >= 0) != (dq >= 0)) {
            // The signs differ here, so dp - dq is not zero and t lies from 0 to 1. With dp = 1
            // and dq = -3, t is 1 / 4: the crossing is a quarter of the way from p to q. The cut
            // is made before the division by w, where interpolation is still linear.
            const float t = dp / (dp - dq);
            for (int k = 0; k < 4; k++)
                out[m][k] = p[k] + (q[k] - p[k]) * t;
            m++;
        }
    }
    return m;
}

// Each triangle of the draw cut by the clip volume, then by the scissor (empty for none), given
// to visit as its corners in frame pixels. Indexes past the points leave their triangle out.
template <typename Visit>
static void vk_clip_triangles(const float m[16], float viewportX, float viewportY, float viewportWidth,
                              float viewportHeight, const vkViewport_t &scissor, const float *xyz, size_t stride,
                              uint32_t numPoints, const uint32_t *indices, uint32_t numIndices, Visit visit) {
    // Clip space keeps -w <= x, y <= w and 0 <= z <= w; the scissor's sides follow, as the
    // same kind of plane: x >= a w for a side at a in normalised coordinates.
    float planes[10][4] = { { 1, 0, 0, 1 }, { -1, 0, 0, 1 }, { 0, 1, 0, 1 }, { 0, -1, 0, 1 }, { 0, 0, 1, 0 },
                            { 0, 0, -1, 1 } };
    // Each row is dotted with (x, y, z, w) and must come out at 0 or more: { 1, 0, 0, 1 } is x + w
    // >= 0, the left side, and { 0, 0, -1, 1 } is w - z >= 0, the far side.
    int numPlanes = 6;
    if (scissor.width && scissor.height && viewportWidth > 0 && viewportHeight > 0) {
        // Turns the scissor's pixel sides into normalised coordinates of the viewport. For a
        // viewport at 0 that is 800 wide and a scissor at 200 that is 400 wide, x0 is 2 * 200 /
        // 800 - 1 = -0.5 and x1 is 2 * 600 / 800 - 1 = 0.5.
        const float x0 = 2 * (float(scissor.x) - viewportX) / viewportWidth - 1;
        const float x1 = 2 * (float(scissor.x) + float(scissor.width) - viewportX) / viewportWidth - 1;
        const float y0 = 2 * (float(scissor.y) - viewportY) / viewportHeight - 1;
        const float y1 = 2 * (float(scissor.y) + float(scissor.height) - viewportY) / viewportHeight - 1;
        // The side's position goes into the w factor with its sign turned: x - x0 * w >= 0 keeps
        // what is right of the left side, x1 * w - x >= 0 what is left of the right side.
        const float sides[4][4] = { { 1, 0, 0, -x0 }, { -1, 0, 0, x1 }, { 0, 1, 0, -y0 }, { 0, -1, 0, y1 } };
        memcpy(planes[6], sides, sizeof(sides));
        numPlanes = 10;
    }
    // Scratch space kept between calls, separate for each thread and each Visit type. Points are
    // transformed once here, because triangles usually share them through the indexes.
    thread_local std::vector<std::array<float, 4>> clip;
    clip.resize(numPoints);
    for (uint32_t i = 0; i < numPoints; i++) {
        const float *p = reinterpret_cast<const float *>(reinterpret_cast<const uint8_t *>(xyz) + i * stride);
        // The matrix is stored by columns, with the translation in m[12] to m[15]; the point's own
        // w is taken as 1. stride is in bytes, and the position must be the first three floats at
        // each step.
        for (int r = 0; r < 4; r++)
            clip[i][size_t(r)] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    }
    // One or two indexes left over at the end are ignored: with 8 indexes, t takes 0 and 3, and 6
    // + 2 < 8 fails.
    for (uint32_t t = 0; t + 2 < numIndices; t += 3) {
        // Each cut adds at most one corner: a triangle ends with at most thirteen.
        float poly[2][13][4];
        int n = 3;
        bool valid = true;
        for (int k = 0; k < 3; k++) {
            if (indices[t + uint32_t(k)] >= numPoints) {
                valid = false;
                break;
            }
            memcpy(poly[0][k], clip[indices[t + uint32_t(k)]].data(), sizeof(float[4]));
        }
        if (!valid)
            continue;
        // The two arrays take turns as input and output, and from names the one holding the latest
        // polygon. After the flip below, poly[from] is again the current one.
        int from = 0;
        for (int p = 0; p < numPlanes; p++) {
            n = vk_clip_polygon(poly[from], n, planes[p], poly[from ^ 1]);
            from ^= 1;
            if (n < 3)
                break;
        }
        // Fewer than three corners means that the triangle lay outside one of the planes, so visit
        // is not called for it.
        if (n < 3)
            continue;
        double corners[13][2];
        for (int i = 0; i < n; i++) {
            const float *c = poly[from][i];
            // Past the near cut w is above 0 but for rounding: such a corner adds nothing.
            const double w = c[3] > 0 ? c[3] : 1e-30;
            // Maps -1..1 to the viewport: with viewportX 0 and a width of 800, a normalised x of 0
            // gives 400. y is not flipped, as in Vulkan -1 is the top.
            corners[i][0] = viewportX + (c[0] / w + 1) * 0.5 * viewportWidth;
            corners[i][1] = viewportY + (c[1] / w + 1) * 0.5 * viewportHeight;
        }
        visit(corners, n);
    }
}

// Adds up the visible area in pixels of a draw's triangles after clipping and culling. There is no
// depth test, so triangles that overlap are counted on top of one another: the sum measures pixels
// rasterised, not pixels covered. Without vertices a null pointer is passed, which is not read as
// there are no points to transform.
double vk_rasterised_area(const float m[16], float viewportX, float viewportY, float viewportWidth,
                          float viewportHeight, VkCullModeFlags cull, const vkWorldVertex_t *vertices,
                          uint32_t numVertices, const uint32_t *indices, uint32_t numIndices,
                          const vkViewport_t &scissor) {
    double total = 0;
    vk_clip_triangles(m, viewportX, viewportY, viewportWidth, viewportHeight, scissor,
                      numVertices ? vertices[0].xyz : nullptr, sizeof(vkWorldVertex_t), numVertices, indices,
                      numIndices, [&](const double (*c)[2], int n) {
                          double twice = 0;   // the shoelace sum in frame coordinates (y down)
                          // The corners (0,0), (4,0), (4,2) give 0 + 8 + 0 = 8, twice the
                          // triangle's area of 4. With y pointing down, a positive sum is a
                          // polygon that runs clockwise on screen.
                          for (int i = 0; i < n; i++) {
                              const double *p = c[i], *q = c[(i + 1) % n];
                              twice += p[0] * q[1] - q[0] * p[1];
                          }
                          // The sign holds the winding, so the culling test has to see the sum
                          // before fabs removes it.
                          if (vk_facing_culled(twice, cull))
                              return;
                          total += 0.5 * std::fabs(twice);
                      });
    return total;
}

// Finds the smallest whole-pixel rectangle around what the viewport shows of the triangles. It
// clips first because a point behind the eye has no usable screen position. No scissor is applied,
// and the result is empty if nothing is left.
vkViewport_t vk_clipped_bounds(const float m[16], const vkViewport_t &viewport, const float *xyz, size_t stride,
                               uint32_t numPoints, const uint32_t *indices, uint32_t numIndices) {
    // The bounds start inside out, so if no triangle survives the clipping they stay that way and
    // the test after the walk returns an empty rectangle.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    vk_clip_triangles(m, float(viewport.x), float(viewport.y), float(viewport.width), float(viewport.height), {}, xyz,
                      stride, numPoints, indices, numIndices, [&](const double (*c)[2], int n) {
                          for (int i = 0; i < n; i++) {
                              x0 = std::min(x0, c[i][0]);
                              x1 = std::max(x1, c[i][0]);
                              y0 = std::min(y0, c[i][1]);
                              y1 = std::max(y1, c[i][1]);
                          }
                      });
    if (!(x0 <= x1 && y0 <= y1))
        return {};
    // Whole pixels outwards, inside the viewport (the cut corners lie on its sides but for rounding).
    const double vx1 = double(viewport.x) + viewport.width, vy1 = double(viewport.y) + viewport.height;
    // Floor for the near sides and ceil for the far ones keeps partly covered pixels: an extent
    // from 10.2 to 20.7 becomes 10 to 21, a width of 11.
    const int64_t left = int64_t(std::floor(std::clamp<double>(x0, viewport.x, vx1)));
    const int64_t top = int64_t(std::floor(std::clamp<double>(y0, viewport.y, vy1)));
    const int64_t right = int64_t(std::ceil(std::clamp<double>(x1, viewport.x, vx1)));
    const int64_t bottom = int64_t(std::ceil(std::clamp<double>(y1, viewport.y, vy1)));
    // Triangles seen edge-on along a pixel boundary, or a viewport with no size, end here with
    // nothing between the sides.
    if (right <= left || bottom <= top)
        return {};
    return { int32_t(left), int32_t(top), uint32_t(right - left), uint32_t(bottom - top) };
}

static uint8_t vk_color_byte(float c) {
    return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

// Appends a rectangle of four vertices and six indexes, either to the last op or to a new one.
// Just the last op can be extended, because joining an earlier one would change the drawing order.
// The image is kept as a pointer and read when the frame is recorded, so it must live until then.
// Outside a frame, or on a lost device, the call is ignored.
void vk_queue_picture(vkBackendState_t &vk, const vkPicture_t &p) {
    if (!vk.inFrame || vk.deviceLost)
        return;
    vkImage_t *image = p.image ? p.image : vk.white;
    // Pictures in a row with one image become one draw.
    if (vk.ops.empty() || vk.ops.back().world || vk.ops.back().texture != image) {
        vkDrawOp_t op{};
        op.texture = image;
        // vertexOffset is in bytes, because world and picture vertices share vertexData;
        // firstIndex counts indexes in the shared list.
        op.vertexOffset = vk.vertexData.size();
        op.firstIndex = uint32_t(vk.indexData.size());
        vk.ops.push_back(op);
    }
    vkDrawOp_t &op = vk.ops.back();
    if (vk.countPixels && vk.renderWidth && vk.renderHeight) {
        // Pictures lie in the window's pixels; what lies outside it is not drawn.
        const double x0 = std::clamp<double>(std::min(p.x, p.x + p.w), 0, vk.renderWidth);
        // The width and height may be negative for a mirrored picture, so the sides are sorted
        // before clamping.
        const double x1 = std::clamp<double>(std::max(p.x, p.x + p.w), 0, vk.renderWidth);
        const double y0 = std::clamp<double>(std::min(p.y, p.y + p.h), 0, vk.renderHeight);
        const double y1 = std::clamp<double>(std::max(p.y, p.y + p.h), 0, vk.renderHeight);
        // Converts window pixels to swapchain pixels. A 10 by 10 picture in an 800 by 600 window
        // with a 1600 by 1200 swapchain counts 100 * 2 * 2 = 400. The test above keeps a window of
        // zero size out of the divisions.
        vk.counts.blendedPixels += (x1 - x0) * (y1 - y0) * (double(vk.extent.width) / vk.renderWidth) *
                                   (double(vk.extent.height) / vk.renderHeight);
    }
    // The number of vertices already in this op: 0 for its first picture, 4 for the second, 8 for
    // the third. Indexes count from the op's own start since vk_record_draws binds the vertex
    // buffer at op.vertexOffset.
    const uint32_t base = uint32_t((vk.vertexData.size() - op.vertexOffset) / sizeof(vkPictureVertex_t));
    const uint8_t c[4] = { vk_color_byte(p.rgba[0]), vk_color_byte(p.rgba[1]), vk_color_byte(p.rgba[2]),
                           vk_color_byte(p.rgba[3]) };
    // The corners go round the rectangle from (x, y), and the indexes below split it into two
    // triangles along the diagonal from corner 0 to corner 2.
    const vkPictureVertex_t corners[4] = {
        { { p.x, p.y }, { p.s1, p.t1 }, { c[0], c[1], c[2], c[3] } },
        { { p.x + p.w, p.y }, { p.s2, p.t1 }, { c[0], c[1], c[2], c[3] } },
        { { p.x + p.w, p.y + p.h }, { p.s2, p.t2 }, { c[0], c[1], c[2], c[3] } },
        { { p.x, p.y + p.h }, { p.s1, p.t2 }, { c[0], c[1], c[2], c[3] } },
    };
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(corners);
    vk.vertexData.insert(vk.vertexData.end(), bytes, bytes + sizeof(corners));
    for (uint32_t i : { 0u, 1u, 2u, 0u, 2u, 3u })
        vk.indexData.push_back(base + i);
    op.numIndices += 6;
}

// Checks the draw completely before queuing any of it, so a dropped draw leaves the queues
// untouched. Vertices and indexes are copied and the caller may reuse its arrays on return; the
// texture and lightmap stay pointers and must live until the frame is recorded.
void vk_queue_geometry(vkBackendState_t &vk, const vkGeometry_t &g) {
    if (!vk.inFrame || vk.deviceLost || g.numIndices == 0)
        return;
    if (!g.vertices || !g.indices || g.numIndices % 3 != 0) {
        vk_printf(vk, VKP_WARNING, "vk_queue_geometry: dropped a draw of %u indices\n", g.numIndices);
        return;
    }
    // An index past the vertices would make the GPU read outside the frame's buffer.
    for (uint32_t i = 0; i < g.numIndices; i++) {
        if (g.indices[i] >= g.numVertices) {
            vk_printf(vk, VKP_WARNING, "vk_queue_geometry: index %u of %u vertices, draw dropped\n", g.indices[i],
                      g.numVertices);
            return;
        }
    }
    vkDrawOp_t op{};
    op.world = true;
    op.texture = g.texture ? g.texture : vk.white;
    op.lightmap = g.lightmap ? g.lightmap : vk.white;   // bound, but read only where there is one
    // The offset is taken before the vertices are appended, and the indexes are stored unchanged:
    // they count from this draw's first vertex, which is where the buffer is bound for it.
    op.vertexOffset = vk.vertexData.size();
    op.firstIndex = uint32_t(vk.indexData.size());
    op.numIndices = g.numIndices;
    memcpy(op.viewProj, g.viewProj, sizeof(op.viewProj));
    op.state = g.state;
    op.state.lightmap = g.lightmap != nullptr;
    op.viewport = g.viewport;
    op.scissor = g.scissor;
    op.clearDepth = g.clearDepth;
    op.colorScale = g.colorScale;
    if (vk.countPixels) {
        // Clip space maps to the asked rectangle, or to the whole frame when none is asked.
        const bool whole = g.viewport.width == 0 || g.viewport.height == 0;
        const double area = vk_rasterised_area(
            g.viewProj, whole ? 0.0f : float(g.viewport.x), whole ? 0.0f : float(g.viewport.y),
            float(whole ? vk.extent.width : g.viewport.width), float(whole ? vk.extent.height : g.viewport.height),
            g.state.cull, g.vertices, g.numVertices, g.indices, g.numIndices, g.scissor);
        (g.state.blend ? vk.counts.blendedPixels : vk.counts.opaquePixels) += area;
    }
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(g.vertices);
    vk.vertexData.insert(vk.vertexData.end(), bytes, bytes + size_t(g.numVertices) * sizeof(vkWorldVertex_t));
    vk.indexData.insert(vk.indexData.end(), g.indices, g.indices + g.numIndices);
    // The op has no pipeline yet; vk_end_frame looks it up from op.state before recording.
    vk.ops.push_back(op);
}

// The slot's buffer is idle here (its fence was waited for), so it may be replaced.
static vkStatus_t vk_fill_geometry(vkBackendState_t &vk, vkFrame_t &frame, VkDeviceSize *indexOffset) {
    // Lays out the buffer as all vertices followed by all indexes, and returns where the indexes
    // begin.
    const VkDeviceSize vertexBytes = vk.vertexData.size();
    const VkDeviceSize need = vertexBytes + vk.indexData.size() * sizeof(uint32_t);
    if (frame.geometry.size < need) {
        // Grows by doubling, so a slowly rising need does not replace the buffer each frame: from
        // 1 MiB, a need of 3 MiB gives 4 MiB. The starting size must be above 0, or doubling would
        // never reach the need.
        VkDeviceSize size = frame.geometry.size ? frame.geometry.size : vk.geometryBufferSize;
        while (size < need)
            size *= 2;
        // The old contents are not carried over, since the whole frame is copied in below.
        vk_destroy_buffer(vk, &frame.geometry);
        if (vkStatus_t s = vk_create_buffer(vk, size,
                                            VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT,
                                            &frame.geometry);
            s != vkStatus_t::Ok)
            return s;
    }
    uint8_t *mapped = static_cast<uint8_t *>(frame.geometry.mapped);
    if (vertexBytes)
        memcpy(mapped, vk.vertexData.data(), vertexBytes);
    if (!vk.indexData.empty())
        memcpy(mapped + vertexBytes, vk.indexData.data(), vk.indexData.size() * sizeof(uint32_t));
    *indexOffset = vertexBytes;   // both vertex layouts are multiples of four bytes
    // The writes made through the mapping must be visible to the device before the frame is
    // submitted.
    return vk_flush_buffer(vk, frame.geometry);
}

// The op's rectangle, clamped to the frame; an empty one is the whole frame.
static VkRect2D vk_op_rect(const vkBackendState_t &vk, const vkDrawOp_t &op) {
    VkRect2D whole{ { 0, 0 }, vk.extent };
    if (!op.world || op.viewport.width == 0 || op.viewport.height == 0)
        return whole;
    // The sums are made in 64 bits so that a large offset plus width cannot overflow. A viewport
    // at -10 that is 100 wide becomes 0 to 90. One at 700 in a frame 640 wide becomes 640 to 640,
    // empty rather than negative, because x0 is the lower limit for x1.
    const int64_t x0 = std::clamp<int64_t>(op.viewport.x, 0, vk.extent.width);
    const int64_t y0 = std::clamp<int64_t>(op.viewport.y, 0, vk.extent.height);
    const int64_t x1 = std::clamp<int64_t>(int64_t(op.viewport.x) + op.viewport.width, x0, vk.extent.width);
    const int64_t y1 = std::clamp<int64_t>(int64_t(op.viewport.y) + op.viewport.height, y0, vk.extent.height);
    return { { int32_t(x0), int32_t(y0) }, { uint32_t(x1 - x0), uint32_t(y1 - y0) } };
}

// The part of the op's rectangle its scissor leaves (a world op's scissor; none: all of it).
static VkRect2D vk_op_scissor(const VkRect2D &view, const vkDrawOp_t &op) {
    if (!op.world || op.scissor.width == 0 || op.scissor.height == 0)
        return view;
    // Intersects the two rectangles: a view of 0 to 640 with a scissor at 600 that is 100 wide
    // leaves 600 to 640. If they do not meet, the outer max makes the size 0, so nothing is drawn
    // instead of the unsigned width wrapping. The offset cannot be negative, which Vulkan requires
    // of a scissor, because the view's is not.
    const int64_t x0 = std::max<int64_t>(view.offset.x, op.scissor.x);
    const int64_t y0 = std::max<int64_t>(view.offset.y, op.scissor.y);
    const int64_t x1 = std::max(x0, std::min<int64_t>(int64_t(view.offset.x) + view.extent.width,
                                                      int64_t(op.scissor.x) + op.scissor.width));
    const int64_t y1 = std::max(y0, std::min<int64_t>(int64_t(view.offset.y) + view.extent.height,
                                                      int64_t(op.scissor.y) + op.scissor.height));
    return { { int32_t(x0), int32_t(y0) }, { uint32_t(x1 - x0), uint32_t(y1 - y0) } };
}

// Replays the queued ops in order inside the open render pass. World ops must have their pipelines
// by now. With no ops, the pass still clears the frame.
static void vk_record_draws(vkBackendState_t &vk, VkCommandBuffer cmd, VkBuffer buffer, VkDeviceSize indexOffset) {
    VkViewport viewport{ 0, 0, float(vk.extent.width), float(vk.extent.height), 0.0f, 1.0f };
    VkRect2D scissor{ { 0, 0 }, vk.extent };
    vk.fn.vkCmdSetViewport(cmd, 0, 1, &viewport);
    vk.fn.vkCmdSetScissor(cmd, 0, 1, &scissor);
    if (vk.ops.empty())
        return;
    vk.fn.vkCmdBindIndexBuffer(cmd, buffer, indexOffset, VK_INDEX_TYPE_UINT32);

    // The 2-D space is the window's pixels, whatever size the swapchain came out.
    const float pixelToClip[2] = { 2.0f / float(std::max(vk.renderWidth, 1u)),
                                   2.0f / float(std::max(vk.renderHeight, 1u)) };
    // Starts at null so that the first op binds its pipeline. Later binds are skipped while the
    // pipeline stays the same.
    VkPipeline bound = VK_NULL_HANDLE;
    VkRect2D boundView = scissor, boundRect = scissor;
    for (const vkDrawOp_t &op : vk.ops) {
        const VkRect2D view = vk_op_rect(vk, op);
        const VkRect2D rect = vk_op_scissor(view, op);
        if (memcmp(&view, &boundView, sizeof(view)) != 0 || memcmp(&rect, &boundRect, sizeof(rect)) != 0) {
            boundView = view;
            boundRect = rect;
            VkViewport v{ float(view.offset.x), float(view.offset.y), float(view.extent.width),
                          float(view.extent.height), 0.0f, 1.0f };
            if (op.world && op.viewport.width && op.viewport.height) {
                // Clip space maps to the asked rectangle even where the frame cuts it off.
                v = VkViewport{ float(op.viewport.x), float(op.viewport.y), float(op.viewport.width),
                                float(op.viewport.height), 0.0f, 1.0f };
            }
            vk.fn.vkCmdSetViewport(cmd, 0, 1, &v);
            vk.fn.vkCmdSetScissor(cmd, 0, 1, &rect);
        }
        // A new view's depth is cleared over all of it, though its first draw may be scissored.
        if (op.world && op.clearDepth && view.extent.width && view.extent.height) {
            // The clear has its own rectangle and ignores the scissor just set. It touches this
            // view alone, so a view drawn over another starts with fresh depth while the colours
            // beneath remain. Vulkan does not accept an empty clear rectangle, hence the size
            // test.
            VkClearAttachment clear{};
            clear.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
            if (vk_format_has_stencil(vk.depthFormat))
                clear.aspectMask |= VK_IMAGE_ASPECT_STENCIL_BIT;
            clear.clearValue.depthStencil = { 1.0f, 0 };
            VkClearRect clearRect{ view, 0, 1 };
            vk.fn.vkCmdClearAttachments(cmd, 1, &clear, 1, &clearRect);
        }
        const VkPipeline pipeline = op.world ? op.pipeline : vk.picturePipeline;
        if (pipeline != bound) {
            bound = pipeline;
            vk.fn.vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
            vk.counts.pipelineBinds++;
            // World draws write their push constants over the same bytes, so the picture scale is
            // pushed again whenever drawing returns to pictures. A change from world to picture
            // also changes the pipeline, so doing it here is enough.
            if (!op.world)
                vk.fn.vkCmdPushConstants(cmd, vk.pictureLayout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(pixelToClip),
                                         pixelToClip);
        }
        if (op.world) {
            // The texture goes to set 0 and the lightmap to set 1. vk_queue_geometry put the white
            // image in for missing ones, so both pointers can be followed.
            VkDescriptorSet sets[2] = { op.texture->descriptor, op.lightmap->descriptor };
            vk.fn.vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, vk.worldLayout, 0, 2, sets, 0, nullptr);
            // Sixteen matrix floats and the colour scale make 68 bytes, within the 128 that Vulkan
            // guarantees for push constants.
            float push[17];
            memcpy(push, op.viewProj, sizeof(op.viewProj));
            push[16] = op.colorScale;
            vk.fn.vkCmdPushConstants(cmd, vk.worldLayout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(push), push);
        } else {
            vk.fn.vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, vk.pictureLayout, 0, 1,
                                          &op.texture->descriptor, 0, nullptr);
        }
        // Binding at the op's byte offset lets both vertex layouts share one buffer. The draw's
        // own vertex offset is therefore 0, while firstIndex counts from indexOffset.
        vk.fn.vkCmdBindVertexBuffers(cmd, 0, 1, &buffer, &op.vertexOffset);
        vk.fn.vkCmdDrawIndexed(cmd, op.numIndices, 1, op.firstIndex, 0, 0);
        vk.counts.draws++;
    }
}

// Copies the finished colour image to the swapchain image and makes that ready to present.
// vk.color must already be in the transfer source layout, as no barrier here moves it.
// vkCmdCopyImage does not scale, so both images must cover vk.extent.
static void vk_record_copy_to_window(vkBackendState_t &vk, VkCommandBuffer cmd, VkImage target) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = 0;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    // An undefined old layout lets the driver discard the image's contents, which is fine because
    // the copy writes all of the frame.
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = target;
    barrier.subresourceRange = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1 };
    // The first stage is the transfer stage, the same one the submit's semaphore wait blocks. That
    // ties the layout change to the wait; with an earlier stage it could run before the image had
    // been released to us.
    vk.fn.vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                               nullptr, 1, &barrier);
    VkImageCopy copy{};
    copy.srcSubresource = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1 };
    copy.dstSubresource = copy.srcSubresource;
    copy.extent = { vk.extent.width, vk.extent.height, 1 };
    vk.fn.vkCmdCopyImage(cmd, vk.color.handle, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target,
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
    // No access is named for the far side: the present waits on a semaphore, and that makes the
    // written pixels visible to it.
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = 0;
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    vk.fn.vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0,
                               nullptr, 0, nullptr, 1, &barrier);
}

// Fills the geometry buffer first, because growing it changes the handle that the draws bind, then
// records the render pass and, if there is a window image, the copy. The slot's fence must have
// been waited for, as the command buffer is reset here.
static vkStatus_t vk_record_frame(vkBackendState_t &vk, vkFrame_t &frame) {
    VkDeviceSize indexOffset = 0;
    if (vkStatus_t s = vk_fill_geometry(vk, frame, &indexOffset); s != vkStatus_t::Ok)
        return s;
    VkCommandBuffer cmd = frame.cmd;
    VK_CHECK(vk, vk.fn.vkResetCommandBuffer(cmd, 0));
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VK_CHECK(vk, vk.fn.vkBeginCommandBuffer(cmd, &begin));

    // The values follow the attachment order: opaque black for colour at 0, the far depth for
    // attachment 1.
    VkClearValue clears[2]{};
    clears[0].color = { { 0.0f, 0.0f, 0.0f, 1.0f } };
    clears[1].depthStencil = { 1.0f, 0 };
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = vk.renderPass;
    pass.framebuffer = vk.framebuffer;
    pass.renderArea = { { 0, 0 }, vk.extent };
    pass.clearValueCount = 2;
    pass.pClearValues = clears;
    vk.fn.vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);
    vk_record_draws(vk, cmd, frame.geometry.handle, indexOffset);
    vk.fn.vkCmdEndRenderPass(cmd);
    vk.counts.renderPasses++;
    vk.counts.pixelsCounted = vk.countPixels;
    vk.counts.frameWidth = vk.extent.width;
    vk.counts.frameHeight = vk.extent.height;
    // Published after the draws have added their counts, since vk.counts is cleared at the next
    // begin. pixelsCounted tells a reader whether the pixel sums were measured or are merely zero.
    vk.lastCounts = vk.counts;
    if (frame.imageAcquired)
        vk_record_copy_to_window(vk, cmd, vk.swapchainImages[frame.imageIndex]);
    VK_CHECK(vk, vk.fn.vkEndCommandBuffer(cmd));
    return vkStatus_t::Ok;
}

// Sends the slot's commands to the queue with its fence. submitted is set after the queue has
// taken them, so a failed submit does not make the next begin wait for a fence that nothing will
// signal.
static vkStatus_t vk_submit_frame(vkBackendState_t &vk, vkFrame_t &frame) {
    if (vkStatus_t s = vk_wait_levels(vk); s != vkStatus_t::Ok)   // the frame may sample every picture
        return s;
    VK_CHECK(vk, vk.fn.vkResetFences(vk.device, 1, &frame.fence));
    // Just the copy touches the swapchain image, so just the transfer stage waits for it; drawing
    // into vk.color may start earlier.
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &frame.cmd;
    if (frame.imageAcquired) {
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &frame.imageAvailable;
        submit.pWaitDstStageMask = &waitStage;
        submit.signalSemaphoreCount = 1;
        // The semaphore belongs to the image, not the slot. The slot's fence says nothing about
        // when the present has finished with its semaphore, but getting the same image back does.
        submit.pSignalSemaphores = &vk.renderFinished[frame.imageIndex];
    }
    {
        // Vulkan requires that one thread at a time uses a queue, and the presenter's task
        // presents on this one too.
        std::lock_guard<std::mutex> hold(vk.queueLock);
        VK_CHECK(vk, vk.fn.vkQueueSubmit(vk.queue, 1, &submit, frame.fence));
    }
    frame.submitted = true;
    vk.lastSubmittedFrame = int(vk.currentFrame);
    vk.anyFrameDrawn = true;
    return vkStatus_t::Ok;
}

// Presents one image once rendered is signalled. It is called both directly and from the
// presenter's task, so it takes the queue's lock itself; a caller already holding that lock would
// deadlock.
static VkResult vk_queue_present(vkBackendState_t &vk, VkSemaphore rendered, uint32_t imageIndex) {
    VkPresentInfoKHR present{};
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &rendered;
    present.swapchainCount = 1;
    present.pSwapchains = &vk.swapchain;
    present.pImageIndices = &imageIndex;
    std::lock_guard<std::mutex> hold(vk.queueLock);
    return vk.fn.vkQueuePresentKHR(vk.queue, &present);
}

// The presenter first waits for the frame itself, outside the queue's lock: a software
// device's present would wait for it holding the queue, and the load's uploads with it.
static void vk_present_aside(vkBackendState_t &vk, const vkFrame_t &frame) {
    // Values are copied out of the slot so that the task does not read it while the frame code
    // moves on. vk is captured by reference and must outlive the task.
    const VkFence fence = frame.fence;
    const VkSemaphore rendered = vk.renderFinished[frame.imageIndex];
    const uint32_t imageIndex = frame.imageIndex;
    vk.presenter.Hand([&vk, fence, rendered, imageIndex] {
        const VkResult drawn = vk.fn.vkWaitForFences(vk.device, 1, &fence, VK_TRUE, VK_FRAME_FENCE_TIMEOUT);
        // Just a lost device stops the present. After a timeout the image is still presented, and
        // the semaphore holds it back until the drawing is done.
        if (drawn == VK_ERROR_DEVICE_LOST)
            return drawn;
        return vk_queue_present(vk, rendered, imageIndex);
    });
}

// How a present went. A window that changed is rebuilt at once, or, for a present collected
// from the presenter, at the next frame's begin.
static vkStatus_t vk_presented(vkBackendState_t &vk, VkResult result, bool rebuildNow) {
    switch (result) {
    case VK_SUCCESS:
        return vkStatus_t::Ok;
    case VK_ERROR_DEVICE_LOST:
        vk_printf(vk, VKP_DEVELOPER, "vkQueuePresentKHR: device lost\n");
        vk_note_device_lost(vk, "vkQueuePresentKHR");
        return vkStatus_t::DeviceLost;
    case VK_SUBOPTIMAL_KHR:
    case VK_ERROR_OUT_OF_DATE_KHR:
    case VK_ERROR_SURFACE_LOST_KHR:
        if (rebuildNow)
            return vk_rebuild_swapchain(vk, "vk_present_frame");
        // The flag stays set until a begin sees it, even if the result was collected by
        // vk_device_wait_idle between frames.
        vk.swapchainStale = true;
        return vkStatus_t::Ok;
    default:
        return vk_fail(vk, "vkQueuePresentKHR returned %s", vk_result_name(result).c_str());
    }
}

// Handles the result of a present that was handed to the presenter; with nothing to collect the
// answer is Ok and result is not read.
vkStatus_t vk_collect_present(vkBackendState_t &vk) {
    VkResult result;
    return vk.presenter.Collect(&result) ? vk_presented(vk, result, false) : vkStatus_t::Ok;
}

VkResult vk_device_wait_idle(vkBackendState_t &vk) {
    // Collected before the lock is taken: the presenter's task needs the same lock to present, so
    // waiting for it while holding the lock could leave both stuck.
    vk_collect_present(vk);   // a failed present is recorded there; the wait still happens
    std::lock_guard<std::mutex> hold(vk.queueLock);
    return vk.fn.vkDeviceWaitIdle(vk.device);
}

// Shows the frame if it has an image and moves on to the next slot. A frame without an image was
// still drawn and submitted, so its slot is passed on as well.
static vkStatus_t vk_present_frame(vkBackendState_t &vk, vkFrame_t &frame) {
    const uint32_t next = (vk.currentFrame + 1) % VK_FRAMES_IN_FLIGHT;
    if (!frame.imageAcquired || !frame.submitted) {
        vk.currentFrame = next;
        return vkStatus_t::Ok;
    }
    // The submit has used up the semaphore and the image is being given back, so the slot must
    // acquire a new one whatever the present returns.
    frame.imageAcquired = false;
    if (vk.presentAside) {
        vk_present_aside(vk, frame);
        vk.currentFrame = next;
        // Ok here means handed over. How the present went is learned at the next
        // vk_collect_present.
        return vkStatus_t::Ok;
    }
    const VkResult result = vk_queue_present(vk, vk.renderFinished[frame.imageIndex], frame.imageIndex);
    // On other results this slot stays the current one. It is still marked as submitted, so the
    // next begin waits for its fence before using it again.
    if (result == VK_SUCCESS || result == VK_ERROR_DEVICE_LOST)
        vk.currentFrame = next;
    return vk_presented(vk, result, true);
}

// Closes the frame: picks pipelines, records, submits, presents, in that order, and stops at the
// first failure. A stop before the present leaves the slot current and its acquired image in place
// for the next begin.
vkStatus_t vk_end_frame(vkBackendState_t &vk) {
    if (!vk.inFrame)
        return vk_fail(vk, "vk_end_frame: no frame was begun");
    // Cleared before anything can fail, so the next vk_begin_frame is accepted whatever happens
    // below.
    vk.inFrame = false;
    if (vk.deviceLost)
        return vkStatus_t::DeviceLost;
    vkFrame_t &frame = vk.frames[vk.currentFrame];
    if (vk.framebuffer == VK_NULL_HANDLE)
        return vkStatus_t::Ok;   // a minimised window: nothing to draw into
    // Pipelines are found before recording starts, so a failure here returns without leaving a
    // command buffer half recorded.
    for (vkDrawOp_t &op : vk.ops)
        if (op.world)
            if (vkStatus_t s = vk_world_pipeline(vk, op.state, &op.pipeline); s != vkStatus_t::Ok)
                return s;
    if (vkStatus_t s = vk_record_frame(vk, frame); s != vkStatus_t::Ok)
        return s;
    if (vkStatus_t s = vk_submit_frame(vk, frame); s != vkStatus_t::Ok)
        return s;
    return vk_present_frame(vk, frame);
}
