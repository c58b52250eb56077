// tests/host/client/net/net_test.cpp — the server-list request and its replies, the heartbeats,
// the message of the day and the download refusal, each against a UDP test master on 127.0.0.1
// in this process. No other address is ever contacted.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/net.h"
#include "host/client/cl_demo.h"
#include "host/client/cl_net.h"
#include "host/server/sv_main.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Holds what the engine prints while Capture is the print sink. Text only accumulates, so a test
// that checks one command's output clears it first; otherwise a find() could match a line from an
// earlier case.
std::string printed;
void Capture(const char *text) { printed += text; }

// The four bytes that open the out-of-band packets in both directions. They count towards offsets:
// in the message of the day test, 13 is these 4 plus the 9 characters of getmotd, a blank and a
// quote.
const std::string OOB("\xff\xff\xff\xff", 4);

// A master on 127.0.0.1 with a port of the system's choosing.
class TestMaster {
public:
    TestMaster() {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        // sin_port stays 0, which asks the system for a free port. The number exists only after
        // bind, so getsockname has to follow it.
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t length = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length);
        port = ntohs(a.sin_port);
    }
    // On the IPv6 loopback ::1; Usable() is false where the machine has none.
    explicit TestMaster(bool) : v6(true) {
        fd = socket(AF_INET6, SOCK_DGRAM, 0);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        // Records failure instead of asserting, so that a test can skip. bind is not tried without
        // a socket, and port then stays 0, so Address() means something only when Usable() is
        // true.
        usable = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        socklen_t length = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length);
        port = ntohs(a.sin6_port);
    }
    ~TestMaster() { close(fd); }
    bool Usable() const { return usable; }
    // The brackets keep the colons of the IPv6 address apart from the one before the port.
    std::string Address() const { return (v6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port); }

    // The next datagram, "" when none comes within the time; remembers its sender for Reply.
    std::string Receive(int waitMsec = 1000) {
        pollfd p{ fd, POLLIN, 0 };
        // Covers a timeout and a poll error alike. The sender remembered from an earlier datagram
        // is left as it was, so Reply still reaches that one.
        if (poll(&p, 1, waitMsec) <= 0)
            return "";
        char buffer[MAX_MSGLEN];
        // recvfrom reads this as the room available and overwrites it with the length used, so it
        // must be set again before each call.
        peerLength = sizeof peer;
        ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&peer), &peerLength);
        // Built with an explicit length because packets may hold zero bytes. An empty datagram
        // gives the same "" as a timeout.
        return got > 0 ? std::string(buffer, size_t(got)) : "";
    }
    // Answers the sender of the last datagram read, so a Receive that got one must come first.
    // After that, several replies may follow one request.
    void Reply(const std::string &bytes) {
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&peer), peerLength);
    }
    // Sends to the client's socket from this master's port.
    void SendToClient(const std::string &bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Asks for the port at each call, because the client's socket is bound to port 0 and
        // NET_Setup may run again within a test. Only the IPv4 socket is reached this way.
        to.sin_port = htons((unsigned short)NET_BoundPort(NA_IP));
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }

    int fd = -1;
    int port = 0;
    bool v6 = false, usable = true;
    // Large enough for a sender of either address family.
    sockaddr_storage peer{};
    socklen_t peerLength = 0;
};

// Reads every datagram waiting on the client's socket, after giving them time to arrive.
void ClientReads() {
    // poll with no descriptors is simply a 50 ms sleep.
    pollfd none{};
    poll(&none, 0, 50);
    CL_ReadNetPackets();
}

// One IPv4 entry of a server list: a backslash, four address bytes and the port with its high byte
// first, 7 bytes in all. Port 27960 is 0x6d38, so it ends in 0x6d 0x38. Zero bytes are kept, since
// they are appended one at a time to a std::string.
std::string Entry(int a, int b, int c, int d, int port) {
    std::string e = "\\";
    for (int v : { a, b, c, d, port >> 8, port & 0xff })
        e += char(v);
    return e;
}

