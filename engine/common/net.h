// engine/common/net.h — addresses and the UDP sockets of the network path: name resolution,
// out-of-band datagrams and the packets waiting on the sockets. The single-player game never
// sends a packet; the server list, the message of the day and the heartbeats do.
#pragma once
#include "engine/common/msg.h"
#include "shared/q_shared.h"

enum netadrtype_t { NA_BAD = 0, NA_IP, NA_IP6 };

struct netadr_t {
    netadrtype_t type;
    byte ip[4];
    byte ip6[16];
    unsigned short port;   // host byte order
};

// What net_enabled switches on.
enum { NET_ENABLEV4 = 0x1, NET_ENABLEV6 = 0x2 };

// Resolves "host", "host:port", "a.b.c.d:port" or "[v6]:port" for the wanted family (NA_IP,
// NA_IP6, or NA_BAD for either, IPv4 first). defaultPort applies when the text gives none.
// False when the name does not resolve to that family; nothing is resolved for an empty name.
bool NET_StringToAdr(const char *text, netadr_t *adr, netadrtype_t family, int defaultPort);
const char *NET_AdrToString(const netadr_t &adr);            // "a.b.c.d:port" / "[v6]:port"; static
const char *NET_AdrToStringNoPort(const netadr_t &adr);      // static
bool NET_CompareAdr(const netadr_t &a, const netadr_t &b);    // type, address and port
bool NET_CompareBaseAdr(const netadr_t &a, const netadr_t &b);   // type and address

// The sockets: net_enabled, net_ip, net_ip6, net_port, net_port6. NET_Setup opens what
// net_enabled asks for (a port in use tries the next ones); NET_Shutdown closes them.
void NET_Setup();
void NET_Shutdown();
int NET_EnabledFamilies();   // NET_ENABLEV4 | NET_ENABLEV6 of the sockets that are open
int NET_BoundPort(netadrtype_t family);   // the port a socket is bound to, 0 when it is not open

// A datagram to the address; does nothing when no socket of its family is open.
void NET_SendPacket(int length, const void *data, const netadr_t &to);
// An out-of-band datagram: four 0xff bytes, then the text.
void NET_OutOfBandPrint(const netadr_t &to, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// The next datagram waiting on an open socket, into msg (whose buffer holds MAX_MSGLEN bytes).
// False when none waits. A datagram longer than the buffer is dropped with a message.
bool NET_GetPacket(netadr_t *from, msg_t *msg);

// Where the datagrams go: the client's reader of out-of-band replies.
typedef void (*netPacketHandler_t)(const netadr_t &from, msg_t *msg);
void NET_SetPacketHandler(netPacketHandler_t handler);
void NET_DrainPackets();   // every waiting datagram to the handler; none is read without one
// The frame's wait: up to msec on the open sockets, handing what arrives to the handler. False
// (and no wait) when no socket is open.
bool NET_Sleep(int msec);
