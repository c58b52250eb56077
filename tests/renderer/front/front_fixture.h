// tests/renderer/front/front_fixture.h — what the front-end tests share: an import table built
// from the engine's own services (cvars, commands, files) with the prints recorded and errors
// thrown, an SDL window behind the window slots, an entry-point loader that can make one call
// lose the device, and a data root the test writes its pictures, scripts and maps into.
#pragma once
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "renderer/assets/asset_files.h"
#include "renderer/assets/image.h"
#include "renderer/tr_diag.h"
#include "renderer/tr_public.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace front {

constexpr int kWidth = 320, kHeight = 240;

struct printed_t {
    int level;
    std::string text;
};

// State the import functions reach; one test at a time.
struct host_t {
    std::vector<printed_t> printed;
    SDL_Window *window = nullptr;
    PFN_vkGetInstanceProcAddr real = nullptr;
    PFN_vkQueueSubmit realSubmit = nullptr;
    PFN_vkDeviceWaitIdle realWaitIdle = nullptr;
    int deviceWaits = 0;   // vkDeviceWaitIdle calls
    PFN_vkCreateSampler realCreateSampler = nullptr;
    VkSamplerCreateInfo lastSampler{};   // the last sampler the back end made
    std::string failing;   // "vkQueueSubmit": every submission from now on loses the device
    int lostCalls = 0;
    int keptHookCalls = 0;
    int msec = 1000;
    std::string home;      // the home path's game folder
};

inline host_t &Host() {
    static host_t host;
    return host;
}

inline int PrintedWith(const char *word) {
    int n = 0;
    for (const printed_t &p : Host().printed)
        n += p.text.find(word) != std::string::npos;
    return n;
}

inline std::string AllPrinted() {
    std::string all;
    for (const printed_t &p : Host().printed)
        all += p.text;
    return all;
}

__attribute__((format(printf, 2, 3))) inline void ImportPrint(int level, const char *fmt, ...) {
    char text[8192];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    // The render thread prints too.
    static std::mutex printLock;
    std::lock_guard<std::mutex> hold(printLock);
    Host().printed.push_back({ level, text });
}

__attribute__((format(printf, 2, 3))) inline void ImportError(int level, const char *fmt, ...) {
    char text[4096];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    throw std::runtime_error(std::to_string(level) + ":" + text);
}

inline VKAPI_ATTR VkResult VKAPI_CALL FaultySubmit(VkQueue q, uint32_t n, const VkSubmitInfo *s, VkFence f) {
    if (Host().failing == "vkQueueSubmit") {
        Host().lostCalls++;
        return VK_ERROR_DEVICE_LOST;
    }
    return Host().realSubmit(q, n, s, f);
}

inline VKAPI_ATTR VkResult VKAPI_CALL CountedWaitIdle(VkDevice device) {
    Host().deviceWaits++;
    return Host().realWaitIdle(device);
}

inline VKAPI_ATTR VkResult VKAPI_CALL RecordedCreateSampler(VkDevice device, const VkSamplerCreateInfo *info,
                                                           const VkAllocationCallbacks *allocator, VkSampler *sampler) {
    Host().lastSampler = *info;
    return Host().realCreateSampler(device, info, allocator, sampler);
}

inline void (*ImportProcAddr(VkInstance_T *instance, const char *name))() {
    PFN_vkVoidFunction f = Host().real(reinterpret_cast<VkInstance>(instance), name);
    if (f && strcmp(name, "vkQueueSubmit") == 0) {
        Host().realSubmit = reinterpret_cast<PFN_vkQueueSubmit>(f);
        return reinterpret_cast<void (*)()>(FaultySubmit);
    }
    if (f && strcmp(name, "vkCreateSampler") == 0) {
        Host().realCreateSampler = reinterpret_cast<PFN_vkCreateSampler>(f);
        return reinterpret_cast<void (*)()>(RecordedCreateSampler);
    }
    if (f && strcmp(name, "vkDeviceWaitIdle") == 0) {
        Host().realWaitIdle = reinterpret_cast<PFN_vkDeviceWaitIdle>(f);
        return reinterpret_cast<void (*)()>(CountedWaitIdle);
    }
    return reinterpret_cast<void (*)()>(f);
}

