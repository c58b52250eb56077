// The network path's UDP sockets and addresses over the BSD socket calls.
#include "engine/common/net.h"

#include "engine/common/common.h"
#include "engine/common/cvar.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs up to two non-blocking UDP sockets, one for IPv4 and one for IPv6, and converts between
// text, netadr_t and the system's socket addresses. NET_Setup opens the sockets from the console
// variables; before that, and after NET_Shutdown, both descriptors are -1 and sending or receiving
// does nothing. Incoming data goes from NET_Sleep or NET_DrainPackets through NET_GetPacket to the
// one registered handler, which has to be set first for anything to be read. Ports stay in host
// byte order in netadr_t and are swapped only at the socket boundary.
enum { PORT_TRIES = 10, DEFAULT_NET_PORT = 27960 };

// -1 means not open; code that uses a descriptor tests for it first.
int socket4 = -1, socket6 = -1;
netPacketHandler_t packetHandler;

// "[::1]:27961" gives host "::1" and port 27961, "example:27961" splits at its colon, and a bare
// "::1" is all host with the default port. A host longer than the buffer is cut.
void SplitHostAndPort(const char *text, char *host, int hostSize, int *port, int defaultPort) {
    *port = defaultPort;
    const char *portText = nullptr;
    if (text[0] == '[') {
        const char *close = strchr(text, ']');
        // Without a closing bracket the rest of the text is the host. The extra 1 makes room for
        // the terminator, so that the copy stops right before the bracket.
        int length = close ? int(close - text - 1) : int(strlen(text + 1));
        Q_strncpyz(host, text + 1, std::min(hostSize, length + 1));
        if (close && close[1] == ':')
            portText = close + 2;
    } else {
        const char *colon = strchr(text, ':');
        if (colon && !strchr(colon + 1, ':')) {   // one colon: host and port; more: a bare IPv6 address
            Q_strncpyz(host, text, std::min(hostSize, int(colon - text) + 1));
            portText = colon + 1;
        } else {
            Q_strncpyz(host, text, hostSize);
        }
    }
    if (portText && portText[0]) {
        char *end = nullptr;
        long value = strtol(portText, &end, 10);
        // The port text must be a number to its very end and lie in 1..65535. For "host:abc",
        // "host:0" or "host:70000" the default port stays.
        if (end && *end == '\0' && value > 0 && value < 65536)
            *port = int(value);
    }
}

// Any family other than the two IP ones gives false and leaves adr zeroed, which is NA_BAD.
bool AdrFromSockaddr(const sockaddr *sa, netadr_t *adr) {
    *adr = netadr_t{};
    if (sa->sa_family == AF_INET) {
        const sockaddr_in *in = reinterpret_cast<const sockaddr_in *>(sa);
        adr->type = NA_IP;
        memcpy(adr->ip, &in->sin_addr, 4);
        adr->port = ntohs(in->sin_port);
        return true;
    }
    if (sa->sa_family == AF_INET6) {
        const sockaddr_in6 *in6 = reinterpret_cast<const sockaddr_in6 *>(sa);
        adr->type = NA_IP6;
        memcpy(adr->ip6, &in6->sin6_addr, 16);
        adr->port = ntohs(in6->sin6_port);
        return true;
    }
    return false;
}

// Returns the length bind and sendto need for the family, or 0 for a bad address. Clearing the
// storage first zeroes the fields not set here, such as the IPv6 scope.
socklen_t SockaddrFromAdr(const netadr_t &adr, sockaddr_storage *ss) {
    memset(ss, 0, sizeof *ss);
    if (adr.type == NA_IP) {
        sockaddr_in *in = reinterpret_cast<sockaddr_in *>(ss);
        in->sin_family = AF_INET;
        memcpy(&in->sin_addr, adr.ip, 4);
        in->sin_port = htons(adr.port);
        return sizeof(sockaddr_in);
    }
    if (adr.type == NA_IP6) {
        sockaddr_in6 *in6 = reinterpret_cast<sockaddr_in6 *>(ss);
        in6->sin6_family = AF_INET6;
        memcpy(&in6->sin6_addr, adr.ip6, 16);
        in6->sin6_port = htons(adr.port);
        return sizeof(sockaddr_in6);
    }
    return 0;
}

