// The renderer's boundary and life cycle: the exchange of tables, start-up, the registration
// bracket and shutdown.
#include "renderer/tr_local.h"

#include "renderer/assets/asset_files.h"

#include <chrono>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

render_import_t ri;
trGlobals_t tr;

// The program may end without a renderer shutdown; the state above is then destroyed at exit,
// and a render thread still running a list would draw on a freed back end. Made after `tr`, so
// destroyed before it.
static struct renderThreadExitGuard_t {
    ~renderThreadExitGuard_t() { R_StopRenderThread(); }
} renderThreadExitGuard;

static render_export_t re;
static cvar_t *r_device;
static cvar_t *r_smp;

void R_Printf(int level, const char *fmt, ...) {
    if (!ri.Print)
        return;
    char text[4096];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    ri.Print(level, "%s", text);
}

void R_Error(int level, const char *fmt, ...) {
    char text[4096];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    if (R_OnRenderThread())
        R_RenderThreadFailed(level, text);
    if (ri.RaiseError)
        ri.RaiseError(level, "%s", text);
    // The engine's error service never returns; without one there is nothing better to do.
    fprintf(stderr, "renderer: %s\n", text);
    abort();
}

const char *R_CvarString(const char *name) {
    const char *value = ri.CvarStringValue ? ri.CvarStringValue(name) : nullptr;
    return value ? value : "";
}

int R_CvarInt(const char *name) { return ri.CvarIntValue ? ri.CvarIntValue(name) : atoi(R_CvarString(name)); }

bool R_TextureModeFilter(const char *mode, vkTextureFilter_t &filter) {
    static const struct {
        const char *name;
        vkTextureFilter_t filter;
    } modes[] = {
        { "GL_NEAREST", { false, false, false } },
        { "GL_LINEAR", { true, false, false } },
        { "GL_NEAREST_MIPMAP_NEAREST", { false, true, false } },
        { "GL_LINEAR_MIPMAP_NEAREST", { true, true, false } },
        { "GL_NEAREST_MIPMAP_LINEAR", { false, true, true } },
        { "GL_LINEAR_MIPMAP_LINEAR", { true, true, true } },
    };
    for (const auto &m : modes)
        if (mode && !Q_stricmp(mode, m.name)) {
            filter = m.filter;
            return true;
        }
    return false;
}

// The mode the pictures are filtered by now, as named, and the anisotropic switch; a change of
// either is applied once.
static std::string appliedTextureMode;
static int appliedAnisotropy = -1;
static vkTextureFilter_t appliedFilter;

// The filter r_textureMode names (a name that is no filter keeps the one the pictures have, with
// a warning), anisotropic when r_ext_texture_filter_anisotropic asks; true when it changed.
static bool R_ReadTextureMode(vkTextureFilter_t &filter) {
    const char *mode = R_CvarString("r_textureMode");
    const int anisotropy = R_CvarInt("r_ext_texture_filter_anisotropic") != 0 ? 1 : 0;
    if (appliedTextureMode == mode && appliedAnisotropy == anisotropy)
        return false;
    if (appliedTextureMode != mode) {
        appliedTextureMode = mode;
        if (!R_TextureModeFilter(mode, appliedFilter))
            R_Printf(PRINT_WARNING, "WARNING: r_textureMode %s is no filter; the pictures keep the one they have\n", mode);
    }
    appliedAnisotropy = anisotropy;
    appliedFilter.anisotropic = anisotropy != 0;
    filter = appliedFilter;
    return true;
}

void R_ApplyTextureMode() {
    vkTextureFilter_t filter;
    if (!R_ReadTextureMode(filter) || !tr.backend)
        return;
    // The list the render thread runs samples through the filter being replaced.
    R_WaitRenderThreadIdle();
    if (tr.backend->SetTextureFilter(filter) == vkStatus_t::Failed)
        R_Error(ERR_FATAL, "%s", tr.backend->Error());
}

int R_Milliseconds() { return ri.ScaledTime ? ri.ScaledTime(1.0f) : 0; }

// ---- start-up

static cvar_t *R_Cvar(const char *name, const char *value, int flags, const char *description = nullptr) {
    cvar_t *var = ri.Cvar_Get ? ri.Cvar_Get(name, value, flags) : nullptr;
    if (var && description && ri.CvarDescribe)
        ri.CvarDescribe(var, description);
    return var;
}

