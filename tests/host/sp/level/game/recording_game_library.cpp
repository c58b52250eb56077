// A small game library that records every call the host makes, as console lines beginning
// "rec: ", so the tests can hold the host's calling order against what they expect. It spawns
// one entity per block of the entity string (a "hidden" classname is not sent) and carries the
// player's health across a transition through the cvar "playersave", as the real game does.
#include "shared/cg_public.h"
#include "shared/snapshot.h"
#include "shared/g_public.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static game_import_t gi;
static game_exports_t ge;
static gentity entities[MAX_GENTITIES];
static gameClient_t player;
static int (*cgSyscall)(int, ...);

#define REC(...) gi.PrintMessage("rec: " __VA_ARGS__)

static void SpawnFromText(const char *text) {
    int count = 1;
    for (const char *p = text; (p = strchr(p, '{')) != nullptr && count < MAX_GENTITIES; ++p) {
        gentity &ent = entities[count];
        ent.isUsed = 1;
        ent.state.number = count;
        const char *end = strchr(p, '}');
        const char *hidden = strstr(p, "hidden");
        if (hidden && (!end || hidden < end))
            ent.svFlags |= SVF_NOT_SENT;
        const char *start = strstr(p, "info_player_start");
        const char *origin = start && (!end || start < end) ? strstr(start, "\"origin\"") : nullptr;
        if (origin)
            sscanf(origin, "\"origin\" \"%f %f %f\"", &player.ps.origin[0], &player.ps.origin[1], &player.ps.origin[2]);
        ++count;
    }
    ge.num_entities = count;
    // A used record beyond the count: the host must not send it.
    if (count < MAX_GENTITIES) {
        entities[count].isUsed = 1;
        entities[count].state.number = count;
    }
}

static void Init(const char *map, const char *spawn, int checksum, const char *entityText, int levelTime, int seed,
                 int globalTime, int kind, int hub) {
    memset(entities, 0, sizeof entities);
    memset(&player, 0, sizeof player);
    entities[0].isUsed = 1;
    entities[0].client = &player;
    SpawnFromText(entityText);
    REC("Init map=%s spawn=%s time=%d kind=%d hub=%d entities=%d text=%d\n", map, spawn, levelTime, kind, hub,
        ge.num_entities, int(strlen(entityText)));
    gi.StoreConfigString(CS_MUSIC, "music/rec");
}

static void Shutdown() { REC("ShutdownGame\n"); }

static void WriteLevel(qboolean autosave) {
    char text[32];
    snprintf(text, sizeof text, "%d", player.ps.stats[STAT_HEALTH]);
    gi.AssignCvar("playersave", text);
    REC("WriteLevel %d\n", autosave);
}

static void ReadLevel(qboolean autosave, qboolean hub) { REC("ReadLevel %d %d\n", autosave, hub); }

static char *ClientConnect(int clientNum, qboolean firstTime, int kind) {
    REC("ClientConnect %d first=%d kind=%d\n", clientNum, firstTime, kind);
    static char denied[] = "rec says no";
    return gi.CvarIntValue("rec_deny") ? denied : nullptr;
}

static void ClientEnter(int clientNum, usercmd *cmd, int kind) {
    char carried[32];
    gi.CvarStringToBuffer("playersave", carried, sizeof carried);
    player.ps.stats[STAT_HEALTH] = kind == eAUTO && carried[0] ? atoi(carried) : 100;
    REC("ClientEnter %d time=%d kind=%d health=%d\n", clientNum, cmd->serverTime, kind, player.ps.stats[STAT_HEALTH]);
}

static void ClientMove(int clientNum, usercmd *cmd) {
    player.ps.commandTime = cmd->serverTime;
    REC("ClientMove %d buttons %d\n", cmd->serverTime, cmd->buttons);
}

static void RunLevelFrame(int levelTime) {
    entities[1].state.pos.trTime = levelTime;
    if (levelTime == 1500)
        gi.StoreConfigString(CS_AMBIENT_SET, "ambient/rec");
    REC("RunLevelFrame %d\n", levelTime);
}

// "use hurt" takes 27 health; "rec_answer <words>" prints them back; anything else is not the
// game's.
static qboolean ServerConsoleCommand() {
    if (!strcmp(gi.ArgValue(0), "rec_answer")) {
        REC("ServerConsoleCommand %s %s\n", gi.ArgValue(1), gi.ArgValue(2));
        return qtrue;
    }
    if (strcmp(gi.ArgValue(1), "hurt") != 0)
        return qfalse;
    player.ps.stats[STAT_HEALTH] -= 27;
    return qtrue;
}

game_exports_t *GetGameAPI(game_import_t *imports) {
    gi = *imports;
    ge = game_exports_t{};
    const int version = gi.CvarIntValue("rec_apiversion");
    ge.apiversion = version ? version : GAME_API_VERSION;
    ge.Init = Init;
    ge.ShutdownGame = Shutdown;
    ge.WriteLevel = WriteLevel;
    ge.ReadLevel = ReadLevel;
    ge.ClientConnect = ClientConnect;
    ge.ClientEnter = ClientEnter;
    ge.ClientMove = ClientMove;
    ge.RunLevelFrame = RunLevelFrame;
    ge.ServerConsoleCommand = ServerConsoleCommand;
    ge.gentityBase = entities;
    ge.gentitySize = int(sizeof(gentity));
    REC("GetGameAPI\n");
    return &ge;
}

void dllEntry(int (*syscall)(int, ...)) {
    cgSyscall = syscall;
    REC("dllEntry\n");
}

int vmMain(int command, int arg0, int arg1, int arg2, int, int, int, int, int) {
    if (command == CG_DRAW_FRAME)
        REC("vmMain %d %d %d\n", command, arg0, arg1);
    else
        REC("vmMain %d\n", command);
    return 0;
}
