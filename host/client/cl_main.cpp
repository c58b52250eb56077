// The engine client: start-up, subsystems, the menus' module, the client frame with the
// recovery from a lost GPU device, the video restart and the disconnect.
#include "host/client/cl_main.h"

#include "engine/cm/cm.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd.h"
#include "host/client/cl_cin.h"
#include "host/client/cl_demo.h"
#include "host/client/cl_net.h"
#include "host/client/cl_console.h"
#include "host/client/cl_scrn.h"
#include "host/client/cl_stockui.h"
#include "host/sp/sp_commands.h"
#include "host/client/sp_flex.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_game.h"
#include "host/client/sp_input.h"
#include "host/client/sp_inputroute.h"
#include "host/sp/sp_level.h"
#include "host/client/sp_render.h"
#include "host/launcher/sp_startup.h"
#include "host/client/sp_uihost.h"
#include "host/client/sp_uihost_hooks.h"
#include "host/client/sp_window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <string>

#include <SDL.h>
#include <unistd.h>

clientStatic_t cls = { CA_DISCONNECTED, 0, 0, 0, 0, 0, "" };
int deviceLossAttempts;
int deviceLossGoodFrames;
int deviceLossRecovering;
const char *const gpuCrashLogName = "halvern-gpucrash.txt";

