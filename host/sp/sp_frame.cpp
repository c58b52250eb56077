// The host's part of the client frame: real time becomes fixed 50 ms ticks, each feeding the
// player's command to the game, running its frame and building a snapshot; then the client game
// draws between the last two ticks.
#include "host/sp/sp_frame.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/snd/snd.h"
#include "host/sp/sp_commands.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_level.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_render.h"
#include "host/sp/sp_snapshot.h"
#include "host/launcher/sp_startup.h"
#include "shared/cg_public.h"
#include "shared/g_public.h"
#include "shared/snapshot.h"

#include <cstring>

int sp_voiceLevels[1024];
int g_levelTime;
int hostCommandNumber = 1;
int firstSnapshotTime;
int drawAccumulator;
int deferredCheckpoint;

namespace {

int talkUntil[1024];
usercmd hostUserCommand;
int buttonsSinceTick;     // button bits of every frame's command since the last tick
int weaponChoice;
int lastFrameTime;        // 0: never; survives level changes
int thumbnailArmed;
int drawCallCount;
int (*frameClock)();


int ElapsedSinceLastFrame() {
    const int now = SP_FrameClockNow();
    int elapsed = 1;
    if (lastFrameTime != 0) {
        elapsed = now - lastFrameTime;
        if (elapsed > SP_MAX_FRAME_MSEC)
            elapsed = SP_MAX_FRAME_MSEC;
        if (elapsed <= 0)
            elapsed = 1;
    }
    lastFrameTime = now;
    return elapsed;
}

void RunTick(game_exports_t *ge) {
    drawAccumulator -= SP_TICK_MSEC;
    ++hostCommandNumber;
    g_levelTime += SP_TICK_MSEC;
    hostUserCommand.serverTime = g_levelTime;
    // A demo's level stands still: its snapshots come from the demo.
    const bool runGame = !SP_IsDemoLevel();
    if (runGame && ge->ClientMove)
        ge->ClientMove(0, &hostUserCommand);
    SP_UpdateVoiceLevels();
    if (runGame && ge->RunLevelFrame)
        ge->RunLevelFrame(g_levelTime);
    SP_BuildSnapshot();
}

// Between the last two ticks, never before the level's first snapshot.
void DrawAtInterpolatedTime(int stereo) {
    int t = g_levelTime + drawAccumulator - SP_TICK_MSEC;
    if (t >= g_levelTime)
        t = g_levelTime - 1;
    if (t < firstSnapshotTime)
        t = firstSnapshotTime;
    if (vmMainFunc_t vmMain = SP_GameVmMain())
        vmMain(CG_DRAW_FRAME, t, stereo, 0, 0, 0, 0, 0, 0);
}

} // namespace

void SP_SetFrameClock(int (*now)()) { frameClock = now; }
int SP_FrameClockNow() { return frameClock ? frameClock() : Sys_ElapsedMsec(); }

void SP_ResetFrameState() {
    firstSnapshotTime = 0;
    hostCommandNumber = 1;
    drawAccumulator = 0;
    buttonsSinceTick = 0;
    memset(talkUntil, 0, sizeof talkUntil);
    memset(sp_voiceLevels, 0, sizeof sp_voiceLevels);
}

void SP_UpdateVoiceLevels() {
    for (int i = 0; i < 1024; i++) {
        if (talkUntil[i] <= g_levelTime) {
            sp_voiceLevels[i] = 0;
            continue;
        }
        // Wrapping arithmetic on purpose: the seed only has to vary per entity and every 80 ms.
        const unsigned seed = 131u * unsigned(i) + unsigned(g_levelTime / 80);
        sp_voiceLevels[i] = int(((seed * 1103515245u + 12345u) >> 16) & 7u) + 1;
    }
}

void SP_StartTalking(int entityNum, int lengthMsec) {
    if (entityNum < 0 || entityNum >= 1024)
        return;
    talkUntil[entityNum] = g_levelTime + lengthMsec;
    sp_voiceLevels[entityNum] = 1;
}

int SP_LatestCommandNumber() { return hostCommandNumber; }

int SP_CopyUserCommand(int number, usercmd *out) {
    *out = hostUserCommand;
    return 1;
}