// Returns a bound descriptor that the caller owns, or -1 after closing whatever was opened.
int OpenSocket(int family, const char *bindAddress, int firstPort) {
    // Non-blocking mode is essential: NET_GetPacket reads until recvfrom fails, and on a blocking
    // socket that would stall the frame.
    int fd = socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        Com_PrintMessage("WARNING: NET_Setup: socket: %s\n", strerror(errno));
        return -1;
    }
    if (family == AF_INET6) {
        int only = 1;
        // An IPv6 socket that also took IPv4 traffic would clash with the IPv4 one, as both
        // default to the same port.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    }
    netadr_t bindAdr{};
    // An empty text, "localhost" and the two all-zero addresses skip name resolution and bind to
    // the wildcard address.
    bool named = bindAddress[0] && Q_stricmp(bindAddress, "localhost") != 0 && strcmp(bindAddress, "0.0.0.0") != 0 &&
                 strcmp(bindAddress, "::") != 0;
    if (named && !NET_StringToAdr(bindAddress, &bindAdr, family == AF_INET ? NA_IP : NA_IP6, 0)) {
        Com_PrintMessage("WARNING: NET_Setup: cannot bind to %s\n", bindAddress);
        close(fd);
        return -1;
    }
    if (!named)
        bindAdr.type = family == AF_INET ? NA_IP : NA_IP6;   // the wildcard address
    // Port 0 asks the system for any free port; a taken port tries the next ones.
    for (int i = 0; i < (firstPort ? PORT_TRIES : 1); i++) {
        // Starting from 27960 the tries run through 27969.
        bindAdr.port = (unsigned short)(firstPort ? firstPort + i : 0);
        sockaddr_storage ss;
        socklen_t length = SockaddrFromAdr(bindAdr, &ss);
        if (bind(fd, reinterpret_cast<sockaddr *>(&ss), length) == 0)
            return fd;
    }
    Com_PrintMessage("WARNING: NET_Setup: no free UDP port from %d\n", firstPort);
    close(fd);
    return -1;
}

// An out-of-range setting falls back to 27960. 0 is let through, because OpenSocket takes it as a
// request for any free port.
int PortCvar(const char *name) {
    cvar_t *var = Cvar_Get(name, va("%i", DEFAULT_NET_PORT), CVAR_LATCH);
    return var->integer >= 0 && var->integer < 65536 ? var->integer : DEFAULT_NET_PORT;
}

} // namespace

// Blocks while the system resolves the name, which can take as long as a DNS query does. On
// failure adr is left zeroed, with type NA_BAD.
bool NET_StringToAdr(const char *text, netadr_t *adr, netadrtype_t family, int defaultPort) {
    *adr = netadr_t{};
    if (!text || !text[0])
        return false;
    char host[256];
    int port;
    SplitHostAndPort(text, host, sizeof host, &port, defaultPort);
    if (!host[0])
        return false;

    addrinfo hints{};
    // Naming one socket type keeps the list from repeating an address for each type.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_family = family == NA_IP ? AF_INET : family == NA_IP6 ? AF_INET6 : AF_UNSPEC;
    addrinfo *list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list)
        return false;
    bool found = false;
    // Either family: IPv4 first.
    for (int pass = 0; pass < 2 && !found; pass++)
        for (addrinfo *a = list; a && !found; a = a->ai_next) {
            // With either family wanted, the first pass takes only IPv4 entries and the second
            // only IPv6. For a definite family the hints have already narrowed the list, so its
            // first usable entry wins.
            if (family == NA_BAD && a->ai_family != (pass == 0 ? AF_INET : AF_INET6))
                continue;
            found = AdrFromSockaddr(a->ai_addr, adr);
        }
    freeaddrinfo(list);
    // Set last because AdrFromSockaddr overwrites the whole address, port included.
    if (found)
        adr->port = (unsigned short)port;
    return found;
}

