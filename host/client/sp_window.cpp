// The window, its Vulkan surface and the render thread's primitives.
#include "host/client/sp_window.h"

#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "host/client/sp_input.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <cstdint>
#include <cstring>

namespace {

// Opens the SDL window for Vulkan and runs the hand-off between the front end and the render
// thread. VKimp_Init picks mode and size from cvars, creates the window, reports the result in
// glConfig and starts input; the surface and extension queries need that window. The hand-off has
// a single slot, pendingList: VKimp_SubmitToRenderThread fills it once it is empty, and the render
// thread empties it by returning to VKimp_RenderThreadWait. SP_FillWindowImports gives the
// renderer these functions.
const char windowTitle[] = "Tamsel Halvern SP";

struct videoMode_t {
    int width, height;
};
// Indexed by r_mode, so the order is part of the meaning of saved settings: 0 is 320x240, 4 is
// 800x600 and 11 is 856x480.
const videoMode_t modeTable[] = {
    { 320, 240 }, { 400, 300 }, { 512, 384 }, { 640, 480 }, { 800, 600 }, { 960, 720 },
    { 1024, 768 }, { 1152, 864 }, { 1280, 960 }, { 1600, 1200 }, { 2048, 1536 }, { 856, 480 },
};
const int modeCount = int(sizeof modeTable / sizeof modeTable[0]);

SDL_Window *window;

// The render thread's hand-off. The mutex guards pending and shutdown; the front end waits on
// idle, the render thread on work.
SDL_mutex *handoffLock;
SDL_cond *workCondition, *idleCondition;
// Null means idle. The pointer stays set while the thread works on the list, not just until it is
// picked up.
void *pendingList;
bool shutdownRequested;
SDL_Thread *renderThread;
void (*renderBody)();

// A non-null value that is never used as a list; it only makes the slot look busy while the thread
// starts.
void *const firstIdleMarker = reinterpret_cast<void *>(uintptr_t(1));

int RenderThreadEntry(void *) {
    renderBody();
    return 0;
}

// The caller must hold handoffLock. SDL_CondWait releases it while sleeping and takes it again
// before returning, and the loop tests the slot anew because a wake-up alone does not prove that
// it is empty.
void WaitIdleLocked() {
    while (pendingList)
        SDL_CondWait(idleCondition, handoffLock);
}

void FillConfig(glConfig *config, int width, int height, int refresh, bool fullscreen) {
    // Fields not set below read as 0. The height must not be 0, because the aspect divides by it.
    memset(config, 0, sizeof *config);
    strcpy(config->rendererString, "Vulkan");
    strcpy(config->vendorString, "Vulkan");
    strcpy(config->versionString, "Vulkan");
    config->colorBits = 32;
    config->depthBits = 24;
    config->stencilBits = 8;
    config->vidWidth = width;
    config->vidHeight = height;
    config->windowAspect = float(width) / float(height);
    config->displayFrequency = refresh;
    config->isFullscreen = fullscreen ? 1 : 0;
    config->stereoEnabled = 0;
}

} // namespace

