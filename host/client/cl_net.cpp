// The client's master-server and message-of-the-day traffic.
#include "host/client/cl_net.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "host/client/sp_flex.h"
#include "host/launcher/sp_identity.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

serverBrowser_t clBrowser = { 0, 0, {}, {}, {} };
motdRequest_t clMotd;
const char *clMotdServerName = SP_MOTD_SERVER;

namespace {

const unsigned char OOB_MARK[4] = { 0xff, 0xff, 0xff, 0xff };
const char SERVERS_REPLY[] = "getserversResponse";
const char SERVERS_EXT_REPLY[] = "getserversExtResponse";

bool StartsWithWord(const char *text, int length, const char *word) {
    const int n = int(strlen(word));
    return length >= n && !memcmp(text, word, size_t(n));
}

// The master number whose request went to this address, or -1.
int AskedMaster(const netadr_t &from) {
    for (int i = 0; i < MASTER_SERVER_COUNT; i++)
        if (clBrowser.asked[i] && NET_CompareAdr(clBrowser.masters[i], from))
            return i;
    return -1;
}

// The entries of a server list: '\\' and 4 address bytes and a 2-byte port (network order), or,
// in the extended reply, '/' and 16 address bytes and a port; "\\EOT" ends the list. Whatever
// stands before the first entry is skipped. False when an entry is cut short or a byte between
// entries is no entry's mark: the caller drops the whole packet.
bool ParseServerList(const byte *p, const byte *end, bool extended, netadr_t *out, int maxOut, int *count) {
    *count = 0;
    while (p < end && *p != '\\' && !(extended && *p == '/'))
        p++;
    while (p < end) {
        const byte mark = *p++;
        if (mark == '\\') {
            if (end - p >= 3 && !memcmp(p, "EOT", 3))
                return true;
            if (end - p < 6)   // the length says an address follows; it does not
                return false;
            if (*count < maxOut) {
                netadr_t &a = out[(*count)++];
                a = netadr_t{};
                a.type = NA_IP;
                memcpy(a.ip, p, 4);
                a.port = (unsigned short)((p[4] << 8) | p[5]);
            }
            p += 6;
        } else if (mark == '/' && extended) {
            if (end - p < 18)
                return false;
            if (*count < maxOut) {
                netadr_t &a = out[(*count)++];
                a = netadr_t{};
                a.type = NA_IP6;
                memcpy(a.ip6, p, 16);
                a.port = (unsigned short)((p[16] << 8) | p[17]);
            }
            p += 18;
        } else if (mark == '\0') {
            // The zero padding some masters send after their last entry.
            while (p < end && *p == '\0')
                p++;
            if (p != end)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

void ServersResponsePacket(const netadr_t &from, const byte *data, int length, bool extended) {
    static netadr_t parsed[MAX_GLOBAL_SERVERS];
    int count = 0;
    if (!ParseServerList(data, data + length, extended, parsed, MAX_GLOBAL_SERVERS, &count)) {
        // A damaged length drops the packet: no half-read address joins the list.
        Com_PrintMessage("CL_ServersResponsePacket: damaged server list from %s, packet dropped\n",
                         NET_AdrToString(from));
        return;
    }
    if (clBrowser.globalCount == -1) {   // the first answer since the request
        clBrowser.globalCount = 0;
        clBrowser.addressCount = 0;
    }
    for (int i = 0; i < count && clBrowser.addressCount < MAX_GLOBAL_SERVERS; i++)
        clBrowser.addresses[clBrowser.addressCount++] = parsed[i];   // the list is full at its size
    clBrowser.globalCount = clBrowser.addressCount;
    Com_PrintMessage("%d servers parsed (total %d)\n", count, clBrowser.globalCount);
}

// The first word after "motd": quoted or up to a blank. False when it does not fit.
bool ReadQuotedWord(const char *p, const char *end, char *out, int size) {
    while (p < end && (*p == ' ' || *p == '\t'))
        p++;
    const bool quoted = p < end && *p == '"';
    if (quoted)
        p++;
    int n = 0;
    while (p < end && *p && *p != '\n' && (quoted ? *p != '"' : *p != ' ')) {
        if (n >= size - 1)
            return false;
        out[n++] = *p++;
    }
    out[n] = '\0';
    return true;
}

void MotdPacket(const netadr_t &from, const char *text, int length) {
    if (!clMotd.pending || !NET_CompareAdr(from, clMotd.server))
        return;   // only the server asked may answer
    char info[MAX_INFO_STRING];
    if (!ReadQuotedWord(text, text + length, info, sizeof info)) {
        Com_PrintMessage("CL_MotdPacket: oversize reply from %s, packet dropped\n", NET_AdrToString(from));
        return;
    }
    if (strcmp(Info_ValueForKey(info, "challenge"), clMotd.challenge) != 0) {
        Com_DevPrint("CL_MotdPacket: wrong challenge from %s\n", NET_AdrToString(from));
        return;
    }
    clMotd.pending = false;
    Cvar_SetChecked("cl_motdString", Info_ValueForKey(info, "motd"), qtrue);
}

// A challenge the peer cannot guess, drawn without touching the C library's random sequence,
// which belongs to the game.
unsigned MotdChallengeBits() {
    unsigned bits = 0;
    if (FILE *f = fopen("/dev/urandom", "rb")) {
        if (fread(&bits, sizeof bits, 1, f) != 1)
            bits = 0;
        fclose(f);
    }
    return bits ^ unsigned(Sys_ElapsedMsec());
}

} // namespace

void CL_RegisterNetCommands() {
    Cmd_AddCommand("globalservers", CL_GlobalServers_f);
    NET_SetPacketHandler(CL_PacketEvent);
}

void CL_GlobalServers_f() {
    const int count = Cmd_ArgCount();
    const int master = count >= 3 ? atoi(Cmd_Arg(1)) : -1;
    if (count < 3 || master < 0 || master > MASTER_SERVER_COUNT - 1) {
        Com_PrintMessage("usage: globalservers <master# 0-%d> <protocol> [keywords]\n", MASTER_SERVER_COUNT - 1);
        return;
    }
    char name[MAX_STRING_CHARS];
    Cvar_StringValueToBuffer(va("sv_master%d", master + 1), name, sizeof name);
    if (!name[0]) {
        Com_PrintMessage("CL_GlobalServers_f: Error: No master server address given.\n");
        return;
    }
    netadr_t to;
    if (!NET_StringToAdr(name, &to, NA_BAD, PORT_MASTER)) {
        Com_PrintMessage("CL_GlobalServers_f: Error: could not resolve address of master %s\n", name);
        return;
    }
    Com_PrintMessage("Requesting servers from %s (%s)...\n", name, NET_AdrToString(to));
    clBrowser.globalCount = -1;
    clBrowser.asked[master] = true;
    clBrowser.masters[master] = to;

    char gameName[MAX_STRING_CHARS];
    Cvar_StringValueToBuffer("com_gamename", gameName, sizeof gameName);
    const char *protocol = Cmd_Arg(2);
    char command[1024];
    if (to.type == NA_IP6)
        Com_sprintf(command, sizeof command, "getserversExt %s %s%s", gameName, protocol,
                    (Cvar_IntValue("net_enabled") & NET_ENABLEV4) ? "" : " ipv6");
    else if (!Q_stricmp(gameName, SP_LEGACY_MASTER_GAMENAME))
        Com_sprintf(command, sizeof command, "getservers %s", protocol);
    else
        Com_sprintf(command, sizeof command, "getservers %s %s", gameName, protocol);
    for (int i = 3; i < count; i++) {
        Q_strcat(command, sizeof command, " ");
        Q_strcat(command, sizeof command, Cmd_Arg(i));
    }
    NET_OutOfBandPrint(to, "%s", command);
}

void CL_RequestMotd() {
    if (!Cvar_IntValue("cl_motd"))
        return;
    Com_PrintMessage("Resolving %s\n", clMotdServerName);
    netadr_t server;
    if (!NET_StringToAdr(clMotdServerName, &server, NA_IP, PORT_MOTD) || server.type != NA_IP) {
        Com_PrintMessage("Couldn't resolve address\n");
        return;
    }
    Com_PrintMessage("%s resolved to %i.%i.%i.%i:%i\n", clMotdServerName, server.ip[0], server.ip[1], server.ip[2],
                     server.ip[3], server.port);
    clMotd.server = server;
    clMotd.pending = true;
    Com_sprintf(clMotd.challenge, sizeof clMotd.challenge, "%i", int(MotdChallengeBits()));

    char info[MAX_INFO_STRING] = "";
    char version[MAX_STRING_CHARS];
    Cvar_StringValueToBuffer("version", version, sizeof version);
    Info_SetValueForKey(info, "challenge", clMotd.challenge);
    Info_SetValueForKey(info, "renderer", cls_glconfig.rendererString);
    Info_SetValueForKey(info, "version", version);
    NET_OutOfBandPrint(server, "getmotd \"%s\"\n", info);
}

bool CL_ConnectionlessPacket(const netadr_t &from, msg_t *msg) {
    if (msg->cursize < 4 || msg->cursize > msg->maxsize || memcmp(msg->data, OOB_MARK, 4) != 0)
        return false;
    const byte *data = msg->data + 4;
    const int length = msg->cursize - 4;
    const char *text = reinterpret_cast<const char *>(data);

    if (StartsWithWord(text, length, SERVERS_EXT_REPLY) || StartsWithWord(text, length, SERVERS_REPLY)) {
        const bool extended = StartsWithWord(text, length, SERVERS_EXT_REPLY);
        if (AskedMaster(from) < 0) {
            Com_DevPrint("CL_ConnectionlessPacket: server list from %s, which was not asked\n", NET_AdrToString(from));
            return true;
        }
        const int skip = int(strlen(extended ? SERVERS_EXT_REPLY : SERVERS_REPLY));
        ServersResponsePacket(from, data + skip, length - skip, extended);
        return true;
    }
    if (StartsWithWord(text, length, "motd") && (length == 4 || text[4] == ' ' || text[4] == '"')) {
        MotdPacket(from, text + 4, length - 4);
        return true;
    }
    return false;
}

void CL_PacketEvent(const netadr_t &from, msg_t *msg) {
    if (msg->cursize >= 4 && !memcmp(msg->data, OOB_MARK, 4)) {
        if (!CL_ConnectionlessPacket(from, msg))
            Com_DevPrint("CL_PacketEvent: unknown out-of-band packet from %s\n", NET_AdrToString(from));
    }
    // Sequenced packets belong to a connection to a network game, which this client never holds.
}

void CL_ReadNetPackets() {
    NET_SetPacketHandler(CL_PacketEvent);
    NET_DrainPackets();
}