namespace {

enum { CRASH_LOG_BYTES = 4096, CRASH_MESSAGE_BYTES = 4352 };

int timeoutFrames;

// ---- start-up tables

struct clientCvar_t {
    const char *name, *value;
    int flags;
};
const clientCvar_t clientCvars[] = {
    { "cl_flexibleDisplay", "1", CVAR_ARCHIVE | CVAR_LATCH }, { "gp_lookSens", "1.0", CVAR_ARCHIVE },
    { "cg_viewsize", "100", CVAR_ARCHIVE },   { "cl_conXOffset", "0", 0 },   { "cl_timeout", "200", 0 },
    { "cl_autoRecordDemo", "0", CVAR_ARCHIVE }, { "cl_maxpackets", "43", CVAR_ARCHIVE },
    { "cl_consoleKeys", "~ ` 0x7e 0x60", CVAR_ARCHIVE }, { "model", "vessik/red", CVAR_ARCHIVE | CVAR_USERINFO },
    { "sex", "male", CVAR_ARCHIVE | CVAR_USERINFO },
    { "j_pitch_axis", "3", CVAR_ARCHIVE }, { "j_yaw_axis", "2", CVAR_ARCHIVE }, { "j_forward_axis", "1", CVAR_ARCHIVE },
    { "j_side_axis", "0", CVAR_ARCHIVE },  { "j_up_axis", "4", CVAR_ARCHIVE },
    { "cl_mouseAccelOffset", "5", CVAR_ARCHIVE },
    { "cl_noprint", "0", 0 }, { "cl_motd", "1", 0 }, { "cl_timeNudge", "0", CVAR_TEMP }, { "cl_shownet", "0", CVAR_TEMP },
    { "cl_showSend", "0", CVAR_TEMP }, { "cl_showTimeDelta", "0", CVAR_TEMP }, { "cl_freezeDemo", "0", CVAR_TEMP },
    { "rconPassword", "", CVAR_TEMP }, { "activeAction", "", CVAR_TEMP }, { "timedemo", "0", 0 },
    { "cl_timedemoLog", "", CVAR_ARCHIVE }, { "cl_aviFrameRate", "25", CVAR_ARCHIVE },
    { "cl_aviMotionJpeg", "1", CVAR_ARCHIVE }, { "cl_forceavidemo", "0", 0 }, { "rconAddress", "", 0 },
    { "cl_yawspeed", "140", CVAR_ARCHIVE }, { "cl_pitchspeed", "140", CVAR_ARCHIVE }, { "cl_anglespeedkey", "1.5", 0 },
    { "cl_packetdup", "1", CVAR_ARCHIVE }, { "cl_run", "1", CVAR_ARCHIVE }, { "sensitivity", "5", CVAR_ARCHIVE },
    { "cl_mouseAccel", "0", CVAR_ARCHIVE }, { "cl_freelook", "1", CVAR_ARCHIVE },
    { "cl_mouseAccelStyle", "0", CVAR_ARCHIVE }, { "cl_showmouserate", "0", 0 },
    { "cl_allowDownload", "0", CVAR_ARCHIVE }, { "r_inGameVideo", "1", CVAR_ARCHIVE },
    { "cl_serverStatusResendTime", "750", 0 }, { "cg_autoswitch", "1", CVAR_ARCHIVE },
    { "m_pitch", "0.022", CVAR_ARCHIVE }, { "m_yaw", "0.022", CVAR_ARCHIVE }, { "m_forward", "0.25", CVAR_ARCHIVE },
    { "m_side", "0.25", CVAR_ARCHIVE }, { "m_filter", "0", CVAR_ARCHIVE }, { "j_pitch", "0.022", CVAR_ARCHIVE },
    { "j_yaw", "-0.022", CVAR_ARCHIVE }, { "j_forward", "-0.25", CVAR_ARCHIVE }, { "j_side", "0.25", CVAR_ARCHIVE },
    { "j_up", "0", CVAR_ARCHIVE }, { "cl_motdString", "", CVAR_ROM }, { "cl_maxPing", "800", CVAR_ARCHIVE },
    { "cl_lanForcePackets", "1", CVAR_ARCHIVE }, { "cl_guidServerUniq", "1", CVAR_ARCHIVE },
    { "name", "UnnamedPlayer", CVAR_ARCHIVE | CVAR_USERINFO }, { "rate", "25000", CVAR_ARCHIVE | CVAR_USERINFO },
    { "snaps", "20", CVAR_ARCHIVE | CVAR_USERINFO }, { "color1", "4", CVAR_ARCHIVE | CVAR_USERINFO },
    { "color2", "5", CVAR_ARCHIVE | CVAR_USERINFO }, { "handicap", "100", CVAR_ARCHIVE | CVAR_USERINFO },
    { "teamtask", "0", CVAR_USERINFO }, { "cl_anonymous", "0", CVAR_ARCHIVE | CVAR_USERINFO },
    { "password", "", CVAR_USERINFO }, { "cg_predictItems", "1", CVAR_ARCHIVE | CVAR_USERINFO },
    { "cg_stereoSeparation", "0", CVAR_ROM },
};

struct clientRange_t {
    const char *name;
    float low, high;
    qboolean integral;
};
const clientRange_t clientRanges[] = {
    { "cl_mouseAccelOffset", 0.001f, 50000.0f, qfalse }, { "j_pitch_axis", 0, 15, qtrue },
    { "j_yaw_axis", 0, 15, qtrue }, { "j_forward_axis", 0, 15, qtrue }, { "j_side_axis", 0, 15, qtrue },
    { "j_up_axis", 0, 15, qtrue }, { "cl_flexibleDisplay", 0, 6, qtrue },
};

void CL_Disconnect_f() { CL_DropConnection(1); }

bool VideoRestartDeferred() { return SP_IsActive() && Cvar_IntValue("sp_dropVX") != 0; }

void CL_SoundRestart_f() {
    // Shutting the sound down before a restart that is then deferred would leave the game mute.
    if (VideoRestartDeferred()) {
        CL_RestartVideo();
        return;
    }
    S_Shutdown();
    cls.soundStarted = 0;
    CL_RestartVideo();
}

struct clientCommand_t {
    const char *name;
    xcommand_t function;
};
// The network path's commands ("connect", "rcon", "ping" ...) belong to a network client this
// program does not carry, so they are not registered.
const clientCommand_t clientCommands[] = {
    { "vid_restart", CL_RestartVideo }, { "snd_restart", CL_SoundRestart_f }, { "disconnect", CL_Disconnect_f },
    { "flexup", CL_FlexUp_f },          { "flexdown", CL_FlexDown_f },      { "in_restart", IN_Reinit },
};

// ---- the renderer's imports

void RI_Print(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void RI_Print(int level, const char *fmt, ...) {
    char text[4096];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (level == PRINT_DEVELOPER)
        Com_DevPrint("%s", text);
    else if (level == PRINT_WARNING)
        Com_PrintMessage("^3%s", text);
    else if (level == PRINT_ERROR)
        Com_PrintMessage("^1%s", text);
    else
        Com_PrintMessage("%s", text);
}

[[noreturn]] void RI_RaiseError(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void RI_RaiseError(int level, const char *fmt, ...) {
    char text[4096];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Com_RaiseError(level, "%s", text);
}

int RI_ScaledTime(float scale) { return int(float(Sys_ElapsedMsec()) * scale); }
void RI_CvarAssign(const char *name, const char *value) { Cvar_SetChecked(name, value, qtrue); }
void RI_CvarDescribe(cvar_t *var, const char *description) { Cvar_SetDescription(var, description); }
const char *RI_CvarString(const char *name) {
    const cvar_t *var = Cvar_Find(name);
    return var ? var->string : "";
}
qboolean RI_FileExistsInHome(const char *name) {
    fileHandle_t f = 0;
    const int length = FS_FOpenFileByMode(name, &f, FS_READ);
    if (f)
        FS_CloseHandle(f);
    return length >= 0 ? qtrue : qfalse;
}
int RI_LocalTime(struct tm *out) {
    const time_t now = time(nullptr);
    localtime_r(&now, out);
    return int(now);
}
int RI_RoundToInt(float value) { return int(value + (value >= 0 ? 0.5f : -0.5f)); }
qboolean RI_IsMinimized() {
    SDL_Window *window = static_cast<SDL_Window *>(VKimp_Window());
    return (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)) ? qtrue : qfalse;
}

// The collision model's debug polygons: our collision records none while it traces, so there
// is nothing to hand the renderer.
void RI_DrawCollisionDebug(void (*)(int color, int pointCount, float *points)) {}
// A video capture's frame: this program opens no capture file (there is no "video" command), so
// no frame is ever written.
void RI_WriteVideoFrame(const void *, int) {}
void RI_SetEnvVar(const char *name, const char *value) {
    if (!name || !name[0] || strchr(name, '='))
        return;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}
void RI_SpareSlot() {}   // the engine's two unused slots
// The engine's test for a machine too small for full detail: 64 MB of physical memory or less.
qboolean RI_IsLowMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return (pages > 0 && pageSize > 0 && double(pages) * double(pageSize) <= 64.0 * 1024 * 1024) ? qtrue : qfalse;
}
// Hardware gamma through the window; the renderer never asks, as it applies gamma itself.
void RI_SetGammaRamp(const byte *red, const byte *green, const byte *blue) {
    SDL_Window *window = static_cast<SDL_Window *>(VKimp_Window());
    if (!window || !red || !green || !blue)
        return;
    Uint16 ramps[3][256];
    for (int i = 0; i < 256; i++) {
        ramps[0][i] = Uint16(red[i] << 8 | red[i]);
        ramps[1][i] = Uint16(green[i] << 8 | green[i]);
        ramps[2][i] = Uint16(blue[i] << 8 | blue[i]);
    }
    SDL_SetWindowGammaRamp(window, ramps[0], ramps[1], ramps[2]);
}
// The slots the interface gives no work beyond their answer: the window kept at a shutdown,
// cvar groups (never changed), hardware gamma (unsupported), the capture scale, clipboard
// pictures and the JPEG services (the renderer encodes its own).
void RI_WindowKept() {}
void RI_CvarAssignGroup(cvar_t *, int) {}
int RI_CvarGroupChanged(int) { return 0; }
void RI_CvarGroupReset(int, qboolean) {}
void RI_InitHardwareGamma(glConfig *config) {
    if (config)
        config->deviceSupportsGamma = 0;
}
void RI_SetRenderScale(int, int, float) {}
void RI_SetClipboardImage(const void *, int) {}
int RI_CompressJpegToBuffer(byte *, int, int, int, int, byte *, int) { return 0; }
void RI_SaveJpegFile(const char *, int, int, int, byte *, int) {}

// ---- the menus

bool UILibraryLoaded() { return clShellNeighbours().uiActive && clShellNeighbours().uiActive(); }
bool StockUIExists() { return clShellNeighbours().stockUIExists && clShellNeighbours().stockUIExists(); }

void StopAllSounds() {
    if (clShellNeighbours().stopAllSounds)
        clShellNeighbours().stopAllSounds();
}

// ---- device loss

void RestartRendererAfterLoss() {
    if (re.RE_Shutdown)
        re.RE_Shutdown(1);
    cls.rendererStarted = 0;
    CL_StartRenderer();
    cls.rendererStarted = 1;
    if (CL_RendererLink().clearDeviceLost)
        CL_RendererLink().clearDeviceLost();
}

[[noreturn]] void GiveUpAfterRepeatedLoss() {
    char log[CRASH_LOG_BYTES];
    const int length = CL_FormatGpuCrashLog(log, sizeof log);
    Com_PrintMessage("%.*s", length, log);
    FS_WriteFile(gpuCrashLogName, log, length);

    char message[CRASH_MESSAGE_BYTES];
    const cvar_t *home = Cvar_Find("fs_homepath");
    Com_sprintf(message, sizeof message,
                "The GPU was lost repeatedly on this level, so the game returned to the main menu instead of "
                "freezing.\n\nA crash log was saved to:\n%s/%s/%s",
                home ? home->string : "", FS_CurrentGameFolder(), gpuCrashLogName);

    RestartRendererAfterLoss();
    deviceLossAttempts = deviceLossGoodFrames = deviceLossRecovering = 0;
    Com_RaiseError(ERR_DROP, "%s", message);
}

// True when the frame was taken by a recovery (or by a loss noticed while one runs).
bool HandleDeviceLoss() {
    const clRendererLink_t &link = CL_RendererLink();
    if (!link.queryDeviceLost || !link.queryDeviceLost())
        return false;
    if (deviceLossRecovering)
        return true;
    deviceLossRecovering = 1;
    deviceLossGoodFrames = 0;
    ++deviceLossAttempts;
    Com_PrintMessage("^3GPU device lost -- recreating Vulkan device (attempt %d/%d)...\n", deviceLossAttempts,
                     int(CL_DEVICE_LOSS_LIMIT));
    if (deviceLossAttempts >= CL_DEVICE_LOSS_LIMIT)
        GiveUpAfterRepeatedLoss();
    RestartRendererAfterLoss();
    if (SP_IsActive())
        Cbuf_AddText("load auto\n");
    deviceLossRecovering = 0;
    return true;
}

void OpenMainMenuWhenDisconnected() {
    if (cls.state != CA_DISCONNECTED || (Key_GetInputFocus() & KEYCATCH_UI) || Cvar_IntValue("sv_running") != 0 ||
        !CL_MenuExists())
        return;
    CL_SetActiveMainMenu();
}

// ---- the engine frame's hooks

int ConnectionState() { return cls.state; }
void SetConnectionState(int state) { cls.state = state; }
void VideoSize(int *width, int *height) {
    *width = cls_glconfig.vidWidth;
    *height = cls_glconfig.vidHeight;
}
int UILoadedSlot() { return UILibraryLoaded() ? 1 : 0; }
void SetActiveMenuSlot(const char *menu) {
    if (clShellNeighbours().uiSetActiveMenu)
        clShellNeighbours().uiSetActiveMenu(menu);
}

// Key, character and mouse events go to the client's routing; typed terminal lines run.
int ClientEventLoop() {
    for (;;) {
        sysEvent_t ev = Com_GetEvent();
        if (ev.type == SE_NONE) {
            CL_ReadNetPackets();   // the masters' and the message-of-the-day server's replies
            return ev.time;
        }
        if (!CL_RouteEvent(ev) && ev.type == SE_CONSOLE && ev.ptr && ev.ptrLength > 0) {
            char line[MAX_STRING_CHARS];
            Q_strncpyz(line, static_cast<const char *>(ev.ptr), std::min<int>(ev.ptrLength + 1, int(sizeof line)));
            Cbuf_AddText(line);
            Cbuf_AddText("\n");
        } else if (ev.type != SE_KEY && ev.type != SE_CHAR && ev.type != SE_MOUSE && ev.type != SE_JOYSTICK_AXIS &&
                   ev.type != SE_CONSOLE) {
            if (ev.ptr)
                Z_Free(ev.ptr);
            Com_RaiseError(ERR_FATAL, "Com_EventLoop: bad event type %i", int(ev.type));
        }
        if (ev.ptr)
            Z_Free(ev.ptr);
    }
}

void DropToMenu(const char *) {
    if (SP_IsActive() || SP_IsLoading())
        SP_AbortGame();
    CL_DropConnection(1);
}

bool WindowMinimized() { return RI_IsMinimized() != qfalse; }
bool WindowUnfocused() {
    SDL_Window *window = static_cast<SDL_Window *>(VKimp_Window());
    return window && !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS);
}

} // namespace

