// tests/fuzz/net/fuzz_net_seeds.cpp — seeds for fuzz_net: a server list of two addresses, an
// extended one with an IPv6 address, and a message of the day with the fuzz target's challenge.
//   usage: fuzz_net_seeds CORPUS_DIR
#include "tests/fuzz/net/fuzz_net_input.h"

#include <cstdio>
#include <string>

namespace {

void Save(const std::string &path, char mode, const std::string &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fwrite(&mode, 1, 1, f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_net_seeds CORPUS_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string v4 = std::string("\\\x0a\x00\x00\x01\x6d\x38", 7) + std::string("\\\xc0\xa8\x01\x02\x6d\x39", 7);
    Save(dir + "/servers", FUZZ_NET_SERVERS, v4 + "\\EOT" + std::string(3, '\0'));
    Save(dir + "/servers-ext", FUZZ_NET_SERVERS_EXT,
         v4 + "/" + std::string(15, '\0') + "\x01\x6d\x38" + "\\EOT");
    Save(dir + "/motd", FUZZ_NET_MOTD, "\"\\challenge\\1234\\motd\\Welcome aboard\"");
    Save(dir + "/raw", FUZZ_NET_RAW, std::string(4, '\xff') + "getserversResponse" + v4 + "\\EOT");
    return 0;
}
