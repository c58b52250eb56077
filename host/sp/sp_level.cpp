// Level start, map transitions and the deferred reload. A level is always built inside one
// console command: "ruzi" for a new game, "kvsptrans" for a transition or a saved-game load.
#include "host/sp/sp_level.h"
#include "host/client/cl_demo.h"
#include "engine/cm/cm.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd.h"
#include "host/sp/sp_commands.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_render.h"
#include "host/sp/sp_snapshot.h"
#include "host/sp/sp_world.h"
#include "shared/cg_public.h"
#include "shared/g_public.h"
#include "shared/q_string.h"
#include "shared/snapshot.h"

#include <cstring>

char g_transMap[64];
char transSpawn[64];
int transHub;
int transGameFlag;
int transIsAutosaveLoad;

namespace {

const char GAME_LIBRARY[] = "libkvgame.so";
const char DEFAULT_MAP[] = "ombrix1";

int worldResident;      // set once the first level stands; later starts free it first
int demoLevel;          // the level stands for a demo's playback
char currentMap[64];

// Everything a level keeps per level starts over.
void ResetLevelTables() {
    SP_ClearWorld();
    SP_ResetSnapshots();
    SP_ResetFrameState();
}

void StoreMapConfigString(const char *map) {
    char text[MAX_STRING_CHARS];
    Com_sprintf(text, sizeof text, "\\mapname\\%s\\sv_maxclients\\1", map);
    SP_StoreConfigString(0, text);
}

void ClearCarryOverCvars() {
    char name[32];
    Cvar_Assign("playersave", "");
    for (int i = 0; i < 4; i++) {
        Com_sprintf(name, sizeof name, "playerammo%d", i);
        Cvar_Assign(name, "");
    }
    for (int i = 0; i < 32; i++) {
        Com_sprintf(name, sizeof name, "ombrixadapt%d", i);
        Cvar_Assign(name, "");
    }
}

// The first snapshot's player, for the log lines.
void NewestPlayer(int *numEntities, const float **origin, int *weapon) {
    static const vec3_t none = { 0, 0, 0 };
    const snapshot *snap = SP_NewestSnapshot();
    *numEntities = snap ? snap->numEntities : 0;
    *origin = snap ? snap->ps.origin : none;
    *weapon = snap ? snap->ps.weapon : 0;
}

void LoadMapForGame(const char *map, int *checksum) {
    char path[256];
    Com_sprintf(path, sizeof path, "maps/%s.bsp", map);
    SP_LogInfo("SP_SpawnServer: CM_LoadMap(%s)\n", path);
    CM_LoadMap(path, qfalse, checksum);
}

} // namespace

void SP_ClearPendingTransition() {
    g_transMap[0] = 0;
    transSpawn[0] = 0;
    transGameFlag = 0;
}

const char *SP_CurrentMapName() { return currentMap; }

int SP_SpawnServer(const char *mapName) {
    const bool wasResident = worldResident != 0;
    if (wasResident) {
        SP_LogInfo("SP_SpawnServer: prior world resident -> reclaiming hunk/GPU before respawn (C1)\n");
        SP_R_Shutdown();
        Hunk_Clear();
        CM_ResetMap();
    }
    int checksum = 0;
    LoadMapForGame(mapName, &checksum);
    const char *entities = CM_GetEntityText();
    SP_LogInfo("SP_SpawnServer: %d inline models, entity string %d bytes\n", CM_InlineModelCount(),
               int(strlen(entities)));

    ResetLevelTables();
    g_levelTime = 1000;
    Cvar_Assign("cl_paused", "0");
    Q_strncpyz(currentMap, mapName, sizeof currentMap);
    SP_ClearConfigStrings();
    StoreMapConfigString(mapName);

    game_exports_t *ge = SP_GameExports();
    if (!ge) {
        SP_LogInfo("no game loaded\n");
        return 0;
    }
    const int clockFirst = Sys_ElapsedMsec();
    const int clockSecond = Sys_ElapsedMsec();
    ge->Init(mapName, "", checksum, entities, g_levelTime, clockSecond, clockFirst, eNEW, 0);
    SP_LogInfo("SP_SpawnServer: ge->Init done. num_entities=%d linked=%d\n", ge->num_entities, g_numLinked);

    if (wasResident) {
        SP_FillGlConfig();
        SP_R_Restart();
    }
    worldResident = 1;
    return 1;
}

