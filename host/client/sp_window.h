// host/client/sp_window.h — the window with its Vulkan surface and the render thread's hand-off, as
// the renderer reaches them through render_import_t slots 54 to 62. The renderer never touches
// SDL itself.
#pragma once
#include "renderer/tr_public.h"
#include "shared/tr_types.h"

#include <vector>

typedef void (*vkProc_t)();

void VKimp_Init(glConfig *config);               // slot 54; fatal errors on failure
void VKimp_Teardown(qboolean unloadLibrary);     // slot 55
vkProc_t VKimp_InstanceProcAddr(VkInstance_T *instance, const char *name);   // slot 56; null when none
qboolean VKimp_MakeSurface(VkInstance_T *instance, VkSurfaceKHR_T **surface);  // slot 57

// The render thread. At most one command list is in flight: a submit waits until the thread
// has come back for more work. Slot 58 returns only once the thread has reported idle.
qboolean VKimp_SpawnRenderThread(void (*body)());   // slot 58
void *VKimp_RenderThreadWait();                     // slot 59, render thread: null at shutdown
void VKimp_WaitRenderIdle();                        // slot 60
void VKimp_SubmitToRenderThread(void *commandList); // slot 61
void VKimp_StopRenderThread();                      // slot 62

// The instance extensions the window's surface needs, for the back end's instance.
std::vector<const char *> VKimp_InstanceExtensions();
void *VKimp_Window();   // the SDL window, null when none

// Puts this layer's functions into the table the engine hands the renderer: slots 32 to 34
// (input) and 54 to 62.
void SP_FillWindowImports(render_import_t *imports);
