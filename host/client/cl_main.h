// host/client/cl_main.h — the engine client: its start-up with the renderer, sound and menus, the
// client frame with the recovery from a lost GPU device, the menus' module, the video restart
// and the disconnect. CL_InstallClient puts it into the engine frame and the host's seam.
#pragma once
#include "host/sp/sp_engineclient.h"
#include "renderer/tr_public.h"

// Connection states between the two the host sets (host/sp/sp_engineclient.h).
enum {
    CA_UNINITIALIZED = 0, CA_AUTHORIZING = 2, CA_CONNECTING = 3, CA_CHALLENGING = 4, CA_CONNECTED = 5,
    CA_LOADING = 6, CA_PRIMED = 7, CA_CINEMATIC = 9,
};

// The client's own record.
struct clientStatic_t {
    int state;              // connection state
    int realtime;           // client milliseconds, advanced by each client frame
    int frameCount;         // client frames run
    int rendererStarted;
    int soundStarted;
    int uiStarted;
    char mapName[64];       // "maps/%s.bsp" of a network client-game start; the host leaves it empty
};
extern clientStatic_t cls;

// What the client asks of the renderer outside its export table. The program links the
// renderer and fills these with its functions before it starts; a test leaves them null or
// puts its own in.
struct clRendererLink_t {
    render_export_t *(*getInterface)(int version, const render_import_t *imports);
    int (*queryDeviceLost)();
    void (*clearDeviceLost)();
    int (*formatGpuReport)(char *buffer, int size);
};
// Empty until the program's entry fills it with the renderer linked into the program; the unit
// tests of the client link none.
clRendererLink_t &CL_RendererLink();

// What the client asks of the menu library's host beyond the input neighbours
// (host/client/sp_uihost_hooks.h). The program fills them with the host's functions before it
// starts; they stay null in a test that does not.
struct clMenuLink_t {
    int (*load)();                    // 1 when the library is loaded and initialised
    void (*unload)();
    void (*drawFrame)(int realtime);
    int (*fullscreenState)();         // the menu covers the screen
    void (*drawConnecting)(const char *server, const char *message);
    int (*runCommand)();              // 1 when the menus took the console command
};
clMenuLink_t &clMenuLink();

// Start-up and subsystems.
void CL_Startup();
void CL_InitRendererInterface();
void CL_FillRenderImports(render_import_t *imports);
void CL_StartSubsystems();   // renderer, sound, menus
void CL_StartUI();
void CL_StopUI();
int CL_OfferUICommand();
int CL_MenuExists();         // the menu library is loaded, or the stock module exists
void CL_SetActiveMainMenu(); // stop the sounds, open the main menu, resynchronise the cursor

// The frame.
void CL_RunFrame(int msec);
void CL_WatchServerTimeout();
// While connected, a change of the player's info (the user-info cvars) is sent to the server as
// "userinfo \"<info>\"" through the sink, once per change.
void CL_SendUserinfoIfChanged();
typedef void (*clUserinfoSink_t)(const char *command);
clUserinfoSink_t &CL_UserinfoSink();   // starts at the host's game
// The automatic demo's name: "<stamp>-<server with its first ':' as '.'>-<map file, no extension>".
void CL_AutoRecordDemoName(const char *stamp, const char *server, const char *map, char *name, int size);
void CL_RestartVideo();
void CL_SetCGameTime();
void CL_DropConnection(int showMainMenu);
// The program's end: the menus, the sound (its device stopped) and the renderer with its window.
void CL_Shutdown();

// Device-loss recovery, visible to the tests.
enum { CL_DEVICE_LOSS_LIMIT = 3, CL_DEVICE_LOSS_FORGET_FRAMES = 90 };
extern int deviceLossAttempts;
extern int deviceLossGoodFrames;
extern int deviceLossRecovering;
extern const char *const gpuCrashLogName;   // "halvern-gpucrash.txt"
// The crash log's text for the current map record and the renderer's report; its length.
int CL_FormatGpuCrashLog(char *buffer, int size);

// Puts the client into the engine frame's hooks and the host's engine-client seam.
void CL_InstallClient();
