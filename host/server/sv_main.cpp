// The stock server side: cvars, frame, heartbeats, the retail-archive refusal and the command
// entry that defers to the single-player host.
#include "host/server/sv_main.h"

#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "host/client/cl_demo.h"
#include "host/launcher/sp_identity.h"
#include "host/launcher/sp_startup.h"
#include "host/sp/sp_game.h"

#include <cstring>

serverStatic_t svs;

namespace {

enum { MASTER_COUNT = 5, PORT_MASTER_DEFAULT = 27953 };

// The five master cvars: the game's own master is not archived, the second and the free slots are.
struct masterCvar_t {
    const char *name;
    const char *value;
    int flags;
};
const masterCvar_t masterCvars[MASTER_COUNT] = {
    { "sv_master1", SP_MASTER_SERVER1, 0 },
    { "sv_master2", SP_MASTER_SERVER2, CVAR_ARCHIVE },
    { "sv_master3", "", CVAR_ARCHIVE },
    { "sv_master4", "", CVAR_ARCHIVE },
    { "sv_master5", "", CVAR_ARCHIVE },
};

void ResolveMaster(int i, const char *name, int families) {
    const struct { int family; netadrtype_t type; const char *label; } kinds[2] = {
        { NET_ENABLEV4, NA_IP, "IPv4" },
        { NET_ENABLEV6, NA_IP6, "IPv6" },
    };
    for (int k = 0; k < 2; k++) {
        netadr_t &adr = svs.masterAdr[i][k];
        adr = netadr_t{};
        if (!(families & kinds[k].family))
            continue;
        Com_PrintMessage("Resolving %s (%s)\n", name, kinds[k].label);
        if (NET_StringToAdr(name, &adr, kinds[k].type, PORT_MASTER_DEFAULT) && adr.type == kinds[k].type) {
            Com_PrintMessage("%s resolved to %s\n", name, NET_AdrToString(adr));
        } else {
            adr = netadr_t{};
            Com_PrintMessage("%s has no %s address.\n", name, kinds[k].label);
        }
    }
}

} // namespace

void SV_Startup() {
    Cvar_Get("sv_running", "0", CVAR_ROM);
    Cvar_Get("sv_killserver", "0", 0);
    for (const masterCvar_t &m : masterCvars)
        Cvar_Get(m.name, m.value, m.flags);
    svs = serverStatic_t{};
}

void SV_InstallServer() {
    comFrameHooks_t &hooks = Com_FrameHooks();
    hooks.serverStartup = SV_Startup;
    hooks.netSetup = NET_Setup;
    hooks.serverFrame = SV_RunFrame;
    hooks.shutdownServer = SV_Shutdown;
}

bool SV_RouteGameCommand() {
    if (SP_IsActive())
        return SP_RunGameCommand() != 0;
    // A running stock server would ask its game module here; this program loads none.
    return false;
}

void SV_RunFrame(int msec) {
    if (Cvar_IntValue("sv_killserver")) {
        SV_Shutdown("Server was killed");
        Cvar_SetChecked("sv_killserver", "0", qtrue);
        return;
    }
    if (!Cvar_IntValue("sv_running"))
        return;   // always, on the single-player road
    svs.time += msec;
    // The stock game module's run frame would run here, skipped while the single-player host is
    // active; this program has no stock game module to run.
    SV_MasterHeartbeat(SP_HEARTBEAT_PROTOCOL);
}

void SV_Shutdown(const char *reason) {
    if (!Cvar_IntValue("sv_running"))
        return;
    Com_PrintMessage("----- Server Shutdown (%s) -----\n", reason);
    SV_MasterShutdown();
    Cvar_SetChecked("sv_running", "0", qtrue);
    Com_PrintMessage("---------------------------\n");
}

void SV_MasterHeartbeat(const char *protocolName) {
    if (Cvar_IntValue("dedicated") != 2)
        return;
    const int families = Cvar_IntValue("net_enabled") & (NET_ENABLEV4 | NET_ENABLEV6);
    if (!families)
        return;
    if (svs.time < svs.nextHeartbeatTime)
        return;
    svs.nextHeartbeatTime = svs.time + HEARTBEAT_MSEC;

    char gameName[MAX_STRING_CHARS];
    Cvar_StringValueToBuffer("com_gamename", gameName, sizeof gameName);
    const bool legacy = !Q_stricmp(gameName, SP_LEGACY_MASTER_GAMENAME);
    for (int i = 0; i < MASTER_COUNT; i++) {
        char name[MAX_STRING_CHARS];
        Cvar_StringValueToBuffer(masterCvars[i].name, name, sizeof name);
        if (!name[0])
            continue;
        if (strcmp(name, svs.masterName[i]) != 0 || svs.time > svs.masterResolveTime[i]) {
            Q_strncpyz(svs.masterName[i], name, sizeof svs.masterName[i]);
            svs.masterResolveTime[i] = svs.time + MASTER_RESOLVE_MSEC;
            ResolveMaster(i, name, families);
        }
        if (svs.masterAdr[i][0].type == NA_BAD && svs.masterAdr[i][1].type == NA_BAD)
            continue;
        Com_PrintMessage("Sending heartbeat to %s\n", name);
        for (int k = 0; k < 2; k++) {
            const netadr_t &adr = svs.masterAdr[i][k];
            if (adr.type == NA_BAD)
                continue;
            if (!legacy)
                NET_OutOfBandPrint(adr, "heartbeat %s\n", protocolName);
            else
                NET_OutOfBandPrint(adr, "\\heartbeat\\%d\\gamename\\%s\\",
                                   Cvar_IntValue(k == 0 ? "net_port" : "net_port6"), SP_LEGACY_HEARTBEAT_NAME);
        }
    }
}

void SV_MasterShutdown() {
    svs.nextHeartbeatTime = -9999;
    SV_MasterHeartbeat(SP_HEARTBEAT_PROTOCOL);
    svs.nextHeartbeatTime = -9999;   // the second one in case the first is lost
    SV_MasterHeartbeat(SP_HEARTBEAT_PROTOCOL);
}

bool SV_IsRetailPak(const char *name) {
    char path[MAX_QPATH];
    Q_strncpyz(path, name, sizeof path);
    for (char *c = path; *c; c++)
        if (*c == '\\')
            *c = '/';
    char *slash = strrchr(path, '/');
    char *dot = strrchr(path, '.');
    if (dot && (!slash || dot > slash))
        *dot = '\0';
    for (int i = 0; i < SP_PAK_COUNT; i++)
        if (!Q_stricmp(path, va("%s/pak%d", SP_BASEGAME, i)))
            return true;
    return false;
}

bool SV_WriteDownloadToClient(svDownloadClient_t *client, msg_t *msg) {
    if (!client->downloadName[0])
        return false;
    if (!SV_IsRetailPak(client->downloadName))
        return false;   // the stock download rules; not carried by this program
    Com_PrintMessage("clientDownload: %d : \"%s\" cannot download Ostrel pk3 files\n", client->number,
                     client->downloadName);
    char errorMessage[MAX_STRING_CHARS];
    Com_sprintf(errorMessage, sizeof errorMessage, "Cannot autodownload Ostrel pk3 file \"%s\"", client->downloadName);
    // The stock refusal: a download block 0 with the size -1, then the reason.
    MSG_WriteByte(msg, svc_download);
    MSG_WriteShort(msg, 0);
    MSG_WriteLong(msg, -1);
    MSG_WriteString(msg, errorMessage);
    client->downloadName[0] = '\0';
    return true;
}