int SP_StartClient() {
    game_exports_t *ge = SP_GameExports();
    vmMainFunc_t vmMain = SP_GameVmMain();
    if (!ge || !vmMain) {
        SP_LogInfo("SP_StartClient: no game/cgame\n");
        return 0;
    }
    ClearCarryOverCvars();
    SP_FillGlConfig();
    SP_RebuildGameState();

    if (const char *deny = ge->ClientConnect(0, qtrue, eNEW)) {
        SP_LogInfo("SP_StartClient: ClientConnect denied: %s\n", deny);
        return 0;
    }
    SP_ZeroHostUserCommand(g_levelTime);
    ge->ClientEnter(0, SP_HostUserCommand(), eNEW);
    SP_LogInfo("SP_StartClient: client connected+begun\n");

    SP_UpdateVoiceLevels();
    if (demoLevel) {
        // The client game reads the demo's game state: what the recording's level had registered.
        SP_ClearConfigStrings();
        const demoState_t &played = CL_DemoPlayback();
        for (int i = 0; i < MAX_CONFIGSTRINGS && i < DEMO_CONFIGSTRINGS; i++)
            if (!played.configStrings[i].empty())
                SP_StoreConfigString(i, played.configStrings[i].c_str());
    } else {
        ge->RunLevelFrame(g_levelTime);   // the first frame runs at the start time itself
    }
    SP_BuildSnapshot();
    SP_RebuildGameState();

    int numEntities, weapon;
    const float *origin;
    NewestPlayer(&numEntities, &origin, &weapon);
    SP_LogInfo("SP_StartClient: first snapshot numEntities=%d ps.origin=(%.0f %.0f %.0f) ps.weapon=%d\n", numEntities,
               double(origin[0]), double(origin[1]), double(origin[2]), weapon);
    SP_LogInfo("SP_StartClient: cgame CG_INIT...\n");
    vmMain(CG_INIT, 0, 0, 0, 0, 0, 0, 0, 0);
    SP_LogInfo("SP_StartClient: CG_INIT returned OK\n");

    g_spActive = 1;
    SP_EndLoadingScreen();
    SP_WriteEntryAutosave();
    return 1;
}

void SP_WriteEntryAutosave() {
    if (!g_spActive || currentMap[0] == '_' || demoLevel)
        return;
    if (!SP_WriteSaveGame("auto", 1)) {
        // The save path has said why (a full disk, a folder that cannot be written).
        SP_LogInfo("SP_WriteEntryAutosave: the level-entry autosave for %s was NOT written\n", currentMap);
        Com_PrintMessage("^1The level-entry autosave for %s could not be written.\n", currentMap);
        return;
    }
    SP_LogInfo("SP_WriteEntryAutosave: wrote eAUTO level-entry autosave for %s\n", currentMap);
}

void SP_MapTransition(const char *mapName, const char *spawnTarget, int hub) {
    game_exports_t *ge = SP_GameExports();
    if (!ge || !mapName || !mapName[0])
        return;
    if (g_transMap[0]) {
        SP_LogInfo("SP_MapTransition: '%s' already pending -> ignoring overlapping '%s'\n", g_transMap, mapName);
        return;
    }
    // The map goes into command text and a path; anything but a plain name stops here.
    if (!SP_CheckPlainName(hub ? "loadtransition" : "maptransition", mapName))
        return;
    SP_BeginLoadingScreen(mapName);
    const char *spawn = spawnTarget ? spawnTarget : "";
    SP_LogInfo("SP_MapTransition: -> %s (spawn '%s' hub %d)\n", mapName, spawn, hub);

    if (SP_OpenSaveFile("saves/__trans.sav", 1)) {
        if (ge->WriteLevel)
            ge->WriteLevel(qfalse);
        SP_CloseSaveFile();
    }

    Q_strncpyz(g_transMap, mapName, sizeof g_transMap);
    Q_strncpyz(transSpawn, spawn, sizeof transSpawn);
    transHub = hub;
    transGameFlag = 1;
    transIsAutosaveLoad = 0;
    SP_QueueReload();
}

void SP_QueueReload() {
    if (Cvar_IntValue("sp_dropVX") != 0) {
        // In a later pass, ahead of whatever else is queued: a "wait" there would hold the reload
        // back until the watchdog gives the level up and the load or level change is lost.
        Cbuf_AddNextPassText("kvsptrans\n");
    } else {
        char text[MAX_STRING_CHARS];
        Com_sprintf(text, sizeof text, "spmap %s\nwait 250\nkvsptrans\n", g_transMap);
        Cbuf_AddText(text);
    }
}

