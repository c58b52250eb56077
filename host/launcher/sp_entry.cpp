// The program's entry, in the order the rest of the program relies on.
#include "host/launcher/sp_entry.h"
#include "host/client/cl_main.h"
#include "host/sp/sp_frame.h"
#include "host/launcher/sp_crash.h"
#include "host/launcher/sp_identity.h"
#include "host/launcher/sp_launcher.h"
#include "host/launcher/sp_startup.h"
#include "host/server/sv_main.h"

#include "engine/common/common.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

void Sys_PrintVersionAndExit(int argc, char **argv) {
    if (argc != 2 || (strcmp(argv[1], "--version") != 0 && strcmp(argv[1], "-v") != 0))
        return;
    printf("%s client (%s)\n", SP_VERSION_TEXT, __DATE__);
    Sys_Terminate(0);
}

static void CheckSdlVersion() {
    SDL_version linked;
    SDL_GetVersion(&linked);
    if (linked.major * 1000 + linked.minor * 100 + linked.patch > 2004)
        return;
    char text[512];
    snprintf(text, sizeof(text),
             "SDL version 2.0.5 or greater is required, but only version %d.%d.%d was found. "
             "You may be able to obtain a more recent copy from https://www.libsdl.org/.",
             linked.major, linked.minor, linked.patch);
    Sys_ShowDialog(DT_ERROR, "SDL Library Too Old", text);
    Sys_Terminate(1);
}

static std::string FolderOf(const char *path) {
    const char *slash = path ? strrchr(path, '/') : nullptr;
    if (!slash)
        return ".";
    if (slash == path)
        return "/";
    return std::string(path, slash);
}

// The first fatal signal still closes what the player would lose: the client (a demo being
// recorded gets its end marker, the sound device and the window stop) and the server.
static void FatalShutdown(int signal) {
    char reason[64];
    snprintf(reason, sizeof(reason), "Received signal %d", signal);
    comFrameHooks_t &hooks = Com_FrameHooks();
    // An error raised while closing one side still lets the other close; the process ends anyway.
    try {
        if (hooks.clientShutdown)
            hooks.clientShutdown();
    } catch (const comError_t &) {
    }
    try {
        if (hooks.shutdownServer)
            hooks.shutdownServer(reason);
    } catch (const comError_t &) {
    }
}

void SP_InstallCrashHandling() {
    Sys_SetFatalShutdown(FatalShutdown);
    Sys_InstallFatalSignals();
}

void SP_EndCrashHandling() { Sys_SetFatalShutdown(nullptr); }

int SP_ProgramMain(int argc, char **argv) {
    CheckSdlVersion();
    Sys_PlatformSetup();
    Sys_ElapsedMsec();   // fixes the engine clock's base
    Sys_PrintVersionAndExit(argc, argv);

    std::string programFolder = FolderOf(argc > 0 ? argv[0] : nullptr);
    LauncherResult launched;
    int code = Launcher_Run(&argc, &argv, &launched);
    if (code >= 0)
        return code;

    Sys_SetDefaultInstallDir(launched.dataRoot);
    Sys_SetHomeDirOverride(launched.dataRoot);
    Sys_SetBinaryPath(programFolder.c_str());
    std::string commandLine = SP_BuildEngineCommandLine(argc, argv, launched.fullscreen);

    SP_InstallFrameHooks();
    SV_InstallServer();   // the stock server's cvars, frame and network start
    CL_InstallClient();   // the real client in place of the host's stand-ins
    Com_Startup(commandLine.c_str());
    if (Com_FrameHooks().netSetup)
        Com_FrameHooks().netSetup();
    SP_InstallCrashHandling();

    // The engine's "quit" only asks; the loop ends after the frame that ran it.
    while (!Com_QuitRequested())
        Com_RunFrame();
    Com_Shutdown(0);
    SP_EndCrashHandling();
    return 0;
}