// ---------------------------------------------------------------------------------------------

clMenuLink_t &clMenuLink() {
    static clMenuLink_t link{};
    return link;
}

clRendererLink_t &CL_RendererLink() {
    static clRendererLink_t link{};
    return link;
}

void CL_Startup() {
    Com_PrintMessage("----- Client Initialization -----\n");
    Con_Startup();
    if (!Com_FullyStarted()) {
        cls = clientStatic_t{};
        cls.state = CA_DISCONNECTED;
    }
    cls.realtime = 0;
    CL_RegisterInputCommands();

    for (const clientCvar_t &c : clientCvars)
        Cvar_Get(c.name, c.value, c.flags);
    for (const clientRange_t &r : clientRanges)
        Cvar_CheckRange(Cvar_Find(r.name), r.low, r.high, r.integral);
    for (const clientCommand_t &c : clientCommands)
        Cmd_AddCommand(c.name, c.function);
    CIN_RegisterCommands();
    CL_RegisterDemoCommands();
    CL_RegisterNetCommands();

    CL_InitRendererInterface();
    SCR_RegisterCvars();
    Cvar_Get("cl_running", "0", CVAR_ROM);
    Cvar_SetChecked("cl_running", "1", qtrue);
    Cvar_Get("cl_guid", "", CVAR_USERINFO | CVAR_ROM);

    Com_PrintMessage("----- Client Initialization Complete -----\n");
    SP_RegisterCommands();   // with the game's hook for the lines no command knows
    // After the game's: a line neither the engine nor the game knows is offered to the menus
    // ("levelselect", "ui_library", ... which the game's scripts queue).
    Cmd_AddFallback([]() -> qboolean { return CL_OfferUICommand() ? qtrue : qfalse; });
}

