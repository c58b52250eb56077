// tests/fuzz/cm/fuzz_render_map.cpp — loads the input as a map through the renderer's world
// loader (surfaces, tree, fog volumes, light grid; no device, so nothing is uploaded) and, when
// it loads, samples its light grid and asks which fog points lie in.
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "renderer/tr_local.h"
#include "tests/fuzz/support/fuzz_root.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

std::string homeMap;

__attribute__((format(printf, 2, 3))) void DropPrint(int, const char *, ...) {}

__attribute__((format(printf, 2, 3))) void ThrowError(int, const char *fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    throw std::runtime_error(text);
}

// A fog shader under the name the seeds' fog volume has, so a loaded fog gets its colour.
const char kFogScript[] = "fog\n{\n  surfaceparm fog\n  fogParms ( 0.5 0.25 0 ) 300\n}\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const std::string root = Fuzz_StartFileSystem("render-map");
    std::filesystem::create_directories(root + "/home/baseKV/maps");
    homeMap = root + "/home/baseKV/maps/fuzz.bsp";
    Cvar_Get("r_mapOverBrightBits", "2", 0);
    Cvar_Get("r_overBrightBits", "1", 0);
    render_import_t imports{};
    imports.Print = DropPrint;
    imports.RaiseError = ThrowError;
    imports.Cvar_Get = Cvar_Get;
    imports.CvarIntValue = Cvar_IntValue;
    imports.ReadWholeFile = FS_ReadWholeFile;
    imports.FS_FreeFile = FS_FreeFile;
    if (!R_GetRenderInterface(REF_API_VERSION, &imports))
        abort();
    ShaderScript_ParseText(tr.library, "fuzz.shader", kFogScript, sizeof(kFogScript) - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 24))
        return 0;
    Fuzz_WriteOsFile(homeMap, data, size);
    try {
        RE_LoadWorldMap("maps/fuzz.bsp");
        static const vec3_t points[] = {{0, 0, 0}, {-100, 50, 24}, {300, -200, 64}, {1e30f, 0, -1e30f}, {64, 64, -64}};
        for (const vec3_t &p : points) {
            vec3_t ambient, directed, direction;
            RE_SampleLightAtPoint(p, ambient, directed, direction);
            const int fog = R_FogAtPoint(p);
            if (fog >= 0)
                (void)R_FogLength(tr.world->fogs[size_t(fog)], points[0], p);
        }
    } catch (const std::exception &) {
    }
    R_FreeWorld();
    return 0;
}