static void R_Register() {
    r_smp = R_Cvar("r_smp", "0", CVAR_ARCHIVE | CVAR_LATCH,
           "Run the rendering back-end on a dedicated render thread, overlapping it with the next frame's "
           "simulation. Latched; requires vid_restart.");
    R_Cvar("r_picmip", "0", CVAR_ARCHIVE | CVAR_LATCH);
    R_Cvar("r_nomip", "0", CVAR_ARCHIVE | CVAR_LATCH);
    R_Cvar("r_roundImagesDown", "1", CVAR_ARCHIVE | CVAR_LATCH);
    R_Cvar("r_mapOverBrightBits", "2", CVAR_ARCHIVE | CVAR_LATCH);
    R_Cvar("r_overBrightBits", "1", CVAR_ARCHIVE | CVAR_LATCH);
    R_Cvar("r_subdivisions", "4", CVAR_ARCHIVE | CVAR_LATCH);
    R_Cvar("r_novis", "0", CVAR_CHEAT);
    // A developer's switch back to the draw path without view culling, nearest-first order and
    // folded stage pairs, so one run can time both.
    R_Cvar("r_legacyDrawPath", "0", 0);
    R_Cvar("r_skipBackEnd", "0", CVAR_CHEAT);
    // A developer's switch to a frame that is cleared, copied to the window and presented with
    // nothing drawn: the floor a frame's cost is measured from.
    R_Cvar("r_emptyFrame", "0", 0);
    // How many effect polygons and their vertices one frame's scene holds; read at the start.
    R_Cvar("r_maxpolys", "8192", 0);
    R_Cvar("r_maxpolyverts", "32768", 0);
    r_device = R_Cvar("r_device", "0", CVAR_ARCHIVE | CVAR_LATCH);
    // The settings the menus' video and game option pages read and write, with their usual
    // defaults: a page that found one missing would read 0 and take it for a choice of the player.
    static const struct { const char *name, *value; int flags; } menuSettings[] = {
        { "r_allowExtensions", "1", CVAR_ARCHIVE | CVAR_LATCH },
        { "r_texturebits", "0", CVAR_ARCHIVE | CVAR_LATCH },
        { "r_ext_compress_textures", "0", CVAR_ARCHIVE | CVAR_LATCH },
        { "r_ext_texture_filter_anisotropic", "0", CVAR_ARCHIVE },   // applied at once, as r_textureMode
        { "r_lowEndVideo", "0", CVAR_ARCHIVE | CVAR_LATCH },
        { "r_lodBias", "0", CVAR_ARCHIVE },
        { "r_dynamiclight", "1", CVAR_ARCHIVE },
        { "r_flares", "1", CVAR_ARCHIVE },
        { "r_finish", "0", CVAR_ARCHIVE },
        // A Vulkan swapchain and its depth buffer take the formats the device offers; these
        // are kept for the pages and the configuration file only.
        { "r_colorbits", "0", CVAR_ARCHIVE | CVAR_LATCH },
        { "r_depthbits", "0", CVAR_ARCHIVE | CVAR_LATCH },
        { "r_stencilbits", "8", CVAR_ARCHIVE | CVAR_LATCH },
        { "r_glDriver", "libGL.so", CVAR_ARCHIVE | CVAR_LATCH },
    };
    for (const auto &s : menuSettings)
        R_Cvar(s.name, s.value, s.flags);
    // The picture settings the engine watches as one group; a change needs no restart here.
    static const char *const grouped[] = { "r_textureMode",    "r_gamma",          "r_greyscale",
                                           "r_dither",         "r_bloom_threshold", "r_bloom_threshold_mode",
                                           "r_bloom_intensity", "r_bloom_modulate" };
    static const char *const groupedDefaults[] = { "GL_LINEAR_MIPMAP_NEAREST", "1", "0", "0", "0.6", "0", "0.5", "0" };
    for (size_t i = 0; i < std::size(grouped); i++) {
        cvar_t *var = R_Cvar(grouped[i], groupedDefaults[i], CVAR_ARCHIVE);
        if (var && ri.CvarAssignGroup)
            ri.CvarAssignGroup(var, 1);
    }
}