void CL_FillRenderImports(render_import_t *ri) {
    *ri = render_import_t{};
    ri->Print = RI_Print;
    ri->RaiseError = RI_RaiseError;
    ri->ScaledTime = RI_ScaledTime;
    ri->Hunk_Alloc = Hunk_Alloc;
    ri->Hunk_AllocateTempMemory = Hunk_AllocateTempMemory;
    ri->Hunk_FreeTempMemory = Hunk_FreeTempMemory;
    ri->ZoneAlloc = Z_Malloc;
    ri->Z_Free = Z_Free;
    ri->Cvar_Get = Cvar_Get;
    ri->CvarAssign = RI_CvarAssign;
    ri->CvarSetNumber = Cvar_SetValue;
    ri->CvarLimitRange = Cvar_CheckRange;
    ri->CvarDescribe = RI_CvarDescribe;
    ri->CvarIntValue = Cvar_IntValue;
    ri->Cmd_AddCommand = Cmd_AddCommand;
    ri->CmdDelete = Cmd_DeleteCommand;
    ri->CmdArgCount = Cmd_ArgCount;
    ri->CmdArg = Cmd_Arg;
    ri->Cbuf_ExecuteText = Cbuf_ExecuteText;
    ri->ReadWholeFile = FS_ReadWholeFile;
    ri->ReadWholeFileCrcLater = FS_ReadWholeFileCrcLater;
    ri->FS_FreeFile = FS_FreeFile;
    ri->FS_WriteFile = FS_WriteFile;
    ri->FileExistsInHome = RI_FileExistsInHome;
    ri->CinematicUploadFrame = CIN_UploadFrame;
    ri->CinematicPlay = CIN_PlayCinematic;
    ri->CinematicAdvance = CIN_AdvanceCinematic;
    ri->RoundToInt = RI_RoundToInt;
    ri->IsMinimized = RI_IsMinimized;
    ri->CvarStringValue = RI_CvarString;
    ri->CvarStringToBuffer = Cvar_StringValueToBuffer;
    ri->LocalTime = RI_LocalTime;
    ri->ClusterVisData = CM_ClusterVisData;
    ri->DrawCollisionDebug = RI_DrawCollisionDebug;
    ri->FileInPak = FS_FileIsInPak;
    ri->FileList = FS_ListFiles;
    ri->ReleaseFileList = FS_FreeFileList;
    ri->WriteVideoFrame = RI_WriteVideoFrame;
    ri->SetEnvVar = RI_SetEnvVar;
    ri->Spare37 = RI_SpareSlot;
    ri->Spare38 = RI_SpareSlot;
    ri->IsLowMemory = RI_IsLowMemory;
    ri->SetGammaRamp = RI_SetGammaRamp;
    ri->WindowKeptHook = RI_WindowKept;
    ri->CvarAssignGroup = RI_CvarAssignGroup;
    ri->CvarGroupChanged = RI_CvarGroupChanged;
    ri->CvarGroupReset = RI_CvarGroupReset;
    ri->InitHardwareGamma = RI_InitHardwareGamma;
    ri->SetRenderScale = RI_SetRenderScale;
    ri->SetClipboardImage = RI_SetClipboardImage;
    ri->CompressJpegToBuffer = RI_CompressJpegToBuffer;
    ri->SaveJpegFile = RI_SaveJpegFile;
    SP_FillWindowImports(ri);
}

