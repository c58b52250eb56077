// tests/fuzz/net/fuzz_net.cpp — one out-of-band datagram from the master asked through the
// client's readers: a server list, an extended one, a message of the day, or any datagram. Damage
// may only ever drop the packet.
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "host/client/cl_net.h"
#include "tests/fuzz/net/fuzz_net_input.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Quiet(const char *) {}

const char *const commands[] = { "getserversResponse", "getserversExtResponse", "motd " };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = false;
    if (!started) {
        Cvar_Init();
        Com_SetPrintSink(Quiet);
        started = true;
    }
    if (size < 1)
        return 0;
    const int what = data[0] & 3;
    data++;
    size--;

    netadr_t master;
    NET_StringToAdr("127.0.0.1:27953", &master, NA_IP, 0);
    clBrowser.globalCount = -1;
    clBrowser.addressCount = 0;
    clBrowser.asked[0] = true;
    clBrowser.masters[0] = master;
    clMotd.pending = true;
    clMotd.server = master;
    strcpy(clMotd.challenge, "1234");

    std::vector<byte> packet;
    if (what != FUZZ_NET_RAW) {
        const char *command = commands[what];
        packet.insert(packet.end(), 4, byte(0xff));
        packet.insert(packet.end(), command, command + strlen(command));
    }
    packet.insert(packet.end(), data, data + size);
    if (packet.size() > MAX_MSGLEN)
        packet.resize(MAX_MSGLEN);
    msg_t msg;
    MSG_InitOOB(&msg, packet.data(), int(packet.size()));
    msg.cursize = int(packet.size());
    CL_PacketEvent(master, &msg);
    if (clBrowser.addressCount < 0 || clBrowser.addressCount > MAX_GLOBAL_SERVERS)
        __builtin_trap();
    return 0;
}