class NetTest : public ::testing::Test {
protected:
    // Puts the engine's global state back to a known start. The net cvars are in place before
    // NET_Setup opens the sockets, and the print sink goes in last, so the start-up messages do
    // not reach the tests' output checks.
    void SetUp() override {
        Cmd_Init();
        Cvar_Init();
        Cvar_Get("com_gamename", "Korvath", 0);
        Cvar_Get("version", "test 1.0", 0);
        Cvar_Get("dedicated", "0", 0);
        Cvar_Get("cl_motd", "1", 0);
        Cvar_Get("cl_motdString", "", CVAR_ROM);
        Cvar_Get("net_enabled", "1", 0);
        Cvar_Get("net_ip", "127.0.0.1", 0);
        Cvar_Get("net_port", "0", 0);
        // The cvars outlive a test: the ones the tests change start again from these values.
        Cvar_Assign("com_gamename", "Korvath");
        Cvar_Assign("dedicated", "0");
        Cvar_Assign("cl_motd", "1");
        Cvar_Assign("net_enabled", "1");
        SV_Startup();
        CL_RegisterNetCommands();
        // The server list and the pending message request are globals, so an answer kept from an
        // earlier test would otherwise show up in this one.
        clBrowser = serverBrowser_t{};
        clMotd = motdRequest_t{};
        NET_Setup();
        // With no bound port SendToClient would have no destination, so the test stops here.
        ASSERT_NE(NET_BoundPort(NA_IP), 0);
        // The defaults name real masters: the tests replace every one of them.
        for (int i = 1; i <= 5; i++)
            Cvar_Assign(va("sv_master%d", i), "");
        // master is a fixture member, already bound when SetUp runs, so its port is known by now.
        Cvar_Assign("sv_master1", master.Address().c_str());
        previous = Com_SetPrintSink(Capture);
        printed.clear();
    }
    // Runs before the fixture's members are destroyed. Restoring clMotdServerName matters because
    // one test points it at a local string, which is gone once that test's body ends.
    void TearDown() override {
        Com_SetPrintSink(previous);
        NET_Shutdown();
        clMotdServerName = savedMotdServer;
    }
    TestMaster master;
    printSink_t previous = nullptr;
    // Read when the fixture is constructed, before a test body can replace the pointer.
    const char *savedMotdServer = clMotdServerName;
};

// SetUp has overwritten the sv_master cvars, so both start-up steps run again before the values
// and flags are read. Nothing is sent.
TEST_F(NetTest, MasterDefaultsAreSettings) {
    Cvar_Init();
    SV_Startup();
    char value[256];
    Cvar_StringValueToBuffer("sv_master1", value, sizeof value);
    EXPECT_STRNE(value, "");
    EXPECT_FALSE(Cvar_GetFlags("sv_master1") & CVAR_ARCHIVE) << "the game's own master is not archived";
    EXPECT_TRUE(Cvar_GetFlags("sv_master2") & CVAR_ARCHIVE);
    Cvar_StringValueToBuffer("sv_master3", value, sizeof value);
    EXPECT_STREQ(value, "");
    EXPECT_TRUE(Cvar_GetFlags("sv_master5") & CVAR_ARCHIVE);
}

TEST_F(NetTest, GlobalServersRequestForms) {
    struct Case { const char *game, *line, *sent, *why; } cases[] = {
        { "Korvath", "globalservers 0 24", "getservers 24", "the legacy game name sends the protocol only" },
        { "KORVATH", "globalservers 0 24", "getservers 24", "the legacy name is matched without regard to case" },
        { "Other", "globalservers 0 24", "getservers Other 24", "any other name goes before the protocol" },
        { "Korvath", "globalservers 0 26 full empty", "getservers 26 full empty", "keywords follow after blanks" },
    };
    for (const Case &c : cases) {
        Cvar_Assign("com_gamename", c.game);
        printed.clear();
        // The command counts masters from 0 and the cvars from 1: master 0 is sv_master1, and the
        // 2 used in the IPv6 test is sv_master3.
        Cmd_ExecuteString(c.line);
        // Comparing the whole datagram also proves that no newline or zero byte follows the text.
        EXPECT_EQ(master.Receive(), OOB + c.sent) << c.why;
        // The address appears twice because the configured name is already numeric and resolves to
        // itself.
        EXPECT_NE(printed.find("Requesting servers from " + master.Address() + " (" + master.Address() + ")...\n"),
                  std::string::npos)
            << c.why;
        EXPECT_EQ(clBrowser.globalCount, -1) << "the list waits for the masters";
    }
}