void CL_InitRendererInterface() {
    const clRendererLink_t &link = CL_RendererLink();
    if (!link.getInterface)
        return;   // no renderer linked: the host's table stays as it is (null renderer or a test's)
    render_import_t imports;
    CL_FillRenderImports(&imports);
    const render_export_t *exports = link.getInterface(REF_API_VERSION, &imports);
    if (!exports)
        Com_RaiseError(ERR_FATAL, "Couldn't initialize refresh");
    re = *exports;
}

void CL_StartSubsystems() {
    if (!cls.rendererStarted) {
        cls.rendererStarted = 1;
        CL_StartRenderer();
        SCR_Init();
    }
    if (!cls.soundStarted) {
        cls.soundStarted = 1;
        S_Init();
    }
    if (!cls.uiStarted) {
        cls.uiStarted = 1;
        CL_StartUI();
    }
}

void CL_StartUI() {
    cvar_t *useLibrary = Cvar_Get("sp_ui", "1", CVAR_ARCHIVE);
    if (useLibrary->integer && clMenuLink().load && clMenuLink().load())
        return;
    // The stock module stands behind the library, loaded native whatever vm_ui says: there is
    // no bytecode interpreter to choose.
    CL_CreateStockUI(cls.state >= CA_AUTHORIZING && cls.state <= CA_PRIMED);
}

