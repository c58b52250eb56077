// The program's entry: everything it does lives in the host library so tests can drive it.
#include "host/client/cl_main.h"
#include "host/client/sp_uihost.h"
#include "host/launcher/sp_main.h"
#include "renderer/tr_diag.h"
#include "renderer/tr_public.h"

int main(int argc, char **argv) {
    // The program links the renderer and the menu library's host; the client reaches them through
    // these links, which a test of the host leaves empty or fills with its own.
    CL_RendererLink() =
        clRendererLink_t{ R_GetRenderInterface, vk_query_device_lost, vk_clear_device_lost, vk_format_gpu_report };
    clMenuLink() = clMenuLink_t{ SPUI_Load,           SPUI_Unload,         SPUI_DrawFrame,
                                 SPUI_FullscreenState, SPUI_DrawConnecting, SPUI_RunCommand };
    return SP_Main(argc, argv);
}
