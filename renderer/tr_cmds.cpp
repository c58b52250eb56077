// The frame: the command list the front end fills between frames, its replay through the
// Vulkan back end at the end of the frame (here, or on the render thread with r_smp), 2-D
// pictures, movie frames, and the captures (screenshots and the save thumbnail) served after a
// frame reached the GPU.
#include "renderer/tr_local.h"

#include "renderer/assets/image.h"

#include <algorithm>
#include <mutex>
#include <cstring>
#include <ctime>

// The save thumbnail outlives renderer restarts.
static byte thumbnail[THUMBNAIL_SIZE * THUMBNAIL_SIZE * 4];
static int thumbnailReady;

// Movie images replaced while a list that may draw them was built: the current list's, and the
// one the render thread was handed. Each goes once its list has run and the thread is idle.
static std::vector<vkImage_t *> retiredImages;
static std::vector<vkImage_t *> retiredInFlight;

static void R_DestroyImages(std::vector<vkImage_t *> &images) {
    if (tr.backend)
        for (vkImage_t *image : images)
            tr.backend->DestroyImage(image);
    images.clear();
}

void R_ReleaseRetiredImages() {
    R_DestroyImages(retiredInFlight);
    R_DestroyImages(retiredImages);
}

void R_Ortho2D(float m[16], float width, float height) {
    const float o[16] = { 2 / std::max(width, 1.0f), 0, 0, 0, 0, 2 / std::max(height, 1.0f), 0, 0, 0, 0, 1, 0,
                          -1, -1, 0, 1 };
    memcpy(m, o, sizeof(o));
}

float R_DrawColorScale(const vkDrawState_t &state, float viewScale) {
    if (!state.blend)
        return viewScale;
    switch (state.srcBlend) {
    case VK_BLEND_FACTOR_ZERO:
    case VK_BLEND_FACTOR_DST_COLOR:
    case VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR:
        // What the draw brings is multiplied by the frame (or nothing), which carries the scale.
        return 1;
    default:
        // Added to the frame, whole or by alpha (which is never scaled): scaled like the frame.
        return viewScale;
    }
}

static bool R_SameDraw(const renderCommand_t &c, vkImage_t *texture, vkImage_t *lightmap, const vkDrawState_t &state,
                       const drawContext_t &ctx, float colorScale) {
    return c.texture == texture && c.lightmap == lightmap && c.colorScale == colorScale &&
           vk_draw_state_key(c.state) == vk_draw_state_key(state) &&
           memcmp(c.viewProj, ctx.viewProj, sizeof(c.viewProj)) == 0 && c.viewport.x == ctx.viewport.x &&
           c.viewport.y == ctx.viewport.y && c.viewport.width == ctx.viewport.width &&
           c.viewport.height == ctx.viewport.height && memcmp(&c.scissor, &ctx.scissor, sizeof(c.scissor)) == 0;
}

void R_AddDrawCommand(const vkWorldVertex_t *verts, int numVerts, const uint32_t *indexes, int numIndexes,
                      vkImage_t *texture, const vkDrawState_t &state, const drawContext_t &ctx, vkImage_t *lightmap) {
    commandList_t &l = *tr.cmds;
    const float colorScale = R_DrawColorScale(state, ctx.colorScale);
    // Draws in a row that only differ in their vertices become one.
    if (l.commands.empty() || l.pendingClearDepth ||
        !R_SameDraw(l.commands.back(), texture, lightmap, state, ctx, colorScale)) {
        renderCommand_t c{};
        c.firstVertex = uint32_t(l.vertices.size());
        c.firstIndex = uint32_t(l.indices.size());
        c.texture = texture;
        c.lightmap = lightmap;
        memcpy(c.viewProj, ctx.viewProj, sizeof(c.viewProj));
        c.state = state;
        c.viewport = ctx.viewport;
        c.scissor = ctx.scissor;
        c.clearDepth = l.pendingClearDepth;
        c.colorScale = colorScale;
        l.pendingClearDepth = false;
        l.commands.push_back(c);
    }
    renderCommand_t &c = l.commands.back();
    const uint32_t base = c.numVertices;
    l.vertices.insert(l.vertices.end(), verts, verts + numVerts);
    for (int i = 0; i < numIndexes; i++)
        l.indices.push_back(base + indexes[i]);
    c.numVertices += uint32_t(numVerts);
    c.numIndices += uint32_t(numIndexes);
    l.passes++;
}

