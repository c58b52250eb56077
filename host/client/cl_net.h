// host/client/cl_net.h — the client's side of the master servers and the message of the day: the
// "globalservers" request, the message-of-the-day request of "connect", and the out-of-band
// replies that answer them. A reply is taken only from the address that was asked.
#pragma once
#include "engine/common/net.h"

enum {
    MAX_GLOBAL_SERVERS = 4096,
    MASTER_SERVER_COUNT = 5,   // the cvars sv_master1 .. sv_master5
    PORT_MASTER = 27953,       // a master address without a port
    PORT_MOTD = 27951,         // the message-of-the-day server without a port
};

// The global server list the masters fill.
struct serverBrowser_t {
    int globalCount;                          // -1 while the masters are asked and none answered
    int addressCount;                         // addresses kept (at most MAX_GLOBAL_SERVERS)
    netadr_t addresses[MAX_GLOBAL_SERVERS];
    bool asked[MASTER_SERVER_COUNT];          // a request went to that master
    netadr_t masters[MASTER_SERVER_COUNT];    // where it went
};
extern serverBrowser_t clBrowser;

// The message-of-the-day request in flight.
struct motdRequest_t {
    bool pending;
    netadr_t server;
    char challenge[16];
};
extern motdRequest_t clMotd;
// The message-of-the-day server's name; tests point it at their own.
extern const char *clMotdServerName;

void CL_RegisterNetCommands();   // "globalservers"
void CL_GlobalServers_f();
void CL_RequestMotd();           // by "connect", while cl_motd is non-zero

// A datagram that arrived: an out-of-band one goes to CL_ConnectionlessPacket; sequenced ones
// belong to a network game this client does not hold and are dropped.
void CL_PacketEvent(const netadr_t &from, msg_t *msg);
// The out-of-band replies: the server lists ("getserversResponse", "getserversExtResponse")
// and "motd". True when the packet was one of them and taken.
bool CL_ConnectionlessPacket(const netadr_t &from, msg_t *msg);
void CL_ReadNetPackets();        // every datagram waiting on the sockets