void SP_SetUserCommandValues(int weapon, float sensitivityScale) {
    weaponChoice = weapon;
    if (SP_EngineClient().setCgameCmdValues)
        SP_EngineClient().setCgameCmdValues(weapon, sensitivityScale);
}

usercmd *SP_HostUserCommand() { return &hostUserCommand; }

void SP_ZeroHostUserCommand(int serverTime) {
    hostUserCommand = usercmd{};
    hostUserCommand.serverTime = serverTime;
}

int SP_IsPaused() {
    return (Key_GetInputFocus() & (KEYCATCH_CONSOLE | KEYCATCH_UI)) || Cvar_IntValue("cl_paused") != 0;
}

void SP_CopyClientCommand() {
    const usercmd *newest = SP_EngineClient().newestUserCommand ? SP_EngineClient().newestUserCommand() : nullptr;
    if (!newest)
        return;
    for (int i = 0; i < 3; i++)
        hostUserCommand.angles[i] = newest->angles[i];
    hostUserCommand.forwardmove = newest->forwardmove;
    hostUserCommand.rightmove = newest->rightmove;
    hostUserCommand.upmove = newest->upmove;
    hostUserCommand.buttons = newest->buttons & 0xff;
}

void SP_DrawFrame(int serverTime, int stereo) {
    if (drawCallCount < 3) {
        const snapshot *newest = SP_NewestSnapshot();
        SP_LogInfo("SP_DrawFrame #%d stereo=%d levelTime=%d numEnt=%d\n", drawCallCount, stereo, g_levelTime,
                   newest ? newest->numEntities : 0);
    }
    ++drawCallCount;

    const int elapsed = ElapsedSinceLastFrame();

    if (SP_IsPaused()) {
        if (!thumbnailArmed) {
            S_StopAllPlayback();
            thumbnailArmed = 1;
            SP_R_ArmSaveShot();
            SP_SuppressMenuOneFrame();
            SP_LogInfo("RUZI: save-thumbnail capture armed (menu suppressed 1 frame for a clean game shot)\n");
        }
        buttonsSinceTick = 0;   // a press from before the pause does not fire after it
        DrawAtInterpolatedTime(stereo);
        S_ResetLoopingSounds(qtrue);
        return;
    }

    if (thumbnailArmed)
        SP_S_ResumeMusic();   // the pause's first frame stopped it with everything else
    thumbnailArmed = 0;
    SP_CopyClientCommand();
    hostUserCommand.weapon = byte(weaponChoice & 0xff);

    // Most frames run no tick, and each frame's command replaces the last: a click that went
    // down and up between two ticks would never reach the game. The next tick sees every button
    // held in the frames since the one before it; further ticks of the same frame see the
    // buttons as they are now.
    const int heldNow = hostUserCommand.buttons;
    buttonsSinceTick |= heldNow;
    hostUserCommand.buttons = buttonsSinceTick;

    game_exports_t *ge = SP_GameExports();
    drawAccumulator += elapsed;
    while (drawAccumulator >= SP_TICK_MSEC && ge) {
        RunTick(ge);
        buttonsSinceTick = 0;
        hostUserCommand.buttons = heldNow;
    }

    if (deferredCheckpoint && ge && g_spActive && (!ge->SaveAllowed || ge->SaveAllowed(0))) {
        SP_LogInfo("save: writing DEFERRED autosave now that the cutscene has ended\n");
        SP_WriteSaveGame("auto", 0);
    }

    DrawAtInterpolatedTime(stereo);
}

void SP_ClientFrame(int msec) {
    SP_Watchdog();
    if (SP_IsLoading()) {
        if (SP_IsRedrawingLoading())
            SP_DrawLoadingFrame();
        else
            SP_DrawLoadingScreen();
        return;
    }
    if (g_spActive)
        SP_DrawFrame(msec, 0);
}

void SP_InstallFrameHooks() {
    comFrameHooks_t &hooks = Com_FrameHooks();
    hooks.clientStartup = SP_RegisterCommands;
    hooks.clientFrame = SP_ClientFrame;
    hooks.gameShutdown = SP_UnloadGame;
}