void CL_StopUI() {
    Key_SetInputFocus(Key_GetInputFocus() & ~KEYCATCH_UI);
    cls.uiStarted = 0;
    if (UILibraryLoaded()) {
        if (clMenuLink().unload)
            clMenuLink().unload();
    } else {
        CL_ShutdownStockUI();
    }
}

int CL_OfferUICommand() {
    if (UILibraryLoaded())
        return clMenuLink().runCommand ? clMenuLink().runCommand() : 0;
    return StockUIExists() ? CL_StockUIConsoleCommand(cls.realtime) : 0;
}

int CL_MenuExists() { return (UILibraryLoaded() || StockUIExists()) ? 1 : 0; }

void CL_SetActiveMainMenu() {
    StopAllSounds();
    if (UILibraryLoaded())
        SetActiveMenuSlot("main");
    else if (clShellNeighbours().stockUISetActiveMenu)
        clShellNeighbours().stockUISetActiveMenu(UIMENU_MAIN);
    cursorResyncPending = 1;
}

int CL_FormatGpuCrashLog(char *buffer, int size) {
    auto bounded = [](int written, int room) { return written < 0 ? 0 : (written >= room ? room - 1 : written); };
    int length = bounded(snprintf(buffer, size_t(size),
                                  "HalvernSP -- GPU device-loss crash log\n======================================\n"
                                  "map            : %s\ngave up after  : %d consecutive device losses (no recovery)\n\n",
                                  cls.mapName[0] ? cls.mapName : "(none)", int(CL_DEVICE_LOSS_LIMIT)),
                         size);
    if (CL_RendererLink().formatGpuReport && size - length >= 2)
        length += CL_RendererLink().formatGpuReport(buffer + length, size - length);
    length += bounded(snprintf(buffer + length, size_t(size - length),
                               "\nPlease send this file to the developer so the GPU can be supported.\n"),
                      size - length);
    return length;
}