static void R_GfxInfo_f() {
    R_Printf(PRINT_ALL, "RENDERER: %s\nVENDOR: %s\nVERSION: %s\nMODE: %dx%d\n", tr.config.rendererString,
             tr.config.vendorString, tr.config.versionString, tr.config.vidWidth, tr.config.vidHeight);
}

static void R_ImageList_f() {
    uint32_t total = 0;
    for (const auto &image : tr.images) {
        const uint32_t bytes = R_ImageUploadBytes(image->uploadWidth, image->uploadHeight, image->flags & IMG_MIPMAP);
        total += bytes;
        R_Printf(PRINT_ALL, "%4d x %-4d %s %6u KB %s\n", image->uploadWidth, image->uploadHeight,
                 (image->flags & IMG_MIPMAP) ? "mip" : "   ", bytes >> 10, image->name.c_str());
    }
    R_Printf(PRINT_ALL, " %u images, %u KB\n", uint32_t(tr.images.size()), total >> 10);
}

static void R_VkInfo_f() {
    char report[4096];
    if (vk_format_gpu_report(report, sizeof(report)) > 0)
        R_Printf(PRINT_ALL, "%s", report);
}

struct rendererCommand_t {
    const char *name;
    void (*function)();   // null: only removed at shutdown, never added here
};
// Every console command of the renderer; shutdown removes the whole list.
static const rendererCommand_t rendererCommands[] = {
    { "modellist", R_ModelList_f },   { "screenshotBMP", R_ScreenShotBMP_f }, { "screenshotJPEG", R_ScreenShotJPEG_f },
    { "screenshot", R_ScreenShot_f }, { "imagelist", R_ImageList_f },         { "shaderlist", R_ShaderList_f },
    { "skinlist", R_SkinList_f },     { "gfxinfo", R_GfxInfo_f },             { "shaderstate", R_ShaderState_f },
    { "vkinfo", R_VkInfo_f },         { "framecounts", R_FrameCounts_f },
};

// The instance extensions a window surface may need: the generic one and every platform's that
// the loader offers. The window layer hands out no list, so the renderer asks the loader.
static std::vector<const char *> R_SurfaceExtensions(PFN_vkGetInstanceProcAddr getProcAddr) {
    static const char *const wanted[] = { "VK_KHR_surface", "VK_KHR_xlib_surface", "VK_KHR_xcb_surface",
                                          "VK_KHR_wayland_surface" };
    std::vector<const char *> found;
    auto enumerate = reinterpret_cast<PFN_vkEnumerateInstanceExtensionProperties>(
        getProcAddr(VK_NULL_HANDLE, "vkEnumerateInstanceExtensionProperties"));
    if (!enumerate)
        return found;
    uint32_t count = 0;
    if (enumerate(nullptr, &count, nullptr) < 0)
        return found;
    std::vector<VkExtensionProperties> available(count);
    if (enumerate(nullptr, &count, available.data()) < 0)
        return found;
    available.resize(count);
    for (const char *name : wanted)
        for (const VkExtensionProperties &e : available)
            if (strcmp(e.extensionName, name) == 0)
                found.push_back(name);
    return found;
}