int SP_FinishTransition() {
    if (!g_transMap[0]) {
        SP_LogInfo("SP_FinishTransition: no pending map (g_transMap empty) -> abort\n");
        return 0;
    }
    // A saved game names its map; it reaches a path below only as a plain name.
    if (!SP_CheckPlainName("kvsptrans", g_transMap))
        return 0;
    S_StopAllPlayback();
    SP_S_ForgetMusic();
    // A library of another version is never run: the load's result counts, not only its exports.
    const int loaded = SP_LoadGame(GAME_LIBRARY);
    game_exports_t *ge = SP_GameExports();
    vmMainFunc_t vmMain = SP_GameVmMain();
    if (!loaded || !ge || !vmMain) {
        SP_LogInfo("SP_FinishTransition: game module failed to load -> abort\n");
        return 0;
    }

    SP_LogInfo("SP_FinishTransition: %s spawn=%s\n", g_transMap, transSpawn);
    g_spActive = 0;
    ResetLevelTables();
    SP_R_Shutdown();
    Hunk_Clear();
    CM_ResetMap();
    int checksum = 0;
    LoadMapForGame(g_transMap, &checksum);

    // A fresh level starts from no configstrings; a full save brought its own.
    if (transGameFlag)
        SP_ClearConfigStrings();
    StoreMapConfigString(g_transMap);

    const char *entities = CM_GetEntityText();
    int kind;
    if (transGameFlag) {
        SP_LogInfo("SP_FinishTransition: sg=%d (transGameFlag=%d hub=%d)\n", 2, transGameFlag, transHub);
        SP_LogInfo("SP_FinishTransition: eAUTO -> reset g_levelTime %d -> 1000 (retail SV_SpawnServer parity)\n",
                   g_levelTime);
        g_levelTime = 1000;
        kind = eAUTO;
    } else {
        SP_LogInfo("SP_FinishTransition: sg=%d (transGameFlag=%d hub=%d)\n", 1, 0, transHub);
        kind = eFULL;
    }

    const int clockFirst = Sys_ElapsedMsec();
    const int clockSecond = Sys_ElapsedMsec();
    ge->Init(g_transMap, transSpawn, checksum, entities, g_levelTime, clockSecond, clockFirst, kind, transHub ? 1 : 0);
    SP_RebuildGameState();

    if (const char *deny = ge->ClientConnect(0, qfalse, kind))
        SP_LogInfo("SP_FinishTransition: ClientConnect denied: %s\n", deny);

    if (transGameFlag && transIsAutosaveLoad) {
        if (SP_SaveFileIsOpen()) {
            SP_SetSaveFileWriting(0);
            if (ge->ReadLevel)
                ge->ReadLevel(qtrue, qfalse);
            SP_CloseSaveFile();
            SP_LogInfo("SP_FinishTransition: eAUTO autosave load -> ReadLevel(qtrue), entities respawn fresh\n");
        }
    } else if (transGameFlag) {
        if (SP_SaveFileIsOpen())
            SP_CloseSaveFile();
    } else {
        if (!SP_SaveFileIsOpen())
            SP_OpenSaveFile("saves/__trans.sav", 0);
        if (SP_SaveFileIsOpen()) {
            SP_SetSaveFileWriting(0);
            if (ge->ReadLevel)
                ge->ReadLevel(qfalse, transHub ? qtrue : qfalse);
            SP_CloseSaveFile();
        }
    }

    SP_ZeroHostUserCommand(g_levelTime);
    ge->ClientEnter(0, SP_HostUserCommand(), kind);

    // Entities read back keep their saved boxes; the world list and the brush entities' areas
    // are rebuilt from them.
    const int relinked = SP_RelinkAfterLoad();
    SP_LogInfo("SP_FinishTransition: re-linked %d brush/trigger entities after ReadLevel (g_numLinked=%d)\n", relinked,
               g_numLinked);

    SP_UpdateVoiceLevels();
    ge->RunLevelFrame(g_levelTime);
    SP_BuildSnapshot();
    SP_RebuildGameState();

    SP_FillGlConfig();
    SP_R_Restart();
    vmMain(CG_INIT, 0, 0, 0, 0, 0, 0, 0, 0);

    g_spActive = 1;
    worldResident = 1;
    Cvar_Assign("cl_paused", "0");
    SP_EndLoadingScreen();
    Q_strncpyz(currentMap, g_transMap, sizeof currentMap);
    g_transMap[0] = 0;

    if (transGameFlag && !transIsAutosaveLoad)
        SP_WriteEntryAutosave();

    int numEntities, weapon;
    const float *origin;
    NewestPlayer(&numEntities, &origin, &weapon);
    SP_LogInfo("SP_FinishTransition: done numEnt=%d ps.origin=(%.0f %.0f %.0f)\n", numEntities, double(origin[0]),
               double(origin[1]), double(origin[2]));
    return 1;
}