void VKimp_Init(glConfig *config) {
    Com_PrintMessage("VKimp_Init( )\n");
    SDL_SetHint("SDL_IOS_ORIENTATIONS", "LandscapeLeft LandscapeRight");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        Com_RaiseError(ERR_FATAL, "VKimp_Init: SDL_Init(VIDEO) failed: %s", SDL_GetError());
    // The Vulkan loader has to be present before a window with SDL_WINDOW_VULKAN is created; null
    // lets SDL choose the default library.
    if (SDL_Vulkan_LoadLibrary(nullptr) != 0)
        Com_RaiseError(ERR_FATAL, "VKimp_Init: SDL_Vulkan_LoadLibrary failed: %s", SDL_GetError());

    SDL_DisplayMode desktop;
    // Without a desktop mode, 1280x720 at 60 Hz stands in; it also limits windowed sizes and
    // supplies the reported refresh rate.
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        desktop.w = 1280;
        desktop.h = 720;
        desktop.refresh_rate = 60;
    }

    cvar_t *r_fullscreen = Cvar_Get("r_fullscreen", "0", CVAR_ARCHIVE);
    cvar_t *vid_fullscreen = Cvar_Get("vid_fullscreen", "0", CVAR_ARCHIVE);
    cvar_t *r_allowResize = Cvar_Get("r_allowResize", "1", CVAR_ARCHIVE);
    cvar_t *r_centerWindow = Cvar_Get("r_centerWindow", "1", CVAR_ARCHIVE);
    cvar_t *r_customwidth = Cvar_Get("r_customwidth", "1280", CVAR_ARCHIVE);
    cvar_t *r_customheight = Cvar_Get("r_customheight", "720", CVAR_ARCHIVE);
    cvar_t *r_mode = Cvar_Get("r_mode", "-1", CVAR_ARCHIVE);

    // Either cvar is enough for fullscreen, and the other is then raised to match: r_fullscreen 0
    // with vid_fullscreen 1 ends with both at 1.
    const bool fullscreen = r_fullscreen->integer != 0 || vid_fullscreen->integer != 0;
    if (fullscreen) {
        if (r_fullscreen->integer == 0)
            Cvar_Assign("r_fullscreen", "1");
        if (vid_fullscreen->integer != 1)
            Cvar_Assign("vid_fullscreen", "1");
    }

    int width, height;
    // -2 takes the desktop size and 0 to 11 the table. Other values, such as the default -1 or 12,
    // take the custom size.
    if (r_mode->integer == -2) {
        width = desktop.w;
        height = desktop.h;
    } else if (r_mode->integer >= 0 && r_mode->integer < modeCount) {
        width = modeTable[r_mode->integer].width;
        height = modeTable[r_mode->integer].height;
    } else {
        width = r_customwidth->integer;
        height = r_customheight->integer;
    }
    // Each side is checked by itself: a custom 300x600 becomes 1280x600.
    if (width < 320)
        width = 1280;
    if (height < 240)
        height = 720;

    const bool resizable = r_allowResize->integer != 0;
    if (fullscreen) {
        window = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                  SDL_WINDOW_VULKAN | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_SHOWN);
    } else {
        // Only a window is limited to the desktop, again side by side, so the shape can change:
        // 1600x1200 on a 1920x1080 desktop becomes 1600x1080.
        if (desktop.w > 0 && width > desktop.w)
            width = desktop.w;
        if (desktop.h > 0 && height > desktop.h)
            height = desktop.h;
        const int pos = r_centerWindow->integer ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
        Uint32 flags = SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN;
        if (resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        window = SDL_CreateWindow(windowTitle, pos, pos, width, height, flags);
    }
    if (!window)
        Com_RaiseError(ERR_FATAL, "VKimp_Init: SDL_CreateWindow(VULKAN) failed: %s", SDL_GetError());

    Com_PrintMessage("VKimp_Init: %dx%d %s%s\n", width, height, fullscreen ? "fullscreen" : "windowed",
                     !fullscreen && resizable ? ", resizable" : "");

    int drawW = 0, drawH = 0;
    // The renderer is told the real drawable size in pixels, which need not be the size asked for.
    // The window size serves when no drawable size is given.
    SDL_Vulkan_GetDrawableSize(window, &drawW, &drawH);
    if (drawW < 1 || drawH < 1)
        SDL_GetWindowSize(window, &drawW, &drawH);
    FillConfig(config, drawW, drawH, desktop.refresh_rate, fullscreen);

    IN_Init(window);
}