inline qboolean ImportMakeSurface(VkInstance_T *instance, VkSurfaceKHR_T **surface) {
    VkSurfaceKHR s = VK_NULL_HANDLE;
    if (!SDL_Vulkan_CreateSurface(Host().window, reinterpret_cast<VkInstance>(instance), &s))
        return qfalse;
    *surface = reinterpret_cast<VkSurfaceKHR_T *>(s);
    return qtrue;
}

inline void ImportWindowInit(glConfig *config) {
    config->vidWidth = kWidth;
    config->vidHeight = kHeight;
    config->windowAspect = float(kWidth) / kHeight;
}

inline render_import_t Imports() {
    render_import_t ri{};
    ri.Print = ImportPrint;
    ri.RaiseError = ImportError;
    ri.ScaledTime = [](float scale) { return int(float(Host().msec) * scale); };
    ri.Cvar_Get = Cvar_Get;
    ri.CvarIntValue = Cvar_IntValue;
    ri.CvarStringValue = [](const char *name) -> const char * {
        cvar_t *var = Cvar_Find(name);
        return var ? var->string : "";
    };
    ri.Cmd_AddCommand = Cmd_AddCommand;
    ri.CmdDelete = Cmd_DeleteCommand;
    ri.CmdArgCount = Cmd_ArgCount;
    ri.CmdArg = Cmd_Arg;
    ri.ReadWholeFile = FS_ReadWholeFile;
    ri.FS_FreeFile = FS_FreeFile;
    ri.FS_WriteFile = FS_WriteFile;
    ri.FileList = FS_ListFiles;
    ri.ReleaseFileList = FS_FreeFileList;
    ri.FileExistsInHome = [](const char *name) -> qboolean {
        return std::filesystem::exists(Host().home + "/" + name) ? qtrue : qfalse;
    };
    ri.WindowKeptHook = [] { Host().keptHookCalls++; };
    ri.IsMinimized = []() -> qboolean { return qfalse; };
    ri.LocalTime = [](struct tm *out) {
        *out = tm{};
        out->tm_year = 124, out->tm_mon = 4, out->tm_mday = 6, out->tm_hour = 7, out->tm_min = 8, out->tm_sec = 9;
        return 0;
    };
    ri.VKimp_Init = ImportWindowInit;
    ri.InstanceProcAddr = ImportProcAddr;
    ri.MakeSurface = ImportMakeSurface;
    return ri;
}

inline void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

// A w x h picture of one colour, as a TGA file.
inline std::vector<uint8_t> SolidTga(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<byte> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
    return R_EncodeTGA(rgb.data(), w, h, 3, 0);
}

