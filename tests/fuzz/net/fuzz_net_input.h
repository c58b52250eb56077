// tests/fuzz/net/fuzz_net_input.h — what the first byte of a network fuzz input chooses.
#pragma once

// The rest follows this reply's command word, from the master asked; FUZZ_NET_RAW takes the rest
// as a whole datagram.
enum { FUZZ_NET_SERVERS = 0, FUZZ_NET_SERVERS_EXT = 1, FUZZ_NET_MOTD = 2, FUZZ_NET_RAW = 3 };