const char *NET_AdrToStringNoPort(const netadr_t &adr) {
    // Each call overwrites the text of the one before, so a caller that needs two addresses at
    // once must copy the first.
    static char text[INET6_ADDRSTRLEN + 2];
    if (adr.type == NA_IP)
        return inet_ntop(AF_INET, adr.ip, text, sizeof text) ? text : "bad";
    if (adr.type == NA_IP6)
        return inet_ntop(AF_INET6, adr.ip6, text, sizeof text) ? text : "bad";
    return "bad";
}

const char *NET_AdrToString(const netadr_t &adr) {
    static char text[INET6_ADDRSTRLEN + 16];
    const char *base = NET_AdrToStringNoPort(adr);
    // The brackets separate an IPv6 address from its port, and SplitHostAndPort can read the
    // result back.
    if (adr.type == NA_IP6)
        Com_sprintf(text, sizeof text, "[%s]:%u", base, adr.port);
    else if (adr.type == NA_IP)
        Com_sprintf(text, sizeof text, "%s:%u", base, adr.port);
    else
        Q_strncpyz(text, base, sizeof text);
    return text;
}

// Two NA_BAD addresses do not compare equal.
bool NET_CompareBaseAdr(const netadr_t &a, const netadr_t &b) {
    if (a.type != b.type)
        return false;
    if (a.type == NA_IP)
        return !memcmp(a.ip, b.ip, 4);
    if (a.type == NA_IP6)
        return !memcmp(a.ip6, b.ip6, 16);
    return false;
}

bool NET_CompareAdr(const netadr_t &a, const netadr_t &b) { return NET_CompareBaseAdr(a, b) && a.port == b.port; }

// Closes the old sockets first, so it can be called again to apply changed settings without
// leaking descriptors. A family that fails to open leaves its descriptor at -1 and does not stop
// the other.
void NET_Setup() {
    NET_Shutdown();
    cvar_t *enabled = Cvar_Get("net_enabled", "1", CVAR_LATCH | CVAR_ARCHIVE);
    cvar_t *ip = Cvar_Get("net_ip", "0.0.0.0", CVAR_LATCH);
    cvar_t *ip6 = Cvar_Get("net_ip6", "::", CVAR_LATCH);
    const int port = PortCvar("net_port");
    const int port6 = PortCvar("net_port6");
    if (enabled->integer & NET_ENABLEV4)
        socket4 = OpenSocket(AF_INET, ip->string, port);
    if (enabled->integer & NET_ENABLEV6)
        socket6 = OpenSocket(AF_INET6, ip6->string, port6);
    // The heartbeats announce the ports really bound.
    if (socket4 >= 0)
        Cvar_SetChecked("net_port", va("%i", NET_BoundPort(NA_IP)), qtrue);
    if (socket6 >= 0)
        Cvar_SetChecked("net_port6", va("%i", NET_BoundPort(NA_IP6)), qtrue);
}

void NET_Shutdown() {
    if (socket4 >= 0)
        close(socket4);
    if (socket6 >= 0)
        close(socket6);
    // Resetting both makes a second shutdown harmless; otherwise it could close a descriptor
    // number since reused elsewhere.
    socket4 = socket6 = -1;
}

int NET_EnabledFamilies() { return (socket4 >= 0 ? NET_ENABLEV4 : 0) | (socket6 >= 0 ? NET_ENABLEV6 : 0); }

// Asks the system rather than the console variable, since the real port differs when 0 was
// requested or a taken port was skipped.
int NET_BoundPort(netadrtype_t family) {
    int fd = family == NA_IP ? socket4 : family == NA_IP6 ? socket6 : -1;
    if (fd < 0)
        return 0;
    sockaddr_storage ss;
    socklen_t length = sizeof ss;
    netadr_t adr;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&ss), &length) != 0 ||
        !AdrFromSockaddr(reinterpret_cast<sockaddr *>(&ss), &adr))
        return 0;
    return adr.port;
}