// The player's info as the server last heard it.
static std::string announcedUserinfo;

// The single-player server is the host's game: it reads the player's info again.
static void SendUserinfoToHostGame(const char *command) {
    game_exports_t *game = SP_GameExports();
    if (game && g_spActive && game->ClientInfoChanged)
        game->ClientInfoChanged(0);
}

clUserinfoSink_t &CL_UserinfoSink() {
    static clUserinfoSink_t sink = SendUserinfoToHostGame;
    return sink;
}

// The client's own single-player server is on this machine.
static const char *const localServerName = "localhost";

void CL_AutoRecordDemoName(const char *stamp, const char *server, const char *map, char *name, int size) {
    char serverPart[64];
    Q_strncpyz(serverPart, server, sizeof serverPart);
    if (char *colon = strchr(serverPart, ':'))
        *colon = '.';
    const char *slash = strrchr(map, '/');
    char mapPart[64];
    Q_strncpyz(mapPart, slash ? slash + 1 : map, sizeof mapPart);
    if (char *dot = strrchr(mapPart, '.'))
        *dot = 0;
    Com_sprintf(name, size, "%s-%s-%s", stamp, serverPart, mapPart);
}

static void AutoRecordDemo() {
    if (Cvar_IntValue("cl_autoRecordDemo") == 0)
        return;
    if (cls.state == CA_ACTIVE && !CL_DemoRecording() && !CL_DemoPlaying()) {
        const time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        char stamp[32];
        snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        char name[MAX_QPATH];
        CL_AutoRecordDemoName(stamp, localServerName, cls.mapName[0] ? cls.mapName : SP_CurrentMapName(), name,
                              sizeof name);
        // The map's name comes from data: it reaches "record" as its one argument, never as
        // more command text, and "record" itself refuses a name that is no plain file name.
        Cmd_SplitLine((std::string("record \"") + name + "\"").c_str());
        CL_Record_f();
    } else if (cls.state != CA_ACTIVE && CL_DemoRecording()) {
        CL_StopRecord_f();
    }
}

void CL_SendUserinfoIfChanged() {
    const std::string info = Cvar_BuildBigInfoString(CVAR_USERINFO);
    // Until the client connects, the connection itself carries the player's info.
    if (cls.state < CA_CONNECTED) {
        announcedUserinfo = info;
        return;
    }
    if (info == announcedUserinfo)
        return;
    announcedUserinfo = info;
    std::string command = "userinfo \"" + info + "\"";
    if (CL_UserinfoSink())
        CL_UserinfoSink()(command.c_str());
}

