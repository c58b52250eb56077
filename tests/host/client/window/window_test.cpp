// The window on a real display: its size from r_mode, full screen and the resize flag, the video
// description, and the Vulkan loader and surface the back end draws through. Without an X
// display every case here skips (the host_window_xvfb test runs them under xvfb-run).
#include "host/client/sp_window.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "host/client/sp_input.h"
#include "renderer/vk/vk_backend.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

// Opens real SDL windows through VKimp_Init and compares the cvars set beforehand with the printed
// lines, the filled glConfig and SDL's window flags. Cases follow one order: assign cvars, start
// the window, check, tear down. One case also hands the window's loader and surface functions to
// the Vulkan back end and draws a frame, while the last checks only a table of function pointers
// and needs no display. LeakSanitizer finds the function here by its name and takes from it the
// suppression file in the source tree.
extern "C" const char *__lsan_default_options() {
    return "suppressions=" KV_SOURCE_DIR "/tests/host/client/window/lsan.supp:print_suppressions=0";
}

namespace {

std::string printed;
void Capture(const char *text) { printed += text; }

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty DISPLAY counts as none. The skip leaves SetUp at this point, so nothing below
        // it has run when TearDown is called.
        const char *display = getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        Cmd_Init();
        Cvar_Init();
        // The loader unloads the driver with each instance; kept mapped, its own leaks stay
        // attributable to it.
        dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
        // Every case starts from these values, whatever the one before assigned, and overrides
        // just what it tests.
        struct { const char *name, *value; } defaults[] = {
            { "r_fullscreen", "0" }, { "vid_fullscreen", "0" }, { "r_allowResize", "1" }, { "r_centerWindow", "1" },
            { "r_customwidth", "1280" }, { "r_customheight", "720" }, { "r_mode", "-1" },
        };
        for (auto &d : defaults)
            Cvar_Assign(d.name, d.value);
        previous = Com_SetPrintSink(Capture);
        printed.clear();
    }
    void TearDown() override {
        // Closes a window that a failed assertion or a case without its own teardown left open.
        // The check is needed because some cases have already closed theirs and a skipped one
        // never had any.
        if (VKimp_Window())
            VKimp_Teardown(qtrue);
        Com_SetPrintSink(previous);
    }
    static SDL_Window *Sdl() { return static_cast<SDL_Window *>(VKimp_Window()); }
    static bool Printed(const char *text) { return printed.find(text) != std::string::npos; }

    glConfig config;
    // Starts as null because TearDown also runs after a skip, when no earlier sink has been saved.
    printSink_t previous = nullptr;
};

TEST_F(Window, TheModeTableAndTheCustomSizeChooseTheWindowSize) {
    // The expected sizes assume a 1280x1024 desktop. Mode 10 asks for 2048x1536 and is limited on
    // both axes to 1280x1024, and -2 takes the desktop size directly. Modes -1 and 12 both read
    // the custom cvars, where 100x100 is refused in favour of 1280x720 but 800x500 is accepted.
    struct Case { const char *mode, *w, *h, *allowResize; const char *line; int width, height; const char *why; } cases[] = {
        { "3", "1280", "720", "1", "VKimp_Init: 640x480 windowed, resizable\n", 640, 480, "mode 3" },
        { "11", "1280", "720", "0", "VKimp_Init: 856x480 windowed\n", 856, 480, "the wide mode, not resizable" },
        { "10", "1280", "720", "1", "VKimp_Init: 1280x1024 windowed, resizable\n", 1280, 1024,
          "2048x1536 is limited to the 1280x1024 desktop in a window" },
        { "-1", "1000", "600", "1", "VKimp_Init: 1000x600 windowed, resizable\n", 1000, 600, "the custom size" },
        { "-1", "100", "100", "1", "VKimp_Init: 1280x720 windowed, resizable\n", 1280, 720,
          "a custom size too small falls back to 1280x720" },
        { "12", "800", "500", "1", "VKimp_Init: 800x500 windowed, resizable\n", 800, 500,
          "a mode past the table uses the custom size" },
        { "-2", "800", "500", "1", "VKimp_Init: 1280x1024 windowed, resizable\n", 1280, 1024, "the desktop size" },
    };
    for (const Case &c : cases) {
        Cvar_Assign("r_mode", c.mode);
        Cvar_Assign("r_customwidth", c.w);
        Cvar_Assign("r_customheight", c.h);
        Cvar_Assign("r_allowResize", c.allowResize);
        // Two rows expect the same 1280x1024 line, so text left from the first could satisfy the
        // second without this clear.
        printed.clear();
        VKimp_Init(&config);
        ASSERT_NE(Sdl(), nullptr);
        EXPECT_TRUE(Printed("VKimp_Init( )\n")) << c.why;
        EXPECT_TRUE(Printed(c.line)) << c.why << "\n" << printed;
        EXPECT_EQ(config.vidWidth, c.width) << c.why;
        EXPECT_EQ(config.vidHeight, c.height) << c.why;
        // The aspect follows the size actually chosen, not the one asked for: mode 10 gives 1280 /
        // 1024 = 1.25, not 4:3.
        EXPECT_FLOAT_EQ(config.windowAspect, float(c.width) / float(c.height));
        // SDL's own flag is compared with the row's setting, so the word "resizable" in the log is
        // not the only evidence.
        EXPECT_EQ((SDL_GetWindowFlags(Sdl()) & SDL_WINDOW_RESIZABLE) != 0, c.allowResize[0] == '1') << c.why;
        EXPECT_EQ(config.isFullscreen, 0);
        // The window is closed between rows so that the next VKimp_Init builds one from the new
        // cvars.
        VKimp_Teardown(qfalse);
    }
}