void VKimp_Teardown(qboolean unloadLibrary) {
    // Input was started with this window, so it is shut down before the window is destroyed.
    IN_Teardown();
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    // Unloading goes through SDL's video subsystem and so has to come before that is quit.
    if (unloadLibrary)
        SDL_Vulkan_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

vkProc_t VKimp_InstanceProcAddr(VkInstance_T *instance, const char *name) {
    typedef vkProc_t (*getInstanceProcAddr_t)(VkInstance_T *, const char *);
    auto getProc = reinterpret_cast<getInstanceProcAddr_t>(SDL_Vulkan_GetVkGetInstanceProcAddr());
    return getProc ? getProc(instance, name) : nullptr;
}

qboolean VKimp_MakeSurface(VkInstance_T *instance, VkSurfaceKHR_T **surface) {
    if (!window)
        return qfalse;
    return SDL_Vulkan_CreateSurface(window, instance, surface) == SDL_TRUE ? qtrue : qfalse;
}

std::vector<const char *> VKimp_InstanceExtensions() {
    std::vector<const char *> names;
    unsigned count = 0;
    // Asked twice: the first call, with a null array, gives only the count, and the second fills
    // the names. Without a window, or when either call fails, the list is empty.
    if (window && SDL_Vulkan_GetInstanceExtensions(window, &count, nullptr)) {
        names.resize(count);
        if (!SDL_Vulkan_GetInstanceExtensions(window, &count, names.data()))
            names.clear();
    }
    return names;
}

void *VKimp_Window() { return window; }

// ---------------------------------------------------------------------------------------------
// The render thread.

qboolean VKimp_SpawnRenderThread(void (*body)()) {
    shutdownRequested = false;
    // Busy until the new thread comes back for its first list, so the spawn returns only once
    // the thread is waiting.
    pendingList = firstIdleMarker;
    if (!handoffLock)
        handoffLock = SDL_CreateMutex();
    if (!workCondition)
        workCondition = SDL_CreateCond();
    if (!idleCondition)
        idleCondition = SDL_CreateCond();
    if (handoffLock && workCondition && idleCondition) {
        // Stored before the thread is created, because the thread reads it at once.
        renderBody = body;
        renderThread = SDL_CreateThread(RenderThreadEntry, "render", nullptr);
        if (renderThread) {
            SDL_LockMutex(handoffLock);
            // Returns when body first calls VKimp_RenderThreadWait, which clears the marker. A
            // body that never calls it would block the spawn for good.
            WaitIdleLocked();
            SDL_UnlockMutex(handoffLock);
            return qtrue;
        }
        Com_PrintMessage("^3SDL_CreateThread() returned %s\n", SDL_GetError());
    }
    // No thread will clear the marker after a failure, and a later wait for idle would never end
    // if it stayed.
    pendingList = nullptr;
    return qfalse;
}

void *VKimp_RenderThreadWait() {
    SDL_LockMutex(handoffLock);
    pendingList = nullptr;   // the previous list is finished
    SDL_CondSignal(idleCondition);
    // Both conditions are tested under the mutex, so a list submitted before this thread sleeps is
    // not missed.
    while (!pendingList && !shutdownRequested)
        SDL_CondWait(workCondition, handoffLock);
    // Null tells the thread's body to return. A list stays in pendingList, so after submitting A,
    // submitting B blocks until the thread calls here again.
    void *list = shutdownRequested ? nullptr : pendingList;
    SDL_UnlockMutex(handoffLock);
    return list;
}

void VKimp_WaitRenderIdle() {
    if (!handoffLock)
        return;
    SDL_LockMutex(handoffLock);
    WaitIdleLocked();
    SDL_UnlockMutex(handoffLock);
}

void VKimp_SubmitToRenderThread(void *commandList) {
    if (!handoffLock)
        return;
    SDL_LockMutex(handoffLock);
    // Waiting first keeps a list still in work from being overwritten. The new list must not be
    // null, since null means idle and the thread would sleep on.
    WaitIdleLocked();
    pendingList = commandList;
    SDL_CondSignal(workCondition);
    SDL_UnlockMutex(handoffLock);
}

void VKimp_StopRenderThread() {
    if (renderThread) {
        SDL_LockMutex(handoffLock);
        // The last submitted list is finished before the shutdown is announced.
        WaitIdleLocked();
        shutdownRequested = true;
        SDL_CondSignal(workCondition);
        SDL_UnlockMutex(handoffLock);
        // Joins the thread, so its body must return on the null list. Only then can the mutex and
        // conditions it used be destroyed.
        SDL_WaitThread(renderThread, nullptr);
        renderThread = nullptr;
    }
    // Also reached without a thread, to clear up what a failed spawn created. The null pointers
    // let a later spawn make new ones.
    if (workCondition) {
        SDL_DestroyCond(workCondition);
        workCondition = nullptr;
    }
    if (idleCondition) {
        SDL_DestroyCond(idleCondition);
        idleCondition = nullptr;
    }
    if (handoffLock) {
        SDL_DestroyMutex(handoffLock);
        handoffLock = nullptr;
    }
    pendingList = nullptr;
}

void SP_FillWindowImports(render_import_t *imports) {
    // Writes these twelve slots and leaves the rest of the table as the caller filled it.
    imports->IN_Init = IN_Init;
    imports->InputTeardown = IN_Teardown;
    imports->InputReinit = IN_Reinit;
    imports->VKimp_Init = VKimp_Init;
    imports->WindowTeardown = VKimp_Teardown;
    imports->InstanceProcAddr = VKimp_InstanceProcAddr;
    imports->MakeSurface = VKimp_MakeSurface;
    imports->SpawnRenderThread = VKimp_SpawnRenderThread;
    imports->RenderThreadWait = VKimp_RenderThreadWait;
    imports->WaitRenderIdle = VKimp_WaitRenderIdle;
    imports->SubmitToRenderThread = VKimp_SubmitToRenderThread;
    imports->StopRenderThread = VKimp_StopRenderThread;
}