void NET_SendPacket(int length, const void *data, const netadr_t &to) {
    int fd = to.type == NA_IP ? socket4 : to.type == NA_IP6 ? socket6 : -1;
    if (fd < 0 || length <= 0)
        return;
    sockaddr_storage ss;
    socklen_t ssLength = SockaddrFromAdr(to, &ss);
    // A full send buffer (EAGAIN) loses the datagram silently; other errors are only reported to
    // developers. Nothing is queued or retried, and the caller is not told.
    if (sendto(fd, data, size_t(length), 0, reinterpret_cast<sockaddr *>(&ss), ssLength) < 0 && errno != EAGAIN)
        Com_DevPrint("NET_SendPacket: %s to %s\n", strerror(errno), NET_AdrToString(to));
}

void NET_OutOfBandPrint(const netadr_t &to, const char *fmt, ...) {
    char text[MAX_MSGLEN];
    text[0] = text[1] = text[2] = text[3] = char(0xff);
    va_list args;
    va_start(args, fmt);
    int written = vsnprintf(text + 4, sizeof text - 4, fmt, args);
    va_end(args);
    if (written < 0)
        return;
    // vsnprintf returns the length the full text would have had, which may exceed the buffer. The
    // limit is 16384 - 5 = 16379: four marker bytes and the terminator are taken off. The
    // terminator itself is not sent.
    if (written > int(sizeof text) - 5)
        written = int(sizeof text) - 5;   // cut to the buffer, never past it
    NET_SendPacket(written + 4, text, to);
}

// Serves the IPv4 socket until it is empty, then the IPv6 one. Datagrams of an unknown family or
// too great a length are consumed and skipped, so they cannot hold up those behind them.
bool NET_GetPacket(netadr_t *from, msg_t *msg) {
    for (int fd : { socket4, socket6 }) {
        if (fd < 0)
            continue;
        for (;;) {
            sockaddr_storage ss;
            socklen_t length = sizeof ss;
            ssize_t got = recvfrom(fd, msg->data, size_t(msg->maxsize), MSG_TRUNC, reinterpret_cast<sockaddr *>(&ss),
                                   &length);
            if (got < 0)
                break;   // nothing waits (or a transient error): try the next socket
            if (!AdrFromSockaddr(reinterpret_cast<sockaddr *>(&ss), from))
                continue;
            // MSG_TRUNC gives the datagram's real length: one longer than the buffer was cut.
            if (got > msg->maxsize) {
                Com_PrintMessage("Oversize packet from %s\n", NET_AdrToString(*from));
                continue;
            }
            // Rewinds the message so that reading starts at the first byte of the new datagram.
            msg->cursize = int(got);
            msg->readcount = 0;
            msg->bit = 0;
            return true;
        }
    }
    return false;
}

void NET_SetPacketHandler(netPacketHandler_t handler) { packetHandler = handler; }

// The handler gets a message in a shared static buffer that the next datagram overwrites. It must
// copy what it wants to keep and must not call back into this function or NET_Sleep while still
// reading.
void NET_DrainPackets() {
    if (!packetHandler)
        return;
    static byte buffer[MAX_MSGLEN];
    msg_t msg;
    MSG_InitOOB(&msg, buffer, sizeof buffer);
    netadr_t from;
    while (NET_GetPacket(&from, &msg)) {
        packetHandler(from, &msg);
        // The handler may have moved the read position or changed flags, so the message is set up
        // afresh for the next datagram.
        MSG_InitOOB(&msg, buffer, sizeof buffer);
    }
}

// A negative msec is taken as 0, since poll would otherwise wait without limit. When the result is
// false no time has passed, and the caller has to do its own waiting.
bool NET_Sleep(int msec) {
    pollfd fds[2];
    nfds_t count = 0;
    for (int fd : { socket4, socket6 })
        if (fd >= 0)
            fds[count++] = pollfd{ fd, POLLIN, 0 };
    if (count == 0)
        return false;
    // A datagram that arrives ends the wait and is read at once, so the next round waits again.
    if (poll(fds, count, msec < 0 ? 0 : msec) > 0)
        NET_DrainPackets();
    return true;
}