TEST_F(NetTest, IPv6MastersGetTheExtendedForms) {
    TestMaster master6(true);
    Cvar_Assign("net_enabled", "3");
    Cvar_Assign("net_ip6", "::1");
    Cvar_Assign("net_port6", "0");
    // The fixture opened its sockets with net_enabled 1, so they have to be set up again before an
    // IPv6 master can be reached.
    NET_Setup();
    if (!master6.Usable() || !(NET_EnabledFamilies() & NET_ENABLEV6))
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    Cvar_Assign("sv_master3", master6.Address().c_str());
    Cmd_ExecuteString("globalservers 2 24 empty");
    EXPECT_EQ(master6.Receive(), OOB + "getserversExt Korvath 24 empty") << "IPv4 is on: no \"ipv6\" word";
    // The test does not call NET_Setup again here, so the added "ipv6" word has to come from the
    // cvar's present value.
    Cvar_Assign("net_enabled", "2");
    Cmd_ExecuteString("globalservers 2 24");
    EXPECT_EQ(master6.Receive(), OOB + "getserversExt Korvath 24 ipv6") << "IPv6 only";

    // Without this the IPv4 master would be sent a heartbeat too. With net_enabled back at 3 both
    // families are looked up for the one master left, and the failed IPv4 lookup gives the message
    // checked below.
    Cvar_Assign("sv_master1", "");
    Cvar_Assign("dedicated", "2");
    Cvar_Assign("net_enabled", "3");
    printed.clear();
    SV_MasterHeartbeat("DarkPlaces");
    EXPECT_EQ(master6.Receive(), OOB + "\\heartbeat\\" + std::to_string(NET_BoundPort(NA_IP6)) + "\\gamename\\AKV1\\")
        << "the IPv6 heartbeat names the IPv6 port";
    EXPECT_NE(printed.find(master6.Address() + " has no IPv4 address.\n"), std::string::npos);
}

TEST_F(NetTest, GlobalServersRefusals) {
    // Master 1 is sv_master2, so the last case has a valid number but an empty address.
    Cvar_Assign("sv_master2", "");
    struct Case { const char *line, *message; } cases[] = {
        { "globalservers 5 24", "usage: globalservers <master# 0-4> <protocol> [keywords]\n" },
        { "globalservers -1 24", "usage: globalservers <master# 0-4> <protocol> [keywords]\n" },
        { "globalservers 0", "usage: globalservers <master# 0-4> <protocol> [keywords]\n" },
        { "globalservers 1 24", "CL_GlobalServers_f: Error: No master server address given.\n" },
    };
    for (const Case &c : cases) {
        printed.clear();
        Cmd_ExecuteString(c.line);
        EXPECT_EQ(printed, c.message) << c.line;
    }
    // Proving silence costs the full wait, hence 100 ms instead of the default second.
    EXPECT_EQ(master.Receive(100), "") << "nothing was sent";
}

TEST_F(NetTest, ServerListRepliesFillTheListOnlyFromTheMasterAsked) {
    Cmd_ExecuteString("globalservers 0 24");
    // Besides checking that the request left, this Receive stores the client's address, which the
    // Reply calls below depend on.
    ASSERT_NE(master.Receive(), "");

    // A stranger answering first is not heard.
    TestMaster stranger;
    stranger.SendToClient(OOB + "getserversResponse" + Entry(10, 0, 0, 9, 27960) + "\\EOT");
    ClientReads();
    EXPECT_EQ(clBrowser.globalCount, -1);

    master.Reply(OOB + "getserversResponse" + Entry(10, 0, 0, 1, 27960) + Entry(192, 168, 1, 2, 27961) +
                 "\\EOT" + std::string(3, '\0'));
    // The end mark starts with the same backslash as an entry, and with its three zero bytes it is
    // also 7 bytes long. A count of 2 shows that it was not taken for a third server.
    ClientReads();
    ASSERT_EQ(clBrowser.globalCount, 2);
    EXPECT_STREQ(NET_AdrToString(clBrowser.addresses[0]), "10.0.0.1:27960");
    EXPECT_STREQ(NET_AdrToString(clBrowser.addresses[1]), "192.168.1.2:27961");
    EXPECT_NE(printed.find("2 servers parsed (total 2)\n"), std::string::npos);

    // A second packet adds to the list.
    master.Reply(OOB + "getserversResponse" + Entry(10, 0, 0, 3, 1) + "\\EOT");
    ClientReads();
    EXPECT_EQ(clBrowser.globalCount, 3);
}