void CL_RunFrame(int msec) {
    if (Cvar_IntValue("cl_running") == 0)                                  // 1
        return;
    if (HandleDeviceLoss())                                                // 2
        return;
    CL_DemoEndFinishedPlayback();   // outside the level's frame, which the level's end unloads
    OpenMainMenuWhenDisconnected();                                        // 3

    // 4: no video capture or time graph in this program; the clock goes on.
    AutoRecordDemo();
    cls.realtime += msec;

    CL_SendUserinfoIfChanged();                                            // 5
    CL_WatchServerTimeout();
    CL_SendUserCommands();
    CL_SetCGameTime();
    SCR_UpdateScreen();
    S_UpdateFrame();
    CL_AdvanceMovie();
    Con_SlideConsole();

    if (deviceLossAttempts > 0 && ++deviceLossGoodFrames >= CL_DEVICE_LOSS_FORGET_FRAMES)   // 6
        deviceLossAttempts = deviceLossGoodFrames = 0;
    ++cls.frameCount;                                                      // 7
}

void CL_WatchServerTimeout() {
    if (SP_IsActive())
        return;
    // The network client that could time out is not part of this program: nothing is counted.
    timeoutFrames = 0;
}

void CL_RestartVideo() {
    if (VideoRestartDeferred()) {
        Com_PrintMessage("vid_restart deferred: settings saved, applied on next map load (SP game active)\n");
        return;
    }
    // A new game folder (the mods menu) is taken before anything stops, so a refused one
    // leaves the running subsystems as they are.
    FS_ConditionalRestart();
    StopAllSounds();
    CL_StopUI();
    if (re.RE_Shutdown)
        re.RE_Shutdown(1);
    cls.rendererStarted = 0;
    Cvar_SetChecked("cl_paused", "0", qtrue);
    CL_InitRendererInterface();
    CL_StartSubsystems();
}

void CL_SetCGameTime() {
    if (SP_IsActive() || Cvar_IntValue("sp_dropVX") != 0)
        return;
    // The stock client game's clock follows a network server's snapshots; there are none here.
}

void CL_DropConnection(int showMainMenu) {
    CL_StopDemos();   // a recording ends with its marker; playback stops with the connection
    SCR_StopMovie();
    cls.state = CA_DISCONNECTED;
    if (showMainMenu && CL_MenuExists()) {
        if (UILibraryLoaded())
            SetActiveMenuSlot(nullptr);
        else if (clShellNeighbours().stockUISetActiveMenu)
            clShellNeighbours().stockUISetActiveMenu(UIMENU_NONE);
        cursorResyncPending = 1;
    }
}

void CL_Shutdown() {
    CL_StopDemos();   // a recording gets its end marker
    CIN_CloseAll();
    CL_StopUI();
    // The sound device's thread mixes from the sound system's memory: it stops here, before the
    // program's end frees that memory under it.
    S_Shutdown();
    cls.soundStarted = 0;
    if (cls.rendererStarted && re.RE_Shutdown)
        re.RE_Shutdown(1);
    cls.rendererStarted = 0;
}

void CL_InstallClient() {
    comFrameHooks_t &hooks = Com_FrameHooks();
    hooks.clientShutdown = CL_Shutdown;
    hooks.clientStartup = CL_Startup;
    hooks.startSubsystems = CL_StartSubsystems;
    hooks.processInputEvents = IN_ProcessEvents;
    hooks.eventLoop = ClientEventLoop;
    hooks.clientFrame = CL_RunFrame;
    hooks.dropToMenu = DropToMenu;
    hooks.windowMinimized = WindowMinimized;
    hooks.windowUnfocused = WindowUnfocused;

    spEngineClient_t &client = SP_EngineClient();
    client.connectionState = ConnectionState;
    client.setConnectionState = SetConnectionState;
    client.videoSize = VideoSize;
    client.newestUserCommand = CL_NewestUserCommand;
    client.setCgameCmdValues = CL_SetCgameCmdValues;
    client.startRenderer = CL_StartRenderer;
    client.updateScreen = SCR_UpdateScreen;
    client.uiLoaded = UILoadedSlot;
    client.startUI = CL_StartUI;
    client.setActiveMenu = SetActiveMenuSlot;
}
