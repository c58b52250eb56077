// host/server/sv_main.h — the stock server side as this program keeps it: its cvars, its frame,
// its heartbeats to the master servers, its refusal to hand out the retail archives, and the
// entry through which it lets the single-player host take console commands. The single-player
// road never starts it (sv_running stays "0").
#pragma once
#include "engine/common/msg.h"
#include "engine/common/net.h"
#include "shared/q_shared.h"

enum {
    HEARTBEAT_MSEC = 300000,      // at most one heartbeat in this time
    MASTER_RESOLVE_MSEC = 86400000,   // a master's name is resolved again after a day
};

// The server's own clock and what it knows of the masters.
struct serverStatic_t {
    int time;                          // advanced by each frame while the server runs
    int nextHeartbeatTime;
    int masterResolveTime[5];          // when each master's name is resolved again
    char masterName[5][MAX_STRING_CHARS];   // the name last resolved
    netadr_t masterAdr[5][2];          // IPv4 and IPv6; NA_BAD when unknown
};
extern serverStatic_t svs;

// A client of the stock server, as far as its download writer reads it.
struct svDownloadClient_t {
    int number;
    char downloadName[MAX_QPATH];      // the requested file; empty when none
};

void SV_Startup();                     // the server's cvars
void SV_InstallServer();               // the server's steps in the engine frame's hooks
void SV_RunFrame(int msec);
void SV_Shutdown(const char *reason);  // only a running server has anything to shut down

// A console command no one else claimed: the single-player host's game while it is active.
bool SV_RouteGameCommand();

// Heartbeats: while dedicated is 2 and networking is on, at most once every HEARTBEAT_MSEC.
void SV_MasterHeartbeat(const char *protocolName);
void SV_MasterShutdown();              // two heartbeats at once, each with the timer reset

// The retail archives "baseKV/pak0" .. "pak3" in any case, with or without their extension.
bool SV_IsRetailPak(const char *name);
// Refuses a retail archive before any other download rule: the refusal message goes into msg and
// the request is cleared; true when something was written. Every other request is the stock
// download logic's, which this program does not carry: nothing is written for it.
bool SV_WriteDownloadToClient(svDownloadClient_t *client, msg_t *msg);
