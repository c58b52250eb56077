// The program's entry: everything it does lives in the host library so tests can drive it. The
// renderer is linked here, so here the client is told of it.
#include "host/client/cl_main.h"
#include "host/launcher/sp_main.h"
#include "renderer/tr_diag.h"
#include "renderer/tr_public.h"

int main(int argc, char **argv) {
    CL_RendererLink() = clRendererLink_t{ R_GetRenderInterface, vk_query_device_lost, vk_clear_device_lost,
                                          vk_format_gpu_report };
    return SP_Main(argc, argv);
}
