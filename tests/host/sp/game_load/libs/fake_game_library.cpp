// A tiny game library for the loader tests; the build makes one per case from these switches.
#include "shared/cg_public.h"
#include "shared/g_public.h"

static game_import_t imports;
static game_exports_t exports;

static void Shutdown() { imports.PrintMessage("fake library: ShutdownGame\n"); }

#ifndef FAKE_NO_GETGAMEAPI
game_exports_t *GetGameAPI(game_import_t *gi) {
    imports = *gi;
#ifdef FAKE_NULL_API
    return nullptr;
#else
    exports.apiversion = FAKE_VERSION;
    exports.ShutdownGame = Shutdown;
    exports.gentitySize = int(sizeof(gentity));
    return &exports;
#endif
}
#endif

#ifndef FAKE_NO_DLLENTRY
void dllEntry(int (*syscall)(int, ...)) { imports.PrintMessage("fake library: dllEntry\n"); }
#endif

#ifndef FAKE_NO_VMMAIN
int vmMain(int command, int, int, int, int, int, int, int, int) {
    imports.PrintMessage("fake library: vmMain %d\n", command);
    return 0;
}
#endif