TEST_F(NetTest, TheFrameWaitReadsRepliesAsTheyArrive) {
    Cmd_ExecuteString("globalservers 0 24");
    ASSERT_NE(master.Receive(), "");
    master.Reply(OOB + "getserversResponse" + Entry(10, 0, 0, 1, 27960) + "\\EOT");
    // ClientReads is not called in this test, so the count of 1 can only come from NET_Sleep
    // reading the socket.
    EXPECT_TRUE(NET_Sleep(2000));
    EXPECT_EQ(clBrowser.globalCount, 1) << "the reply was read during the wait";
    NET_Shutdown();
    EXPECT_FALSE(NET_Sleep(2000)) << "without sockets the frame sleeps plainly";
}

TEST_F(NetTest, DamagedServerListsAreDropped) {
    Cmd_ExecuteString("globalservers 0 24");
    ASSERT_NE(master.Receive(), "");
    const std::string good = Entry(10, 0, 0, 1, 27960);
    // Each body starts with a good entry, so a parser that stored entries as it went would leave a
    // count of 1. The first case has 4 of an entry's 7 bytes; the second has the full 18 bytes of
    // an IPv6 address and port, and fails on its mark alone.
    struct Case { std::string body, why; } cases[] = {
        { good + "\\" + std::string("\x0a\x00\x00", 3), "the last entry is cut short" },
        { good + "/" + std::string(18, '\x01'), "an IPv6 entry in the plain reply" },
        { good + "x" + good, "a byte between entries is no entry's mark" },
        { good + std::string(2, '\0') + "\\EOT", "data after the padding" },
    };
    for (const Case &c : cases) {
        printed.clear();
        // No new request is needed between cases: a dropped packet leaves the list waiting at -1.
        master.Reply(OOB + "getserversResponse" + c.body);
        ClientReads();
        EXPECT_NE(printed.find("CL_ServersResponsePacket: damaged server list from " + master.Address()),
                  std::string::npos)
            << c.why;
        EXPECT_EQ(clBrowser.globalCount, -1) << c.why << ": not even the good entry is kept";
    }
    // The extended reply carries IPv6 entries.
    master.Reply(OOB + "getserversExtResponse" + "/" + std::string(15, '\0') + "\x01" + "\x6d\x38" + "\\EOT");
    // Fifteen zero bytes and a 1 spell ::1, and 0x6d38 is 27960. The list was still waiting after
    // the damaged packets, and the extended form is accepted although the request was the plain
    // one.
    ClientReads();
    ASSERT_EQ(clBrowser.globalCount, 1);
    EXPECT_STREQ(NET_AdrToString(clBrowser.addresses[0]), "[::1]:27960");
}

TEST_F(NetTest, HeartbeatForms) {
    Cvar_Assign("dedicated", "2");
    SV_MasterHeartbeat("DarkPlaces");
    const std::string port = std::to_string(NET_BoundPort(NA_IP));
    EXPECT_EQ(master.Receive(), OOB + "\\heartbeat\\" + port + "\\gamename\\AKV1\\") << "the default game name";
    EXPECT_NE(printed.find("Resolving " + master.Address() + " (IPv4)\n"), std::string::npos);
    EXPECT_NE(printed.find(master.Address() + " resolved to " + master.Address() + "\n"), std::string::npos);
    EXPECT_NE(printed.find("Sending heartbeat to " + master.Address() + "\n"), std::string::npos);

    // svs.time has not moved since the first beat, so this one has to be held back.
    SV_MasterHeartbeat("DarkPlaces");
    EXPECT_EQ(master.Receive(100), "") << "at most one heartbeat in five minutes";

    Cvar_Assign("com_gamename", "Other");
    // Moves the clock by exactly one interval, so a beat must be due when the elapsed time equals
    // the limit, not only once it exceeds it.
    svs.time += HEARTBEAT_MSEC;
    SV_MasterHeartbeat("DarkPlaces");
    EXPECT_EQ(master.Receive(), OOB + "heartbeat DarkPlaces\n") << "another game name: the current form";

    // The beat is due again, so the silence below comes from dedicated 1 and not from the time
    // limit.
    svs.time += HEARTBEAT_MSEC;
    Cvar_Assign("dedicated", "1");
    SV_MasterHeartbeat("DarkPlaces");
    EXPECT_EQ(master.Receive(100), "") << "only a public dedicated server announces itself";
}