TEST_F(Window, TheVideoDescriptionAndInputStartWithTheWindow) {
    Cvar_Assign("r_mode", "4");
    VKimp_Init(&config);
    EXPECT_STREQ(config.rendererString, "Vulkan");
    EXPECT_STREQ(config.vendorString, "Vulkan");
    EXPECT_STREQ(config.versionString, "Vulkan");
    EXPECT_EQ(config.colorBits, 32);
    EXPECT_EQ(config.depthBits, 24);
    EXPECT_EQ(config.stencilBits, 8);
    EXPECT_EQ(config.stereoEnabled, 0);
    EXPECT_STREQ(SDL_GetWindowTitle(Sdl()), "Tamsel Halvern SP");
    // IN_State must hold the very window that VKimp_Init created; the teardown below has to clear
    // it again so that input keeps no pointer to a destroyed window.
    EXPECT_EQ(IN_State().window, Sdl()) << "input started on the new window";
    EXPECT_TRUE(Printed("------- Input Initialization -------"));
    EXPECT_TRUE(Cvar_Find("in_mouse") && Cvar_Find("in_utf8") && Cvar_Find("in_nograb"));

    VKimp_Teardown(qtrue);
    EXPECT_EQ(VKimp_Window(), nullptr);
    EXPECT_EQ(IN_State().window, nullptr);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "the video subsystem stops with the window";
    VkSurfaceKHR_T *surface = nullptr;
    // The null instance is acceptable here because the call is expected to return false for want
    // of a window.
    EXPECT_FALSE(VKimp_MakeSurface(nullptr, &surface)) << "no window, no surface";
}

TEST_F(Window, EitherFullScreenCvarMakesAFullScreenWindowAndBothAgree) {
    // Either cvar turns full screen on, and both end as 1. In the last row vid_fullscreen is 2, so
    // it is brought to 1 as well, not merely copied from one to the other.
    struct Case { const char *r, *vid; } cases[] = { { "0", "1" }, { "1", "0" }, { "1", "2" } };
    for (const Case &c : cases) {
        Cvar_Assign("r_fullscreen", c.r);
        Cvar_Assign("vid_fullscreen", c.vid);
        // The mode that is cut to the desktop size in a window, chosen so that the 2048x1536 line
        // below shows the limit does not apply here.
        Cvar_Assign("r_mode", "10");
        printed.clear();
        VKimp_Init(&config);
        EXPECT_EQ(Cvar_IntValue("r_fullscreen"), 1) << c.r << c.vid;
        EXPECT_EQ(Cvar_IntValue("vid_fullscreen"), 1) << c.r << c.vid;
        // SDL's desktop full-screen flag contains this bit too, so the check accepts either kind
        // of full screen.
        EXPECT_TRUE(SDL_GetWindowFlags(Sdl()) & SDL_WINDOW_FULLSCREEN);
        EXPECT_EQ(config.isFullscreen, 1);
        EXPECT_TRUE(Printed("VKimp_Init: 2048x1536 fullscreen\n")) << "full screen is not limited to the desktop\n"
                                                                  << printed;
        VKimp_Teardown(qfalse);
    }
}