static void R_InitBackend() {
    if (tr.config.vidWidth <= 0) {
        if (!ri.VKimp_Init)
            R_Error(ERR_FATAL, "Vulkan interface is not initialized");
        ri.VKimp_Init(&tr.config);
    }
    if (!ri.InstanceProcAddr)
        R_Error(ERR_FATAL, "Vulkan interface is not initialized");
    auto getProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(ri.InstanceProcAddr);
    vkBackendDesc_t desc;
    desc.getInstanceProcAddr = getProcAddr;
    desc.instanceExtensions = R_SurfaceExtensions(getProcAddr);
    desc.makeSurface = [](VkInstance instance, VkSurfaceKHR *surface) {
        return ri.MakeSurface && ri.MakeSurface(instance, surface);
    };
    desc.width = uint32_t(std::max(tr.config.vidWidth, 1));
    desc.height = uint32_t(std::max(tr.config.vidHeight, 1));
    desc.print = [](int level, const char *text) { R_Printf(level, "%s", text); };
    desc.deviceLost = [](const char *callText) { R_NoteDeviceLost(callText); };
    // The driver's pipeline cache lies in the home folder itself, shared by every game folder.
    desc.pipelineCacheFolder = R_CvarString("fs_homepath");
    appliedTextureMode.clear();
    appliedAnisotropy = -1;
    appliedFilter = vkTextureFilter_t{};
    R_ReadTextureMode(desc.textureFilter);
    tr.backend = std::make_unique<vkBackend_t>();
    if (tr.backend->Init(desc) == vkStatus_t::Failed)
        R_Error(ERR_FATAL, "%s", tr.backend->Error());
    R_BackendStarted(tr.backend->DeviceProperties());
    tr.stencil = tr.backend->HasStencil();

    const VkPhysicalDeviceProperties &props = tr.backend->DeviceProperties();
    Q_strncpyz(tr.config.rendererString, props.deviceName, sizeof(tr.config.rendererString));
    Com_sprintf(tr.config.vendorString, sizeof(tr.config.vendorString), "0x%04X", props.vendorID);
    Com_sprintf(tr.config.versionString, sizeof(tr.config.versionString), "Vulkan %u.%u.%u",
                VK_VERSION_MAJOR(props.apiVersion), VK_VERSION_MINOR(props.apiVersion),
                VK_VERSION_PATCH(props.apiVersion));
    tr.config.maxTextureSize = int(props.limits.maxImageDimension2D);
    tr.config.textureUnits = 2;
    tr.config.smpActive = 0;
    if (ri.InitHardwareGamma)
        ri.InitHardwareGamma(&tr.config);
    if (ri.SetRenderScale)
        ri.SetRenderScale(tr.config.vidWidth, tr.config.vidHeight, 1.0f);
}

static void R_Init() {
    R_Printf(PRINT_ALL, "----- R_Init -----\n");
    // A start-up without a shutdown before it would free the list the thread is executing.
    R_StopRenderThread();
    R_Register();
    tr.maxPolys = size_t(std::max(R_CvarInt("r_maxpolys"), int(MAX_POLYS)));
    tr.maxPolyVerts = size_t(std::max(R_CvarInt("r_maxpolyverts"), int(MAX_POLYVERTS)));
    // Any nonzero r_smp, -1 as well, asks for the thread; the value was latched at this start.
    R_InitFrameData(r_smp ? r_smp->integer != 0 : R_CvarInt("r_smp") != 0);
    if (!tr.backend || !tr.backend->Running())
        R_InitBackend();
    if (tr.images.empty()) {
        R_InitImages();
        R_InitShaders();
        R_InitModels();
        if (ri.Cmd_AddCommand)
            for (const rendererCommand_t &c : rendererCommands)
                if (c.function)
                    ri.Cmd_AddCommand(c.name, c.function);
    }
    R_ResetCaptures();
    R_StartRenderThread();
    R_Printf(PRINT_ALL, "----- finished R_Init -----\n");
}

static void RE_StartRegistration(glConfig *config) {
    R_Init();
    if (config)
        *config = tr.config;
    tr.viewCluster = -1;
    R_ResetFlares();
    RE_ResetScene();
    vk_reset_registration_stats();
    tr.registered = true;
}

static void RE_FinishRegistration() {
    R_WaitRenderThreadIdle();
    if (tr.backend && tr.backend->Running()) {
        // The uploads still batched go now, and count with the pictures' own.
        const auto start = std::chrono::steady_clock::now();
        tr.backend->WaitIdle();   // the last loading frame's present included
        tr.backend->PresentAside(false);
        R_AddUploadTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Every shader of the level is known now: its pipelines are made before the first frame.
        if (tr.backend->PrewarmPipelines() == vkStatus_t::Failed)
            R_Error(ERR_FATAL, "%s", tr.backend->Error());
    }
    char line[256];
    vk_format_registration_stats(line, sizeof(line));
    R_Printf(PRINT_ALL, "VKDIAG: %s", line);
    const pictureTimes_t times = R_TakePictureTimes();
    R_Printf(PRINT_ALL, "...%u picture files: read and decoded in %d ms, made into images in %d ms\n", times.count,
             int(times.decodeSeconds * 1000 + 0.5), int(times.uploadSeconds * 1000 + 0.5));
}

