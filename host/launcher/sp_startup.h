// host/launcher/sp_startup.h — the engine's start-up with the game's identity and configuration, the
// engine frame in its fixed order with the frame-rate wait, the retail pak test, the
// process-id file and the program's clean exit.
#pragma once
#include "engine/fs/fs.h"
#include "shared/q_shared.h"

#include <string>
#include <vector>

// Paths main sets before the engine starts: the program's folder, the install path (default of
// fs_basepath) and the home-path override (default of fs_homepath).
void Sys_SetBinaryPath(const char *path);
const char *Sys_BinaryPath();
void Sys_SetDefaultInstallDir(const char *path);
const char *Sys_DefaultInstallDir();
void Sys_SetHomeDirOverride(const char *path);
const char *Sys_HomeDirOverride();

// Dialogs: an SDL message box, and the text on standard error when no box can be shown.
enum dialogKind_t { DT_INFO, DT_WARNING, DT_ERROR, DT_YES_NO };
enum dialogResult_t { DR_OK, DR_YES, DR_NO };
typedef dialogResult_t (*dialogHandler_t)(dialogKind_t kind, const char *title, const char *text);
dialogResult_t Sys_ShowDialog(dialogKind_t kind, const char *title, const char *text);
void Sys_SetDialogHandler(dialogHandler_t handler);   // null: the SDL box

// Start-up.
void Com_Startup(const char *commandLine);
void Com_ExecStartupConfigs();
qboolean Com_FullyStarted();
// The "+" pieces of a command line, each without its '+' ("set x y", "map test").
std::vector<std::string> Com_SplitCommandLine(const char *commandLine);

// Configuration.
void Com_SaveConfigFile(const char *name);
void Com_SaveConfigIfChanged();
// The game-folder restart of a video restart: true when fs_game named a new folder and the
// search path was rebuilt for it.
bool FS_ConditionalRestart();

// The retail paks. A table entry that is not known skips its checksum comparison.
struct retailPakSum_t {
    bool known;
    unsigned checksum;
};
// Warns of wrong or renamed paks; false (and the missing list) when one of the four is absent.
bool SP_CheckRetailPakList(const fsPakInfo_t *paks, int count, const retailPakSum_t table[4], std::string *missing);
void FS_CheckRetailPaks();   // over the search path; a missing pak is fatal

// Process-id file in "<fs_homepath>/<game folder>".
bool SP_ProcessIsRunning(long pid);
void Sys_WritePidFile(const char *gameFolder);
void Sys_RemovePidFile(const char *gameFolder);

// The program's end: shuts the game library and the client down in order (once; the sound
// device's thread must stop before the program's memory goes), removes the process-id file after
// a full start (status 0 or 1); Sys_Terminate then exits.
void Com_Shutdown(int status);
[[noreturn]] void Sys_Terminate(int status);

// ---------------------------------------------------------------------------------------------
// The frame.

// What decides a frame's time budget, in milliseconds.
struct frameRateInput_t {
    bool timedemo;
    bool dedicated;
    int serverMsecToNextFrame;   // with dedicated
    bool minimized, unfocused;
    int maxfpsMinimized, maxfpsUnfocused, maxfps;
};
int SP_FrameBudget(const frameRateInput_t &in);
// Carries the last frame's error: bias += elapsed - budget, at most the budget; budget - bias.
int SP_ApplyFrameBias(int *bias, int lastFrameMsec, int budget);

// The clock the frame waits on, replaceable by tests. sleep waits on the network sockets.
struct frameClock_t {
    int (*now)();
    void (*sleep)(int msec);
};
void Com_SetFrameClock(const frameClock_t &clock);   // null members: the engine clock
// Waits until budget milliseconds passed since lastEventTime; returns the rounds it slept.
int SP_WaitForFrame(int budget, int lastEventTime, bool busyWait);

// The frame's steps that live in other parts of the program. A null hook is skipped (or, for
// the event loop, the engine's event queue is drained).
struct comFrameHooks_t {
    // Start-up.
    void (*serverStartup)();          // the stock server side
    void (*clientStartup)();          // CL_Startup, which also registers the host's commands
    void (*startSubsystems)();        // CL_StartSubsystems: renderer, sound, menus
    void (*netSetup)();               // NET_Setup
    // Frame.
    bool (*serverRunning)();          // the stock server runs: its packets go out while waiting
    int (*sendServerPackets)();       // returns the delay to the next one, or -1
    int (*serverMsecToNextFrame)();
    bool (*windowMinimized)();
    bool (*windowUnfocused)();
    void (*processInputEvents)();     // IN_ProcessEvents
    int (*eventLoop)();               // Com_EventLoop: returns the event time
    void (*serverFrame)(int msec);    // SV_RunFrame
    void (*shutdownServer)(const char *reason);
    void (*clientFreeMemory)();
    void (*clientFrame)(int msec);    // CL_RunFrame
    void (*sendDelayedPackets)();
    void (*dropToMenu)(const char *message);   // after an error that drops back to the menu
    void (*traceCounts)(int *traces, int *brushes, int *patches, int *points, bool clear);
    // The end, in this order: the game library (its shutdown still draws and sounds through the
    // client), then the client (menus, sound, renderer and window).
    void (*gameShutdown)();
    void (*clientShutdown)();
};
comFrameHooks_t &Com_FrameHooks();

void Com_RunFrame();
int Com_FrameCount();
int Com_FrameEventTime();