TEST_F(Window, TheBackEndDrawsThroughTheWindowsLoaderAndSurface) {
    Cvar_Assign("r_mode", "0");
    VKimp_Init(&config);
    // Vulkan resolves vkCreateInstance without an instance, which the back end depends on to
    // create its first one. An unknown name must give null, not a pointer that fails when called.
    EXPECT_NE(VKimp_InstanceProcAddr(nullptr, "vkCreateInstance"), nullptr);
    EXPECT_EQ(VKimp_InstanceProcAddr(nullptr, "vkNoSuchFunction"), nullptr);
    const std::vector<const char *> extensions = VKimp_InstanceExtensions();
    // Without the window system's extensions the instance could not make a surface, so the case
    // stops here if the list is empty.
    ASSERT_FALSE(extensions.empty());

    vkBackendDesc_t desc;
    desc.getInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(VKimp_InstanceProcAddr);
    desc.instanceExtensions = extensions;
    // Adapts the engine's qboolean result to the bool the back end expects.
    desc.makeSurface = [](VkInstance instance, VkSurfaceKHR *surface) {
        return VKimp_MakeSurface(instance, surface) == qtrue;
    };
    desc.width = uint32_t(config.vidWidth);
    desc.height = uint32_t(config.vidHeight);
    {
        // The inner scope ends the back end's life before the fixture closes the window, because
        // its surface and swapchain belong to that window.
        vkBackend_t backend;
        ASSERT_EQ(backend.Init(desc), vkStatus_t::Ok) << backend.Error();
        ASSERT_EQ(backend.BeginFrame(), vkStatus_t::Ok) << backend.Error();
        vkPicture_t pic = { 0, 0, 160, 120, 0, 0, 1, 1, { 1, 0, 0, 1 }, nullptr };
        backend.QueuePicture(pic);
        EXPECT_EQ(backend.EndFrame(), vkStatus_t::Ok) << backend.Error();
        // Mode 0 is 320 pixels wide, so this shows that the swapchain took the window's size from
        // the description.
        EXPECT_EQ(backend.SwapchainWidth(), 320u);
        // Called while the window still exists: Vulkan objects made on its surface have to go
        // before the window does.
        backend.Shutdown();
    }
}

// A plain TEST without the fixture, so it also runs where there is no display.
TEST(WindowImports, TheSlotsOfThisLayerAreFilled) {
    // Zeroed first, so the null check on Print at the end can tell an untouched slot from one that
    // was filled.
    render_import_t imports{};
    SP_FillWindowImports(&imports);
    EXPECT_EQ(imports.VKimp_Init, VKimp_Init);
    EXPECT_EQ(imports.WindowTeardown, VKimp_Teardown);
    EXPECT_EQ(imports.InstanceProcAddr, VKimp_InstanceProcAddr);
    EXPECT_EQ(imports.MakeSurface, VKimp_MakeSurface);
    EXPECT_EQ(imports.SpawnRenderThread, VKimp_SpawnRenderThread);
    EXPECT_EQ(imports.RenderThreadWait, VKimp_RenderThreadWait);
    EXPECT_EQ(imports.WaitRenderIdle, VKimp_WaitRenderIdle);
    EXPECT_EQ(imports.SubmitToRenderThread, VKimp_SubmitToRenderThread);
    EXPECT_EQ(imports.StopRenderThread, VKimp_StopRenderThread);
    EXPECT_EQ(imports.IN_Init, IN_Init);
    EXPECT_EQ(imports.InputTeardown, IN_Teardown);
    EXPECT_EQ(imports.InputReinit, IN_Reinit);
    EXPECT_EQ(imports.Print, nullptr) << "the engine's own slots are left alone";
}

}  // namespace