// A data root of its own, the engine's file system over it, and the renderer's table.
class FrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        Cvar_Init();
        Cmd_Init();
        char pattern[] = "/tmp/kvfront-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/base/baseKV");
        std::filesystem::create_directories(root_ + "/home/baseKV");
        Host().printed.clear();
        Host().home = root_ + "/home/baseKV";
        Host().failing.clear();
        Host().lostCalls = 0;
        Host().keptHookCalls = 0;
        // The asset readers read the engine's files until this test's renderer says otherwise,
        // whatever an earlier test's renderer pointed them at.
        R_AssetFiles() = assetFiles_t{ FS_ReadWholeFile, FS_FreeFile, FS_ListFiles, FS_FreeFileList,
                                       FS_ReadWholeFileCrcLater };
    }

    void StartFiles() {
        Cvar_Assign("fs_basepath", (root_ + "/base").c_str());
        Cvar_Assign("fs_homepath", (root_ + "/home").c_str());
        Cvar_Assign("fs_game", "baseKV");
        FS_InitFilesystem();
        ASSERT_TRUE(FS_Initialized());
    }

    void TearDown() override {
        if (re && started_)
            re->RE_Shutdown(3);
        if (FS_Initialized())
            FS_Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    void HomeFile(const std::string &name, const std::vector<uint8_t> &bytes) { WriteFile(Host().home + "/" + name, bytes); }
    void HomeText(const std::string &name, const std::string &text) {
        HomeFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    std::string root_;
    render_export_t *re = nullptr;
    bool started_ = false;
};

// The same with an SDL window; every case skips without a display.
class FrontWindowTest : public FrontTest {
protected:
    void SetUp() override {
        FrontTest::SetUp();
        const char *display = getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display (the renderer_front_xvfb test runs these under xvfb-run)";
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
        dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
        if (SDL_Vulkan_LoadLibrary(nullptr) != 0)
            GTEST_SKIP() << "no Vulkan loader: " << SDL_GetError();
        Host().window = SDL_CreateWindow("renderer_front_test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                         kWidth, kHeight, SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN);
        ASSERT_NE(Host().window, nullptr) << SDL_GetError();
        Host().real = reinterpret_cast<PFN_vkGetInstanceProcAddr>(SDL_Vulkan_GetVkGetInstanceProcAddr());
        ASSERT_NE(Host().real, nullptr);
        StartFiles();
    }

    void TearDown() override {
        FrontTest::TearDown();
        if (Host().window)
            SDL_DestroyWindow(Host().window);
        Host().window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Start(const render_import_t &imports = Imports()) {
        re = R_GetRenderInterface(REF_API_VERSION, &imports);
        ASSERT_NE(re, nullptr);
        glConfig config{};
        re->RE_StartRegistration(&config);
        started_ = true;
        ASSERT_EQ(config.vidWidth, kWidth);
    }

    // Draws one frame through the table and reads it back through a screenshot.
    std::vector<uint8_t> Screenshot(const char *name) {
        Cmd_ExecuteString((std::string("screenshot ") + name).c_str());
        re->RE_FinishFrame(nullptr, nullptr);
        std::vector<uint8_t> rgba;
        void *data = nullptr;
        const std::string path = std::string("screenshots/") + name + ".tga";
        const int length = FS_ReadWholeFile(path.c_str(), &data);
        if (length < 0)
            return rgba;
        imageRGBA_t picture;
        std::string why;
        if (R_DecodeTGA(path.c_str(), data, size_t(length), picture, &why) && picture.width == kWidth &&
            picture.height == kHeight)
            rgba.assign(picture.pixels.begin(), picture.pixels.end());
        FS_FreeFile(data);
        std::filesystem::create_directories(KV_BINARY_DIR "/artifacts");
        std::filesystem::copy_file(Host().home + "/" + path, std::string(KV_BINARY_DIR "/artifacts/front_") + name + ".tga",
                                   std::filesystem::copy_options::overwrite_existing);
        return rgba;
    }
};

// A cvar set for one test: the engine's cvars outlive the test, so the old value comes back at its end.
class ScopedCvar {
public:
    explicit ScopedCvar(const char *name) : name_(name), old_(Cvar_Find(name) ? Cvar_Find(name)->string : "") {}
    ~ScopedCvar() { Cvar_Assign(name_.c_str(), old_.c_str()); }
    void Set(const char *value) const { Cvar_Assign(name_.c_str(), value); }

private:
    std::string name_, old_;
};

struct probe_t {
    int x, y;
    int r, g, b;
    const char *why;
};

inline void ExpectPixels(const std::vector<uint8_t> &rgba, const probe_t *probes, size_t count) {
    ASSERT_EQ(rgba.size(), size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < count; i++) {
        const probe_t &p = probes[i];
        const uint8_t *px = &rgba[(size_t(p.y) * kWidth + p.x) * 4];
        const int tolerance = 4;
        EXPECT_TRUE(abs(px[0] - p.r) <= tolerance && abs(px[1] - p.g) <= tolerance && abs(px[2] - p.b) <= tolerance)
            << p.why << " at (" << p.x << "," << p.y << "): got " << int(px[0]) << "," << int(px[1]) << ","
            << int(px[2]) << " want " << p.r << "," << p.g << "," << p.b;
    }
}

// The test window's view, 90 degrees across, from (x, y, z) along forward with left to its left
// (up is their cross product), at time 1000.
inline sceneView_t ViewFrom(float x, float y, float z, const vec3_t forward, const vec3_t left) {
    sceneView_t view{};
    view.width = kWidth;
    view.height = kHeight;
    view.fovX = 90;
    view.fovY = float(2 * atan(tan(M_PI / 4) * kHeight / kWidth) * 180 / M_PI);
    VectorSet(view.viewOrigin, x, y, z);
    VectorCopy(forward, view.viewAxis[0]);
    VectorCopy(left, view.viewAxis[1]);
    CrossProduct(forward, left, view.viewAxis[2]);
    view.time = 1000;
    return view;
}

// The view along +x from (x, 0, z), +y to its left.
inline sceneView_t ViewAlongX(float x, float z) {
    const vec3_t forward = { 1, 0, 0 }, left = { 0, 1, 0 };
    return ViewFrom(x, 0, z, forward, left);
}

// An MD3 of one frame: a 32 x 32 square in the y-z plane facing -x, one tag ("tag_top", 16 up),
// one surface with the given shader. Its normals point at -x (half a turn round from +x, a
// quarter turn down from +z).
inline std::vector<uint8_t> SquareMd3(const char *shader) {
    std::vector<uint8_t> f;
    auto i32 = [&](int32_t v) { f.insert(f.end(), reinterpret_cast<uint8_t *>(&v), reinterpret_cast<uint8_t *>(&v) + 4); };
    auto f32 = [&](float v) { f.insert(f.end(), reinterpret_cast<uint8_t *>(&v), reinterpret_cast<uint8_t *>(&v) + 4); };
    auto text = [&](const char *t, size_t n) { std::string s(t); s.resize(n, '\0'); f.insert(f.end(), s.begin(), s.end()); };
    auto i16 = [&](int16_t v) { f.insert(f.end(), reinterpret_cast<uint8_t *>(&v), reinterpret_cast<uint8_t *>(&v) + 2); };
    const int32_t ofsFrames = 108, ofsTags = ofsFrames + 56, ofsSurfaces = ofsTags + 112;
    const int32_t surfHeader = 108, ofsShaders = surfHeader, ofsTris = ofsShaders + 68, ofsSt = ofsTris + 2 * 12,
                  ofsXyz = ofsSt + 4 * 8, surfEnd = ofsXyz + 4 * 8;
    text("IDP3", 4), i32(15), text("square", 64), i32(0), i32(1), i32(1), i32(1), i32(0);
    i32(ofsFrames), i32(ofsTags), i32(ofsSurfaces), i32(ofsSurfaces + surfEnd);
    for (float v : { 0.f, -16.f, -16.f, 0.f, 16.f, 16.f, 0.f, 0.f, 0.f, 23.f })
        f32(v);
    text("frame0", 16);
    text("tag_top", 64);
    for (float v : { 0.f, 0.f, 16.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f })
        f32(v);
    text("IDP3", 4), text("square", 64), i32(0), i32(1), i32(1), i32(4), i32(2);
    i32(ofsTris), i32(ofsShaders), i32(ofsSt), i32(ofsXyz), i32(surfEnd);
    text(shader, 64), i32(0);
    for (int32_t v : { 0, 1, 3, 3, 1, 2 })
        i32(v);
    for (float v : { 0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f, 1.f })
        f32(v);
    // +y+z, -y+z, -y-z, +y-z in 1/64 units; the normal's angle round z in the high byte, from +z
    // in the low byte.
    const int16_t corners[4][2] = { { 16, 16 }, { -16, 16 }, { -16, -16 }, { 16, -16 } };
    for (const auto &c : corners)
        i16(0), i16(int16_t(c[0] * 64)), i16(int16_t(c[1] * 64)), i16(int16_t(128 << 8 | 64));
    return f;
}

}   // namespace front