void RE_QueueColor(const float *rgba) {
    for (int i = 0; i < 4; i++)
        tr.color2D[i] = rgba ? rgba[i] : 1.0f;
}

static drawContext_t R_Context2D() {
    drawContext_t ctx;
    R_Ortho2D(ctx.viewProj, float(tr.config.vidWidth), float(tr.config.vidHeight));
    ctx.shaderTime = float(R_Milliseconds()) / 1000.0f;
    ctx.is2D = true;
    return ctx;
}

static void R_Quad2D(drawVert_t v[4], float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                     const byte color[4]) {
    const float corners[4][4] = { { x, y, s1, t1 }, { x + w, y, s2, t1 }, { x + w, y + h, s2, t2 }, { x, y + h, s1, t2 } };
    for (int i = 0; i < 4; i++) {
        v[i] = drawVert_t{};
        VectorSet(v[i].xyz, corners[i][0], corners[i][1], 0);
        v[i].st[0] = corners[i][2];
        v[i].st[1] = corners[i][3];
        memcpy(v[i].color, color, 4);
    }
}

static const uint32_t quadIndexes[6] = { 0, 1, 2, 0, 2, 3 };

void RE_QueueStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int hShader) {
    if (!tr.registered)
        return;
    byte color[4];
    for (int i = 0; i < 4; i++)
        color[i] = byte(std::clamp(tr.color2D[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    drawVert_t v[4];
    R_Quad2D(v, x, y, w, h, s1, t1, s2, t2, color);
    R_DrawStages(R_GetShaderByHandle(hShader), -1, v, 4, quadIndexes, 6, R_Context2D());
}

void RE_UploadCinematic(int w, int h, int cols, int rows, const byte *data, int client, qboolean dirty) {
    if (!tr.backend || client < 0 || client >= MAX_VIDEO_HANDLES || !data || cols < 1 || rows < 1 ||
        cols > IMAGE_MAX_SIDE || rows > IMAGE_MAX_SIDE)
        return;
    // The list in execution may sample this image, and the back end is not shared while it runs.
    R_WaitRenderThreadIdle();
    image_t *&image = tr.scratch[client];
    if (!image || image->width != cols || image->height != rows) {
        if (image && image->vk)
            retiredImages.push_back(image->vk);
        image = nullptr;
        char name[32];
        Com_sprintf(name, sizeof(name), "*scratch%d", client);
        // The registry keeps the record; its Vulkan image is retired here, not there.
        for (auto &owned : tr.images)
            if (owned->name == name)
                owned->vk = nullptr;
        image = R_CreateImage(name, data, cols, rows, IMG_NOSCALE | IMG_NOGAMMA);
        return;
    }
    if (dirty && image->vk && tr.backend->UpdateImage(image->vk, data) == vkStatus_t::Failed)
        R_Error(ERR_FATAL, "%s", tr.backend->Error());
}

static bool R_IsPowerOfTwo(int side) { return side > 0 && (side & (side - 1)) == 0; }

void RE_StretchRaw(int x, int y, int w, int h, int cols, int rows, const byte *data, int client, qboolean dirty) {
    if (!tr.registered)
        return;
    if (!R_IsPowerOfTwo(cols) || !R_IsPowerOfTwo(rows))
        R_Error(ERR_DROP, "%s(): size not a power of 2: %i by %i", "RE_StretchRaw", cols, rows);
    RE_UploadCinematic(w, h, cols, rows, data, client, dirty);
    if (client < 0 || client >= MAX_VIDEO_HANDLES || !tr.scratch[client] || !tr.scratch[client]->vk)
        return;
    const byte white[4] = { 255, 255, 255, 255 };
    // Sampled half a texel inside each edge, so the filter never blends in the opposite edge.
    const float s0 = 0.5f / float(cols), t0 = 0.5f / float(rows);
    drawVert_t v[4];
    R_Quad2D(v, float(x), float(y), float(w), float(h), s0, t0, 1.0f - s0, 1.0f - t0, white);
    vkWorldVertex_t out[4];
    for (int i = 0; i < 4; i++) {
        out[i] = vkWorldVertex_t{};
        VectorCopy(v[i].xyz, out[i].xyz);
        out[i].st[0] = v[i].st[0];
        out[i].st[1] = v[i].st[1];
        memcpy(out[i].rgba, white, 4);
    }
    vkDrawState_t state;
    state.depthTest = state.depthWrite = false;
    R_AddDrawCommand(out, 4, quadIndexes, 6, tr.scratch[client]->vk, state, R_Context2D());
}

void RE_BeginFrame(int stereoFrame) {
    if (!tr.registered)
        return;
    R_ApplyTextureMode();
    tr.inFrame = true;
}

// ---- captures

// The engine's video capture: the next frame that reaches the GPU goes to the capture file.
struct videoFrameRequest_t {
    int width = 0, height = 0;
    byte *captureBuffer = nullptr;   // the frame as 24-bit rows, bottom row first, each padded to 4
    byte *encodeBuffer = nullptr;    // what goes to the file: those rows, or their JPEG
    bool motionJpeg = false;
};
static videoFrameRequest_t videoFrame;

void R_ResetCaptures() {
    tr.captureMask = 0;
    videoFrame = videoFrameRequest_t{};
    for (std::string &name : tr.screenshotName)
        name.clear();
}

void RE_RequestSaveThumbnail() { tr.captureMask |= CAPTURE_THUMBNAIL; }

int RE_FetchSaveThumbnail(byte *buffer) {
    if (!thumbnailReady || !buffer)
        return 0;
    memcpy(buffer, thumbnail, sizeof(thumbnail));
    return 1;
}

void RE_QueueVideoFrame(int width, int height, byte *captureBuffer, byte *encodeBuffer, qboolean motionJpeg) {
    if (!tr.registered || width <= 0 || height <= 0 || !captureBuffer || !encodeBuffer)
        return;
    videoFrame = { width, height, captureBuffer, encodeBuffer, motionJpeg != 0 };
    tr.captureMask |= CAPTURE_VIDEO;
}

// A screenshot name from the command line: a plain name inside the screenshots folder. A refused
// one leaves the request already made this frame as it was, its silence included.
static bool R_ScreenshotName(int kind, const char *extension) {
    const char *arg = (ri.CmdArgCount && ri.CmdArgCount() > 1 && ri.CmdArg) ? ri.CmdArg(1) : "";
    const bool silent = !Q_stricmp(arg, "silent");
    if (silent)
        arg = "";
    if (arg[0] && (arg[0] == '/' || strstr(arg, "..") || strchr(arg, ':') || strchr(arg, '\\') || strlen(arg) > 48)) {
        R_Printf(PRINT_WARNING, "Screenshot name '%s' is not allowed\n", arg);
        return false;
    }
    tr.screenshotSilent[kind] = silent;
    tr.screenshotName[kind] = arg[0] ? std::string("screenshots/") + arg + extension : std::string();
    return true;
}

void R_ScreenShot_f() {
    if (R_ScreenshotName(0, ".tga"))
        tr.captureMask |= CAPTURE_TGA;
}

void R_ScreenShotJPEG_f() {
    if (R_ScreenshotName(1, ".jpg"))
        tr.captureMask |= CAPTURE_JPEG;
}

void R_ScreenShotBMP_f() {
    const bool clipboard = ri.CmdArgCount && ri.CmdArgCount() > 1 && ri.CmdArg && !Q_stricmp(ri.CmdArg(1), "clipboard");
    if (clipboard)
        tr.captureMask |= CAPTURE_BMP_CLIPBOARD;
    else if (R_ScreenshotName(2, ".bmp"))
        tr.captureMask |= CAPTURE_BMP;
}

// "screenshots/shot<date>-<time>.ext", with a number added while that name is taken.
static std::string R_TimedScreenshotName(const char *extension) {
    struct tm now {};
    if (ri.LocalTime) {
        ri.LocalTime(&now);
    } else {
        const time_t t = time(nullptr);
        localtime_r(&t, &now);
    }
    char base[64];
    Com_sprintf(base, sizeof(base), "screenshots/shot%04d%02d%02d-%02d%02d%02d", now.tm_year + 1900, now.tm_mon + 1,
                now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    std::string name = std::string(base) + extension;
    for (int n = 1; n < 100 && ri.FileExistsInHome && ri.FileExistsInHome(name.c_str()); n++)
        name = std::string(base) + "-" + std::to_string(n) + extension;
    return name;
}

// The readback's alpha is the frame's, not the picture's: screenshots are opaque RGB.
static std::vector<byte> R_OpaqueRGB(const std::vector<uint8_t> &rgba, uint32_t w, uint32_t h) {
    std::vector<byte> rgb(size_t(w) * h * 3);
    for (size_t i = 0, n = size_t(w) * h; i < n; i++)
        memcpy(&rgb[i * 3], &rgba[i * 4], 3);
    return rgb;
}

static void R_WriteScreenshot(int kind, const std::vector<uint8_t> &rgba, uint32_t w, uint32_t h) {
    static const char *const extensions[] = { ".tga", ".jpg", ".bmp" };
    const char *extension = extensions[kind];
    const std::string name = tr.screenshotName[kind].empty() ? R_TimedScreenshotName(extension) : tr.screenshotName[kind];
    const std::vector<byte> rgb = R_OpaqueRGB(rgba, w, h);
    const std::vector<byte> bytes = kind == 0   ? R_EncodeTGA(rgb.data(), int(w), int(h), 3, 0)
                                    : kind == 1 ? R_EncodeJPEG(rgb.data(), int(w), int(h), 3, 0, 90)
                                                : R_EncodeBMP(rgb.data(), int(w), int(h), 3, 0);
    if (bytes.empty())
        return;
    if (!ri.FS_WriteFile || ri.FS_WriteFile(name.c_str(), bytes.data(), int(bytes.size())) < 0) {
        R_Printf(PRINT_WARNING, "Couldn't write %s\n", name.c_str());
        return;
    }
    if (!tr.screenshotSilent[kind])
        R_Printf(PRINT_ALL, "Wrote %s\n", name.c_str());
}

// The clipboard takes the bitmap without the file's own header.
static void R_CopyScreenshotToClipboard(const std::vector<uint8_t> &rgba, uint32_t w, uint32_t h) {
    const std::vector<byte> rgb = R_OpaqueRGB(rgba, w, h);
    const std::vector<byte> bytes = R_EncodeBMP(rgb.data(), int(w), int(h), 3, 0);
    if (bytes.size() > BMP_FILE_HEADER && ri.SetClipboardImage)
        ri.SetClipboardImage(bytes.data() + BMP_FILE_HEADER, int(bytes.size() - BMP_FILE_HEADER));
}

// The engine sized both buffers for the frame it asked for: a frame of another size (the window
// changed in between) is not written rather than overrun them.
static void R_CaptureVideoFrame(const std::vector<uint8_t> &rgba, uint32_t w, uint32_t h) {
    const videoFrameRequest_t request = videoFrame;
    videoFrame = videoFrameRequest_t{};
    if (!request.captureBuffer || uint32_t(request.width) != w || uint32_t(request.height) != h) {
        R_Printf(PRINT_DEVELOPER, "video frame of %dx%d skipped: the frame is %ux%u\n", request.width, request.height, w, h);
        return;
    }
    // A BMP's pixels are the capture's rows exactly: blue-green-red, bottom row first, padded.
    const std::vector<byte> rgb = R_OpaqueRGB(rgba, w, h);
    const std::vector<byte> bmp = R_EncodeBMP(rgb.data(), int(w), int(h), 3, 0);
    if (bmp.size() <= size_t(BMP_FILE_HEADER + BMP_INFO_HEADER))
        return;
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    const int size = int(stride * h);
    memcpy(request.captureBuffer, bmp.data() + BMP_FILE_HEADER + BMP_INFO_HEADER, size_t(size));
    if (request.motionJpeg) {
        const int written = ri.CompressJpegToBuffer
                                ? ri.CompressJpegToBuffer(request.encodeBuffer, size, 90, int(w), int(h),
                                                          request.captureBuffer, int(stride - size_t(w) * 3))
                                : 0;
        if (written > 0 && ri.WriteVideoFrame)
            ri.WriteVideoFrame(request.encodeBuffer, written);
        return;
    }
    memcpy(request.encodeBuffer, request.captureBuffer, size_t(size));
    if (ri.WriteVideoFrame)
        ri.WriteVideoFrame(request.encodeBuffer, size);
}

static void R_CaptureSaveThumbnail(const std::vector<uint8_t> &rgba, uint32_t w, uint32_t h) {
    if (w < 1 || h < 1)
        return;
    // Output row 0 is the lowest line of the frame; the readback is top row first.
    for (uint32_t y = 0; y < THUMBNAIL_SIZE; y++) {
        const uint32_t fromBottom = std::min<uint32_t>(uint32_t((uint64_t(y) * h) >> 8), h - 1);
        const uint8_t *row = &rgba[size_t(h - 1 - fromBottom) * w * 4];
        for (uint32_t x = 0; x < THUMBNAIL_SIZE; x++) {
            const uint32_t sx = std::min<uint32_t>(uint32_t((uint64_t(x) * w) >> 8), w - 1);
            byte *out = &thumbnail[(y * THUMBNAIL_SIZE + x) * 4];
            out[0] = row[sx * 4];
            out[1] = row[sx * 4 + 1];
            out[2] = row[sx * 4 + 2];
            out[3] = 255;
        }
    }
    thumbnailReady = 1;
}

static void R_RunCaptures() {
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    if (tr.backend->ReadPixels(&rgba, &w, &h) == vkStatus_t::Failed)
        R_Error(ERR_FATAL, "%s", tr.backend->Error());
    if (rgba.size() < size_t(w) * h * 4)
        rgba.assign(size_t(w) * h * 4, 0);
    if (tr.captureMask & CAPTURE_TGA)
        R_WriteScreenshot(0, rgba, w, h);
    if (tr.captureMask & CAPTURE_JPEG)
        R_WriteScreenshot(1, rgba, w, h);
    if (tr.captureMask & CAPTURE_BMP)
        R_WriteScreenshot(2, rgba, w, h);
    if (tr.captureMask & CAPTURE_BMP_CLIPBOARD)
        R_CopyScreenshotToClipboard(rgba, w, h);
    if (tr.captureMask & CAPTURE_VIDEO)
        R_CaptureVideoFrame(rgba, w, h);
    if (tr.captureMask & CAPTURE_THUMBNAIL)
        R_CaptureSaveThumbnail(rgba, w, h);
    R_ResetCaptures();
}

// ---- the frame's counts

// "framecounts" asks on the main thread; the frame is counted where it is recorded (perhaps the
// render thread), and its line is printed on the main thread at the next submission.
static bool frameCountsAsked;
static std::mutex frameCountsLock;
static std::string frameCountsReport;   // guarded by frameCountsLock

void R_FrameCounts_f() { frameCountsAsked = true; }

std::string R_FrameCountsLine(const vkFrameCounts_t &counts, uint32_t passes, uint32_t occludedSurfaces) {
    char line[320];
    const double frame = double(std::max<uint64_t>(uint64_t(counts.frameWidth) * counts.frameHeight, 1));
    snprintf(line, sizeof(line),
             "framecounts: %u passes, %u draws, %u pipeline binds, %u render passes; "
             "pixels shaded per frame pixel: opaque %.2f, blended %.2f (%ux%u); "
             "%u world surfaces left out behind nearer ones\n",
             passes, counts.draws, counts.pipelineBinds, counts.renderPasses, counts.opaquePixels / frame,
             counts.blendedPixels / frame, counts.frameWidth, counts.frameHeight, occludedSurfaces);
    return line;
}

static void R_PrintFrameCounts() {
    std::string report;
    {
        std::lock_guard<std::mutex> hold(frameCountsLock);
        report.swap(frameCountsReport);
    }
    if (!report.empty())
        R_Printf(PRINT_ALL, "%s", report.c_str());
}

// ---- the end of the frame

void RB_RunCommandList(const void *list) {
    const commandList_t &l = *static_cast<const commandList_t *>(list);
    vkBackend_t &b = *tr.backend;
    if (l.countFrame)
        b.CountPixelsNextFrame();
    if (b.BeginFrame() == vkStatus_t::Failed)
        R_Error(ERR_FATAL, "%s", b.Error());
    // The empty frame still clears, copies to the window and presents.
    for (const renderCommand_t &c : l.commands) {
        if (l.emptyFrame)
            break;
        vkGeometry_t g{ &l.vertices[c.firstVertex], c.numVertices, &l.indices[c.firstIndex], c.numIndices,
                        c.texture, c.lightmap, {} };
        memcpy(g.viewProj, c.viewProj, sizeof(g.viewProj));
        g.state = c.state;
        g.viewport = c.viewport;
        g.scissor = c.scissor;
        g.clearDepth = c.clearDepth;
        g.colorScale = c.colorScale;
        b.DrawGeometry(g);
    }
    const vkStatus_t end = b.EndFrame();
    if (end == vkStatus_t::Failed)
        R_Error(ERR_FATAL, "%s", b.Error());
    if (l.countFrame && end == vkStatus_t::Ok) {
        const std::string line = R_FrameCountsLine(b.LastFrameCounts(), l.passes, l.occludedSurfaces);
        std::lock_guard<std::mutex> hold(frameCountsLock);
        frameCountsReport = line;
    }
    // Captures wait for a frame that reached the GPU. The render thread leaves them alone: a
    // request the main thread makes meanwhile, with its file name, is served by the next frame,
    // which then runs here on the main thread.
    if (end == vkStatus_t::Ok && !R_OnRenderThread() && tr.captureMask)
        R_RunCaptures();
}

// The list was dropped (minimised window, skipped back end); with the thread running its movie
// images wait for the next time the thread is idle.
static void R_DropCommandList() {
    tr.cmds->Clear();
    if (tr.config.smpActive) {
        retiredInFlight.insert(retiredInFlight.end(), retiredImages.begin(), retiredImages.end());
        retiredImages.clear();
    } else {
        R_ReleaseRetiredImages();
    }
}

// Runs the list here; the render thread, if any, is idle.
static void R_RunHere(bool skipBackEnd) {
    if (!skipBackEnd)
        RB_RunCommandList(tr.cmds);
    tr.cmds->Clear();
    R_ReleaseRetiredImages();
}

void R_SubmitCommandList() {
    if (!tr.backend || !tr.cmds)
        return;
    R_PrintFrameCounts();   // a frame counted earlier, perhaps on the render thread
    tr.cmds->emptyFrame = R_CvarInt("r_emptyFrame") != 0;
    tr.cmds->countFrame = frameCountsAsked;
    frameCountsAsked = false;
    // This window system cannot draw into a minimised window.
    const bool minimized = ri.IsMinimized && ri.IsMinimized();
    const bool skipBackEnd = R_CvarInt("r_skipBackEnd") != 0;
    if (tr.config.smpActive && !tr.captureMask && ri.SubmitToRenderThread) {
        if (minimized || skipBackEnd) {
            R_DropCommandList();   // nothing is handed over, and the lists keep their roles
            return;
        }
        if (!retiredInFlight.empty()) {
            R_WaitRenderThreadIdle();
            R_DestroyImages(retiredInFlight);
        }
        // Waits for the previous list first, so at most one is ever in flight.
        R_HandToRenderThread(tr.cmds);
        retiredInFlight.swap(retiredImages);
        tr.frameIndex ^= 1;
        tr.cmds = tr.frameData[tr.frameIndex].get();
        R_RaiseRenderThreadError();   // what the previous list met
        return;
    }
    if (tr.config.smpActive) {
        // A capture is pending: this frame runs here once the thread is idle, in the same list.
        if (minimized) {
            R_ResetCaptures();
            R_DropCommandList();
            return;
        }
        R_WaitRenderThreadIdle();
        R_RunHere(skipBackEnd);
        return;
    }
    if (minimized) {
        R_ResetCaptures();   // a minimised window draws nothing, and its captures are dropped
        R_DropCommandList();
        return;
    }
    R_RunHere(skipBackEnd);
    R_PrintFrameCounts();
}

void RE_FinishFrame(int *frontEndMsec, int *backEndMsec) {
    if (frontEndMsec)
        *frontEndMsec = 0;
    if (backEndMsec)
        *backEndMsec = 0;
    if (!tr.registered || !tr.backend)
        return;
    if (ri.CvarGroupChanged)
        ri.CvarGroupChanged(1);
    R_SubmitCommandList();
    // r_finish: the frame is done on the device before the next one starts, which trades the
    // overlap of frames for the least delay between input and picture.
    if (R_CvarInt("r_finish") != 0) {
        R_WaitRenderThreadIdle();
        if (tr.backend->WaitIdle() == vkStatus_t::Failed)
            R_Error(ERR_FATAL, "%s", tr.backend->Error());
    }
    // The list now current is empty or was run two frames ago; the next frame starts it afresh.
    tr.cmds->Clear();
    tr.inFrame = false;
}