static void RE_Shutdown(int code) {
    R_Printf(PRINT_ALL, "RE_Shutdown( %i )\n", code);
    // Before anything it may be reading is freed.
    R_StopRenderThread();
    if (ri.CmdDelete)
        for (const rendererCommand_t &c : rendererCommands)
            ri.CmdDelete(c.name);
    // A new device choice needs the window made anew as well.
    if (code >= 1 && r_device && r_device->modified)
        code = 3;
    R_FreeWorld();
    R_DeleteModels();
    R_DeleteShaders();
    R_DeleteImages();
    R_ForgetFonts();   // their glyph handles name shaders that are gone
    // Replaced movie images belong to this back end; the next one could reuse their addresses.
    R_ReleaseRetiredImages();
    if (tr.cmds)
        tr.cmds->Clear();
    tr.inFrame = false;
    if (tr.backend)
        tr.backend->PresentAside(false);   // a load given up: the menu's frames are presented in turn
    if (code >= 1 && tr.backend) {
        tr.backend->Shutdown();
        tr.backend.reset();
        memset(&tr.stats, 0, sizeof(tr.stats));
    }
    if (code >= 2) {
        if (ri.WindowTeardown)
            ri.WindowTeardown(code == 3 ? qtrue : qfalse);
        tr.config = glConfig{};
    }
    if (ri.WindowKeptHook)
        ri.WindowKeptHook();
    tr.registered = false;
}

render_export_t *R_GetRenderInterface(int version, const render_import_t *imports) {
    if (imports)
        ri = *imports;
    else
        ri = render_import_t{};
    R_AssetFiles() = assetFiles_t{ ri.ReadWholeFile, ri.FS_FreeFile, ri.FileList, ri.ReleaseFileList,
                                   ri.ReadWholeFileCrcLater };
    re = render_export_t{};
    if (version != REF_API_VERSION) {
        R_Printf(PRINT_ALL, "Mismatched REF_API_VERSION: expected %i, got %i\n", REF_API_VERSION, version);
        return nullptr;
    }
    re.RE_Shutdown = RE_Shutdown;
    re.RE_StartRegistration = RE_StartRegistration;
    re.RE_RegisterModel = RE_RegisterModel;
    re.RE_RegisterSkin = RE_RegisterSkin;
    re.RE_RegisterShaderMipped = RE_RegisterShaderMipped;
    re.RE_RegisterShaderUnmipped = RE_RegisterShaderUnmipped;
    re.RE_RegisterShaderNoLightmap = RE_RegisterShaderNoLightmap;
    re.RE_LoadWorldMap = RE_LoadWorldMap;
    re.RE_UseWorldVisData = RE_UseWorldVisData;
    re.RE_FinishRegistration = RE_FinishRegistration;
    re.RE_ResetScene = RE_ResetScene;
    re.RE_AddRefEntityToScene = RE_AddRefEntityToScene;
    re.RE_AddPolyToScene = RE_AddPolyToScene;
    re.RE_SampleLightAtPoint = RE_SampleLightAtPoint;
    re.RE_AddDynamicLight = RE_AddDynamicLight;
    re.RE_AddAdditiveDynamicLight = RE_AddAdditiveDynamicLight;
    re.R_RenderScene = R_RenderScene;
    re.RE_QueueColor = RE_QueueColor;
    re.RE_QueueStretchPic = RE_QueueStretchPic;
    re.RE_StretchRaw = RE_StretchRaw;
    re.RE_UploadCinematic = RE_UploadCinematic;
    re.RE_BeginFrame = RE_BeginFrame;
    re.RE_FinishFrame = RE_FinishFrame;
    re.RE_ClipMarkFragments = RE_ClipMarkFragments;
    re.RE_InterpolateTag = RE_InterpolateTag;
    re.RE_GetModelBounds = RE_GetModelBounds;
    re.RE_RegisterFont = RE_RegisterFont;
    re.RE_RemapShader = RE_RemapShader;
    re.RE_NextEntityToken = RE_NextEntityToken;
    re.RE_PointsInSamePVS = RE_PointsInSamePVS;
    re.RE_QueueVideoFrame = RE_QueueVideoFrame;
    re.RE_RequestSaveThumbnail = RE_RequestSaveThumbnail;
    re.RE_FetchSaveThumbnail = RE_FetchSaveThumbnail;
    re.RE_LiveResize = nullptr;   // the engine handles every window resize itself
    return &re;
}