void SP_ActivateClient() {
    Com_PrintMessage("RUZI Route-b: VX spmap/qagame/cgame NOT loaded; SP cgame is sole; clc.state=CA_ACTIVE\n");
    SP_SetClientConnectionState(CA_ACTIVE);
    spEngineClient_t &client = SP_EngineClient();
    if (!SP_ClientUILoaded()) {
        if (client.startUI)
            client.startUI();
        Com_PrintMessage("RUZI Route-b: re-initialized SP UI after load (SPUI_IsActive=%d)\n", SP_ClientUILoaded());
    }
    Key_SetInputFocus(0);
    if (SP_ClientUILoaded() && client.setActiveMenu)
        client.setActiveMenu(nullptr);
    if (re.RE_FinishRegistration)
        re.RE_FinishRegistration();
}

namespace {

// A level build that raises an error (a missing or damaged map) is a failed start like any
// other: the host goes back to the menu at once, before the error reaches the engine frame.
// Otherwise the loading screen would stay up until the watchdog gave up on it.
template <class Build> void BuildOrReturnToMenu(Build build) {
    try {
        build();
    } catch (const comError_t &) {
        SP_ReturnToMenu();
        throw;
    }
}

bool StartNewGame(const char *map) {
    if (!SP_LoadGame(GAME_LIBRARY)) {
        Com_PrintMessage("spmap: failed to load libkvgame.so\n");
        SP_ReturnToMenu();
        return false;
    }
    if (!SP_SpawnServer(map)) {
        Com_PrintMessage("spmap: SpawnServer failed\n");
        SP_ReturnToMenu();
        return false;
    }
    if (!SP_StartClient()) {
        Com_PrintMessage("spmap: StartClient failed\n");
        SP_ReturnToMenu();
        return false;
    }
    if (Cvar_IntValue("sp_dropVX") != 0)
        SP_ActivateClient();
    Com_PrintMessage("spmap: SP map '%s' loaded \xE2\x80\x94 switching to SP render mode\n", map);
    return true;
}

} // namespace

int SP_StartDemoLevel(const char *map) {
    if (!SP_CheckPlainName("demo", map))
        return 0;
    SP_BeginLoadingScreen(map);
    demoLevel = 1;
    bool started = false;
    try {
        BuildOrReturnToMenu([&] { started = StartNewGame(map); });
    } catch (const comError_t &) {
        demoLevel = 0;
        throw;
    }
    if (!started)
        demoLevel = 0;
    return started ? 1 : 0;
}

void SP_EndDemoLevel() {
    S_StopAllPlayback();
    SP_S_ForgetMusic();
    SP_AbortGame();
    demoLevel = 0;
}

int SP_IsDemoLevel() { return demoLevel; }

void SP_Ruzi_f() {
    char map[256];
    Q_strncpyz(map, Cmd_ArgCount() >= 2 ? Cmd_Arg(1) : DEFAULT_MAP, sizeof map);
    if (!SP_CheckPlainName("ruzi", map))
        return;
    CL_StopDemoPlayback();   // a new game ends a playback and its level
    SP_BeginLoadingScreen(map);
    Com_PrintMessage("spmap: loading SP game module + map '%s'\n", map);
    BuildOrReturnToMenu([&] { StartNewGame(map); });
}

void SP_KvspTrans_f() {
    CL_StopDemoPlayback();
    if (!g_transMap[0] && g_spActive) {
        Com_PrintMessage("RUZI: redundant kvsptrans (transition already completed) -> no-op\n");
        return;
    }
    int finished = 0;
    BuildOrReturnToMenu([&] { finished = SP_FinishTransition(); });
    if (!finished) {
        Com_PrintMessage("RUZI: SP_FinishTransition did not complete -> not activating; returning to menu\n");
        SP_ReturnToMenu();
        return;
    }
    if (Cvar_IntValue("sp_dropVX") != 0)
        SP_ActivateClient();
}