TEST_F(NetTest, RunningServerBeatsInItsFrameAndTwiceAtShutdown) {
    Cvar_Assign("dedicated", "2");
    SV_RunFrame(50);
    EXPECT_EQ(master.Receive(100), "") << "the single-player road never runs the stock server";

    Cvar_SetChecked("sv_running", "1", qtrue);
    SV_RunFrame(50);
    EXPECT_NE(master.Receive(), "");
    // The test does not advance svs.time after the frame's beat, so both shutdown beats have to
    // get past the five-minute limit. They queue on the master's socket and are read one by one.
    SV_Shutdown("test");
    EXPECT_NE(master.Receive(), "");
    EXPECT_NE(master.Receive(), "") << "the second shutdown beat";
    EXPECT_EQ(Cvar_IntValue("sv_running"), 0);

    // Starts the server again for the second way down: the frame itself sees sv_killserver, shuts
    // down and clears the cvar, so that a later start is not ended at once.
    Cvar_SetChecked("sv_running", "1", qtrue);
    Cvar_Assign("sv_killserver", "1");
    SV_RunFrame(50);
    EXPECT_EQ(Cvar_IntValue("sv_running"), 0) << "sv_killserver shuts the server down";
    EXPECT_EQ(Cvar_IntValue("sv_killserver"), 0);
}

TEST_F(NetTest, MessageOfTheDayFromTheServerAskedWithItsChallenge) {
    // clMotdServerName keeps only a pointer, so this string has to live until the last request is
    // made.
    const std::string motdServer = master.Address();
    clMotdServerName = motdServer.c_str();
    Cvar_Assign("cl_motd", "0");
    CL_RequestMotd();
    EXPECT_EQ(master.Receive(100), "") << "cl_motd 0 asks nothing";

    Cvar_Assign("cl_motd", "1");
    CL_RequestMotd();
    EXPECT_NE(printed.find("Resolving " + master.Address() + "\n"), std::string::npos);
    EXPECT_NE(printed.find(master.Address() + " resolved to " + master.Address() + "\n"), std::string::npos);
    const std::string request = master.Receive();
    ASSERT_EQ(request.compare(0, 13, OOB + "getmotd \""), 0) << request;
    // Cuts the info string out of its quotes: 13 characters in front and 2 behind, the closing
    // quote and the newline, make the 15.
    const std::string info = request.substr(13, request.size() - 15);
    EXPECT_EQ(request.substr(request.size() - 2), "\"\n");
    const std::string challenge = Info_ValueForKey(info.c_str(), "challenge");
    EXPECT_FALSE(challenge.empty());
    EXPECT_STREQ(Info_ValueForKey(info.c_str(), "version"), "test 1.0");

    auto motdString = []() {
        char value[256];
        Cvar_StringValueToBuffer("cl_motdString", value, sizeof value);
        return std::string(value);
    };
    TestMaster stranger;
    // Each of these two packets fails exactly one check: this one has the right challenge from the
    // wrong port, the next the right sender with a 1 put before the challenge.
    stranger.SendToClient(OOB + "motd \"\\challenge\\" + challenge + "\\motd\\forged\"");
    master.Reply(OOB + "motd \"\\challenge\\1" + challenge + "\\motd\\wrong challenge\"");
    ClientReads();
    EXPECT_EQ(motdString(), "") << "a stranger and a wrong challenge are not heard";

    master.Reply(OOB + "motd \"\\challenge\\" + std::string(2000, '7') + "\"");
    ClientReads();
    EXPECT_NE(printed.find("CL_MotdPacket: oversize reply"), std::string::npos);

    // The request is still open after three rejected replies, so a bad packet must not use it up.
    master.Reply(OOB + "motd \"\\challenge\\" + challenge + "\\motd\\Welcome aboard\"");
    ClientReads();
    EXPECT_EQ(motdString(), "Welcome aboard");
}

