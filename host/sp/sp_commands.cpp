// The host's console commands, its loading screen, the watchdog and the return to the menu.
#include "host/sp/sp_commands.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_level.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_render.h"
#include "host/server/sv_main.h"
#include "shared/cg_public.h"
#include "shared/q_string.h"

#include <cctype>
#include <cstring>

namespace {

const char DEFAULT_MAP[] = "ombrix1";
const char DEFAULT_SAVE[] = "quik";

int loadingFlag;
char loadingMap[64];
int redrawingFlag;
// The redraws of the current start: each is a whole frame drawn, presented and waited for, and
// the client game asks for one at every loading step, often a few milliseconds apart.
bool loadingDrawnThisStart;
bool loadingStepPassedOver;   // since the last redraw
int loadingDrawnMsec;         // the frame clock when the last redraw ended
int menuSuppressed;
int loadingStallCount;
int notUpCount;

bool LoadingRedrawDue(int stepsDone) {
    if (stepsDone)
        return loadingStepPassedOver;
    if (!loadingDrawnThisStart)
        return true;
    const int since = SP_FrameClockNow() - loadingDrawnMsec;
    return since < 0 || since >= SP_LOADING_REDRAW_MSEC;   // a clock set back draws at once
}

void Map_f() {
    char map[256];
    Q_strncpyz(map, Cmd_ArgCount() >= 2 ? Cmd_Arg(1) : DEFAULT_MAP, sizeof map);
    if (!SP_CheckPlainName("map", map))
        return;
    SP_BeginLoadingScreen(map);
    Com_PrintMessage("SP map '%s': spawning world + SP game\n", map);
    char text[MAX_STRING_CHARS];
    if (Cvar_IntValue("sp_dropVX") != 0)
        Com_sprintf(text, sizeof text, "ruzi %s\n", map);
    else
        // The stock route runs the engine's "spmap" first; the level itself is then built by
        // "ruzi", the host's one new-game command (there is no "kvsp" command to hand it to).
        Com_sprintf(text, sizeof text, "spmap %s\nwait 200\nruzi %s\n", map, map);
    Cbuf_AddText(text);
}

void MapTransition_f() { SP_MapTransition(Cmd_Arg(1), Cmd_Arg(2), 0); }
void LoadTransition_f() { SP_MapTransition(Cmd_Arg(1), Cmd_Arg(2), 1); }
void Use_f() { SP_RunGameCommand(); }

void Save_f() {
    char name[64];
    SP_SaveCommandName(Cmd_ArgCount() >= 2 ? Cmd_Arg(1) : nullptr, name, sizeof name);
    if (!SP_CheckPlainName("save", name))
        return;
    SP_SaveGame(name);
}

void Load_f() {
    char name[64];
    SP_LoadCommandName(Cmd_ArgCount() >= 2 ? Cmd_Arg(1) : nullptr, name, sizeof name);
    if (!SP_CheckPlainName("load", name))
        return;
    SP_LoadGameFile(name);
}

void Wipe_f() {
    const char *name = Cmd_Arg(1);
    if (!name[0]) {
        Com_PrintMessage("USAGE: wipe <name>\n");
        return;
    }
    if (!Q_stricmp(name, "auto") || !Q_stricmp(name, "exitlumidrome")) {
        Com_PrintMessage("^1Can't wipe 'auto' or 'exitlumidrome'\n");
        return;
    }
    if (!SP_CheckPlainName("wipe", name))
        return;
    char path[96];
    Com_sprintf(path, sizeof path, "saves/%s.sav", name);
    FS_HomeRemove(path);
    Com_PrintMessage("wiped %s\n", path);
}

// A console line that is neither a command nor a cvar goes to the stock server's entry, which
// hands it to the game while a level runs: its developer commands ("entitylist", "npc", "runscript", ...) have no entry of their own.
qboolean GameCommandFallback() { return SV_RouteGameCommand() ? qtrue : qfalse; }

// The engine's own command of that name gives way to the host's.
void ReplaceCommand(const char *name, xcommand_t function) {
    Cmd_DeleteCommand(name);
    Cmd_AddCommand(name, function);
}

bool PlainCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

bool SP_IsPlainName(const char *name) {
    if (!name || !name[0])
        return false;
    bool partStarted = false;
    for (const char *p = name; *p; ++p) {
        if (*p == '/') {
            if (!partStarted)
                return false;   // leading '/' or "//"
            partStarted = false;
        } else if (PlainCharacter(*p)) {
            partStarted = true;
        } else {
            return false;
        }
    }
    return partStarted;   // no trailing '/'
}

bool SP_CheckPlainName(const char *command, const char *name) {
    if (SP_IsPlainName(name))
        return true;
    Com_PrintMessage("^3%s: refused the name '%s': use letters, digits, '_' and '-', parts joined by '/'\n", command,
                     name ? name : "");
    return false;
}

void SP_SaveCommandName(const char *argument, char *name, int size) {
    Q_strncpyz(name, argument ? argument : DEFAULT_SAVE, size);
    const size_t length = strlen(name);
    if (length > 0 && name[length - 1] == '*')
        name[length - 1] = 0;
}

void SP_LoadCommandName(const char *argument, char *name, int size) {
    const char *chosen = argument ? argument : DEFAULT_SAVE;
    if (!Q_stricmp(chosen, "*respawn"))
        chosen = "auto";
    else if (chosen[0] == '*')
        ++chosen;
    Q_strncpyz(name, chosen, size);
}

void SP_RegisterCommands() {
    Cmd_AddCommand("ruzi", SP_Ruzi_f);
    ReplaceCommand("map", Map_f);
    Cmd_AddCommand("maptransition", MapTransition_f);
    Cmd_AddCommand("loadtransition", LoadTransition_f);
    Cmd_AddCommand("kvsptrans", SP_KvspTrans_f);
    Cmd_AddCommand("use", Use_f);
    ReplaceCommand("save", Save_f);
    ReplaceCommand("load", Load_f);
    ReplaceCommand("wipe", Wipe_f);
    Cmd_AddFallback(GameCommandFallback);
    // 0 would route every level through the stock server's "spmap", which this program does
    // not have: the level would never come up. The setting is refused ("is read only"); a
    // configuration that still holds 0 gives way to 1 here.
    Cvar_Get("sp_dropVX", "1", CVAR_ROM);
    Com_PrintMessage("SP: map/transition/use/save/load commands registered\n");
}

// ---------------------------------------------------------------------------------------------
// Loading screen.

void SP_BeginLoadingScreen(const char *mapName) {
    loadingFlag = 1;
    loadingDrawnThisStart = false;
    loadingStepPassedOver = false;
    Q_strncpyz(loadingMap, mapName ? mapName : "", sizeof loadingMap);
}

void SP_EndLoadingScreen() { loadingFlag = 0; }
int SP_IsLoading() { return loadingFlag; }
int SP_IsRedrawingLoading() { return redrawingFlag; }
const char *SP_LoadingMapName() { return loadingMap; }

void SP_RedrawLoadingScreen(int stepsDone) {
    if (!loadingFlag)
        return;
    // A step passed over is shown by the next one drawn: the picture shows the progress so far.
    if (!LoadingRedrawDue(stepsDone)) {
        loadingStepPassedOver = loadingStepPassedOver || !stepsDone;
        return;
    }
    redrawingFlag = 1;
    if (SP_EngineClient().updateScreen)
        SP_EngineClient().updateScreen();
    redrawingFlag = 0;
    // The window runs from the end of the drawing, so a slow frame leaves the loading its time.
    loadingDrawnThisStart = true;
    loadingStepPassedOver = false;
    loadingDrawnMsec = SP_FrameClockNow();
}

void SP_DrawLoadingScreen() {
    int w, h;
    SP_ClientVideoSize(&w, &h);
    const float fw = float(w), fh = float(h);
    if (loadingMap[0]) {
        char name[MAX_QPATH + 32];
        Com_sprintf(name, sizeof name, "levelshots/%s.tga", loadingMap);
        const int shot = SP_R_LoadShaderNoMip(name);
        SP_R_SetDrawColor(nullptr);
        if (shot) {
            SP_R_DrawPic(0, 0, fw, fh, 0, 0, 1, 1, shot);
            if (const int detail = SP_R_LoadShaderNoMip("levelShotDetail"))
                SP_R_DrawPic(0, 0, fw, fh, 0, 0, 2.5f, 2, detail);
            return;
        }
    }
    static const float black[4] = { 0, 0, 0, 1 };
    SP_R_SetDrawColor(nullptr);
    SP_R_SetDrawColor(black);
    SP_R_DrawPic(0, 0, fw, fh, 0, 0, 0, 0, SP_R_LoadShader("white"));
    SP_R_SetDrawColor(nullptr);
}

void SP_DrawLoadingFrame() {
    if (vmMainFunc_t vmMain = SP_GameVmMain())
        vmMain(CG_DRAW_FRAME, g_levelTime, 0, 0, 0, 0, 0, 0, 0);
}

void SP_SuppressMenuOneFrame() { menuSuppressed = 1; }

int SP_TakeMenuSuppression() {
    const int was = menuSuppressed;
    menuSuppressed = 0;
    return was;
}

// ---------------------------------------------------------------------------------------------
// Watchdog and the way back.

void SP_Watchdog() {
    if (redrawingFlag)
        return;

    if (loadingFlag) {
        if (++loadingStallCount > SP_LOADING_STALL_FIELDS) {
            Com_PrintMessage("SP-watchdog: loading screen stuck >%d frames -> recovering to main menu\n",
                             loadingStallCount);
            SP_ReturnToMenu();
            loadingStallCount = 0;
        }
    } else {
        loadingStallCount = 0;
    }

    if (Cvar_IntValue("sp_dropVX") != 0 && SP_ClientConnectionState() == CA_ACTIVE && !g_spActive && !loadingFlag) {
        ++notUpCount;
        if (notUpCount == 1)
            Com_PrintMessage("SP-watchdog: CA_ACTIVE but SP cgame not up (g_spActive=0, loadPending=%d) \xE2\x80\x94 "
                             "watching\n", g_transMap[0] ? 1 : 0);
        if (notUpCount == SP_NOT_UP_RETRY_FIELD && g_transMap[0]) {
            Com_PrintMessage("SP-watchdog: SP load pending after 30 frames -> retrying kvsptrans (was likely "
                             "Cbuf-starved)\n");
            Cbuf_AddNextPassText("kvsptrans\n");
        }
        if (notUpCount > SP_NOT_UP_GIVE_UP_FIELDS) {
            Com_PrintMessage("SP-watchdog: SP load still not up after %d frames -> recovering to main menu\n",
                             notUpCount);
            SP_ReturnToMenu();
            notUpCount = 0;
        }
    } else {
        notUpCount = 0;
    }
}

void SP_ReturnToMenu() {
    S_StopAllPlayback();
    SP_S_ForgetMusic();
    loadingFlag = 0;
    // The pending reload goes first, so nothing can resume it once the library is gone.
    SP_ClearPendingTransition();
    SP_AbortGame();
    SP_SetClientConnectionState(CA_DISCONNECTED);
    Key_SetInputFocus(KEYCATCH_UI);
    if (SP_ClientUILoaded() && SP_EngineClient().setActiveMenu)
        SP_EngineClient().setActiveMenu("main");
    Com_PrintMessage("RUZI: returned to SP main menu (load aborted/stuck)\n");
}
