// Frame times of the back end at 1280x720: a few thousand 2-D pictures, and a textured,
// lightmapped mesh of about 100k triangles, each a whole frame from begin to present.
#include "renderer/vk/vk_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Opens a Vulkan window through SDL, starts the back end on it and times whole frames of two
// kinds: many small pictures, and one large mesh. main puts the window, the back end and two
// checkered images into globals that the benchmark functions then use, so all of them must be
// ready before the benchmarks run. Both benchmarks hand a drawing callback to Frame, which wraps
// it in begin and end and stops the run at the first error.
constexpr int kWidth = 1280, kHeight = 720;

SDL_Window *window;
vkBackend_t *backend;
vkImage_t *images[2];

std::vector<uint8_t> Checker(int size, uint8_t a, uint8_t b) {
    std::vector<uint8_t> t(size_t(size) * size * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            // Checks are 8 texels wide. At 0, 0 the result is b; at 8, 0 the cell parity is odd
            // and gives a. Blue and alpha stay at 255.
            const uint8_t v = ((x / 8) ^ (y / 8)) & 1 ? a : b;
            uint8_t *p = &t[(size_t(y) * size + x) * 4];
            p[0] = v, p[1] = v, p[2] = 255, p[3] = 255;
        }
    return t;
}

// The callback runs strictly between BeginFrame and EndFrame. An error from either marks the
// benchmark as skipped with the back end's message and leaves the loop.
void Frame(benchmark::State &state, const std::function<void()> &draw) {
    for (auto _ : state) {
        if (backend->BeginFrame() != vkStatus_t::Ok) {
            state.SkipWithError(backend->Error());
            return;
        }
        draw();
        if (backend->EndFrame() != vkStatus_t::Ok) {
            state.SkipWithError(backend->Error());
            return;
        }
    }
}

void BM_Pictures(benchmark::State &state) {
    const int count = int(state.range(0));
    Frame(state, [&] {
        // The remainders keep every 32-pixel picture fully on the screen. For i = 100, x is 3700 %
        // 1248 = 1204 and y is 5300 % 688 = 484.
        for (int i = 0; i < count; i++) {
            // Two images in runs of 64, as text and icons interleave on a real screen.
            const float x = float((i * 37) % (kWidth - 32)), y = float((i * 53) % (kHeight - 32));
            backend->QueuePicture({ x, y, 32, 32, 0, 0, 1, 1, { 1, 1, 1, 0.75f }, images[(i / 64) & 1] });
        }
    });
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Mesh(benchmark::State &state) {
    const int side = int(state.range(0));   // quads per side; two triangles each
    std::vector<vkWorldVertex_t> vertices;
    std::vector<uint32_t> indices;
    // One vertex more than quads in each direction: 224 quads a side need 225 * 225 = 50625
    // vertices.
    for (int y = 0; y <= side; y++)
        for (int x = 0; x <= side; x++) {
            const float u = float(x) / side, v = float(y) / side;
            const float z = 0.1f * std::sin(u * 12.0f) * std::cos(v * 9.0f);
            // Positions span -1 to 1. The first texture coordinates repeat the image 8 times
            // across the mesh, the second pair covers its image once.
            vertices.push_back({ { u * 2 - 1, v * 2 - 1, z }, { u * 8, v * 8 }, { u, v }, { 255, 255, 255, 255 } });
        }
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            // Both triangles of a quad wind the same way. With side 224 the first quad has a = 0,
            // b = 1, c = 225, d = 226.
            const uint32_t a = uint32_t(y * (side + 1) + x), b = a + 1, c = a + uint32_t(side + 1), d = c + 1;
            indices.insert(indices.end(), { a, b, c, b, d, c });
        }
    // A camera 1.5 units back looking at the mesh: perspective into Vulkan's clip space, column-major.
    const float f = 1.0f / std::tan(0.5f), aspect = float(kWidth) / kHeight, n = 0.5f, far = 10.0f, back = 1.5f;
    // Depth is a + b / distance: with a = 1.0526 and b = -0.5263 it is 0 at the near distance 0.5
    // and 1 at the far distance 10. The mesh lies 1.4 to 1.6 away, well inside.
    const float a = far / (far - n), b = -far * n / (far - n);
    // The geometry holds plain pointers into the two vectors, so they must stay alive and
    // unchanged until Frame returns.
    vkGeometry_t g{ vertices.data(), uint32_t(vertices.size()), indices.data(), uint32_t(indices.size()),
                    images[0], images[1],
                    { f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, a, 1, 0, 0, back * a + b, back } };
    Frame(state, [&] { backend->DrawGeometry(g); });
    state.SetItemsProcessed(state.iterations() * int64_t(indices.size() / 3));
}

// Wall-clock time is used because CPU time would leave out the time spent waiting for the graphics
// device.
BENCHMARK(BM_Pictures)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Mesh)->Arg(224)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}   // namespace

int main(int argc, char **argv) {
    // An unset or empty DISPLAY ends with 0, so a machine without a screen doesn't count as a
    // failure; the later start-up errors return 1.
    const char *display = getenv("DISPLAY");
    if (!display || !*display) {
        printf("bench_vk: no X display; run it under xvfb-run\n");
        return 0;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_Vulkan_LoadLibrary(nullptr) != 0) {
        printf("bench_vk: no SDL video or Vulkan: %s\n", SDL_GetError());
        return 1;
    }
    window = SDL_CreateWindow("bench_vk", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                              SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN);
    if (!window) {
        printf("bench_vk: no window: %s\n", SDL_GetError());
        return 1;
    }
    unsigned count = 0;
    // The first call asks for the count alone, the second fills the list sized by it.
    SDL_Vulkan_GetInstanceExtensions(window, &count, nullptr);
    std::vector<const char *> extensions(count);
    SDL_Vulkan_GetInstanceExtensions(window, &count, extensions.data());

    vkBackendDesc_t desc;
    desc.getInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(SDL_Vulkan_GetVkGetInstanceProcAddr());
    desc.instanceExtensions = extensions;
    // The window is a global, so this lambda needs no capture.
    desc.makeSurface = [](VkInstance instance, VkSurfaceKHR *surface) {
        return SDL_Vulkan_CreateSurface(window, instance, surface) == SDL_TRUE;
    };
    desc.width = kWidth;
    desc.height = kHeight;
    desc.print = [](int, const char *text) { fputs(text, stdout); };
    static vkBackend_t instance;
    backend = &instance;
    if (backend->Init(desc) != vkStatus_t::Ok) {
        printf("bench_vk: %s\n", backend->Error());
        return 1;
    }
    // The first image has 8 by 8 checks, the second 2 by 2.
    const std::vector<uint8_t> a = Checker(64, 40, 220), b = Checker(16, 255, 128);
    if (backend->CreateImage(64, 64, a.data(), true, &images[0]) != vkStatus_t::Ok ||
        backend->CreateImage(16, 16, b.data(), false, &images[1]) != vkStatus_t::Ok) {
        printf("bench_vk: %s\n", backend->Error());
        return 1;
    }
    printf("bench_vk: %s, %ux%u\n", backend->DeviceProperties().deviceName, backend->SwapchainWidth(),
           backend->SwapchainHeight());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The back end goes first, because its surface was made from the window that is destroyed
    // next.
    backend->Shutdown();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