TEST_F(NetTest, RetailArchivesAreNeverHandedOut) {
    // The cases fix the rule: letter case, either slash and a missing extension make no
    // difference, while the directory and the pak number do. pak4 in the same directory passes, as
    // does pak0 in another one.
    struct Case { const char *name; bool refused; } cases[] = {
        { "baseKV/pak0.pk3", true }, { "BASEKV/PAK3.PK3", true }, { "baseKV\\pak1.pk3", true },
        { "baseKV/pak2", true },     { "baseKV/pak4.pk3", false }, { "mymod/pak0.pk3", false },
        { "baseKV/zz_maps.pk3", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SV_IsRetailPak(c.name), c.refused) << c.name;

    // The refusal travels to the peer that asked; here the test master stands for it.
    svDownloadClient_t client{ 3, "baseKV/pak2.pk3" };
    byte buffer[MAX_MSGLEN];
    msg_t msg;
    MSG_Init(&msg, buffer, sizeof buffer);
    ASSERT_TRUE(SV_WriteDownloadToClient(&client, &msg));
    EXPECT_EQ(printed, "clientDownload: 3 : \"baseKV/pak2.pk3\" cannot download Ostrel pk3 files\n");
    EXPECT_STREQ(client.downloadName, "") << "the request is answered";
    netadr_t to;
    // The address already carries a port, so the default of 0 is not used.
    ASSERT_TRUE(NET_StringToAdr(master.Address().c_str(), &to, NA_IP, 0));
    NET_SendPacket(msg.cursize, msg.data, to);
    std::string got = master.Receive();
    ASSERT_EQ(int(got.size()), msg.cursize);
    msg_t in;
    MSG_Init(&in, reinterpret_cast<byte *>(got.data()), int(got.size()));
    // MSG_Init starts an empty message, so the received length has to be set before the reads can
    // find data.
    in.cursize = int(got.size());
    // The fields must be read in the order they were written: byte, short, long, string.
    EXPECT_EQ(MSG_ReadByte(&in), int(svc_download));
    EXPECT_EQ(MSG_ReadShort(&in), 0);
    EXPECT_EQ(MSG_ReadLong(&in), -1);
    EXPECT_STREQ(MSG_ReadString(&in), "Cannot autodownload Ostrel pk3 file \"baseKV/pak2.pk3\"");

    svDownloadClient_t other{ 4, "mymod/maps.pk3" };
    MSG_Init(&msg, buffer, sizeof buffer);
    // For other files the function declines and writes nothing, which leaves the request to its
    // caller.
    EXPECT_FALSE(SV_WriteDownloadToClient(&other, &msg));
    EXPECT_EQ(msg.cursize, 0);
}

TEST_F(NetTest, AddressesResolveWithTheirDefaultPort) {
    // A port in the text wins over the default. An unbracketed ::1 has no room for a port, so all
    // its colons belong to the address. With NA_BAD the text itself decides the family.
    struct Case { const char *text; netadrtype_t family; int defaultPort; const char *out; } cases[] = {
        { "127.0.0.1", NA_IP, 27953, "127.0.0.1:27953" },
        { "127.0.0.1:5", NA_IP, 27953, "127.0.0.1:5" },
        { "[::1]:7", NA_IP6, 1, "[::1]:7" },
        { "::1", NA_BAD, 9, "[::1]:9" },
    };
    for (const Case &c : cases) {
        netadr_t a;
        ASSERT_TRUE(NET_StringToAdr(c.text, &a, c.family, c.defaultPort)) << c.text;
        EXPECT_STREQ(NET_AdrToString(a), c.out);
    }
    netadr_t a;
    EXPECT_FALSE(NET_StringToAdr("", &a, NA_BAD, 1));
    EXPECT_FALSE(NET_StringToAdr("::1", &a, NA_IP, 1)) << "an IPv6 address is no IPv4 one";
}

} // namespace
